#include "cli/command_host.h"

#include "cli/cli_texts.h"
#include "util/file_io.h"
#include "util/message_text.h"

namespace quorvex::cli {
namespace {

// The window's question without its part about the buttons, which a command cannot press.
std::string_view WithoutQuestion(std::string_view message) { return message.substr(0, message.find('\r')); }

}  // namespace

ReadFailureAnswer CommandHost::AskReadFailure(const std::string& path, const std::string& message) {
  return AskReadFailureWithReason(path, message, 0);
}

ReadFailureAnswer CommandHost::AskReadFailureWithReason(const std::string&, const std::string& message,
                                                        int errorNumber) {
  ClearProgress();
  diagnostics_.Problem(FormatMessageText(cli_text::kReadFailureSkippedTemplate,
                                         {WithoutQuestion(message), DescribeErrorNumber(errorNumber)}));
  return ReadFailureAnswer::Skip;
}

bool CommandHost::Take(std::string_view address) {
  if (!found_.Insert(address) || stream_ == nullptr) return true;
  return stream_->WriteLine(address);
}

void CommandHost::ShowStopMessage(const std::string& text) {
  ClearProgress();
  diagnostics_.Problem(text);
}

void CommandHost::ReportWalkProblem(const WalkProblem& problem) {
  ClearProgress();
  diagnostics_.WalkProblem(problem);
}

void CommandHost::ShowProgress(const ScanProgress& progress) {
  if (progress_ != nullptr) progress_->Show(progress);
}

void CommandHost::ClearProgress() {
  if (progress_ != nullptr) progress_->Clear();
}

}  // namespace quorvex::cli
