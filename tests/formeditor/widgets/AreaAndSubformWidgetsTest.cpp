// The styled-document area and the subform through the property protocol:
// the area's display settings pushed into its view, its caption page, the
// focus an enterable area takes; the subform's list-form properties offered
// only with a table and a list form, a "table" that is no name or number
// refused, and the names a new table clears in one undo step; the live
// views of the list box and the area: their bounds, their changes, their
// attachment by page.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "formeditor/widgets/detail/VJsonWidgetWrite.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "listbox/VGridView.h"
#include "platform/gui/VFrame.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

using W = VJsonWidgetWrite;
using S = VJsonWidgetSubform;

VJsonWidgetWrite* Area(WidgetDocument& ioDoc, const std::string& inKeys)
{
    return Load<VJsonWidgetWrite>(ioDoc.fDocument,
                                  R"({"type":"write","left":0,"top":0,"width":200,"height":100)" + inKeys + "}");
}

}   // namespace

TEST(StyledAreaWidget, TheViewShowsTheDisplaySettings)
{
    const struct {
        const char* keys;
        uint32_t pageMode;
        uint32_t rulers;
        uint32_t dpi;
        double zoom;
        bool frames;
    } rows[] = {
        {"", W::kLayout_Page, 3, 72, 1.0, true},
        {R"(,"layoutMode":"draft","showVerticalRuler":false,"zoom":150,"dpi":96)", W::kLayout_Draft, 1, 96, 1.5, true},
        {R"(,"layoutMode":"embedded","showHorizontalRuler":false,"showPageFrames":false)", W::kLayout_Embedded, 2, 72,
         1.0, false},
        {R"(,"layoutMode":"sideways","zoom":"big")", W::kLayout_Draft, 3, 72, 1.0, true},   // unknown: a draft
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        WidgetDocument doc;
        VJsonWidgetWrite* area = Area(doc, row.keys);
        ASSERT_NE(area, nullptr);
        VJsonWriteView* view = area->GetView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetPageMode(), row.pageMode);
        EXPECT_EQ(view->GetRulerStatus(), row.rulers);
        EXPECT_EQ(view->GetFontDPI(), row.dpi);
        EXPECT_DOUBLE_EQ(view->GetZoom(), row.zoom);
        EXPECT_EQ(view->ShouldShowFrames(), row.frames);
    }

    // A change through the property list shows at once; its undo too.
    WidgetDocument doc;
    VJsonWidgetWrite* area = Area(doc, "");
    ASSERT_NE(area, nullptr);
    SetResult set = SetWithUndo(doc.fDocument, *area, W::kProp_LayoutMode, R"("draft")");
    EXPECT_TRUE(set.handled && set.refreshList);
    EXPECT_EQ(area->GetView()->GetPageMode(), uint32_t(W::kLayout_Draft));
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(area->GetView()->GetPageMode(), uint32_t(W::kLayout_Page));
    set = SetWithUndo(doc.fDocument, *area, W::kProp_Zoom, R"("large")");
    EXPECT_EQ(set.error, 1);   // only a number is a zoom
    EXPECT_EQ(KeyText(*area, "zoom"), "undefined");
}

TEST(StyledAreaWidget, TheCaptionPageAndTheFocusOfAnEnterableArea)
{
    WidgetDocument doc;
    VJsonWidgetWrite* area = Area(doc, R"(,"dataSource":"vDoc","focusable":false)");
    ASSERT_NE(area, nullptr);
    const std::string page = area->GetView()->GetCaptionPage().ToStdString();
    EXPECT_EQ(page.find("<p class=\"Normal _p1\">vDoc</p>"), page.rfind("<p ")) << page;
    EXPECT_NE(page.find("background-image:url('"), std::string::npos);
    EXPECT_NE(page.find("8ZDocarraIcon.png"), std::string::npos) << page;
    EXPECT_EQ(page.find('\n'), std::string::npos);   // one line
    EXPECT_EQ(area->GetView()->GetText().ToStdString(), "vDoc");
    // A caption is escaped; an empty one is a space.
    EXPECT_NE(W::MakeCaptionPage(VString("a<b&c")).ToStdString().find(">a&lt;b&amp;c</p>"), std::string::npos);
    EXPECT_NE(W::MakeCaptionPage(VString()).ToStdString().find("_p1\"> </p>"), std::string::npos);

    EXPECT_EQ(area->CanHandleProperty(W::kProp_Dropping), -1);
    const std::string before = ObjectText(*area);
    const SetResult set = SetWithUndo(doc.fDocument, *area, W::kProp_Enterable, "true");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(KeyText(*area, "focusable"), "true");
    EXPECT_EQ(area->CanHandleProperty(W::kProp_Dropping), 1);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*area), before);

    // The border only with a style.
    VRecordingGraphicContext none, solid;
    area->DrawObject(none, nullptr, 0, 0);
    (void)SetWithUndo(doc.fDocument, *area, W::kProp_BorderStyle, R"("solid")");
    area->DrawObject(solid, nullptr, 0, 0);
    EXPECT_EQ(none.GetStateDepth(), 0);
    EXPECT_GT(solid.GetLines().size(), none.GetLines().size());
}

TEST(SubformWidget, ListFormPropertiesAndTheTable)
{
    WidgetDocument doc;
    VJsonWidgetSubform* subform = Load<VJsonWidgetSubform>(
        doc.fDocument, R"({"type":"subform","left":0,"top":0,"width":100,"height":60,"detailForm":"Entry",)"
                       R"("listForm":"List","focusable":false})");
    ASSERT_NE(subform, nullptr);
    // No table (a document without a database): no list-form properties.
    for (::LayoutObject::ObjectProperty id :
         {S::kProp_ListForm, S::kProp_PrintFrame, S::kProp_SelectionMode, S::kProp_DeletableInList})
        EXPECT_EQ(subform->CanHandleProperty(id), 0) << id;
    EXPECT_EQ(subform->CanHandleProperty(S::kProp_DetailForm), 1);
    EXPECT_EQ(subform->CanHandleProperty(S::kProp_HideFocusRing), -1);
    EXPECT_EQ(subform->GetCritRoot(), nullptr);

    // A boolean is no table: refused, nothing changes.
    const std::string before = ObjectText(*subform);
    SetResult set = SetWithUndo(doc.fDocument, *subform, S::kProp_Table, "true");
    EXPECT_EQ(set.error, 1);
    EXPECT_EQ(ObjectText(*subform), before);
    // A new table clears both names in the same step; the undo brings them
    // back.
    set = SetWithUndo(doc.fDocument, *subform, S::kProp_Table, "5");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(KeyText(*subform, "table"), "5");
    EXPECT_EQ(KeyText(*subform, "detailForm"), R"("")");
    EXPECT_EQ(KeyText(*subform, "listForm"), R"("")");
    ASSERT_TRUE(doc.fDocument.Undo());
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*subform), before);

    // Without a form to show: the message, or nothing, and an outline.
    VRecordingGraphicContext gc;
    subform->DrawObject(gc, nullptr, 0, 0);
    EXPECT_EQ(gc.GetStateDepth(), 0);
    short w = 0, h = 0;
    subform->BestSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 60);
}

// The list box hosts its grid and the area its document view: each view
// keeps its object's bounds, a change counts until a drawing outside
// in-object editing, and the view is attached to the document's view while
// the object's page is open, shown the first time only.
TEST(FrameWidgets, TheListBoxAndTheAreaHostTheirViewsOnTheirPage)
{
    WidgetDocument doc;
    auto* box = Load<VJsonWidgetListBox>(
        doc.fDocument, R"({"type":"listbox","left":10,"top":20,"width":120,"height":80,"columns":[{"name":"c1"}]})",
        "List");
    VJsonWidgetWrite* area = Area(doc, "");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(box->GetFrameControl(), static_cast<VFrame*>(box->GetGridView()));
    EXPECT_EQ(area->GetFrameControl(), static_cast<VFrame*>(area->GetView()));
    const auto bounds = [](const VFrame* inFrame) {
        const VRect& b = inFrame->GetBounds();
        return std::to_string(int(b.x)) + "," + std::to_string(int(b.y)) + "," + std::to_string(int(b.width)) + "," +
               std::to_string(int(b.height));
    };
    EXPECT_EQ(bounds(box->GetFrameControl()), "10,20,120,80");

    for (VJsonWidgetVFrame* widget : {(VJsonWidgetVFrame*)box, (VJsonWidgetVFrame*)area}) {
        SCOPED_TRACE(widget->GetName().ToStdString());
        VRecordingGraphicContext gc;
        widget->DrawObject(gc, nullptr, 0, 0);
        EXPECT_EQ(widget->GetChangeCount(), 0);
        widget->SetBounds(Rect{30, 5, 90, 205});   // top, left, bottom, right
        EXPECT_EQ(bounds(widget->GetFrameControl()), "5,30,200,60");
        EXPECT_EQ(widget->GetChangeCount(), 1);
        widget->Move(3, -2);
        EXPECT_EQ(bounds(widget->GetFrameControl()), "8,28,200,60");
        EXPECT_EQ(widget->GetChangeCount(), 1);
        // Edited in place, the changes wait for the drawing after it.
        widget->BeginLayoutBuilding(nullptr, nullptr);
        widget->SetDirty();
        widget->DrawObject(gc, nullptr, 0, 0);
        EXPECT_EQ(widget->GetChangeCount(), 2);
        widget->FinishLayoutBuilding(nullptr);
        widget->DrawObject(gc, nullptr, 0, 0);
        EXPECT_EQ(widget->GetChangeCount(), 0);
    }

    // The page opens: attached and shown; closed: deselected and detached;
    // open again: attached, not shown a second time.
    VFrame documentView(VRect{0, 0, 400, 300});
    doc.fDocument.SetDocumentView(&documentView);
    const int page = doc.fDocument.GetCurrentPage();
    EXPECT_EQ(box->GetFrameHost(), nullptr);
    EXPECT_FALSE(box->IsFrameInitialized());
    doc.fDocument.AttachLayoutObject(page);
    for (VJsonWidgetVFrame* widget : {(VJsonWidgetVFrame*)box, (VJsonWidgetVFrame*)area}) {
        EXPECT_EQ(widget->GetFrameHost(), &documentView);
        EXPECT_TRUE(widget->IsFrameInitialized());
        EXPECT_TRUE(widget->GetFrameControl()->IsVisible());
    }
    box->SelectObject();
    box->GetFrameControl()->SetVisible(false);
    doc.fDocument.DetachLayoutObject(page);
    EXPECT_EQ(box->GetFrameHost(), nullptr);
    EXPECT_FALSE(box->IsSelected());
    doc.fDocument.AttachLayoutObject(page);
    EXPECT_EQ(box->GetFrameHost(), &documentView);
    EXPECT_FALSE(box->GetFrameControl()->IsVisible()) << "shown once";
    doc.fDocument.DetachLayoutObject(page);
    doc.fDocument.SetDocumentView(nullptr);
}
