// The vocabulary of JSON form files: the three tables, their sizes, names
// that are their texts, and exact comparison.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "forms/model/VJSONFormBuild.h"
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

// Every key of the form table has its own place, found from the key itself
// and from its text; a string of the same text that is not the key, a
// Listbox key and a text of no key have none.
TEST(FormKeys, PlacesOfKeysAndTexts)
{
    const VJSONFormKeyTable table = GetJSONFormKeys();
    ASSERT_EQ(table.count, VJSONFormKeys::kFormKeyCount);
    for (size_t i = 0; i < table.count; ++i) {
        const ovak::VString& key = *table.keys[i];
        EXPECT_EQ(GetJSONFormKeySlot(key), int(i)) << key.ToStdString();
        EXPECT_EQ(GetJSONFormKeySlotOfText(key.GetCPointer(), key.GetLength()), int(i)) << key.ToStdString();
    }
    const ovak::VString copy(VJSONFormKeys::left.ToStdString().c_str());
    EXPECT_EQ(GetJSONFormKeySlot(copy), -1);
    EXPECT_EQ(GetJSONFormKeySlot(VJSONFormKeys::Listbox::width), -1);
    for (const char* text : {"", "lef", "lefts", "Left", "fontThem", "fontThemes", "notAKeyOfForms", "a"}) {
        const ovak::VString s(text);
        EXPECT_EQ(GetJSONFormKeySlotOfText(s.GetCPointer(), s.GetLength()), -1) << text;
    }
}

namespace {

ovak::VRefPtr<ovak::VJSONObject> ParsedObject(const std::string& inText)
{
    ovak::VJSONValue v;
    EXPECT_EQ(ovak::VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), ovak::VE_OK);
    return ovak::VRefPtr<ovak::VJSONObject>(v.GetObject());
}

}   // namespace

// While a definition is read into places, the readers answer for it as its
// object does: keys of each type, a missing key, a key of the wrong type, a
// name that is no form key (searched in the object), another object
// (searched), and a reading inside another that gives the outer one back.
TEST(FormKeys, ReadersAnswerFromADefinitionsPlaces)
{
    namespace K = VJSONFormKeys;
    using namespace ovak::jsonform;
    const ovak::VRefPtr<ovak::VJSONObject> definition = ParsedObject(
        R"({"left": 12, "text": "Label", "events": ["onClick"], "focusable": false, "notAKey": 3, "top": null})");
    const ovak::VRefPtr<ovak::VJSONObject> other = ParsedObject(R"({"left": 99, "width": 5})");
    auto expectDefinition = [&]() {
        double n = 0;
        ovak::VString s;
        ovak::VJSONValue v;
        EXPECT_TRUE(Number(definition.Get(), K::left, n));
        EXPECT_EQ(n, 12);
        EXPECT_TRUE(String(definition.Get(), K::text, s));
        EXPECT_EQ(s.ToStdString(), "Label");
        EXPECT_FALSE(String(definition.Get(), K::left, s));
        EXPECT_FALSE(Number(definition.Get(), K::width, n));
        EXPECT_FALSE(Number(definition.Get(), K::top, n));
        EXPECT_TRUE(Has(definition.Get(), K::top));
        EXPECT_FALSE(Bool(definition.Get(), K::focusable, true));
        EXPECT_TRUE(Value(definition.Get(), K::events, v));
        EXPECT_TRUE(v.IsArray());
        EXPECT_TRUE(Number(definition.Get(), ovak::VString("notAKey"), n));
        EXPECT_EQ(n, 3);
        EXPECT_TRUE(Number(other.Get(), K::width, n));
        EXPECT_EQ(n, 5);
        EXPECT_FALSE(Has(other.Get(), K::text));
    };
    expectDefinition();   // no reading: every key searched
    DefinitionSlots slots;
    slots.Read(definition.Get());
    expectDefinition();
    {
        DefinitionSlots inner;
        inner.Read(other.Get());
        expectDefinition();
    }
    expectDefinition();
    // The next definition read: the first one's keys are searched again.
    slots.Read(other.Get());
    expectDefinition();
    slots.Read(nullptr);
    expectDefinition();
}
