#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;

// talvor on the slave side of a pseudo-terminal, as if typed at.
class TerminalTest : public testing::Test {
 protected:
  void Start(std::vector<std::string> args) {
    winsize size = {24, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(folder_.path.c_str()) != 0) _exit(126);
      std::vector<char*> argv = {const_cast<char*>(TALVOR_BINARY)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until `text` has appeared, or for at most `limit`. The
  // terminal's output processing turns each LF into CR LF; undoing that
  // gives the bytes talvor wrote.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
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

  int WaitForExit() {
    int status = -1;
    for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    ReadUntil("\x01", 100ms);  // whatever is left
    exited_ = true;
    return status;
  }

  bool TerminalIsCooked() {
    termios mode;
    if (tcgetattr(master_, &mode) != 0) return false;
    return (mode.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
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
  ASSERT_TRUE(ReadUntil("characters\r\n\r\n\r\nMessage    ", 5s)) << output_;
  EXPECT_FALSE(TerminalIsCooked());
  Type("PI4 TESX\x7f\x1b[AT\r");
  ASSERT_TRUE(ReadUntil("Any key to finish...\r\n", 5s)) << output_;
  EXPECT_NE(output_.find("Message    PI4 TESX\b \bT\r\n"), std::string::npos);
  EXPECT_NE(output_.find("\x1b[95;40m 2914980037877 \r\n"
                         "\x1b[37;40m\x1b[36;40mPacked message    'PI4 TEST'"),
            std::string::npos);
  EXPECT_NE(output_.find("\x1b[36;40mPacked Hex for export to PIC assembly"
                         "\x1b[37;40m\r\n0xAC, "),
            std::string::npos);
  EXPECT_NE(output_.find(std::string("\x1b[97;40m") + kNotice),
            std::string::npos);
  EXPECT_EQ(ReadFile(folder_.path + "/PI4SYMBS.INC"), kPi4TestFile);

  // Neither Ctrl+C nor Ctrl+\ as signals end the wait; a key does.
  std::this_thread::sleep_for(300ms);
  kill(pid_, SIGINT);
  kill(pid_, SIGQUIT);
  std::this_thread::sleep_for(200ms);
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
  ASSERT_TRUE(ReadUntil("Any key to finish...\r\n", 5s)) << output_;
  EXPECT_EQ(output_.find("Message"), std::string::npos);
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(StillRunning());
  Type("\r");
  int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TerminalTest, SigtermAtThePromptRestoresTheTerminal) {
  Start({});
  ASSERT_TRUE(ReadUntil("Message    ", 5s)) << output_;
  Type("AB");
  ASSERT_TRUE(ReadUntil("AB", 5s));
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
  ASSERT_TRUE(ReadUntil("Message    ", 5s)) << output_;
  Type("AB");
  ASSERT_TRUE(ReadUntil("AB", 5s));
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
  ASSERT_TRUE(ReadUntil("Message    ", 5s)) << output_;
  ASSERT_FALSE(TerminalIsCooked());
  kill(pid_, SIGHUP);
  int status = WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_TRUE(output_.ends_with("\x1b[0m")) << output_;
  EXPECT_TRUE(TerminalIsCooked());
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

}  // namespace
}  // namespace talvor
