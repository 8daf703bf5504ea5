// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Dialogs that know whether one of them is open. A modal box runs its own event loop, so the
// window uses this to hold back a second box (an intake question, the next queued drop) until
// the first has been answered, and to go on once every box is closed again.
#include <functional>

#include "main_window/window_services.h"

namespace quorvex {

class TrackedDialogs final : public Dialogs {
 public:
  TrackedDialogs(Dialogs& inner, std::function<void()> allClosed)
      : inner_(inner), allClosed_(std::move(allClosed)) {}

  bool AnyOpen() const noexcept { return open_ > 0; }

  void ShowInformation(QWidget* parent, const QString& text) override {
    Track([&] { inner_.ShowInformation(parent, text); });
  }
  void ShowStop(QWidget* parent, const QString& text) override {
    Track([&] { inner_.ShowStop(parent, text); });
  }
  bool AskYesNo(QWidget* parent, const QString& text) override {
    bool yes = false;
    Track([&] { yes = inner_.AskYesNo(parent, text); });
    return yes;
  }
  Answer AskYesNoCancel(QWidget* parent, const QString& text) override {
    Answer answer = Answer::Cancel;
    Track([&] { answer = inner_.AskYesNoCancel(parent, text); });
    return answer;
  }
  SaveChoice AskSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                             const QStringList& fileTypes) override {
    SaveChoice chosen;
    Track([&] { chosen = inner_.AskSaveFileName(parent, title, proposedPath, fileTypes); });
    return chosen;
  }
  QStringList AskOpenPaths(QWidget* parent, OpenKind kind) override {
    QStringList chosen;
    Track([&] { chosen = inner_.AskOpenPaths(parent, kind); });
    return chosen;
  }

 private:
  template <typename Show>
  void Track(Show&& show) {
    struct Open {
      TrackedDialogs& dialogs;
      explicit Open(TrackedDialogs& d) : dialogs(d) { ++dialogs.open_; }
      ~Open() {
        if (--dialogs.open_ == 0 && dialogs.allClosed_) dialogs.allClosed_();
      }
    } open(*this);
    show();
  }

  Dialogs& inner_;
  std::function<void()> allClosed_;
  int open_ = 0;
};

}  // namespace quorvex
