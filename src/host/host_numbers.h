// The host editor's message interface: message numbers, host command numbers and find flags.
// The only place these numbers are written; hostsim answers the same numbers.
#pragma once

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
    MsgGetFilePath = 2106,
};

// Coordinate kinds of positions.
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
    HostLineDown = 4268, // one logical line down
    HostLineUp = 4269,   // one logical line up
};

// Find flags: bit 0x1 forward, 0x80 wrap round the document end, 0x100 regular expression.
enum HostFindFlags {
    FindBackward = 288,
    FindForward = 289,
    FindForwardArrival = 291,
    FindForwardWrap = 417,
};

enum {
    FindFlagForward = 0x1,
    FindFlagWrap = 0x80,
    FindFlagRegex = 0x100,
};

// wParam of GetFilePath, and the size of the configuration-name and path buffers.
enum { HostFilePathQuery = 278, HostPathBytes = 260 };

// OnEvents bits.
enum HostEventBits {
    EventConfigChanged = 0x100,  // the document's configuration changed
    EventTextChanged = 0x40,     // after a change of the text
    EventCreated = 0x400,        // a window was created
    EventClosed = 0x800,         // a window closes
    EventActivated = 0x2000,     // a window became the current one
    EventOpenedNewFrame = 0x8000 // a document opened in a new frame
};
