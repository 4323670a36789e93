// SPDX-License-Identifier: GPL-3.0-or-later
// What a child process is doing, as Linux reports it in /proc: for the
// tests that must wait for a state of the child, not for a time (a wait
// of a fixed time passes on a loaded machine without testing anything).
// The deadlines only guard against a hang.
#ifndef SHARED_TESTING_CHILD_STATE_H_
#define SHARED_TESTING_CHILD_STATE_H_

#include <sys/types.h>

#include <chrono>
#include <initializer_list>

namespace test_support {

inline constexpr std::chrono::seconds kChildStateDeadline{20};

// Waits until the child has taken each of `signals` (none is pending any
// more: ignored, handled, or acted on) and is asleep again or has ended.
// False when the deadline passed first.
bool AwaitSignalsTaken(
    pid_t child, std::initializer_list<int> signals,
    std::chrono::milliseconds deadline = kChildStateDeadline);

// Waits until the child blocks in poll(2), as a program waiting for room
// in a full pipe does. False when it ended or the deadline passed first.
bool AwaitBlockedInPoll(
    pid_t child, std::chrono::milliseconds deadline = kChildStateDeadline);

}  // namespace test_support

#endif  // SHARED_TESTING_CHILD_STATE_H_
