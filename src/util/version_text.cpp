// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/version_text.h"

#include "util/version_numbers.h"

namespace quorvex {

namespace {

// Revision divided by 100, rounded to the nearest whole number, halves to the even one.
int HundredsRoundedHalfToEven(int revision) {
  const int hundreds = revision / 100;
  const int rest = revision % 100;
  if (rest > 50) return hundreds + 1;
  if (rest == 50) return hundreds % 2 == 0 ? hundreds : hundreds + 1;
  return hundreds;
}

std::string RevisionLetter(int revision) {
  if (revision < 100) return {};
  return std::string(1, static_cast<char>(96 + HundredsRoundedHalfToEven(revision)));
}

}  // namespace

std::string VersionText(VersionForm form, int major, int minor, int revision) {
  if (form == VersionForm::Full) {
    return std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(revision);
  }
  return " (V" + std::to_string(major) + '.' + std::to_string(minor) + RevisionLetter(revision) +
         ')';
}

std::string VersionText(VersionForm form) {
  return VersionText(form, kVersionMajor, kVersionMinor, kVersionRevision);
}

}  // namespace quorvex
