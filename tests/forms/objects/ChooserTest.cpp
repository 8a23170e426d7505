// The thumbnail chooser over real decoded pictures (the PNG and the
// two-frame GIF of the runtime fixtures): the grid and its hit testing
// (zero cell sizes taken at the minimum, points left of or above the view
// hitting nothing), selection by click, Shift and Command, the keyboard
// moves with their selection event, thumbnails fetched only from the second
// draw and never while scrolling live, cached when the provider allows it,
// and the edit commands handed to the delegate.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VAdvancedChooser.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using namespace ovak;

namespace {

VPictureData* ReadFixture(const char* inName)
{
    std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/tests/forms/runtime/data/" + inName, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    VRefPtr<VPictureData> picture;
    if (VPictureData::Create(bytes.data(), bytes.size(), VString(), picture) != VE_OK)
        return nullptr;
    return picture.Forget();
}

class Item : public VAdvancedChooserItem {
public:
    explicit Item(std::string inTitle) : fTitle(std::move(inTitle)) {}
    VString DoGetTitle() const override { return VString(fTitle.c_str()); }
    std::string fTitle;
};

// Gives the PNG for even items and the GIF for odd ones; lets even ones
// be cached; counts the requests. The scrap delegate records what it does.
class Owner : public IAdvancedChooserDataProvider, public IAdvancedChooserScrapDragInterface {
public:
    VString IAdvancedChooser_GetTitle(VAdvancedChooser*, VAdvancedChooserItem* inItem) override
    {
        return VString(("#" + static_cast<Item*>(inItem)->fTitle).c_str());
    }
    VPictureData* IAdvancedChooser_GetThumbnail(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem, int32_t,
                                                int32_t, bool& outCacheable) override
    {
        ++fRequests;
        const int32_t pos = inChooser->FindPos(inItem);
        outCacheable = pos % 2 == 0;
        return ReadFixture(pos % 2 == 0 ? "form-fixture.png" : "two-frames.gif");
    }
    void IAdvancedChooser_PutSelectionToScrap(VAdvancedChooser*, const std::vector<VAdvancedChooserItem*>& inSelection,
                                              VScrap*) override
    {
        fLog += "scrap" + std::to_string(inSelection.size()) + ";";
    }
    void IAdvancedChooser_DoPaste(VAdvancedChooser*, VScrap*) override { fLog += "paste;"; }
    void IAdvancedChooser_DoClear(VAdvancedChooser*, const std::vector<VAdvancedChooserItem*>& inSelection) override
    {
        fLog += "clear" + std::to_string(inSelection.size()) + ";";
    }
    bool IAdvancedChooser_AcceptDrop(VAdvancedChooser*, const VScrap&) override { return true; }

    int fRequests = 0;
    std::string fLog;
};

class Chooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 7; ++i) {
            fItems.push_back(std::make_unique<Item>("i" + std::to_string(i)));
            fList.push_back(fItems.back().get());
        }
        fChooser.SetBounds(VRect{0, 0, 200, 120});   // three cells of 64 a row
        fChooser.SetImagetteSize(64, 64);
        fChooser.SetDisplayMode(VAdvancedChooser::kMode_Thumbnails);
        fChooser.SetMultipleSelection(true);
        fChooser.SetDataProvider(&fOwner);
        fChooser.SetScrapDragInterface(&fOwner);
        fChooser.SetSelectionChangeHandler([this] { ++fSelectionEvents; });
        fChooser.SetList(&fList);
    }
    std::string Selected()
    {
        std::string out;
        for (VAdvancedChooserItem* item : fList)
            out += item->IsSelected() ? '1' : '0';
        return out;
    }

    std::vector<std::unique_ptr<Item>> fItems;
    std::vector<VAdvancedChooserItem*> fList;
    VAdvancedChooser fChooser;
    Owner fOwner;
    int fSelectionEvents = 0;
};

}   // namespace

TEST_F(Chooser, TheGridLaysOutRowsAndHitsOnlyItsCells)
{
    int32_t rows = 0, columns = 0;
    fChooser.GetRowCols(rows, columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(fChooser.GetVirtualSize().y, 192);
    int32_t w = 0, h = 0;
    fChooser.GetThumbSizes(w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 48);
    struct Case {
        VPoint point;
        int32_t index;
    };
    for (const Case& c : {Case{{10, 10}, 0}, Case{{130, 70}, 5}, Case{{10, 130}, 6}, Case{{195, 10}, -1},
                          Case{{70, 130}, -1}, Case{{-1, 10}, -1}, Case{{10, -1}, -1}})
        EXPECT_EQ(fChooser.ItemIndexFromPoint(c.point), c.index) << c.point.x << "," << c.point.y;
    // Cells of no size are taken at the minimum instead of dividing by 0.
    _VChooser zero(0, 0, true);
    zero.SetBounds(VRect{0, 0, 5, 5});
    zero.SetList(&fList);
    EXPECT_EQ(zero.ItemIndexFromPoint(VPoint{2, 1}), -1);   // 2 + 5 × 1 is past the seven items
    EXPECT_EQ(zero.ItemIndexFromPoint(VPoint{1, 1}), 6);
    // Columns mode swaps the axes.
    fChooser.SetGrowMode(1);
    EXPECT_EQ(fChooser.ItemIndexFromPoint(VPoint{70, 10}), 1);   // one item a column: 120 / 64
}

TEST_F(Chooser, ClicksSelectOneARangeOrToggleAndKeysMoveTheCurrentItem)
{
    fChooser.DoLeftMouse(VPoint{70, 10}, 0);   // item 1
    EXPECT_EQ(Selected(), "0100000");
    fChooser.DoLeftMouse(VPoint{70, 70}, _VChooser::kModifier_Shift);   // item 4: range 1..4
    EXPECT_EQ(Selected(), "0111100");
    EXPECT_EQ(fChooser.GetAnchor(), 1);
    fChooser.DoLeftMouse(VPoint{10, 70}, _VChooser::kModifier_Command);   // item 3 off
    EXPECT_EQ(Selected(), "0110100");
    EXPECT_TRUE(fChooser.CheckSelectionIsChanged());
    EXPECT_FALSE(fChooser.CheckSelectionIsChanged());
    std::vector<VAdvancedChooserItem*> selection;
    EXPECT_EQ(fChooser.BuildSelection(selection), 3);

    // Keys: the current item moves and becomes the only one selected.
    fChooser.SetCurrentByIndex(0, false);
    struct Step {
        uint16_t key;
        uint32_t modifiers;
        int32_t current;
        int events;
    };
    const Step steps[] = {
        {_VChooser::kKey_Right, 0, 1, 1},
        {_VChooser::kKey_Down, 0, 4, 2},
        {_VChooser::kKey_Tab, _VChooser::kModifier_Shift, 3, 3},
        {_VChooser::kKey_PageDown, 0, 6, 4},
        {_VChooser::kKey_PageDown, 0, 6, 4},   // already there
        {_VChooser::kKey_Right, 0, 6, 4},
        {_VChooser::kKey_Down, 0, 6, 4},   // out of the list
        {_VChooser::kKey_Return, 0, 6, 4},
        {_VChooser::kKey_PageUp, 0, 0, 5},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(fChooser.DoChooserKey(s.key, s.modifiers));
        EXPECT_EQ(fChooser.GetCurrent(), s.current) << s.key;
        EXPECT_EQ(fSelectionEvents, s.events) << s.key;
    }
    EXPECT_EQ(Selected(), "1000000");
    // Page Down scrolled the last row into view; item 0 by key does not
    // scroll back.
    EXPECT_EQ(fChooser.GetVirtualPos().y, 72);
    EXPECT_FALSE(fChooser.DoChooserKey(65, 0));   // other keys are not the chooser's
}

TEST_F(Chooser, ThumbnailsComeFromTheSecondDrawOnAndAreCachedWhenAllowed)
{
    VRecordingGraphicContext first;
    fChooser.Draw(first);
    EXPECT_EQ(fOwner.fRequests, 0);   // the first draw shows titles only
    EXPECT_TRUE(fChooser.IsDrawnOnce());
    fChooser.SetLiveScrolling(true);
    VRecordingGraphicContext live;
    fChooser.Draw(live);
    EXPECT_EQ(fOwner.fRequests, 0);
    fChooser.SetLiveScrolling(false);
    VRecordingGraphicContext second;
    fChooser.Draw(second);
    // Two rows of three show (the third starts below the view).
    EXPECT_EQ(fOwner.fRequests, 6);
    VRecordingGraphicContext third;
    fChooser.Draw(third);
    EXPECT_EQ(fOwner.fRequests, 6 + 3);   // only the odd ones again: they may not be kept
    ASSERT_NE(fList[0]->GetCachedThumbnail(), nullptr);
    EXPECT_EQ(fList[1]->GetCachedThumbnail(), nullptr);
    EXPECT_NE(second.GetLog().find("#i4"), std::string::npos);
    EXPECT_NE(second.GetLog(), first.GetLog());   // pictures drawn the second time
}

TEST_F(Chooser, EditCommandsGoToTheDelegate)
{
    EXPECT_EQ(fChooser.GetEditCommandStatus() & VAdvancedChooser::kStatus_Copy, 0u);
    EXPECT_TRUE(fChooser.DoCopy(nullptr));   // nothing selected: nothing given
    EXPECT_TRUE(fChooser.DoSelectAll());
    EXPECT_EQ(fChooser.GetSelectedCount(), 7);
    EXPECT_NE(fChooser.GetEditCommandStatus() & VAdvancedChooser::kStatus_Clear, 0u);
    EXPECT_TRUE(fChooser.DoCopy(nullptr));
    EXPECT_TRUE(fChooser.DoCut(nullptr));
    EXPECT_TRUE(fChooser.DoPaste(nullptr));
    EXPECT_TRUE(fChooser.DoClear());
    EXPECT_EQ(fOwner.fLog, "scrap7;scrap7;clear7;paste;clear7;");
    VAdvancedChooser bare;
    EXPECT_FALSE(bare.DoCopy(nullptr));
    EXPECT_EQ(bare.GetEditCommandStatus(), VAdvancedChooser::kStatus_Copy | VAdvancedChooser::kStatus_Paste);
}
