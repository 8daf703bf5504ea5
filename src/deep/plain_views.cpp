// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <utility>

#include "deep/reference_decoder.h"
#include "deep/byte_scan.h"
#include "deep/deep_search.h"
#include "deep/utf16_runs.h"

namespace quorvex::deep {

namespace {

// Each run is a text of its own, complete when handed over.
Utf16RunFinder::Emit RunsAsTexts(TextSink& runs) {
  return [&runs](std::string_view run) {
    runs.BeginText({});
    const bool goOn = runs.Text(run);
    runs.EndText();
    return goOn;
  };
}

}  // namespace

PlainViews::PlainViews(std::function<bool(std::string_view)> main, TextSink& runs)
    : main_(std::move(main)),
      references_(std::make_unique<ReferenceDecoder>()),
      runs_(std::make_unique<Utf16RunFinder>(RunsAsTexts(runs))) {}

PlainViews::~PlainViews() = default;

bool PlainViews::Feed(std::string_view window) {
  if (stopped_) return false;
  // Nearly every window: one pass over it finds nothing to do.
  if (references_->Idle() && runs_->CanPassOver(window) && FindPlainWork(window) == std::string_view::npos) {
    runs_->PassOver(window);
    references_->PassedOver(window);
    stopped_ = !window.empty() && !main_(window);
    return !stopped_;
  }
  stopped_ = !runs_->Feed(window) || !references_->Feed(window, main_);
  return !stopped_;
}

bool PlainViews::Finish() {
  if (stopped_) return false;
  stopped_ = !runs_->Finish() || !references_->Finish(main_);
  return !stopped_;
}

}  // namespace quorvex::deep
