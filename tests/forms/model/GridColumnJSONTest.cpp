// The JSON object of a list box column: every key in its order, events by
// form event names, arrays of a hierarchical column, the control type, the
// fill colours as hexadecimal RGB, and the row style sources; compared with
// a fixture file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "forms/model/detail/VJSONFormGridColumn.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// Reads the whole file from the directory given by the OVAK_TEST_DATA_DIR macro. A file that
// cannot be opened yields an empty string, which then shows as a failed comparison.
std::string Fixture(const char* inName)
{
    std::ifstream in(std::string(OVAK_TEST_DATA_DIR) + "/" + inName);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Drops newlines and spaces at the end, so that a final newline in the fixture does not count
    // as a difference.
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Turns the column's description into text, so a comparison covers the order of the keys and the
// spacing as well as the values. It returns a string, so it can only use the non-fatal EXPECT
// checks.
std::string Describe(const VGridColumn& inColumn)
{
    VRefPtr<VJSONObject> json(inColumn.RetainJSONDescription(), false);
    EXPECT_NE(json.Get(), nullptr);
    VString text;
    VJSONWriter writer;
    EXPECT_EQ(writer.StringifyObject(json.Get(), text), VE_OK);
    return text.ToStdString();
}

TEST(GridColumnJSON, KeysInOrderAgainstTheFixture)
{
    // Called in both tests, so neither depends on the other having run first.
    InstallGridJSONWriters();
    // Declared before the columns that point to it: locals are destroyed in reverse order, so the
    // view outlives them.
    VGridView view(nullptr, nullptr);
    VGridColumn column(nullptr, &view);
    column.SetName(VString("Column1"));
    VRefPtr<VGridDataArray> data(new VGridDataArray(VString("a"), 1), false);
    data->SetHierarchical(true);
    // The temporary reference ends with this statement, so the array itself has to hold on to what
    // it keeps of the variable.
    data->AddVariable(VRefPtr<VGridVariable>(new VGridVariable(VString("b"), 1), false).Get());
    data->AddVariable(VRefPtr<VGridVariable>(new VGridVariable(VString("c"), 1), false).Get());
    data->SetDesignKind(3);
    column.SetDataSource(data.Get());
    VBitField<64> flags;
    flags.Set(33);
    flags.Set(1);
    column.SetScriptFlags(flags);
    column.SetWidth(150);
    column.SetEntryFilter(VString("&9"));
    column.SetFormatKind(2);
    column.SetResizable(false);
    VGridColor back;
    // The two row colours differ on purpose in shape: 0x0000FF would reveal swapped red and blue
    // bytes, while 0xEEEEEE reads the same in either order.
    back.Even().FromAutoOrBGRValue(0x0000FF);
    back.Odd().FromAutoOrBGRValue(0xEEEEEE);
    column.GetMainCellDisplayer()->SetBackColor(back, 255, nullptr);
    VRefPtr<VGridDataArray> fills(new VGridDataArray(VString("aFills"), 1), false);
    // The column now has both fixed row colours and an array as source of the background colour,
    // so the fixture covers the two together.
    column.SetDataStyle(VGridColumn::kStyle_BackColor, fills.Get());

    // Compared as whole strings: adding, renaming or moving a key in the description means
    // updating the fixture too.
    EXPECT_EQ(Describe(column), Fixture("grid_column.json"));

    // A transparent grid fills with "transparent"; a plain input column with
    // one array names it as text.
    view.SetTransparentBack(true);
    // No background colour is set on this column, so its "transparent" fill comes from the view it
    // belongs to.
    VGridColumn plain(nullptr, &view);
    VRefPtr<VGridDataArray> one(new VGridDataArray(VString("aNames"), 1), false);
    plain.SetDataSource(one.Get());
    VRefPtr<VJSONObject> json(plain.RetainJSONDescription(), false);
    VString text;
    // The same text variable serves the calls below, so the returned flag matters: it tells a key
    // that was found from text left by the previous call.
    EXPECT_TRUE(json->GetPropertyAsString(VString("fill"), text));
    EXPECT_EQ(text.ToStdString(), "transparent");
    EXPECT_TRUE(json->GetPropertyAsString(VString("dataSource"), text));
    EXPECT_EQ(text.ToStdString(), "aNames");
    EXPECT_TRUE(json->GetPropertyAsString(VString("controlType"), text));
    EXPECT_EQ(text.ToStdString(), "input");
}

TEST(GridColumnJSON, HeaderAndFooter)
{
    InstallGridJSONWriters();
    VGridView view(nullptr, nullptr);
    VGridColumn column(nullptr, &view);
    // The header points to the column, which is declared earlier and therefore destroyed later;
    // the footer below relies on the same order.
    VGridHeader header(&column);
    header.SetTitle(VString("Price"));
    header.SetName(VString("Header1"));
    header.SetVariableName(VString("vSort"), 1);
    // Location 2 is written as the word "right", checked in the table below.
    header.SetIconLocation(2);
    header.SetTipText(VString("Sort by price"));
    VRefPtr<VJSONObject> json(header.RetainJSONDescription(), false);
    ASSERT_NE(json.Get(), nullptr);
    struct Key {
        const char* key;
        const char* text;
    };
    for (Key k : {Key{"text", "Price"}, Key{"name", "Header1"}, Key{"dataSource", "vSort"},
                  Key{"iconPlacement", "right"}, Key{"tooltip", "Sort by price"}}) {
        VString text;
        EXPECT_TRUE(json->GetPropertyAsString(VString(k.key), text)) << k.key;
        EXPECT_EQ(text.ToStdString(), k.text) << k.key;
    }
    // The keys have a fixed order: a header starts with its title under "text", whereas the footer
    // below starts with "name".
    EXPECT_EQ(json->GetNthName(0)->ToStdString(), "text");

    VGridFooter footer(&column);
    footer.SetName(VString("Footer1"));
    VRefPtr<VJSONObject> foot(footer.RetainJSONDescription(), false);
    ASSERT_NE(foot.Get(), nullptr);
    VString text;
    // No calculation was set on the footer, yet the key must still be present.
    EXPECT_TRUE(foot->GetPropertyAsString(VString("variableCalculation"), text));
    EXPECT_EQ(text.ToStdString(), "");
    EXPECT_TRUE(foot->GetPropertyAsString(VString("fill"), text));
    // The test sets no colour, so it checks only the length of the default, not its value.
    EXPECT_EQ(text.ToStdString().size(), 7u);   // "#rrggbb"
    EXPECT_EQ(foot->GetNthName(0)->ToStdString(), "name");
}

}   // namespace
