// The picture button through the property protocol: its properties with
// flags and undo, counts and the frame delay kept in range, and the
// object without a readable picture.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgePictureButton.h"
#include "formeditor/widgets/detail/VJsonWidgePicturePopup.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

// Each row runs on its own fresh button, so the text kept before the set is the plain loaded
// object and an undo must bring back exactly that text, not just the one key. Setting, undoing,
// redoing and resetting run in that order because each step needs the state the previous one left.
TEST(PictureButtonWidget, PropertiesSetResetAndUndo)
{
    struct Row {
        ::LayoutObject::ObjectProperty id;
        const char* key;
        // Both value and stored are JSON text, so strings keep their quotes inside the raw
        // literal. They differ where a number is out of range: a column count of 0 is stored as 1,
        // and a frame delay of -5 as 0. Those two rows also expect the list to refresh, while the
        // in-range delay of 12 does not.
        const char* value;
        const char* stored;
        bool refresh;
        bool redraw;
    } rows[] = {
        {300, "rowCount", "2", "2", false, true},
        {301, "columnCount", "0", "1", true, true},
        {302, "switchContinuously", "true", "true", false, false},
        {305, "switchBackWhenReleased", "true", "true", false, false},
        {307, "frameDelay", "12", "12", false, false},
        {307, "frameDelay", "-5", "0", true, false},
        {352, "picture", R"("Images/a.png")", R"("Images/a.png")", false, true},
        {517, "borderStyle", R"("raised")", R"("raised")", false, true},
        {614, "action", R"("cancel")", R"("cancel")", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.value);
        WidgetDocument doc;
        VJsonLayoutObject* button = Load(doc.fDocument, R"({"type":"pictureButton"})");
        ASSERT_NE(button, nullptr);
        const std::string before = ObjectText(*button);
        const SetResult set = SetWithUndo(doc.fDocument, *button, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(set.redraw, row.redraw);
        EXPECT_EQ(KeyText(*button, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*button), before);
        // The undo above removed the value, so it is redone first; otherwise the reset would have
        // no stored key to take away. After the reset the key is gone, which KeyText reports as
        // undefined.
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_TRUE(button->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*button, row.key), "undefined");
    }
}

TEST(PictureButtonWidget, WithoutAReadablePictureOnlyTheSizeStays)
{
    // Pictures are read through the project's file roots: a form without
    // a database, or a path naming no picture, gives an empty picture.
    WidgetDocument doc;
    // The four columns matter here: with no picture to cut into cells, the best size must stay the
    // object's own 40 by 30 and not become a quarter of the width.
    auto* button = Load<VJsonWidgePictureButton>(
        doc.fDocument, R"({"type":"pictureButton","picture":"Images/none.png","width":40,"height":30,)"
                       R"("columnCount":4,"rowCount":1,"borderStyle":"solid"})");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetObjectKind(), 18);
    short w = 0, h = 0;
    button->BestSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    std::vector<VString> files;
    button->GetListExternalDependencies(files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].ToStdString(), "Images/none.png");
    // The update takes the list in the form the getter filled it, so the entry is changed in place
    // and handed back. Entry 0 came from the picture key and must return to it.
    files[0] = VString("Images/moved.png");
    button->UpdateExternalDependencies(files);
    EXPECT_EQ(KeyText(*button, "picture"), R"("Images/moved.png")");
}

// The row has no redraw column because a redraw is expected in each case, unlike the picture
// button's. A row count of -1 is raised to 1 and, being corrected, asks for a list refresh; 4
// columns are stored as given and ask for none.
TEST(PictureButtonWidget, APicturePopUpsPropertiesAndItsVariable)
{
    struct Row {
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        const char* stored;
        bool refresh;
    } rows[] = {
        {320, "rowCount", "-1", "1", true},
        {321, "columnCount", "4", "4", false},
        {352, "picture", R"("Images/p.png")", R"("Images/p.png")", false},
        {517, "borderStyle", R"("dotted")", R"("dotted")", false},
        {614, "action", R"("x")", R"("x")", true},
        {241, "dataSource", R"("vChoice")", R"("vChoice")", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.value);
        WidgetDocument doc;
        auto* popup = Load<VJsonWidgePicturePopup>(doc.fDocument, R"({"type":"picturePopup"})");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetObjectKind(), 29);
        const std::string before = ObjectText(*popup);
        const SetResult set = SetWithUndo(doc.fDocument, *popup, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_TRUE(set.redraw);
        EXPECT_EQ(KeyText(*popup, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*popup), before);
    }
    // Only a variable: an expression is refused and the text before stays.
    WidgetDocument doc;
    auto* popup = Load<VJsonWidgePicturePopup>(doc.fDocument, R"({"type":"picturePopup","dataSource":"vChoice"})");
    // SetProperty is called directly here because the command itself is checked afterwards. On
    // refusal it carries the current text back to the caller: "vChoice*2" goes in and "vChoice"
    // comes out.
    VJSONLayoutCommand command(241);
    command.SetString(VString("vChoice*2"), true);
    bool refresh = false, redraw = false;
    EXPECT_FALSE(popup->SetProperty(241, &command, refresh, redraw));
    EXPECT_EQ(command.GetString().ToStdString(), "vChoice");
    EXPECT_EQ(KeyText(*popup, "dataSource"), R"("vChoice")");
}
