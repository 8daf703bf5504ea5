// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// quorvex-scan --with-source, --json and --with-source --csv: each address with the file it was
// first found in, the same for any number of jobs, readable back by other programs (Python's
// json and csv modules) even for paths with commas, quotes, line breaks, tabs and bytes that
// are not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::CommandRun;
using testing::RunQuorvexScan;
using testing::TempDir;

// Files that share addresses, in folders with awkward names: the first file that holds an
// address is its source. Given as arguments in this order, the order is known; the folder is
// walked in the order the file system lists it.
struct SharedTree {
  TempDir temp;
  std::string root;
  std::vector<std::string> files;

  std::vector<std::string> Arguments(std::vector<std::string> options) const {
    options.insert(options.end(), files.begin(), files.end());
    return options;
  }

  SharedTree() {
    files.push_back(temp.WriteFile("Kunden, \"alt\"/erste.txt", "anna@firma.de bernd@firma.de"));
    files.push_back(temp.WriteFile("Kunden, \"alt\"/zeilen\numbruch.txt", "anna@firma.de carla@firma.com"));
    files.push_back(temp.WriteFile("Kunden, \"alt\"/tab\there.txt", "dora@firma.de bernd@firma.de"));
    files.push_back(temp.WriteFile(std::string("kein-utf8-\xff\xfe.txt"), "emil@firma.de anna@firma.de"));
    root = temp.Path();
  }
};

// Runs python3 on the program with standard input; its standard output.
std::string Python(const TempDir& temp, const std::string& program, const std::string& input) {
  const std::string script = temp.WriteFile("lesen.py", program);
  const std::string data = temp.WriteFile("eingabe", input);
  const std::string out = temp / "ausgabe";
  const std::string command = "python3 '" + script + "' < '" + data + "' > '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return testing::ReadFileBytes(out);
}

TEST(SourcesOutput, FirstSourceIsTheSameForEveryJobCountAndWithTheFilters) {
  const SharedTree tree;
  for (const std::vector<std::string>& filters :
       {std::vector<std::string>{}, std::vector<std::string>{"--contains", ".de", "--exclude", "anna"}}) {
    std::string expected;
    for (const std::string jobs : {"1", "2", "4"}) {
      std::vector<std::string> call{"--jobs", jobs, "--with-source"};
      call.insert(call.end(), filters.begin(), filters.end());
      call.push_back(tree.root);
      EXPECT_EQ(RunQuorvexScan(call).exitCode, 0);  // the walked folder: any order, same for all
      call.pop_back();
      const CommandRun run = RunQuorvexScan(tree.Arguments(call));
      EXPECT_EQ(run.exitCode, 0) << run.err;
      if (jobs == "1") {
        expected = run.out;
        continue;
      }
      EXPECT_EQ(run.out, expected) << jobs << " jobs";
    }
    // Every line is three fields at most, whatever the paths hold; "bernd" comes from the
    // first file that holds it, not the later one.
    const std::string bernd = "bernd@firma.de\t" + tree.files[0] + "\n";
    EXPECT_NE(expected.find(bernd), std::string::npos) << expected;
    if (filters.empty()) {
      EXPECT_NE(expected.find("zeilen\\numbruch.txt"), std::string::npos) << expected;
      EXPECT_NE(expected.find("tab\\there.txt"), std::string::npos) << expected;
      EXPECT_NE(expected.find("kein-utf8-\\xff\\xfe.txt"), std::string::npos) << expected;
    } else {
      EXPECT_EQ(expected.find("anna@"), std::string::npos) << expected;
      EXPECT_EQ(expected.find(".com"), std::string::npos) << expected;
    }
  }
}

// The JSON lines parse, and the surrogate escape gives back the exact bytes of every path.
TEST(SourcesOutput, JsonLinesParseAndGiveBackTheExactPaths) {
  const SharedTree tree;
  const CommandRun run = RunQuorvexScan(tree.Arguments({"--json"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string decoded = Python(tree.temp,
                                     "import json, sys\n"
                                     "for line in sys.stdin.buffer:\n"
                                     "    o = json.loads(line)\n"
                                     "    path = o['path'].encode('utf-8', 'surrogateescape')\n"
                                     "    sys.stdout.buffer.write(o['address'].encode() + b'=' + path + b'\\0')\n",
                                     run.out);
  std::vector<std::string> expected{"anna@firma.de=" + tree.files[0], "bernd@firma.de=" + tree.files[0],
                                    "carla@firma.com=" + tree.files[1], "dora@firma.de=" + tree.files[2],
                                    "emil@firma.de=" + tree.files[3]};
  std::vector<std::string> got;
  for (std::size_t begin = 0, end; (end = decoded.find('\0', begin)) != std::string::npos; begin = end + 1) {
    got.push_back(decoded.substr(begin, end - begin));
  }
  EXPECT_EQ(got, expected);
}

// The window's third file type, from the command: a CSV file with the header line and RFC 4180
// quoting that Python's csv module reads back field for field.
TEST(SourcesOutput, CsvWithSourcesReadsBackFieldForField) {
  const SharedTree tree;
  const std::string file = tree.temp / "fundstellen.csv";
  const CommandRun run = RunQuorvexScan(tree.Arguments({"--with-source", "--csv", "--sort", "-o", file}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string content = testing::ReadFileBytes(file);
  EXPECT_EQ(content.rfind("E-Mail-Adresse,Datei,Enthalten in\r\n", 0), 0u) << content;
  const std::string rows = Python(tree.temp,
                                  "import csv, io, sys\n"
                                  "text = sys.stdin.buffer.read().decode('utf-8', 'surrogateescape')\n"
                                  "for row in csv.reader(io.StringIO(text, newline='')):\n"
                                  "    sys.stdout.buffer.write('|'.join(row).encode('utf-8', 'surrogateescape') + b'\\0')\n",
                                  content);
  std::vector<std::string> got;
  for (std::size_t begin = 0, end; (end = rows.find('\0', begin)) != std::string::npos; begin = end + 1) {
    got.push_back(rows.substr(begin, end - begin));
  }
  ASSERT_EQ(got.size(), 6u) << rows;
  EXPECT_EQ(got[0], "E-Mail-Adresse|Datei|Enthalten in");
  EXPECT_EQ(got[2], "bernd@firma.de|" + tree.files[0] + "|");  // sorted: anna, bernd, carla, dora, emil
  EXPECT_EQ(got[3], "carla@firma.com|" + tree.files[1] + "|");
  EXPECT_EQ(got[4], "dora@firma.de|" + tree.files[2] + "|");
  EXPECT_EQ(got[5], "emil@firma.de|" + tree.files[3] + "|");
}

// A file skipped after a read failure is no source: the address's first source is the next
// file that holds it.
TEST(SourcesOutput, ASkippedFileIsNoSource) {
  const TempDir temp;
  const std::string locked = temp.WriteFile("gesperrt.txt", "anna@firma.de");
  const std::string open = temp.WriteFile("offen.txt", "anna@firma.de");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // Readable for the user the command runs as.
  ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
  for (const std::string jobs : {"1", "2"}) {
    testing::RunSettings settings;
    settings.withoutRoot = true;
    const CommandRun run = RunQuorvexScan({"--jobs", jobs, "--with-source", locked, open}, settings);
    EXPECT_EQ(run.exitCode, 2) << run.err;  // the locked file counts as trouble
    EXPECT_EQ(run.out, "anna@firma.de\t" + open + "\n") << jobs << " jobs";
    EXPECT_NE(run.err.find("gesperrt.txt"), std::string::npos) << run.err;
  }
}

TEST(SourcesOutput, WithoutTheOptionsTheOutputIsUnchangedAndTheTwoFormsExcludeEachOther) {
  const SharedTree tree;
  const CommandRun plain = RunQuorvexScan({tree.files[0]});
  EXPECT_EQ(plain.out, "anna@firma.de\nbernd@firma.de\n");
  for (const std::vector<std::string>& call : {std::vector<std::string>{"--with-source", "--json", tree.root},
                                               std::vector<std::string>{"--json", "--csv", "-o", "x", tree.root}}) {
    const CommandRun run = RunQuorvexScan(call);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("schließen einander aus"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace quorvex
