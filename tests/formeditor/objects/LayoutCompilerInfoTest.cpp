// What the objects of a binary form declare to the compiler, through a
// recording visitor: a form of a real binary database holding every kind
// of object that has a variable (on the background page, in a group and on
// a second page too), packed and read back as the compile reads it; and
// list boxes whose columns hold data of every design kind, with header,
// footer, icon, row style and row height variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/records/VCompilerFormObjectVisitor.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/values/support/SharedLanguage.h"

using ovak::VString;

namespace {

// Each declaration as "kind name a b dataType method object extra"; a
// visitor that stops at the declaration numbered fStopAt.
class RecordingVisitor : public ovak::VCompilerFormObjectVisitor {
public:
    explicit RecordingVisitor(ovak::V8ZDatabase* inDatabase)
        : VCompilerFormObjectVisitor(inDatabase, nullptr, VString("Form"), 7)
    {}
    bool AddFormObjectInfo(ovak::Z8C_FormObjectKind inKind, const unsigned char* inName, int16_t inA, int16_t inB,
                           int32_t inDataType, int32_t inMethodID, const VString& inObjectName,
                           uint32_t inExtra) override
    {
        const std::string name(reinterpret_cast<const char*>(inName + 1), inName[0]);
        fCalls.push_back(std::to_string(inKind) + " '" + name + "' " + std::to_string(inA) + " " + std::to_string(inB) +
                         " " + std::to_string(inDataType) + " " + std::to_string(inMethodID) + " " +
                         inObjectName.ToStdString() + " " + std::to_string(inExtra));
        return int(fCalls.size()) != fStopAt;
    }
    std::vector<std::string> fCalls;
    int fStopAt = -1;
};

VarObject* ciVariable(const char* inName, const char* inVariable, int32_t inSubType, int32_t inMethod = 0)
{
    auto* object = new VarObject();
    object->SetName(VString(inName));
    object->fVariable = VString(inVariable);
    object->fSubType = inSubType;
    object->fNumProc = inMethod;
    object->SetBounds(Rect{10, 10, 30, 110});
    return object;
}

VGridData* ciVariableData(const char* inName)
{
    auto* variable = new VGridVariable(VString(inName), VGridVariable::kRangeFromName);
    VGridData* data = new VGridDataVariable(variable);
    variable->Release();
    return data;
}

}   // namespace

// Fields give their decorated name and numbers; variables their kind and
// the typing codes of their subtype; subforms, web, styled-document and
// spreadsheet areas their variable and data type; rectangles nothing.
// Every page is walked from the background, groups are entered, and a
// declaration that answers false ends the walk.
TEST(LayoutCompilerInfo, EveryObjectOfAStoredFormDeclaresItsVariableAndMethod)
{
    values_test::InitSharedLanguage();
    formtest::BinaryFormDatabase database("layout_cinfo");
    ASSERT_TRUE(database.IsOpen());
    VIFFLayoutContent built;
    built.SetDatabase(database.GetDatabase());
    built.SetFormTable(1);
    built.SetLastPage(2);
    built.AppendObject(0, ciVariable("background", "vBack", 0));
    auto* field = new FieldObject();
    field->SetName(VString("fID"));
    field->fTableNumber = 1;
    field->fFieldNumber = 1;
    field->fNumProc = 31;
    field->SetBounds(Rect{40, 10, 60, 110});
    built.AppendObject(1, field);
    built.AppendObject(1, ciVariable("entry", "vName", 0));
    built.AppendObject(1, ciVariable("ok", "bOK", 2, 32));           // a button
    built.AppendObject(1, ciVariable("choicessa#", "<>aChoices", 6));   // an array of choices, kept a scroll area
    built.AppendObject(1, ciVariable("area", "vArea", 11));          // a plug-in area
    built.AppendObject(1, ciVariable("thermo", "vThermo", 12));      // an indicator
    built.AppendObject(1, ciVariable("ruler", "vRuler", 17));
    built.AppendObject(1, ciVariable("later", "vLater", 33));   // past the table
    built.AppendObject(1, ciVariable("shown", "[Person]ID", 0));
    built.AppendObject(1, ciVariable("sum", "vA+1", 0));
    auto* subform = new SubformObject();
    subform->SetName(VString("sub"));
    subform->fVariable = VString("<>vSub");
    subform->fNumProc = 33;
    subform->SetBounds(Rect{70, 10, 170, 210});
    built.AppendObject(1, subform);
    auto* web = new VLayoutWebView();
    web->SetName(VString("web"));
    web->fVariable = VString("vWeb");
    web->SetBounds(Rect{180, 10, 280, 210});
    built.AppendObject(1, web);
    auto* write = new VLayoutWrite();
    write->SetName(VString("letter"));
    write->SetVariableName(VString("<>vDoc"), 10);
    write->fNumProc = 34;
    write->SetBounds(Rect{290, 10, 390, 210});
    built.AppendObject(1, write);
    auto* sheet = new VLayoutTabulon();
    sheet->SetName(VString("sheet"));
    sheet->SetVarName(VString("vSheet"));
    sheet->SetBounds(Rect{400, 10, 500, 210});
    built.AppendObject(1, sheet);
    auto* group = new GroupObject();
    group->SetName(VString("group"));
    group->SetFirst(ciVariable("member", "vMember", 4));
    group->UpdateGroupBounds();
    built.AppendObject(1, group);
    auto* rectangle = new RectObject();
    rectangle->SetBounds(Rect{510, 10, 530, 110});
    built.AppendObject(1, rectangle);
    built.AppendObject(2, ciVariable("second", "vSecond", 0));

    std::vector<uint8_t> bytes;
    ASSERT_EQ(built.PackFormat(bytes), 0);
    VIFFLayoutContent read;
    read.SetDatabase(database.GetDatabase());
    read.SetFormTable(1);
    ASSERT_EQ(read.ReadLayout(bytes.data(), bytes.size()), 0);

    RecordingVisitor visitor(database.GetDatabase());
    EXPECT_TRUE(read.SendCompilerInfo(visitor));
    const std::vector<std::string> expected = {
        "1 'vBack' 0 0 0 0 background 16",
        "0 '[Person]ID' 1 1 0 31 fID 0",
        "1 'vName' 0 0 0 0 entry 16",
        "1 'bOK' 0 0 0 32 ok 17",
        "2 'aChoices' 0 0 0 0 choicessa# 20",
        "1 'vArea' 0 0 2 0 area 16",
        "1 'vThermo' 0 0 3 0 thermo 16",
        "1 'vRuler' 0 0 1 0 ruler 16",
        "1 'vLater' 0 0 0 0 later 16",
        "0 '[Person]ID' 0 0 0 0 shown 16",
        "1 'vA+1' 0 0 0 0 sum 16",
        "2 'vSub' 0 0 0 33 sub 16",
        "1 'vWeb' 0 0 8 0 web 16",
        "2 'vDoc' 0 0 9 34 letter 16",
        "1 'vSheet' 0 0 9 0 sheet 16",
        "1 'vMember' 0 0 0 0 member 17",
        "1 'vSecond' 0 0 0 0 second 16",
    };
    EXPECT_EQ(visitor.fCalls, expected);

    // A field the table does not have is declared without a name.
    field->fFieldNumber = 9;
    RecordingVisitor unknown(database.GetDatabase());
    EXPECT_TRUE(field->SendCompilerInfo(&unknown));
    EXPECT_EQ(unknown.fCalls, std::vector<std::string>{"0 '' 1 9 0 31 fID 0"});

    RecordingVisitor stopping(database.GetDatabase());
    stopping.fStopAt = 3;
    EXPECT_FALSE(read.SendCompilerInfo(stopping));
    EXPECT_EQ(stopping.fCalls.size(), 3u);
}

// The value type of a column's data by its design kind, for array and
// variable columns, and what it is declared as: array types are typed by
// the list box only (declared 0 with the array flag 4), variables keep
// their type.
TEST(LayoutCompilerInfo, ListBoxColumnsAreTypedByTheirDesignKind)
{
    const struct {
        uint8_t fDesign;
        int fArrayType, fArrayDeclared, fArrayFlags;
        int fVariableType, fVariableDeclared, fVariableFlags;
    } cases[] = {
        {0, 5, 0, 0, 5, 0, 0},   {1, 21, 0, 4, 0, 0, 0}, {2, 18, 0, 4, 2, 0, 0},  {3, 16, 0, 4, 9, 3, 0},
        {4, 17, 0, 4, 4, 0, 0},  {5, 16, 0, 4, 9, 3, 0}, {6, 19, 0, 4, 10, 6, 0}, {7, 22, 0, 4, 6, 0, 0},
        {8, 39, 0, 0, 38, 0, 0}, {9, 5, 0, 0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fDesign));
        for (bool array : {true, false}) {
            VLayoutGrid grid;
            grid.SetName(VString("lb"));
            grid.SetDataKind(array ? kGrid_Array : kGrid_CurrentSelection);
            grid.InsertColumns(1, 1);
            VGridData* data = array ? static_cast<VGridData*>(VGridData::CreateGridDataArray(VString("<>aCol"), 10))
                                    : ciVariableData("vCol");
            data->SetDesignKind(c.fDesign);
            grid.GetGridView()->GetColumn(1)->SetDataSource(data);
            data->Release();
            unsigned char name[256];
            uint8_t range = 0, type = 0;
            int32_t method = -1;
            grid.Get8ZCGridItemInfo(1, 1, name, range, type, method);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), array ? "aCol" : "vCol");
            EXPECT_EQ(range, array ? 2 : 1);
            EXPECT_EQ(type, array ? c.fArrayType : c.fVariableType);
            EXPECT_EQ(method, 0);
            RecordingVisitor visitor(nullptr);
            EXPECT_TRUE(grid._SendCompilerInfo(&visitor, 1, 1, false));
            ASSERT_EQ(visitor.fCalls.size(), 1u);
            const std::string expected =
                array ? "2 'aCol' 0 0 " + std::to_string(c.fArrayDeclared) + " 0 lb " + std::to_string(c.fArrayFlags)
                      : "1 'vCol' 0 0 " + std::to_string(c.fVariableDeclared) + " 0 lb " +
                            std::to_string(c.fVariableFlags);
            EXPECT_EQ(visitor.fCalls[0], expected);
        }
    }
}

// A whole list box in its order: its variable, then per column the
// header's variable, the footer's, the header's icon variable and the
// data source (a column without data but with a method declares the
// method alone), then the row style data, the row control and the row
// heights array; parts without a variable or method are left out.
TEST(LayoutCompilerInfo, AListBoxDeclaresItsPartsInOrder)
{
    namespace G = GridBagKeys;
    for (bool array : {true, false}) {
        SCOPED_TRACE(array);
        VLayoutGrid grid;
        grid.SetName(VString("people"));
        grid.SetVariableName(VString(array ? "<>aPeople" : "lbPeople"), 10);
        grid.SetDataKind(array ? kGrid_Array : kGrid_CurrentSelection);
        grid.InsertColumns(1, 2);
        grid.fNumProc = 500;
        VGridView* view = grid.GetGridView();
        VGridData* names = array ? static_cast<VGridData*>(VGridData::CreateGridDataArray(VString("aNames"), 10))
                                 : ciVariableData("vName");
        names->SetDesignKind(2);
        view->GetColumn(1)->SetDataSource(names);
        names->Release();
        view->GetColumn(1)->GetHeader()->SetVariableName(VString("hName"), 10);
        view->GetColumn(1)->GetFooter()->SetVariableName(VString("<>fTotal"), 10);
        view->GetColumn(1)->GetHeader()->SetIconSource(1);
        view->GetColumn(1)->GetHeader()->SetIconNameId(VString("<>vIcon"));
        view->GetColumn(2)->SetDataSource(nullptr);
        view->GetColumn(2)->GetHeader()->SetVariableName(VString(), 10);
        view->GetColumn(2)->GetFooter()->SetVariableName(VString(), 10);
        grid.SetColumnProc(2, 502);
        VGridData* styles = VGridData::CreateGridDataArray(VString("aStyles"), 10);
        view->SetDataStyle(0, styles);
        styles->Release();
        VGridData* colour = ciVariableData("vColour");
        view->SetDataStyle(2, colour);
        colour->Release();
        VGridData* control = VGridData::CreateGridDataArray(VString("aControl"), 10);
        view->SetExtraProperties(control);
        control->Release();
        // The row heights array is kept as a stored bag gives it.
        ovak::VValueBag bag;
        VString element;
        ASSERT_TRUE(grid.SaveToBag(bag, element));
        VGridData* heights = VGridData::CreateGridDataArray(VString("aHeights"), 10);
        VGridData::SaveDataToBagElement(heights, G::rows_heights_array, bag);
        heights->Release();
        VLayoutGrid read;
        read.SetName(VString("people"));
        read.SetVariableName(VString(array ? "<>aPeople" : "lbPeople"), 10);
        read.LoadFromBag(bag);

        RecordingVisitor visitor(nullptr);
        EXPECT_TRUE(read.SendCompilerInfo(&visitor));
        const std::vector<std::string> expected = {
            array ? "2 'aPeople' 0 0 7 500 people 4" : "1 'lbPeople' 0 0 3 500 people 0",
            "1 'hName' 0 0 3 0 people 0",
            "2 'fTotal' 0 0 0 0 people 0",
            "2 'vIcon' 0 0 6 0 people 0",
            array ? "1 'aNames' 0 0 0 0 people 4" : "1 'vName' 0 0 0 0 people 0",
            "0 '' 0 0 0 502 people 16",
            "1 'aStyles' 0 0 2 0 people 4",
            "1 'vColour' 0 0 3 0 people 0",
            "1 'aControl' 0 0 0 0 people 0",
            "1 'aHeights' 0 0 2 0 people 4",
        };
        EXPECT_EQ(visitor.fCalls, expected);
    }
}
