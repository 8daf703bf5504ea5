// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "util/paths.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quorvex {

namespace {

// The running program's file, as the kernel reports it; empty when it cannot be read.
std::string ProgramFilePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink truncates silently; a full buffer may mean the name was cut off.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string WithTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kPathSeparator) result.push_back(kPathSeparator);
  return result;
}

std::string ProgramFolder() {
  const std::string program = ProgramFilePath();
  const auto lastSeparator = program.rfind(kPathSeparator);
  // Without a readable program path the working folder is the best remaining guess.
  if (lastSeparator == std::string::npos) return "./";
  // Keeping the separator makes a program in "/" come out as "/" rather than "//".
  return WithTrailingBackslash(std::string_view(program).substr(0, lastSeparator + 1));
}

std::string ChooseText(std::string_view ifTrue, bool flag, std::string_view ifFalse) {
  return std::string(flag ? ifTrue : ifFalse);
}

std::string_view FileNamePart(std::string_view path) {
  const auto lastSeparator = path.rfind(kPathSeparator);
  return lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
}

}  // namespace quorvex
