/*
 * Converts in two passes, one that measures and one that fills a string of that size; a failed
 * measurement gives an empty string.
 */
#include "framework/Text.h"

#include <windows.h>

#include <climits>

// Both directions without flags: MB_ERR_INVALID_CHARS would fail the whole text where a
// replacement character keeps the rest of it readable.

std::wstring Widen(std::string_view text) {
    // The API takes the length as an int and fails on 0, so neither case may reach it.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int nSource = static_cast<int>(text.size());
    const int nLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), nSource, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(nLength > 0 ? nLength : 0), L'\0');
    if (nLength > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), nSource, wide.data(), nLength);
    }
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int nSource = static_cast<int>(text.size());
    // With the source length passed explicitly, no terminator is counted: the single unit U+20AC
    // measures as 3 bytes.
    const int nLength =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), nSource, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(nLength > 0 ? nLength : 0), '\0');
    if (nLength > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), nSource, narrow.data(), nLength, nullptr,
                            nullptr);
    }
    return narrow;
}
