// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shared/testing/child_state.h"
#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;

// Only a guard against a hang: every wait below ends on what it waits
// for, which takes milliseconds.
constexpr auto kHang = 60s;

// talvor on the slave side of a pseudo-terminal, as if typed at.
class TerminalTest : public testing::Test {
 protected:
  struct StartOptions {
    std::vector<std::string> args;
    // Set over TERM=xterm and no NO_COLOR; an absent value removes it.
    std::map<std::string, std::optional<std::string>> environment;
    std::optional<std::filesystem::path> output_file;  // for the report
    // Run under a small job-control shell (see RunAsJob).
    bool as_job = false;
  };

  void Start(std::vector<std::string> args) {
    StartOptions options;
    options.args = std::move(args);
    StartWith(options);
  }

  void StartWith(StartOptions options) {
    winsize size = {24, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(folder_.path.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      unsetenv("NO_COLOR");
      test_support::SetEnvironment(options.environment);
      if (options.output_file) {
        int file = open(options.output_file->c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
      }
      std::vector<char*> argv = {const_cast<char*>(TALVOR_BINARY)};
      for (std::string& a : options.args) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (options.as_job) RunAsJob(argv.data());
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  // What a shell with job control does, in the child of forkpty: talvor
  // runs in a process group of its own in the foreground. When it stops,
  // this prints "[stopped]" and waits for SIGUSR1 to bring it back (fg);
  // when it ends, this prints "[left:KEYS]" with the keys it left unread
  // at the terminal, and exits with its status.
  [[noreturn]] static void RunAsJob(char** argv) {
    signal(SIGTTOU, SIG_IGN);
    sigset_t resume;
    sigemptyset(&resume);
    sigaddset(&resume, SIGUSR1);
    sigprocmask(SIG_BLOCK, &resume, nullptr);
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      signal(SIGTTOU, SIG_DFL);
      sigprocmask(SIG_UNBLOCK, &resume, nullptr);
      execv(argv[0], argv);
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      Say("[stopped]\r\n");
      int received;
      sigwait(&resume, &received);
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios mode;
    tcgetattr(STDIN_FILENO, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 2;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    char left[64];
    ssize_t n = read(STDIN_FILENO, left, sizeof left);
    Say("[left:" + std::string(left, n > 0 ? static_cast<size_t>(n) : 0) +
        "]\r\n");
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  static void Say(const std::string& text) {
    ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
  }

  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until `text` has appeared. The terminal's output processing
  // turns each LF into CR LF; undoing that gives the bytes talvor wrote.
  bool ReadUntil(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + kHang;
    for (;;) {
      for (size_t at; (at = output_.find("\r\r\n")) != std::string::npos;) {
        output_.erase(at, 1);
      }
      if (output_.find(text) != std::string::npos) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready = {master_, POLLIN, 0};
      if (left.count() <= 0 ||
          poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        return false;
      }
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<size_t>(n));
    }
  }

  // Written in one go, so that an escape sequence arrives as a terminal
  // sends it, never split by a pause.
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  bool StillRunning() {
    int status;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

  // Reads all that is left, until the terminal's last user has closed it,
  // then waits for talvor's end.
  int WaitForExit() {
    if (master_ >= 0) ReadUntil(std::string(1, '\0'));
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + kHang;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(2ms);
    }
    exited_ = true;
    return status;
  }

  bool TerminalIsCooked() {
    termios mode;
    if (tcgetattr(master_, &mode) != 0) return false;
    return (mode.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
  }

  // talvor takes keys one by one once it has set the terminal so; a key
  // typed before would be the terminal's to echo or to act on.
  bool AwaitRawMode() {
    auto deadline = std::chrono::steady_clock::now() + kHang;
    while (TerminalIsCooked()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // The same, after a prompt or key wait has been shown.
  bool AwaitKeys(const std::string& text) {
    return ReadUntil(text) && AwaitRawMode();
  }

  TempFolder folder_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string output_;
};

// Keys typed at the prompt: a Backspace and a cursor key, then the
// report in colour, a wait that lasts until a key, and a restored terminal.
TEST_F(TerminalTest, PromptEditsColoursAndWaitsForKey) {
  Start({});
  ASSERT_TRUE(AwaitKeys("characters\r\n\r\n\r\nMessage    ")) << output_;
  EXPECT_FALSE(TerminalIsCooked());
  Type("PI4 TESX\x7f\x1b[AT\r");
  ASSERT_TRUE(ReadUntil("Any key to finish...\r\n")) << output_;
  EXPECT_NE(output_.find("Message    PI4 TESX\b \bT\r\n"), std::string::npos);
  EXPECT_NE(output_.find("\x1b[22;95m 2914980037877 \r\n"
                         "\x1b[22;39m\x1b[22;36mPacked message    'PI4 TEST'"),
            std::string::npos);
  EXPECT_NE(output_.find("\x1b[22;36mPacked Hex for export to PIC assembly"
                         "\x1b[22;39m\r\n0xAC, "),
            std::string::npos);
  EXPECT_NE(output_.find(std::string("\x1b[1;39m") + kNotice), std::string::npos);
  // Foreground colours only: a light terminal keeps its background.
  EXPECT_EQ(output_.find(";40m"), std::string::npos) << output_;
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC"), kPi4TestFile);

  // Neither Ctrl+C nor Ctrl+\ as signals end the wait; a key does.
  ASSERT_TRUE(AwaitRawMode());
  kill(pid_, SIGINT);
  kill(pid_, SIGQUIT);
  ASSERT_TRUE(test_support::AwaitSignalsTaken(pid_, {SIGINT, SIGQUIT}));
  ASSERT_TRUE(StillRunning());
  Type("x");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(output_.find("\x1b[0m"), std::string::npos);
  EXPECT_TRUE(TerminalIsCooked());
}

TEST_F(TerminalTest, CommandTailSkipsThePrompt) {
  Start({"PI4", "TEST"});
  ASSERT_TRUE(AwaitKeys("Any key to finish...\r\n")) << output_;
  EXPECT_EQ(output_.find("Message"), std::string::npos);

  ASSERT_TRUE(StillRunning());
  Type("\r");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A message that is not sent as given says so once, as the report's last
// line before the key wait; standard error, on the same screen, stays
// quiet.
TEST_F(TerminalTest, SentAsLineComesOnceBeforeTheKeyWait) {
  Start({"k1abc/p9x"});
  ASSERT_TRUE(AwaitKeys("Any key to finish...\r\n")) << output_;
  const std::string line = "Sent as 'K1ABC/P9': cut after 8 characters";
  EXPECT_NE(output_.find(std::string(kNotice) + "\r\n\x1b[22;39m\x1b[1;39m" + line +
                         "\r\n\x1b[22;39mAny key to finish..."),
            std::string::npos)
      << output_;
  EXPECT_EQ(output_.find(line), output_.rfind(line));
  Type("x");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC").substr(0, 94),
            "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
            "    ;  Message data 'K1ABC/P9'\r\n");
}

TEST_F(TerminalTest, SigtermAtThePromptRestoresTheTerminal) {
  Start({});
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  Type("AB");
  ASSERT_TRUE(ReadUntil("AB"));
  ASSERT_FALSE(TerminalIsCooked());
  kill(pid_, SIGTERM);
  int status = WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(output_.ends_with("\x1b[0m")) << output_;
  EXPECT_TRUE(TerminalIsCooked());
}

// Losing the terminal at the prompt: the pseudo-terminal goes away, so
// talvor gets SIGHUP and must end by it, not by a crash, and must not go
// on to send anything, since nothing was entered.
TEST_F(TerminalTest, HangUpAtThePromptEndsTheRunWithoutAFile) {
  Start({});
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  Type("AB");
  ASSERT_TRUE(ReadUntil("AB"));
  close(master_);
  master_ = -1;
  int status = WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

// A hang-up can leave the terminal in place (a shell that stays, a serial
// line); its settings must then be as they were before the prompt.
TEST_F(TerminalTest, SighupAtThePromptRestoresTheTerminal) {
  Start({});
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  ASSERT_FALSE(TerminalIsCooked());
  kill(pid_, SIGHUP);
  int status = WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_TRUE(output_.ends_with("\x1b[0m")) << output_;
  EXPECT_TRUE(TerminalIsCooked());
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

struct CancelCase {
  std::string name;
  std::string typed;  // before the key or the signal
  std::string key;    // typed to cancel, or
  int signal;         // sent to cancel
  int exit_status;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelTest : public TerminalTest,
                   public testing::WithParamInterface<CancelCase> {};

// A way out at the prompt that does not replace the beacon's file.
TEST_P(CancelTest, RestoresTheTerminalAndKeepsTheFile) {
  const CancelCase& c = GetParam();
  WriteFile(folder_.path / "PI4SYMBS.INC", kOldContent);
  Start({});
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  Type(c.typed);
  ASSERT_TRUE(ReadUntil("Message    " + c.typed)) << output_;
  if (c.signal != 0) {
    kill(pid_, c.signal);
  } else {
    Type(c.key);
  }
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
  EXPECT_NE(output_.find(c.typed + "\r\n\x1b[22;91mCancelled; PI4SYMBS.INC "
                                   "not written\r\n"),
            std::string::npos)
      << output_;
  EXPECT_TRUE(TerminalIsCooked());
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC"), kOldContent);
  EXPECT_EQ(ListFolder(folder_.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    testing::Values(CancelCase{"CtrlC", "", "\x03", 0, 130},
                    CancelCase{"CtrlCAfterText", "AB", "\x03", 0, 130},
                    CancelCase{"CtrlDOnAnEmptyLine", "", "\x04", 0, 1},
                    CancelCase{"Sigint", "AB", "", SIGINT, 130}),
    [](const auto& info) { return info.param.name; });

// Ctrl+D on a line with text is just an ignored control key.
TEST_F(TerminalTest, CtrlDAfterTextIsIgnored) {
  Start({});
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  Type("PI4 TE\x04ST\r");
  ASSERT_TRUE(AwaitKeys("Any key to finish...\r\n")) << output_;
  Type("x");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC"), kPi4TestFile);
}

// Ctrl+Z stops talvor as a shell job, at the prompt and at the key wait;
// the shell gets its terminal back as it was, and after fg the prompt
// and the typed text are redrawn and the key wait still ends on one key.
TEST_F(TerminalTest, CtrlZSuspendsAndFgResumes) {
  StartOptions options;
  options.as_job = true;
  StartWith(options);
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  Type("PI");
  ASSERT_TRUE(ReadUntil("Message    PI")) << output_;
  Type("\x1a");
  ASSERT_TRUE(ReadUntil("[stopped]\r\n")) << output_;
  EXPECT_TRUE(TerminalIsCooked());
  kill(pid_, SIGUSR1);
  ASSERT_TRUE(ReadUntil("[stopped]\r\n\x1b[22;39mMessage    PI")) << output_;
  EXPECT_FALSE(TerminalIsCooked());
  Type("4 TEST\r");
  ASSERT_TRUE(AwaitKeys("Any key to finish...\r\n")) << output_;
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC"), kPi4TestFile);

  output_.clear();
  Type("\x1a");
  ASSERT_TRUE(ReadUntil("[stopped]\r\n")) << output_;
  EXPECT_TRUE(TerminalIsCooked());
  kill(pid_, SIGUSR1);
  ASSERT_TRUE(AwaitRawMode());
  ASSERT_TRUE(StillRunning());
  EXPECT_FALSE(TerminalIsCooked());
  Type("q");
  ASSERT_TRUE(ReadUntil("[left:]")) << output_;
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

class ConsumedKeyTest : public TerminalTest,
                        public testing::WithParamInterface<std::string> {};

// The key that ends the wait is talvor's: nothing of it reaches the
// shell, not a letter, not the rest of a cursor key's sequence.
TEST_P(ConsumedKeyTest, NothingOfTheKeyIsLeft) {
  StartOptions options;
  options.args = {"PI4", "TEST"};
  options.as_job = true;
  StartWith(options);
  ASSERT_TRUE(AwaitKeys("Any key to finish...\r\n")) << output_;

  Type(GetParam());
  ASSERT_TRUE(ReadUntil("[left:")) << output_;
  EXPECT_TRUE(ReadUntil("[left:]")) << output_;
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsumedKeyTest,
                         testing::Values("q", "\x1b[A", "\xc3\xa9"));

// With the report going to a file, the prompt and the typing are still
// seen at the terminal, and the report holds the line as typed.
TEST_F(TerminalTest, PromptStaysOnTheTerminalWhenTheReportIsRedirected) {
  TempFolder reports;
  StartOptions options;
  options.output_file = reports.path / "report.txt";
  StartWith(options);
  ASSERT_TRUE(AwaitKeys("Message    ")) << output_;
  Type("PI4 TESX\x7fT\r");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(output_.find("Message    PI4 TESX\b \bT\r\n"), std::string::npos)
      << output_;
  EXPECT_EQ(ReadFile(reports.path / "report.txt"),
            ExpectedReport(
                std::string("Message    PI4 TEST\r\n") + kPi4TestMessageLines,
                kNotice));
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC"), kPi4TestFile);
}

struct PlainCase {
  std::string name;
  std::map<std::string, std::optional<std::string>> environment;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainTerminalTest : public TerminalTest,
                          public testing::WithParamInterface<PlainCase> {};

// The same report at a terminal, only without a single escape sequence.
TEST_P(PlainTerminalTest, ShowsTheReportWithoutColour) {
  StartOptions options;
  options.args = {"PI4", "TEST"};
  options.environment = GetParam().environment;
  StartWith(options);
  ASSERT_TRUE(AwaitKeys("Any key to finish...\r\n")) << output_;
  Type("x");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(output_, ExpectedReport(kPi4TestMessageLines, kNotice));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlainTerminalTest,
    testing::Values(PlainCase{"NoColor", {{"NO_COLOR", "1"}}},
                    PlainCase{"NoColorEmpty", {{"NO_COLOR", ""}}},
                    PlainCase{"DumbTerminal", {{"TERM", "dumb"}}},
                    PlainCase{"NoTerminalType", {{"TERM", std::nullopt}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace talvor
