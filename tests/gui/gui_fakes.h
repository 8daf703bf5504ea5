// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Fakes for driving the window in tests: dialogs that answer from a script and remember what
// they were asked, hooks that count, a fixed clock, and a file reader that can fail or hold
// a read until the test lets it go.
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "extraction/list_export.h"
#include "main_window/window_services.h"
#include "main_window/drop_intake.h"

namespace quorvex::test {

struct DialogCall {
  enum class Kind { Information, Stop, YesNo, YesNoCancel, SaveFileName, OpenFiles, OpenFolder, OpenBlockList };
  Kind kind;
  QString text;  // the message, or the save dialog's title
  QString proposedPath;
  QStringList fileTypes;
};

class FakeDialogs final : public Dialogs {
 public:
  std::vector<DialogCall> calls;
  std::deque<bool> yesNoAnswers;           // No when empty
  std::deque<Answer> yesNoCancelAnswers;   // Cancel when empty
  std::deque<SaveChoice> saveAnswers;      // cancelled when empty
  std::deque<QStringList> openAnswers;     // cancelled when empty
  // Runs while a box is "open", before it is answered: the place to look at the window.
  std::function<void(const DialogCall&)> whileOpen;

  void ShowInformation(QWidget*, const QString& text) override;
  void ShowStop(QWidget*, const QString& text) override;
  bool AskYesNo(QWidget*, const QString& text) override;
  Answer AskYesNoCancel(QWidget*, const QString& text) override;
  SaveChoice AskSaveFileName(QWidget*, const QString& title, const QString& proposedPath,
                             const QStringList& fileTypes) override;
  QStringList AskOpenPaths(QWidget*, OpenKind kind) override;

  std::size_t Count(DialogCall::Kind kind) const;
  // Texts of the calls of one kind, in order.
  QStringList Texts(DialogCall::Kind kind) const;

 private:
  void Record(DialogCall call);
};

class FakeHooks final : public WindowHooks {
 public:
  int restored = 0, saved = 0, help = 0, about = 0, homePage = 0;
  QStringList shownFolders;           // asked to show in the file manager, in order
  bool storedDeepSearch = false;      // what the window finds at its start
  std::vector<bool> deepSearchSaved;  // every switch the window remembered, in order
  bool storedTodayRules = false;
  std::vector<bool> todayRulesSaved;
  void RestoreWindowPlacement(QWidget&) override { ++restored; }
  void SaveWindowPlacement(QWidget&) override { ++saved; }
  void ShowHelp(QWidget&) override { ++help; }
  void ShowAbout() override { ++about; }
  void OpenHomePage() override { ++homePage; }
  void ShowInFileManager(const QString& folder) override { shownFolders << folder; }
  bool RestoreDeepSearch() override { return storedDeepSearch; }
  void SaveDeepSearch(bool on) override { deepSearchSaved.push_back(on); }
  bool RestoreTodayRules() override { return storedTodayRules; }
  void SaveTodayRules(bool on) override { todayRulesSaved.push_back(on); }
  QString storedBlockList;          // what the window finds at its start
  QStringList blockListSaved;       // every block list the window remembered (or forgot: "")
  QString RestoreBlockList() override { return storedBlockList; }
  void SaveBlockList(const QString& path) override { blockListSaved << path; }
};

// 5 July 2004, 10:24:33.
class FixedClock final : public Clock {
 public:
  LocalDateTime Now() const override { return {2004, 7, 5, 10, 24, 33}; }
};

// Holds the worker inside a read until the test opens it.
class Gate {
 public:
  void Open();
  // Called on the worker; gives up after a generous limit so a broken test cannot hang.
  void WaitUntilOpen();
  bool Reached() const { return reached_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::atomic<bool> reached_{false};
};

// Opens the real file unless told otherwise for its path.
class ScriptedReader final : public FileOpener {
 public:
  // The next `times` reads of path fail with errorNumber.
  void FailTimes(const std::string& path, int times, int errorNumber);
  // The next read of path waits at the gate first.
  std::shared_ptr<Gate> HoldRead(const std::string& path);
  // Every read sleeps this long first: makes an intake slow enough to be interrupted.
  void SlowDownEachRead(int milliseconds) { delayMs_ = milliseconds; }
  int Reads(const std::string& path) const;

  ReadableFile Open(const std::string& path, Opening how, FolderCache& folders,
                    int& errorNumber) const override;

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::pair<int, int>> failures_;  // path -> (times, errno)
  mutable std::map<std::string, std::shared_ptr<Gate>> gates_;
  mutable std::map<std::string, int> reads_;
  std::atomic<int> delayMs_{0};
};

}  // namespace quorvex::test
