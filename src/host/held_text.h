// A text a command carries within its own document (a card it moves, a line it files, the
// clipboard's text): held in this process's own memory as UTF-16, so the transfer block, and
// with it a hand-over that is still on its way to another window, stays untouched.
#pragma once
#include <stddef.h>

// The most units a held or handed-over text may take (2 GiB): a larger size from the host is
// refused, never taken in part.
const size_t HeldTextMaxUnits = (size_t)1 << 30;

// A text held in this process's own heap memory, freed at the end.
class HeldText {
public:
    HeldText();
    ~HeldText();
    HeldText(const HeldText &) = delete;
    HeldText &operator=(const HeldText &) = delete;

    const wchar_t *Text() const; // never null: L"" when nothing is held
    size_t Length() const;       // in UTF-16 units
    bool Empty() const;

    // Room for `units` units and a NUL, zeroed; what was held before is dropped. Null when the
    // memory cannot be had (then nothing is held). Length() is `units` until Trim().
    wchar_t *Allocate(size_t units);
    void Release();
    // The length up to the first NUL within what was allocated.
    void Trim();

private:
    wchar_t *text_;
    size_t capacity_;
    size_t length_;
};

// The selection's text, whole; with `cut` it is then removed from the document with
// HostDelete. 0 when nothing is selected, when the text is too large or the memory cannot be
// had, or when it holds a NUL character (the host's insertion would end there, and the rest
// would be lost): the status bar says why, and nothing is cut then.
int HoldSelection(HeldText &held, int cut);

// The clipboard's CF_UNICODETEXT, read no further than its memory block. 1 also for an empty
// or absent clipboard text (Empty() is then true); 0 when the clipboard cannot be opened or
// the memory cannot be had.
int HoldClipboard(HeldText &held);

// Inserts the held text at the caret (InsertText). 1 = inserted, 0 = nothing was held.
int InsertHeld(const HeldText &held);

// The status texts of a refused text.
extern const wchar_t HeldTooLargeText[];
extern const wchar_t HeldNulText[];
