// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Mapped stretches of a file: the bytes asked for, wherever they start, and no SIGBUS when the
// file is cut back under the map.
#include "util/mapped_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "util/readable_file.h"
#include "util/unique_fd.h"

namespace quorvex {
namespace {

using testing::TempDir;

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// Every byte different from its neighbours, so a stretch read from the wrong place shows.
std::string Numbered(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return text;
}

UniqueFd OpenForReading(const std::string& path) { return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

// Reads every byte through the map, as the scan does; the sum keeps the reads from being
// dropped.
std::size_t ZerosIn(std::string_view bytes) {
  std::size_t zeros = 0;
  for (const char c : bytes) zeros += c == '\0' ? 1 : 0;
  return zeros;
}

TEST(MappedBytes, GivesTheStretchAskedForWhereverItStarts) {
  const TempDir temp;
  const std::string contents = Numbered(5 * kPage + 123);
  const std::string path = temp.WriteFile("datei.txt", contents);
  const UniqueFd fd = OpenForReading(path);
  ASSERT_TRUE(fd.Valid());
  const struct {
    std::uint64_t offset;
    std::size_t size;
  } cases[] = {{0, contents.size()}, {1, 10}, {kPage - 1, 2}, {kPage, kPage}, {kPage + 5, 3 * kPage}, {4 * kPage + 100, 23}};
  for (const auto& c : cases) {
    const MappedBytes mapped = MappedBytes::Map(fd.Get(), c.offset, c.size);
    ASSERT_TRUE(mapped.IsMapped()) << c.offset;
    EXPECT_EQ(mapped.Bytes(), std::string_view(contents).substr(c.offset, c.size)) << c.offset << "+" << c.size;
    EXPECT_FALSE(mapped.Vanished());
  }
}

TEST(MappedBytes, NothingIsMappedWhereNothingCanBe) {
  EXPECT_FALSE(MappedBytes::Map(-1, 0, 100).IsMapped());
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const UniqueFd readEnd(ends[0]);
  const UniqueFd writeEnd(ends[1]);
  EXPECT_FALSE(MappedBytes::Map(readEnd.Get(), 0, 100).IsMapped());

  const TempDir temp;
  const std::string path = temp.WriteFile("datei.txt", "kurz@beispiel.de");
  const UniqueFd fd = OpenForReading(path);
  EXPECT_FALSE(MappedBytes::Map(fd.Get(), 0, 0).IsMapped());
  // A stream is read once, from where it stands: never mapped.
  int errorNumber = 0;
  const ReadableFile stream = ReadableFile::OpenStream(path, errorNumber);
  ASSERT_EQ(errorNumber, 0);
  EXPECT_FALSE(stream.Map(0, 4).IsMapped());
  const ReadableFile file = ReadableFile::Open(path, errorNumber);
  ASSERT_EQ(errorNumber, 0);
  EXPECT_EQ(file.Map(5, 4).Bytes(), "beis");
}

// Cut back before the map is made or while it is held: the pages the file no longer has read
// as zeros instead of ending the program, and the map says so. The page the new end falls in
// is the file's still, zeros behind the end included, and reading it alone reports nothing.
TEST(MappedBytes, PagesTheFileNoLongerHasReadAsZerosAndAreReported) {
  for (const bool cutFirst : {true, false}) {
    const TempDir temp;
    const std::string contents = Numbered(6 * kPage);
    const std::string path = temp.WriteFile("schrumpfend.txt", contents);
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.Valid());
    const std::size_t kept = 2 * kPage + kPage / 2;
    if (cutFirst) {
      ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(kept)), 0);
    }
    const MappedBytes mapped = MappedBytes::Map(fd.Get(), 0, contents.size());
    ASSERT_TRUE(mapped.IsMapped());
    if (!cutFirst) {
      ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(kept)), 0);
    }

    const std::string_view bytes = mapped.Bytes();
    EXPECT_EQ(bytes.substr(0, kept), std::string_view(contents).substr(0, kept)) << "cut first: " << cutFirst;
    EXPECT_EQ(ZerosIn(bytes.substr(kept, 3 * kPage - kept)), 3 * kPage - kept);
    EXPECT_FALSE(mapped.Vanished()) << "the page the end falls in is the file's";
    EXPECT_EQ(ZerosIn(bytes.substr(3 * kPage)), 3 * kPage);
    EXPECT_TRUE(mapped.Vanished()) << "cut first: " << cutFirst;
  }
}

// Which map a vanished page belongs to travels with the map when it is moved, and a map given
// back leaves no trace: the next one made in its place starts clean.
TEST(MappedBytes, AMovedMapKeepsItsReportAndAFreshOneStartsClean) {
  const TempDir temp;
  const std::string path = temp.WriteFile("datei.txt", Numbered(4 * kPage));
  const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(fd.Valid());
  MappedBytes first = MappedBytes::Map(fd.Get(), 0, 4 * kPage);
  ASSERT_TRUE(first.IsMapped());
  ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(kPage)), 0);
  MappedBytes moved = std::move(first);
  EXPECT_FALSE(first.IsMapped());
  EXPECT_FALSE(first.Vanished());
  EXPECT_EQ(ZerosIn(moved.Bytes().substr(2 * kPage)), 2 * kPage);
  EXPECT_TRUE(moved.Vanished());
  moved = MappedBytes();
  EXPECT_FALSE(moved.IsMapped());

  ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(4 * kPage)), 0);
  const MappedBytes fresh = MappedBytes::Map(fd.Get(), 0, 4 * kPage);
  ASSERT_TRUE(fresh.IsMapped());
  EXPECT_EQ(ZerosIn(fresh.Bytes().substr(kPage)), 3 * kPage) << "the file was filled up with zeros again";
  EXPECT_FALSE(fresh.Vanished());
}

// Only so many maps are watched at once; one more is refused, to be read instead, and each one
// given back makes room again.
TEST(MappedBytes, MoreMapsThanAreWatchedAreRefusedUntilOneIsGivenBack) {
  const TempDir temp;
  const std::string path = temp.WriteFile("datei.txt", Numbered(kPage));
  const UniqueFd fd = OpenForReading(path);
  std::vector<MappedBytes> held;
  for (int i = 0; i < 1000; ++i) {
    MappedBytes mapped = MappedBytes::Map(fd.Get(), 0, kPage);
    if (!mapped.IsMapped()) break;
    held.push_back(std::move(mapped));
  }
  ASSERT_GE(held.size(), 8u);
  ASSERT_LT(held.size(), 1000u) << "no limit to the maps watched";
  EXPECT_FALSE(MappedBytes::Map(fd.Get(), 0, kPage).IsMapped());
  held.pop_back();
  EXPECT_TRUE(MappedBytes::Map(fd.Get(), 0, kPage).IsMapped());
}

// The handler takes over only faults in its own maps: a SIGBUS anywhere else still ends the
// program, as it would have without it.
TEST(MappedBytesDeathTest, ABusErrorOutsideTheMapsStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TempDir temp;
  const std::string path = temp.WriteFile("fremd.txt", Numbered(4 * kPage));
  EXPECT_DEATH(
      {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        // The handler is in place once anything was mapped.
        const MappedBytes ours = MappedBytes::Map(fd, 0, kPage);
        if (!ours.IsMapped()) ::_exit(0);
        auto* const theirs = static_cast<const volatile char*>(
            ::mmap(nullptr, 4 * kPage, PROT_READ, MAP_PRIVATE, fd, 0));
        if (::ftruncate(fd, 0) != 0) ::_exit(0);
        const char c = theirs[3 * kPage];
        ::_exit(c == 0 ? 0 : 1);
      },
      "");
}

}  // namespace
}  // namespace quorvex
