// Property changes of a binary form as undo steps: one row per property
// family over a real form, each reading the value back, checking the
// records the step holds and its title (the property's name), then undoing
// and redoing to the exact packed bytes. Then the records' places across
// steps that read the form back, the bounds of several objects in one
// record, and the form's own settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/objects/document/detail/VIFFPropertyUndo.h"
#include "platform/mac/IFFChunks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs the form to bytes, which the tests compare as its whole state: equal packs mean that undo
// or redo gave back what the form stores. The check is an EXPECT because a function that returns a
// value cannot use ASSERT, so a failed pack marks the test failed and still returns what was
// written.
Bytes Packed(const VIFFLayoutContent& inDoc)
{
    Bytes bytes;
    EXPECT_EQ(inDoc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// Goes from page 0 to the last page, that one included, and gives the first object of that name,
// or nullptr. The tests keep names and ask again after an undo or redo, because a step may read
// the form back and replace its objects, which would leave an old pointer dangling.
LayoutObject* Find(const VIFFLayoutContent& inDoc, const ovak::VString& inName)
{
    for (int16_t page = 0; page <= inDoc.GetLastPage(); ++page)
        for (LayoutObjectIterator it(inDoc.GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
             it.Advance())
            if (it.GetCurrent()->GetName().EqualToString(inName))
                return it.GetCurrent();
    return nullptr;
}

// SetProperty takes no object and works on the selection, so the earlier selection has to go first
// or the change would reach those objects too.
void SelectOnly(VIFFLayoutContent& ioDoc, std::initializer_list<LayoutObject*> inObjects)
{
    ioDoc.DeselectAll();
    for (LayoutObject* o : inObjects)
        o->SelectObject();
}

std::string Text(const ovak::VJSONLayoutCommand& inCommand) { return inCommand.GetString().ToStdString(); }

// True when each record of the step is a Record. An empty step gives false, so a change that
// recorded nothing cannot pass for one of the family.
template <class Record>
bool Holds(const ovak::VUndoCmdContainer& inGroup)
{
    for (const auto& record : inGroup.fCommands)
        if (dynamic_cast<const Record*>(record.GetCommand()) == nullptr)
            return false;
    return !inGroup.fCommands.empty();
}

// The templates are static and belong to no document, so they are cleared before and after each
// test to keep what one test leaves there from reaching the next.
class LayoutPropertyUndo : public ::testing::Test {
protected:
    void SetUp() override { VIFFObjectTemplates::Clear(); }
    void TearDown() override { VIFFObjectTemplates::Clear(); }
};

TEST_F(LayoutPropertyUndo, EachFamilyRecordsItsOwnStepNamedAfterThePropertyAndUndoesToTheBytes)
{
    VIFFLayoutContent doc;
    doc.GetHeader().sizeX = 400;
    doc.GetHeader().sizeY = 300;
    // The names are copied rather than the pointers kept: every row undoes and redoes its step,
    // after which the object may be another one.
    const ovak::VString entry = doc.CreateNewObject(13, Point{10, 10}, true, true)->GetName();
    const ovak::VString button = doc.CreateNewObject(14, Point{40, 10}, true, true)->GetName();
    const ovak::VString text = doc.CreateNewObject(7, Point{70, 10}, true, true)->GetName();
    const ovak::VString shape = doc.CreateNewObject(1, Point{150, 10}, true, true)->GetName();

    struct Row {
        const char* family;
        const ovak::VString* object;
        int32_t id;
        // A number, else the text.
        bool number;
        int32_t value;
        const char* textValue;
        // The value read back, as text.
        const char* readBack;
        // Holds takes the record's type as a template argument, which a table cannot store, so
        // each row carries the finished check as a function.
        std::function<bool(const ovak::VUndoCmdContainer&)> holds;
    };
    // The rows run in this order on one form, and a row's change stays in place for the next ones,
    // the name row apart. Numbers read back in decimal: the fill colour 0xFF0000 is 255 * 65536,
    // hence "16711680".
    const Row rows[] = {
        {"display format", &entry, 170, false, 0, "###,##0.00", "###,##0.00", Holds<VUndoDisplayFormatCmd>},
        {"text", &text, 242, false, 0, "Totals", "Totals", Holds<VUndoTextChangeCmd>},
        {"boolean", &entry, 249, true, 1, nullptr, "1", Holds<VUndoBooleanPropertyCmd>},
        {"name", &button, 201, false, 0, "bOK", "bOK", Holds<VUndoObjectNameCmd>},
        {"bounds", &button, 214, true, 150, nullptr, "150", Holds<VUndoChangeBounds>},
        {"font", &text, 232, true, 18, nullptr, "18", Holds<VUndoFontCmd>},
        {"entry filter", &entry, 273, false, 0, "&9", "&9", Holds<VUndoEntryFilterCmd>},
        {"fill colour", &shape, 222, true, 0xFF0000, nullptr, "16711680", Holds<VUndoChangeGraphics>},
        {"event", &button, 357, true, 1, nullptr, "1", Holds<VUndoScriptFlagsCmd>},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        LayoutObject* o = Find(doc, *row.object);
        ASSERT_NE(o, nullptr);
        SelectOnly(doc, {o});
        const Bytes before = Packed(doc);
        ovak::VJSONLayoutCommand command(row.id);
        if (row.number)
            command.SetLong(row.value, false);
        else
            command.SetString(ovak::VString(row.textValue), false);
        command.SetName(ovak::VString(row.family), ovak::VLayoutCommand::kRedrawNone);
        ASSERT_TRUE(doc.SetProperty(row.id, &command));
        ovak::VJSONLayoutCommand read(row.id);
        ASSERT_TRUE(doc.GetProperty(row.id, &read));
        EXPECT_EQ(Text(read), row.readBack);

        // The step is examined before Undo, while it is still the one that would be undone next.
        const ovak::VUndoCmdContainer* group = doc.GetUndo().GetUndoGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(row.holds(*group)) << "the step keeps another family's records";
        EXPECT_EQ(doc.GetUndo().GetUndoAct(), -1);
        EXPECT_EQ(group->GetText().ToStdString(), row.family) << "the step is named after the property";

        const Bytes after = Packed(doc);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Packed(doc), before) << "undo did not give the bytes back";
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Packed(doc), after) << "redo did not give the bytes back";
        // The name row renames the object the later rows look for.
        if (row.id == 201) {
            // Redo left the button named "bOK", while the event row below still looks for the name
            // it was created with. One more undo gives that name back; without it Find would
            // return nullptr and the last row would stop the test.
            ASSERT_TRUE(doc.Undo());
        }
    }
}

// Objects with a method take their events one flag each (a spreadsheet
// area no drop events); a shape has none.
TEST_F(LayoutPropertyUndo, EventsAreFlagsOfTheObjectsWithAMethod)
{
    VIFFLayoutContent doc;
    LayoutObject* button = doc.CreateNewObject(14, Point{10, 10}, true, true);
    LayoutObject* shape = doc.CreateNewObject(1, Point{60, 10}, true, true);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(VIFFLayoutContent::ObjectCanHandleProperty(*button, 357), 1);
    EXPECT_EQ(VIFFLayoutContent::ObjectCanHandleProperty(*shape, 357), 0);
    // A spreadsheet area takes no drop.
    auto* sheet = new VLayoutTabulon();
    doc.AppendObject(1, sheet);
    EXPECT_EQ(VIFFLayoutContent::ObjectCanHandleProperty(*sheet, 357), 1);
    EXPECT_EQ(VIFFLayoutContent::ObjectCanHandleProperty(*sheet, 355 + 16), 0);
    // An event's bit is its property number less 355: 357 is bit 2, 359 is bit 4, and 355 + 16
    // above is bit 16. The flags are compared with their starting value, so a change to a
    // neighbouring bit would show as well.
    const uint64_t before = *VIFFScriptFlagsOf(button);
    SelectOnly(doc, {button});
    ovak::VJSONLayoutCommand on(357);
    on.SetLong(1, false);
    ASSERT_TRUE(doc.SetProperty(357, &on));
    EXPECT_EQ(*VIFFScriptFlagsOf(button), before | (uint64_t(1) << 2));
    ovak::VJSONLayoutCommand off(359);
    off.SetLong(0, false);
    ASSERT_TRUE(doc.SetProperty(359, &off));
    EXPECT_EQ(*VIFFScriptFlagsOf(button), (before | (uint64_t(1) << 2)) & ~(uint64_t(1) << 4));
    // The stored form keeps them.
    VIFFLayoutContent read;
    const Bytes bytes = Packed(doc);
    ASSERT_EQ(read.ReadLayout(bytes.data(), bytes.size()), kIFFOkay);
    LayoutObject* again = Find(read, button->GetName());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*VIFFScriptFlagsOf(again), *VIFFScriptFlagsOf(button));
    SelectOnly(doc, {shape});
    EXPECT_FALSE(doc.SetProperty(357, &on)) << "a shape has no events";
}

TEST_F(LayoutPropertyUndo, RecordsFindTheirObjectsAfterAnEarlierStepReadTheFormBack)
{
    VIFFLayoutContent doc;
    LayoutObject* a = doc.CreateNewObject(13, Point{10, 10}, true, true);
    LayoutObject* b = doc.CreateNewObject(13, Point{40, 10}, true, true);
    LayoutObject* c = doc.CreateNewObject(14, Point{70, 10}, true, true);
    // The undo steps below replace the objects, so b must not be used after them; the name finds
    // its successor.
    const ovak::VString nameB = b->GetName();
    const Bytes start = Packed(doc);

    // One bounds record holds the three objects moved together.
    SelectOnly(doc, {a, b, c});
    ovak::VJSONLayoutCommand left(210);
    left.SetLong(33, false);
    ASSERT_TRUE(doc.SetProperty(210, &left));
    const ovak::VUndoCmdContainer* group = doc.GetUndo().GetUndoGroup();
    ASSERT_NE(group, nullptr);
    // Three objects moved by one property change make one record, not three, so that a single undo
    // moves them all back.
    ASSERT_EQ(group->fCommands.size(), 1u);
    const auto* bounds = dynamic_cast<const VUndoChangeBounds*>(group->fCommands[0].GetCommand());
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->CountObjects(), 3u);
    const Bytes moved = Packed(doc);

    // A format change, then an object made and undone: the form is read
    // back and every object is a new one.
    SelectOnly(doc, {Find(doc, nameB)});
    ovak::VJSONLayoutCommand format(170);
    format.SetString(ovak::VString("##0"), false);
    ASSERT_TRUE(doc.SetProperty(170, &format));
    ASSERT_NE(doc.CreateNewObject(1, Point{200, 200}, true, true), nullptr);
    // The first undo takes the new shape away, the second the format, which leaves the bytes as
    // they were after the move. The third has to find the three moved objects by their places,
    // since the objects it was recorded on are gone.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Packed(doc), moved);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Packed(doc), start);
    // Two redos bring back the move and the format; the shape's creation stays undone, so the
    // format is the last change to check.
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Redo());
    ovak::VJSONLayoutCommand read(170);
    ASSERT_TRUE(VIFFLayoutContent::ObjectGetProperty(*Find(doc, nameB), 170, &read));
    EXPECT_EQ(Text(read), "##0");
}

TEST_F(LayoutPropertyUndo, TheFormsSettingsAreKeptWholeAndAStateNoFamilyHoldsKeepsTheForm)
{
    VIFFLayoutContent doc;
    doc.GetHeader().sizeX = 300;
    const Bytes before = Packed(doc);
    // The function changes the header in place, and the step has to hold the old settings for undo
    // and the new ones for redo: 300 to 500 and back. The name given becomes the step's title.
    ASSERT_TRUE(doc.ChangeFormSettings(ovak::VString("Width"), true, [](VIFFLayoutHeader& ioHeader) {
        ioHeader.sizeX = 500;
        return true;
    }));
    const ovak::VUndoCmdContainer* group = doc.GetUndo().GetUndoGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(Holds<VUndoFormPropCmd>(*group));
    EXPECT_EQ(group->GetText().ToStdString(), "Width");
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetHeader().sizeX, 300);
    EXPECT_EQ(Packed(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.GetHeader().sizeX, 500);

    // A shape's border is a state no family's values show: the step keeps
    // the packed form, so undo still gives the bytes back.
    LayoutObject* shape = doc.CreateNewObject(1, Point{10, 10}, true, true);
    SelectOnly(doc, {shape});
    // Taken after the shape was made, because creation is a step of its own: the single undo below
    // removes the border and leaves the shape.
    const Bytes plain = Packed(doc);
    ovak::VJSONLayoutCommand border(221);
    border.SetLong(2, false);
    border.SetName(ovak::VString("Border"), ovak::VLayoutCommand::kRedrawNone);
    ASSERT_TRUE(doc.SetProperty(221, &border));
    const Bytes bordered = Packed(doc);
    // If the border did not change the bytes, the undo and redo checks that follow would hold
    // without proving anything.
    ASSERT_NE(bordered, plain);
    ASSERT_NE(doc.GetUndo().GetUndoGroup(), nullptr);
    EXPECT_FALSE(Holds<VUndoChangeAppearance>(*doc.GetUndo().GetUndoGroup()));
    EXPECT_EQ(doc.GetUndo().GetUndoGroup()->GetText().ToStdString(), "Border");
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Packed(doc), plain);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Packed(doc), bordered);
}

}   // namespace
