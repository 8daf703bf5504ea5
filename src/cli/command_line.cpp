// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/cli_texts.h"
#include "cli/option_table.h"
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

// What the parser stores for one option of the table.
struct OptionSlot {
  bool given = false;              // a flag
  std::string value;               // an option taken once, or the last time
  std::vector<std::string> values; // an option taken each time
  CLI::Option* option = nullptr;
};

std::string CliNames(const OptionSpec& entry) {
  std::string names;
  if (entry.shortName != '\0') {
    names += '-';
    names += entry.shortName;
    names += ',';
  }
  names += "--";
  names += entry.longName;
  return names;
}

// Every option of the table, with the storage it fills.
std::vector<OptionSlot> RegisterOptions(CLI::App& app) {
  std::vector<OptionSlot> slots(Options().size());
  for (const OptionSpec& entry : Options()) {
    OptionSlot& slot = slots[static_cast<std::size_t>(entry.id)];
    const std::string names = CliNames(entry);
    if (entry.value == ValueKind::None) {
      slot.option = app.add_flag(names, slot.given);
    } else if (entry.takes == Takes::Each) {
      slot.option = Repeatable(app.add_option(names, slot.values));
    } else if (entry.takes == Takes::Last) {
      // Given twice, the last counts, as with make and other tools.
      slot.option = app.add_option(names, slot.value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    } else {
      slot.option = app.add_option(names, slot.value);
    }
  }
  return slots;
}

std::string FormatNames() {
  std::string names;
  for (const FormatInfo& format : ListFormats()) {
    if (format.commandName.empty()) continue;
    if (!names.empty()) names += ", ";
    names += format.commandName;
  }
  return names;
}

// The format asked for by --format or by the older flags; an error text when they disagree.
std::optional<std::string> ChooseFormat(const std::vector<OptionSlot>& slots, ScanOptions& options) {
  const auto given = [&](OptionId id) { return slots[static_cast<std::size_t>(id)].option->count() > 0; };
  const bool csv = given(OptionId::Csv);
  const bool withSource = given(OptionId::WithSource);
  const bool json = given(OptionId::Json);
  if (given(OptionId::Format)) {
    if (csv || withSource || json) return std::string(cli_text::kFormatWithOlderFlags);
    const FormatInfo* format = FormatNamed(slots[static_cast<std::size_t>(OptionId::Format)].value);
    if (format == nullptr) return FormatMessageText(cli_text::kFormatValueTemplate, {FormatNames()});
    options.format = format->id;
    return std::nullopt;
  }
  if (csv && !options.outputFile) return std::string(cli_text::kCsvNeedsOutput);
  if (withSource && json) return std::string(cli_text::kSourceFormsExclusive);
  if (json && csv) return std::string(cli_text::kJsonNotCsv);
  if (withSource) {
    options.format = csv ? ListFormat::SourcesCsv : ListFormat::SourceLines;
  } else if (json) {
    options.format = ListFormat::Json;
  } else if (csv) {
    options.format = ListFormat::Csv;
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{std::string(cli_text::kProgramName)};
  app.set_help_flag();  // the German help is our own
  app.allow_extras();   // unknown options are reported in German below

  CommandLine result;
  ScanOptions& options = result.options;
  std::vector<OptionSlot> slots = RegisterOptions(app);
  const auto slot = [&slots](OptionId id) -> OptionSlot& { return slots[static_cast<std::size_t>(id)]; };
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
  if (slot(OptionId::Help).given) {
    result.action = CommandLine::Action::ShowHelp;
    return result;
  }
  if (slot(OptionId::Version).given) {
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

  if (slot(OptionId::Output).option->count() > 0) {
    // An empty name is a mistake in the calling script, never a file to replace.
    if (slot(OptionId::Output).value.empty()) return UsageError(std::string(cli_text::kEmptyOutputName));
    options.outputFile = slot(OptionId::Output).value;
  }
  options.filesFrom = slot(OptionId::FilesFrom).values;
  options.mustContain = slot(OptionId::Contains).values;
  options.mustNotContain = slot(OptionId::Exclude).values;
  options.blockLists = slot(OptionId::BlockList).values;
  options.sort = slot(OptionId::Sort).given;
  options.deep = slot(OptionId::Deep).given;
  options.hidden = slot(OptionId::Hidden).given;
  options.quiet = slot(OptionId::Quiet).given;
  options.stats = slot(OptionId::Stats).given;
  options.lineBuffered = slot(OptionId::LineBuffered).given;
  const CLI::Option* contains = slot(OptionId::Contains).option;
  const CLI::Option* exclude = slot(OptionId::Exclude).option;
  const CLI::Option* jobs = slot(OptionId::Jobs).option;
  const CLI::Option* rules = slot(OptionId::Rules).option;
  const CLI::Option* deepTimeout = slot(OptionId::DeepTimeout).option;
  const CLI::Option* progressOption = slot(OptionId::Progress).option;
  const CLI::Option* noProgressOption = slot(OptionId::NoProgress).option;
  const std::string& jobsText = slot(OptionId::Jobs).value;
  const std::string& rulesText = slot(OptionId::Rules).value;
  const std::string& deepTimeoutText = slot(OptionId::DeepTimeout).value;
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
  if (const std::optional<std::string> refused = ChooseFormat(slots, options)) return UsageError(*refused);
  return result;
}

}  // namespace quorvex::cli
