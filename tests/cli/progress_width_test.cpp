// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The progress line on terminals of different widths: it must stay within one row, or every
// redraw leaves a wrapped row of debris behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "temp_dir.h"
#include "util/unique_fd.h"

namespace quorvex {
namespace {

using testing::TempDir;

constexpr ScanProgress kProgress{1234, 100000, 12300000, 512000000};

TEST(FittedProgressText, DropsTheAmountsFirstThenTheNameThenWords) {
  const std::string full = "quorvex-scan: 1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB";  // 61 columns
  const std::string files = "quorvex-scan: 1.234 von 100.000 Dateien";                       // 39
  const std::string bare = "1.234 von 100.000 Dateien";                                       // 25
  const std::string shortForm = "1.234 von 100.000";                                          // 17
  const std::string tiny = "1.234/100.000";                                                   // 13
  const struct {
    std::size_t columns;
    std::string text;
  } cases[] = {
      {0, full},  // width unknown: no limit
      {200, full}, {62, full},
      // The last column stays free: a line that fills it makes many terminals wrap.
      {61, files}, {40, files}, {39, bare}, {26, bare}, {25, shortForm}, {20, shortForm}, {18, shortForm},
      {17, tiny},  {14, tiny},  {13, ""},   {1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::FittedProgressText(kProgress, c.columns), c.text) << c.columns;
}

// A pseudo-terminal of the given width: the test reads what a terminal would be shown.
struct Terminal {
  explicit Terminal(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    int controller = -1, device = -1;
    if (::openpty(&controller, &device, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    side = UniqueFd(controller);
    program = UniqueFd(device);
  }
  void Resize(unsigned short columns) const {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ::ioctl(side.Get(), TIOCSWINSZ, &size);
  }
  // What arrived so far, or until the other side is closed when waitForEnd.
  std::string Received(bool waitForEnd = false) const {
    std::string text;
    for (;;) {
      pollfd ready{side.Get(), POLLIN, 0};
      if (::poll(&ready, 1, waitForEnd ? 60000 : 100) <= 0) return text;
      char buffer[4096];
      const ssize_t count = ::read(side.Get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return text;  // EIO once no one holds the terminal any more
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }
  UniqueFd side;     // what the terminal window holds
  UniqueFd program;  // what a program is given as its standard error
};

TEST(ProgressLine, AsksForTheWidthAtEveryRedraw) {
  const Terminal terminal(200);
  {
    cli::ProgressLine line(terminal.program.Get());
    line.Show(kProgress);
    EXPECT_EQ(terminal.Received(), "\rquorvex-scan: 1.234 von 100.000 Dateien, 12,3 MB von 512,0 MB\x1b[K");
    terminal.Resize(20);
    line.Show(kProgress);
    EXPECT_EQ(terminal.Received(), "\r1.234 von 100.000\x1b[K");
    // Too narrow for anything: the line shown is taken away, and nothing is drawn after that.
    terminal.Resize(10);
    line.Show(kProgress);
    EXPECT_EQ(terminal.Received(), "\r\x1b[K");
    line.Show(kProgress);
    EXPECT_EQ(terminal.Received(), "");
    terminal.Resize(40);
    line.Show(kProgress);
    EXPECT_EQ(terminal.Received(), "\rquorvex-scan: 1.234 von 100.000 Dateien\x1b[K");
  }
  EXPECT_EQ(terminal.Received(), "\r\x1b[K") << "the line must be taken away at the end";
}

// The rows a terminal shows for what it received: every carriage return starts the row anew,
// and the erase sequence draws nothing.
std::vector<std::string> DrawnTexts(std::string received) {
  std::vector<std::string> texts;
  for (std::size_t erase; (erase = received.find("\x1b[K")) != std::string::npos;) received.erase(erase, 3);
  std::size_t start = 0;
  for (std::size_t end; (end = received.find('\r', start)) != std::string::npos; start = end + 1) {
    texts.push_back(received.substr(start, end - start));
  }
  texts.push_back(received.substr(start));
  return texts;
}

// quorvex-scan with its standard error on a terminal of this width (the progress line is then
// shown without being asked for); what the terminal received.
std::string ScanOnTerminal(unsigned short columns, const std::vector<std::string>& paths) {
  const Terminal terminal(columns);
  std::vector<std::string> argv{QUORVEX_SCAN_BINARY};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::vector<char*> rawArgv;
  for (std::string& argument : argv) rawArgv.push_back(argument.data());
  rawArgv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_RDWR);
    if (quiet < 0) ::_exit(126);
    ::dup2(quiet, STDIN_FILENO);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(terminal.program.Get(), STDERR_FILENO);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  }
  // Only the child may hold the terminal, so its end is seen as the end of the output.
  const_cast<UniqueFd&>(terminal.program).Close();
  const std::string received = terminal.Received(true);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return received;
}

TEST(ProgressLine, QuorvexScanKeepsItsLineWithinTheTerminal) {
  const TempDir temp;
  const std::vector<std::string> files = {temp.WriteFile("a.txt", "anna@firma.com\n"),
                                          temp.WriteFile("b.txt", "bert@werk.de\n"),
                                          temp.WriteFile("c.txt", "carl@post.org\n")};
  const struct {
    unsigned short columns;
    std::string last;  // the last line drawn, for all three files
  } cases[] = {
      {200, "quorvex-scan: 3 von 3 Dateien, 42 B von 42 B"},
      {20, "3 von 3 Dateien"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string received = ScanOnTerminal(c.columns, files);
    ASSERT_TRUE(received.ends_with("\r\x1b[K")) << ::testing::PrintToString(received) << " must end cleared";
    std::vector<std::string> drawn = DrawnTexts(received);
    for (const std::string& text : drawn) {
      EXPECT_LT(text.size(), c.columns) << ::testing::PrintToString(text);
      EXPECT_EQ(text.find('\n'), std::string::npos) << ::testing::PrintToString(text);
    }
    std::erase(drawn, "");
    ASSERT_FALSE(drawn.empty()) << ::testing::PrintToString(received);
    EXPECT_EQ(drawn.back(), c.last);
  }
}

}  // namespace
}  // namespace quorvex
