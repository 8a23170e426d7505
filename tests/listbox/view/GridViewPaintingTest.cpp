// What the grid view paints itself: grid lines of cells and footer cells
// (the horizontal one stopping a pixel before the vertical one), automatic
// grid colours resolved to #AAAAAA, the cells walked through the
// controller's hooks in both paint orders, style sheets resolved into
// fonts, and the drawing font installed once per description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using namespace gridtest;
using ovak::VRecordingGraphicContext;
using ovak::VRect;
using ovak::VString;

namespace {

// Logs the hooks of the cells walk; a style sheet "Title" of 18 points,
// bold and italic.
class PaintLog : public ArrayController {
public:
    int32_t DoPaintCellBackground(R*, F*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool, int16_t) override
    {
        fHooks.push_back("bg " + std::to_string(inColumn) + "," + std::to_string(inRow) + Width(ioRect));
        return 0;
    }
    int32_t DoPaintCellContent(R*, F*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool, int16_t) override
    {
        fHooks.push_back("content " + std::to_string(inColumn) + "," + std::to_string(inRow) + Width(ioRect));
        return 0;
    }
    int32_t IsCrossingCell(int32_t inRow, bool& outCrossing) const override
    {
        outCrossing = inRow == fCrossingRow;
        return 0;
    }
    // A widened cell shows its width.
    static std::string Width(const Rect& inRect)
    {
        return inRect.width > 50 ? " w" + std::to_string(int(inRect.width)) : "";
    }
    int32_t fCrossingRow = 0;
    int32_t GetStyleInfo(const VGridFont&, VString& outName, double& outSize, int32_t& outStyle) override
    {
        outName = VString("Title");
        outSize = 18;
        outStyle = 3;
        return 1;
    }
    std::vector<std::string> fHooks;
};

std::vector<std::string> Lines(const VRecordingGraphicContext& inLog)
{
    std::vector<std::string> lines;
    for (const std::string& line : inLog.GetLines())
        if (line.rfind("line ", 0) == 0)
            lines.push_back(line.substr(0, line.find(" clip=")));
    return lines;
}

}   // namespace

TEST(GridViewPainting, GridLinesOfCellsAndFooterCells)
{
    PaintLog controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    view.UpdateColors();
    struct Case {
        bool h, v, footer;
        std::vector<std::string> lines;
    } cases[] = {
        // Both: the horizontal line stops one pixel before the vertical one.
        {true,
         true,
         false,
         {"line 49,10 49,30 color=#AAAAAAFF width=1 aa=off", "line 10,29 49,29 color=#AAAAAAFF width=1 aa=off"}},
        {true, false, false, {"line 10,29 50,29 color=#AAAAAAFF width=1 aa=off"}},
        {false, true, false, {"line 49,10 49,30 color=#AAAAAAFF width=1 aa=off"}},
        {false, false, false, {}},
        // A footer's horizontal line runs along its top.
        {true,
         true,
         true,
         {"line 49,10 49,30 color=#AAAAAAFF width=1 aa=off", "line 10,10 50,10 color=#AAAAAAFF width=1 aa=off"}},
    };
    for (const Case& c : cases) {
        VRecordingGraphicContext log;
        const VRect cell{10, 10, 40, 20};
        if (c.footer)
            view.PaintFooterCellGrid(log, cell, c.h, c.v);
        else
            view.PaintCellGrid(log, cell, c.h, c.v);
        EXPECT_EQ(Lines(log), c.lines) << c.h << c.v << c.footer << "\n" << log.GetLog();
        EXPECT_EQ(log.GetStateDepth(), 0);
        EXPECT_TRUE(log.IsAntialiasingEnabled());
    }
}

TEST(GridViewPainting, AutomaticGridColoursBecomeGreyAndFixedOnesStay)
{
    PaintLog controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    view.GetVGridColor().SetAutomaticValue(0x0000FF);   // a fixed blue
    view.UpdateColors();
    EXPECT_EQ(view.GetHGridColor().GetStaticValue(), ovak::VColor(0xAA, 0xAA, 0xAA, 0xFF));
    EXPECT_EQ(view.GetVGridColor().GetStaticValue(), ovak::VColor(0, 0, 0xFF, 0xFF));
    // Without a controller nothing is resolved.
    VGridView alone(nullptr, nullptr);
    alone.UpdateColors();
    EXPECT_TRUE(alone.GetHGridColor().NeedsUpdate());
}

TEST(GridViewPainting, CellsAreWalkedBackgroundsFirstInBothPaintOrders)
{
    PaintLog controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    const std::vector<VGridView::PaintSpan> columns{{1, 0, 50}, {2, 50, 50}};
    const std::vector<VGridView::PaintSpan> rows{{3, 0, 20}, {4, 20, 20}};
    VRecordingGraphicContext log;
    ASSERT_EQ(view.GetPaintOrder(), 1);
    view.PaintCells(log, columns, rows, VRect{0, 0, 100, 40});
    EXPECT_EQ(controller.fHooks, (std::vector<std::string>{"bg 1,3", "bg 1,4", "bg 2,3", "bg 2,4", "content 1,3",
                                                           "content 1,4", "content 2,3", "content 2,4"}));
    EXPECT_EQ(view.GetDrawingContext(), nullptr);   // only during the walk

    controller.fHooks.clear();
    view.SetHierarchical(true);
    ASSERT_EQ(view.GetPaintOrder(), 0);
    // A cell outside the bounds is not painted.
    view.PaintCells(log, columns, rows, VRect{0, 0, 100, 20});
    EXPECT_EQ(controller.fHooks, (std::vector<std::string>{"bg 1,3", "bg 2,3", "content 1,3", "content 2,3"}));
}

// A crossing row widens column 1 to the columns walked; in column order only
// that widened content is painted, in row order it comes first.
TEST(GridViewPainting, ACrossingRowWidensColumnOneInBothPaintOrders)
{
    PaintLog controller;
    controller.fCrossingRow = 3;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    const std::vector<VGridView::PaintSpan> columns{{1, 0, 50}, {2, 50, 50}};
    const std::vector<VGridView::PaintSpan> rows{{3, 0, 20}, {4, 20, 20}};
    VRecordingGraphicContext log;
    view.PaintCells(log, columns, rows, VRect{0, 0, 100, 40});
    EXPECT_EQ(controller.fHooks, (std::vector<std::string>{"bg 1,3 w100", "bg 1,4", "bg 2,3", "bg 2,4",
                                                           "content 1,3 w100", "content 1,4", "content 2,4"}));
    controller.fHooks.clear();
    view.SetPaintOrder(0);
    ASSERT_EQ(view.GetPaintOrder(), 0) << "a grid asks for rows first without a hierarchy";
    view.PaintCells(log, columns, rows, VRect{0, 0, 100, 40});
    EXPECT_EQ(controller.fHooks,
              (std::vector<std::string>{"bg 1,3 w100", "bg 2,3", "bg 1,4", "bg 2,4", "content 1,3 w100", "content 2,3",
                                        "content 1,4", "content 2,4"}));
}

TEST(GridViewPainting, StyleSheetsResolveIntoTheFont)
{
    PaintLog controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    VGridFont plain;
    EXPECT_EQ(view.ResolveStyleSheet(plain), 0);   // no style sheet: nothing asked
    VGridFont font;
    font.SetStyleSheetId(3);
    font.SetFontName(VString("Body"));
    font.SetSize(12);
    font.SetBold(true);
    EXPECT_EQ(view.ResolveStyleSheet(font), 16 | 2 | 4);   // italic, name, size; already bold
    EXPECT_TRUE(font.IsItalic());
    EXPECT_EQ(font.GetFontName().ToStdString(), "Title");
    EXPECT_EQ(font.GetSize(), 18);
}

TEST(GridViewPainting, TheDrawingFontIsInstalledOncePerDescriptionAndEachPaintStartsAfresh)
{
    // Every cell draws with the same font but the second column's.
    struct Fonts : public ArrayController {
        int32_t DoPaintCellContent(R*, F*, int32_t inColumn, int32_t, Rect&, bool, int16_t) override
        {
            VGridFont font;
            font.SetFontName(VString("DejaVu Sans"));
            font.SetSize(inColumn == 2 ? 14 : 12);
            fView->SetCurrentDrawingFont(font);
            ovak::VRefPtr<ovak::VFont> installed = ovak::AdoptRef(fView->RetainCurrentDrawingFont());
            EXPECT_TRUE(installed);
            if (installed) {
                EXPECT_EQ(installed->GetPixelSize(), font.GetSize());
            }
            return 0;
        }
        VGridView* fView = nullptr;
    } controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    controller.fView = &view;
    EXPECT_EQ(view.RetainCurrentDrawingFont(), nullptr);
    const std::vector<VGridView::PaintSpan> columns{{1, 0, 40}, {2, 40, 40}};
    const std::vector<VGridView::PaintSpan> rows{{1, 0, 20}, {2, 20, 20}, {3, 40, 20}};
    VRecordingGraphicContext log;
    // Column order: column 1's three cells, then column 2's.
    view.PaintCells(log, columns, rows, VRect{0, 0, 200, 200});
    EXPECT_EQ(view.GetDrawingFontInstalls(), 2u);
    view.PaintCells(log, columns, rows, VRect{0, 0, 200, 200});
    EXPECT_EQ(view.GetDrawingFontInstalls(), 4u);
}
