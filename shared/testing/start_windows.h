// SPDX-License-Identifier: GPL-3.0-or-later
// The one start of a child process in the tests' Windows runners: the
// process runner's and that of the tests which start a program at a
// console of their own.
#ifndef SHARED_TESTING_START_WINDOWS_H_
#define SHARED_TESTING_START_WINDOWS_H_

#include <windows.h>

#include <string>

namespace test_support {

// The child's standard input, output and error, which it inherits.
struct StandardHandles {
  HANDLE input;
  HANDLE output;
  HANDLE errors;
};

// CreateProcessW of `program` with `command_line` and `handles`;
// `environment` and `folder` as CreateProcessW takes them (nullptr: this
// process's). Throws std::runtime_error with SystemFailure's line when it
// cannot start.
//
// Under Wine a new process now and then dies before it runs any of its
// own code: it cannot map the shared user data page at its fixed address
// (Wine's "failed to map the shared user data: c0000018"), and the start
// fails with ERROR_INTERNAL_ERROR. That clash in the new address space
// says nothing of the program, and a new process does not meet it again,
// so such a start is tried again, a few times at most; any other failure
// is thrown at once.
PROCESS_INFORMATION StartChild(const std::wstring& program,
                               std::wstring command_line,
                               const StandardHandles& handles, DWORD flags = 0,
                               wchar_t* environment = nullptr,
                               const wchar_t* folder = nullptr);

}  // namespace test_support

#endif  // SHARED_TESTING_START_WINDOWS_H_
