#include "cards/card_locator.h"

#include <time.h>
#include <string.h>

#include "base/text.h"
#include "cards/card_stamps.h"
#include "host/host_editor.h"
#include "base/plugin_state.h"

// time_t is 32-bit in this toolchain's default runtime; the stamp clock uses the 64-bit
// calls so stamps keep working after 2038.
static_assert(sizeof(__time64_t) == 8, "the stamp clock must be 64-bit");

static int FindMark(int flags)
{
    return Find(flags, CardMarkPattern);
}

static bool SamePoint(HostPoint a, HostPoint b)
{
    return a.x == b.x && a.y == b.y;
}

static int NextCardStartFrom(HostPoint origin);

// Where the caret's card is looked for. A card selected whole (by Ctrl+B, or left selected by
// a declined delete) ends at column 0 of the next card's mark line, where the caret then
// stands; the card the user sees selected is the one the selection starts in. So when the
// selection ends exactly where the card of its start ends, the search starts from the
// selection's start; otherwise from the caret. The caret is left at the origin.
HostPoint CardSearchOrigin()
{
    HostPoint caret = GetCaret(PosView);
    HostPoint start = GetSelStart(PosView);
    HostPoint end = GetSelEnd(PosView);
    if (SamePoint(start, end))
        return caret;
    SetCaret(PosView, start);
    NextCardStartFrom(start);
    HostPoint reached = GetCaret(PosView);
    ExecCommand(HostEndSearch);
    HostPoint origin = SamePoint(reached, end) ? start : caret;
    SetCaret(PosView, origin);
    return origin;
}

int FindCardStart(int manageRedraw)
{
    if (manageRedraw)
        SetRedraw(0);
    HostPoint origin = CardSearchOrigin();

    // A forward match counts only on the caret's own line: the caret stood at column 0 of a
    // mark line. Otherwise the nearest mark at or above the caret is the card's start.
    int accepted = 0;
    if (FindMark(FindForward))
        accepted = GetCaret(PosView).y == origin.y;
    if (!accepted) {
        SetCaret(PosView, origin);
        accepted = FindMark(FindBackward);
    }

    if (accepted)
        SetCaret(PosView, GetSelStart(PosView));
    else
        ExecCommand(HostDocStart);

    ExecCommand(HostEndSearch);
    if (manageRedraw)
        SetRedraw(1);
    return accepted;
}

// The caret stands at `origin`; moves it to the next card's mark line (or the document end).
static int NextCardStartFrom(HostPoint origin)
{
    int result = 1;
    if (!FindMark(FindForward)) {
        ExecCommand(HostDocEnd);
        result = 0;
    } else if (GetCaret(PosView).y != origin.y) {
        ExecCommand(HostCharLeft); // collapse the match to the start of its mark line
    } else {
        // The match is the caret's own mark line: step past it and look further.
        ExecCommand(HostCharRight);
        if (FindMark(FindForward))
            ExecCommand(HostCharLeft);
        else
            ExecCommand(HostDocEnd);
    }
    return result;
}

int FindNextCardStart(int manageRedraw)
{
    if (manageRedraw)
        SetRedraw(0);
    int result = NextCardStartFrom(CardSearchOrigin());
    ExecCommand(HostEndSearch);
    if (manageRedraw)
        SetRedraw(1);
    return result;
}

int FindPrevCardStart(int manageRedraw)
{
    if (manageRedraw)
        SetRedraw(0);
    FindCardStart(0);
    ExecCommand(HostCharLeft); // from column 0 of the mark line to the end of the line above
    FindCardStart(0);
    if (manageRedraw)
        SetRedraw(1);
    return 1;
}

int SelectCard(int manageRedraw)
{
    HostPoint scroll = GetScroll();
    if (manageRedraw)
        SetRedraw(0);
    HostPoint origin = CardSearchOrigin();

    FindCardStart(0);
    HostPoint start = GetCaret(PosView);
    SetCaret(PosView, origin);
    FindNextCardStart(0);
    HostPoint end = GetCaret(PosView);

    SetSelection(start, end);
    ExecCommand(HostEndSearch);
    if (manageRedraw)
        SetRedraw(1);
    SetScroll(scroll);
    return 1;
}

int ReadStampLine(wchar_t *buffer)
{
    // The user's selection too: the list opened on this card leaves it as it was.
    ViewSelection kept = KeepSelection();
    SetRedraw(0);

    FindCardStart(0);
    buffer[0] = 0;
    ExecCommand(HostLineDown);
    ExecCommand(HostLineStart);
    ExecCommand(HostSelectToLineEnd);
    // A line longer than a line's limit is cut at it, on a whole character.
    ReadSelectionInto(buffer, LineUnits);
    buffer[TextFitLength(buffer, LineBytes - 1)] = 0;

    RestoreSelection(kept);
    SetRedraw(1);
    return buffer[0] != '\0';
}

int MakeTimestamp(wchar_t *buffer)
{
    long long now = (long long)_time64(NULL);
    if (now <= PluginState.LastStampTime)
        now = PluginState.LastStampTime + 1;

    __time64_t when = (__time64_t)now;
    buffer[0] = 0;
    struct tm *local = _localtime64(&when);
    if (local)
        FormatStamp(*local, buffer, LineUnits);
    PluginState.LastStampTime = now;
    return 1;
}

int PositionViewAfterJump()
{
    HostPoint caret = GetCaret(PosLogical);
    HostSize page = GetPageSize();
    // The caret's row asked in view positions: its logical x may count ANSI bytes, which
    // LogicalToView would read as characters and, with soft wrap, put on a later row.
    HostPoint view = GetCaret(PosView);

    LONG_PTR top;
    if (!PluginState.SettingsSnapshot.JumpScrollsToTop) {
        LONG_PTR half = page.cy / 2;
        top = view.y > half ? view.y - half : 0;
    } else {
        top = view.y;
        if (PluginState.SettingsSnapshot.JumpSelectsTitle && caret.y >= 2) {
            HostPoint markLine = {0, caret.y - 2}; // the card's mark line when on its title
            top = LogicalToView(markLine).y;
        }
    }

    HostPoint scroll = {0, top};
    SetScroll(scroll);
    ExecCommand(HostEndSearch);
    return 1;
}

// Selects from the caret to the end of its line and tells whether that text is the card mark.
// The selection stays: the callers put the caret back where they want it.
static int SelectedRestIsMark()
{
    ExecCommand(HostSelectToLineEnd);
    if (GetSelectedText(NULL, 0) != 2)
        return 0;
    wchar_t text[4] = L"";
    GetSelectedText(text, 4);
    text[3] = 0;
    return text[0] == L'@' && text[1] == 0;
}

// True when logical line `line` exists and its whole text is the card mark. The caret is left
// at the start of that line (or where the host clamps it).
int IsMarkLine(long line)
{
    if (line < 0 || line >= GetLineCount())
        return 0;
    HostPoint start = {0, line};
    SetCaret(PosLogical, start);
    int isMark = SelectedRestIsMark();
    SetCaret(PosLogical, start);
    return isMark;
}

int RestOfLineIsMark()
{
    HostPoint caret = GetCaret(PosLogical);
    int isMark = SelectedRestIsMark();
    SetCaret(PosLogical, caret); // drops the selection
    return isMark;
}

int SelectJumpTitle()
{
    // The caret goes back where it landed: column 0 of a mark line, or the document end
    // after a step past the last card.
    HostPoint landing = GetCaret(PosLogical);
    long title = landing.y + 2;
    // The title line is only the third line of a real card: a mark with a stamp line under it
    // and a line that is no mark two below. Anything else (a card of only its mark, text above
    // the first card, the document end) would have a stamp or the user's text selected, and
    // the title typed next would overwrite it.
    int isTitle = IsMarkLine(landing.y) && !IsMarkLine(landing.y + 1) &&
                  title < GetLineCount() && !IsMarkLine(title);
    if (isTitle) {
        HostPoint start = {0, title};
        SetCaret(PosLogical, start);
        ExecCommand(HostSelectToLineEnd);
    } else {
        SetCaret(PosLogical, landing);
    }
    return isTitle;
}

int CmdSelectCard()
{
    return SelectCard(1);
}
