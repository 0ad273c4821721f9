#include "links/title_dialog.h"

#include "base/plugin_state.h"
#include "base/text.h"
#include "host/host_editor.h"
#include "links/link_lines.h"
#include "resources/resource.h"

namespace {

// The proposal: the selection's first line, or the placeholder when nothing (or only a line
// break) is selected. A title never holds a line break: it would split the lines it goes into.
void ProposeTitle(HWND dialog)
{
    PluginState.TitleText[0] = 0;
    if (HasSelection()) {
        ReadSelectionInto(PluginState.TitleText, LineUnits);
        KeepFirstLine(PluginState.TitleText, LineBytes - 1);
    }
    SetDlgItemTextW(dialog, IDC_TITLE_EDIT, PluginState.TitleText[0] ? PluginState.TitleText : TitleLater);
    PluginState.TitleText[0] = 0;
    SendDlgItemMessageW(dialog, IDC_TITLE_EDIT, EM_SETSEL, 0, -1);
}

void TakeTitle(HWND dialog)
{
    PluginState.TitleText[0] = 0;
    GetDlgItemTextW(dialog, IDC_TITLE_EDIT, PluginState.TitleText, LineUnits);
    PluginState.TitleText[LineUnits - 1] = 0;
    // A text cut at the buffer may end on the first half of a surrogate pair.
    size_t length = TextLength(PluginState.TitleText);
    if (length == LineUnits - 1 && IsHighSurrogate(PluginState.TitleText[length - 1]))
        PluginState.TitleText[length - 1] = 0;
    KeepFirstLine(PluginState.TitleText, LineBytes - 1);
    if (!PluginState.TitleText[0])
        TextCopy(PluginState.TitleText, TitleLater);
}

INT_PTR CALLBACK TitleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        if (lParam)
            SetWindowTextW(dialog, (const wchar_t *)lParam);
        ProposeTitle(dialog);
        return TRUE; // the focus goes to the edit box, the first control
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            TakeTitle(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            PluginState.TitleText[0] = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace

INT_PTR TitleDialog(const wchar_t *caption)
{
    PluginState.TitleText[0] = 0;
    INT_PTR result = DialogBoxParamW(PluginState.ModuleHandle, MAKEINTRESOURCEW(IDD_TITLE),
                                     PluginState.EditorWindow, TitleDialogProc, (LPARAM)caption);
    if (result != IDOK)
        PluginState.TitleText[0] = 0;
    return result;
}
