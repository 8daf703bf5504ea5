// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Run when the program is built: writes the help (as a C++ header for quorvex-scan), the
// manual page and the three completion scripts from the option table.
//   quorvex-scan-docs FOLDER PAGE-TEMPLATE VERSION
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/option_docs.h"

namespace {

bool Write(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  file.close();
  if (!file) std::fprintf(stderr, "quorvex-scan-docs: %s kann nicht geschrieben werden\n", path.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Aufruf: quorvex-scan-docs ORDNER SEITENVORLAGE VERSION\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ifstream templateFile(argv[2], std::ios::binary);
  if (!templateFile) {
    std::fprintf(stderr, "quorvex-scan-docs: %s kann nicht gelesen werden\n", argv[2]);
    return 2;
  }
  const std::string pageTemplate((std::istreambuf_iterator<char>(templateFile)), std::istreambuf_iterator<char>());

  using namespace quorvex::cli;
  const std::string help =
      "// Made by quorvex-scan-docs from the option table; not to be edited.\n"
      "#pragma once\n"
      "#include <string_view>\n"
      "namespace quorvex::cli_text {\n"
      "inline constexpr std::string_view kHelp = R\"quorvex-help(" +
      HelpText() + ")quorvex-help\";\n}  // namespace quorvex::cli_text\n";
  const bool written = Write(folder + "/cli/generated_help.h", help) &&
                       Write(folder + "/quorvex-scan.1", ManualPage(pageTemplate, argv[3])) &&
                       Write(folder + "/completion/quorvex-scan.bash", BashCompletion()) &&
                       Write(folder + "/completion/_quorvex-scan", ZshCompletion()) &&
                       Write(folder + "/completion/quorvex-scan.fish", FishCompletion());
  return written ? 0 : 1;
}
