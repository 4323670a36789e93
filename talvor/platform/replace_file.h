#ifndef TALVOR_PLATFORM_REPLACE_FILE_H_
#define TALVOR_PLATFORM_REPLACE_FILE_H_

#include <string>
#include <string_view>

namespace talvor {

// Puts `data` in place of the file `name` in the current folder, whole or
// not at all. Returns 0, or the errno of the step that failed; on failure
// an existing file is left exactly as it was.
int ReplaceIncludeFile(const std::string& name, std::string_view data);

}  // namespace talvor

#endif  // TALVOR_PLATFORM_REPLACE_FILE_H_
