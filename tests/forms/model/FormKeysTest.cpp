// The vocabulary of JSON form files: the three tables, their sizes, names
// that are their texts, and exact comparison.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONImporter.h"

TEST(FormKeys, TablesHoldEachTextOnce)
{
    struct Table {
        VJSONFormKeyTable table;
        size_t count;
    } tables[] = {{GetJSONFormKeys(), 360}, {GetJSONFormListboxKeys(), 59}, {GetJSONFormEditorKeys(), 7}};
    for (const Table& t : tables) {
        EXPECT_EQ(t.table.count, t.count);
        std::set<std::string> texts;
        for (size_t i = 0; i < t.table.count; ++i)
            texts.insert(t.table.keys[i]->ToStdString());
        EXPECT_EQ(texts.size(), t.count);
    }
    EXPECT_EQ(VJSONFormKeys::pages.ToStdString(), "pages");
    EXPECT_EQ(VJSONFormKeys::_class.ToStdString(), "class");
    EXPECT_EQ(VJSONFormKeys::_double.ToStdString(), "double");
    EXPECT_EQ(VJSONFormKeys::_long.ToStdString(), "long");
    EXPECT_EQ(VJSONFormKeys::_short.ToStdString(), "short");
    EXPECT_EQ(VJSONFormKeys::HH_MM_SS.ToStdString(), "HH_MM_SS");
    EXPECT_EQ(VJSONFormKeys::onRowResize.ToStdString(), "onRowResize");
    EXPECT_EQ(VJSONFormKeys::Listbox::rightToLeft.ToStdString(), "rightToLeft");
    EXPECT_EQ(VJSONFormKeys::Listbox::width.ToStdString(), VJSONFormKeys::width.ToStdString());
    EXPECT_EQ(VJSONFormEditorKeys::activeLayer.ToStdString(), "activeLayer");
}

TEST(FormKeys, KeysAndWordsCompareExactly)
{
    std::string text = R"({"Pages":[],"visibility":"Hidden"})";
    ovak::VJSONValue v;
    ASSERT_EQ(ovak::VJSONImporter::ParseUTF8(text.data(), text.size(), v), ovak::VE_OK);
    ovak::VJSONValue found;
    EXPECT_FALSE(v.GetObject()->GetProperty(VJSONFormKeys::pages, found));
    ovak::VString word;
    ASSERT_TRUE(v.GetObject()->GetPropertyAsString(VJSONFormKeys::visibility, word));
    EXPECT_FALSE(word.EqualToStringRaw(VJSONFormKeys::hidden));
}
