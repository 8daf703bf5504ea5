// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Builds the table of today's top-level labels from the public suffix list at build time:
//   quorvex-top-level-generator public_suffix_list.dat today_top_level_table.cpp
// Only the ICANN section counts, and of each of its rules only the top-level label (the last
// one); an internationalised label is written both as it stands (UTF-8) and in its ACE form
// ("xn--..."), since a text may hold either. The labels are placed in an open-addressing hash
// table whose slots are written out, so the program looks a label up without building
// anything at its start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "extraction/top_level_hash.h"

namespace {

// The code points of a UTF-8 text; false when it is no valid UTF-8.
bool CodePoints(const std::string& text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t value = length == 1 ? lead : lead & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    out.push_back(value);
    i += length;
  }
  return true;
}

// Punycode (RFC 3492) of a label's code points, with the "xn--" prefix.
std::string AceForm(const std::vector<char32_t>& input) {
  constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
  auto digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  auto adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
      delta /= kBase - kTMin;
      k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
  };
  std::string out;
  for (const char32_t c : input) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
  }
  const auto basic = static_cast<std::uint32_t>(out.size());
  std::uint32_t handled = basic;
  if (basic > 0) out.push_back('-');
  std::uint32_t n = 0x80, delta = 0, bias = 72;
  while (handled < input.size()) {
    std::uint32_t m = 0xFFFFFFFFu;
    for (const char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    delta += (m - n) * (handled + 1);
    n = m;
    for (const char32_t c : input) {
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        out.push_back(digit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(digit(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return "xn--" + out;
}

std::string Escaped(const std::string& label) {
  std::ostringstream out;
  out << '"';
  for (const char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      out << c;
    } else {
      static const char* const kHex = "0123456789abcdef";
      // Octal would run into a following digit; hex escapes are cut into literals of their own.
      out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF] << "\" \"";
    }
  }
  out << '"';
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " public_suffix_list.dat output.cpp\n";
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::cerr << argv[0] << ": cannot read " << argv[1] << '\n';
    return 1;
  }
  std::set<std::string> labels;
  bool icann = false;
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("===BEGIN ICANN DOMAINS===") != std::string::npos) icann = true;
    if (line.find("===END ICANN DOMAINS===") != std::string::npos) icann = false;
    if (!icann || line.empty() || line.rfind("//", 0) == 0) continue;
    line = line.substr(0, line.find_first_of(" \t"));
    // Every rule ends in its top-level label; some labels stand in no rule of their own, only
    // under others ("*.bd", "ac.za").
    line = line.substr(line.find_last_of(".!*") == std::string::npos ? 0 : line.find_last_of(".!*") + 1);
    if (line.empty()) continue;
    std::vector<char32_t> points;
    if (!CodePoints(line, points)) {
      std::cerr << argv[0] << ": not UTF-8: " << line << '\n';
      return 1;
    }
    labels.insert(line);
    if (std::any_of(points.begin(), points.end(), [](char32_t c) { return c >= 0x80; })) labels.insert(AceForm(points));
  }
  if (labels.size() < 1000) {
    std::cerr << argv[0] << ": only " << labels.size() << " top-level labels in " << argv[1] << '\n';
    return 1;
  }

  std::vector<std::string> ordered(labels.begin(), labels.end());
  std::size_t slots = 1;
  while (slots < ordered.size() * 4) slots *= 2;
  std::vector<std::uint16_t> table(slots, 0);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    std::size_t slot = quorvex::TopLevelHash(ordered[i]) & (slots - 1);
    while (table[slot] != 0) slot = (slot + 1) & (slots - 1);
    table[slot] = static_cast<std::uint16_t>(i + 1);
  }

  std::ofstream out(argv[2]);
  out << "// Generated from " << argv[1] << " by quorvex-top-level-generator; do not edit.\n"
      << "#include \"extraction/today_top_levels.h\"\n\n"
      << "namespace quorvex::today_table {\n\n"
      << "const std::size_t kLabelCount = " << ordered.size() << ";\n"
      << "const std::string_view kLabels[] = {\n";
  for (const std::string& label : ordered) out << "    " << Escaped(label) << ",\n";
  out << "};\n\nconst std::size_t kSlotMask = " << (slots - 1) << ";\n"
      << "const std::uint16_t kSlots[] = {";
  for (std::size_t i = 0; i < slots; ++i) out << (i % 16 == 0 ? "\n    " : " ") << table[i] << ',';
  out << "\n};\n\n}  // namespace quorvex::today_table\n";
  if (!out) {
    std::cerr << argv[0] << ": cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
