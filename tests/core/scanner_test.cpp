// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "reference_scanner.h"

namespace quorvex {
namespace {

using testing::EscapeBytes;

class CollectingSink : public AddressSink {
 public:
  explicit CollectingSink(std::size_t stopAfter = SIZE_MAX) : stopAfter_(stopAfter) {}
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return addresses.size() < stopAfter_;
  }
  std::vector<std::string> addresses;

 private:
  std::size_t stopAfter_;
};

using Addresses = std::vector<std::string>;

Addresses Scan(std::string_view text) {
  CollectingSink sink;
  const ScanSummary summary = ScanText(text, sink);
  EXPECT_EQ(summary.addresses, sink.addresses.size());
  EXPECT_FALSE(summary.stopped);
  return sink.addresses;
}

struct ScanCase {
  std::string_view what;
  std::string text;
  Addresses expected;
};

TEST(ScanText, FollowsTheAddressRules) {
  using namespace std::string_literals;
  const std::vector<ScanCase> cases = {
      {"empty text", "", {}},
      {"no at sign", "ab.cd.de", {}},
      {"only at signs", "@@@", {}},
      {"plain", "Mail an ab@cd.de bitte", {"ab@cd.de"}},
      {"address at the very start", "ab@cd.de und mehr", {"ab@cd.de"}},
      {"address fills the text", "xy@z.com", {"xy@z.com"}},
      {"full stop after the address", "Schreiben Sie an ab@cd.de.", {"ab@cd.de"}},
      {"trailing hyphen and underscore", "ab@cd.de- ef@gh.de_", {"ab@cd.de", "ef@gh.de"}},
      {"leading specials before the local part", "._-ab@cd.de", {"ab@cd.de"}},
      {"local part of one character", "a@cd.de", {}},
      {"local part of two characters", "ab@cd.de", {"ab@cd.de"}},
      {"local part one character after trimming", ".a.@cd.de", {}},
      {"bare host name", "ab@localhost", {}},
      {"underscore in the domain", "ab@c_d.de", {}},
      {"underscore in the local part", "a_b@cd.de", {"a_b@cd.de"}},
      {"accepted labels", "ab@x.de ab@x.com ab@x.info ab@x.kids",
       {"ab@x.de", "ab@x.com", "ab@x.info", "ab@x.kids"}},
      {"rejected labels", "ab@x.gov ab@x.int ab@x.eu ab@x.name ab@x.museum", {}},
      {"label with a digit or hyphen", "ab@x.c0m ab@x.d-e ab@x.d2", {}},
      {"label is after the last dot", "ab@cd.co.uk ab@de.cd.x", {"ab@cd.co.uk"}},
      {"dot then hyphen inside the local part", "a.-b@cd.de", {}},
      {"two dots inside the domain", "ab@cd..de", {}},
      {"hyphen then dot inside the domain", "ab@cd-.x.de", {}},
      {"special pairs at the run ends are trimmed first", "..ab.-@.-cd.de.-", {"ab@cd.de"}},
      {"capitals are folded", "AB@CD.DE Ab@Cd.De", {"ab@cd.de", "ab@cd.de"}},
      {"capital label", "ab@cd.COM", {"ab@cd.com"}},
      {"plus ends the local run", "x+ab@cd.de", {"ab@cd.de"}},
      {"plus leaves one character", "xy+a@cd.de", {}},
      {"latin-1 umlaut ends the local run", "m\xfcller@cd.de", {"ller@cd.de"}},
      {"utf-8 umlaut ends the local run", "m\xc3\xbcller@cd.de", {"ller@cd.de"}},
      {"non-ascii ends the domain run", "ab@cd.de\xc3\xa4", {"ab@cd.de"}},
      {"zero byte ends runs", "ab\0cd@ef.de\0gh"s, {"cd@ef.de"}},
      {"line breaks separate", "ab@cd.de\r\nef@gh.com\n", {"ab@cd.de", "ef@gh.com"}},
      {"digits only in the local part", "12@34.de", {"12@34.de"}},
      {"two addresses joined by an at sign", "ab@cd.de@ef.com", {"ab@cd.de"}},
      {"second at sign is passed over", "ab@cd@ef.de", {}},
      {"scan resumes after the passed-over at sign", "ab@cd.de@gh@ij.com", {"ab@cd.de", "gh@ij.com"}},
      {"domain run ended by a separator", "ab@cd.de,ef@gh.com", {"ab@cd.de", "ef@gh.com"}},
      {"empty domain run", "ab@ cd.de", {}},
      {"domain empty after trimming", "ab@.de", {}},
      {"at sign at the end", "ab@", {}},
      {"at sign at the start", "@ab.de xy@z.de", {"xy@z.de"}},
      {"empty local run then an address", "ab @cd.de ef@gh.de", {"ef@gh.de"}},
      {"repeats are all reported", "ab@cd.de ab@cd.de", {"ab@cd.de", "ab@cd.de"}},
      {"two bytes per character", "a\0b\0@\0c\0d\0.\0d\0e\0"s, {}},
      {"local part at its longest", std::string(64, 'x') + "@cd.de", {std::string(64, 'x') + "@cd.de"}},
      {"local part one too long", std::string(65, 'x') + "@cd.de", {}},
      {"very long local run", std::string(5000, 'x') + "@cd.de", {}},
      {"domain part at its longest", "ab@" + std::string(252, 'd') + ".de", {"ab@" + std::string(252, 'd') + ".de"}},
      {"domain part one too long", "ab@" + std::string(253, 'd') + ".de", {}},
      {"long runs trimmed to parts short enough", std::string(500, '.') + "ab@cd.de" + std::string(500, '-'),
       {"ab@cd.de"}},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(Scan(c.text), c.expected) << c.what << ": " << EscapeBytes(c.text);
  }
}

TEST(ScanText, CountsAtSignsAndAddresses) {
  CollectingSink sink;
  const ScanSummary summary = ScanText("@ ab@cd.de x@y.de ab@cd@ef.de", sink);
  // The "@" that ends the domain run "cd" is passed over, so only four are examined.
  EXPECT_EQ(summary.atSigns, 4u);
  EXPECT_EQ(summary.addresses, 1u);
  EXPECT_FALSE(summary.stopped);
}

TEST(ScanText, StopsAtOnceWhenTheSinkSaysSo) {
  CollectingSink sink(2);
  const ScanSummary summary = ScanText("aa@b.de bb@c.de cc@d.de dd@e.de", sink);
  EXPECT_EQ(sink.addresses, (Addresses{"aa@b.de", "bb@c.de"}));
  EXPECT_EQ(summary.addresses, 2u);
  EXPECT_EQ(summary.atSigns, 2u);
  EXPECT_TRUE(summary.stopped);
}

// Guards against reading outside the view: the bytes around it would lengthen a run.
TEST(ScanText, ReadsNothingOutsideTheText) {
  const std::string backing = "xx ab@cd.dezzz";
  EXPECT_EQ(Scan(std::string_view(backing).substr(3, 8)), (Addresses{"ab@cd.de"}));  // "ab@cd.de"
  EXPECT_EQ(Scan(std::string_view(backing).substr(4, 7)), Addresses{});  // "b@cd.de": local too short
}

}  // namespace
}  // namespace quorvex
