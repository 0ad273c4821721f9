#include "links/link_follow.h"

#include <stdio.h>
#include <string.h>

#include "base/plugin_state.h"
#include "cards/card_locator.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"
#include "links/link_lines.h"
#include "memo/settings_store.h"

namespace {

const char NoFileText[] = "【QiroOrvel】ファイルがありません。";
const char NoTargetText[] = "【QiroOrvel】ジャンプ先が見つかりません。";
const char NotAnchorText[] = "【QiroOrvel】アンカー行ではありません。";
const char NoAnchorCardText[] = "【QiroOrvel】アンカーカードが見つかりません。";
const char NoAnchorText[] = "【QiroOrvel】アンカーが見つかりません。";
const char NotPinText[] = "【QiroOrvel】ピン行ではありません。";
const char NoOtherPinText[] = "【QiroOrvel】同一ピンが見つかりません。";

enum IndexLineParts { IndexLineWhole, IndexLineNoPath, IndexLineNoStamp };

// Takes index line `line` apart: the path from the first TAB to the next double quote, read
// whole (a path over 259 bytes is refused, never cut into another file's name), and the first
// stamp behind it on the same line.
int ReadIndexLine(long line, char *path, char *stamp)
{
    POINT start = {0, line};
    SetCaret(PosLogical, start);
    if (!FindOnLine(line, "\\t"))
        return IndexLineNoPath;
    SetCaret(PosLogical, GetSelEnd(PosLogical));
    if (!FindOnLine(line, ".+?\""))
        return IndexLineNoPath;
    ExecCommand(HostSelectCharLeft); // the double quote is no part of the path
    if (!ReadWholeSelection(path, PathBytes))
        return IndexLineNoPath;
    SetCaret(PosLogical, GetSelEnd(PosLogical));
    return ReadStampOnLine(line, stamp) ? IndexLineWhole : IndexLineNoStamp;
}

int StartsWithPathVariable(const char *path)
{
    int n = (int)strlen(PathVariable);
    return (int)strlen(path) >= n &&
           CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path, n, PathVariable, n) == CSTR_EQUAL;
}

// A path still holding the variable could not be expanded (an invalid base folder, or a
// result over 259 bytes); a folder is no file to open.
int NamesExistingFile(const char *path)
{
    if (StartsWithPathVariable(path))
        return 0;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A line of no link kind opens the index file, made empty when missing, with nothing pending.
void OpenIndexFile()
{
    char *indexPath = PluginState.PathBuffer;
    if (!BaseFolderFile(indexPath, IndexFileName, 1))
        return;
    if (GetFileAttributesA(indexPath) == INVALID_FILE_ATTRIBUTES) {
        FILE *created = fopen(indexPath, "ab");
        if (created)
            fclose(created);
    }
    OpenInNewHost(indexPath);
}

// The end of a jump within the document: when it failed, the caret goes back where it was
// and the status says why; the search ends either way. 1 when the jump was made.
int FinishJump(POINT origin, const char *failure)
{
    if (failure) {
        SetCaret(PosLogical, origin);
        ShowStatus(failure);
    }
    ExecCommand(HostEndSearch);
    return failure == NULL;
}

} // namespace

int CmdIndexJump()
{
    ShowStatus("");
    char path[PathBytes] = "";
    char stamp[LineBytes] = "";
    int kind;
    int parts = IndexLineNoPath;
    {
        RedrawOff redraw;
        POINT origin = GetCaret(PosLogical);
        kind = ClassifyLinkLine();
        if (kind == LineAnchorIndex || kind == LinePinIndex || kind == LinePlainIndex)
            parts = ReadIndexLine(origin.y, path, stamp);
        SetCaret(PosLogical, origin);
        ExecCommand(HostEndSearch);
    }

    switch (kind) {
    case LinePin:
        CmdCyclePins();
        return 1;
    case LineAnchor:
    case LineAnchorCard:
        CmdAnchorCard();
        return 1;
    case LineOther:
        OpenIndexFile();
        return 1;
    }

    if (parts != IndexLineNoPath)
        ExpandPathVariable(path);
    if (parts == IndexLineNoPath || !NamesExistingFile(path)) {
        ShowStatus(NoFileText);
        return 0;
    }
    // A line whose quoted field holds no stamp would take the next stamp further down the
    // document and land on another card: nothing is started.
    if (parts == IndexLineNoStamp) {
        ShowStatus(NoTargetText);
        return 1;
    }

    char target[LineBytes];
    if (kind == LinePinIndex)
        BuildPinTarget(target, sizeof target, stamp);
    else
        BuildStampLineTarget(target, sizeof target, stamp);
    int size = PutTextToTransfer(target);
    if (size == 0)
        return 1; // nothing stored: no code, no host
    SharedHandover.TransferSize = size;
    InterlockedExchange(&SharedHandover.JumpKind, kind);
    HandOverTo(path, ActionJump);
    return 1;
}

int CmdAnchorCard()
{
    ShowStatus("");
    RedrawOff redraw;
    POINT origin = GetCaret(PosLogical);
    long line = CaretToLineStart();
    char stamp[LineBytes];
    char target[LineBytes];
    const char *failure = NULL;

    if (MatchesOnLine(line, AnchorLinePattern)) {
        failure = NoAnchorCardText;
        if (ReadQuotedStamp(line, stamp)) {
            BuildStampLineTarget(target, sizeof target, stamp);
            if (Find(FindForwardWrap, target)) {
                CaretToLineStart();
                ExecCommand(HostLineDown); // onto the anchor card's title line
                PositionViewAfterJump();
                failure = NULL;
            }
        }
    } else if (MatchesOnLine(line, AnchorCardTitlePattern)) {
        // The anchor card's stamp is on its stamp line, the line above; a title line with
        // none there has no anchor to go back to.
        failure = NoAnchorText;
        POINT stampLine = {0, line - 1};
        if (line > 0) {
            SetCaret(PosLogical, stampLine);
            if (ReadStampOnLine(line - 1, stamp)) {
                BuildAnchorTarget(target, sizeof target, stamp);
                if (Find(FindForwardWrap, target)) {
                    CaretToLineStart();
                    PositionViewAfterJump();
                    failure = NULL;
                }
            }
        }
    } else {
        failure = NotAnchorText;
    }

    return FinishJump(origin, failure);
}

int CmdCyclePins()
{
    ShowStatus("");
    RedrawOff redraw;
    POINT origin = GetCaret(PosLogical);
    long line = CaretToLineStart();
    char stamp[LineBytes];
    const char *failure = NoOtherPinText;

    if (!MatchesOnLine(line, PinLinePattern)) {
        failure = NotPinText;
    } else if (ReadQuotedStamp(line, stamp)) {
        char target[LineBytes];
        BuildPinTarget(target, sizeof target, stamp);
        // From behind the pin line: the next pin further down, or past the end the first one.
        CaretToLineStart();
        ExecCommand(HostLineEnd);
        if (Find(FindForwardWrap, target) && GetCaret(PosLogical).y != line) {
            CaretToLineStart();
            PositionViewAfterJump();
            failure = NULL;
        }
    }

    return FinishJump(origin, failure);
}

int CompleteJump(HWND)
{
    char pattern[LineBytes];
    if (!ReadTransfer(SharedHandover.TransferSize, pattern, sizeof pattern) || !pattern[0])
        return 0;
    // Only a target of the shapes the sender builds is run, and only with the kind it was
    // sent with: a block another writer has replaced since is no pattern of ours.
    int kind = SharedHandover.JumpKind;
    int pinForm = 0;
    int valid = IsJumpTarget(pattern, &pinForm) &&
                (pinForm ? kind == LinePinIndex : kind == LineAnchorIndex || kind == LinePlainIndex);

    ExecCommand(HostDocStart);
    RedrawOff redraw;
    int found = valid && Find(FindForwardArrival, pattern);
    if (found) {
        CaretToLineStart();
        if (kind != LinePinIndex)
            ExecCommand(HostLineDown); // a card or anchor card is entered at its title line
        PositionViewAfterJump();
    } else {
        ExecCommand(HostDocStart);
        ShowStatus(NoTargetText);
    }
    ExecCommand(HostEndSearch);
    return found;
}
