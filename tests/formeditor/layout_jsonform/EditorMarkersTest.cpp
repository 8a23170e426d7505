// The markers of a list form in the project form editor: a marker dragged
// with and without Shift (the markers after it following), the limits of a
// drag, the selected objects below a moved marker moving and those across
// it stretching, header and break lines deleted with Command and copied
// with Option, the width marker kept by the editor, each one undo step;
// the titles shown while a marker is dragged.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VFormMarkers.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"

using namespace ovak;
using namespace editortests;

namespace {

constexpr const char* kListForm =
    R"({"width":300,"height":260,"markerHeader":[40,60],"markerBody":100,"markerBreak":[150],"markerFooter":200,)"
    R"("pages":[null,{"objects":{)"
    R"("A":{"type":"rectangle","left":20,"top":10,"width":60,"height":20},)"
    R"("C":{"type":"rectangle","left":120,"top":90,"width":50,"height":30},)"
    R"("D":{"type":"rectangle","left":120,"top":160,"width":50,"height":10}}}]})";

std::string Markers(VJSONLayoutDocument& inDocument)
{
    const VFormMarkers& markers = inDocument.GetProps().fMarkers;
    std::string text;
    for (int i = 0; i < markers.GetCount(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(markers.GetValue(i, nullptr));
    return text;
}

// A press on marker inIndex, dragged to the vertical form position inTo.
void DragMarker(EditorForm& ioForm, int inIndex, int inFrom, int inTo, uint32_t inModifiers = 0)
{
    ioForm.fEditor->TrackTaquet(inIndex, Point{int16_t(inFrom), 10}, inModifiers, false);
    ioForm.fEditor->DoMouseMove(Point{int16_t((inFrom + inTo) / 2), 10}, inModifiers);
    ioForm.fEditor->DoMouseMove(Point{int16_t(inTo), 10}, inModifiers);
    ioForm.fEditor->DoMouseUp(Point{int16_t(inTo), 10}, inModifiers);
}

}   // namespace

TEST(EditorMarkers, DraggingAMarkerWithAndWithoutShift)
{
    struct Case {
        const char* name;
        int index, from, to;
        uint32_t modifiers;
        const char* markers;
    } cases[] = {
        {"the body alone", 2, 100, 120, 0, "40,60,120,150,200"},
        {"the body and the markers after it", 2, 100, 120, kModifier_Shift, "40,60,120,170,220"},
        {"stopped by the next marker", 2, 100, 190, 0, "40,60,150,150,200"},
        {"stopped by the previous marker", 2, 100, 10, 0, "40,60,60,150,200"},
        {"the first marker stops at 0", 0, 40, -30, 0, "0,60,100,150,200"},
        {"the last one has no upper limit below 32767", 4, 200, 900, 0, "40,60,100,150,900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorForm form(kListForm);
        ASSERT_EQ(Markers(form.fDocument), "40,60,100,150,200");
        const size_t steps = form.fDocument.CountUndoSteps();
        DragMarker(form, c.index, c.from, c.to, c.modifiers);
        EXPECT_EQ(Markers(form.fDocument), c.markers);
        EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(Markers(form.fDocument), "40,60,100,150,200");
    }
}

TEST(EditorMarkers, SelectedObjectsBelowMoveAndAcrossStretch)
{
    EditorForm form(kListForm);
    form.fEditor->SelectObject(form.Object("A"));
    form.fEditor->SelectObject(form.Object("C"));
    form.fEditor->SelectObject(form.Object("D"));
    DragMarker(form, 2, 100, 120);   // the body, band from the header at 60
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,10,80,30") << "above the band: stays";
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,90,170,140") << "across the marker: stretches";
    EXPECT_EQ(EditorForm::Bounds(form.Object("D")), "120,180,170,190") << "below: moves";
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,90,170,120");
    EXPECT_EQ(EditorForm::Bounds(form.Object("D")), "120,160,170,170");
}

TEST(EditorMarkers, CommandDeletesAndOptionCopiesLines)
{
    EditorForm form(kListForm);
    const size_t steps = form.fDocument.CountUndoSteps();
    // The body is no line to delete, nor is the first header line.
    form.fEditor->TrackTaquet(2, Point{100, 10}, kModifier_Command, false);
    form.fEditor->TrackTaquet(0, Point{40, 10}, kModifier_Command, false);
    EXPECT_EQ(Markers(form.fDocument), "40,60,100,150,200");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps);
    // The second header line goes, in one step.
    form.fEditor->TrackTaquet(1, Point{60, 10}, kModifier_Command, false);
    EXPECT_EQ(Markers(form.fDocument), "40,100,150,200");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(Markers(form.fDocument), "40,60,100,150,200");

    // Option copies the break and drags the line pressed, the copy after
    // it staying; undoing takes the copy away too.
    DragMarker(form, 3, 150, 130, kModifier_Option);
    EXPECT_EQ(form.fDocument.GetProps().fMarkers.GetBreakCount(), 2);
    EXPECT_EQ(Markers(form.fDocument), "40,60,100,130,150,200");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(Markers(form.fDocument), "40,60,100,150,200");
}

TEST(EditorMarkers, TheWidthMarkerIsTheEditorsOwn)
{
    EditorForm form(kListForm);
    EXPECT_EQ(form.fEditor->GetWidthMarker(), 100);
    form.fEditor->TrackTaquet(0, Point{5, 100}, 0, true);
    form.fEditor->DoMouseMove(Point{5, 250}, 0);
    form.fEditor->DoMouseUp(Point{5, 1200}, 0);
    EXPECT_EQ(form.fEditor->GetWidthMarker(), 1000) << "at most 1000";
    EXPECT_EQ(Markers(form.fDocument), "40,60,100,150,200");
}

TEST(EditorMarkers, TitlesShowEachMarkerAndAPressOnOneDragsIt)
{
    EditorForm form(kListForm);
    form.fEditor->ShowHideLabels();
    ASSERT_TRUE(form.fEditor->AreMarkersShown()) << "the titles show the markers";
    VRecordingGraphicContext recording;
    form.fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
    const std::string log = recording.GetLog();
    for (const char* title : {"Header 40", "Header 60", "Body 100", "Break 150", "Footer 200"})
        EXPECT_NE(log.find(title), std::string::npos) << title << "\n" << log;
    ASSERT_EQ(form.fEditor->GetTitleRects().size(), 5u);
    const VRect body = form.fEditor->GetTitleRects()[2];
    EXPECT_EQ(body.y, 100);

    // A press on the body's title drags the body.
    const int16_t h = int16_t(body.x + 3), v = int16_t(body.y + 3);
    form.fEditor->DoMouseDown(Point{v, h}, 0);
    form.fEditor->DoMouseMove(Point{int16_t(v + 10), h}, 0);
    form.fEditor->DoMouseUp(Point{int16_t(v + 20), h}, 0);
    EXPECT_EQ(Markers(form.fDocument), "40,60,120,150,200");

    // Hidden titles take no click: the press is on the form again.
    form.fEditor->ShowHideLabels();
    form.fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
    form.fEditor->DoMouseDown(Point{int16_t(v + 20), h}, 0);
    form.fEditor->DoMouseUp(Point{int16_t(v + 40), h}, 0);
    EXPECT_EQ(Markers(form.fDocument), "40,60,120,150,200");
}

// While a marker is dragged its title shows where it is going, even with
// the titles off; the option comes back at the release or a cancel.
TEST(EditorMarkers, ADraggedMarkerShowsItsPositionInItsTitle)
{
    EditorForm form(kListForm);
    // The markers shown, their titles not.
    if (!form.fEditor->AreMarkersShown())
        form.fEditor->ShowHideMarkers();
    if (form.fEditor->AreMarkerLabelsShown())
        form.fEditor->ShowHideLabels();
    ASSERT_TRUE(form.fEditor->AreMarkersShown());
    ASSERT_FALSE(form.fEditor->AreMarkerLabelsShown());
    auto painted = [&] {
        VRecordingGraphicContext recording;
        form.fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
        return recording.GetLog();
    };
    EXPECT_EQ(painted().find("Body 100"), std::string::npos) << "no title before the drag";

    form.fEditor->TrackTaquet(2, Point{100, 10}, 0, false);
    EXPECT_TRUE(form.fEditor->AreMarkerLabelsShown());
    form.fEditor->DoMouseMove(Point{115, 10}, 0);
    const std::string during = painted();
    EXPECT_NE(during.find("Body 115"), std::string::npos) << during;
    EXPECT_NE(during.find("Header 40"), std::string::npos) << "the other markers' titles too";
    form.fEditor->DoMouseUp(Point{120, 10}, 0);
    EXPECT_FALSE(form.fEditor->AreMarkerLabelsShown()) << "the option as it was";
    EXPECT_EQ(Markers(form.fDocument), "40,60,120,150,200");
    EXPECT_EQ(painted().find("Body 120"), std::string::npos);

    // Titles shown before stay shown; the width marker shows none.
    form.fEditor->ShowHideLabels();
    DragMarker(form, 3, 150, 160);
    EXPECT_TRUE(form.fEditor->AreMarkerLabelsShown());
    form.fEditor->ShowHideLabels();
    form.fEditor->TrackTaquet(0, Point{5, 100}, 0, true);
    EXPECT_FALSE(form.fEditor->AreMarkerLabelsShown());
    form.fEditor->DoMouseUp(Point{5, 120}, 0);
}

TEST(EditorMarkers, WhatAFormShowsFollowsThePreferencesAndItsDestination)
{
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    VFormEditorPref& shared = *VFormEditorMgr_JSON::Get()->GetPreferences();
    const bool savedMarkers = shared.fMarkers, savedLimits = shared.fLimits, savedPaper = shared.fPaper;
    shared.fMarkers = shared.fLimits = shared.fPaper = true;
    struct Case {
        const char* destination;
        bool markers, limits;
        int margin;
    } cases[] = {
        {"detailScreen", false, true, 20},
        {"listScreen", true, true, 20},   // no table needed for markers
        {"detailPrinter", false, false, 0},
        {"listPrinter", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        std::string json = kListForm;
        json.insert(1, std::string(R"("destination":")") + c.destination + R"(",)");
        EditorForm form(json.c_str());
        EXPECT_EQ(form.fEditor->AreMarkersShown(), c.markers);
        EXPECT_EQ(form.fEditor->AreLimitsShown(), c.limits);
        EXPECT_EQ(form.fEditor->GetMargin(), c.margin);
    }
    shared.fMarkers = savedMarkers;
    shared.fLimits = savedLimits;
    shared.fPaper = savedPaper;
    VFormEditorMgr_JSON::DeInit();
}
