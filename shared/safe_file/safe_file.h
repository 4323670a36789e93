// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of every file the programs make: talvor's include, HEX
// and JSON files, corvane's --output and both windows' Save, beaconbench's
// sounds and waterfalls. A file a beacon or a user relies on is replaced
// whole or not at all, keeps what makes it the file it was (owner, mode,
// ACL and other attributes, hard links), and is never written through a
// link that cannot be trusted; see safe_file.cc.
#ifndef SHARED_SAFE_FILE_SAFE_FILE_H_
#define SHARED_SAFE_FILE_SAFE_FILE_H_

#include <string>
#include <string_view>

namespace safe_file {

// Puts `data` in place of the file `name`, or makes it. Returns an empty
// text, or why it failed, in the same words on every system ("Permission
// denied", "the folder out does not exist"); on failure an existing file
// is left exactly as it was. A name that stands for one of the program's
// own standard streams (/dev/stdout) is written to that stream, waiting
// while it is full. On Windows `name` is UTF-8.
std::string SaveFile(const std::string& name, std::string_view data);

// Writes `data` to the program's standard stream `fd` (1 or 2), all of
// it, waiting while a stream that does not block is full. Returns "" or
// why not.
std::string WriteStream(int fd, std::string_view data);

// Which of the program's standard streams open for writing (0, 1 or 2)
// `name` stands for, such as /dev/stdout; -1 for none.
int StandardStreamNamed(const std::string& name);

// Whether the file `name` was left unfinished by a run killed while it
// wrote the file in place.
bool LeftUnfinished(const std::string& name);

// Whether the names `a` and `b` reach the same file (by device and inode,
// so through links and other names too); "-" stands for standard input.
// False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace safe_file

#endif  // SHARED_SAFE_FILE_SAFE_FILE_H_
