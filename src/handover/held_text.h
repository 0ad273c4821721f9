// A text a command carries within its own document (a card it moves, a line it files, the
// clipboard's text): held in this process's own memory, so the transfer block, and with it a
// hand-over that is still on its way to another window, stays untouched.
#pragma once
#include <stddef.h>

// A text held in this process's own heap memory, freed at the end.
class HeldText {
public:
    HeldText();
    ~HeldText();
    HeldText(const HeldText &) = delete;
    HeldText &operator=(const HeldText &) = delete;

    const char *Text() const; // never null: "" when nothing is held
    size_t Length() const;
    bool Empty() const;

private:
    friend int HoldSelection(HeldText &held, int cut);
    friend int HoldClipboard(HeldText &held);
    // Room for `length` bytes and a NUL, zeroed; what was held before is dropped. Null when
    // the memory cannot be had (then nothing is held).
    char *Allocate(size_t length);
    void Release();
    void Trim(); // the length up to the first NUL, after the host has written the text

    char *text_;
    size_t length_;
};

// The selection's ANSI text, whole; with `cut` it is then removed from the document with
// HostDelete. 0 when nothing is selected, or the memory cannot be had: nothing is cut then.
int HoldSelection(HeldText &held, int cut);

// The clipboard's CF_TEXT, read no further than its memory block (a lone lead byte at its
// end dropped). 1 also for an empty or absent clipboard text (Empty() is then true); 0 when
// the clipboard cannot be opened or the memory cannot be had.
int HoldClipboard(HeldText &held);

// Inserts the held text at the caret (InsertText). 1 = inserted, 0 = nothing was held.
int InsertHeld(const HeldText &held);

// Length of the ANSI text in `data` of `size` bytes: up to its NUL or the block's end, and
// ended on a whole character (a lead byte that has lost its trail byte is left out).
size_t WholeAnsiLength(const char *data, size_t size);
