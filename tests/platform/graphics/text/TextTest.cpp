// Fonts, metrics, layouts and text drawing: pinned measures of the bundled
// family, the same measures in every context and on every run, wrapping,
// alignment, hit tests and carets, faces and style runs, fallback of
// unknown names, and text drawn into an image (probed) and a log (golden).
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VTextLayout.h"

namespace ovak {
namespace {

const VColor kBlack(0, 0, 0);
const VColor kWhite(255, 255, 255);
const VColor kRed(255, 0, 0);

// A retained font, released at the end of the scope.
VRefPtr<const VFont> Font(const char* inName, VFontFace inFace = kFontFaceNormal, double inSize = 12)
{
    return VRefPtr<const VFont>(VFontMgr::RetainFont(VString(inName), inFace, inSize), false);
}

bool IsInk(const VColor& inPixel)
{
    return inPixel.GetAlpha() > 0 && (inPixel.GetRed() < 200 || inPixel.GetGreen() < 200 || inPixel.GetBlue() < 200);
}

// Whether any pixel of the rectangle (in whole pixels) is ink on white.
bool HasInk(VImageGraphicContext& inGc, int inX, int inY, int inWidth, int inHeight)
{
    for (int y = inY; y < inY + inHeight; ++y)
        for (int x = inX; x < inX + inWidth; ++x)
            if (IsInk(inGc.GetPixel(x, y)))
                return true;
    return false;
}

std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(Fonts, PrivateConfigurationHoldsTheBundledFamilyOnly)
{
    ASSERT_TRUE(VFontMgr::IsConfigured()) << VFontMgr::GetConfigurationError().ToStdString();
    std::vector<VString> names;
    VFontMgr::GetFontNameList(names);
    std::vector<std::string> plain;
    for (const VString& n : names)
        plain.push_back(n.ToStdString());
    EXPECT_EQ(plain, (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
}

TEST(Fonts, NamesSizesAndDerivedFonts)
{
    struct Case {
        int number;
        double size;
        VFontFace face;
    } cases[] = {{0, 12, 0}, {1, 12, 0}, {2, 13, 0}, {3, 11, 0},  {4, 9, 0},
                 {7, 12, 0}, {12, 11, kFontFaceBold}, {16, 12, 0}, {99, 12, 0}};
    for (const Case& c : cases) {
        VRefPtr<const VFont> font(VFontMgr::RetainStdFont(c.number), false);
        ASSERT_TRUE(font) << c.number;
        EXPECT_EQ(font->GetName().ToStdString(), "DejaVu Sans") << c.number;
        EXPECT_EQ(font->GetPixelSize(), c.size) << c.number;
        EXPECT_EQ(font->GetFace(), c.face) << c.number;
    }
    EXPECT_EQ(VFontMgr::RetainStdFont(-1), nullptr);
    EXPECT_EQ(VFontMgr::RetainFont(VString(), 0, 12), nullptr);
    EXPECT_EQ(VFontMgr::RetainFont(VString("DejaVu Serif"), 0, 12, 0), nullptr);

    // Points at 144 dpi are twice as many pixels; the face is kept.
    VRefPtr<const VFont> serif = Font("DejaVu Serif", kFontFaceBold | kFontFaceItalic, 10);
    VRefPtr<const VFont> big(serif->DeriveFontSize(9, 144), false);
    EXPECT_EQ(big->GetPixelSize(), 18);
    EXPECT_EQ(big->GetFace(), kFontFaceBold | kFontFaceItalic);
    EXPECT_EQ(big->GetName().ToStdString(), "DejaVu Serif");
    EXPECT_EQ(serif->DeriveFontSize(9, -72), nullptr);
    VRefPtr<const VFont> under(serif->DeriveFontFace(kFontFaceUnderline), false);
    EXPECT_TRUE(under->IsUnderline());
    EXPECT_FALSE(under->IsBold());
    EXPECT_EQ(under->GetPixelSize(), 10);

    // Sizes out of range are clamped, never kept as they are.
    EXPECT_EQ(VFont(VString("x"), 0, -5).GetPixelSize(), VFont::kMinPixelSize);
    EXPECT_EQ(VFont(VString("x"), 0, std::nan("")).GetPixelSize(), VFont::kMinPixelSize);
    EXPECT_EQ(VFont(VString("x"), 0, 1e9).GetPixelSize(), VFont::kMaxPixelSize);
}

TEST(Fonts, UnknownFamilyFallsBackAndStillMeasures)
{
    VRefPtr<const VFont> unknown = Font("No Such Family Anywhere");
    VRefPtr<const VFont> sans = Font("DejaVu Sans");
    EXPECT_EQ(unknown->GetName().ToStdString(), "No Such Family Anywhere");
    EXPECT_EQ(unknown->GetMatchedFamilyName().ToStdString(), "DejaVu Sans");
    EXPECT_EQ(Font("DejaVu Sans Mono")->GetMatchedFamilyName().ToStdString(), "DejaVu Sans Mono");
    const VString text("Fallback text");
    const double width = VFontMetrics(unknown.Get()).GetTextWidth(text);
    EXPECT_GT(width, 0);
    EXPECT_EQ(width, VFontMetrics(sans.Get()).GetTextWidth(text));
}

TEST(Fonts, LastUsedFontNamesAreRecentFirstUniqueAndBounded)
{
    VFontMgr::VLastUsedFontNameMgr& mgr = VFontMgr::GetLastUsedFontNameMgr();
    mgr.Clear();
    VFontMgr::AddLastUsedFontName(VString("DejaVu Serif"), true);
    VFontMgr::AddLastUsedFontName(VString("DejaVu Sans"), false);
    VFontMgr::AddLastUsedFontName(VString(), true);   // ignored
    VFontMgr::AddLastUsedFontName(VString("DejaVu Serif"), true);   // moves to the top
    std::vector<VString> names = VFontMgr::GetLastUsedFontNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToStdString(), "DejaVu Serif");
    EXPECT_EQ(names[1].ToStdString(), "DejaVu Sans");
    for (int i = 0; i < 30; ++i)
        VFontMgr::AddLastUsedFontName(VString(("Font " + std::to_string(i)).c_str()), false);
    names = VFontMgr::GetLastUsedFontNames();
    ASSERT_EQ(names.size(), VFontMgr::kMaxLastUsedFontNames);
    EXPECT_EQ(names[0].ToStdString(), "Font 29");
    mgr.Clear();
    EXPECT_TRUE(VFontMgr::GetLastUsedFontNames().empty());
    EXPECT_TRUE(mgr.GetNames().empty());
}

TEST(Metrics, PinnedMeasuresOfDejaVuSans12)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans");
    VFontMetrics metrics(font.Get());
    // DejaVu Sans: ascender 1901, descender 483 of 2048 units per em.
    EXPECT_NEAR(metrics.GetAscent(), 12 * 1901 / 2048.0, 0.01);
    EXPECT_NEAR(metrics.GetDescent(), 12 * 483 / 2048.0, 0.01);
    EXPECT_GE(metrics.GetLeading(), 0);
    EXPECT_NEAR(metrics.GetLineHeight(), metrics.GetAscent() + metrics.GetDescent() + metrics.GetLeading(), 1e-9);
    EXPECT_EQ(metrics.GetNormalizedTextHeight(), 15);
    // The width of a string, computed once with the bundled family and
    // pinned: it must not move with the machine, the locale or the surface.
    EXPECT_NEAR(metrics.GetTextWidth(VString("Hello, world")), 71.0859375, 0.001);
    EXPECT_EQ(metrics.GetTextWidth(VString()), 0);
}

TEST(Metrics, SameMeasuresOnEveryRunAndInEveryContext)
{
    const VString text("The quick brown fox jumps over the lazy dog");
    VRefPtr<const VFont> font = Font("DejaVu Serif", kFontFaceItalic, 13);
    const double first = VFontMetrics(font.Get()).GetTextWidth(text);
    EXPECT_EQ(VFontMetrics(font.Get()).GetTextWidth(text), first);

    VRecordingGraphicContext recording;
    VImageGraphicContext image(50, 50);
    VImageGraphicContext invalid(0, 0);
    for (VGraphicContext* gc : std::initializer_list<VGraphicContext*>{&recording, &image, &invalid}) {
        gc->SetFont(font.Get());
        EXPECT_EQ(gc->GetTextWidth(text), first);
        // The rendering mode and the transform do not change measures.
        gc->SetTextRenderingMode(kTextRenderingNoAntialias);
        gc->Scale(3, 3);
        EXPECT_EQ(gc->GetTextWidth(text), first);
        double width = 100;
        double height = 0;
        gc->GetTextBoxSize(text, width, height);
        EXPECT_LE(width, 100);
        EXPECT_GT(height, gc->GetFontMetrics().GetLineHeight());
    }
}

TEST(Metrics, TasksMeasureAtTheSameTime)
{
    // The text engine is shared: measures made on several tasks at once are
    // those made on one.
    const VString text("Measured on several tasks");
    const double expected = VFontMetrics(Font("DejaVu Sans").Get()).GetTextWidth(text);
    std::vector<std::thread> tasks;
    std::vector<int> mismatches(4, 0);
    for (size_t t = 0; t < mismatches.size(); ++t)
        tasks.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                VTextLayout layout(text, Font("DejaVu Sans").Get());
                layout.SetMaxWidth(60 + i);
                if (VFontMetrics(Font("DejaVu Sans").Get()).GetTextWidth(text) != expected || layout.GetLineCount() < 1)
                    ++mismatches[t];
            }
        });
    for (std::thread& task : tasks)
        task.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(Metrics, FacesAndScale)
{
    const VString text("Measured faces");
    const double plain = VFontMetrics(Font("DejaVu Sans").Get()).GetTextWidth(text);
    EXPECT_GT(VFontMetrics(Font("DejaVu Sans", kFontFaceBold).Get()).GetTextWidth(text), plain + 5);
    // Underline and strike-through draw lines, they do not move glyphs.
    EXPECT_EQ(VFontMetrics(Font("DejaVu Sans", kFontFaceUnderline | kFontFaceStrikeout).Get()).GetTextWidth(text),
              plain);
    VFontMetrics scaled(Font("DejaVu Sans").Get());
    scaled.Scale(2);
    EXPECT_EQ(scaled.GetFont()->GetPixelSize(), 24);
    EXPECT_NEAR(scaled.GetTextWidth(text), 2 * plain, 0.01);
    EXPECT_NEAR(scaled.GetAscent(), 2 * VFontMetrics(Font("DejaVu Sans").Get()).GetAscent(), 0.01);
    scaled.Scale(-1);   // ignored
    EXPECT_EQ(scaled.GetFont()->GetPixelSize(), 24);
}

TEST(Metrics, EachFontKeepsItsOwnFiguresInAnyOrder)
{
    // Figures of fonts of several families, faces and sizes, measured in
    // turn, then again in reverse after enough other sizes to empty any
    // store of them: each font measures as it did the first time.
    struct Case {
        const char* family;
        VFontFace face;
        double size;
    };
    const Case cases[] = {{"DejaVu Sans", kFontFaceNormal, 12}, {"DejaVu Sans", kFontFaceNormal, 12.5},
                          {"DejaVu Sans", kFontFaceBold, 12},   {"DejaVu Serif", kFontFaceItalic, 12},
                          {"DejaVu Sans", kFontFaceNormal, 30}, {"DejaVu Sans Mono", kFontFaceNormal, 9}};
    std::vector<std::array<double, 3>> first;
    for (const Case& c : cases) {
        VFontMetrics m(Font(c.family, c.face, c.size).Get());
        first.push_back({m.GetAscent(), m.GetDescent(), m.GetLeading()});
    }
    EXPECT_NEAR(first[0][0], 12 * 1901 / 2048.0, 0.01);
    EXPECT_NEAR(first[4][0], 30 * 1901 / 2048.0, 0.01);
    EXPECT_GT(first[1][0], first[0][0]);
    for (int i = 0; i < 600; ++i)
        (void)VFontMetrics(Font("DejaVu Sans", kFontFaceNormal, 40 + i * 0.25).Get());
    for (size_t k = std::size(cases); k-- > 0;) {
        VFontMetrics m(Font(cases[k].family, cases[k].face, cases[k].size).Get());
        EXPECT_EQ((std::array<double, 3>{m.GetAscent(), m.GetDescent(), m.GetLeading()}), first[k])
            << cases[k].family << " " << cases[k].size;
    }
}

TEST(Metrics, CaretsAndHitTestsRoundTrip)
{
    VFontMetrics metrics(Font("DejaVu Sans").Get());
    // A surrogate pair (U+1D11E) in the middle: one character of two units.
    const char16_t units[] = u"Wiq \U0001D11E x.";
    const VString text(units);
    const VIndex length = text.GetLength();
    std::vector<double> widths;
    metrics.GetCharWidths(text, widths);
    ASSERT_EQ(widths.size(), size_t(length));
    double x = 0;
    for (VIndex i = 0; i < length; ++i) {
        if (i == 5) {   // the second half of the pair: no width, the pair's caret
            EXPECT_EQ(widths[5], 0);
            EXPECT_EQ(metrics.GetCaretPosition(text, 5), metrics.GetCaretPosition(text, 4));
            continue;
        }
        EXPECT_NEAR(metrics.GetCaretPosition(text, i), x, 1e-3) << i;
        EXPECT_GT(widths[size_t(i)], 0) << i;
        bool trailing = true;
        // Just inside the character's leading half: that character, before it.
        EXPECT_EQ(metrics.GetCharIndexAt(text, x + 0.1, &trailing), i);
        EXPECT_FALSE(trailing);
        EXPECT_EQ(metrics.GetCaretIndexAt(text, x + 0.1), i);
        const double right = x + widths[size_t(i)];
        EXPECT_EQ(metrics.GetCharIndexAt(text, right - 0.1, &trailing), i);
        EXPECT_TRUE(trailing);
        x = right;
    }
    EXPECT_NEAR(metrics.GetCaretPosition(text, length), metrics.GetTextWidth(text), 1e-3);
    EXPECT_EQ(metrics.GetCaretIndexAt(text, x - 0.1), length);
    // Clamped beyond both ends.
    EXPECT_EQ(metrics.GetCaretIndexAt(text, -50), 0);
    EXPECT_EQ(metrics.GetCaretIndexAt(text, 5000), length);
    EXPECT_EQ(metrics.GetCaretPosition(text, 99), metrics.GetCaretPosition(text, length));
    EXPECT_EQ(metrics.GetCharIndexAt(VString(), 10), 0);
    EXPECT_EQ(metrics.GetCaretIndexAt(VString(), 10), 0);

    // A letter and its combining accent are one cluster: the caret goes
    // before or after both.
    const VString accented(u"ae\u0301b");
    const double clusterStart = metrics.GetCaretPosition(accented, 1);
    const double clusterEnd = metrics.GetCaretPosition(accented, 3);
    ASSERT_GT(clusterEnd, clusterStart);
    EXPECT_EQ(metrics.GetCaretIndexAt(accented, clusterEnd - 0.2), 3);
    EXPECT_EQ(metrics.GetCaretIndexAt(accented, clusterStart + 0.2), 1);
}

TEST(Layout, WrappingGivesTheExpectedLines)
{
    // Monospaced: every word is as wide as the others.
    VRefPtr<const VFont> font = Font("DejaVu Sans Mono");
    VFontMetrics metrics(font.Get());
    // Room for two words and a space a line, not three.
    const double twoWords = metrics.GetTextWidth(VString("abcd efgh ")) + 0.5;
    struct Case {
        const char* text;
        double width;
        bool wrap;
        bool singleLine;
        int32_t lines;
    } cases[] = {
        {"abcd efgh ijkl mnop", 0, true, false, 1},
        {"abcd efgh ijkl mnop", twoWords, true, false, 2},
        {"abcd efgh ijkl mnop qrst", twoWords, true, false, 3},
        {"abcd efgh ijkl mnop", twoWords, false, false, 1},
        {"abcdef", 1, true, false, 6},   // inside a word too long: a character a line
        {"one\rtwo\nthree\r\nfour", 0, true, false, 4},
        {"one\rtwo\nthree\r\nfour", 0, true, true, 1},
        {"", 50, true, false, 1},
    };
    for (const Case& c : cases) {
        VTextLayout layout(VString(c.text), font.Get());
        layout.SetMaxWidth(c.width, c.wrap);
        layout.SetSingleLine(c.singleLine);
        EXPECT_EQ(layout.GetLineCount(), c.lines) << c.text << " " << c.width;
        EXPECT_NEAR(layout.GetBounds().height, c.lines * metrics.GetLineHeight(), 0.01) << c.text;
        if (c.wrap && c.width > 1) {
            EXPECT_LE(layout.GetBounds().width, c.width) << c.text;
        }
    }
}

TEST(Layout, TruncationCutsTheEndOrTheMiddle)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans Mono");
    VFontMetrics metrics(font.Get());
    const VString text("abcdefghijklmnopqrstuvwxyz");
    const double full = metrics.GetTextWidth(text);
    const double width = full / 2;
    for (VTextLayout::ETruncation t : {VTextLayout::ETruncation::kEnd, VTextLayout::ETruncation::kMiddle}) {
        VTextLayout layout(text, font.Get());
        layout.SetSingleLine(true);
        layout.SetMaxWidth(width, false);
        layout.SetTruncation(t);
        EXPECT_EQ(layout.GetTruncation(), t);
        EXPECT_LE(layout.GetBounds().width, width);
        EXPECT_GT(layout.GetBounds().width, width / 2);
        EXPECT_EQ(layout.GetLineCount(), 1);
        VTextLayout copy(layout);
        EXPECT_EQ(copy.GetBounds().width, layout.GetBounds().width);
    }
    // Without a width, or a text that fits, nothing is cut.
    VTextLayout fits(text, font.Get());
    fits.SetTruncation(VTextLayout::ETruncation::kEnd);
    EXPECT_NEAR(fits.GetBounds().width, full, 0.01);
    fits.SetMaxWidth(full + 5, false);
    EXPECT_NEAR(fits.GetBounds().width, full, 0.01);

    // Drawn in a box: one text-box line, clipped to the box.
    VRecordingGraphicContext log;
    VTextLayout boxed(text, font.Get());
    boxed.SetMaxWidth(width, false);
    boxed.SetTruncation(VTextLayout::ETruncation::kEnd);
    log.DrawTextLayoutInBox(boxed, {5, 5, width, 30}, AL_CENTER);
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_EQ(log.GetLines()[0].rfind("text-box 5,5,", 0), 0u) << log.GetLines()[0];
    log.DrawTextLayoutInBox(boxed, {5, 5, 0, 30}, AL_CENTER);   // an empty box draws nothing
    EXPECT_EQ(log.GetLines().size(), 1u);
}

TEST(Layout, AlignmentPlacesLinesInTheWidth)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans");
    const VString text("centred");
    const double width = VFontMetrics(font.Get()).GetTextWidth(text);
    for (bool wrap : {true, false}) {
        VTextLayout layout(text, font.Get());
        layout.SetMaxWidth(200, wrap);
        layout.SetAlignment(AL_CENTER);
        EXPECT_NEAR(layout.GetBounds().x, (200 - width) / 2, 0.01) << wrap;
        EXPECT_NEAR(layout.GetCaretRect(0).x, (200 - width) / 2, 0.01) << wrap;
        layout.SetAlignment(AL_RIGHT);
        EXPECT_NEAR(layout.GetBounds().GetRight(), 200, 0.01) << wrap;
        EXPECT_EQ(layout.GetCaretIndexAt({200 - 0.1, 5}), text.GetLength()) << wrap;
        layout.SetAlignment(AL_LEFT);
        EXPECT_NEAR(layout.GetBounds().x, 0, 0.01) << wrap;
    }
    // A right-to-left text is aligned on the side named too.
    VTextLayout hebrew(VString(u"\u05E9\u05DC\u05D5\u05DD"), font.Get());
    hebrew.SetMaxWidth(200);
    EXPECT_NEAR(hebrew.GetBounds().x, 0, 0.01);
    hebrew.SetAlignment(AL_RIGHT);
    EXPECT_NEAR(hebrew.GetBounds().GetRight(), 200, 0.01);
}

TEST(Layout, CaretRectanglesAndHitTestsAcrossLines)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans Mono");
    VTextLayout layout(VString("first line\rsecond"), font.Get());
    const double lineHeight = VFontMetrics(font.Get()).GetLineHeight();
    ASSERT_EQ(layout.GetLineCount(), 2);
    for (VIndex i = 0; i <= layout.GetText().GetLength(); ++i) {
        const VRect caret = layout.GetCaretRect(i);
        EXPECT_EQ(caret.width, 0);
        EXPECT_NEAR(caret.height, lineHeight, 0.01);
        EXPECT_NEAR(caret.y, i <= 10 ? 0 : lineHeight, 0.01) << i;
        if (i == 10)
            continue;   // the line break's own caret is at the first line's end
        EXPECT_EQ(layout.GetCaretIndexAt({caret.x + 0.1, caret.y + caret.height / 2}), i) << i;
    }
    bool trailing = false;
    // Below the last line: clamped into it.
    EXPECT_EQ(layout.GetCharIndexAt({1, 500}, &trailing), 11);
    EXPECT_FALSE(trailing);
    VTextLayout copy = layout;
    copy.SetText(VString("x"));
    EXPECT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(copy.GetLineCount(), 1);
}

TEST(Layout, HeightOfTheWholeLinesWithinALimit)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans");
    VTextLayout layout(VString("one\rtwo\rthree\rfour"), font.Get());
    // A bigger second line: lines of unequal heights.
    layout.AddStyleRun({4, 3, Font("DejaVu Sans", kFontFaceNormal, 30), std::nullopt, std::nullopt});
    const double line = VFontMetrics(font.Get()).GetLineHeight();
    const double all = layout.GetBounds().height;
    ASSERT_GT(all - 3 * line, 2 * line);   // the second line is the tallest
    const double two = all - 2 * line;
    EXPECT_EQ(layout.GetHeightOfLinesWithin(line - 1), 0);
    EXPECT_NEAR(layout.GetHeightOfLinesWithin(line), line, 1e-3);
    EXPECT_NEAR(layout.GetHeightOfLinesWithin(two - 1), line, 1e-3);   // the second does not fit
    EXPECT_NEAR(layout.GetHeightOfLinesWithin(two + line - 1), two, 1e-3);
    EXPECT_NEAR(layout.GetHeightOfLinesWithin(all + 100), all, 1e-3);
}

// The height a layout gives without laying out a plain line is the one
// its laid out lines have, in every font, face and size; other texts are
// measured.
TEST(Layout, HeightIsTheMeasuredOneForEveryKindOfText)
{
    const VRefPtr<const VFont> fonts[] = {Font("DejaVu Sans"), Font("DejaVu Sans", kFontFaceBold, 30),
                                          Font("DejaVu Serif", kFontFaceItalic, 9.5), Font("DejaVu Sans Mono"),
                                          Font("No Such Family", kFontFaceNormal, 17)};
    const char* texts[] = {"first 123", "W", "...", "g_|", "Zip 10001", "tab\there", "two\rlines", "Angstr\xC3\xB6m"};
    for (const VRefPtr<const VFont>& font : fonts) {
        for (const char* text : texts) {
            for (bool wrap : {false, true}) {
                VString unicode;
                unicode.FromUTF8(text, VSize(std::strlen(text)));
                VTextLayout layout(unicode, font.Get());
                layout.SetMaxWidth(20, wrap);
                EXPECT_NEAR(layout.GetHeight(), layout.GetBounds().height, 1e-9)
                    << font->GetName().ToStdString() << " " << font->GetPixelSize() << " " << text << " " << wrap;
            }
        }
    }
}

TEST(Layout, StyleRunsChangeTheRangesTheyCover)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans");
    const VString text("plain bold plain");
    VTextLayout plain(text, font.Get());
    VTextLayout styled(text, font.Get());
    styled.AddStyleRun({6, 4, nullptr, kFontFaceBold, std::nullopt});
    EXPECT_GT(styled.GetBounds().width, plain.GetBounds().width);
    // Only the run's range moves: the caret before it stays.
    EXPECT_NEAR(styled.GetCaretRect(6).x, plain.GetCaretRect(6).x, 1e-3);
    EXPECT_GT(styled.GetCaretRect(10).x, plain.GetCaretRect(10).x);
    // A later run over an earlier one wins; ranges beyond the text are ignored.
    styled.AddStyleRun({0, 100, nullptr, kFontFaceNormal, std::nullopt});
    styled.AddStyleRun({-5, 3, nullptr, std::nullopt, std::nullopt});
    styled.AddStyleRun({50, 3, Font("DejaVu Serif"), std::nullopt, std::nullopt});
    EXPECT_NEAR(styled.GetBounds().width, plain.GetBounds().width, 1e-3);
    styled.ClearStyleRuns();
    EXPECT_TRUE(styled.GetStyleRuns().empty());
}

TEST(Context, TextStateIsSavedAndRestored)
{
    VRecordingGraphicContext gc;
    EXPECT_EQ(gc.GetFont()->GetName().ToStdString(), "DejaVu Sans");
    EXPECT_EQ(gc.GetTextRenderingMode(), uint32_t(kTextRenderingGrayscale));
    VRefPtr<const VFont> serif = Font("DejaVu Serif");
    gc.SaveContext();
    gc.SetFont(serif.Get(), 1.5);
    gc.SetTextColor(kRed);
    EXPECT_EQ(gc.GetFont()->GetPixelSize(), 18);
    EXPECT_EQ(gc.GetFont()->GetName().ToStdString(), "DejaVu Serif");
    EXPECT_TRUE(gc.RestoreContext());
    EXPECT_EQ(gc.GetFont()->GetName().ToStdString(), "DejaVu Sans");
    EXPECT_EQ(gc.GetTextColor(), kBlack);

    // Grayscale sets bit 3 and clears bit 0; off clears bit 3; both restore.
    gc.SetTextRenderingMode(0x13);
    {
        StTextGrayscaleAntialias_NoRetain gray(&gc, true);
        EXPECT_EQ(gc.GetTextRenderingMode(), 0x1Au);
        {
            StTextGrayscaleAntialias_NoRetain color(&gc, false);
            EXPECT_EQ(gc.GetTextRenderingMode(), 0x12u);
        }
        EXPECT_EQ(gc.GetTextRenderingMode(), 0x1Au);
    }
    EXPECT_EQ(gc.GetTextRenderingMode(), 0x13u);
    StTextGrayscaleAntialias_NoRetain none(nullptr, true);
}

// A white 120 x 60 page: one line at the top left, a wrapped centred text
// box, a text box too long for its width without wrapping (clipped), and a
// layout with a red bold run.
void DrawTextScene(VGraphicContext& gc)
{
    VRefPtr<const VFont> sans = Font("DejaVu Sans");
    gc.SetFillColor(kWhite);
    gc.FillRect({0, 0, 120, 60});
    gc.SetFont(sans.Get());
    gc.SetTextColor(kBlack);
    gc.DrawText(VString("Ink"), {4, 14});
    gc.DrawTextBox(VString("wrapped \"box\" text"), {40, 2, 60, 30}, AL_CENTER, true);
    gc.SaveContext();
    gc.Translate(0, 30);
    gc.DrawTextBox(VString("clipped without wrapping"), {4, 4, 40, 16}, AL_LEFT, false, AL_CENTER);
    EXPECT_TRUE(gc.RestoreContext());
    VTextLayout layout(VString("red\rrun"), sans.Get(), kBlack);
    layout.AddStyleRun({0, 3, nullptr, kFontFaceBold, kRed});
    gc.DrawTextLayout(layout, {70, 32});
}

TEST(Context, TextSceneInAnImage)
{
    VImageGraphicContext gc(120, 60);
    ASSERT_TRUE(gc.IsValid());
    DrawTextScene(gc);
    const std::filesystem::path png =
        std::filesystem::temp_directory_path() / ("ovak-text-scene-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(gc.SaveAsPNG(png));
    cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
    std::filesystem::remove(png);
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 120);
    cairo_surface_destroy(read);

    VFontMetrics metrics(Font("DejaVu Sans").Get());
    const int inkWidth = int(std::ceil(metrics.GetTextWidth(VString("Ink"))));
    // The line: ink between the ascent and the baseline, none left of it or
    // right of its width, none above its ascent.
    EXPECT_TRUE(HasInk(gc, 4, 14 - 9, inkWidth, 9));
    EXPECT_FALSE(HasInk(gc, 0, 0, 4, 30));
    EXPECT_FALSE(HasInk(gc, 4 + inkWidth + 1, 0, 40 - 5 - inkWidth, 30));
    EXPECT_FALSE(HasInk(gc, 4, 0, inkWidth, 14 - int(std::ceil(metrics.GetAscent()))));
    // The box: ink inside, none in the columns beside it.
    EXPECT_TRUE(HasInk(gc, 40, 2, 60, 30));
    EXPECT_FALSE(HasInk(gc, 100, 2, 20, 30));
    // The clipped box: ink up to its right edge, none past it.
    EXPECT_TRUE(HasInk(gc, 40, 34, 4, 16));
    EXPECT_FALSE(HasInk(gc, 44, 34, 26, 16));
    // The run is red, the rest of the layout black.
    bool red = false;
    bool black = false;
    for (int y = 32; y < 60; ++y)
        for (int x = 70; x < 120; ++x) {
            const VColor p = gc.GetPixel(x, y);
            if (p.GetRed() > 200 && p.GetGreen() < 60)
                red = red || y < 32 + 14;
            if (p.GetRed() < 60 && p.GetGreen() < 60)
                black = black || y >= 32 + 14;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
}

TEST(Context, TextSceneInTheLog)
{
    VRecordingGraphicContext gc;
    DrawTextScene(gc);
    const std::filesystem::path golden = std::filesystem::path(OVAK_TEST_DATA_DIR) / "text.log";
    EXPECT_EQ(gc.GetLog(), ReadFile(golden));
}

TEST(Context, UnderlineAndStrikeoutInk)
{
    // Plain letters without descenders leave the row under the baseline
    // empty, and the row across their middle has gaps between the stems;
    // the underline fills the first, the strike-through the second.
    auto rowInk = [](VFontFace inFace, int inRow) {
        VImageGraphicContext gc(80, 30);
        gc.SetFillColor(kWhite);
        gc.FillRect({0, 0, 80, 30});
        gc.SetFont(Font("DejaVu Sans", inFace).Get());
        gc.DrawText(VString("mmmmmm"), {2, 18});
        int count = 0;
        for (int x = 0; x < 80; ++x)
            count += IsInk(gc.GetPixel(x, inRow)) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(rowInk(kFontFaceNormal, 18), 0);
    EXPECT_GT(rowInk(kFontFaceUnderline, 18), 50);
    // The strike-through crosses the gaps between the letters' stems.
    EXPECT_GT(rowInk(kFontFaceStrikeout, 15), rowInk(kFontFaceNormal, 15) + 20);
    EXPECT_EQ(rowInk(kFontFaceStrikeout, 18), 0);
}

TEST(Context, RenderingModeAndTransformOfDrawnText)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans");
    const VString text("Wide");
    const double width = VFontMetrics(font.Get()).GetTextWidth(text);
    // Without antialiasing every pixel is either the text's or the page's.
    VImageGraphicContext hard(60, 20);
    hard.SetFillColor(kWhite);
    hard.FillRect({0, 0, 60, 20});
    hard.SetFont(font.Get());
    hard.SetTextRenderingMode(kTextRenderingNoAntialias);
    hard.DrawText(text, {2, 15});
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const VColor p = hard.GetPixel(x, y);
            EXPECT_TRUE(p == kWhite || p == kBlack) << x << "," << y;
            inked += p == kBlack ? 1 : 0;
        }
    EXPECT_GT(inked, 20);

    // Under a scale the text grows with the drawing: its ink reaches twice
    // as far, and the log gives the origin in device space.
    VImageGraphicContext scaled(120, 40);
    VRecordingGraphicContext log;
    for (VGraphicContext* gc : std::initializer_list<VGraphicContext*>{&scaled, &log}) {
        gc->SetFillColor(kWhite);
        gc->FillRect({0, 0, 120, 40});
        gc->Scale(2, 2);
        gc->SetFont(font.Get());
        gc->DrawText(text, {2, 15});
    }
    const int right = int(std::floor(2 * (2 + width)));
    EXPECT_TRUE(HasInk(scaled, right - 6, 0, 6, 40));
    EXPECT_FALSE(HasInk(scaled, right + 2, 0, 120 - right - 2, 40));
    EXPECT_EQ(log.GetLines().back(), "text 4,30 font=\"DejaVu Sans\"/12/0 color=#000000FF \"Wide\" clip=none depth=0");
}

// Grey text shows the layout it was measured with: drawing it (also under a
// scale) changes neither its measures nor what a later drawing shows, and a
// change of its text is drawn anew.
TEST(Context, DrawnLayoutStaysAsMeasured)
{
    VRefPtr<const VFont> font = Font("DejaVu Sans");
    VTextLayout layout(VString("Several words wrapped in a narrow width"), font.Get(), kBlack);
    layout.SetMaxWidth(70, true);
    auto draw = [&layout](double inScale) {
        auto gc = std::make_unique<VImageGraphicContext>(160, 140);
        gc->SetFillColor(kWhite);
        gc->FillRect({0, 0, 160, 140});
        gc->Scale(inScale, inScale);
        gc->DrawTextLayout(layout, {4, 4});
        cairo_surface_flush(gc->GetSurface());
        return gc;
    };
    auto samePixels = [](VImageGraphicContext& a, VImageGraphicContext& b) {
        const size_t bytes = size_t(cairo_image_surface_get_stride(a.GetSurface())) * size_t(a.GetHeight());
        return std::memcmp(cairo_image_surface_get_data(a.GetSurface()), cairo_image_surface_get_data(b.GetSurface()),
                           bytes) == 0;
    };
    auto first = draw(1);   // drawn before anything measured it
    const VRect bounds = layout.GetBounds();
    const int32_t lines = layout.GetLineCount();
    EXPECT_GT(lines, 2);
    auto scaled = draw(2);
    EXPECT_TRUE(HasInk(*scaled, 2 * 70 - 60, 8, 40, 2 * int(bounds.height)));
    auto again = draw(1);
    EXPECT_EQ(layout.GetBounds(), bounds);
    EXPECT_EQ(layout.GetLineCount(), lines);
    EXPECT_TRUE(samePixels(*first, *again));

    layout.SetText(VString("Short"));
    auto changed = draw(1);
    EXPECT_EQ(layout.GetLineCount(), 1);
    EXPECT_FALSE(samePixels(*first, *changed));
    EXPECT_FALSE(HasInk(*changed, 0, int(std::ceil(4 + layout.GetBounds().height)) + 1, 160, 20));
}

}  // namespace
}  // namespace ovak
