// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/output_guard.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/cli_texts.h"
#include "cli/output_target.h"
#include "util/message_text.h"
#include "util/visible_bytes.h"

namespace quorvex::cli {
namespace {

std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// Whether a walk of folder reaches file: file lies below it, and no name on the way is one
// the walk passes over.
bool WalkReaches(std::string_view folder, std::string_view file, bool walkHidden) {
  if (folder != "/") {
    if (!file.starts_with(folder) || file.size() <= folder.size() || file[folder.size()] != '/') return false;
    file.remove_prefix(folder.size());
  }
  for (std::size_t at = 0; at < file.size();) {
    if (file[at] == '/') {
      ++at;
      continue;
    }
    const std::string_view name = file.substr(at, file.find('/', at) - at);
    if ((name.front() == '.' && !walkHidden) || name.find('?') != std::string_view::npos) return false;
    at += name.size();
  }
  return true;
}

}  // namespace

std::string OutputRefusal(const std::string& target, const std::vector<std::string>& inputs, bool walkHidden) {
  if (ClassifyOutputTarget(target).kind != OutputTarget::Kind::File) return {};
  struct stat output {};
  if (::stat(target.c_str(), &output) != 0 || !S_ISREG(output.st_mode)) return {};
  if (output.st_nlink > 1) {
    return FormatMessageText(cli_text::kOutputHardLinkedTemplate,
                             {VisibleBytes(target), std::to_string(output.st_nlink)});
  }
  const std::string refusal = FormatMessageText(cli_text::kOutputIsInputTemplate, {VisibleBytes(target)});
  std::optional<std::string> realTarget;
  for (const std::string& input : inputs) {
    struct stat info {};
    if (input == "-" || ::stat(input.c_str(), &info) != 0) continue;
    if (info.st_dev == output.st_dev && info.st_ino == output.st_ino) return refusal;
    if (!S_ISDIR(info.st_mode)) continue;
    if (!realTarget) realTarget = RealPath(target);
    const std::optional<std::string> folder = RealPath(input);
    if (realTarget && folder && WalkReaches(*folder, *realTarget, walkHidden)) return refusal;
  }
  return {};
}

}  // namespace quorvex::cli
