// The property protocol of the editor's objects over real JSON: geometry
// set through the property list (refused sides included), registered slots
// and wrong words, names kept unique by the document, event flags one by
// one and all at once with the Command key, undo records over every slot,
// building by type word and the object iterator.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

VJSONLayoutCommand Number(::LayoutObject::ObjectProperty inID, double inValue)
{
    VJSONLayoutCommand command(inID);
    command.SetValue(VJSONValue(inValue), false);
    return command;
}

VJSONLayoutCommand StringWord(::LayoutObject::ObjectProperty inID, const char* inWord)
{
    VJSONLayoutCommand command(inID);
    command.SetString(VString(inWord), false);
    return command;
}

// The keys of an object's JSON with their values as text, in key order:
// restored keys may come back in another place.
std::map<std::string, std::string> Sorted(VJSONObject* inObject)
{
    std::map<std::string, std::string> keys;
    for (VIndex i = 0; i < inObject->GetCount(); ++i) {
        VString text;
        VJSONWriter writer;
        EXPECT_EQ(writer.StringifyValue(*inObject->GetNthValue(i), text), VE_OK);
        keys[inObject->GetNthName(i)->ToStdString()] = text.ToStdString();
    }
    return keys;
}

// Holds the Command key down for its lifetime.
struct CommandKeyDown {
    CommandKeyDown() : fSaved(XMacEvent::GetCurrentModifiers()) { XMacEvent::SetCurrentModifiers(kModifier_Command); }
    ~CommandKeyDown() { XMacEvent::SetCurrentModifiers(fSaved); }
    uint32_t fSaved;
};

}   // namespace

TEST(LayoutProtocol, GeometryThroughThePropertyList)
{
    struct Case {
        const char* json;
        ::LayoutObject::ObjectProperty id;
        double value;
        bool accepted;
        const char* bounds;
        const char* written;   // the JSON after UpdateJsonObject
    } cases[] = {
        // The left moves the object: the width stays, no "right" appears.
        {R"({"type":"button","left":10,"top":0,"width":100,"height":20})", 210, 30, true, "30,0,130,20",
         R"({"type":"button","left":30,"top":0,"width":100,"height":20})"},
        // A "right" the JSON has follows the moved left; the width the type's
        // defaults give stays out of the object's JSON (saving an unchanged
        // form must not add keys to it).
        {R"({"type":"button","left":10,"top":0,"right":110,"height":20})", 210, 30, true, "30,0,130,20",
         R"({"type":"button","left":30,"top":0,"right":130,"height":20})"},
        // A right not beyond the left, a bottom not below the top: refused.
        {R"({"type":"button","left":10,"top":5,"width":100,"height":20})", 212, 10, false, "10,5,110,25",
         R"({"type":"button","left":10,"top":5,"width":100,"height":20})"},
        {R"({"type":"button","left":10,"top":5,"width":100,"height":20})", 213, 4, false, "10,5,110,25",
         R"({"type":"button","left":10,"top":5,"width":100,"height":20})"},
        // The right sets "right" and the width the JSON has.
        {R"({"type":"button","left":10,"top":5,"width":100,"height":20})", 212, 60, true, "10,5,60,25",
         R"({"type":"button","left":10,"top":5,"width":50,"height":20,"right":60})"},
        // The height keeps a "bottom" the JSON has in step.
        {R"({"type":"button","left":0,"top":5,"width":10,"bottom":25})", 215, 40, true, "0,5,10,45",
         R"({"type":"button","left":0,"top":5,"width":10,"bottom":45,"height":40})"},
    };
    for (const Case& c : cases) {
        VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
        TestButton* button = MakeButton(c.json);
        document.AddObject(button);
        const uint32_t stamp = document.GetGeometryStamp();
        VJSONLayoutCommand command = Number(c.id, c.value);
        bool refresh = false, relayout = false;
        EXPECT_EQ(button->SetProperty(c.id, &command, refresh, relayout), c.accepted) << c.json << " " << c.id;
        EXPECT_EQ(button->Bounds(), c.bounds) << c.json << " " << c.id;
        EXPECT_EQ(button->JSON(), c.written) << c.json << " " << c.id;
        EXPECT_EQ(document.GetGeometryStamp() != stamp, c.accepted);
        VJSONLayoutCommand read(c.id);
        button->GetProperty(c.id, &read);
        EXPECT_EQ(read.GetLong(), c.accepted ? int32_t(c.value) : int32_t(read.GetLong()));
    }
}

TEST(LayoutProtocol, RegisteredSlotsNamesAndIdsNobodyHandles)
{
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    TestButton* button = MakeButton(R"({"type":"button","left":0,"top":0,"visibility":"hidden"})");
    TestButton* other = MakeButton(R"({"type":"button","left":0,"top":40})", nullptr, "Other");
    document.AddObject(button);
    document.AddObject(other);
    bool refresh = false, relayout = false;

    // A registered slot: its word, a wrong word refused with the error mark.
    VJSONLayoutCommand visibility(180);
    button->GetProperty(180, &visibility);
    EXPECT_EQ(visibility.GetLong(), int32_t(VJsonLayoutObject::e_hidden));
    EXPECT_FALSE(visibility.IsDefault());
    VJSONLayoutCommand wrong = StringWord(180, "sometimes");
    EXPECT_TRUE(button->SetProperty(180, &wrong, refresh, relayout));
    EXPECT_EQ(wrong.GetError(), 1);
    EXPECT_EQ(button->JSON(), R"({"type":"button","left":0,"top":0,"visibility":"hidden","width":80,"height":22})");
    // The sizing slots ask for the limits to be recomputed, and are reset to
    // the type's default by removing the key.
    VJSONLayoutCommand grow = StringWord(216, "grow");
    EXPECT_TRUE(button->SetProperty(216, &grow, refresh, relayout));
    EXPECT_TRUE(relayout);
    EXPECT_TRUE(button->ResetProperty(::LayoutObject::ObjectProperty(216)));
    VJSONValue sizing;
    EXPECT_FALSE(button->GetAccessor().GetJSONObject()->GetProperty(VString("sizingX"), sizing));

    // Names: a name another object has is refused and the command shows the
    // current name again.
    VJSONLayoutCommand taken = StringWord(201, "Other");
    EXPECT_TRUE(button->SetProperty(201, &taken, refresh, relayout));
    EXPECT_EQ(taken.GetString().ToStdString(), "Button1");
    VJSONLayoutCommand fresh = StringWord(201, "OK");
    EXPECT_TRUE(button->SetProperty(201, &fresh, refresh, relayout));
    EXPECT_EQ(button->GetName().ToStdString(), "OK");

    // Ids that are shown empty or never handled.
    VJSONLayoutCommand empty(203);
    button->GetProperty(203, &empty);
    EXPECT_TRUE(empty.GetJSONValue().IsNull());
    EXPECT_EQ(button->CanHandleProperty(220), 0);
    EXPECT_EQ(button->CanHandleProperty(201), 1);
    EXPECT_EQ(button->CanHandleProperty(270), 0);   // not listed for this kind
    EXPECT_TRUE(button->IsFocusable());             // the type's default
    VJSONLayoutCommand focus(TestButton::kFocusable);
    focus.SetBool(false, false);
    EXPECT_TRUE(button->SetProperty(TestButton::kFocusable, &focus, refresh, relayout));
    EXPECT_FALSE(button->IsFocusable());
    EXPECT_TRUE(button->CanBeInEntryOrder());
    button->AddOrRemoveFromEntryOrder();
    button->AddOrRemoveFromEntryOrder();
    EXPECT_EQ(document.GetEntryOrderIndex(button, false, false), 1);
    // A page without a list keeps following the z-order: nothing to save.
    ASSERT_NE(document.GetEntryOrder(-1), nullptr);
    EXPECT_FALSE(document.GetEntryOrder(-1)->IsExplicit());
    EXPECT_EQ(document.GetEntryOrder(-1)->GetCount(), 0);
}

TEST(LayoutProtocol, EventFlagsOneByOneOrAllWithTheCommandKey)
{
    // Without "events" the button reacts to none, as the form runs it (a
    // new button's template lists onClick, 4).
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","left":0,"top":0})"));
    VJSONLayoutCommand click(355 + 4);
    button->GetProperty(355 + 4, &click);
    EXPECT_FALSE(click.GetBool());

    bool refresh = false, relayout = false;
    VJSONLayoutCommand load = Number(355 + 1, 1);
    EXPECT_TRUE(button->SetProperty(355 + 1, &load, refresh, relayout));
    EXPECT_FALSE(refresh);
    EXPECT_FALSE(load.IsDefault());
    EXPECT_EQ(button->JSON(), R"({"type":"button","left":0,"top":0,"events":["onLoad"],)"
                              R"("width":80,"height":22})");

    // With the Command key every event the kind offers (1, 3, 4) is
    // switched the same way; the list is asked to refresh.
    {
        CommandKeyDown down;
        VJSONLayoutCommand on = Number(355 + 3, 1);
        EXPECT_TRUE(button->SetProperty(355 + 3, &on, refresh, relayout));
        EXPECT_TRUE(refresh);
        EXPECT_EQ(button->JSON(), R"({"type":"button","left":0,"top":0,"events":["onLoad","onValidate","onClick"],)"
                                  R"("width":80,"height":22})");
        refresh = false;
        VJSONLayoutCommand off = Number(355 + 4, 0);
        EXPECT_TRUE(button->SetProperty(355 + 4, &off, refresh, relayout));
        EXPECT_TRUE(refresh);
        EXPECT_EQ(button->JSON(), R"({"type":"button","left":0,"top":0,"events":[],"width":80,"height":22})");
    }
    // A reset flag takes the type's default again: off.
    EXPECT_TRUE(button->ResetProperty(::LayoutObject::ObjectProperty(355 + 4)));
    VJSONLayoutCommand again(355 + 4);
    button->GetProperty(355 + 4, &again);
    EXPECT_FALSE(again.GetBool());
    EXPECT_TRUE(again.IsDefault());
}

TEST(LayoutProtocol, AnUndoRecordOfAllPropertiesBringsTheJSONAndTheRectangleBack)
{
    const std::string original =
        R"({"type":"button","left":10,"top":5,"width":100,"height":20,"class":"big","method":"Go"})";
    std::unique_ptr<TestButton> button(MakeButton(original));
    const auto before = Sorted(button->GetJson().GetObject());
    std::unique_ptr<VJSONUndo_JSONProp> record(button->CreateUndoCommand(::LayoutObject::ObjectProperty(-2)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CountProperties(), button->GetSlots().size());

    bool refresh = false, relayout = false;
    VJSONLayoutCommand left = Number(210, 50), height = Number(215, 60), visibility = StringWord(180, "hidden");
    VJSONLayoutCommand method = StringWord(245, "Other");
    for (VJSONLayoutCommand* c : {&left, &height, &visibility, &method})
        EXPECT_TRUE(button->SetProperty(c->GetCommand(), c, refresh, relayout));
    EXPECT_TRUE(button->ResetProperty(::LayoutObject::ObjectProperty(207)));
    EXPECT_EQ(button->JSON(), R"({"type":"button","left":50,"top":5,"width":100,"height":60,"method":"Other",)"
                              R"("visibility":"hidden"})");
    const auto changed = Sorted(button->GetJson().GetObject());

    std::unique_ptr<VUndoCmd> redo(record->Run());
    EXPECT_EQ(button->Bounds(), "10,5,110,25");
    EXPECT_EQ(Sorted(button->GetJson().GetObject()), before);
    VJSONLayoutCommand klass(207);
    button->GetProperty(207, &klass);
    EXPECT_EQ(klass.GetString().ToStdString(), "big");   // the slots read the restored keys
    // The record it gave back redoes the changes.
    ASSERT_NE(redo, nullptr);
    delete redo->Run();
    EXPECT_EQ(button->Bounds(), "50,5,150,65");
    EXPECT_EQ(Sorted(button->GetJson().GetObject()), changed);

    // A geometry record covers the six keys.
    std::unique_ptr<VJSONUndo_JSONProp> geometry(button->CreateUndoCommand(::LayoutObject::ObjectProperty(212)));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->CountProperties(), 6u);
    EXPECT_EQ(button->CreateUndoCommand(::LayoutObject::ObjectProperty(9999)), nullptr);
}

// Keys still there take their recorded values where they lie, a removed
// key comes back in its place, and an array comes back as a copy the
// record keeps apart from the object.
TEST(LayoutProtocol, AnUndoRecordRestoresValuesInPlaceAndKeepsItsContainers)
{
    const std::string original = R"({"type":"button","left":10,"top":5,"width":100,"height":20,"class":"big",)"
                                 R"("method":"Go","events":["onClick"]})";
    const std::string changed =
        R"({"type":"button","left":50,"top":5,"width":100,"height":20,"method":"Other","events":["onClick","onLoad"]})";
    std::unique_ptr<TestButton> button(MakeButton(original));
    std::unique_ptr<VJSONUndo_JSONProp> record(button->CreateUndoCommand(::LayoutObject::ObjectProperty(-2)));
    ASSERT_NE(record, nullptr);

    bool refresh = false, relayout = false;
    VJSONLayoutCommand left = Number(210, 50), method = StringWord(245, "Other");
    for (VJSONLayoutCommand* c : {&left, &method})
        EXPECT_TRUE(button->SetProperty(c->GetCommand(), c, refresh, relayout));
    EXPECT_TRUE(button->ResetProperty(::LayoutObject::ObjectProperty(207)));
    VJSONObject* json = button->GetJson().GetObject();
    VJSONValue events;
    ASSERT_TRUE(json->GetProperty(VString("events"), events));
    ASSERT_NE(events.GetArray(), nullptr);
    ASSERT_TRUE(events.GetArray()->Push(VJSONValue(VString("onLoad"))));
    EXPECT_EQ(button->JSON(), changed);

    std::unique_ptr<VUndoCmd> redo(record->Run());
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(button->JSON(), original);
    EXPECT_EQ(button->Bounds(), "10,5,110,25");
    // The restored array is the object's own: changing it changes neither
    // record, so the record undoes to the same JSON again after a redo.
    VJSONValue restored;
    ASSERT_TRUE(json->GetProperty(VString("events"), restored));
    ASSERT_NE(restored.GetArray(), nullptr);
    ASSERT_TRUE(restored.GetArray()->Push(VJSONValue(VString("onUnload"))));
    delete redo->Run();
    EXPECT_EQ(button->JSON(), changed);
    EXPECT_EQ(button->Bounds(), "50,5,150,25");
    delete record->Run();
    EXPECT_EQ(button->JSON(), original);
}

namespace {

// What every slot shows: default or not, whether its type gives a value,
// its error and its raw value.
std::vector<std::string> ProtocolSlotStates(VJsonLayoutObject& inObject)
{
    std::vector<std::string> states;
    for (const VJSONLayoutProp* slot : inObject.GetSlots()) {
        VJSONValue raw;
        slot->GetKeyValue(raw);
        VString text;
        VJSONWriter writer;
        if (!raw.IsUndefined())
            EXPECT_EQ(writer.StringifyValue(raw, text), VE_OK);
        states.push_back(slot->GetKey()->ToStdString() + (slot->IsDefault() ? " default" : "") +
                         (slot->HasNoDefaultValue() ? " none" : "") + " e" + std::to_string(slot->GetError()) + " " +
                         text.ToStdString());
    }
    return states;
}

}   // namespace

// A geometry record run over keys that moved, appeared or went since it
// was made gives the JSON it recorded, keys in their places, and leaves
// every slot as a fresh read of that JSON does; its reverse does the same
// for the state it undid.
TEST(LayoutProtocol, AGeometryRecordRunLeavesTheSlotsAsAFreshRead)
{
    struct Case {
        const char* fName;
        const char* fRecorded;
        const char* fNow;
    };
    const Case cases[] = {
        {"values in place", R"({"type":"button","left":10,"top":5,"width":100,"height":20})",
         R"({"type":"button","left":50,"top":7,"width":90,"height":20})"},
        {"an extent that went", R"({"type":"button","left":10,"top":5,"width":100,"height":20})",
         R"({"type":"button","left":10,"top":5,"height":20,"right":120})"},
        // The width removed first moves every key after it.
        {"keys moved by one removed", R"({"type":"button","left":10,"top":5,"height":20,"right":110})",
         R"({"type":"button","width":100,"left":50,"top":5,"height":20})"},
        {"defaults only", R"({"type":"button","left":10,"top":5})",
         R"({"type":"button","left":10,"top":5,"width":30,"bottom":40})"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestButton> button(MakeButton(c.fRecorded));
        // Made, the record writes the rectangle's keys first (an extent
        // of the type's defaults included).
        std::unique_ptr<VJSONUndo_JSONProp> record(button->CreateUndoCommand(::LayoutObject::ObjectProperty(210)));
        ASSERT_NE(record, nullptr) << c.fName;
        const std::string recordedJSON = button->JSON();
        const std::vector<std::string> recordedSlots = ProtocolSlotStates(*button);
        // The object is given the other state as a whole and reads it.
        VJSONObject* json = button->GetJson().GetObject();
        json->Clear();
        VRefPtr<VJSONObject> now = Parse(c.fNow);
        for (VIndex i = 0; i < now->GetCount(); ++i)
            ASSERT_TRUE(json->SetProperty(*now->GetNthName(i), *now->GetNthValue(i))) << c.fName;
        button->ReadFromJson();
        const std::string nowBounds = button->Bounds();
        const std::vector<std::string> nowSlots = ProtocolSlotStates(*button);

        std::unique_ptr<VUndoCmd> redo(record->Run());
        ASSERT_NE(redo, nullptr) << c.fName;
        EXPECT_EQ(button->JSON(), recordedJSON) << c.fName;
        EXPECT_EQ(ProtocolSlotStates(*button), recordedSlots) << c.fName;
        const std::string recordedBounds = button->Bounds();
        button->ReadFromJson();
        EXPECT_EQ(ProtocolSlotStates(*button), recordedSlots) << c.fName;
        EXPECT_EQ(button->Bounds(), recordedBounds) << c.fName;

        std::unique_ptr<VUndoCmd> undo(redo->Run());
        ASSERT_NE(undo, nullptr) << c.fName;
        EXPECT_EQ(button->JSON(), c.fNow) << c.fName;
        EXPECT_EQ(ProtocolSlotStates(*button), nowSlots) << c.fName;
        EXPECT_EQ(button->Bounds(), nowBounds) << c.fName;
    }
}

TEST(LayoutProtocol, BuildingByTypeWordAndDefaultNames)
{
    RegisterTestWidgets();
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    VJsonLayoutObject* object = nullptr;
    EXPECT_FALSE(
        VJsonLayoutObject::CreateFromJSON(VString("X"), VJSONValue(Parse(R"({"left":1})").Get()), &document, object));
    EXPECT_FALSE(VJsonLayoutObject::CreateFromJSON(VString("X"), VJSONValue(Parse(R"({"type":"Button"})").Get()),
                                                   &document, object));
    EXPECT_EQ(object, nullptr);
    // The test entry point matches without case and starts from the template.
    ASSERT_TRUE(VJsonLayoutObject::CreateForTestU(VString(), VString("BUTTON"), &document, object));
    EXPECT_FALSE(object->IsLoaded());
    object->ReadFromJson();
    EXPECT_EQ(Text(object->GetAccessor().GetJSONObject()), R"({"text":"Button","events":["onClick"],"type":"button"})");
    EXPECT_EQ(static_cast<TestButton*>(object)->Bounds(), "0,0,80,22");   // the type's default size
    document.AddObject(object);
    object->NameObject();
    EXPECT_EQ(object->GetName().ToStdString(), "Button1");
    ASSERT_TRUE(VJsonLayoutObject::CreateForTestU(VString(), VString("button"), &document, object));
    object->ReadFromJson();
    document.AddObject(object);
    object->NameObject();
    EXPECT_EQ(object->GetName().ToStdString(), "Button2");
    // The names that show an object elsewhere.
    VString shown;
    object->_GetDataSourceNameForDisplay(VString(), shown);
    EXPECT_EQ(shown.ToStdString(), "\"Button2\"");
    object->_GetDataSourceNameForDisplay(VString("vTotal"), shown);
    EXPECT_EQ(shown.ToStdString(), "vTotal");
    std::vector<VString> parts;
    object->GetCanonicalURL(parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].ToStdString(), "F");
}

TEST(LayoutProtocol, TheIteratorEntersGroupsWithAtMost63Pending)
{
    RegisterTestWidgets();
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    // 70 nested groups; each holds the next group and then a button; a
    // last button follows the outermost group.
    std::vector<VJsonLayoutObject*> groups, buttons;
    VJsonLayoutObject* parent = nullptr;
    for (int i = 0; i < 70; ++i) {
        VJsonLayoutObject* group = nullptr;
        ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString(("G" + std::to_string(i)).c_str()),
                                                      VJSONValue(Parse(R"({"type":"groupBox"})").Get()), &document,
                                                      group));
        if (parent == nullptr)
            document.AddObject(group);
        else
            parent->AddSubObject(group);
        groups.push_back(group);
        parent = group;
    }
    for (int i = 0; i < 70; ++i) {
        TestButton* button = MakeButton(R"({"type":"button"})", &document, ("B" + std::to_string(i)).c_str());
        groups[size_t(i)]->AddSubObject(button);
        buttons.push_back(button);
    }
    TestButton* last = MakeButton(R"({"type":"button"})", &document, "Last");
    document.AddObject(last);
    buttons[5]->SelectObject();
    last->SelectObject();

    VJsonLayoutObjectIterator it(document.GetFirstObject(), false, true, false);
    std::vector<std::string> seen;
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        seen.push_back(o->GetName().ToStdString());
    std::set<std::string> unique(seen.begin(), seen.end());
    EXPECT_EQ(unique.size(), seen.size());
    // Groups 0 to 63 are reached (0 to 62 entered), group 64 and deeper are
    // not; every pending object comes back, the last one included.
    EXPECT_TRUE(unique.count("G63"));
    EXPECT_FALSE(unique.count("G64"));
    EXPECT_FALSE(unique.count("B63"));
    EXPECT_TRUE(unique.count("B62"));
    EXPECT_TRUE(unique.count("B0"));
    EXPECT_EQ(seen.back(), "Last");
    EXPECT_EQ(seen.size(), 64u + 63u + 1u);

    // Selected only: the start is skipped when it is not selected.
    VJsonLayoutObjectIterator selected(document.GetFirstObject(), true, true, false);
    std::vector<std::string> picked;
    for (::LayoutObject* o = selected.GetCurrent(); o != nullptr; o = selected.Advance())
        picked.push_back(o->GetName().ToStdString());
    EXPECT_EQ(picked, (std::vector<std::string>{"B5", "Last"}));
    // Without entering groups only the top list is walked.
    VJsonLayoutObjectIterator flat(document.GetFirstObject(), false, false, false);
    EXPECT_EQ(flat.GetCurrent()->GetName().ToStdString(), "G0");
    EXPECT_EQ(flat.Advance()->GetName().ToStdString(), "Last");
    EXPECT_EQ(flat.Advance(), nullptr);
}

namespace {

// A list box column: a sub-object of kind 1.
class TestColumn : public VJsonLayoutObject {
public:
    TestColumn(VJSONLayoutDocument* inDocument, VJSONObject* inJSON) : VJsonLayoutObject(inDocument, inJSON)
    {
        _InitProperties();
    }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    bool IsSubObject() const override { return true; }
    int GetSubObjectKind() const override { return 1; }

private:
    VJSONLayoutProp_ScriptFlags fEvents;
};

}   // namespace

TEST(LayoutProtocol, SubObjectsKeepOnlyTheirClassAndVisibility)
{
    std::unique_ptr<TestButton> box(MakeButton(R"({"type":"button","left":5,"top":5,"width":50,"height":50})"));
    auto* column = new TestColumn(nullptr, Parse(R"({"name":"C1","visibility":"hidden","left":99})").Get());
    column->ReadFromJson();
    VJSONArray* keys = nullptr;
    column->DumpProps(keys);
    VRefPtr<VJSONArray> owned(keys, false);
    EXPECT_EQ(keys->GetCount(), 2u);
    EXPECT_EQ(column->GetAutoProps().at(180).flags, 0x9Fu);
    VJSONLayoutCommand visibility(180);
    column->GetProperty(180, &visibility);
    EXPECT_EQ(visibility.GetLong(), int32_t(VJsonLayoutObject::e_hidden));
    // Its geometry is not its own: nothing is written back.
    column->UpdateJsonObject();
    EXPECT_EQ(Text(column->GetAccessor().GetJSONObject()), R"({"name":"C1","visibility":"hidden","left":99})");

    // Children: appended in order, taken out again, disposed of with the
    // sub-objects.
    auto* other = new TestColumn(nullptr, nullptr);
    box->AddSubObject(column);
    box->AddSubObject(other);
    box->AddSubObject(nullptr);
    EXPECT_EQ(box->GetFirst(), column);
    EXPECT_EQ(box->GetLast(), other);
    EXPECT_EQ(other->GetParent(), box.get());
    box->RemoveSubObject(column, false);
    EXPECT_EQ(box->GetFirst(), other);
    EXPECT_EQ(column->GetParent(), nullptr);
    box->AddSubObject(column);
    const int32_t live = VJsonLayoutObject::sInstanceCount;
    box->RemoveAllSubObjects();
    EXPECT_EQ(box->GetFirst(), nullptr);
    EXPECT_EQ(VJsonLayoutObject::sInstanceCount, live - 2);
    box->SetLayer(12);
    EXPECT_EQ(box->GetLayer(), 0);
    box->SetLayer(4);
    EXPECT_EQ(box->GetLayer(), 4);

    // A new column is named after its kind; selecting it tells its parent.
    struct Parent : TestButton {
        using TestButton::TestButton;
        void DoSelectSubObject(::LayoutObject* inChild) override { fSelected = inChild; }
        void DoDeselectSubObject(::LayoutObject*) override { fSelected = nullptr; }
        ::LayoutObject* fSelected = nullptr;
    };
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    Parent parent(&document, Parse(R"({"type":"button"})").Get());
    auto* named = new TestColumn(&document, nullptr);
    parent.AddSubObject(named);
    named->NameObject();
    EXPECT_EQ(named->GetName().ToStdString(), "Column1");
    named->SelectObject(nullptr, true);
    EXPECT_EQ(parent.fSelected, named);
    named->DeselectObject(nullptr);
    EXPECT_EQ(parent.fSelected, nullptr);
}

TEST(LayoutProtocol, FormulasGoToTheWidgetsFormulaProperty)
{
    // The base has none.
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button"})"));
    EXPECT_FALSE(button->CanHandleFormulas());
    EXPECT_FALSE(button->CanHandleFormula(1));
    EXPECT_EQ(button->GetPropertyForFormulaKind(1), -1);
    EXPECT_EQ(button->GetSourceTable(), nullptr);
    VString text("left over");
    button->GetFormula(1, text);
    EXPECT_TRUE(text.IsEmpty());

    // A widget whose kind 1 is its method: handled while the kind lists the
    // property.
    struct Scripted : TestButton {
        using TestButton::TestButton;
        bool DoCanHandleFormulas() override { return true; }
        ObjectProperty DoGetPropertyForFormulaKind(EFormulaKind inKind) override { return inKind == 1 ? 245 : -1; }
        void DoGetFormula(EFormulaKind, VString& outText) override { outText = VString("Go"); }
    };
    RegisterTestWidgets();
    Scripted scripted(nullptr, Parse(R"({"type":"button"})").Get());
    scripted.ReadFromJson();
    EXPECT_TRUE(scripted.CanHandleFormula(1));
    EXPECT_FALSE(scripted.CanHandleFormula(2));
    scripted.GetFormula(1, text);
    EXPECT_EQ(text.ToStdString(), "Go");
}

TEST(LayoutProtocol, ThemePropertiesAreEditableWhenTheObjectAllowsThem)
{
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button"})"));
    CThemesEditable& themes = button->GetThemes();
    themes.AllowEdition(470, true);
    themes.AllowEdition(475, true);
    themes.AllowEdition(475, true);   // once
    themes.AllowEdition(100, true);   // kept, never editable
    EXPECT_EQ(themes.GetEditableThemes(), (std::vector<int32_t>{470, 475, 100}));
    themes.AllowEdition(470, false);
    EXPECT_EQ(themes.GetEditableThemes(), (std::vector<int32_t>{475, 100}));
    EXPECT_TRUE(themes.IsThemeEditable(100));
    EXPECT_FALSE(button->IsThemeEditable(100));
    struct Case {
        ::LayoutObject::ObjectProperty id;
        int32_t shown;
    } cases[] = {{475, 1}, {476, 0}, {470, 0}, {483, 0}};
    for (const Case& c : cases) {
        VJSONLayoutCommand command(c.id);
        button->GetProperty(c.id, &command);
        EXPECT_EQ(command.GetLong(), c.shown) << c.id;
        EXPECT_TRUE(command.GetJSONValue().IsNumber()) << c.id;
    }
}
