// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8, the encoding of every text and file name inside the programs,
// and UTF-16, the Windows system's: the one conversion each way that the
// Windows builds and their tests call.
#ifndef SHARED_TEXT_UTF16_WINDOWS_H_
#define SHARED_TEXT_UTF16_WINDOWS_H_

#include <string>
#include <string_view>

namespace shared {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace shared

#endif  // SHARED_TEXT_UTF16_WINDOWS_H_
