#include "memo/memo_files.h"

#include <commdlg.h>
#include <time.h>

#include "base/caption.h"
#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "host/host_editor.h"
#include "settings/base_folder.h"
#include "settings/settings_store.h"

const wchar_t *const FixedFileNames[FixedFileCount] = {
    L"tavimemo.stk",
    L"nissi.stk",
    L"ToDo.stk",
    L"QiroOrvel.stk",
};

namespace {

const wchar_t HelpMissingText[] = L"Helpが存在しません。";
const wchar_t StkFilter[] = L"STKファイル(*.stk)\0*.stk\0すべてのファイル(*.*)\0*.*\0";
const wchar_t ChooseStkTitle[] = L"STKファイルの指定";
const char TodayPatternFormat[] = "^%m/%d"; // a line that begins with today's MM/DD

enum { TodayPatternBytes = 16 };

} // namespace

void CreateFileIfMissing(const wchar_t *path)
{
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
        return;
    // CREATE_NEW: a file another host made meanwhile is never overwritten.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    static const unsigned char Utf8Mark[] = {0xEF, 0xBB, 0xBF};
    DWORD written = 0;
    WriteFile(file, Utf8Mark, sizeof Utf8Mark, &written, NULL);
    CloseHandle(file);
}

int IsFixedFileWindow(HWND window, int index)
{
    wchar_t fixed[PathUnits];
    if (!BaseFolderFile(fixed, FixedFileNames[index], 0))
        return 0;
    wchar_t document[PathUnits];
    return GetFilePath(document, window) == PathRead && SameFile(fixed, document);
}

int OpenFixedFile(int index)
{
    if (index < 0 || index >= FixedFileCount)
        return 0;
    wchar_t path[PathUnits];
    if (!BaseFolderFile(path, FixedFileNames[index], 1))
        return 0; // the base-folder box has been shown
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        if (index == HelpFileIndex) {
            MessageBoxW(PluginState.EditorWindow, HelpMissingText, PluginCaption, MB_ICONERROR);
            return 0;
        }
        CreateFileIfMissing(path);
    }
    if (index == ScheduleFileIndex)
        return HandOverTo(path, ActionTodaySchedule);
    return OpenInNewHost(path);
}

int ChooseStkFile(HWND owner, wchar_t *path)
{
    wchar_t folder[PathUnits] = L"";
    ReadBaseDir(folder);
    path[0] = 0;

    OPENFILENAMEW dialog;
    ZeroMemory(&dialog, sizeof dialog);
    // The first form of the structure, sized by the system's own constant so that a build for
    // another pointer size gets its own size.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = StkFilter;
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PathUnits;
    dialog.lpstrInitialDir = folder;
    dialog.lpstrTitle = ChooseStkTitle;
    // A name that does not exist yet is accepted. The host's current folder stays: a relative
    // path anywhere in this process would otherwise wander with the user's choice.
    dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) {
        path[0] = 0;
        return 0;
    }
    path[PathUnits - 1] = 0;
    return 1;
}

int CmdOpenMemo() { return OpenFixedFile(MemoFileIndex); }
int CmdTodaySchedule() { return OpenFixedFile(ScheduleFileIndex); }
int CmdTodoList() { return OpenFixedFile(TodoFileIndex); }
int CmdHelp() { return OpenFixedFile(HelpFileIndex); }

int CmdOpenStk()
{
    wchar_t path[PathUnits] = L"";
    return ChooseStkFile(PluginState.EditorWindow, path) && OpenInNewHost(path);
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
    char today[TodayPatternBytes] = "";
    if (!local || strftime(today, sizeof today, TodayPatternFormat, local) == 0)
        return;
    wchar_t pattern[TodayPatternBytes] = L"";
    for (int i = 0; today[i] && i + 1 < TodayPatternBytes; ++i)
        pattern[i] = (wchar_t)(unsigned char)today[i];

    HostPoint caret = GetCaret(PosView);
    HostPoint scroll = GetScroll();
    ExecCommand(HostDocStart);
    if (Find(FindForward, pattern)) {
        SetCaret(PosView, GetSelStart(PosView)); // the line's start, the match no longer selected
    } else {
        SetCaret(PosView, caret);
        SetScroll(scroll);
    }
    ExecCommand(HostEndSearch);
}
