// The clipboard as the host and the scripts use it: Unicode text in, Unicode text or a bitmap
// out, emptied.
#pragma once
#include <string>

namespace hostsim {

// The clipboard's Unicode text (read no further than its block); false when it holds none.
bool ReadClipboardText(std::wstring *text);
// Empties the clipboard and puts `text` on it as Unicode text, or a small bitmap alone.
bool PutClipboardText(const std::wstring &text);
bool PutClipboardBitmap();
bool EmptyTheClipboard();

} // namespace hostsim
