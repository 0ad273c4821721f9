#include "handover/held_text.h"

#include <windows.h>
#include <string.h>

#include "base/guards.h"
#include "base/plugin_state.h"
#include "host/host_editor.h"

HeldText::HeldText() : text_(NULL), length_(0) {}

HeldText::~HeldText() { Release(); }

const char *HeldText::Text() const { return text_ ? text_ : ""; }
size_t HeldText::Length() const { return length_; }
bool HeldText::Empty() const { return length_ == 0; }

char *HeldText::Allocate(size_t length)
{
    Release();
    if (length >= (size_t)-1 / 2)
        return NULL;
    text_ = (char *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, length + 1);
    return text_;
}

void HeldText::Release()
{
    if (text_)
        HeapFree(GetProcessHeap(), 0, text_);
    text_ = NULL;
    length_ = 0;
}

void HeldText::Trim()
{
    length_ = text_ ? strlen(text_) : 0;
}

size_t WholeAnsiLength(const char *data, size_t size)
{
    const char *nul = (const char *)memchr(data, 0, size);
    size_t end = nul ? (size_t)(nul - data) : size;
    size_t i = 0;
    while (i < end) {
        if (!IsDBCSLeadByte((BYTE)data[i]))
            i += 1;
        else if (i + 1 < end)
            i += 2;
        else
            break;
    }
    return i;
}

int HoldSelection(HeldText &held, int cut)
{
    int size = GetSelectedText(NULL, 0); // NUL included
    // Some hosts answer 1 (the NUL alone) for an empty selection.
    if (size <= 1)
        return 0;
    char *text = held.Allocate((size_t)size);
    if (!text)
        return 0;
    // The host writes at most `size` bytes, NUL included; the byte behind them stays 0.
    GetSelectedText(text, size);
    held.Trim();
    if (held.Empty())
        return 0;
    if (cut)
        ExecCommand(HostDelete);
    return 1;
}

int HoldClipboard(HeldText &held)
{
    held.Release();
    ClipboardOpen clipboard(PluginState.EditorWindow);
    if (!clipboard.IsOpen())
        return 0;
    GlobalLocked data(GetClipboardData(CF_TEXT));
    if (!data.Data() || data.Size() == 0)
        return 1;
    size_t length = WholeAnsiLength(data.Data(), data.Size());
    if (length == 0)
        return 1;
    char *text = held.Allocate(length);
    if (!text)
        return 0;
    memcpy(text, data.Data(), length);
    held.Trim();
    return 1;
}

int InsertHeld(const HeldText &held)
{
    if (held.Empty())
        return 0;
    InsertText(held.Text());
    return 1;
}
