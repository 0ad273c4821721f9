#include "hostsim/clipboard.h"

#include <windows.h>
#include <string.h>

namespace hostsim {

namespace {

// The clipboard is one for every process, and another host (its dump, its paste) may have it
// open for a moment: tried again for a while, as programs do, before the host gives up.
bool OpenTheClipboard()
{
    for (int tries = 0; tries < 100; ++tries) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

} // namespace

bool ReadClipboardText(std::wstring *text)
{
    text->clear();
    if (!OpenTheClipboard()) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *p = data ? (const wchar_t *)GlobalLock(data) : nullptr;
    if (p) {
        size_t units = GlobalSize(data) / sizeof(wchar_t);
        size_t n = 0;
        while (n < units && p[n]) ++n; // never past the block, NUL or not
        text->assign(p, n);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return p != nullptr;
}

bool PutClipboardText(const std::wstring &text)
{
    if (!OpenTheClipboard()) return false;
    EmptyClipboard();
    bool put = false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (wchar_t *p = block ? (wchar_t *)GlobalLock(block) : nullptr) {
        memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (block && !put) GlobalFree(block);
    CloseClipboard();
    return put;
}

bool PutClipboardBitmap()
{
    if (!OpenTheClipboard()) return false;
    EmptyClipboard();
    const DWORD pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
    bool put = bitmap && SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    if (bitmap && !put) DeleteObject(bitmap);
    CloseClipboard();
    return put;
}

bool EmptyTheClipboard()
{
    if (!OpenTheClipboard()) return false;
    BOOL done = EmptyClipboard();
    CloseClipboard();
    return done != FALSE;
}

} // namespace hostsim
