// SQL results into an array list box of the running form: the list box that
// shows the INTO variable gets one language column per result column (in a
// hierarchical list box column 1's arrays come first; columns it lacks are
// added with arrays of their own), headers titled with the column names,
// and the rows; an array takes the kind of the values it receives, and the
// style and row control arrays follow the row count.
#include <algorithm>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/VSQLListBoxLoader.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/core/VBlob.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValue.h"
#include "platform/core/VValues.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak {

namespace {

// The array kind that holds a value of that kind.
uint8_t ArrayKindFor(ValueKind inKind)
{
    switch (inKind) {
        case VK_BOOLEAN:
            return CV_BoolArray;
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
            return CV_LongArray;
        case VK_LONG8:
            return CV_Long8Array;
        case VK_REAL:
        case VK_FLOAT:
            return CV_RealArray;
        case VK_TIME:
            return CV_DateArray;
        case VK_DURATION:
            return CV_TimeArray;
        case VK_BLOB:
            return CV_BlobArray;
        case VK_IMAGE:
            return CV_PictArray;
        default:
            return CV_StrUnicodeArray;
    }
}

// Whether an array of that kind holds a value of the array kind wanted:
// the same kind, or a wider number.
bool Holds(uint8_t inArrayKind, uint8_t inWanted)
{
    if (inArrayKind == inWanted)
        return true;
    if (inArrayKind == CV_RealArray)
        return inWanted == CV_LongArray || inWanted == CV_Long8Array;
    if (inArrayKind == CV_Long8Array)
        return inWanted == CV_LongArray;
    return false;
}

class VFormListBoxSQLLoader : public ISQLListBoxLoader {
public:
    VFormListBoxSQLLoader(VFormListBox* inGrid, VFormObjectRef* inReference) : fGrid(inGrid), fReference(inReference) {}

    void SetColumnsAndRowsCount(int32_t inColumns, int32_t inRows, const std::vector<VString>& inTitles) override
    {
        fGrid->SetColumnsAndRowsCount(inColumns, inRows, inTitles, fReference.Get());
    }

    void SetRowValue(int32_t inColumn, int32_t inRow, const VValueSingle* inValue) override
    {
        fGrid->SetRowValue(inColumn, inRow, inValue);
    }

    void Finish() override
    {
        (void)fGrid->DoSynchronize(true);
        fGrid->RequestInval(false);
    }

private:
    VFormListBox* fGrid;
    VRefPtr<VFormObjectRef> fReference;
};

// The first array list box of the calling code's form that shows the
// variable of inSource.
std::unique_ptr<ISQLListBoxLoader> FindListBoxForSQL(runtime8zLink* inLink, VDataSource* inSource)
{
    VFormContext* form = GetCommandFormContext(inLink);
    if (form == nullptr)
        return nullptr;
    VRefPtr<V8ZPointer> pointer = AdoptRef(inSource->RetainSourcePointer());
    if (!pointer)
        return nullptr;
    VRefPtr<VFormObjectRef> reference = AdoptRef(new VFormObjectRef(pointer.Get()));
    VFormObjectIterator objects(form);
    while (VFormObject* object = objects.Next()) {
        auto* grid = dynamic_cast<VFormListBox*>(object);
        if (grid != nullptr && grid->MatchForReference(*reference))
            return std::make_unique<VFormListBoxSQLLoader>(grid, reference.Get());
    }
    return nullptr;
}

}   // namespace

void forms_InstallSQLListBoxLoader() { SetSQLListBoxFinder(&FindListBoxForSQL); }

}   // namespace ovak

using namespace ovak;

namespace {

// How many arrays column 1 gives the language columns: all of them in a
// hierarchical list box, else one.
int32_t FirstColumnArrays(const VFormListBox& inGrid)
{
    const VGridDataArray* first = inGrid.IsHierarchical() ? inGrid.GetColumnArray(1) : nullptr;
    return first != nullptr ? std::max(1, first->GetVariableCount()) : 1;
}

}   // namespace

int32_t VFormListBox::GetLanguageColumnCount() const
{
    const int32_t columns = GetColumnCount();
    return columns > 0 ? columns + FirstColumnArrays(*this) - 1 : 0;
}

VDataSource* VFormListBox::_GetDataSource(int32_t inLanguageColumn) const
{
    if (inLanguageColumn < 1)
        return nullptr;
    const int32_t k = FirstColumnArrays(*this);
    if (inLanguageColumn <= k && k > 1)
        return GetColumnArray(1)->GetDataSource(inLanguageColumn - 1);
    const VGridDataArray* data = GetColumnArray(inLanguageColumn - k + 1);
    return data != nullptr ? data->GetDataSource(0) : nullptr;
}

void VFormListBox::SetColumnsAndRowsCount(int32_t inColumns, int32_t inRows, const std::vector<VString>& inTitles,
                                          const VFormObjectRef* inReference)
{
    if (!fView || inReference == nullptr || !MatchForReference(*inReference))
        return;
    inRows = std::max(0, inRows);
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        GetColumn(c)->SetHidden(false);
    // New columns are named after their grid place, made unique among the
    // form's objects: sql_column2, sql_header2, sql_footer2...
    std::vector<VString> taken;
    auto name = [&](const char* inStem, int32_t inPosition) {
        VString wanted(inStem), made;
        wanted.AppendLong(inPosition);
        (void)_GenUniqueName(wanted, made, taken);
        taken.push_back(made);
        return made;
    };
    while (GetLanguageColumnCount() < inColumns) {
        const int32_t before = GetColumnCount();
        VRefPtr<VGridDataArray> data = AdoptRef(VGridData::CreateGridDataArray(VString(), 1));
        const VString column = name("sql_column", before + 1), header = name("sql_header", before + 1),
                      footer = name("sql_footer", before + 1);
        // The header takes a temporary longint variable, the footer a
        // temporary real one.
        auto temporary = [&](uint8_t inKind) -> VRefPtr<VGridVariable> {
            VRefPtr<VDataSource> source = AdoptRef(CreateDynamicDataSourceVariable(inKind, false));
            return source ? AdoptRef(new VGridVariable(source.Get())) : VRefPtr<VGridVariable>();
        };
        VRefPtr<VGridVariable> headerVariable = temporary(CV_Long), footerVariable = temporary(CV_Real);
        InsertColumn(before + 1, column, header, footer, data.Get(), headerVariable.Get(), footerVariable.Get(),
                     inReference);
        if (GetColumnCount() == before)
            break;   // the list box takes no more columns
    }
    // Fewer result columns: those beyond are hidden; below the count of
    // column 1's arrays, column 1 keeps its first ones (at least one) and
    // every other column is hidden.
    int32_t k = FirstColumnArrays(*this);
    if (inColumns < GetLanguageColumnCount()) {
        if (inColumns < k) {
            VGridDataArray* first = GetColumnArray(1);
            std::vector<VRefPtr<VGridVariable>> kept;
            for (int32_t i = 0; i < std::max(1, inColumns); ++i)
                kept.emplace_back(first->GetVariable(i));
            first->Clear();
            for (const VRefPtr<VGridVariable>& variable : kept)
                first->AddVariable(variable.Get());
            _MakeHierarchyDirty();
            k = FirstColumnArrays(*this);
            for (int32_t c = 2; c <= GetColumnCount(); ++c)
                GetColumn(c)->SetHidden(true);
        } else {
            for (int32_t c = inColumns - k + 2; c <= GetColumnCount(); ++c)
                GetColumn(c)->SetHidden(true);
        }
    }
    // Existing style arrays are sized to the rows; their new elements mean
    // no style.
    auto resizeStyles = [&](VGridColumn* inColumn, int32_t inKinds) {
        for (int32_t kind = 0; kind < inKinds; ++kind) {
            VGridData* style = inColumn != nullptr ? inColumn->GetDataStyle(kind) : fView->GetDataStyle(kind);
            if (dynamic_cast<VGridDataArray*>(style) != nullptr)
                (void)_CreateOrResizeDataStyleArray(kind, inRows, inColumn);
        }
    };
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        // The controls are made again for the values' kind when drawn.
        if (VGridCellDisplayer* displayer = column->GetMainCellDisplayer())
            displayer->SetControlVisible(fView.get(), false, 0, false);
        if (VGridDataArray* data = GetColumnArray(c))
            (void)data->SetArraySize(inRows);   // a refused size leaves the array; its values then fail too
        resizeStyles(column, 3);
        // Grid column c shows language column c + k - 1 (column 1 shows
        // its last array).
        const size_t shown = size_t(c + k - 1);
        if (shown <= inTitles.size() && column->GetHeader() != nullptr)
            column->GetHeader()->SetTitle(inTitles[shown - 1]);
    }
    if (auto* control = dynamic_cast<VGridDataArray*>(fView->GetExtraProperties()))
        (void)control->SetArraySize(inRows);
    resizeStyles(nullptr, 4);
}

void VFormListBox::SetRowValue(int32_t inLanguageColumn, int32_t inRow, const VValueSingle* inValue)
{
    VDataSource* source = _GetDataSource(inLanguageColumn);
    if (source == nullptr || inRow < 1)
        return;
    // A BLOB is shown as the picture its bytes hold.
    VPicture picture;
    if (inValue != nullptr && inValue->GetValueKind() == VK_BLOB) {
        const auto& blob = static_cast<const VBlob&>(*inValue);
        std::vector<uint8_t> bytes(size_t(blob.GetSize()));
        if (!bytes.empty() && blob.GetData(bytes.data(), VSize(bytes.size())) != VE_OK)
            return;
        if (picture.FromPtr(bytes.data(), VSize(bytes.size()), VString()) != VE_OK)
            return;
        inValue = &picture;
    }
    int16_t length = 0;
    {
        VDataSource_array array(source);
        const int32_t rows = array.GetCount();
        if (inRow > rows)
            return;
        if (inValue != nullptr) {
            // An array that holds the value keeps its kind (and its rows);
            // another is replaced by an empty array of the value's kind, and
            // when it cannot be the element is left as it is.
            const uint8_t wanted = ArrayKindFor(inValue->GetValueKind());
            if (!Holds(source->GetValueKind(length), wanted) &&
                (array.Redefine(wanted, 0) != kDS_OK || array.ResizeForKind(rows, wanted, 0, false) != kDS_OK ||
                 array.Flush() != kDS_OK))
                return;
        }
    }
    VDataSource_array array(source);
    const uint8_t kind = source->GetValueKind(length);
    if (inValue == nullptr)
        (void)array.ClearElement(inRow);
    else if (kind == CV_RealArray && inValue->GetValueKind() != VK_REAL)
        (void)array.SetVValue(inRow, VReal(inValue->GetReal()), kDSOpt_Convert);
    else if (kind == CV_Long8Array && inValue->GetValueKind() != VK_LONG8)
        (void)array.SetVValue(inRow, VLong8(inValue->GetLong8()), kDSOpt_Convert);
    else
        (void)array.SetVValue(inRow, *inValue, kDSOpt_Convert);
    (void)array.Flush();
}
