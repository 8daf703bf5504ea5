// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Today's address rules: what they find in a text and what they leave out, whole or nothing,
// and that windows, a huge file's parts and the classic default change none of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/address_letters.h"
#include "extraction/file_reader.h"
#include "extraction/intake.h"
#include "extraction/scanner.h"
#include "extraction/today_top_levels.h"
#include "extraction/windowed_scan.h"
#include "recording_host.h"
#include "reference_scanner.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using Addresses = std::vector<std::string>;
using testing::EscapeBytes;

class Collecting : public AddressSink {
 public:
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return true;
  }
  Addresses addresses;
};

Addresses Today(std::string_view text) {
  Collecting sink;
  ScanText(text, sink, AddressRules::Today);
  return sink.addresses;
}

Addresses TodayInWindows(std::string_view text, std::size_t window) {
  Collecting hooks;
  WindowedScan scan(hooks, AddressRules::Today);
  for (std::size_t at = 0; at < text.size(); at += window) scan.Feed(text.substr(at, window));
  scan.Finish();
  return hooks.addresses;
}

struct Case {
  const char* name;
  std::string_view text;
  Addresses expected;
};

const Case kCases[] = {
    // Valid local parts as RFC 5322 and RFC 6531 allow them unquoted.
    {"simple", "simple@example.com", {"simple@example.com"}},
    {"dots inside", "very.common@example.com", {"very.common@example.com"}},
    {"one letter", "x@example.com k@yandex.ru", {"x@example.com", "k@yandex.ru"}},
    {"plus tags", "user.name+tag+sorting@example.com", {"user.name+tag+sorting@example.com"}},
    {"bang", "mailhost!username@example.org", {"mailhost!username@example.org"}},
    {"percent", "user%example.com@example.org", {"user%example.com@example.org"}},
    {"hyphen at the end", "user-@example.org", {"user-@example.org"}},
    {"every special", "#!$%&'*+-?^_`{}|~@example.org", {"#!$%&'*+-?^_`{}|~@example.org"}},
    // "/" and "=" end a path, a URL or a key before an address, as they do in running text.
    {"paths and keys", "bugs.debian.org/debian-gcc@lists.debian.org DEBEMAIL=jhm@cistron.nl "
                       "/CN=Root/emailAddress=Support@CAcert.org R=marja@chromium.org",
     {"debian-gcc@lists.debian.org", "jhm@cistron.nl", "support@cacert.org", "marja@chromium.org"}},
    {"quoted-printable escapes in a word", "J=C3=BCrgen@firma.de", {}},
    {"64 bytes", std::string_view("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@x.de"),
     {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@x.de"}},
    // Invalid ones: nothing, not a piece of them.
    {"65 bytes", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@x.de", {}},
    {"doubled dot", "john..doe@example.com", {}},
    {"dot before @", "john.doe.@example.com", {}},
    {"no @", "Abc.example.com", {}},
    {"several @", "A@b@c@example.com a@b.de@c.de", {}},
    {"underscore in domain", "i.like.underscores@but_they_are_not_allowed.com", {}},
    {"bare host", "admin@mailserver1", {}},
    {"label starts with -", "a@-firma.de a@firma-.de", {}},
    {"label of 64 bytes", "a@aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de", {}},
    {"empty label", "a@firma..de", {}},
    {"unknown top level", "a@firma.png a@firma.js a@firma.d3", {}},
    // Today's top-level labels, which the classic rules reject.
    {"new labels", "taxforms@irs.gov info@europa.eu Info@Stadt.Berlin a@b.koeln c@d.nrw x@y.gmbh s@t.shop o@p.online q@r.app",
     {"taxforms@irs.gov", "info@europa.eu", "info@stadt.berlin", "a@b.koeln", "c@d.nrw", "x@y.gmbh", "s@t.shop",
      "o@p.online", "q@r.app"}},
    {"int name xyz", "nato@hq.int jo@smith.name z@q.xyz", {"nato@hq.int", "jo@smith.name", "z@q.xyz"}},
    // Whole, never a tail.
    {"umlauts", "Jürgen.Müller@Firma.DE", {"jürgen.müller@firma.de"}},
    {"danish", "jørgensen@wartsila.com", {"jørgensen@wartsila.com"}},
    {"plus", "notification+promo@blah.com", {"notification+promo@blah.com"}},
    {"latin-1 umlaut", "j\xfcrgen@firma.de", {}},
    {"stray continuation byte", "ab\x80q@firma.de", {}},
    {"letters of no script covered", "r\xca\x9bjames@firma.de g\xca\xbd" "7jan@firma.de \xe1\x8a\xa0x@firma.de x@firma.de\xca\x9b", {}},
    {"typographic apostrophe in a name", "O\xe2\x80\x99" "Brien@firma.ie", {}},
    {"ascii apostrophe in a name", "O'Brien@firma.ie", {"o'brien@firma.ie"}},
    {"invalid byte after the domain", "ab@firma.de\xfc", {}},
    {"quoted-printable soft line breaks", "mailto:kaeth=\ne@office.nl v.becke=\r\nr@firma17.org k@fir=\nma.de x@sub.co=\r\nm.de",
     {}},
    {"an equals sign that is no line break", "a=\n\nk@q.de", {"k@q.de"}},
    // Punctuation around an address is no part of it.
    {"german quotes", "\xe2\x80\x9e" "anna@firma.de\xe2\x80\x9c", {"anna@firma.de"}},
    {"single quotes", "'anna@firma.de'", {"anna@firma.de"}},
    {"angle brackets and colon", "To: Anna <anna@firma.de>, mailto:bert@firma.de.", {"anna@firma.de", "bert@firma.de"}},
    {"no-break space", "Mail:\xc2\xa0" "anna@firma.de", {"anna@firma.de"}},
    {"sentence end", "Schreiben Sie an anna@firma.de.", {"anna@firma.de"}},
    // Internationalised domains, as UTF-8 and in their ACE form.
    {"idn domain", "info@Müller-Bau.de", {"info@müller-bau.de"}},
    {"idn top level", "ПЁТР@почта.РФ info@xn--80a1acny.xn--p1ai", {"пётр@почта.рф", "info@xn--80a1acny.xn--p1ai"}},
    {"greek", "Νίκος@παράδειγμα.ελ", {"νίκος@παράδειγμα.ελ"}},
    // Shapes of addresses that are none.
    {"message id", "Message-ID: <20240115093012.GA48213@mail.host.de>\nTo: real@x.de",
     {"real@x.de"}},
    {"ids in a folded references header",
     "references: <a1@x.de>\r\n <b2@y.de>\r\n\t<c3@z.de>\r\nIn-Reply-To: <d4@q.de>\r\nFrom: anna@firma.de\r\n",
     {"anna@firma.de"}},
    {"content id in a part", "--grenze\nContent-Type: image/png\nContent-ID: <bild1@firma.de>\n\ncid kunde@firma.de",
     {"kunde@firma.de"}},
    {"the same shape in the body counts", "Message-ID: <m1@x.de>\n\nantwort an <m2@x.de>", {"m2@x.de"}},
    {"pictures for dense screens", "icon@2x.zip logo@3X.app team@2x.beispiel.de", {"team@2x.beispiel.de"}},
};

TEST(TodayRules, FindWhatTheTableSays) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Today(c.text), c.expected) << c.name << ": " << EscapeBytes(std::string(c.text));
  }
}

// A regression guard: the classic rules keep their tails and their labels under the same texts.
TEST(TodayRules, ClassicRulesStayAsTheyWere) {
  Collecting sink;
  ScanText("Jürgen.Müller@Firma.DE notification+promo@blah.com taxforms@irs.gov k@yandex.ru", sink,
           AddressRules::Classic);
  EXPECT_EQ(sink.addresses, (Addresses{"ller@firma.de", "promo@blah.com"}));
}

TEST(TodayRules, CapitalsBeyondAsciiFoldToSmallLetters) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ÄÖÜ", "äöü"},     {"ŸẞÀÞ", "ÿßàþ"},  {"ÅØÆ", "åøæ"},      {"ŁŃŚŹŻ", "łńśźż"}, {"ΑΒΓΩΆΈ", "αβγωάέ"},
      {"АБВЯЁ", "абвяё"}, {"Ünïcödé×÷", "ünïcödé×÷"}, {"KELVIN\xe2\x84\xaa", "kelvin\xe2\x84\xaa"},
      {"a\xff" "B", "a\xff" "b"},
  };
  for (const auto& [text, folded] : cases) {
    std::string copy(text);
    FoldAddressText(copy);
    EXPECT_EQ(copy, folded) << EscapeBytes(std::string(text));
  }
}

TEST(TodayRules, TopLevelLabelsOfTodaysRootZone) {
  for (const std::string_view label : {"de", "com", "eu", "gov", "berlin", "xyz", "zip", "рф", "xn--p1ai", "中国",
                                       "xn--fiqs8s", "vermögensberater", "xn--vermgensberater-ctb",
                                       // only under rules of their own ("*.bd", "co.za")
                                       "bd", "za", "np", "ck", "er"}) {
    EXPECT_TRUE(IsTodayTopLevel(label)) << label;
  }
  for (const std::string_view label : {"", "png", "De", "d", "comm", "xn--", "local", "yu", "example"}) {
    EXPECT_FALSE(IsTodayTopLevel(label)) << label;
  }
}

// Pieces that put UTF-8, headers and every border of the rules next to each other.
constexpr std::string_view kPieces[] = {
    "@", "@", ".", "-", "_", "+", "'", "a", "Z", "9", "de", "eu", "Berlin", "\xc3\xbc", "\xc3\x9c", "\xe2\x80\x9e",
    "\xe2\x80\x99", "\xfc", "\x80", " ", "\n", "\r\n", "\n ", "<", ">", ":", "Message-ID:", "References: ", "=\n",
    "=\r\n", "=",
    "ab@cd.de", "J\xc3\xbcrgen@M\xc3\xbcller.de", "x@y.gov", "icon@2x.zip", "..", std::string_view("\0", 1),
};

std::string RandomText(std::mt19937& random, std::size_t maxPieces) {
  std::uniform_int_distribution<std::size_t> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> index(0, std::size(kPieces) - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) text += kPieces[index(random)];
  return text;
}

TEST(TodayRules, WindowsGiveWhatTheWholeTextGives) {
  std::mt19937 random(250);
  std::size_t found = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(random, 60);
    const Addresses whole = Today(text);
    found += whole.size();
    for (const std::size_t window : {1, 2, 3, 5, 8, 17, 64}) {
      ASSERT_EQ(TodayInWindows(text, window), whole) << EscapeBytes(text) << " in windows of " << window;
    }
  }
  EXPECT_GT(found, 1000u);  // the comparison must meet addresses to prove anything
}

// Runs of address bytes far past the carry's bound, with "@", "/", "=", letters beyond ASCII
// and header lines among them: in random windows the carry stays bounded and the addresses
// are those of the whole text, also those judged while the run was still going on.
TEST(TodayRules, EndlessRunsInRandomWindowsGiveWhatTheWholeTextGives) {
  static constexpr std::string_view kRunPieces[] = {
      "0", "a", "/", "=", "+", ".", "-", "_", "@", "\xc3\xbc", "\xe2\x80\x99", "\x80", "=3D", "/ab@cd.de",
      "=x@y.gov", "\xc3\xbc@m\xc3\xbcller.de", "+k@firma.berlin/",
  };
  static constexpr std::string_view kBetween[] = {" ", "\n", "\nMessage-ID: <", "\nReferences: ", "=\n", "ab@cd.de", ""};
  std::mt19937 random(1214);
  const auto pick = [&random](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  std::size_t found = 0;
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (std::size_t run = pick(1, 4); run > 0; --run) {
      text += kBetween[pick(0, std::size(kBetween) - 1)];
      // One piece repeated, or pieces mixed; short of the bound or far past it.
      const std::size_t pieces = pick(0, 1) == 0 ? pick(1, 100) : pick(1, 4 * WindowedScan::kLongestCarry);
      const bool mixed = pick(0, 1) == 0;
      const std::string_view single = kRunPieces[pick(0, std::size(kRunPieces) - 1)];
      for (std::size_t i = 0; i < pieces; ++i) text += mixed ? kRunPieces[pick(0, std::size(kRunPieces) - 1)] : single;
    }
    const Addresses whole = Today(text);
    found += whole.size();
    Collecting hooks;
    WindowedScan scan(hooks, AddressRules::Today);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t window = pick(1, 9000);
      scan.Feed(std::string_view(text).substr(at, window));
      ASSERT_LE(scan.Carried(), WindowedScan::kLongestCarry);
      at += window;
    }
    scan.Finish();
    ASSERT_EQ(hooks.addresses, whole) << "round " << round << ": " << EscapeBytes(text.substr(0, 200));
  }
  EXPECT_GT(found, 1000u);
}

// Addresses at the rules' longest (64 bytes before the "@", 253 after it) and one byte past
// them, joined by "/" into a run far past the carry's bound: wherever the carry is bounded,
// each is judged by all the bytes the rules look at, so the windows find what the whole
// text finds.
TEST(TodayRules, AddressesAtTheirLongestInAnEndlessRunAreJudgedWhole) {
  const auto domainOf = [](std::size_t length) {  // labels of 49 bytes, then ".de"
    std::string domain(length - 3, 'd');
    for (std::size_t dot = 49; dot + 1 < domain.size(); dot += 50) domain[dot] = '.';
    return domain + ".de";
  };
  std::mt19937 random(64253);
  const auto pick = [&random](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  static constexpr std::size_t kLocals[] = {1, 20, 63, 64, 65, 72};
  static constexpr std::size_t kDomains[] = {5, 100, 252, 253, 254, 262};
  static constexpr std::string_view kJoins[] = {"/", "/", "/", "=", "+", "@"};
  std::string text;
  while (text.size() < 20 * WindowedScan::kLongestCarry) {
    text += kJoins[pick(0, std::size(kJoins) - 1)];
    text += std::string(kLocals[pick(0, std::size(kLocals) - 1)], 'l');
    text += "@" + domainOf(kDomains[pick(0, std::size(kDomains) - 1)]);
  }
  const Addresses whole = Today(text);
  ASSERT_GT(whole.size(), 50u);
  for (const std::size_t window : {1, 7, 300, 4096, 5000}) {
    EXPECT_EQ(TodayInWindows(text, window), whole) << "in windows of " << window;
  }
}

// A header's lines reach across windows: what a window learnt of them goes on to the next.
TEST(TodayRules, MessageIdentifiersAreLeftOutAcrossWindows) {
  const std::string text = "Message-ID:\n <" + std::string(500, 'k') + "@ids.host.de>\nTo: <kunde@firma.de>\n";
  for (const std::size_t window : {1, 7, 64, 4096}) {
    EXPECT_EQ(TodayInWindows(text, window), (Addresses{"kunde@firma.de"})) << window;
  }
}

// The classic scan through the rules' switch, whole and in windows: still the reference's.
TEST(TodayRules, ClassicChoiceAgreesWithTheReferenceScanner) {
  std::mt19937 random(1955);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(random, 50);
    const Addresses expected = testing::ReferenceScan(text, {}).addresses;
    Collecting whole;
    ScanText(text, whole, AddressRules::Classic);
    ASSERT_EQ(whole.addresses, expected) << EscapeBytes(text);
    Collecting windowed;
    WindowedScan scan(windowed, AddressRules::Classic);
    for (std::size_t at = 0; at < text.size(); at += 5) scan.Feed(std::string_view(text).substr(at, 5));
    scan.Finish();
    ASSERT_EQ(windowed.addresses, expected) << EscapeBytes(text);
  }
}

// "" when the two are the same, otherwise where and how they first differ.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < got.size() || i < expected.size(); ++i) {
    const std::string left = i < got.size() ? got[i] : "(end)";
    const std::string right = i < expected.size() ? expected[i] : "(end)";
    if (left != right) return "event " + std::to_string(i) + ": " + EscapeBytes(left) + " instead of " + EscapeBytes(right);
  }
  return "";
}

// A huge file's parts under today's rules: seams inside UTF-8 letters, inside message-id
// headers (whose names may stand a part before), in long runs; the result is that of one read.
TEST(TodayRules, SplitFilesGiveWhatWholeReadsGive) {
  const testing::TempDir temp;
  std::string mail;
  for (int i = 0; mail.size() < 60000; ++i) {
    mail += "Message-ID: <" + std::to_string(i) + ".GA@mail.host.de>\n";
    mail += "References: <r" + std::to_string(i) + "@x.de>\n " + std::string(static_cast<std::size_t>(i % 90), ' ') +
            "<f" + std::to_string(i) + "@y.de>\n";
    mail += "From: J\xc3\xbcrgen" + std::to_string(i % 13) + ".M\xc3\xbcller@Firma.de, k@q.eu\n\n";
    mail += i % 4 == 0 ? "j\xfcrgen@firma.de " : i % 4 == 1 ? "a+b@c.berlin." : "\xe2\x80\x9e" "x@y.gov\xe2\x80\x9c ";
    mail += i % 3 == 0 ? "<a href=3D\"mailto:kaeth=\ne@office.nl\">\n" : "\n";
  }
  const std::string path = temp.WriteFile("post.mbox", mail);

  auto settingsFor = [](unsigned jobs, std::uint64_t part) {
    IntakeSettings settings;
    settings.jobs = jobs;
    settings.reading.rules = AddressRules::Today;
    settings.reading.wholeUpTo = 0;
    settings.reading.windowSize = 64;
    settings.reading.pieceBytes = 192;
    settings.reading.splitFrom = part == 0 ? UINT64_MAX : 1;
    settings.reading.partBytes = part == 0 ? 1 : part;
    return settings;
  };
  testing::RecordingHost whole;
  Intake(settingsFor(1, 0)).TakeIn({path}, whole);
  ASSERT_GT(whole.events.size(), 100u);
  for (const std::string& event : whole.events) {
    ASSERT_EQ(event.find("host.de"), std::string::npos) << event;  // no message identifier
    ASSERT_EQ(event.find("e@office.nl"), std::string::npos) << event;  // no tail of a wrapped word
  }
  for (const std::uint64_t part : {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{100}, std::uint64_t{4096}}) {
    testing::RecordingHost split;
    Intake(settingsFor(2, part)).TakeIn({path}, split);
    EXPECT_EQ(FirstDifference(split.events, whole.events), "") << "parts of " << part;
  }
  // And the whole read, scanned at once rather than in windows.
  IntakeSettings atOnce = settingsFor(1, 0);
  atOnce.reading.wholeUpTo = UINT64_MAX;
  testing::RecordingHost once;
  Intake(atOnce).TakeIn({path}, once);
  EXPECT_EQ(once.events, whole.events);
}

}  // namespace
}  // namespace quorvex
