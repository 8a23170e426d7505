// The key capture dialog: a key pressed becomes the shortcut, the check
// boxes adjust its modifiers, a menu shortcut implies Command (not for a
// navigation key) and never takes Control, clearing empties it, cancelling
// leaves the description as it was; the legacy form goes through the
// legacy platform key codes.
#include <gtest/gtest.h>

#include <string>

#include "DialogPictures.h"
#include "DialogScript.h"
#include "app/commands/detail/VAppCommandDispatch.h"
#include "app/dialogs/detail/V8ZShortcutDialog.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

namespace {

void Press(V8ZDialog* inDialog, const char* inText, uint16_t inCode, uint32_t inModifiers)
{
    EXPECT_TRUE(inDialog->DoKeyDown(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(inText), inCode, inModifiers)));
}

void Tick(V8ZDialog* inDialog, const char* inBox, bool inOn)
{
    inDialog->SetLong(VString(inBox), inOn ? 1 : 0);
    inDialog->DoObjectAction(VString(inBox));
}

TEST(KeyCaptureDialog, TheKeyPressedAndTheBoxesMakeTheShortcut)
{
    struct Case {
        const char* what;
        int32_t option;
        const char* text;
        uint16_t code;
        uint32_t eventModifiers;
        uint16_t modifiers;   // expected
        bool commandEnabled;
        const char* shown;
    };
    const Case cases[] = {
        {"menu: k with Option gets Command", kModKeys_MenuShortcut, "k", 0, kModifier_Option,
         kModKey_Command | kModKey_Option, false, "K"},
        {"menu: an arrow alone", kModKeys_MenuShortcut, "", 38, 0, 0, true, ""},
        {"menu: Control is dropped", kModKeys_MenuShortcut, "p", 0, kModifier_Control | kModifier_Shift,
         kModKey_Command | kModKey_Shift, false, "P"},
        {"toolbox: Control kept, Caps Lock ignored", kModKeys_Toolbox, "p", 0, kModifier_Control | kModifier_CapsLock,
         kModKey_Control, true, "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogtest::ScriptedUser user;
        bool commandEnabled = !c.commandEnabled;
        std::string shown;
        user.Then("GetKeys", [&](V8ZDialog* d) {
            Press(d, c.text, c.code, c.eventModifiers);
            commandEnabled = d->GetEnabled(VString("mod1"), false);
            VString key;
            (void)d->GetString(VString("key"), key);
            shown = key.ToStdString();
            d->DoObjectAction(VString("bOK"));
        });
        GetModKeyStruct key;
        key.fKeyText = VString("x");
        ASSERT_TRUE(DialModKeys(key, c.option));
        EXPECT_EQ(key.fKeyText.ToStdString(), c.text);
        EXPECT_EQ(key.fKeyCode, c.code);
        EXPECT_EQ(key.fModifiers, c.modifiers);
        EXPECT_EQ(commandEnabled, c.commandEnabled);
        if (c.code == 0) {   // a named key shows its localized name
            EXPECT_EQ(shown, c.shown);
        }
    }
}

TEST(KeyCaptureDialog, TheBoxesClearingAndCancelling)
{
    dialogtest::ScriptedUser user;
    bool controlEnabled = true;
    // A menu shortcut: Command is forced and cannot be unticked, Control is
    // off and disabled; Shift and Option follow their boxes.
    user.Then("GetKeys", [&](V8ZDialog* d) {
        controlEnabled = d->GetEnabled(VString("mod4"), false);
        Tick(d, "mod1", false);
        Tick(d, "mod2", true);
        Tick(d, "mod3", true);
        Tick(d, "mod4", true);
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        Tick(d, "mod3", false);
        d->DoObjectAction(VString("bOK"));
    });
    GetModKeyStruct key;
    key.fKeyText = VString("s");
    key.fModifiers = kModKey_Control;
    ASSERT_TRUE(DialModKeys(key, kModKeys_MenuShortcut));
    EXPECT_FALSE(controlEnabled);
    EXPECT_EQ(key.fModifiers, kModKey_Command | kModKey_Shift);

    // Shift set from a locked shift becomes the plain Shift when ticked again.
    user.Then("GetKeys", [](V8ZDialog* d) {
        EXPECT_EQ(d->GetLong(VString("mod2")), 1);
        Tick(d, "mod2", true);
        d->DoObjectAction(VString("bOK"));
    });
    key.fModifiers = kModKey_ShiftLock;
    ASSERT_TRUE(DialModKeys(key, kModKeys_Toolbox));
    EXPECT_EQ(key.fModifiers, kModKey_Shift);

    // Cleared then validated: no key, no modifiers.
    user.Then("GetKeys", [](V8ZDialog* d) {
        d->DoObjectAction(VString("bClear5"));
        d->DoObjectAction(VString("bOK"));
    });
    key.fModifiers = kModKey_Command | kModKey_Option;
    key.fKeyCode = 112;
    ASSERT_TRUE(DialModKeys(key, kModKeys_Toolbox));
    EXPECT_TRUE(key.fKeyText.IsEmpty());
    EXPECT_EQ(key.fKeyCode, 0u);
    EXPECT_EQ(key.fModifiers, 0);

    // Cancelled after a key was pressed: the description is untouched.
    user.Then("GetKeys", [](V8ZDialog* d) {
        Press(d, "z", 0, kModifier_Command);
        d->DoObjectAction(VString("bCancel"));
    });
    key.fKeyText = VString("q");
    key.fModifiers = kModKey_Option;
    EXPECT_FALSE(DialModKeys(key, kModKeys_Toolbox));
    EXPECT_EQ(key.fKeyText.ToStdString(), "q");
    EXPECT_EQ(key.fModifiers, kModKey_Option);
    EXPECT_FALSE(IsInsideKeyCaptureDialog());

    // Nobody to answer (no steps queued): cancelled too.
    EXPECT_FALSE(DialModKeys(key, kModKeys_Toolbox));
    EXPECT_EQ(key.fKeyText.ToStdString(), "q");
}

// The application's own shortcuts are not taken while a shortcut is being
// captured: the keys belong to the dialog.
TEST(KeyCaptureDialog, TheApplicationsShortcutsWaitWhileAKeyIsCaptured)
{
    struct Host : IAppCommandHost {
        int32_t CurrentProcess() const override { return 1; }
        bool Post(int32_t, const V8ZCommand& inCommand) override
        {
            fPosted.push_back(inCommand.fCode);
            return true;
        }
        void QuitAsynchronously() override {}
        void ConfirmAndQuit() override {}
        void RestartAsynchronouslyWithTimeout(int32_t) override {}
        void ConfirmAndRestartWithEmptyParameters() override {}
        std::vector<OsType> fPosted;
    } host;
    // Command-Shift-F9 is the application's runtime explorer shortcut.
    const VKeyEvent f9(kEventSub_KeyDown, VWindow(), 0, VString(), 120, kModifier_Command | kModifier_Shift);
    dialogtest::ScriptedUser user;
    bool takenInside = true;
    user.Then("GetKeys", [&](V8ZDialog* d) {
        takenInside = HandleApplicationShortcut(host, &f9);
        EXPECT_TRUE(d->DoKeyDown(f9));
        d->DoObjectAction(VString("bOK"));
    });
    GetModKeyStruct key;
    ASSERT_TRUE(DialModKeys(key, kModKeys_Toolbox));
    EXPECT_FALSE(takenInside);
    EXPECT_TRUE(host.fPosted.empty());
    EXPECT_EQ(key.fKeyCode, 120u);
    EXPECT_TRUE(HandleApplicationShortcut(host, &f9));   // outside the dialog it is taken
    EXPECT_EQ(host.fPosted.size(), 1u);
}

TEST(KeyCaptureDialog, TheLegacyFormGoesThroughTheLegacyKeyCodes)
{
    dialogtest::ScriptedUser user;
    std::string shownAtStart;
    bool inside = false;
    user.Then("GetKeys", [&](V8ZDialog* d) {
        inside = IsInsideKeyCaptureDialog();
        VString key;
        (void)d->GetString(VString("key"), key);
        shownAtStart = key.ToStdString();
        Press(d, "", 116, kModifier_Shift);   // F5
        d->DoObjectAction(VString("bOK"));
    });
    GetModKeyStruct key;
    key.fLegacyChar[0] = 1;
    key.fLegacyChar[1] = 'a';
    key.fLegacyKeyCode = 0;
    ASSERT_TRUE(DialModKeys(key, kModKeys_Legacy));
    EXPECT_TRUE(inside);
    EXPECT_EQ(shownAtStart, "A");
    EXPECT_EQ(key.fLegacyChar[0], 0);
    EXPECT_EQ(key.fLegacyKeyCode, 96);   // F5's legacy code
    EXPECT_EQ(key.fKeyCode, 116u);
    EXPECT_EQ(key.fModifiers, kModKey_Shift);

    // A legacy arrow key comes in as the toolbox arrow.
    uint32_t codeAtStart = 0;
    user.Then("GetKeys", [&](V8ZDialog* d) {
        auto* delegate = dynamic_cast<VShortcutEditorDelegate*>(d->GetDelegate());
        ASSERT_NE(delegate, nullptr);
        codeAtStart = delegate->GetKeyCode();
        Press(d, "b", 0, 0);
        d->DoObjectAction(VString("bOK"));
    });
    key.fLegacyKeyCode = 126;   // up arrow
    ASSERT_TRUE(DialModKeys(key, kModKeys_Legacy));
    EXPECT_EQ(codeAtStart, 38u);
    EXPECT_EQ(key.fLegacyChar[0], 1);
    EXPECT_EQ(key.fLegacyChar[1], 'b');
    EXPECT_EQ(key.fLegacyKeyCode, 0);
}

}   // namespace

// A project form object's shortcut: a character is its key, a key without
// one goes by its name both ways, the modifiers by their flags; a cancel
// leaves the keys as they were.
TEST(KeyCaptureDialog, AFormObjectsShortcutKeysGoByCharacterOrByName)
{
    dialogtest::ScriptedUser user;
    struct Case {
        const char* what;
        const char* text;
        uint16_t code;
        uint32_t eventModifiers;
        const char* key;
        bool accel, shift, alt;
    } cases[] = {
        {"a character with Command", "k", 0, kModifier_Command, "k", true, false, false},
        {"a function key with Shift", "", 112, kModifier_Shift, "[F1]", false, true, false},
        {"Return with Option", "\r", 13, kModifier_Option, "[Return]", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.Then("GetKeys", [&](V8ZDialog* d) {
            Press(d, c.text, c.code, c.eventModifiers);
            d->DoObjectAction(VString("bOK"));
        });
        ShortcutKeys keys;
        keys.fKey = VString("x");
        ASSERT_TRUE(EditShortcutKeys(keys));
        EXPECT_EQ(keys.fKey.ToStdString(), c.key);
        EXPECT_EQ(keys.fAccel, c.accel);
        EXPECT_EQ(keys.fShift, c.shift);
        EXPECT_EQ(keys.fAlt, c.alt);
        EXPECT_FALSE(keys.fControl);
    }
    // A named key opens the dialog on its code.
    uint32_t codeAtStart = 0;
    user.Then("GetKeys", [&](V8ZDialog* d) {
        auto* delegate = dynamic_cast<VShortcutEditorDelegate*>(d->GetDelegate());
        ASSERT_NE(delegate, nullptr);
        codeAtStart = delegate->GetKeyCode();
        d->DoObjectAction(VString("bCancel"));
    });
    ShortcutKeys keys;
    keys.fKey = VString("[F5]");
    keys.fAlt = true;
    EXPECT_FALSE(EditShortcutKeys(keys));
    EXPECT_EQ(codeAtStart, 116u);
    EXPECT_EQ(keys.fKey.ToStdString(), "[F5]");
    EXPECT_TRUE(keys.fAlt);
}
