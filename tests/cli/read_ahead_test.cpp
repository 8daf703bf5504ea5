#include "cli/read_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace quorvex::cli {
namespace {

using testing::TempDir;

// Gives each path's own name as its text, fails for names ending in "!", and counts reads
// per path so a file read twice shows.
class CountingReader {
 public:
  ReadAhead::Reader Reader() {
    return [this](const std::string& path, int& errorNumber) {
      const std::lock_guard lock(mutex_);
      ++reads_[path];
      if (path.back() == '!') {
        errorNumber = EIO;
        return std::string();
      }
      return "text of " + path;
    };
  }
  int ReadsOf(const std::string& path) {
    const std::lock_guard lock(mutex_);
    return reads_[path];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> reads_;
};

TEST(ReadAhead, FilesAndFolderFilesArriveInTheIntakesOrderEachReadOnce) {
  const TempDir temp;
  const std::string first = temp.WriteFile("first.txt", "");
  const std::string folder = temp.MakeFolder("D");
  const std::string last = temp.WriteFile("last.txt", "");
  const std::vector<std::string> folderFiles{temp / "D/a", temp / "D/b", temp / "D/c"};

  CountingReader counting;
  ReadAhead readAhead(counting.Reader(), 1 << 20, 2);
  readAhead.Start({first, temp / "missing", folder, last});

  int errorNumber = 0;
  EXPECT_EQ(readAhead.Take(first, errorNumber), "text of " + first);
  // Let the reader get to the folder and wait there for its files to be named.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  readAhead.FolderCollected(folderFiles);
  for (const std::string& file : folderFiles) EXPECT_EQ(readAhead.Take(file, errorNumber), "text of " + file);
  EXPECT_EQ(readAhead.Take(last, errorNumber), "text of " + last);
  EXPECT_EQ(errorNumber, 0);
  for (const std::string& path : {first, folderFiles[0], folderFiles[1], folderFiles[2], last}) {
    EXPECT_EQ(counting.ReadsOf(path), 1) << path;
  }
  EXPECT_EQ(counting.ReadsOf(temp / "missing"), 0);
}

// Several readers finish in any order; the scan must still get every file in its place,
// also when there is room for just one file at a time.
TEST(ReadAhead, ManyFilesThroughSeveralReadersKeepTheirOrder) {
  const TempDir temp;
  const std::string one = temp.MakeFolder("one");
  const std::string two = temp.MakeFolder("two");
  const std::string single = temp.WriteFile("single.txt", "");
  std::vector<std::string> oneFiles, twoFiles;
  for (int i = 0; i < 300; ++i) {
    oneFiles.push_back(temp / ("one/" + std::to_string(i)));
    twoFiles.push_back(temp / ("two/" + std::to_string(i)));
  }
  for (const std::size_t budget : {std::size_t{1}, std::size_t{1} << 20}) {
    CountingReader counting;
    ReadAhead readAhead(counting.Reader(), budget, 3);
    readAhead.Start({one, single, two});
    int errorNumber = 0;
    readAhead.FolderCollected(oneFiles);
    for (const std::string& file : oneFiles) ASSERT_EQ(readAhead.Take(file, errorNumber), "text of " + file);
    ASSERT_EQ(readAhead.Take(single, errorNumber), "text of " + single);
    readAhead.FolderCollected(twoFiles);
    for (const std::string& file : twoFiles) ASSERT_EQ(readAhead.Take(file, errorNumber), "text of " + file);
    for (const std::string& file : oneFiles) EXPECT_EQ(counting.ReadsOf(file), 1) << file;
    for (const std::string& file : twoFiles) EXPECT_EQ(counting.ReadsOf(file), 1) << file;
  }
}

TEST(ReadAhead, ReadFailureIsPassedOnAndARetryReadsAgain) {
  const TempDir temp;
  const std::string broken = temp.WriteFile("broken!", "");
  CountingReader counting;
  ReadAhead readAhead(counting.Reader(), 1 << 20, 2);
  readAhead.Start({broken});

  int errorNumber = 0;
  readAhead.Take(broken, errorNumber);
  EXPECT_EQ(errorNumber, EIO);
  errorNumber = 0;
  readAhead.Take(broken, errorNumber);  // the question was answered "retry"
  EXPECT_EQ(errorNumber, EIO);
  EXPECT_EQ(counting.ReadsOf(broken), 2);
}

// The disk changed between the reader's look and the intake's: the intake asks for
// something else, and gets it, read there and then.
TEST(ReadAhead, UnexpectedPathIsReadDirectly) {
  const TempDir temp;
  const std::string expected = temp.WriteFile("expected.txt", "");
  CountingReader counting;
  ReadAhead readAhead(counting.Reader(), 1 << 20, 2);
  readAhead.Start({expected});
  int errorNumber = 0;
  EXPECT_EQ(readAhead.Take("/elsewhere", errorNumber), "text of /elsewhere");
  EXPECT_EQ(readAhead.Take(expected, errorNumber), "text of " + expected);
}

TEST(ReadAhead, WithoutStartEverythingIsReadDirectly) {
  CountingReader counting;
  ReadAhead readAhead(counting.Reader(), 1 << 20, 2);
  int errorNumber = 0;
  EXPECT_EQ(readAhead.Take("/a", errorNumber), "text of /a");
}

// The intake may end at any point (a closed pipe, a stop): the reader must not keep the
// program from ending, whether it waits for a folder's files or for room.
TEST(ReadAhead, EndsWhileWaitingForAFolderOrForRoom) {
  const TempDir temp;
  const std::string folder = temp.MakeFolder("D");
  CountingReader counting;
  {
    ReadAhead waitingForFolder(counting.Reader(), 1 << 20, 2);
    waitingForFolder.Start({folder});
  }
  {
    ReadAhead waitingForRoom(counting.Reader(), 1, 2);
    waitingForRoom.Start({folder});
    std::vector<std::string> many;
    for (int i = 0; i < 100; ++i) many.push_back("/file" + std::to_string(i));
    waitingForRoom.FolderCollected(many);
  }
  SUCCEED();
}

}  // namespace
}  // namespace quorvex::cli
