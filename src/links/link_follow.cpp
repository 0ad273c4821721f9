#include "links/link_follow.h"


#include "base/caption.h"
#include "base/decimal_text.h"
#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "host/held_text.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"
#include "links/link_lines.h"
#include "memo/memo_files.h"
#include "settings/base_folder.h"
#include "settings/path_variable.h"

namespace {

const wchar_t NoFileText[] = L"【QiroOrvel】ファイルがありません。";
const wchar_t NoTargetText[] = L"【QiroOrvel】ジャンプ先が見つかりません。";
const wchar_t NotAnchorText[] = L"【QiroOrvel】アンカー行ではありません。";
const wchar_t NoAnchorCardText[] = L"【QiroOrvel】アンカーカードが見つかりません。";
const wchar_t NoAnchorText[] = L"【QiroOrvel】アンカーが見つかりません。";
const wchar_t NotPinText[] = L"【QiroOrvel】ピン行ではありません。";
const wchar_t NoOtherPinText[] = L"【QiroOrvel】同一ピンが見つかりません。";
const wchar_t DeviceText[] = L"【QiroOrvel】このパスは開けません。";
const wchar_t NetworkText[] = L"このリンクはネットワーク上のファイルを指しています。開きますか？";

enum IndexLineParts { IndexLineWhole, IndexLineNoPath, IndexLineNoStamp };

// Takes index line `line` apart (SplitIndexLine): the path read whole (a path over the
// system's limit is refused, never cut into another file's name) and the first stamp behind it.
int ReadIndexLine(long line, wchar_t *path, wchar_t *stamp)
{
    HeldText text;
    IndexLineFields parts;
    if (!ReadLinkLine(line, text) || !SplitIndexLine(text.Text(), text.Length(), &parts))
        return IndexLineNoPath;
    // A NUL character would end the path early: another file's name.
    const wchar_t *start = text.Text() + parts.path;
    if (parts.pathUnits + 1 > PathUnits || TextLength(start, parts.pathUnits) != parts.pathUnits)
        return IndexLineNoPath;
    TextCopyN(path, PathUnits, start, parts.pathUnits);
    if (!parts.hasStamp)
        return IndexLineNoStamp;
    TextCopyN(stamp, LineUnits, text.Text() + parts.stamp, StampLength);
    return IndexLineWhole;
}

int StartsWithPathVariable(const wchar_t *path)
{
    return PathHasPrefix(path, PathVariable, TextLength(PathVariable));
}

// A path still holding the variable could not be expanded (an invalid base folder, or a
// result past the system's limit); a folder is no file to open.
int NamesExistingFile(const wchar_t *path)
{
    if (StartsWithPathVariable(path))
        return 0;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// 1 when the target may be touched at all, decided before anything asks about it: a share
// is connected to with the user's credentials, so only after the user says yes; a device
// (a port, a pipe, a console) is never opened from a link.
int MayReachTarget(const wchar_t *path)
{
    switch (PathReachOnSystem(path)) {
    case PathDevice:
        ShowStatus(DeviceText);
        return 0;
    case PathNetwork:
        return MessageBoxW(PluginState.EditorWindow, NetworkText, PluginCaption,
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    default:
        return 1;
    }
}

// A line of no link kind opens the index file, made empty when missing, with nothing pending.
void OpenIndexFile()
{
    wchar_t *indexPath = PluginState.PathBuffer;
    if (!BaseFolderFile(indexPath, IndexFileName, 1))
        return;
    CreateFileIfMissing(indexPath);
    OpenInNewHost(indexPath);
}

// The end of a jump within the document: when it failed, the caret goes back where it was
// and the status says why; the search ends either way. 1 when the jump was made.
int FinishJump(HostPoint origin, const wchar_t *failure)
{
    if (failure) {
        SetCaret(PosLogical, origin);
        ShowStatus(failure);
    }
    ExecCommand(HostEndSearch);
    return failure == NULL;
}

// The sender's side of every jump into another file: the target into the block, its kind,
// then the code and the host. 1 when a host was started.
int HandOverJump(const wchar_t *path, const wchar_t *target, int kind)
{
    int size = PutTextToTransfer(target, path);
    if (size == 0)
        return 0; // nothing stored: no code, no host
    SharedHandover.TransferSize = size;
    InterlockedExchange(&SharedHandover.JumpKind, kind);
    return HandOverTo(path, ActionJump);
}

// The line a JumpToLine block names: decimal digits only, at most JumpLineDigits of them.
// 0 for anything else (another writer's text is no line of ours).
int ParseJumpLine(const wchar_t *text, unsigned long long *line)
{
    unsigned long long value = 0;
    size_t digits = 0;
    for (; text[digits]; ++digits) {
        if (digits >= JumpLineDigits || text[digits] < L'0' || text[digits] > L'9')
            return 0;
        value = value * 10 + (unsigned)(text[digits] - L'0');
    }
    *line = value;
    return digits > 0;
}

// The arrival of a JumpToLine: the caret to the start of that logical line; a line past the
// document's end (the file changed since the shelf was read) leaves it at the start.
int CompleteLineJump(const wchar_t *text)
{
    unsigned long long line = 0;
    int valid = ParseJumpLine(text, &line);
    RedrawOff redraw;
    ExecCommand(HostDocStart);
    int found = valid && line < (unsigned long long)GetLineCount();
    if (found) {
        HostPoint start = {0, (LONG)line};
        SetCaret(PosLogical, start);
        PositionViewAfterJump();
    } else {
        ShowStatus(NoTargetText);
    }
    ExecCommand(HostEndSearch);
    return found;
}

} // namespace

int CmdIndexJump()
{
    ShowStatus(L"");
    wchar_t path[PathUnits] = L"";
    wchar_t stamp[LineUnits] = L"";
    int kind;
    int parts = IndexLineNoPath;
    {
        RedrawOff redraw;
        HostPoint origin = GetCaret(PosLogical);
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

    if (parts != IndexLineNoPath) {
        ExpandStoredBaseFolder(path);
        // A relative path is the notebook's own folder's, as the shelf reads it; not the
        // current folder, which the editor's dialogs move.
        wchar_t owner[PathUnits], full[PathUnits];
        if (!StartsWithPathVariable(path) && !IsFullPath(path))
            TextCopy(path, PathUnits,
                     GetFilePath(owner) == PathRead && FullPathBeside(path, owner, full) ? full : L"");
        if (!MayReachTarget(path))
            return 0;
    }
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

    wchar_t target[LineUnits];
    if (kind == LinePinIndex)
        BuildPinTarget(target, LineUnits, stamp);
    else
        BuildStampLineTarget(target, LineUnits, stamp);
    HandOverJump(path, target, kind);
    return 1;
}

int HandOverStampJump(const wchar_t *path, const wchar_t *stamp)
{
    wchar_t target[LineUnits];
    BuildStampLineTarget(target, LineUnits, stamp);
    return HandOverJump(path, target, LinePlainIndex);
}

int HandOverLineJump(const wchar_t *path, unsigned long line)
{
    static_assert(sizeof line == 4, "a line number has at most JumpLineDigits digits");
    wchar_t digits[DecimalUnits + 1];
    digits[WriteDecimal(digits, (long long)line)] = 0;
    return HandOverJump(path, digits, JumpToLine);
}

int CmdAnchorCard()
{
    ShowStatus(L"");
    RedrawOff redraw;
    HostPoint origin = GetCaret(PosLogical);
    long line = CaretToLineStart();
    wchar_t stamp[LineUnits];
    wchar_t target[LineUnits];
    const wchar_t *failure = NULL;

    if (LinkLineHasShape(line, LineAnchor)) {
        failure = NoAnchorCardText;
        if (ReadQuotedStamp(line, stamp)) {
            BuildStampLineTarget(target, LineUnits, stamp);
            if (Find(FindForwardWrap, target)) {
                CaretToLineStart();
                ExecCommand(HostLineDown); // onto the anchor card's title line
                PositionViewAfterJump();
                failure = NULL;
            }
        }
    } else if (LinkLineHasShape(line, LineAnchorCard)) {
        // The anchor card's stamp is on its stamp line, the line above; a title line with
        // none there has no anchor to go back to.
        failure = NoAnchorText;
        HostPoint stampLine = {0, line - 1};
        if (line > 0) {
            SetCaret(PosLogical, stampLine);
            if (ReadStampOnLine(line - 1, stamp)) {
                BuildAnchorTarget(target, LineUnits, stamp);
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
    ShowStatus(L"");
    RedrawOff redraw;
    HostPoint origin = GetCaret(PosLogical);
    long line = CaretToLineStart();
    wchar_t stamp[LineUnits];
    const wchar_t *failure = NoOtherPinText;

    if (!LinkLineHasShape(line, LinePin)) {
        failure = NotPinText;
    } else if (ReadQuotedStamp(line, stamp)) {
        wchar_t target[LineUnits];
        BuildPinTarget(target, LineUnits, stamp);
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

int CompleteJump(HWND window)
{
    // Meant for the target file's own window: another window that became active first keeps
    // its caret and gives the code back.
    wchar_t path[PathUnits];
    // The text is read once, checked for this file, and that copy is the pattern.
    HeldText handed;
    if (GetFilePath(path, window) != PathRead || !HoldTransfer(SharedHandover.TransferSize, path, handed)) {
        GiveBackPendingAction(ActionJump);
        return 0;
    }
    wchar_t pattern[LineUnits];
    TextCopy(pattern, LineUnits, handed.Text());
    if (!pattern[0])
        return 0;
    // Only a target of the shapes the sender builds is run, and only with the kind it was
    // sent with: a block another writer has replaced since is no pattern of ours.
    int kind = SharedHandover.JumpKind;
    if (kind == JumpToLine)
        return CompleteLineJump(pattern);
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
