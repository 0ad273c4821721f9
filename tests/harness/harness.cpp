// Test harness implementation; see harness.h.
#include "harness/harness.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "hostsim/program.h"
#include "base/plugin_state.h"
#include "host/held_text.h"
#include "handover/transfer_block.h"
#include "memo/card_journal.h"

namespace harness {

namespace {

// The key path below HKEY_CURRENT_USER that the setters write to and ResetSettings deletes; both
// must name the same key, or one test's settings would survive into the next.
const char SettingsKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";

// The part before the last separator, without the separator itself: "C:\b\t.exe" gives "C:\b", so
// callers add their own backslash. A bare file name gives ".".
std::string Directory(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// An empty argument is quoted too, as "" on the command line; otherwise it would vanish and the
// arguments after it would move up one place.
std::string Quote(const std::string &arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    return "\"" + arg + "\"";
}

// Works depth first, because RemoveDirectoryA only removes an empty directory. Failures are
// ignored: what cannot be deleted stays, together with the directories above it.
void RemoveTree(const std::string &path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // These two entries name the directory itself and its parent; following them would
            // recurse without end or climb out of the tree.
            if (name == "." || name == "..") continue;
            std::string full = path + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
            else {
                // DeleteFileA refuses a read-only file, so the attributes are cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        // Closed before the directory is removed, since an open search handle can keep the
        // directory in place.
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}

// The process id separates programs running at once, the counter separates calls and threads
// within one program, and the tick count separates a later process that gets the same id. The
// prefix "t" gives a name like "t312-1-84210".
std::string UniqueName(const char *prefix)
{
    static std::atomic<int> counter{0};
    char buf[64];
    snprintf(buf, sizeof buf, "%s%lu-%d-%lu", prefix, GetCurrentProcessId(), ++counter, GetTickCount());
    return buf;
}

// The plug-in starts "the running host's executable" on a file. When that executable is this
// test program, it plays the stand-in host (with the DLL beside it) instead of running the
// suite again. Test runs always pass --gtest options or nothing at all.
struct HostCommandLineGuard {
    // Runs while globals are being built, before main, so gtest never starts in a process that
    // plays the host. ExitProcess does not return, and the host's result becomes the exit code.
    HostCommandLineGuard()
    {
        if (hostsim::IsHostCommandLine()) ExitProcess((UINT)hostsim::RunHostProgram());
    }
} hostCommandLineGuard;

// A slot's server outlives each test: every test begins with no plug-in settings and an empty
// clipboard, whatever ran in the slot before it.
class CleanSlot : public ::testing::Environment {
public:
    // gtest calls this once before the first test of a run, not between tests. A test that needs
    // default settings after another one in the same process has to call ResetSettings itself.
    void SetUp() override
    {
        ResetSettings();
        // Opening fails while another window holds the clipboard; its content then stays and the
        // run goes on.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
};
::testing::Environment *const cleanSlot = ::testing::AddGlobalTestEnvironment(new CleanSlot);

} // namespace

std::string Ansi(const std::wstring &text) { return hostsim::WideToAnsi(text); }
std::wstring Wide(const std::string &ansi) { return hostsim::AnsiToWide(ansi); }
std::string Utf8(const std::wstring &text) { return hostsim::WideToUtf8(text); }

// The directory of the running program, not the current directory. The DLLs, hostsim.exe and the
// temp area are all looked up from here.
std::string BuildDir()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return Directory(path);
}

// Tests in other slots (other Wine servers) run at the same time, and process ids are only
// unique within one server: each slot has a temp area of its own.
std::string TempRoot()
{
    std::string root = BuildDir() + "\\tmp";
    CreateDirectoryA(root.c_str(), nullptr);
    char slot[16] = "";
    DWORD n = GetEnvironmentVariableA("QIRO_SLOT", slot, sizeof slot);
    // The call returns 0 for an unset variable and the needed size for a value that does not fit;
    // both cases fall back to the plain tmp folder. With the value "3", n is 1 and the result ends
    // in "\tmp\slot3".
    if (n > 0 && n < sizeof slot) {
        root += "\\slot" + std::string(slot);
        CreateDirectoryA(root.c_str(), nullptr);
    }
    return root;
}

std::string DriveCTempRoot()
{
    std::string root = "C:\\qiro-tmp";
    CreateDirectoryA(root.c_str(), nullptr);
    return root;
}

// Wine shows the Unix root as drive Z:, so "/home/a" becomes "Z:\home\a".
std::string SourceDir()
{
    std::string unix = QIRO_SOURCE_DIR;
    std::string dos = "Z:";
    for (char c : unix) dos += c == '/' ? '\\' : c;
    return dos;
}

// ---- TestEditor ----

TestEditor::TestEditor(const std::string &ansiText, int wrap, int lines, const std::string &config)
{
    hostsim::EditorOptions options;
    options.wrap = wrap;
    options.lines = lines;
    editor_ = hostsim::Host::Instance().OpenQuiet(ansiText, options, config);
    // The plug-in's functions find their editor through this global, so the TestEditor made last
    // is the one they act on.
    PluginState.EditorWindow = editor_->Window();
}

// Opens an empty document and then puts the UTF-16 text straight into it, so characters that the
// ANSI code page lacks are not lost on the way, as they would be through the other constructor.
TestEditor::TestEditor(const std::wstring &text, int wrap, int lines, const std::string &config)
    : TestEditor(std::string(), wrap, lines, config)
{
    editor_->Doc().SetText(text);
    // Back to the state of a document just opened: caret at the start and, below, no modified
    // mark, whatever setting the text did to them.
    editor_->Doc().SetCaret(hostsim::Pos());
    editor_->Doc().SetModified(false);
}

TestEditor::~TestEditor()
{
    // Cleared only while it still names this editor; if a newer TestEditor has taken over, that
    // one stays current. An older editor is not made current again.
    if (PluginState.EditorWindow == editor_->Window()) PluginState.EditorWindow = nullptr;
    hostsim::Host::Instance().Close(editor_);
    PumpMessages();
}

HWND TestEditor::Window() const { return editor_->Window(); }
hostsim::Editor &TestEditor::Editor() const { return *editor_; }
std::string TestEditor::Text() const { return editor_->Doc().SaveBytes(); }
std::wstring TestEditor::WideText() const { return editor_->Doc().Text(); }

void TestEditor::SetCaret(int line, int col)
{
    hostsim::Pos p;
    p.line = line;
    p.col = col;
    editor_->Doc().SetCaret(p);
    editor_->ScrollCaretIntoView();
}

// Lines and columns count from 0, and the end is exclusive: Select(1, 0, 2, 0) covers the whole
// second line with its line break.
void TestEditor::Select(int l1, int c1, int l2, int c2)
{
    hostsim::Pos a, b;
    a.line = l1;
    a.col = c1;
    b.line = l2;
    b.col = c2;
    editor_->Doc().Select(a, b);
    editor_->ScrollCaretIntoView();
}

// The order is turned round against SetCaret: x is the column and y the line, so SetCaret(2, 5)
// reads back as {5, 2}.
POINT TestEditor::Caret() const
{
    hostsim::Pos p = editor_->Doc().Caret();
    POINT out = {p.col, p.line};
    return out;
}

// The same point in view coordinates, which part from Caret's once a line above or at the caret is
// wrapped.
POINT TestEditor::CaretView() const
{
    hostsim::Pos p = editor_->Doc().LogicalToView(editor_->Doc().Caret());
    POINT out = {p.col, p.line};
    return out;
}

bool TestEditor::HasSelection() const { return editor_->Doc().HasSelection(); }
std::string TestEditor::SelectedText() const { return Ansi(editor_->Doc().SelectedText()); }
POINT TestEditor::Scroll() const { return editor_->Scroll(); }

void TestEditor::SetScroll(int topRow, int firstCol)
{
    POINT p = {firstCol, topRow};
    editor_->SetScrollPos(p);
}

bool TestEditor::Redraw() const { return editor_->Redraw(); }
std::string TestEditor::Status() const { return Ansi(editor_->Status()); }
std::wstring TestEditor::WideStatus() const { return editor_->Status(); }

// ---- BoxAnswerer ----

struct BoxAnswerer::Impl {
    // Bound to the thread that builds the BoxAnswerer, so it must be made on the thread that will
    // show the boxes.
    hostsim::BoxWatcher watcher{GetCurrentThreadId()};
};

BoxAnswerer::BoxAnswerer(std::vector<int> answers) : impl_(new Impl)
{
    for (int a : answers) impl_->watcher.Queue(a);
}

BoxAnswerer::~BoxAnswerer() { delete impl_; }

// A box is recorded before its button is pressed, so every box that has ended is here.
std::vector<ShownBox> BoxAnswerer::Shown() const
{
    std::vector<ShownBox> shown;
    for (const hostsim::SeenBox &s : impl_->watcher.Seen()) shown.push_back({s.caption, s.text, s.style, s.owner});
    return shown;
}

// ---- DialogAnswerer ----

struct DialogAnswerer::Impl {
    // Read while the constructor runs on the test's thread; the worker needs that thread's id, not
    // its own, to find the dialogs.
    DWORD thread = GetCurrentThreadId();
    // Guards answers, shown, handled and stop. It is released before anything is sent to a dialog,
    // so a dialog's thread that is calling Shown cannot block a send that waits for it.
    mutable std::mutex mutex;
    std::deque<DialogAnswer> answers;
    std::vector<ShownDialog> shown;
    // Dialogs already answered. A dialog stays open for a while after its button is posted, and
    // without this list the next pass would spend a second answer on it.
    std::vector<HWND> handled;
    bool stop = false;
    std::thread worker;

    // EnumChildWindows also visits nested children. A control that does not reply within the
    // timeout is still listed, with an empty text, and TRUE keeps the enumeration going.
    static BOOL CALLBACK CollectText(HWND control, LPARAM lParam)
    {
        char text[1024] = "";
        DWORD_PTR ignored;
        SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL, 2000, &ignored);
        ((ShownDialog *)lParam)->texts.push_back({GetDlgCtrlID(control), text});
        return TRUE;
    }

    // Reads caption, owner and texts before changing anything, so the record shows the dialog as
    // it opened. The record is stored before the button is posted, so a dialog ended by that
    // button is already in Shown.
    void Answer(HWND dialog)
    {
        ShownDialog seen;
        char caption[512] = "";
        DWORD_PTR ignored;
        // Timed sends: a dialog thread that stopped pumping must not hang this watcher for good.
        SendMessageTimeoutA(dialog, WM_GETTEXT, sizeof caption, (LPARAM)caption, SMTO_NORMAL, 2000, &ignored);
        seen.caption = caption;
        seen.owner = GetWindow(dialog, GW_OWNER);
        EnumChildWindows(dialog, CollectText, (LPARAM)&seen);
        // Used when the queue has run out: an unexpected dialog is cancelled with its texts
        // untouched, so it cannot hold up the test.
        DialogAnswer answer = {{}, IDCANCEL};
        {
            std::lock_guard<std::mutex> lock(mutex);
            handled.push_back(dialog);
            shown.push_back(seen);
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
        }
        // Sent, so every text is in place before the button's command is posted behind them.
        for (const auto &t : answer.texts)
            SendMessageTimeoutA(GetDlgItem(dialog, t.first), WM_SETTEXT, 0, (LPARAM)t.second.c_str(), SMTO_NORMAL,
                                2000, &ignored);
        // Posted rather than sent, because the command may open another modal window, and a send
        // would then keep the worker from answering that one.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED),
                     (LPARAM)GetDlgItem(dialog, answer.button));
    }

    void Run()
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop) return;
                // Windows reuses handle values, so closed dialogs must leave the list; a new
                // dialog with an old handle would otherwise be taken for answered.
                handled.erase(std::remove_if(handled.begin(), handled.end(), [](HWND w) { return !IsWindow(w); }),
                              handled.end());
            }
            for (HWND dialog : hostsim::ThreadWindows(thread, "#32770")) {
                // Message boxes share the dialog class "#32770" but belong to BoxAnswerer;
                // answering them here would use up a dialog's answer.
                if (hostsim::IsMessageBox(dialog)) continue;
                bool known;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    known = std::find(handled.begin(), handled.end(), dialog) != handled.end();
                }
                // Called with the lock released, since Answer takes the same mutex and std::mutex
                // cannot be locked twice by one thread.
                if (!known) Answer(dialog);
            }
            Sleep(10);
        }
    }
};

DialogAnswerer::DialogAnswerer(std::vector<DialogAnswer> answers) : impl_(new Impl)
{
    // Filled before the worker starts, so no lock is needed here.
    impl_->answers.assign(answers.begin(), answers.end());
    Impl *impl = impl_;
    impl_->worker = std::thread([impl] { impl->Run(); });
}

DialogAnswerer::~DialogAnswerer()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stop = true;
    }
    // Joined outside the lock: Run has to take the mutex to see stop, and would wait for ever if
    // it were held here. The Impl may go only after the worker has ended.
    impl_->worker.join();
    delete impl_;
}

std::vector<ShownDialog> DialogAnswerer::Shown() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shown;
}

// ---- MenuDriver ----

struct MenuDriver::Impl {
    std::string keys;
    DWORD thread = GetCurrentThreadId();
    std::mutex mutex;
    POINT shownAt = {-1, -1};
    std::thread worker;
};

// Make this before the call that opens the menu, because that call keeps the thread in the menu's
// own loop. The worker polls for a window of the menu class "#32768" for about ten seconds, then
// types the keys.
MenuDriver::MenuDriver(const std::string &accessKeys) : impl_(new Impl)
{
    impl_->keys = accessKeys;
    Impl *impl = impl_;
    impl_->worker = std::thread([impl] {
        std::vector<HWND> menus;
        for (int waited = 0; waited < 10000 && menus.empty(); waited += 10) {
            menus = hostsim::ThreadWindows(impl->thread, "#32768");
            if (menus.empty()) Sleep(10);
        }
        // With no menu in time nothing is typed, and ShownAt keeps {-1, -1}.
        if (menus.empty()) return;
        RECT r;
        GetWindowRect(menus[0], &r);
        {
            // The place is stored before the keys are typed, since they can close the menu and let
            // the test ask for it at once.
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->shownAt.x = r.left;
            impl->shownAt.y = r.top;
        }
        hostsim::TypeMenuKeys(impl->thread, impl->keys);
    });
}

// There is no stop flag, so a test whose menu never opens waits here until the worker's polling
// runs out.
MenuDriver::~MenuDriver()
{
    impl_->worker.join();
    delete impl_;
}

POINT MenuDriver::ShownAt() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shownAt;
}

// ---- keys ----

void PumpMessages()
{
    // The loop of a Unicode host: typed characters stay UTF-16 on their way to the view.
    MSG msg;
    // Takes only what is queued, including messages posted by the handlers it runs, and returns
    // without waiting for more.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PressKey(HWND window, const std::string &keys)
{
    // The thread's key state is put back only after the pump, since handlers look at the modifiers
    // while the messages are dispatched; afterwards no modifier seems held for the next key.
    BYTE saved[256];
    GetKeyboardState(saved);
    if (!hostsim::PostKey(window, keys)) {
        ADD_FAILURE() << "unknown key " << keys;
        return;
    }
    PumpMessages();
    SetKeyboardState(saved);
}

// ---- settings ----

void ResetSettings()
{
    // Results are ignored, as a key that is already gone is just what is wanted.
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
}

// Opens the key, or creates it with its missing parents. The caller closes it; on null the setters
// return without writing.
static HKEY CreateSettingsKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

void SetSettingDword(const char *name, DWORD value)
{
    HKEY key = CreateSettingsKey();
    if (!key) return;
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&value, sizeof value);
    RegCloseKey(key);
}

void SetSettingText(const char *name, const std::string &ansi)
{
    HKEY key = CreateSettingsKey();
    if (!key) return;
    // The size of a REG_SZ value counts its NUL: "ab" is stored as 3 bytes.
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)ansi.c_str(), (DWORD)ansi.size() + 1);
    RegCloseKey(key);
}
void SetSettingDword(const wchar_t *name, DWORD value) { SetSettingDword(Ansi(name).c_str(), value); }
void SetSettingText(const wchar_t *name, const std::string &ansi) { SetSettingText(Ansi(name).c_str(), ansi); }
// Writes through the wide function, so text outside the ANSI code page is kept; the overloads
// above go through ANSI.
void SetSettingText(const wchar_t *name, const std::wstring &text)
{
    HKEY key = CreateSettingsKey();
    if (!key) return;
    // The size is in bytes, not units: L"ab" with its NUL takes 6.
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE *)text.c_str(), (DWORD)((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// ---- TempDir ----

TempDir::TempDir() : TempDir(TempRoot()) {}

namespace {

// The variable's value, or false when it is not set.
bool EnvironmentValue(const wchar_t *name, std::wstring *value)
{
    // Asked without a buffer, the call returns the size with the NUL: 4 for "abc", and 1 for a
    // variable set to nothing, which therefore still counts as set.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return false;
    value->assign(size, L'\0');
    DWORD length = GetEnvironmentVariableW(name, &(*value)[0], size);
    // The second call returns the length without the NUL, 3 for "abc", which trims the extra unit.
    // A value that grew between the calls did not fit and gives an empty string.
    value->resize(length < size ? length : 0);
    return true;
}

} // namespace

namespace {

// The journal of passed cards (LOCALAPPDATA) is the test program's own from its start, so a
// test that passes a card without a TempDir of its own leaves nothing in the slot's profile
// for a later test's host to tell of. Each TempDir then points it at its own folder.
struct ProgramJournal {
    std::string path;
    // Must stay defined after hostCommandLineGuard: globals of one source file are built in order,
    // so a process that plays the host has exited by now and keeps the LOCALAPPDATA it was started
    // with.
    ProgramJournal()
    {
        path = TempRoot() + "\\" + UniqueName("local");
        CreateDirectoryA(path.c_str(), nullptr);
        SetEnvironmentVariableA("LOCALAPPDATA", path.c_str());
    }
    ~ProgramJournal() { RemoveTree(path); }
} TheProgramJournal;

} // namespace

// `root` must exist, since CreateDirectoryA makes only one level. The journal's folder lies inside
// the new one and is removed with it.
TempDir::TempDir(const std::string &root)
{
    path_ = root + "\\" + UniqueName("t");
    CreateDirectoryA(path_.c_str(), nullptr);
    localAppData_ = Wide(path_) + L"\\LocalAppData";
    CreateDirectoryW(localAppData_.c_str(), nullptr);
    hadLocalAppData_ = EnvironmentValue(L"LOCALAPPDATA", &previousLocalAppData_);
    SetEnvironmentVariableW(L"LOCALAPPDATA", localAppData_.c_str());
}

TempDir::~TempDir()
{
    // Only while it is still this folder's: a later TempDir that outlives this one keeps its own.
    std::wstring current;
    // A null value removes the variable, which restores the case where it was not set. With B made
    // inside A's lifetime, B's end brings back A's folder and A's end the value from before both.
    if (EnvironmentValue(L"LOCALAPPDATA", &current) && current == localAppData_)
        SetEnvironmentVariableW(L"LOCALAPPDATA", hadLocalAppData_ ? previousLocalAppData_.c_str() : nullptr);
    RemoveTree(path_);
}

std::string TempDir::File(const std::string &name) const { return path_ + "\\" + name; }
void TempDir::Write(const std::string &name, const std::string &bytes) const { hostsim::WriteWholeFile(File(name), bytes); }

std::string TempDir::Read(const std::string &name) const
{
    std::string bytes;
    hostsim::ReadWholeFile(File(name), &bytes);
    return bytes;
}

// ---- LoadedPlugin ----

std::string BuiltDll(const std::string &name) { return BuildDir() + "\\" + name; }

LoadedPlugin::LoadedPlugin(const std::string &name) : module_(LoadLibraryA(BuiltDll(name).c_str())) {}
LoadedPlugin::~LoadedPlugin()
{
    if (module_) FreeLibrary(module_);
}
// The pointer is good only while this object lives, as its destructor gives up the DLL. Null when
// the DLL was not loaded or lacks the name.
FARPROC LoadedPlugin::Proc(const char *name) const { return module_ ? GetProcAddress(module_, name) : nullptr; }

// ---- hostsim.exe runs ----

int RunHostsim(const std::string &scriptUtf8, const std::vector<std::string> &args, int seconds,
               const std::string &plugin)
{
    // Returns the host's own exit code, -1 when it ran longer than `seconds` and was ended, or -2
    // when it could not be started.
    std::string script = TempRoot() + "\\" + UniqueName("script") + ".txt";
    hostsim::WriteWholeFile(script, scriptUtf8);
    std::string build = BuildDir();
    std::string line = Quote(build + "\\hostsim.exe") + " --plugin " + Quote(build + "\\" + plugin) +
                       " --script " + Quote(script);
    for (const std::string &a : args) line += " " + Quote(a);
    // CreateProcessA takes a writable, NUL-terminated command line, hence the copy.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // With no application name, the program is the first quoted word of the line. The null
    // environment hands down this process's own, so HOSTSIM_PROFILE and LOCALAPPDATA as the test
    // set them reach the host.
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, build.c_str(), &si, &pi)) {
        DeleteFileA(script.c_str());
        return -2;
    }
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, (DWORD)seconds * 1000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else {
        TerminateProcess(pi.hProcess, (UINT)-1);
        code = (DWORD)-1;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Deleted only now that the host has ended, as it is given this file to read.
    DeleteFileA(script.c_str());
    return (int)code;
}

const std::vector<std::string> HostProfiles = {"classic", "sdk"};

HostsimProfile::HostsimProfile(const std::string &profile) : sdk_(profile == "sdk")
{
    // Reaches the hosts started while this object lives, because child processes inherit the
    // environment.
    SetEnvironmentVariableA("HOSTSIM_PROFILE", profile.c_str());
}

// Removes the variable instead of restoring an earlier value, so two of these should not overlap.
HostsimProfile::~HostsimProfile() { SetEnvironmentVariableA("HOSTSIM_PROFILE", nullptr); }

// The first value wins when a key repeats; a missing key and an empty value both give "". All
// returns the repeats in file order.
std::string Dump::Get(const std::string &key) const
{
    for (const auto &kv : values)
        if (kv.first == key) return kv.second;
    return "";
}

std::vector<std::string> Dump::All(const std::string &key) const
{
    std::vector<std::string> all;
    for (const auto &kv : values)
        if (kv.first == key) all.push_back(kv.second);
    return all;
}

namespace {

void ReadValues(const std::wstring &file, Dump *dump)
{
    std::string state;
    hostsim::ReadWholeFile(file, &state);
    size_t start = 0;
    while (start < state.size()) {
        size_t end = state.find('\n', start);
        if (end == std::string::npos) end = state.size();
        std::string line = state.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Lines without one are
        // skipped, and a last line without a newline still counts.
        size_t eq = line.find('=');
        if (eq != std::string::npos) dump->values.push_back({line.substr(0, eq), line.substr(eq + 1)});
        start = end + 1;
    }
}

} // namespace

Dump ReadDump(const std::wstring &dir)
{
    Dump dump;
    hostsim::ReadWholeFile(dir + L"\\text", &dump.text);
    std::string utf8;
    hostsim::ReadWholeFile(dir + L"\\text.utf8", &utf8);
    dump.wideText = hostsim::Utf8ToWide(utf8);
    ReadValues(dir + L"\\state.txt", &dump);
    return dump;
}

Dump ReadDump(const std::string &dir) { return ReadDump(Wide(dir)); }

// Fills only `values`; the text fields stay empty.
Dump ReadDialogDump(const std::string &dir)
{
    Dump dump;
    ReadValues(Wide(dir) + L"\\dialog.txt", &dump);
    return dump;
}

std::string ScriptArg(const std::string &ansi)
{
    std::string out = "\"";
    // Converted to UTF-8 before escaping: in a double-byte code page a trail byte can be 0x5C and
    // would pass for a backslash, while UTF-8 never uses that byte inside a longer character. C:\x
    // becomes "C:\\x".
    for (char c : Utf8(Wide(ansi))) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Replaces each time stamp with '#', so "a2024/01/02(00:00:00)b" becomes "a#b", and appends the
// replaced stamps to `stamps` in order. A stamp that begins with `keep` is copied as it is, so
// `keep` may be a whole stamp or just its date.
std::string MaskStamps(const std::string &text, const char *keep, std::vector<std::string> *stamps)
{
    const char *shape = "dddd/dd/dd(dd:dd:dd)";
    size_t keepBytes = keep ? strlen(keep) : 0;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // The shape is 20 bytes long; checking the remaining length first keeps the loop below
        // inside the text.
        bool stamp = i + 20 <= text.size() && !(keep && text.compare(i, keepBytes, keep) == 0);
        for (size_t k = 0; stamp && k < 20; ++k)
            stamp = shape[k] == 'd' ? isdigit((unsigned char)text[i + k]) != 0 : text[i + k] == shape[k];
        if (stamp) {
            if (stamps)
                stamps->push_back(text.substr(i, 20));
            out += '#';
            i += 20;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::wstring MaskStamps(const std::wstring &text, const wchar_t *keep, std::vector<std::wstring> *stamps)
{
    const char *shape = "dddd/dd/dd(dd:dd:dd)";
    size_t keepUnits = keep ? wcslen(keep) : 0;
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        bool stamp = i + 20 <= text.size() && !(keep && text.compare(i, keepUnits, keep) == 0);
        // Digits are compared with '0' to '9' directly, so full-width digits do not make a stamp.
        for (size_t k = 0; stamp && k < 20; ++k)
            stamp = shape[k] == 'd' ? text[i + k] >= L'0' && text[i + k] <= L'9' : text[i + k] == (wchar_t)shape[k];
        if (stamp) {
            if (stamps)
                stamps->push_back(text.substr(i, 20));
            out += L'#';
            i += 20;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The message carries a plain pointer that is not copied between processes, so the list must
// belong to this one. The buffer starts empty and holds at most 1023 bytes of text.
std::string ListCellText(HWND list, int row, int column)
{
    char text[1024] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
    return text;
}

std::wstring WideListCellText(HWND list, int row, int column)
{
    wchar_t text[1024] = L"";
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    // Counted in characters, not bytes, so sizeof would claim twice the room there is.
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&item);
    return text;
}

int PassCardTo(const std::wstring &card, const std::wstring &target)
{
    HeldText held;
    wchar_t *text = held.Allocate(card.size());
    if (!text)
        return 0;
    std::copy(card.begin(), card.end(), text);
    // As a sender passes it: written down in the journal first, which vouches for it.
    ULONGLONG ticket = NewCardTicket();
    // If the journal cannot be written, nothing is passed, as a card without an entry would not be
    // vouched for on arrival.
    if (!JournalCard(ticket, text, card.size(), target.c_str()))
        return 0;
    // Gives the size the receiving side needs to take the card, or 0 when the block refuses it, as
    // it does while an earlier card is still on its way.
    return PassHeldToTransfer(held, target.c_str(), ticket);
}

int PassCardTo(const std::wstring &card, const std::string &ansiTarget) { return PassCardTo(card, Wide(ansiTarget)); }

} // namespace harness
