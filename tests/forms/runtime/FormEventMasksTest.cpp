// Which events a form handles, a double-click reaching a form that handles
// clicks, and the tests of plug-in areas and of the lists objects hold.
#include <gtest/gtest.h>

#include "forms/records/VFormRecords.h"
#include "forms/runtime/detail/VFormEventMasks.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"

TEST(FormEventMasks, FormRecordsAndOtherRecords)
{
    obj** form = newdebut(1);
    debut* header = ObjRecord<debut>(form);
    // Only the events below, not those a new form starts with.
    header->events.ClearAll();
    header->events.Set(4);
    header->events.Set(63);
    obj** button = newlien();
    struct Case {
        obj** record;
        int event;
        bool form, cycle;
        int delivered;
    } cases[] = {
        {form, 0, true, true, 0},       {form, 13, true, true, 4},     {form, 4, true, true, 4},
        {form, 3, false, false, 3},     {form, 63, true, true, 63},    {form, 64, false, false, 64},
        {form, -2, false, true, -2},    {button, 5, true, false, 5},   {button, 0, true, true, 0},
        {nullptr, 4, false, false, 4},  {nullptr, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(okscriptForm(c.record, c.event), c.form) << c.event;
        int delivered = -100;
        EXPECT_EQ(okscript(c.record, c.event, &delivered), c.cycle) << c.event;
        EXPECT_EQ(delivered, c.delivered) << c.event;
    }
    header->events.Set(13);
    int delivered = 0;
    EXPECT_TRUE(okscript(form, 13, &delivered));
    EXPECT_EQ(delivered, 13);
    ClearForm(&form, false);
    DisposeObjHandle(button);
}

TEST(FormEventMasks, PluginAreasAndLists)
{
    obj** area = newlien();
    for (uint8_t kind : {0, 10, 11, 12}) {
        ObjRecord<lienobj>(area)->controlKind = kind;
        EXPECT_EQ(okZoneExt(area), kind == 10 || kind == 11) << int(kind);
    }
    obj** shape = newrect();
    EXPECT_FALSE(okZoneExt(shape));
    EXPECT_FALSE(okZoneExt(nullptr));

    EXPECT_EQ(GetTreeRefFromObj(area), 0);
    lienobj* list = ObjRecord<lienobj>(area);
    list->entryAttributes = newsatt();
    ovak::VTree* tree = new ovak::VTree();
    (*list->entryAttributes)->choiceTree = tree;
    EXPECT_EQ(GetTreeRefFromObj(area), tree->GetTreeRef());
    EXPECT_EQ(GetTreeRefFromObj(shape), 0);
    EXPECT_EQ(GetTreeRefFromObj(nullptr), 0);
    DisposeObjHandle(area);
    DisposeObjHandle(shape);
}
