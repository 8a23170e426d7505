// What a list box of a binary form declares to the compiler: its variable,
// each column's data source, header and footer variables and header icon
// variable, and the arrays of its row styles, row control and row heights,
// each typed from the kind of what it names.
#include <cstring>
#include <iterator>

#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/records/VCompilerFormObjectVisitor.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VDefended.h"
#include "values/tokens/TokenFormat.h"

using ovak::VString;

namespace {

namespace G = GridBagKeys;

// The value type codes of a column's data by its design kind: that of an
// array column, then that of a variable column.
struct DesignKindTypes {
    // A column of design kind 3, for instance, takes 16 when its data is an array and 9 when it is
    // a variable.
    uint8_t fArray, fVariable;
};
// The row index is the design kind itself, so the order of the rows matters and a new kind goes at
// the end. A design kind past the last row is caught by the caller's bound check and keeps the
// unknown code.
constexpr DesignKindTypes kDesignKindTypes[] = {
    /* 0 */ {5, 5},  /* 1 */ {21, 0},  /* 2 */ {18, 2}, /* 3 */ {16, 9},  /* 4 */ {17, 4},
    /* 5 */ {16, 9}, /* 6 */ {19, 10}, /* 7 */ {22, 6}, /* 8 */ {39, 38},
};
constexpr uint8_t kTypeUnknown = 5;
constexpr uint8_t kTypeArrayListBox = 22;
constexpr uint8_t kTypeOtherListBox = 9;
constexpr uint8_t kTypeHeader = 9;
constexpr uint8_t kTypeArrayStyle = 16;
constexpr uint8_t kTypeVariableStyle = 9;
constexpr uint8_t kTypeIcon = 10;
constexpr uint8_t kTypeRowControl = 5;
constexpr uint8_t kTypeRowHeights = 16;
constexpr uint8_t kIconFromVariable = 1;

// The declared type and flags of a value type code: array types are
// typed only as main items (a column's array is typed by the column).
struct DeclaredType {
    uint8_t fCode;
    // fMain is declared for the list box and its row-level parts, fOther for what belongs to a
    // column. They differ just for the array codes, whose fOther is 0.
    int32_t fMain, fOther;
    uint32_t fFlags;
};
// Searched by code, not indexed, so the order is free. A code with no row here, such as the
// unknown code 5, is declared with type 0 and no flags.
constexpr DeclaredType kDeclaredTypes[] = {
    {1, 3, 3, 0},  {8, 3, 3, 0},  {9, 3, 3, 0},  {3, 6, 6, 0},  {10, 6, 6, 0}, {16, 2, 0, 4},
    {17, 4, 0, 4}, {18, 8, 0, 4}, {21, 8, 0, 4}, {19, 6, 0, 4}, {22, 7, 0, 4},
};

// The variable a data names and its range (1 when it names none).
VGridVariable* grid_VariableOf(const VGridData* inData)
{
    // The dynamic type decides, so a null data, or one that is neither an array nor a variable,
    // falls through both tests and gives null. For an array, element 0 names the variable.
    if (auto* array = dynamic_cast<const VGridDataArray*>(inData))
        return array->GetVariable(0);
    if (auto* variable = dynamic_cast<const VGridDataVariable*>(inData))
        return variable->GetVariable();
    return nullptr;
}

// Stores a name when it is not empty, with a range of 1 or 2.
void grid_TakeName(const VString& inName, uint8_t inRange, unsigned char (&outName)[256], uint8_t& outRange)
{
    // An empty name leaves both outputs untouched, so the caller's defaults (empty name, range 1)
    // stand and tell that nothing was named.
    if (inName.IsEmpty())
        return;
    (void)VStringToTokenString(inName, outName, sizeof outName);
    // Any range other than 2 is brought down to 1, so the test for an interprocess variable later
    // on has two values to deal with.
    outRange = inRange == 2 ? 2 : 1;
}

void grid_TakeVariable(const VGridVariable* inVariable, unsigned char (&outName)[256], uint8_t& outRange)
{
    // A null variable is accepted and leaves the outputs as they were, which lets callers pass on
    // the result of a lookup unchecked.
    if (inVariable != nullptr)
        grid_TakeName(inVariable->GetName(), inVariable->GetRange(), outName, outRange);
}

// A style or row control data: its variable, typed as an array or a
// variable.
void grid_TakeData(const VGridData* inData, uint8_t inArrayType, uint8_t inVariableType, unsigned char (&outName)[256],
                   uint8_t& outRange, uint8_t& outType)
{
    if (inData == nullptr)
        return;
    // The type is set even when the data names no variable. That does no harm to the declaration,
    // because an empty name is tested before the type is looked up.
    const bool array = inData->GetDataKind() == kGridData_Array;
    grid_TakeVariable(grid_VariableOf(inData), outName, outRange);
    outType = array ? inArrayType : inVariableType;
}

}   // namespace

// Answers for one item: 0 the list box, 1 a column's data, 2 its header, 3 its footer, 4 to 6 the
// row styles, 7 the header icon, 8 the row control, 9 the row heights. The outputs get their
// defaults first, so a part that isn't there, or an unknown item, reads as an empty name of
// unknown type without a method.
void VLayoutGrid::Get8ZCGridItemInfo(char inItem, int32_t inColumn, unsigned char (&outName)[256], uint8_t& outRange,
                                     uint8_t& outType, int32_t& outMethod) const
{
    outName[0] = 0;
    outRange = 1;
    outType = kTypeUnknown;
    outMethod = 0;
    // Items that belong to the whole list box are asked with column 0 and don't use this pointer;
    // the column items each test it for null.
    VGridColumn* column = fView != nullptr && fView->IsValidColumn(inColumn) ? fView->GetColumn(inColumn) : nullptr;
    switch (inItem) {
        case 0:
            grid_TakeName(GetBareVariableName(), GetVariableKind(), outName, outRange);
            outType = fDataKind == kGrid_Array ? kTypeArrayListBox : kTypeOtherListBox;
            outMethod = fNumProc;
            break;
        case 1: {
            if (column == nullptr)
                break;
            const VGridData* data = column->GetDataSource();
            if (data != nullptr &&
                (data->GetDataKind() == kGridData_Array || data->GetDataKind() == kGridData_Variable)) {
                const bool array = data->GetDataKind() == kGridData_Array;
                grid_TakeVariable(grid_VariableOf(data), outName, outRange);
                const uint8_t design = data->GetDesignKind();
                if (design < std::size(kDesignKindTypes))
                    outType = array ? kDesignKindTypes[design].fArray : kDesignKindTypes[design].fVariable;
            }
            // The method is read outside the test on the data kind, so a column fed by an
            // expression still reports its method although it has no variable to name.
            if (const VGridSubObject* sub = _GetSubObject(inColumn, 1))
                outMethod = sub->fNumProc;
            break;
        }
        case 2:
            if (column != nullptr && column->GetHeader() != nullptr) {
                grid_TakeVariable(column->GetHeader()->GetVariable(), outName, outRange);
                outType = kTypeHeader;
            }
            break;
        case 3:
            if (column != nullptr && column->GetFooter() != nullptr) {
                grid_TakeVariable(column->GetFooter()->GetVariable(), outName, outRange);
                outType = uint8_t(column->GetFooter()->GetVarKind());
            }
            break;
        case 4:
        case 5:
        case 6:
            // Items 4, 5 and 6 are the data styles 0, 1 and 2 of the view.
            if (fView != nullptr)
                grid_TakeData(fView->GetDataStyle(inItem - 4), kTypeArrayStyle, kTypeVariableStyle, outName, outRange,
                              outType);
            break;
        case 7: {
            const VGridHeader* header = column != nullptr ? column->GetHeader() : nullptr;
            // The icon's name is a variable's name just for this source; for another source the
            // item stays empty and nothing is declared.
            if (header != nullptr && header->GetIconSource() == kIconFromVariable) {
                VString name;
                const uint8_t range = VGridVariable::ParseName(header->GetIconNameId(), name);
                grid_TakeName(name, range, outName, outRange);
                outType = kTypeIcon;
            }
            break;
        }
        case 8:
            if (fView != nullptr)
                grid_TakeData(fView->GetExtraProperties(), kTypeRowControl, kTypeRowControl, outName, outRange,
                              outType);
            break;
        case 9:
            // The row heights are kept as a bag element, while the name is read from a data
            // object. A clone is put in a temporary bag, the data is built from it, and the name
            // is copied to the caller's buffer before the data is released.
            if (fRowsHeightsArray) {
                ovak::VValueBag holder;
                ovak::VRefPtr<ovak::VValueBag> element = ovak::AdoptRef(fRowsHeightsArray->Clone());
                if (element != nullptr && holder.AddElement(G::rows_heights_array, element.Get())) {
                    VGridData* heights = VGridData::CreateDataFromBagElement(G::rows_heights_array, holder);
                    grid_TakeData(heights, kTypeRowHeights, kTypeRowHeights, outName, outRange, outType);
                    if (heights != nullptr)
                        heights->Release();
                }
            }
            break;
        default:
            break;
    }
}

// Returns false when the visitor refuses, which stops the whole walk. An item with neither a name
// nor a method has nothing to declare and counts as success.
bool VLayoutGrid::_SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor, char inItem, int32_t inColumn,
                                    bool inMain) const
{
    unsigned char name[256];
    uint8_t range = 1, type = kTypeUnknown;
    int32_t method = 0;
    Get8ZCGridItemInfo(inItem, inColumn, name, range, type, method);
    if (name[0] == 0) {
        if (method == 0)
            return true;
        // A method of a part without a variable.
        return inVisitor->AddFormObjectInfo(ovak::kFormObject_Field, name, 0, 0, 0, method, GetName(),
                                            ovak::kFormObjectExtra_Plain);
    }
    int32_t declared = 0;
    uint32_t flags = 0;
    // An array list box has type 22: as a main item it is declared with type 7 and flags 4. A
    // column array of the same code gets type 0, with flags 4 still set.
    for (const DeclaredType& entry : kDeclaredTypes)
        if (entry.fCode == type) {
            declared = inMain ? entry.fMain : entry.fOther;
            flags = entry.fFlags;
            break;
        }
    const ovak::Z8C_FormObjectKind kind =
        range == 2 ? ovak::kFormObject_InterprocessVariable : ovak::kFormObject_ProcessVariable;
    return inVisitor->AddFormObjectInfo(kind, name, 0, 0, declared, method, GetName(), flags);
}

// The list box is declared first, then each column's header, footer, icon and data in that order,
// then the row-level parts. The first refusal ends the walk with false.
bool VLayoutGrid::SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    if (!_SendCompilerInfo(inVisitor, 0, 0, true))
        return false;
    const int32_t columns = GetGridColumnCount();
    // Columns are numbered from 1, and a list box without columns skips the loop.
    for (int32_t column = 1; column <= columns; ++column)
        for (int item : {2, 3, 7, 1})
            if (!_SendCompilerInfo(inVisitor, char(item), column, false))
                return false;
    // These belong to the list box and not to a column, so they go with column 0 and as main
    // items, which gives their arrays a declared type.
    for (int item : {4, 5, 6, 8, 9})
        if (!_SendCompilerInfo(inVisitor, char(item), 0, true))
            return false;
    return true;
}
