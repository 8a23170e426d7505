// Drops into the binary form editor, over a real structure whose base
// names the database: dragged fields of that database become field objects
// stacked 10 apart as one undo step, fields of another database are
// refused; objects copied from another form are dropped, those of this
// very form refused; a text becomes a text object centred on the point; a
// locked form takes nothing; and a whole drag through the view's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/V8ZDatabase_engine.h"
#include "database/VDBFieldMenus.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VScrap.h"
#include "tests/values/support/SubtableBase.h"
#include "tests/support/ScriptedChoices.h"

using namespace ovak;

namespace {

// The form under test is number 7, page 1, over the database that SubtableBase opens. Each test
// fills a VScrap with PutFields, PutForm or another document's copy and hands it to fEditor, then
// reads the outcome from fDoc: its object list, its selection and its undo steps.
class BinaryEditorDrop : public values_test::SubtableBase {
protected:
    void SetUp() override
    {
        // The base comes first, because fDatabase, handed to the document on the next line, is its
        // member.
        SubtableBase::SetUp();
        fDoc.SetDatabase(fDatabase);
        fDoc.SetFormID(7);
        fDoc.SetCurrentPage(1);
        // The editor is given the bare address of fDoc; the 7 and the 1 repeat the form number and
        // page set above and have to stay in step with them.
        fEditor = std::make_unique<LayoutEditor>(&fDoc, nullptr, 7, 1);
        fEditor->SetViewRect(VRect{0, 0, 500, 400});
    }
    void TearDown() override
    {
        // The editor goes while the database is still open. fDoc itself lives on until the fixture
        // is destroyed, which is after the base's TearDown.
        fEditor.reset();
        SubtableBase::TearDown();
    }
    // The UUID of the open structure as text. A pasteboard carrying it counts as dragged from this
    // database, which is how the tests tell their own fields from foreign ones.
    VString UUID() const
    {
        VString uuid;
        fBase->GetUUID().GetString(uuid);
        return uuid;
    }
    // The pasteboard of fields dragged from the Explorer of the database
    // inUUID names.
    void PutFields(VScrap& ioScrap, const VString& inUUID, const std::vector<std::pair<int, int>>& inFields)
    {
        VValueBag bag;
        // A failing ASSERT returns from this helper only; the calling test goes on with whatever
        // the pasteboard holds by then.
        ASSERT_TRUE(bag.SetString(VValueBag::StKey("source_database_uuid"), inUUID));
        // Each pair is a table number, then a field number. The objects enter the bag in the order
        // given, and the drop is expected to keep that order.
        for (auto [table, field] : inFields) {
            VRefPtr<VValueBag> object = AdoptRef(new VValueBag);
            ASSERT_TRUE(object->SetString(VValueBag::StKey("kind"), VString(DBMOVER_SCRAP_KIND_FIELD)));
            ASSERT_TRUE(object->SetLong(VValueBag::StKey("table_id"), table));
            ASSERT_TRUE(object->SetLong(VValueBag::StKey("field_id"), field));
            ASSERT_TRUE(bag.AddElement(VValueBag::StKey("objects"), object.Get()));
        }
        // The pasteboard gets two entries: the bag that describes the objects, and a single byte
        // stored under the name of the kind itself. PutForm builds its pasteboard the same way,
        // with the form kind in both places.
        ASSERT_TRUE(ioScrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag));
        const uint8_t marker = 1;
        ASSERT_TRUE(ioScrap.PutData(VString(DBMOVER_SCRAP_KIND_FIELD), &marker, 1));
    }
    // A form of a table dragged from the Explorer of this database.
    void PutForm(VScrap& ioScrap, int inTable, const char* inName)
    {
        VValueBag bag;
        ASSERT_TRUE(bag.SetString(VValueBag::StKey("source_database_uuid"), UUID()));
        VRefPtr<VValueBag> object = AdoptRef(new VValueBag);
        ASSERT_TRUE(object->SetString(VValueBag::StKey("kind"), VString(DBMOVER_SCRAP_KIND_EDITOR_FORM)));
        ASSERT_TRUE(object->SetString(VValueBag::StKey("name"), VString(inName)));
        ASSERT_TRUE(object->SetLong(VValueBag::StKey("table_id"), inTable));
        ASSERT_TRUE(bag.AddElement(VValueBag::StKey("objects"), object.Get()));
        ASSERT_TRUE(ioScrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag));
        const uint8_t marker = 1;
        ASSERT_TRUE(ioScrap.PutData(VString(DBMOVER_SCRAP_KIND_EDITOR_FORM), &marker, 1));
    }
    // Turns a point of the form into the screen point the drag methods expect. The argument is a
    // copy, so the caller's point keeps its form coordinates.
    Point View(Point inForm) const
    {
        fEditor->FormToScreen(&inForm);
        return inForm;
    }

    // Declared before the editor, so that it is destroyed after it: the editor holds its address.
    VIFFLayoutContent fDoc;
    std::unique_ptr<LayoutEditor> fEditor;
};

}   // namespace

// Follows one drag through the calls in their natural order: the question whether it is
// acceptable, the entry, a move, the drop. Objects shown during the drag belong to the editor
// alone until DoReceiveDrag puts them on the page.
TEST_F(BinaryEditorDrop, ThreeDraggedFieldsBecomeThreeFieldObjectsTenApart)
{
    VScrap drag;
    // A number no structure has names no field.
    PutFields(drag, UUID(), {{1, 1}, {1, 2}, {70000, 1}, {2, 1}});
    ASSERT_TRUE(fEditor->DoCanAcceptDrag(&drag));
    // A Point is vertical first, horizontal second: {50, 40} is 50 down and 40 across.
    const Point at{50, 40};
    fEditor->DoDragEnter(View(at), drag);
    ASSERT_NE(fEditor->GetDraggedObjects(), nullptr) << "the fields show while dragged";
    EXPECT_EQ(fDoc.GetFirstObject(1), nullptr) << "and are not in the form yet";
    // The drag moves on from where it entered, so the positions checked below can come only from
    // the later point, 60 down and 45 across.
    fEditor->DoDragOver(View(Point{60, 45}), drag);
    ASSERT_TRUE(fEditor->DoReceiveDrag(View(Point{60, 45}), drag));
    EXPECT_EQ(fEditor->GetDraggedObjects(), nullptr);
    EXPECT_TRUE(fEditor->NeedsUpdateAfterDrop());

    std::vector<FieldObject*> fields;
    for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        if (auto* f = dynamic_cast<FieldObject*>(o))
            fields.push_back(f);
    // Four pairs went in and {70000, 1} is left out without spoiling the rest. 70000 also exceeds
    // 16 bits: cut down to them it would read 4464, still a table number.
    ASSERT_EQ(fields.size(), 3u);
    const std::pair<int, int> expected[3] = {{1, 1}, {1, 2}, {2, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i]->fTableNumber, expected[i].first);
        EXPECT_EQ(fields[i]->fFieldNumber, expected[i].second);
        EXPECT_TRUE(fields[i]->IsSelected());
        EXPECT_EQ(fields[i]->GetBounds().left, 45);
        // Only the first top is the drop point itself. Each later one hangs on the bottom of the
        // field before it, so a field ending at 75 would put the next at 85, whatever heights the
        // fields take.
        const int top = i == 0 ? 60 : fields[i - 1]->GetBounds().bottom + 10;
        EXPECT_EQ(fields[i]->GetBounds().top, top);
    }
    // Three objects but a single step, so the one Undo below has to empty the page again.
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    // The last field dropped is of table 2, so a drop that switched the default table along with
    // its fields would show here.
    EXPECT_EQ(fDoc.GetDefaultTable(), 1) << "new field objects still show the table they did";
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(fDoc.GetFirstObject(1), nullptr);
}

// First asks about each pasteboard without dropping it, then drops the accepted ones one after
// another into the same form. The later parts build on the earlier ones: the undo counts and the
// search for the last object assume the drops above them have happened.
TEST_F(BinaryEditorDrop, WhatEachDragIsTakenFor)
{
    // Objects copied from another form of this database, and from this one.
    VIFFLayoutContent other;
    other.SetDatabase(fDatabase);
    other.SetFormID(8);
    other.SetCurrentPage(1);
    ::LayoutObject* rect = other.CreateNewObject(1, Point{10, 10}, true, true);
    ASSERT_NE(rect, nullptr);
    VScrap fromOther;
    ASSERT_TRUE(other.CopyLayoutObjectToScrap(&fromOther, false));
    VIFFLayoutContent same;
    // This is a different document object from fDoc that shares its database and form number 7, so
    // the refusal cannot rest on comparing document addresses.
    same.SetDatabase(fDatabase);
    same.SetFormID(7);
    same.SetCurrentPage(1);
    ASSERT_NE(same.CreateNewObject(1, Point{10, 10}, true, true), nullptr);
    VScrap fromSelf;
    ASSERT_TRUE(same.CopyLayoutObjectToScrap(&fromSelf, false));
    VScrap foreignFields;
    PutFields(foreignFields, VString("00000000000000000000000000000000"), {{1, 1}});
    VScrap text;
    ASSERT_TRUE(text.PutText(VString("Hello")));
    VScrap nothing;
    fDoc.SetFormTable(1);
    VScrap otherTableForm, ownTableForm;
    PutForm(otherTableForm, 2, "Invoice Entry");
    PutForm(ownTableForm, 1, "Client Entry");

    struct Row {
        const char* what;
        const VScrap* drag;
        bool accepted;
    };
    // An empty pasteboard and a null one are separate rows: the null pointer goes straight into
    // DoCanAcceptDrag, which has to answer false for it.
    const Row rows[] = {
        {"objects of another form", &fromOther, true},
        {"objects of this very form", &fromSelf, false},
        {"fields of another database", &foreignFields, false},
        {"a text", &text, true},
        {"a form of another table", &otherTableForm, true},
        {"a form of the form's own table", &ownTableForm, false},
        {"an empty pasteboard", &nothing, false},
        {"no pasteboard", nullptr, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fEditor->DoCanAcceptDrag(row.drag), row.accepted) << row.what;

    // The objects of the other form land with their first one at the point.
    ASSERT_TRUE(fEditor->DoReceiveDrag(View(Point{100, 200}), fromOther));
    ASSERT_NE(fDoc.GetFirstObject(1), nullptr);
    // The rectangle was made at 10, 10 in the other form, so landing at 100, 200 means it was
    // moved by 90 down and 190 across.
    EXPECT_EQ(fDoc.GetFirstObject(1)->GetBounds().top, 100);
    EXPECT_EQ(fDoc.GetFirstObject(1)->GetBounds().left, 200);
    // A drop of this very form's objects changes nothing.
    EXPECT_FALSE(fEditor->DoReceiveDrag(View(Point{100, 200}), fromSelf));
    // The one step is that of the accepted drop above; the refused drop must not add an empty one.
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);

    // A text is centred on the point.
    ASSERT_TRUE(fEditor->DoReceiveDrag(View(Point{300, 300}), text));
    ::LayoutObject* last = fDoc.GetFirstObject(1);
    // The dropped object is looked for at the end of the page's list. The cast after the walk
    // fails if something of another type stands there.
    while (last->GetNextObject() != nullptr)
        last = last->GetNextObject();
    auto* dropped = dynamic_cast<TextObject*>(last);
    ASSERT_NE(dropped, nullptr);
    const Rect r = dropped->GetBounds();
    // The division drops a half, so a text of odd width passes too: edges 250 and 351 add up to
    // 601, which gives 300.
    EXPECT_EQ((r.left + r.right) / 2, 300);
    EXPECT_EQ((r.top + r.bottom) / 2, 300);

    // A form of another table becomes a subform showing it, 100 high.
    ASSERT_TRUE(fEditor->DoReceiveDrag(View(Point{200, 40}), otherTableForm));
    last = fDoc.GetFirstObject(1);
    while (last->GetNextObject() != nullptr)
        last = last->GetNextObject();
    auto* subform = dynamic_cast<SubformObject*>(last);
    ASSERT_NE(subform, nullptr);
    EXPECT_EQ(subform->fTable, -2) << "a related table's number, negated";
    EXPECT_EQ(subform->fDetailForm, VString("Invoice Entry"));
    EXPECT_EQ(subform->GetBounds().top, 200);
    EXPECT_EQ(subform->GetBounds().left, 40);
    // The height is fixed by the drop, not by the form shown: from the top at 200 the subform
    // reaches down to 300.
    EXPECT_EQ(subform->GetBounds().bottom - subform->GetBounds().top, 100);

    // A text dragged over a static text is that object's new text.
    auto* label = dynamic_cast<TextObject*>(fDoc.CreateNewObject(7, Point{350, 10}, true, true));
    ASSERT_NE(label, nullptr);
    // The order is top, left, bottom, right, so the drag point below, 360 down and 50 across, lies
    // inside the label.
    label->SetBounds(Rect{350, 10, 370, 110});
    label->_SetText(VString("Before"));
    // Taken after the label is made and filled, so that only the drop itself counts in the
    // comparison below.
    const size_t before = fDoc.GetUndo().CountUndoSteps();
    const size_t objects = [&] {
        size_t n = 0;
        for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            ++n;
        return n;
    }();
    fEditor->DoDragEnter(View(Point{360, 50}), text);
    // The target is settled when the drag enters. With a target, the drop changes that object;
    // without one, as in the drop at 300, 300 above, the same text makes a new object.
    EXPECT_EQ(fEditor->GetDropTarget(), label);
    ASSERT_TRUE(fEditor->DoReceiveDrag(View(Point{360, 50}), text));
    EXPECT_EQ(label->GetText(), VString("Hello"));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), before + 1);
    EXPECT_EQ(fDoc.GetSelection(), std::vector<::LayoutObject*>{label});
    size_t after = 0;
    for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        ++after;
    EXPECT_EQ(after, objects) << "no new object";

    // Locked, the form takes no drop.
    fEditor->SetLockRequest([](bool) { return false; });
    // The lock has to be in place before the refusal below means anything.
    ASSERT_TRUE(fEditor->Lock(false, false));
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    // The same pasteboard was accepted twice above, so only the lock can account for the refusal.
    EXPECT_FALSE(fEditor->DoReceiveDrag(View(Point{100, 100}), text));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
}

// Covers a field reference typed through the contextual menu while a text is open for editing. The
// typed text lives in the edit view and reaches the object only when the edit is closed.
TEST_F(BinaryEditorDrop, AContextualClickInATextTypedInPlaceInsertsTheChosenFieldOfTheFormsTable)
{
    fDoc.SetFormTable(1);
    auto* text = dynamic_cast<TextObject*>(fDoc.CreateNewObject(7, Point{50, 20}, true, true));
    ASSERT_NE(text, nullptr);
    text->SetBounds(Rect{50, 20, 70, 220});
    text->_SetText(VString("Client "));
    fEditor->DeselectObjects();
    fEditor->SelectObject(text);
    ASSERT_TRUE(fEditor->TryToEditText());
    ASSERT_NE(fEditor->GetEditView(), nullptr);
    // 100 is far past the 7 characters of "Client ", and the caret stops at the end of the text,
    // as the insertion below shows.
    fEditor->GetEditView()->MoveCaret(100, false);   // after the text
    // A click with Control at 60 down, 100 across, which is inside the text's bounds of 50 to 70
    // and 20 to 220. The menu is answered during the click, so the answer has to be pushed before
    // this is called.
    auto contextualClick = [&] {
        const Point at = View(Point{60, 100});
        const VMouseEvent click(kEventSub_MouseDown, VWindow(), 0, VPoint{double(at.h), double(at.v)},
                                kModifier_Control);
        return fEditor->DoMouseDown(click);
    };
    VScriptedAnswers& answers = VScriptedAnswers::Get();

    // No field chosen inserts nothing; the field chosen in the menu of the
    // form's table goes in as a reference.
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    (void)contextualClick();
    EXPECT_EQ(fEditor->GetEditView()->GetText(), VString("Client "));
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("Code")));
    (void)contextualClick();
    // A field of the form's own table goes in with its bare name between angle brackets. With
    // Shift, as tested further down, the table's name stands in front of it.
    EXPECT_EQ(fEditor->GetEditView()->GetText(), VString("Client <Code>"));
    EXPECT_EQ(fEditor->GetEditObject(), text) << "the text stays open";
    answers.Reset();

    // Closing the edit gives the object its text, one undo step.
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    fEditor->CloseEdit(false);
    EXPECT_EQ(text->GetText(), VString("Client <Code>"));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
}

// Changes a field object's field through its right-click menu and follows the change into the undo
// list, the stored bytes and a form read back from them.
TEST_F(BinaryEditorDrop, TheAttachedFieldSubmenuListsTheTablesFieldsAndChangesTheField)
{
    fDoc.SetFormTable(1);
    auto* field = dynamic_cast<FieldObject*>(fDoc.CreateNewObject(12, Point{20, 20}, true, true));
    ASSERT_NE(field, nullptr);
    field->fTableNumber = 0;   // the form's table
    field->fFieldNumber = 1;
    // Creating the object would otherwise count as a step, and leave the form dirty, before the
    // menu has done anything.
    fDoc.GetUndo().Reset();
    fDoc.SetDirty(false);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    // Queues two answers, the submenu's command and then the field in it, and right-clicks inside
    // the object. Returns the titles offered last, so a caller can check the list as well as the
    // choice.
    auto chooseField = [&](const char* inField) {
        answers.Reset();
        answers.Push(VScriptedAnswer::MenuCommand(VString("layouteditorSubMenuAttachedField")));
        answers.Push(VScriptedAnswer::MenuCommand(VString(inField)));
        const Point at = View(Point{25, 25});
        VMouseEvent press(kEventSub_MouseDown, VWindow(), 100, VPoint{double(at.h), double(at.v)}, 0, true);
        press.SetButton(2);
        EXPECT_TRUE(fEditor->HandleRightClick(press, false));
        return testsupport::LastOfferedChoices(answers, true);
    };
    fDoc.DeselectAll();
    field->SelectObject();
    // The submenu lists the fields by number: Name is field 1, which the object has now, and Code
    // is field 2, which is chosen.
    EXPECT_EQ(chooseField("layoutEditorField2"), (std::vector<std::string>{"Name", "Code"}));
    ::LayoutObject* first = fDoc.GetFirstObject(1);
    ASSERT_NE(dynamic_cast<FieldObject*>(first), nullptr);
    EXPECT_EQ(dynamic_cast<FieldObject*>(first)->fFieldNumber, 2);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    EXPECT_TRUE(fDoc.IsDirty());
    // The stored form keeps it; undo gives the first field back.
    std::vector<uint8_t> bytes;
    // PackFormat and ReadLayout return 0 on success. Reading the bytes into a fresh document shows
    // that the new number was stored, not just held in memory.
    ASSERT_EQ(fDoc.PackFormat(bytes), 0);
    VIFFLayoutContent stored;
    ASSERT_EQ(stored.ReadLayout(bytes.data(), bytes.size()), 0);
    ASSERT_NE(dynamic_cast<FieldObject*>(stored.GetFirstObject(1)), nullptr);
    EXPECT_EQ(dynamic_cast<FieldObject*>(stored.GetFirstObject(1))->fFieldNumber, 2);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(dynamic_cast<FieldObject*>(fDoc.GetFirstObject(1))->fFieldNumber, 1);

    // A field of a table the structure lacks shows no submenu: the choice
    // finds nothing.
    auto* orphan = dynamic_cast<FieldObject*>(fDoc.GetFirstObject(1));
    orphan->fTableNumber = 99;
    fDoc.DeselectAll();
    orphan->SelectObject();
    (void)chooseField("layoutEditorField2");
    // chooseField still expects the click itself to be handled; only the choice has no effect. No
    // step is recorded either, and the count is 0 because the earlier one was undone.
    EXPECT_EQ(orphan->fFieldNumber, 1);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 0u);
}

namespace {

// The pop-up of the field menus, headless: the item of the title asked
// for (in a submenu too), and what was offered.
std::string sPick;
// Filled anew at each pop-up. This and sPick are file variables because the pop-up hook is a plain
// function and has no other way to reach the test.
std::vector<std::string> sOffered;

// An item with a submenu is not listed itself, only its entries, as "Invoices/Number"; an item
// without one is listed by its own title. The result is null when no title equals sPick, and the
// last match wins if several do.
const VMenuItem* PickByTitle(VMenu& inMenu, const VMouseEvent&, const VWindow&)
{
    sOffered.clear();
    const VMenuItem* found = nullptr;
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem* item = inMenu.GetItem(i);
        VMenu* sub = item->GetSubMenu();
        // The null test comes first in the condition, so an item without a submenu skips this loop
        // and is handled below it.
        for (size_t j = 0; sub != nullptr && j < sub->GetCount(); ++j) {
            const std::string title = item->GetTitle().ToStdString() + "/" + sub->GetItem(j)->GetTitle().ToStdString();
            sOffered.push_back(title);
            if (title == sPick)
                found = sub->GetItem(j);
        }
        if (sub == nullptr) {
            sOffered.push_back(item->GetTitle().ToStdString());
            if (item->GetTitle().ToStdString() == sPick)
                found = item;
        }
    }
    return found;
}

}   // namespace

// With Shift, a Control click in a text typed in place offers the fields
// of every table, each under its table, and types the chosen one with its
// table's name.
TEST_F(BinaryEditorDrop, WithShiftTheFieldPopUpOffersEveryTableAndNamesTheTable)
{
    fDoc.SetFormTable(1);
    auto* text = dynamic_cast<TextObject*>(fDoc.CreateNewObject(7, Point{100, 20}, true, true));
    ASSERT_NE(text, nullptr);
    text->SetBounds(Rect{100, 20, 120, 220});
    text->_SetText(VString("Dear "));
    fEditor->EnterEdit(text, false);
    VEditInPlace* view = fEditor->GetEditView();
    ASSERT_NE(view, nullptr);
    // An empty selection after the 5 characters of "Dear ", which is where the reference will be
    // typed.
    view->Select(5, 5);
    // The hook is shared by the whole program and has to be taken out again below. Only an EXPECT
    // stands between the two calls, so a failed check cannot leave the hook behind for later
    // tests.
    dbfm_detail::SetPopUpMenuProc(&PickByTitle);
    const VRect frame = view->GetBounds();
    // 4 in from the left edge and halfway down the edit view. The point is built from the view's
    // own bounds and so does not pass through View().
    const VPoint at{frame.x + 4, frame.y + frame.height / 2};
    sPick = "Invoices/Number";
    VMouseEvent press(kEventSub_MouseDown, VWindow(), 100, at, kModifier_Control | kModifier_Shift);
    EXPECT_TRUE(fEditor->HandleMouseDown_InEditInplace(press));
    dbfm_detail::SetPopUpMenuProc(nullptr);
    EXPECT_NE(std::find(sOffered.begin(), sOffered.end(), "Clients/Code"), sOffered.end());
    EXPECT_NE(std::find(sOffered.begin(), sOffered.end(), "Invoices/Number"), sOffered.end());
    // The table's name stands in square brackets before the field's, inside the same angle
    // brackets.
    EXPECT_EQ(view->GetText().ToStdString(), "Dear <[Invoices]Number>");
    EXPECT_EQ(fEditor->GetEditObject(), text) << "the edit stays open";
}
