// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/cli_texts.h"
#include "util/amount_text.h"
#include "util/message_text.h"
#include "util/visible_bytes.h"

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
  return UsageError(std::string(cli_text::kBadCall));
}

// A day: longer is no limit at all, and the helper's processor time must not overflow.
constexpr unsigned kMostDeepSeconds = 86'400;

std::optional<unsigned> ParseWhole(const std::string& text, unsigned most) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most) return std::nullopt;
  return value;
}

// More would only cost memory: each job holds a file in flight.
constexpr unsigned kMostJobs = 256;

// "--name=VALUE" always means VALUE, even an empty one; CLI11 would take the next argument for
// an empty VALUE, so "--output= post.mbox" replaced the mailbox with the list. Each such
// argument before "--" is handed on as "--name" and VALUE apart. A flag given a value is a
// wrong call. Returns the arguments to parse, or the German reason for refusing them.
std::optional<std::string> SplitLongValues(const CLI::App& app, int argc, const char* const* argv,
                                           std::vector<std::string>& arguments) {
  bool pathsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") pathsOnly = true;
    const std::size_t equals = argument.find('=');
    if (pathsOnly || !argument.starts_with("--") || equals == std::string::npos) {
      arguments.push_back(argument);
      continue;
    }
    const std::string name = argument.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr) {
      arguments.push_back(argument);  // unknown: reported with the rest of the extras
      continue;
    }
    if (option->get_expected_max() == 0) {
      return FormatMessageText(cli_text::kFlagTakesNoValueTemplate, {VisibleBytes(name)});
    }
    arguments.push_back(name);
    arguments.push_back(argument.substr(equals + 1));
  }
  return std::nullopt;
}

// The options that may be given more than once collect one value each time.
CLI::Option* Repeatable(CLI::Option* option) {
  return option->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{std::string(cli_text::kProgramName)};
  app.set_help_flag();  // the German help is our own
  app.allow_extras();   // unknown options are reported in German below

  bool help = false;
  bool version = false;
  std::string outputFile;
  CommandLine result;
  ScanOptions& options = result.options;

  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  const CLI::Option* output = app.add_option("-o,--output", outputFile);
  Repeatable(app.add_option("--files-from", options.filesFrom));
  const CLI::Option* contains = Repeatable(app.add_option("--contains", options.mustContain));
  const CLI::Option* exclude = Repeatable(app.add_option("--exclude", options.mustNotContain));
  app.add_flag("--sort", options.sort);
  app.add_flag("--csv", options.csv);
  app.add_flag("-d,--deep", options.deep);
  std::string rulesText;
  const CLI::Option* rules = app.add_option("--rules", rulesText);
  app.add_flag("--hidden", options.hidden);
  app.add_flag("-q,--quiet", options.quiet);
  app.add_flag("--stats", options.stats);
  app.add_flag("--line-buffered", options.lineBuffered);
  std::string deepTimeoutText;
  const CLI::Option* deepTimeout = app.add_option("--deep-timeout", deepTimeoutText);
  bool withSource = false;
  bool json = false;
  app.add_flag("--with-source", withSource);
  app.add_flag("--json", json);
  std::string jobsText;
  // Given twice, the last counts, as with make and other tools.
  const CLI::Option* jobs =
      app.add_option("-j,--jobs", jobsText)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  bool progress = false;
  bool noProgress = false;
  const CLI::Option* progressOption = app.add_flag("--progress", progress);
  const CLI::Option* noProgressOption = app.add_flag("--no-progress", noProgress);
  app.add_option("paths", options.paths);

  std::vector<std::string> arguments;
  if (const std::optional<std::string> refused = SplitLongValues(app, argc, argv, arguments)) {
    return UsageError(*refused);
  }
  // CLI11 takes the arguments from the back.
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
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
    return UsageError(FormatMessageText(cli_text::kUnknownOptionTemplate, {VisibleBytes(extras.front())}));
  }
  if (separator != extras.end()) options.paths.insert(options.paths.end(), separator + 1, extras.end());

  if (output->count() > 0) {
    // An empty name is a mistake in the calling script, never a file to replace.
    if (outputFile.empty()) return UsageError(std::string(cli_text::kEmptyOutputName));
    options.outputFile = outputFile;
  }
  // Given with an empty text, the box is ticked but filters nothing, as in the window.
  if (contains->count() > 0 && options.mustContain.empty()) options.mustContain.emplace_back();
  if (exclude->count() > 0 && options.mustNotContain.empty()) options.mustNotContain.emplace_back();
  if (jobs->count() > 0) {
    const std::optional<unsigned> count = ParseWhole(jobsText, kMostJobs);
    if (!count) return UsageError(FormatMessageText(cli_text::kJobsValueTemplate, {std::to_string(kMostJobs)}));
    options.jobs = *count;
  }
  if (rules->count() > 0) {
    if (rulesText == "heute") {
      options.rules = AddressRules::Today;
    } else if (rulesText != "klassisch") {
      return UsageError(std::string(cli_text::kRulesValue));
    }
  }
  if (deepTimeout->count() > 0) {
    const std::optional<unsigned> seconds = ParseWhole(deepTimeoutText, kMostDeepSeconds);
    if (!seconds) {
      return UsageError(FormatMessageText(cli_text::kDeepTimeoutValueTemplate, {GroupedNumber(kMostDeepSeconds)}));
    }
    options.deepTimeout = *seconds;
  }
  // The last of the two said counts, as with most commands.
  if (progressOption->count() > 0 || noProgressOption->count() > 0) {
    const auto& order = app.parse_order();
    const auto last = std::find_if(order.rbegin(), order.rend(), [&](const CLI::Option* option) {
      return option == progressOption || option == noProgressOption;
    });
    options.progress = *last == progressOption;
  }
  if (options.paths.empty() && options.filesFrom.empty()) return UsageError(std::string(cli_text::kNoPathGiven));
  if (options.csv && !options.outputFile) return UsageError(std::string(cli_text::kCsvNeedsOutput));
  if (withSource && json) return UsageError(std::string(cli_text::kSourceFormsExclusive));
  if (json && options.csv) return UsageError(std::string(cli_text::kJsonNotCsv));
  if (withSource) options.lines = ScanOptions::Lines::WithSource;
  if (json) options.lines = ScanOptions::Lines::Json;
  return result;
}

}  // namespace quorvex::cli
