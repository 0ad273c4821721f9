// Message boxes of one thread, watched from another thread: what each box showed (caption,
// text, buttons, icon, default button) and the answer pressed in it.
#pragma once
#include <windows.h>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostsim {

struct SeenBox {
    std::string caption; // ANSI
    std::string text;    // ANSI
    UINT style;          // MB_ buttons | icon | default button
    HWND owner;          // the window that owns the box (0 for none)
    std::string ownerName; // the owner as the dumps name it (DescribeWindow), when shown
};

// True when a #32770 window is a message box: its text in the static 0xFFFF and no controls
// but buttons and statics (a dialog's label may also have the id 0xFFFF, as -1).
bool IsMessageBox(HWND window);
// Reads a message box window; false when the #32770 window is not a message box (a dialog).
bool ReadMessageBox(HWND box, SeenBox *seen);
// Presses `answer` (IDYES, IDNO, IDOK, IDCANCEL...) when the box has that button, else its
// Cancel, No or OK button, in that order.
void PressBoxButton(HWND box, int answer);

// A thread that answers every message box `threadId` shows, using the queued answers in
// order, then Cancel/No.
class BoxWatcher {
public:
    explicit BoxWatcher(DWORD threadId);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher &) = delete;
    BoxWatcher &operator=(const BoxWatcher &) = delete;
    void Queue(int answer);
    std::vector<SeenBox> Seen() const;
private:
    void Run();
    DWORD thread_;
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<SeenBox> seen_;
    std::vector<HWND> handled_;
    bool stop_ = false;
    std::thread worker_;
};

// The thread's visible top-level windows of a class ("#32770", "#32768").
std::vector<HWND> ThreadWindows(DWORD threadId, const char *className);

} // namespace hostsim
