#include "memo/memo_files.h"

#include <commdlg.h>
#include <stdio.h>
#include <time.h>

#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "host/host_editor.h"
#include "memo/settings_store.h"

const char *const FixedFileNames[FixedFileCount] = {
    "tavimemo.stk",
    "nissi.stk",
    "ToDo.stk",
    "QiroOrvel.stk",
};

namespace {

const char HelpMissingText[] = "Helpが存在しません。";
const char ErrorCaption[] = "QiroOrvel";
const char StkFilter[] = "STKファイル(*.stk)\0*.stk\0すべてのファイル(*.*)\0*.*\0";
const char ChooseStkTitle[] = "STKファイルの指定";
const char TodayPatternFormat[] = "^%m/%d"; // a line that begins with today's MM/DD

enum { TodayPatternBytes = 16 };

} // namespace

void CreateFileIfMissing(const char *path)
{
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return;
    FILE *file = fopen(path, "a");
    if (file)
        fclose(file);
}

int IsFixedFileWindow(HWND window, int index)
{
    char fixed[PathBytes];
    if (!BaseFolderFile(fixed, FixedFileNames[index], 0))
        return 0;
    char document[HostPathBytes];
    GetFilePath(document, window);
    return SameFilePath(fixed, document);
}

void OpenFixedFile(int index)
{
    if (index < 0 || index >= FixedFileCount)
        return;
    char path[PathBytes];
    if (!BaseFolderFile(path, FixedFileNames[index], 1))
        return; // the base-folder box has been shown
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        if (index == HelpFileIndex) {
            MessageBoxA(PluginState.EditorWindow, HelpMissingText, ErrorCaption, MB_ICONERROR);
            return;
        }
        CreateFileIfMissing(path);
    }
    if (index == ScheduleFileIndex)
        HandOverTo(path, ActionTodaySchedule);
    else
        OpenInNewHost(path);
}

int ChooseStkFile(HWND owner, char *path)
{
    char folder[PathBytes] = "";
    ReadBaseDir(folder);
    path[0] = '\0';

    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    // The first form of the structure, sized by the system's own constant so that a build for
    // another pointer size gets its own size.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = StkFilter;
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PathBytes;
    dialog.lpstrInitialDir = folder;
    dialog.lpstrTitle = ChooseStkTitle;
    dialog.Flags = OFN_HIDEREADONLY; // a name that does not exist yet is accepted
    if (!GetOpenFileNameA(&dialog)) {
        path[0] = '\0';
        return 0;
    }
    path[PathBytes - 1] = '\0';
    return 1;
}

void CmdOpenMemo() { OpenFixedFile(MemoFileIndex); }
void CmdTodaySchedule() { OpenFixedFile(ScheduleFileIndex); }
void CmdTodoList() { OpenFixedFile(TodoFileIndex); }
void CmdHelp() { OpenFixedFile(HelpFileIndex); }

void CmdOpenStk()
{
    char path[PathBytes] = "";
    if (ChooseStkFile(PluginState.EditorWindow, path))
        OpenInNewHost(path);
}

void JumpToToday(HWND window)
{
    // The code is meant for the schedule file's own window; another window that became active
    // first leaves its document alone and lets the schedule file's window take it.
    if (!IsFixedFileWindow(window, ScheduleFileIndex)) {
        GiveBackPendingAction(ActionTodaySchedule);
        return;
    }

    // The 64-bit clock, as the stamps use; a date that cannot be had finds no line.
    __time64_t now = _time64(NULL);
    struct tm *local = now == (__time64_t)-1 ? NULL : _localtime64(&now);
    char pattern[TodayPatternBytes] = "";
    if (!local || strftime(pattern, sizeof pattern, TodayPatternFormat, local) == 0)
        return;

    POINT caret = GetCaret(PosView);
    POINT scroll = GetScroll();
    ExecCommand(HostDocStart);
    if (Find(FindForward, pattern)) {
        SetCaret(PosView, GetSelStart(PosView)); // the line's start, the match no longer selected
    } else {
        SetCaret(PosView, caret);
        SetScroll(scroll);
    }
    ExecCommand(HostEndSearch);
}
