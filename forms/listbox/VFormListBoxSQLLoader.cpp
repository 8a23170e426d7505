// SQL results into an array list box of the running form: the list box that
// shows the INTO variable gets one column per result column (columns it
// lacks are added with arrays of their own), headers titled with the column
// names, and the rows; an array takes the kind of the values it receives.
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/VSQLListBoxLoader.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridHeader.h"
#include "platform/core/VValue.h"
#include "platform/core/VValues.h"
#include "toolbox/VRefPtr.h"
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
        fRows = inRows;
        for (int32_t c = 1; c <= fGrid->GetColumnCount(); ++c)
            fGrid->GetColumn(c)->SetHidden(false);
        // New columns are named after their place, made unique among the
        // form's objects: sql_column2, sql_header2, sql_footer2...
        std::vector<VString> taken;
        auto name = [&](const char* inStem, int32_t inPosition) {
            VString wanted(inStem), made;
            wanted.AppendLong(inPosition);
            (void)fGrid->_GenUniqueName(wanted, made, taken);
            taken.push_back(made);
            return made;
        };
        while (fGrid->GetColumnCount() < inColumns) {
            const int32_t before = fGrid->GetColumnCount();
            VRefPtr<VGridDataArray> data = AdoptRef(VGridData::CreateGridDataArray(VString(), 1));
            const VString column = name("sql_column", before + 1), header = name("sql_header", before + 1),
                          footer = name("sql_footer", before + 1);
            // The header takes a temporary longint variable, the footer a
            // temporary real one.
            auto temporary = [&](uint8_t inKind) -> VRefPtr<VGridVariable> {
                VRefPtr<VDataSource> source = AdoptRef(fGrid->CreateDynamicDataSourceVariable(inKind, false));
                return source ? AdoptRef(new VGridVariable(source.Get())) : VRefPtr<VGridVariable>();
            };
            VRefPtr<VGridVariable> headerVariable = temporary(CV_Long), footerVariable = temporary(CV_Real);
            fGrid->InsertColumn(before + 1, column, header, footer, data.Get(), headerVariable.Get(),
                                footerVariable.Get(), fReference.Get());
            if (fGrid->GetColumnCount() == before)
                break;   // the list box takes no more columns
        }
        // Columns beyond the result's are hidden.
        for (int32_t c = inColumns + 1; c <= fGrid->GetColumnCount(); ++c)
            fGrid->GetColumn(c)->SetHidden(true);
        const int32_t count = std::min(inColumns, fGrid->GetColumnCount());
        for (int32_t c = 1; c <= count; ++c) {
            VGridColumn* column = fGrid->GetColumn(c);
            if (size_t(c) <= inTitles.size() && column->GetHeader() != nullptr)
                column->GetHeader()->SetTitle(inTitles[size_t(c) - 1]);
            if (VGridDataArray* data = fGrid->GetColumnArray(c))
                (void)data->SetArraySize(inRows);
        }
    }

    void SetRowValue(int32_t inColumn, int32_t inRow, const VValueSingle* inValue) override
    {
        VGridDataArray* data = inColumn <= fGrid->GetColumnCount() ? fGrid->GetColumnArray(inColumn) : nullptr;
        VDataSource* source = data != nullptr ? data->GetDataSource(0) : nullptr;
        if (source == nullptr)
            return;
        if (inValue != nullptr) {
            int16_t length = 0;
            const uint8_t wanted = ArrayKindFor(inValue->GetValueKind());
            // An array that holds the value keeps its kind (and its rows);
            // another is replaced by an array of the value's kind.
            if (!Holds(source->GetValueKind(length), wanted))
                (void)data->SetArraySizeForKind(fRows, wanted);
        }
        VDataSource_array array(source);
        int16_t length = 0;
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

    void Finish() override
    {
        (void)fGrid->DoSynchronize(true);
        fGrid->RequestInval(false);
    }

private:
    VFormListBox* fGrid;
    VRefPtr<VFormObjectRef> fReference;
    int32_t fRows = 0;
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
