// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan -o to things that are not regular files: the command's own descriptors, which
// are written where they stand, and devices and pipes, which are written as streams; none of
// them is ever replaced.
#include "cli/output_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"
#include "util/file_io.h"
#include "util/unique_fd.h"

namespace quorvex {
namespace cli {

// For gtest's reports.
void PrintTo(OutputTarget::Kind kind, std::ostream* out) {
  constexpr const char* kNames[] = {"Descriptor", "Stream", "File"};
  *out << kNames[static_cast<int>(kind)];
}

}  // namespace cli
namespace {

using cli::ClassifyOutputTarget;
using cli::OutputTarget;
using testing::CommandRun;
using testing::ReadFileBytes;
using testing::RunQuorvexScan;
using testing::RunSettings;
using testing::TempDir;

constexpr const char* kMail = "Gruss an Anna@Firma.com und bert@werk.de\n";
// The list file of kMail: newest address on top, CR LF.
constexpr const char* kList = "bert@werk.de\r\nanna@firma.com\r\n";

// Runs the script with /bin/sh, with $SCAN the built command, $IN a file to scan and $OUT a
// file of the script's own; returns the exit status of the script.
int RunShell(const std::string& script, const std::string& in, const std::string& out) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setenv("SCAN", QUORVEX_SCAN_BINARY, 1);
    ::setenv("IN", in.c_str(), 1);
    ::setenv("OUT", out.c_str(), 1);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> EntriesOf(const TempDir& temp) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) names.insert(entry.path().filename());
  return names;
}

TEST(OutputTarget, DescriptorsByNameDevicesAndPipesAsStreamsFilesReplaced) {
  const TempDir temp;
  const std::string file = temp.WriteFile("liste.txt", "alt");
  const std::string fifo = temp / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", temp / "nichts");
  const struct {
    std::string path;
    OutputTarget::Kind kind;
    int fd;
  } cases[] = {
      {"-", OutputTarget::Kind::Descriptor, 1},
      {"/dev/stdout", OutputTarget::Kind::Descriptor, 1},
      {"/dev/stderr", OutputTarget::Kind::Descriptor, 2},
      {"/dev/stdin", OutputTarget::Kind::Descriptor, 0},
      {"/dev/fd/0", OutputTarget::Kind::Descriptor, 0},
      {"/dev/fd/17", OutputTarget::Kind::Descriptor, 17},
      {"/proc/self/fd/3", OutputTarget::Kind::Descriptor, 3},
      {"/dev/null", OutputTarget::Kind::Stream, -1},
      {temp / "nichts", OutputTarget::Kind::Stream, -1},  // a link to a device
      {fifo, OutputTarget::Kind::Stream, -1},
      {file, OutputTarget::Kind::File, -1},
      {temp / "neu.txt", OutputTarget::Kind::File, -1},
      {temp.Path().string(), OutputTarget::Kind::File, -1},  // WriteWholeFile says why not
      // Not the way the system writes a descriptor's name: no descriptor of ours.
      {"/dev/fd/x", OutputTarget::Kind::File, -1},
      {"/dev/fd/", OutputTarget::Kind::File, -1},
      {"/dev/fd/99999999999", OutputTarget::Kind::File, -1},
      {"./-", OutputTarget::Kind::File, -1},
  };
  for (const auto& c : cases) {
    const OutputTarget target = ClassifyOutputTarget(c.path);
    EXPECT_EQ(target.kind, c.kind) << c.path;
    EXPECT_EQ(target.fd, c.fd) << c.path;
  }
}

// The shell connected the descriptor to a file that other commands write to before and after;
// reopening the name, or renaming a new file over it, would lose their lines.
TEST(OutputTarget, TheCommandsOwnDescriptorsAreWrittenWhereTheyStand) {
  const TempDir temp;
  const std::string in = temp.WriteFile("post.txt", kMail);
  const std::string out = temp / "ausgabe.txt";
  const std::string inOrder = std::string("vorher\n") + kList + "nachher\n";
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {R"(( echo vorher; "$SCAN" -o /dev/stdout "$IN"; echo nachher ) > "$OUT")", inOrder},
      {R"(( echo vorher; "$SCAN" -o - "$IN"; echo nachher ) > "$OUT")", inOrder},
      {R"(( echo vorher >&2; "$SCAN" -o /dev/stderr "$IN"; echo nachher >&2 ) 2> "$OUT")", inOrder},
      // Descriptor 3 shares the opening, and so the position, of standard output.
      {R"(( echo vorher; "$SCAN" -o /dev/fd/3 "$IN"; echo nachher ) > "$OUT" 3>&1)", inOrder},
      {R"(( echo vorher; "$SCAN" --csv -o /proc/self/fd/1 "$IN"; echo nachher ) > "$OUT")",
       std::string("vorher\nE-Mail-Adresse\r\n") + kList + "nachher\n"},
      // Appended to what the file held already.
      {R"(echo alt > "$OUT"; ( echo vorher; "$SCAN" -o /dev/stdout "$IN"; echo nachher ) >> "$OUT")", "alt\n" + inOrder},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(out);
    EXPECT_EQ(RunShell(c.script, in, out), 0) << c.script;
    EXPECT_EQ(ReadFileBytes(out), c.expected) << c.script;
    EXPECT_EQ(EntriesOf(temp), (std::set<std::string>{"ausgabe.txt", "post.txt"})) << c.script;
  }
}

TEST(OutputTarget, DescriptorThatCannotBeWrittenIsTold) {
  const TempDir temp;
  const std::string in = temp.WriteFile("post.txt", kMail);
  const std::string err = temp / "fehler.txt";
  const std::string refused = "quorvex-scan: Die Datei '/dev/fd/9' konnte nicht geschrieben werden (Schreiben): " +
                              DescribeErrorNumber(EBADF) + "\n";
  const struct {
    std::string script;
    std::string err;
  } cases[] = {
      {R"("$SCAN" -o /dev/fd/9 "$IN" 2> "$OUT")", refused},                // not open
      {R"("$SCAN" -o /dev/fd/9 "$IN" 9< "$IN" 2> "$OUT")", refused},       // open for reading only
      {R"("$SCAN" -o - "$IN" >&- 2> "$OUT")",                              // standard output closed
       "quorvex-scan: Die Ausgabe konnte nicht geschrieben werden: " + DescribeErrorNumber(EBADF) + "\n"},
      {R"("$SCAN" -o /dev/full "$IN" 2> "$OUT")",
       "quorvex-scan: Die Datei '/dev/full' konnte nicht geschrieben werden (Schreiben): " +
           DescribeErrorNumber(ENOSPC) + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunShell(c.script, in, err), 2) << c.script;
    EXPECT_EQ(ReadFileBytes(err), c.err) << c.script;
  }
  EXPECT_EQ(ReadFileBytes(in), kMail);
}

TEST(OutputTarget, DevNullTakesTheListAndStaysTheDevice) {
  const TempDir temp;
  const std::string in = temp.WriteFile("post.txt", kMail);
  std::filesystem::create_symlink("/dev/null", temp / "nichts");
  for (const std::string& target : {std::string("/dev/null"), temp / "nichts"}) {
    const CommandRun run = RunQuorvexScan({"-o", target, in});
    EXPECT_EQ(run.err, "") << target;
    EXPECT_EQ(run.out, "") << target;
    EXPECT_EQ(run.exitCode, 0) << target;
  }
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, ::makedev(1, 3));
  EXPECT_TRUE(std::filesystem::is_symlink(temp / "nichts"));
  EXPECT_EQ(std::filesystem::read_symlink(temp / "nichts"), "/dev/null");
}

TEST(OutputTarget, FifoWithAReaderGetsTheListAndStaysAFifo) {
  const TempDir temp;
  const std::string in = temp.WriteFile("post.txt", kMail);
  const std::string fifo = temp / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there before the command starts, so its open does not wait; the list fits
  // into the pipe's buffer and is read once the command has ended. Had the command not
  // written into the pipe, the read would find no writer and end at once, empty.
  const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.Valid());
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--csv"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-o", fifo, in});
    const CommandRun run = RunQuorvexScan(arguments);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    std::string received(4096, '\0');
    const ssize_t count = ::read(reader.Get(), received.data(), received.size());
    received.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    EXPECT_EQ(received, (options.empty() ? "" : "E-Mail-Adresse\r\n") + std::string(kList));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(EntriesOf(temp), (std::set<std::string>{"pipe", "post.txt"}));
}

// A reader that stops early (| head) is no error, whichever name -o gave standard output.
TEST(OutputTarget, ClosedPipeOnStandardOutputEndsQuietly) {
  const TempDir temp;
  std::string mail;
  for (int i = 0; i < 50000; ++i) mail += "nutzer" + std::to_string(i) + "@beispiel.de\n";
  const std::string in = temp.WriteFile("viele.txt", mail);
  RunSettings settings;
  settings.closedOutput = true;
  for (const char* target : {"-", "/dev/stdout", "/dev/fd/1"}) {
    const CommandRun run = RunQuorvexScan({"-o", target, in}, settings);
    EXPECT_EQ(run.err, "") << target;
    EXPECT_EQ(run.exitCode, 0) << target;
  }
}

}  // namespace
}  // namespace quorvex
