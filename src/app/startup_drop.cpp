// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "app/startup_drop.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace quorvex {

namespace {

// currentFolder joined with a relative path, without its "." steps and doubled slashes, so the
// path reads as a file manager would give it. ".." stays: behind a link it does not simply
// undo the step before it.
std::string Absolute(std::string_view path, const std::string& currentFolder) {
  std::string result = currentFolder;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (!step.empty() && step != ".") {
      if (result.empty() || result.back() != '/') result += '/';
      result += step;
    }
    start = end + 1;
  }
  return result;
}

}  // namespace

std::optional<DroppedData> StartupDrop(std::span<const char* const> arguments, const std::string& currentFolder) {
  // A first "--" only says that paths follow, even ones that look like options.
  if (!arguments.empty() && std::string_view(arguments.front()) == "--") arguments = arguments.subspan(1);
  if (arguments.empty()) return std::nullopt;
  DroppedData drop;
  drop.carriesFileList = true;
  for (const char* argument : arguments) {
    const std::string_view path(argument);
    // An empty argument names nothing; made absolute it would name the current folder.
    const bool keep = path.empty() || path.front() == '/' || currentFolder.empty();
    drop.paths.push_back(keep ? std::string(path) : Absolute(path, currentFolder));
  }
  return drop;
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace quorvex
