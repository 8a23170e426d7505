// The runtime form object records: allocator defaults and types, page
// chains of the header record, what a record releases when it is freed, and
// disposal of a whole form, also while page 0 is linked to another page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/records/detail/VLegacyFormQueries.h"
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
        {newlien, kObjType_Active},  {newmulti, kObjType_Subform},  {newpcplugin, kObjType_PluginArea},
        {newpict, kObjType_Picture}, {newrect, kObjType_Rect},      {newcerc, kObjType_Oval},
        {newtexte, kObjType_Text},   {NewGroupObj, kObjType_Group}, {newetiq, kObjType_RoundRect},
        {newtrai, kObjType_Line},    {newgrille, kObjType_Matrix},  {newgroup, kObjType_ObjectGroup},
    };
    for (const Case& c : cases) {
        obj** h = c.make();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(erreure, 0);
        EXPECT_EQ((*h)->type, c.type);
        EXPECT_EQ((*h)->next, nullptr);
        EXPECT_TRUE((*h)->name.IsEmpty());
        EXPECT_EQ((*h)->inheritedFrom, nullptr);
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
    EXPECT_EQ(header->events.GetWord(0), 0x1EBD3DFBu);
    EXPECT_EQ(header->events.GetWord(1), 0u);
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

    // Every area built as a plug-in area releases its bag, the spreadsheet
    // area (26) as well.
    for (uint8_t type : {kObjType_PluginArea, kObjType_PluginArea24, kObjType_PluginArea26}) {
        obj** p = newpcplugin();
        (*p)->type = type;
        auto* bag = new ovak::VValueBag();
        bag->Retain();
        ObjRecord<pcplugin>(p)->areaBag = bag;
        DisposeObjHandle(p);
        EXPECT_EQ(bag->Release(), 0) << int(type);
    }
}

TEST(FormRecords, GroupsFreeTheirMembers)
{
    obj** group = newgroup();
    obj** first = NewCounted("m1");
    (*first)->next = NewCounted("m2");
    ObjRecord<objgroup>(group)->members = first;
    gDisposed = 0;
    DisposeObjHandle(group);
    EXPECT_EQ(gDisposed, 2);
    DisposeObjHandle(nullptr);
}

// A merged record holds one count of its inherited form's descriptor until
// it is freed or cleared.
TEST(FormRecords, RecordsHoldTheirInheritedFormDescriptor)
{
    rform record{};
    auto* info = new ovak::VFormInfo(nullptr, nullptr, record, nullptr);
    obj** a = newrect();
    obj** b = newtexte();
    (*a)->SetInheritedFrom(info);
    (*b)->SetInheritedFrom(info);
    (*b)->SetInheritedFrom(info);   // giving the same one again keeps one count
    EXPECT_EQ((*a)->inheritedFrom, info);
    DisposeObjHandle(a);
    initNewObjHandle(*b);
    EXPECT_EQ((*b)->inheritedFrom, nullptr);
    EXPECT_EQ(info->Release(), 0);
    DisposeObjHandle(b);
}

TEST(FormRecords, PagesChainAndClearFormFreesThem)
{
    // Page 0 linked to no page, to page 1 or to page 2 (as GotoPage leaves
    // it), freed with or without unsplicing: every record once.
    struct Case {
        int16_t linkedPage;   // -1: not linked
        bool unsplice;
    } cases[] = {{-1, false}, {-1, true}, {1, false}, {1, true}, {2, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.linkedPage) + (c.unsplice ? " unspliced" : ""));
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
        if (c.linkedPage >= 0) {
            EXPECT_EQ(GotoPage(form, c.linkedPage), page0a);
            EXPECT_EQ((*page0b)->next, header->pages[size_t(c.linkedPage)].first);
        }

        gDisposed = 0;
        ClearForm(&form, c.unsplice);
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(gDisposed, 5);
        DisposeObjHandle(extra);
    }

    // A chain that is not a form is freed whole.
    obj** chain = NewCounted("p");
    (*chain)->next = NewCounted("q");
    gDisposed = 0;
    ClearForm(&chain, true);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(gDisposed, 2);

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
