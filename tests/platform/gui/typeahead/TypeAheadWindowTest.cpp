// The completion pop-up of code areas, headless: it shows beside the caret
// of a window (above it when the screen ends first), keeps its chosen row
// inside the list and in view, draws the chosen row white on the selection
// colour whatever the proposal's colour, shares one font per face, and a
// click of the display sets its accepted flag for the owner to take.
#include <gtest/gtest.h>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VTypeAheadWindow.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

// Every proposal kind in a colour of its own: kind 1 red bold, kind 2
// red italic, the others plain black.
struct Styles : ITypeAheadStyleProvider {
    void GetProposalStyle(int16_t inKind, bool& outBold, bool& outItalic, bool& outUnderline, uint8_t& outRed,
                          uint8_t& outGreen, uint8_t& outBlue) const override
    {
        outBold = inKind == 1;
        outItalic = inKind == 2;
        outUnderline = false;
        outRed = inKind != 0 ? 220 : 0;
        outGreen = outBlue = 0;
    }
};

std::vector<VTypeAheadProposal> Proposals(int inCount, int16_t inKind = 1)
{
    std::vector<VTypeAheadProposal> rows;
    for (int i = 0; i < inCount; ++i)
        rows.push_back(VTypeAheadProposal{inKind, VString(("Proposal " + std::to_string(i)).c_str()), VString()});
    return rows;
}

// How many pixels of a row of the pop-up's picture are of a colour.
int CountInRow(VImageGraphicContext& inImage, double inTop, double inHeight, const VColor& inColor)
{
    int count = 0;
    for (int y = int(inTop); y < int(inTop + inHeight); ++y)
        for (int x = 0; x < inImage.GetWidth(); ++x)
            if (inImage.GetPixel(x, y) == inColor)
                ++count;
    return count;
}

class TypeAheadWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VWindowServer::Get().Reset();
        fWindow = VWindowServer::Get().CreateWindow(VRect{100, 100, 500, 400}, VString("Code"), 0, 0);
        fPopUp.SetStyleProvider(&fStyles);
    }
    void TearDown() override { VWindowServer::Get().Reset(); }
    Styles fStyles;
    VWindow fWindow;
    VTypeAheadWindow fPopUp;
};

}   // namespace

TEST_F(TypeAheadWindowTest, ShowsUnderTheCaretOrAboveItWhereTheScreenEnds)
{
    fPopUp.Show(fWindow, VRect{40, 60, 1, 16}, Proposals(3));
    ASSERT_TRUE(fPopUp.IsShown());
    // The caret's bottom left, on the screen.
    EXPECT_EQ(fPopUp.GetFrame().x, 140);
    EXPECT_EQ(fPopUp.GetFrame().y, 176);
    EXPECT_EQ(fPopUp.GetFrame().height, 3 * fPopUp.GetRowHeight() + 4);
    // Showing it again at another caret moves the same pop-up.
    fPopUp.Show(fWindow, VRect{80, 200, 1, 16}, Proposals(3));
    EXPECT_EQ(fPopUp.GetFrame().y, 316);
    // A caret near the screen's bottom: the list goes above the line.
    VRect screen;
    ASSERT_TRUE(VWindowServer::Get().GetScreenWorkingArea(0, screen));
    const double caretY = screen.y + screen.height - 100 - 10 - fWindow.GetContentRect().y;
    fPopUp.Show(fWindow, VRect{40, caretY, 1, 16}, Proposals(8));
    EXPECT_EQ(fPopUp.GetLocalFrame().y + fPopUp.GetLocalFrame().height, caretY);
    // No proposal: hidden.
    fPopUp.Show(fWindow, VRect{40, 60, 1, 16}, {});
    EXPECT_FALSE(fPopUp.IsShown());
    EXPECT_TRUE(VTypeAheadWindow::GetShownStates().empty());
}

TEST_F(TypeAheadWindowTest, TheChosenRowStaysInTheListAndInView)
{
    fPopUp.Show(fWindow, VRect{40, 60, 1, 16}, Proposals(12), 0);
    fPopUp.MoveChosen(-1);
    EXPECT_EQ(fPopUp.GetChosen(), 0);
    EXPECT_EQ(fPopUp.GetFirstShownRow(), 0);
    fPopUp.SetChosen(9);
    // Eight rows show: the chosen one the last of them.
    EXPECT_EQ(fPopUp.GetFirstShownRow(), 2);
    fPopUp.SetChosen(40);
    EXPECT_EQ(fPopUp.GetChosen(), 11);
    EXPECT_EQ(fPopUp.GetFirstShownRow(), 4);
    EXPECT_EQ(fPopUp.RowAt(VPoint{10, 2 + fPopUp.GetRowHeight() * 0.5}), 4);
    EXPECT_EQ(fPopUp.RowAt(VPoint{10, 2 + fPopUp.GetRowHeight() * 7.5}), 11);
    EXPECT_EQ(fPopUp.RowAt(VPoint{10, 2 + fPopUp.GetRowHeight() * 8.5}), -1);
}

TEST_F(TypeAheadWindowTest, TheChosenRowIsWhiteWhateverTheProposalsColour)
{
    fPopUp.Show(fWindow, VRect{40, 60, 1, 16}, Proposals(3), 1);
    VImageGraphicContext* image = fPopUp.GetImage();
    ASSERT_NE(image, nullptr);
    const double h = fPopUp.GetRowHeight();
    const VColor red(220, 0, 0), white(255, 255, 255), selection(56, 117, 215);
    // Rows 0 and 2 in the kind's red on the list's face, row 1 white on
    // the selection's colour, no red in it.
    EXPECT_GT(CountInRow(*image, 2, h, red), 10);
    EXPECT_EQ(CountInRow(*image, 2, h, selection), 0);
    EXPECT_GT(CountInRow(*image, 2 + h, h, selection), 100);
    EXPECT_GT(CountInRow(*image, 2 + h, h, white), 10);
    EXPECT_EQ(CountInRow(*image, 2 + h, h, red), 0);
    EXPECT_GT(CountInRow(*image, 2 + 2 * h, h, red), 10);
}

TEST_F(TypeAheadWindowTest, ProposalsOfOneFaceShareOneCachedFont)
{
    std::vector<VTypeAheadProposal> rows = Proposals(2, 1);
    rows.push_back(VTypeAheadProposal{2, VString("Italic one"), VString()});
    fPopUp.Show(fWindow, VRect{40, 60, 1, 16}, rows);
    // Plain (the rows' measure), bold (both kind 1 rows), italic.
    EXPECT_EQ(fPopUp.GetCachedFontCount(), 3u);
    VFont* bold = fPopUp.GetFont(true, false, false);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(fPopUp.GetFont(true, false, false), bold);
    EXPECT_NE(fPopUp.GetFont(false, true, false), bold);
    EXPECT_EQ(fPopUp.GetCachedFontCount(), 3u);
}

TEST_F(TypeAheadWindowTest, AClickOfTheDisplayChoosesTheRowForTheOwnerToTake)
{
    fPopUp.Show(fWindow, VRect{40, 60, 1, 16}, Proposals(4));
    const std::vector<VTypeAheadWindow::ShownState> shown = VTypeAheadWindow::GetShownStates();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].fParent.GetData(), fWindow.GetData());
    ASSERT_TRUE(shown[0].fImage);
    EXPECT_EQ(shown[0].fImage->GetHeight(), int32_t(fPopUp.GetFrame().height));
    // Outside the rows: nothing.
    VTypeAheadWindow::ClickShown(shown[0].fNumber, VPoint{10, 2 + fPopUp.GetRowHeight() * 6});
    EXPECT_FALSE(fPopUp.TakeAccepted());
    VTypeAheadWindow::ClickShown(shown[0].fNumber, VPoint{10, 2 + fPopUp.GetRowHeight() * 2.5});
    EXPECT_TRUE(fPopUp.TakeAccepted());
    EXPECT_EQ(fPopUp.GetChosen(), 2);
    // Taken once.
    EXPECT_FALSE(fPopUp.TakeAccepted());
    // A hidden pop-up takes no click.
    fPopUp.Hide();
    VTypeAheadWindow::ClickShown(shown[0].fNumber, VPoint{10, 2 + fPopUp.GetRowHeight() * 0.5});
    EXPECT_FALSE(fPopUp.TakeAccepted());
}
