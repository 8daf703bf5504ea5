// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// The two filter entries as the window's controls show them right now. The UI thread keeps the
// snapshot current; the intake worker reads it once at the start of every file.
#include <mutex>

#include "extraction/filter_settings.h"

namespace quorvex {

class FilterSnapshot {
 public:
  void Set(FilterSettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
  }
  FilterSettings Get() const {
    std::lock_guard lock(mutex_);
    return settings_;
  }

 private:
  mutable std::mutex mutex_;
  FilterSettings settings_;
};

}  // namespace quorvex
