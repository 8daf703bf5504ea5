// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The fast scanner against the plain one written straight from the rules, on seeded random
// bytes dense in everything the rules care about.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/filter_settings.h"
#include "extraction/scanner.h"
#include "reference_scanner.h"

namespace quorvex {
namespace {

using testing::EscapeBytes;

class CollectingSink : public AddressSink {
 public:
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return true;
  }
  std::vector<std::string> addresses;
};

// Pieces that make valid addresses likely and every rule's border common.
constexpr std::array<std::string_view, 48> kPieces = {
    "@",  "@",   "@",    ".",    ".",     "-",   "_",    "a",      "b",   "x",
    "z",  "A",   "Q",    "Z",    "0",     "9",   "de",   "com",    "info", "kids",
    "De", "COM", "gov",  "uk",   "co",    "d2",  ".de",  "ab",     "Ab",  "xy",
    " ",  "+",   "\xe4", "\xc3\xa4", "\xff", "\x80", "\n", "_-", "..", std::string_view("\0", 1),
    "ab@cd.de", "Xy@A.COM", "@x.de", "@q.info", ".co.uk", "a_b@", "x-y.", "mm@n.",
};

constexpr std::array<std::string_view, 12> kFragments = {
    "", " ", "de", " .DE ", "@", "a", "b@", "x.", "-", "_", "co", "AB",
};

std::string RandomText(std::mt19937& random, std::size_t maxPieces) {
  std::uniform_int_distribution<std::size_t> pieceCount(0, maxPieces);
  std::uniform_int_distribution<std::size_t> pieceIndex(0, kPieces.size());  // one past: a random byte
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string text;
  for (std::size_t n = pieceCount(random); n > 0; --n) {
    const std::size_t index = pieceIndex(random);
    if (index == kPieces.size()) {
      text.push_back(static_cast<char>(anyByte(random)));
    } else {
      text += kPieces[index];
    }
  }
  return text;
}

FilterSettings RandomFilters(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> fragment(0, kFragments.size() - 1);
  std::bernoulli_distribution checked(0.3);
  FilterSettings filters;
  filters.mustContain = MakeFilterEntry(kFragments[fragment(random)], checked(random));
  filters.mustNotContain = MakeFilterEntry(kFragments[fragment(random)], checked(random));
  return filters;
}

std::string Describe(const FilterSettings& filters) {
  return "must " + EscapeBytes(filters.mustContain.fragment) + (filters.mustContain.checked ? "+" : "-") +
         ", must not " + EscapeBytes(filters.mustNotContain.fragment) +
         (filters.mustNotContain.checked ? "+" : "-");
}

// Returns false (after reporting) when the two scanners disagree. The scan itself knows no
// filters: what it finds is filtered as a file's turn filters it, against the reference's
// literal reading of the filters.
bool SameAsReference(const std::string& text, const FilterSettings& filters) {
  const testing::ReferenceScanResult expected = testing::ReferenceScan(text, filters);
  // Scanned from a block of exactly the text's size: the scanner reads ahead in pieces of
  // sixteen bytes where the text goes on that far, and the address sanitizer then sees any
  // read past its end, which a string's spare room would hide.
  const auto exact = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), exact.get());
  CollectingSink sink;
  const ScanSummary summary = ScanText(std::string_view(exact.get(), text.size()), sink);
  std::vector<std::string> passed;
  std::copy_if(sink.addresses.begin(), sink.addresses.end(), std::back_inserter(passed),
               [&filters](const std::string& address) { return filters.Passes(address); });
  if (passed == expected.addresses && summary.atSigns == expected.atSigns &&
      summary.addresses == sink.addresses.size()) {
    return true;
  }
  ADD_FAILURE() << "input " << EscapeBytes(text) << " with " << Describe(filters)
                << "\n  reference found " << ::testing::PrintToString(expected.addresses) << " after "
                << expected.atSigns << " \"@\"\n  scanner found   " << ::testing::PrintToString(passed)
                << " after " << summary.atSigns << " \"@\"";
  return false;
}

TEST(ScannerDifferential, AgreesWithTheReferenceOnRandomText) {
  std::mt19937 random(20040705);
  std::size_t found = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, 40);
    const FilterSettings filters = round % 2 == 0 ? FilterSettings{} : RandomFilters(random);
    if (!SameAsReference(text, filters)) return;  // one shown input is enough to start from
    found += testing::ReferenceScan(text, filters).addresses.size();
  }
  // The generator must actually reach valid addresses, or the comparison proves little.
  EXPECT_GT(found, 2000u);
}

TEST(ScannerDifferential, AgreesOnLongTexts) {
  std::mt19937 random(1008);
  for (int round = 0; round < 30; ++round) {
    const std::string text = RandomText(random, 3000);
    if (!SameAsReference(text, RandomFilters(random))) return;
  }
}

// Runs are walked sixteen bytes at a time: every run length around and past a block, at every
// distance from the text's start and end, with every kind of byte that can end a run.
TEST(ScannerDifferential, AgreesOnRunsAcrossEveryBlockBorder) {
  const std::string_view enders[] = {" ", "\xc3\xa4", "\x80", "+", "@", std::string_view("\0", 1), "`", "["};
  for (std::size_t lead = 0; lead <= 17; ++lead) {
    for (std::size_t localLength = 1; localLength <= 40; ++localLength) {
      for (std::size_t domainLength = 1; domainLength <= 40; domainLength += 3) {
        for (const std::string_view ender : enders) {
          std::string local;
          for (std::size_t i = 0; i < localLength; ++i) local += "aZ9.-_Q"[i % 7];
          std::string domain;
          for (std::size_t i = 0; i < domainLength; ++i) domain += "kY7-Mx"[i % 6];
          const std::string text =
              std::string(lead, 'b').append(ender).append(local).append("@").append(domain).append(".De");
          if (!SameAsReference(text, {})) return;
          if (!SameAsReference(text + std::string(ender) + "cd@ef.de", {})) return;
        }
      }
    }
  }
}

// A short address is checked and folded as a whole, sixteen bytes at a time: at every length up
// to and past that, each rule's breach and each capital at every place, in both parts.
TEST(ScannerDifferential, AgreesOnEveryFlawAtEveryPlaceOfShortAddresses) {
  const std::string_view flaws[] = {".", "-", "_", "..", "-.", "_-", "Q", "Z", "A", "@", " "};
  for (std::size_t localLength = 2; localLength <= 40; ++localLength) {
    for (std::size_t domainLength = 4; localLength + 1 + domainLength <= 72; domainLength += 5) {
      std::string local;
      for (std::size_t i = 0; i < localLength; ++i) local += "ab1c9x"[i % 6];
      // Ends in ".de" or ".co", so its last label decides at the end as in a real address.
      std::string domain;
      for (std::size_t i = 0; i + 3 < domainLength; ++i) domain += "kq7mz"[i % 5];
      domain += localLength % 2 == 1 ? ".de" : ".co";
      const std::string address = local + "@" + domain;
      if (!SameAsReference("<" + address + ">", {})) return;
      // Without a flaw it is an address, or the flaws below would prove little.
      ASSERT_EQ(testing::ReferenceScan("<" + address + ">", {}).addresses.size(), 1u) << address;
      for (std::size_t place = 0; place <= address.size(); ++place) {
        for (const std::string_view flaw : flaws) {
          const std::string text = "<" + address.substr(0, place) + std::string(flaw) + address.substr(place) + ">";
          if (!SameAsReference(text, {})) return;
        }
      }
    }
  }
}

TEST(ScannerDifferential, ReferenceMatchesHandPickedCases) {
  // A check of the reference itself, so a fault shared by both scanners does not go unseen.
  using Addresses = std::vector<std::string>;
  EXPECT_EQ(testing::ReferenceScan("Ab@Cd.De. x+yz@a.com ab@cd@ef.de", {}).addresses,
            (Addresses{"ab@cd.de", "yz@a.com"}));
  EXPECT_EQ(testing::ReferenceScan("a@b.de ab@c_d.de ab@cd ab@c.gov a.-b@c.de", {}).addresses, Addresses{});
}

}  // namespace
}  // namespace quorvex
