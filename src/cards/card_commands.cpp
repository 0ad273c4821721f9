#include "cards/card_commands.h"

#include <string.h>

#include "base/guards.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "host/held_text.h"
#include "host/host_editor.h"
#include "base/plugin_state.h"
#include "settings/base_folder.h"

namespace {

// The most a template file may hold; a larger one is no template.
const DWORD TemplateMaxBytes = 16 * 1024 * 1024;

HostPoint LineStart(long line)
{
    HostPoint position = {0, line};
    return position;
}

// A line of its own must start where a card mark line is inserted: a document whose last
// line has no line break would otherwise join the "@" to that line's text.
void BreakLineIfInside()
{
    if (GetCaret(PosLogical).x != 0)
        InsertText(L"\r\n");
}

// Reads logical line `line` whole; 0 when it is longer than a line's limit (LineBytes - 1
// ANSI bytes) or holds a NUL character, which its insertion would lose.
int ReadWholeLine(long line, HeldText &text)
{
    text.Release();
    SetCaret(PosLogical, LineStart(line));
    ExecCommand(HostSelectToLineEnd);
    int read = NothingSelected() ||
               (HoldSelection(text, 0) && TextAnsiWidth(text.Text(), text.Length()) < LineBytes);
    SetCaret(PosLogical, LineStart(line));
    return read;
}

// Empties logical line `line`, keeping its line break; an empty line is left alone, since
// deleting an empty selection would remove the line break and join two lines.
void EmptyLine(long line, const HeldText &text)
{
    SetCaret(PosLogical, LineStart(line));
    if (text.Empty())
        return;
    ExecCommand(HostSelectToLineEnd);
    ExecCommand(HostDelete);
}

enum MoveDestination { MoveToTop, MoveUp, MoveDown };

int MoveCard(MoveDestination destination)
{
    ShowStatus(L""); // no stale refusal text over a card that moved
    {
        RedrawOff redraw;
        ViewPlace kept = KeepPlace();
        SelectCard(0);
        // The card travels in this process's own memory: the transfer block may hold a card
        // that is being handed to another window. Read whole before anything changes: a card
        // that cannot be inserted again whole stays where it is.
        HeldText card;
        if (!NothingSelected() && !HoldSelection(card, 0)) {
            RestorePlace(kept);
            return 0;
        }
        // The last card of a document without a final line break would run into the "@"
        // line it lands above: give the document its line break and take the card again.
        if (!NothingSelected() && GetSelEnd(PosLogical).x != 0) {
            ExecCommand(HostDocEnd);
            InsertText(L"\r\n");
            SelectCard(0);
        }
        int held = HoldSelection(card, 1);

        // The caret stands where the card began: at column 0 of the following card's mark
        // line, or at the document end when the card was the last.
        switch (destination) {
        case MoveToTop:
            ExecCommand(HostDocStart);
            break;
        case MoveUp: {
            long afterCut = GetCaret(PosView).y;
            FindCardStart(0);
            // Only from the following card's mark line is the card above one step further up;
            // from the document end this is already the card that stood above.
            if (GetCaret(PosView).y == afterCut) {
                ExecCommand(HostCharLeft);
                FindCardStart(0);
            }
            break;
        }
        case MoveDown:
            FindNextCardStart(0);
            break;
        }

        if (held)
            BreakLineIfInside();
        InsertHeld(card);
        ExecCommand(HostCharLeft); // back into the moved card's last line
        FindCardStart(0);
    }
    PositionViewAfterJump();
    return 1;
}

int StepToCard(int (*locate)(int))
{
    {
        RedrawOff redraw;
        locate(0);
        if (PluginState.SettingsSnapshot.JumpSelectsTitle)
            SelectJumpTitle();
    }
    PositionViewAfterJump();
    return 1;
}

} // namespace

namespace {

// A template file's text as UTF-16: UTF-8 or UTF-16LE when it begins with that byte order
// mark, else Shift-JIS (code page 932), the form such files have always had. A lead byte
// left at the very end has no partner and is left out.
int DecodeTemplate(const unsigned char *bytes, size_t size, HeldText &text)
{
    text.Release();
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        size_t units = (size - 2) / sizeof(wchar_t);
        wchar_t *wide = text.Allocate(units);
        if (!wide)
            return 0;
        memcpy(wide, bytes + 2, units * sizeof(wchar_t));
        return 1;
    }
    UINT codePage = 932;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        codePage = CP_UTF8;
        bytes += 3;
        size -= 3;
    } else {
        size_t i = 0, whole = 0;
        while (i < size) {
            i += IsDBCSLeadByteEx(932, bytes[i]) ? 2 : 1;
            if (i <= size)
                whole = i;
        }
        size = whole;
    }
    if (size == 0)
        return 1;
    int units = MultiByteToWideChar(codePage, 0, (const char *)bytes, (int)size, NULL, 0);
    wchar_t *wide = units > 0 ? text.Allocate((size_t)units) : NULL;
    return wide && MultiByteToWideChar(codePage, 0, (const char *)bytes, (int)size, wide, units) == units;
}

// Inserts `text` with every line feed that has no carriage return before it made "\r\n":
// today's host keeps an inserted text's own line breaks, and a bare line feed has no place in
// a document of cards. NUL characters, which no insertion can carry, are left out.
void InsertTemplateText(HWND window, const HeldText &text)
{
    const wchar_t *units = text.Text();
    size_t length = text.Length();
    HeldText piece;
    wchar_t *out = piece.Allocate(2 * length);
    if (!out)
        return;
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (units[i] == 0)
            continue;
        if (units[i] == L'\n' && (i == 0 || units[i - 1] != L'\r'))
            out[n++] = L'\r';
        out[n++] = units[i];
    }
    out[n] = 0;
    if (n > 0)
        InsertText(out, window);
}

} // namespace

int InsertTemplate(HWND window, const wchar_t *name)
{
    wchar_t *path = PluginState.PathBuffer;
    if (!BaseFolderFile(path, name, 0))
        return 0; // no folder, or a path cut short that would name another file
    HANDLE opened = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (opened == INVALID_HANDLE_VALUE)
        return 0;
    HandleGuard file(opened);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > TemplateMaxBytes)
        return 0;
    HeapBlock bytes;
    DWORD wanted = (DWORD)size.QuadPart, got = 0;
    if (wanted > 0 && (!bytes.Allocate(wanted) || !ReadFile(file, bytes.Data(), wanted, &got, NULL)))
        return 0;
    HeldText text;
    if (!DecodeTemplate((const unsigned char *)bytes.Data(), got, text))
        return 0;
    InsertTemplateText(window, text);
    return 1;
}

int InsertNewCard()
{
    wchar_t stamp[LineUnits];
    MakeTimestamp(stamp);

    BreakLineIfInside();
    InsertText(L"@");
    InsertText(L"\r\n");
    InsertText(stamp);
    InsertText(L"\r\n");
    HostPoint afterStamp = GetCaret(PosLogical);
    if (!InsertTemplate(PluginState.EditorWindow, TitleTemplateName))
        InsertText(L"\r\n");
    if (!InsertTemplate(PluginState.EditorWindow, BodyTemplateName))
        InsertText(L"\r\n");
    // Two empty templates put nothing after the stamp: the card would end there and the
    // title typed next would run into the following card's mark. It gets an empty line.
    HostPoint afterTemplates = GetCaret(PosLogical);
    if (afterTemplates.x == afterStamp.x && afterTemplates.y == afterStamp.y)
        InsertText(L"\r\n");
    // A body template without a final line break continues on the following line; when
    // that line is the next card's mark, the new card must end with a line break.
    if (GetCaret(PosLogical).x != 0 && RestOfLineIsMark())
        InsertText(L"\r\n");

    ExecCommand(HostLineUp);
    FindCardStart(0);
    PositionViewAfterJump();
    ExecCommand(HostLineDown);
    ExecCommand(HostLineDown);
    return 1;
}

int CmdInsertCardAtTop()
{
    RedrawOff redraw;
    ExecCommand(HostDocStart);
    return InsertNewCard();
}

int CmdInsertCardAbove()
{
    RedrawOff redraw;
    FindCardStart(0);
    return InsertNewCard();
}

int CmdInsertCardBelow()
{
    RedrawOff redraw;
    FindNextCardStart(0);
    return InsertNewCard();
}

int CmdDeleteCard()
{
    SelectCard(0); // the view keeps its place while the box asks
    int answer = MessageBoxW(PluginState.EditorWindow, L"選択されたカードを削除しますか?", L"削除の確認",
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
        return 0;
    // HostDelete removes the selection and leaves the clipboard alone (the host's command
    // 4126 is its Cut). With nothing selected it would delete a character instead.
    if (NothingSelected())
        return 0;
    ExecCommand(HostDelete);
    return 1;
}

int CmdMoveCardToTop() { return MoveCard(MoveToTop); }
int CmdMoveCardUp() { return MoveCard(MoveUp); }
int CmdMoveCardDown() { return MoveCard(MoveDown); }

int CmdPrevCard() { return StepToCard(FindPrevCardStart); }
int CmdNextCard() { return StepToCard(FindNextCardStart); }

int CmdRestamp()
{
    ViewPlace place = KeepPlace();
    int lineCount = GetLineCount();
    RedrawOff redraw;

    // Text above the first card has no stamp to renew.
    int inCard = FindCardStart(0);
    long mark = GetCaret(PosLogical).y;
    if (!inCard || lineCount - mark <= 4) {
        RestorePlace(place);
        return 0;
    }

    // Both lines are read whole before anything changes; a line too long for its buffer,
    // or a card mark where the stamp or title belongs, refuses the renewal.
    HeldText stamp;
    HeldText title;
    if (!ReadWholeLine(mark + 1, stamp) || !ReadWholeLine(mark + 2, title) ||
        wcscmp(stamp.Text(), L"@") == 0 || wcscmp(title.Text(), L"@") == 0) {
        RestorePlace(place);
        return 0;
    }

    EmptyLine(mark + 1, stamp);
    EmptyLine(mark + 2, title);
    InsertHeld(stamp); // the old stamp into the former title line
    SetCaret(PosLogical, LineStart(mark + 1));
    InsertHeld(title); // the title into the former stamp line
    SetCaret(PosLogical, LineStart(mark + 1));
    wchar_t renewed[LineUnits];
    MakeTimestamp(renewed);
    InsertText(renewed);
    InsertText(L"\r\n");
    SetCaret(PosLogical, LineStart(mark + 1)); // onto the new stamp line
    return 1;
}

int CmdMoveToDone()
{
    wchar_t *path = PluginState.PathBuffer;
    path[0] = 0;
    if (!GetValidBaseDir(path))
        return 0;

    RedrawOff redraw;
    // A card selected whole names its own card, and the caret's line is then its first line.
    CardSearchOrigin();
    ViewPlace place = KeepPlace();

    FindCardStart(0);
    long mark = GetCaret(PosLogical).y;
    long line = place.caret.y;
    if (line == mark || line == mark + 1) {
        RestorePlace(place);
        return 0;
    }
    RestorePlace(place);
    if (!FindNextCardStart(0)) {
        RestorePlace(place);
        return 0;
    }
    long nextMark = GetCaret(PosLogical).y;
    if (nextMark <= line) { // no mark line of the next card below the caret's line
        RestorePlace(place);
        return 0;
    }

    // The caret's logical line with its line break, also when soft wrap splits it in rows.
    SetSelection(LogicalToView(LineStart(line)), LogicalToView(LineStart(line + 1)));
    HeldText moved; // in this process's own memory, leaving the transfer block alone
    if (!HoldSelection(moved, 1)) {
        RestorePlace(place);
        return 0;
    }

    // The cut took the whole line, so no trace is left and the next card's mark line, one
    // line up now, stays a line of its own. Go there directly: from column 0 of that mark
    // (the moved line stood just above it) a search for the next card would skip it.
    long target = nextMark - 1;
    SetCaret(PosLogical, LineStart(target));
    FindNextCardStart(0);
    HostPoint limit = GetCaret(PosLogical); // the card after it, or the document end
    if (limit.y < target + 3) {
        // A card too short for a body: the line ends it, never entering the card after it
        // nor joining a last line that has no line break.
        SetCaret(PosLogical, limit);
        BreakLineIfInside();
    } else {
        // Past the mark, stamp and title lines by logical lines: soft wrap can split a title.
        SetCaret(PosLogical, LineStart(target));
        for (int i = 0; i < 3; ++i)
            ExecCommand(HostLineDown);
    }
    InsertHeld(moved);
    ExecCommand(HostLineUp); // onto the inserted line
    return 1;
}
