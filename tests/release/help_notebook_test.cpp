// The help notebook QiroOrvel.stk as the user gets it (build\release, Shift-JIS, CR LF), read
// as a notebook: the card list of the stand-in shows every card with its stamp and title, each
// index line of it leads to its card, and every command and shortcut of the plug-in (menus 113,
// 114, 116 and 120, accelerators 117 of the shipped DLL) is named in it; the users' guides table
// the same commands and keys.
#include <gtest/gtest.h>
#include <windows.h>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "hostsim/host.h"
#include "hostsim/key_names.h"
#include "hostsim/whole_file.h"
#include "resources/resource.h"

using namespace harness;

namespace {

struct Card {
    int markLine;      // the "@" line, 0-based
    std::wstring stamp;
    std::wstring title;
};

struct IndexLine {
    int line;
    std::wstring title;
    std::wstring path;
    std::wstring stamp;
};

std::wstring FromUtf8(const std::string &utf8)
{
    std::wstring wide(utf8.size() + 1, L'\0');
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], (int)wide.size());
    wide.resize(units > 0 ? units - 1 : 0);
    return wide;
}

bool IsStamp(const std::wstring &s)
{
    const wchar_t shape[] = L"dddd/dd/dd(dd:dd:dd)";
    if (s.size() != 20)
        return false;
    for (size_t i = 0; i < 20; ++i)
        if (shape[i] == L'd' ? !iswdigit(s[i]) : s[i] != shape[i])
            return false;
    return true;
}

class HelpNotebook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostsim::ReadWholeFile(BuildDir() + "\\release\\QiroOrvel.stk", &bytes_));
        ASSERT_FALSE(bytes_.empty());
        std::wstring text = Wide(bytes_);
        // Every line ends in CR LF, the last one too: no CR or LF of its own.
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                lines_.push_back(text.substr(start, i - start));
                start = ++i + 1;
            } else {
                ASSERT_NE(text[i], L'\r') << "a CR without LF in line " << lines_.size();
                ASSERT_NE(text[i], L'\n') << "an LF without CR in line " << lines_.size();
            }
        }
        ASSERT_EQ(start, text.size()) << "the last line has no line break";
        // The Shift-JIS text reads back to the same bytes: nothing of it became "?".
        ASSERT_EQ(Ansi(text), bytes_);

        for (int i = 0; i + 2 < (int)lines_.size(); ++i)
            if (lines_[i] == L"@")
                cards_.push_back({i, lines_[i + 1], lines_[i + 2]});
        for (int i = 0; i < (int)lines_.size(); ++i) {
            const std::wstring &l = lines_[i];
            size_t tab = l.find(L'\t');
            if (tab == std::wstring::npos)
                continue;
            size_t quote = l.find(L'"', tab);
            size_t close = quote == std::wstring::npos ? quote : l.find(L'"', quote + 1);
            ASSERT_NE(close, std::wstring::npos) << "a TAB outside an index line, line " << i;
            indexLines_.push_back({i, l.substr(0, tab), l.substr(tab + 1, quote - tab - 1),
                                   l.substr(quote + 1, close - quote - 1)});
        }
    }

    // The notebook copied into a new base folder, BaseDir naming it.
    std::string InstallIntoBaseFolder()
    {
        std::string base = temp_.File("ベース 表");
        EXPECT_TRUE(CreateDirectoryA(base.c_str(), NULL));
        temp_.Write("ベース 表\\QiroOrvel.stk", bytes_);
        SetSettingText("BaseDir", base);
        return base;
    }

    const Card *CardOf(const std::wstring &stamp) const
    {
        for (const Card &c : cards_)
            if (c.stamp == stamp)
                return &c;
        return nullptr;
    }

    std::string bytes_;
    std::vector<std::wstring> lines_;
    std::vector<Card> cards_;
    std::vector<IndexLine> indexLines_;
    TempDir temp_;
};

// A notebook of cards: each with a stamp of its own and a title of its own, shown so by the
// card list of the stand-in, in the notebook's order.
TEST_F(HelpNotebook, TheCardListShowsEveryCardWithItsStampAndTitle)
{
    ASSERT_GE(cards_.size(), 11u); // the contents, seven groups of commands and four topics
    EXPECT_EQ(cards_[0].markLine, 0) << "the notebook begins with a card";
    std::set<std::wstring> stamps, titles;
    for (const Card &c : cards_) {
        EXPECT_TRUE(IsStamp(c.stamp)) << Utf8(c.stamp);
        EXPECT_FALSE(c.title.empty()) << Utf8(c.stamp);
        EXPECT_TRUE(stamps.insert(c.stamp).second) << "stamp twice: " << Utf8(c.stamp);
        EXPECT_TRUE(titles.insert(c.title).second) << "title twice: " << Utf8(c.title);
    }

    std::string base = InstallIntoBaseFolder();
    std::string dump = temp_.File("list");
    ASSERT_EQ(RunHostsim("menu 40021\ndlg dump " + ScriptArg(dump) + "\ndlg key Esc\nquit\n",
                         {base + "\\QiroOrvel.stk"}),
              0);
    Dump list = ReadDialogDump(dump);
    EXPECT_EQ(FromUtf8(list.Get("caption")),
              L"Card: " + std::to_wstring(cards_.size()) + L"枚 QiroOrvel.stk");
    std::vector<std::string> rows = list.All("row");
    ASSERT_EQ(rows.size(), cards_.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Card &c = cards_[i];
        // The list is a virtual one: it keeps no line per row ("-"); the jumps below reach
        // each card's line.
        std::wstring expected = L"1000|" + std::to_wstring(i) + L"|" + c.stamp + L"|" + c.title + L"|-|";
        EXPECT_EQ(FromUtf8(rows[i]).substr(0, expected.size()), expected) << "row " << i;
    }
}

// The contents: an index line for every other card, each leading, with the plug-in's own
// jump from the base folder the help command opens it in, to the title line of its card.
TEST_F(HelpNotebook, EveryIndexLineLeadsToTheTitleLineOfItsCard)
{
    ASSERT_FALSE(indexLines_.empty());
    std::set<std::wstring> reached;
    for (const IndexLine &l : indexLines_) {
        SCOPED_TRACE(Utf8(l.title));
        EXPECT_EQ(l.path, L"%ORVELPATH%\\QiroOrvel.stk"); // wherever the user's base folder is
        const Card *target = CardOf(l.stamp);
        ASSERT_NE(target, nullptr) << "no card with the stamp " << Utf8(l.stamp);
        EXPECT_EQ(l.title, target->title);
        reached.insert(l.stamp);
    }
    for (size_t i = 1; i < cards_.size(); ++i)
        EXPECT_TRUE(reached.count(cards_[i].stamp)) << "no index line for " << Utf8(cards_[i].title);

    std::string base = InstallIntoBaseFolder();
    std::string script;
    for (const IndexLine &l : indexLines_) {
        std::string n = std::to_string(l.line);
        script += "caret " + n + " 2\nmenu 40047\ndump " + ScriptArg(temp_.File("jump " + n)) + "\n";
    }
    script += "wait-children 30\nquit\n";
    ASSERT_EQ(RunHostsim(script, {base + "\\QiroOrvel.stk"}, 120), 0);
    for (const IndexLine &l : indexLines_) {
        SCOPED_TRACE(Utf8(l.title));
        Dump after = ReadDump(temp_.File("jump " + std::to_string(l.line)));
        EXPECT_EQ(after.Get("caret.logical"), std::to_string(CardOf(l.stamp)->markLine + 2) + ",0");
        EXPECT_EQ(after.Get("status"), "");
        EXPECT_EQ(after.Get("box"), "");
    }
}

// What the user sees of a key: Ctrl+Shift+F9, Ctrl+Enter, Ctrl+↑.
std::string KeyName(const ACCEL &a)
{
    std::string name;
    if (a.fVirt & FCONTROL)
        name += "Ctrl+";
    if (a.fVirt & FSHIFT)
        name += "Shift+";
    if (a.fVirt & FALT)
        name += "Alt+";
    if (a.key >= VK_F1 && a.key <= VK_F24)
        name += "F" + std::to_string(a.key - VK_F1 + 1);
    else if (a.key == VK_RETURN)
        name += "Enter";
    else if (a.key == VK_UP)
        name += "↑";
    else if (a.key == VK_DOWN)
        name += "↓";
    else if ((a.key >= 'A' && a.key <= 'Z') || (a.key >= '0' && a.key <= '9'))
        name += (char)a.key;
    else
        name += "VK" + std::to_string(a.key); // a key the help cannot name yet: fails below
    return name;
}

// The key as a name of its own on the line: "F9" not inside "Ctrl+F9", nor "F1" inside "F10".
bool NamesKey(const std::string &line, const std::string &key)
{
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        bool before = at == 0 || line[at - 1] != '+';
        size_t end = at + key.size();
        bool after = end >= line.size() || !(isalnum((unsigned char)line[end]) || line[end] == '+');
        if (before && after)
            return true;
    }
    return false;
}

void CollectItems(HMENU menu, std::map<UINT, std::string> *items)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectItems(sub, items);
            continue;
        }
        char text[256] = "";
        UINT id = GetMenuItemID(menu, i);
        if (id == 0 || GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) == 0)
            continue; // a separator
        std::string shown;
        for (const char *p = text; *p; ++p) {
            if (IsDBCSLeadByte((BYTE)*p) && p[1]) {
                shown += *p++;
                shown += *p;
            } else if (*p != '&') {
                shown += *p;
            }
        }
        (*items)[id] = shown;
    }
}

// The plug-in's commands as the user meets them: menu items (command number, text as shown,
// without "&") of the given menus and the keys of accelerator table 117.
struct Commands {
    std::map<UINT, std::string> items;
    std::vector<ACCEL> keys;
};

Commands CommandsOf(HMODULE module, std::initializer_list<int> menus)
{
    Commands c;
    for (int menuId : menus) {
        HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(menuId));
        EXPECT_NE(menu, nullptr) << menuId;
        if (menu) {
            CollectItems(menu, &c.items);
            DestroyMenu(menu);
        }
    }
    HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_SHORTCUTS));
    EXPECT_NE(table, nullptr);
    c.keys.resize(CopyAcceleratorTableA(table, NULL, 0));
    CopyAcceleratorTableA(table, c.keys.data(), (int)c.keys.size());
    EXPECT_FALSE(c.keys.empty());
    return c;
}

// Every menu item is named on some line, and every key on a line that also names its own
// command's menu item (a command without one: the key on a line of its own).
void ExpectNamed(const Commands &c, const std::vector<std::string> &lines)
{
    auto anyLine = [&](auto has) {
        for (const std::string &l : lines)
            if (has(l))
                return true;
        return false;
    };
    for (const auto &item : c.items) {
        const std::string &text = item.second;
        EXPECT_TRUE(anyLine([&](const std::string &l) { return l.find(text) != std::string::npos; }))
            << "menu item " << item.first << " is not named: " << Utf8(Wide(text));
    }
    for (const ACCEL &a : c.keys) {
        std::string key = KeyName(a);
        auto item = c.items.find(a.cmd);
        bool named = anyLine([&](const std::string &l) {
            return NamesKey(l, key) && (item == c.items.end() || l.find(item->second) != std::string::npos);
        });
        EXPECT_TRUE(named) << "key " << Utf8(Wide(key)) << " of command " << a.cmd << " is not named"
                           << (item == c.items.end() ? "" : " beside " + Utf8(Wide(item->second)));
    }
}

// A UTF-8 document of the sources (README.ja.md, README.md) as ANSI lines.
std::vector<std::string> SourceLines(const std::string &name)
{
    std::string bytes;
    EXPECT_TRUE(hostsim::ReadWholeFile(SourceDir() + "\\" + name, &bytes)) << name;
    std::vector<std::string> lines;
    std::string ansi = Ansi(FromUtf8(bytes));
    size_t start = 0;
    for (size_t end; (end = ansi.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(ansi.substr(start, end - start));
    lines.push_back(ansi.substr(start));
    return lines;
}

// Every command of the command table (40021 to 40054) is reached by a menu item or a key; every
// menu item of the command menu and the three list menus is named in the help, and every key on
// a line of its own command's menu item. A command added without its help fails here.
TEST_F(HelpNotebook, NamesEveryCommandAndShortcutOfThePlugin)
{
    LoadedPlugin plugin;
    Commands c = CommandsOf(plugin.Module(), {IDR_COMMAND_MENU, IDR_CARD_LIST_MENU, IDR_FAVORITES_MENU, IDR_SHELF_MENU});
    std::set<UINT> reached;
    for (const auto &item : c.items)
        reached.insert(item.first);
    for (const ACCEL &a : c.keys)
        reached.insert(a.cmd);
    for (UINT id = CmdFirst; id <= CmdLast; ++id)
        EXPECT_TRUE(reached.count(id)) << "command " << id << " has neither a menu item nor a key";

    std::vector<std::string> lines;
    for (const std::wstring &l : lines_)
        lines.push_back(Ansi(l));
    ExpectNamed(c, lines);
}

// The users' guides carry the same table of commands: each row a menu item with its key.
TEST(HelpNotebookUsersGuides, TableEveryCommandWithItsShortcut)
{
    LoadedPlugin plugin;
    Commands c = CommandsOf(plugin.Module(), {IDR_COMMAND_MENU});
    for (const char *guide : {"README.ja.md", "README.md"}) {
        SCOPED_TRACE(guide);
        ExpectNamed(c, SourceLines(guide));
    }
}

} // namespace
