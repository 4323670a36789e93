// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/text/utf16_windows.h"

#include <windows.h>

namespace shared {

// Converts between narrow text and UTF-16 in two calls each: the first measures, the second fills
// a string of that size. The assertion ties the header's constant to the system's CP_UTF8.
static_assert(kUtf8CodePage == CP_UTF8);

std::wstring Widen(std::string_view text, unsigned code_page) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(
      code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(),
                                       static_cast<int>(utf16.size()), nullptr,
                                       0, nullptr, nullptr);
  // The length was passed explicitly, so size counts no terminator: U+00E9 alone gives 2.
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                      narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace shared
