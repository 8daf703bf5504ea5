#pragma once
// Taking in the paths of one drop: each path checked, a folder walked and its files scanned
// in order, a file scanned directly. Shared by the window's worker and the command.
#include <string>
#include <vector>

#include "extraction/folder_walk.h"
#include "extraction/scanner.h"

namespace quorvex {

class IntakeHost : public ScanHost {
 public:
  // A refused dropped path: the finished German text (path in single quotes, then one CR).
  virtual void ShowStopMessage(const std::string& text) = 0;
  // An entry inside a dropped folder that the walk had to skip.
  virtual void ReportWalkProblem(const WalkProblem& problem) { (void)problem; }
  // Asked between steps; true ends the intake early.
  virtual bool StopRequested() { return false; }
  // The files of a walked dropped folder, in the order they are about to be scanned; a host
  // may start reading them ahead. Told only when the scanning of them begins.
  virtual void FolderCollected(const std::vector<std::string>& files) { (void)files; }
};

// How the intake treats a dropped path: its attributes are read with links followed, then a
// "?" in it is refused.
enum class DroppedPathKind { Unreadable, Invalid, Folder, File };
DroppedPathKind ClassifyDroppedPath(const std::string& path);

enum class IntakeOutcome { Completed, Cancelled, Stopped };

class Intake {
 public:
  // Everything of one drop up to, not including, the end of the busy state. Cancelled when a
  // read failure was answered with Cancel (the caller ends the program).
  IntakeOutcome TakeIn(const std::vector<std::string>& paths, IntakeHost& host);

  std::int32_t ScannedFileCount() const noexcept { return scanner_.ScannedFileCount(); }
  const std::vector<std::string>& FileList() const noexcept { return fileList_; }

 private:
  FileScanner scanner_;
  std::vector<std::string> fileList_;
};

// The two refusal texts for a dropped path.
std::string PathUnreadableMessage(const std::string& path);
std::string PathInvalidMessage(const std::string& path);

}  // namespace quorvex
