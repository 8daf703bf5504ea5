// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The command's messages as single lines: the window's line breaks joined, the paths in them
// made visible, in the pieces and in the whole command.
#include "cli/message_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extraction/intake.h"
#include "extraction/scanner.h"
#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::RunSettings;
using testing::TempDir;

TEST(MessageLine, JoinsTheWindowsLineBreaksIntoOneLine) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"Fertig.", "quorvex-scan: Fertig.\n"},
      {"'a'\rkann nicht", "quorvex-scan: 'a' kann nicht\n"},
      {"eins\r\nzwei\ndrei\r\r\n\nvier", "quorvex-scan: eins zwei drei vier\n"},
      {"am Ende\r\n", "quorvex-scan: am Ende\n"},
      {"Spalte\tzwei", "quorvex-scan: Spalte\tzwei\n"},
      // Only a last guard: names are made visible before they are put into a message.
      {"roh \x1b[2J\x7f\x01 C:\\x", "quorvex-scan: roh \\x1b[2J\\x7f\\x01 C:\\x\n"},
      // C1 controls and bytes that are not UTF-8 too; German and other letters stand.
      {"Grüße \xc2\x9b""31m \xc2\x85 \xff\xc3 \xe2\x82 \xc2\xa0€ 東京",
       "quorvex-scan: Grüße \\xc2\\x9b31m \\xc2\\x85 \\xff\\xc3 \\xe2\\x82 \xc2\xa0€ 東京\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::MessageLine(c.text), c.line) << ::testing::PrintToString(c.text);
}

TEST(MessageLine, StopMessagesShowTheirPathVisiblyAndOthersStayAsTheyAre) {
  const std::string path = "/tmp/a\rb\nc\x1b[Kd\\e";
  const std::string visible = "/tmp/a\\rb\\nc\\x1b[Kd\\\\e";
  EXPECT_EQ(cli::WithVisibleStopPath(PathUnreadableMessage(path)), PathUnreadableMessage(visible));
  EXPECT_EQ(cli::WithVisibleStopPath(PathInvalidMessage(path + "?")), PathInvalidMessage(visible + "?"));
  // A path that itself looks like the end of the frame.
  const std::string framed = "x'\rkann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt.";
  EXPECT_EQ(cli::WithVisibleStopPath(PathUnreadableMessage(framed)),
            PathUnreadableMessage("x'\\rkann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt."));
  for (const std::string& other : {std::string("Auf die Datei '"), std::string("etwas anderes\rmit Umbruch"), std::string()}) {
    EXPECT_EQ(cli::WithVisibleStopPath(other), other);
  }
}

TEST(MessageLine, TheUnreadablePathIsTakenFromItsRefusalAsGiven) {
  const std::string path = "/tmp/a\rb' kann";
  EXPECT_EQ(cli::UnreadablePathOf(PathUnreadableMessage(path)), path);
  EXPECT_EQ(cli::UnreadablePathOf(PathUnreadableMessage("")), "");
  EXPECT_EQ(cli::UnreadablePathOf(PathInvalidMessage("/tmp/a?b")), std::nullopt);
  EXPECT_EQ(cli::UnreadablePathOf("Auf die Datei '"), std::nullopt);
}

// Every message of the run: one line each, headed by the program's name, with no control
// character anywhere but the line feed that ends it.
std::vector<std::string> MessageLines(const std::string& err) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < err.size();) {
    const std::size_t end = err.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "unterminated message: " << ::testing::PrintToString(err);
    if (end == std::string::npos) break;
    const std::string line = err.substr(start, end - start);
    EXPECT_EQ(line.rfind("quorvex-scan: ", 0), 0u) << ::testing::PrintToString(line);
    for (const char c : line) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << ::testing::PrintToString(line);
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A carriage return in a name, shown raw, sends the terminal's cursor back to the start of the
// line, and the rest of the name overwrites the message; an ESC starts a terminal command.
TEST(QuorvexScanMessages, NamesWithControlCharactersCannotBreakOrOverwriteTheLine) {
  const TempDir temp;
  const std::string odd = "a\rb\nc\x1b[2Jd\\e\xff";
  const std::string visible = "a\\rb\\nc\\x1b[2Jd\\\\e\\xff";
  const std::string file = temp.WriteFile("gut.txt", "anna@firma.com\n");
  temp.WriteFile(odd + "?", "frage@beispiel.de\n");
  temp.MakeFolder("D");
  std::filesystem::create_symlink(temp / "nirgends", temp / ("D/" + odd));

  const CommandRun run = RunQuorvexScan({temp / odd, temp / (odd + "?"), temp / "D", file});
  EXPECT_EQ(MessageLines(run.err),
            (std::vector<std::string>{
                "quorvex-scan: Auf die Datei '" + temp / visible +
                    "' kann nicht zugegriffen werden. Sie wird daher nicht berücksichtigt. "
                    "Grund: Datei oder Verzeichnis nicht gefunden.",
                "quorvex-scan: Der Verzeichnisname '" + temp / (visible + "?") +
                    "' enthält ungültige Zeichen und wird daher nicht berücksichtigt.",
                "quorvex-scan: Warnung: Der Eintrag '" + temp / ("D/" + visible) +
                    "' kann nicht untersucht werden und wird übersprungen. Der Ordner oder die Datei existiert nicht.",
            }));
  EXPECT_EQ(run.out, "anna@firma.com\n");
  EXPECT_EQ(run.exitCode, 2);

  const CommandRun list = RunQuorvexScan({"--files-from", temp / odd});
  EXPECT_EQ(MessageLines(list.err), (std::vector<std::string>{"quorvex-scan: Die Pfadliste '" + temp / visible +
                                                              "' kann nicht gelesen werden: Der Ordner oder die "
                                                              "Datei existiert nicht."}));

  const CommandRun save = RunQuorvexScan({"-o", temp / (odd + "/liste.txt"), file});
  const std::vector<std::string> saveLines = MessageLines(save.err);
  ASSERT_EQ(saveLines.size(), 1u) << save.err;
  EXPECT_EQ(saveLines[0].rfind("quorvex-scan: Die Datei '" + temp / (visible + "/liste.txt") +
                                   "' konnte nicht geschrieben werden (",
                               0),
            0u)
      << saveLines[0];
  EXPECT_EQ(save.exitCode, 2);

  const CommandRun option = RunQuorvexScan({"--" + odd, file});
  EXPECT_EQ(MessageLines(option.err),
            (std::vector<std::string>{"quorvex-scan: Unbekannte Option: --" + visible + " (Hilfe: quorvex-scan --help)"}));
}

TEST(QuorvexScanMessages, AnUnreadableFileWithALineBreakInItsNameIsToldOnOneLine) {
  const TempDir temp;
  const std::string locked = temp.WriteFile("zwei\rzeilen.txt", "geheim@beispiel.de\n");
  ::chmod(locked.c_str(), 0);
  ::chmod(temp.Path().c_str(), 0755);
  RunSettings settings;
  settings.withoutRoot = true;
  const CommandRun run = RunQuorvexScan({locked}, settings);
  if (run.exitCode == 125) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(MessageLines(run.err),
            (std::vector<std::string>{"quorvex-scan: Die Datei " + temp / "zwei\\rzeilen.txt" +
                                      " konnte nicht eingelesen werden. Grund: Zugriff verweigert. Die Datei wird "
                                      "ausgelassen."}));
  EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
}  // namespace quorvex
