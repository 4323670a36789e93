// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8, the encoding of the table's and the form's texts and of file
// names in the core, and UTF-16, the system's.
#ifndef CORVANE_PLATFORM_UTF16_WINDOWS_H_
#define CORVANE_PLATFORM_UTF16_WINDOWS_H_

#include <string>
#include <string_view>

namespace corvane {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_UTF16_WINDOWS_H_
