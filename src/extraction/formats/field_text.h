// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// How the formats write a field whose bytes came from a file: escaped for the format, never
// able to break a line or a record.
#include <string>
#include <string_view>

namespace quorvex::formats {

// A JSON string with its quotes: quote, backslash and control characters escaped as JSON asks;
// a byte that is not part of valid UTF-8 as \udcXX, XX its value (the surrogate escape that
// Python's "surrogateescape" also uses), which no valid text can produce, so the exact bytes
// can be had back.
void AppendJsonString(std::string& out, std::string_view bytes);

// The text as valid UTF-8: each byte that is not part of a valid sequence becomes U+FFFD.
// Control characters other than tab, LF and CR are left as they are.
void AppendValidUtf8(std::string& out, std::string_view bytes);

// The tab-separated tail of a line with sources: "<TAB>path" and "<TAB>member" when there is
// one, both as VisibleBytes shows them, so the line stays one line of three fields at most.
std::string SourceTail(std::string_view path, std::string_view member);

// The part of a row that depends only on its source, made again only when the source changes:
// a file's rows come one after another, and escaping its path again for each row is costly.
class PerSourceTail {
 public:
  // make(path, member) gives the tail.
  template <class Make>
  const std::string& For(std::string_view path, std::string_view member, Make&& make) {
    if (!made_ || path != path_ || member != member_) {
      path_.assign(path);
      member_.assign(member);
      tail_ = make(path, member);
      made_ = true;
    }
    return tail_;
  }

 private:
  std::string path_;
  std::string member_;
  std::string tail_;
  bool made_ = false;
};

}  // namespace quorvex::formats
