// Uninstall confirmation: the settings key goes only after the user agrees twice. Only that
// key is deleted: its parent key, and any other keys the parent holds, stay.
#include "plugin/uninstall.h"

#include "memo/settings_store.h"

namespace {

const char UninstallCaption[] = "QiroOrvel";
const char AskRemoveDll[] = "DLLを削除しますか?";
const char AskEraseRegistry[] = "レジストリ情報を消去しますか?";
const char SettingsSubkey[] = "QiroOrvel";

int AskYes(HWND window, const char *text)
{
    return MessageBoxA(window, text, UninstallCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

int ConfirmUninstall(HWND window)
{
    if (!AskYes(window, AskRemoveDll))
        return 0;
    if (AskYes(window, AskEraseRegistry)) {
        HKEY parent = NULL;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsParentPath, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS) {
            RegDeleteKeyA(parent, SettingsSubkey);
            RegCloseKey(parent);
        }
    }
    return 1;
}
