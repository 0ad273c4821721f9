// The caption of every box the plug-in shows: its errors, its questions and the uninstall's.
#pragma once

inline constexpr wchar_t PluginCaption[] = L"QiroOrvel";
