// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Every notice of deep search becomes one German line that names where it happened and the
// limit or reason concerned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "deep/deep_search.h"
#include "extraction/deep_reading.h"

namespace quorvex {
namespace {

using deep::NoticeKind;

TEST(DeepNoticeText, EachKindNamesThePlaceAndWhatHappened) {
  deep::Limits limits;
  limits.decodedBytesPerFile = 1024;
  limits.depth = 3;
  limits.membersPerContainer = 12000;
  limits.compressionRatio = 50;
  limits.secondsPerFile = 7;
  limits.helperMemoryBytes = 500'000'000;
  struct Case {
    deep::Notice notice;
    std::string expected;
  };
  const Case cases[] = {
      {{NoticeKind::DecodedBytesLimit, {}, {}},
       "Tiefensuche: '/a/b.zip' enthält mehr entpackten Text als 1,0 kB; der Rest der Datei wird übergangen."},
      {{NoticeKind::DepthLimit, {"x.zip", "y.tar"}, {}},
       "Tiefensuche: '/a/b.zip \u203a x.zip \u203a y.tar' ist tiefer als 3 Ebenen verschachtelt und wird nicht "
       "geöffnet."},
      {{NoticeKind::MembersLimit, {}, {}},
       "Tiefensuche: '/a/b.zip' enthält mehr als 12.000 Einträge; die übrigen werden übergangen."},
      {{NoticeKind::Encrypted, {"geheim.docx"}, {}},
       "Tiefensuche: '/a/b.zip \u203a geheim.docx' ist verschlüsselt und wird übergangen."},
      {{NoticeKind::HeldBytesPart, {"gross.eml"}, {}},
       "Tiefensuche: '/a/b.zip \u203a gross.eml' ist größer als 268,4 MB; die ersten 268,4 MB wurden dekodiert, der "
       "Rest wird durchsucht, wie er steht."},
      {{NoticeKind::NestingLimit, {}, {}},
       "Tiefensuche: '/a/b.zip' hat mehr als 1.024 ineinander verschachtelte Teile; der Rest wird durchsucht, wie "
       "er steht."},
      {{NoticeKind::DecodersMissing, {}, {"/x/deep/quorvex-decode: No such file or directory"}},
       "Tiefensuche: '/a/b.zip' wird nicht entpackt, weil sich die Decoder nicht laden lassen "
       "(/x/deep/quorvex-decode: No such file or directory)."},
      {{NoticeKind::TimeLimit, {}, {}},
       "Tiefensuche: '/a/b.zip': Zeitlimit von 7 s überschritten; der Rest der Datei wird übergangen, was "
       "davor stand, wurde durchsucht."},
      {{NoticeKind::MemoryLimit, {}, {}},
       "Tiefensuche: '/a/b.zip': Speichergrenze überschritten (500,0 MB); der Rest der Datei wird "
       "übergangen, was davor stand, wurde durchsucht."},
      {{NoticeKind::DecoderCrashed, {}, {}},
       "Tiefensuche: '/a/b.zip': Decoder abgestürzt; der Rest der Datei wird übergangen, was davor stand, "
       "wurde durchsucht."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeepNoticeText("/a/b.zip", c.notice, limits), c.expected);
  }
}

// Path and member names are shown as --with-source shows them: a C1 control (U+009B starts a
// terminal command), other control bytes and bytes that are not UTF-8 as escapes; letters of
// any script as they are.
TEST(DeepNoticeText, NamesCarryNoControlSequenceAndNoInvalidUtf8) {
  const deep::Notice notice{NoticeKind::Encrypted, {"Grüße/\xc2\x9b""31mrot\xff.txt", "a\rb\x1b[2Jc"}, {}};
  EXPECT_EQ(DeepNoticeText("/tmp/\xc2\x85neu\\zeile.zip", notice, {}),
            "Tiefensuche: '/tmp/\\xc2\\x85neu\\\\zeile.zip \u203a Grüße/\\xc2\\x9b31mrot\\xff.txt \u203a "
            "a\\rb\\x1b[2Jc' ist verschlüsselt und wird übergangen.");
  const deep::Notice missing{NoticeKind::DecodersMissing, {}, {"kaputt\x9b\n"}};
  EXPECT_EQ(DeepNoticeText("/a.zip", missing, {}),
            "Tiefensuche: '/a.zip' wird nicht entpackt, weil sich die Decoder nicht laden lassen (kaputt\\x9b\\n).");
}

}  // namespace
}  // namespace quorvex
