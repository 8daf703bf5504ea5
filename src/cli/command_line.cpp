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
  return UsageError(FormatMessageText(cli_text::kBadCallTemplate, {VisibleBytes(what)}));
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
  app.add_flag("-d,--deep", options.deep);
  std::string deepTimeoutText;
  const CLI::Option* deepTimeout = app.add_option("--deep-timeout", deepTimeoutText);
  bool withSource = false;
  bool json = false;
  app.add_flag("--with-source", withSource);
  app.add_flag("--json", json);
  std::string jobsText;
  const CLI::Option* jobs = app.add_option("-j,--jobs", jobsText);
  bool progress = false;
  bool noProgress = false;
  const CLI::Option* progressOption = app.add_flag("--progress", progress);
  const CLI::Option* noProgressOption = app.add_flag("--no-progress", noProgress);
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
    return UsageError(FormatMessageText(cli_text::kUnknownOptionTemplate, {VisibleBytes(extras.front())}));
  }
  if (separator != extras.end()) options.paths.insert(options.paths.end(), separator + 1, extras.end());

  Keep(output, outputFile, options.outputFile);
  Keep(from, filesFrom, options.filesFrom);
  Keep(contains, mustContain, options.mustContain);
  Keep(exclude, mustNotContain, options.mustNotContain);
  if (jobs->count() > 0) {
    const std::optional<unsigned> count = ParseWhole(jobsText, kMostJobs);
    if (!count) return UsageError(FormatMessageText(cli_text::kJobsValueTemplate, {std::to_string(kMostJobs)}));
    options.jobs = *count;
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
  if (options.paths.empty() && !options.filesFrom) return UsageError(std::string(cli_text::kNoPathGiven));
  if (options.csv && !options.outputFile) return UsageError(std::string(cli_text::kCsvNeedsOutput));
  if (withSource && json) return UsageError(std::string(cli_text::kSourceFormsExclusive));
  if (json && options.csv) return UsageError(std::string(cli_text::kJsonNotCsv));
  if (withSource) options.lines = ScanOptions::Lines::WithSource;
  if (json) options.lines = ScanOptions::Lines::Json;
  return result;
}

}  // namespace quorvex::cli
