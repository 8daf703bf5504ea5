// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Writing a whole text to a descriptor: through a pipe that takes it a piece at a time, and to
// a device that refuses it.
#include "util/write_fully.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "util/unique_fd.h"

namespace quorvex {
namespace {

TEST(WriteFully, PipeTakingPiecesGetsEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  std::string text(3 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);

  std::string arrived;
  std::thread reader([&] {
    char piece[4096];
    for (ssize_t count; (count = ::read(readEnd.Get(), piece, sizeof piece)) > 0;) arrived.append(piece, static_cast<std::size_t>(count));
  });
  int errorNumber = -1;
  const bool written = WriteFully(writeEnd.Get(), text, errorNumber);
  writeEnd = UniqueFd();
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(errorNumber, -1) << "written only on failure";
  EXPECT_EQ(arrived, text);
}

TEST(WriteFully, RefusedWriteSaysWhy) {
  UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (!full.Valid()) GTEST_SKIP() << "no /dev/full here";
  int errorNumber = 0;
  EXPECT_FALSE(WriteFully(full.Get(), "adresse@beispiel.de\n", errorNumber));
  EXPECT_EQ(errorNumber, ENOSPC);
}

}  // namespace
}  // namespace quorvex
