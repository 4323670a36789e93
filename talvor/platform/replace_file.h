// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_PLATFORM_REPLACE_FILE_H_
#define TALVOR_PLATFORM_REPLACE_FILE_H_

#include <string>
#include <string_view>

namespace talvor {

// Puts `data` in place of the file `name`, whole or not at all, keeping
// what makes the file the one it was (see the POSIX version). Returns an
// empty text, or why it failed; on failure an existing file is left
// exactly as it was.
std::string ReplaceFile(const std::string& name, std::string_view data);

// Which of talvor's standard streams open for writing (0, 1 or 2) `name`
// stands for, such as /dev/stdout; -1 for none.
int StandardStreamNamed(const std::string& name);

// Whether the file `name` was left unfinished by a run killed while it
// wrote the file in place.
bool LeftUnfinished(const std::string& name);

}  // namespace talvor

#endif  // TALVOR_PLATFORM_REPLACE_FILE_H_
