// Message boxes answered from another thread: the box is a #32770 window of the watched
// thread whose text sits in the static control 0xFFFF.
#include "hostsim/box_watch.h"

#include <algorithm>

#include "hostsim/dialog_verbs.h"

namespace hostsim {

namespace {

// A worker thread polls the watched thread for visible dialog windows, records what each message
// box showed and posts a button press to it. ThreadWindows finds the candidates, ReadMessageBox
// turns one into a SeenBox or rejects it, and PressBoxButton chooses the button. The answers, the
// record and the handled windows are shared under one mutex, which is not held while a box is read
// or pressed.
const int MessageTextId = 0xFFFF;

struct EnumData {
    const char *className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam)
{
    EnumData *data = (EnumData *)lParam;
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    // Hidden windows are left out, so a box still being built is picked up only once it is shown.
    if (lstrcmpA(cls, data->className) == 0 && IsWindowVisible(window)) data->found.push_back(window);
    return TRUE;
}

struct IconData {
    HICON icon = nullptr;
};

BOOL CALLBACK FindIcon(HWND child, LPARAM lParam)
{
    IconData *data = (IconData *)lParam;
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") != 0) return TRUE;
    // The static's type is a value in the low style bits, not a flag, so it is masked before
    // comparing.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    data->icon = (HICON)SendMessageA(child, STM_GETICON, 0, 0);
    return data->icon ? FALSE : TRUE;
}

BOOL CALLBACK FindOtherControl(HWND child, LPARAM lParam)
{
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 || lstrcmpiA(cls, "Button") == 0) return TRUE;
    *(bool *)lParam = true;
    return FALSE;
}

} // namespace

bool IsMessageBox(HWND window)
{
    if (!GetDlgItem(window, MessageTextId)) return false;
    bool other = false;
    // The enumeration also reaches nested children, so an edit or list at any depth rules the
    // window out.
    EnumChildWindows(window, FindOtherControl, (LPARAM)&other);
    return !other;
}

std::vector<HWND> ThreadWindows(DWORD threadId, const char *className)
{
    EnumData data{className, {}};
    EnumThreadWindows(threadId, CollectWindow, (LPARAM)&data);
    return data.found;
}

bool ReadMessageBox(HWND box, SeenBox *seen)
{
    if (!IsMessageBox(box)) return false;
    HWND textControl = GetDlgItem(box, MessageTextId);
    char buf[4096] = "";
    GetWindowTextA(box, buf, sizeof buf);
    seen->caption = buf;
    // Cleared so that a read which writes nothing cannot pass the caption off as the text.
    buf[0] = 0;
    GetWindowTextA(textControl, buf, sizeof buf);
    seen->text = buf;

    // Buttons in the order a message box lays them out, for the default-button number.
    bool has[12] = {};
    for (int id = 1; id < 12; ++id) has[id] = GetDlgItem(box, id) != nullptr;
    // The first layout whose buttons are all present wins, so larger sets precede their subsets:
    // Yes, No and Cancel would also satisfy MB_YESNO.
    static const struct { UINT type; int ids[3]; } Layouts[] = {
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNO, {IDYES, IDNO, 0}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}},
        {MB_OKCANCEL, {IDOK, IDCANCEL, 0}},
        {MB_OK, {IDOK, 0, 0}},
    };
    UINT style = 0;
    const int *order = nullptr;
    for (const auto &l : Layouts) {
        bool all = true;
        for (int id : l.ids)
            if (id && !has[id]) all = false;
        if (all) { style = l.type; order = l.ids; break; }
    }
    if (order) {
        // With Yes and No where No is the default, i is 1 and style becomes MB_YESNO |
        // MB_DEFBUTTON2, 0x104.
        for (int i = 0; i < 3 && order[i]; ++i) {
            HWND b = GetDlgItem(box, order[i]);
            if ((GetWindowLongA(b, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
                style |= i == 0 ? MB_DEFBUTTON1 : i == 1 ? MB_DEFBUTTON2 : MB_DEFBUTTON3;
                break;
            }
        }
    }

    IconData icon;
    EnumChildWindows(box, FindIcon, (LPARAM)&icon);
    if (icon.icon) {
        static const struct { LPCTSTR id; UINT flag; } Icons[] = {
            {IDI_HAND, MB_ICONERROR}, {IDI_QUESTION, MB_ICONQUESTION},
            {IDI_EXCLAMATION, MB_ICONWARNING}, {IDI_ASTERISK, MB_ICONINFORMATION},
        };
        // LoadIcon returns a shared handle for a system icon, so equal handles mean the same icon;
        // another icon adds no flag.
        for (const auto &i : Icons)
            if (LoadIcon(nullptr, i.id) == icon.icon) { style |= i.flag; break; }
    }
    seen->style = style;
    seen->owner = GetWindow(box, GW_OWNER);
    seen->ownerName = DescribeWindow(seen->owner);
    return true;
}

void PressBoxButton(HWND box, int answer)
{
    const int fallbacks[] = {answer, IDCANCEL, IDNO, IDOK};
    for (int id : fallbacks) {
        // An answer of 0 means none was queued and goes straight to the fallbacks. IDYES for a box
        // with OK and Cancel presses Cancel.
        HWND b = id ? GetDlgItem(box, id) : nullptr;
        if (b) {
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)b);
            return;
        }
    }
}

// The thread starts here; worker_ is declared last, so the mutex, the lists and stop_ already
// exist when Run uses them.
BoxWatcher::BoxWatcher(DWORD threadId) : thread_(threadId), worker_(&BoxWatcher::Run, this) {}

BoxWatcher::~BoxWatcher()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // Joined after the lock is released, because Run needs the mutex to see stop_.
    worker_.join();
}

void BoxWatcher::Queue(int answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

std::vector<SeenBox> BoxWatcher::Seen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void BoxWatcher::Run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            // Forget boxes that have gone, so that a new box reusing the handle is seen.
            handled_.erase(std::remove_if(handled_.begin(), handled_.end(),
                                          [](HWND w) { return !IsWindow(w) || !IsWindowVisible(w); }),
                           handled_.end());
        }
        for (HWND box : ThreadWindows(thread_, "#32770")) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (std::find(handled_.begin(), handled_.end(), box) != handled_.end()) continue;
            }
            SeenBox seen;
            // A dialog that is no message box is not marked as handled, so it is examined again
            // each round.
            if (!ReadMessageBox(box, &seen)) continue;
            int answer = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Marked before the press, which is only posted: the box may still be visible next
                // round and would otherwise use up a second answer.
                handled_.push_back(box);
                seen_.push_back(seen);
                if (!answers_.empty()) {
                    answer = answers_.front();
                    answers_.pop_front();
                }
            }
            PressBoxButton(box, answer);
        }
        Sleep(20);
    }
}

} // namespace hostsim
