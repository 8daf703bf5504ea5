// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Whole-file reading and writing, and the existence test for ordinary files.
//
// An ordinary file here is a regular file (links followed) that the desktop does not hide:
// a name listed in its folder's ".hidden" file counts as hidden, as file managers treat it.
// Devices, pipes and sockets count as system files. Neither hidden nor system files are
// ordinary; reading one gives an empty text without touching its contents, so a named
// pipe can never block a scan.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvex {

// True when an ordinary file exists at the path. Every error gives false.
bool FileExists(const std::string& path) noexcept;

// FileExists for a reader, which must tell a file that is not there from one it may not look
// at: true for an ordinary file. False otherwise; then errorNumber holds the errno value when
// the path could not be examined for another reason than that nothing is there (a folder on
// the way that may not be entered, a loop of links, a name too long), and is left alone when
// there is simply no ordinary file.
bool LookForOrdinaryFile(const std::string& path, int& errorNumber) noexcept;
// The same without the look at the folder's hidden list.
bool LookForRegularFile(const std::string& path, int& errorNumber) noexcept;

// The file's bytes, one character per byte, nothing converted. A path that is no ordinary
// file gives an empty text and leaves errorNumber alone; a path that cannot be examined, and
// any failure after that (open, size, memory, read), stores the errno value in errorNumber;
// the text is then meaningless. errorNumber is written only on failure: the caller clears it
// before each call. The file is read as far as it reached when it was opened, so one that
// keeps growing cannot hold the reader forever; one that reported no size at all (as kernel
// files do) is read to its end, but fails with EFBIG past kUnsizedReadLimit (readable_file.h).
std::string ReadWholeFile(const std::string& path, int& errorNumber) noexcept;

// Raised by WriteWholeFile; says what failed and where.
class FileWriteError : public std::runtime_error {
 public:
  FileWriteError(std::string path, int errorNumber, const std::string& what);
  const std::string& Path() const noexcept { return path_; }
  int ErrorNumber() const noexcept { return errorNumber_; }

 private:
  std::string path_;
  int errorNumber_;
};

// Replaces the file at path with exactly these bytes. The bytes go to a temporary file in
// the same folder which is then renamed over the target, so a failure leaves the old file as
// it was. A read-only or hidden target is replaced too, and its replacement keeps its mode,
// and its owner and group as far as the process may set them; a new file gets 0666 less the
// umask. Throws FileWriteError.
void WriteWholeFile(const std::string& path, std::string_view contents);

// A short German reason for an errno value, for messages such as a failed save.
std::string DescribeErrorNumber(int errorNumber);

}  // namespace quorvex
