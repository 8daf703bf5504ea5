// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/path_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/unique_fd.h"

namespace quorvex::cli {
namespace {

// Standard input may be a pipe of unknown length, so the list is read to its end in pieces.
bool ReadAll(int fd, std::string& text, int& errorNumber) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      errorNumber = errno;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

void SplitPathList(std::string_view text, std::vector<std::string>& paths) {
  const char separator = text.find('\0') != std::string_view::npos ? '\0' : '\n';
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    const std::string_view entry = text.substr(0, end);
    if (!entry.empty()) paths.emplace_back(entry);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool ReadPathList(const std::string& source, std::vector<std::string>& paths, int& errorNumber) {
  std::string text;
  if (source == "-") {
    if (!ReadAll(STDIN_FILENO, text, errorNumber)) return false;
  } else {
    UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
      errorNumber = errno;
      return false;
    }
    if (!ReadAll(fd.Get(), text, errorNumber)) return false;
  }
  SplitPathList(text, paths);
  return true;
}

}  // namespace quorvex::cli
