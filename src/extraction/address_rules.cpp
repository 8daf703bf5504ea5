// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "extraction/address_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvex {

namespace {

// Kept as one text in ascending order so it can be read against the published list line by
// line; the lookup below is derived from it at compile time and never drifts from it.
constexpr char kTopLevelTable[] =
    "/ac/ad/ae/af/ag/ai/al/am/an/ao/aq/ar/as/at/au/aw/az"
    "/ba/bb/bd/be/bf/bg/bh/bi/biz/bj/bm/bn/bo/br/bs/bt/bv/bw/by/bz"
    "/ca/cc/cd/cf/cg/ch/ci/ck/cl/cm/cn/co/com/cr/cu/cv/cx/cy/cz"
    "/de/dj/dk/dm/do/dz"
    "/ec/edu/ee/eg/eh/er/es/et"
    "/fi/fj/fk/fm/fo/fr"
    "/ga/gd/ge/gf/gg/gh/gi/gl/gm/gn/gp/gq/gr/gs/gt/gu/gw/gy"
    "/hk/hm/hn/hr/ht/hu"
    "/id/ie/il/im/in/info/io/iq/ir/is/it"
    "/je/jm/jo/jp"
    "/ke/kg/kh/ki/kids/km/kn/kp/kr/kw/ky/kz"
    "/la/lb/lc/li/lk/lr/ls/lt/lu/lv/ly"
    "/ma/mc/md/mg/mh/mil/mk/ml/mm/mn/mo/mp/mq/mr/ms/mt/mu/mv/mw/mx/my/mz"
    "/na/nc/ne/net/nf/ng/ni/nl/no/np/nr/nu/nz"
    "/om/org"
    "/pa/pe/pf/pg/ph/pk/pl/pm/pn/pr/pro/ps/pt/pw/py"
    "/qa"
    "/re/ro/ru/rw"
    "/sa/sb/sc/sd/se/sg/sh/si/sj/sk/sl/sm/sn/so/sr/st/sv/sy/sz"
    "/tc/td/tf/tg/th/tj/tk/tm/tn/to/tp/tr/tt/tv/tw/tz"
    "/ua/ug/uk/um/us/uy/uz"
    "/va/vc/ve/vg/vi/vn/vu"
    "/wf/ws"
    "/ye/yt/yu"
    "/za/zm/zw/";

constexpr std::string_view kTableText{kTopLevelTable, sizeof kTopLevelTable - 1};

// The scanner asks once per candidate, so the 768-character search is replaced by a flag per
// two-letter and per three-letter label and a short list of the few longer ones, which a
// ".com" need not walk (bench/scan_bench, BM_ScanDenseAddresses).
struct TopLevelLookup {
  std::array<bool, 26 * 26> twoLetter{};
  // A bit each, so that the table stays in the first-level cache.
  std::array<std::uint64_t, (26 * 26 * 26 + 63) / 64> threeLetter{};
  std::array<std::string_view, 16> longer{};
  std::size_t longerCount = 0;
};

constexpr bool IsSmallLetter(char c) { return c >= 'a' && c <= 'z'; }

constexpr std::size_t TwoLetterIndex(char first, char second) {
  return static_cast<std::size_t>(first - 'a') * 26 + static_cast<std::size_t>(second - 'a');
}

constexpr std::size_t ThreeLetterIndex(char first, char second, char third) {
  return TwoLetterIndex(first, second) * 26 + static_cast<std::size_t>(third - 'a');
}

constexpr TopLevelLookup BuildLookup() {
  TopLevelLookup lookup;
  std::size_t start = 1;  // after the leading "/"
  while (start < kTableText.size()) {
    const std::size_t end = kTableText.find('/', start);
    const std::string_view label = kTableText.substr(start, end - start);
    if (label.size() == 2) {
      lookup.twoLetter[TwoLetterIndex(label[0], label[1])] = true;
    } else if (label.size() == 3) {
      const std::size_t index = ThreeLetterIndex(label[0], label[1], label[2]);
      lookup.threeLetter[index / 64] |= std::uint64_t{1} << (index % 64);
    } else {
      lookup.longer[lookup.longerCount++] = label;
    }
    start = end + 1;
  }
  return lookup;
}

constexpr TopLevelLookup kLookup = BuildLookup();

}  // namespace

const std::string_view kTopLevelDomains = kTableText;

void FoldCapitals(std::string& text) noexcept {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void TrimToAlnum(std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && !IsAlnumChar(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && !IsAlnumChar(text[last - 1])) --last;
  text.erase(last);
  text.erase(0, first);
}

bool HasSpecialPair(std::string_view text) noexcept {
  bool previousWasSpecial = false;
  for (const char c : text) {
    const bool special = !IsAlnumChar(c);
    if (special && previousWasSpecial) return true;
    previousWasSpecial = special;
  }
  return false;
}

bool IsAcceptedTopLevel(std::string_view label) noexcept {
  if (label.size() == 2) {
    return IsSmallLetter(label[0]) && IsSmallLetter(label[1]) &&
           kLookup.twoLetter[TwoLetterIndex(label[0], label[1])];
  }
  if (label.size() == 3) {
    if (!IsSmallLetter(label[0]) || !IsSmallLetter(label[1]) || !IsSmallLetter(label[2])) return false;
    const std::size_t index = ThreeLetterIndex(label[0], label[1], label[2]);
    return ((kLookup.threeLetter[index / 64] >> (index % 64)) & 1) != 0;
  }
  for (std::size_t i = 0; i < kLookup.longerCount; ++i) {
    if (kLookup.longer[i] == label) return true;
  }
  return false;
}

}  // namespace quorvex
