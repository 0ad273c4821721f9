#include "links/link_register.h"

#include <stdio.h>
#include <string.h>

#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"
#include "links/link_lines.h"
#include "links/title_dialog.h"
#include "memo/settings_store.h"

namespace {

const char NeverSavedText[] = "【QiroOrvel】ファイルが1度も保存されていません。";
const char NoCardText[] = "【QiroOrvel】カードを認識できません。";
const char UnsortedCardHead[] = "@\r\n" UnsortedStamp "\r\n" UnsortedTitle "\r\n";



// The logical line below which a pin or anchor line goes: the caret's line (for a card selected
// whole, the line its selection starts on), except on a card's "@" line or stamp line, where
// the new line would become the card's stamp or title line and break the card's links and its
// place in the card list; there it goes below the title line.
// -1 when that card has no title line.
long MarkPlacementLine()
{
    ViewPlace kept = KeepPlace();
    // The selection is the title dialog's proposal: it is put back as it was, caret included.
    int selected = HasSelection();
    POINT caret = GetCaret(PosView), start = GetSelStart(PosView), end = GetSelEnd(PosView);
    RedrawOff redraw;
    // A card selected whole leaves the caret on the next card's "@" line; the card the user
    // sees selected is the one meant, as for every card command.
    CardSearchOrigin();
    long line = GetCaret(PosLogical).y;
    long count = GetLineCount();
    long below = line;
    if (IsMarkLine(line)) {
        below = line + 2;
        if (below >= count || IsMarkLine(line + 1) || IsMarkLine(below))
            below = -1;
    } else if (IsMarkLine(line - 1)) {
        below = line + 1;
        if (below >= count || IsMarkLine(below))
            below = -1;
    }
    RestorePlace(kept);
    if (selected)
        SetSelection(caret.x == start.x && caret.y == start.y ? end : start, caret);
    SetScroll(kept.scroll);
    return below;
}

// The document's path into a 260-byte buffer; a never-saved document is refused.
int ReadDocumentPath(char *path)
{
    GetFilePath(path);
    if (path[0])
        return 1;
    ShowStatus(NeverSavedText);
    return 0;
}

// Inserts a new line "PREFIX title"stamp"" below logical line `line`; the caret ends at its start.
void InsertMarkLine(long line, const char *prefix, const char *title, const char *stamp)
{
    POINT start = {0, line};
    SetCaret(PosLogical, start);
    ExecCommand(HostLineEnd);
    InsertText("\r\n");
    InsertText(prefix);
    InsertText(title);
    InsertText("\"");
    InsertText(stamp);
    InsertText("\"");
    CaretToLineStart();
}

// The common last step of the three registrations: the index line goes to the block and a
// host is started on index.stk, which files it on arrival. The base folder is checked first,
// once: with an invalid one its box is shown, and nothing is written, pending or started.
int LaunchIndexFiling(const char *prefix, const char *title, const char *documentPath,
                      const char *stamp)
{
    char *indexPath = PluginState.PathBuffer;
    if (!BaseFolderFile(indexPath, IndexFileName, 1))
        return 0;

    char path[PathBytes];
    TextCopy(path, documentPath);
    if (PluginState.SettingsSnapshot.UsePathVariable)
        ContractPathVariable(path);
    char line[IndexLineBytes];
    if (!BuildIndexLine(line, sizeof line, prefix, title, path, stamp))
        return 0;
    int size = PutTextToTransfer(line);
    if (size == 0)
        return 0; // nothing stored: no code, no host
    SharedHandover.TransferSize = size;

    int action = ActionIndexAppend;
    if (GetFileAttributesA(indexPath) == INVALID_FILE_ATTRIBUTES) {
        FILE *created = fopen(indexPath, "ab"); // a failure shows when the host opens it
        if (created)
            fclose(created);
        action = ActionIndexNewFile;
    }
    return HandOverTo(indexPath, action);
}

// 1 when the current document is empty.
int DocumentIsEmpty()
{
    ExecCommand(HostDocEnd);
    POINT end = GetCaret(PosLogical);
    ExecCommand(HostDocStart);
    return end.x == 0 && end.y == 0;
}

// The first steps of a pin or an anchor: the saved document's path, the line the mark line
// goes below (else the "no card" status), the title from the dialog and the new stamp. 0 when
// any of them is missing or the dialog was cancelled.
int AskForMarkLine(const char *caption, char *path, long *below, char *stamp)
{
    if (!ReadDocumentPath(path))
        return 0;
    *below = MarkPlacementLine();
    if (*below < 0) {
        ShowStatus(NoCardText);
        return 0;
    }
    if (TitleDialog(caption) != IDOK)
        return 0;
    MakeTimestamp(stamp);
    return 1;
}

} // namespace

int CmdSetPin()
{
    char path[PathBytes];
    char stamp[LineBytes];
    long below;
    if (!AskForMarkLine(PinTitleCaption, path, &below, stamp))
        return 0;
    {
        RedrawOff redraw;
        InsertMarkLine(below, PinPrefix, PluginState.TitleText, stamp);
    }
    LaunchIndexFiling(PinPrefix, PluginState.TitleText, path, stamp);
    return 1;
}

int CmdSetAnchor()
{
    ViewPlace kept = KeepPlace();
    char path[PathBytes];
    char stamp[LineBytes];
    long below;
    if (!AskForMarkLine(AnchorTitleCaption, path, &below, stamp))
        return 0;

    int inCard;
    {
        RedrawOff redraw;
        inCard = FindCardStart(0);
        RestorePlace(kept);
    }
    if (!inCard) {
        ShowStatus(NoCardText);
        return 0;
    }

    {
        RedrawOff redraw;
        InsertMarkLine(below, AnchorPrefix, PluginState.TitleText, stamp);
        ViewPlace anchorLine = KeepPlace();
        FindNextCardStart(0);
        // At the end of a document without a final line break the "@" would join the last line.
        if (GetCaret(PosLogical).x != 0)
            InsertText("\r\n");
        InsertText("@\r\n");
        InsertText(stamp);
        InsertText("\r\n" AnchorPrefix);
        InsertText(PluginState.TitleText);
        InsertText("\r\n\r\n");
        RestorePlace(anchorLine);
    }
    LaunchIndexFiling(AnchorPrefix, PluginState.TitleText, path, stamp);
    return 1;
}

int CmdRegisterIndex()
{
    ViewPlace kept = KeepPlace();
    char path[PathBytes];
    if (!ReadDocumentPath(path))
        return 0;
    if (TitleDialog(IndexTitleCaption) != IDOK)
        return 0;

    char stamp[LineBytes] = "";
    int inCard;
    {
        RedrawOff redraw;
        inCard = FindCardStart(0);
        if (inCard) {
            long markLine = GetCaret(PosLogical).y;
            ExecCommand(HostLineDown);
            // A card whose "@" is the last line has no stamp line to read.
            if (GetCaret(PosLogical).y != markLine) {
                CaretToLineStart();
                ExecCommand(HostSelectToLineEnd);
                GetSelectedText(stamp, sizeof stamp);
                stamp[sizeof stamp - 1] = '\0';
                KeepFirstLine(stamp, sizeof stamp - 1);
            }
        }
        RestorePlace(kept);
    }
    if (!inCard) {
        ShowStatus(NoCardText);
        return 0;
    }
    LaunchIndexFiling("", PluginState.TitleText, path, stamp);
    return 1;
}

int FileIndexEntry(HWND window, int action)
{
    // Only index.stk's own window files the line: a user who activates another window first
    // must not get an index line in an unrelated document. The code goes back for the index
    // file's window.
    char indexPath[PathBytes];
    char path[PathBytes];
    GetFilePath(path, window);
    if (!BaseFolderFile(indexPath, IndexFileName, 0) || !SameFilePath(path, indexPath)) {
        GiveBackPendingAction(action);
        return 0;
    }
    if (SharedHandover.TransferSize <= 0)
        return 0;

    RedrawOff redraw;
    if (action == ActionIndexNewFile && DocumentIsEmpty()) {
        InsertText(UnsortedCardHead);
        InsertText("\r\n");
    }
    ExecCommand(HostDocStart);
    if (Find(FindForward, UnsortedStampPattern)) {
        SetCaret(PosView, GetSelEnd(PosView));
        ExecCommand(HostLineDown);
        ExecCommand(HostLineEnd);
        InsertText("\r\n");
        POINT entry = GetCaret(PosView);
        InsertTransfer(SharedHandover.TransferSize);
        SetCaret(PosView, entry);
    } else {
        ExecCommand(HostDocStart);
        InsertText(UnsortedCardHead);
        POINT entry = GetCaret(PosView);
        InsertTransfer(SharedHandover.TransferSize);
        InsertText("\r\n");
        SetCaret(PosView, entry);
    }
    ExecCommand(HostEndSearch);
    ExecCommand(HostSave);
    return 1;
}
