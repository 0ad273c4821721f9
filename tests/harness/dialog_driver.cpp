#include "harness/dialog_driver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <atomic>
#include <thread>

#include "hostsim/box_watch.h"
#include "hostsim/program.h"

namespace harness {

namespace {

const UINT SendWaitMs = 15000;

LRESULT SendWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, SendWaitMs, &result);
    return (LRESULT)result;
}

// The dialog of `thread` that the user can act in now and that holds `marker`.
HWND ActiveDialog(DWORD thread, int marker)
{
    for (HWND dialog : hostsim::ThreadWindows(thread, "#32770")) {
        if (hostsim::IsMessageBox(dialog) || !IsWindowVisible(dialog) || !IsWindowEnabled(dialog))
            continue; // a message box, or a dialog waiting behind another
        if (marker == 0 || GetDlgItem(dialog, marker))
            return dialog;
    }
    return NULL;
}

} // namespace

struct DialogDriver::Impl {
    DWORD thread = GetCurrentThreadId();
    std::vector<DialogStep> steps;
    std::atomic<int> ran{0};
    std::atomic<bool> stop{false};
    std::thread worker;

    void Run()
    {
        for (const DialogStep &step : steps) {
            HWND dialog = NULL;
            for (int waited = 0; !dialog && waited < 20000 && !stop; waited += 20) {
                dialog = ActiveDialog(thread, step.marker);
                if (!dialog)
                    Sleep(20);
            }
            if (!dialog)
                break;
            // Whatever the dialog's thread was finishing (a browser's choice going into a
            // box) is done before the step looks.
            SendWait(dialog, WM_NULL, 0, 0);
            step.act(dialog);
            ++ran;
        }
        // Whatever is left open after the steps is cancelled, so a failing test cannot hang.
        for (int waited = 0; !stop; waited += 50) {
            Sleep(50);
            if (waited % 2000 != 0)
                continue;
            if (HWND left = ActiveDialog(thread, 0))
                PostMessageA(left, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
};

DialogDriver::DialogDriver(std::vector<DialogStep> steps) : impl_(new Impl)
{
    impl_->steps = std::move(steps);
    Impl *impl = impl_;
    impl_->worker = std::thread([impl] { impl->Run(); });
}

DialogDriver::~DialogDriver()
{
    Finish();
    delete impl_;
}

int DialogDriver::Finish()
{
    impl_->stop = true;
    if (impl_->worker.joinable())
        impl_->worker.join();
    return impl_->ran;
}

void Press(HWND dialog, int id)
{
    SendWait(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void PressLater(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SetText(HWND dialog, int id, const std::string &ansi)
{
    SendWait(GetDlgItem(dialog, id), WM_SETTEXT, 0, (LPARAM)ansi.c_str());
}

std::string TextOf(HWND dialog, int id)
{
    char text[2048] = "";
    SendWait(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, (LPARAM)text);
    return text;
}

bool IsChecked(HWND dialog, int id)
{
    return SendWait(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetCheck(HWND dialog, int id, bool on)
{
    if (IsChecked(dialog, id) != on)
        Press(dialog, id);
}

void PostKeyTo(HWND control, WPARAM key)
{
    UINT scan = MapVirtualKeyA((UINT)key, 0);
    PostMessageA(control, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageA(control, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
}

POINT ChooseFromContextMenu(HWND dialog, HWND control, const std::string &keys)
{
    POINT at = {-1, -1};
    DWORD thread = GetWindowThreadProcessId(dialog, NULL);
    RECT frame;
    GetWindowRect(control, &frame);
    PostMessageA(dialog, WM_CONTEXTMENU, (WPARAM)control, MAKELPARAM(frame.left + 5, frame.top + 5));
    std::vector<HWND> menus;
    if (!WaitFor([&] { return !(menus = hostsim::ThreadWindows(thread, "#32768")).empty(); }, 5000))
        return at;
    RECT shown;
    GetWindowRect(menus[0], &shown);
    at.x = shown.left;
    at.y = shown.top;
    if (keys.empty()) {
        Sleep(30);
        PostMessageA(menus[0], WM_KEYDOWN, VK_ESCAPE, 1);
    } else {
        hostsim::TypeMenuKeys(thread, keys);
    }
    WaitFor([&] { return hostsim::ThreadWindows(thread, "#32768").empty(); }, 5000);
    return at;
}

bool WaitFor(const std::function<bool()> &done, int ms)
{
    for (int waited = 0; waited <= ms; waited += 20) {
        if (done())
            return true;
        Sleep(20);
    }
    return false;
}

void WaitClosed(HWND dialog)
{
    for (int waited = 0; waited < 10000 && IsWindow(dialog) && IsWindowVisible(dialog); waited += 20)
        Sleep(20);
}

void WaitDisabled(HWND dialog)
{
    for (int waited = 0; waited < 10000 && IsWindowEnabled(dialog); waited += 20)
        Sleep(20);
}

bool BrowseTo(HWND browser, const std::string &ansiPath)
{
    HWND tree = GetDlgItem(browser, BrowserTreeId);

    // The tree expands to the folder in its own time: each level lists its folders, so the walk
    // takes longer where a folder on the way has many (a checkout under a crowded /tmp), and
    // longer still while other slots' tests load the machine.
    // The folder's own name: after the last backslash that is no trail byte (表 ends in 0x5C).
    size_t after = 0;
    for (size_t i = 0; i < ansiPath.size(); ++i) {
        if (IsDBCSLeadByte((BYTE)ansiPath[i]) && i + 1 < ansiPath.size())
            ++i;
        else if (ansiPath[i] == '\\')
            after = i + 1;
    }
    std::string last = ansiPath.substr(after);
    bool shown = false;
    for (int waited = 0; waited < 30000 && !shown; waited += 100) {
        // Asked again now and then: a browser still filling its tree may drop the first.
        if (waited % 1000 == 0)
            SendWait(browser, BFFM_SETSELECTIONA, TRUE, (LPARAM)ansiPath.c_str());
        Sleep(100);
        HTREEITEM caret = (HTREEITEM)SendWait(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
        char text[MAX_PATH] = "";
        TVITEMA item = {};
        item.mask = TVIF_TEXT;
        item.hItem = caret;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        shown = caret && SendWait(tree, TVM_GETITEMA, 0, (LPARAM)&item) &&
                lstrcmpiA(text, last.c_str()) == 0;
    }
    if (!shown) {
        PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        WaitClosed(browser);
        return false;
    }
    PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WaitClosed(browser);
    return true;
}

} // namespace harness
