// The stand-in editor window as the plug-in sees it: host messages, bounded answers, events,
// and the harness pieces (boxes, menus, keys) that every other test leans on.
#include <gtest/gtest.h>

#include <string.h>

#include "harness/harness.h"
#include "hostsim/sdk.h"
#include "hostsim/host.h"
#include "base/plugin_state.h"

using namespace hostsim;
using harness::TestEditor;

namespace {

LRESULT Send(const TestEditor &ed, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageA(ed.Window(), message, wParam, lParam);
}

} // namespace

TEST(HostsimHostWindow, TestEditorBecomesThePluginsEditorWindow)
{
    TestEditor ed("abc");
    EXPECT_EQ(PluginState.EditorWindow, ed.Window());
    EXPECT_EQ(ed.Text(), "abc");
}

// Asked for the size, the host counts the NUL; given a buffer it writes at most that many
// bytes and never the lead byte of 表 (0x95 0x5C) without its trail byte.
TEST(HostsimHostWindow, GetSelectedTextIsBoundedAndNeverSplitsADoubleByteCharacter)
{
    const std::string text = "a表b"; // 61 95 5C 62
    TestEditor ed(text);
    // Columns count characters, not bytes: 0 to 3 covers a, 表 and b, which are 1 + 2 + 1 = 4
    // bytes, and the NUL makes the 5 expected below.
    ed.Select(0, 0, 0, 3);
    EXPECT_EQ(Send(ed, EeGetSelText, 0, 0), 5);
    struct Case {
        // The buffer size includes the NUL. Size 3 leaves two bytes for text, enough for a and
        // just half of 表, so the answer stays "a"; size 4 is the first that holds the pair.
        int size;
        const char *expected;
    } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a表"}, {5, "a表b"}, {9, "a表b"}};
    for (const Case &c : cases) {
        char buf[16];
        // The fill value lets the loop below see a write past the size given, because every byte
        // from c.size on must still hold it.
        memset(buf, 0x7F, sizeof buf);
        Send(ed, EeGetSelText, c.size, (LPARAM)buf);
        EXPECT_STREQ(buf, c.expected) << "size " << c.size;
        for (int i = c.size; i < (int)sizeof buf; ++i) ASSERT_EQ(buf[i], 0x7F) << "wrote past " << c.size;
    }
}

TEST(HostsimHostWindow, GetSelectedTextWAsksInUnitsAndStaysInTheBuffer)
{
    TestEditor ed("表ソ能\r\nx");
    ed.Select(0, 1, 1, 1);
    EXPECT_EQ(Send(ed, EeGetSelTextW, 0, 0), 6); // ソ能 CR LF x NUL
    wchar_t buf[8];
    for (wchar_t &w : buf) w = 0x7777;
    // Three units hold ソ, 能 and the NUL, so buf[3] is the first unit the host must leave alone.
    Send(ed, EeGetSelTextW, 3, (LPARAM)buf);
    EXPECT_EQ(std::wstring(buf), L"ソ能");
    EXPECT_EQ(buf[3], 0x7777);
}

TEST(HostsimHostWindow, NothingSelectedAnswersZeroForBothForms)
{
    TestEditor ed("abc");
    ed.SetCaret(0, 1);
    // Both buffers start with text in them, so the empty strings expected at the end show that the
    // host writes a terminator even when it answers 0.
    char buf[8] = "zz";
    wchar_t wbuf[8] = L"zz";
    EXPECT_EQ(Send(ed, EeGetSelText, 0, 0), 0);
    EXPECT_EQ(Send(ed, EeGetSelTextW, 0, 0), 0);
    EXPECT_EQ(Send(ed, EeGetSelText, sizeof buf, (LPARAM)buf), 0);
    EXPECT_EQ(Send(ed, EeGetSelTextW, 8, (LPARAM)wbuf), 0);
    EXPECT_EQ(Send(ed, EeGetSelType), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(std::wstring(wbuf), L"");
}

TEST(HostsimHostWindow, InsertTextReplacesTheSelectionAndStoresBreaksAsCrLf)
{
    TestEditor ed("one\ntwo");
    // Selects "ne", the break and "t", leaving "o" before the inserted text and "wo" behind it.
    ed.Select(0, 1, 1, 1);
    EXPECT_EQ(Send(ed, EeGetSelType), 1);
    Send(ed, EeInsertString, 0, (LPARAM)"表\nソ");
    EXPECT_EQ(ed.Text(), "o表\r\nソwo");
    EXPECT_FALSE(ed.HasSelection());
    // The caret ends up behind the inserted text, between ソ and "wo". Its x is 1 because the
    // column counts characters; ソ takes two bytes.
    POINT caret = ed.Caret();
    EXPECT_EQ(caret.y, 1);
    EXPECT_EQ(caret.x, 1);
    EXPECT_NE(Send(ed, EeGetModified), 0);
}

TEST(HostsimHostWindow, SetCaretAndSetSelectionReplaceAnySelection)
{
    TestEditor ed("abcdef\nghijkl");
    ed.Select(0, 0, 0, 4);
    PointPtr p = {2, 1};
    Send(ed, EeSetCaretPos, CoordLogical, (LPARAM)&p);
    EXPECT_FALSE(ed.HasSelection());
    EXPECT_EQ(ed.Caret().x, 2);
    PointPtr a = {1, 0}, b = {3, 1};
    Send(ed, EeSetSelView, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(ed.SelectedText(), "bcdef\nghi");
    PointPtr start, end;
    Send(ed, EeGetSelStart, CoordLogical, (LPARAM)&start);
    Send(ed, EeGetSelEnd, CoordLogical, (LPARAM)&end);
    EXPECT_EQ(start.x, 1);
    EXPECT_EQ(start.y, 0);
    EXPECT_EQ(end.x, 3);
    EXPECT_EQ(end.y, 1);
}

// With soft wrap the view kinds differ from logical ones; the host converts both ways.
TEST(HostsimHostWindow, CaretKindsDifferUnderSoftWrap)
{
    TestEditor ed("0123456789abc\nxy", 5);
    ed.SetCaret(0, 11);
    PointPtr view, logical;
    Send(ed, EeGetCaretPos, CoordView, (LPARAM)&view);
    Send(ed, EeGetCaretPos, CoordLogical, (LPARAM)&logical);
    EXPECT_EQ(view.y, 2);
    EXPECT_EQ(view.x, 1);
    EXPECT_EQ(logical.y, 0);
    EXPECT_EQ(logical.x, 11);
    PointPtr in = {1, 1}, out;
    Send(ed, EeLogicalToView, (WPARAM)&in, (LPARAM)&out);
    EXPECT_EQ(out.y, 3);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(Send(ed, EeGetLines, 1), 2);
    // Checks a round trip: a position read in this kind must bring the caret back when it is set
    // in the same kind. The caret is moved to another line first so that an ignored message would
    // show.
    PointPtr saved;
    Send(ed, EeGetCaretPos, CoordLogicalWide, (LPARAM)&saved);
    PointPtr back = saved;
    ed.SetCaret(1, 0);
    Send(ed, EeSetCaretPos, CoordLogicalWide, (LPARAM)&back);
    EXPECT_EQ(ed.Caret().x, 11);
    EXPECT_EQ(ed.Caret().y, 0);
}

TEST(HostsimHostWindow, PageSizeScrollAndCaretIntoView)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line\r\n";
    TestEditor ed(text, 0, 10);
    SizePtr page;
    Send(ed, EeGetPageSize, 0, (LPARAM)&page);
    EXPECT_EQ(page.cx, 0);
    EXPECT_EQ(page.cy, 10);
    PointPtr set = {0, 40};
    Send(ed, EeSetScrollPos, 0, (LPARAM)&set);
    PointPtr got;
    Send(ed, EeGetScrollPos, 0, (LPARAM)&got);
    EXPECT_EQ(got.y, 40); // as asked, even with the caret far above
    // Row 80 lies below the shown rows 40 to 49, so the host scrolls just far enough to show it:
    // 80 - 10 + 1 = 71.
    PointPtr caret = {0, 80};
    Send(ed, EeSetCaretPos, CoordLogical, (LPARAM)&caret);
    Send(ed, EeGetScrollPos, 0, (LPARAM)&got);
    EXPECT_EQ(got.y, 71); // the caret's row is the last one shown
    EXPECT_EQ(Send(ed, EeFind, (SearchRegex | SearchNoPrompt), (LPARAM)"line"), 1);
    ASSERT_EQ(ed.Editor().Finds().size(), 1u);
    EXPECT_EQ(ed.Editor().Finds()[0].first, (SearchRegex | SearchNoPrompt));
    EXPECT_EQ(ed.Editor().Finds()[0].second, L"line");
    Send(ed, EeGetScrollPos, 0, (LPARAM)&got);
    // Together the two bounds say that row 79 is among the ten shown, without fixing which row is
    // at the top.
    EXPECT_LE(got.y, 79);
    EXPECT_GT(got.y + 10, 79);
}

TEST(HostsimHostWindow, ConfigNameFilePathAndRedrawAndStatus)
{
    TestEditor ed("x", 0, 30, "STK");
    char buf[ConfigNameBytes];
    // The fill has no NUL in it, so the comparison passes only if the host ends the name itself.
    memset(buf, 'q', sizeof buf);
    Send(ed, EeGetConfig, 0, (LPARAM)buf);
    EXPECT_STREQ(buf, "STK");
    memset(buf, 'q', sizeof buf);
    Send(ed, EeInfo, EiGetFileNameA, (LPARAM)buf);
    EXPECT_STREQ(buf, ""); // never saved
    Send(ed, EeRedraw, 0);
    EXPECT_FALSE(ed.Redraw());
    Send(ed, EeRedraw, 1);
    EXPECT_TRUE(ed.Redraw());
    Send(ed, EeSetStatus, 0, (LPARAM)"【QiroOrvel】表示");
    EXPECT_EQ(ed.Status(), "【QiroOrvel】表示");
    Send(ed, EeSetStatus, 0, (LPARAM)"");
    EXPECT_EQ(ed.Status(), "");
    EXPECT_EQ(ed.Editor().MessageCount(EeSetStatus), 2);
    EXPECT_EQ(ed.Editor().MessageCount(EeRedraw), 2);
}

TEST(HostsimHostWindow, LongPathIsCutToTheBufferOnACharacterBoundary)
{
    TestEditor ed("x");
    std::string path = "C:\\";
    while (path.size() < 400) path += "表";
    ed.Editor().SetPath(path);
    // The eight extra bytes are a guard zone; the first of them, buf[ConfigNameBytes], is checked
    // at the end.
    char buf[ConfigNameBytes + 8];
    memset(buf, 0x7F, sizeof buf);
    Send(ed, EeInfo, EiGetFileNameA, (LPARAM)buf);
    size_t n = strlen(buf);
    EXPECT_LT(n, (size_t)ConfigNameBytes);
    // A lead byte left without its trail byte would still count in strlen and make the length
    // behind the three-byte prefix odd.
    EXPECT_EQ((n - 3) % 2, 0u); // whole 表 pairs behind "C:\"
    EXPECT_EQ(buf[ConfigNameBytes], 0x7F);
}

TEST(HostsimHostWindow, SaveWritesTheDocumentsPathAndLeavesANeverSavedOneAlone)
{
    harness::TempDir dir;
    // Three different line ends are used because saving must write them back as they are, with no
    // conversion to CR LF.
    TestEditor ed("表\r\nソ\n能\r");
    Send(ed, EeInsertString, 0, (LPARAM)"x");
    Send(ed, EeExecCommand, IdFileSave);
    EXPECT_NE(Send(ed, EeGetModified), 0); // nowhere to save to
    ed.Editor().SetPath(dir.File("a.stk"));
    Send(ed, EeExecCommand, IdFileSave);
    EXPECT_EQ(Send(ed, EeGetModified), 0);
    EXPECT_EQ(dir.Read("a.stk"), "x表\r\nソ\n能\r");
    // The save that had no path to write to is counted as well: the count is of commands received,
    // not of files written.
    EXPECT_EQ(ed.Editor().CommandCount(IdFileSave), 2);
}

TEST(HostsimHostWindow, RecordsKeysAndCommandsThatReachTheHost)
{
    TestEditor ed("abc");
    ed.SetCaret(0, 3);
    harness::PressKey(ed.Window(), "Ctrl+B");
    harness::PressKey(ed.Window(), "Ctrl+Shift+Up");
    // Without Shift this types a lower-case x, moving the caret from 3 to 4; the Left that follows
    // brings it back to the 3 checked below.
    harness::PressKey(ed.Window(), "X");
    harness::PressKey(ed.Window(), "Left");
    harness::PressKey(ed.Window(), "Shift+F9");
    SendMessageA(ed.Window(), WM_COMMAND, 40020, 0);
    EXPECT_TRUE(ed.Editor().SawKey("Ctrl+B"));
    EXPECT_TRUE(ed.Editor().SawKey("Ctrl+Shift+Up"));
    EXPECT_TRUE(ed.Editor().SawKey("Shift+F9"));
    EXPECT_TRUE(ed.Editor().SawCommand(40020));
    EXPECT_EQ(ed.Text(), "abcx"); // Ctrl+B typed nothing; x was typed
    EXPECT_EQ(ed.Caret().x, 3);
    // GetKeyState sets the high bit while a key is down, which makes the result negative, so a
    // value of 0 or more means Ctrl is up.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0); // modifiers let go again
}

// The plug-in's shortcuts come from a WH_GETMESSAGE hook: pressed keys must pass the queue.
static int hookedKeys = 0;
static LRESULT CALLBACK CountKeys(int code, WPARAM wParam, LPARAM lParam)
{
    // The hook contract requires a negative code to be passed on without being looked at. For this
    // hook type lParam points to the MSG being taken from the queue.
    if (code >= 0 && ((MSG *)lParam)->message == WM_KEYDOWN) ++hookedKeys;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(HostsimHostHarness, PressKeyGoesThroughTheMessageQueue)
{
    TestEditor ed("abc");
    // The hook covers this thread alone, so the count depends on PressKey having its message
    // fetched on the thread that runs the test.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, CountKeys, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    hookedKeys = 0;
    harness::PressKey(ed.Window(), "F12");
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(hookedKeys, 1);
}

TEST(HostsimHostHarness, BoxAnswererRecordsTheBoxAsShownAndPressesTheAnswer)
{
    TestEditor ed("x");
    struct Case {
        UINT style;
        // An empty list means that no answer is left, and the box is then refused. That is not the
        // same as pressing the default button: the OK/Cancel case defaults to OK and still ends
        // with IDCANCEL.
        std::vector<int> answers;
        int expected;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES}, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, IDNO},
        {MB_OK | MB_ICONERROR, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, {}, IDCANCEL},
    };
    for (const Case &c : cases) {
        // Made anew for each case and before the call, because MessageBoxA does not return until
        // something has pressed a button.
        harness::BoxAnswerer boxes(c.answers);
        int got = MessageBoxA(ed.Window(), "DLLを削除しますか?", "QiroOrvel", c.style);
        EXPECT_EQ(got, c.expected) << std::hex << c.style;
        std::vector<harness::ShownBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "QiroOrvel");
        EXPECT_EQ(shown[0].text, "DLLを削除しますか?");
        EXPECT_EQ(shown[0].style, c.style) << std::hex << c.style;
        EXPECT_EQ(shown[0].owner, ed.Window());
    }
}

namespace {

// A small modal dialog built in memory: caption "題名の入力", edit 100 holding "表ソ", OK, Cancel.
struct TitleDialog {
    // The dialog template as one run of WORDs. The order of the pushes is the layout Windows
    // reads: header, menu, class, title, then the items.
    std::vector<WORD> words;
    // Appends the text in UTF-16 with its NUL; templates hold wide strings even when they are
    // passed to the ANSI dialog functions.
    void Text(const wchar_t *text)
    {
        for (; *text; ++text) words.push_back(*text);
        words.push_back(0);
    }
    // Appends one control. The header is 9 words, the menu and class 2, and the title 5 plus its
    // NUL, 17 in all, so the first item gets one padding word and starts at word 18.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const wchar_t *text)
    {
        if (words.size() % 2) words.push_back(0); // items start on a DWORD
        DLGITEMTEMPLATE item = {style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
        const WORD *w = (const WORD *)&item;
        words.insert(words.end(), w, w + sizeof item / sizeof(WORD));
        // Says that the class is given by an atom in the next word and not by a name.
        words.push_back(0xFFFF);
        words.push_back(atom);
        Text(text);
        words.push_back(0); // no creation data
    }
    TitleDialog()
    {
        // The 3 is the number of items and must match the Item calls below. DS_SETFONT is not set,
        // so no font data may follow the title.
        DLGTEMPLATE head = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 3, 10, 10, 200, 60};
        const WORD *w = (const WORD *)&head;
        words.assign(w, w + sizeof head / sizeof(WORD));
        words.push_back(0); // no menu
        words.push_back(0); // the dialog class
        Text(L"題名の入力");
        Item(ES_AUTOHSCROLL | WS_BORDER, 5, 5, 190, 14, 100, 0x0081, L"表ソ");
        Item(BS_DEFPUSHBUTTON, 90, 40, 50, 14, IDOK, 0x0080, L"OK");
        Item(BS_PUSHBUTTON, 145, 40, 50, 14, IDCANCEL, 0x0080, L"キャンセル");
    }
};

// Carries the edit's text out of the dialog procedure, since the controls are gone once
// DialogBoxIndirectParamA has returned.
std::string dialogTitle;

// Keeps the edit's text for Cancel as well as for OK, which lets the test show that a cancelled
// dialog was left unfilled. The text is read before EndDialog, while the control still exists.
INT_PTR CALLBACK TitleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char text[256] = "";
        GetDlgItemTextA(dialog, 100, text, sizeof text);
        dialogTitle = text;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST(HostsimHostHarness, DialogAnswererFillsControlsAndPressesTheButtonInOrder)
{
    TestEditor ed("x");
    TitleDialog dialog;
    // Two dialogs answered, the third finds no answer left and is cancelled.
    harness::DialogAnswerer answerer({{{{100, "能力"}}, IDOK}, {{}, IDCANCEL}});
    struct Case {
        INT_PTR result;
        const char *title; // the edit's text when the dialog ended
    } cases[] = {{IDOK, "能力"}, {IDCANCEL, "表ソ"}, {IDCANCEL, "表ソ"}};
    for (const Case &c : cases) {
        // The last two cases expect the same title, so without this the third could pass on what
        // the second left behind.
        dialogTitle.clear();
        INT_PTR got = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)dialog.words.data(),
                                              ed.Window(), TitleDialogProc, 0);
        EXPECT_EQ(got, c.result) << c.title;
        EXPECT_EQ(dialogTitle, c.title);
    }
    std::vector<harness::ShownDialog> shown = answerer.Shown();
    ASSERT_EQ(shown.size(), 3u);
    for (const harness::ShownDialog &d : shown) {
        EXPECT_EQ(d.caption, "題名の入力");
        EXPECT_EQ(d.owner, ed.Window());
        // The edit and the two buttons, in the order of the template. The first dialog too must be
        // recorded with 表ソ, although 能力 is filled in afterwards.
        ASSERT_EQ(d.texts.size(), 3u);
        EXPECT_EQ(d.texts[0], std::make_pair(100, std::string("表ソ"))); // as shown, before the answer
        EXPECT_EQ(d.texts[2], std::make_pair((int)IDCANCEL, std::string("キャンセル")));
    }
}

TEST(HostsimHostHarness, MenuDriverChoosesItemsByAccessKeysIncludingSubmenus)
{
    TestEditor ed("x");
    HMENU popup = CreatePopupMenu(), sub = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "一覧(&L)");
    AppendMenuA(popup, MF_STRING, 2, "表示(&B)");
    AppendMenuA(sub, MF_STRING, 3, "ソート(&G)");
    AppendMenuA(popup, MF_POPUP, (UINT_PTR)sub, "その他(&O)");
    struct Case {
        // The keys are the letters after & in the item texts. In "og" the o opens the submenu and
        // the g picks item 3 inside it.
        const char *keys;
        int expected;
    } cases[] = {{"l", 1}, {"b", 2}, {"og", 3}};
    for (const Case &c : cases) {
        harness::MenuDriver driver(c.keys);
        // TPM_RETURNCMD makes the call return the chosen id, not post it as a command. It blocks
        // in the menu's own loop, so the driver has to exist beforehand.
        int got = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 120, 80, 0, ed.Window(), nullptr);
        EXPECT_EQ(got, c.expected) << c.keys;
        POINT at = driver.ShownAt();
        EXPECT_EQ(at.x, 120);
        EXPECT_EQ(at.y, 80);
    }
    // Destroys the submenu too, because it is attached to popup; destroying sub separately would
    // hit a handle already gone.
    DestroyMenu(popup);
}

// ---- events reported to the plug-in ----

namespace {

struct Reported {
    HWND window;
    UINT bits;
    int lines; // the document's line count when the event came
};
// Filled in order of arrival by RecordEvents, for all windows together; BitsFor picks out one
// window's share.
std::vector<Reported> reported;

void WINAPI RecordEvents(HWND window, UINT bits, LPARAM)
{
    // Asks the window at the moment of the event, which is how a test can tell that the document
    // was already loaded when the report came.
    reported.push_back({window, bits, (int)SendMessageA(window, EeGetLines, 1, 0)});
}

// Reports go to RecordEvents for the life of the guard.
struct RecordingPlugin {
    // Construct this before opening an editor, or the events of the opening go unrecorded.
    RecordingPlugin()
    {
        reported.clear();
        hostsim::PluginApi api;
        api.OnEvents = RecordEvents;
        hostsim::Host::Instance().SetPlugin(api);
    }
    ~RecordingPlugin() { hostsim::Host::Instance().SetPlugin(hostsim::PluginApi()); }
};

std::vector<UINT> BitsFor(HWND window)
{
    std::vector<UINT> bits;
    for (const Reported &r : reported)
        if (r.window == window) bits.push_back(r.bits);
    return bits;
}

} // namespace

TEST(HostsimHostEvents, OpenReportsCreatedThenNewFrameThenActivatedWithTheDocumentLoaded)
{
    harness::TempDir dir;
    dir.Write("a.stk", "一\r\n二\r\n三");
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *a = host.Open(dir.File("a.stk"));
    EXPECT_EQ(BitsFor(a->Window()), (std::vector<UINT>{EvCreate, EvFileOpened, EvSetFocus}));
    for (const Reported &r : reported) EXPECT_EQ(r.lines, 3);
    // The configuration follows from the file's extension: .stk gives STK here, and .TXT gives
    // Text below.
    EXPECT_EQ(a->Config(), "STK");

    hostsim::Editor *b = host.Open(dir.File("b.TXT"), false); // missing: empty, not current
    EXPECT_EQ(BitsFor(b->Window()), (std::vector<UINT>{EvCreate, EvFileOpened}));
    EXPECT_EQ(b->Config(), "Text");
    EXPECT_EQ(host.Current(), a);
    host.Activate(b);
    host.Activate(a);
    EXPECT_EQ(BitsFor(a->Window()).back(), (UINT)EvSetFocus);
    EXPECT_EQ(BitsFor(b->Window()).back(), (UINT)EvSetFocus);

    reported.clear();
    b->SetConfig("STK");
    // The handle is copied first because b is not to be used once Close has been called on it.
    HWND bWindow = b->Window();
    host.Close(b);
    EXPECT_FALSE(IsWindow(bWindow));
    // b is not the current editor, so closing it moves no focus and adds no EvSetFocus to these
    // two reports.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].bits, (UINT)EvConfigChanged);
    EXPECT_EQ(reported[1].bits, (UINT)EvClose);
    host.Close(a);
    harness::PumpMessages();
}

namespace {

// A timer callback gets no pointer from its caller, so the editor goes in, and the count comes
// out, through these two variables.
hostsim::Editor *commandEditor;
size_t reportsDuringCommand;

// A command as a shortcut or the menu runs it: it changes the text, then asks in a box.
void CALLBACK CommandThatAsks(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Must come before the box: its modal loop dispatches timer messages too, and a timer still
    // running would start the command again inside itself.
    KillTimer(nullptr, timer);
    SendMessageA(commandEditor->Window(), EeInsertString, 0, (LPARAM)"表");
    MessageBoxA(commandEditor->Window(), "続けますか?", "QiroOrvel", MB_OK);
    // Taken after the box has closed, so a report delivered by the box's loop would be counted
    // here.
    reportsDuringCommand = reported.size();
    PostQuitMessage(0);
}

} // namespace

// The box's modal loop runs inside the command: a save on 0x40 there would land in the middle
// of the command, so the report waits until the command has returned to the host's loop.
TEST(HostsimHostEvents, TextChangeInsideACommandIsReportedAfterTheCommandEnds)
{
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    commandEditor = host.OpenText(L"abc");
    harness::PumpMessages();
    reported.clear();
    harness::BoxAnswerer boxes({IDOK});
    // With no window the timer's callback is run by DispatchMessageW, which puts the whole command
    // between the Begin and End calls of the loop below.
    SetTimer(nullptr, 0, 0, CommandThatAsks);
    host.SetOwnLoop(true);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) { // hostsim.exe's loop
        TranslateMessage(&msg);
        // This pair tells the host where a dispatch of its own loop starts and ends. The message
        // box's loop makes no such calls, so the host can tell the two loops apart.
        host.BeginLoopDispatch(msg);
        DispatchMessageW(&msg);
        host.EndLoopDispatch();
    }
    host.SetOwnLoop(false);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(reportsDuringCommand, 0u);
    // No pumping happens between the loop and this check, so the report must have come before the
    // loop ended.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].bits, (UINT)EvModified);
    EXPECT_EQ(reported[0].window, commandEditor->Window());
    host.Close(commandEditor);
    harness::PumpMessages();
}

// A save on 0x40 must never land inside the host's own edit: the report comes after the
// message that changed the text has returned, once per change, and not for mere moves.
TEST(HostsimHostEvents, TextChangeIsReportedAfterTheChangingMessageReturns)
{
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *e = host.OpenText(L"abc\r\ndef");
    harness::PumpMessages();
    reported.clear();
    // The cases share one document and their order matters: the find selects the d on the second
    // line, which the cut then removes.
    struct Case {
        UINT message;
        WPARAM wParam;
        const char *text;
        bool changes;
    } cases[] = {
        {EeInsertString, 0, "表", true},
        {EeExecCommand, IdCharRight, nullptr, false},
        {EeExecCommand, IdEditDelete, nullptr, true},
        {EeFind, (SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), "d", false},
        {EeExecCommand, IdEditCut, nullptr, true},
        {EeExecCommand, IdNextLogicalLine, nullptr, false},
    };
    for (const Case &c : cases) {
        SendMessageA(e->Window(), c.message, c.wParam, (LPARAM)c.text);
        // Checked before pumping: a report here would have been made inside the message that
        // changed the text.
        EXPECT_TRUE(reported.empty()) << c.message << " " << c.wParam;
        harness::PumpMessages();
        EXPECT_EQ(reported.size(), c.changes ? 1u : 0u) << c.message << " " << c.wParam;
        if (!reported.empty()) {
            EXPECT_EQ(reported[0].bits, (UINT)EvModified);
        }
        reported.clear();
    }
    host.Close(e);
    harness::PumpMessages();
}

TEST(HostsimHostEvents, ActivationReportsOnlyARealChangeOfTheCurrentWindow)
{
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *a = host.OpenText(L"a");
    hostsim::Editor *b = host.OpenText(L"b", false);
    harness::PumpMessages();
    // Each case starts from the current window the case before it left; at first that is a,
    // because b was opened without being activated.
    struct Case {
        hostsim::Editor *window;
        bool otherProcessBefore; // another process's window was active in between
        bool reported;
    } cases[] = {
        {a, false, false}, // already current
        {b, false, true},
        {b, false, false},
        {b, true, true},   // back from another process
        {a, false, true},
    };
    for (const Case &c : cases) {
        reported.clear();
        // Tells the window that its application lost activation, so the next WM_ACTIVATE is a real
        // change even though the same editor is still the current one.
        if (c.otherProcessBefore) SendMessageA(c.window->Window(), WM_ACTIVATEAPP, FALSE, 0);
        SendMessageA(c.window->Window(), WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(reported.size(), c.reported ? 1u : 0u) << (c.window == a ? "a" : "b");
        if (!reported.empty()) {
            EXPECT_EQ(reported[0].bits, (UINT)EvSetFocus);
            EXPECT_EQ(reported[0].window, c.window->Window());
        }
        // Holds for every case, whether or not a report was expected.
        EXPECT_EQ(host.Current(), c.window);
    }
    host.Close(b);
    host.Close(a);
    harness::PumpMessages();
}

// The plug-in can place its menu at the system caret (GetCaretPos): the window owns one that
// follows the caret's view position within the visible rows.
TEST(HostsimHostWindow, SystemCaretFollowsTheCaretInTheView)
{
    TestEditor ed("0123456789\r\nab", 4, 30);
    struct Case {
        int line, col;
        POINT pixels;
    } cases[] = {{0, 0, {0, 0}}, {0, 6, {16, 16}}, {1, 2, {16, 48}}};
    for (const Case &c : cases) {
        ed.SetCaret(c.line, c.col);
        // Starts at a position no case expects, so coordinates that were never filled in cannot
        // pass for the {0, 0} of the first case.
        POINT at = {-1, -1};
        ASSERT_TRUE(GetCaretPos(&at));
        EXPECT_EQ(at.x, c.pixels.x) << c.line << "," << c.col;
        EXPECT_EQ(at.y, c.pixels.y) << c.line << "," << c.col;
    }
}
