#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "cli/cli_texts.h"
#include "util/message_text.h"

namespace quorvex::cli {
namespace {

CommandLine UsageError(std::string text) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.error = std::move(text);
  return result;
}

// CLI11 words its errors in English; the ones a user can run into are said again in German.
// Its messages begin with the option's name, followed by ": ".
CommandLine Translated(const CLI::ParseError& error) {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    return UsageError(FormatMessageText(cli_text::kOptionValueTemplate, {what.substr(0, what.find(": "))}));
  }
  return UsageError(FormatMessageText(cli_text::kBadCallTemplate, {what}));
}

void Keep(const CLI::Option* option, const std::string& value, std::optional<std::string>& target) {
  if (option->count() > 0) target = value;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{std::string(cli_text::kProgramName)};
  app.set_help_flag();  // the German help is our own
  app.allow_extras();   // unknown options are reported in German below

  bool help = false;
  bool version = false;
  std::string filesFrom, mustContain, mustNotContain, outputFile;
  CommandLine result;
  ScanOptions& options = result.options;

  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  const CLI::Option* output = app.add_option("-o,--output", outputFile);
  const CLI::Option* from = app.add_option("--files-from", filesFrom);
  const CLI::Option* contains = app.add_option("--contains", mustContain);
  const CLI::Option* exclude = app.add_option("--exclude", mustNotContain);
  app.add_flag("--sort", options.sort);
  app.add_flag("--csv", options.csv);
  app.add_option("paths", options.paths);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return Translated(error);
  }
  if (help) {
    result.action = CommandLine::Action::ShowHelp;
    return result;
  }
  if (version) {
    result.action = CommandLine::Action::ShowVersion;
    return result;
  }
  // What CLI11 did not know: unknown options, and everything after "--", which are paths
  // even when they begin with "-".
  const std::vector<std::string> extras = app.remaining();
  const auto separator = std::find(extras.begin(), extras.end(), "--");
  if (separator != extras.begin()) {
    return UsageError(FormatMessageText(cli_text::kUnknownOptionTemplate, {extras.front()}));
  }
  if (separator != extras.end()) options.paths.insert(options.paths.end(), separator + 1, extras.end());

  Keep(output, outputFile, options.outputFile);
  Keep(from, filesFrom, options.filesFrom);
  Keep(contains, mustContain, options.mustContain);
  Keep(exclude, mustNotContain, options.mustNotContain);
  if (options.paths.empty() && !options.filesFrom) return UsageError(std::string(cli_text::kNoPathGiven));
  if (options.csv && !options.outputFile) return UsageError(std::string(cli_text::kCsvNeedsOutput));
  return result;
}

}  // namespace quorvex::cli
