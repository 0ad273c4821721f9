// Whole strings between the encodings the stand-in meets: the ANSI code page (932 here) of the
// host's ANSI messages and paths, UTF-16 of its documents, UTF-8 of scripts and dumps.
#pragma once
#include <string>

namespace hostsim {

// ANSI (code page 932 here) and UTF-16, whole strings.
std::wstring AnsiToWide(const std::string &ansi);
std::string WideToAnsi(const std::wstring &wide);
// UTF-8 and UTF-16, every unit kept: a lone surrogate is written as the three bytes of its own
// code point (ED A0 80 for U+D800) and read back as that unit; a byte that begins no
// character reads as U+FFFD. Scripts, dumps and the tests' texts all go through these.
std::string WideToUtf8(const std::wstring &wide);
std::wstring Utf8ToWide(const std::string &utf8);

} // namespace hostsim
