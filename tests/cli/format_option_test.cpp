// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan --format: each format on standard output and in an -o file, the older flags as
// they were, the wrong calls; and the option table against the parser that is built from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/option_docs.h"
#include "cli/option_table.h"
#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::TempDir;

cli::CommandLine Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quorvex-scan");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Every option of the table is one the parser knows, in each of its spellings, and the help,
// the manual page and the three completions made from the table name it.
TEST(OptionTable, ParserAndGeneratedTextsHoldEveryOption) {
  const std::string help = cli::HelpText();
  const std::string page = cli::ManualPage(".SH OPTIONEN\n@OPTIONS@\n.SH ENDE\n", "1.0");
  const std::string bash = cli::BashCompletion();
  const std::string zsh = cli::ZshCompletion();
  const std::string fish = cli::FishCompletion();
  for (const cli::OptionSpec& option : cli::Options()) {
    const std::string name = "--" + std::string(option.longName);
    std::vector<std::string> spellings{name};
    if (option.shortName != '\0') spellings.push_back(std::string("-") + option.shortName);
    for (const std::string& spelling : spellings) {
      // --csv asks for -o.
      std::vector<std::string> arguments{"-o", "ziel", spelling};
      if (option.id == cli::OptionId::Output) arguments.erase(arguments.begin(), arguments.begin() + 2);
      if (option.value == cli::ValueKind::Words) arguments.push_back("heute");
      if (option.value == cli::ValueKind::Format) arguments.push_back("csv");
      if (option.value == cli::ValueKind::Number) arguments.push_back("3");
      if (option.value == cli::ValueKind::File || option.value == cli::ValueKind::Text) arguments.push_back("x");
      arguments.push_back("pfad");
      const cli::CommandLine parsed = Parse(arguments);
      EXPECT_NE(parsed.action, cli::CommandLine::Action::UsageError) << spelling << ": " << parsed.error;
    }
    EXPECT_NE(help.find(name), std::string::npos) << name;
    std::string roff;
    for (const char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find("\\fB" + roff + "\\fR"), std::string::npos) << name;
    EXPECT_NE(bash.find(name), std::string::npos) << name;
    EXPECT_NE(zsh.find(name), std::string::npos) << name;
    EXPECT_NE(fish.find("-l " + std::string(option.longName) + " "), std::string::npos) << name;
  }
  for (const std::string_view placeholder : {"@OPTIONS@", "@FORMATS@", "@PROJECT_VERSION@"}) {
    EXPECT_EQ(page.find(placeholder), std::string::npos) << placeholder;
  }
  // Each format the table knows is offered after --format.
  for (const std::string_view format : {"txt", "csv", "sources-csv", "names-csv", "vcard", "json"}) {
    EXPECT_NE(zsh.find(format), std::string::npos) << format;
    EXPECT_NE(fish.find(format), std::string::npos) << format;
    EXPECT_NE(help.find(format), std::string::npos) << format;
  }
}

TEST(FormatOption, ChoosesTheFormatAndRefusesMixtures) {
  struct Case {
    std::vector<std::string> arguments;
    bool refused;
    ListFormat format;
  };
  const std::vector<Case> cases{
      {{}, false, ListFormat::Text},
      {{"--format", "txt"}, false, ListFormat::Text},
      {{"--format=vcard"}, false, ListFormat::VCard},
      {{"--format", "names-csv"}, false, ListFormat::NamesCsv},
      {{"--format", "sources-csv"}, false, ListFormat::SourcesCsv},
      {{"--format", "json"}, false, ListFormat::Json},
      {{"--format", "csv"}, false, ListFormat::Csv},  // unlike --csv, also without -o
      {{"-o", "l.csv", "--csv"}, false, ListFormat::Csv},
      {{"-o", "l.csv", "--csv", "--with-source"}, false, ListFormat::SourcesCsv},
      {{"--with-source"}, false, ListFormat::SourceLines},
      {{"--json"}, false, ListFormat::Json},
      {{"--csv"}, true, ListFormat::Text},
      {{"--json", "--with-source"}, true, ListFormat::Text},
      {{"--format", "csv", "--csv", "-o", "l.csv"}, true, ListFormat::Text},
      {{"--format", "json", "--json"}, true, ListFormat::Text},
      {{"--format", "txt", "--with-source"}, true, ListFormat::Text},
      {{"--format", "CSV"}, true, ListFormat::Text},
      {{"--format", "vcf"}, true, ListFormat::Text},
      {{"--format="}, true, ListFormat::Text},
      {{"--format"}, true, ListFormat::Text},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("pfad");
    const cli::CommandLine parsed = Parse(arguments);
    if (c.refused) {
      EXPECT_EQ(parsed.action, cli::CommandLine::Action::UsageError) << c.arguments.front();
      EXPECT_FALSE(parsed.error.empty());
    } else {
      ASSERT_EQ(parsed.action, cli::CommandLine::Action::Scan) << parsed.error;
      EXPECT_EQ(parsed.options.format, c.format) << (c.arguments.empty() ? "" : c.arguments.front());
    }
  }
  // A wrong value names the formats there are.
  const cli::CommandLine wrong = Parse({"--format", "xml", "pfad"});
  EXPECT_NE(wrong.error.find("names-csv"), std::string::npos) << wrong.error;
}

// Standard output gets the CSV's header first and the rows as they are found; the formats with
// names come whole at the end; an -o file holds the list as the window saves it, newest on top.
TEST(FormatOption, WritesEachFormatToStandardOutputAndToAFile) {
  const TempDir temp;
  const std::string file = temp.WriteFile("post.txt", "anna@firma.de bert@firma.de anna@firma.de");
  struct Case {
    std::string format;
    std::string out;   // standard output, in the order found
    std::string file;  // -o, newest on top
  };
  const std::vector<Case> cases{
      {"txt", "anna@firma.de\nbert@firma.de\n", "bert@firma.de\r\nanna@firma.de\r\n"},
      {"csv", "E-Mail-Adresse\r\nanna@firma.de\r\nbert@firma.de\r\n",
       "E-Mail-Adresse\r\nbert@firma.de\r\nanna@firma.de\r\n"},
      {"names-csv", "Name,E-Mail-Adresse\r\n,anna@firma.de\r\n,bert@firma.de\r\n",
       "Name,E-Mail-Adresse\r\n,bert@firma.de\r\n,anna@firma.de\r\n"},
      {"sources-csv", "E-Mail-Adresse,Datei,Enthalten in\r\nanna@firma.de," + file + ",\r\nbert@firma.de," + file + ",\r\n",
       "E-Mail-Adresse,Datei,Enthalten in\r\nbert@firma.de," + file + ",\r\nanna@firma.de," + file + ",\r\n"},
      {"vcard",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:anna@firma.de\r\nN:;;;;\r\nEMAIL:anna@firma.de\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:bert@firma.de\r\nN:;;;;\r\nEMAIL:bert@firma.de\r\nEND:VCARD\r\n",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:bert@firma.de\r\nN:;;;;\r\nEMAIL:bert@firma.de\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:anna@firma.de\r\nN:;;;;\r\nEMAIL:anna@firma.de\r\nEND:VCARD\r\n"},
  };
  for (const Case& c : cases) {
    const CommandRun out = RunQuorvexScan({"--format", c.format, file});
    EXPECT_EQ(out.exitCode, 0) << c.format << out.err;
    EXPECT_EQ(out.out, c.out) << c.format;
    const std::string target = temp / ("liste-" + c.format);
    const CommandRun saved = RunQuorvexScan({"--format", c.format, "-o", target, file});
    EXPECT_EQ(saved.exitCode, 0) << c.format << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(testing::ReadFileBytes(target), c.file) << c.format;
  }
}

// Nothing found: a format with a header still writes it, the others write nothing.
TEST(FormatOption, EmptyListKeepsTheHeader) {
  const TempDir temp;
  const std::string file = temp.WriteFile("leer.txt", "keine Adresse");
  EXPECT_EQ(RunQuorvexScan({"--format", "csv", file}).out, "E-Mail-Adresse\r\n");
  EXPECT_EQ(RunQuorvexScan({"--format", "names-csv", "--sort", file}).out, "Name,E-Mail-Adresse\r\n");
  const CommandRun vcard = RunQuorvexScan({"--format", "vcard", file});
  EXPECT_EQ(vcard.exitCode, 1);
  EXPECT_EQ(vcard.out, "");
}

}  // namespace
}  // namespace quorvex
