// The title dialog of pins, anchors and index entries (dialog 118).
#pragma once
#include <windows.h>

#define TitleLater L"後で入力します"
#define PinTitleCaption L"ピンのタイトル"
#define AnchorTitleCaption L"アンカーのタイトル"
#define IndexTitleCaption L"インデックスのタイトル"

// Opens the dialog modally over EditorWindow with `caption`. IDOK: the title, one line of 1
// to 511 bytes, is in PluginState.TitleText; IDCANCEL: TitleText is empty.
INT_PTR TitleDialog(const wchar_t *caption);
