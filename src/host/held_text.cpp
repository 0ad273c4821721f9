#include "host/held_text.h"

#include <windows.h>
#include <string.h>

#include "base/guards.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "host/host_editor.h"

const wchar_t HeldTooLargeText[] = L"【QiroOrvel】テキストが大きすぎて転送できません。";
const wchar_t HeldNulText[] = L"【QiroOrvel】NUL文字を含むため移動できません。";

HeldText::HeldText() : text_(NULL), capacity_(0), length_(0) {}

HeldText::~HeldText() { Release(); }

const wchar_t *HeldText::Text() const { return text_ ? text_ : L""; }
size_t HeldText::Length() const { return length_; }
bool HeldText::Empty() const { return length_ == 0; }

wchar_t *HeldText::Allocate(size_t units)
{
    Release();
    if (units > HeldTextMaxUnits)
        return NULL;
    text_ = (wchar_t *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (units + 1) * sizeof(wchar_t));
    if (text_) {
        capacity_ = units;
        length_ = units;
    }
    return text_;
}

void HeldText::Release()
{
    if (text_)
        HeapFree(GetProcessHeap(), 0, text_);
    text_ = NULL;
    capacity_ = 0;
    length_ = 0;
}

void HeldText::Trim()
{
    length_ = text_ ? TextLength(text_, capacity_) : 0;
}

int HoldSelection(HeldText &held, int cut)
{
    held.Release();
    if (NothingSelected())
        return 0;
    size_t size = GetSelectedText(NULL, 0); // NUL included
    wchar_t *text = size - 1 <= HeldTextMaxUnits ? held.Allocate(size - 1) : NULL;
    if (!text) {
        ShowStatus(HeldTooLargeText);
        return 0;
    }
    // The host writes at most `size` units, NUL included; the unit behind them stays 0.
    GetSelectedText(text, size);
    held.Trim();
    if (held.Empty())
        return 0;
    // A text that ends before the size the host gave holds a NUL character: inserted again it
    // would end there, so it is not taken, and nothing is cut.
    if (held.Length() != size - 1) {
        held.Release();
        ShowStatus(HeldNulText);
        return 0;
    }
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
    GlobalLocked data(GetClipboardData(CF_UNICODETEXT));
    if (!data.Data() || data.Size() < sizeof(wchar_t))
        return 1;
    // The block need not hold a NUL: the text ends at the first one or at the block's end.
    const wchar_t *units = (const wchar_t *)data.Data();
    size_t length = TextLength(units, data.Size() / sizeof(wchar_t));
    if (length == 0)
        return 1;
    wchar_t *text = held.Allocate(length);
    if (!text)
        return 0;
    memcpy(text, units, length * sizeof(wchar_t));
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
