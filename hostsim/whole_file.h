// A whole file's bytes, read or (re)written at once: documents, scripts, dumps, fixtures.
#pragma once
#include <string>

namespace hostsim {

// The path ANSI or UTF-16.
bool ReadWholeFile(const std::string &path, std::string *bytes);
bool WriteWholeFile(const std::string &path, const std::string &bytes);
bool ReadWholeFile(const std::wstring &path, std::string *bytes);
bool WriteWholeFile(const std::wstring &path, const std::string &bytes);

} // namespace hostsim
