// Text between the portable core, which works in 8-bit std::string (ASCII numbers, UTF-8
// file names), and the Win32 side, which is UTF-16 throughout.
#pragma once

#include <string>
#include <string_view>

// UTF-8 (and so ASCII) to UTF-16; a malformed sequence becomes U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);
