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
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/records/VFormRecords.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "values/Conversions.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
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
                                              VScrap* ioScrap) override
    {
        fLog += "scrap" + std::to_string(inSelection.size()) + ";";
        std::string titles;
        for (VAdvancedChooserItem* item : inSelection)
            titles += static_cast<Item*>(item)->fTitle + " ";
        if (ioScrap != nullptr && fPutsText)
            (void)ioScrap->PutText(VString(titles.c_str()), eCRM_NONE);
    }
    // The drag shows the first selected item's cached thumbnail.
    void IAdvancedChooser_BuildDragImage(VAdvancedChooser*, const std::vector<VAdvancedChooserItem*>& inSelection,
                                         VRefPtr<VPictureData>& outPicture) override
    {
        fLog += "image" + std::to_string(inSelection.size()) + ";";
        outPicture = inSelection.empty() ? nullptr : inSelection.front()->GetCachedThumbnail();
    }
    void IAdvancedChooser_DoPaste(VAdvancedChooser*, VScrap* inScrap) override
    {
        VString text;
        fLog += inScrap != nullptr && inScrap->GetText(text) ? "paste " + text.ToStdString() + ";" : "paste;";
    }
    void IAdvancedChooser_DoClear(VAdvancedChooser*, const std::vector<VAdvancedChooserItem*>& inSelection) override
    {
        fLog += "clear" + std::to_string(inSelection.size()) + ";";
    }
    // Drops of text only.
    bool IAdvancedChooser_AcceptDrop(VAdvancedChooser*, const VScrap& inScrap) override
    {
        return inScrap.IsTextAvailable();
    }

    int fRequests = 0;
    std::string fLog;
    bool fPutsText = false;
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

TEST_F(Chooser, DragsCarryTheSelectionTheOwnerPutsOnTheDragsPasteboard)
{
    fOwner.fPutsText = true;
    fChooser.DoLeftMouse(VPoint{70, 10}, 0);                            // item 1
    fChooser.DoLeftMouse(VPoint{10, 70}, _VChooser::kModifier_Shift);   // items 1..3
    ASSERT_EQ(Selected(), "0111000");
    EXPECT_TRUE(fChooser.CanStartDrag(VPoint{10, 70}));
    EXPECT_FALSE(fChooser.CanStartDrag(VPoint{150, 140})) << "below the last item";

    // A press on a selected item keeps the selection, which is dragged.
    fChooser.DoLeftMouse(VPoint{140, 10}, 0);   // item 2
    EXPECT_EQ(Selected(), "0111000");
    VRefPtr<VPictureData> cached = AdoptRef(ReadFixture("form-fixture.png"));
    ASSERT_TRUE(cached);
    fList[2]->SetCachedThumbnail(cached.Get());
    VScrap scrap;
    VRefPtr<VPictureData> image;
    ASSERT_TRUE(fChooser.BuildDrag(scrap, image));
    VString text;
    ASSERT_TRUE(scrap.GetText(text));
    EXPECT_EQ(text.ToStdString(), "i1 i2 i3 ");
    EXPECT_EQ(image.Get(), nullptr) << "item 1 has no thumbnail yet";
    fList[1]->SetCachedThumbnail(cached.Get());
    ASSERT_TRUE(fChooser.BuildDrag(scrap, image));
    EXPECT_EQ(image.Get(), cached.Get());
    EXPECT_EQ(fOwner.fLog, "scrap3;image3;scrap3;image3;");
    // The release after the drag leaves the selection; a release without
    // a drag selects the pressed item alone.
    EXPECT_FALSE(fChooser.DoLeftMouseUp());
    EXPECT_EQ(Selected(), "0111000");
    fChooser.DoLeftMouse(VPoint{140, 10}, 0);
    EXPECT_TRUE(fChooser.DoLeftMouseUp());
    EXPECT_EQ(Selected(), "0010000");
    // A press on an item not selected selects it at once.
    fChooser.DoLeftMouse(VPoint{10, 10}, 0);
    EXPECT_EQ(Selected(), "1000000");
    EXPECT_FALSE(fChooser.DoLeftMouseUp());

    // Nothing to drag: no selection, an owner that puts nothing, no owner.
    fChooser.DeselectAll();
    EXPECT_FALSE(fChooser.BuildDrag(scrap, image));
    fChooser.DoLeftMouse(VPoint{10, 10}, 0);
    fOwner.fPutsText = false;
    VScrap empty;
    EXPECT_FALSE(fChooser.BuildDrag(empty, image));
    fChooser.SetScrapDragInterface(nullptr);
    EXPECT_FALSE(fChooser.CanStartDrag(VPoint{10, 10}));
    EXPECT_FALSE(fChooser.BuildDrag(scrap, image));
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

// A chooser drawn by its owner outside a window's views tells the owner
// when it must be drawn again: after its first draw (for the thumbnails)
// and when its list changes, so that new files show without another
// cause to repaint.
TEST_F(Chooser, TheOwnerIsToldToDrawAgainForThumbnailsAndNewLists)
{
    int redraws = 0;
    fChooser.SetRedrawHandler([&redraws] { ++redraws; });
    VRecordingGraphicContext first;
    fChooser.Draw(first);
    EXPECT_EQ(redraws, 1) << "the first draw asks for the thumbnails' draw";
    VRecordingGraphicContext second;
    fChooser.Draw(second);
    EXPECT_EQ(redraws, 1);
    fList.pop_back();
    fChooser.SetList(&fList);
    EXPECT_EQ(redraws, 2);
    fChooser.SetRedrawHandler({});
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

namespace {

// The form of a built-in dialog: the only forms whose choosers the
// control factory builds.
class ChooserDialogForm : public VFormContext {
public:
    bool IsInternalDialog() const override { return true; }
};

// A chooser object made by the control factory in a built-in dialog's
// form: an active text object of that name, 200 x 120 at (20, 10).
struct DialogChooser {
    explicit DialogChooser(const char* inName) : fRecord(newlien())
    {
        lienobj* active = ObjRecord<lienobj>(fRecord);
        active->type = kObjType_Active;
        active->valueKind = CV_Text;
        active->name = VString(inName);
        active->bounds = Rect{10, 20, 130, 220};
        fCell.fKind = CV_Text;
        fSource = AdoptRef<VDataSource>(new VDataSource_value(&fCell, true, kDSOpt_Convert));
        fMade.reset(VFormObject_Control::Instantiate(&fForm, fRecord, 1, fSource.Get()));
    }
    ~DialogChooser()
    {
        fMade.reset();
        DisposeObjHandle(fRecord);
    }
    VFormObject_Chooser* Get() const { return dynamic_cast<VFormObject_Chooser*>(fMade.get()); }

    ChooserDialogForm fForm;
    obj** fRecord;
    VDSCell fCell{};
    VRefPtr<VDataSource> fSource;
    std::unique_ptr<VFormObject_runtime> fMade;
};

}   // namespace

TEST(ChooserFormat, FieldsAreCutAtSemicolonsToFiveOrSeventeen)
{
    struct Case {
        const char* text;
        std::vector<int32_t> fields;
    };
    const Case cases[] = {
        {"0;80;90;1;0", {0, 80, 90, 1, 0}},
        {"", {0, 0, 0, 0, 0}},
        {"0;12", {0, 12, 0, 0, 0}},
        {"0;1;2;3;4;5;6", {0, 1, 2, 3, 4}},
        {"x;;7", {0, 0, 7, 0, 0}},
        {"1;100;120;0;1;a;b;1;2;3;4;5;6;7;8;9;10", {1, 100, 120, 0, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"2;5", {2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VFormObject_Chooser::ParseFormat(VString(c.text)), c.fields) << c.text;
}

TEST_F(Chooser, TheChooserObjectOfADialogHostsTheViewAndRoutesClicksKeysAndEdits)
{
    DialogChooser made("pick_chooser#");   // three cells of 64 a row
    VFormObject_Chooser* object = made.Get();
    ASSERT_NE(object, nullptr);
    // The view exists from the first opening of the page.
    EXPECT_EQ(object->GetChooser(), nullptr);
    EXPECT_FALSE(object->SelectAllItems());
    object->PageOpened(1);
    VAdvancedChooser* view = object->GetChooser();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetBounds().x, 20);
    EXPECT_EQ(view->GetBounds().width, 200);
    // The format gives the cells, the growth and the selection.
    object->SetFormat(VString("0;80;90;1;0"));
    EXPECT_EQ(view->GetCellWidth(), 80);
    EXPECT_EQ(view->GetCellHeight(), 90);
    EXPECT_EQ(view->GetDisplayMode(), VAdvancedChooser::kMode_Thumbnails);
    // Custom cells are larger by their margins.
    object->SetFormat(VString("1;100;120;0;1;;;0;0;10;10;0;0;10;10;5;7"));
    EXPECT_EQ(view->GetCellWidth(), 105);
    EXPECT_EQ(view->GetCellHeight(), 127);
    object->SetFormat(VString("0;64;64;0;1"));
    view->SetList(&fList);
    view->SetDataProvider(&fOwner);
    view->SetScrapDragInterface(&fOwner);
    // Clicks in the form's coordinates reach the cells.
    EXPECT_TRUE(object->DoFrameMouseDown(VPoint{20 + 70, 10 + 10}, 0, false));
    EXPECT_EQ(Selected(), "0100000");
    EXPECT_TRUE(object->DoFrameMouseDown(VPoint{20 + 70, 10 + 70}, kModifier_Shift, false));
    EXPECT_EQ(Selected(), "0111100");
    // The toolbox's arrow moves the current item a row up.
    EXPECT_EQ(view->GetCurrent(), 4);
    VKeyEvent up(kEventSub_KeyDown, VWindow(), 0, VString(), 126, 0);
    EXPECT_TRUE(object->DoFrameKey(up));
    EXPECT_EQ(view->GetCurrent(), 1);
    // The edit actions go to the delegate.
    EXPECT_TRUE(object->IAH_InvokeAction(VString("selectAll")));
    EXPECT_EQ(Selected(), "1111111");
    EXPECT_TRUE(object->IAH_InvokeAction(VString("copy")));
    EXPECT_TRUE(object->IAH_InvokeAction(VString("clear")));
    EXPECT_EQ(fOwner.fLog, "scrap7;clear7;");
    EXPECT_FALSE(object->IAH_InvokeAction(VString("print")));
    // The form draws the view in the object's rectangle, titles included.
    VRecordingGraphicContext gc;
    object->DoPaint(gc, false);
    bool title = false;
    for (const std::string& line : gc.GetLines())
        title = title || line.find("#i1") != std::string::npos;
    EXPECT_TRUE(title);
}

// Drops go to the chooser's scrap delegate: a drag it takes is offered a
// copy, else a move, else nothing; the drop is pasted by the delegate at
// the object's next idle turn, never during the drop itself, and not at
// all once the delegate is gone. Without a delegate the object takes
// drops as any form object does (here: not droppable).
TEST_F(Chooser, DropsGoToTheDelegateWhichPastesThemAtTheNextIdleTurn)
{
    DialogChooser made("drop_chooser#");
    VFormObject_Chooser* object = made.Get();
    ASSERT_NE(object, nullptr);
    VScrap text, picture;
    ASSERT_TRUE(text.PutText(VString("dropped")));
    ASSERT_TRUE(picture.PutPictureData(VString(SCRAP_KIND_PNG), {0x89, 'P', 'N', 'G'}));
    // No view yet, then a view without a delegate: the object's own rules.
    EXPECT_FALSE(object->HasDropDelegate());
    object->PageOpened(1);
    VAdvancedChooser* view = object->GetChooser();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(object->HasDropDelegate());
    EXPECT_FALSE(object->DoCanAcceptDrag(text));
    view->SetList(&fList);
    view->SetScrapDragInterface(&fOwner);
    ASSERT_TRUE(object->HasDropDelegate());
    EXPECT_TRUE(object->DoCanAcceptDrag(text));
    EXPECT_FALSE(object->DoCanAcceptDrag(picture));

    // Passing over: the action offered by the drag decides; a refused drag
    // keeps its action.
    struct Case {
        uint32_t allowed;
        uint32_t offered;
    };
    for (const Case& c : {Case{3, 2}, Case{2, 2}, Case{1, 1}, Case{4, 0}, Case{0, 0}}) {
        uint32_t action = c.allowed;
        object->DoDragOver(text, action);
        EXPECT_EQ(action, c.offered) << c.allowed;
        action = c.allowed;
        object->DoDragOver(picture, action);
        EXPECT_EQ(action, c.allowed) << c.allowed;
    }

    // Refused drops: the action becomes 0 and nothing is pasted.
    uint32_t action = 3;
    EXPECT_FALSE(object->DoReceiveDrag(picture, action));
    EXPECT_EQ(action, 0u);
    action = 4;
    EXPECT_FALSE(object->DoReceiveDrag(text, action));
    EXPECT_EQ(action, 0u);
    object->DoFrameIdle();
    EXPECT_EQ(fOwner.fLog, "");

    // A taken drop: a move when only a move is allowed; the paste waits for
    // the idle turn and comes once, with what was dropped.
    action = 1;
    EXPECT_TRUE(object->DoReceiveDrag(text, action));
    EXPECT_EQ(action, 1u);
    ASSERT_TRUE(text.PutText(VString("changed after the drop")));
    EXPECT_EQ(fOwner.fLog, "");
    object->DoFrameIdle();
    EXPECT_EQ(fOwner.fLog, "paste dropped;");
    object->DoFrameIdle();
    EXPECT_EQ(fOwner.fLog, "paste dropped;");

    // A delegate gone before the idle turn gets nothing.
    action = 2;
    EXPECT_TRUE(object->DoReceiveDrag(text, action));
    EXPECT_EQ(action, 2u);
    view->SetScrapDragInterface(nullptr);
    object->DoFrameIdle();
    EXPECT_EQ(fOwner.fLog, "paste dropped;");
}
