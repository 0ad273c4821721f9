// What every test needs: a stand-in editor in this process, the real DLL, answers to message
// boxes and dialogs, popup menus driven by access keys, keys through the queue, the plug-in's
// registry key, temporary base folders, and hostsim.exe scripts with their dumps.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "hostsim/host.h"       // TestEditor::Editor() gives the whole stand-in window
#include "hostsim/whole_file.h" // the fixtures and the saved files, read and written whole

namespace harness {

// UTF-8 (as written in test sources' wide/u8 literals) to the ANSI code page, and back.
// Narrow literals in our sources are already Shift-JIS (-fexec-charset=CP932).
std::string Ansi(const std::wstring &text);
std::wstring Wide(const std::string &ansi);
std::string Utf8(const std::wstring &text);

std::string BuildDir();  // the build folder (QiroOrvel.dll, QiroOrvelTest.dll, hostsim.exe)
std::string SourceDir();
// The build's temp area (BuildDir()\tmp) of this test's slot: tests in other slots run beside.
std::string TempRoot();
// A temp area on the prefix's own drive C: (C:\qiro-tmp; each slot has a C: of its own): the
// same short path wherever the checkout lies, for tests that walk the shell's folder tree to a
// folder (under a crowded, busy /tmp the folder browser did not always get there).
std::string DriveCTempRoot();

// A stand-in editor window of this process holding an ANSI text, with the plug-in's
// EditorWindow pointed at it. No plug-in events are reported unless asked for.
class TestEditor {
public:
    explicit TestEditor(const std::string &ansiText, int wrap = 0, int lines = 30,
                        const std::string &config = "STK");
    // Any UTF-16 text (what the code page cannot hold, NUL characters, lone surrogates).
    explicit TestEditor(const std::wstring &text, int wrap = 0, int lines = 30,
                        const std::string &config = "STK");
    ~TestEditor();
    TestEditor(const TestEditor &) = delete;
    TestEditor &operator=(const TestEditor &) = delete;

    HWND Window() const;
    hostsim::Editor &Editor() const;
    std::string Text() const;                 // exact bytes as they would be saved
    std::wstring WideText() const;            // the document's UTF-16 text, every unit
    void SetCaret(int line, int col);         // logical, clears the selection
    void Select(int l1, int c1, int l2, int c2); // logical, caret at the second position
    POINT Caret() const;                      // logical {x = col, y = line}
    POINT CaretView() const;
    bool HasSelection() const;
    std::string SelectedText() const;         // ANSI
    POINT Scroll() const;                     // {x first column, y top view row}
    void SetScroll(int topRow, int firstCol = 0);
    bool Redraw() const;
    std::string Status() const;               // ANSI
    std::wstring WideStatus() const;
private:
    hostsim::Editor *editor_;
};

// A message box or dialog that appeared while a BoxAnswerer watched.
struct ShownBox {
    std::string caption; // ANSI
    std::string text;    // ANSI
    UINT style;          // buttons | icon | default button, as shown (MB_ flags)
    HWND owner;          // the window owning the box, 0 for none
};

// Watches this thread's message boxes from another thread and presses the queued answers
// (IDYES, IDNO, IDOK, IDCANCEL) in order; with no answer left it presses Cancel/No.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::vector<int> answers);
    ~BoxAnswerer();
    std::vector<ShownBox> Shown() const; // every box recorded so far
private:
    struct Impl;
    Impl *impl_;
};

// A dialog (a #32770 window that is not a message box) that appeared while a DialogAnswerer
// watched, as it was before the answer changed it.
struct ShownDialog {
    std::string caption;                            // ANSI
    HWND owner;                                     // the window owning the dialog, 0 for none
    std::vector<std::pair<int, std::string>> texts; // every control's id and text (ANSI)
};

// What to do with one dialog: put these texts into its controls, then press the button.
struct DialogAnswer {
    std::vector<std::pair<int, std::string>> texts; // control id, ANSI text
    int button;                                     // IDOK, IDCANCEL or any button's id
};

// Watches this thread's dialogs from another thread and answers them in order; a dialog
// with no answer left is cancelled. Message boxes are left to BoxAnswerer.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::vector<DialogAnswer> answers);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;
    std::vector<ShownDialog> Shown() const;
private:
    struct Impl;
    Impl *impl_;
};

// Runs `show` (which opens a popup menu with TrackPopupMenu on this thread) while another
// thread types the access keys given (for example "l" or "fo" for a submenu item).
// Returns what `show` returned. The menu's position is reported through `where` when set.
class MenuDriver {
public:
    explicit MenuDriver(const std::string &accessKeys);
    ~MenuDriver();
    POINT ShownAt() const; // screen position of the menu window that opened
private:
    struct Impl;
    Impl *impl_;
};

// Posts a key (such as "Ctrl+B", "Shift+F9", "Ctrl+Shift+Up", "F12") to `window` through
// the message queue and pumps messages until the queue is empty.
void PressKey(HWND window, const std::string &keys);
void PumpMessages();

// The plug-in's settings key.
void ResetSettings();                         // deletes the key
void SetSettingDword(const char *name, DWORD value);
void SetSettingText(const char *name, const std::string &ansi);
// The same by the plug-in's own (UTF-16) value names, and any UTF-16 text.
void SetSettingDword(const wchar_t *name, DWORD value);
void SetSettingText(const wchar_t *name, const std::string &ansi);
void SetSettingText(const wchar_t *name, const std::wstring &text);

// A fresh folder under the build's temp area (or under `root`), removed at destruction. For
// its life LOCALAPPDATA of this process is its folder "LocalAppData" (created), so the plug-in
// here and every host a test starts keep their journal of passed cards in this test's folder;
// the value before it comes back at destruction.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string &root);
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return path_; } // ANSI, no trailing backslash
    std::string File(const std::string &name) const;  // Path() + "\\" + name
    void Write(const std::string &name, const std::string &bytes) const;
    std::string Read(const std::string &name) const;
private:
    std::string path_;
    std::wstring localAppData_;
    std::wstring previousLocalAppData_;
    bool hadLocalAppData_ = false;
};

// GetProcAddress's result as the function type it really has.
template <class Fn> Fn ProcOf(HMODULE module, const char *name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The path of a DLL built beside the tests, such as the shipped QiroOrvel.dll.
std::string BuiltDll(const std::string &name = "QiroOrvel.dll");

// The real DLL loaded for this test (LoadLibrary), released at destruction.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::string &name = "QiroOrvel.dll");
    ~LoadedPlugin();
    HMODULE Module() const { return module_; }
    FARPROC Proc(const char *name) const;
private:
    HMODULE module_;
};

// Runs hostsim.exe with a script (written to a temp file, UTF-8) and the given extra
// arguments; waits at most `seconds`. Returns the exit code (-1 on time-out).
int RunHostsim(const std::string &scriptUtf8, const std::vector<std::string> &args,
               int seconds = 60, const std::string &plugin = "QiroOrvel.dll");
// The stand-in's two profiles, for scenario suites that run under both from one table:
// INSTANTIATE_TEST_SUITE_P(Profiles, Suite, ::testing::ValuesIn(HostProfiles)).
extern const std::vector<std::string> HostProfiles; // "classic", "sdk"

// Every hostsim.exe started while the guard lives (by RunHostsim, by a test, by the plug-in)
// runs under `profile`: HOSTSIM_PROFILE in the inherited environment, as --profile puts it.
class HostsimProfile {
public:
    explicit HostsimProfile(const std::string &profile);
    ~HostsimProfile();
    HostsimProfile(const HostsimProfile &) = delete;
    HostsimProfile &operator=(const HostsimProfile &) = delete;
    bool Tabs() const { return sdk_; } // documents open as tabs of the running host
private:
    bool sdk_;
};

// Reads DIR/state.txt as key=value lines (values UTF-8), DIR/text as bytes and DIR/text.utf8
// back into UTF-16 (every unit the document held, lone surrogates and NUL characters too).
struct Dump {
    std::vector<std::pair<std::string, std::string>> values;
    std::string text;
    std::wstring wideText;
    std::string Get(const std::string &key) const; // first value of the key, "" if none
    std::vector<std::string> All(const std::string &key) const;
};
Dump ReadDump(const std::string &dir);
Dump ReadDump(const std::wstring &dir); // a folder named with any character
// Reads DIR/dialog.txt (written by `dlg dump`) the same way; `text` stays empty.
Dump ReadDialogDump(const std::string &dir);
// An ANSI text (a path) as one quoted script argument in UTF-8, `\` and `"` escaped.
std::string ScriptArg(const std::string &ansi);

// Every stamp-shaped text (YYYY/MM/DD(HH:MM:SS)) becomes "#", so that texts with stamps made
// now compare; stamps beginning with `keep` (a fixture's year) stay. With `stamps` the masked
// ones are collected in order.
std::string MaskStamps(const std::string &text, const char *keep = nullptr,
                       std::vector<std::string> *stamps = nullptr);
// The same over UTF-16 text: every other unit stays as it is.
std::wstring MaskStamps(const std::wstring &text, const wchar_t *keep = nullptr,
                        std::vector<std::wstring> *stamps = nullptr);

// The ANSI text of one cell (row, column) of a list view, as the list gives it back.
std::string ListCellText(HWND list, int row, int column);

// Puts `card` into the block as a sender of this build passes a card to the file `target`:
// pending under a ticket of its own. Returns the size for TransferSize (0 when refused).
int PassCardTo(const std::wstring &card, const std::wstring &target);
int PassCardTo(const std::wstring &card, const std::string &ansiTarget);
// The same as UTF-16, every character as the list holds it.
std::wstring WideListCellText(HWND list, int row, int column);

} // namespace harness
