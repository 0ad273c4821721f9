#include "links/link_register.h"


#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/held_text.h"
#include "host/host_editor.h"
#include "links/link_lines.h"
#include "links/title_dialog.h"
#include "memo/memo_files.h"
#include "settings/base_folder.h"

namespace {

const wchar_t NeverSavedText[] = L"【QiroOrvel】ファイルが1度も保存されていません。";
const wchar_t NoCardText[] = L"【QiroOrvel】カードを認識できません。";
const wchar_t BadStampText[] = L"【QiroOrvel】タイムスタンプが正しくありません。";
const wchar_t UnsortedCardHead[] = L"@\r\n" UnsortedStamp L"\r\n" UnsortedTitle L"\r\n";
const wchar_t UnsortedTitleLinePattern[] = L"^" UnsortedTitle;



// The logical line below which a pin or anchor line goes: the caret's line (for a card selected
// whole, the line its selection starts on), except on a card's "@" line or stamp line, where
// the new line would become the card's stamp or title line and break the card's links and its
// place in the card list; there it goes below the title line.
// -1 when that card has no title line.
long MarkPlacementLine()
{
    ViewSelection kept = KeepSelection();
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
    RestoreSelection(kept);
    return below;
}

// The document's path into a PathUnits buffer; a never-saved document is refused, and so is
// a name too long to read whole.
int ReadDocumentPath(wchar_t *path)
{
    int read = GetFilePathOrRefuse(path);
    if (read == PathNeverSaved)
        ShowStatus(NeverSavedText);
    return read == PathRead;
}

// Inserts a new line "PREFIX title"stamp"" below logical line `line`; the caret ends at its start.
void InsertMarkLine(long line, const wchar_t *prefix, const wchar_t *title, const wchar_t *stamp)
{
    HostPoint start = {0, line};
    SetCaret(PosLogical, start);
    ExecCommand(HostLineEnd);
    InsertText(L"\r\n");
    InsertText(prefix);
    InsertText(title);
    InsertText(L"\"");
    InsertText(stamp);
    InsertText(L"\"");
    CaretToLineStart();
}

// The common last step of the three registrations: the index line goes to the block and a
// host is started on index.stk, which files it on arrival. The base folder is checked first,
// once: with an invalid one its box is shown, and nothing is written, pending or started.
int LaunchIndexFiling(const wchar_t *prefix, const wchar_t *title, const wchar_t *documentPath,
                      const wchar_t *stamp)
{
    wchar_t *indexPath = PluginState.PathBuffer;
    if (!BaseFolderFile(indexPath, IndexFileName, 1))
        return 0;

    wchar_t path[PathUnits];
    TextCopy(path, documentPath);
    if (PluginState.SettingsSnapshot.UsePathVariable)
        ContractToStoredBaseFolder(path);
    wchar_t line[IndexLineBytes];
    if (!BuildIndexLine(line, IndexLineBytes, prefix, title, path, stamp))
        return 0;
    int size = PutTextToTransfer(line, indexPath);
    if (size == 0)
        return 0; // nothing stored: no code, no host
    SharedHandover.TransferSize = size;

    int action = ActionIndexAppend;
    if (GetFileAttributesW(indexPath) == INVALID_FILE_ATTRIBUTES) {
        CreateFileIfMissing(indexPath); // a failure shows when the host opens it
        action = ActionIndexNewFile;
    }
    return HandOverTo(indexPath, action);
}

// 1 when the current document is empty.
int DocumentIsEmpty()
{
    ExecCommand(HostDocEnd);
    HostPoint end = GetCaret(PosLogical);
    ExecCommand(HostDocStart);
    return end.x == 0 && end.y == 0;
}

// The first steps of a pin or an anchor: the saved document's path, the line the mark line
// goes below (else the "no card" status), the title from the dialog and the new stamp. 0 when
// any of them is missing or the dialog was cancelled.
int AskForMarkLine(const wchar_t *caption, wchar_t *path, long *below, wchar_t *stamp)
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
    ShowStatus(L""); // a refusal of this registration writes its own text
    wchar_t path[PathUnits];
    wchar_t stamp[LineUnits];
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
    ShowStatus(L""); // a refusal of this registration writes its own text
    ViewPlace kept = KeepPlace();
    wchar_t path[PathUnits];
    wchar_t stamp[LineUnits];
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
            InsertText(L"\r\n");
        InsertText(L"@\r\n");
        InsertText(stamp);
        InsertText(L"\r\n" AnchorPrefix);
        InsertText(PluginState.TitleText);
        InsertText(L"\r\n\r\n");
        RestorePlace(anchorLine);
    }
    LaunchIndexFiling(AnchorPrefix, PluginState.TitleText, path, stamp);
    return 1;
}

int CmdRegisterIndex()
{
    ShowStatus(L""); // a refusal of this registration writes its own text
    wchar_t path[PathUnits];
    if (!ReadDocumentPath(path))
        return 0;

    // The card's stamp line is read before the dialog: a line of any other shape than a stamp
    // would be filed as an entry that following can never find, so it is refused at once.
    wchar_t stamp[LineUnits] = L"";
    int inCard;
    {
        ViewSelection kept = KeepSelection();
        RedrawOff redraw;
        inCard = FindCardStart(0);
        if (inCard) {
            long markLine = GetCaret(PosLogical).y;
            ExecCommand(HostLineDown);
            // A card whose "@" is the last line has no stamp line to read.
            if (GetCaret(PosLogical).y != markLine) {
                CaretToLineStart();
                ExecCommand(HostSelectToLineEnd);
                ReadWholeSelection(stamp, LineUnits);
            }
        }
        RestoreSelection(kept);
    }
    if (inCard && !IsStampShape(stamp, TextLength(stamp))) {
        ShowStatus(BadStampText);
        return 0;
    }
    if (TitleDialog(IndexTitleCaption) != IDOK)
        return 0;
    if (!inCard) {
        ShowStatus(NoCardText);
        return 0;
    }
    LaunchIndexFiling(L"", PluginState.TitleText, path, stamp);
    return 1;
}

int FileIndexEntry(HWND window, int action)
{
    // Only index.stk's own window files the line: a user who activates another window first
    // must not get an index line in an unrelated document. The code goes back for the index
    // file's window.
    wchar_t indexPath[PathUnits];
    wchar_t path[PathUnits];
    HeldText entryText; // read once, checked for this file, and inserted as it was checked
    if (GetFilePath(path, window) != PathRead || !BaseFolderFile(indexPath, IndexFileName, 0) ||
        !SameFile(path, indexPath) || !HoldTransfer(SharedHandover.TransferSize, path, entryText)) {
        GiveBackPendingAction(action);
        return 0;
    }
    if (SharedHandover.TransferSize <= 0 || RefuseReadOnly(window))
        return 0;

    RedrawOff redraw;
    if (action == ActionIndexNewFile && DocumentIsEmpty()) {
        InsertText(UnsortedCardHead);
        InsertText(L"\r\n");
    }
    ExecCommand(HostDocStart);
    if (Find(FindForward, UnsortedStampPattern)) {
        // The entry goes below the unsorted card's title line. A card that lost that line gets
        // it back first: else the line below the stamp, maybe the next card's "@", would be
        // taken for it and the entry would split that card.
        HostPoint stampLine = {0, GetCaret(PosLogical).y};
        HostPoint titleLine = {0, stampLine.y + 1};
        int titled = titleLine.y < GetLineCount() && MatchesOnLine(titleLine.y, UnsortedTitleLinePattern);
        SetCaret(PosLogical, titled ? titleLine : stampLine);
        ExecCommand(HostLineEnd);
        if (!titled)
            InsertText(L"\r\n" UnsortedTitle);
        InsertText(L"\r\n");
        HostPoint entry = GetCaret(PosView);
        InsertHeld(entryText);
        SetCaret(PosView, entry);
    } else {
        ExecCommand(HostDocStart);
        InsertText(UnsortedCardHead);
        HostPoint entry = GetCaret(PosView);
        InsertHeld(entryText);
        InsertText(L"\r\n");
        SetCaret(PosView, entry);
    }
    ExecCommand(HostEndSearch);
    ExecCommand(HostSave);
    return 1;
}
