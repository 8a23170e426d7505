// The push button, check box and radio button driven through the property
// protocol on widgets read from fixture JSON and on new ones: the slots in
// their order, what each property answers, sets (with the list's flags),
// resets and undoes, the style cascades, the default button, the parameter
// block, the display title, the drops and the best sizes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgetButton.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"
#include "platform/gui/VScrap.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

// The type must stay the first key, written without spaces: the parameter block test turns this
// text into a check box by replacing the six characters from offset 9, which are the word button.
constexpr const char* kBevelButton =
    R"({"type":"button","left":10,"top":10,"width":90,"height":30,"text":"OK","style":"bevel",)"
    R"("textPlacement":"right","iconFrames":1,"popupPlacement":"none","customOffset":0,)"
    R"("customBorderX":0,"customBorderY":0})";

// Lists the keys in the order GetSlots gives them, which is what the order test compares. A slot
// without a key becomes "?" and so still holds its place instead of shifting the ones after it.
std::vector<std::string> SlotKeys(const VJsonLayoutObject& inObject)
{
    std::vector<std::string> keys;
    for (const VJSONLayoutProp* slot : inObject.GetSlots())
        keys.push_back(slot->GetKey() != nullptr ? slot->GetKey()->ToStdString() : "?");
    return keys;
}

}   // namespace

TEST(ButtonWidgets, TheDocumentBuildsTheProductsButtonsInDeclarationOrder)
{
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button"})", "B");
    auto* check = Load<VJsonWidgetCheckBox>(doc.fDocument, R"({"type":"checkbox"})", "C");
    auto* radio = Load<VJsonWidgetRadioButton>(doc.fDocument, R"({"type":"radio"})", "R");
    ASSERT_NE(push, nullptr);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(radio, nullptr);
    // The kinds are compared as plain numbers, so renumbering them fails here even if the code
    // still agrees with itself.
    EXPECT_EQ(push->GetObjectKind(), 14);
    EXPECT_EQ(check->GetObjectKind(), 20);
    EXPECT_EQ(radio->GetObjectKind(), 22);

    // These are the slots the three types share, in their exact order. A new shared slot has to be
    // entered here at its own position, while a slot of one type goes into that type's list below.
    const std::vector<std::string> family = {"events",
                                             "fontFamily",
                                             "fontSize",
                                             "fontTheme",
                                             "fontWeight",
                                             "fontStyle",
                                             "textDecoration",
                                             "shortcutKey",
                                             "shortcutAccel",
                                             "shortcutCommand",
                                             "shortcutControl",
                                             "shortcutShift",
                                             "shortcutAlt",
                                             "dataSource",
                                             "focusable",
                                             "method",
                                             "stroke",
                                             "text",
                                             "tooltip",
                                             "style",
                                             "textPlacement",
                                             "customOffset",
                                             "customBorderY",
                                             "customBorderX",
                                             "iconFrames",
                                             "customBackgroundPicture",
                                             "icon"};
    // Compares the slots from "events" onwards with the shared list followed by the type's own
    // keys. The vectors are compared whole, so a slot that is extra, absent or out of order fails.
    const auto expect = [&](const VJsonLayoutObject& inObject, const std::vector<std::string>& inOwn) {
        std::vector<std::string> keys = SlotKeys(inObject);
        // The base's common slots come first; the family's follow.
        auto it = std::find(keys.begin(), keys.end(), "events");
        // Inside the lambda this assertion leaves just the lambda, not the test, so the other
        // types are still compared after a failure.
        ASSERT_NE(it, keys.end());
        std::vector<std::string> rest(it, keys.end());
        std::vector<std::string> wanted = family;
        wanted.insert(wanted.end(), inOwn.begin(), inOwn.end());
        EXPECT_EQ(rest, wanted);
    };
    expect(*push, {"defaultButton", "popupPlacement", "display", "action", "dropping", "borderStyle"});
    expect(*check, {"dataSourceTypeHint", "threeState", "memorizeValue", "action"});
    expect(*radio, {"dataSourceTypeHint", "memorizeValue", "radioGroup"});

    // A new widget starts from its template; the table knows the type
    // words without case.
    VString word;
    // The two lookups differ in strictness: FindNewBuilder accepts "CheckBox" and hands back the
    // word "checkbox", while FindBuilder gives null for "Button".
    ASSERT_NE(VJsonWidgets::FindNewBuilder(VString("CheckBox"), &word), nullptr);
    EXPECT_EQ(word.ToStdString(), "checkbox");
    EXPECT_EQ(VJsonWidgets::FindBuilder(VString("Button")), nullptr);
    VJsonLayoutObject* made = nullptr;
    ASSERT_TRUE(VJsonLayoutObject::CreateForTestU(VString(), VString("radio"), &doc.fDocument, made));
    // The new widget comes back as a raw pointer that the test has to delete, so it is put under a
    // unique_ptr before a later check can end the test.
    std::unique_ptr<VJsonLayoutObject> fresh(made);
    fresh->ReadFromJson();
    EXPECT_NE(dynamic_cast<VJsonWidgetRadioButton*>(fresh.get()), nullptr);
    // The title comes from the template, since no text was given here. Shown answers in JSON form,
    // which is why the expected text carries its own quotes.
    EXPECT_EQ(Shown(*fresh, 242), "\"Radio Button\"");
}

// Every property of the family and of each member: its value shown, a set
// with the flags the list gets, the JSON key written, and one undo that
// gives the object's JSON back exactly; then a reset removes the key.
TEST(ButtonWidgets, EachPropertySetsResetsAndUndoes)
{
    // One row drives the whole cycle for one property. Value and stored differ where the list
    // sends a number for a word: 499 sent as 2 is stored as "top", and 250 sent as 3 as "custom".
    struct Row {
        const char* type;
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;    // as the list sends it
        const char* stored;   // what the key then holds
        // The two flags are independent and are compared exactly. A new title asks for both, the
        // colour just for a redraw, and "customOffset" for neither, so a property that starts
        // asking for more than it needs fails here too.
        bool refresh;
        bool redraw;
    } rows[] = {
        {"button", 236, "stroke", R"("#FF0000")", R"("#FF0000")", false, true},
        {"button", 242, "text", R"("Go")", R"("Go")", true, true},
        {"button", 247, "focusable", "false", "false", true, true},
        {"button", 499, "textPlacement", "2", R"("top")", false, true},
        {"button", 500, "style", R"("toolbar")", R"("toolbar")", true, true},
        {"button", 502, "icon", R"("Images/go.png")", R"("Images/go.png")", true, true},
        {"button", 504, "customBackgroundPicture", R"("Images/bg.png")", R"("Images/bg.png")", true, true},
        {"button", 507, "customOffset", "3", "3", false, false},
        {"button", 508, "customBorderX", "4", "4", false, true},
        {"button", 509, "customBorderY", "5", "5", false, true},
        {"button", 556, "iconFrames", "4", "4", true, true},
        {"button", 177, "display", "false", "false", false, true},
        {"button", 221, "borderStyle", R"("dotted")", R"("dotted")", false, true},
        {"button", 250, "dropping", "3", R"("custom")", false, false},
        {"button", 513, "popupPlacement", R"("separated")", R"("separated")", true, true},
        {"button", 614, "action", R"("cancel")", R"("cancel")", false, true},
        {"checkbox", 204, "dataSourceTypeHint", R"("integer")", R"("integer")", false, false},
        {"checkbox", 510, "threeState", "true", "true", false, false},
        {"checkbox", 590, "memorizeValue", "true", "true", false, false},
        {"checkbox", 614, "action", R"("toggle")", R"("toggle")", false, true},
        {"radio", 590, "memorizeValue", "true", "true", false, false},
        {"radio", 632, "radioGroup", R"("size")", R"("size")", false, false},
        {"radio", 236, "stroke", R"("blue")", R"("blue")", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.id));
        WidgetDocument doc;
        // Text, style and "focusable" are given so that their rows start from an existing value:
        // undoing 242 has to bring "Hello" back. For a key that is not in the fixture, the undo
        // has to remove it.
        const std::string fixture = std::string(R"({"type":")") + row.type +
                                    R"(","left":10,"top":20,"width":120,"height":24,"text":"Hello",)"
                                    R"("style":"custom","focusable":true})";
        VJsonLayoutObject* widget = Load(doc.fDocument, fixture);
        ASSERT_NE(widget, nullptr);
        const std::string before = ObjectText(*widget);

        const SetResult set = SetWithUndo(doc.fDocument, *widget, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.error, 0);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(set.redraw, row.redraw);
        EXPECT_EQ(KeyText(*widget, row.key), row.stored);

        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*widget), before);
        // The redo has to write the same stored form again, and it also leaves a key in place for
        // the reset below to remove.
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_EQ(KeyText(*widget, row.key), row.stored);

        EXPECT_TRUE(widget->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*widget, row.key), "undefined");
        // Once the key is gone the property still has a value to show, and it has to be marked as
        // a default, so the list can tell it from one written in the object.
        bool isDefault = false;
        (void)Shown(*widget, row.id, nullptr, &isDefault);
        EXPECT_TRUE(isDefault);
    }
}

TEST(ButtonWidgets, InitValuesStandBehindKeysNeitherTheObjectNorItsTypeGives)
{
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button"})");
    ASSERT_NE(push, nullptr);
    // The init values stand in for keys neither the object nor its type
    // gives: the native values and what the list shows (as defaults).
    EXPECT_EQ(push->GetFormatString().ToStdString(), ";;;4;0;0;2;0;0;0;0;;1");
    EXPECT_EQ(push->GetStyle(), VJsonWidgetButton_Base::e_regular);
    EXPECT_FALSE(push->IsDefaultButton());
    struct Row {
        ::LayoutObject::ObjectProperty id;
        // Choices are shown as numbers here even though the JSON holds words: a button without a
        // style shows 2, while GetStyle answers e_regular.
        const char* shown;
    } rows[] = {
        {236, R"("automatic")"},
        {242, R"("")"},
        {500, "2"},
        {499, "4"},
        {507, "0"},
        {508, "0"},
        {509, "0"},
        {556, "1"},
        {502, R"("")"},
        {205, "false"},
        {513, "0"},
        {177, "true"},
        {250, "1"},
        {221, "0"},
    };
    for (const Row& row : rows) {
        bool isDefault = false;
        // Shown gives both the value and whether it is a default. Both are checked, because a
        // value written into the object could look the same and would then be saved with the form.
        EXPECT_EQ(Shown(*push, row.id, nullptr, &isDefault), row.shown) << row.id;
        EXPECT_TRUE(isDefault) << row.id;
        EXPECT_EQ(KeyText(*push, "style"), "undefined");   // nothing is written
    }
    auto* check = Load<VJsonWidgetCheckBox>(doc.fDocument, R"({"type":"checkbox"})", "C");
    EXPECT_EQ(Shown(*check, 204), "5");
    EXPECT_EQ(Shown(*check, 510), "false");
    // The type's defaults stand before the init values.
    EXPECT_EQ(Shown(*push, 247), "true");
    EXPECT_EQ(Shown(*push, 214), "80");
    // Events: none without the key, as the form runs it (a new button's
    // template lists its click).
    EXPECT_EQ(Shown(*push, 355 + 4), "false");
}

TEST(ButtonWidgets, TheParameterBlockAndItsStaleCounter)
{
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument, kBevelButton, "P");
    // Offset 9 with length 6 covers the word button in the shared text, so both widgets have the
    // same keys and differ just in their type.
    auto* check = Load<VJsonWidgetCheckBox>(doc.fDocument, std::string(kBevelButton).replace(9, 6, "checkbox"), "C");
    ASSERT_NE(push, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(push->GetFormatString().ToStdString(), "OK;;;3;1;0;8;0;0;0;0;;1");
    // The same keys give nearly the same block: the check box leaves the eleventh field empty
    // where the push button writes 0. The field itself stays, so the positions after it do not
    // move.
    EXPECT_EQ(check->GetFormatString().ToStdString(), "OK;;;3;1;0;8;0;0;0;;;1");
    // Reading the widget and building its block do not count as changes; the counter starts at 0
    // and the sets below are measured from there.
    EXPECT_EQ(push->GetStaleCount(), 0);

    // A change that enters the block counts; the offset alone does not.
    SetResult r = SetWithUndo(doc.fDocument, *push, 507, "2");
    EXPECT_EQ(push->GetStaleCount(), 0);
    EXPECT_FALSE(r.redraw);
    r = SetWithUndo(doc.fDocument, *push, 508, "6");
    EXPECT_EQ(push->GetStaleCount(), 1);
    // Both sets are in the block now: the border's 6 is the eighth field and the offset's 2 the
    // tenth. The offset was taken up although it had not moved the counter, so an unchanged
    // counter does not mean an unchanged block.
    EXPECT_EQ(push->GetFormatString().ToStdString(), "OK;;;3;1;0;8;6;0;2;0;;1");

    // "help" lists neither the title nor the icon, and draws no title.
    r = SetWithUndo(doc.fDocument, *push, 500, R"("help")");
    EXPECT_EQ(push->CanHandleProperty(242), -1);
    EXPECT_EQ(push->CanHandleProperty(502), -1);
    // A block that begins with a semicolon has an empty title field, where the bevel button had
    // "OK".
    EXPECT_EQ(push->GetFormatString().ToStdString().substr(0, 1), ";");
}

// The answers are compared as exact numbers because 0 and -1 are two different ways of not
// offering a property. As a condition -1 counts as true in C++, so a caller has to compare with 1
// and not just test the result.
TEST(ButtonWidgets, ApplicabilityFollowsTheStyle)
{
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument,
                                             R"({"type":"button","style":"bevel","popupPlacement":"separated"})", "P");
    ASSERT_NE(push, nullptr);
    // A bevel button with a separated pop-up offers the alternate click.
    EXPECT_EQ(push->CanHandleProperty(393), 1);
    EXPECT_EQ(push->CanHandleProperty(513), 1);
    EXPECT_EQ(push->CanHandleProperty(205), 0);
    EXPECT_EQ(push->CanHandleProperty(504), -1);

    // Regular: no alternate click, no pop-up; the change resets the
    // placement, and one undo brings style and placement back.
    const std::string before = ObjectText(*push);
    SetResult r = SetWithUndo(doc.fDocument, *push, 500, R"("regular")");
    EXPECT_TRUE(r.refreshList);
    EXPECT_EQ(push->CanHandleProperty(393), 0);
    EXPECT_EQ(push->CanHandleProperty(513), 0);
    EXPECT_EQ(push->CanHandleProperty(205), 1);
    // The placement key is removed, not rewritten as a "none" word. The reset belongs to the
    // style's own undo step, so a single Undo has to restore both keys.
    EXPECT_EQ(KeyText(*push, "popupPlacement"), "undefined");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*push), before);
    // The JSON text alone would not show whether the widget read its native value again after the
    // undo, so the getter is asked as well.
    EXPECT_EQ(push->GetPopupPlacement(), VJsonWidgetPushButton::e_pp_separated);

    // The style decides per type. For a check box "threeState" is offered as regular and flat but
    // answers -1 as bevel, and the icon of a radio button answers -1 as regular and 1 as office.
    struct Case {
        const char* type;
        const char* style;
        ::LayoutObject::ObjectProperty id;
        int answer;
    } cases[] = {
        {"checkbox", "regular", 499, -1},  {"checkbox", "flat", 502, -1},  {"checkbox", "bevel", 556, 1},
        {"checkbox", "regular", 510, 1},   {"checkbox", "bevel", 510, -1}, {"checkbox", "flat", 510, 1},
        {"radio", "regular", 502, -1},     {"radio", "office", 502, 1},    {"button", "custom", 507, 1},
        {"button", "disclosure", 242, -1}, {"button", "flat", 205, 1},     {"button", "flat", 393, 0},
        {"checkbox", "regular", 590, 0},
    };
    for (const Case& c : cases) {
        // The widgets of these cases gather in the one document. That does no harm here because
        // the loop asks questions and sets nothing.
        VJsonLayoutObject* w =
            Load(doc.fDocument, std::string(R"({"type":")") + c.type + R"(","style":")" + c.style + R"("})");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->CanHandleProperty(c.id), c.answer) << c.type << " " << c.style << " " << c.id;
    }
    // "memorizeValue" is offered while the form memorizes its geometry.
    VJsonLayoutObject* check = Load(doc.fDocument, R"({"type":"checkbox"})");
    VLayoutDocumentProps& props = doc.fDocument.GetProps();
    // The check box was loaded before this setting changes and its answer still follows, so the
    // form's setting is looked up when the question is asked. The last row above shows the answer
    // 0 without it.
    props.fMemorizeGeometry.Set(true, props.GetAccessor(), nullptr);
    EXPECT_EQ(check->CanHandleProperty(590), 1);
}

TEST(ButtonWidgets, ACheckBoxMadeRegularDropsItsBevelKeysAndOneUndoBringsThemBack)
{
    WidgetDocument doc;
    auto* check = Load<VJsonWidgetCheckBox>(
        doc.fDocument, R"({"type":"checkbox","text":"Pay","style":"bevel","textPlacement":"left","iconFrames":3,)"
                       R"("icon":"Images/a.png","customBackgroundPicture":"Images/b.png","customOffset":1,)"
                       R"("customBorderY":2,"customBorderX":3,"threeState":true})");
    ASSERT_NE(check, nullptr);
    const std::string before = ObjectText(*check);
    SetResult r = SetWithUndo(doc.fDocument, *check, 500, R"("regular")");
    EXPECT_TRUE(r.handled);
    // These seven keys go together with the change to regular. A further key that the style has to
    // drop belongs in this list, and its restoring is then covered by the comparison at the end.
    for (const char* key : {"textPlacement", "iconFrames", "icon", "customBackgroundPicture", "customOffset",
                            "customBorderY", "customBorderX"})
        EXPECT_EQ(KeyText(*check, key), "undefined") << key;
    // "threeState" stays because a regular check box still offers it, as the applicability cases
    // show. The cascade must not clear more than the new style gives up.
    EXPECT_EQ(KeyText(*check, "threeState"), "true");
    check->ResetProperty(510);
    EXPECT_EQ(doc.fDocument.CountUndoSteps(), 1u);
    // The style's undo step brings the seven keys and "threeState" back
    // (the reset above made no step of its own).
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*check), before);
}

// Setting the property on one button also changes another object of the document. The single undo
// step has to hold both changes, or an undo could leave the form with two default buttons or with
// none.
TEST(ButtonWidgets, MakingAButtonTheDefaultClearsThePreviousOneWithOneUndo)
{
    WidgetDocument doc;
    auto* first = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","defaultButton":true})", "A");
    auto* second = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button"})", "B");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string firstBefore = ObjectText(*first), secondBefore = ObjectText(*second);
    SetResult r = SetWithUndo(doc.fDocument, *second, 205, "true");
    EXPECT_TRUE(r.handled);
    EXPECT_TRUE(second->IsDefaultButton());
    EXPECT_FALSE(first->IsDefaultButton());
    // The previous default gets an explicit false instead of losing its key. Its JSON therefore
    // does change, and the undo has to bring back true.
    EXPECT_EQ(KeyText(*first, "defaultButton"), "false");
    EXPECT_EQ(doc.fDocument.CountUndoSteps(), 1u);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_TRUE(first->IsDefaultButton());
    EXPECT_FALSE(second->IsDefaultButton());
    EXPECT_EQ(ObjectText(*first), firstBefore);
    EXPECT_EQ(ObjectText(*second), secondBefore);
}

// The title is cached with the document's activation stamp, so the order of calls matters: the
// first call fills the cache, a new drawing mode alone leaves it standing, and Activate makes the
// next call work it out again.
TEST(ButtonWidgets, TheDisplayTitleFollowsTheDrawingModeAndTheActivationStamp)
{
    WidgetDocument doc;
    auto* push =
        Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","text":"Save","dataSource":"vSave"})", "bSave");
    ASSERT_NE(push, nullptr);
    VString title;
    push->GetTitleForDisplay(title);
    EXPECT_EQ(title.ToStdString(), "Save");
    // Mode 2 shows the data source, once the stamp moved.
    doc.fDocument.SetVarDrawingMode(2);
    push->GetTitleForDisplay(title);
    EXPECT_EQ(title.ToStdString(), "Save");   // cached for this activation
    doc.fDocument.Activate();
    push->GetTitleForDisplay(title);
    EXPECT_EQ(title.ToStdString(), "vSave");
    // A text edited in place is one undo step; the same text none.
    push->EditInPlace_End(VString("Save"), true);
    EXPECT_EQ(doc.fDocument.CountUndoSteps(), 0u);
    push->EditInPlace_End(VString("Store"), true);
    EXPECT_EQ(doc.fDocument.CountUndoSteps(), 1u);
    EXPECT_EQ(push->GetText().ToStdString(), "Store");
}

// AllowDrop answers whether a scrap would be taken, and HandleDrop carries the drop out. The first
// takes a pointer and has to answer false for null, while the second takes a reference.
TEST(ButtonWidgets, DropsOnButtons)
{
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","text":"A"})", "P");
    auto* help = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","style":"help"})", "H");
    auto* check = Load<VJsonWidgetCheckBox>(doc.fDocument, R"({"type":"checkbox"})", "C");
    ASSERT_NE(push, nullptr);
    VScrap text;
    ASSERT_TRUE(text.PutText(VString("Dropped")));
    VScrap picture;
    // Just four bytes are put on the scrap, no complete picture. The acceptance below thus rests
    // on the kind of the data, and whether the picture can be used shows when it is dropped.
    ASSERT_TRUE(picture.PutPictureData(VString(SCRAP_KIND_PNG), std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    const Point at{0, 0};
    EXPECT_TRUE(push->AllowDrop(&text, at, false));
    EXPECT_FALSE(push->AllowDrop(&text, at, true));   // the alternate key refuses
    EXPECT_FALSE(push->AllowDrop(nullptr, at, false));
    // The help style lists neither title nor icon, so a dropped text has nowhere to go, while the
    // regular button accepts the same scrap.
    EXPECT_FALSE(help->AllowDrop(&text, at, false));
    EXPECT_TRUE(push->AllowDrop(&picture, at, false));
    EXPECT_FALSE(check->AllowDrop(&picture, at, false));   // a regular check box takes no picture
    EXPECT_FALSE(push->DragMove(at, true));

    // The call is not wrapped in SetWithUndo, so the drop has to record its own undo step for the
    // Undo below to bring "A" back.
    EXPECT_TRUE(push->HandleDrop(text, at));
    EXPECT_EQ(KeyText(*push, "text"), R"("Dropped")");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*push, "text"), R"("A")");

    // A picture that can neither become a path of the form nor be saved
    // in its folder (the form has none) changes nothing.
    const std::string before = ObjectText(*push);
    // Accepting the scrap in AllowDrop does not promise success: the same picture on the same
    // button fails here. A caller has to look at the result of HandleDrop.
    EXPECT_FALSE(push->HandleDrop(picture, at));
    EXPECT_EQ(ObjectText(*push), before);
}

TEST(ButtonWidgets, AVariableOnlyButtonPutsTheRefusedDataSourceBack)
{
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","dataSource":"vOK"})", "P");
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->DataSourceMustBeVariableName());
    SetResult r = SetWithUndo(doc.fDocument, *push, 241, R"("vGo")");
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(KeyText(*push, "dataSource"), R"("vGo")");
    // The command is built by hand because the refusal is reported through it: SetProperty writes
    // to its string and its error, which the checks below read.
    VJSONLayoutCommand command(241);
    command.SetString(VString("1+2"), true);
    bool refresh = false, redraw = false;
    EXPECT_FALSE(push->SetProperty(241, &command, refresh, redraw));
    // The value put back is the one in force, "vGo" from the set just before, not the "vOK" the
    // button was loaded with. The list can thus replace the refused "1+2" with what the object
    // still holds.
    EXPECT_EQ(command.GetString().ToStdString(), "vGo");
    EXPECT_EQ(command.GetError(), 1);
    EXPECT_EQ(KeyText(*push, "dataSource"), R"("vGo")");
    // A check box takes any expression.
    auto* check = Load<VJsonWidgetCheckBox>(doc.fDocument, R"({"type":"checkbox"})", "C");
    r = SetWithUndo(doc.fDocument, *check, 241, R"("[T]F=1")");
    EXPECT_TRUE(r.handled);
}

// The sizes are compared with each other or with zero, not with fixed numbers, so the test does
// not depend on exact metrics.
TEST(ButtonWidgets, BestSizesComeFromTheBundledFontAndStay)
{
    WidgetDocument doc;
    auto* shortButton = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","text":"OK"})", "S");
    auto* longButton =
        Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","text":"Print the whole list"})", "L");
    auto* check = Load<VJsonWidgetCheckBox>(doc.fDocument, R"({"type":"checkbox","text":"Paid"})", "C");
    auto* bevel = Load<VJsonWidgetPushButton>(doc.fDocument, kBevelButton, "B");
    short w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    shortButton->BestSize(w1, h1);
    longButton->BestSize(w2, h2);
    EXPECT_GT(w1, 0);
    EXPECT_GT(h1, 0);
    EXPECT_GT(w2, w1);
    // Both titles are measured as one line in the same font, so a longer text may add width but no
    // height.
    EXPECT_EQ(h2, h1);
    short again = 0, againH = 0;
    // Measuring again has to give the same size. If BestSize took its own result into account, a
    // button would grow with each call.
    longButton->BestSize(again, againH);
    EXPECT_EQ(again, w2);
    EXPECT_EQ(againH, h2);
    short cw = 0, ch = 0;
    check->BestSize(cw, ch);
    EXPECT_GT(cw, 0);
    EXPECT_GT(ch, 0);
    short bw = 0, bh = 0;
    bevel->BestSize(bw, bh);
    EXPECT_GT(bw, 0);
    EXPECT_GT(bh, 0);
}
