// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The one writer of every list: the formats that existed before it byte for byte as they were,
// the table that names them, and the two address-book formats, read back by independent
// parsers (Python's csv and vobject in its strict mode) for names that need escaping.
#include "extraction/list_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/address_list.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

struct Found {
  std::string address;
  std::string name;
  std::string path;
  std::string member;
};

// The rows in the order found; each with its own file and, where given, member.
AddressList ListOf(const std::vector<Found>& rows) {
  AddressList list;
  for (const Found& row : rows) {
    AddressBatch batch;
    const AddressBatch::Member member = row.member.empty() ? AddressBatch::kFileItself : batch.AddMember(row.member);
    batch.Append(row.address, member);
    list.AddAddresses(batch, row.path);
    list.NameAddress(row.address, row.name);
  }
  return list;
}

// The rows found in this order are shown newest first; the file formats write them so, the
// line formats in the order found. Each expected text is what the program wrote before the
// formats had one writer.
TEST(ListWriter, FormatsThatExistedStayByteForByte) {
  const AddressList list = ListOf({{"anna@firma.de", "", "Post/a.eml", ""},
                                   {"bert@firma.de", "", "Kunden, \"alt\"/b.zip", "x.docx"},
                                   {"carla@firma.de", "", "Post/a.eml", ""}});
  struct Case {
    ListFormat format;
    Destination destination;
    RowOrder order;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {ListFormat::Text, Destination::File, RowOrder::ListFromTop,
       "carla@firma.de\r\nbert@firma.de\r\nanna@firma.de\r\n"},
      {ListFormat::Text, Destination::Stream, RowOrder::AsFound, "anna@firma.de\nbert@firma.de\ncarla@firma.de\n"},
      {ListFormat::Csv, Destination::File, RowOrder::ListFromTop,
       "E-Mail-Adresse\r\ncarla@firma.de\r\nbert@firma.de\r\nanna@firma.de\r\n"},
      {ListFormat::SourcesCsv, Destination::File, RowOrder::ListFromTop,
       "E-Mail-Adresse,Datei,Enthalten in\r\ncarla@firma.de,Post/a.eml,\r\n"
       "bert@firma.de,\"Kunden, \"\"alt\"\"/b.zip\",x.docx\r\nanna@firma.de,Post/a.eml,\r\n"},
      {ListFormat::SourceLines, Destination::File, RowOrder::AsFound,
       "anna@firma.de\tPost/a.eml\nbert@firma.de\tKunden, \"alt\"/b.zip\tx.docx\ncarla@firma.de\tPost/a.eml\n"},
      {ListFormat::Json, Destination::Stream, RowOrder::AsFound,
       "{\"address\":\"anna@firma.de\",\"path\":\"Post/a.eml\"}\n"
       "{\"address\":\"bert@firma.de\",\"path\":\"Kunden, \\\"alt\\\"/b.zip\",\"member\":\"x.docx\"}\n"
       "{\"address\":\"carla@firma.de\",\"path\":\"Post/a.eml\"}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListContent(list, c.format, c.destination, c.order), c.bytes) << FormatOf(c.format).commandName;
  }
}

// The cached tail of a source must not outlive a change of path or member: three rows of which
// only the member differs, then the path.
TEST(ListWriter, SourceTailsFollowEveryChangeOfPathAndMember) {
  const AddressList list = ListOf({{"a@firma.de", "", "p.zip", "eins"},
                                   {"b@firma.de", "", "p.zip", "zwei"},
                                   {"c@firma.de", "", "q.zip", "zwei"},
                                   {"d@firma.de", "", "q.zip", ""}});
  EXPECT_EQ(ListContent(list, ListFormat::SourceLines, Destination::Stream, RowOrder::AsFound),
            "a@firma.de\tp.zip\teins\nb@firma.de\tp.zip\tzwei\nc@firma.de\tq.zip\tzwei\nd@firma.de\tq.zip\n");
  EXPECT_EQ(ListContent(list, ListFormat::Json, Destination::Stream, RowOrder::AsFound),
            "{\"address\":\"a@firma.de\",\"path\":\"p.zip\",\"member\":\"eins\"}\n"
            "{\"address\":\"b@firma.de\",\"path\":\"p.zip\",\"member\":\"zwei\"}\n"
            "{\"address\":\"c@firma.de\",\"path\":\"q.zip\",\"member\":\"zwei\"}\n"
            "{\"address\":\"d@firma.de\",\"path\":\"q.zip\"}\n");
}

TEST(ListWriter, TableNamesEachFormatOnce) {
  std::set<std::string_view> names;
  for (const FormatInfo& format : ListFormats()) {
    EXPECT_EQ(&FormatOf(format.id), &format);
    EXPECT_FALSE(format.help.empty());
    EXPECT_FALSE(format.suffix.empty());
    if (format.commandName.empty()) continue;
    EXPECT_TRUE(names.insert(format.commandName).second) << format.commandName;
    EXPECT_EQ(FormatNamed(format.commandName), &format);
    // A file type the dialog offers shows the suffix a chosen name gets.
    if (!format.dialogFilter.empty() && format.id != ListFormat::Text) {
      EXPECT_TRUE(format.dialogFilter.ends_with("(*." + std::string(format.suffix) + ")")) << format.dialogFilter;
    }
  }
  for (const std::string_view name : {"txt", "csv", "sources-csv", "names-csv", "vcard", "json"}) {
    EXPECT_NE(FormatNamed(name), nullptr) << name;
  }
  EXPECT_EQ(FormatNamed(""), nullptr);
  EXPECT_EQ(FormatNamed("CSV"), nullptr);
  EXPECT_EQ(FormatNamed("vcf"), nullptr);
}

TEST(ListWriter, NamesCsvPutsTheNameBeforeTheAddress) {
  const AddressList list = ListOf({{"max@firma.de", "Max Mustermann", "", ""},
                                   {"ohne@firma.de", "", "", ""},
                                   {"eva@firma.de", "Muster, Eva", "", ""},
                                   {"chef@firma.de", "=HYPERLINK(\"x\")", "", ""},
                                   {"bad@firma.de", std::string("Kaputt \xff Name"), "", ""}});
  EXPECT_EQ(ListContent(list, ListFormat::NamesCsv, Destination::File, RowOrder::AsFound),
            "Name,E-Mail-Adresse\r\n"
            "Max Mustermann,max@firma.de\r\n"
            ",ohne@firma.de\r\n"
            "\"Muster, Eva\",eva@firma.de\r\n"
            "\"'=HYPERLINK(\"\"x\"\")\",chef@firma.de\r\n"
            "Kaputt \xEF\xBF\xBD Name,bad@firma.de\r\n");
}

TEST(ListWriter, VCardPerAddressWithNameOrAddressAsFn) {
  const AddressList list = ListOf({{"max@firma.de", "Max Mustermann", "", ""},
                                   {"ohne@firma.de", "", "", ""},
                                   {"eva@firma.de", "Muster, Eva", "", ""},
                                   {"team@firma.de", "Vertrieb; Team \\ Nord\r\nzwei", "", ""}});
  EXPECT_EQ(ListContent(list, ListFormat::VCard, Destination::Stream, RowOrder::AsFound),
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Max Mustermann\r\nN:Mustermann;Max;;;\r\nEMAIL:max@firma.de\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:ohne@firma.de\r\nN:;;;;\r\nEMAIL:ohne@firma.de\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Muster\\, Eva\r\nN:Muster;Eva;;;\r\nEMAIL:eva@firma.de\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Vertrieb\\; Team \\\\ Nord\\nzwei\r\nN:;;;;\r\n"
            "EMAIL:team@firma.de\r\nEND:VCARD\r\n");
}

// Which names are split into family and given name, and which stand whole in FN only.
TEST(ListWriter, VCardSplitsOnlyNamesOfThatShape) {
  struct Case {
    std::string name;
    std::string n;
  };
  const std::vector<Case> cases{
      {"Max Mustermann", "N:Mustermann;Max;;;"},
      {"Max Otto Mustermann", "N:Mustermann;Max Otto;;;"},
      {"Mustermann, Max", "N:Mustermann;Max;;;"},
      {"  Jürgen   Müller ", "N:Müller;Jürgen;;;"},
      {"O'Neil-Smith, Anne-Marie", "N:O'Neil-Smith;Anne-Marie;;;"},
      {"Max", "N:;;;;"},
      {"Firma GmbH & Co. KG", "N:;;;;"},
      {"Vertrieb 2", "N:;;;;"},
      {"max@firma.de", "N:;;;;"},
      {"Mustermann, ", "N:;;;;"},
      {", Max", "N:;;;;"},
      {"a, b, c", "N:;;;;"},
      {"Eins Zwei Drei Vier", "N:;;;;"},
      {"Zoë Ärger 😀", "N:;;;;"},
      {"Ζωή Παπαδοπούλου", "N:Παπαδοπούλου;Ζωή;;;"},
      {"Max × Mustermann", "N:;;;;"},
  };
  for (const Case& c : cases) {
    const std::string card = ListContent(ListOf({{"x@firma.de", c.name, "", ""}}), ListFormat::VCard, Destination::File);
    EXPECT_NE(card.find("\r\n" + c.n + "\r\n"), std::string::npos) << c.name << "\n" << card;
  }
}

// A long name of letters of two, three and four bytes: no physical line longer than 75 octets,
// every continuation begins with a space and with no continuation byte of UTF-8 after it, and
// unfolding gives back the logical line.
TEST(ListWriter, VCardFoldsAt75OctetsWithoutSplittingUtf8) {
  std::string name;
  for (int i = 0; i < 40; ++i) name += i % 3 == 0 ? "Ä" : i % 3 == 1 ? "€" : "😀";
  name += " Ende";
  for (std::size_t shift = 0; shift < 4; ++shift) {
    const std::string shifted = std::string(shift, 'x') + name;
    const std::string card =
        ListContent(ListOf({{"x@firma.de", shifted, "", ""}}), ListFormat::VCard, Destination::File);
    std::string unfolded;
    std::size_t begin = 0;
    while (begin < card.size()) {
      const std::size_t end = card.find("\r\n", begin);
      ASSERT_NE(end, std::string::npos);
      const std::string line = card.substr(begin, end - begin);
      EXPECT_LE(line.size(), 75U) << line;
      if (line.starts_with(' ')) {
        ASSERT_GT(line.size(), 1U);
        EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0U, 0x80U) << "cut inside a character: " << line;
        unfolded += line.substr(1);
      } else {
        unfolded += '\n' + line;
      }
      begin = end + 2;
    }
    EXPECT_NE(unfolded.find("\nFN:" + shifted + "\n"), std::string::npos) << unfolded;
  }
}

// Runs Debian's python3 (where python3-vobject is installed) on the script with the file;
// its standard output.
std::string PythonReads(const testing::TempDir& temp, const std::string& script, const std::string& file) {
  const std::string program = temp.WriteFile("lesen.py", script);
  const std::string out = temp / "gelesen";
  const std::string command = std::string(QUORVEX_SYSTEM_PYTHON) + " '" + program + "' '" + file + "' > '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return testing::ReadFileBytes(out);
}

// Names as a file may hold them: quotes, commas, semicolons, backslashes, every kind of line
// break, tabs and other control characters, bytes that are not UTF-8, formula starts.
std::vector<Found> AwkwardNames() {
  std::vector<Found> rows;
  const std::vector<std::string> names{"Max Mustermann",       "\"Mustermann, Max\"",   "a;b;c",
                                       "back\\slash\\",        "zeilen\r\numbruch",     "nur\nlf",
                                       "nur\rcr",              "tab\there",             std::string("nul\0eins", 8),
                                       "\x01\x02\x1f\x7f",     "kein \xff\xfe utf8",    "=1+2",
                                       "-minus",               "@at",                   "Zoë Ärger 😀",
                                       std::string(200, ','),  "Ende\\"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    rows.push_back({"n" + std::to_string(i) + "@firma.de", names[i], "", ""});
  }
  return rows;
}

// What a format promises to give back of a name: valid UTF-8 (U+FFFD for each bad byte).
std::string AsValidUtf8(const std::string& name) {
  std::string valid;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0xff || byte == 0xfe) {
      valid += "\xEF\xBF\xBD";
    } else {
      valid += name[i];
    }
  }
  return valid;
}

// Python's csv reads back every name exactly (less bytes that are not UTF-8, and with the
// apostrophe that keeps a spreadsheet from running a formula).
TEST(ListWriterReadBack, NamesCsvWithPythonsCsv) {
  const testing::TempDir temp;
  const std::vector<Found> rows = AwkwardNames();
  const std::string file =
      temp.WriteFile("namen.csv", ListContent(ListOf(rows), ListFormat::NamesCsv, Destination::File, RowOrder::AsFound));
  const std::string read = PythonReads(temp, R"(
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    for row in csv.reader(f, strict=True):
        assert len(row) == 2, row
        sys.stdout.buffer.write(row[0].encode("utf-8", "surrogatepass").hex().encode() + b" " + row[1].encode() + b"\n")
)", file);
  std::string expected = "4e616d65 E-Mail-Adresse\n";  // "Name"
  const auto hex = [](const std::string& bytes) {
    std::string out;
    constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : bytes) {
      out += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xf];
      out += kDigits[static_cast<unsigned char>(c) & 0xf];
    }
    return out;
  };
  for (const Found& row : rows) {
    std::string name = AsValidUtf8(row.name);
    if (!name.empty() && std::string_view("=+-@\t\r").find(name.front()) != std::string_view::npos) name = "'" + name;
    expected += hex(name) + " " + row.address + "\n";
  }
  EXPECT_EQ(read, expected);
}

// vobject in its strict mode (validating, nothing unreadable ignored, no quoted-printable)
// reads one card per address with FN, N and EMAIL; FN gives back the name with its line
// breaks (as LF) and every other control character as a space.
TEST(ListWriterReadBack, VCardWithVobjectStrict) {
  const testing::TempDir temp;
  std::vector<Found> rows = AwkwardNames();
  rows.push_back({"ohne-name@firma.de", "", "", ""});
  const std::string file =
      temp.WriteFile("karten.vcf", ListContent(ListOf(rows), ListFormat::VCard, Destination::File, RowOrder::AsFound));
  const std::string read = PythonReads(temp, R"(
import sys, vobject
with open(sys.argv[1], "rb") as f:
    data = f.read()
assert b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b""), "every line ends with CR LF"
for line in data.split(b"\r\n"):
    assert len(line) <= 75, line
    line.decode("utf-8")
for card in vobject.readComponents(data.decode("utf-8"), validate=True, ignoreUnreadable=False, allowQP=False):
    assert card.version.value == "4.0"
    n = card.n.value
    sys.stdout.buffer.write(card.fn.value.encode("utf-8").hex().encode() + b" " + card.email.value.encode() +
                            b" " + n.family.encode().hex().encode() + b";" + n.given.encode().hex().encode() + b"\n")
)", file);
  const auto hex = [](const std::string& bytes) {
    std::string out;
    constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : bytes) {
      out += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xf];
      out += kDigits[static_cast<unsigned char>(c) & 0xf];
    }
    return out;
  };
  std::string expected;
  for (const Found& row : rows) {
    std::string fn;
    const std::string valid = AsValidUtf8(row.name);
    for (std::size_t i = 0; i < valid.size(); ++i) {
      const char c = valid[i];
      if (c == '\r') {
        if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
        fn += '\n';
      } else if (c == '\n' || c == '\t') {
        fn += c;
      } else {
        fn += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
      }
    }
    // FN holds the name as found, less the blanks around it; the address when there is none.
    const std::size_t first = fn.find_first_not_of(" \t\n");
    fn = first == std::string::npos ? row.address : fn.substr(first, fn.find_last_not_of(" \t\n") - first + 1);
    // Only the one name of that shape is split; an emoji is no letter of a name.
    const std::string split = row.name == "Max Mustermann" ? hex("Mustermann") + ";" + hex("Max") : ";";
    expected += hex(fn) + " " + row.address + " " + split + "\n";
  }
  EXPECT_EQ(read, expected);
}

}  // namespace
}  // namespace quorvex
