// The runtime form object records: allocator defaults and types, page
// chains of the header record, and disposal of a whole form (page 0 kept
// when it is cut off).
#include <gtest/gtest.h>

#include <cstring>

#include "forms/records/VFormRecords.h"
#include "forms/records/rform.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"

namespace {

// Counts the records a form frees.
int gDisposed = 0;
struct CountedRecord : texte {
    ~CountedRecord() override { ++gDisposed; }
};
obj** NewCounted(const char* inName)
{
    auto* record = new CountedRecord();
    initNewObjHandle(record);
    record->type = kObjType_Text;
    record->name = ovak::VString(inName);
    return MakeObjHandle(record);
}

}  // namespace

TEST(FormRecords, AllocatorsGiveTheirTypesAndDefaults)
{
    struct Case {
        obj** (*make)();
        uint8_t type;
    } cases[] = {
        {newlien, kObjType_Active}, {newmulti, kObjType_Subform}, {newpcplugin, kObjType_PluginArea},
        {newpict, kObjType_Picture}, {newrect, kObjType_Rect},   {newcerc, kObjType_Oval},
        {newtexte, kObjType_Text},   {NewGroupObj, kObjType_Group},
    };
    for (const Case& c : cases) {
        obj** h = c.make();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(erreure, 0);
        EXPECT_EQ((*h)->type, c.type);
        EXPECT_EQ((*h)->next, nullptr);
        EXPECT_TRUE((*h)->name.IsEmpty());
        DisposeObjHandle(h);
    }

    obj** h = newdebut(2);
    ASSERT_NE(h, nullptr);
    debut* header = ObjRecord<debut>(h);
    EXPECT_EQ(header->type, kObjType_Header);
    EXPECT_EQ(header->lastPage, 2);
    EXPECT_EQ(header->pages.size(), 3u);
    EXPECT_EQ(header->sizeX, -1);
    EXPECT_EQ(header->sizeY, -1);
    EXPECT_EQ(header->minWidth, 0);
    EXPECT_EQ(header->maxWidth, 32767);
    EXPECT_EQ(header->maxHeight, 32767);
    EXPECT_EQ(header->geometryStamp, 0u);
    EXPECT_FALSE(header->inheritedFormName.has_value());
    EXPECT_FALSE(header->entryOrders);
    header->EntryOrder(1).push_back(ovak::VString("a"));
    EXPECT_EQ(header->entryOrders->size(), 1u);
    ClearForm(&h, false);
    EXPECT_EQ(h, nullptr);

    EXPECT_EQ(newdebut(-1), nullptr);
}

TEST(FormRecords, ActiveObjectOwnsWhatItHolds)
{
    obj** h = newlien();
    lienobj* active = ObjRecord<lienobj>(h);
    active->entryAttributes = newsatt();
    active->customProperties = nouvhandle(16);
    ASSERT_NE(active->entryAttributes, nullptr);
    ASSERT_NE(active->customProperties, nullptr);
    EXPECT_EQ(active->format[0], 0);
    DisposeObjHandle(h);   // frees both (a leak checker would say otherwise)

    obj** p = newpcplugin();
    auto* bag = new ovak::VValueBag();
    bag->Retain();
    ObjRecord<pcplugin>(p)->areaBag = bag;
    DisposeObjHandle(p);
    EXPECT_EQ(bag->Release(), 0);
}

TEST(FormRecords, PagesChainAndClearFormFreesThem)
{
    struct Case {
        bool cutPage0;
        int disposed;
    } cases[] = {{false, 5}, {true, 3}};
    for (const Case& c : cases) {
        obj** form = newdebut(2);
        debut* header = ObjRecord<debut>(form);
        obj** page0a = NewCounted("a");
        obj** page0b = NewCounted("b");
        EXPECT_TRUE(header->Append(0, page0a));
        EXPECT_TRUE(header->Append(0, page0b));
        EXPECT_TRUE(header->Append(1, NewCounted("c")));
        EXPECT_TRUE(header->Append(2, NewCounted("d")));
        EXPECT_TRUE(header->Append(2, NewCounted("e")));
        obj** extra = NewCounted("x");
        EXPECT_FALSE(header->Append(3, extra));
        EXPECT_FALSE(header->Append(-1, extra));
        EXPECT_EQ(header->pages[0].first, page0a);
        EXPECT_EQ(header->pages[0].last, page0b);
        EXPECT_EQ((*page0a)->next, page0b);
        EXPECT_EQ((*header->pages[2].first)->name.ToStdString(), "d");

        gDisposed = 0;
        ClearForm(&form, c.cutPage0);
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(gDisposed, c.disposed) << c.cutPage0;
        if (c.cutPage0) {
            DisposeObjHandle(page0a);
            DisposeObjHandle(page0b);
        }
        DisposeObjHandle(extra);
    }
    objectRecord none = nullptr;
    ClearForm(&none, false);
    ClearForm(nullptr, true);
}

TEST(FormRecords, FormRecordLayout)
{
    rform record;
    std::memset(&record, 0, sizeof record);
    record.lineArray[22] = 0x1234;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    int16_t last = 0;
    std::memcpy(&last, bytes + 280, 2);
    EXPECT_EQ(last, 0x1234);
    EXPECT_EQ(sizeof(rform), 282u);
}
