// The property record of form objects: a key recorded twice keeps the value
// it had before the change, and arrays are copied whole, so that a change
// made in place after the recording cannot reach the record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "formeditor/VJSONUndo.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

const VJSONLayoutProp* RecordsSlot(VJsonLayoutObject& inObject, const char* inKey)
{
    for (const VJSONLayoutProp* slot : inObject.GetSlots())
        if (slot->GetKey() != nullptr && slot->GetKey()->ToStdString() == inKey)
            return slot;
    return nullptr;
}

}   // namespace

TEST(UndoRecords, AKeyKeepsItsFirstValueAndArraysAreCopiedWhole)
{
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    TestButton* button = MakeButton(R"({"type":"button","left":10,"top":0,"width":80,"height":22,)"
                                    R"("events":["onClick"]})");
    document.AddObject(button);
    const VJSONLayoutProp* left = RecordsSlot(*button, "left");
    const VJSONLayoutProp* events = RecordsSlot(*button, "events");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(events, nullptr);
    const std::string before = button->JSON();

    VJSONUndo_JSONProp record(button, 210, true);
    record.AddProperty(*left);
    record.AddProperty(*events);
    // The change: "left" written, then recorded again (as a second slot of
    // the same key would be), and the array changed in place.
    VJSONObject* json = button->GetAccessor().GetJSONObject();
    ASSERT_TRUE(json->SetProperty(VString("left"), VJSONValue(40.0)));
    record.AddProperty(*left);
    EXPECT_EQ(record.CountProperties(), 2u);
    VJSONValue array;
    ASSERT_TRUE(json->GetProperty(VString("events"), array));
    ASSERT_NE(array.GetArray(), nullptr);
    ASSERT_TRUE(array.GetArray()->Push(VJSONValue(VString("onLoad"))));

    std::unique_ptr<VUndoCmd> redo(record.Run());
    EXPECT_EQ(button->JSON(), before);
}
