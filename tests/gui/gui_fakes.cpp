// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "gui_fakes.h"

#include <chrono>
#include <thread>

#include "util/file_io.h"

namespace quorvex::test {

void FakeDialogs::Record(DialogCall call) {
  calls.push_back(call);
  if (whileOpen) whileOpen(call);
}

void FakeDialogs::ShowInformation(QWidget*, const QString& text) {
  Record({DialogCall::Kind::Information, text, {}, {}});
}

void FakeDialogs::ShowStop(QWidget*, const QString& text) { Record({DialogCall::Kind::Stop, text, {}, {}}); }

bool FakeDialogs::AskYesNo(QWidget*, const QString& text) {
  Record({DialogCall::Kind::YesNo, text, {}, {}});
  if (yesNoAnswers.empty()) return false;
  const bool answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}

Dialogs::Answer FakeDialogs::AskYesNoCancel(QWidget*, const QString& text) {
  Record({DialogCall::Kind::YesNoCancel, text, {}, {}});
  if (yesNoCancelAnswers.empty()) return Answer::Cancel;
  const Answer answer = yesNoCancelAnswers.front();
  yesNoCancelAnswers.pop_front();
  return answer;
}

Dialogs::SaveChoice FakeDialogs::AskSaveFileName(QWidget*, const QString& title, const QString& proposedPath,
                                                 const QStringList& fileTypes) {
  Record({DialogCall::Kind::SaveFileName, title, proposedPath, fileTypes});
  if (saveAnswers.empty()) return {};
  const SaveChoice answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

QStringList FakeDialogs::AskOpenPaths(QWidget*, OpenKind kind) {
  Record({kind == OpenKind::Files    ? DialogCall::Kind::OpenFiles
          : kind == OpenKind::Folder ? DialogCall::Kind::OpenFolder
                                     : DialogCall::Kind::OpenBlockList,
          {}, {}, {}});
  if (openAnswers.empty()) return {};
  const QStringList answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

std::size_t FakeDialogs::Count(DialogCall::Kind kind) const {
  std::size_t count = 0;
  for (const DialogCall& call : calls) count += call.kind == kind ? 1 : 0;
  return count;
}

QStringList FakeDialogs::Texts(DialogCall::Kind kind) const {
  QStringList texts;
  for (const DialogCall& call : calls) {
    if (call.kind == kind) texts << call.text;
  }
  return texts;
}

void Gate::Open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  opened_.notify_all();
}

void Gate::WaitUntilOpen() {
  reached_ = true;
  std::unique_lock lock(mutex_);
  opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
}

void ScriptedReader::FailTimes(const std::string& path, int times, int errorNumber) {
  std::lock_guard lock(mutex_);
  failures_[path] = {times, errorNumber};
}

std::shared_ptr<Gate> ScriptedReader::HoldRead(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto gate = std::make_shared<Gate>();
  gates_[path] = gate;
  return gate;
}

int ScriptedReader::Reads(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = reads_.find(path);
  return found == reads_.end() ? 0 : found->second;
}

ReadableFile ScriptedReader::Open(const std::string& path, Opening how, FolderCache& folders,
                                  int& errorNumber) const {
  if (const int delay = delayMs_.load(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  std::shared_ptr<Gate> gate;
  {
    std::lock_guard lock(mutex_);
    ++reads_[path];
    if (auto found = gates_.find(path); found != gates_.end()) {
      gate = found->second;
      gates_.erase(found);
    }
    if (auto found = failures_.find(path); found != failures_.end() && found->second.first > 0) {
      --found->second.first;
      errorNumber = found->second.second;
      return {};
    }
  }
  if (gate) gate->WaitUntilOpen();
  return FileOpener::Open(path, how, folders, errorNumber);
}

}  // namespace quorvex::test
