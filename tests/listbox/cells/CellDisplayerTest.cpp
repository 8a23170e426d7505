// Cell displayers: settings looked up through the parent chain, the
// password font, lists through the chain, the bag of the owner's element,
// following the column's data, and object cells configuring the
// displayer of their row.
#include <gtest/gtest.h>

#include <memory>

#include "../support/RecordingController.h"
#include "designlists/VDesignLists.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"

using namespace gridtest;
using ovak::VRefPtr;
using ovak::VString;

namespace {

// Builds an object cell from JSON text. A parse failure is reported with the text but does not
// stop the test, because the ASSERT macros return void and cannot be used in a function that
// returns a value.
std::unique_ptr<VGridCellValue> Obj(const char* inJSON)
{
    ovak::VJSONValue v;
    EXPECT_EQ(ovak::VJSONImporter::ParseString(VString(inJSON), v), ovak::VE_OK) << inJSON;
    return std::make_unique<VGridCellValue>(v.GetObject());
}

std::string Filter(const VGridCellDisplayer& inDisplayer)
{
    // The marker tells a displayer without a filter from one that wrote something, as
    // GetEntryFilter has no result that is checked here.
    VString filter("(none)");
    inDisplayer.GetEntryFilter(filter);
    return filter.ToStdString();
}

// A list box whose database has the choice list "Cities" as number 4.
class WithLists : public ArrayController {
public:
    WithLists()
    {
        VRefPtr<ovak::VEnumManager> lists(new ovak::VEnumManager(), false);
        ovak::VTree cities;
        cities.NewChild(VString("Paris"), 0, nullptr);
        lists->SetList(4, VString("Cities"), cities);
        // The manager is registered under the same pointer that GetControllerDatabase hands out,
        // so code that starts from the controller finds "Cities" too.
        ovak::VEnumManager::SetManager(Database(), lists.Get());
    }
    // The registration is not tied to this object's lifetime. Left in place, the list would still
    // be found by the next test that uses the same database pointer.
    ~WithLists() override { ovak::VEnumManager::SetManager(Database(), nullptr); }
    // There is no object at this address. It serves as a key to register and find the manager, and
    // must not be dereferenced.
    static ovak::V8ZDatabase* Database() { return reinterpret_cast<ovak::V8ZDatabase*>(0x4000); }
    int32_t GetControllerDatabase(ovak::V8ZDatabase*& outDatabase) override
    {
        outDatabase = Database();
        return 0;
    }
    // Returns 0 with a tree, or 2 with outTree null when the database has no manager or the
    // manager gives no tree for the number.
    int32_t RetainVTreeByID(int32_t inID, ovak::VTree*& outTree) const override
    {
        VRefPtr<ovak::VEnumManager> lists(ovak::VEnumManager::RetainManager(Database()), false);
        outTree = lists.Get() != nullptr ? lists->CreateVTreeFromEnum(inID) : nullptr;
        return outTree != nullptr ? 0 : 2;
    }
};

}   // namespace

TEST(GridCellDisplayer, SettingsThroughTheParentChain)
{
    VGridView view(nullptr, nullptr);
    // A displayer built with true starts with a font and format of its own, which makes it the end
    // of the lookup chain. Those built with false in the later tests start without.
    VGridCellDisplayer main(true, &view);
    ASSERT_NE(main.GetFont(), nullptr);
    // GetCellDisplayer makes the row's displayer on demand, while FindCellDisplayer only looks, so
    // row 1 is still null after row 2 has been asked for.
    VGridCellDisplayer* level = main.GetCellDisplayer(2);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(main.FindCellDisplayer(1), nullptr);   // grown, not created
    EXPECT_EQ(level->GetParent(), &main);
    EXPECT_FALSE(level->HasOwnFont());
    // The pointers are compared, not the contents: a level without its own font returns its
    // parent's object rather than a copy.
    EXPECT_EQ(level->GetFont(), main.GetFont());
    EXPECT_EQ(level->GetFormat(), main.GetFormat());

    VGridFont bold;
    bold.SetBold(true);
    // The flags choose what is taken from the new font, here only the bold attribute. The rest
    // comes from the base font in the last argument.
    level->SetFont(bold, kGridFont_Bold, main.GetFont());
    EXPECT_TRUE(level->HasOwnFont());
    EXPECT_TRUE(level->GetFont()->IsBold());
    EXPECT_EQ(level->GetFont()->GetFontName(), main.GetFont()->GetFontName());   // the base underneath
    level->SetFont(bold, 0, nullptr);                                            // flags 0: nothing

    // The type is set after the level was made, so a value copied at creation would fail the next
    // check.
    main.SetValueType(kLBValue_Text);
    EXPECT_EQ(level->GetValueType(), kLBValue_Text);
    main.Clear();
    EXPECT_EQ(main.GetFont(), nullptr);
    EXPECT_EQ(main.GetFormat(), nullptr);
    EXPECT_EQ(level->GetFont(), nullptr);   // cleared too, still in place
    EXPECT_EQ(main.FindCellDisplayer(2), level);
    // The cleared state is -1 and not 0, because 0 counts as a list number.
    EXPECT_EQ(main.GetChoiceListID(), -1);
    EXPECT_EQ(main.GetChoiceListSaveMode(), kChoiceList_SaveValue);
    EXPECT_FALSE(main.HasValues());
    EXPECT_EQ(Filter(main), "(none)");   // an empty filter leaves the string alone
}

TEST(GridCellDisplayer, PasswordFont)
{
    VGridView view(nullptr, nullptr);
    // Starting without a format lets the test see that the special font name creates one, just to
    // carry the password flag.
    VGridCellDisplayer sub(false, &view);
    VGridFont password;
    password.SetFontName(VString("%PASSWORD"));
    sub.SetFont(password, kGridFont_Name, nullptr);
    ASSERT_TRUE(sub.HasOwnFormat());
    EXPECT_TRUE(sub.GetFormat()->IsPassword());
    VGridFont plain;
    plain.SetFontName(VString("DejaVu Sans"));
    // An ordinary name must take the flag off again, otherwise the column would stay masked after
    // its font is changed.
    sub.SetFont(plain, kGridFont_Name, nullptr);
    EXPECT_FALSE(sub.GetFormat()->IsPassword());
    VGridCellDisplayer other(false, &view);
    other.SetFont(plain, kGridFont_Name, nullptr);
    EXPECT_FALSE(other.HasOwnFormat());   // no format made for other names
}

TEST(GridCellDisplayer, BagOfTheOwnersElement)
{
    VGridView view(nullptr, nullptr);
    VGridCellDisplayer main(true, &view);
    VGridFormat format;
    format.SetNumericFormat(VString("###0.00"));
    main.SetFormat(&view, format, kGridFormat_Numeric, nullptr);
    main.AddDefaultValue(VString("a"));
    ovak::VValueBag bag;
    // The string starts non-empty so that the check below proves SaveToBag empties it.
    VString kind("x");
    ASSERT_EQ(main.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.IsEmpty());
    // The test sets only a format and a default value. The font and back colour elements come from
    // what the main displayer starts with.
    for (const ovak::StPackedDictionaryKey* key :
         {&GridBagKeys::format, &GridBagKeys::font, &GridBagKeys::back_color, &GridBagKeys::list_data_provider})
        EXPECT_NE(bag.GetUniqueElement(*key), nullptr);

    // This displayer has no settings of its own at first, so whatever it owns after loading came
    // from the bag.
    VGridCellDisplayer loaded(false, &view);
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    EXPECT_TRUE(loaded.HasOwnFormat() && loaded.HasOwnFont() && loaded.HasOwnBackColor());
    EXPECT_EQ(loaded.GetFormat()->GetNumericFormat().ToStdString(), "###0.00");
    VGridListDataProvider::Values raw;
    loaded.GetListDataProvider()->GetRawValues(raw);
    EXPECT_EQ(raw.size(), 1u);

    // Two "format" elements load no format.
    ovak::VValueBag twice;
    for (int i = 0; i < 2; ++i) {
        VRefPtr<ovak::VValueBag> element(new ovak::VValueBag, false);
        // Each element is valid by itself, so only their number can keep the format from loading.
        // LoadFromBag still reports success.
        ASSERT_TRUE(element->SetString(GridBagKeys::numeric, VString("0")));
        ASSERT_TRUE(twice.AddElement(GridBagKeys::format, element.Get()));
    }
    VGridCellDisplayer none(false, &view);
    ASSERT_EQ(none.LoadFromBag(twice), ovak::VE_OK);
    EXPECT_FALSE(none.HasOwnFormat());
}

TEST(GridCellDisplayer, ObjectCellsConfigureTheirRow)
{
    // Declared before the view, which keeps a pointer to it, so that it is destroyed after the
    // view.
    WithLists controller;
    VGridView view(&controller, nullptr);
    struct Case {
        const char* json;
        const char* filter;
        uint8_t formatKind;
        bool choice, required, units;
        ChoiceListSaveMode saveMode;
        const char* dropDown;
    };
    // The filters allow digits, then a point for reals, then a minus unless "min" is zero or more:
    // an integer with min -5 gives 0-9;- and a real with min 0.5 gives 0-9;. without the minus. A
    // text gets no filter. Saving by reference is taken for the integer cell but not for the text
    // cell, which stays on saving the value. The format kind is 1 except for the three-state
    // behaviour, which gives 2.
    const Case cases[] = {
        {R"({"valueType":"integer","min":-5})", "&\"0-9;-\"", 1, false, false, false, kChoiceList_SaveValue, ""},
        {R"({"valueType":"integer","min":0,"behavior":"threeStates"})", "&\"0-9\"", 2, false, false, false,
         kChoiceList_SaveValue, ""},
        {R"({"valueType":"real"})", "&\"0-9;.;-\"", 1, false, false, false, kChoiceList_SaveValue, ""},
        {R"({"valueType":"real","min":0.5})", "&\"0-9;.\"", 1, false, false, false, kChoiceList_SaveValue, ""},
        {R"({"valueType":"text","choiceList":["a","b"]})", "(none)", 1, true, false, false, kChoiceList_SaveValue,
         "a,b"},
        // A required list, even empty, wins: the choice list of the same object is not applied.
        {R"({"valueType":"text","requiredList":[],"choiceList":["a"]})", "(none)", 1, false, false, false,
         kChoiceList_SaveValue, ""},
        {R"({"valueType":"text","requiredListName":"Nowhere","choiceList":["a"]})", "(none)", 1, false, false, false,
         kChoiceList_SaveValue, ""},
        {R"({"valueType":"text","choiceListName":"Cities"})", "(none)", 1, true, false, false, kChoiceList_SaveValue,
         "Paris"},
        {R"({"valueType":"text","requiredList":["x"],"saveAs":"reference"})", "(none)", 1, false, true, false,
         kChoiceList_SaveValue, "x"},
        {R"({"valueType":"integer","requiredList":["1"],"saveAs":"reference"})", "&\"0-9;-\"", 1, false, true, false,
         kChoiceList_SaveReference, "1"},
        {R"({"valueType":"real","unitsList":["cm","in"],"choiceListReference":0})", "&\"0-9;.;-\"", 1, false, false,
         true, kChoiceList_SaveValue, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new parent for each case, so no list or format carries over from the one before.
        VGridCellDisplayer main(true, &view);
        VGridCellDisplayer* row = main.GetCellDisplayer(1);
        // A leftover filter shows that the setup also clears: the text cases expect "(none)", not
        // "stale".
        row->SetEntryFilter(VString("stale"));
        // The cell is a temporary that is gone after this statement, so everything checked below
        // has to be held by the row itself.
        Obj(c.json)->SetupCellDisplayer(&view, row);
        EXPECT_EQ(Filter(*row), c.filter);
        EXPECT_EQ(row->GetFormatKind(), c.formatKind);
        EXPECT_EQ(row->HasChoiceList(), c.choice);
        EXPECT_EQ(row->HasRequiredList(), c.required);
        EXPECT_EQ(row->HasUnits(), c.units);
        EXPECT_EQ(row->GetChoiceListSaveMode(), c.saveMode);
        // Stays null if no values are handed out. The joined text is then empty, the same as for
        // an empty list, so the table does not tell the two apart.
        VGridListDataProvider::Values* values = nullptr;
        bool owned = false;
        row->GetDropDownValues(&view, VGridFormat(), 1, values, owned);
        std::string joined;
        if (values != nullptr)
            for (const VString& v : *values)
                joined += (joined.empty() ? "" : ",") + v.ToStdString();
        delete values;
        EXPECT_EQ(joined, c.dropDown);
        EXPECT_TRUE(row->HasOwnFormat());   // the default format of its own
    }
    // The name that names no list still counts: list number 0.
    VGridCellDisplayer main(true, &view);
    Obj(R"({"valueType":"text","requiredListName":"Nowhere"})")->SetupCellDisplayer(&view, main.GetCellDisplayer(1));
    EXPECT_EQ(main.GetCellDisplayer(1)->GetRequiredListID(), 0);
    Obj(R"({"valueType":"event","alternateButton":true})")->SetupCellDisplayer(&view, main.GetCellDisplayer(2));
    EXPECT_EQ(main.GetCellDisplayer(2)->GetAltButtonTitle().ToStdString(), "...");
    const ovak::VLong scalar(1);
    // The missing format is the proof that the row was left alone, since each object cell above
    // gave its row one.
    VGridCellValue(&scalar).SetupCellDisplayer(&view, main.GetCellDisplayer(3));   // not an object: nothing
    EXPECT_FALSE(main.GetCellDisplayer(3)->HasOwnFormat());
}

TEST(GridCellDisplayer, UpdateFollowsTheColumnData)
{
    WithLists controller;
    VGridView view(&controller, nullptr);
    ArrayStore store;
    VDataSource* source = store.NewSource();
    {
        // The accessor lives only in this block, and its new size is flushed before the grid data
        // is created over the same source.
        VDataSource_array array(source);
        ASSERT_EQ(array.ResizeForKind(2, CV_ObjectArray, 0, false), kDS_OK);
        ASSERT_EQ(array.Flush(), kDS_OK);
    }
    ovak::VRefPtr<VGridDataArray> data(VGridData::CreateGridDataArray(source), false);
    // The test gives up its own reference once the grid data exists, and reaches the array only
    // through the grid data from here on.
    source->Release();
    auto row2 = Obj(R"({"valueType":"real","choiceList":["1.5"]})");
    // Only row 2 is filled. Row 1 stays empty to show that Update makes a displayer for it as
    // well.
    ASSERT_EQ(data->SetRowValue(2, *row2, 0, nullptr), 0);
    data->SetHierarchical(true);

    VGridCellDisplayer main(true, &view);
    // The value type, the hierarchical flag and the rows' settings are all read from the data
    // here, so the data has to be complete before this call.
    main.Update(data.Get(), &view, 1);
    EXPECT_EQ(main.GetValueType(), kLBValue_Object);
    EXPECT_TRUE(main.IsHierarchical());
    ASSERT_NE(main.FindCellDisplayer(2), nullptr);
    EXPECT_TRUE(main.FindCellDisplayer(2)->HasChoiceList());
    EXPECT_EQ(Filter(*main.FindCellDisplayer(2)), "&\"0-9;.;-\"");
    ASSERT_NE(main.FindCellDisplayer(1), nullptr);   // an empty row: a displayer without lists
    EXPECT_FALSE(main.FindCellDisplayer(1)->HasChoiceList());
}
