// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file that --print --output and the windows' Save make, so that
// no step of the write can leave a half-written file behind: the text
// goes to a temporary file in the target's own folder, is flushed to the
// disk and takes the old file's mode, and only then is renamed over the
// target in one step. On any failure the temporary file is removed and
// the target is as it was.
#ifndef CORVANE_PLATFORM_SAVE_FILE_H_
#define CORVANE_PLATFORM_SAVE_FILE_H_

#include <string>
#include <string_view>

namespace corvane {

// Replaces the file at `path` (UTF-8), or makes it, with `content`.
// Returns "" on success, else why not, in the system's words ("No such
// file or directory"). A symbolic link is followed: the file it names is
// replaced and the link stays.
std::string SaveFile(const std::string& path, std::string_view content);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_SAVE_FILE_H_
