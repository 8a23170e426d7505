// Shortcuts, context menus, drag-and-drop settings and standard actions of
// JSON form objects, with the shortcut writer read back and events
// written and read back.
#include <gtest/gtest.h>

#include <string>

#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "designlists/VTipRef.h"
#include "forms/records/VDragDropSettings.h"
#include "platform/core/VJSONImporter.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Parse;
using formstest::Str;

namespace {

// The fixture's form has no database, folder or JSON description of its own, so each test hands
// the JSON object it wants read straight to the form's methods.
class FormAttributes : public ::testing::Test {
protected:
    VRefPtr<VJSONForm> fForm{new VJSONForm(nullptr, nullptr, VString("F"), nullptr, nullptr), false};
};

}  // namespace

TEST_F(FormAttributes, ShortcutsReadAndWrittenBack)
{
    // A plain key lands in text with code 0, a bracketed one in code with empty text. The
    // modifiers add up bits: accelerator 1, shift 2, alt 8, control 16, so control with alt gives
    // 24. The string "yes" is no boolean and leaves shift at 0, and without a key the modifiers
    // stay 0.
    struct Case {
        const char* json;
        const char* text;
        int32_t code;
        uint8_t modifiers;
    } cases[] = {
        {R"({"shortcutKey":"k","shortcutCommand":true,"shortcutShift":true})", "k", 0, 3},
        {R"({"shortcutKey":"k","shortcutAccel":true,"shortcutCommand":false})", "k", 0, 1},
        {R"({"shortcutKey":"[F5]","shortcutControl":true,"shortcutAlt":true})", "", 116, 24},
        {R"({"shortcutKey":"[tab]","shortcutShift":"yes"})", "", 9, 0},
        {R"({"shortcutKey":"x","shortcutAlt":false})", "x", 0, 0},
        {R"({"shortcutShift":true})", "", 0, 0},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json = Parse(c.json);
        lienobj record;
        fForm->GetShortcut(json.Get(), record);
        EXPECT_EQ(Str(record.shortcutText), c.text) << c.json;
        EXPECT_EQ(record.shortcutKey, c.code) << c.json;
        EXPECT_EQ(record.shortcutModifiers, c.modifiers) << c.json;
        // The row without a key is left out here because the writer produces no properties for it,
        // so there would be nothing to read back.
        if (c.code == 0 && *c.text == 0)
            continue;
        // Written back and read again: the same record.
        VRefPtr<VJSONObject> written(new VJSONObject, false);
        VJSONForm::ConvertShortcutToJSON(&record.shortcutText, uint32_t(record.shortcutKey),
                                         record.shortcutModifiers, written.Get());
        VJSONValue command;
        // shortcutCommand is accepted on reading, but the writer uses shortcutAccel for the same
        // bit, so the old spelling must not reappear.
        EXPECT_FALSE(written->GetProperty(VString("shortcutCommand"), command));
        lienobj back;
        fForm->GetShortcut(written.Get(), back);
        EXPECT_EQ(Str(back.shortcutText), c.text) << c.json;
        EXPECT_EQ(back.shortcutKey, c.code) << c.json;
        EXPECT_EQ(back.shortcutModifiers, c.modifiers) << c.json;
    }
    // Modifiers 1 and 16 write the accelerator and control keys.
    VRefPtr<VJSONObject> written(new VJSONObject, false);
    VString letter("q");
    // 17 is 16 + 1, control and accelerator without shift.
    VJSONForm::ConvertShortcutToJSON(&letter, 0, 17, written.Get());
    bool flag = false;
    EXPECT_TRUE(written->GetPropertyAsBool(VString("shortcutAccel"), flag) && flag);
    EXPECT_TRUE(written->GetPropertyAsBool(VString("shortcutControl"), flag) && flag);
    // flag is still true from the lines above, so the check rests on the return value: the shift
    // key is absent, not written as false.
    EXPECT_FALSE(written->GetPropertyAsBool(VString("shortcutShift"), flag));
    // Both calls write to the same object, so one look at its properties covers an empty key text
    // and a null one. Modifiers without a key must leave no trace.
    VRefPtr<VJSONObject> nothing(new VJSONObject, false);
    VString empty;
    VJSONForm::ConvertShortcutToJSON(&empty, 0, 17, nothing.Get());
    VJSONForm::ConvertShortcutToJSON(nullptr, 0, 1, nothing.Get());
    VJSONPropertyConstIterator it(nothing.Get());
    EXPECT_FALSE(bool(it));
}

TEST_F(FormAttributes, ContextMenusAndDragAndDrop)
{
    // The second argument counts when the key is absent. Once it is present, "automatic" gives
    // true, while "none" and even the boolean true give false, whatever the default.
    EXPECT_TRUE(VJSONForm::GetContextMenu(Parse(R"({})").Get(), true));
    EXPECT_FALSE(VJSONForm::GetContextMenu(Parse(R"({})").Get(), false));
    EXPECT_FALSE(VJSONForm::GetContextMenu(Parse(R"({"contextMenu":"none"})").Get(), true));
    EXPECT_TRUE(VJSONForm::GetContextMenu(Parse(R"({"contextMenu":"automatic"})").Get(), false));
    EXPECT_FALSE(VJSONForm::GetContextMenu(Parse(R"({"contextMenu":true})").Get(), true));

    // A default of true stands for automatic and false for none, and applies to an absent key. A
    // present but unknown value, such as "sometimes" or 3, turns the direction off although the
    // default is true.
    struct Case {
        const char* json;
        bool dragDefault, dropDefault;
        int draggable, automaticDrag, droppable, automaticDrop;
    } cases[] = {
        {R"({"dragging":"custom"})", false, true, 1, 0, 1, 1},
        {R"({})", true, false, 1, 1, 0, 0},
        {R"({"dragging":"automatic","dropping":"none"})", false, true, 1, 1, 0, 0},
        {R"({"dragging":"none","dropping":"custom"})", true, false, 0, 0, 1, 0},
        {R"({"dragging":"sometimes","dropping":3})", true, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The caller owns the settings returned, hence the unique_ptr.
        std::unique_ptr<VDragDropSettings> s(
            fForm->CreateDragDropSettings(Parse(c.json).Get(), c.dragDefault, c.dropDefault));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fDraggable, c.draggable) << c.json;
        EXPECT_EQ(s->fAutomaticDrag, c.automaticDrag) << c.json;
        EXPECT_EQ(s->fDroppable, c.droppable) << c.json;
        EXPECT_EQ(s->fAutomaticDrop, c.automaticDrop) << c.json;
    }
    VDragDropSettings settings;
    settings.AddDropSignature(VString("com.x.text"));
    // An empty signature is dropped on adding, which is why the list below holds one entry.
    settings.AddDropSignature(VString());
    std::vector<VString> drops;
    settings.GetDropSignatures(drops);
    EXPECT_EQ(drops.size(), 1u);
    EXPECT_TRUE(settings.CanAcceptDragSignature(VString("com.x.text")));
    EXPECT_FALSE(settings.CanAcceptDragSignature(VString("com.x.pict")));
}

TEST_F(FormAttributes, ActionsTooltipsAndEvents)
{
    // An empty tooltip still makes a tip, with an empty name and the number -1. A missing key or
    // one that is no string makes none, so a null result has to be expected.
    VRefPtr<VTipRef> tip = AdoptRef(fForm->CreateTooltip(Parse(R"({"tooltip":""})").Get()));
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->GetName().IsEmpty());
    EXPECT_EQ(tip->GetNumber(), -1);
    tip = AdoptRef(fForm->CreateTooltip(Parse(R"({"tooltip":"Saves the record"})").Get()));
    ASSERT_TRUE(tip);
    EXPECT_EQ(Str(tip->GetName()), "Saves the record");
    EXPECT_EQ(fForm->CreateTooltip(Parse(R"({})").Get()), nullptr);
    EXPECT_EQ(fForm->CreateTooltip(Parse(R"({"tooltip":4})").Get()), nullptr);

    // The string handed back belongs to the caller and is deleted below. A missing key gives an
    // empty string, not a null pointer.
    VString* action = nullptr;
    fForm->GetAutomaticAction(Parse(R"({})").Get(), VString("action"), &action);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->IsEmpty());
    fForm->GetAutomaticAction(Parse(R"({"action":"cancel"})").Get(), VString("action"), &action);
    EXPECT_EQ(Str(*action), "cancel");
    delete action;

    // Event sets written and read back.
    VRefPtr<VJSONObject> json = Parse(R"({"events":["onLoad","onClick",27,"onResize","nonsense",61]})");
    VBitField<64> flags;
    // Names and numbers may be mixed in one list, and the unknown word "nonsense" does not make
    // the reading fail.
    ASSERT_TRUE(VJSONForm::GetScriptFlags(json.Get(), flags));
    VRefPtr<VJSONObject> written(new VJSONObject, false);
    VJSONForm::ConvertScriptFlagsToJSON(flags, written.Get());
    VBitField<64> back;
    ASSERT_TRUE(VJSONForm::GetScriptFlags(written.Get(), back));
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(back.IsSet(i), flags.IsSet(i)) << i;
    // The loop above would also pass with two empty sets. This pins the bits themselves: onLoad is
    // 1, onClick 4, onResize 29, and the number 27 stands for itself.
    EXPECT_TRUE(back.IsSet(1) && back.IsSet(4) && back.IsSet(27) && back.IsSet(29));
}
