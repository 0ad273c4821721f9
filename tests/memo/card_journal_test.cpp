// The journal of passed cards in this process: the bytes of a journaled card, paths that do not
// fit, the drop, and the telling of undelivered cards with senders that are this process, a
// held child process, one that has ended or one whose id now names another process. Every
// TempDir gives the test a LOCALAPPDATA of its own.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "hostsim/program.h"
#include "memo/card_journal.h"
#include "settings/settings_store.h"

using namespace harness;

namespace {

const char UndeliveredText[] = "届かなかったカードがあります。開きますか？";

std::wstring Hex16(ULONGLONG value)
{
    std::wstring digits(16, L'0');
    for (int i = 15; i >= 0; --i, value >>= 4) digits[i] = L"0123456789ABCDEF"[value & 15];
    return digits;
}

ULONGLONG CreatedOf(HANDLE process)
{
    FILETIME start, end, kernel, user;
    EXPECT_TRUE(GetProcessTimes(process, &start, &end, &kernel, &user));
    return ((ULONGLONG)start.dwHighDateTime << 32) | start.dwLowDateTime;
}

struct Sender {
    DWORD process;
    ULONGLONG created;
};

Sender ThisProcess() { return {GetCurrentProcessId(), CreatedOf(GetCurrentProcess())}; }

std::wstring CardFileName(ULONGLONG ticket, const Sender &sender)
{
    return Hex16(ticket) + L"-" + std::to_wstring(sender.process) + L"-" + Hex16(sender.created) + L".stk";
}

std::wstring Folder()
{
    wchar_t folder[PathUnits] = L"";
    EXPECT_EQ(JournalFolder(folder), 1);
    return folder;
}

// The names in a folder, "." and ".." left out; none when it does not exist.
std::vector<std::wstring> Names(const std::wstring &folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::string Bytes(const std::wstring &path)
{
    std::string bytes;
    hostsim::ReadWholeFile(Ansi(path), &bytes);
    return bytes;
}

bool Exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A journal file of any name in the folder, `secondsOld` old.
std::wstring PutFile(const std::wstring &name, int secondsOld)
{
    std::wstring path = Folder() + L"\\" + name;
    hostsim::WriteWholeFile(Ansi(path), "\xEF\xBB\xBF@\r\n" + Utf8(L"表ソ能\r\n送り先: C:\\札.stk\r\n"));
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG back = (((ULONGLONG)now.dwHighDateTime << 32) | now.dwLowDateTime) - secondsOld * 10000000ULL;
    FILETIME then = {(DWORD)back, (DWORD)(back >> 32)};
    EXPECT_TRUE(SetFileTime(file, &then, &then, &then));
    CloseHandle(file);
    return path;
}

// A card of another sender's journal.
std::wstring PutCard(ULONGLONG ticket, const Sender &sender, int secondsOld = 0)
{
    return PutFile(CardFileName(ticket, sender), secondsOld);
}

// A child process held suspended: a live sender that runs no code; ended on demand.
class HeldChild {
public:
    HeldChild()
    {
        wchar_t cmd[MAX_PATH];
        GetSystemDirectoryW(cmd, MAX_PATH);
        std::wstring exe = std::wstring(cmd) + L"\\cmd.exe", line = L"cmd.exe /c exit";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessW(exe.c_str(), &line[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL,
                                   &startup, &process_));
        sender_ = {process_.dwProcessId, CreatedOf(process_.hProcess)};
    }
    ~HeldChild() { End(true); }
    Sender Id() const { return sender_; }
    // Ended; with `release` its handles are closed too, so its id names no process any more.
    void End(bool release)
    {
        if (process_.hProcess && TerminateProcess(process_.hProcess, 0)) {
            EXPECT_EQ(WaitForSingleObject(process_.hProcess, 60000), WAIT_OBJECT_0);
        }
        if (release && process_.hProcess) {
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
            process_ = {};
        }
    }
private:
    PROCESS_INFORMATION process_ = {};
    Sender sender_ = {};
};

class CardJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        // A host started by mistake ends at once.
        temp_.Write("quit.script", "quit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("quit.script").c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }
    TempDir temp_;
};

// The card as it was, its last line ended with the card's own break when it had none, then
// the target's line with that break: UTF-8 with a BOM, under the ticket's name, and no file
// left from the writing.
TEST_F(CardJournal, WritesTheCardAndItsTargetInUtf8WithTheCardsOwnBreak)
{
    struct Case {
        const char *name;
        std::wstring card, target;
        std::string bytes; // behind the BOM
    } cases[] = {
        {"CR LF", L"@\r\n2024/01/01(00:00:00)\r\n表ソ能😀𠮷é\r\n", L"C:\\ノート\\送り 表.stk",
         u8"@\r\n2024/01/01(00:00:00)\r\n表ソ能😀𠮷é\r\n送り先: C:\\ノート\\送り 表.stk\r\n"},
        {"LF, no last break", L"@\n2024/01/01(00:00:00)\n題\n本文😀", L"C:\\札.stk",
         u8"@\n2024/01/01(00:00:00)\n題\n本文😀\n送り先: C:\\札.stk\n"},
        {"CR", L"@\r2024/01/01(00:00:00)\r𠮷é\r", L"D:\\能.stk", u8"@\r2024/01/01(00:00:00)\r𠮷é\r送り先: D:\\能.stk\r"},
        {"one line, unknown target", L"@", L"", u8"@\r\n送り先: \r\n"},
        {"lone surrogates", std::wstring(L"@\r\n") + L'\xD83D' + L"表" + L'\xDC00' + L"\r\n", L"C:\\ソ.stk",
         "@\r\n\xEF\xBF\xBD" + std::string(u8"表") + "\xEF\xBF\xBD\r\n" + u8"送り先: C:\\ソ.stk\r\n"},
    };
    ULONGLONG ticket = 0x1234ABCD00000000ULL;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++ticket;
        std::wstring folder = Folder();
        ASSERT_EQ(JournalCard(ticket, c.card.c_str(), c.card.size(), c.target.c_str()), 1);
        std::wstring name = CardFileName(ticket, ThisProcess());
        EXPECT_EQ(Names(folder), std::vector<std::wstring>{name});
        EXPECT_EQ(Bytes(folder + L"\\" + name), "\xEF\xBB\xBF" + c.bytes);
        DeleteFileW((folder + L"\\" + name).c_str());
    }
    // A card longer than one piece of the conversion, a pair on every border: whole.
    std::wstring card = L"@\r\n";
    std::string bytes = "@\r\n";
    while (card.size() < 9000) card += L"a😀", bytes += u8"a😀";
    ASSERT_EQ(JournalCard(ticket, card.c_str(), card.size(), L"C:\\札.stk"), 1);
    EXPECT_EQ(Bytes(Folder() + L"\\" + CardFileName(ticket, ThisProcess())),
              "\xEF\xBB\xBF" + bytes + u8"\r\n送り先: C:\\札.stk\r\n");
}

// A ticket's file is its one card's: a second card under it is refused and changes nothing.
TEST_F(CardJournal, NeverReplacesTheFileOfItsTicket)
{
    std::wstring first = L"@\r\n一枚目\r\n", second = L"@\r\n二枚目\r\n";
    ASSERT_EQ(JournalCard(7, first.c_str(), first.size(), L"C:\\a.stk"), 1);
    std::wstring path = Folder() + L"\\" + CardFileName(7, ThisProcess());
    std::string before = Bytes(path);
    EXPECT_EQ(JournalCard(7, second.c_str(), second.size(), L"C:\\b.stk"), 0);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(Names(Folder()).size(), 1u);
}

// A LOCALAPPDATA that leaves just room for the told name (259 units in all) is used; one unit
// longer, or longer than a path, writes nothing.
TEST_F(CardJournal, PathThatDoesNotFitWritesNothing)
{
    std::wstring card = L"@\r\n表\r\n";
    const std::wstring tail = L"\\QiroOrvel\\転送中\\済-" + CardFileName(1, ThisProcess());
    const size_t fits = MAX_PATH - 1 - tail.size();
    for (size_t length : {fits, fits + 1, (size_t)300}) {
        SCOPED_TRACE(length);
        TempDir local;
        std::wstring root = Wide(local.Path()) + L"\\";
        root += std::wstring(length - root.size(), L'x');
        ASSERT_TRUE(length > MAX_PATH || CreateDirectoryW(root.c_str(), NULL));
        SetEnvironmentVariableW(L"LOCALAPPDATA", root.c_str());
        std::wstring folder = root + L"\\QiroOrvel\\転送中";
        EXPECT_EQ(JournalCard(1, card.c_str(), card.size(), L"C:\\札.stk"), length == fits ? 1 : 0);
        EXPECT_EQ(Names(folder).size(), length == fits ? 1u : 0u);
        wchar_t got[PathUnits];
        EXPECT_EQ(JournalFolder(got), length > MAX_PATH ? 0 : 1);
    }
}

// The drop deletes the ticket's untold file only: a told one stays for the user, and a ticket
// without a file changes nothing.
TEST_F(CardJournal, DropDeletesOnlyTheUntoldFileOfItsTicket)
{
    std::wstring card = L"@\r\n表\r\n";
    ASSERT_EQ(JournalCard(0x10, card.c_str(), card.size(), L"C:\\a.stk"), 1);
    ASSERT_EQ(JournalCard(0x11, card.c_str(), card.size(), L"C:\\a.stk"), 1);
    std::wstring folder = Folder(), told = folder + L"\\済-" + CardFileName(0x11, ThisProcess());
    ASSERT_TRUE(MoveFileW((folder + L"\\" + CardFileName(0x11, ThisProcess())).c_str(), told.c_str()));

    DropJournalCard(0x10);
    DropJournalCard(0x11);
    DropJournalCard(0x12);
    EXPECT_EQ(Names(folder), std::vector<std::wstring>{L"済-" + CardFileName(0x11, ThisProcess())});
}

enum SenderKind { ThisOne, HeldOne, EndedOne, ReleasedOne, ReusedId };

// Which cards are told, each alone in a journal of its own, asked about in a box owned by the
// editor: told once, under its told name, and never again.
TEST_F(CardJournal, TellsEachUndeliveredCardOnce)
{
    struct Case {
        const char *name;
        SenderKind sender;
        ULONGLONG watched; // the card's ticket is 5
        DWORD passTimeout; // 0: not stored (60 s)
        int secondsOld;
        bool told;
    } cases[] = {
        {"this process, the watched card", ThisOne, 5, 0, 0, false},
        {"this process, the watched card, long past its time", ThisOne, 5, 1, 3600, false},
        {"this process, another card", ThisOne, 6, 0, 0, true},
        {"this process, nothing watched", ThisOne, 0, 0, 0, true},
        {"a running sender, fresh", HeldOne, 0, 0, 0, false},
        {"a running sender, within a day", HeldOne, 0, 86400, 10, false},
        {"a running sender, past 1 s", HeldOne, 0, 1, 10, true},
        {"a running sender, past 60 s", HeldOne, 0, 0, 120, true},
        {"an ended sender, still held", EndedOne, 0, 0, 0, true},
        {"an ended sender", ReleasedOne, 0, 0, 0, true},
        {"this process's id, another start", ReusedId, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir journal;
        ResetSettings();
        if (c.passTimeout) SetSettingDword(ValuePassTimeout, c.passTimeout);
        HeldChild child;
        Sender sender = c.sender == ThisOne ? ThisProcess() : child.Id();
        if (c.sender == ReusedId) sender = {GetCurrentProcessId(), ThisProcess().created + 1};
        if (c.sender == EndedOne || c.sender == ReleasedOne) child.End(c.sender == ReleasedOne);
        std::wstring path = PutCard(5, sender, c.secondsOld);
        std::wstring told = Folder() + L"\\済-" + CardFileName(5, sender);

        TestEditor editor("");
        BoxAnswerer boxes({IDNO});
        TellUndeliveredCards(editor.Window(), c.watched);
        std::vector<ShownBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        EXPECT_EQ(Exists(path), !c.told);
        EXPECT_EQ(Exists(told), c.told);
        if (!c.told) continue;
        EXPECT_EQ(shown[0].caption, "QiroOrvel");
        EXPECT_EQ(shown[0].text, UndeliveredText);
        EXPECT_EQ(shown[0].style, (UINT)(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(shown[0].owner, editor.Window());
        TellUndeliveredCards(editor.Window(), c.watched);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(Exists(told));
    }
}

// What is not an untold card is never asked about: told files, files being written (one left
// by a writer that died over an hour ago is removed), other names and a folder.
TEST_F(CardJournal, TellingLeavesToldWritingAndForeignFilesAlone)
{
    HeldChild ended;
    ended.End(true);
    std::wstring sender = L"-" + std::to_wstring(ended.Id().process) + L"-" + Hex16(ended.Id().created);
    std::vector<std::wstring> kept = {
        PutFile(L"済-" + Hex16(9) + sender + L".stk", 7200),
        PutFile(Hex16(9) + sender + L".tmp", 10),       // being written now
        PutFile(Hex16(9).substr(1) + sender + L".stk", 7200), // 15 digits
        PutFile(Hex16(9) + sender + L".stk.bak", 7200),
        PutFile(L"notes.stk", 7200),
    };
    std::wstring stale = PutFile(Hex16(8) + sender + L".tmp", 3700);
    std::wstring folderNamedLikeACard = Folder() + L"\\" + CardFileName(10, ended.Id());
    ASSERT_TRUE(CreateDirectoryW(folderNamedLikeACard.c_str(), NULL));

    BoxAnswerer boxes({});
    TellUndeliveredCards(NULL, 0);
    EXPECT_EQ(boxes.Shown().size(), 0u);
    EXPECT_FALSE(Exists(stale));
    for (const std::wstring &path : kept)
        EXPECT_TRUE(Exists(path)) << Utf8(path);
    EXPECT_TRUE(Exists(folderNamedLikeACard));
    EXPECT_EQ(Names(Folder()).size(), kept.size() + 1);
}

// Yes opens the told file in a new host, No opens nothing: two cards of an ended sender, one
// answered each way; once every host started has run its script, one dumped, on a told file.
TEST_F(CardJournal, YesOpensTheToldFileInANewHost)
{
    HeldChild ended;
    ended.End(true);
    std::wstring one = PutCard(21, ended.Id()), two = PutCard(22, ended.Id());
    std::string dumps = temp_.File("child");
    temp_.Write("child.script", "dump " + ScriptArg(dumps + "\\{file}") + "\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    {
        TestEditor editor("");
        BoxAnswerer boxes({IDNO, IDYES});
        TellUndeliveredCards(editor.Window(), 0);
        EXPECT_EQ(boxes.Shown().size(), 2u);
    }
    std::vector<std::wstring> opened;
    for (int waited = 0; waited < 60000; waited += 100) {
        opened = Names(Wide(dumps));
        if (!opened.empty() && hostsim::UnfinishedChildren() == 0) break;
        Sleep(100);
    }
    EXPECT_EQ(hostsim::UnfinishedChildren(), 0);
    ASSERT_EQ(opened.size(), 1u);
    std::wstring folder = Folder();
    EXPECT_TRUE(opened[0] == L"済-" + CardFileName(21, ended.Id()) || opened[0] == L"済-" + CardFileName(22, ended.Id()))
        << Utf8(opened[0]);
    EXPECT_EQ(ReadDump(Wide(dumps) + L"\\" + opened[0]).Get("path"), Utf8(folder + L"\\" + opened[0]));
    EXPECT_FALSE(Exists(one));
    EXPECT_FALSE(Exists(two));
}

// A thread timer that, in the telling's box loops (the only loops running meanwhile), asks for
// a telling from inside the first box, noting whether a box opened during that inner telling,
// and answers every box No.
struct NestedTelling {
    static bool tried, inner, boxInside;
    static std::vector<HWND> boxes;
    static BOOL CALLBACK CollectBox(HWND window, LPARAM)
    {
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        if (wcscmp(name, L"#32770") == 0) boxes.push_back(window);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        boxes.clear();
        EnumThreadWindows(GetCurrentThreadId(), CollectBox, 0);
        if (boxes.empty()) return;
        if (inner) boxInside = true;
        std::vector<HWND> open = boxes;
        if (!tried) {
            tried = inner = true;
            TellUndeliveredCards(NULL, 0);
            inner = false;
        }
        for (HWND box : open) PostMessageW(box, WM_COMMAND, IDNO, 0);
    }
};
bool NestedTelling::tried, NestedTelling::inner, NestedTelling::boxInside;
std::vector<HWND> NestedTelling::boxes;

// A box of the telling runs a message loop: a telling asked for from inside it (an activation
// meanwhile) does nothing, and the first goes on to the next card.
TEST_F(CardJournal, TellingFromInsideItsBoxDoesNothing)
{
    HeldChild ended;
    ended.End(true);
    std::wstring one = PutCard(31, ended.Id()), two = PutCard(32, ended.Id());
    UINT_PTR timer = SetTimer(NULL, 0, 10, NestedTelling::Tick);
    ASSERT_NE(timer, 0u);
    TellUndeliveredCards(NULL, 0);
    KillTimer(NULL, timer);
    EXPECT_TRUE(NestedTelling::tried);
    EXPECT_FALSE(NestedTelling::boxInside);
    EXPECT_FALSE(Exists(one));
    EXPECT_FALSE(Exists(two));
    EXPECT_EQ(Names(Folder()).size(), 2u); // both told
}

} // namespace
