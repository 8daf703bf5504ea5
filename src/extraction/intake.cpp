#include "extraction/intake.h"

#include <sys/stat.h>

#include <optional>

#include "util/messages.h"

namespace quorvex {

DroppedPathKind ClassifyDroppedPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return DroppedPathKind::Unreadable;
  if (path.find('?') != std::string::npos) return DroppedPathKind::Invalid;
  return S_ISDIR(info.st_mode) ? DroppedPathKind::Folder : DroppedPathKind::File;
}

std::string PathUnreadableMessage(const std::string& path) {
  std::string text(text::kPathUnreadableBefore);
  text += path;
  text += text::kPathUnreadableAfter;
  return text;
}

std::string PathInvalidMessage(const std::string& path) {
  std::string text(text::kPathInvalidBefore);
  text += path;
  text += text::kPathInvalidAfter;
  return text;
}

IntakeOutcome Intake::TakeIn(const std::vector<std::string>& paths, IntakeHost& host) {
  const WalkHooks hooks{
      [&host](const WalkProblem& problem) { host.ReportWalkProblem(problem); },
      [&host] { return host.StopRequested(); },
  };
  // Scanning a file ends the intake early when the user cancelled or the sink had enough.
  const auto scan = [this, &host](const std::string& file) -> std::optional<IntakeOutcome> {
    switch (scanner_.ScanFile(file, host)) {
      case ScanFileOutcome::Cancelled:
        return IntakeOutcome::Cancelled;
      case ScanFileOutcome::Stopped:
        return IntakeOutcome::Stopped;
      default:
        return std::nullopt;
    }
  };

  for (const std::string& path : paths) {
    if (host.StopRequested()) return IntakeOutcome::Stopped;
    host.ShowStatus(std::string(text::kStatusSearching));
    switch (ClassifyDroppedPath(path)) {
      case DroppedPathKind::Unreadable:
        host.ShowStopMessage(PathUnreadableMessage(path));
        continue;
      case DroppedPathKind::Invalid:
        host.ShowStopMessage(PathInvalidMessage(path));
        continue;
      case DroppedPathKind::File:
        if (const auto end = scan(path)) return *end;
        continue;
      case DroppedPathKind::Folder:
        break;
    }
    CollectFiles(path, true, fileList_, hooks);
    // A walk cut short must not pass for the whole folder.
    if (host.StopRequested()) return IntakeOutcome::Stopped;
    host.FolderCollected(fileList_);
    const std::size_t count = fileList_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (const auto end = scan(fileList_[i])) return *end;
      if (host.StopRequested()) return IntakeOutcome::Stopped;
    }
  }
  return IntakeOutcome::Completed;
}

}  // namespace quorvex
