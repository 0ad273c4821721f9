#include "hostsim/whole_file.h"

#include <windows.h>

#include "hostsim/text_convert.h"

namespace hostsim {

bool ReadWholeFile(const std::wstring &path, std::string *bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes->append(chunk, got);
    CloseHandle(f);
    return true;
}

bool WriteWholeFile(const std::wstring &path, const std::string &bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = bytes.empty() || WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
    return ok && put == bytes.size();
}

bool ReadWholeFile(const std::string &path, std::string *bytes) { return ReadWholeFile(AnsiToWide(path), bytes); }
bool WriteWholeFile(const std::string &path, const std::string &bytes) { return WriteWholeFile(AnsiToWide(path), bytes); }

} // namespace hostsim
