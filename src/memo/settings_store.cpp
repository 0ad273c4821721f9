// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "memo/settings_store.h"

HKEY OpenSettingsKey() { return NULL; }
int ReadSettingInt(HKEY, const char *, int fallback) { return fallback; }
void WriteSettingInt(HKEY, const char *, int) {}
char *ReadSettingText(HKEY, const char *, const char *, char *buffer, size_t) { return buffer; }
void WriteSettingText(HKEY, const char *, const char *) {}
int GetFlag(const char *) { return 0; }
void SetFlag(const char *, int) {}
int ReadBaseDir(char *) { return 0; }
void WriteBaseDir(const char *) {}
int GetValidBaseDir(char *) { return 0; }
int ExpandPathVariable(char *) { return 0; }
int ContractPathVariable(char *) { return 0; }
