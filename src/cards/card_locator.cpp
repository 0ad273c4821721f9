#include "cards/card_locator.h"

#include <string.h>
#include <time.h>

#include "base/text.h"
#include "host/host_editor.h"
#include "base/plugin_state.h"

// time_t is 32-bit in this toolchain's default runtime; the stamp clock uses the 64-bit
// calls so stamps keep working after 2038.
static_assert(sizeof(__time64_t) == 8, "the stamp clock must be 64-bit");

static int FindMark(int flags)
{
    return Find(flags, CardMarkPattern);
}

int FindCardStart(int manageRedraw)
{
    POINT origin = GetCaret(PosView);
    if (manageRedraw)
        SetRedraw(0);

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

int FindNextCardStart(int manageRedraw)
{
    POINT origin = GetCaret(PosView);
    if (manageRedraw)
        SetRedraw(0);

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
    POINT origin = GetCaret(PosView);
    POINT scroll = GetScroll();
    if (manageRedraw)
        SetRedraw(0);

    FindCardStart(0);
    POINT start = GetCaret(PosView);
    SetCaret(PosView, origin);
    FindNextCardStart(0);
    POINT end = GetCaret(PosView);

    SetSelection(start, end);
    ExecCommand(HostEndSearch);
    if (manageRedraw)
        SetRedraw(1);
    SetScroll(scroll);
    return 1;
}

int ReadStampLine(char *buffer)
{
    POINT caret = GetCaret(PosView);
    POINT scroll = GetScroll();
    SetRedraw(0);

    FindCardStart(0);
    buffer[0] = '\0';
    ExecCommand(HostLineDown);
    ExecCommand(HostLineStart);
    ExecCommand(HostSelectToLineEnd);
    GetSelectedText(buffer, LineBytes);
    // A line longer than the buffer arrives cut: end it on a whole character.
    buffer[LineBytes - 1] = '\0';
    size_t length = strlen(buffer);
    if (length > 0 && IsDBCSLeadByte((BYTE)buffer[length - 1]) && TextIsCharStart(buffer, length - 1))
        buffer[length - 1] = '\0';

    SetCaret(PosView, caret);
    SetScroll(scroll);
    SetRedraw(1);
    return buffer[0] != '\0';
}

int MakeTimestamp(char *buffer)
{
    long long now = (long long)_time64(NULL);
    if (now <= PluginState.LastStampTime)
        now = PluginState.LastStampTime + 1;

    __time64_t when = (__time64_t)now;
    buffer[0] = '\0';
    struct tm *local = _localtime64(&when);
    if (local)
        strftime(buffer, LineBytes, StampFormat, local);
    PluginState.LastStampTime = now;
    return 1;
}

int PositionViewAfterJump()
{
    POINT caret = GetCaret(PosLogical);
    POINT page = GetPageSize();
    POINT view = LogicalToView(caret);

    long top;
    if (!PluginState.SettingsSnapshot.JumpScrollsToTop) {
        long half = page.y / 2;
        top = view.y > half ? view.y - half : 0;
    } else {
        top = view.y;
        if (PluginState.SettingsSnapshot.JumpSelectsTitle && caret.y >= 2) {
            POINT markLine = {0, caret.y - 2}; // the card's mark line when on its title
            top = LogicalToView(markLine).y;
        }
    }

    POINT scroll = {0, top};
    SetScroll(scroll);
    ExecCommand(HostEndSearch);
    return 1;
}

int CmdSelectCard()
{
    return SelectCard(1);
}
