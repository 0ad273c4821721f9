// Uninstall confirmation: the settings key goes only after the user agrees twice. Only the
// plug-in's own key is deleted; its parent key may hold other keys, which stay.
#include "plugin/uninstall.h"

#include "base/caption.h"
#include "settings/settings_store.h"

namespace {

const wchar_t AskRemoveDll[] = L"DLLを削除しますか?";
const wchar_t AskEraseRegistry[] = L"レジストリ情報を消去しますか?";

int AskYes(HWND window, const wchar_t *text)
{
    return MessageBoxW(window, text, PluginCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

int ConfirmUninstall(HWND window)
{
    if (!AskYes(window, AskRemoveDll))
        return 0;
    if (AskYes(window, AskEraseRegistry))
        DeleteSettingsKey();
    return 1;
}
