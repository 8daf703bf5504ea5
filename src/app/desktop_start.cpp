// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "app/desktop_start.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "util/write_fully.h"

namespace quorvex {

namespace {

// A message Qt gave while the application was being built, kept to be passed on afterwards.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QByteArray text;
};

// While the application is built, Qt's messages are held back: should Qt give up, its English
// explanation of the missing display is replaced by ours; should it start, they are passed on
// unchanged.
class HeldMessages {
 public:
  HeldMessages() { previous_ = qInstallMessageHandler(&HeldMessages::Handle); }
  ~HeldMessages() {
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> held;
    {
      const std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (const HeldMessage& message : held) PassOn(message);
  }
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

 private:
  // Only fatal message while the application is built: no platform plugin could be started.
  // Qt would abort after this handler returns, so it must not return.
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
      int errorNumber = 0;
      (void)WriteFully(STDERR_FILENO, app_text::kNoDesktop, errorNumber);
      std::_Exit(1);
    }
    const std::lock_guard lock(mutex_);
    held_.push_back({type, context.category ? context.category : "", text.toLocal8Bit()});
  }

  static void PassOn(const HeldMessage& message) {
    const QMessageLogger logger(nullptr, 0, nullptr, message.category.c_str());
    switch (message.type) {
      case QtDebugMsg: logger.debug("%s", message.text.constData()); break;
      case QtInfoMsg: logger.info("%s", message.text.constData()); break;
      case QtWarningMsg: logger.warning("%s", message.text.constData()); break;
      case QtCriticalMsg:
      case QtFatalMsg: logger.critical("%s", message.text.constData()); break;
    }
  }

  // Qt may report from its own threads (the display connection's reader) while it starts.
  static inline std::mutex mutex_;
  static inline std::vector<HeldMessage> held_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace

std::unique_ptr<QApplication> StartOnDesktop(int& argc, char** argv) {
  const HeldMessages held;
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace quorvex
