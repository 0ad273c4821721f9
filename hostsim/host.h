// hostsim's host: editor windows that answer the host message interface (host_numbers.h),
// the plug-in they report events to, the status bar, message counts. One Host per process.
// Used by hostsim.exe and, in-process, by the tests.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "hostsim/document.h"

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

class Editor; // one editor window and its document

class Host {
public:
    static Host &Instance();

    void SetPlugin(const PluginApi &api) { plugin_ = api; } // events go to api.OnEvents
    const PluginApi &Plugin() const { return plugin_; }
    void SetOptions(const EditorOptions &o) { options_ = o; }

    // Opens a window on a file (ANSI path; a missing file gives an empty document with that
    // path) or, with path empty, a never-saved document holding `text`. Reports, in order,
    // 0x400, 0x8000 and then (when `activate`) 0x2000 to the plug-in.
    Editor *Open(const std::string &path, bool activate = true);
    Editor *OpenText(const std::wstring &text, bool activate = true);
    void Activate(Editor *editor); // makes it current and reports 0x2000
    void Close(Editor *editor);    // reports 0x800, destroys the window
    Editor *Current() const { return current_; }
    const std::vector<Editor *> &Editors() const { return editors_; }
    Editor *FromWindow(HWND window) const;

    // Message boxes answered by the script's `box` verb: queued answers and what was shown.
    std::vector<std::wstring> &BoxLog() { return boxLog_; }

private:
    PluginApi plugin_;
    EditorOptions options_;
    std::vector<Editor *> editors_;
    Editor *current_ = nullptr;
    std::vector<std::wstring> boxLog_;
};

class Editor {
public:
    HWND Window() const { return window_; }
    Document &Doc() { return doc_; }
    const Document &Doc() const { return doc_; }

    std::string Path() const { return path_; } // ANSI, "" when never saved
    void SetPath(const std::string &path) { path_ = path; }
    std::string Config() const { return config_; }
    void SetConfig(const std::string &name); // reports 0x100
    bool Save();                             // to Path() in the ANSI code page

    POINT Scroll() const { return scroll_; } // x first visible column, y top view row
    void SetScrollPos(POINT p) { scroll_ = p; }
    bool Redraw() const { return redraw_; }
    std::wstring Status() const { return status_; }
    int MessageCount(UINT message) const;
    int CommandCount(int command) const;
    void ResetCounts();

    // The window procedure's answer to one host message (also used by SendMessage).
    LRESULT HandleHostMessage(UINT message, WPARAM wParam, LPARAM lParam, bool *handled);

private:
    friend class Host;
    HWND window_ = nullptr;
    Document doc_;
    std::string path_;
    std::string config_;
    POINT scroll_ = {0, 0};
    bool redraw_ = true;
    std::wstring status_;
    std::map<UINT, int> messageCounts_;
    std::map<int, int> commandCounts_;
    EditorOptions options_;
};

} // namespace hostsim
