// The host editor's plug-in interface as its SDK defines it, written down for the stand-in
// from ../shared/notes/real-host.md: message, information, query, event and command numbers,
// and the records that cross the boundary, each with the SDK's types at both bitnesses. The
// stand-in answers what these say; it never shares the plug-in's own header, so a belief of
// the plug-in's about the host cannot become the stand-in's too.
#pragma once
#include <windows.h>

namespace hostsim {

// Editor messages (EE_FIRST = WM_USER + 0x400 = 2048), sent to the view.
enum EditorMessage : UINT {
    EeGetSelText = 2051,      // ANSI selection; wParam bytes (0 asks), lParam buffer
    EeGetLines = 2052,        // LOWORD(wParam) the kind (0 view rows, 1 logical lines), HIWORD a document index + 1
    EeGetCaretPos = 2054,     // wParam kind, lParam -> PointPtr
    EeGetPageSize = 2056,     // lParam -> SizePtr
    EeGetScrollPos = 2057,    // lParam -> PointPtr
    EeLogicalToView = 2062,   // wParam -> PointPtr (logical), lParam -> PointPtr (view)
    EeSetCaretPos = 2066,     // wParam kind, lParam -> PointPtr
    EeSetScrollPos = 2067,    // lParam -> PointPtr
    EeExecCommand = 2070,     // wParam a command id
    EeGetModified = 2071,
    EeGetSelStart = 2074,     // wParam kind, lParam -> PointPtr
    EeGetSelEnd = 2075,
    EeGetConfig = 2077,       // lParam an ANSI buffer of 260 bytes
    EeInsertString = 2080,    // wParam insert type, lParam ANSI text
    EeSetSelView = 2081,      // wParam -> PointPtr start, lParam -> PointPtr end, both view
    EeFind = 2082,            // wParam find flags, lParam ANSI pattern
    EeSetStatus = 2085,       // lParam ANSI text
    EeRedraw = 2092,          // wParam 0 off, 1 on
    EeGetSelType = 2093,
    EeGetSelTextW = 2094,     // wParam units (0 asks), lParam WCHAR buffer
    EeGetLineW = 2095,        // wParam -> LineInfo, lParam WCHAR buffer
    EeInsertStringW = 2100,
    EeFindW = 2101,
    EeSetStatusW = 2104,
    EeInfo = 2106,            // LOWORD(wParam) an information number below, HIWORD a document index + 1
};

// Information numbers of EeInfo.
enum EditorInfo : UINT {
    EiGetFileNameA = 278,  // lParam an ANSI buffer of MAX_PATH bytes
    EiGetFileNameW = 280,  // lParam a WCHAR buffer of MAX_PATH units
    EiGetReadOnly = 296,   // nonzero when the document is read-only
    EiGetDocCount = 301,   // the documents of the frame
    EiIndexToDoc = 302,    // lParam an index: that document's handle
    EiDocToIndex = 303,    // lParam a handle: its index, -1 when none
    EiGetActiveIndex = 306,
};

// PlugInProc queries (EP_FIRST = WM_USER + 0x500 = 2304).
enum PluginQuery : UINT {
    EpQueryProperties = 2304,
    EpSetProperties = 2305,
    EpGetNameA = 2306,     // wParam bytes, lParam buffer (0 asks the size)
    EpGetNameW = 2307,     // wParam WCHARs, lParam buffer (0 asks the size)
    EpGetVersionA = 2308,
    EpGetVersionW = 2309,
    EpQueryUninstall = 2310,
    EpSetUninstall = 2311,
    EpGetBitmap = 2312,
    EpGetMaskColor = 2313,
    EpGetInfo = 2314,      // wParam a flag below; answers its value
    EpPreTranslateMessage = 2315,
    EpUseDroppedFiles = 2316,
    EpGetMenuText = 2317,  // wParam WCHARs, lParam buffer
    EpGetStatusMessage = 2318,
    EpDisableAutoComplete = 2319,
};

// The flags of EpGetInfo, 1 to 7 (2, 3, 5 and 7 answered as the plug-in likes).
enum PluginInfoFlag : WPARAM {
    InfoOpenInSameGroup = 1,
    InfoNewestHostVersion = 2,
    InfoOldestHostVersion = 3,
    InfoProfessional = 4,
    InfoStandard = 5,
    InfoMultipleInstances = 6,
    InfoCustomBar = 7,
};

// OnEvents bits (one call may carry several).
enum EventBit : UINT {
    EvSelChanged = 0x10,
    EvCaretMoved = 0x20,
    EvModified = 0x40,       // the modified state flipped (classic: after every change)
    EvScroll = 0x80,
    EvConfigChanged = 0x100,
    EvChanged = 0x200,       // the text changed
    EvCreate = 0x400,        // the plug-in was loaded (classic: a window was made)
    EvClose = 0x800,         // the host closes (classic: a window), window NULL
    EvKillFocus = 0x1000,
    EvSetFocus = 0x2000,
    EvChar = 0x4000,
    EvFileOpened = 0x8000,
    EvCreateFrame = 0x10000,
    EvCloseFrame = 0x20000,
    EvDocSelChanged = 0x40000, // the active document changed
    EvDocClose = 0x100000,     // one document is about to close
    EvIdle = 0x200000,
};

// Command ids of EeExecCommand.
enum CommandId : WPARAM {
    IdFileSave = 4099,
    IdEditCut = 4126,
    IdEditDelete = 4135,
    IdEditSelectAll = 4136,
    IdCharRight = 4156,
    IdCharLeft = 4157,
    IdRowUp = 4160,
    IdRowDown = 4161,
    IdLineStart = 4165,
    IdLineEnd = 4167,
    IdDocStart = 4168,
    IdDocEnd = 4169,
    IdSelectCharRight = 4172,
    IdSelectCharLeft = 4173,
    IdSelectToLineEnd = 4183,
    IdEndSearch = 4206,
    IdNextLogicalLine = 4268, // the start of the next logical line (classic: keeps the column)
    IdPrevLogicalLine = 4269,
};

// Find flags.
enum FindFlag : WPARAM {
    SearchForward = 0x1,
    SearchMatchCase = 0x2,
    SearchEscapeSequences = 0x4,
    SearchInSelection = 0x8,
    SearchNoPrompt = 0x20,
    SearchWholeWord = 0x40,
    SearchWrap = 0x80,
    SearchRegex = 0x100,
};

// Coordinate kinds. Kind 1 is a logical line with x in ANSI bytes and kind 2 one with x in
// UTF-16 units in today's host; the classic profile counts kind 1 in units and uses kind 2 as
// an offset from the document start.
enum CoordinateKind : WPARAM {
    CoordView = 0,
    CoordLogical = 1,
    CoordLogicalWide = 2,
};

// Insert types of EeInsertString(W): the low bits the mode, plus KeepDestReturnType to give
// the inserted line breaks the document's own form.
enum InsertType : WPARAM {
    InsertByInsertKey = 0,
    InsertAlwaysInsert = 1,
    InsertOverwrite = 2,
    InsertModeMask = 0x0F,
    KeepDestReturnType = 0x10,
};

// The low four bits of EeGetSelType; 0x10 added for a keyboard selection.
enum SelectionTypeBits : LRESULT {
    SelTypeNone = 0,
    SelTypeChar = 1,
    SelTypeKeyboard = 0x10,
};

// A document's handle (EiIndexToDoc, LineInfo::hDoc).
typedef void *DocHandle;

// Positions and sizes: LONG_PTR fields, 8 bytes in a 32-bit host, 16 in a 64-bit one.
struct PointPtr {
    LONG_PTR x;
    LONG_PTR y;
};
struct SizePtr {
    LONG_PTR cx;
    LONG_PTR cy;
};

// wParam of EeGetLineW. A caller of an older host passes only the first three fields: hDoc
// is read only when HIWORD(flags) is UseDocHandle.
struct LineInfo {
    UINT_PTR cch;   // the buffer's size in WCHARs, 0 asks the size
    UINT flags;     // LOWORD: FlagLogicalLine; HIWORD: a document index + 1, or UseDocHandle
    UINT_PTR yLine;
    BYTE byteCrLf;
    DocHandle hDoc;
};
enum { FlagLogicalLine = 0x1, UseDocHandle = 0xFFFF };

enum { ConfigNameBytes = 260 };

} // namespace hostsim
