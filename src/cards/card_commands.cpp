#include "cards/card_commands.h"

#include <stdio.h>
#include <string.h>

#include "base/text.h"
#include "cards/card_locator.h"
#include "handover/held_text.h"
#include "host/host_editor.h"
#include "memo/settings_store.h"
#include "base/plugin_state.h"

namespace {

// A stream file open for the life of the guard.
class FileGuard {
public:
    FileGuard(const char *path, const char *mode) : file_(fopen(path, mode)) {}
    ~FileGuard() { if (file_) fclose(file_); }
    FileGuard(const FileGuard &) = delete;
    FileGuard &operator=(const FileGuard &) = delete;
    operator FILE *() const { return file_; }
private:
    FILE *file_;
};


POINT LineStart(long line)
{
    POINT position = {0, line};
    return position;
}

// A line of its own must start where a card mark line is inserted: a document whose last
// line has no line break would otherwise join the "@" to that line's text.
void BreakLineIfInside()
{
    if (GetCaret(PosLogical).x != 0)
        InsertText("\r\n");
}

// Reads logical line `line` whole into a LineBytes buffer; 0 when it does not fit.
int ReadWholeLine(long line, char *buffer)
{
    buffer[0] = '\0';
    SetCaret(PosLogical, LineStart(line));
    ExecCommand(HostSelectToLineEnd);
    int size = GetSelectedText(NULL, 0);
    int fits = size <= LineBytes;
    if (fits && size > 0) {
        GetSelectedText(buffer, LineBytes);
        buffer[LineBytes - 1] = '\0';
    }
    SetCaret(PosLogical, LineStart(line));
    return fits;
}

// Empties logical line `line`, keeping its line break; an empty line is left alone, since
// deleting an empty selection would remove the line break and join two lines.
void EmptyLine(long line, const char *text)
{
    SetCaret(PosLogical, LineStart(line));
    if (text[0] == '\0')
        return;
    ExecCommand(HostSelectToLineEnd);
    ExecCommand(HostDelete);
}

enum MoveDestination { MoveToTop, MoveUp, MoveDown };

int MoveCard(MoveDestination destination)
{
    {
        RedrawOff redraw;
        SelectCard(0);
        // The last card of a document without a final line break would run into the "@"
        // line it lands above: give the document its line break and take the card again.
        if (!NothingSelected() && GetSelEnd(PosLogical).x != 0) {
            ExecCommand(HostDocEnd);
            InsertText("\r\n");
            SelectCard(0);
        }
        // The card travels in this process's own memory: the transfer block may hold a card
        // that is being handed to another window.
        HeldText card;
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

int InsertTemplate(HWND window, const char *name)
{
    char *path = PluginState.PathBuffer;
    if (!BaseFolderFile(path, name, 0))
        return 0; // no folder, or a path cut short that would name another file
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    FileGuard file(path, "r");
    if (!file)
        return 0;

    // A line longer than the buffer comes in pieces; a piece that ends on the lead byte of
    // a double-byte character keeps that byte back for the next piece. The stream is read as
    // text, so a line ends in a line feed alone: it goes to the host as "\r\n", since today's
    // host keeps an inserted text's own line breaks and a bare line feed has no place in a
    // document of cards (one byte is kept free for the carriage return).
    char piece[LineBytes + 1];
    size_t carried = 0;
    while (!feof(file)) {
        piece[carried] = '\0';
        if (!fgets(piece + carried, (int)(LineBytes - carried), file))
            break;
        size_t length = strlen(piece);
        char lead = 0;
        if (length > 0 && piece[length - 1] == '\n' && (length < 2 || piece[length - 2] != '\r')) {
            piece[length - 1] = '\r';
            piece[length] = '\n';
            piece[length + 1] = '\0';
        } else if (length > 0 && IsDBCSLeadByte((BYTE)piece[length - 1]) &&
                   TextIsCharStart(piece, length - 1)) {
            lead = piece[length - 1];
            piece[length - 1] = '\0';
        }
        if (piece[0] != '\0')
            InsertText(piece, window);
        carried = 0;
        if (lead) {
            piece[0] = lead;
            carried = 1;
        }
    }
    // A lead byte left at the very end has no partner; it is not inserted.
    return 1;
}

int InsertNewCard()
{
    char stamp[LineBytes];
    MakeTimestamp(stamp);

    BreakLineIfInside();
    InsertText("@");
    InsertText("\r\n");
    InsertText(stamp);
    InsertText("\r\n");
    POINT afterStamp = GetCaret(PosLogical);
    if (!InsertTemplate(PluginState.EditorWindow, TitleTemplateName))
        InsertText("\r\n");
    if (!InsertTemplate(PluginState.EditorWindow, BodyTemplateName))
        InsertText("\r\n");
    // Two empty templates put nothing after the stamp: the card would end there and the
    // title typed next would run into the following card's mark. It gets an empty line.
    POINT afterTemplates = GetCaret(PosLogical);
    if (afterTemplates.x == afterStamp.x && afterTemplates.y == afterStamp.y)
        InsertText("\r\n");
    // A body template without a final line break continues on the following line; when
    // that line is the next card's mark, the new card must end with a line break.
    if (GetCaret(PosLogical).x != 0 && RestOfLineIsMark())
        InsertText("\r\n");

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
    int answer = MessageBoxA(PluginState.EditorWindow, "選択されたカードを削除しますか?", "削除の確認",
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
    char stamp[LineBytes];
    char title[LineBytes];
    if (!ReadWholeLine(mark + 1, stamp) || !ReadWholeLine(mark + 2, title) ||
        strcmp(stamp, "@") == 0 || strcmp(title, "@") == 0) {
        RestorePlace(place);
        return 0;
    }

    EmptyLine(mark + 1, stamp);
    EmptyLine(mark + 2, title);
    InsertText(stamp); // the old stamp into the former title line
    SetCaret(PosLogical, LineStart(mark + 1));
    InsertText(title); // the title into the former stamp line
    SetCaret(PosLogical, LineStart(mark + 1));
    MakeTimestamp(stamp);
    InsertText(stamp);
    InsertText("\r\n");
    SetCaret(PosLogical, LineStart(mark + 1)); // onto the new stamp line
    return 1;
}

void CmdMoveToDone()
{
    char *path = PluginState.PathBuffer;
    path[0] = '\0';
    if (!GetValidBaseDir(path))
        return;

    RedrawOff redraw;
    // A card selected whole names its own card, and the caret's line is then its first line.
    CardSearchOrigin();
    ViewPlace place = KeepPlace();

    FindCardStart(0);
    long mark = GetCaret(PosLogical).y;
    long line = place.caret.y;
    if (line == mark || line == mark + 1) {
        RestorePlace(place);
        return;
    }
    RestorePlace(place);
    if (!FindNextCardStart(0)) {
        RestorePlace(place);
        return;
    }
    long nextMark = GetCaret(PosLogical).y;
    if (nextMark <= line) { // no mark line of the next card below the caret's line
        RestorePlace(place);
        return;
    }

    // The caret's logical line with its line break, also when soft wrap splits it in rows.
    SetSelection(LogicalToView(LineStart(line)), LogicalToView(LineStart(line + 1)));
    HeldText moved; // in this process's own memory, leaving the transfer block alone
    if (!HoldSelection(moved, 1)) {
        RestorePlace(place);
        return;
    }

    // The cut took the whole line, so no trace is left and the next card's mark line, one
    // line up now, stays a line of its own. Go there directly: from column 0 of that mark
    // (the moved line stood just above it) a search for the next card would skip it.
    long target = nextMark - 1;
    SetCaret(PosLogical, LineStart(target));
    FindNextCardStart(0);
    POINT limit = GetCaret(PosLogical); // the card after it, or the document end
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
}
