// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The queue between the readers and the consumer: everything comes out in the walker's order,
// a reader's question stands where its file stands, and ending the queue wakes every wait.
#include "extraction/intake_queue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "recording_host.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::FaultyFiles;
using testing::TempDir;

// Waits until the opener has been called for every path, or a few seconds have passed.
bool WaitForOpenings(const FaultyFiles& files, std::size_t count) {
  for (int i = 0; i < 500 && files.Calls().size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return files.Calls().size() >= count;
}

TEST(IntakeQueue, ItemsComeInTheWalkersOrderWithEachQuestionWhereItsFileStands) {
  const TempDir temp;
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(temp.WriteFile("f" + std::to_string(i) + ".txt", "x" + std::to_string(i) + "@y.de"));
  FaultyFiles files;
  files.FailTimes(paths[17], 2, EIO);
  ReadSettings reading;
  reading.opener = &files;
  ProgressCounters progress;
  IntakeQueue queue(QueueLimits{3, 0, 8, 1 << 20, 0}, reading, progress);

  std::vector<FileToRead> toRead;
  std::vector<IntakeStep> steps;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    toRead.push_back(FileToRead{paths[i]});
    steps.push_back(StatusStep{"vor " + std::to_string(i)});
    steps.push_back(FilesStep{});
  }
  ASSERT_TRUE(queue.PushFiles(toRead));
  ASSERT_TRUE(queue.PushSteps(steps));
  queue.Close();

  std::vector<std::string> seen;
  std::vector<IntakeQueue::Item> items;
  for (;;) {
    const IntakeQueue::Next next = queue.Take(items, std::chrono::milliseconds(5000));
    ASSERT_NE(next, IntakeQueue::Next::NotYet) << "nothing came for five seconds";
    if (next == IntakeQueue::Next::End) break;
    for (IntakeQueue::Item& item : items) {
      if (const auto* step = std::get_if<IntakeStep>(&item)) {
        seen.push_back(std::get<StatusStep>(*step).text);
      } else if (const auto* question = std::get_if<IntakeQueue::QuestionItem>(&item)) {
        seen.push_back("ask " + question->failure.path);
        queue.Answer(ReadFailureAnswer::Retry);
      } else {
        const auto& piece = std::get<IntakeQueue::PieceItem>(item);
        seen.push_back("file " + piece.path + " " + std::to_string(piece.piece.addresses.Size()));
      }
    }
    queue.GiveBack(items);
  }
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    expected.push_back("vor " + std::to_string(i));
    if (i == 17) expected.insert(expected.end(), 2, "ask " + paths[i]);
    expected.push_back("file " + paths[i] + " 1");
  }
  EXPECT_EQ(seen, expected);
}

// A reader waiting for an answer, and a reader of a big file waiting for its turn, must both
// wake when the queue ends; otherwise ending the program would hang on joining them.
TEST(IntakeQueue, EndWakesEveryWaitOfTheReaders) {
  const TempDir temp;
  const std::string asking = temp.WriteFile("frage.txt", "a@b.de");
  std::string big;
  while (big.size() < 100000) big += "kunde" + std::to_string(big.size()) + "@firma.de ";
  const std::string waiting = temp.WriteFile("gross.txt", big);
  FaultyFiles files;
  files.FailTimes(asking, 1, EIO);
  ReadSettings reading;
  reading.opener = &files;
  reading.wholeUpTo = 1000;
  reading.windowSize = 100;
  reading.pieceBytes = 100;
  ProgressCounters progress;
  auto queue = std::make_unique<IntakeQueue>(QueueLimits{2, 0, 8, 1 << 20, 0}, reading, progress);
  std::vector<FileToRead> toRead{FileToRead{asking}, FileToRead{waiting}};
  std::vector<IntakeStep> steps{FilesStep{}, FilesStep{}};
  ASSERT_TRUE(queue->PushFiles(toRead));
  ASSERT_TRUE(queue->PushSteps(steps));
  ASSERT_TRUE(WaitForOpenings(files, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both are waiting by now

  std::future<void> ended = std::async(std::launch::async, [&queue] { queue.reset(); });
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a reader did not wake";
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// Opens the real files, after a pause when told to, and counts how many openings are under way
// at once.
class SlowFiles : public FileOpener {
 public:
  explicit SlowFiles(std::chrono::microseconds pause) : pause_(pause) {}
  ReadableFile Open(const std::string& path, Opening how, FolderCache& folders, int& errorNumber) const override {
    const int now = ++underWay_;
    int most = most_;
    while (now > most && !most_.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(pause_);
    --underWay_;
    return FileOpener::Open(path, how, folders, errorNumber);
  }
  int Most() const { return most_; }

 private:
  std::chrono::microseconds pause_;
  mutable std::atomic<int> underWay_{0};
  mutable std::atomic<int> most_{0};
};

// While reading waits (as for a cold disk), the waiting readers join in and many reads are
// under way at once; while it is quick, only the readers of the jobs read. Either way the
// results come in order.
TEST(IntakeQueue, MoreReadsAreUnderWayWhileReadingWaits) {
  const TempDir temp;
  std::vector<std::string> paths;
  for (int i = 0; i < 300; ++i) paths.push_back(temp.WriteFile("f" + std::to_string(i), "k" + std::to_string(i) + "@y.de"));
  for (const auto pause : {std::chrono::microseconds(0), std::chrono::microseconds(2000)}) {
    SlowFiles files(pause);
    ReadSettings reading;
    reading.opener = &files;
    ProgressCounters progress;
    IntakeQueue queue(QueueLimits{2, 10, 4096, 1 << 20, 0}, reading, progress);
    std::vector<FileToRead> toRead;
    std::vector<IntakeStep> steps;
    for (const std::string& path : paths) {
      toRead.push_back(FileToRead{path});
      steps.push_back(FilesStep{});
    }
    ASSERT_TRUE(queue.PushFiles(toRead));
    ASSERT_TRUE(queue.PushSteps(steps));
    queue.Close();
    std::vector<std::string> seen;
    std::vector<IntakeQueue::Item> items;
    while (queue.Take(items, std::chrono::milliseconds(5000)) == IntakeQueue::Next::Items) {
      for (const IntakeQueue::Item& item : items) seen.push_back(std::get<IntakeQueue::PieceItem>(item).path);
      queue.GiveBack(items);
    }
    EXPECT_EQ(seen, paths);
    if (pause.count() == 0) {
      EXPECT_LE(files.Most(), 2) << "quick reads: only the two readers of the jobs";
    } else {
      EXPECT_GE(files.Most(), 6) << "slow reads: the waiting readers join in";
    }
  }
}

}  // namespace
}  // namespace quorvex
