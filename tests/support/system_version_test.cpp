// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "support/system_version.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QSysInfo>
#include <ostream>

namespace quorvex {
namespace {

// Tests how kernel release strings are read into three numbers and how those numbers are packed
// into one positive 32-bit value and written back as text. Both parts are table-driven, with
// PrintTo giving each row a short readable label in failure output. The last test runs against the
// real system and compares the result with what Qt reports for the kernel. The tables show the
// rules: leading dotted numbers only, zeros where a number is missing, and each field cut down to
// its place in the packed layout.
struct ReleaseCase {
  const char* release;
  std::uint32_t major, minor, build;
  friend void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << '"' << c.release << '"'; }
};

class ParseKernelReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ParseKernelReleaseTest, TakesTheLeadingNumbers) {
  const ReleaseCase& c = GetParam();
  const SystemVersion version = ParseKernelRelease(c.release);
  EXPECT_EQ(version.major, c.major) << c.release;
  EXPECT_EQ(version.minor, c.minor) << c.release;
  EXPECT_EQ(version.build, c.build) << c.release;
}

// Reading stops at the first field that is not a number, so "6.x.3" gives 6.0.0 and the later 3 is
// dropped. A missing field counts as 0, and a major that is too large for 32 bits is held at
// 4294967295.
INSTANTIATE_TEST_SUITE_P(Cases, ParseKernelReleaseTest,
                         ::testing::Values(ReleaseCase{"6.1.0-13-amd64", 6, 1, 0},
                                           ReleaseCase{"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
                                           ReleaseCase{"6.8.0-rc1", 6, 8, 0}, ReleaseCase{"4.4", 4, 4, 0},
                                           ReleaseCase{"6", 6, 0, 0}, ReleaseCase{"", 0, 0, 0},
                                           ReleaseCase{"unknown", 0, 0, 0}, ReleaseCase{"6.x.3", 6, 0, 0},
                                           ReleaseCase{"99999999999.2.3", 4294967295u, 2, 3}));

struct PackCase {
  SystemVersion version;
  std::int32_t packed;
  const char* text;
  friend void PrintTo(const PackCase& c, std::ostream* out) {
    *out << c.version.major << '.' << c.version.minor << '.' << c.version.build;
  }
};

class PackSystemVersionTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackSystemVersionTest, PacksAndReadsBack) {
  const PackCase& c = GetParam();
  // The packed layout puts the major in the top byte, the minor in the next byte and the build in
  // the low 16 bits. For example, 5.1.2600 packs as (5 << 24) | (1 << 16) | 0x0A28, which is
  // 0x05010A28.
  EXPECT_EQ(PackSystemVersion(c.version), c.packed) << c.text;
  // The text is read back from the packed value, so it shows the cut values, such as 6.44.1 for a
  // minor of 300 (300 & 0xFF = 44), and not the numbers that went in.
  EXPECT_EQ(SystemVersionText(c.packed), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackSystemVersionTest,
    ::testing::Values(PackCase{{5, 1, 2600}, 0x05010A28, "5.1.2600"}, PackCase{{6, 1, 7601}, 0x06011DB1, "6.1.7601"},
                      // Only the low 16 bits of the build count: 70000 - 65536.
                      PackCase{{6, 1, 70000}, 0x06011170, "6.1.4464"},
                      PackCase{{0, 0, 0}, 0, "0.0.0"}, PackCase{{6, 1, 0}, 0x06010000, "6.1.0"},
                      // The minor keeps its low 8 bits, as the layout has room for no more.
                      PackCase{{6, 300, 1}, 0x062C0001, "6.44.1"},
                      // The largest major that fits, and beyond it: held at 127 so the value stays positive.
                      PackCase{{127, 255, 65535}, 0x7FFFFFFF, "127.255.65535"},
                      PackCase{{128, 2, 3}, 0x7F020003, "127.2.3"},
                      PackCase{{4294967295u, 0, 0}, 0x7F000000, "127.0.0"}));

TEST(SystemVersion, RunningSystemGivesThreeNumbersFromItsKernel) {
  const QString text = QString::fromStdString(GetSystemVersionText());
  // The version text must be exactly three dot-separated decimal numbers, with nothing before or
  // after them.
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(text).hasMatch()) << text.toStdString();
  EXPECT_GT(GetPackedSystemVersion(), 0);
  // The kernel as Qt sees it starts with the same major and minor.
  const QStringList kernel = QSysInfo::kernelVersion().split(QLatin1Char('.'));
  const QStringList ours = text.split(QLatin1Char('.'));
  ASSERT_GE(kernel.size(), 2);
  EXPECT_EQ(ours[0], kernel[0]);
  // Qt's second field can carry a suffix straight after the minor number, as in "8-rc1", so only
  // its start has to match.
  EXPECT_TRUE(kernel[1].startsWith(ours[1]));
}

}  // namespace
}  // namespace quorvex
