#include "memo/card_pass.h"

#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "host/held_text.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"
#include "memo/memo_files.h"
#include "settings/settings_store.h"

namespace {

const wchar_t SameFileText[] = L"同一ファイルは指定できません";
const wchar_t TakenBackText[] = L"【QiroOrvel】カードを渡せなかったため元に戻しました。";
const int DefaultPassTimeoutSeconds = 60;
const int LongestPassTimeoutSeconds = 24 * 60 * 60;

// The card this process passed, kept until its window took it or it is back in its document.
struct PassedCardRecord {
    LONG ticket = 0;       // 0 = none
    bool takenBack = false; // out of the block, waiting for its document
    bool toldReadOnly = false; // its document was read-only when it was to go back, and said so
    HWND window = NULL;
    int pathKind = PathNeverSaved;
    wchar_t document[PathUnits] = L"";
    long line = 0;                    // the logical line it was cut from
    wchar_t following[LineUnits] = L""; // the stamp of the card that followed; "" for none
    ULONGLONG deadline = 0;
    HeldText card;
};

PassedCardRecord Passed;

void Forget()
{
    Passed.ticket = 0;
    Passed.takenBack = false;
    Passed.toldReadOnly = false;
    Passed.window = NULL;
    Passed.card.Release();
}

ULONGLONG PassTimeoutMs()
{
    SettingsKeyGuard key;
    int seconds = ReadSettingInt(key, ValuePassTimeout, DefaultPassTimeoutSeconds);
    if (seconds <= 0 || seconds > LongestPassTimeoutSeconds)
        seconds = DefaultPassTimeoutSeconds;
    return (ULONGLONG)seconds * 1000;
}

// Notes where the card was cut, the caret standing there: its line, and the stamp of the card
// that now begins on it (the card that followed).
void RememberPlace(LONG ticket, HWND window, const wchar_t *document, int pathKind)
{
    Passed.ticket = ticket;
    Passed.takenBack = false;
    Passed.toldReadOnly = false;
    Passed.window = window;
    Passed.pathKind = pathKind;
    TextCopy(Passed.document, document);
    HostPoint at = GetCaret(PosLogical);
    Passed.line = at.y;
    Passed.following[0] = 0;
    if (at.x == 0 && RestOfLineIsMark())
        ReadStampLine(Passed.following);
    SetCaret(PosLogical, at);
    Passed.deadline = GetTickCount64() + PassTimeoutMs();
}

// The logical line of the first stamp line `stamp` at or below `from`; -1 for none.
long FindStampLine(const wchar_t *stamp, long from)
{
    wchar_t pattern[LineUnits + 8] = L"^\\Q";
    // "\E" inside would end the literal part of the pattern.
    if (!stamp[0] || wcsstr(stamp, L"\\E") || !TextAppend(pattern, stamp) || !TextAppend(pattern, L"\\E$"))
        return -1;
    HostPoint start = {0, from};
    SetCaret(PosLogical, start);
    long found = Find(FindForward, pattern) ? GetCaret(PosLogical).y : -1;
    ExecCommand(HostEndSearch);
    return found;
}

// Where the card goes back: where it was when the card that followed still begins there,
// else above that card wherever it is now, else at the end (-1).
long PutBackLine()
{
    if (!Passed.following[0])
        return -1;
    long found = FindStampLine(Passed.following, Passed.line);
    if (found == Passed.line + 1 && IsMarkLine(Passed.line))
        return Passed.line;
    found = FindStampLine(Passed.following, 0);
    if (found > 0 && IsMarkLine(found - 1))
        return found - 1;
    return -1;
}

// True when the user works in the card's own document now.
bool InItsDocument()
{
    if (!IsWindow(Passed.window) || Passed.window != PluginState.EditorWindow)
        return false;
    wchar_t path[PathUnits];
    int kind = GetFilePath(path);
    if (kind != Passed.pathKind)
        return false;
    return kind == PathNeverSaved || (kind == PathRead && SameFilePath(path, Passed.document));
}

void PutBack()
{
    if (!IsWindow(Passed.window)) {
        Forget(); // its document is gone with its window
        return;
    }
    if (!InItsDocument())
        return; // until the user comes back to it
    // A read-only document would take nothing, and the card would be gone: it waits until the
    // document can be written again, and the status says why, once.
    if (IsReadOnly()) {
        if (!Passed.toldReadOnly)
            RefuseReadOnly();
        Passed.toldReadOnly = true;
        return;
    }
    {
        RedrawOff redraw;
        long line = PutBackLine();
        if (line >= 0) {
            HostPoint at = {0, line};
            SetCaret(PosLogical, at);
        } else {
            ExecCommand(HostDocEnd);
            if (GetCaret(PosLogical).x != 0)
                InsertText(L"\r\n");
        }
        HostPoint start = GetCaret(PosView);
        InsertHeld(Passed.card);
        // The last card of a file without a final line break goes back above another card.
        if (line >= 0 && GetCaret(PosLogical).x != 0)
            InsertText(L"\r\n");
        SetSelection(start, GetCaret(PosView));
    }
    ShowStatus(TakenBackText);
    Forget();
}

} // namespace

int CmdPassCard()
{
    // A refusal's text left from an earlier command no longer applies; a refusal of this
    // one writes its own below.
    ShowStatus(L"");
    // One cut card on its way at a time, also this process's own waiting to go back: a second
    // one would replace it in the block and be lost with it. One that has arrived since the
    // last look is forgotten first.
    if (Passed.ticket && !Passed.takenBack && PassedCard(Passed.ticket) == CardGone)
        Forget();
    if (Passed.ticket || CardOnItsWay()) {
        ShowStatus(PendingCardText);
        return 0;
    }
    SelectCard(0);
    wchar_t current[PathUnits];
    int pathKind = GetFilePath(current); // a name too long to read is no file the dialog gives
    wchar_t chosen[PathUnits] = L"";
    if (!ChooseStkFile(PluginState.EditorWindow, chosen))
        return 0; // the card stays selected
    // Compared as Windows names files: in another letter case it is the same file, and a card
    // cut here and pasted there would be lost or doubled when both windows are saved.
    if (SameFilePath(chosen, current)) {
        ShowStatus(SameFileText);
        return 0;
    }

    HostPoint start = GetSelStart(PosView);
    LONG ticket = 0;
    int size = PassSelectionToTransfer(chosen, Passed.card, &ticket);
    if (size == 0) {
        Passed.card.Release();
        return 0; // nothing stored, so nothing was cut
    }
    InterlockedExchange(&SharedHandover.TransferSize, size);
    HWND window = PluginState.EditorWindow;
    if (HandOverTo(chosen, ActionPasteCard)) {
        SetCaret(PosView, start);
        RememberPlace(ticket, window, current, pathKind);
        return 1;
    }

    // No host took the card: it goes back where it was, selected as before.
    if (TakePassedCard(ticket))
        EndPassedCard(ticket);
    SetCaret(PosView, start);
    InsertHeld(Passed.card);
    SetSelection(start, GetCaret(PosView));
    Passed.card.Release();
    return 0;
}

void ReceivePassedCard(HWND window)
{
    // Meant for the chosen file's own window: another window that became active first gives
    // the code back rather than get the card on top of an unrelated document.
    wchar_t path[PathUnits];
    if (GetFilePath(path, window) != PathRead || !TransferIsFor(SharedHandover.TransferSize, path)) {
        GiveBackPendingAction(ActionPasteCard);
        return;
    }
    // A read-only document takes no card: it stays in the block, and its sender takes it back
    // when its time is up.
    if (RefuseReadOnly(window)) {
        GiveBackPendingAction(ActionPasteCard);
        return;
    }
    ExecCommand(HostDocEnd, window);
    HostPoint end = GetCaret(PosLogical, window);
    bool emptyDocument = end.x == 0 && end.y == 0;
    ExecCommand(HostDocStart, window);
    // The last card of a file without a final line break arrives without one; its last line
    // would join the receiver's first "@" line and merge two cards.
    if (InsertPassedCard(SharedHandover.TransferSize) && !emptyDocument &&
        GetCaret(PosLogical, window).x != 0)
        InsertText(L"\r\n", window);
    ExecCommand(HostDocStart, window);
    // A card this process passed to one of its own windows needs no more watching.
    if (Passed.ticket && !Passed.takenBack && PassedCard(Passed.ticket) == CardGone)
        Forget();
}

int PassedCardWaiting()
{
    return Passed.ticket != 0;
}

void WatchPassedCard()
{
    if (!Passed.ticket)
        return;
    if (!Passed.takenBack) {
        switch (PassedCard(Passed.ticket)) {
        case CardGone:
            Forget(); // its window took it
            return;
        case CardBeingTaken:
            return; // its window inserts it now
        case CardPending:
            if (GetTickCount64() < Passed.deadline || !TakePassedCard(Passed.ticket))
                return;
            EndPassedCard(Passed.ticket); // the block is free for other hand-overs again
            // The code, unless a newer hand-over set its own, is taken with the card.
            InterlockedCompareExchange(&SharedHandover.PendingAction, ActionNone, ActionPasteCard);
            Passed.takenBack = true;
            break;
        }
    }
    PutBack();
}
