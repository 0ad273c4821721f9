// The fixed files of the base folder, the open-file dialog for other STK files, and the
// schedule file's arrival.
#pragma once
#include <windows.h>

enum FixedFileIndex { MemoFileIndex = 0, ScheduleFileIndex = 1, TodoFileIndex = 2, HelpFileIndex = 3 };
enum { FixedFileCount = 4 };

// "tavimemo.stk", "nissi.stk", "ToDo.stk", "QiroOrvel.stk", by index.
extern const wchar_t *const FixedFileNames[FixedFileCount];

// Opens the fixed file in a new host process; the memo, schedule and ToDo files are created
// empty when missing, a missing help file is reported. The schedule file gets the pending jump
// to today.
int OpenFixedFile(int index);

// The open-file dialog, owned by `owner`, starting in the base folder as stored; the host's
// current folder stays as it was. 1 with the chosen full path in `path` (PathUnits, emptied
// first); 0 when cancelled.
int ChooseStkFile(HWND owner, wchar_t *path);

// Creates `path` when it does not exist, holding only a UTF-8 byte order mark, so that any
// character filed into it can be saved; a failure is not reported (the host is started on
// the path all the same).
void CreateFileIfMissing(const wchar_t *path);

// 1 when the document of `window` is the fixed file `index` of the base folder as stored.
int IsFixedFileWindow(HWND window, int index);

int CmdOpenMemo();
int CmdTodaySchedule();
int CmdTodoList();
int CmdHelp();
int CmdOpenStk();

// Arrival of ActionTodaySchedule: the caret to the first line that begins with today's date.
void JumpToToday(HWND window);
