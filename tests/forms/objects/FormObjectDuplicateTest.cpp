// Duplicating form objects: generated names, refusals, what the copied
// record keeps and loses, and radio groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_Control.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// A form that owns its objects and their records.
class OwningForm : public VFormContext {
public:
    // Each record is disposed after the object built on it, so its handle is read before the
    // reset, when the object can still be asked for it. Disposing the record first would leave the
    // object's destructor working beside freed storage.
    ~OwningForm() override
    {
        for (auto& object : fObjects) {
            obj** record = object->GetRecord();
            object.reset();
            DisposeObjHandle(record);
        }
    }
    // The comparison is raw, and the first match in insertion order wins. When two objects share a
    // name, the older one is returned.
    VFormObject* FindObjectByName(const VString& inName) const override
    {
        for (const auto& object : fObjects)
            if (object->GetName().EqualToStringRaw(inName))
                return object.get();
        return nullptr;
    }
    // Takes ownership of the copy. The cast is unchecked, so this form must be handed nothing but
    // runtime objects.
    bool AdoptDuplicatedObject(VFormObject* inObject) override
    {
        fObjects.emplace_back(static_cast<VFormObject_runtime*>(inObject));
        return true;
    }
    // Fills in a shortcut and a data source name that the tests later expect a copy to have lost.
    // The returned pointer is borrowed; it stays valid when fObjects grows, because the vector
    // moves the owning pointers and not the objects.
    VFormObject_runtime* Add(uint8_t inKind, const char* inName)
    {
        obj** record = newlien();
        lienobj* active = ObjRecord<lienobj>(record);
        active->type = kObjType_Active;
        active->controlKind = inKind;
        active->name = VString(inName);
        active->shortcutKey = 12;
        active->shortcutText = VString("k");
        active->dataSource = VString("vSource");
        active->bounds = Rect{0, 0, 20, 40};
        fObjects.emplace_back(VFormObject_Control::Instantiate(this, record, 1, nullptr));
        return fObjects.back().get();
    }
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

}   // namespace

TEST(FormObjectDuplicate, GeneratedNamesCountUpFromTheTrailingNumber)
{
    OwningForm form;
    VFormObject_runtime* field12 = form.Add(0, "Field12");
    form.Add(0, "Field13");
    VFormObject_runtime* total = form.Add(0, "Total");
    VFormObject_runtime* longRun = form.Add(0, "Run123456789012345678901234");
    VFormObject_runtime* nearLimit = form.Add(0, "Max999999999999999998");
    struct Case {
        VFormObject_runtime* source;
        const char* name;
    };
    // The cases run in order on one form, and every copy stays in it. Field12 would become
    // Field13, but that name is taken, so the count goes on to Field14. Total has no trailing
    // number and starts at 1. The 24 digits of longRun exceed 64 bits, so a 1 is appended instead
    // of the last 4 becoming 5.
    const Case cases[] = {
        {field12, "Field14"},
        {total, "Total1"},
        {longRun, "Run1234567890123456789012341"},   // too long a run for a number: kept as text
        {nearLimit, "Max999999999999999999"},
    };
    for (const Case& c : cases) {
        VDuplicateFromObjectParam params;
        VFormObject_runtime* copy = c.source->Duplicate(params);
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(copy->GetName().ToStdString(), c.name);
        // Finding the copy itself shows that the form adopted it and that no older object already
        // had this name.
        EXPECT_EQ(form.FindObjectByName(VString(c.name)), copy);
    }
}

TEST(FormObjectDuplicate, RefusalsChangeNothing)
{
    OwningForm form;
    VFormObject_runtime* button = form.Add(2, "b");
    form.Add(2, "taken");
    // Counted after both objects are added, so any object adopted by a refused duplication would
    // show up as a difference.
    const size_t count = form.fObjects.size();

    VDuplicateFromObjectParam existing;
    existing.fName = VString("taken");
    EXPECT_EQ(button->Duplicate(existing), nullptr);
    for (uint8_t kind : {uint8_t(CV_LegacyPtr), uint8_t(CV_Pointer)}) {
        // Declared before the parameters that refer to it, so the cell outlives the data source
        // built on its address.
        VDSCell cell{};
        cell.fKind = kind;
        VDuplicateFromObjectParam pointer;
        pointer.fDataSource = AdoptRef<VDataSource>(new VDataSource_value(&cell, false, kDSOpt_Convert));
        EXPECT_EQ(button->Duplicate(pointer), nullptr) << int(kind);
    }
    EXPECT_EQ(form.fObjects.size(), count);

    // Allowed again once existing names are accepted.
    existing.fRefuseExistingName = false;
    // The parameters still carry the name "taken", so the form now holds two objects of that name.
    VFormObject_runtime* copy = button->Duplicate(existing);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(form.fObjects.size(), count + 1);
}

TEST(FormObjectDuplicate, CopiesLoseShortcutAndSourceAndJoinRadioGroups)
{
    OwningForm form;
    VFormObject_runtime* defaultButton = form.Add(28, "ok");
    VDuplicateFromObjectParam params;
    params.fHasRect = true;
    // The width of -30 becomes a left edge of 100 - 30 = 70 and a width of 30.
    params.fRect = VRect{100, 50, -30, 20};   // a negative width moves the origin
    VFormObject_runtime* copy = defaultButton->Duplicate(params);
    ASSERT_NE(copy, nullptr);
    const lienobj* record = copy->GetActiveRecord();
    EXPECT_EQ(record->controlKind, 2);   // a default button's copy is a plain button
    EXPECT_EQ(record->shortcutKey, 0);
    EXPECT_TRUE(record->shortcutText.IsEmpty());
    EXPECT_TRUE(record->dataSource.IsEmpty());
    EXPECT_EQ(copy->GetDesignRect(), (VRect{70, 50, 30, 20}));
    // The copy needs a record of its own, since the form disposes one record per object and a
    // shared one would be disposed twice.
    EXPECT_NE(copy->GetRecord(), defaultButton->GetRecord());
    EXPECT_EQ(copy->GetValueStamp(), -1);

    // A radio button without a group makes one with its copy; a copy of
    // the copy joins it.
    VFormObject_runtime* radio = form.Add(3, "r");
    VDuplicateFromObjectParam first;
    VFormObject_runtime* r1 = radio->Duplicate(first);
    ASSERT_NE(r1, nullptr);
    // Read from the original after the duplication, which writes the new group into the source's
    // record as well as the copy's.
    const VString group = radio->GetActiveRecord()->radioGroup;
    EXPECT_FALSE(group.IsEmpty());
    EXPECT_TRUE(r1->GetActiveRecord()->radioGroup.EqualToStringRaw(group));
    VDuplicateFromObjectParam second;
    VFormObject_runtime* r2 = r1->Duplicate(second);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->GetName().ToStdString(), "r2");
    // The group must be the one noted before the second duplication, so copying a grouped button
    // neither renames the group nor starts another.
    EXPECT_TRUE(r2->GetActiveRecord()->radioGroup.EqualToStringRaw(group));
    // Other kinds get no group.
    VFormObject_runtime* check = form.Add(4, "c");
    VDuplicateFromObjectParam third;
    VFormObject_runtime* c1 = check->Duplicate(third);
    ASSERT_NE(c1, nullptr);
    EXPECT_TRUE(c1->GetActiveRecord()->radioGroup.IsEmpty());
}
