// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan run as a whole: what it prints, writes and returns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::RunSettings;
using testing::TempDir;

// A folder with one file of its own and one subfolder, so the walk order does not depend on
// how the system happens to list names.
struct MailTree {
  // temp must stay the first member: the others are initialized in declaration order and write
  // into it.
  TempDir temp;
  std::string single = temp.WriteFile("single.txt", "Gruss an Zora@Beispiel.DE, und Anna@Firma.com.\n");
  std::string folder = temp.MakeFolder("D");
  std::string own = temp.WriteFile("D/own.txt", "<anna@firma.com> bert@werk.de x@y.de kein@host\n");
  std::string deeper = temp.WriteFile("D/sub/deeper.eml", "From: Carl@Post.org\nTo: zora@beispiel.de\n");
};

TEST(QuorvexScan, PrintsEachNewAddressOnceInOrderOfDiscovery) {
  const MailTree tree;
  const CommandRun run = RunQuorvexScan({tree.single, tree.folder});
  EXPECT_EQ(run.out, "zora@beispiel.de\nanna@firma.com\nbert@werk.de\ncarl@post.org\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(QuorvexScan, SortPrintsInAscendingByteOrder) {
  const MailTree tree;
  const CommandRun run = RunQuorvexScan({"--sort", tree.single, tree.folder});
  EXPECT_EQ(run.out, "anna@firma.com\nbert@werk.de\ncarl@post.org\nzora@beispiel.de\n");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(QuorvexScan, OutputFileHoldsExactlyWhatTheWindowWouldSave) {
  const MailTree tree;
  const struct {
    std::vector<std::string> options;
    std::string bytes;
  } cases[] = {
      // Unsorted, the newest row stands on top.
      {{}, "carl@post.org\r\nbert@werk.de\r\nanna@firma.com\r\nzora@beispiel.de\r\n"},
      {{"--sort"}, "anna@firma.com\r\nbert@werk.de\r\ncarl@post.org\r\nzora@beispiel.de\r\n"},
      {{"--csv"}, "E-Mail-Adresse\r\ncarl@post.org\r\nbert@werk.de\r\nanna@firma.com\r\nzora@beispiel.de\r\n"},
      {{"--csv", "--sort", "--contains", "firma"}, "E-Mail-Adresse\r\nanna@firma.com\r\n"},
  };
  // Every case writes to the same target, which is overwritten each round. The bytes must show
  // CRLF line ends, the header row with --csv and, unsorted, the reverse of the discovery order.
  // Standard output stays empty throughout.
  for (const auto& c : cases) {
    const std::string target = tree.temp / "liste.txt";
    std::vector<std::string> arguments = c.options;
    // The options come first, then -o with its target, then the two paths.
    for (const std::string& argument : {std::string("-o"), target, tree.single, tree.folder}) arguments.push_back(argument);
    const CommandRun run = RunQuorvexScan(arguments);
    EXPECT_EQ(testing::ReadFileBytes(target), c.bytes) << ::testing::PrintToString(c.options);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
  }
}

// Nothing is found, so the status is 1, yet the read-only target is still replaced, holding only
// the header row.
TEST(QuorvexScan, OutputFileIsWrittenEvenWhenNothingWasFound) {
  const TempDir temp;
  const std::string empty = temp.WriteFile("empty.txt", "nichts hier\n");
  const std::string target = temp.WriteFile("liste.csv", "old contents");
  ::chmod(target.c_str(), 0444);  // replaced without a question, as the window does
  const CommandRun run = RunQuorvexScan({"-o", target, "--csv", empty});
  EXPECT_EQ(testing::ReadFileBytes(target), "E-Mail-Adresse\r\n");
  EXPECT_EQ(run.exitCode, 1);
}

// Filter text is trimmed and matched without regard to case. '  .DE ' keeps zora and bert, FIRMA
// excludes anna, and blank text filters nothing. A text that is both required and excluded leaves
// nothing, which is status 1.
TEST(QuorvexScan, FiltersTreatTheirTextLikeTheWindow) {
  const MailTree tree;
  const struct {
    std::vector<std::string> options;
    std::string out;
    int exitCode;
  } cases[] = {
      {{"--contains", "  .DE "}, "zora@beispiel.de\nbert@werk.de\n", 0},
      {{"--exclude", "FIRMA"}, "zora@beispiel.de\nbert@werk.de\ncarl@post.org\n", 0},
      {{"--contains", "   "}, "zora@beispiel.de\nanna@firma.com\nbert@werk.de\ncarl@post.org\n", 0},
      {{"--contains", "@"}, "zora@beispiel.de\nanna@firma.com\nbert@werk.de\ncarl@post.org\n", 0},
      {{"--contains", "werk", "--exclude", "werk"}, "", 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(tree.single);
    arguments.push_back(tree.folder);
    const CommandRun run = RunQuorvexScan(arguments);
    EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.options);
    EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.options);
  }
}

// The missing file and the name with a question mark are each reported, the second in the
// folder-name wording even though it is a file. The readable file is still scanned.
TEST(QuorvexScan, RefusedPathsAreReportedInGermanAndTheScanGoesOn) {
  const MailTree tree;
  const std::string missing = tree.temp / "alt.txt";
  const std::string question = tree.temp.WriteFile("a?b.txt", "fragezeichen@beispiel.de\n");
  const CommandRun run = RunQuorvexScan({missing, question, tree.single});
  EXPECT_EQ(run.err,
            "quorvex-scan: Auf die Datei '" + missing +
                "' kann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt. "
                "Grund: Datei oder Verzeichnis nicht gefunden.\n"
                "quorvex-scan: Der Verzeichnisname '" + question +
                "' enthält ungültige Zeichen und wird daher nicht berücksichtigt.\n");
  EXPECT_EQ(run.out, "zora@beispiel.de\nanna@firma.com\n");
  EXPECT_EQ(run.exitCode, 2);  // found something, but a path could not be read: 2 wins
}

// chmod 0 makes locked.txt unreadable for any user but root. The temp folder and single.txt are
// opened up so that nobody can still reach the rest.
TEST(QuorvexScan, UnreadableFileIsReportedAndSkipped) {
  const MailTree tree;
  const std::string locked = tree.temp.WriteFile("locked.txt", "geheim@beispiel.de\n");
  ::chmod(locked.c_str(), 0);
  ::chmod(tree.temp.Path().c_str(), 0755);
  ::chmod(tree.single.c_str(), 0644);
  RunSettings settings;
  settings.withoutRoot = true;
  const CommandRun run = RunQuorvexScan({locked, tree.single}, settings);
  // 125 is RunQuorvexScan's code for a failed setgid or setuid while running as root.
  if (run.exitCode == 125) GTEST_SKIP() << "cannot give up root here";
  // The reason is known, so there is no guess at another program holding the file open.
  EXPECT_EQ(run.err, "quorvex-scan: Die Datei " + locked +
                         " konnte nicht eingelesen werden. Grund: Zugriff verweigert. Die Datei wird ausgelassen.\n");
  EXPECT_EQ(run.out, "zora@beispiel.de\nanna@firma.com\n");
  EXPECT_EQ(run.exitCode, 2);
}

// A dangling symlink inside the folder earns a warning and status 2, while the other files are
// still read.
TEST(QuorvexScan, EntriesTheWalkSkipsAreWarnedAbout) {
  const MailTree tree;
  std::filesystem::create_symlink(tree.temp / "D/nowhere", tree.temp / "D/broken");
  const CommandRun run = RunQuorvexScan({tree.folder});
  EXPECT_EQ(run.err, "quorvex-scan: Warnung: Der Eintrag '" + (tree.temp / "D/broken") +
                         "' kann nicht untersucht werden und wird übersprungen. "
                         "Der Ordner oder die Datei existiert nicht.\n");
  EXPECT_EQ(run.out, "anna@firma.com\nbert@werk.de\ncarl@post.org\nzora@beispiel.de\n");
  EXPECT_EQ(run.exitCode, 2);
}

// A file name that begins with "-" can still be given, after "--".
TEST(QuorvexScan, PathsAfterDoubleDashAreNeverOptions) {
  const MailTree tree;
  tree.temp.WriteFile("-o", "strich@beispiel.de\n");
  RunSettings settings;
  // The working folder is the temp folder, so the relative name -o after -- names the file written
  // just above.
  settings.workingFolder = tree.temp.Path().string();
  const CommandRun run = RunQuorvexScan({"--sort", tree.single, "--", "-o"}, settings);
  EXPECT_EQ(run.out, "anna@firma.com\nstrich@beispiel.de\nzora@beispiel.de\n");
  EXPECT_EQ(run.exitCode, 0);
}

// None of these addresses count under the default rules, and the empty folder adds nothing: no
// output, no message, status 1.
TEST(QuorvexScan, NothingFoundGivesOne) {
  const TempDir temp;
  const std::string file = temp.WriteFile("leer.txt", "kein@host x@y.de anna@beispiel.gov\n");
  const CommandRun run = RunQuorvexScan({file, temp.MakeFolder("leer")});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 1);
}

TEST(QuorvexScan, WrongCallsAreRefusedInGermanWithTwo) {
  const TempDir temp;
  const std::string file = temp.WriteFile("a.txt", "anna@firma.com\n");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "Kein Pfad angegeben."},
      {{"--frobnicate", file}, "Unbekannte Option: --frobnicate"},
      {{file, "-o"}, "Die Option --output erwartet genau einen Wert."},
      {{"--contains"}, "Die Option --contains erwartet genau einen Wert."},
      {{"--csv", file}, "--csv wirkt nur zusammen mit -o DATEI."},
      {{"--output", file, "-o", file}, "Die Option --output erwartet genau einen Wert."},
  };
  // Each wrong call gets its message plus the pointer to --help, nothing on standard output and
  // status 2. Giving -o a second time is reported just like a missing value.
  for (const auto& c : cases) {
    const CommandRun run = RunQuorvexScan(c.arguments);
    EXPECT_EQ(run.err, "quorvex-scan: " + c.message + " (Hilfe: quorvex-scan --help)\n")
        << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 2);
  }
}

TEST(QuorvexScan, VersionAndHelp) {
  const CommandRun version = RunQuorvexScan({"--version"});
  EXPECT_EQ(version.out, "quorvex-scan 1.8.8\n");
  EXPECT_EQ(version.exitCode, 0);

  const CommandRun help = RunQuorvexScan({"--help"});
  // rfind from position 0 checks that the help text starts with the usage line.
  EXPECT_EQ(help.out.rfind("Aufruf: quorvex-scan [Optionen] PFAD ...\n", 0), 0u);
  // Each option and the section on return values must appear somewhere in the help.
  for (const char* option : {"--output", "--csv", "--sort", "--contains", "--exclude", "--files-from", "Rückgabewert"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.exitCode, 0);
}

TEST(QuorvexScan, PathsFromStandardInputSeparatedByNul) {
  const MailTree tree;
  // A newline inside a name is why find -print0 exists.
  const std::string odd = tree.temp.WriteFile("zwei\nzeilen.txt", "odd@name.de\n");
  RunSettings settings;
  // Each path ends with a NUL, so the name holding a newline arrives whole; output follows the
  // order of the list.
  settings.input = tree.single + '\0' + odd + '\0' + tree.folder + '\0';
  const CommandRun run = RunQuorvexScan({"--files-from", "-"}, settings);
  EXPECT_EQ(run.out, "zora@beispiel.de\nanna@firma.com\nodd@name.de\nbert@werk.de\ncarl@post.org\n");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(QuorvexScan, PathsFromAListFileFollowThePathsGiven) {
  const MailTree tree;
  // The list is separated by newlines and has an empty line between its two paths. Its paths are
  // scanned after the path given directly, so anna in own.txt is already known.
  const std::string list = tree.temp.WriteFile("liste", tree.own + "\n\n" + tree.deeper + "\n");
  const CommandRun run = RunQuorvexScan({tree.single, "--files-from", list});
  EXPECT_EQ(run.out, "zora@beispiel.de\nanna@firma.com\nbert@werk.de\ncarl@post.org\n");

  // A list that cannot be opened gets a message with its reason and status 2.
  const CommandRun missing = RunQuorvexScan({"--files-from", tree.temp / "fehlt"});
  EXPECT_EQ(missing.err, "quorvex-scan: Die Pfadliste '" + (tree.temp / "fehlt") +
                             "' kann nicht gelesen werden: Der Ordner oder die Datei existiert nicht.\n");
  EXPECT_EQ(missing.exitCode, 2);

  // An empty list (find found nothing) is no wrong call: there is just nothing to find.
  const CommandRun empty = RunQuorvexScan({"--files-from", "-"});
  EXPECT_EQ(empty.err, "");
  EXPECT_EQ(empty.exitCode, 1);
}

TEST(QuorvexScan, ManyAddressesSurviveTheOutputBuffer) {
  const TempDir temp;
  std::string text, expected;
  // 20000 different addresses, each twice on its line; the output must hold each exactly once, in
  // order.
  for (int i = 0; i < 20000; ++i) {
    const std::string address = "nutzer" + std::to_string(i) + "@beispiel.de";
    text += "An: " + address + "; " + address + "\n";
    expected += address + "\n";
  }
  const CommandRun run = RunQuorvexScan({temp.WriteFile("viele.txt", text)});
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.exitCode, 0);
}

// A reader that stops early (| head) must neither kill the command by a signal nor make it
// complain.
TEST(QuorvexScan, ClosedOutputPipeEndsQuietly) {
  const TempDir temp;
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "nutzer" + std::to_string(i) + "@beispiel.de\n";
  RunSettings settings;
  settings.closedOutput = true;
  // Status 0 rather than RunQuorvexScan's -1 shows that no signal ended the command, and standard
  // error must stay empty.
  const CommandRun run = RunQuorvexScan({temp.WriteFile("viele.txt", text)}, settings);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(QuorvexScan, OutputFileThatCannotBeWrittenIsReported) {
  const MailTree tree;
  // The target's folder does not exist. Only the start of the message is fixed, so the reason
  // after it is not compared.
  const std::string target = tree.temp / "fehlt/liste.txt";
  const CommandRun run = RunQuorvexScan({"-o", target, tree.single});
  EXPECT_NE(run.err.find("quorvex-scan: Die Datei '" + target + "' konnte nicht geschrieben werden"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.exitCode, 2);
}

// Maildir++ keeps its folders as names beginning with ".".
TEST(QuorvexScan, HiddenWalksNamesBeginningWithADot) {
  const TempDir temp;
  const std::string maildir = temp.MakeFolder("Maildir");
  temp.WriteFile("Maildir/cur/1", "From: posteingang@firma.de\n");
  temp.WriteFile("Maildir/.Sent/cur/2", "To: gesendet@firma.de\n");
  temp.WriteFile("Maildir/.Archiv.2024/cur/3", "To: archiv@firma.de\n");
  temp.WriteFile("Maildir/.notiz", "notiz@firma.de\n");
  // Without --hidden, .Sent, .Archiv.2024 and the file .notiz are all left out, leaving only the
  // inbox address.
  const CommandRun plain = RunQuorvexScan({"--sort", maildir});
  EXPECT_EQ(plain.out, "posteingang@firma.de\n");
  const CommandRun hidden = RunQuorvexScan({"--sort", "--hidden", maildir});
  EXPECT_EQ(hidden.out, "archiv@firma.de\ngesendet@firma.de\nnotiz@firma.de\nposteingang@firma.de\n");
  EXPECT_EQ(hidden.err, "");
  EXPECT_EQ(hidden.exitCode, 0);
}

// Quiet: the status still says that something could not be read; a wrong call is still told.
TEST(QuorvexScan, QuietLeavesOutMessagesAboutPathsButNotTheStatus) {
  const MailTree tree;
  const std::string missing = tree.temp / "fehlt.txt";
  // Both spellings drop the message about fehlt.txt, yet status 2 still reports it.
  for (const std::string option : {"-q", "--quiet"}) {
    const CommandRun run = RunQuorvexScan({option, missing, tree.single});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "zora@beispiel.de\nanna@firma.com\n");
    EXPECT_EQ(run.exitCode, 2);
  }
  // Under -q a wrong call is still reported in full.
  const CommandRun wrong = RunQuorvexScan({"-q", "--csv", tree.single});
  EXPECT_EQ(wrong.err, "quorvex-scan: --csv wirkt nur zusammen mit -o DATEI. (Hilfe: quorvex-scan --help)\n");
}

TEST(QuorvexScan, StatsSumUpTheRunOnStandardError) {
  const MailTree tree;
  // Worked numbers: single.txt has 47 bytes, own.txt 47 and deeper.eml 41, giving 135 B over three
  // files. Each file yields 2 addresses, 6 in all, of which 4 are new; the missing fehlt is the
  // one path skipped.
  const CommandRun run = RunQuorvexScan({"--stats", "--jobs", "2", tree.single, tree.folder, tree.temp / "fehlt"});
  const std::string head =
      "quorvex-scan: Statistik: gelesene Dateien: 3, Daten: 135 B, gefundene Adressen: 6, davon neu: 4, "
      "übersprungen oder nicht lesbar: 1, Dauer: ";
  const std::size_t at = run.err.find("quorvex-scan: Statistik");
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(at, head.size()), head);
  // The duration varies, so only the text before it and the closing " s" are compared.
  EXPECT_EQ(run.err.substr(run.err.size() - 3), " s\n");
  EXPECT_EQ(run.exitCode, 2);
}

// A copy of the command with no decoders beside it: deep search cannot work, and a script must
// be able to tell.
TEST(QuorvexScan, DeepSearchWithoutItsDecodersIsStatusTwo) {
  const MailTree tree;
  const TempDir install;
  // The copy lies in a folder of its own, with no deep folder beside it.
  const std::string copy = install / "quorvex-scan";
  std::filesystem::copy_file(QUORVEX_SCAN_BINARY, copy);
  ::chmod(copy.c_str(), 0755);
  // This runs through the shell with redirections because RunQuorvexScan only starts
  // QUORVEX_SCAN_BINARY or the copy made for nobody. Single quotes keep each path as one word.
  const std::string command = "'" + copy + "' --deep '" + tree.single + "' > '" + (install / "out") + "' 2> '" +
                              (install / "err") + "'";
  const int status = std::system(command.c_str());
  // WEXITSTATUS takes the command's own status out of what std::system returns.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(testing::ReadFileBytes(install / "err"),
            "quorvex-scan: Die Tiefensuche ist nicht verfügbar: Die Decoder fehlen oder lassen sich nicht laden; "
            "die Installation ist unvollständig.\n");
  EXPECT_EQ(testing::ReadFileBytes(install / "out"), "");
}

}  // namespace
}  // namespace quorvex
