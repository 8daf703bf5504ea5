#pragma once
// What the intake asks of its surroundings, answered on the worker thread: addresses are
// gathered into batches, and everything the user sees goes through the channel to the UI
// thread, in order.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "main_window/file_read_ahead.h"
#include "main_window/filter_snapshot.h"
#include "main_window/intake_channel.h"

namespace quorvex {

// Reads a file whole; errorNumber is written only on failure. Tests put a fake one here.
using FileReader = std::function<std::string(const std::string& path, int& errorNumber)>;

class WorkerHost final : public IntakeHost {
 public:
  // A batch goes to the UI thread when it is this big, or when it is older than this, and
  // always before anything else the user would see.
  static constexpr std::size_t kBatchSize = 4096;
  static constexpr std::chrono::milliseconds kBatchAge{30};

  WorkerHost(IntakeChannel& channel, const FilterSnapshot& filters, FileReader reader);

  bool Take(std::string_view address) override;
  std::string ReadFile(const std::string& path, int& errorNumber) override;
  ReadFailureAnswer AskReadFailure(const std::string& path, const std::string& message) override;
  FilterSettings FetchFilters() override;
  void ShowStatus(const std::string& text) override;
  void ShowStopMessage(const std::string& text) override;
  bool StopRequested() override;
  void FolderCollected(const std::vector<std::string>& files) override;

  // The last message of an intake.
  void Finish(IntakeOutcome outcome, std::string failure = {});

 private:
  void Flush();
  std::string ReadDirectly(const std::string& path, int& errorNumber);

  IntakeChannel& channel_;
  const FilterSnapshot& filters_;
  FileReader reader_;
  AddressBatch batch_;
  std::chrono::steady_clock::time_point batchStarted_;
  // Last, so its readers are stopped before anything they use goes away.
  std::unique_ptr<FileReadAhead> readAhead_;
};

}  // namespace quorvex
