// Tab controls: the tab block (items, current tab, scrolling), the screen
// handler's layout (size class, side, centring, icons only, collapse), the
// printing handler's top-only layout with its scroll arrows, and clicks
// on a laid-out strip: choosing a tab, the scroll arrows, dropping tabs at
// the right end, and the menu of a collapsed strip.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/objects/detail/VFormObject.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/forms/drawing/FlatDrawingSupport.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

namespace fs = std::filesystem;
using ovak::VRect;
using ovak::VString;

namespace {

// A tab control object that keeps what it was asked to redraw.
class RecordingTabControl : public VFormObject_TabControl {
public:
    using VFormObject_TabControl::VFormObject_TabControl;
    void InvalRect(const VRect& inRect) override { fInvalidated.push_back(inRect); }
    std::vector<VRect> fInvalidated;
};

// A square PNG icon of inSide pixels in the folder; its picture reference.
std::unique_ptr<V8ZPictureProxy> MakeIcon(const fs::path& inFolder, const std::string& inName, int inSide)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inSide, inSide);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(image, (inFolder / inName).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
    const ovak::VFilePath folder{VString((inFolder.string() + "/").c_str())};
    return std::unique_ptr<V8ZPictureProxy>(
        V8ZPictureProxy::CreateFromResourcesFolder(folder, VString(("file:" + inName).c_str())));
}

class TabControl : public testing::Test {
protected:
    void SetUp() override
    {
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        fScreen.Init();
        fPrinter.Init();
        ovak::VScriptedAnswers::Get().Reset();
        fDir = fs::path(testing::TempDir()) / ("tabs-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        End();
        fScreen.Deinit();
        fPrinter.Deinit();
        ovak::VScriptedAnswers::Get().Reset();
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
    }

    // A tab control of the titles (the third tab disabled when inDisable)
    // in the rectangle, its current tab inCurrent, opened on the context.
    VI_TabInfoBlock& Begin(const std::vector<const char*>& inTitles, const VRect& inRect, int inCurrent = 0,
                           bool inDisable = false, const V8ZPictureProxy* inIcon = nullptr)
    {
        auto* block = new VI_TabInfoBlock(short(inTitles.size()));
        for (size_t i = 0; i < inTitles.size(); ++i)
            block->SetTabItem(short(i), VString(inTitles[i]), int(i) == inCurrent, !(inDisable && i == 2), inIcon,
                              nullptr);
        block->fCurrentTab = int16_t(inCurrent);
        if (fObj.fOwnsTabBlock)
            delete fObj.fTabBlock;
        fObj.fKind = kVI_TabControl;
        fObj.fObjectType = 16;
        fObj.fFlags = kVI_FlagEnabled;
        fObj.fTabBlock = block;
        fObj.fOwnsTabBlock = true;
        fObj.fFormObject = &fObject;
        fObj.SetVRect(inRect);
        fObj.InitGC(&fGC, 1, false);
        fOpen = true;
        return *block;
    }
    void End()
    {
        if (fOpen)
            fObj.DeinitGC(true);
        fOpen = false;
    }
    // The length of a tab laid out by the screen handler from its title.
    int ScreenTabLength(const VI_TabItemBLock& inItem) const
    {
        return (inItem.fTitleWidth != 0 ? inItem.fTitleWidth + 2 : 0) + 2 * fScreen.fLargeTabCapsWidth;
    }

    GCVI_Handler_Screen fScreen;
    GCVI_Handler_Printer fPrinter;
    ovak::VImageGraphicContext fGC{400, 200};
    RecordingTabControl fObject;
    VIObj fObj;
    bool fOpen = false;
    fs::path fDir;
};

}   // namespace

TEST(TabBlock, ItemsCurrentTabAndScrolling)
{
    VI_TabInfoBlock block(4);
    EXPECT_EQ(block.fItemCount, 4);
    EXPECT_EQ(block.fCurrentTab, 0);
    EXPECT_EQ(block.fFirstVisible, 0);
    block.SetTabItem(1, VString("Two"), 1, 0, nullptr, nullptr);
    block.SetTabItem(9, VString("Outside"), 1, 1, nullptr, nullptr);   // ignored
    block.SetTabItem(-1, VString("Outside"), 1, 1, nullptr, nullptr);
    ASSERT_NE(block.GetItemPtr(1), nullptr);
    EXPECT_EQ(block.GetItemPtr(1)->fTitle.ToStdString(), "Two");
    EXPECT_FALSE(block.GetItemPtr(1)->fEnabled);
    EXPECT_TRUE(block.GetItemPtr(1)->fSelected);
    block.fCurrentTab = 1;
    EXPECT_EQ(block.GetItemPtr(-1), block.GetItemPtr(1));
    EXPECT_EQ(block.GetItemPtr(-2), nullptr);
    EXPECT_EQ(block.GetItemPtr(4), nullptr);
    block.fCurrentTab = -1;
    EXPECT_EQ(block.GetItemPtr(-1), nullptr);

    // Scrolling stops at both ends.
    EXPECT_FALSE(block.ScrollLeft());
    block.fLastVisible = 3;
    EXPECT_FALSE(block.ScrollRight());
    EXPECT_EQ(block.fFirstVisible, 0);
    block.fLastVisible = 2;
    EXPECT_TRUE(block.ScrollRight());
    EXPECT_EQ(block.fFirstVisible, 1);
    EXPECT_TRUE(block.ScrollLeft());
    EXPECT_EQ(block.fFirstVisible, 0);

    // A copied item keeps its legacy rectangle, not its toolbox one.
    VI_TabItemBLock& item = *block.GetItemPtr(0);
    item.fMacRect = Rect{1, 2, 3, 4};
    item.fRect = VRect{2, 1, 2, 2};
    item.fTitleWidth = 17;
    const VI_TabItemBLock copy(item);
    EXPECT_EQ(copy.fMacRect.right, 4);
    EXPECT_TRUE(copy.fRect.IsEmpty());
    EXPECT_EQ(copy.fTitleWidth, 17);
}

TEST(TabBlock, BuiltFromTheTabControlsList)
{
    ovak::VRefPtr<ovak::VTree> list;
    list.Adopt(new ovak::VTree());
    for (const char* title : {"Red", "Green", "Blue", "Grey"})
        list->NewChild(VString(title), 0, nullptr);
    VFormObject_TabControl object;
    object.SetChoiceList(list.Get());
    object.SetCurrentSelectedTab(2);
    object.fFirstVisibleTab = 9;   // beyond the 4 tabs: lowered to 4
    VI_TabInfoBlock block(object);
    EXPECT_EQ(block.fItemCount, 4);
    EXPECT_EQ(block.fCurrentTab, 1);
    EXPECT_EQ(block.fFirstVisible, 3);
    EXPECT_EQ(object.fFirstVisibleTab, 4);
    EXPECT_TRUE(block.GetItemPtr(1)->fSelected);
    EXPECT_FALSE(block.GetItemPtr(0)->fSelected);
    EXPECT_EQ(block.GetItemPtr(2)->fTitle.ToStdString(), "Blue");

    VFormObject_TabControl empty;
    VI_TabInfoBlock none(empty);
    EXPECT_EQ(none.fItemCount, 0);
    EXPECT_EQ(none.GetItemPtr(-1), nullptr);
}

// Tabs that fit are centred along the strip, one after the other, with the
// strip and the pane where the side puts them; tabs that fit exactly by the
// measure stay inside the strip.
TEST_F(TabControl, ScreenLayoutCentresTabsThatFit)
{
    VI_TabInfoBlock& block = Begin({"One", "Two", "Three"}, VRect{10, 20, 300, 120}, 1);
    fScreen.xBuildTabRect(fObj);
    EXPECT_FALSE(block.fLayoutFlag);
    EXPECT_FALSE(block.fPopupFlag);
    EXPECT_EQ(block.fLastVisible, 2);
    EXPECT_EQ(block.fTabDirection, 0);
    EXPECT_EQ(block.fTabHeight, ThemeLargeTabHeight);
    const int t = ThemeLargeTabHeight;
    EXPECT_EQ(block.fTabRect, (VRect{10, 22, 300, double(t)}));
    EXPECT_EQ(block.fPaneRect, (VRect{10, 20 + double((t + 2) / 2), 300, 120 - double((t + 2) / 2)}));
    int n = 1 - 3;
    for (int i = 0; i < 3; ++i)
        n += ScreenTabLength(block.fItems[size_t(i)]);
    double x = 10 + (300 - n) / 2;
    for (int i = 0; i < 3; ++i) {
        const VRect& r = block.fItems[size_t(i)].fRect;
        EXPECT_EQ(r.x, x) << "tab " << i;
        EXPECT_EQ(r.width, ScreenTabLength(block.fItems[size_t(i)])) << "tab " << i;
        EXPECT_EQ(r.y, 22);
        EXPECT_EQ(r.height, t);
        x = r.GetRight() - 1;   // neighbours share their border
    }
    EXPECT_EQ(block.fItems[2].fRect.GetRight(), 10 + (300 - n) / 2 + n);
    EXPECT_EQ(block.fCurrentItem, nullptr);

    // Justification 9 puts the tabs at the bottom, 11 on the left.
    fObj.fJustification = 9;
    fScreen.xBuildTabRect(fObj);
    EXPECT_EQ(block.fTabDirection, 1);
    EXPECT_EQ(block.fTabRect.GetBottom(), 140);
    fObj.fJustification = 11;
    fScreen.xBuildTabRect(fObj);
    EXPECT_EQ(block.fTabDirection, 3);
    EXPECT_EQ(block.fTabRect.width, t + 2);
}

TEST_F(TabControl, TabsThatFitExactlyStayInTheStrip)
{
    // Three tabs measured to fit a strip of exactly their length.
    VI_TabInfoBlock& block = Begin({"A", "B", "C"}, VRect{0, 0, 300, 60});
    fScreen.xBuildTabRect(fObj);
    int n = 1 - 3;
    for (const VI_TabItemBLock& item : block.fItems)
        n += ScreenTabLength(item);
    fObj.SetVRect(VRect{0, 0, double(n), 60});
    fScreen.xBuildTabRect(fObj);
    EXPECT_FALSE(block.fLayoutFlag);
    EXPECT_EQ(block.fLastVisible, 2);
    EXPECT_EQ(block.fItems[2].fRect.GetRight(), n);
}

// A small font puts the tabs in the mini size class (tab height 17).
TEST_F(TabControl, SmallContentUsesTheMiniSize)
{
    VI_TabInfoBlock& block = Begin({"A", "B"}, VRect{0, 0, 200, 80});
    ovak::VRefPtr<ovak::VFont> small;
    small.Adopt(fGC.GetFont()->DeriveFontSize(7));
    fGC.SetFont(small.Get());
    fScreen.xBuildTabRect(fObj);
    EXPECT_EQ(block.fTabHeight, 17);
}

// Tabs that do not fit, all with icons, show icons only; one without an
// icon collapses the strip at once into one pop-up tab.
TEST_F(TabControl, ScreenLayoutShowsIconsOnlyOrCollapses)
{
    std::unique_ptr<V8ZPictureProxy> icon = MakeIcon(fDir, "icon.png", 12);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 12);
    {
        VI_TabInfoBlock& block =
            Begin({"Customers", "Invoices", "Products"}, VRect{0, 0, 120, 80}, 0, false, icon.get());
        EXPECT_EQ(block.fIconCount, 3);
        EXPECT_EQ(block.fWidestIcon, 12);
        fScreen.xBuildTabRect(fObj);
        EXPECT_TRUE(block.fOptionBit);
        EXPECT_FALSE(block.fLayoutFlag);
        EXPECT_FALSE(block.fPopupFlag);
        for (const VI_TabItemBLock& item : block.fItems)
            EXPECT_EQ(item.fRect.width, 12 + 2 * fScreen.fLargeTabCapsWidth);
        // The icons-only strip draws no title.
        End();
        ovak::VRecordingGraphicContext recorder;
        fObj.InitGC(&recorder, 1, false);
        fOpen = true;
        fScreen.xDraw_TabControl(fObj);
        EXPECT_TRUE(flattest::LinesWith(recorder, "Customers").empty());
        EXPECT_EQ(flattest::LinesWith(recorder, "image").size(), 3u);
        End();
    }
    {
        VI_TabInfoBlock& block = Begin({"Customers", "Invoices", "Products"}, VRect{0, 0, 120, 80});
        fScreen.xBuildTabRect(fObj);
        EXPECT_TRUE(block.fLayoutFlag);
        EXPECT_TRUE(block.fPopupFlag);
        EXPECT_EQ(block.fLastVisible, 2);
        // As wide as the widest tab (caps, gap, 23 and its title), at most
        // the strip.
        double widest = 0;
        for (const char* title : {"Customers", "Invoices", "Products"}) {
            double w = 0, h = 0;
            GCVI_Handler::MeasureText(fGC, VString(title), w, h, kVI_TextSingleLine);
            widest = std::max(widest, fScreen.fLargeTabCapsWidth + 4 + 23 + std::trunc(w));
        }
        const VRect& popup = block.fItems[0].fRect;
        EXPECT_EQ(popup.width, std::min(widest, 120.0));
        EXPECT_EQ(block.fItems[0].fTitleWidth, popup.width);
        EXPECT_EQ(popup.x, std::trunc((120 - popup.width) / 2));
    }
}

TEST_F(TabControl, ClickChoosesAnEnabledTab)
{
    VI_TabInfoBlock& block = Begin({"One", "Two", "Three", "Four"}, VRect{0, 0, 360, 100}, 0, true);
    fScreen.xBuildTabRect(fObj);
    const VRect second = block.fItems[1].fRect;
    const VRect first = block.fItems[0].fRect;
    fScreen.TrackTabControl(fObj, {second.x + 2, second.y + 2});
    EXPECT_EQ(fObj.fData, 1);
    EXPECT_EQ(block.fCurrentTab, 1);
    EXPECT_TRUE(block.fItems[1].fSelected);
    EXPECT_FALSE(block.fItems[0].fSelected);
    ASSERT_EQ(fObject.fInvalidated.size(), 2u);
    EXPECT_EQ(fObject.fInvalidated[0], first);
    EXPECT_EQ(fObject.fInvalidated[1], block.fItems[1].fRect);

    // The current tab again, a disabled tab, or no tab: -1, nothing changes.
    fObject.fInvalidated.clear();
    const VRect third = block.fItems[2].fRect;
    for (const ovak::VPointOf<double>& point :
         {ovak::VPointOf<double>{second.x + 2, second.y + 2}, ovak::VPointOf<double>{third.x + 2, third.y + 2},
          ovak::VPointOf<double>{5, 90}}) {
        fScreen.TrackTabControl(fObj, point);
        EXPECT_EQ(fObj.fData, -1);
        EXPECT_EQ(block.fCurrentTab, 1);
    }
    EXPECT_TRUE(fObject.fInvalidated.empty());
    EXPECT_EQ(block.fCurrentItem, nullptr);
}

// The printing layout keeps the tabs on top and shows scroll arrows when
// they overflow; the arrows scroll the strip and then drop tabs at the
// right end.
TEST_F(TabControl, ScrollArrowsScrollAndDropTabs)
{
    VI_TabInfoBlock& block = Begin({"January", "February", "March", "April", "May", "June"}, VRect{0, 0, 200, 100}, 0);
    fObj.fJustification = 9;   // printed tabs ignore the side
    fPrinter.xBuildTabRect(fObj);
    EXPECT_EQ(fObj.fJustification, 0);
    EXPECT_EQ(block.fTabDirection, 0);
    ASSERT_TRUE(block.fLayoutFlag);
    EXPECT_EQ(block.fScrollArrowWidth, 37);
    EXPECT_EQ(block.fRightScrollerRect, (VRect{184, 0, 16, 16}));
    EXPECT_EQ(block.fLeftScrollerRect, (VRect{168, 0, 16, 16}));
    EXPECT_LT(block.fLastVisible, 5);

    const ovak::VPointOf<double> right{190, 8}, left{172, 8};
    fPrinter.TrackTabControl(fObj, right);
    EXPECT_EQ(fObj.fData, -1);
    EXPECT_EQ(block.fFirstVisible, 1);
    ASSERT_EQ(fObject.fInvalidated.size(), 1u);
    EXPECT_EQ(fObject.fInvalidated[0], block.fTabRect);
    fPrinter.TrackTabControl(fObj, left);
    EXPECT_EQ(block.fFirstVisible, 0);
    fPrinter.TrackTabControl(fObj, left);   // at the left end: nothing moves
    EXPECT_EQ(block.fFirstVisible, 0);
    EXPECT_EQ(fObject.fInvalidated.size(), 2u);

    // Scroll right until the last tab is in view, then drop tabs.
    for (int i = 0; i < 10 && block.fLastVisible < 5; ++i)
        fPrinter.TrackTabControl(fObj, right);
    ASSERT_EQ(block.fLastVisible, 5);
    const int first = block.fFirstVisible;
    fPrinter.TrackTabControl(fObj, right);
    EXPECT_EQ(fObj.fData, -1);
    EXPECT_GE(block.fFirstVisible, first);
    EXPECT_TRUE(block.fItems[5].fRect.GetRight() <= block.fTabRect.GetRight() - 32 ||
                block.fFirstVisible == block.fLastVisible);
    EXPECT_EQ(block.fCurrentTab, 0);
}

// A collapsed strip shows the menu "_tabControlMenu" of the tabs on a
// click of its pop-up tab and takes the chosen item.
TEST_F(TabControl, MenuModeTakesTheScriptedChoice)
{
    ovak::VRefPtr<ovak::VTree> list;
    list.Adopt(new ovak::VTree());
    const std::vector<const char*> titles{"Customers", "Invoices", "Products", "Suppliers"};
    for (const char* title : titles)
        list->NewChild(VString(title), 0, nullptr);
    fObject.SetChoiceList(list.Get());
    VI_TabInfoBlock& block = Begin(titles, VRect{0, 0, 120, 80}, 1, true);
    fScreen.xBuildTabRect(fObj);
    ASSERT_TRUE(block.fPopupFlag);
    const VRect popup = block.fItems[0].fRect;
    const ovak::VPointOf<double> inside{popup.x + 4, popup.y + 4};

    ovak::VScriptedAnswers& answers = ovak::VScriptedAnswers::Get();
    answers.Push(ovak::VScriptedAnswer::MenuItemAt(3));
    fScreen.TrackTabControl(fObj, inside);
    EXPECT_EQ(fObj.fData, 3);
    EXPECT_EQ(block.fCurrentTab, 3);
    ovak::VScriptedQuestion question;
    ASSERT_TRUE(answers.GetLastQuestion(question));
    EXPECT_EQ(question.fTitle.ToStdString(), "_tabControlMenu");
    ASSERT_EQ(question.fChoices.size(), 4u);
    EXPECT_EQ(question.fChoices[0].ToStdString(), "Customers");

    // The current tab's own item, a disabled tab, a cancel, or a click
    // beside the pop-up tab: -1.
    answers.Push(ovak::VScriptedAnswer::MenuItemAt(3));
    fScreen.TrackTabControl(fObj, inside);
    EXPECT_EQ(fObj.fData, -1);
    answers.Push(ovak::VScriptedAnswer::MenuItemAt(2));
    fScreen.TrackTabControl(fObj, inside);
    EXPECT_EQ(fObj.fData, -1);
    fScreen.TrackTabControl(fObj, inside);   // no answer queued: cancelled
    EXPECT_EQ(fObj.fData, -1);
    const size_t asked = answers.GetQuestionCount();
    fScreen.TrackTabControl(fObj, {popup.GetRight() + 30, 60});
    EXPECT_EQ(fObj.fData, -1);
    EXPECT_EQ(answers.GetQuestionCount(), asked);
    EXPECT_EQ(block.fCurrentTab, 3);
}

// Drawing: a strip that fits draws one tab per item with its title, and
// tab blocks with no items or a current tab beyond the count draw safely.
TEST_F(TabControl, DrawingTabsAndBadBlocks)
{
    ovak::VRecordingGraphicContext recorder;
    for (GCVI_Handler* handler : {static_cast<GCVI_Handler*>(&fScreen), static_cast<GCVI_Handler*>(&fPrinter)}) {
        auto* block = new VI_TabInfoBlock(3);
        for (short i = 0; i < 3; ++i)
            block->SetTabItem(i, VString(i == 0 ? "Alpha" : i == 1 ? "Beta" : "Gamma"), i == 0, 1, nullptr, nullptr);
        VIObj obj;
        obj.fKind = kVI_TabControl;
        obj.fFlags = kVI_FlagEnabled;
        obj.fTabBlock = block;
        obj.fOwnsTabBlock = true;
        obj.SetVRect(VRect{0, 0, 300, 100});
        recorder.ClearLog();
        flattest::DrawInWindow(*handler, &recorder, obj, 1);
        for (const char* title : {"Alpha", "Beta", "Gamma"})
            EXPECT_EQ(flattest::LinesWith(recorder, title).size(), 1u) << title;
        EXPECT_EQ(block->fCurrentItem, nullptr);

        for (int variant = 0; variant < 2; ++variant) {
            VIObj bad;
            bad.fKind = kVI_TabControl;
            bad.fFlags = kVI_FlagEnabled;
            bad.fTabBlock = new VI_TabInfoBlock(short(variant == 0 ? 0 : 2));
            bad.fTabBlock->fCurrentTab = int16_t(variant == 0 ? 0 : 7);
            bad.fOwnsTabBlock = true;
            bad.SetVRect(VRect{0, 0, 100, 60});
            flattest::DrawInWindow(*handler, &recorder, bad, 1);
            handler->TrackTabControl(bad, {99, 59});   // on no tab
            EXPECT_EQ(bad.fData, -1);
        }
    }
}
