// The box and paragraph properties of document nodes: styles given to the
// paragraphs of a range by border scope, the sides a style leaves alone,
// and every kind of property kept through the stored form (paragraphs,
// style sheets, sections, the document, pictures), declarations of no
// use dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/text/VDocBox.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VDocText.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VMemoryBuffer.h"

using namespace ovak;

namespace docbox_test {

std::string S(const VString& inText) { return inText.ToStdString(); }

VRefPtr<VDocText> ThreeParagraphs()
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("one\rtwo\rthree"));
    return doc;
}

// The border styles of a node as "left,top,right,bottom" (-1 not stated).
std::string Styles(const VDocNode& inNode)
{
    int64_t sides[4];
    (void)VDocBox::GetSideNumbers(inNode, kDOC_PROP_BORDER_STYLE, sides);
    return std::to_string(sides[0]) + "," + std::to_string(sides[1]) + "," + std::to_string(sides[2]) + "," +
           std::to_string(sides[3]);
}

VRefPtr<VDocClassStyle> SolidAround(uint32_t inOptions)
{
    VRefPtr<VDocClassStyle> style(new VDocClassStyle(), false);
    const int64_t solid[4] = {kDocBorder_Solid, kDocBorder_Solid, kDocBorder_Solid, kDocBorder_Solid};
    VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_STYLE, solid);
    style->SetOptions(inOptions);
    return style;
}

TEST(DocBox, BorderScopeChoosesTheSidesOfEachParagraph)
{
    struct Case {
        uint32_t fOptions;
        const char* fFirst;
        const char* fMiddle;
        const char* fLast;
    };
    const Case kCases[] = {
        {0, "4,4,4,4", "4,4,4,4", "4,4,4,4"},
        // Inside: between the paragraphs only.
        {VDocClassStyle::kOptions_Inside, "-1,-1,-1,4", "-1,4,-1,4", "-1,4,-1,-1"},
        // Outside: around them.
        {VDocClassStyle::kOptions_Outside, "4,4,4,-1", "4,-1,4,-1", "4,-1,4,4"},
    };
    for (const Case& c : kCases) {
        VRefPtr<VDocText> doc = ThreeParagraphs();
        const uint32_t stamp = doc->GetDocStamp();
        EXPECT_TRUE(doc->ApplyBoxStyle(1, 10, *SolidAround(c.fOptions)));
        EXPECT_NE(doc->GetDocStamp(), stamp);
        const auto paragraphs = doc->GetParagraphs();
        ASSERT_EQ(paragraphs.size(), 3u);
        EXPECT_EQ(Styles(*paragraphs[0].fParagraph), c.fFirst) << c.fOptions;
        EXPECT_EQ(Styles(*paragraphs[1].fParagraph), c.fMiddle) << c.fOptions;
        EXPECT_EQ(Styles(*paragraphs[2].fParagraph), c.fLast) << c.fOptions;
        // The same style again changes nothing.
        EXPECT_FALSE(doc->ApplyBoxStyle(1, 10, *SolidAround(c.fOptions)));
    }
}

TEST(DocBox, AStyleChangesOnlyTheSidesItStatesAndTheRangesParagraphs)
{
    VRefPtr<VDocText> doc = ThreeParagraphs();
    VDocClassStyle all;
    VDimensionCSS sides[4] = {{1, kCSSUNIT_CM}, {2, kCSSUNIT_PT}, {3, kCSSUNIT_PT}, {4, kCSSUNIT_PT}};
    VDocBox::SetSides(all, kDOC_PROP_MARGIN, sides);
    // The caret in the second paragraph addresses it alone.
    EXPECT_TRUE(doc->ApplyBoxStyle(5, 5, all));
    VDocClassStyle top;
    VDimensionCSS onlyTop[4] = {{}, {9, kCSSUNIT_MM}, {}, {}};
    VDocBox::SetSides(top, kDOC_PROP_MARGIN, onlyTop);
    // A range that ends where the third starts stays in the second.
    EXPECT_TRUE(doc->ApplyBoxStyle(4, 8, top));
    const auto paragraphs = doc->GetParagraphs();
    VDimensionCSS read[4];
    EXPECT_FALSE(VDocBox::GetSides(*paragraphs[0].fParagraph, kDOC_PROP_MARGIN, read));
    EXPECT_FALSE(VDocBox::GetSides(*paragraphs[2].fParagraph, kDOC_PROP_MARGIN, read));
    ASSERT_TRUE(VDocBox::GetSides(*paragraphs[1].fParagraph, kDOC_PROP_MARGIN, read));
    EXPECT_EQ(S(read[0].ToStringCSS(0)), "1cm");
    EXPECT_EQ(S(read[1].ToStringCSS(0)), "9mm");
    EXPECT_EQ(S(read[2].ToStringCSS(0)), "3pt");
    EXPECT_EQ(S(read[3].ToStringCSS(0)), "4pt");
    // Colours keep the sides the style leaves at the keep colour.
    VDocClassStyle red;
    const int64_t colors[4] = {kDocColor_Keep, 0xFFFF0000, kDocColor_Keep, kDocColor_Keep};
    VDocBox::SetSideNumbers(red, kDOC_PROP_BORDER_COLOR, colors);
    EXPECT_TRUE(doc->ApplyBoxStyle(0, 0, red));
    int64_t got[4];
    ASSERT_TRUE(VDocBox::GetSideNumbers(*paragraphs[0].fParagraph, kDOC_PROP_BORDER_COLOR, got));
    EXPECT_EQ(got[0], int64_t(kDocColor_Keep));
    EXPECT_EQ(got[1], int64_t(0xFFFF0000));
}

TEST(DocBox, CollapseJoinsTheParagraphsIntoOneBox)
{
    VRefPtr<VDocText> doc = ThreeParagraphs();
    ASSERT_TRUE(doc->ApplyBoxStyle(0, 13, *SolidAround(0)));
    VDocClassStyle collapse;
    const int64_t hiddenTop[4] = {kDocSideCode_Keep, kDocBorder_Hidden, kDocSideCode_Keep, kDocSideCode_Keep};
    VDocBox::SetSideNumbers(collapse, kDOC_PROP_BORDER_STYLE, hiddenTop);
    VDimensionCSS noVertical[4] = {{}, {0, kCSSUNIT_PT}, {}, {0, kCSSUNIT_PT}};
    VDocBox::SetSides(collapse, kDOC_PROP_MARGIN, noVertical);
    collapse.SetOptions(VDocClassStyle::kOptions_Collapse);
    EXPECT_TRUE(doc->ApplyBoxStyle(0, 13, collapse));
    const auto paragraphs = doc->GetParagraphs();
    EXPECT_EQ(Styles(*paragraphs[0].fParagraph), "4,4,4,4");
    EXPECT_EQ(Styles(*paragraphs[1].fParagraph), "4,1,4,4");
    EXPECT_EQ(Styles(*paragraphs[2].fParagraph), "4,1,4,4");
    VDimensionCSS margins[4];
    ASSERT_TRUE(VDocBox::GetSides(*paragraphs[0].fParagraph, kDOC_PROP_MARGIN, margins));
    EXPECT_EQ(margins[1].GetUnit(), kCSSUNIT_PT);
    EXPECT_EQ(margins[0].GetUnit(), kCSSUNIT_NONE);
}

TEST(DocBox, EveryKindOfPropertyIsKeptByTheStoredForm)
{
    VRefPtr<VDocText> doc = ThreeParagraphs();
    VRefPtr<VDocParagraph> para(doc->GetParagraphs().at(1).fParagraph);
    VDimensionCSS sides[4] = {{1.5, kCSSUNIT_CM}, {}, {2, kCSSUNIT_PT}, {10, kCSSUNIT_PX}};
    VDocBox::SetSides(*para, kDOC_PROP_MARGIN, sides);
    VDocBox::SetSides(*para, kDOC_PROP_PADDING, sides);
    VDocBox::SetSides(*para, kDOC_PROP_BORDER_WIDTH, sides);
    VDocBox::SetSides(*para, kDOC_PROP_BORDER_RADIUS, sides);
    const int64_t styles[4] = {kDocBorder_Dotted, kDocSideCode_Keep, kDocBorder_Double, kDocBorder_Outset};
    VDocBox::SetSideNumbers(*para, kDOC_PROP_BORDER_STYLE, styles);
    const int64_t colors[4] = {0xFF00FF00, 0x80123456, kDocColor_Keep, 0};
    VDocBox::SetSideNumbers(*para, kDOC_PROP_BORDER_COLOR, colors);
    VDocBox::SetNumber(*para, kDOC_PROP_BOX_BACKGROUND_COLOR, double(0xFFEEDDCC));
    VDocBox::SetText(*para, kDOC_PROP_BACKGROUND_IMAGE, VString("data:image/png;base64,\"a\\b;c\""));
    VDocBox::SetNumber(*para, kDOC_PROP_BACKGROUND_POSITION, 2, 1);
    VDocBox::SetNumber(*para, kDOC_PROP_BACKGROUND_REPEAT, 3);
    VDocBox::SetLength(*para, kDOC_PROP_BACKGROUND_SIZE, VDimensionCSS(50, kCSSUNIT_PERCENT), 1);
    VDocBox::SetLength(*para, kDOC_PROP_LINE_HEIGHT, VDimensionCSS(150, kCSSUNIT_PERCENT));
    VDocBox::SetLength(*para, kDOC_PROP_TEXT_INDENT, VDimensionCSS(-0.5, kCSSUNIT_IN));
    VDocBox::SetNumber(*para, kDOC_PROP_DIRECTION, 1);
    VDocBox::SetNumber(*para, kDOC_PROP_LIST_STYLE_TYPE, 11);
    VDocBox::SetNumber(*para, kDOC_PROP_LIST_START, 7);
    VDocBox::SetText(*para, kDOC_PROP_LIST_STYLE_IMAGE, VString("file:///tmp/b\xc3\xa9.png"));
    VDocBox::SetNumber(*para, kDOC_PROP_PAGE_BREAK_INSIDE, 0);
    VDocBox::SetNumber(*para, kDOC_PROP_WIDOWS_ORPHANS, 1);
    // A style sheet, a section's page margins, the document's background.
    VRefPtr<VDocClassStyle> sheet(new VDocClassStyle(), false);
    sheet->SetClass(VString("Boxed"));
    VDocBox::SetSides(*sheet, kDOC_PROP_PADDING, sides);
    ASSERT_TRUE(doc->GetClassStyles().AddOrReplaceClassStyle(sheet.Get()));
    VRefPtr<VDocClassStyle> section(doc->RetainSection(1, kPageSection_All, true), false);
    VDocBox::SetSides(*section, kDOC_PROP_PAGE_MARGIN, sides);
    VDocBox::SetNumber(*doc, kDOC_PROP_BOX_BACKGROUND_COLOR, double(0xFF102030));
    VRefPtr<VDocImage> image(doc->AddFloatingPicture(VString("#1"), true), false);
    VDocBox::SetNumber(*image, kDOC_PROP_BOX_VERTICAL_ALIGN, 7);

    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)),
                           false);
    ASSERT_TRUE(back);
    EXPECT_EQ(S(VDocBox::ToCSS(*back->GetParagraphs().at(1).fParagraph)), S(VDocBox::ToCSS(*para)));
    EXPECT_FALSE(VDocBox::HasBoxProperties(*back->GetParagraphs().at(0).fParagraph));
    EXPECT_EQ(S(VDocBox::GetText(*back->GetParagraphs().at(1).fParagraph, kDOC_PROP_BACKGROUND_IMAGE)),
              "data:image/png;base64,\"a\\b;c\"");
    VRefPtr<VDocClassStyle> sheetBack(
        back->GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("Boxed")), false);
    ASSERT_TRUE(sheetBack);
    EXPECT_EQ(S(VDocBox::ToCSS(*sheetBack)), S(VDocBox::ToCSS(*sheet)));
    VRefPtr<VDocClassStyle> sectionBack(back->RetainSection(1, kPageSection_All, false), false);
    ASSERT_TRUE(sectionBack);
    EXPECT_EQ(S(VDocBox::ToCSS(*sectionBack)), S(VDocBox::ToCSS(*section)));
    EXPECT_EQ(S(VDocBox::ToCSS(*back)), S(VDocBox::ToCSS(*doc)));
    ASSERT_EQ(back->GetFloatingImages().size(), 1u);
    double align = 0;
    EXPECT_TRUE(VDocBox::GetNumber(*back->GetFloatingImages().front(), kDOC_PROP_BOX_VERTICAL_ALIGN, align));
    EXPECT_EQ(align, 7);
}

TEST(DocBox, DeclarationsOfNoUseAreDropped)
{
    VDocClassStyle node;
    VDocBox::FromCSS(node, VString("margin-left:12;margin-top:2pt;margin-middle:3pt;border-style-top:x;"
                                   "border-style-left:2.5;list-style-image:unquoted;line-height:;color:red;"
                                   "background-position-3:1;padding-right:4pt;direction:1e400;text-indent:-3mm"));
    EXPECT_EQ(S(VDocBox::ToCSS(node)), "margin-top:2pt;padding-right:4pt;text-indent:-3mm");
    // A text that is no declaration list leaves the node as it is.
    VDocBox::FromCSS(node, VString(";;:;\"unclosed"));
    EXPECT_EQ(S(VDocBox::ToCSS(node)), "margin-top:2pt;padding-right:4pt;text-indent:-3mm");
}

// The exported forms show a paragraph's box: CSS on the HTML page's
// paragraph, paragraph properties in the DOCX package, in their order.
TEST(DocBox, ExportedPagesShowTheParagraphsBox)
{
    VRefPtr<VDocText> doc = ThreeParagraphs();
    VRefPtr<VDocClassStyle> style(new VDocClassStyle(), false);
    const VDimensionCSS margin[4] = {{10, kCSSUNIT_PT}, {6, kCSSUNIT_PT}, {}, {}};
    VDocBox::SetSides(*style, kDOC_PROP_MARGIN, margin);
    const int64_t solid[4] = {kDocSideCode_Keep, kDocBorder_Solid, kDocSideCode_Keep, kDocSideCode_Keep};
    VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_STYLE, solid);
    const int64_t red[4] = {kDocColor_Keep, 0xFFFF0000, kDocColor_Keep, kDocColor_Keep};
    VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_COLOR, red);
    VDocBox::SetLength(*style, kDOC_PROP_LINE_HEIGHT, VDimensionCSS(150, kCSSUNIT_PERCENT));
    VDocBox::SetLength(*style, kDOC_PROP_TEXT_INDENT, VDimensionCSS(-1, kCSSUNIT_PT));
    VDocBox::SetNumber(*style, kDOC_PROP_BOX_BACKGROUND_COLOR, double(0xFF00FF00));
    VDocBox::SetNumber(*style, kDOC_PROP_DIRECTION, 1);
    ASSERT_TRUE(doc->ApplyBoxStyle(5, 5, *style));
    const std::string html = VDocExport::ToHTML(*doc, nullptr, VString("Boxes"));
    EXPECT_NE(html.find("margin-left:10pt;margin-top:6pt;border-top:1pt solid #FF0000;"), std::string::npos) << html;
    EXPECT_NE(html.find("background-color:#00FF00;text-indent:-1pt;line-height:150%;direction:rtl;"), std::string::npos)
        << html;
    EXPECT_EQ(html.find("<p>one"), html.find("<p>")) << html;   // the first paragraph has none
    std::string bytes;
    ASSERT_EQ(VDocExport::ToDOCX(*doc, nullptr, nullptr, VString("Boxes"), bytes), VE_OK);
    VRefPtr<VZipArchive> archive(VZipArchive::OpenFromBytes(bytes.data(), bytes.size(), VString()), false);
    ASSERT_TRUE(archive);
    const VZipEntryInfo* entry = archive->FindEntry(VString("word/document.xml"), false);
    ASSERT_NE(entry, nullptr);
    VMemoryBuffer<> content;
    ASSERT_EQ(archive->ReadEntry(*entry, content), VE_OK);
    const std::string xml(static_cast<const char*>(content.GetDataPtr()), size_t(content.GetDataSize()));
    EXPECT_NE(xml.find("<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"FF0000\"/>"
                       "</w:pBdr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/><w:bidi/>"
                       "<w:spacing w:before=\"120\" w:after=\"0\" w:line=\"360\" w:lineRule=\"auto\"/>"
                       "<w:ind w:left=\"200\" w:right=\"0\" w:hanging=\"20\"/></w:pPr>"),
              std::string::npos)
        << xml;
}

// A style sheet keeps the characters' style extension: through the stored
// form, and given to characters as their plain style.
TEST(DocBox, StyleSheetsKeepTheCharacterStyleExtension)
{
    VRefPtr<VDocText> doc = ThreeParagraphs();
    VRefPtr<VDocClassStyle> sheet(new VDocClassStyle(), false);
    sheet->SetClass(VString("Note"));
    sheet->SetTargetType(kDOC_NODE_TYPE_UNKNOWN);
    sheet->SetElementName(VString(VDocClassStyle::kElementSpan));
    VTextStyle style;
    style.fSet = VTextStyle::kBold | VTextStyle::kVerticalPosition | VTextStyle::kUnderlineStyle;
    style.fBold = true;
    style.fVerticalPosition = VTextStyle::kPositionSuperscript;
    style.fUnderlineStyle = VTextStyle::kDecorationDashed;
    sheet->SetTextStyle(style);
    EXPECT_EQ(sheet->GetTextStyle(), style);
    ASSERT_TRUE(doc->GetClassStyles().AddOrReplaceClassStyle(sheet.Get()));
    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)),
                           false);
    ASSERT_TRUE(back);
    VRefPtr<VDocClassStyle> read(back->RetainStyleSheet(VString("Note"), kDOC_NODE_TYPE_UNKNOWN), false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetTextStyle(), style);
    ASSERT_TRUE(back->ApplyClassStyle(VString("Note"), 0, 3, kDOC_NODE_TYPE_UNKNOWN));
    VRefPtr<VTreeTextStyle> styles(back->RetainStyles(0, 3), false);
    EXPECT_EQ(styles->fUniform.fVerticalPosition, VTextStyle::kPositionSuperscript);
    EXPECT_TRUE(styles->fUniform.fBold);
    // Set again without the extension, the sheet loses it.
    style.fSet = VTextStyle::kBold;
    sheet->SetTextStyle(style);
    EXPECT_FALSE(sheet->GetTextStyle().Has(VTextStyle::kVerticalPosition));
}

}   // namespace docbox_test
