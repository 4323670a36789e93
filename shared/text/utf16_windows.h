// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8, the encoding of every text and file name inside the programs,
// and UTF-16, the Windows system's: the one conversion each way that the
// Windows builds and their tests call.
#ifndef SHARED_TEXT_UTF16_WINDOWS_H_
#define SHARED_TEXT_UTF16_WINDOWS_H_

#include <string>
#include <string_view>

namespace shared {

// The Windows code page of UTF-8, CP_UTF8.
inline constexpr unsigned kUtf8CodePage = 65001;

// `text` as UTF-16: UTF-8, or the text of another code page such as the
// system's ANSI one (CP_ACP).
std::wstring Widen(std::string_view text, unsigned code_page = kUtf8CodePage);
std::string Narrow(std::wstring_view utf16);

}  // namespace shared

#endif  // SHARED_TEXT_UTF16_WINDOWS_H_
