#include "memo/card_journal.h"

#include <shlobj.h>

#include "base/caption.h"
#include "base/decimal_text.h"
#include "base/guards.h"
#include "base/text.h"
#include "handover/block_owner.h"
#include "handover/host_launch.h"
#include "settings/settings_store.h"

namespace {

const wchar_t UndeliveredText[] = L"届かなかったカードがあります。開きますか？";
const wchar_t ToldPrefix[] = L"済-";
const wchar_t TargetLabel[] = L"送り先: ";
const wchar_t CardExtension[] = L".stk";
const wchar_t WritingExtension[] = L".tmp";

// NameUnits holds a told name (2 + 16 + 1 + 10 + 1 + 16 + 4 units) with room to spare.
enum { HexDigits = 16, NameUnits = 64, MostToldPerCall = 64 };
const size_t PieceUnits = 2048; // converted to UTF-8 at a time
const ULONGLONG FileTimeSecond = 10000000; // FILETIME counts 100 ns
const ULONGLONG StaleWritingAge = 60 * 60 * FileTimeSecond;

enum NameKind { NoJournalName, CardName, WritingName };

struct JournalName { ULONGLONG ticket; DWORD process; ULONGLONG created; };

ULONGLONG Joined(const FILETIME &time) { return ((ULONGLONG)time.dwHighDateTime << 32) | time.dwLowDateTime; }

// This process's creation time, as the hand-over record notes it beside an id.
ULONGLONG ThisProcessCreated() { return (ULONGLONG)OwnStart(); }

void AppendHex(wchar_t (&name)[NameUnits], ULONGLONG value)
{
    wchar_t digits[HexDigits + 1];
    for (int i = HexDigits - 1; i >= 0; --i, value >>= 4)
        digits[i] = L"0123456789ABCDEF"[value & 15];
    digits[HexDigits] = 0;
    TextAppend(name, digits);
}

// The file name of a card of this process, with `extension`.
void NameOf(wchar_t (&name)[NameUnits], ULONGLONG ticket, const wchar_t *extension)
{
    name[0] = 0;
    AppendHex(name, ticket);
    TextAppend(name, L"-");
    AppendDecimal(name, NameUnits, GetCurrentProcessId());
    TextAppend(name, L"-");
    AppendHex(name, ThisProcessCreated());
    TextAppend(name, extension);
}

// Reads exactly `digits` upper-case hex digits, or with `digits` 0 one to ten decimal ones.
const wchar_t *ReadNumber(const wchar_t *at, int digits, ULONGLONG *value)
{
    *value = 0;
    int count = 0;
    for (;; ++at, ++count) {
        int digit = *at >= L'0' && *at <= L'9' ? *at - L'0'
                    : digits && *at >= L'A' && *at <= L'F' ? *at - L'A' + 10 : -1;
        if (digit < 0 || count == (digits ? digits : 10))
            break;
        *value = *value * (digits ? 16 : 10) + digit;
    }
    bool whole = digits ? count == digits : count > 0 && *value <= 0xFFFFFFFF;
    return whole ? at : NULL;
}

// What a file name of the folder is; anything else in it (told files among them) is left alone.
NameKind ReadName(const wchar_t *name, JournalName *parsed)
{
    ULONGLONG process = 0;
    const wchar_t *at = ReadNumber(name, HexDigits, &parsed->ticket);
    if (!at || *at++ != L'-' || !(at = ReadNumber(at, 0, &process)) || *at++ != L'-' ||
        !(at = ReadNumber(at, HexDigits, &parsed->created)))
        return NoJournalName;
    parsed->process = (DWORD)process;
    if (CompareStringOrdinal(at, -1, CardExtension, -1, TRUE) == CSTR_EQUAL)
        return CardName;
    return CompareStringOrdinal(at, -1, WritingExtension, -1, TRUE) == CSTR_EQUAL ? WritingName : NoJournalName;
}

// The folder's path, made of LOCALAPPDATA (the shell's local application data when it is not
// set); nothing is created. 0 when it does not fit.
int FolderPath(wchar_t *folder)
{
    DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, PathUnits);
    if (length >= PathUnits)
        return 0;
    if (length == 0 && SHGetFolderPathW(NULL, CSIDL_LOCAL_APPDATA, NULL, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return 0;
    length = (DWORD)TextLength(folder, PathUnits);
    if (length == 0)
        return 0;
    return (folder[length - 1] == L'\\' || TextAppend(folder, PathUnits, L"\\")) &&
           TextAppend(folder, PathUnits, L"QiroOrvel\\転送中");
}

// `folder`\`prefix``name` into `path`; 0 when it does not fit.
int PathIn(wchar_t *path, const wchar_t *folder, const wchar_t *prefix, const wchar_t *name)
{
    return TextCopy(path, PathUnits, folder) && TextAppend(path, PathUnits, L"\\") &&
           TextAppend(path, PathUnits, prefix) && TextAppend(path, PathUnits, name);
}

bool MadeFolder(const wchar_t *path) { return CreateDirectoryW(path, NULL) || GetLastError() == ERROR_ALREADY_EXISTS; }

// `units` units of `text` in UTF-8, a piece at a time that never parts a surrogate pair. A lone
// surrogate has no UTF-8 form: the conversion writes U+FFFD, the replacement character, for it.
bool WriteUtf8(HANDLE file, const wchar_t *text, size_t units)
{
    char bytes[PieceUnits * 3];
    while (units > 0) {
        size_t piece = units < PieceUnits ? units : PieceUnits;
        if (piece < units && IsHighSurrogate(text[piece - 1]))
            --piece;
        int size = WideCharToMultiByte(CP_UTF8, 0, text, (int)piece, bytes, sizeof bytes, NULL, NULL);
        DWORD written = 0;
        if (size <= 0 || !WriteFile(file, bytes, (DWORD)size, &written, NULL) || written != (DWORD)size)
            return false;
        text += piece;
        units -= piece;
    }
    return true;
}

// The line break the card itself uses, its first one; CR LF for a card of one line.
const wchar_t *BreakOf(const wchar_t *card, size_t units)
{
    for (size_t i = 0; i < units; ++i) {
        if (card[i] == L'\n')
            return L"\n";
        if (card[i] == L'\r')
            return i + 1 < units && card[i + 1] == L'\n' ? L"\r\n" : L"\r";
    }
    return L"\r\n";
}

bool WriteCard(HANDLE file, const wchar_t *card, size_t units, const wchar_t *target)
{
    static const char Bom[] = {'\xEF', '\xBB', '\xBF'};
    const wchar_t *lineBreak = BreakOf(card, units);
    bool endsWithBreak = units > 0 && (card[units - 1] == L'\r' || card[units - 1] == L'\n');
    DWORD written = 0;
    return WriteFile(file, Bom, sizeof Bom, &written, NULL) && written == sizeof Bom &&
           WriteUtf8(file, card, units) &&
           (endsWithBreak || WriteUtf8(file, lineBreak, TextLength(lineBreak))) &&
           WriteUtf8(file, TargetLabel, TextLength(TargetLabel)) &&
           WriteUtf8(file, target, TextLength(target)) &&
           WriteUtf8(file, lineBreak, TextLength(lineBreak)) && FlushFileBuffers(file);
}

// True while the process that wrote the file runs: its id names a process begun at the
// file's creation time, not ended (as the hand-over record's processes are told).
bool SenderRuns(const JournalName &name)
{
    return ProcessIs((LONG)name.process, (LONGLONG)name.created);
}

// Each journal file of the folder whose name matches `pattern`, with its full path, until
// `visit` answers false. Only the one folder is read: no folder in it, and no reparse point.
template <class Visit> void EachJournalFile(const wchar_t *folder, const wchar_t *pattern, Visit visit)
{
    wchar_t path[PathUnits];
    WIN32_FIND_DATAW data;
    if (!PathIn(path, folder, L"", pattern))
        return;
    FindGuard find(FindFirstFileExW(path, FindExInfoBasic, &data, FindExSearchNameMatch, NULL, 0));
    if (!find.Found())
        return;
    do {
        JournalName name;
        NameKind kind = ReadName(data.cFileName, &name);
        if (kind != NoJournalName && !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            PathIn(path, folder, L"", data.cFileName) && !visit(kind, name, data, path))
            return;
    } while (FindNextFileW(find, &data));
}

// The untold files of undelivered cards, at most MostToldPerCall; files left by a writer that
// died long ago are removed on the way. Told names do not match the pattern.
int FindUndelivered(const wchar_t *folder, ULONGLONG watched, wchar_t (*found)[NameUnits])
{
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    ULONGLONG now = Joined(nowTime), limit = (ULONGLONG)PassTimeoutSeconds() * FileTimeSecond;
    int count = 0;
    EachJournalFile(folder, L"????????????????" L"-*", [&](NameKind kind, const JournalName &name,
                                                       const WIN32_FIND_DATAW &data, const wchar_t *path) {
        ULONGLONG written = Joined(data.ftLastWriteTime);
        ULONGLONG age = now > written ? now - written : 0;
        if (kind == WritingName) {
            if (age > StaleWritingAge)
                DeleteFileW(path);
            return true;
        }
        bool mine = name.process == GetCurrentProcessId() && name.created == ThisProcessCreated();
        if ((!watched || name.ticket != watched) && (mine || age > limit || !SenderRuns(name)))
            TextCopy(found[count++], NameUnits, data.cFileName);
        return count < MostToldPerCall;
    });
    return count;
}

bool Telling = false; // a box of TellUndeliveredCards is open

} // namespace

int JournalFolder(wchar_t *folder)
{
    if (!FolderPath(folder))
        return 0;
    // QiroOrvel first, then 転送中 in it.
    size_t leaf = TextAfterLast(folder, L'\\') - 1;
    folder[leaf] = 0;
    bool made = MadeFolder(folder);
    folder[leaf] = L'\\';
    made = made && MadeFolder(folder);
    DWORD attributes = GetFileAttributesW(folder);
    return made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int JournalCard(ULONGLONG ticket, const wchar_t *card, size_t units, const wchar_t *target)
{
    wchar_t folder[PathUnits], name[NameUnits], writing[NameUnits];
    wchar_t path[PathUnits], writingPath[PathUnits], told[PathUnits];
    NameOf(name, ticket, CardExtension);
    NameOf(writing, ticket, WritingExtension);
    // The told name must fit as well, or the card could never be told.
    if (!FolderPath(folder) || !PathIn(path, folder, L"", name) ||
        !PathIn(writingPath, folder, L"", writing) || !PathIn(told, folder, ToldPrefix, name) ||
        !JournalFolder(folder))
        return 0;
    HANDLE opened = CreateFileW(writingPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (opened == INVALID_HANDLE_VALUE)
        return 0;
    bool written = WriteCard(opened, card, units, target ? target : L"");
    CloseHandle(opened);
    // Never over another file: a ticket's file is only ever its one card's.
    if (written && MoveFileExW(writingPath, path, MOVEFILE_WRITE_THROUGH))
        return 1;
    DeleteFileW(writingPath);
    return 0;
}

void DropJournalCard(ULONGLONG ticket)
{
    wchar_t folder[PathUnits], pattern[NameUnits] = L"";
    AppendHex(pattern, ticket);
    TextAppend(pattern, L"-*");
    if (!FolderPath(folder))
        return;
    EachJournalFile(folder, pattern, [&](NameKind kind, const JournalName &name, const WIN32_FIND_DATAW &,
                                         const wchar_t *path) {
        if (kind == CardName && name.ticket == ticket)
            DeleteFileW(path);
        return true;
    });
}

int JournalHolds(ULONGLONG ticket)
{
    wchar_t folder[PathUnits], pattern[NameUnits] = L"";
    AppendHex(pattern, ticket);
    TextAppend(pattern, L"-*");
    if (!FolderPath(folder))
        return 0;
    bool held = false;
    EachJournalFile(folder, pattern, [&](NameKind kind, const JournalName &name, const WIN32_FIND_DATAW &,
                                         const wchar_t *) {
        held = kind == CardName && name.ticket == ticket;
        return !held;
    });
    return held;
}

int UndeliveredCardsWaiting(ULONGLONG watched)
{
    wchar_t folder[PathUnits];
    wchar_t found[MostToldPerCall][NameUnits];
    return !Telling && FolderPath(folder) && FindUndelivered(folder, watched, found) > 0;
}

void TellUndeliveredCards(HWND owner, ULONGLONG watched)
{
    // The box runs a message loop: an activation meanwhile must not ask about the same cards.
    if (Telling)
        return;
    wchar_t folder[PathUnits];
    wchar_t found[MostToldPerCall][NameUnits];
    if (!FolderPath(folder))
        return;
    Telling = true;
    int count = FindUndelivered(folder, watched, found);
    for (int i = 0; i < count; ++i) {
        wchar_t path[PathUnits], told[PathUnits];
        // Told before it is asked about: another editor telling at the same time finds the file
        // gone, so the user is asked once, and a Yes opens a file no one renames any more.
        if (!PathIn(path, folder, L"", found[i]) || !PathIn(told, folder, ToldPrefix, found[i]) ||
            !MoveFileExW(path, told, 0))
            continue;
        if (MessageBoxW(owner, UndeliveredText, PluginCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
            OpenInNewHost(told);
    }
    Telling = false;
}
