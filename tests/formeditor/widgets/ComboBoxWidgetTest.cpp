// The combo box through the property protocol: the format offered by the
// type hint, the "blankIfNull" option kept apart from the format, the
// value list, the undo of a type change and the best size.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgeComboBox.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

// Each row runs in a document of its own, so one property's write cannot colour the next. The
// object's whole text is taken before the set and compared after a single Undo, which also catches
// keys that changed as a side effect of the one being set.
TEST(ComboBoxWidget, PropertiesSetResetAndUndo)
{
    struct Row {
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        // The key's text as KeyText gives it, which is JSON: strings keep their quotes, while true
        // stays bare.
        const char* stored;
        // Expected only of the data source and the type hint; the format rows ask for a redraw
        // alone.
        bool refresh;
        bool redraw;
    } rows[] = {
        {170, "textFormat", R"("###")", R"("###")", false, true},
        {171, "numberFormat", R"("#0.00")", R"("#0.00")", false, true},
        {236, "stroke", R"("blue")", R"("blue")", false, true},
        {241, "dataSource", R"("[T]F")", R"("[T]F")", true, true},
        {273, "entryFilter", R"("&9")", R"("&9")", false, true},
        {279, "excludedList", R"(["a","b"])", R"(["a","b"])", false, false},
        {587, "automaticInsertion", "true", "true", false, false},
        {589, "placeholder", R"("Type…")", R"("Type…")", false, false},
        {204, "dataSourceTypeHint", R"("arrayDate")", R"("arrayDate")", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id));
        WidgetDocument doc;
        // The loaded "textFormat" gives row 170 an old value to replace and row 204 a format to
        // lose, so their undo has something to bring back.
        VJsonLayoutObject* combo = Load(doc.fDocument, R"({"type":"combo","textFormat":"X"})");
        // An ASSERT, because the next line dereferences the pointer; an EXPECT would carry on into
        // a null.
        ASSERT_NE(combo, nullptr);
        const std::string before = ObjectText(*combo);
        const SetResult set = SetWithUndo(doc.fDocument, *combo, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(set.redraw, row.redraw);
        EXPECT_EQ(KeyText(*combo, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*combo), before);
    }
}

TEST(ComboBoxWidget, TheTypeHintChoosesTheFormat)
{
    WidgetDocument doc;
    auto* combo = Load<VJsonWidgeComboBox>(doc.fDocument, R"({"type":"combo","textFormat":">"})");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetObjectKind(), 27);
    // With no type hint the combo offers the text format (170), but neither the date format (172)
    // nor blank if null (183). The hint below swaps these answers.
    EXPECT_EQ(combo->CanHandleProperty(170), 1);
    EXPECT_EQ(combo->CanHandleProperty(172), 0);
    EXPECT_EQ(combo->CanHandleProperty(183), 0);
    const std::string before = ObjectText(*combo);
    SetResult r = SetWithUndo(doc.fDocument, *combo, 204, R"("arrayDate")");
    EXPECT_TRUE(r.refreshList);
    EXPECT_EQ(combo->CanHandleProperty(170), 0);
    EXPECT_EQ(combo->CanHandleProperty(172), 1);
    EXPECT_EQ(combo->CanHandleProperty(183), 1);
    EXPECT_EQ(KeyText(*combo, "textFormat"), "undefined");   // the old type's format went
    // The set wrote the hint and removed "textFormat", yet one Undo restores both, so the two
    // changes must stay a single undo step.
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*combo), before);

    // Blank if null rides on the date format, which shows without it.
    r = SetWithUndo(doc.fDocument, *combo, 204, R"("arrayDate")");
    r = SetWithUndo(doc.fDocument, *combo, 183, "true");
    EXPECT_TRUE(r.handled);
    // The key holds format and option in one string, parted by a space. Property 172 shows the
    // first part and 183 tells whether the second is there, so code that reads "dateFormat"
    // directly must expect both.
    EXPECT_EQ(KeyText(*combo, "dateFormat"), R"("systemShort blankIfNull")");
    EXPECT_EQ(Shown(*combo, 172), R"("systemShort")");
    EXPECT_EQ(Shown(*combo, 183), "true");
    r = SetWithUndo(doc.fDocument, *combo, 183, "false");
    EXPECT_EQ(KeyText(*combo, "dateFormat"), R"("systemShort")");
    // Takes back only the last set, the one to false, so the option returns to the key while the
    // date type hint stays.
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*combo, "dateFormat"), R"("systemShort blankIfNull")");

    // An empty text format removes the key.
    auto* text = Load<VJsonWidgeComboBox>(doc.fDocument, R"({"type":"combo","textFormat":">"})", "C2");
    r = SetWithUndo(doc.fDocument, *text, 170, R"("")");
    EXPECT_EQ(KeyText(*text, "textFormat"), "undefined");
}

TEST(ComboBoxWidget, ValueListAndBestSize)
{
    WidgetDocument doc;
    auto* combo = Load<VJsonWidgeComboBox>(
        doc.fDocument, R"({"type":"combo","choiceList":["a","b"],"left":0,"top":0,"width":20,"height":5})");
    ASSERT_NE(combo, nullptr);
    // A list embedded as an array is reported by the number -2, not by its items; those are
    // reached through GetEmbeddedChoiceList.
    EXPECT_EQ(Shown(*combo, 630), "-2");
    ASSERT_NE(combo->GetEmbeddedChoiceList(), nullptr);
    EXPECT_EQ(combo->GetEmbeddedChoiceList()->GetCount(), 2u);
    short w = 0, h = 0;
    // A width of 20 is raised to 100, while the 200 of the second combo below is kept. The height
    // of 5 is raised in both.
    combo->BestSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_GT(h, 5);
    auto* wide =
        Load<VJsonWidgeComboBox>(doc.fDocument, R"({"type":"combo","left":0,"top":0,"width":200,"height":5})", "W");
    short ww = 0, wh = 0;
    wide->BestSize(ww, wh);
    EXPECT_EQ(ww, 200);
    EXPECT_EQ(wh, h);   // the control's best height, whatever the width
}
