// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "cli/cli_texts.h"
#include "util/file_io.h"
#include "util/message_text.h"
#include "util/unique_fd.h"
#include "util/visible_bytes.h"
#include "util/write_fully.h"

namespace quorvex::cli {
namespace {

// The number N of ".../fd/N", written as the kernel writes it: digits, no leading zero.
std::optional<int> DescriptorNumber(std::string_view digits) {
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

std::optional<int> DescriptorNamed(std::string_view path) {
  if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  if (path == "/dev/stdin") return STDIN_FILENO;
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (path.starts_with(folder)) return DescriptorNumber(path.substr(folder.size()));
  }
  return std::nullopt;
}

std::string Failure(const std::string& path, std::string_view step, int errorNumber) {
  return FormatMessageText(cli_text::kOutputTargetFailedTemplate,
                           {VisibleBytes(path), step, DescribeErrorNumber(errorNumber)});
}

std::string WriteStream(int fd, const std::string& path, std::string_view contents) {
  int errorNumber = 0;
  if (WriteFully(fd, contents, errorNumber) || errorNumber == EPIPE) return {};
  // Nothing written without a reason: a device that takes no more.
  return Failure(path, cli_text::kStepWrite, errorNumber != 0 ? errorNumber : EIO);
}

std::string ReplaceFile(const std::string& path, std::string_view contents) {
  try {
    WriteWholeFile(path, contents);
    return {};
  } catch (const FileWriteError& error) {
    return error.what();
  }
}

}  // namespace

OutputTarget ClassifyOutputTarget(const std::string& path) {
  if (const std::optional<int> fd = DescriptorNamed(path)) return {OutputTarget::Kind::Descriptor, *fd};
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return {OutputTarget::Kind::Stream, -1};
  }
  // A folder, or a name that cannot be looked at, is left to WriteWholeFile, which says why.
  return {OutputTarget::Kind::File, -1};
}

std::string WriteToOutputTarget(const std::string& path, std::string_view contents) {
  const OutputTarget target = ClassifyOutputTarget(path);
  switch (target.kind) {
    case OutputTarget::Kind::Descriptor:
      if (path == "-") {
        int errorNumber = 0;
        if (WriteFully(target.fd, contents, errorNumber) || errorNumber == EPIPE) return {};
        return FormatMessageText(cli_text::kStandardOutputFailedTemplate,
                                 {DescribeErrorNumber(errorNumber != 0 ? errorNumber : EIO)});
      }
      return WriteStream(target.fd, path, contents);
    case OutputTarget::Kind::Stream: {
      // Opening a FIFO waits for its reader, as the shell's "> fifo" does.
      const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      if (!fd.Valid()) return Failure(path, cli_text::kStepOpen, errno);
      // Replaced by a regular file since it was looked at: written in place, its old bytes
      // would stay behind the list's end.
      if (struct stat info{}; ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) break;
      return WriteStream(fd.Get(), path, contents);
    }
    case OutputTarget::Kind::File:
      break;
  }
  return ReplaceFile(path, contents);
}

}  // namespace quorvex::cli
