// Column data: the kind tables, array rows read and written as cell values
// (time columns, object arrays), one insertion shared by columns on the
// same array, levels and names, the bag element of every kind, binding at
// form load, and the variable kind with its row cache.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../support/RecordingController.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridData.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"

using namespace gridtest;
using ovak::VString;

namespace {

// A cell the test owns, and sources on it (several sources may share it,
// as columns bound to one array do).
struct OwnedCell {
    OwnedCell()
    {
        std::memset(&fCell, 0, sizeof fCell);
        fCell.fKind = CV_Undefined;
    }
    ~OwnedCell() { DisposeCV(&fCell); }
    VDataSource* NewSource() { return new VDataSource_value(&fCell, true, kDSOpt_Convert); }
    VDSCell fCell;
};

void MakeLongArray(VDataSource* inSource, std::initializer_list<int32_t> inValues)
{
    VDataSource_array array(inSource);
    ASSERT_EQ(array.ResizeForKind(int32_t(inValues.size()), CV_Long, 0, false), kDS_OK);
    int32_t i = 1;
    for (int32_t v : inValues)
        ASSERT_EQ(array.SetLong(i++, v), kDS_OK);
    ASSERT_EQ(array.Flush(), kDS_OK);
}

ovak::VRefPtr<VGridDataArray> ArrayOn(VDataSource* inSource)
{
    ovak::VRefPtr<VGridDataArray> data(VGridData::CreateGridDataArray(inSource), false);
    inSource->Release();   // the variable holds it
    return data;
}

}   // namespace

TEST(GridData, KindTables)
{
    struct Case {
        uint8_t in;
        uint8_t typeOfDesign, designOfType;
    };
    for (const Case& c :
         {Case{0, 5, 1}, Case{1, 24, 3}, Case{2, 2, 2}, Case{5, 11, 0}, Case{8, 38, 3}, Case{9, 5, 3}, Case{11, 5, 5},
          Case{22, 5, 7}, Case{34, 5, 2}, Case{38, 5, 0}, Case{39, 5, 8}, Case{40, 5, 0}, Case{200, 5, 0}}) {
        SCOPED_TRACE(int(c.in));
        EXPECT_EQ(VGridData::GetTypeKindFromDesignKind(c.in), c.typeOfDesign);
        EXPECT_EQ(VGridData::GetDesignKindFromTypeKind(c.in), c.designOfType);
    }
}

TEST(GridData, ArrayRowsAndTypes)
{
    OwnedCell cell;
    auto data = ArrayOn(cell.NewSource());
    EXPECT_EQ(data->GetTypeKind(nullptr), CV_Undefined);   // an undefined value is no array
    MakeLongArray(data->GetDataSource(0), {10, 20, 30});
    EXPECT_EQ(data->GetTypeKind(nullptr), CV_Long);
    EXPECT_EQ(data->GetValueType(), 4);
    EXPECT_TRUE(data->IsNumeric());

    std::unique_ptr<VGridCellValue> row2(data->GetRowValue(2, 0));
    ASSERT_NE(row2, nullptr);
    EXPECT_EQ(row2->GetLong(), 20);
    EXPECT_EQ(data->GetRowValue(4, 0), nullptr);   // past the end
    std::unique_ptr<VGridCellValue> row0(data->GetRowValue(0, 0));
    EXPECT_NE(row0, nullptr);   // element 0 is a row too

    const ovak::VLong v(99);
    EXPECT_EQ(data->SetRowValue(3, VGridCellValue(&v), 0, nullptr), 0);
    EXPECT_EQ(Longs(data->GetDataSource(0)), (std::vector<int32_t>{10, 20, 99}));
    EXPECT_EQ(data->SetRowValue(7, VGridCellValue(&v), 0, nullptr), 0);   // invalid row: nothing
    // An object cell writes its value in the array's kind.
    VGridCellValue object(VGridCellValue(&v), VGridCellValue::kGCV_Object);
    object.FromLong(5);
    EXPECT_EQ(data->SetRowValue(1, object, 0, nullptr), 0);
    EXPECT_EQ(Longs(data->GetDataSource(0)), (std::vector<int32_t>{5, 20, 99}));

    // Designed as time: the long integers are times.
    data->SetDesignKind(5);
    EXPECT_EQ(data->GetTypeKind(nullptr), CV_Time);
    EXPECT_EQ(data->GetValueType(), 8);
    std::unique_ptr<VGridCellValue> time(data->GetRowValue(2, 0));
    ASSERT_NE(time->GetVValue(), nullptr);
    EXPECT_EQ(time->GetVValue()->GetValueKind(), ovak::VK_DURATION);
    ovak::VDuration d;
    time->GetDuration(d);
    EXPECT_EQ(d.GetLong8(), 20000);
}

TEST(GridData, ObjectArrays)
{
    OwnedCell cell;
    auto data = ArrayOn(cell.NewSource());
    {
        VDataSource_array array(data->GetDataSource(0));
        ASSERT_EQ(array.ResizeForKind(2, CV_ObjectArray, 0, false), kDS_OK);
        ASSERT_EQ(array.Flush(), kDS_OK);
    }
    EXPECT_EQ(data->GetTypeKind(nullptr), CV_Object);
    EXPECT_EQ(data->GetValueType(), 13);
    // A plain value written to an empty row becomes an object cell.
    const ovak::VLong seven(7);
    EXPECT_EQ(data->SetRowValue(1, VGridCellValue(&seven), 0, nullptr), 0);
    std::unique_ptr<VGridCellValue> read(data->GetRowValue(1, 0));
    ASSERT_TRUE(read->IsObject());
    EXPECT_EQ(read->GetValueType(), 4);
    EXPECT_EQ(read->GetLong(), 7);
    // Writing an object merges into the element's own object.
    ASSERT_TRUE(read->GetJSONObject()->SetProperty(VString("label"), ovak::VJSONValue(VString("kept"))));
    auto* other = new ovak::VJSONObject();
    ASSERT_TRUE(other->SetProperty(VString("value"), ovak::VJSONValue(8.0)));
    VGridCellValue incoming(other);
    other->Release();
    EXPECT_EQ(data->SetRowValue(1, incoming, 0, nullptr), 0);
    std::unique_ptr<VGridCellValue> merged(data->GetRowValue(1, 0));
    EXPECT_EQ(merged->GetJSONObject(), read->GetJSONObject());
    EXPECT_EQ(merged->GetLong(), 8);
    EXPECT_TRUE(merged->GetJSONObject()->HasProperty(VString("label")));
}

TEST(GridData, OneInsertionForColumnsOnTheSameArray)
{
    OwnedCell shared;
    auto first = ArrayOn(shared.NewSource());
    MakeLongArray(first->GetDataSource(0), {1, 2});
    auto second = ArrayOn(shared.NewSource());
    auto third = ArrayOn(shared.NewSource());
    OwnedCell own;
    auto fourth = ArrayOn(own.NewSource());
    MakeLongArray(fourth->GetDataSource(0), {5});

    std::vector<VDataSource*> done;
    for (VGridDataArray* column : {first.Get(), second.Get(), third.Get(), fourth.Get()})
        EXPECT_TRUE(column->InsertRows(1, 1, &done));
    EXPECT_EQ(Longs(first->GetDataSource(0)).size(), 3u);
    EXPECT_EQ(Longs(fourth->GetDataSource(0)).size(), 2u);
    EXPECT_EQ(done.size(), 2u);

    // Without a done vector each column inserts.
    EXPECT_TRUE(first->RemoveRows(1, 1, nullptr));
    EXPECT_TRUE(second->RemoveRows(1, 1, nullptr));
    EXPECT_EQ(Longs(first->GetDataSource(0)), (std::vector<int32_t>{2}));

    // Two empty arrays have no storage: both are changed.
    OwnedCell emptyA, emptyB;
    auto a = ArrayOn(emptyA.NewSource());
    auto b = ArrayOn(emptyB.NewSource());
    MakeLongArray(a->GetDataSource(0), {});
    MakeLongArray(b->GetDataSource(0), {});
    done.clear();
    EXPECT_TRUE(a->InsertRows(1, 1, &done));
    EXPECT_TRUE(b->InsertRows(1, 1, &done));
    EXPECT_EQ(a->GetArraySize(true), 1);
    EXPECT_EQ(b->GetArraySize(true), 1);
}

TEST(GridData, LevelsAndNames)
{
    VGridDataArray data;
    EXPECT_EQ(data.GetArraySize(true), -1);
    EXPECT_EQ(data.GetArraySize(false), 2147483647);
    EXPECT_EQ(data.GetRange(0), 10);
    VString untouched("x");
    data.GetName(untouched, 0);
    EXPECT_EQ(untouched.ToStdString(), "x");

    data.SetName(VString("top"), 1, 0);   // past the end: appended
    data.SetName(VString("sub"), 2, 1);
    EXPECT_EQ(data.GetVariable(5)->GetName().ToStdString(), "top");   // not hierarchical: the first
    data.SetHierarchical(true);
    EXPECT_EQ(data.GetVariable(5), nullptr);
    EXPECT_EQ(data.GetVariable(-1)->GetName().ToStdString(), "sub");
    EXPECT_EQ(data.GetSourceCount(), 2);
    VString full;
    data.GetFullName(full, 1);
    EXPECT_EQ(full.ToStdString(), "<>sub");
    data.SetName(VString(), 1, 0);   // an empty name removes the level
    EXPECT_EQ(data.GetVariableCount(), 1);
    EXPECT_EQ(data.GetVariable(0)->GetName().ToStdString(), "sub");
    data.SetName(VString(), 1, 4);   // past the end: an unnamed level
    EXPECT_EQ(data.GetVariableCount(), 2);
    data.SetHierarchical(false);
    data.Clean();
    EXPECT_EQ(data.GetVariableCount(), 1);
    data.GetExpression(full);
    EXPECT_EQ(full.ToStdString(), "<>sub");
}

TEST(GridData, BagElements)
{
    // An array of two levels and a variable, each saved and loaded back.
    ovak::VRefPtr<VGridDataArray> array(new VGridDataArray(VString("a1"), 1), false);
    array->SetName(VString("a2"), 2, 1);
    array->SetDesignKind(7);
    VGridDataVariable variable(new VGridVariable(VString("v"), 2));
    variable.GetVariable()->Release();   // the data holds the one count it took
    variable.SetDesignKind(3);
    ovak::VValueBag bag;
    ASSERT_EQ(VGridData::SaveDataToBagElement(array.Get(), GridBagKeys::datasource, bag), ovak::VE_OK);
    ASSERT_EQ(VGridData::SaveDataToBagElement(&variable, GridBagKeys::back_color, bag), ovak::VE_OK);
    ASSERT_EQ(VGridData::SaveDataToBagElement(nullptr, GridBagKeys::font_color, bag), ovak::VE_OK);
    EXPECT_EQ(bag.GetElements(GridBagKeys::font_color), nullptr);
    int32_t kind = -1;
    EXPECT_FALSE(bag.GetUniqueElement(GridBagKeys::datasource)->GetLong(GridBagKeys::kind, kind));   // default 0

    ovak::VRefPtr<VGridData> loaded(VGridData::CreateDataFromBagElement(GridBagKeys::datasource, bag), false);
    ASSERT_NE(loaded.Get(), nullptr);
    ASSERT_EQ(loaded->GetDataKind(), kGridData_Array);
    auto* loadedArray = static_cast<VGridDataArray*>(loaded.Get());
    EXPECT_EQ(loadedArray->GetVariableCount(), 2);
    EXPECT_EQ(loadedArray->GetDesignKind(), 7);
    loadedArray->SetHierarchical(true);
    VString name;
    loadedArray->GetFullName(name, 1);
    EXPECT_EQ(name.ToStdString(), "<>a2");

    ovak::VRefPtr<VGridData> loadedVar(VGridData::CreateDataFromBagElement(GridBagKeys::back_color, bag), false);
    ASSERT_NE(loadedVar.Get(), nullptr);
    ASSERT_EQ(loadedVar->GetDataKind(), kGridData_Variable);
    loadedVar->GetExpression(name);
    EXPECT_EQ(name.ToStdString(), "<>v");
    EXPECT_EQ(loadedVar->GetDesignKind(), 3);

    // Saved again, the bags are equal.
    ovak::VValueBag again;
    ASSERT_EQ(VGridData::SaveDataToBagElement(loaded.Get(), GridBagKeys::datasource, again), ovak::VE_OK);
    ASSERT_EQ(VGridData::SaveDataToBagElement(loadedVar.Get(), GridBagKeys::back_color, again), ovak::VE_OK);
    std::string a, b;
    bag.DumpXML(a, VString("list"), false);
    again.DumpXML(b, VString("list"), false);
    EXPECT_EQ(a, b);

    // Refused: two elements, an unknown kind, a missing child of the kind.
    ovak::VValueBag twice;
    ASSERT_EQ(VGridData::SaveDataToBagElement(array.Get(), GridBagKeys::datasource, twice), ovak::VE_OK);
    ASSERT_EQ(VGridData::SaveDataToBagElement(array.Get(), GridBagKeys::datasource, twice), ovak::VE_OK);
    EXPECT_EQ(VGridData::CreateDataFromBagElement(GridBagKeys::datasource, twice), nullptr);
    for (int32_t k : {4, 3, -1}) {
        SCOPED_TRACE(k);
        ovak::VValueBag wrong;
        ovak::VRefPtr<ovak::VValueBag> element(new ovak::VValueBag, false);
        ASSERT_TRUE(element->SetLong(GridBagKeys::kind, k));
        ovak::VRefPtr<ovak::VValueBag> child(new ovak::VValueBag, false);
        ASSERT_TRUE(element->AddElement(GridBagKeys::array, child.Get()));   // an array child whatever the kind
        ASSERT_TRUE(wrong.AddElement(GridBagKeys::datasource, element.Get()));
        EXPECT_EQ(VGridData::CreateDataFromBagElement(GridBagKeys::datasource, wrong), nullptr);
    }

    // An older array bag: the name in the array's own bag, no design kind.
    ovak::VValueBag old;
    ovak::VRefPtr<ovak::VValueBag> element(new ovak::VValueBag, false);
    ovak::VRefPtr<ovak::VValueBag> child(new ovak::VValueBag, false);
    ASSERT_TRUE(child->SetString(GridBagKeys::name, VString("legacy")));
    ASSERT_TRUE(element->AddElement(GridBagKeys::array, child.Get()));
    ASSERT_TRUE(old.AddElement(GridBagKeys::datasource, element.Get()));
    ovak::VRefPtr<VGridData> legacy(VGridData::CreateDataFromBagElement(GridBagKeys::datasource, old), false);
    ASSERT_NE(legacy.Get(), nullptr);
    legacy->GetExpression(name);
    EXPECT_EQ(name.ToStdString(), "legacy");
    EXPECT_EQ(legacy->GetDesignKind(), 1);
}

TEST(GridData, BindingAtFormLoad)
{
    struct Case {
        uint8_t designKind;
        uint8_t arrayKind;
    };
    for (const Case& c : {Case{1, CV_StrFixArray}, Case{2, CV_StrArray}, Case{3, CV_RealArray}, Case{5, CV_LongArray},
                          Case{7, CV_BoolArray}, Case{8, CV_ObjectArray}, Case{0, CV_Undefined}}) {
        SCOPED_TRACE(int(c.designKind));
        ArrayController grid;
        VGridDataArray data;
        data.SetName(VString(), 1, 0);   // one unnamed level
        data.SetDesignKind(c.designKind);
        data.DoCreateDataSource(&grid);
        EXPECT_EQ(grid.fCreatedType, VGridData::GetTypeKindFromDesignKind(c.designKind));
        ASSERT_NE(data.GetDataSource(0), nullptr);
        int16_t length = 0;
        EXPECT_EQ(data.GetDataSource(0)->GetValueKind(length), c.arrayKind);
    }
    // At run time with an array kind; an unknown kind gives a text array.
    for (uint8_t kind : {uint8_t(CV_Long8Array), uint8_t(CV_ObjectArray)}) {
        ArrayController grid;
        VGridDataArray data;
        data.SetName(VString(), 1, 0);
        data.DoCreateVariable(&grid, kind);
        int16_t length = 0;
        EXPECT_EQ(data.GetDataSource(0)->GetValueKind(length), kind == CV_Long8Array ? kind : uint8_t(CV_StrArray));
    }
}

TEST(GridData, VariableKindReadsItsCache)
{
    VGridDataVariable empty;
    EXPECT_NE(empty.GetVariable(), nullptr);
    EXPECT_EQ(empty.GetDataSource(0), nullptr);
    EXPECT_EQ(empty.GetTypeKind(nullptr), CV_StrVar);   // design kind 1
    const ovak::VLong five(5);
    EXPECT_EQ(empty.SetRowValue(1, VGridCellValue(&five), 0, nullptr), 0);   // no source: nothing

    ArrayController grid;
    OwnedCell cell;
    auto* variable = new VGridVariable(cell.NewSource());
    variable->GetDataSource()->Release();
    VGridDataVariable data(variable);
    variable->Release();
    data.SetSize(3);
    data.SetFirstRecordIndex(10);
    EXPECT_EQ(data.SetRowValue(12, VGridCellValue(&five), 0, nullptr), 0);
    std::unique_ptr<VGridCellValue> cached(data.GetRowValue(12, 0));
    EXPECT_EQ(cached->GetLong(), 5);
    std::unique_ptr<VGridCellValue> none(data.GetRowValue(13, 0));
    ASSERT_NE(none->GetVValue(), nullptr);
    EXPECT_EQ(none->GetVValue()->GetValueKind(), ovak::VK_EMPTY);
    int32_t written = 0;
    EXPECT_EQ(data.GetDataSource(0)->GetLong(written), kDS_OK);
    EXPECT_EQ(written, 5);
    EXPECT_EQ(data.GetTypeKind(nullptr), CV_Long);
    EXPECT_FALSE(data.InsertRows(1, 1, nullptr));
    EXPECT_FALSE(data.IsReadOnly());

    // A clone copies the variable, shares its source and starts with an empty cache.
    std::unique_ptr<VGridData, void (*)(VGridData*)> clone(data.Clone(), [](VGridData* d) { d->Release(); });
    EXPECT_EQ(clone->GetDataSource(0), data.GetDataSource(0));
    EXPECT_EQ(static_cast<VGridDataVariable*>(clone.get())->GetSize(), 0);
}
