// The styled document's layout over the text engine with the bundled
// fonts: pages cut between lines and at section starts, headers and
// footers chosen by page kind with their page numbers, positions found on
// their pages, the layout kept until the document changes, drawing seen by
// the recording context, and printing read back from the PDF with pdfinfo
// and pdftotext.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/core/VBase64Coder.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

using namespace ovak;

namespace doclayout_test {

namespace fs = std::filesystem;

std::string S(const VString& inText) { return inText.ToStdString(); }

// A document of inCount numbered paragraphs ("Paragraph 1" ...).
VRefPtr<VDocText> MakeParagraphs(int inCount)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    VString text;
    for (int i = 1; i <= inCount; ++i) {
        if (i > 1)
            text += "\r";
        text += "Paragraph ";
        text.AppendLong(i);
        text += " has a few words that fill part of its line.";
    }
    doc->ReplaceText(0, 0, text);
    return doc;
}

// The start of paragraph inIndex (0-based).
int32_t ParagraphStart(const VDocText& inDoc, size_t inIndex) { return inDoc.GetParagraphs().at(inIndex).fStart; }

void AddPageFooter(VDocText& ioDoc)
{
    VRefPtr<VDocContainer> footer(ioDoc.RetainFooter(1, kPageSection_All, true), false);
    footer->ReplaceText(0, 0, VString("Page  of "));
    footer->ReplaceByRef(5, 5, kSpanTextRef_Expression, VString("PageNumber"), VString("#"));
    footer->ReplaceByRef(10, 10, kSpanTextRef_Expression, VString("PageCount"), VString("#"));
}

std::string RunCommand(const std::string& inCommand)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(inCommand.c_str(), "r"), ::pclose);
    if (!pipe)
        return out;
    std::array<char, 512> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get()))
        out.append(buf.data(), n);
    return out;
}

TEST(DocLayout, PagesBreakBetweenLinesAndAtSectionStarts)
{
    VRefPtr<VDocText> doc = MakeParagraphs(120);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const int32_t pages = layout->GetPageCount();
    ASSERT_GT(pages, 1);
    EXPECT_DOUBLE_EQ(layout->GetPagedHeight(), pages * layout->GetPageHeight());
    EXPECT_EQ(layout->GetPageIndexAt(0), 1);
    EXPECT_EQ(layout->GetPageIndexAt(doc->GetLength() - 1), pages);
    // Pages follow the text: a later position is never on an earlier page,
    // and each page holds something.
    int32_t previous = 1;
    std::vector<bool> seen(size_t(pages) + 1, false);
    for (size_t i = 0; i < doc->GetParagraphs().size(); ++i) {
        const int32_t page = layout->GetPageIndexAt(ParagraphStart(*doc, i));
        EXPECT_GE(page, previous) << i;
        previous = page;
        seen[size_t(page)] = true;
    }
    for (int32_t p = 1; p <= pages; ++p)
        EXPECT_TRUE(seen[size_t(p)]) << p;

    // Without pages the flow is one page as high as the text.
    layout->SetLayoutPageMode(kLayoutPageMode_Draft);
    EXPECT_EQ(layout->GetPageCount(), 1);
    const double flow = layout->GetPagedHeight();
    EXPECT_GT(flow, layout->GetPageHeight());
    EXPECT_LT(flow, pages * layout->GetPageHeight());
    layout->SetLayoutPageMode(kLayoutPageMode_Page);

    // A section that starts on paragraph 3 starts page 2.
    ASSERT_TRUE(doc->StartSectionAt(ParagraphStart(*doc, 2)));
    EXPECT_EQ(layout->GetPageIndexAt(ParagraphStart(*doc, 1)), 1);
    EXPECT_EQ(layout->GetPageIndexAt(ParagraphStart(*doc, 2)), 2);
    ePageSection kind = kPageSection_All;
    EXPECT_EQ(layout->GetPageSection(1, kind), 1);
    EXPECT_EQ(layout->GetPageSection(2, kind), 2);
    EXPECT_EQ(layout->GetPageCount(), pages + 1);
    int32_t first = 0, last = 0;
    layout->GetPageRangeFromCharRange(ParagraphStart(*doc, 1), ParagraphStart(*doc, 3), first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
}

TEST(DocLayout, HeadersAndFootersFollowThePageKindAndShowTheirNumbers)
{
    VRefPtr<VDocText> doc = MakeParagraphs(150);
    AddPageFooter(*doc);
    VRefPtr<VDocContainer> firstHeader(doc->RetainHeader(1, kPageSection_First, true), false);
    firstHeader->ReplaceText(0, 0, VString("Title page"));
    VRefPtr<VDocContainer> left(doc->RetainHeader(1, kPageSection_Left, true), false);
    left->ReplaceText(0, 0, VString("Even"));
    VRefPtr<VDocContainer> right(doc->RetainHeader(1, kPageSection_Right, true), false);
    right->ReplaceText(0, 0, VString("Odd"));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const int32_t pages = layout->GetPageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(S(layout->GetHeaderText(1)), "Title page");
    EXPECT_EQ(S(layout->GetHeaderText(2)), "Even");
    EXPECT_EQ(S(layout->GetHeaderText(3)), "Odd");
    for (int32_t p : {1, 2, pages}) {
        const std::string expected = "Page " + std::to_string(p) + " of " + std::to_string(pages);
        EXPECT_EQ(S(layout->GetFooterText(p)), expected);
    }
    // The footers' expressions stay expressions in the document.
    VRefPtr<VDocContainer> footer(doc->RetainFooter(1, kPageSection_All, false), false);
    EXPECT_TRUE(footer->HasPagingExpressions(0, -1));
    // The header and footer take room from the body: fewer pages without.
    VRefPtr<VDocText> plain = MakeParagraphs(150);
    VRefPtr<VDocTextLayout> plainLayout(new VDocTextLayout(plain.Get()), false);
    EXPECT_LE(plainLayout->GetPageCount(), pages);
}

// A selection is drawn line by line: its first line from its start, the
// lines between whole, its last up to its end; a caret is one rectangle of
// no width; one line's range lies between its two carets.
TEST(DocLayout, ARangeGivesOneRectanglePerLineItMeets)
{
    VRefPtr<VDocText> doc = MakeParagraphs(2);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    layout->SetPageSize(200, 400);   // narrow: each paragraph wraps
    const int32_t second = ParagraphStart(*doc, 1);
    const VRect start = layout->GetRangeRectOnPage(3, 3, 1),
                end = layout->GetRangeRectOnPage(second + 5, second + 5, 1);
    const std::vector<VRect> caret = layout->GetRangeLineRectsOnPage(3, 3, 1);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0].width, 0);
    EXPECT_NEAR(caret[0].x, start.x, 0.01);
    const std::vector<VRect> word = layout->GetRangeLineRectsOnPage(3, 8, 1);
    ASSERT_EQ(word.size(), 1u);
    EXPECT_NEAR(word[0].x, start.x, 0.01);
    EXPECT_NEAR(word[0].GetRight(), layout->GetRangeRectOnPage(8, 8, 1).x, 0.01);

    const std::vector<VRect> lines = layout->GetRangeLineRectsOnPage(3, second + 5, 1);
    ASSERT_GE(lines.size(), 3u);   // the first paragraph wraps at least once
    EXPECT_NEAR(lines.front().x, start.x, 0.01);
    EXPECT_NEAR(lines.front().y, start.y, 0.01);
    EXPECT_NEAR(lines.back().y, end.y, 0.01);
    EXPECT_NEAR(lines.back().GetRight(), end.x, 0.01);
    const VRect united = layout->GetRangeRectOnPage(3, second + 5, 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GT(lines[i].width, 0) << i;
        // Each line below the one before, inside the united rectangle.
        if (i > 0)
            EXPECT_GE(lines[i].y, lines[i - 1].y + lines[i - 1].height - 0.01) << i;
        EXPECT_GE(lines[i].x, united.x - 0.01) << i;
        EXPECT_LE(lines[i].GetRight(), united.GetRight() + 0.01) << i;
    }
    // A line between starts at the text's left.
    EXPECT_NEAR(lines[1].x, layout->GetRangeRectOnPage(0, 0, 1).x, 0.01);
}

TEST(DocLayout, LaidOutOnceUntilTheDocumentChanges)
{
    VRefPtr<VDocText> doc = MakeParagraphs(10);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    (void)layout->GetPageCount();
    (void)layout->GetPagedHeight();
    (void)layout->GetPageIndexAt(5);
    EXPECT_EQ(layout->GetLayoutCount(), 1u);
    const int32_t before = layout->GetPageCount();
    doc->ReplaceText(0, 0, VString("More\r"));
    (void)layout->GetPageCount();
    EXPECT_EQ(layout->GetLayoutCount(), 2u);
    EXPECT_GE(layout->GetPageCount(), before);
    layout->SetPageSize(300, 200);
    EXPECT_GT(layout->GetPageCount(), before);
    EXPECT_EQ(layout->GetLayoutCount(), 3u);
}

TEST(DocLayout, DrawingAPageShowsItsBackgroundBodyAndFooter)
{
    VRefPtr<VDocText> doc = MakeParagraphs(3);
    AddPageFooter(*doc);
    VTextStyle bold;
    bold.fSet = VTextStyle::kBold | VTextStyle::kColor;
    bold.fBold = true;
    bold.fColor = 0xFFCC0000;
    doc->ApplyStyle(0, 9, bold);
    VRefPtr<VDocTable> table(doc->InsertTable(ParagraphStart(*doc, 2), 1, 2), false);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    layout->SetBackgroundColor(VColor(255, 255, 204));
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    const std::string log = gc.GetLog();
    EXPECT_NE(log.find("#FFFFCC"), std::string::npos) << log;   // the background
    EXPECT_NE(log.find("Paragraph 1 has"), std::string::npos) << log;
    EXPECT_NE(log.find("runs=2"), std::string::npos) << log;   // the bold start and the rest
    EXPECT_NE(log.find("\"Page 1 of 1\""), std::string::npos) << log;
    // The table's two cells are framed side by side.
    size_t frames = 0;
    for (size_t at = log.find("frame"); at != std::string::npos; at = log.find("frame", at + 1))
        ++frames;
    EXPECT_GE(frames, 2u) << log;
    // Pages that are not there draw nothing.
    gc.ClearLog();
    layout->DrawPage(gc, 2, {0, 0});
    EXPECT_EQ(gc.GetLog(), "");
}

// Each part a page shows can be left out: hidden headers and footers take
// no room from the body, hidden backgrounds leave the paper white, and
// expressions not computed show the values they hold.
TEST(DocLayout, HiddenPartsLeaveThePage)
{
    VRefPtr<VDocText> doc = MakeParagraphs(3);
    AddPageFooter(*doc);
    VRefPtr<VDocContainer> header(doc->RetainHeader(1, kPageSection_All, true), false);
    header->ReplaceText(0, 0, VString("Heading line"));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    layout->SetBackgroundColor(VColor(255, 255, 204));
    const auto draw = [&layout] {
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        return gc.GetLog();
    };
    const std::string all = draw();
    EXPECT_NE(all.find("#FFFFCC"), std::string::npos) << all;
    EXPECT_NE(all.find("Heading line"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Page 1 of 1\""), std::string::npos) << all;
    const double bodyTop = layout->GetRangeRectOnPage(0, 1, 1).y;

    layout->SetShowBackgrounds(false);
    const std::string plain = draw();
    EXPECT_EQ(plain.find("#FFFFCC"), std::string::npos) << plain;
    EXPECT_NE(plain.find("Heading line"), std::string::npos) << plain;

    layout->SetShowHeaders(false);
    const std::string noHeader = draw();
    EXPECT_EQ(noHeader.find("Heading line"), std::string::npos) << noHeader;
    EXPECT_NE(noHeader.find("\"Page 1 of 1\""), std::string::npos) << noHeader;
    EXPECT_LT(layout->GetRangeRectOnPage(0, 1, 1).y, bodyTop);

    layout->SetComputeExpressions(false);
    const std::string held = draw();
    EXPECT_NE(held.find("\"Page # of #\""), std::string::npos) << held;
    layout->SetShowFooters(false);
    EXPECT_EQ(draw().find("Page"), std::string::npos);
    EXPECT_TRUE(layout->GetFooterText(1).IsEmpty());
}

TEST(DocLayout, PrintingGivesOnePDFPageAPageWithItsText)
{
    ASSERT_TRUE(fs::exists("/usr/bin/pdfinfo") && fs::exists("/usr/bin/pdftotext"))
        << "poppler-utils missing (scripts/install-deps.sh installs it)";
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("On the first page.\rOn the second page."));
    ASSERT_TRUE(doc->StartSectionAt(ParagraphStart(*doc, 1)));
    AddPageFooter(*doc);
    VRefPtr<VDocContainer> second(doc->RetainFooter(2, kPageSection_All, true), false);
    second->ReplaceText(0, 0, VString("Second section"));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    ASSERT_EQ(layout->GetPageCount(), 2);

    const fs::path dir = fs::path(testing::TempDir()) / ("doc-print-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path pdf = dir / "doc.pdf";
    VPrintSettings settings;
    settings.SetOutputPath(pdf);
    VPrintJob job(settings);
    ASSERT_TRUE(layout->Print(job)) << job.GetLastError();
    ASSERT_TRUE(job.EndDocument()) << job.GetLastError();

    const std::string info = RunCommand("pdfinfo '" + pdf.string() + "'");
    const size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pagesAt + 6)), 2) << info;
    const std::string first = RunCommand("pdftotext -f 1 -l 1 '" + pdf.string() + "' -");
    const std::string last = RunCommand("pdftotext -f 2 -l 2 '" + pdf.string() + "' -");
    EXPECT_NE(first.find("On the first page."), std::string::npos) << first;
    EXPECT_EQ(first.find("second page"), std::string::npos) << first;
    EXPECT_NE(first.find("Page 1 of 2"), std::string::npos) << first;
    EXPECT_NE(last.find("On the second page."), std::string::npos) << last;
    EXPECT_NE(last.find("Second section"), std::string::npos) << last;
    fs::remove_all(dir);
}

}   // namespace doclayout_test

namespace doclayout_test {

// A paragraph's box and line settings, given to paragraph inIndex.
void GiveBox(VDocText& ioDoc, size_t inIndex, const std::function<void(VDocNode&)>& inSet)
{
    VDocClassStyle style;
    inSet(style);
    const int32_t start = ParagraphStart(ioDoc, inIndex);
    ASSERT_TRUE(ioDoc.ApplyBoxStyle(start, start, style));
}

// Margins 10 and 6, solid red borders of 2 (the right one dashed), paddings
// of 3, a green background.
void BoxedStyle(VDocNode& ioStyle)
{
    VDimensionCSS margin[4] = {{10, kCSSUNIT_PT}, {6, kCSSUNIT_PT}, {10, kCSSUNIT_PT}, {6, kCSSUNIT_PT}};
    VDimensionCSS width[4] = {{2, kCSSUNIT_PT}, {2, kCSSUNIT_PT}, {2, kCSSUNIT_PT}, {2, kCSSUNIT_PT}};
    VDimensionCSS padding[4] = {{3, kCSSUNIT_PT}, {3, kCSSUNIT_PT}, {3, kCSSUNIT_PT}, {3, kCSSUNIT_PT}};
    const int64_t solid[4] = {kDocBorder_Solid, kDocBorder_Solid, kDocBorder_Dashed, kDocBorder_Solid};
    const int64_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
    VDocBox::SetSides(ioStyle, kDOC_PROP_MARGIN, margin);
    VDocBox::SetSides(ioStyle, kDOC_PROP_BORDER_WIDTH, width);
    VDocBox::SetSides(ioStyle, kDOC_PROP_PADDING, padding);
    VDocBox::SetSideNumbers(ioStyle, kDOC_PROP_BORDER_STYLE, solid);
    VDocBox::SetSideNumbers(ioStyle, kDOC_PROP_BORDER_COLOR, red);
    VDocBox::SetNumber(ioStyle, kDOC_PROP_BOX_BACKGROUND_COLOR, double(0xFF00FF00));
}

size_t CountOf(const std::string& inLog, const std::string& inWhat)
{
    size_t count = 0;
    for (size_t at = inLog.find(inWhat); at != std::string::npos; at = inLog.find(inWhat, at + 1))
        ++count;
    return count;
}

TEST(DocLayout, AParagraphsBoxTakesItsRoomAndIsDrawnAroundItsText)
{
    VRefPtr<VDocText> plain = MakeParagraphs(3);
    VRefPtr<VDocText> doc = MakeParagraphs(3);
    GiveBox(*doc, 1, BoxedStyle);
    VRefPtr<VDocTextLayout> before(new VDocTextLayout(plain.Get()), false);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const VRect content = layout->GetContentRect();
    const int32_t second = ParagraphStart(*doc, 1), third = ParagraphStart(*doc, 2);
    // The text starts inside the margin, border and padding.
    const VRect caret = layout->GetRangeRectOnPage(second, second, 1);
    EXPECT_NEAR(caret.x, content.x + 15, 0.01);
    const VRect plainCaret = before->GetRangeRectOnPage(second, second, 1);
    EXPECT_NEAR(caret.y - plainCaret.y, 11, 0.01);
    // The paragraph after it is lower by the box's top and bottom.
    EXPECT_NEAR(layout->GetRangeRectOnPage(third, third, 1).y - before->GetRangeRectOnPage(third, third, 1).y, 22,
                0.01);
    // A click on the text finds it where it is drawn.
    EXPECT_EQ(layout->GetFlowPositionAt({caret.x - content.x + 1, caret.y - content.y + 2}), second);
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    const std::string log = gc.GetLog();
    // The background inside the margins, four borders (one dashed), the
    // text moved in.
    EXPECT_NE(log.find("fill-rect 66.69,"), std::string::npos) << log;
    EXPECT_NE(log.find("color=#00FF00FF"), std::string::npos) << log;
    EXPECT_EQ(CountOf(log, "\nline "), 4u) << log;
    EXPECT_EQ(CountOf(log, "dash=6,4@0"), 1u) << log;
    EXPECT_NE(log.find("text-layout 71.69,"), std::string::npos) << log;
    // The other paragraphs draw no box.
    EXPECT_EQ(CountOf(log, "fill-rect"), 2u) << log;   // the page and the one box
    // A width of its own narrows the box and its text; a least height
    // makes it higher.
    GiveBox(*doc, 1, [](VDocNode& ioStyle) {
        VDocBox::SetLength(ioStyle, kDOC_PROP_BOX_WIDTH, VDimensionCSS(100, kCSSUNIT_PT));
        VDocBox::SetLength(ioStyle, kDOC_PROP_MIN_HEIGHT, VDimensionCSS(100, kCSSUNIT_PT));
    });
    gc.ClearLog();
    layout->DrawPage(gc, 1, {0, 0});
    EXPECT_NE(gc.GetLog().find("fill-rect 66.69,76.6587,100,100 "), std::string::npos) << gc.GetLog();
    EXPECT_NE(gc.GetLog().find("width=90 "), std::string::npos) << gc.GetLog();   // 100 less the borders and paddings
    EXPECT_NEAR(layout->GetRangeRectOnPage(third, third, 1).y - before->GetRangeRectOnPage(third, third, 1).y,
                100 + 12 - 13.9688, 0.01);
}

TEST(DocLayout, LineHeightIndentAndDirectionShapeTheLines)
{
    VRefPtr<VDocText> doc = MakeParagraphs(5);
    const VString longer(" It goes on with more words, so that it takes two lines at the width of an A4 page.");
    for (size_t i = 5; i-- > 0;)
        doc->ReplaceText(ParagraphStart(*doc, i) + 20, ParagraphStart(*doc, i) + 20, longer);
    VRefPtr<VDocTextLayout> plain(new VDocTextLayout(doc.Get()), false);
    auto heightOf = [&](VDocTextLayout& ioLayout, size_t inIndex) {
        return ioLayout.GetRangeRectOnPage(ParagraphStart(*doc, inIndex + 1), ParagraphStart(*doc, inIndex + 1), 1).y -
               ioLayout.GetRangeRectOnPage(ParagraphStart(*doc, inIndex), ParagraphStart(*doc, inIndex), 1).y;
    };
    const double natural = heightOf(*plain, 0);
    const double left = plain->GetRangeRectOnPage(ParagraphStart(*doc, 2), ParagraphStart(*doc, 2), 1).x;
    GiveBox(*doc, 0, [](VDocNode& ioStyle) {
        VDocBox::SetLength(ioStyle, kDOC_PROP_LINE_HEIGHT, VDimensionCSS(200, kCSSUNIT_PERCENT));
    });
    GiveBox(*doc, 1, [](VDocNode& ioStyle) {
        VDocBox::SetLength(ioStyle, kDOC_PROP_LINE_HEIGHT, VDimensionCSS(30, kCSSUNIT_PT));
    });
    GiveBox(*doc, 2, [](VDocNode& ioStyle) {
        VDocBox::SetLength(ioStyle, kDOC_PROP_TEXT_INDENT, VDimensionCSS(20, kCSSUNIT_PT));
    });
    GiveBox(*doc, 3, [](VDocNode& ioStyle) { VDocBox::SetNumber(ioStyle, kDOC_PROP_DIRECTION, 1); });
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    EXPECT_NEAR(heightOf(*layout, 0), 2 * natural, natural * 0.1);
    // Lines of 30 points: the second starts 30 below the first.
    const int32_t second = ParagraphStart(*doc, 1);
    EXPECT_NEAR(layout->GetRangeRectOnPage(second + 100, second + 100, 1).y -
                    layout->GetRangeRectOnPage(second, second, 1).y,
                30, 0.5);
    // The first line of the indented paragraph only.
    const int32_t third = ParagraphStart(*doc, 2);
    EXPECT_NEAR(layout->GetRangeRectOnPage(third, third, 1).x, left + 20, 0.01);
    const VRect whole = layout->GetRangeRectOnPage(third, ParagraphStart(*doc, 3) - 1, 1);
    EXPECT_NEAR(whole.x, left, 0.01);
    // Right to left, a paragraph without an alignment of its own ends at
    // the right.
    const int32_t fourth = ParagraphStart(*doc, 3), fifth = ParagraphStart(*doc, 4);
    EXPECT_NEAR(layout->GetRangeRectOnPage(fifth - 1, fifth - 1, 1).GetRight(), layout->GetContentRect().GetRight(), 1);
    EXPECT_GT(layout->GetRangeRectOnPage(fourth, fourth, 1).x, left + 1);
}

TEST(DocLayout, ListItemsShowTheirMarkersAndNumberOnFromTheItemBefore)
{
    VRefPtr<VDocText> doc = MakeParagraphs(6);
    auto list = [](int32_t inType, int32_t inStart) {
        return [inType, inStart](VDocNode& ioStyle) {
            VDocBox::SetNumber(ioStyle, kDOC_PROP_LIST_STYLE_TYPE, inType);
            if (inStart != 0)
                VDocBox::SetNumber(ioStyle, kDOC_PROP_LIST_START, inStart);
        };
    };
    GiveBox(*doc, 0, list(8, 0));
    GiveBox(*doc, 1, list(8, 0));
    GiveBox(*doc, 2, list(13, 4));   // starts again at IV
    GiveBox(*doc, 3, list(13, 0));
    // Paragraph 5 is none: the list after it starts again.
    GiveBox(*doc, 5, list(1, 0));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    const std::string log = gc.GetLog();
    for (const char* marker : {"\"1.\"", "\"2.\"", "\"IV.\"", "\"V.\"", "\"\u2022\""})
        EXPECT_EQ(CountOf(log, marker), 1u) << marker << "\n" << log;
    EXPECT_EQ(CountOf(log, "align=2 wrap=0"), 5u) << log;
    // The items' text is moved right of their markers.
    const int32_t first = ParagraphStart(*doc, 0), plain = ParagraphStart(*doc, 4);
    EXPECT_NEAR(layout->GetRangeRectOnPage(first, first, 1).x - layout->GetRangeRectOnPage(plain, plain, 1).x, 24,
                0.01);
}

TEST(DocLayout, AParagraphThatAvoidsABreakInsideStartsTheNextPage)
{
    // A line, then paragraphs of two lines: one of them is cut by the page
    // end.
    VRefPtr<VDocText> doc = MakeParagraphs(30);
    const VString more(" More words follow so that this paragraph takes two lines of the page.");
    for (size_t i = 30; i-- > 1;)
        doc->ReplaceText(ParagraphStart(*doc, i) + 10, ParagraphStart(*doc, i) + 10, more);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    size_t cut = 0;
    for (size_t i = 0; i + 1 < 30 && cut == 0; ++i) {
        const int32_t start = ParagraphStart(*doc, i);
        const int32_t end = ParagraphStart(*doc, i + 1) - 1;
        if (layout->GetPageIndexAt(start) == 1 && layout->GetPageIndexAt(end) == 2)
            cut = i;
    }
    ASSERT_GT(cut, 0u);
    GiveBox(*doc, cut, [](VDocNode& ioStyle) { VDocBox::SetNumber(ioStyle, kDOC_PROP_PAGE_BREAK_INSIDE, 0); });
    EXPECT_EQ(layout->GetPageIndexAt(ParagraphStart(*doc, cut)), 2);
    EXPECT_EQ(layout->GetPageIndexAt(ParagraphStart(*doc, cut) - 1), 1);
}

TEST(DocLayout, ASectionsPageMarginsPlaceItsText)
{
    VRefPtr<VDocText> doc = MakeParagraphs(2);
    ASSERT_TRUE(doc->StartSectionAt(ParagraphStart(*doc, 1)));
    VRefPtr<VDocClassStyle> section(doc->RetainSection(2, kPageSection_All, true), false);
    VDimensionCSS margins[4] = {{1, kCSSUNIT_IN}, {}, {}, {}};
    VDocBox::SetSides(*section, kDOC_PROP_PAGE_MARGIN, margins);
    doc->Touch();
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    EXPECT_NEAR(layout->GetRangeRectOnPage(0, 0, 1).x, 56.69, 0.01);
    const int32_t second = ParagraphStart(*doc, 1);
    EXPECT_NEAR(layout->GetRangeRectOnPage(second, second, 2).x, 72, 0.01);
    // The margins of all sections, under each section's own.
    VRefPtr<VDocClassStyle> all(doc->RetainSection(0, kPageSection_All, true), false);
    ASSERT_TRUE(all);
    VDimensionCSS allMargins[4] = {{50, kCSSUNIT_PT}, {}, {}, {}};
    VDocBox::SetSides(*all, kDOC_PROP_PAGE_MARGIN, allMargins);
    doc->Touch();
    EXPECT_NEAR(layout->GetRangeRectOnPage(0, 0, 1).x, 50, 0.01);
    EXPECT_NEAR(layout->GetRangeRectOnPage(second, second, 2).x, 72, 0.01);
    // The document's own background fills its pages.
    VDocBox::SetNumber(*doc, kDOC_PROP_BOX_BACKGROUND_COLOR, double(0xFF336699));
    doc->Touch();
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 2, {0, 0});
    EXPECT_NE(gc.GetLog().find("fill-rect 0,0,595.276,841.89 color=#336699FF"), std::string::npos) << gc.GetLog();
}

// Superscript and subscript characters are set smaller; a transform shows
// the letters in their case, positions unchanged.
TEST(DocLayout, RaisedLoweredAndTransformedCharactersAreLaidOut)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("wide words wide words"));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const double plain = layout->GetRangeRectOnPage(0, 10, 1).width;
    VTextStyle super;
    super.fSet = VTextStyle::kVerticalPosition;
    super.fVerticalPosition = VTextStyle::kPositionSuperscript;
    doc->ApplyStyle(0, 10, super);
    EXPECT_LT(layout->GetRangeRectOnPage(0, 10, 1).width, plain * 0.9);
    VTextStyle upper;
    upper.fSet = VTextStyle::kTransform;
    upper.fTransform = VTextStyle::kTransformCapitalize;
    doc->ApplyStyle(11, 21, upper);
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    EXPECT_NE(gc.GetLog().find("\"wide words Wide Words\""), std::string::npos) << gc.GetLog();
    EXPECT_EQ(S(doc->GetPlainText(11, 21)), "wide words");
}

// Widow and orphan control: a paragraph of three lines is never cut
// between pages (either side would keep one line); without it one is.
TEST(DocLayout, WidowAndOrphanControlKeepsTwoLinesOnEachSide)
{
    VRefPtr<VDocText> doc = MakeParagraphs(40);
    const VString more(" More words follow, so that each paragraph takes three lines of the page: one, two and three"
                       " lines of words that go on and on to the end.");
    for (size_t i = 40; i-- > 0;)
        doc->ReplaceText(ParagraphStart(*doc, i) + 10, ParagraphStart(*doc, i) + 10, more);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    auto cutParagraphs = [&]() {
        size_t cut = 0;
        for (size_t i = 0; i + 1 < 40; ++i)
            if (layout->GetPageIndexAt(ParagraphStart(*doc, i)) !=
                layout->GetPageIndexAt(ParagraphStart(*doc, i + 1) - 1))
                ++cut;
        return cut;
    };
    ASSERT_GT(cutParagraphs(), 0u);
    const int32_t pages = layout->GetPageCount();
    VDocClassStyle control;
    VDocBox::SetNumber(control, kDOC_PROP_WIDOWS_ORPHANS, 1);
    ASSERT_TRUE(doc->ApplyBoxStyle(0, doc->GetLength(), control));
    EXPECT_EQ(cutParagraphs(), 0u);
    EXPECT_GE(layout->GetPageCount(), pages);
}

// A paragraph's background picture is drawn inside its box, placed and
// repeated as the box says, clipped to it; bytes that are no picture draw
// nothing.
TEST(DocLayout, ABackgroundPictureIsPlacedAndRepeatedInTheBox)
{
    const std::filesystem::path png =
        std::filesystem::path(OVAK_SOURCE_DIR) / "app_resources/Images/Colors/Color_4.png";
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    struct Case {
        int32_t fRepeat;
        int32_t fPositionH;
        size_t fImages;   // 0: not counted exactly, at least two
    };
    for (const Case& c : {Case{3, 0, 1}, Case{3, 2, 1}, Case{1, 0, 0}}) {
        SCOPED_TRACE(c.fRepeat * 10 + c.fPositionH);
        VRefPtr<VDocText> doc = MakeParagraphs(2);
        const VString id = doc->AddPictureData(bytes);
        GiveBox(*doc, 0, [&](VDocNode& ioStyle) {
            VDocBox::SetText(ioStyle, kDOC_PROP_BACKGROUND_IMAGE, id);
            VDocBox::SetNumber(ioStyle, kDOC_PROP_BACKGROUND_REPEAT, c.fRepeat);
            VDocBox::SetNumber(ioStyle, kDOC_PROP_BACKGROUND_POSITION, c.fPositionH, 0);
            VDocBox::SetLength(ioStyle, kDOC_PROP_BACKGROUND_SIZE, VDimensionCSS(10, kCSSUNIT_PT), 0);
            VDocBox::SetLength(ioStyle, kDOC_PROP_BACKGROUND_SIZE, VDimensionCSS(10, kCSSUNIT_PT), 1);
        });
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        const std::string log = gc.GetLog();
        const size_t images = CountOf(log, "\nimage ");
        if (c.fImages != 0)
            EXPECT_EQ(images, c.fImages) << log;
        else
            EXPECT_GE(images, 40u) << log;   // across the content width, 10 points each
        const VRect content = layout->GetContentRect();
        const std::string expected =
            "dst=" + std::to_string(int(c.fPositionH == 2 ? content.GetRight() - 10 : content.x));
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    }
    // A list's bullet picture takes the marker's place.
    {
        VRefPtr<VDocText> list = MakeParagraphs(2);
        const VString bullet = list->AddPictureData(bytes);
        GiveBox(*list, 0, [&](VDocNode& ioStyle) {
            VDocBox::SetNumber(ioStyle, kDOC_PROP_LIST_STYLE_TYPE, 1);
            VDocBox::SetText(ioStyle, kDOC_PROP_LIST_STYLE_IMAGE, bullet);
        });
        VRefPtr<VDocTextLayout> listLayout(new VDocTextLayout(list.Get()), false);
        VRecordingGraphicContext listGC;
        listLayout->DrawPage(listGC, 1, {0, 0});
        EXPECT_EQ(CountOf(listGC.GetLog(), "\nimage "), 1u) << listGC.GetLog();
        EXPECT_EQ(CountOf(listGC.GetLog(), "\u2022"), 0u) << listGC.GetLog();
    }
    // Bytes that are no picture draw nothing.
    VRefPtr<VDocText> doc = MakeParagraphs(1);
    const VString id = doc->AddPictureData(std::string("not a picture"));
    GiveBox(*doc, 0, [&](VDocNode& ioStyle) { VDocBox::SetText(ioStyle, kDOC_PROP_BACKGROUND_IMAGE, id); });
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    EXPECT_EQ(CountOf(gc.GetLog(), "\nimage "), 0u);
}

// Tab stops at the paragraph's distance.
TEST(DocLayout, TabsStopAtTheParagraphsDistance)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("a\tb\tc"));
    VDocClassStyle tabs;
    VDocBox::SetLength(tabs, kDOC_PROP_TAB_STOP_OFFSET, VDimensionCSS(100, kCSSUNIT_PT));
    ASSERT_TRUE(doc->ApplyBoxStyle(0, 0, tabs));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const double left = layout->GetContentRect().x;
    EXPECT_NEAR(layout->GetRangeRectOnPage(2, 2, 1).x - left, 100, 0.5);
    EXPECT_NEAR(layout->GetRangeRectOnPage(4, 4, 1).x - left, 200, 0.5);
}

// Each kind of tab stop places the text after a tab by its stop: its start
// (left, bar), its end (right), its middle (centred) or its first '.'
// (decimal, whatever the machine's locale), at every stop of the paragraph's distance; a bar stop draws a
// line where a tab reaches it.
TEST(DocLayout, TabStopKindsAlignTheTextAfterEachTab)
{
    struct Case {
        int32_t fKind;
        const char* fText;
        int32_t fFrom, fTo;   // the part that the stop places
        double fAt;           // where in it: 0 its start, 0.5 its middle, 1 its end
                              // (a decimal stop: the middle of the point)
        double fStop;
    };
    const Case cases[] = {
        {0, "a\tWORD", 2, 6, 0, 100},    {1, "a\tWORD", 2, 6, 1, 100},      {2, "a\tWORD", 2, 6, 0.5, 100},
        {3, "a\t123.5", 5, 6, 0.5, 100}, {3, "a\t7.25", 3, 4, 0.5, 100},    {4, "a\tWORD", 2, 6, 0, 100},
        {1, "a\tx\tWORD", 4, 8, 1, 200}, {2, "a\tx\tWORD", 4, 8, 0.5, 200}, {3, "a\tx\t42.0", 6, 7, 0.5, 200},
    };
    for (const Case& c : cases) {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, 0, VString(c.fText));
        VDocClassStyle tabs;
        VDocBox::SetLength(tabs, kDOC_PROP_TAB_STOP_OFFSET, VDimensionCSS(100, kCSSUNIT_PT));
        VDocBox::SetNumber(tabs, kDOC_PROP_TAB_STOP_TYPE, c.fKind);
        ASSERT_TRUE(doc->ApplyBoxStyle(0, 0, tabs));
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        const VRect content = layout->GetContentRect();
        const double from = layout->GetRangeRectOnPage(c.fFrom, c.fFrom, 1).x - content.x;
        const double to = layout->GetRangeRectOnPage(c.fTo, c.fTo, 1).x - content.x;
        EXPECT_NEAR(from + (to - from) * c.fAt, c.fStop, 1.0) << c.fKind << " " << c.fText;
        EXPECT_GT(to - from, 2) << c.fKind << " " << c.fText;
        // Only a bar stop draws a line, one for the one tab, at its stop.
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        const std::string log = gc.GetLog();
        EXPECT_EQ(CountOf(log, "\nline "), c.fKind == 4 ? 1u : 0u) << log;
        if (c.fKind == 4) {
            const size_t line = log.find("\nline ");
            ASSERT_NE(line, std::string::npos);
            EXPECT_NEAR(std::stod(log.substr(line + 6)) - content.x, 100, 1.0) << log;
        }
    }
}

// Where the recording context drew the text layout that shows inText.
VPoint DrawnAt(const std::string& inLog, const std::string& inText)
{
    const size_t quoted = inLog.find("\"" + inText + "\"");
    if (quoted == std::string::npos)
        return {-1, -1};
    const size_t at = inLog.rfind("text-layout ", quoted);
    const std::string rest = inLog.substr(at + 12);
    return {std::stod(rest), std::stod(rest.substr(rest.find(',') + 1))};
}

// A text's shadow is the same text drawn first in the shadow's colour,
// moved right and down by its offset; the runs without one are not drawn
// in it. The pixels show it in its colour.
TEST(DocLayout, ShadowedTextIsDrawnOverItsShadow)
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, 0, VString("SHADOW plain"));
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    auto redPixels = [&layout]() {
        VImageGraphicContext image(300, 120);
        layout->DrawPage(image, 1, {0, 0});
        int count = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                const VColor pixel = image.GetPixel(x, y);
                count += pixel.GetRed() > 180 && pixel.GetGreen() < 90 && pixel.GetBlue() < 90;
            }
        return count;
    };
    EXPECT_EQ(redPixels(), 0);
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    EXPECT_EQ(CountOf(gc.GetLog(), "text-layout "), 1u) << gc.GetLog();

    VTextStyle shadow;
    shadow.fSet = VTextStyle::kShadow;
    shadow.fShadowColor = 0xFFFF0000;
    shadow.fShadowOffset = 2;
    doc->ApplyStyle(0, 6, shadow);
    EXPECT_GT(redPixels(), 20);
    gc.ClearLog();
    layout->DrawPage(gc, 1, {0, 0});
    const std::string log = gc.GetLog();
    ASSERT_EQ(CountOf(log, "text-layout "), 2u) << log;
    const size_t first = log.find("text-layout ");
    EXPECT_NE(log.substr(first, log.find('\n', first) - first).find("color=#00000000"), std::string::npos) << log;
    const VRect content = layout->GetContentRect();
    EXPECT_NEAR(std::stod(log.substr(first + 12)), content.x + 2, 0.01) << log;
    // The text itself comes last, where it was.
    const size_t second = log.find("text-layout ", first + 1);
    EXPECT_NEAR(std::stod(log.substr(second + 12)), content.x, 0.01) << log;
}

// A paragraph higher than its text (its least height) places it at the top,
// centred or at the bottom, where a click finds it too; a cell's text lies
// the same way in a row higher than it.
TEST(DocLayout, VerticalAlignmentPlacesTheTextInItsBoxAndCell)
{
    double offsets[4] = {-1, -1, -1, -1};
    for (const int32_t align : {0, 3, 2}) {
        VRefPtr<VDocText> doc = MakeParagraphs(3);
        GiveBox(*doc, 1, [align](VDocNode& ioStyle) {
            VDocBox::SetLength(ioStyle, kDOC_PROP_MIN_HEIGHT, VDimensionCSS(100, kCSSUNIT_PT));
            VDocBox::SetNumber(ioStyle, kDOC_PROP_BOX_VERTICAL_ALIGN, align);
        });
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        const VRect content = layout->GetContentRect();
        const int32_t second = ParagraphStart(*doc, 1), third = ParagraphStart(*doc, 2);
        const VRect first = layout->GetRangeRectOnPage(0, 0, 1);
        const VRect caret = layout->GetRangeRectOnPage(second, second, 1);
        const double top = first.y + first.height;
        offsets[align] = caret.y - top;
        EXPECT_NEAR(layout->GetRangeRectOnPage(third, third, 1).y - top, 100, 0.01) << align;
        EXPECT_EQ(layout->GetFlowPositionAt({caret.x - content.x + 1, caret.y - content.y + 2}), second) << align;
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        EXPECT_NEAR(DrawnAt(gc.GetLog(), S(doc->GetPlainText(second, third - 1))).y, caret.y, 0.01) << gc.GetLog();
    }
    EXPECT_NEAR(offsets[0], 0, 0.01);
    EXPECT_GT(offsets[3], 30);
    EXPECT_NEAR(offsets[2], 2 * offsets[3], 0.01);

    double cellOffsets[4] = {-1, -1, -1, -1};
    for (const int32_t align : {0, 3, 2}) {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        VRefPtr<VDocTable> table(doc->InsertTable(0, 1, 2), false);
        ASSERT_TRUE(table);
        doc->ReplaceText(1, 1, VString("short"));
        doc->ReplaceText(0, 0, VString("one\rtwo\rthree"));
        VRefPtr<VDocTableCell> cell(table->RetainCell(0, 1), false);
        ASSERT_TRUE(cell);
        if (align != 0) {
            VDocProperty prop;
            prop.GetNumbers().push_back(double(align));
            cell->GetProperties()[kDOC_PROP_VERTICAL_ALIGN] = std::move(prop);
        }
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        const VPoint tall = DrawnAt(gc.GetLog(), "one\\ntwo\\nthree");
        const VPoint small = DrawnAt(gc.GetLog(), "short");
        ASSERT_GE(tall.y, 0) << gc.GetLog();
        ASSERT_GE(small.y, 0) << gc.GetLog();
        cellOffsets[align] = small.y - tall.y;
        // A click on the moved text finds it.
        const VRect content = layout->GetContentRect();
        EXPECT_EQ(layout->GetFlowPositionAt({small.x - content.x + 2, small.y - content.y + 3}), 14) << align;
    }
    EXPECT_NEAR(cellOffsets[0], 0, 0.01);
    EXPECT_GT(cellOffsets[3], 10);
    EXPECT_NEAR(cellOffsets[2], 2 * cellOffsets[3], 0.01);
}

// The tab stops' kind, the vertical alignments and shadows are kept by the
// stored form: the document read back is drawn as the one written.
TEST(DocLayout, TabKindsAlignmentsAndShadowsDrawTheSameAfterTheStoredForm)
{
    VRefPtr<VDocText> doc = MakeParagraphs(2);
    GiveBox(*doc, 0, [](VDocNode& ioStyle) {
        VDocBox::SetLength(ioStyle, kDOC_PROP_TAB_STOP_OFFSET, VDimensionCSS(80, kCSSUNIT_PT));
        VDocBox::SetNumber(ioStyle, kDOC_PROP_TAB_STOP_TYPE, 4);
        VDocBox::SetLength(ioStyle, kDOC_PROP_MIN_HEIGHT, VDimensionCSS(60, kCSSUNIT_PT));
        VDocBox::SetNumber(ioStyle, kDOC_PROP_BOX_VERTICAL_ALIGN, 2);
    });
    doc->ReplaceText(9, 9, VString("\t"));
    VTextStyle shadow;
    shadow.fSet = VTextStyle::kShadow;
    shadow.fShadowColor = 0xFF0000FF;
    shadow.fShadowOffset = 1.5;
    doc->ApplyStyle(0, 5, shadow);
    const int32_t cells = ParagraphStart(*doc, 1);
    VRefPtr<VDocTable> table(doc->InsertTable(cells, 1, 2), false);
    ASSERT_TRUE(table);
    doc->ReplaceText(cells + 1, cells + 1, VString("low"));
    doc->ReplaceText(cells, cells, VString("a\rb"));
    VRefPtr<VDocTableCell> cell(table->RetainCell(0, 1), false);
    VDocProperty prop;
    prop.GetNumbers().push_back(3);
    cell->GetProperties()[kDOC_PROP_VERTICAL_ALIGN] = std::move(prop);

    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)),
                           false);
    ASSERT_TRUE(back);
    auto drawn = [](VDocText& inDoc) {
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(&inDoc), false);
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        return gc.GetLog();
    };
    const std::string written = drawn(*doc);
    EXPECT_EQ(CountOf(written, "\nline "), 1u) << written;   // the bar
    EXPECT_EQ(CountOf(written, "color=#00000000"), 1u) << written;
    EXPECT_EQ(drawn(*back), written);
}

// Columns of all sections, or of one: its text runs down the first column
// of the page, then the next, each as wide as the page's body less the
// gaps shares; a column break goes on in the next column, after the last
// on the next page; the rule is drawn in the gaps of the columns used.
TEST(DocLayout, ASectionsColumnsCarryItsTextAcrossThePage)
{
    VRefPtr<VDocText> doc = MakeParagraphs(80);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const int32_t onePerPage = layout->GetPageCount();
    const VRect content = layout->GetContentRect();
    {
        VRefPtr<VDocClassStyle> all(doc->RetainSection(0, kPageSection_All, true), false);
        VDocBox::SetNumber(*all, kDOC_PROP_COLUMN_COUNT, 2);
        VDocBox::SetLength(*all, kDOC_PROP_COLUMN_GAP, VDimensionCSS(20, kCSSUNIT_PT));
        VDocBox::SetNumber(*all, kDOC_PROP_COLUMN_RULE_STYLE, kDocBorder_Solid);
        VDocBox::SetNumber(*all, kDOC_PROP_COLUMN_RULE_COLOR, double(0xFFFF0000));
        VDocBox::SetLength(*all, kDOC_PROP_COLUMN_RULE_WIDTH, VDimensionCSS(2, kCSSUNIT_PT));
        doc->Touch();
    }
    const double columnWidth = (content.width - 20) / 2;
    // Each paragraph takes two of the narrower lines, and the two columns
    // hold them on as many pages.
    EXPECT_LE(layout->GetPageCount(), onePerPage + 1);
    // A paragraph lies in the first or the second column, never wider.
    int32_t inSecond = 0;
    for (size_t i = 0; i < 80; ++i) {
        const int32_t start = ParagraphStart(*doc, i);
        const int32_t page = layout->GetPageIndexAt(start);
        const VRect rect = layout->GetRangeRectOnPage(start, start + 20, page);
        const bool second = rect.x > content.x + 1;
        if (second) {
            ++inSecond;
            EXPECT_NEAR(rect.x, content.x + columnWidth + 20, 0.01) << i;
        } else {
            EXPECT_NEAR(rect.x, content.x, 0.01) << i;
        }
        EXPECT_LE(rect.width, columnWidth + 0.01) << i;
    }
    EXPECT_GT(inSecond, 10);
    VRecordingGraphicContext gc;
    layout->DrawPage(gc, 1, {0, 0});
    std::string log = gc.GetLog();
    EXPECT_EQ(CountOf(log, "\nline "), 1u) << log;
    const size_t rule = log.find("\nline ");
    ASSERT_NE(rule, std::string::npos);
    EXPECT_NEAR(std::stod(log.substr(rule + 6)), content.x + columnWidth + 10, 0.01) << log;
    EXPECT_NE(log.find("width=" + std::to_string(int(columnWidth))), std::string::npos) << log;

    // A column break: the paragraph starts the second column's top; the
    // next one, a column break after the last column, the next page.
    VRefPtr<VDocText> broken = MakeParagraphs(4);
    {
        VRefPtr<VDocClassStyle> all(broken->RetainSection(0, kPageSection_All, true), false);
        VDocBox::SetNumber(*all, kDOC_PROP_COLUMN_COUNT, 2);
        VDocBox::SetLength(*all, kDOC_PROP_COLUMN_GAP, VDimensionCSS(20, kCSSUNIT_PT));
    }
    ASSERT_TRUE(broken->BreakBeforeAt(ParagraphStart(*broken, 1), VDocParagraph::kBreakBefore_Column));
    ASSERT_TRUE(broken->BreakBeforeAt(ParagraphStart(*broken, 2), VDocParagraph::kBreakBefore_Column));
    VRefPtr<VDocTextLayout> columns(new VDocTextLayout(broken.Get()), false);
    const int32_t second = ParagraphStart(*broken, 1), third = ParagraphStart(*broken, 2);
    const VRect first = columns->GetRangeRectOnPage(0, 0, 1);
    const VRect next = columns->GetRangeRectOnPage(second, second, 1);
    EXPECT_NEAR(next.y, first.y, 0.01);
    EXPECT_NEAR(next.x, first.x + columnWidth + 20, 0.01);
    EXPECT_EQ(columns->GetPageIndexAt(third), 2);
    EXPECT_EQ(columns->GetPageCount(), 2);
    // No rule is drawn without a style, nor in one column.
    gc.ClearLog();
    columns->DrawPage(gc, 1, {0, 0});
    EXPECT_EQ(CountOf(gc.GetLog(), "\nline "), 0u) << gc.GetLog();
    // The stored form keeps the columns: the document read back is paged
    // and drawn the same.
    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)),
                           false);
    ASSERT_TRUE(back);
    VRefPtr<VDocTextLayout> again(new VDocTextLayout(back.Get()), false);
    EXPECT_EQ(again->GetPageCount(), layout->GetPageCount());
    gc.ClearLog();
    again->DrawPage(gc, 1, {0, 0});
    EXPECT_EQ(gc.GetLog(), log);
    // Draft mode has one column.
    layout->SetLayoutPageMode(kLayoutPageMode_Draft);
    EXPECT_NEAR(layout->GetRangeRectOnPage(ParagraphStart(*doc, 79), ParagraphStart(*doc, 79), 1).x, content.x, 0.01);
}

}   // namespace doclayout_test

namespace doclayout_test {

// A picture behind the text draws before the page's text, one in front of
// it after the text; the stored form keeps which, and a picture stored
// without it is behind.
TEST(DocLayout, PagePicturesDrawBehindOrInFrontOfTheText)
{
    VRefPtr<VDocText> doc = MakeParagraphs(20);
    std::string png;   // one pixel
    ASSERT_TRUE(vBase64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=", png));
    VRefPtr<VDocImage> image(doc->AddFloatingPicture(doc->AddPictureData(png), true), false);
    image->GetProperties()[kDOC_PROP_WIDTH].GetNumbers().assign(1, 40);
    image->GetProperties()[kDOC_PROP_HEIGHT].GetNumbers().assign(1, 30);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    // Where the picture and the first text come in the page's drawing.
    auto order = [&] {
        VRecordingGraphicContext gc;
        layout->DrawPage(gc, 1, {0, 0});
        const std::string& log = gc.GetLog();
        const size_t picture = log.find("0,0,40,30"), text = log.find("text-layout ");
        EXPECT_NE(picture, std::string::npos) << log;
        EXPECT_NE(text, std::string::npos) << log;
        return picture < text ? std::string("behind") : std::string("front");
    };
    EXPECT_EQ(order(), "behind");
    for (const double value : {1.0, 0.0}) {
        SCOPED_TRACE(value);
        image->GetProperties()[kDOC_PROP_ANCHOR_LAYOUT].GetNumbers().assign(1, value);
        doc->Touch();
        EXPECT_EQ(order(), value == 1 ? "front" : "behind");
        const VString stored = VDocHTMLParserSerializer::SerializeDocument(*doc);
        VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(stored));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetFloatingImages().size(), 1u);
        const VDocNode::PropertyMap& props = back->GetFloatingImages()[0]->GetProperties();
        ASSERT_TRUE(props.count(kDOC_PROP_ANCHOR_LAYOUT));
        EXPECT_EQ(props.at(kDOC_PROP_ANCHOR_LAYOUT).GetNumbers().front(), value);
    }
    // Put inline, it keeps nothing of its layout.
    VRefPtr<VDocImage> inline_ = AdoptRef(doc->InlineFloatingPicture(image->GetID(), 0));
    ASSERT_TRUE(inline_);
    EXPECT_FALSE(inline_->GetProperties().count(kDOC_PROP_ANCHOR_LAYOUT));
}

// A picture anchored to the page shows on its own page, on every page, or
// on the first, left or right pages of every section or of one; aligned
// in the paper, the header or the footer it sits at the left, right or
// middle moved by its offset, and a stored form read back places it alike.
TEST(DocLayout, PagePicturesShowOnTheirPagesAtTheirAlignment)
{
    VRefPtr<VDocText> doc = MakeParagraphs(300);
    AddPageFooter(*doc);
    ASSERT_TRUE(doc->StartSectionAt(ParagraphStart(*doc, 150)));
    std::string png;   // one pixel
    ASSERT_TRUE(vBase64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=", png));
    const VString bytes = doc->AddPictureData(png);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const int32_t pages = layout->GetPageCount();
    // Section 2 starts on a page after page 2 and at least two before the
    // end, so that each kind of page occurs in both sections.
    const int32_t second = layout->GetPageIndexAt(ParagraphStart(*doc, 150));
    ASSERT_GE(second, 4);
    ASSERT_GE(pages, second + 2);

    struct Case {
        double fSection, fPage;   // 0: not stated
        std::function<bool(int32_t)> fShows;
    };
    auto sectionOf = [&](int32_t inPage) { return inPage < second ? 1 : 2; };
    auto starts = [&](int32_t inPage) { return inPage == 1 || inPage == second; };
    const Case cases[] = {
        {0, 0, [](int32_t p) { return p == 1; }},
        {0, 3, [](int32_t p) { return p == 3; }},
        {0, double(pages + 1), [](int32_t) { return false; }},
        {0, -1, [](int32_t) { return true; }},
        {0, -2, starts},
        {0, -3, [&](int32_t p) { return !starts(p) && p % 2 == 0; }},
        {0, -4, [&](int32_t p) { return !starts(p) && p % 2 == 1; }},
        {-1, -1, [](int32_t) { return true; }},
        {2, -1, [&](int32_t p) { return sectionOf(p) == 2; }},
        {1, -3, [&](int32_t p) { return sectionOf(p) == 1 && !starts(p) && p % 2 == 0; }},
        {2, 1, [](int32_t) { return false; }},       // its page is not in its section
        {0, -7, [](int32_t p) { return p == 1; }},   // a code that means nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("section " + std::to_string(c.fSection) + " page " + std::to_string(c.fPage));
        VRefPtr<VDocImage> image(doc->AddFloatingPicture(bytes, true), false);
        image->GetProperties()[kDOC_PROP_WIDTH].GetNumbers().assign(1, 40);
        image->GetProperties()[kDOC_PROP_HEIGHT].GetNumbers().assign(1, 30);
        if (c.fSection != 0)
            image->GetProperties()[kDOC_PROP_ANCHOR_SECTION].GetNumbers().assign(1, c.fSection);
        if (c.fPage != 0)
            image->GetProperties()[kDOC_PROP_ANCHOR_PAGE].GetNumbers().assign(1, c.fPage);
        doc->Touch();
        int32_t firstShown = 0;
        for (int32_t p = 1; p <= pages; ++p) {
            EXPECT_EQ(layout->PictureShowsOnPage(*image, p), c.fShows(p)) << p;
            if (firstShown == 0 && c.fShows(p))
                firstShown = p;
        }
        VRect rect;
        EXPECT_EQ(layout->GetFixedNodeRect(image->GetID(), rect), firstShown);
        // The pages that show it draw it.
        if (firstShown != 0) {
            VRecordingGraphicContext gc;
            layout->DrawPage(gc, firstShown, {0, 0});
            EXPECT_NE(gc.GetLog().find("0,0,40,30"), std::string::npos) << gc.GetLog();
        }
        (void)doc->RemoveFloatingPicture(image->GetID());
    }

    // Alignments in their box, moved by the offsets.
    double width = 0, height = 0;
    layout->GetPageSize(1, width, height);
    VRefPtr<VDocImage> image(doc->AddFloatingPicture(bytes, true), false);
    VDocNode::PropertyMap& props = image->GetProperties();
    props[kDOC_PROP_WIDTH].GetNumbers().assign(1, 40);
    props[kDOC_PROP_HEIGHT].GetNumbers().assign(1, 30);
    props[kDOC_PROP_LEFT].GetNumbers().assign(1, 10);
    props[kDOC_PROP_TOP].GetNumbers().assign(1, 5);
    struct Placed {
        double fOrigin, fHAlign, fVAlign;   // 0: not stated
        double fLeft, fTop;                 // -1: the footer's, checked below
    };
    const Placed placed[] = {
        {0, 0, 0, 10, 5},
        {3, 1, 1, 10, 5},
        {3, 2, 2, width - 50, height - 35},
        {0, 3, 3, (width - 40) / 2 + 10, (height - 30) / 2 + 5},
        {0, 0, 2, 10, height - 35},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(std::to_string(p.fOrigin) + "/" + std::to_string(p.fHAlign) + "/" + std::to_string(p.fVAlign));
        for (const auto& [property, value] :
             {std::pair{kDOC_PROP_ANCHOR_ORIGIN, p.fOrigin}, std::pair{kDOC_PROP_ANCHOR_HALIGN, p.fHAlign},
              std::pair{kDOC_PROP_ANCHOR_VALIGN, p.fVAlign}})
            if (value == 0)
                props.erase(property);
            else
                props[property].GetNumbers().assign(1, value);
        doc->Touch();
        VRect rect;
        ASSERT_EQ(layout->GetFixedNodeRect(image->GetID(), rect), 1);
        EXPECT_DOUBLE_EQ(rect.x, p.fLeft);
        EXPECT_DOUBLE_EQ(rect.y, p.fTop);
        EXPECT_DOUBLE_EQ(rect.width, 40);
        // The stored form places it alike.
        VRefPtr<VDocText> back(
            VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*doc)), false);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetFloatingImages().size(), 1u);
        VRefPtr<VDocTextLayout> again(new VDocTextLayout(back.Get()), false);
        VRect backRect;
        ASSERT_EQ(again->GetFixedNodeRect(back->GetFloatingImages()[0]->GetID(), backRect), 1);
        EXPECT_DOUBLE_EQ(backRect.x, rect.x);
        EXPECT_DOUBLE_EQ(backRect.y, rect.y);
    }
    // In the footer's box: at the bottom of the footer, inside the margins;
    // at the top of the footer, below the body.
    props[kDOC_PROP_ANCHOR_ORIGIN].GetNumbers().assign(1, 1);
    props[kDOC_PROP_ANCHOR_HALIGN].GetNumbers().assign(1, 1);
    props[kDOC_PROP_ANCHOR_VALIGN].GetNumbers().assign(1, 2);
    props[kDOC_PROP_TOP].GetNumbers().assign(1, 0);
    doc->Touch();
    VRect bottom;
    ASSERT_EQ(layout->GetFixedNodeRect(image->GetID(), bottom), 1);
    EXPECT_NEAR(bottom.x, 56.69 + 10, 0.01);                 // the left margin and the offset
    EXPECT_NEAR(bottom.GetBottom(), height - 56.69, 0.01);   // above the bottom margin
    props[kDOC_PROP_ANCHOR_VALIGN].GetNumbers().assign(1, 1);
    doc->Touch();
    VRect top;
    ASSERT_EQ(layout->GetFixedNodeRect(image->GetID(), top), 1);
    // The footer's top: below the body, less than a picture's height
    // above the bottom margin (the footer is one line).
    EXPECT_GT(top.y, bottom.y);
    EXPECT_LT(top.y, height - 56.69);
}

}   // namespace doclayout_test
