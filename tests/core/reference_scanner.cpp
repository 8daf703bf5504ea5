// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "reference_scanner.h"

#include <cstdio>

#include "extraction/address_rules.h"

namespace quorvex::testing {

namespace {

// Positions count from 1 as in the rules; a position past either end gives the empty text.
std::string CharAt(const std::string& text, std::size_t position) {
  if (position < 1 || position > text.size()) return {};
  return text.substr(position - 1, 1);
}

bool RefIsAddressChar(const std::string& oneChar) {
  if (oneChar.empty()) return false;
  const int code = static_cast<unsigned char>(oneChar[0]);
  return (code >= 97 && code <= 122) || (code >= 48 && code <= 57) || oneChar == "." ||
         oneChar == "-" || oneChar == "_";
}

bool RefIsAlnumChar(const std::string& oneChar) {
  if (oneChar.empty()) return false;
  const int code = static_cast<unsigned char>(oneChar[0]);
  return (code >= 97 && code <= 122) || (code >= 48 && code <= 57);
}

void RefTrimToAlnum(std::string& text) {
  while (!text.empty() && !RefIsAlnumChar(text.substr(0, 1))) text.erase(0, 1);
  while (!text.empty() && !RefIsAlnumChar(text.substr(text.size() - 1, 1))) text.erase(text.size() - 1);
}

bool RefHasSpecialPair(const std::string& text) {
  bool previousNonAlnum = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool nonAlnum = !RefIsAlnumChar(text.substr(i, 1));
    if (nonAlnum && previousNonAlnum) return true;
    previousNonAlnum = nonAlnum;
  }
  return false;
}

bool RefTopLevelAccepted(const std::string& label) {
  return std::string(kTopLevelDomains).find("/" + label + "/") != std::string::npos;
}

bool RefValid(const std::string& local, const std::string& domain) {
  if (RefHasSpecialPair(local + domain)) return false;
  if (local.size() < 2) return false;
  if (local.size() > kLongestLocalPart || domain.size() > kLongestDomainPart) return false;
  if (domain.find('_') != std::string::npos) return false;
  if (domain.find('.') == std::string::npos) return false;
  return RefTopLevelAccepted(domain.substr(domain.rfind('.') + 1));
}

bool RefPassesFilters(const std::string& address, const FilterSettings& filters) {
  const FilterEntry& must = filters.mustContain;
  const FilterEntry& mustNot = filters.mustNotContain;
  if (must.checked && !must.fragment.empty() && address.find(must.fragment) == std::string::npos) {
    return false;
  }
  if (mustNot.checked && !mustNot.fragment.empty() &&
      address.find(mustNot.fragment) != std::string::npos) {
    return false;
  }
  return true;
}

}  // namespace

ReferenceScanResult ReferenceScan(std::string_view fileText, const FilterSettings& filters) {
  ReferenceScanResult result;
  std::string scanText(fileText);
  for (char& c : scanText) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }

  std::size_t p = 1;
  for (;;) {
    // Step 7: the first "@" at or after P.
    std::size_t a = 0;
    for (std::size_t i = p; i <= scanText.size(); ++i) {
      if (CharAt(scanText, i) == "@") {
        a = i;
        break;
      }
    }
    if (a == 0) break;
    ++result.atSigns;

    // Step 8: the longest run of address characters ending directly before A, unbounded.
    std::size_t localBegin = a;
    while (RefIsAddressChar(CharAt(scanText, localBegin - 1))) --localBegin;
    if (localBegin == a) {
      p = a + 1;
      continue;
    }

    // Step 9: the domain run and E.
    std::size_t e = a + 1;
    while (RefIsAddressChar(CharAt(scanText, e))) ++e;
    p = e + 1;

    // Step 10.
    std::string local = scanText.substr(localBegin - 1, a - localBegin);
    std::string domain = scanText.substr(a, e - a - 1);
    RefTrimToAlnum(local);
    RefTrimToAlnum(domain);

    // Steps 11 and 12.
    if (!RefValid(local, domain)) continue;
    const std::string address = local + "@" + domain;
    if (RefPassesFilters(address, filters)) result.addresses.push_back(address);
  }
  return result;
}

std::string EscapeBytes(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (code >= 0x20 && code < 0x7f) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", code);
      out += hex;
    }
  }
  out += '"';
  return out;
}

}  // namespace quorvex::testing
