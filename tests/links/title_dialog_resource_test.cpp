// The title dialog's template (118) as the shipped DLL carries it: frame, size, font,
// caption, and each control's kind, id, text, place and style in tab order.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "resources/resource.h"

namespace {

// A cursor over the packed dialog template: every read moves `at` past what it took, so the calls
// must follow the template's field order exactly.
struct Reader {
    const BYTE *at;
    WORD Word() { WORD w = *(const WORD *)at; at += 2; return w; }
    DWORD Dword() { DWORD d = *(const DWORD *)at; at += 4; return d; }
    std::wstring Text()
    {
        std::wstring text;
        // The terminating zero is consumed too, leaving `at` on the next field.
        while (WORD w = Word())
            text += (wchar_t)w;
        return text;
    }
    // A name or an ordinal: "#N" for an ordinal.
    std::wstring NameOrOrdinal()
    {
        // Peeks without advancing, because a word other than 0xFFFF is already the string's first
        // character. An absent field is a single 0 word, which comes back as L"".
        if (*(const WORD *)at == 0xFFFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return Text();
    }
    // Rounds the offset from the template's start, not the address, up to a multiple of 4: 58
    // becomes 60, and 60 stays.
    void AlignDword(const BYTE *base) { at = base + ((at - base + 3) & ~3); }
};

struct Control {
    std::wstring kind;
    int id;
    std::wstring text;
    short x, y, cx, cy;
    DWORD style; // the bits that matter
};

} // namespace

TEST(TitleDialogResource, TemplateIsTheOneTheDialogIsDrawnFrom)
{
    harness::LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Module());
    HRSRC found = FindResourceA(plugin.Module(), MAKEINTRESOURCEA(IDD_TITLE), (LPCSTR)RT_DIALOG);
    ASSERT_TRUE(found);
    const BYTE *base = (const BYTE *)LockResource(LoadResource(plugin.Module(), found));
    ASSERT_TRUE(base);

    Reader r = {base};
    DWORD style = r.Dword();
    r.Dword(); // extended style
    WORD count = r.Word();
    r.Word(); r.Word(); // x, y
    short cx = (short)r.Word(), cy = (short)r.Word();
    DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    EXPECT_EQ(style & frame, frame);
    EXPECT_EQ(cx, 187);
    EXPECT_EQ(cy, 63);
    EXPECT_EQ(r.NameOrOrdinal(), L""); // no menu
    EXPECT_EQ(r.NameOrOrdinal(), L""); // the dialog class
    EXPECT_EQ(r.Text(), L"QiroOrvel");
    // Point size and face name follow the caption only because DS_SETFONT is set.
    EXPECT_EQ(r.Word(), 9);
    EXPECT_EQ(r.Text(), L"ＭＳ Ｐゴシック");

    const Control expected[] = {
        {L"#129", IDC_TITLE_EDIT, L"", 7, 21, 173, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"#128", IDOK, L"OK", 77, 37, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"#128", IDCANCEL, L"ｷｬﾝｾﾙ", 130, 37, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {L"#130", 0xFFFF, L"タイトルを入力してください。", 7, 7, 125, 8, SS_LEFT},
    };
    // Fatal on a mismatch, since the loop below reads one item per expected entry.
    ASSERT_EQ(count, sizeof expected / sizeof expected[0]);
    for (const Control &c : expected) {
        SCOPED_TRACE(c.id);
        // Each item starts on a DWORD boundary, but the strings before it can end on any word.
        r.AlignDword(base);
        DWORD itemStyle = r.Dword();
        r.Dword();
        short x = (short)r.Word(), y = (short)r.Word(), w = (short)r.Word(), h = (short)r.Word();
        // Unsigned, so the label's id of -1 reads as 65535 and equals the 0xFFFF expected.
        WORD id = r.Word();
        std::wstring kind = r.NameOrOrdinal();
        std::wstring text = r.NameOrOrdinal();
        WORD extra = r.Word();
        r.at += extra;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.cx);
        EXPECT_EQ(h, c.cy);
        // BS_PUSHBUTTON and SS_LEFT are 0, so masking with the expected style alone would prove
        // nothing; the two added bits make a default-button Cancel or a multiline edit fail.
        EXPECT_EQ(itemStyle & (c.style | ES_MULTILINE | BS_DEFPUSHBUTTON), c.style) << std::hex << itemStyle;
        EXPECT_TRUE(itemStyle & WS_VISIBLE);
    }
}
