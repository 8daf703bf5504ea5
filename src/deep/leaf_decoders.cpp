// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/leaf_decoders.h"

#include <string>
#include <vector>

#include "deep/reference_decoder.h"
#include "deep/utf16_runs.h"
#include "deep/utf16_text.h"
#include "deep/xml_text_filter.h"

namespace quorvex::deep {

namespace {

// Runs and attribute values found while a text is open wait for its end, since texts never
// interleave; past this many bytes the open text is ended early to hand them on.
constexpr std::size_t kWaitingBytes = 1024 * 1024;

// Texts that wait for the open text's end.
class WaitingTexts {
 public:
  void Add(std::string_view text) {
    texts_.emplace_back(text);
    bytes_ += text.size();
  }
  bool Full() const noexcept { return bytes_ > kWaitingBytes; }
  void HandOn(DecodeContext& context) {
    for (const std::string& text : texts_) {
      if (context.Stopped()) break;
      context.BeginText();
      context.Write(text);
      context.EndText();
    }
    texts_.clear();
    bytes_ = 0;
  }

 private:
  std::vector<std::string> texts_;
  std::size_t bytes_ = 0;
};

}  // namespace

void DecodePlainText(DecodeContext& context, BlockSource& source) {
  WaitingTexts runs;
  Utf16RunFinder finder([&runs](std::string_view run) {
    runs.Add(run);
    return true;
  });
  ReferenceDecoder references;
  const ReferenceDecoder::Emit write = [&context](std::string_view text) { return context.Write(text); };

  context.BeginText();
  for (std::string_view block = source.Next(); !block.empty(); block = source.Next()) {
    finder.Feed(block);
    if (!references.Feed(block, write)) break;
    if (runs.Full()) {
      context.EndText();
      runs.HandOn(context);
      if (context.Stopped()) return;
      context.BeginText();
    }
  }
  if (!context.Stopped()) {
    finder.Finish();
    references.Finish(write);
  }
  context.EndText();
  runs.HandOn(context);
}

void DecodeUtf16Text(DecodeContext& context, PeekedSource& source) {
  Utf16Transcriber transcriber(DetectUtf16(source.Head()).value_or(Utf16Order::LittleEndian));
  ReferenceDecoder references;
  const ReferenceDecoder::Emit write = [&context](std::string_view text) { return context.Write(text); };
  context.BeginText();
  for (std::string_view block = source.Next(); !block.empty(); block = source.Next()) {
    if (!references.Feed(transcriber.Feed(block), write)) break;
  }
  if (!context.Stopped()) references.Finish(write);
  context.EndText();
}

void DecodeOfficeXml(DecodeContext& context, BlockSource& source) {
  class Output : public XmlTextFilter::Output {
   public:
    explicit Output(DecodeContext& context) : context_(context) {}
    bool Text(std::string_view text) override { return references_.Feed(text, write_); }
    bool Attribute(std::string_view value) override {
      const std::string decoded = DecodeAttributeValue(value);
      if (decoded.find('@') == std::string::npos) return true;
      attributes_.Add(decoded);
      if (attributes_.Full()) {
        context_.EndText();
        attributes_.HandOn(context_);
        if (context_.Stopped()) return false;
        context_.BeginText();
      }
      return true;
    }
    bool Finish() { return references_.Finish(write_); }
    WaitingTexts& attributes() { return attributes_; }

   private:
    DecodeContext& context_;
    ReferenceDecoder references_;
    ReferenceDecoder::Emit write_ = [this](std::string_view text) { return context_.Write(text); };
    WaitingTexts attributes_;
  };

  Output output(context);
  XmlTextFilter filter(output);
  context.BeginText();
  for (std::string_view block = source.Next(); !block.empty(); block = source.Next()) {
    if (!filter.Feed(block)) break;
  }
  if (!context.Stopped() && filter.Finish()) output.Finish();
  context.EndText();
  output.attributes().HandOn(context);
}

void WriteText(DecodeContext& context, std::string_view text) {
  if (context.Stopped()) return;
  ReferenceDecoder references;
  const ReferenceDecoder::Emit write = [&context](std::string_view piece) { return context.Write(piece); };
  context.BeginText();
  if (references.Feed(text, write)) references.Finish(write);
  context.EndText();
}

}  // namespace quorvex::deep
