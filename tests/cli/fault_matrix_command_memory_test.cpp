// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan given a path list bigger than the memory it may use: an endless list of paths,
// a list file twice that size of nothing but NUL bytes, and one line that never ends,
// coming down a pipe. Under an address-space limit each run ends in bounded time: the endless
// list with the German word for no memory, the endless line as soon as it is longer than any
// path can be, both with status 2, no list file written and an old one left as it was; the
// empty entries are read as a stream, in bounded memory, and give an empty list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "fault_matrix_command.h"
#include "fault_matrix_save_targets.h"
#include "fault_matrix_trees.h"
#include "temp_dir.h"
#include "util/unique_fd.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;
using testing::RunScanInChild;
using testing::ScanRun;
using testing::TempDir;

// Room for the program, its worker threads and their stacks and heaps, and a few hundred MB of
// list; a list that outgrows it has to end the run.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

constexpr std::string_view kOutOfMemory = "quorvex-scan: Nicht genügend Arbeitsspeicher. Der Lauf wird abgebrochen.\n";

testing::ChildSettings WithLimitedAddressSpace() {
  testing::ChildSettings settings = testing::Watchdog(120s);
  settings.prepare = [] {
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = kAddressSpace;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
  };
  // Should the limit not hold, the run is stopped before it takes the machine's memory.
  settings.memoryLimitKilobytes = 2 * 1024 * 1024;
  return settings;
}

// A named pipe kept full of one text repeated without an end: "x" makes a path list of one line
// that never stops, a path and a line break an endless list. The feeder holds the pipe open
// for reading too, so it never waits for the command and never sees it go.
class EndlessPipe {
 public:
  EndlessPipe(const std::string& path, std::string unit)
      : unit_(std::move(unit)),
        path_(testing::MakeFifoAt(path)),
        pipe_(::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    if (!pipe_.Valid()) throw std::runtime_error("open " + path_);
    feeder_ = std::thread([this] { Feed(); });
  }
  ~EndlessPipe() {
    stop_ = true;
    feeder_.join();
  }
  EndlessPipe(const EndlessPipe&) = delete;
  EndlessPipe& operator=(const EndlessPipe&) = delete;
  const std::string& Path() const { return path_; }

 private:
  void Feed() {
    std::string chunk;
    while (chunk.size() < 65536) chunk += unit_;
    while (!stop_) {
      pollfd wait{pipe_.Get(), POLLOUT, 0};
      if (::poll(&wait, 1, 20) <= 0) continue;
      if (::write(pipe_.Get(), chunk.data(), chunk.size()) < 0 && errno != EAGAIN && errno != EINTR) return;
    }
  }

  std::string unit_;
  std::string path_;
  UniqueFd pipe_;
  std::atomic<bool> stop_{false};
  std::thread feeder_;
};

struct OverflowCase {
  const char* name;
  std::string list;
  std::vector<std::string> options;
  std::string err;
  int exitCode;
  std::string oldListAfter;
};

TEST(FaultMatrixCommand, PathListBiggerThanMemoryEndsWithAGermanMessageAndStatusTwo) {
  if (testing::kBuiltWithAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory and cannot start "
                    "under an address-space limit";
  }
  const TempDir temp;
  // Nothing but NUL bytes: a NUL-separated list of empty entries, twice the address space
  // without a line break, as a regular file whose size is known before it is read.
  const std::string sparse = temp / "liste-ohne-zeilenende";
  testing::MakeSparseFile(sparse, off_t{2} << 30, "", "");
  const std::string named = temp.WriteFile("genannt.txt", "");
  const EndlessPipe endlessList(temp / "endlose-liste", named + "\n");
  const EndlessPipe endlessLine(temp / "endlos", "x");
  const std::string folder = temp.MakeFolder("ausgabe");
  const std::string oldList = temp.WriteFile("ausgabe/liste.txt", testing::kOldList);
  const std::string tooLong = "quorvex-scan: Die Pfadliste '" + endlessLine.Path() +
                              "' enthält einen Pfad, der länger als 4095 Bytes ist; die Liste wird nicht verwendet.\n";

  const OverflowCase cases[] = {
      {"endless list, addresses to standard output", endlessList.Path(), {}, std::string(kOutOfMemory), 2,
       std::string(testing::kOldList)},
      {"endless list, -o a new file", endlessList.Path(), {"-o", folder + "/neu.txt"}, std::string(kOutOfMemory), 2,
       std::string(testing::kOldList)},
      {"one endless line, -o a new CSV file", endlessLine.Path(), {"-o", folder + "/neu.csv", "--csv"}, tooLong, 2,
       std::string(testing::kOldList)},
      {"2 GiB of empty entries, -o over an old list", sparse, {"-o", oldList, "--sort"}, "", 1, ""},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--files-from", c.list});
    const ScanRun run = RunScanInChild(arguments, WithLimitedAddressSpace());
    ASSERT_FALSE(run.child.timedOut) << "quorvex-scan did not end";
    ASSERT_FALSE(run.child.overMemory) << "the address-space limit did not hold";
    ASSERT_FALSE(run.child.unsupported) << "the address space could not be limited";
    EXPECT_EQ(run.child.signal, 0) << "quorvex-scan was killed (an uncaught allocation failure aborts)";
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.ExitCode(), c.exitCode);

    const testing::SaveLeftovers left = testing::LookAt(oldList);
    EXPECT_EQ(left.bytes, c.oldListAfter);
    EXPECT_EQ(left.entries, std::vector<std::string>{"liste.txt"}) << "another list file was written";
  }
}

}  // namespace
}  // namespace quorvex
