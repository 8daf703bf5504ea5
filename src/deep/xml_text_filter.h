// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The text of an office document's XML part with the markup taken out, streamed.
//
// Word, PowerPoint, Excel and the OpenDocument programs split a paragraph into runs wherever
// the formatting changes, or a spelling mark or bookmark sits, so an address typed in one go
// can lie in several elements: <w:t>max</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>.muster...
// The tags of runs and of what sits inside runs are taken out without a trace, which joins the
// pieces again; every other tag (a paragraph, a cell, a line break, a tab, a shape) becomes a
// line break, so texts of different paragraphs or cells are never joined.
//
// Character references are decoded (non-ASCII characters come out as UTF-8). Attribute values
// never go into the text, where they would split a run-joined address; those that may hold an
// address ("mailto:info@firma.de" of a hyperlink relation) are handed out on their own.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex::deep {

class XmlTextFilter {
 public:
  class Output {
   public:
    virtual ~Output() = default;
    // The next piece of the text; false stops the filter.
    virtual bool Text(std::string_view text) = 0;
    // One attribute value, references decoded, that holds "@", "%" or "&".
    virtual bool Attribute(std::string_view value) = 0;
  };

  // Longer attribute values are cut to this many bytes.
  static constexpr std::size_t kMaxAttributeBytes = 64 * 1024;

  explicit XmlTextFilter(Output& output) : output_(output) {}

  // False once the output asked to stop.
  bool Feed(std::string_view window);
  bool Finish();

 private:
  enum class State {
    Text, Entity, TagOpen, TagName, EndTagName, InTag, AttributeName, AfterAttributeName,
    BeforeValue, Value, MarkupStart, Comment, CData, Declaration, ProcessingInstruction,
  };

  // Handles one byte; false when the byte must be handled again in the new state.
  bool Step(char c);
  void StartTagDone();
  void EndTagDone();
  void Separate();
  void EntityDone(bool terminated);
  void AttributeDone();
  std::string& EntityTarget() { return entityReturn_ == State::Value ? attribute_ : out_; }

  Output& output_;
  State state_ = State::Text;
  State entityReturn_ = State::Text;
  std::string out_;
  std::string name_;
  bool nameTooLong_ = false;
  bool selfClosing_ = false;
  std::string entity_;
  std::string attribute_;
  char quote_ = 0;
  std::string markup_;
  unsigned marks_ = 0;  // "-" of a comment's end, "]" of a CDATA end, "?" of an instruction
  unsigned declarationDepth_ = 0;
  unsigned runPropertiesDepth_ = 0;
  bool lastSeparated_ = false;  // the text handed out so far ends in a line break
  bool stopped_ = false;
};

}  // namespace quorvex::deep
