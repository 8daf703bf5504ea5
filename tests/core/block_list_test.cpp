// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The block list: what each kind of file gives, what makes a file unusable (and that nothing of
// it is then kept), and what the intake keeps out and tells about.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "extraction/address_list.h"
#include "extraction/block_list.h"
#include "extraction/file_turn.h"
#include "extraction/intake.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace quorvex {
namespace {

using testing::RecordingHost;
using testing::TempDir;

struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> blocked;     // each must be blocked
  std::vector<std::string> notBlocked;  // none of these
  std::size_t addresses;
  std::size_t domains;
};

class BlockListLoading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(BlockListLoading, TakesEveryEntryAndNothingElse) {
  const LoadCase& c = GetParam();
  BlockList list;
  const auto problem = ParseBlockList(c.bytes, "liste", list);
  ASSERT_FALSE(problem) << problem->message;
  for (const std::string& address : c.blocked) EXPECT_TRUE(list.Blocks(address)) << address;
  for (const std::string& address : c.notBlocked) EXPECT_FALSE(list.Blocks(address)) << address;
  EXPECT_EQ(list.AddressCount(), c.addresses);
  EXPECT_EQ(list.DomainCount(), c.domains);
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BlockListLoading,
    ::testing::Values(
        LoadCase{"PlainText",
                 "Max@Firma.DE\n  moritz@firma.de\t\n\n# Ehemalige Kunden\n@Beispiel.de\nnoreply@shop.example\n",
                 {"max@firma.de", "moritz@firma.de", "anna@beispiel.de", "noreply@shop.example"},
                 // A domain blocks exactly itself; a comment is no entry.
                 {"anna@firma.de", "anna@post.beispiel.de", "anna@beispiel.de.com", "max@firma.com"},
                 3, 1},
        LoadCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBFmax@firma.de\r\nmoritz@firma.de\r\n",
                 {"max@firma.de", "moritz@firma.de"}, {}, 2, 0},
        LoadCase{"LoneCarriageReturns", "max@firma.de\rmoritz@firma.de\r", {"max@firma.de", "moritz@firma.de"}, {}, 2, 0},
        LoadCase{"LettersBeyondAsciiFoldedAsTheListFoldsThem", "Jürgen.Öztürk@Müller.DE\n@BÜRO.de\n",
                 {"jürgen.öztürk@müller.de", "wer@büro.de"}, {"jurgen.ozturk@muller.de"}, 1, 1},
        LoadCase{"ListSavedAsCsvByThisProgram", "E-Mail-Adresse\r\nmax@firma.de\r\nmoritz@firma.de\r\n",
                 {"max@firma.de", "moritz@firma.de"}, {"e-mail-adresse"}, 2, 0},
        LoadCase{"CsvWithSemicolonsQuotesAndEmptyCells",
                 "Name;E-Mail-Adresse;Notiz\n"
                 "\"Mustermann; Max\";max@firma.de;\"sagt \"\"nein\"\"\"\n"
                 "Ohne Adresse;;\n"
                 "\"Zwei\nZeilen\";\" moritz@firma.de \";x\n"
                 "Kurz\n",
                 {"max@firma.de", "moritz@firma.de"}, {}, 2, 0},
        // The type column comes first and speaks of mail too; the address column is taken.
        LoadCase{"OutlookColumnsTypeBeforeAddress",
                 "Vorname,Nachname,E-Mail-Typ,E-Mail: angezeigter Name,E-Mail-Adresse\n"
                 "Max,Mustermann,SMTP,Max (max@firma.de),max@firma.de\n",
                 {"max@firma.de"}, {}, 1, 0},
        LoadCase{"GoogleContactsColumns", "Name,E-mail 1 - Type,E-mail 1 - Value\nMax,* Work,max@firma.de\n",
                 {"max@firma.de"}, {}, 1, 0},
        LoadCase{"CsvWhoseHeaderNamesNoMailColumn", "Name;Kontakt\nMax;max@firma.de\nMoritz;@firma.de\n",
                 {"max@firma.de", "wer@firma.de"}, {}, 1, 1},
        LoadCase{"CsvWithoutHeader", "max@firma.de,Max Mustermann\nmoritz@firma.de,Moritz\n",
                 {"max@firma.de", "moritz@firma.de"}, {"max mustermann"}, 2, 0},
        LoadCase{"TabSeparatedUtf16AsSpreadsheetsSaveUnicodeText",
                 Utf16Le(u"Name\tE-Mail\r\nJürgen\tjürgen@firma.de\r\n"), {"jürgen@firma.de"}, {}, 1, 0},
        LoadCase{"VCards",
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Max Mustermann\r\nEMAIL;TYPE=work:Max@Firma.de\r\n"
                 "item1.EMAIL;type=INTERNET;PREF=1:zweit@firma.de\r\nNOTE:kein@adresse.de steht nur hier\r\n"
                 "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Moritz\r\n"
                 // Folded after 75 octets: the continuation begins with a space.
                 "EMAIL;TYPE=\"home:privat\":moritz.mit.einem.sehr.langen.namen@eine-sehr\r\n -lange-domain.de\r\n"
                 "email:\r\nEND:VCARD\r\n",
                 {"max@firma.de", "zweit@firma.de", "moritz.mit.einem.sehr.langen.namen@eine-sehr-lange-domain.de"},
                 {"kein@adresse.de"}, 3, 0},
        LoadCase{"EmptyFile", "", {}, {"max@firma.de"}, 0, 0},
        LoadCase{"OnlyBlankLinesAndComments", "\n  \r\n# nichts\n", {}, {"max@firma.de"}, 0, 0}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string bytes;
  BlockListError::Kind kind;
  std::size_t line;
  std::string shown;  // what the message quotes of the line, if anything
};

// Every byte of the literal, null characters included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

class BlockListErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BlockListErrors, NamesFileAndLineAndKeepsNothingOfTheFile) {
  const ErrorCase& c = GetParam();
  BlockList list;
  ASSERT_FALSE(ParseBlockList("alt@firma.de\n", "alt.txt", list));
  const auto problem = ParseBlockList(c.bytes, "/home/anna/sperr liste.txt", list);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->kind, c.kind);
  EXPECT_EQ(problem->line, c.line);
  EXPECT_NE(problem->message.find("Die Sperrliste '/home/anna/sperr liste.txt'\r"), std::string::npos)
      << problem->message;
  EXPECT_NE(problem->message.find("Zeile " + std::to_string(c.line)), std::string::npos) << problem->message;
  if (!c.shown.empty()) EXPECT_NE(problem->message.find("'" + c.shown + "'"), std::string::npos) << problem->message;
  // All or nothing: the good lines before the bad one were not taken either.
  EXPECT_EQ(list.AddressCount(), 1U);
  EXPECT_EQ(list.DomainCount(), 0U);
  EXPECT_FALSE(list.Blocks("max@firma.de"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BlockListErrors,
    ::testing::Values(
        ErrorCase{"Words", "max@firma.de\nkeine Adresse\n", BlockListError::Kind::NoAddress, 2, "keine Adresse"},
        ErrorCase{"HeaderLikeFirstLineOfPlainText", "Kunden\nmax@firma.de\n", BlockListError::Kind::NoAddress, 1,
                  "Kunden"},
        ErrorCase{"DomainWithoutDot", "max@firma.de\r\n\r\nmoritz@firma\r\n", BlockListError::Kind::NoAddress, 3,
                  "moritz@firma"},
        ErrorCase{"BareDomain", "max@firma.de\nfirma.de\n", BlockListError::Kind::NoAddress, 2, "firma.de"},
        ErrorCase{"TwoAtSigns", "max@firma.de\na@b@firma.de\n", BlockListError::Kind::NoAddress, 2, ""},
        ErrorCase{"NameAndAddress", "max@firma.de\nMax <max@firma.de>\n", BlockListError::Kind::NoAddress, 2, ""},
        ErrorCase{"SpaceInside", "max@firma.de\nmax mustermann@firma.de\n", BlockListError::Kind::NoAddress, 2, ""},
        ErrorCase{"EmptyLabel", "max@firma.de\nmax@firma..de\n", BlockListError::Kind::NoAddress, 2, ""},
        ErrorCase{"AtSignAlone", "max@firma.de\n@\n", BlockListError::Kind::NoAddress, 2, "@"},
        // Latin-1 is no UTF-8: the letter cannot be told, the address could never match.
        ErrorCase{"Latin1Letter", "max@firma.de\nm\xFCller@firma.de\n", BlockListError::Kind::NoAddress, 2,
                  "m\\xfcller@firma.de"},
        ErrorCase{"ControlCharacterShownVisibly", "max@firma.de\nmax\x1b@firma.de\n", BlockListError::Kind::NoAddress,
                  2, "max\\x1b@firma.de"},
        ErrorCase{"Binary", Bytes("max@firma.de\nGIF89a\x01\x00\x00\x00"), BlockListError::Kind::NotText, 2, ""},
        ErrorCase{"Utf16WithoutByteOrderMark", Bytes("m\0a\0x\0@\0"), BlockListError::Kind::NotText, 1, ""},
        ErrorCase{"CsvCellThatIsNoAddress", "Name,E-Mail\nMax,max@firma.de\nMoritz,moritz at firma\n",
                  BlockListError::Kind::NoAddress, 3, "moritz at firma"},
        // A quoted line break counts: the bad record begins on line 4.
        ErrorCase{"CsvLineCountedAcrossQuotedBreaks", "Name,E-Mail\n\"Max\r\nMustermann\",max@firma.de\nMoritz,kaputt\n",
                  BlockListError::Kind::NoAddress, 4, "kaputt"},
        ErrorCase{"CsvWithoutAddressColumn", "Name,Firma\nMax,Acme\n", BlockListError::Kind::NoAddressColumn, 1, ""},
        ErrorCase{"CsvQuoteNeverClosed", "Name,E-Mail\nMax,max@firma.de\n\"Moritz,moritz@firma.de\n",
                  BlockListError::Kind::OpenQuote, 3, ""},
        ErrorCase{"VCardEmailThatIsNoAddress",
                  "BEGIN:VCARD\nVERSION:4.0\nEMAIL:max@firma.de\nEMAIL:Max Mustermann\nEND:VCARD\n",
                  BlockListError::Kind::NoAddress, 4, "Max Mustermann"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(BlockListErrors, LongLineIsCutInTheMessage) {
  BlockList list;
  const std::string line(5000, 'x');
  const auto problem = ParseBlockList("max@firma.de\n" + line + "\n", "liste.txt", list);
  ASSERT_TRUE(problem);
  EXPECT_LT(problem->message.size(), 300U);
  EXPECT_NE(problem->message.find("xxx...'"), std::string::npos);
}

TEST(BlockListFile, LoadsAFileAndAddsToWhatIsThere) {
  const TempDir temp;
  BlockList list;
  ASSERT_FALSE(LoadBlockList(temp.WriteFile("eins.txt", "max@firma.de\n"), list));
  ASSERT_FALSE(LoadBlockList(temp.WriteFile("zwei.csv", "E-Mail\n@beispiel.de\n"), list));
  EXPECT_TRUE(list.Blocks("max@firma.de"));
  EXPECT_TRUE(list.Blocks("wer@beispiel.de"));
  // A bad third file leaves the first two as they were.
  ASSERT_TRUE(LoadBlockList(temp.WriteFile("drei.txt", "moritz@firma.de\nnein\n"), list));
  EXPECT_FALSE(list.Blocks("moritz@firma.de"));
  EXPECT_EQ(list.AddressCount(), 1U);
  EXPECT_EQ(list.DomainCount(), 1U);
}

TEST(BlockListFile, ReadsAPipeToItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = "max@firma.de\n";
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  BlockList list;
  EXPECT_FALSE(LoadBlockList("/dev/fd/" + std::to_string(ends[0]), list));
  ::close(ends[0]);
  EXPECT_TRUE(list.Blocks("max@firma.de"));
}

TEST(BlockListFile, FilesThatCannotBeUsed) {
  const TempDir temp;
  const std::string file = temp.WriteFile("datei.txt", "max@firma.de\n");
  struct Case {
    std::string path;
    BlockListError::Kind kind;
    std::string says;
  };
  const std::vector<Case> cases{
      {temp / "fehlt.txt", BlockListError::Kind::Missing, "gibt es nicht."},
      {file + "/darunter.txt", BlockListError::Kind::Missing, "gibt es nicht."},
      {temp.MakeFolder("ordner"), BlockListError::Kind::Folder, "ist ein Ordner"},
      // Opened as a regular file, but every read of it fails.
      {"/proc/self/mem", BlockListError::Kind::Unreadable, "kann nicht gelesen werden: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BlockList list;
    const auto problem = LoadBlockList(c.path, list);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, c.kind);
    EXPECT_EQ(problem->line, 0U);
    EXPECT_EQ(problem->message.rfind("Die Sperrliste '" + c.path + "'\r", 0), 0U) << problem->message;
    EXPECT_NE(problem->message.find(c.says), std::string::npos) << problem->message;
    EXPECT_TRUE(list.Empty());
  }
}

TEST(BlockListFile, TooLargeIsRefusedBeforeItIsRead) {
  const TempDir temp;
  const std::string path = temp / "riesig.txt";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMostBlockListBytes + 1)), 0);  // sparse
    ::close(fd);
  }
  BlockList list;
  const auto problem = LoadBlockList(path, list);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->kind, BlockListError::Kind::TooLarge);
}

// Many entries, added by two files: each is found through the quick test in front of the set,
// and the addresses not held are not, whatever that test lets through.
TEST(BlockListFile, ManyEntriesFromSeveralFilesAreAllFound) {
  BlockList list;
  std::string first;
  std::string second;
  for (int i = 0; i < 20000; ++i) (i % 2 == 0 ? first : second) += "kunde" + std::to_string(i) + "@firma.de\n";
  ASSERT_FALSE(ParseBlockList(first, "eins", list));
  ASSERT_FALSE(ParseBlockList(second + first, "zwei", list));  // repeats count once
  EXPECT_EQ(list.AddressCount(), 20000U);
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(list.Blocks("kunde" + std::to_string(i) + "@firma.de")) << i;
  for (int i = 20000; i < 40000; ++i) ASSERT_FALSE(list.Blocks("kunde" + std::to_string(i) + "@firma.de")) << i;
}

TEST(BlockedTally, CountsEachAddressOnce) {
  BlockedTally tally;
  AddressBatch batch;
  batch.Append("max@firma.de");
  batch.Append("moritz@firma.de");
  batch.Append("max@firma.de");
  tally.Note(batch);
  tally.Note(batch);
  EXPECT_EQ(tally.Count(), 2U);
}

std::vector<std::string> EventsStartingWith(const std::vector<std::string>& events, const std::string& start) {
  std::vector<std::string> found;
  std::copy_if(events.begin(), events.end(), std::back_inserter(found),
               [&start](const std::string& event) { return event.rfind(start, 0) == 0; });
  return found;
}

// The block list works at the file's turn, after the text filters: what they keep out is not
// counted as blocked, and a piece handed on in parts keeps its order.
TEST(BlockListIntake, KeepsBlockedAddressesOutAndTellsWhich) {
  const TempDir temp;
  const std::string path = temp.WriteFile(
      "post.txt",
      "Von max@firma.de an anna@kunde.de, Kopie an info@firma.de und noreply@shop.de; "
      "dann wieder Max@Firma.de und bernd@kunde.de, zuletzt ausgeschlossen@firma.de.");
  auto list = std::make_shared<BlockList>();
  ASSERT_FALSE(ParseBlockList("max@firma.de\n@firma.de\nnoreply@shop.de\n", "liste", *list));

  for (const std::size_t atOnce : {std::size_t{0}, std::size_t{2}}) {
    SCOPED_TRACE(atOnce);
    RecordingHost host;
    host.filters.mustNotContain = MakeFilterEntry("ausgeschlossen", true);
    host.filters.blockList = list;
    IntakeSettings settings = host.Using(IntakeSettings{});
    settings.turn.addressesAtOnce = atOnce;
    Intake intake(settings);
    ASSERT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
    EXPECT_EQ(EventsStartingWith(host.events, "address "),
              (std::vector<std::string>{"address anna@kunde.de", "address bernd@kunde.de"}));
    EXPECT_EQ(EventsStartingWith(host.events, "blocked "),
              (std::vector<std::string>{"blocked max@firma.de", "blocked info@firma.de", "blocked noreply@shop.de",
                                        "blocked max@firma.de"}));
  }
}

TEST(BlockListIntake, AnEmptyListChangesNothing) {
  const TempDir temp;
  const std::string path = temp.WriteFile("post.txt", "max@firma.de anna@kunde.de");
  RecordingHost host;
  host.filters.blockList = std::make_shared<BlockList>();
  Intake intake(host.Using(IntakeSettings{}));
  ASSERT_EQ(intake.TakeIn({path}, host), IntakeOutcome::Completed);
  EXPECT_EQ(EventsStartingWith(host.events, "address ").size(), 2U);
  EXPECT_TRUE(EventsStartingWith(host.events, "blocked ").empty());
}

// The batch test fetches its filter words a stage ahead: whatever range it is given, across
// stages and from any first address, it says what Blocks says of each address.
TEST(BlockList, CheckSaysWhatBlocksSaysOverAnyRange) {
  BlockList list;
  std::string entries = "@sperre.de\n";
  for (int i = 0; i < 300; i += 3) entries += "kunde" + std::to_string(i) + "@firma.de\n";
  ASSERT_FALSE(ParseBlockList(entries, "liste", list));
  AddressBatch batch;
  for (int i = 0; i < 300; ++i) {
    batch.Append("kunde" + std::to_string(i) + (i % 7 == 0 ? "@sperre.de" : "@firma.de"));
  }
  const std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, 300}, {5, 6}, {31, 97}, {299, 300}, {40, 40}};
  for (const auto& [first, end] : ranges) {
    SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(end));
    std::vector<unsigned char> blocked(end - first + 1, 7);
    list.Check(batch, first, end, blocked.data());
    for (std::size_t i = first; i < end; ++i) {
      ASSERT_EQ(blocked[i - first] != 0, list.Blocks(batch.At(i))) << batch.At(i);
    }
    EXPECT_EQ(blocked.back(), 7) << "a flag past the range was written";
  }
  // Domains alone: no filter words to fetch.
  BlockList domainsOnly;
  ASSERT_FALSE(ParseBlockList("@sperre.de\n", "liste", domainsOnly));
  std::vector<unsigned char> blocked(14);
  domainsOnly.Check(batch, 0, 14, blocked.data());
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(blocked[i] != 0, i % 7 == 0) << i;
}

// A piece of which nothing is blocked goes on whole; one with a blocked address in its middle
// is handed on without it, and the addresses before and after keep their names and members.
TEST(BlockListIntake, AddressesAroundABlockedOneKeepTheirNamesAndMembers) {
  auto list = std::make_shared<BlockList>();
  ASSERT_FALSE(ParseBlockList("weg@firma.de\n", "liste", *list));
  struct Host final : IntakeHost {
    bool Take(const IntakeEvent& event) override {
      if (const auto* found = std::get_if<FoundEvent>(&event)) {
        const AddressBatch& batch = found->addresses;
        for (std::size_t i = 0; i < batch.Size(); ++i) {
          rows.push_back(std::string(batch.At(i)) + "|" + std::string(batch.NameOf(i)) + "|" +
                         std::string(batch.MemberName(batch.MemberOf(i))));
        }
      }
      if (const auto* kept = std::get_if<BlockedEvent>(&event)) blocked += kept->addresses.Size();
      return true;
    }
    ReadFailureAnswer AskReadFailure(const ReadFailure&) override { return ReadFailureAnswer::Skip; }
    std::vector<std::string> rows;
    std::size_t blocked = 0;
  };
  const auto pieceOf = [](const std::vector<std::string>& addresses) {
    FileFindings piece;
    piece.hasAtSign = true;
    const AddressBatch::Member member = piece.addresses.AddMember("paket.zip › brief.eml");
    for (const std::string& address : addresses) {
      piece.addresses.Append(address, address.front() == 'a' ? member : AddressBatch::kFileItself,
                             address.front() == 'w' ? "Weg" : "Name " + address.substr(0, 1));
    }
    return piece;
  };
  for (const bool withBlocked : {false, true}) {
    SCOPED_TRACE(withBlocked);
    TurnSettings settings;
    settings.filters = [list] {
      FilterSettings filters;
      filters.blockList = list;
      return filters;
    };
    settings.fileStatus = false;
    settings.addressesAtOnce = 0;
    std::int32_t count = 0;
    ProgressCounters progress;
    FileTurn turn(settings, count, progress);
    Host host;
    FileFindings piece = withBlocked ? pieceOf({"anna@kunde.de", "weg@firma.de", "bernd@kunde.de"})
                                     : pieceOf({"anna@kunde.de", "bernd@kunde.de"});
    ASSERT_EQ(turn.Take(host, "post.eml", piece), FileTurn::Result::GoOn);
    EXPECT_EQ(host.rows, (std::vector<std::string>{"anna@kunde.de|Name a|paket.zip › brief.eml",
                                                   "bernd@kunde.de|Name b|"}));
    EXPECT_EQ(host.blocked, withBlocked ? 1U : 0U);
  }
}

// The command's list keeps blocked addresses out itself, asking the block list only about
// addresses new to it: every way in (a batch with sources, in sorted mode too, single
// addresses with capitals) leaves them out, each is counted once however often it comes, and
// a blocked address gets no name.
TEST(BlockListAtTheList, KeepsAddressesOutAndCountsEachOnce) {
  auto blocks = std::make_shared<BlockList>();
  ASSERT_FALSE(ParseBlockList("max@firma.de\n@sperre.de\n", "liste", *blocks));
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    AddressList list;
    list.BlockWith(blocks);
    if (sorted) list.SetSorting(true);
    AddressBatch batch;
    batch.Append("anna@kunde.de", AddressBatch::kFileItself, "Anna");
    batch.Append("max@firma.de", AddressBatch::kFileItself, "Max");
    batch.Append("wer@sperre.de");
    batch.Append("max@firma.de");
    EXPECT_EQ(list.AddAddresses(batch, "post.eml"), 1U);
    EXPECT_EQ(list.AddAddresses(batch, "noch.eml"), 0U);
    EXPECT_FALSE(list.AddAddress("Max@Firma.DE"));
    EXPECT_TRUE(list.AddAddress("Bernd@Kunde.de"));
    ASSERT_EQ(list.RowCount(), 2U);
    EXPECT_FALSE(list.Contains("max@firma.de"));
    EXPECT_FALSE(list.Contains("wer@sperre.de"));
    EXPECT_EQ(list.BlockedCount(), 2U);
    EXPECT_EQ(list.BlockedFinds(), 7U);  // three a batch, and the one added alone
    for (std::size_t i = 0; i < list.RowCount(); ++i) EXPECT_NE(list.RowName(i), "Max");
    list.Clear();
    EXPECT_EQ(list.BlockedCount(), 0U);
    EXPECT_FALSE(list.AddAddress("max@firma.de"));
  }
  // Without a block list, or with an empty one, nothing is kept out.
  AddressList open;
  open.BlockWith(std::make_shared<BlockList>());
  EXPECT_TRUE(open.AddAddress("max@firma.de"));
  open.BlockWith(nullptr);
  EXPECT_TRUE(open.AddAddress("wer@sperre.de"));
  EXPECT_EQ(open.BlockedCount(), 0U);
}

}  // namespace
}  // namespace quorvex
