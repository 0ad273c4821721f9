#include "handover/host_launch.h"

#include <windows.h>
#include <wchar.h>

#include "base/file_paths.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"

enum { CommandLineUnits = 780, InputIdleWaitMs = 10000 };

namespace {

const wchar_t OpenWithClipboardSwitch[] = L"/i";
const wchar_t LaunchFailedText[] = L"【QiroOrvel】エディタを起動できませんでした。";

// Appends `part` in double quotes as one argument. Backslashes that end it are doubled, or the
// closing quote would be read as a quote inside the argument. A part holding a quote is
// refused: no file name has one, and a path read from a document could use it to add
// arguments.
int AppendQuoted(wchar_t *line, size_t capacity, const wchar_t *part)
{
    if (wcschr(part, L'"'))
        return 0;
    size_t length = TextLength(part);
    size_t backslashes = 0;
    for (size_t i = length; i > 0 && part[i - 1] == L'\\'; --i)
        ++backslashes;
    if (!TextAppend(line, capacity, L"\"") || !TextAppend(line, capacity, part))
        return 0;
    for (size_t i = 0; i < backslashes; ++i)
        if (!TextAppend(line, capacity, L"\\"))
            return 0;
    return TextAppend(line, capacity, L"\"");
}

} // namespace

int LaunchHostExecutable(const wchar_t *exe, const wchar_t *argument)
{
    // Both parts quoted, so that blanks in the host's folder or in the path can neither make
    // Windows try a shorter program name nor split the path into several arguments. The
    // switch "/i" stays bare.
    wchar_t line[CommandLineUnits] = L"";
    bool bareSwitch = wcscmp(argument, OpenWithClipboardSwitch) == 0;
    int whole = AppendQuoted(line, CommandLineUnits, exe) && TextAppend(line, L" ") &&
                (bareSwitch ? TextAppend(line, argument)
                            : AppendQuoted(line, CommandLineUnits, argument));
    if (!whole)
        return 0; // a cut or broken line would open another file

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(exe, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return 0;
    // The started host holds the block too, so that a text handed to it outlives its sender
    // even when the sender ends before the new host has opened the block itself.
    HANDLE held = NULL;
    if (HANDLE block = TransferBlockHandle())
        DuplicateHandle(GetCurrentProcess(), block, process.hProcess, &held, 0, FALSE, DUPLICATE_SAME_ACCESS);
    WaitForInputIdle(process.hProcess, InputIdleWaitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1;
}

int LaunchHostOn(const wchar_t *argument)
{
    // A buffer of its own: callers build the file's path in the state's path buffer and hand
    // that very buffer over, so the executable's name must not overwrite it.
    wchar_t exe[PathUnits] = L"";
    DWORD length = GetModuleFileNameW(NULL, exe, PathUnits);
    if (length == 0 || length >= PathUnits)
        return 0; // no name, or a cut one that would start another program
    return LaunchHostExecutable(exe, argument);
}

namespace {

// True when `path` is the file of the document the user works in.
bool IsCurrentDocument(const wchar_t *path)
{
    wchar_t current[PathUnits];
    return GetFilePath(current) == PathRead && SameFile(path, current);
}

} // namespace

int HandOverTo(const wchar_t *path, int action)
{
    // A card on its way holds the code as well as the block: a code set now (the schedule's,
    // which writes no block) would leave it for no window to take.
    if (action != ActionPasteCard && CardOnItsWay()) {
        ShowStatus(PendingCardText);
        return 0;
    }
    // A host started on the file in front of the user reports nothing that would take the
    // code (today's host only makes an open document current, and it is current already; an
    // older one would open the file twice). The action runs here once the command returns.
    if (IsCurrentDocument(path)) {
        PluginState.HeldBack.ActionHere = action;
        return 1;
    }
    // An activation noted during this command finds the code of this hand-over, which is the
    // started host's to take.
    PluginState.HeldBack.TakeAction = 0;
    // PendingAction last: a receiver that sees the code finds block, size and kind in place.
    InterlockedExchange(&SharedHandover.PendingAction, action);
    if (LaunchHostOn(path))
        return 1;
    InterlockedCompareExchange(&SharedHandover.PendingAction, ActionNone, action);
    ShowStatus(LaunchFailedText);
    return 0;
}

int OpenInNewHost(const wchar_t *path)
{
    if (LaunchHostOn(path))
        return 1;
    ShowStatus(LaunchFailedText);
    return 0;
}
