// The modifier forms of a keyboard shortcut (the stored set, the platform's
// event flags, the toolbox's key modifiers) and the text form of a shortcut.
#include <gtest/gtest.h>

#include "opening/menus/V8ZShortcutModifiers.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

TEST(ShortcutModifiers, ConversionsKeepTheSharedModifiersAndTheShiftFieldRule)
{
    // Platform flags: caps lock (0x400) is dropped.
    EXPECT_EQ(MacModifiersToShortCutModifiers(0x100 | 0x200 | 0x400 | 0x800 | 0x1000), 0x1b);
    EXPECT_EQ(MacModifiersToShortCutModifiers(0x400), 0);
    struct Case {
        ShortCutModifiers fModifiers;
        uint16_t fMac;
    };
    const Case cases[] = {
        {kShortCut_Command, 0x100},
        {0x02, 0x200},   // shift field 1
        {0x04, 0},       // shift field 2: no shift
        {0x06, 0},       // shift field 3: no shift
        {kShortCut_Option | kShortCut_Control, 0x800 | 0x1000},
        {0x1b, 0x1b00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortCutModifiersToMacModifiers(c.fModifiers), c.fMac) << int(c.fModifiers);
    EXPECT_EQ(shortCutModifiersToOVAKModifiers(kShortCut_Command | kShortCut_Shift | kShortCut_Control),
              kModifier_Command | kModifier_Shift | kModifier_Control);
    EXPECT_EQ(shortCutModifiersToOVAKModifiers(0x04), 0);   // the field's second bit is no toolbox modifier
}

TEST(ShortcutModifiers, TextFormGivesNameKeyAndModifiers)
{
    struct Case {
        const char* fText;
        const char* fName;
        int32_t fKey;
        ShortCutModifiers fModifiers;
    };
    const Case cases[] = {
        {"", "", 0, 0},
        {"Save", "Save", 0, 0},
        {"Save{{{}}}83", "Save", 83, 0},
        {"Save{{{}}}83{{{}}}3", "Save", 83, kShortCut_Command | kShortCut_Shift},
        {"Go{{{}}}9{{{}}}24", "Go", 9, kShortCut_Option | kShortCut_Control},
        {"Go{{{}}}9{{{}}}4", "Go", 9, 0},   // 4 (caps lock) sets nothing
        {"{{{}}}65{{{}}}1", "", 65, kShortCut_Command},
    };
    for (const Case& c : cases) {
        VString name("stale");
        int32_t key = -1;
        ShortCutModifiers modifiers = 0xff;
        VStringToShortCut(VString(c.fText), name, key, modifiers);
        EXPECT_EQ(name.ToStdString(), c.fName) << c.fText;
        EXPECT_EQ(key, c.fKey) << c.fText;
        EXPECT_EQ(modifiers, c.fModifiers) << c.fText;
    }
}
