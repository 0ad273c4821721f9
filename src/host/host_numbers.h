// The host editor's interface: the numbers of its messages, information queries, commands,
// find flags, events and the plug-in queries it asks, and the records that cross between
// them. The only place these numbers are written. docs/host-interface.md lists each with its
// parameters at both bitnesses, what the plug-in does with it and what the stand-in answers;
// tests/host/numbers_table_check.sh fails when the two name a different set or value.
#pragma once
#include <windows.h>

// A position or a size as the host reads and writes it: two LONG_PTR, so 16 bytes in a 64-bit
// host. Windows' POINT never crosses to the host.
struct HostPoint {
    LONG_PTR x;
    LONG_PTR y;
};
struct HostSize {
    LONG_PTR cx;
    LONG_PTR cy;
};

enum HostMessage {
    MsgGetSelectedText = 2051,
    MsgGetLineCount = 2052,
    MsgGetCaret = 2054,
    MsgGetPageSize = 2056,
    MsgGetScroll = 2057,
    MsgLogicalToView = 2062,
    MsgSetCaret = 2066,
    MsgSetScroll = 2067,
    MsgExecCommand = 2070,
    MsgIsModified = 2071,
    MsgGetSelStart = 2074,
    MsgGetSelEnd = 2075,
    MsgGetConfigName = 2077,
    MsgInsertText = 2080,
    MsgSetSelection = 2081,
    MsgFind = 2082,
    MsgShowStatus = 2085,
    MsgSetRedraw = 2092,
    MsgGetSelectionType = 2093,
    MsgGetSelectedTextW = 2094,
    MsgGetLineW = 2095,
    MsgInsertTextW = 2100,
    MsgFindW = 2101,
    MsgShowStatusW = 2104,
    MsgInfo = 2106, // LOWORD(wParam) one of HostInfo; the answer per item
};

// Items of MsgInfo.
enum HostInfo {
    InfoFileName = 278,  // the ANSI file name into 260 bytes
    InfoFileNameW = 280, // the UTF-16 file name into MAX_PATH units
    InfoReadOnly = 296,  // nonzero when the document is read-only
    InfoIndexToDoc = 302,   // lParam a document's index: its handle (0 from a host without tabs)
    InfoDocToIndex = 303,   // lParam a document's handle: its index, -1 for no document of the frame
    InfoActiveIndex = 306,  // the index of the document the view shows
};

// wParam of GetLineW: cch the buffer's size in WCHARs (0 asks the size, NUL included), yLine
// the line asked for, a logical line with LineInfoLogical in flags, else a view row. The high
// word of flags may name another document; 0 is the current one, and hDoc is then not read.
struct HostLineInfo {
    UINT_PTR cch;
    UINT flags;
    UINT_PTR yLine;
    BYTE byteCrLf;
    void *hDoc;
};
enum { LineInfoLogical = 0x1 };

// Coordinate kinds of positions. Kind 1 counts x in ANSI bytes on today's host (a double-byte
// character counts 2) and in characters on others: an x of kind 1 is only compared with 0 or
// given back to the host as kind 1, never mixed with a length or a column of kind 0.
// GetLineCount takes the kind too: PosLogical counts logical lines, PosView view rows.
enum HostPositionKind {
    PosView = 0,
    PosLogical = 1,
    PosSaved = 2, // only to save and restore
};

// Host command numbers for ExecCommand.
enum HostCommand {
    HostSave = 4099,
    HostCut = 4126, // the host's Cut: selection (or the current line) to the clipboard; not used
    HostDelete = 4135,
    HostSelectAll = 4136,
    HostCharRight = 4156,
    HostCharLeft = 4157,
    HostRowUp = 4160,   // one view row up
    HostRowDown = 4161, // one view row down
    HostLineStart = 4165,
    HostLineEnd = 4167,
    HostDocStart = 4168,
    HostDocEnd = 4169,
    HostSelectCharRight = 4172,
    HostSelectCharLeft = 4173,
    HostSelectToLineEnd = 4183,
    HostEndSearch = 4206,
    HostLineDown = 4268, // one logical line down (today's host: to the start of that line)
    HostLineUp = 4269,   // one logical line up (today's host: to the start of that line)
};

// Find flags: bit 0x1 forward, 0x2 match case, 0x20 no prompt, 0x80 wrap round the document
// end, 0x100 regular expression. Find (host_editor.h) adds 0x2 to every search.
enum HostFindFlags {
    FindBackward = 288,
    FindForward = 289,
    FindForwardArrival = 291,
    FindForwardWrap = 417,
};

enum {
    FindFlagForward = 0x1,
    FindFlagMatchCase = 0x2, // without it today's host ignores case
    FindFlagNoPrompt = 0x20, // no box when nothing is found
    FindFlagWrap = 0x80,
    FindFlagRegex = 0x100,
};
static_assert(FindBackward == (FindFlagRegex | FindFlagNoPrompt), "a backward regex search");
static_assert(FindForward == (FindBackward | FindFlagForward), "a forward regex search");
static_assert(FindForwardArrival == (FindForward | FindFlagMatchCase), "forward, case matters");
static_assert(FindForwardWrap == (FindForward | FindFlagWrap), "forward, round the end");

// wParam of InsertText: 1 always inserts (0 would overwrite in the user's overwrite mode);
// KeepDestReturnType gives the inserted line breaks the document's own form.
enum { InsertAlways = 1, KeepDestReturnType = 0x10 };

// The low four bits of GetSelectionType: 0 none, else the kind of selection; higher bits say
// how it was made (0x10 with the keyboard).
enum { SelectionKindMask = 0x0F };

// The size of the configuration-name buffer.
enum { HostConfigNameBytes = 260 };

// OnEvents bits. One call may carry several; every other bit is ignored.
enum HostEventBits {
    EventConfigChanged = 0x100,       // the document's configuration changed
    EventTextChanged = 0x40,          // after a change (today's host: the modified state flipped)
    EventCreated = 0x400,             // a window was created (today's host: the plug-in loaded)
    EventClosed = 0x800,              // a window closes (today's host: it ends, window NULL)
    EventActivated = 0x2000,          // a window became the current one (got the focus)
    EventOpenedNewFrame = 0x8000,     // a document opened
    EventActiveDocumentChanged = 0x40000, // another document (a tab) became the active one
};

// The host's other OnEvents bits, none of which the plug-in acts on.
enum HostIgnoredEventBits {
    EventSelectionChanged = 0x10,
    EventCaretMoved = 0x20,
    EventScrolled = 0x80,
    EventEdited = 0x200,          // the text changed (today's host: after every change)
    EventFocusLost = 0x1000,
    EventCharTyped = 0x4000,
    EventFrameCreated = 0x10000,  // also when tabs are switched on or off
    EventFrameClosing = 0x20000,
    EventDocumentClosing = 0x100000, // one document closes while others stay
    EventIdle = 0x200000,
};

// The queries of PlugInProc.
enum PlugInQuery {
    QueryHasProperties = 2304,
    QueryShowProperties = 2305,
    QueryName = 2306,
    QueryNameW = 2307,
    QueryVersion = 2308,
    QueryVersionW = 2309,
    QueryUninstallable = 2310,
    QueryUninstall = 2311,
    QueryBitmapId = 2312,
    QueryMaskColour = 2313,
    QueryInfo = 2314,
    QueryPreTranslate = 2315,        // answered 0: the shortcuts have a hook of their own
    QueryUsesDroppedFiles = 2316,    // answered 0: dropped files stay the host's
    QueryMenuTextW = 2317,
    QueryStatusMessageW = 2318,
    QueryDisableAutoComplete = 2319, // answered 0: the host's auto-complete stays on
};

// wParam of QueryInfo: what the host asks about the plug-in.
enum PlugInInfo {
    InfoOpenInSameGroup = 1,   // a file may be opened in the same window group meanwhile
    InfoNewestHost = 2,        // answered 0: no newest host version asked
    InfoOldestHost = 3,        // answered 0: no oldest host version asked
    InfoProfessional = 4,      // runs in the Professional edition
    InfoStandardEdition = 5,   // answered 0: the Standard edition is not claimed
    InfoMultipleInstances = 6, // several windows and processes may use it at once
    InfoUsesCustomBar = 7,     // answered 0: no custom bar
};

// wParam bits of QueryBitmapId and QueryMaskColour.
enum {
    WantLargeBitmap = 0x1,  // 24 x 24 wanted
    WantManyColours = 0x10, // 256 colours wanted
};
