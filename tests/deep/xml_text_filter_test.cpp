// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/xml_text_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deep_test_support.h"
#include "extraction/filter_settings.h"
#include "extraction/scanner.h"
#include "reference_scanner.h"

namespace quorvex::deep {
namespace {

using quorvex::testing::EscapeBytes;

struct Filtered {
  std::string text;
  std::vector<std::string> attributes;
};

class Collect : public XmlTextFilter::Output {
 public:
  bool Text(std::string_view text) override {
    EXPECT_FALSE(text.empty());
    filtered.text.append(text);
    return true;
  }
  bool Attribute(std::string_view value) override {
    filtered.attributes.emplace_back(value);
    return true;
  }
  Filtered filtered;
};

Filtered Filter(std::string_view xml, const std::vector<std::size_t>& cuts = {}) {
  Collect collect;
  XmlTextFilter filter(collect);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    filter.Feed(xml.substr(from, cut - from));
    from = cut;
  }
  filter.Feed(xml.substr(from));
  filter.Finish();
  return collect.filtered;
}

struct Case {
  std::string what;
  std::string xml;
  std::string text;
  std::vector<std::string> attributes;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"runs of one paragraph join",
       "<w:p><w:r><w:t>max</w:t></w:r><w:r><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr>"
       "<w:t>.mustermann@firma.de</w:t></w:r></w:p>",
       "\nmax.mustermann@firma.de\n", {}},
      {"paragraphs stay apart",
       "<w:p><w:r><w:t>a@b.de</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>next</w:t></w:r></w:p>",
       "\na@b.de\nnext\n", {}},
      {"spelling marks and bookmarks inside a word join",
       "<w:p><w:r><w:t>in</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"0\"/>"
       "<w:r><w:t>fo@firma.de</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>",
       "\ninfo@firma.de\n", {}},
      {"line breaks and tabs separate", "<w:p><w:r><w:t>a@b.de</w:t><w:br/><w:t>x</w:t><w:tab/><w:t>y</w:t></w:r></w:p>",
       "\na@b.de\nx\ny\n", {}},
      {"cells separate", "<row><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>", "\n1\n2\n", {}},
      {"rich shared strings join",
       "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>kon</t></r><r><t>takt@firma.de</t></r></si><si><t>x</t></si>",
       "\nkontakt@firma.de\nx\n", {}},
      {"slide text runs join", "<a:p><a:r><a:rPr lang=\"de-DE\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                                "</a:rPr><a:t>vertrieb</a:t></a:r><a:r><a:t>@firma.de</a:t></a:r><a:endParaRPr/></a:p>",
       "\nvertrieb@firma.de\n", {}},
      {"OpenDocument spans join, spaces separate",
       "<text:p>max<text:span text:style-name=\"T1\">.muster@firma.de</text:span><text:s/>und</text:p>",
       "\nmax.muster@firma.de\nund\n", {}},
      {"character references", "<t>a&#64;b.de &lt;x&gt; &amp;amp; &#x40; &#228; &#x1F600; &bogus; & lone</t>",
       "a@b.de <x> &amp; @ \xc3\xa4 \xf0\x9f\x98\x80 &bogus; & lone", {}},
      {"attribute values with an address go apart",
       "<Relationship Id=\"rId1\" Target=\"mailto:info@firma.de\" TargetMode=\"External\"/>"
       "<w:hyperlink r:id=\"x\" w:tooltip='a&#64;b.de'><w:r><w:t>Link</w:t></w:r></w:hyperlink>",
       "\nLink", {"mailto:info@firma.de", "a@b.de"}},
      {"attributes never split a run-joined text",
       "<w:r w:rsidR=\"00A1\"><w:t>max</w:t></w:r><w:r w:rsidRPr=\"00B2\"><w:t xml:space=\"preserve\">@firma.de</w:t></w:r>",
       "max@firma.de", {}},
      {"CDATA is text", "<t><![CDATA[a@b.de ]] ]]]>x</t>", "a@b.de ]] ]x", {}},
      {"comments, instructions and declarations are not",
       "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"v\">]><!-- a -- b@c.de --><v>y</v>", "\ny\n", {}},
      {"broken markup stays text", "a < b and c<>d", "a < b and c<>d", {}},
      {"unquoted attribute", "<v a=a@b.de>x</v>", "\nx\n", {"a@b.de"}},
  };
  return cases;
}

TEST(XmlTextFilter, TakesTheMarkupOutAsOfficeDocumentsNeed) {
  for (const Case& c : Cases()) {
    const Filtered filtered = Filter(c.xml);
    EXPECT_EQ(filtered.text, c.text) << c.what;
    EXPECT_EQ(filtered.attributes, c.attributes) << c.what;
  }
}

TEST(XmlTextFilter, WindowsCutAnywhereGiveTheSameText) {
  for (const Case& c : Cases()) {
    for (std::size_t cut = 0; cut <= c.xml.size(); ++cut) {
      const Filtered filtered = Filter(c.xml, {cut});
      ASSERT_EQ(filtered.text, c.text) << c.what << " cut at " << cut;
      ASSERT_EQ(filtered.attributes, c.attributes) << c.what << " cut at " << cut;
    }
  }
}

// The fault this guards against: an address that ends a paragraph joined with the next
// paragraph's first word, which the scanner would then take for a longer domain.
TEST(XmlTextFilter, AnAddressEndingAParagraphIsNotJoinedWithTheNext) {
  const Filtered filtered = Filter("<w:p><w:r><w:t>a@firma.de</w:t></w:r></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>");
  EXPECT_EQ(filtered.text.find("a@firma.denext"), std::string::npos) << EscapeBytes(filtered.text);
}

TEST(XmlTextFilter, AnEndlessAttributeIsCut) {
  Collect collect;
  XmlTextFilter filter(collect);
  filter.Feed("<t a=\"@");
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i < 8; ++i) filter.Feed(chunk);
  filter.Feed("\">t</t>");
  filter.Finish();
  ASSERT_EQ(collect.filtered.attributes.size(), 1u);
  EXPECT_EQ(collect.filtered.attributes[0].size(), XmlTextFilter::kMaxAttributeBytes);
  EXPECT_EQ(collect.filtered.text, "t");
}

}  // namespace
}  // namespace quorvex::deep
