// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/xml_text_filter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "deep/html_entities.h"

namespace quorvex::deep {

namespace {

// Local names (the prefix taken off) of the elements that live inside a paragraph's line of
// text without breaking it: runs and their text, run-level marks, hyperlinks, fields, change
// tracking; in OpenDocument spans, links and marks. Sorted for binary search.
constexpr std::array<std::string_view, 41> kJoiningElements = {
    "a",
    "alphabetical-index-mark",
    "alphabetical-index-mark-end",
    "alphabetical-index-mark-start",
    "bookmark",
    "bookmark-end",
    "bookmark-start",
    "bookmarkEnd",
    "bookmarkStart",
    "change",
    "change-end",
    "change-start",
    "commentRangeEnd",
    "commentRangeStart",
    "del",
    "delText",
    "fld",
    "fldChar",
    "fldSimple",
    "hyperlink",
    "ins",
    "instrText",
    "lastRenderedPageBreak",
    "meta",
    "moveFrom",
    "moveTo",
    "noBreakHyphen",
    "permEnd",
    "permStart",
    "proofErr",
    "r",
    "reference-mark",
    "reference-mark-end",
    "reference-mark-start",
    "smartTag",
    "soft-page-break",
    "softHyphen",
    "span",
    "t",
    "toc-mark",
    "user-field-get",
};
static_assert(std::is_sorted(kJoiningElements.begin(), kJoiningElements.end()));

// Run properties (bold, colour, font, language, ...) sit between the pieces of a run-split
// text; everything inside them joins.
bool IsRunProperties(std::string_view local) { return local == "rPr" || local == "endParaRPr"; }

std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsEntityChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxEntityBytes = 32;

// The character a reference's name ("amp", "#64", "#x40") stands for, or 0.
std::uint32_t ReferencedCharacter(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t code = 0;
  for (char c : digits) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + digit;
    if (code > 0x10ffff) return 0;
  }
  if (code >= 0xd800 && code <= 0xdfff) return 0;
  return code;
}

}  // namespace

bool XmlTextFilter::Feed(std::string_view window) {
  if (stopped_) return false;
  out_.clear();
  std::size_t i = 0;
  while (i < window.size()) {
    if (state_ == State::Text) {
      // Plain text up to the next markup, in one piece.
      std::size_t end = i;
      while (end < window.size() && window[end] != '<' && window[end] != '&') ++end;
      out_.append(window.substr(i, end - i));
      i = end;
      if (i == window.size()) break;
    }
    if (Step(window[i])) ++i;
    if (stopped_) return false;
  }
  if (!out_.empty()) {
    lastSeparated_ = out_.back() == '\n';
    if (!output_.Text(out_)) stopped_ = true;
  }
  return !stopped_;
}

bool XmlTextFilter::Finish() {
  if (stopped_) return false;
  out_.clear();
  if (state_ == State::Entity) EntityDone(false);
  if (!out_.empty() && !output_.Text(out_)) stopped_ = true;
  state_ = State::Text;
  return !stopped_;
}

void XmlTextFilter::Separate() {
  // One line break for a row of tags, across windows too.
  const bool separated = out_.empty() ? lastSeparated_ : out_.back() == '\n';
  if (!separated) out_ += '\n';
}

bool XmlTextFilter::Step(char c) {
  switch (state_) {
    case State::Text:
      if (c == '<') {
        state_ = State::TagOpen;
      } else {  // '&'
        entity_.clear();
        entityReturn_ = State::Text;
        state_ = State::Entity;
      }
      return true;

    case State::Entity:
      if (c == ';') {
        EntityDone(true);
        return true;
      }
      if (IsEntityChar(c) && entity_.size() < kMaxEntityBytes) {
        entity_ += c;
        return true;
      }
      EntityDone(false);
      return false;

    case State::TagOpen:
      name_.clear();
      nameTooLong_ = false;
      selfClosing_ = false;
      if (c == '/') {
        state_ = State::EndTagName;
        return true;
      }
      if (c == '!') {
        markup_.clear();
        state_ = State::MarkupStart;
        return true;
      }
      if (c == '?') {
        marks_ = 0;
        state_ = State::ProcessingInstruction;
        return true;
      }
      if (IsSpace(c) || c == '<' || c == '>' || c == '&') {
        // Not a tag: a lone "<" in broken markup is text.
        out_ += '<';
        state_ = State::Text;
        return false;
      }
      state_ = State::TagName;
      return false;

    case State::TagName:
    case State::EndTagName:
      if (IsSpace(c) || c == '/' || c == '>') {
        if (state_ == State::EndTagName) {
          if (c != '>') return true;  // "</name >"
          EndTagDone();
          state_ = State::Text;
          return true;
        }
        state_ = State::InTag;
        return false;
      }
      if (name_.size() < kMaxNameBytes) {
        name_ += c;
      } else {
        nameTooLong_ = true;
      }
      return true;

    case State::InTag:
      if (IsSpace(c)) return true;
      if (c == '/') {
        selfClosing_ = true;
        return true;
      }
      if (c == '>') {
        StartTagDone();
        state_ = State::Text;
        return true;
      }
      selfClosing_ = false;
      state_ = State::AttributeName;
      return true;

    case State::AttributeName:
      if (c == '=') {
        state_ = State::BeforeValue;
      } else if (IsSpace(c)) {
        state_ = State::AfterAttributeName;
      } else if (c == '>' || c == '/') {
        state_ = State::InTag;
        return false;
      }
      return true;

    case State::AfterAttributeName:
      if (IsSpace(c)) return true;
      if (c == '=') {
        state_ = State::BeforeValue;
        return true;
      }
      state_ = State::InTag;
      return false;

    case State::BeforeValue:
      if (IsSpace(c)) return true;
      attribute_.clear();
      if (c == '>') {
        state_ = State::InTag;
        return false;
      }
      state_ = State::Value;
      if (c == '"' || c == '\'') {
        quote_ = c;
        return true;
      }
      quote_ = 0;
      return false;

    case State::Value:
      if (quote_ != 0 ? c == quote_ : (IsSpace(c) || c == '>')) {
        AttributeDone();
        state_ = State::InTag;
        return quote_ != 0;
      }
      if (c == '&') {
        entity_.clear();
        entityReturn_ = State::Value;
        state_ = State::Entity;
        return true;
      }
      if (attribute_.size() < kMaxAttributeBytes) attribute_ += c;
      return true;

    case State::MarkupStart:
      markup_ += c;
      if (markup_ == "--") {
        marks_ = 0;
        state_ = State::Comment;
        Separate();
      } else if (markup_ == "[CDATA[") {
        marks_ = 0;
        state_ = State::CData;
      } else if (markup_ != "-" && std::string_view("[CDATA[").substr(0, markup_.size()) != markup_) {
        // "<!DOCTYPE" and its kin; its internal subset may hold "<!ENTITY ...>" in brackets.
        declarationDepth_ = 0;
        state_ = State::Declaration;
        return false;
      }
      return true;

    case State::Comment:
      if (c == '-') {
        ++marks_;
      } else if (c == '>' && marks_ >= 2) {
        Separate();
        state_ = State::Text;
      } else {
        marks_ = 0;
      }
      return true;

    case State::CData:
      if (c == ']') {
        ++marks_;
        return true;
      }
      if (c == '>' && marks_ >= 2) {
        out_.append(marks_ - 2, ']');
        state_ = State::Text;
        return true;
      }
      out_.append(marks_, ']');
      marks_ = 0;
      out_ += c;
      return true;

    case State::Declaration:
      if (c == '[') {
        ++declarationDepth_;
      } else if (c == ']' && declarationDepth_ > 0) {
        --declarationDepth_;
      } else if (c == '>' && declarationDepth_ == 0) {
        Separate();
        state_ = State::Text;
      }
      return true;

    case State::ProcessingInstruction:
      if (c == '>' && marks_ > 0) {
        Separate();
        state_ = State::Text;
      } else {
        marks_ = c == '?' ? 1 : 0;
      }
      return true;
  }
  return true;
}

void XmlTextFilter::StartTagDone() {
  const std::string_view local = LocalName(name_);
  if (runPropertiesDepth_ > 0) {
    if (!selfClosing_ && IsRunProperties(local)) ++runPropertiesDepth_;
    return;
  }
  if (IsRunProperties(local)) {
    if (!selfClosing_) runPropertiesDepth_ = 1;
    return;
  }
  if (nameTooLong_ || !std::binary_search(kJoiningElements.begin(), kJoiningElements.end(), local)) Separate();
}

void XmlTextFilter::EndTagDone() {
  const std::string_view local = LocalName(name_);
  if (runPropertiesDepth_ > 0) {
    if (IsRunProperties(local)) --runPropertiesDepth_;
    return;
  }
  if (nameTooLong_ || !std::binary_search(kJoiningElements.begin(), kJoiningElements.end(), local)) Separate();
}

void XmlTextFilter::EntityDone(bool terminated) {
  std::string& target = EntityTarget();
  const std::uint32_t code = terminated ? ReferencedCharacter(entity_) : 0;
  if (code != 0) {
    AppendUtf8(target, code);
  } else {
    // Not a reference XML knows (&commat; of HTML, a lone "&"): kept as written.
    target += '&';
    target += entity_;
    if (terminated) target += ';';
  }
  if (&target == &attribute_ && attribute_.size() > kMaxAttributeBytes) attribute_.resize(kMaxAttributeBytes);
  state_ = entityReturn_;
}

void XmlTextFilter::AttributeDone() {
  if (attribute_.find_first_of("@%&") == std::string::npos) return;
  if (!output_.Attribute(attribute_)) stopped_ = true;
}

}  // namespace quorvex::deep
