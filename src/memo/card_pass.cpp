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
#include "memo/card_journal.h"
#include "memo/memo_files.h"
#include "settings/settings_store.h"

namespace {

const wchar_t SameFileText[] = L"同一ファイルは指定できません";
const wchar_t TakenBackText[] = L"【QiroOrvel】カードを渡せなかったため元に戻しました。";
const wchar_t RefusedReadOnlyText[] = L"【QiroOrvel】送り先が読み取り専用のため、カードを元に戻しました。";
const wchar_t KeptInJournalText[] = L"【QiroOrvel】元の場所が見つからないため、カードを保管しました。";
const wchar_t NotJournaledText[] = L"【QiroOrvel】カードを控えに書けないため、渡しませんでした。";
const wchar_t PathTooLongText[] = L"【QiroOrvel】ファイル名が長すぎます。";

// The card this process passed, kept until its window took it or it is back in its document.
// Its journal file holds it meanwhile, whatever becomes of this process.
struct PassedCardRecord {
    ULONGLONG ticket = 0;      // 0 = none
    bool takenBack = false;    // out of the block, waiting for its document
    bool refused = false;      // its target was read-only and gave it back
    bool toldReadOnly = false; // its document was read-only when it was to go back, and said so
    HWND window = NULL;
    LONG_PTR document = 0;     // the host's handle of its document; 0: the window is the document
    long line = 0;                      // the logical line it was cut from
    wchar_t following[LineUnits] = L""; // the stamp of the card that followed; "" for none
    ULONGLONG deadline = 0;
    HeldText card;
};

PassedCardRecord Passed;

void Forget()
{
    Passed.ticket = 0;
    Passed.takenBack = false;
    Passed.refused = false;
    Passed.toldReadOnly = false;
    Passed.window = NULL;
    Passed.document = 0;
    Passed.card.Release();
}

// Notes where the card was cut, the caret standing there: its document, its line, and the
// stamp of the card that now begins on it (the card that followed).
void RememberPlace(ULONGLONG ticket, HWND window, LONG_PTR document)
{
    Passed.ticket = ticket;
    Passed.takenBack = false;
    Passed.refused = false;
    Passed.toldReadOnly = false;
    Passed.window = window;
    Passed.document = document;
    HostPoint at = GetCaret(PosLogical);
    Passed.line = (long)at.y;
    Passed.following[0] = 0;
    if (at.x == 0 && RestOfLineIsMark())
        ReadStampLine(Passed.following);
    SetCaret(PosLogical, at);
    Passed.deadline = GetTickCount64() + (ULONGLONG)PassTimeoutSeconds() * 1000;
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
    long found = Find(FindForward, pattern) ? (long)GetCaret(PosLogical).y : -1;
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

// Where the card's document stands now.
enum DocumentPlace { DocumentGone, DocumentElsewhere, DocumentHere };

DocumentPlace FindItsDocument()
{
    if (!IsWindow(Passed.window))
        return DocumentGone;
    // Tabs share one view: the document is told apart by its handle, and may be closed while
    // its window lives on.
    if (Passed.document && !DocumentIsOpen(Passed.document, Passed.window))
        return DocumentGone;
    if (Passed.window != PluginState.EditorWindow)
        return DocumentElsewhere;
    if (Passed.document && CurrentDocumentHandle() != Passed.document)
        return DocumentElsewhere;
    return DocumentHere;
}

// The card back into its document, the caret, the selection and the view left where the
// user has them (moved down with the text when the card goes in above them): a key typed
// meanwhile lands where the user meant it, never over the card. Kept in view positions, the
// one kind whose column means the same on every host.
void InsertCardBack()
{
    RedrawOff redraw;
    ViewSelection kept = KeepSelection();
    long line = PutBackLine();
    if (line >= 0) {
        HostPoint at = {0, line};
        long topRow = (long)LogicalToView(at).y;
        long before = GetLineCount();
        SetCaret(PosLogical, at);
        InsertHeld(Passed.card);
        // The last card of a file without a final line break goes back above another card.
        if (GetCaret(PosLogical).x != 0)
            InsertText(L"\r\n");
        HostPoint below = {0, line + (GetLineCount() - before)};
        long rows = (long)LogicalToView(below).y - topRow;
        HostPoint *points[] = {&kept.caret, &kept.start, &kept.end};
        for (HostPoint *point : points)
            if (point->y >= topRow)
                point->y += rows;
        if (kept.scroll.y > topRow)
            kept.scroll.y += rows;
    } else {
        ExecCommand(HostDocEnd);
        if (GetCaret(PosLogical).x != 0)
            InsertText(L"\r\n");
        InsertHeld(Passed.card);
    }
    RestoreSelection(kept);
}

void PutBack()
{
    switch (FindItsDocument()) {
    case DocumentGone:
        // Its document is gone: the card stays in the journal, and the user is told of it.
        ShowStatus(KeptInJournalText);
        Forget();
        return;
    case DocumentElsewhere:
        return; // until the user comes back to it
    case DocumentHere:
        break;
    }
    // A read-only document would take nothing, and the card would be gone: it waits until the
    // document can be written again, and the status says why, once.
    if (IsReadOnly()) {
        if (!Passed.toldReadOnly)
            RefuseReadOnly();
        Passed.toldReadOnly = true;
        return;
    }
    InsertCardBack();
    ShowStatus(Passed.refused ? RefusedReadOnlyText : TakenBackText);
    DropJournalCard(Passed.ticket);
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
    // The way back must be known before anything is cut: a name too long to read is refused.
    wchar_t current[PathUnits];
    if (GetFilePath(current) == PathTooLong) {
        ShowStatus(PathTooLongText);
        return 0;
    }
    SelectCard(0);
    wchar_t chosen[PathUnits] = L"";
    if (!ChooseStkFile(PluginState.EditorWindow, chosen))
        return 0; // the card stays selected
    if (TextLength(chosen, PathUnits) >= MAX_PATH - 1) {
        ShowStatus(PathTooLongText);
        return 0;
    }
    // One file under two names (its short name, a hard link, another letter case) is one
    // file: a card cut here and pasted there would be doubled when both windows are saved.
    if (SameFile(chosen, current)) {
        ShowStatus(SameFileText);
        return 0;
    }
    if (NothingSelected())
        return 0;
    // A file made now as the plug-in makes its others (UTF-8), so that any card can be saved.
    CreateFileIfMissing(chosen);

    HostPoint start = GetSelStart(PosView);
    if (!HoldSelection(Passed.card, 0))
        return 0;
    // Written down before it is cut: no cut card depends on a process staying alive.
    ULONGLONG ticket = NewCardTicket();
    if (!JournalCard(ticket, Passed.card.Text(), Passed.card.Length(), chosen)) {
        ShowStatus(NotJournaledText);
        Passed.card.Release();
        return 0;
    }
    int size = PassHeldToTransfer(Passed.card, chosen, ticket);
    if (size == 0) {
        DropJournalCard(ticket);
        Passed.card.Release();
        return 0; // nothing stored, so nothing was cut
    }
    ExecCommand(HostDelete); // stored and marked: only now is it cut
    InterlockedExchange(&SharedHandover.TransferSize, size);
    HWND window = PluginState.EditorWindow;
    LONG_PTR document = CurrentDocumentHandle();
    if (HandOverTo(chosen, ActionPasteCard)) {
        SetCaret(PosView, start);
        RememberPlace(ticket, window, document);
        return 1;
    }

    // No host took the card: it goes back where it was, selected as before.
    if (TakeBackPassedCard(ticket)) {
        SetCaret(PosView, start);
        InsertHeld(Passed.card);
        SetSelection(start, GetCaret(PosView));
        DropJournalCard(ticket);
    }
    Passed.card.Release();
    return 0;
}

void ReceivePassedCard(HWND window)
{
    // Meant for the chosen file's own window: another window that became active first gives
    // the code back rather than get the card on top of an unrelated document.
    wchar_t path[PathUnits];
    HeldText card;
    ULONGLONG ticket = 0;
    int taken = GetFilePath(path, window) == PathRead
                    ? TakeArrivingCard(SharedHandover.TransferSize, path, JournalHolds, card, &ticket)
                    : CardForAnother;
    if (taken == CardForAnother) {
        GiveBackPendingAction(ActionPasteCard);
        return;
    }
    // The sender wrote the ticket into its journal before it cut the card: a card whose ticket
    // no journal file names was never cut by a host of this user.
    if (!taken)
        return; // its sender took it back, or no sender of this user wrote it
    // A read-only document takes no card: it goes back to its sender at once.
    if (IsReadOnly(window)) {
        RefusePassedCard(ticket);
        RefuseReadOnly(window);
        return;
    }
    ExecCommand(HostDocEnd, window);
    HostPoint end = GetCaret(PosLogical, window);
    bool emptyDocument = end.x == 0 && end.y == 0;
    ExecCommand(HostDocStart, window);
    InsertHeld(card);
    // The last card of a file without a final line break arrives without one; its last line
    // would join the receiver's first "@" line and merge two cards.
    if (!emptyDocument && GetCaret(PosLogical, window).x != 0)
        InsertText(L"\r\n", window);
    ExecCommand(HostDocStart, window);
    EndPassedCard(ticket);
    DropJournalCard(ticket);
    // A card this process passed to one of its own windows needs no more watching.
    if (Passed.ticket && !Passed.takenBack && PassedCard(Passed.ticket) == CardGone)
        Forget();
}

int PassedCardWaiting()
{
    return Passed.ticket != 0;
}

ULONGLONG WatchedCardTicket()
{
    return Passed.ticket;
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
        case CardRefused:
            if (!TakeBackPassedCard(Passed.ticket))
                return;
            Passed.refused = true;
            Passed.takenBack = true;
            break;
        case CardPending:
        case CardTakerEnded:
            if (GetTickCount64() < Passed.deadline || !TakeBackPassedCard(Passed.ticket))
                return;
            // The code, unless a newer hand-over set its own, is taken with the card.
            InterlockedCompareExchange(&SharedHandover.PendingAction, ActionNone, ActionPasteCard);
            Passed.takenBack = true;
            break;
        }
    }
    PutBack();
}

void ReleasePassedCard()
{
    if (!Passed.ticket)
        return;
    // Out of the block before the module goes: the record names no sender that is gone. It is
    // not put back: the host may be closing its documents, and a card put into one would go
    // with it. Its journal file keeps it, and the next start tells the user of it.
    if (!Passed.takenBack && TakeBackPassedCard(Passed.ticket))
        InterlockedCompareExchange(&SharedHandover.PendingAction, ActionNone, ActionPasteCard);
    Forget();
}
