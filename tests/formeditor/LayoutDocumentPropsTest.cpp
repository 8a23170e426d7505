// The form-level properties of a JSON form over its root object: a new form
// reads without error from the "form" defaults, values of the wrong kind
// are marked and kept, window sizing and destination words, copies that
// share nothing with the form, resets and the geometry stamp; the print
// settings of the page format; and the property list over several selected
// objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONSelectionProps.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// Props over a root read from text (kept alive by the fixture).
struct PropsOver {
    // Load reads from the root handed over by SetLoadedSettings, so the two calls must stay in
    // this order.
    explicit PropsOver(const char* inJSON) : fRoot(Parse(inJSON))
    {
        fProps.SetLoadedSettings(fRoot.Get());
        fProps.Load();
    }
    // Declared before fProps on purpose: members are destroyed in reverse order, so the root
    // outlives the props that were given a plain pointer to it.
    VRefPtr<VJSONObject> fRoot;
    VLayoutDocumentProps fProps;
};

TEST(LayoutDocumentProps, ANewFormReadsEverySlotWithoutError)
{
    // An empty root is the case where no slot finds a key, so what the slots hold here comes from
    // the defaults. An error on a slot would mean that its default is itself of the wrong kind;
    // the slot's key is printed to tell which one.
    PropsOver form("{}");
    for (const VJSONLayoutProp* slot : form.fProps.GetSlots())
        EXPECT_EQ(slot->GetError(), 0) << slot->GetKey()->ToStdString();
    // The count is exact, so adding or removing a form-level slot has to change this number too.
    EXPECT_EQ(form.fProps.GetSlots().size(), 26u);
    EXPECT_EQ(form.fProps.Get_WindowSizingX(), VLayoutDocumentProps::e_variable);
    EXPECT_EQ(form.fProps.Get_WindowSizingY(), VLayoutDocumentProps::e_variable);
    // Reading wrote nothing into the form.
    EXPECT_EQ(Text(form.fRoot.Get()), "{}");
}

TEST(LayoutDocumentProps, WordsOfTheFormAndValuesOfTheWrongKind)
{
    // Each row loads one small form and looks at it from four sides: the error of one slot, the
    // horizontal sizing, the destination and the JSON text. The last two expected values are
    // checked in rows about other keys as well, where they show the result for a form without
    // those keys.
    struct Case {
        const char* json;
        const char* key;   // the slot looked at
        // 0 for a value that was accepted, 1 for a value of the wrong kind or a sizing word that
        // is not known. The match is by case: "fixed" gives 0, "Fixed" gives 1.
        int error;
        // A missing key and a bad value read differently: without "windowSizingX" the answer is
        // e_variable, but with "Fixed" or 3 it is e_fixed, along with the error on the slot.
        int sizingX;   // Get_WindowSizingX
        // A form without the key gives 1, "listScreen" 2 and "listPrinter" 4. An unknown word such
        // as "elsewhere" gives 0 and, unlike an unknown sizing word, leaves no error on the slot.
        short destination;
    };
    const Case cases[] = {
        {R"({"windowSizingX":"fixed"})", "windowSizingX", 0, VLayoutDocumentProps::e_fixed, 1},
        {R"({"windowSizingX":"Fixed"})", "windowSizingX", 1, VLayoutDocumentProps::e_fixed, 1},
        {R"({"windowSizingX":3})", "windowSizingX", 1, VLayoutDocumentProps::e_fixed, 1},
        {R"({"destination":"listScreen"})", "destination", 0, VLayoutDocumentProps::e_variable, 2},
        {R"({"destination":"listPrinter"})", "destination", 0, VLayoutDocumentProps::e_variable, 4},
        {R"({"destination":"elsewhere"})", "destination", 0, VLayoutDocumentProps::e_variable, 0},
        {R"({"windowMinWidth":"wide"})", "windowMinWidth", 1, VLayoutDocumentProps::e_variable, 1},
        {R"({"memorizeGeometry":1})", "memorizeGeometry", 1, VLayoutDocumentProps::e_variable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PropsOver form(c.json);
        // Looked up by the key as it stands in the JSON. The check for null must end the test,
        // since the next line reads through the pointer.
        const VJSONLayoutProp* slot = form.fProps.FindSlot(VString(c.key));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetError(), c.error);
        EXPECT_EQ(int(form.fProps.Get_WindowSizingX()), c.sizingX);
        EXPECT_EQ(form.fProps.Get_Destination(), c.destination);
        // Kept as the form has it.
        EXPECT_EQ(Text(form.fRoot.Get()), c.json);
    }
    // A sizing word other than the two is refused, the stored one kept.
    PropsOver form(R"({"windowSizingY":"fixed"})");
    // The refusal is seen in two places: the slot's error becomes 1, and the root still holds
    // "fixed", so nothing was written through the accessor.
    form.fProps.fWindowSizingY.Set(VString("sometimes"), form.fProps.GetAccessor(), nullptr);
    EXPECT_EQ(form.fProps.fWindowSizingY.GetError(), 1);
    EXPECT_EQ(Text(form.fRoot.Get()), R"({"windowSizingY":"fixed"})");
    // A valid value set after the refused one goes through, so an earlier error does not block the
    // slot. The enumerator is stored as its word, "variable", not as a number.
    form.fProps.fWindowSizingY.Set(VLayoutDocumentProps::e_variable, form.fProps.GetAccessor(), nullptr);
    EXPECT_EQ(Text(form.fRoot.Get()), R"({"windowSizingY":"variable"})");
}

TEST(LayoutDocumentProps, CopiesResetsAndTheGeometryStamp)
{
    // One key for each part of the test: the object is copied, the stamp is counted up and the
    // title is reset.
    PropsOver form(R"({"pageFormat":{"paperName":"A4"},"geometryStamp":41,"windowTitle":"T"})");
    VJSONValue copy;
    ASSERT_TRUE(form.fProps.GetJSONProperty(VString("pageFormat"), copy, false));
    ASSERT_NE(copy.GetObject(), nullptr);
    // Different pointers with the same text: the caller gets an object of its own, and changing it
    // cannot reach the form's page format.
    EXPECT_NE(copy.GetObject(), form.fRoot->GetProperty(VString("pageFormat")).GetObject());
    EXPECT_EQ(Text(copy.GetObject()), R"({"paperName":"A4"})");

    PropsOver bare("{}");
    VJSONValue none;
    // The last argument asks for the default when the key is absent. With false, a known key that
    // the form lacks still succeeds and leaves the value undefined; with true it yields an object.
    // A key without a slot fails even with true, so the return value tells known from unknown
    // keys, not present from absent ones.
    ASSERT_TRUE(bare.fProps.GetJSONProperty(VString("pageFormat"), none, false));
    EXPECT_TRUE(none.IsUndefined());
    ASSERT_TRUE(bare.fProps.GetJSONProperty(VString("pageFormat"), none, true));
    ASSERT_NE(none.GetObject(), nullptr);
    EXPECT_FALSE(bare.fProps.GetJSONProperty(VString("noSuchKey"), none, true));

    // Each call adds one and writes it into the root at once: 41 becomes 42, then 43.
    form.fProps.TouchGeometryStamp();
    form.fProps.TouchGeometryStamp();
    EXPECT_EQ(form.fRoot->GetProperty(VString("geometryStamp")).GetNumber(), 43);

    // An unknown key is reported as false. For a known one the key is removed from the root
    // instead of a default being written in its place, after which the slot counts as default
    // again.
    EXPECT_FALSE(form.fProps.ResetProperty(VString("noSuchKey")));
    EXPECT_TRUE(form.fProps.ResetProperty(VString("windowTitle")));
    EXPECT_FALSE(form.fRoot->HasProperty(VString("windowTitle")));
    EXPECT_TRUE(form.fProps.fWindowTitle.IsDefault());
}

TEST(LayoutDocumentProps, TheDocumentReadsItsPropertiesAndTouchesTheStampWithoutAnUndoStep)
{
    RegisterTestWidgets();
    VJSONLayoutDocument document(nullptr, VFilePath());
    // Entry 0 of "pages" is null here, and the first page with an "objects" map is entry 1.
    VRefPtr<VJSONObject> root(Parse(R"({"destination":"listScreen","geometryStamp":7,"pages":[null,{"objects":{}}]})"));
    ASSERT_EQ(document.LoadFromJSON(root.Get(), false), 1);
    EXPECT_EQ(document.GetFormDestination(), VLayoutDocumentProps::kListScreen);
    EXPECT_EQ(document.GetProps().Get_GeometryStamp(), 7);
    document.TouchGeometryStamp();
    // The new stamp, 7 + 1 = 8, is read from the root that was passed in, so the document works on
    // that object and not on a copy of it.
    EXPECT_EQ(root->GetProperty(VString("geometryStamp")).GetNumber(), 8);
    // The stamp is written past the undo list. If it made a step, an undo by the user would first
    // take back a number instead of the last change to the form.
    EXPECT_EQ(document.CountUndoSteps(), 0u);
}

}   // namespace

namespace {

// A document over a form given as text; a table form when inTable.
struct FormDocument {
    // The table is set before loading, so the form is already a table form when its properties are
    // read. The load result is checked with EXPECT because the ASSERT macros return from the
    // function and cannot be used in a constructor.
    explicit FormDocument(const char* inJSON, bool inTable = false) : fRoot(Parse(inJSON))
    {
        RegisterTestWidgets();
        if (inTable)
            fDocument.SetCritRoot(reinterpret_cast<VDB8ZTableProxy*>(&fTableToken));
        // Forms without "pages" load their properties only.
        EXPECT_NE(fDocument.LoadFromJSON(fRoot.Get(), false), 0);
    }
    // The form's keys but its pages and its geometry stamp (which every
    // change of size moves on, never back).
    std::string JSON() const
    {
        // The copy is made by writing the root out and parsing it again, so removing the two keys
        // leaves the document's own root whole. Key order survives this, which is why the tests
        // can compare plain text.
        VRefPtr<VJSONObject> copy(Parse(Text(fRoot.Get())));
        (void)copy->RemoveProperty(VString("pages"));
        (void)copy->RemoveProperty(VString("geometryStamp"));
        return Text(copy.Get());
    }
    // A change as the property list makes it: its undo step, then the set.
    bool Set(::LayoutObject::ObjectProperty inID, const VJSONValue& inValue)
    {
        // The undo step has to be opened while the form still holds the old value. Opened after
        // SetProperty, it would record the new value and Undo would change nothing.
        fDocument.BuildUndoSetProp(inID);
        VJSONLayoutCommand command(inID);
        command.SetValue(inValue, false);
        // SetProperty reports through these two whether the caller has to refresh or redraw; there
        // is no window here, so the answers are dropped.
        bool refresh = false, redraw = false;
        return fDocument.SetProperty(inID, &command, refresh, redraw);
    }

    int fTableToken = 0;   // stands for a table: the document never reads it
    VRefPtr<VJSONObject> fRoot;
    VJSONLayoutDocument fDocument{nullptr, VFilePath()};
};

TEST(LayoutDocumentProtocol, WhichFormPropertiesApply)
{
    struct Case {
        const char* name;
        const char* form;
        bool table;
        ::LayoutObject::ObjectProperty id;
        // 1 means the property applies and can be changed, -1 that the form has it but it is
        // disabled at the moment, and 0 that this form does not have it at all.
        int handled;
    };
    // Header markers open one after the other. With "markerHeader":10 the form has one header, so
    // id 62 gives 1 and id 63 gives -1; with [10,20] there are two and id 63 gives 1. The same
    // array on a detail form gives -1. Form events have the id 355 plus the event's number, so
    // event 23 is id 378: 0 on a project form, 1 on a table form.
    const Case cases[] = {
        {"shared is offered on a project form", "{}", false, 115, 1},
        {"shared is disabled on a table form", "{}", true, 115, -1},
        {"a list form's third header waits for a second", R"({"destination":"listScreen","markerHeader":10})", false,
         63, -1},
        {"a list form's second header may be added", R"({"destination":"listScreen","markerHeader":10})", false, 62, 1},
        {"with two headers the third may be added", R"({"destination":"listScreen","markerHeader":[10,20]})", false, 63,
         1},
        {"a detail form has no markers", R"({"destination":"detailScreen","markerHeader":[10,20]})", false, 63, -1},
        {"the body marker of a detail form is disabled", R"({"destination":"detailScreen"})", false, 60, -1},
        {"a width not set is disabled", "{}", false, 151, -1},
        {"a width set is enabled", R"({"width":300})", false, 151, 1},
        {"an anchor disables the width", R"({"width":300,"formSizeAnchor":"A"})", false, 151, -1},
        {"a list form's height is disabled", R"({"height":300,"destination":"listScreen"})", false, 152, -1},
        {"the right margin follows a default height", "{}", false, 153, 1},
        {"the right margin is disabled by a height", R"({"height":200})", false, 153, -1},
        {"fixed horizontal sizing disables the minimum width", R"({"windowSizingX":"fixed"})", false, 157, -1},
        {"variable vertical sizing enables the maximum height", R"({"windowSizingY":"variable"})", false, 160, 1},
        {"a project form has no record events", "{}", false, 355 + 23, 0},
        {"a table form has them", "{}", true, 355 + 23, 1},
        {"other events apply", "{}", false, 355 + 1, 1},
        {"properties the form never has", "{}", false, 162, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormDocument form(c.form, c.table);
        EXPECT_EQ(form.fDocument.CanHandleProperty(c.id), c.handled);
    }
}

TEST(LayoutDocumentProtocol, TheFormSize)
{
    // Without objects and with an automatic size: 640 x 480, no margins.
    FormDocument empty(R"({"rightMargin":20,"bottomMargin":10,"pages":[null,{"objects":{}}]})");
    // The extent of the objects is worked out here and not by the load, so the call comes before
    // the size is asked for. The margins of 20 and 10 have no object to stand off from and do not
    // enlarge 640 x 480.
    empty.fDocument.MakeLimits();
    EXPECT_EQ(empty.fDocument.GetFormWidth(), 640);
    EXPECT_EQ(empty.fDocument.GetFormHeight(), 480);

    // With objects: their extent and the margins; fixing the size freezes
    // that into "width" and "height" and drops the margins.
    FormDocument form(R"({"rightMargin":20,"bottomMargin":10,"pages":[null,{"objects":{)"
                      R"("A":{"type":"button","left":10,"top":10,"width":100,"height":20},)"
                      R"("B":{"type":"button","left":50,"top":200,"width":30,"height":40}}}]})");
    // The right edges are 10 + 100 = 110 for A and 50 + 30 = 80 for B; the larger one plus the
    // right margin gives 110 + 20 = 130. The bottom edges are 30 and 240, so the height is 240 +
    // 10 = 250. The two sizes come from different objects.
    form.fDocument.MakeLimits();
    EXPECT_EQ(form.fDocument.GetFormWidth(), 130);
    EXPECT_EQ(form.fDocument.GetFormHeight(), 250);
    VJSONLayoutCommand sizing(150);
    form.fDocument.GetProperty(150, &sizing);
    // Property 150 reads as 1 while the size follows the objects and as 2 once it is fixed. When
    // set, it also takes a string, which is then the name of the anchor object.
    EXPECT_EQ(sizing.GetLong(), 1);
    ASSERT_TRUE(form.Set(150, VJSONValue(2.0)));
    EXPECT_EQ(form.JSON(), R"({"width":130,"height":250})");
    form.fDocument.GetProperty(150, &sizing);
    EXPECT_EQ(sizing.GetLong(), 2);
    // An anchor names the object whose far corner gives the size.
    ASSERT_TRUE(form.Set(150, VJSONValue(VString("B"))));
    // The three ways of sizing exclude each other in the JSON: choosing an anchor removes "width"
    // and "height", just as fixing the size removed the margins.
    EXPECT_EQ(form.JSON(), R"({"formSizeAnchor":"B"})");
    // B ends at 50 + 30 = 80 and 200 + 40 = 240. The size follows the change at once, with no
    // further call to MakeLimits.
    EXPECT_EQ(form.fDocument.GetFormWidth(), 80);
    EXPECT_EQ(form.fDocument.GetFormHeight(), 240);
    // Undone step by step, back to the form as read.
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(form.JSON(), R"({"width":130,"height":250})");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(form.JSON(), R"({"rightMargin":20,"bottomMargin":10})");
    // The undo brings the computed size back along with the keys: 110 + 20 = 130 again, from the
    // objects and the restored margin.
    EXPECT_EQ(form.fDocument.GetFormWidth(), 130);
    // Two steps were undone, and one redo applies the earlier of them. The result is therefore the
    // fixed size and not the anchor.
    ASSERT_TRUE(form.fDocument.Redo());
    EXPECT_EQ(form.JSON(), R"({"width":130,"height":250})");
}

TEST(LayoutDocumentProtocol, EveryChangeUndoesAndRedoesToTheSameJSON)
{
    struct Case {
        ::LayoutObject::ObjectProperty id;
        VJSONValue value;
        // The form's text after the change, written without the "markerBody" key, which the loop
        // puts in for all rows but 106.
        const char* after;
    };
    // Keys the form lacks are added at its end, and a key it has keeps its place. The expected
    // texts depend on that order.
    const Case cases[] = {
        {101, VJSONValue(VString("Title")), R"({"windowTitle":"Title","destination":"listScreen"})"},
        {105, VJSONValue(VString("method.8zm")),
         R"({"windowTitle":"T","destination":"listScreen","method":"method.8zm"})"},
        {155, VJSONValue(VString("fixed")),
         R"({"windowTitle":"T","destination":"listScreen","windowSizingX":"fixed"})"},
        {168, VJSONValue::Bool(true), R"({"windowTitle":"T","destination":"listScreen","memorizeGeometry":true})"},
        {151, VJSONValue(500.0), R"({"windowTitle":"T","destination":"listScreen","width":500})"},
        // A list form becoming a detail form loses its markers.
        {106, VJSONValue(VString("detailScreen")), R"({"windowTitle":"T","destination":"detailScreen"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FormDocument form(R"({"windowTitle":"T","destination":"listScreen","markerBody":30})");
        const std::string before = form.JSON();
        ASSERT_TRUE(form.Set(c.id, c.value));
        // The text searched for is 27 characters long, so the marker goes in right behind the
        // destination. For id 151 this gives
        // {"windowTitle":"T","destination":"listScreen","markerBody":30,"width":500}. A new row
        // must contain the "listScreen" pair preceded by a comma, or find has no position to give.
        std::string after = c.after;
        if (c.id != 106)   // the body marker stays unless the destination drops it
            after.insert(after.find(R"(,"destination":"listScreen")") + 27, R"(,"markerBody":30)");
        EXPECT_EQ(form.JSON(), after);
        // Undo, redo and undo again: the second undo shows that a redone step can still be taken
        // back. For id 106 the comparison also proves that the lost body marker returns to its old
        // place among the keys.
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(form.JSON(), before);
        ASSERT_TRUE(form.fDocument.Redo());
        EXPECT_EQ(form.JSON(), after);
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(form.JSON(), before);
    }
}

// A reset from the property list with nothing selected: the form's key (the
// form size with its anchor and margins) leaves the form, and the undo step
// opened for it gives it back; another inherited form is drawn again.
TEST(LayoutDocumentProtocol, AResetTakesAFormPropertyBackToItsDefault)
{
    // Holds a value for each key that a row of the table resets, so a reset that did nothing would
    // show up as an unchanged text.
    constexpr const char* kForm =
        R"({"windowTitle":"T","menuBar":"Main","inheritedForm":"Base","width":300,"height":200,"rightMargin":5,)"
        R"("formSizeAnchor":"A","windowSizingX":"fixed","windowMinWidth":100,"memorizeGeometry":true})";
    struct Case {
        ::LayoutObject::ObjectProperty id;
        // The keys that must be missing afterwards; the others have to stay as they were. Most ids
        // own a single key, while 150 stands for the whole form size and clears four, and 152
        // takes the height alone.
        std::vector<const char*> gone;
    };
    const Case cases[] = {
        {101, {"windowTitle"}},      {108, {"menuBar"}},
        {111, {"inheritedForm"}},    {152, {"height"}},
        {155, {"windowSizingX"}},    {157, {"windowMinWidth"}},
        {168, {"memorizeGeometry"}}, {150, {"width", "height", "rightMargin", "formSizeAnchor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FormDocument form(kForm);
        const std::string before = form.JSON();
        (void)form.fDocument.NeedsRedraw(true);
        // ResetProperty is given a step opened beforehand, as a set is. Without it the Undo below
        // would have nothing to restore.
        form.fDocument.BuildUndoSetProp(c.id);
        ASSERT_TRUE(form.fDocument.ResetProperty(c.id));
        // Built from the same text by removing keys, so the order of the remaining keys matches
        // and the texts can be compared directly.
        VRefPtr<VJSONObject> expected(Parse(kForm));
        for (const char* key : c.gone)
            (void)expected->RemoveProperty(VString(key));
        EXPECT_EQ(form.JSON(), Text(expected.Get()));
        EXPECT_TRUE(form.fDocument.IsDirty());
        // The request for a redraw was cleared before the reset, so only the reset can have raised
        // it. Of the ids in the table, 111 alone does, because the inherited form is drawn as part
        // of this one.
        EXPECT_EQ(form.fDocument.NeedsRedraw(true), c.id == 111);
        EXPECT_FALSE(form.fDocument.NeedsRedraw(false)) << "forgotten once asked with reset";
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(form.JSON(), before);
    }

    FormDocument other(kForm);
    EXPECT_FALSE(other.fDocument.ResetProperty(162)) << "no property of the form";
    EXPECT_FALSE(other.fDocument.IsDirty());

    // One form event back to what the form's defaults say.
    FormDocument events(R"({"events":[]})");
    // Id 359 is event 4. The default for this event is off, so the reset clears the flag and
    // IsDefaultFlag becomes true. "events" starts as an empty array, so the flag is known to be
    // off before the set.
    ASSERT_TRUE(events.Set(355 + 4, VJSONValue::Bool(true)));
    ASSERT_TRUE(events.fDocument.GetProps().fEvents.TestFlag(4));
    ASSERT_TRUE(events.fDocument.ResetProperty(355 + 4));
    EXPECT_FALSE(events.fDocument.GetProps().fEvents.TestFlag(4));
    EXPECT_TRUE(events.fDocument.GetProps().fEvents.IsDefaultFlag(4));
}

TEST(LayoutDocumentProtocol, PrintSettingsReadFromAndWrittenIntoThePageFormat)
{
    // No page format: no settings.
    FormDocument none(R"({"windowTitle":"T"})");
    EXPECT_EQ(none.fDocument.ReadPrintSettings(), nullptr);
    EXPECT_EQ(none.fDocument.RetainPrintSettings(), nullptr);
    // A page format that is a word and not an object gives no settings either, the same answer as
    // for a form without the key.
    FormDocument word(R"({"pageFormat":"A4"})");
    EXPECT_EQ(word.fDocument.RetainPrintSettings(), nullptr);

    FormDocument form(R"({"pageFormat":{"paperName":"A5","orientation":"landscape"}})");
    // RetainPrintSettings hands the caller a reference of its own; AdoptRef takes it over without
    // counting it a second time.
    VRefPtr<VPrintSettings> read = AdoptRef(form.fDocument.RetainPrintSettings());
    ASSERT_TRUE(read);
    ASSERT_NE(read->GetPaper(), nullptr);
    EXPECT_EQ(read->GetPaper()->GetName().ToStdString(), "A5");
    EXPECT_EQ(read->GetPageOrientation(), EPrintOrientation::kLandscape);
    // Kept: the same settings until the page format changes.
    VRefPtr<VPrintSettings> again = AdoptRef(form.fDocument.RetainPrintSettings());
    // The pointers are compared, not the contents: a second call returns the object already built
    // and does not read the page format again.
    EXPECT_EQ(again.Get(), read.Get());

    // New settings are kept and written as the page format.
    VRefPtr<VPrintSettings> a4 = AdoptRef(new VPrintSettings());
    a4->SetPaper(VPaper::RetainPaperByName(VString("A4")).Get());
    form.fDocument.SetPrintSettings(a4.Get());
    EXPECT_TRUE(form.fDocument.IsDirty());
    VRefPtr<VPrintSettings> kept = AdoptRef(form.fDocument.RetainPrintSettings());
    // The document keeps the very object it was given and does not build another one from the JSON
    // it has just written.
    EXPECT_EQ(kept.Get(), a4.Get());
    const std::string written = form.JSON();
    EXPECT_NE(written.find(R"("paperName":"A4")"), std::string::npos) << written;
    // The page format is replaced as a whole. If the new settings were merged into the old object,
    // the "landscape" of the A5 format would still be there.
    EXPECT_EQ(written.find("landscape"), std::string::npos) << written;

    // A change of the page format through the property list, undone: the
    // settings are read again from the format as it was.
    FormDocument changed(R"({"pageFormat":{"paperName":"A5"}})");
    // This first read makes the document keep A5 settings. Only then do the checks below mean
    // something: both the change to A3 and the undo have to drop what is kept, or the old paper
    // would be returned.
    VRefPtr<VPrintSettings> a5 = AdoptRef(changed.fDocument.RetainPrintSettings());
    ASSERT_TRUE(changed.Set(114, VJSONValue(Parse(R"({"paperName":"A3"})").Get())));
    VRefPtr<VPrintSettings> a3 = AdoptRef(changed.fDocument.RetainPrintSettings());
    ASSERT_TRUE(a3);
    EXPECT_EQ(a3->GetPaper()->GetName().ToStdString(), "A3");
    ASSERT_TRUE(changed.fDocument.Undo());
    VRefPtr<VPrintSettings> back = AdoptRef(changed.fDocument.RetainPrintSettings());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPaper()->GetName().ToStdString(), "A5");

    // No settings store null.
    changed.fDocument.SetPrintSettings(nullptr);
    // The key stays with the value null and is not removed. Reading it back gives no settings,
    // just like a missing key.
    EXPECT_EQ(changed.JSON(), R"({"pageFormat":null})");
    EXPECT_EQ(changed.fDocument.RetainPrintSettings(), nullptr);
}

TEST(LayoutDocumentProtocol, TheAcceleratorTicksEveryEventTheFormMayHave)
{
    // Each row ticks the same single event, number 4. What varies is whether the accelerator key
    // is held and whether the form belongs to a table.
    struct Case {
        const char* name;
        bool table;
        bool accelerator;
        int ticked;         // events set after ticking onClick
        bool recordEvent;   // onDisplayDetail (8) among them
    };
    // The events are numbered 0 to 60, which makes 61. A project form lacks the 8 record events,
    // so 61 - 8 = 53 are ticked there. That 8 is a count; the event numbered 8 is one of those
    // left out.
    const Case cases[] = {
        {"one event alone", false, false, 1, false},
        {"every event of a project form but the record events", false, true, 61 - 8, false},
        {"every event of a table form", true, true, 61, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormDocument form(R"({"events":[]})", c.table);
        // The modifiers are shared by the whole process and are looked at while the property is
        // set, so they are put in place just before the call.
        XMacEvent::SetCurrentModifiers(c.accelerator ? uint32_t(kModifier_Command) : 0u);
        // The result is kept and asserted only after the modifiers are back to 0. ASSERT_TRUE
        // leaves the function on failure, and the key would then still count as held in the tests
        // that follow.
        const bool changed = form.Set(355 + 4, VJSONValue::Bool(true));
        XMacEvent::SetCurrentModifiers(0);
        ASSERT_TRUE(changed);
        int ticked = 0;
        for (int flag = 0; flag <= 60; ++flag)
            ticked += form.fDocument.GetProps().fEvents.TestFlag(flag) ? 1 : 0;
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(form.fDocument.GetProps().fEvents.TestFlag(8), c.recordEvent);
        // All the events ticked by the accelerator belong to one step: a single undo empties the
        // list again, whether 1, 53 or 61 were set.
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(form.JSON(), R"({"events":[]})");
    }
}

}   // namespace

// The property list over several selected objects of a JSON form: the value
// they share or "mixed", which rows it shows, a change or a reset given to
// every selected object as one undo step that undo takes back whole, and
// the name that goes to one object only.
namespace {

constexpr ::LayoutObject::ObjectProperty kFocusable = TestButton::kFocusable;
constexpr ::LayoutObject::ObjectProperty kLeft = 210;
constexpr ::LayoutObject::ObjectProperty kWidth = 214;

// Three buttons and a text on page 1; A and B are focusable, C is not.
// Texts do not list the focusable property.
struct SelectionForm {
    // As left, top, right, bottom the buttons are A 10,20,40,60, B 10,80,60,100 and C
    // 200,20,230,60. A and B share their left edge but not their width, A and C share their width
    // but not their left edge; the tests rely on both.
    SelectionForm()
        : fRoot(Parse(R"({"pages":[null,{"objects":{)"
                      R"("A":{"type":"button","left":10,"top":20,"width":30,"height":40,"focusable":true},)"
                      R"("B":{"type":"button","left":10,"top":80,"width":50,"height":20,"focusable":true},)"
                      R"("C":{"type":"button","left":200,"top":20,"width":30,"height":40,"focusable":false},)"
                      R"("T":{"type":"text","left":10,"top":150,"width":80,"height":16}}}]})"))
    {
        RegisterTestWidgets();
        EXPECT_EQ(fDocument.LoadFromJSON(fRoot.Get(), false), 1);
        // The objects lie on page 1, so that page is made current before a test selects anything.
        fDocument.SetCurrentPage(1);
    }
    // Adds to the selection and does not clear it first. A wrong name fails the test but is
    // skipped, so no null pointer is used.
    void Select(const std::vector<const char*>& inNames)
    {
        for (const char* name : inNames) {
            VJsonLayoutObject* object = fDocument.FindObject(VString(name));
            EXPECT_NE(object, nullptr) << name;
            if (object != nullptr)
                object->SelectObject();
        }
    }
    // The name must exist, since the result of the search is used unchecked. After a rename the
    // old name no longer works here.
    VJsonLayoutObject& Object(const char* inName) { return *fDocument.FindObject(VString(inName)); }
    // The key as the object's JSON holds it ("-" when absent).
    std::string Key(const char* inName, const char* inKey)
    {
        // Reads the object's JSON and not its members, so a change that reached the object but not
        // the form would be noticed. Numbers are cut to whole ones for the text.
        const VJSONValue value = Object(inName).GetJson().GetObject()->GetProperty(VString(inKey));
        if (value.IsUndefined())
            return "-";
        if (value.IsBool())
            return value.IsTrue() ? "true" : "false";
        if (value.IsNumber())
            return std::to_string(int(value.GetNumber()));
        VString text;
        value.GetString(text);
        return text.ToStdString();
    }
    // No undo step is opened here, in contrast to FormDocument::Set:
    // VJSONSelectionProps::SetProperty records its own, one for the whole selection. Opening
    // another would spoil the step counts in the tests.
    bool Set(::LayoutObject::ObjectProperty inID, const VJSONValue& inValue, bool* outLimits = nullptr)
    {
        VJSONLayoutCommand command(inID);
        command.SetValue(inValue, false);
        bool refresh = false, limits = false;
        const bool set = VJSONSelectionProps::SetProperty(fDocument, inID, &command, refresh, limits);
        if (outLimits != nullptr)
            *outLimits = limits;
        return set;
    }

    VRefPtr<VJSONObject> fRoot;
    VJSONLayoutDocument fDocument{nullptr, VFilePath()};
};

TEST(SelectionProps, TheSharedValueOrMixedAndTheRowsShown)
{
    // Whether a row is shown and whether a value is found are separate answers. With A and T
    // selected the row is hidden because the text lacks the property, yet GetProperty still finds
    // a value from the button.
    struct Case {
        const char* name;
        std::vector<const char*> selection;
        ::LayoutObject::ObjectProperty id;
        int handled;
        bool found;
        bool mixed;
        const char* value;   // the command's value as JSON text (null: not looked at)
    };
    const Case cases[] = {
        {"two buttons that agree", {"A", "B"}, kFocusable, 1, true, false, "true"},
        {"a button that differs", {"A", "B", "C"}, kFocusable, 1, true, true, "null"},
        {"a shared coordinate", {"A", "B"}, kLeft, 1, true, false, "10"},
        {"coordinates that differ", {"A", "C"}, kLeft, 1, true, true, "null"},
        {"one object", {"C"}, kWidth, 1, true, false, "30"},
        {"an object without the property hides the row", {"A", "T"}, kFocusable, 0, true, false, nullptr},
        {"nothing selected", {}, kFocusable, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionForm form;
        form.Select(c.selection);
        EXPECT_EQ(VJSONSelectionProps::CanHandleProperty(form.fDocument, c.id), c.handled);
        VJSONLayoutCommand command(c.id);
        // Starts as true so that a false has to be written by GetProperty. This also covers the
        // empty selection, where nothing is found but mixed must still be cleared.
        bool mixed = true;
        EXPECT_EQ(VJSONSelectionProps::GetProperty(form.fDocument, c.id, &command, mixed), c.found);
        EXPECT_EQ(mixed, c.mixed);
        if (!c.found || c.value == nullptr)
            continue;
        VString text;
        VJSONWriter writer;
        // Mixed values leave null in the command, so the value of the first object cannot be taken
        // for the shared one.
        ASSERT_EQ(writer.StringifyValue(command.GetJSONValue(), text), VE_OK);
        EXPECT_EQ(text.ToStdString(), c.value);
    }
}

TEST(SelectionProps, AChangeGoesToEverySelectedObjectAsOneUndoStep)
{
    SelectionForm form;
    form.Select({"A", "B", "C", "T"});
    // The text in the selection does not list the property and C already has the value; neither
    // stops the change or makes it count as refused.
    ASSERT_TRUE(form.Set(kFocusable, VJSONValue::Bool(false)));
    EXPECT_EQ(form.Key("A", "focusable"), "false");
    EXPECT_EQ(form.Key("B", "focusable"), "false");
    EXPECT_EQ(form.Key("C", "focusable"), "false");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
    // The step is labelled by the property that was changed, not by the number of objects.
    EXPECT_EQ(form.fDocument.GetUndoLayout().GetUndoID(), VUndoLayout::UndoSTRID(kFocusable));
    EXPECT_TRUE(form.fDocument.IsDirty());

    // Undo gives each object its own value back, not the first one's.
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(form.Key("A", "focusable"), "true");
    EXPECT_EQ(form.Key("B", "focusable"), "true");
    EXPECT_EQ(form.Key("C", "focusable"), "false");
    ASSERT_TRUE(form.fDocument.Redo());
    EXPECT_EQ(form.Key("B", "focusable"), "false");

    // An unselected object is left alone.
    SelectionForm other;
    other.Select({"A"});
    ASSERT_TRUE(other.Set(kFocusable, VJSONValue::Bool(false)));
    EXPECT_EQ(other.Key("B", "focusable"), "true");
    // Nothing selected: nothing changes and no step is recorded.
    SelectionForm none;
    EXPECT_FALSE(none.Set(kFocusable, VJSONValue::Bool(false)));
    EXPECT_EQ(none.fDocument.CountUndoSteps(), 0u);
}

TEST(SelectionProps, CoordinatesOfSeveralObjectsMoveBackTogether)
{
    SelectionForm form;
    form.Select({"A", "B"});
    bool limits = false;
    // Each object takes the new left edge and keeps its width: A, 30 wide, ends at 330 and B, 50
    // wide, at 350. The limits flag tells the caller that the extent of the objects may have
    // changed.
    ASSERT_TRUE(form.Set(kLeft, VJSONValue(300.0), &limits));
    EXPECT_TRUE(limits);
    EXPECT_EQ(static_cast<TestButton&>(form.Object("A")).Bounds(), "300,20,330,60");
    EXPECT_EQ(static_cast<TestButton&>(form.Object("B")).Bounds(), "300,80,350,100");
    EXPECT_EQ(static_cast<TestButton&>(form.Object("C")).Bounds(), "200,20,230,60");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(static_cast<TestButton&>(form.Object("A")).Bounds(), "10,20,40,60");
    EXPECT_EQ(static_cast<TestButton&>(form.Object("B")).Bounds(), "10,80,60,100");
}

TEST(SelectionProps, ABlockAnswersACoordinateThroughItsMaster)
{
    // The block is edited as one rectangle and its members are scaled with it, while C, outside
    // the block, is treated as a single object.
    struct Case {
        const char* name;
        std::vector<const char*> selection;
        ::LayoutObject::ObjectProperty id;
        double value;
        const char* a;   // bounds after the change
        const char* b;
        const char* c;
    };
    // A and B form a block (A its master) spanning 10,20 to 60,100.
    const Case cases[] = {
        {"the left edge moves, the right one stays",
         {"A", "B", "C"},
         kLeft,
         0,
         "0,20,36,60",
         "0,80,60,100",
         "0,20,30,60"},
        {"an unselected member follows its block",
         {"A", "C"},
         kWidth,
         100,
         "10,20,70,60",
         "10,80,110,100",
         "200,20,300,60"},
        {"a block left without width is refused", {"A", "B"}, 212, 5, "10,20,40,60", "10,80,60,100", "200,20,230,60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionForm form;
        // The group acts as a block once it has its members, a master among them and the
        // drawn-as-whole flag, and is in the list of the page its objects lie on.
        auto group = std::make_shared<VLayoutNamedSelection>(VString("G"));
        group->Add(&form.Object("A"));
        group->Add(&form.Object("B"));
        group->SetMaster(&form.Object("A"));
        group->SetDrawnAsWhole(true);
        form.fDocument.GetNamedSelections(1)->Add(group);
        form.Select(c.selection);
        const bool changed = form.Set(c.id, VJSONValue(c.value));
        // Looks the object up on each call, so the same helper serves before and after the undo.
        auto bounds = [&](const char* inName) { return static_cast<TestButton&>(form.Object(inName)).Bounds(); };
        EXPECT_EQ(bounds("A"), c.a);
        EXPECT_EQ(bounds("B"), c.b);
        EXPECT_EQ(bounds("C"), c.c);
        // A refused change leaves no step behind.
        EXPECT_EQ(form.fDocument.CountUndoSteps(), changed ? 1u : 0u);
        if (!changed)
            continue;
        // One undo also takes back members that were changed without being selected, as B is in
        // the second row.
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(bounds("A"), "10,20,40,60");
        EXPECT_EQ(bounds("B"), "10,80,60,100");
        EXPECT_EQ(bounds("C"), "200,20,230,60");
    }
}

TEST(SelectionProps, TheNameGoesToTheFirstSelectedObjectOnly)
{
    SelectionForm form;
    form.Select({"A", "B"});
    // Another object's name is refused and the row shows the old one.
    VJSONLayoutCommand taken(201);
    taken.SetString(VString("C"), false);
    bool refresh = false, limits = false;
    // On refusal the command itself is altered: its string goes from "C" back to "A" and it
    // carries an error. The caller can show both without asking the document again.
    EXPECT_FALSE(VJSONSelectionProps::SetProperty(form.fDocument, 201, &taken, refresh, limits));
    EXPECT_EQ(taken.GetString().ToStdString(), "A");
    EXPECT_NE(taken.GetError(), 0);
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 0u);

    // Names are unique in the form, so a name cannot be given to two objects. The call succeeds
    // with two objects selected, A is renamed and B keeps its name.
    ASSERT_TRUE(form.Set(201, VJSONValue(VString("Renamed"))));
    EXPECT_NE(form.fDocument.FindObject(VString("Renamed")), nullptr);
    EXPECT_NE(form.fDocument.FindObject(VString("B")), nullptr);
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_NE(form.fDocument.FindObject(VString("A")), nullptr);
}

TEST(SelectionProps, AResetTakesEverySelectedObjectBackAsOneStep)
{
    SelectionForm form;
    form.Select({"A", "B"});
    // The key is removed from each object, which Key shows as "-"; the default is not written out.
    // As with a set, the step is recorded by the call itself.
    ASSERT_TRUE(VJSONSelectionProps::ResetProperty(form.fDocument, kFocusable));
    EXPECT_EQ(form.Key("A", "focusable"), "-");
    EXPECT_EQ(form.Key("B", "focusable"), "-");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(form.Key("A", "focusable"), "true");
    EXPECT_EQ(form.Key("B", "focusable"), "true");

    // The type and the name have no default to go back to.
    EXPECT_FALSE(VJSONSelectionProps::ResetProperty(form.fDocument, 200));
    EXPECT_FALSE(VJSONSelectionProps::ResetProperty(form.fDocument, 201));
    // The one step made earlier was undone and no longer counts, so 0 shows that the two refused
    // resets recorded nothing.
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 0u);
}

}   // namespace
