// The shelf window as a user meets it: the shipped DLL in hostsim.exe over a base folder of
// notebooks in every encoding (subfolders, Japanese names with blanks, an empty file, a file
// that is no notebook), opened from the menu and by its shortcut, driven with the dlg verbs and
// checked on the dumps of the window, of the editor, of hosts started by its jumps and on the
// bytes saved after a repair.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "hostsim/host.h"
#include "links/link_fixture.h"

using namespace harness;
using namespace linktest;

namespace {

std::string U(const std::string &ansi) { return Utf8(Wide(ansi)); }
std::string Quoted(const std::string &utf8) { return "\"" + utf8 + "\""; }

// Until the shelf has been read: the window hides its progress bar then.
const char ReadingTime[] = "dlg wait-hidden 1002 60\n";

const char S1[] = "2024/01/01(00:00:01)"; // a card moved to another file and folder
const char S2[] = "2024/01/01(00:00:02)"; // a card passed from b.stk to c.stk
const char S3[] = "2024/01/01(00:00:03)"; // a card deleted
const char S4[] = "2024/01/01(00:00:04)"; // a stamp in two files
const char SX[] = "2024/02/02(02:02:02)"; // card X before its restamp
const char SY[] = "2024/03/03(03:03:03)"; // card X now

std::string Utf16File(const std::wstring &text)
{
    return std::string("\xFF\xFE") + std::string((const char *)text.data(), text.size() * sizeof(wchar_t));
}

// A row of the dialog dump as its cells: the columns only (list id, row number, parameter
// and marks left out). No fixture text holds a "|".
std::vector<std::string> Cells(const std::string &row)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1)
        cells.push_back(row.substr(start, bar - start));
    cells.push_back(row.substr(start));
    return std::vector<std::string>(cells.begin() + 2, cells.end() - 2);
}

// Every row's cells, sorted: the order of the books is the order the workers finished them.
std::vector<std::vector<std::string>> SortedRows(const Dump &dialog)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string &row : dialog.All("row"))
        rows.push_back(Cells(row));
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool Has(const std::vector<std::string> &values, const std::string &value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

class ShelfWindowScenario : public LinkTest, public ::testing::WithParamInterface<std::string> {
protected:
    HostsimProfile profile_{GetParam()}; // each scenario under both profiles

    void Folder(const std::string &name) { ASSERT_TRUE(CreateDirectoryA((base_ + "\\" + name).c_str(), NULL)); }
    void Put(const std::string &name, const std::string &bytes) { temp_.Write("base 表ソ\\" + name, bytes); }
    std::string Path(const std::string &name) const { return base_ + "\\" + name; }
    std::string Bytes(const std::string &name) const
    {
        std::string bytes;
        EXPECT_TRUE(hostsim::ReadWholeFile(Path(name), &bytes)) << name;
        return bytes;
    }
    std::string Dir(const std::string &name) { return Arg(temp_.File(name)); }
    Dump Dialog(const std::string &name) { return ReadDialogDump(temp_.File(name)); }
    Dump Editor(const std::string &name) { return ReadDump(temp_.File(name)); }

    // The index's lines 4 to 11, each a link of another kind of health.
    std::string LongTitle() const
    {
        std::string title;
        for (int i = 0; i < 488; ++i)
            title += "表";
        return title; // 976 bytes: the line fits with the old path, not with the new one
    }
    std::string IndexText() const
    {
        return std::string("@\r\n2024/05/05(05:05:05)\r\n索引の札\r\n索引専用の語 ソ\r\n") +
               "移動\t%ORVELPATH%\\旧\\動く.stk\"" + S1 + "\"\r\n" +       // 4
               "パス\t" + base_ + "\\b.stk\"" + S2 + "\"\r\n" +            // 5
               "削除\t%ORVELPATH%\\b.stk\"" + S3 + "\"\r\n" +              // 6
               "二重\t%ORVELPATH%\\gone.stk\"" + S4 + "\"\r\n" +           // 7
               "良い\t%ORVELPATH%\\sub 表\\u8.stk\"2024/01/01(00:00:05)\"\r\n" + // 8
               "anc=錨\"2024/01/01(00:00:09)\"\r\n" +                      // 9
               LongTitle() + "\t%ORVELPATH%\\旧\\動く.stk\"" + S1 + "\"\r\n" + // 10
               "別\t%ORVELPATH%\\c.stk\"" + SX + "\"\r\n";                 // 11
    }

    // The whole shelf: one notebook in each encoding, each case of link health.
    void MakeShelf()
    {
        Folder("新 能");
        Folder("sub 表");
        Put("index.stk", IndexText());
        Put("新 能\\動く.stk", Utf16File(Wide(std::string("@\r\n") + S1 + "\r\nApple 表\r\nソ能 の本文\r\n")));
        Put("b.stk", "前書き\r\n@\r\n2024/01/01(00:00:06)\r\n残りの札\r\n本文\r\n");
        Put("c.stk", std::string(Utf8Bom) +
                         U(std::string("@\r\n") + S2 + "\r\n渡された札\r\n遠方専用の語\r\n" +   // 0-3
                           "@\r\n" + SY + "\r\n更新した札 X\r\n" + SX + "\r\n本文 apple\r\n" + // 4-8
                           "anc=錨X\"" + SY + "\"\r\n"));                                       // 9
        Put("sub 表\\u8.stk", Utf8(L"@\r\n2024/01/01(00:00:05)\r\n𠮷野家 é😀\r\napple のみ\r\n") +
                                  U(std::string("新X\t%ORVELPATH%\\c.stk\"") + SY + "\"\r\n"));
        Put("dup1.stk", std::string("@\r\n") + S4 + "\r\n重複一\r\n");
        Put("sub 表\\dup2.stk", std::string(Utf8Bom) + U(std::string("@\r\n") + S4 + "\r\n重複二\r\n"));
        Put("empty.stk", "");
        Put("note.txt", "@\r\n2024/01/01(00:00:07)\r\napple 索引専用の語\r\n");
    }

    // The rows' cells for a search of `query` (UTF-8) in a host on `document`.
    std::vector<std::vector<std::string>> Search(const std::string &document, const std::string &query, Dump *dialog)
    {
        std::string script = "menu 40052\n" + std::string(ReadingTime) + "dlg set 1001 " + Quoted(query) +
                             "\ndlg dump " + Dir("search") + "\ndlg key Esc\nquit\n";
        EXPECT_EQ(RunHostsim(script, {Path(document)}), 0);
        *dialog = Dialog("search");
        return SortedRows(*dialog);
    }
};

typedef std::vector<std::vector<std::string>> Rows;

} // namespace

// Words typed are all found in a card's title or body, letter case and full-width forms
// folded; each row names its file behind the base folder, the card and the first line that
// matches. Files that are no notebooks are not searched.
TEST_P(ShelfWindowScenario, SearchFindsTheCardsHoldingEveryWordTyped)
{
    MakeShelf();
    const std::string moved = U("新 能\\動く.stk"), u8 = U("sub 表\\u8.stk");
    struct Case {
        std::string query; // UTF-8
        Rows rows;
    } cases[] = {
        {Utf8(L"ａｐｐｌｅ　ソ能"), {{moved, S1, "Apple " + U("表"), "Apple " + U("表")}}},
        {"APPLE",
         {{"c.stk", SY, U("更新した札 X"), U("本文 apple")},
          {u8, "2024/01/01(00:00:05)", Utf8(L"𠮷野家 é😀"), U("apple のみ")},
          {moved, S1, "Apple " + U("表"), "Apple " + U("表")}}},
        {Utf8(L"é 𠮷"), {{u8, "2024/01/01(00:00:05)", Utf8(L"𠮷野家 é😀"), Utf8(L"𠮷野家 é😀")}}},
        {U("索引専用の語"), {{"index.stk", "2024/05/05(05:05:05)", U("索引の札"), U("索引専用の語 ソ")}}},
        {U("存在しない語"), {}},
        {U("　 "), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        Dump dialog;
        Rows rows = Search("index.stk", c.query, &dialog);
        Rows expected = c.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(dialog.Get("caption"), U("本棚: ") + std::to_string(c.rows.size()) + U("件"));
        const std::string columns = dialog.Get("columns");
        EXPECT_EQ(columns.substr(0, 5), "1000|");
        EXPECT_EQ(std::count(columns.begin(), columns.end(), '|'), 4); // four columns
        EXPECT_TRUE(Has(dialog.All("hidden"), "1002")) << "the reading had not ended";
        EXPECT_FALSE(Has(dialog.All("disabled"), "1001"));
        EXPECT_TRUE(Has(dialog.All("disabled"), "1003")); // nothing to repair in a search
        EXPECT_EQ(dialog.Get("focus"), "control:1001");
    }
}

// Ctrl+Shift+L opens the empty search; Enter on a card of this document puts the caret on its
// title line and closes the window; Enter on a card of another file starts a host on it that
// lands on the card's title line.
TEST_P(ShelfWindowScenario, ShortcutOpensTheSearchAndEnterGoesToTheCardHereOrInItsOwnHost)
{
    MakeShelf();
    SetSettingDword("IsDefaultOn", 1);
    std::string script = "caret 10 3\nkey Ctrl+Shift+L\n" + std::string(ReadingTime) + "dlg dump " + Dir("empty") +
                         "\ndlg set 1001 " + Quoted(U("索引専用の語")) + "\ndlg key Enter\ndump " + Dir("here") +
                         "\nmenu 40052\n" + ReadingTime + "dlg set 1001 " + Quoted(U("遠方専用の語")) + "\ndlg key Enter\n" +
                         "wait-children 30\ndump " + Dir("there") + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {Path("index.stk")}), 0);

    Dump empty = Dialog("empty");
    EXPECT_EQ(empty.Get("caption"), U("本棚: 0件"));
    EXPECT_TRUE(empty.All("row").empty());
    EXPECT_EQ(empty.Get("owner"), "editor:1");
    EXPECT_EQ(empty.Get("focus"), "control:1001");
    EXPECT_TRUE(Has(empty.All("hidden"), "1002"));

    Dump here = Editor("here");
    EXPECT_EQ(here.Get("caret.logical"), "2,0");
    EXPECT_EQ(here.Get("redraw"), "on");
    EXPECT_EQ(here.Get("error"), "");

    Dump there = Editor("there");
    EXPECT_EQ(there.Get("wait-children"), "done");
    EXPECT_EQ(there.Get("error"), "");
    Dump arrived = ReadDump(childDump_);
    EXPECT_EQ(FromUtf8(arrived.Get("path")), Path("c.stk"));
    EXPECT_EQ(arrived.Get("caret.logical"), "2,0");
    EXPECT_EQ(arrived.Get("status"), "");
}

// The link lines of the whole shelf that name the caret's card, by its stamp and by the one
// its restamp kept; outside a card, or in a document that is no notebook of the shelf, the
// status says so and no window opens.
TEST_P(ShelfWindowScenario, BacklinksListTheLinesNamingTheCaretCardOrItsEarlierStamp)
{
    MakeShelf();
    std::string script = "caret 8 2\nmenu 40053\n" + std::string(ReadingTime) + "dlg dump " + Dir("links") +
                         "\ndlg type s\ndlg dump " + Dir("typed") + "\ndlg dblclick 1000 1\nwait-children 30\ndump " +
                         Dir("went") + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {Path("c.stk")}), 0);
    Dump links = Dialog("links");
    EXPECT_EQ(links.Get("caption"), U("本棚: 3件"));
    Rows expected = {
        {"c.stk", SY, U("更新した札 X"), U("anc=錨X\"") + SY + "\""},
        {"index.stk", "2024/05/05(05:05:05)", U("索引の札"), U("別\t%ORVELPATH%\\c.stk\"") + SX + "\""},
        {U("sub 表\\u8.stk"), "2024/01/01(00:00:05)", Utf8(L"𠮷野家 é😀"), U("新X\t%ORVELPATH%\\c.stk\"") + SY + "\""},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedRows(links), expected);
    EXPECT_TRUE(Has(links.All("disabled"), "1001")); // the search box only searches
    EXPECT_EQ(links.Get("focus"), "control:1000");

    // A letter typed into the list selects the next row whose file begins with it.
    for (const std::string &row : Dialog("typed").All("row")) {
        std::vector<std::string> cells = Cells(row);
        EXPECT_EQ(row.substr(row.size() - 3) == "|SF", cells[0].substr(0, 3) == "sub") << row;
    }

    // A double click on the second row goes to its link line: here, or in its file's own host.
    std::vector<std::string> second = Cells(links.All("row").at(1));
    const char *line = second[0] == "c.stk" ? "9,0" : second[0] == "index.stk" ? "11,0" : "4,0";
    Dump went = Editor("went");
    EXPECT_EQ(went.Get("error"), "");
    if (second[0] == "c.stk") {
        EXPECT_EQ(went.Get("caret.logical"), line);
    } else {
        Dump arrived = ReadDump(childDump_);
        EXPECT_EQ(FromUtf8(arrived.Get("path")), Path(FromUtf8(second[0])));
        EXPECT_EQ(arrived.Get("caret.logical"), line);
        EXPECT_EQ(arrived.Get("status"), "");
    }

    struct Case {
        std::string document;
        const char *caret;
    } refused[] = {{"b.stk", "caret 0 1"}, {"note.txt", "caret 1 0"}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.document);
        ASSERT_EQ(RunHostsim(std::string(c.caret) + "\nmenu 40053\ndump " + Dir("refused") + "\nquit\n",
                             {Path(c.document)}),
                  0);
        Dump state = Editor("refused");
        EXPECT_EQ(FromUtf8(state.Get("status")), "【QiroOrvel】カードを認識できません。");
        EXPECT_EQ(state.Get("error"), ""); // no window was left open for the dump to wait behind
    }
}

// Every link whose target does not hold, with where its stamp is now; 全て修復 rewrites the
// lines of this document whose stamp is in exactly one other file, %ORVELPATH% kept where the
// line had it, and refuses the one that would grow past an index line; the rows follow.
TEST_P(ShelfWindowScenario, LinkHealthListsEachKindOfBrokenLinkAndRepairsAllItCan)
{
    MakeShelf();
    std::string script = "caret 3 2\nmenu 40054\n" + std::string(ReadingTime) + "dlg dump " + Dir("health") +
                         "\ndlg menu 1000 0 40061\ndlg dump " + Dir("repaired") + "\ndlg key Esc\n" +
                         "dump " + Dir("after") + "\nsave\nquit\n";
    ASSERT_EQ(RunHostsim(script, {Path("index.stk")}), 0);

    const std::string stamp = "2024/05/05(05:05:05)", title = U("索引の札");
    const std::string moved = U("→ 新 能\\動く.stk");
    auto row = [&](const std::string &line, const std::string &state) {
        return std::vector<std::string>{"index.stk", stamp, title, U(line), U(state)};
    };
    Rows broken = {
        row(std::string("移動\t%ORVELPATH%\\旧\\動く.stk\"") + S1 + "\"", "ファイルなし → 新 能\\動く.stk"),
        row("パス\t" + base_ + "\\b.stk\"" + S2 + "\"", "カードなし → c.stk"),
        row(std::string("削除\t%ORVELPATH%\\b.stk\"") + S3 + "\"", "カードなし、どこにもなし"),
        row(std::string("二重\t%ORVELPATH%\\gone.stk\"") + S4 + "\"", "ファイルなし、複数のファイルにあり"),
        row("anc=錨\"2024/01/01(00:00:09)\"", "カードなし、どこにもなし"),
        row(LongTitle() + "\t%ORVELPATH%\\旧\\動く.stk\"" + S1 + "\"", "ファイルなし → 新 能\\動く.stk"),
    };
    std::sort(broken.begin(), broken.end());
    Dump health = Dialog("health");
    EXPECT_TRUE(Has(health.All("hidden"), "1002")) << "the reading had not ended";
    EXPECT_EQ(health.Get("caption"), U("本棚: 6件"));
    EXPECT_EQ(SortedRows(health), broken);
    // 修復 can be pressed exactly when the selected row (the first) names one other file.
    std::vector<std::string> first = Cells(health.All("row").at(0));
    EXPECT_EQ(Has(health.All("disabled"), "1003"), first.back().find(U("→")) == std::string::npos);

    Dump after = Editor("after");
    EXPECT_EQ(FromUtf8(after.Get("status")), "【QiroOrvel】リンクを 2 件修復しました、1 件は修復できませんでした。");
    EXPECT_EQ(after.Get("caret.logical"), "3,2");
    EXPECT_EQ(after.Get("redraw"), "on");
    Dump repaired = Dialog("repaired");
    EXPECT_EQ(repaired.Get("caption"), U("本棚: 4件"));
    Rows left = {broken[0], broken[1], broken[2], broken[3], broken[4], broken[5]};
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const std::vector<std::string> &r) {
                                  return r[3].find(U("移動")) == 0 || r[3].find(U("パス")) == 0;
                              }),
               left.end());
    EXPECT_EQ(SortedRows(repaired), left);

    std::string expected = IndexText();
    auto replace = [&](const std::string &from, const std::string &to) {
        size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("移動\t%ORVELPATH%\\旧\\動く.stk", "移動\t%ORVELPATH%\\新 能\\動く.stk");
    replace("パス\t" + base_ + "\\b.stk", "パス\t" + base_ + "\\c.stk");
    EXPECT_EQ(Bytes("index.stk"), expected);
}

// 修復 on the one row: the line rewritten and the list emptied; a row in another file is not
// written behind its host: 修復 asks, No keeps the window, Yes opens that file at the line.
TEST_P(ShelfWindowScenario, RepairOfOneRowHereAndTheOfferToOpenARowOfAnotherFile)
{
    Folder("新 能");
    Put("新 能\\着.stk", std::string(Utf8Bom) + U(std::string("@\r\n") + S1 + "\r\n着いた札\r\n"));
    Put("index.stk", std::string("@\r\n2024/05/05(05:05:05)\r\n索引の札\r\n一つ\t%ORVELPATH%\\旧.stk\"") + S1 +
                         "\"\r\n");
    std::string script = "menu 40054\n" + std::string(ReadingTime) + "dlg dump " + Dir("one") +
                         "\ndlg click 1003\ndlg dump " + Dir("none") + "\ndlg key Esc\ndump " + Dir("saved") +
                         "\nsave\nquit\n";
    ASSERT_EQ(RunHostsim(script, {Path("index.stk")}), 0);
    Dump one = Dialog("one");
    ASSERT_EQ(one.All("row").size(), 1u);
    EXPECT_FALSE(Has(one.All("disabled"), "1003"));
    Dump none = Dialog("none");
    EXPECT_EQ(none.Get("caption"), U("本棚: 0件"));
    EXPECT_TRUE(Has(none.All("disabled"), "1003"));
    EXPECT_EQ(FromUtf8(Editor("saved").Get("status")), "【QiroOrvel】リンクを 1 件修復しました。");
    EXPECT_EQ(Bytes("index.stk"), std::string("@\r\n2024/05/05(05:05:05)\r\n索引の札\r\n一つ\t%ORVELPATH%\\新 能\\着.stk\"") +
                                      S1 + "\"\r\n");

    // The same broken line, now in another file than the one the window was opened in.
    const std::string other = "@\r\n2024/06/06(06:06:06)\r\n他の札\r\n本文\r\n外\t%ORVELPATH%\\旧.stk\"" +
                              std::string(S1) + "\"\r\n";
    Put("他 表.stk", other);
    Put("index.stk", "@\r\n2024/05/05(05:05:05)\r\n索引の札\r\n");
    script = "menu 40054\n" + std::string(ReadingTime) + "box no\ndlg click 1003\ndlg dump " + Dir("kept") +
             "\nbox yes\ndlg click 1003\nwait-children 30\ndump " + Dir("asked") + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {Path("index.stk")}), 0);
    Dump kept = Dialog("kept");
    EXPECT_EQ(kept.Get("caption"), U("本棚: 1件"));
    Dump asked = Editor("asked");
    std::vector<std::string> boxes = asked.All("box");
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string &box : boxes)
        EXPECT_EQ(FromUtf8(box).find("QiroOrvel|このリンクは別のファイルにあります。ファイルを開きますか？|"), 0u);
    EXPECT_EQ(asked.Get("wait-children"), "done");
    Dump arrived = ReadDump(childDump_);
    EXPECT_EQ(FromUtf8(arrived.Get("path")), Path("他 表.stk"));
    EXPECT_EQ(arrived.Get("caret.logical"), "4,0");
    EXPECT_EQ(arrived.Get("status"), "");
    EXPECT_EQ(Bytes("他 表.stk"), other);
    EXPECT_EQ(Bytes("index.stk"), "@\r\n2024/05/05(05:05:05)\r\n索引の札\r\n");
}

// Links to a share and to devices are reported unchecked: nothing asks about them, nothing
// is started, and 修復 stays disabled and does nothing for them.
TEST_P(ShelfWindowScenario, LinkHealthLeavesSharesAndDevicesUnchecked)
{
    const std::string stamp = "2024/05/05(05:05:05)";
    Put("index.stk", "@\n" + stamp + "\n索引の札\n" +
                         "共有\t\\\\nohost\\share\\x.stk\"" + S1 + "\"\n" +
                         "装置\tCOM1\"" + S1 + "\"\n" +
                         "管\t\\\\.\\pipe\\x\"" + S1 + "\"\n");
    // The stamp is here: a repair would find it.
    Put("a.stk", Utf8Bom + Utf8(L"@\n" + Wide(S1) + L"\n札 😀𠮷é\n"));
    std::string script = "menu 40054\n" + std::string(ReadingTime) + "dlg dump " + Dir("health") +
                         "\ndlg click 1003\ndlg dump " + Dir("clicked") + "\ndlg key Esc\ndump " + Dir("after") +
                         "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {"--log-starts", Path("index.stk")}), 0);
    auto row = [&](const std::string &line, const std::string &state) {
        return std::vector<std::string>{"index.stk", stamp, U("索引の札"), U(line), U(state)};
    };
    Rows unchecked = {
        row(std::string("共有\t\\\\nohost\\share\\x.stk\"") + S1 + "\"", "ネットワーク上（未確認）"),
        row(std::string("装置\tCOM1\"") + S1 + "\"", "開けないパス（未確認）"),
        row(std::string("管\t\\\\.\\pipe\\x\"") + S1 + "\"", "開けないパス（未確認）"),
    };
    std::sort(unchecked.begin(), unchecked.end());
    for (const char *name : {"health", "clicked"}) {
        Dump dialog = Dialog(name);
        EXPECT_TRUE(Has(dialog.All("hidden"), "1002")) << "the reading had not ended";
        EXPECT_EQ(SortedRows(dialog), unchecked) << name;
        EXPECT_TRUE(Has(dialog.All("disabled"), "1003")) << name;
    }
    Dump after = Editor("after");
    EXPECT_TRUE(after.All("child").empty());
    EXPECT_TRUE(after.All("box").empty());
    EXPECT_EQ(Bytes("index.stk").find("\\\\nohost"), std::string("@\n").size() + stamp.size() + 1 +
                                                            std::string("索引の札\n共有\t").size());
}

INSTANTIATE_TEST_SUITE_P(Profiles, ShelfWindowScenario, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
