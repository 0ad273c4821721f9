// What the plug-in leaves open after a command or a window, counted by the stand-in: the shipped
// DLL loaded into this process through hostsim (its imports pointed at the counting functions,
// hosts it starts logged instead of started), one STK document open in a stand-in window that
// reports its events, and every command chosen from the plug-in's own menu through its command
// entry (OnCommand), every window answered from inside its modal loop, round after round. Every
// count must stay flat; what is meant to stay is named.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "hostsim/clipboard.h"
#include "hostsim/dialog_verbs.h"
#include "hostsim/host.h"
#include "hostsim/plugin_imports.h"
#include "hostsim/plugin_objects.h"
#include "hostsim/program.h"
#include "resources/resource.h"

using namespace harness;

namespace {

const wchar_t Stack[] = L"@\r\n2004/05/01(10:00:00)\r\nTa\r\nbody\r\n@\r\n2004/05/02(11:00:00)\r\nTb\r\n"
                        L"link\r\n@\r\n2004/05/03(12:00:00)\r\nTc\r\n";
const int StackCaretLine = 6; // the title line of the second card

// Controls that tell the windows apart.
const int MessageBoxText = 0xFFFF;
const int FileNameCombo = 0x47C, FileNameEdit = 0x480;
const int FolderTree = 0x3741;

// One window the command is expected to open: a control it has, and what the user does in it,
// run from inside the window's own modal loop once it has initialised.
struct Answer {
    int marker;
    std::function<void(HWND)> act;
};

// Answers this thread's dialogs and message boxes as they open: a hook sees each WM_INITDIALOG
// return and posts the answer to a window of this thread, so that the answer runs from the
// dialog's own loop, in order with what the dialog posted itself. A window with no answer
// queued, or without the control its answer expects, is cancelled and counted.
class Answers {
public:
    Answers()
    {
        self = this;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LeakRoundsAnswers";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, GetCurrentThreadId());
    }
    ~Answers()
    {
        UnhookWindowsHookEx(hook_);
        DestroyWindow(window_);
        self = nullptr;
    }
    void Expect(const std::vector<Answer> &answers) { queue_.assign(answers.begin(), answers.end()); }
    size_t Left() const { return queue_.size(); }
    const std::vector<std::wstring> &Unexpected() const { return unexpected_; }
    // Runs `step` from whichever loop of this thread takes the next message: after what is
    // posted before it.
    static void Later(std::function<void()> step)
    {
        PostMessageW(self->window_, MsgStep, 0, (LPARAM) new std::function<void()>(std::move(step)));
    }

private:
    static const UINT MsgAnswer = WM_APP + 7, MsgStep = WM_APP + 8;
    static Answers *self;

    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPRETSTRUCT *m = (const CWPRETSTRUCT *)lParam;
        if (code >= 0 && self && m->message == WM_INITDIALOG) {
            wchar_t cls[16] = L"";
            GetClassNameW(m->hwnd, cls, 16);
            if (lstrcmpW(cls, L"#32770") == 0) PostMessageW(self->window_, MsgAnswer, 0, (LPARAM)m->hwnd);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == MsgAnswer && self) {
            self->Run((HWND)lParam);
            return 0;
        }
        if (message == MsgStep) {
            std::unique_ptr<std::function<void()>> step((std::function<void()> *)lParam);
            (*step)();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void Run(HWND dialog)
    {
        if (!IsWindow(dialog)) return;
        if (!queue_.empty() && GetDlgItem(dialog, queue_.front().marker)) {
            Answer answer = queue_.front();
            queue_.pop_front();
            answer.act(dialog);
            return;
        }
        wchar_t caption[128] = L"";
        GetWindowTextW(dialog, caption, 128);
        unexpected_.push_back(caption);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }

    HWND window_ = nullptr;
    HHOOK hook_ = nullptr;
    std::deque<Answer> queue_;
    std::vector<std::wstring> unexpected_;
};
Answers *Answers::self = nullptr;

void Post(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// Access keys typed into whatever popup menu this thread opens next: posted to the thread, so
// that the menu's own loop reads them in turn.
void TypeAhead(const std::string &keys)
{
    for (char key : keys) {
        char lower = key >= 'A' && key <= 'Z' ? (char)(key - 'A' + 'a') : key;
        PostThreadMessageW(GetCurrentThreadId(), WM_CHAR, (WPARAM)(BYTE)lower, 1);
    }
}

std::string KeysIn(HMODULE module, int menuId, int command)
{
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(menuId));
    std::string keys = menu ? hostsim::AccessKeysFor(GetSubMenu(menu, 0), (UINT)command) : std::string();
    if (menu) DestroyMenu(menu);
    return keys;
}

void SelectRow(HWND list, int row)
{
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&state);
}

// A right click on the list, and the context menu's item chosen by its access keys.
void RightClick(HWND dialog, int listId, const std::string &keys)
{
    HWND list = GetDlgItem(dialog, listId);
    RECT r;
    GetWindowRect(list, &r);
    PostMessageW(dialog, WM_CONTEXTMENU, (WPARAM)list, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    TypeAhead(keys);
}

Answer Pressing(int marker, int button)
{
    return {marker, [button](HWND d) { Post(d, button); }};
}

Answer OkOnRow(int listId, int row)
{
    return {listId, [listId, row](HWND d) {
                SelectRow(GetDlgItem(d, listId), row);
                Post(d, IDOK);
            }};
}

Answer Typed(int editId, const std::wstring &text)
{
    return {editId, [editId, text](HWND d) {
                SetDlgItemTextW(d, editId, text.c_str());
                Post(d, IDOK);
            }};
}

// The open-file dialog's name box: the edit inside combo box 0x47C (itself maybe inside
// another combo), else edit 0x480.
HWND EditIn(HWND control)
{
    wchar_t cls[32] = L"";
    GetClassNameW(control, cls, 32);
    if (lstrcmpiW(cls, L"Edit") == 0) return control;
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (HWND edit = EditIn(c)) return edit;
    return nullptr;
}

// The name typed and Enter, once the dialog has done what it posted itself while opening.
Answer FileChosen(const std::wstring &path)
{
    return {FileNameCombo, [path](HWND d) {
                Answers::Later([d, path] {
                    HWND combo = GetDlgItem(d, FileNameCombo);
                    HWND edit = combo ? EditIn(combo) : nullptr;
                    if (!edit) edit = GetDlgItem(d, FileNameEdit);
                    SetFocus(edit);
                    SetWindowTextW(edit, path.c_str());
                    Post(d, IDOK);
                });
            }};
}

// How the user reaches the plug-in: a command of its menu, a query of the host's plug-in
// settings, a shortcut key.
enum class Entry { Menu, Query, Key };

struct Case {
    const char *name;
    Entry entry;
    int number;       // command id, PlugInProc query
    const char *keys; // Entry::Key
    int rounds;
    std::vector<const char *> made; // kinds every round makes (and must release again)
    bool selectTitle;               // the second card's title line selected first
    std::function<std::vector<Answer>(const std::wstring &temp, HMODULE plugin)> answers;
};

std::ostream &operator<<(std::ostream &out, const Case &c) { return out << c.name; }

std::vector<Answer> None(const std::wstring &, HMODULE) { return {}; }

// A leak of one object a round shows from the second round on, one every few rounds within
// ten: 200 rounds for a command (each 5 to 30 ms under Wine, the popup menu alone about 10),
// and for a window (card list, box, title, settings, favourites, file dialog, folder browser,
// 15 to 150 ms a round) as many as take about as long, at least 20, so that the cases of both
// builds take under a fifth of the suite's time on two cores. A longer soak by hand:
// QIRO_LEAK_ROUNDS (below), 1000 for every case as the commands once ran.
const Case Cases[] = {
    {"InsertCardAbove", Entry::Menu, IDM_INSERT_CARD_ABOVE, "", 200, {"menu"}, false, None},
    {"InsertCardAtTop", Entry::Menu, IDM_INSERT_CARD_AT_TOP, "", 200, {"menu"}, false, None},
    {"InsertCardBelow", Entry::Menu, IDM_INSERT_CARD_BELOW, "", 200, {"menu"}, false, None},
    {"MoveCardToTop", Entry::Menu, IDM_MOVE_CARD_TO_TOP, "", 200, {"menu", "heap"}, false, None},
    {"MoveCardUp", Entry::Menu, IDM_MOVE_CARD_UP, "", 200, {"menu", "heap"}, false, None},
    {"MoveCardDown", Entry::Menu, IDM_MOVE_CARD_DOWN, "", 200, {"menu", "heap"}, false, None},
    {"PrevCard", Entry::Menu, IDM_PREV_CARD, "", 200, {"menu"}, false, None},
    {"NextCard", Entry::Menu, IDM_NEXT_CARD, "", 200, {"menu"}, false, None},
    {"SelectCard", Entry::Menu, IDM_SELECT_CARD, "", 200, {"menu"}, false, None},
    {"Restamp", Entry::Menu, IDM_RESTAMP, "", 200, {"menu"}, false, None},
    {"OpenMemo", Entry::Menu, IDM_OPEN_MEMO, "", 200, {"menu", "process", "thread"}, false, None},
    {"TodaySchedule", Entry::Menu, IDM_TODAY_SCHEDULE, "", 200, {"menu", "process", "thread"}, false, None},
    {"TodoList", Entry::Menu, IDM_TODO_LIST, "", 200, {"menu", "process", "thread"}, false, None},
    {"MoveToDone", Entry::Menu, IDM_MOVE_TO_DONE, "", 200, {"menu"}, false, None},
    {"MemoFromSelection", Entry::Menu, IDM_MEMO_FROM_SELECTION, "", 200, {"menu", "view", "process"}, true, None},
    {"MemoFromClipboard", Entry::Menu, IDM_MEMO_FROM_CLIPBOARD, "", 200, {"menu", "clipboard", "view", "process"},
     false, None},
    {"IndexJump", Entry::Menu, IDM_INDEX_JUMP, "", 200, {"menu"}, false, None},
    {"AnchorCard", Entry::Menu, IDM_ANCHOR_CARD, "", 200, {"menu"}, false, None},
    {"CyclePins", Entry::Menu, IDM_CYCLE_PINS, "", 200, {"menu"}, false, None},
    {"ClipboardCardByKey", Entry::Key, 0, "F12", 200, {"clipboard"}, false, None},
    {"NextCardByKey", Entry::Key, 0, "Ctrl+Down", 200, {}, false, None},
    {"CardListJump", Entry::Menu, IDM_SHOW_LIST, "", 70, {"menu", "dialog"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{OkOnRow(IDC_CARD_LIST, 2)}; }},
    {"CardListCopy", Entry::Menu, IDM_SHOW_LIST, "", 60, {"menu", "dialog", "global", "clipboard"}, false,
     [](const std::wstring &, HMODULE plugin) {
         std::string keys = KeysIn(plugin, IDR_CARD_LIST_MENU, IDM_LIST_COPY);
         return std::vector<Answer>{{IDC_CARD_LIST, [keys](HWND d) {
                                        SelectRow(GetDlgItem(d, IDC_CARD_LIST), 0);
                                        RightClick(d, IDC_CARD_LIST, keys);
                                        Post(d, IDCANCEL);
                                    }}};
     }},
    {"StkListJump", Entry::Menu, IDM_STK_LIST_JUMP, "", 60, {"menu", "dialog"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{OkOnRow(IDC_CARD_LIST, 0)}; }},
    {"DeleteCard", Entry::Menu, IDM_DELETE_CARD, "", 80, {"menu", "box"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Pressing(MessageBoxText, IDYES)}; }},
    {"PassCard", Entry::Menu, IDM_PASS_CARD, "", 20, {"menu", "view", "process"}, false,
     [](const std::wstring &temp, HMODULE) { return std::vector<Answer>{FileChosen(temp + L"\\other.stk")}; }},
    {"OpenStk", Entry::Menu, IDM_OPEN_STK, "", 20, {"menu", "process", "thread"}, false,
     [](const std::wstring &temp, HMODULE) { return std::vector<Answer>{FileChosen(temp + L"\\other.stk")}; }},
    {"SettingsOk", Entry::Menu, IDM_SETTINGS, "", 80, {"menu", "dialog", "registry"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Pressing(IDC_BASE_DIR, IDOK)}; }},
    {"SettingsBrowse", Entry::Menu, IDM_SETTINGS, "", 40, {"menu", "dialog", "itemlist"}, false,
     [](const std::wstring &, HMODULE) {
         return std::vector<Answer>{Pressing(IDC_BASE_DIR, IDC_BROWSE_BASE_DIR),
                                    {FolderTree, [](HWND browser) {
                                         HWND settings = GetWindow(browser, GW_OWNER);
                                         Post(browser, IDOK);
                                         Answers::Later([settings] { Post(settings, IDCANCEL); });
                                     }}};
     }},
    {"SettingsByHost", Entry::Query, 2305, "", 80, {"dialog", "registry"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Pressing(IDC_BASE_DIR, IDCANCEL)}; }},
    {"UninstallRefused", Entry::Query, 2311, "", 90, {"box"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Pressing(MessageBoxText, IDNO)}; }},
    {"FavoritesAddRemove", Entry::Menu, IDM_FAVORITES, "", 32, {"menu", "dialog", "registry"}, false,
     [](const std::wstring &, HMODULE plugin) {
         std::string add = KeysIn(plugin, IDR_FAVORITES_MENU, IDM_FAV_ADD);
         std::string remove = KeysIn(plugin, IDR_FAVORITES_MENU, IDM_FAV_REMOVE);
         return std::vector<Answer>{{IDC_FAVORITES_LIST, [add, remove](HWND d) {
                                        RightClick(d, IDC_FAVORITES_LIST, add);
                                        Answers::Later([d, remove] {
                                            SelectRow(GetDlgItem(d, IDC_FAVORITES_LIST), 0);
                                            RightClick(d, IDC_FAVORITES_LIST, remove);
                                        });
                                    }},
                                    {MessageBoxText, [](HWND box) {
                                         HWND favorites = GetAncestor(GetWindow(box, GW_OWNER), GA_ROOT);
                                         Post(box, IDYES);
                                         Answers::Later([favorites] { Post(favorites, IDCANCEL); });
                                     }}};
     }},
    // The shelf window with a word typed, closed once its reading has ended; each round reads
    // the base folder's notebook again on the reading's threads.
    {"SearchShelf", Entry::Menu, IDM_SEARCH_SHELF, "", 30, {"menu", "dialog", "thread"}, false,
     [](const std::wstring &temp, HMODULE) {
         std::wstring notebook = temp + L"\\base\\棚.stk";
         HANDLE file = CreateFileW(notebook.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         DWORD written = 0;
         const char card[] = "@\r\n2004/06/01(10:00:00)\r\nShelf\r\n";
         WriteFile(file, card, (DWORD)strlen(card), &written, nullptr);
         CloseHandle(file);
         return std::vector<Answer>{{IDC_SHELF_SEARCH, [](HWND d) {
                                        SetDlgItemTextW(d, IDC_SHELF_SEARCH, L"shelf");
                                        HWND progress = GetDlgItem(d, IDC_SHELF_PROGRESS);
                                        for (int i = 0; i < 2500 && IsWindowVisible(progress); ++i) {
                                            PumpMessages();
                                            Sleep(2);
                                        }
                                        Post(d, IDCANCEL);
                                    }}};
     }},
    {"Help", Entry::Menu, IDM_HELP, "", 80, {"menu", "box"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Pressing(MessageBoxText, IDOK)}; }},
    {"RegisterIndex", Entry::Menu, IDM_REGISTER_INDEX, "", 80, {"menu", "dialog", "view", "process"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Typed(IDC_TITLE_EDIT, L"題")}; }},
    {"SetAnchor", Entry::Menu, IDM_SET_ANCHOR, "", 64, {"menu", "dialog", "view", "process"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Typed(IDC_TITLE_EDIT, L"錨")}; }},
    {"SetPin", Entry::Menu, IDM_SET_PIN, "", 80, {"menu", "dialog", "view", "process"}, false,
     [](const std::wstring &, HMODULE) { return std::vector<Answer>{Typed(IDC_TITLE_EDIT, L"針")}; }},
};

// What may stay open after the rounds beyond what the open document holds (the shortcuts'
// hook, subclass and accelerator table): the block's one writer handle, kept by the process
// that last handed a text over so that the text outlives the command, and its one view of the
// block's record of the passed card, mapped once with it.
long MayStay(const std::string &kind) { return kind == "mapping" || kind == "view" ? 1 : 0; }

class LeakRounds : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("base");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), nullptr));
        SetSettingText("BaseDir", base_);
        SetSettingDword("IsDefaultOn", 1);
        temp_.Write("a.stk", "");
        temp_.Write("other.stk", "@\r\n2004/06/01(10:00:00)\r\nTo\r\n");
        hostsim::SetLogStartsOnly(true);
        ASSERT_TRUE(hostsim::LoadPlugin(Wide(BuiltDll()), &api_));
        hostsim::HookPluginImports(api_.module);
        hostsim::Host &host = hostsim::Host::Instance();
        host.SetPlugin(api_);
        editor_ = host.Open(Wide(temp_.File("a.stk")));
        ASSERT_NE(editor_, nullptr);
        PumpMessages();
        loaded_ = Counts();
    }
    void TearDown() override
    {
        hostsim::Host &host = hostsim::Host::Instance();
        while (!host.Editors().empty()) host.Close(host.Editors().back());
        PumpMessages();
        host.ReportUnloading();
        if (api_.module) FreeLibrary(api_.module);
        hostsim::SetLogStartsOnly(false);
        ResetSettings();
    }

    // One round on the fixture document, the caret in the second card: true when every window
    // the round was to answer opened and no other did, or, without windows, the command ran.
    bool RunOnce(const Case &c, const std::string &menuKeys)
    {
        editor_->Doc().SetText(Stack);
        hostsim::Pos at;
        at.line = StackCaretLine;
        at.col = 0;
        hostsim::Pos end = at;
        end.col = 2;
        if (c.selectTitle) editor_->Doc().Select(at, end);
        else editor_->Doc().SetCaret(at);
        editor_->ResetCounts();
        hostsim::PutClipboardText(L"札メモ");
        size_t unexpected = answers_.Unexpected().size();
        // A window that the answers miss would hold the round for ever: after 10 s it is
        // cancelled and the round counts as not answered.
        stuck = false;
        UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, Watchdog);
        std::map<std::string, hostsim::ObjectCount> before = Counts();
        std::vector<Answer> windows = c.answers(Wide(temp_.Path()), api_.module);
        answers_.Expect(windows);
        switch (c.entry) {
        case Entry::Menu:
            TypeAhead(menuKeys);
            api_.OnCommand(editor_->Window());
            break;
        case Entry::Query:
            api_.PlugInProc(editor_->Window(), (UINT)c.number, 0, 0);
            break;
        case Entry::Key:
            PressKey(editor_->Window(), c.keys);
            break;
        }
        PumpMessages();
        KillTimer(nullptr, watchdog);
        // A passed card holds the block until its file's window takes it: that window comes
        // up here as a host started on it would, so that the next round can pass again.
        if (std::string(c.name) == "PassCard") {
            hostsim::Host &host = hostsim::Host::Instance();
            hostsim::Editor *receiver = host.Open(Wide(temp_.File("other.stk")));
            PumpMessages();
            if (receiver) host.Close(receiver);
            host.Activate(editor_);
            PumpMessages();
        }
        // A command without a window shows that it ran by the host messages it sent or by what
        // it made besides the menu (a menu closed without a choice runs nothing).
        int ran = 0;
        for (UINT message = WM_USER + 0x400; message < WM_USER + 0x500; ++message)
            ran += editor_->MessageCount(message);
        std::map<std::string, hostsim::ObjectCount> after = Counts();
        for (const char *kind : c.made)
            if (std::string(kind) != "menu") ran += after[kind].made - before[kind].made;
        return !stuck && answers_.Left() == 0 && answers_.Unexpected().size() == unexpected &&
               (!windows.empty() || ran > 0);
    }

    static bool stuck;
    static void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
    {
        stuck = true;
        EndMenu();
        hostsim::CancelThreadModals(true);
    }

    static std::map<std::string, hostsim::ObjectCount> Counts()
    {
        std::map<std::string, hostsim::ObjectCount> all;
        for (const hostsim::ObjectCount &c : hostsim::PluginObjects()) all[c.kind] = c;
        return all;
    }

    TempDir temp_;
    std::string base_;
    hostsim::PluginApi api_;
    hostsim::Editor *editor_ = nullptr;
    Answers answers_;
    std::map<std::string, hostsim::ObjectCount> loaded_; // once the document was open
};

// After the first round (which may make what a process keeps, such as the block's writer
// handle) every count stays where it was, round after round, and what is left open at the end
// is only what may stay; each kind the case makes was made and released every round.
bool LeakRounds::stuck = false;

TEST_P(LeakRounds, CountsStayFlat)
{
    Case c = GetParam();
    // A longer (or shorter) run by hand: QIRO_LEAK_ROUNDS=N rounds for every case.
    if (getenv("QIRO_LEAK_ROUNDS")) c.rounds = atoi(getenv("QIRO_LEAK_ROUNDS"));
    std::string menuKeys = c.entry == Entry::Menu ? KeysIn(api_.module, IDR_COMMAND_MENU, c.number) : "";
    ASSERT_TRUE(c.entry != Entry::Menu || !menuKeys.empty()) << "no menu item " << c.number;
    ASSERT_TRUE(RunOnce(c, menuKeys)) << "the first round";
    std::map<std::string, hostsim::ObjectCount> first = Counts();
    DWORD start = GetTickCount();
    int answered = 1;
    for (int round = 1; round < c.rounds; ++round)
        answered += RunOnce(c, menuKeys) ? 1 : 0;
    DWORD took = GetTickCount() - start;
    std::map<std::string, hostsim::ObjectCount> last = Counts();

    EXPECT_EQ(answered, c.rounds) << "rounds that ran and whose windows opened as expected";
    for (const std::wstring &caption : answers_.Unexpected()) ADD_FAILURE() << "unexpected window " << Utf8(caption);
    std::string figures;
    for (const auto &k : last) {
        const hostsim::ObjectCount &before = first[k.first];
        EXPECT_EQ(k.second.Open(), before.Open()) << k.first << " open after round 1 and after round " << c.rounds;
        long opened = k.second.Open() - loaded_[k.first].Open();
        EXPECT_LE(opened, MayStay(k.first)) << k.first << " left open";
        EXPECT_GE(opened, 0) << k.first;
        figures += " " + k.first + "=" + std::to_string(k.second.made);
    }
    for (const char *kind : c.made)
        EXPECT_GE(last[kind].made - first[kind].made, c.rounds - 1) << kind << " made every round";
    // The figures for docs/reliability.md: rounds, time, and objects made per kind.
    printf("%s: %d rounds in %lu ms;%s\n", c.name, c.rounds, took, figures.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, LeakRounds, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
