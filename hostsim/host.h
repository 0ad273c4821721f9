// hostsim's host: editor windows that answer the host message interface (hostsim/sdk.h),
// the plug-in they report events to, the status bar, message counts. One Host per process.
// Used by hostsim.exe and, in-process, by the tests.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "hostsim/document.h"
#include "hostsim/sdk.h"
#include "hostsim/text_convert.h"

namespace hostsim {

// The plug-in's exports, from a loaded DLL or linked in (tests).
struct PluginApi {
    HMODULE module = nullptr;
    BOOL(WINAPI *OnCommand)(HWND) = nullptr;
    BOOL(WINAPI *QueryStatus)(HWND, LPBOOL) = nullptr;
    void(WINAPI *OnEvents)(HWND, UINT, LPARAM) = nullptr;
    UINT(WINAPI *GetMenuTextID)() = nullptr;
    UINT(WINAPI *GetStatusMessageID)() = nullptr;
    UINT(WINAPI *GetBitmapID)() = nullptr;
    LRESULT(WINAPI *PlugInProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
};
bool LoadPlugin(const std::wstring &dllPath, PluginApi *api); // LoadLibrary + GetProcAddress

struct EditorOptions {
    int wrap = 0;   // soft wrap in columns, 0 = off
    int lines = 30; // rows the window shows (GetPageSize)
};

// Columns the window shows when no wrap is set (scrolling the caret into view sideways).
enum { ViewColumns = 80 };

// Posted by a view to itself (host.cpp and editor.cpp): the 0x40 report comes after the
// message that changed the text has returned, as a real host's idle processing does; profile
// sdk: the bits collected after a change (lParam the Editor), then the idle report.
enum : UINT {
    MsgReportChange = WM_APP + 0x40,
    MsgReportAfter = WM_APP + 0x41,
    MsgReportIdle = WM_APP + 0x42,
};

class Editor; // one editor window and its document

// One report to the plug-in: the document (its index among those open, 0 for a report with
// a NULL window), the bits and lParam.
struct EventRecord {
    int editor;
    UINT bits;
    LPARAM lParam;
};

// A save the host refused because the file's encoding cannot hold the text.
struct SaveError {
    std::wstring path;
    FileEncoding encoding;
};

class Host {
public:
    static Host &Instance();

    void SetPlugin(const PluginApi &api) { plugin_ = api; } // events go to api.OnEvents
    const PluginApi &Plugin() const { return plugin_; }
    void SetOptions(const EditorOptions &o) { options_ = o; }
    const EditorOptions &Options() const { return options_; }

    // Opens a window on a file (a missing file gives an empty document with that path) or,
    // with path empty, a never-saved document holding `text`. The file's encoding is found
    // by its BOM and kept for saving. Reports, in order, 0x400, 0x8000 and then (when
    // `activate`) 0x2000 to the plug-in. With tabs (profile sdk) the document is a new tab of
    // the one frame; see docs/hostsim.md for its events.
    // `readOnly` opens it read-only, as does a file with the read-only attribute.
    Editor *Open(const std::wstring &path, bool activate = true, bool readOnly = false);
    Editor *Open(const std::string &ansiPath, bool activate = true) { return Open(AnsiToWide(ansiPath), activate); }
    Editor *OpenText(const std::wstring &text, bool activate = true, bool readOnly = false);
    // A window that reports no events at all (the tests' in-process editor).
    Editor *OpenQuiet(const std::string &ansiText, const EditorOptions &options,
                      const std::string &config);
    void Activate(Editor *editor); // makes it current and reports 0x2000 (sdk: see the docs)
    void Close(Editor *editor);    // reports 0x800, destroys the window (sdk: see the docs)
    void CloseFrame(HWND frame);   // every document of a frame window (WM_CLOSE on it)
    Editor *FindByPath(const std::wstring &path) const; // an open document of that file (case ignored)
    Editor *Current() const { return current_; }
    const std::vector<Editor *> &Editors() const { return editors_; }
    Editor *FromWindow(HWND window) const; // a view or frame: its current document
    int IndexOf(const Editor *editor) const; // order of opening, from 1; 0 when unknown
    // The documents of an editor's frame (profile sdk with tabs: every tab; otherwise the
    // editor alone), in opening order from 0, as EiGetDocCount and its kin count them. A
    // document's handle (EiIndexToDoc) is its Editor.
    std::vector<Editor *> DocumentsOf(const Editor *asker) const;
    int DocumentCount(const Editor *asker) const;
    Editor *DocumentAt(const Editor *asker, int index) const; // null when out of range
    Editor *DocumentOfHandle(const Editor *asker, DocHandle handle) const;
    int DocumentIndex(const Editor *editor) const; // -1 when unknown

    // The process ends its message loop when its last window closes (hostsim.exe).
    void SetQuitWhenEmpty(bool quit) { quitWhenEmpty_ = quit; }

    // Every report made to the plug-in so far, in order.
    const std::vector<EventRecord> &EventLog() const { return eventLog_; }

    // hostsim.exe's own message loop (SetOwnLoop(true)) brackets each DispatchMessage with
    // these, so that a text change is reported only from that loop, never from a modal loop (a
    // box, a menu) that runs inside a command. Without it (tests pumping in-process) any loop
    // reports.
    void SetOwnLoop(bool on) { ownLoop_ = on; }
    void BeginLoopDispatch(const MSG &msg);
    void EndLoopDispatch();
    // True unless the program's own loop is running and is not the one dispatching this
    // message: a message handled inside a modal loop (a message box opened by a command,
    // also from the plug-in's hook within GetMessage) answers false.
    bool DispatchedByOwnLoop(HWND window, UINT message) const;
    // Internal: whether the 0x40 report for `editor` may go now; if not, it is posted again
    // once the loop's current message has returned.
    bool MayReportChange(Editor *editor);

    // Overwrite mode (profile sdk: the Insert key toggles it), one for the host.
    bool Overwrite() const { return overwrite_; }
    void ToggleOverwrite() { overwrite_ = !overwrite_; }

    // Save As dialogs the host opened for a never-saved document: the path chosen, "" when
    // cancelled, in order; and whether one is open now.
    const std::vector<std::wstring> &SaveAsLog() const { return saveAsLog_; }
    bool SaveAsOpen() const { return saveAsOpen_; }
    // Saves refused because the file's encoding cannot hold the text, in order.
    const std::vector<SaveError> &SaveErrors() const { return saveErrors_; }

    // Internal: reports bits for a window (skipped for quiet windows and without a plug-in).
    void Report(Editor *editor, UINT bits, LPARAM lParam = 0);
    void ReportHostClosing(); // 0x800 with a NULL window, once (profile sdk)
    // Before the host unloads the plug-in: 0x800 with a NULL window (in either profile), then
    // no more reports until a plug-in is set again.
    void ReportUnloading();
    // After the host loaded a plug-in while documents are open: 0x400 for the current one
    // (profile sdk: with the plug-in's command id), and 0x800 will come again at the end.
    void ReportLoaded();
    void ReportAfter(Editor *editor); // the bits an editor collected after its messages
    void NoteSaveAs(bool open, const std::wstring &result);
    void NoteSaveError(const SaveError &error) { saveErrors_.push_back(error); }
    void OnWindowActivated(Editor *editor);
    void OnAppActivated(bool active);
    void Forget(Editor *editor); // the window is gone

private:
    Editor *Create(const std::wstring &path, bool quiet, const EditorOptions &options);
    Editor *Present(Editor *e, bool activate); // shows a loaded window and reports it open
    void MakeFrame(Editor *e);                  // its frame and view (profile sdk)
    PluginApi plugin_;
    EditorOptions options_;
    std::vector<Editor *> editors_;
    Editor *current_ = nullptr;
    Editor *lastReported_ = nullptr;
    bool otherAppWasActive_ = false;
    bool quitWhenEmpty_ = false;
    bool opening_ = false;
    bool ownLoop_ = false;
    MSG loopMessage_ = {};
    std::vector<Editor *> deferredChanges_;
    int opened_ = 0;
    std::vector<EventRecord> eventLog_;
    HWND tabFrame_ = nullptr, tabView_ = nullptr, tabStatus_ = nullptr; // the one frame of tabs
    bool createdReported_ = false;
    bool closingReported_ = false;
    bool overwrite_ = false;
    bool saveAsOpen_ = false;
    std::vector<std::wstring> saveAsLog_;
    std::vector<SaveError> saveErrors_;
};

// One key message that reached the editor window's own procedure.
struct KeyRecord {
    UINT message; // WM_KEYDOWN, WM_SYSKEYDOWN or WM_CHAR
    WPARAM code;  // virtual key or character
    bool ctrl, shift, alt;
};

class Editor {
public:
    HWND Window() const { return window_; } // the window the plug-in receives (sdk: the view)
    HWND Frame() const { return frame_; }   // its top-level window (profile `classic`: the same window)
    Document &Doc() { return doc_; }
    const Document &Doc() const { return doc_; }

    const std::wstring &PathW() const { return path_; } // "" when never saved
    std::string Path() const { return WideToAnsi(path_); } // the same in the ANSI code page
    void SetPath(const std::wstring &path) { path_ = path; }
    void SetPath(const std::string &ansiPath) { path_ = AnsiToWide(ansiPath); }
    std::string Config() const { return config_; }
    // A read-only document: no host message, command or key changes its text, and
    // EiGetReadOnly answers 1. A file with the read-only attribute opens read-only.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    void SetConfig(const std::string &name); // reports 0x100
    // The encoding the file was found in (the ANSI code page for a file that was not there),
    // and the one a save writes now: for a document whose file was not there when it opened,
    // the encoding of a BOM that someone has since put alone into the file, else the first.
    FileEncoding Encoding() const { return encoding_; }
    FileEncoding SaveEncoding() const;
    void SetEncoding(FileEncoding encoding) { encoding_ = encoding; }
    // To PathW() in SaveEncoding(); a text that encoding cannot hold is not saved (noted in
    // Host::SaveErrors), nor is a never-saved document.
    bool Save();
    bool SaveCommand(); // the host's Save: sdk opens Save As for a never-saved document
    // After a message or a script's edit (profile sdk): reports a flip of the modified
    // state at once and collects the bits reported after it (text, caret, selection, scroll).
    void Settle();

    POINT Scroll() const { return scroll_; } // x first visible column, y top view row
    void SetScrollPos(POINT p) { scroll_ = p; }
    void ScrollCaretIntoView();
    bool Redraw() const { return redraw_; }
    std::wstring Status() const { return status_; }
    void SetStatus(const std::wstring &text);
    int MessageCount(UINT message) const;
    int CommandCount(int command) const;
    void ResetCounts();
    int Lines() const { return options_.lines; }

    // Keys and WM_COMMAND numbers that reached the host's own window procedure.
    const std::vector<KeyRecord> &Keys() const { return keys_; }
    const std::vector<int> &Commands() const { return commands_; }
    // Names of the key-down records ("Ctrl+B", "F12", "Ctrl+Shift+Up"), in order.
    std::vector<std::string> KeyNames() const;
    bool SawKey(const std::string &name) const;
    bool SawCommand(int command) const;
    // Every Find message received (either form): its flags and its pattern, in order.
    const std::vector<std::pair<int, std::wstring>> &Finds() const { return finds_; }

    // The window procedure's answer to one host message (also used by SendMessage).
    LRESULT HandleHostMessage(UINT message, WPARAM wParam, LPARAM lParam, bool *handled);

    // Internal: the window procedure's work.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class Host;
    void TextChanged(); // posts the 0x40 report for after the current message
    LRESULT InsertFromHost(WPARAM type, const std::wstring &text);
    LRESULT FindFromHost(int flags, const std::wstring &pattern);
    void HandleKey(WPARAM vk);
    void HandleChar(WPARAM ch);
    void UpdateSystemCaret();
    Pos FromKind(int kind, const PointPtr &p) const;
    PointPtr ToKind(int kind, Pos logical) const;
    Editor *NamedDocument(unsigned indexPlusOne, DocHandle handle);
    LRESULT AnswerInfo(UINT what, unsigned indexPlusOne, LPARAM lParam);

    HWND window_ = nullptr;
    HWND frame_ = nullptr;
    HWND statusBar_ = nullptr;
    bool reportedModified_ = false;
    Pos seenCaret_, seenAnchor_;
    POINT seenScroll_ = {0, 0};
    int seenEdits_ = 0;
    UINT afterBits_ = 0;
    bool afterPosted_ = false;
    Document doc_;
    std::wstring path_;
    FileEncoding encoding_ = FileEncoding::Ansi;
    bool fileWasThere_ = false; // the file existed when the document was opened or last saved
    std::string config_;
    POINT scroll_ = {0, 0};
    bool redraw_ = true;
    bool quiet_ = false;
    bool readOnly_ = false;
    bool changePosted_ = false;
    std::wstring status_;
    std::map<UINT, int> messageCounts_;
    std::map<int, int> commandCounts_;
    std::vector<KeyRecord> keys_;
    std::vector<int> commands_;
    std::vector<std::pair<int, std::wstring>> finds_;
    EditorOptions options_;
};

} // namespace hostsim
