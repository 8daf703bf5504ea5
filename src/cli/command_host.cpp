#include "cli/command_host.h"

#include "cli/cli_texts.h"
#include "util/file_io.h"
#include "util/message_text.h"

namespace quorvex::cli {
namespace {

// The window's question without its part about the buttons, which a command cannot press.
std::string_view WithoutQuestion(std::string_view message) { return message.substr(0, message.find('\r')); }

}  // namespace

std::string CommandHost::ReadFile(const std::string& path, int& errorNumber) {
  std::string text = readAhead_.Take(path, errorNumber);
  lastReadError_ = errorNumber;
  return text;
}

ReadFailureAnswer CommandHost::AskReadFailure(const std::string&, const std::string& message) {
  diagnostics_.Problem(FormatMessageText(cli_text::kReadFailureSkippedTemplate,
                                         {WithoutQuestion(message), DescribeErrorNumber(lastReadError_)}));
  return ReadFailureAnswer::Skip;
}

bool CommandHost::Take(std::string_view address) {
  if (!found_.Insert(address) || stream_ == nullptr) return true;
  return stream_->WriteLine(address);
}

}  // namespace quorvex::cli
