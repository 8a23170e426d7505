// The list box commands of running forms: columns (insert, duplicate,
// move, remove, count, their objects), rows (count, insert, delete,
// select, sort), the last moved row or column, heights, grid lines, static
// and locked columns, footer calculations, row styles and colours, and the
// cells (the current cell, the cell under a point, a cell's rectangle).
//
// Every command names its list box first, as the other object commands do
// ('*' and a name pattern, or a variable or field). Three ways of finding
// it: setters act on every list box that matches (the list box itself, or
// one of its columns, headers or footers); most getters read the first
// list box that matches; the cell commands and the object list take the
// first object of any kind that matches and act only when it is a list
// box, so a button found earlier by the same name makes them do nothing.
#include "forms/runtime/VFormColorParams.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/commands/VFormLanguageCommands.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/model/V8ZColor.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/objects/detail/VFormObject.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridDynamicColor.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormContext.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;
using namespace formcmd;

namespace {

constexpr int32_t kErr_NameInUse = -10534;
constexpr int16_t kErr_MissingParameter = 7;
constexpr int16_t kErr_NoCalculationForType = 10;
constexpr int16_t kErr_CalculationDoesNotSuit = 18;
// A row without a style or colour of its own.
constexpr int32_t kNoRowValue = -255;

bool Given(runtime8zLink* inLink, int inNumber)
{
    return inNumber >= 1 && inNumber <= inLink->fParameterCount && GetParamKind(inLink, inNumber) != 5;
}

int32_t LongOr(runtime8zLink* inLink, int inNumber, int32_t inDefault)
{
    return Given(inLink, inNumber) ? GetLongParam(inLink, inNumber) : inDefault;
}

// ---------------------------------------------------------------------------
// The three ways of finding list boxes

// Calls inAction for every list box the target designates.
void ForEachListBox(const Target& inTarget, const std::function<void(VFormListBox&)>& inAction)
{
    ForEach(inTarget, [&](VFormObject_runtime& inObject) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&inObject))
            inAction(*grid);
    });
}

// The first list box the target designates (objects of other kinds that
// match are passed over), or null.
VFormListBox* FindListBox(const Target& inTarget)
{
    if (inTarget.fForm == nullptr || !inTarget.fRef)
        return nullptr;
    VFormObjectIterator objects(inTarget.fForm);
    while (VFormObject* object = objects.Next()) {
        auto* grid = dynamic_cast<VFormListBox*>(object);
        if (grid != nullptr && grid->MatchForReference(*inTarget.fRef))
            return grid;
    }
    return nullptr;
}

// The first object of any kind the target designates, when it is a list
// box; else null.
VFormListBox* FirstObjectAsListBox(const Target& inTarget) { return dynamic_cast<VFormListBox*>(First(inTarget)); }

// The first column of the list box the reference designates (through the
// column, its header or its footer), 0 when it designates none.
int32_t DesignatedColumn(const VFormListBox& inGrid, const VFormObjectRef* inReference)
{
    const VGridFoundItem found = inGrid._FindFirstItem(inReference, false, true, true, true);
    return found.found ? found.column : 0;
}

bool DesignatesListBox(const VFormListBox& inGrid, const VFormObjectRef* inReference)
{
    return inGrid._MatchForReference(inReference, true, false, false, false);
}

bool IsHierarchical(const VFormListBox& inGrid)
{
    return inGrid.GetGridView() != nullptr && inGrid.GetGridView()->IsHierarchical();
}

// The first column of a hierarchical list box holds the hierarchy: a
// position of 1 or less leaves it alone.
bool PositionAllowed(const VFormListBox& inGrid, int32_t inPosition)
{
    return inPosition > 1 || !IsHierarchical(inGrid);
}

// ---------------------------------------------------------------------------
// Columns

// Whether a name designates an object of the form (a list box's columns,
// headers and footers included).
bool IsNameInUse(VFormContext* inForm, const VString& inName)
{
    if (inForm == nullptr || inName.IsEmpty())
        return false;
    const VFormObjectRef reference(inName);
    VFormObjectIterator objects(inForm);
    while (VFormObject* object = objects.Next()) {
        auto* runtime = dynamic_cast<VFormObject_runtime*>(object);
        if (runtime != nullptr && runtime->MatchForReference(reference))
            return true;
    }
    return false;
}

// Raises -10534 with the first name already in use (column, header, then
// a footer name when there is one); true when all are free.
bool AreUniqueNames(runtime8zLink* inLink, VFormContext* inForm, const VString& inColumn, const VString& inHeader,
                    const VString& inFooter)
{
    for (const VString* name : {&inColumn, &inHeader, &inFooter}) {
        if (!IsNameInUse(inForm, *name))
            continue;
        VValueBag parameters;
        (void)parameters.SetString(VValueBag::StKey("name"), *name);
        (void)ThrowError8Z(inLink->fBlock, kErr_NameInUse, parameters);
        return false;
    }
    return true;
}

// The data source of a variable parameter, kept only when it can be
// designated by a pointer: an expression gives none.
VRefPtr<VDataSource> VariableSource(runtime8zLink* inLink, int inNumber)
{
    if (!Given(inLink, inNumber))
        return {};
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    if (!source)
        return {};
    const VRefPtr<V8ZPointer> pointer = AdoptRef(source->RetainSourcePointer());
    if (!pointer)
        return {};
    return source;
}

VRefPtr<VGridVariable> GridVariable(const VRefPtr<VDataSource>& inSource)
{
    if (!inSource)
        return {};
    return AdoptRef(new VGridVariable(inSource.Get()));
}

// Column data an array list box can show: an array variable, or, without
// a variable, an anonymous array the list box makes. Null otherwise.
VRefPtr<VGridDataArray> CompatibleColumnData(const VRefPtr<VDataSource>& inSource)
{
    if (!inSource)
        return AdoptRef(VGridData::CreateGridDataArray());
    int16_t length = 0;
    if (!IsArrayKind(inSource->GetValueKind(length)))
        return {};
    return AdoptRef(VGridData::CreateGridDataArray(inSource.Get()));
}

// 829 Insert column(target; position; name; variable; header name; header
// variable {; footer name; footer variable}) and 1273 Duplicate column,
// which copies the designated column.
void InsertOrDuplicateColumn(runtime8zLink* inLink, bool inDuplicate)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    const int32_t position = GetLongParam(inLink, n);
    VString columnName, headerName, footerName;
    if (!GetStringParam(inLink, n + 1, columnName))
        return;
    if (!GetStringParam(inLink, n + 3, headerName))
        return;
    if (Given(inLink, n + 5) && !GetStringParam(inLink, n + 5, footerName))
        return;
    const VRefPtr<VDataSource> columnSource = VariableSource(inLink, n + 2);
    const VRefPtr<VDataSource> headerSource = VariableSource(inLink, n + 4);
    const VRefPtr<VDataSource> footerSource = VariableSource(inLink, n + 6);
    if (!AreUniqueNames(inLink, target.fForm, columnName, headerName, footerName))
        return;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (!PositionAllowed(ioGrid, position))
            return;
        VRefPtr<VGridDataArray> data = CompatibleColumnData(columnSource);
        if (!data)
            return;
        VRefPtr<VGridVariable> header = GridVariable(headerSource);
        VRefPtr<VGridVariable> footer = GridVariable(footerSource);
        if (inDuplicate)
            ioGrid.DuplicateColumn(position, columnName, headerName, footerName, data.Get(), header.Get(), footer.Get(),
                                   target.fRef.Get());
        else
            ioGrid.InsertColumn(position, columnName, headerName, footerName, data.Get(), header.Get(), footer.Get(),
                                target.fRef.Get());
    });
}

void do_InsertColumn(runtime8zLink* inLink) { InsertOrDuplicateColumn(inLink, false); }

void do_ListboxDuplicateColumn(runtime8zLink* inLink) { InsertOrDuplicateColumn(inLink, true); }

// 970 Insert column expression(target; position; name; expression; value
// type; header name; header variable {; footer name; footer variable}):
// into every matching list box over a source (the rows of an array list box
// are its arrays' elements, where no expression is computed). An expression
// that is not well formed inserts nothing.
void do_InsertColumnExpression(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    const int32_t position = GetLongParam(inLink, n);
    VString columnName, expression, headerName, footerName;
    if (!GetStringParam(inLink, n + 1, columnName) || !GetStringParam(inLink, n + 2, expression))
        return;
    const int32_t typeKind = GetLongParam(inLink, n + 3);
    if (!GetStringParam(inLink, n + 4, headerName))
        return;
    if (Given(inLink, n + 6) && !GetStringParam(inLink, n + 6, footerName))
        return;
    const VRefPtr<VDataSource> headerSource = VariableSource(inLink, n + 5);
    const VRefPtr<VDataSource> footerSource = VariableSource(inLink, n + 7);
    if (!AreUniqueNames(inLink, target.fForm, columnName, headerName, footerName))
        return;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        auto* records = dynamic_cast<VFormListBoxRecords*>(&ioGrid);
        if (records == nullptr || !PositionAllowed(ioGrid, position))
            return;
        const VRefPtr<VGridDataExpression> data =
            AdoptRef(records->CreateExpressionData(expression, uint8_t(std::clamp(typeKind, 0, 255))));
        if (!data)
            return;
        VRefPtr<VGridVariable> header = GridVariable(headerSource);
        VRefPtr<VGridVariable> footer = GridVariable(footerSource);
        // The rows are read again with the new column.
        records->TouchDataCache();
        records->InsertColumn(position, columnName, headerName, footerName, data.Get(), header.Get(), footer.Get(),
                              target.fRef.Get());
    });
}

// 1202 Get column expression(target): the expression of the designated
// column of the first list box over a source; empty otherwise.
void do_ListBoxGetColumnExpression(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VString text;
    if (auto* records = dynamic_cast<VFormListBoxRecords*>(FindListBox(target)))
        if (const int32_t column = DesignatedColumn(*records, target.fRef.Get()))
            text = records->GetColumnExpression(column);
    returnString(inLink, text);
}

// 1203 Set column expression(target; expression; value type): the
// designated column of every matching list box over a source, its rows
// read again at the next synchronisation.
void do_ListBoxSetColumnExpression(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VString expression;
    if (!GetStringParam(inLink, target.fNext, expression))
        return;
    const int32_t typeKind = GetLongParam(inLink, target.fNext + 1);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        auto* records = dynamic_cast<VFormListBoxRecords*>(&ioGrid);
        if (records == nullptr)
            return;
        if (const int32_t column = DesignatedColumn(*records, target.fRef.Get()))
            (void)records->SetColumnExpression(column, expression, uint8_t(std::clamp(typeKind, 0, 255)));
    });
}

// 1274 Move column(target; position).
void do_ListboxMoveColumn(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t position = GetLongParam(inLink, target.fNext);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (PositionAllowed(ioGrid, position))
            ioGrid.MoveColumn(position, target.fRef.Get());
    });
}

// 830 Delete column(target; position {; count}).
void do_RemoveColumns(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t position = GetLongParam(inLink, target.fNext);
    const int32_t count = LongOr(inLink, target.fNext + 1, 1);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (PositionAllowed(ioGrid, position))
            ioGrid.RemoveColumns(position, count, target.fRef.Get());
    });
}

// 831 Get number of columns(target).
void do_GetNumberOfColumns(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormListBox* grid = FindListBox(target);
    returnLong(inLink, grid != nullptr ? grid->GetColumnsCount(target.fRef.Get()) : 0);
}

// 1302 Get objects(target; names): for every column with a header and a
// footer, its name, its header's and its footer's.
void do_ListboxGetObjects(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int arrayParam = inLink->fParameterCount;
    std::vector<VString> names;
    if (VFormListBox* grid = FirstObjectAsListBox(target)) {
        for (int32_t c = 1; c <= grid->GetColumnCount(); ++c) {
            const VGridColumn* column = grid->GetColumn(c);
            if (column == nullptr || column->GetHeader() == nullptr || column->GetFooter() == nullptr)
                continue;
            names.push_back(column->GetName());
            names.push_back(column->GetHeader()->GetName());
            names.push_back(column->GetFooter()->GetName());
        }
    }
    (void)systemcmds::SetTextArrayParam(inLink, arrayParam, names);
}

// The pointer to the array a per-row array reads, or null.
V8ZPointer* RetainArrayPointer(const VGridData* inData)
{
    const auto* array = dynamic_cast<const VGridDataArray*>(inData);
    VGridVariable* variable = array != nullptr ? array->GetVariable(-1) : nullptr;
    return variable != nullptr && variable->GetDataSource() != nullptr
               ? variable->GetDataSource()->RetainSourcePointer()
               : nullptr;
}

// An output array of the command, emptied and given its kind first.
class OutputArray {
public:
    OutputArray(runtime8zLink* inLink, int inNumber, uint8_t inKind)
    {
        if (inNumber > inLink->fParameterCount)
            return;
        fSource = AdoptRef(CreateDataSource(inLink, inNumber, false));
        if (!fSource) {
            fFailed = true;
            return;
        }
        fArray = std::make_unique<VDataSource_array>(fSource.Get());
        EDataSourceError error = fArray->Redefine(inKind, 0);
        if (error == kDS_OK && fArray->GetCount() > 0)
            error = fArray->DeleteElements(1, fArray->GetCount());
        if (error != kDS_OK) {
            (void)ReportDataSourceError(inLink->fBlock, error, inKind);
            fFailed = true;
            fArray.reset();
        }
    }
    ~OutputArray()
    {
        if (fArray)
            (void)fArray->Flush();
    }
    OutputArray(const OutputArray&) = delete;
    OutputArray& operator=(const OutputArray&) = delete;
    bool Failed() const { return fFailed; }
    void Add(const VString& inText)
    {
        if (fArray)
            (void)fArray->AddString(inText);
    }
    void Add(V8ZPointer* inPointer)
    {
        if (fArray)
            (void)fArray->AddPointer(inPointer);
    }
    void Add(bool inValue)
    {
        if (fArray)
            (void)fArray->AddBool(inValue);
    }

private:
    VRefPtr<VDataSource> fSource;
    std::unique_ptr<VDataSource_array> fArray;
    bool fFailed = false;
};

V8ZPointer* RetainVariablePointer(const VGridVariable* inVariable)
{
    return inVariable != nullptr && inVariable->GetDataSource() != nullptr
               ? inVariable->GetDataSource()->RetainSourcePointer()
               : nullptr;
}

// 832 Get columns reference(target; names; header names; column
// variables; header variables; visibility; styles {; footer names {;
// footer variables}}): one element per column of the first list box when
// the target designates the list box itself. OK 0 when an array cannot
// take its kind.
void do_GetColumnsReference(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    OutputArray names(inLink, n, CV_StrUnicodeArray), headers(inLink, n + 1, CV_StrUnicodeArray);
    OutputArray variables(inLink, n + 2, CV_PointerArray), headerVariables(inLink, n + 3, CV_PointerArray);
    OutputArray visible(inLink, n + 4, CV_BoolArray), styles(inLink, n + 5, CV_PointerArray);
    OutputArray footers(inLink, n + 6, CV_StrUnicodeArray), footerVariables(inLink, n + 7, CV_PointerArray);
    for (const OutputArray* array :
         {&names, &headers, &variables, &headerVariables, &visible, &styles, &footers, &footerVariables})
        if (array->Failed()) {
            SetCallOK(inLink, false);
            return;
        }
    VFormListBox* grid = FindListBox(target);
    if (grid != nullptr && DesignatesListBox(*grid, target.fRef.Get())) {
        for (int32_t c = 1; c <= grid->GetColumnCount(); ++c) {
            const VGridColumn* column = grid->GetColumn(c);
            names.Add(column->GetName());
            headers.Add(column->GetHeader() != nullptr ? column->GetHeader()->GetName() : VString());
            VRefPtr<V8ZPointer> pointer;
            if (column->GetDataSource() != nullptr)
                column->GetDataSource()->GetPointer(pointer);
            variables.Add(pointer.Get());
            VRefPtr<V8ZPointer> header = AdoptRef(
                RetainVariablePointer(column->GetHeader() != nullptr ? column->GetHeader()->GetVariable() : nullptr));
            headerVariables.Add(header.Get());
            visible.Add(!column->IsHidden());
            VRefPtr<V8ZPointer> style = AdoptRef(RetainArrayPointer(column->GetDataStyle(kGridStyle_FontFace)));
            styles.Add(style.Get());
            footers.Add(column->GetFooter() != nullptr ? column->GetFooter()->GetName() : VString());
            VRefPtr<V8ZPointer> footer = AdoptRef(
                RetainVariablePointer(column->GetFooter() != nullptr ? column->GetFooter()->GetVariable() : nullptr));
            footerVariables.Add(footer.Get());
        }
    }
    SetCallOK(inLink, true);
}

// ---------------------------------------------------------------------------
// Static and locked columns, footers

// 1153 / 1151: the count of static (not movable) or locked (not scrolling)
// columns of every list box; OK 1 as soon as the command ran in a form.
void SetColumnCount(runtime8zLink* inLink, bool inLocked)
{
    const Target target = ReadTarget(inLink);
    const int32_t count = GetLongParam(inLink, target.fNext);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        VGridView* view = ioGrid.GetGridView();
        if (view == nullptr || !DesignatesListBox(ioGrid, target.fRef.Get()))
            return;
        if (inLocked)
            view->SetLockedColumnCount(count);
        else
            view->SetFixedColumnCount(count);
        ioGrid.RequestInval(false);
    });
    SetCallOK(inLink, true);
}

void do_ListBoxSetStaticColumnsCount(runtime8zLink* inLink) { SetColumnCount(inLink, false); }
void do_ListBoxSetLockedColumnsCount(runtime8zLink* inLink) { SetColumnCount(inLink, true); }

// 1154 / 1152: the count of the last list box that matches, 0 when none.
void GetColumnCount(runtime8zLink* inLink, bool inLocked)
{
    const Target target = ReadTarget(inLink);
    int32_t count = 0;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (const VGridView* view = ioGrid.GetGridView())
            count = inLocked ? view->GetLockedColumnCount() : view->GetFixedColumnCount();
    });
    returnLong(inLink, count);
}

void do_ListBoxGetStaticColumnsCount(runtime8zLink* inLink) { GetColumnCount(inLink, false); }
void do_ListBoxGetLockedColumnsCount(runtime8zLink* inLink) { GetColumnCount(inLink, true); }

// The language's footer codes (1 none, 2 minimum, 3 maximum, 4 sum, 5
// count, 6 average, 7 standard deviation, 8 variance, 9 sum of squares)
// and the footer's calculations, entry i for code i + 1.
constexpr uint8_t kFooterOfCode[] = {
    VGridFooter::kFooter_Custom,       VGridFooter::kFooter_Min,      VGridFooter::kFooter_Max,
    VGridFooter::kFooter_Sum,          VGridFooter::kFooter_Count,    VGridFooter::kFooter_Average,
    VGridFooter::kFooter_StdDeviation, VGridFooter::kFooter_Variance, VGridFooter::kFooter_SumSquares,
};

uint8_t FooterOfCode(int32_t inCode) { return inCode >= 2 && inCode <= 9 ? kFooterOfCode[inCode - 1] : 0; }

int32_t CodeOfFooter(uint8_t inFooter)
{
    for (int32_t code = 2; code <= 9; ++code)
        if (kFooterOfCode[code - 1] == inFooter)
            return code;
    return 1;
}

// 1140 Set footer calculation(target; code): designating the list box sets
// every column's footer, a column or footer that column's. A calculation a
// column refuses raises 10 (none allowed) or 18 (not this one).
void do_ListBoxSetFooterType(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const uint8_t footerType = FooterOfCode(GetLongParam(inLink, target.fNext));
    int32_t status = 0;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        int32_t last = 0;
        const bool whole = DesignatesListBox(ioGrid, target.fRef.Get());
        const int32_t designated = whole ? 0 : DesignatedColumn(ioGrid, target.fRef.Get());
        for (int32_t c = 1; c <= ioGrid.GetColumnCount(); ++c) {
            if (!whole && c != designated)
                continue;
            VGridFooter* footer = ioGrid.GetColumn(c)->GetFooter();
            if (footer == nullptr)
                continue;
            const int32_t result = footer->SetContentType(footerType, true);
            if (result == 0)
                footer->DoCreateVariable(&ioGrid);   // a dynamic one of the calculation's kind
            if (!whole && result != 0)
                last = result;
        }
        status = last;
        (void)ioGrid.DoSynchronize(true);
    });
    if (status == 1)
        SyntaxError(inLink->fBlock, kErr_NoCalculationForType);
    else if (status == 2)
        SyntaxError(inLink->fBlock, kErr_CalculationDoesNotSuit);
}

// 1150 Get footer calculation(target): the code of the designated column's
// footer in the last list box that matches, 1 when none.
void do_ListBoxGetFooterType(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    int32_t code = 1;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        const int32_t column = DesignatedColumn(ioGrid, target.fRef.Get());
        const VGridColumn* found = column != 0 ? ioGrid.GetColumn(column) : nullptr;
        code =
            found != nullptr && found->GetFooter() != nullptr ? CodeOfFooter(found->GetFooter()->GetContentType()) : 1;
    });
    returnLong(inLink, code);
}

// ---------------------------------------------------------------------------
// Rows

// 915 Count rows(target).
void do_LbNbLines(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormListBox* grid = FindListBox(target);
    returnLong(inLink, grid != nullptr ? grid->GetRowsCount(target.fRef.Get()) : 0);
}

// 913 Insert rows / 914 Delete rows(target; position {; count}): OK is the
// logical AND of every list box's answer, 1 when none matched.
void ChangeRows(runtime8zLink* inLink, bool inInsert)
{
    const Target target = ReadTarget(inLink);
    const int32_t position = GetLongParam(inLink, target.fNext);
    const int32_t count = LongOr(inLink, target.fNext + 1, 1);
    bool ok = true;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        const bool done = inInsert ? ioGrid.InsertRows(position, count, target.fRef.Get())
                                   : ioGrid.RemoveRows(position, count, target.fRef.Get());
        ok = ok && done;
    });
    SetCallOK(inLink, ok);
}

void do_LbInsertLines(runtime8zLink* inLink) { ChangeRows(inLink, true); }
void do_LbDeleteLines(runtime8zLink* inLink) { ChangeRows(inLink, false); }

// 912 Select row(target; row {; action}): 0 replaces, 1 adds, 2 removes;
// row 0 applies the action to every row.
void do_LbSelectLines(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const int32_t action = LongOr(inLink, target.fNext + 1, 0);
    const auto how = action == 1 ? kCellSel_Add : action == 2 ? kCellSel_Remove : kCellSel_Replace;
    ForEachListBox(target, [&](VFormListBox& ioGrid) { ioGrid.SelectRow(row, how, target.fRef.Get()); });
}

// 916 Sort columns(target; column {; > or <} {; column {; > or <}...}):
// order 1 ascending (">"), 2 descending ("<"), 0 without an operator.
void do_LbSortMulti(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    std::vector<int32_t> columns, orders;
    for (int n = target.fNext; n <= inLink->fParameterCount; ++n) {
        columns.push_back(GetLongParam(inLink, n));
        const int order = OrderOperand(inLink, n + 1);
        if (order >= 0) {
            orders.push_back(order == 1 ? 1 : 2);
            ++n;
        } else {
            orders.push_back(0);
        }
    }
    if (columns.empty())
        return;
    ForEachListBox(target, [&](VFormListBox& ioGrid) { ioGrid.SortColumns(columns, orders, target.fRef.Get()); });
}

// 837 (rows) / 844 (columns) Last moved position(target; from; to).
void do_LbLastMovedItemPos(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    int32_t from = 0, to = 0;
    if (VFormListBox* grid = FindListBox(target))
        grid->GetLastMovedItemPos(inLink->GetCommandNumber() == kCmd_ListBoxLastMovedColumn ? 1 : 2, from, to,
                                  target.fRef.Get());
    SetLongParam(inLink, target.fNext, from);
    SetLongParam(inLink, target.fNext + 1, to);
}

// ---------------------------------------------------------------------------
// Heights and grid lines

// The unit parameter: pixels when absent or 0, lines otherwise.
EGridHeightUnit UnitParam(runtime8zLink* inLink, int inNumber)
{
    return LongOr(inLink, inNumber, 0) == 0 ? kGridHeight_Pixels : kGridHeight_Lines;
}

enum class Strip { Rows, Headers, Footers };

VGridDynamicHeight& HeightOf(VGridView& inView, Strip inStrip)
{
    return inStrip == Strip::Rows      ? inView.GetRowsDynamicHeightObject()
           : inStrip == Strip::Headers ? inView.GetHeadersDynamicHeightObject()
                                       : inView.GetFootersDynamicHeightObject();
}

// 835 / 1143 / 1145 (target; height {; unit}).
void SetHeight(runtime8zLink* inLink, Strip inStrip)
{
    const Target target = ReadTarget(inLink);
    const int32_t height = GetLongParam(inLink, target.fNext);
    const EGridHeightUnit unit = UnitParam(inLink, target.fNext + 1);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        VGridView* view = ioGrid.GetGridView();
        if (view == nullptr)
            return;
        if (inStrip == Strip::Rows) {
            view->SetRowsDynamicHeight(height, unit);
            (void)ioGrid.NotifyRowsHeightChanged();
        } else if (inStrip == Strip::Headers)
            view->SetHeadersDynamicHeight(height, unit);
        else
            view->SetFootersDynamicHeight(height, unit);
        ioGrid.TouchDataCache();
        ioGrid.RequestInval(false);
    });
}

// 836 / 1144 / 1146 (target {; unit}).
void GetHeight(runtime8zLink* inLink, Strip inStrip)
{
    const Target target = ReadTarget(inLink);
    const EGridHeightUnit unit = UnitParam(inLink, target.fNext);
    int32_t height = 0;
    if (VFormListBox* grid = FindListBox(target))
        if (VGridView* view = grid->GetGridView())
            height = HeightOf(*view, inStrip).GetValue(unit);
    returnLong(inLink, height);
}

void do_SetRowHeight(runtime8zLink* inLink) { SetHeight(inLink, Strip::Rows); }
void do_GetRowHeight(runtime8zLink* inLink) { GetHeight(inLink, Strip::Rows); }
void do_LBSetHeadersHeight(runtime8zLink* inLink) { SetHeight(inLink, Strip::Headers); }
void do_LBGetHeadersHeight(runtime8zLink* inLink) { GetHeight(inLink, Strip::Headers); }
void do_LBSetFootersHeight(runtime8zLink* inLink) { SetHeight(inLink, Strip::Footers); }
void do_LBGetFootersHeight(runtime8zLink* inLink) { GetHeight(inLink, Strip::Footers); }

// 841 Show grid lines(target; horizontal; vertical).
void do_ShowGrid(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const bool horizontal = GetBoolParam(inLink, target.fNext);
    const bool vertical = GetBoolParam(inLink, target.fNext + 1);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        VGridView* view = ioGrid.GetGridView();
        if (view == nullptr || !DesignatesListBox(ioGrid, target.fRef.Get()))
            return;
        view->SetHGridVisible(horizontal);
        view->SetVGridVisible(vertical);
        ioGrid.RequestInval(false);
    });
}

// 1199 Get grid lines(target; horizontal; vertical).
void do_ListBoxGetGrid(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    bool horizontal = false, vertical = false;
    if (VFormListBox* grid = FindListBox(target))
        if (const VGridView* view = grid->GetGridView()) {
            horizontal = view->IsHGridVisible();
            vertical = view->IsVGridVisible();
        }
    SetBoolParam(inLink, target.fNext, horizontal);
    SetBoolParam(inLink, target.fNext + 1, vertical);
}

// ---------------------------------------------------------------------------
// Per-row arrays, row styles and colours

// The array types of 1279 and 1278: 0 font colours, 1 background colours,
// 3 row properties, 4 row heights; 2 and any other number font styles.
enum : int32_t { kRowArray_FontColor = 0, kRowArray_BackColor = 1, kRowArray_Properties = 3, kRowArray_Heights = 4 };

int32_t StyleSlotOfArrayType(int32_t inType)
{
    return inType == kRowArray_FontColor   ? kGridStyle_FontColor
           : inType == kRowArray_BackColor ? kGridStyle_BackColor
                                           : kGridStyle_FontFace;
}

// The per-row array of a style slot where the reference points: the list
// box's own, or the designated column's.
VGridData* StyleData(const VFormListBox& inGrid, const VFormObjectRef* inReference, int32_t inSlot)
{
    if (DesignatesListBox(inGrid, inReference))
        return inGrid.GetGridView() != nullptr ? inGrid.GetGridView()->GetDataStyle(inSlot) : nullptr;
    const int32_t column = DesignatedColumn(inGrid, inReference);
    return column != 0 ? inGrid.GetColumn(column)->GetDataStyle(inSlot) : nullptr;
}

void SetStyleData(VFormListBox& ioGrid, const VFormObjectRef* inReference, int32_t inSlot, VGridData* inData)
{
    if (DesignatesListBox(ioGrid, inReference)) {
        if (ioGrid.GetGridView() != nullptr)
            ioGrid.GetGridView()->SetDataStyle(inSlot, inData);
    } else if (const int32_t column = DesignatedColumn(ioGrid, inReference)) {
        ioGrid.GetColumn(column)->SetDataStyle(inSlot, inData);
    }
}

// 1279 Set array(target; type; pointer to an array).
void do_ListboxSetArray(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t type = GetLongParam(inLink, target.fNext);
    // The array comes as a pointer; nil detaches.
    const VRefPtr<VDataSource> source = Given(inLink, target.fNext + 1)
                                            ? AdoptRef(CreateDataSourceFromPointerParam(inLink, target.fNext + 1))
                                            : VRefPtr<VDataSource>();
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (type == kRowArray_Heights) {
            if (ioGrid.GetGridModel() != nullptr && DesignatesListBox(ioGrid, target.fRef.Get()))
                ioGrid.GetGridModel()->SetRowsHeightsArray(source.Get());
        } else {
            VRefPtr<VGridDataArray> data = source ? AdoptRef(VGridData::CreateGridDataArray(source.Get())) : nullptr;
            if (type == kRowArray_Properties) {
                // The row control array is replaced, never taken away by nil.
                if (data && ioGrid.GetGridView() != nullptr && DesignatesListBox(ioGrid, target.fRef.Get()))
                    ioGrid.GetGridView()->SetExtraProperties(data.Get());
            } else {
                SetStyleData(ioGrid, target.fRef.Get(), StyleSlotOfArrayType(type), data.Get());
            }
        }
        (void)ioGrid.DoSynchronize(true);
    });
}

// 1278 Get array(target; type): a pointer to that per-row array, nil when
// there is none.
void do_ListboxGetArray(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t type = GetLongParam(inLink, target.fNext);
    VRefPtr<V8ZPointer> pointer;
    if (VFormListBox* grid = FindListBox(target)) {
        const bool self = DesignatesListBox(*grid, target.fRef.Get());
        if (type == kRowArray_Heights) {
            if (self && grid->GetGridModel() != nullptr && grid->GetGridModel()->GetRowsHeights() != nullptr)
                pointer = AdoptRef(RetainArrayPointer(grid->GetGridModel()->GetRowsHeights()->GetDataArray()));
        } else if (type == kRowArray_Properties) {
            if (self && grid->GetGridView() != nullptr)
                pointer = AdoptRef(RetainArrayPointer(grid->GetGridView()->GetExtraProperties()));
        } else {
            pointer = AdoptRef(RetainArrayPointer(StyleData(*grid, target.fRef.Get(), StyleSlotOfArrayType(type))));
        }
    }
    returnPointer(inLink, pointer.Get());
}

// A row's value in a per-row array, -255 when it has none.
int32_t RowValue(const VGridData* inData, int32_t inRow)
{
    const auto* array = dynamic_cast<const VGridDataArray*>(inData);
    int32_t value = kNoRowValue;
    if (array == nullptr || inRow < 1 || !array->GetRowLongValue(inRow, value))
        return kNoRowValue;
    return value;
}

// A row's style where the reference points; the list box makes the per-row
// array, sized to its rows, when there is none yet (never for -255).
void SetRowValue(VFormListBox& ioGrid, const VFormObjectRef* inReference, int32_t inSlot, int32_t inRow,
                 int32_t inValue)
{
    ioGrid.SetRowDataStyle(inSlot, inRow, inValue, inReference);
}

// 1268 Set row font style(target; row; style).
void do_ListboxSetRowFontStyle(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const int32_t style = GetLongParam(inLink, target.fNext + 1);
    ForEachListBox(
        target, [&](VFormListBox& ioGrid) { SetRowValue(ioGrid, target.fRef.Get(), kGridStyle_FontFace, row, style); });
}

// 1269 Get row font style(target; row): -255 for a row without one, 0
// without list box.
void do_ListboxGetRowFontStyle(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    VFormListBox* grid = FindListBox(target);
    returnLong(inLink, grid != nullptr ? RowValue(StyleData(*grid, target.fRef.Get(), kGridStyle_FontFace), row) : 0);
}

// 1270 Set row color(target; row; colour {; type}): type 0 the font colour
// (the transparent text refused), any other the background colour. A
// colour text that is empty or no colour raises toolbox error 3.
void do_ListboxSetRowColor(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const int32_t type = LongOr(inLink, target.fNext + 2, 0);
    VError error = VE_OK;
    int32_t color = 0;
    if (!Color8ZFromParam(inLink, target.fNext + 1, color, error, true))
        return;
    const bool isText = IsAlphaKind(GetParamKind(inLink, target.fNext + 1));
    if (error == VE_OK && (color == kColor_NoChange || (type == 0 && isText && color == kColor_Transparent)))
        error = MakeError(kCOMPONENT_TOOLBOX, 3);
    if (error != VE_OK) {
        (void)vThrowError(error);
        return;
    }
    const int32_t slot = type != 0 ? kGridStyle_BackColor : kGridStyle_FontColor;
    ForEachListBox(target, [&](VFormListBox& ioGrid) { SetRowValue(ioGrid, target.fRef.Get(), slot, row, color); });
}

// A row's colour as 1271 reads it: 1 the stored background, -1 the
// background the row shows (its own, else the list box's), other types the
// stored font colour; -255 for none.
int32_t RowColor(const VFormListBox& inGrid, const VFormObjectRef* inReference, int32_t inRow, int32_t inType)
{
    const int32_t slot = inType == 1 || inType == -1 ? kGridStyle_BackColor : kGridStyle_FontColor;
    int32_t color = RowValue(StyleData(inGrid, inReference, slot), inRow);
    if (inType == -1 && color == kNoRowValue && inGrid.GetGridView() != nullptr) {
        // Rows alternate from the first, which takes the odd colour.
        const VGridColor& back = inGrid.GetGridView()->GetBackgroundColor();
        color = (inRow % 2 == 1 ? back.Odd() : back.Even()).GetAutoOrRGBValue();
    }
    return color;
}

// 1271 Get row color(target; row {; type}): the colour of RowColor, 0
// without list box.
void do_ListboxGetRowColor(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const int32_t type = LongOr(inLink, target.fNext + 1, 0);
    const VFormListBox* grid = FindListBox(target);
    returnLong(inLink, grid != nullptr ? RowColor(*grid, target.fRef.Get(), row, type) : 0);
}

// 1658 Get row color as string(target; row {; type}): the colour of 1271
// as CSS text. A transparent background gives "transparent"; an automatic
// kind is resolved to the colour it draws with, and a row without a colour
// (or without list box) gives opaque black.
void do_ListboxGetRowColorAsString(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const int32_t type = LongOr(inLink, target.fNext + 1, 0);
    int32_t color = 0;
    if (const VFormListBox* grid = FindListBox(target))
        color = RowColor(*grid, target.fRef.Get(), row, type);
    if ((type == 1 || type == -1) && color == kColor_Transparent) {
        returnString(inLink, VString("transparent"));
        return;
    }
    VColor rgb(0, 0, 0, 255);
    if (VGridDynamicColor::IsAutomaticKind(color) && color != kNoRowValue)
        rgb = V8ZColor::ResolveAutomaticColor(short(color), nullptr);
    else if (color > 0)
        rgb = VColor(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 255);
    rgb.SetColor(rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue(), 255);
    returnString(inLink, ColorToCSSText(rgb));
}

// ---------------------------------------------------------------------------
// Column widths and row heights

// 833 Set column width(target; width {; minimum {; maximum}}).
void do_SetColumnWidth(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    const int32_t width = GetLongParam(inLink, n);
    const bool limits = Given(inLink, n + 1) && Given(inLink, n + 2);
    const int32_t minimum = LongOr(inLink, n + 1, -1);
    const int32_t maximum = Given(inLink, n + 1) ? LongOr(inLink, n + 2, -1) : -1;
    const int32_t used = width < minimum ? minimum : maximum == -1 || maximum >= width ? width : maximum;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        const bool whole = DesignatesListBox(ioGrid, target.fRef.Get());
        const int32_t designated = whole ? 0 : DesignatedColumn(ioGrid, target.fRef.Get());
        for (int32_t c = 1; c <= ioGrid.GetColumnCount(); ++c) {
            if (!whole && c != designated)
                continue;
            VGridColumn* column = ioGrid.GetColumn(c);
            if (limits) {
                column->SetMinWidth(int16_t(minimum));
                column->SetMaxWidth(int16_t(maximum));
            }
            column->SetWidth(int16_t(std::clamp<int32_t>(used, 0, 32000)));
        }
        ioGrid.RequestInval(false);
    });
}

// 834 Get column width(target {; minimum {; maximum}}): the designated
// column's width, 0 for the list box itself or none.
void do_GetColumnWidth(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    int32_t width = 0, minimum = 0, maximum = 0;
    if (VFormListBox* grid = FindListBox(target))
        if (const int32_t c = DesignatedColumn(*grid, target.fRef.Get())) {
            width = grid->GetColumn(c)->GetWidth();
            minimum = grid->GetColumn(c)->GetMinWidth();
            maximum = grid->GetColumn(c)->GetMaxWidth();
        }
    if (n <= inLink->fParameterCount)
        SetLongParam(inLink, n, minimum);
    if (n + 1 <= inLink->fParameterCount)
        SetLongParam(inLink, n + 1, maximum);
    returnLong(inLink, width);
}

VGridRowsHeights* RowsHeightsOf(const VFormListBox* inGrid)
{
    return inGrid != nullptr && inGrid->GetGridModel() != nullptr ? inGrid->GetGridModel()->GetRowsHeights() : nullptr;
}

// 1409 Set row height of one row(target; row; pixels).
void do_ListboxSetRowHeight(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const int32_t height = GetLongParam(inLink, target.fNext + 1);
    VFormListBox* grid = FindListBox(target);
    if (VGridRowsHeights* heights = RowsHeightsOf(grid); heights != nullptr && row >= 1) {
        (void)heights->SetDataRowHeight(row - 1, height, false);
        grid->RequestInval(false);
    }
}

// 1408 Get row height of one row(target; row): pixels, 0 without list box.
void do_ListboxGetRowHeight(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t row = GetLongParam(inLink, target.fNext);
    const VGridRowsHeights* heights = RowsHeightsOf(FindListBox(target));
    returnLong(inLink, heights != nullptr && row >= 1 ? heights->GetDataRowHeight(row - 1, true) : 0);
}

enum : int32_t { kAutoRowHeight_Min = 32, kAutoRowHeight_Max = 33 };

// 1501 Set automatic row height(target; selector; value; unit): 32 the
// minimum, 33 the maximum.
void do_ListboxSetAutoRowHeight(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t selector = GetLongParam(inLink, target.fNext);
    const int32_t value = GetLongParam(inLink, target.fNext + 1);
    const EGridHeightUnit unit = UnitParam(inLink, target.fNext + 2);
    if (VGridRowsHeights* heights = RowsHeightsOf(FindListBox(target))) {
        if (selector == kAutoRowHeight_Min)
            heights->SetMinAutoRowHeight(value, unit);
        else if (selector == kAutoRowHeight_Max)
            heights->SetMaxAutoRowHeight(value, unit);
    }
}

// 1502 Get automatic row height(target; selector {; unit}).
void do_ListboxGetAutoRowHeight(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t selector = GetLongParam(inLink, target.fNext);
    const EGridHeightUnit unit = UnitParam(inLink, target.fNext + 1);
    int32_t value = 0;
    if (const VGridRowsHeights* heights = RowsHeightsOf(FindListBox(target)))
        value = selector == kAutoRowHeight_Min   ? heights->GetMinAutoRowHeight(unit)
                : selector == kAutoRowHeight_Max ? heights->GetMaxAutoRowHeight(unit)
                                                 : 0;
    returnLong(inLink, value);
}

// 842 Set grid color(target; colour; horizontal; vertical): a colour code
// or CSS text; an empty or unreadable text raises toolbox error 3.
void do_SetGridColor(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VError error = VE_OK;
    int32_t color = 0;
    if (!Color8ZFromParam(inLink, target.fNext, color, error, true))
        return;
    if (error == VE_OK && color == kColor_NoChange)
        error = MakeError(kCOMPONENT_TOOLBOX, 3);
    if (error != VE_OK) {
        (void)vThrowError(error);
        return;
    }
    const bool horizontal = GetBoolParam(inLink, target.fNext + 1);
    const bool vertical = GetBoolParam(inLink, target.fNext + 2);
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        VGridView* view = ioGrid.GetGridView();
        if (view == nullptr || !DesignatesListBox(ioGrid, target.fRef.Get()))
            return;
        if (horizontal)
            view->GetHGridColor().SetAutomaticValue(color);
        if (vertical)
            view->GetVGridColor().SetAutomaticValue(color);
        ioGrid.RequestInval(false);
    });
}

// 1200 Get grid colors(target; horizontal; vertical): a number variable
// receives the colour code, a text variable its CSS text (#AAAAAA for a
// colour the look still computes, black without list box).
void do_ListBoxGetGridColors(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VGridDynamicColor horizontal(0), vertical(0);
    if (VFormListBox* grid = FindListBox(target))
        if (const VGridView* view = grid->GetGridView()) {
            horizontal = view->GetHGridColor();
            vertical = view->GetVGridColor();
        }
    const auto write = [&](int inNumber, const VGridDynamicColor& inColor) {
        const int32_t code = inColor.GetAutoOrRGBValue();
        const VColor shown = inColor.GetAutomaticValue() < 0 ? VColor(0xAA, 0xAA, 0xAA) : inColor.GetStaticValue();
        SetRGBColorParam(inLink, inNumber, code, VColor(shown.GetRed(), shown.GetGreen(), shown.GetBlue()));
    };
    write(target.fNext, horizontal);
    write(target.fNext + 1, vertical);
}

// ---------------------------------------------------------------------------
// The source of list boxes over records

// A list box over a table's current selection or a named selection.
VFormListBoxRecords* SelectionListBox(VFormListBox& inGrid)
{
    auto* records = dynamic_cast<VFormListBoxRecords*>(&inGrid);
    return records != nullptr && records->GetSourceKind() != kGrid_Collection ? records : nullptr;
}

// 1013 Set table source(target; table | selection name {; set name}): the
// change is taken at the list box's next synchronisation; an empty set
// name keeps the highlight set.
void do_LbSetTableSource(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    const bool named = IsAlphaKind(GetParamKind(inLink, n));
    VString selection, setName;
    int16_t table = -1;
    if (named) {
        if (!GetStringParam(inLink, n, selection))
            return;
    } else {
        table = int16_t(GetLongParam(inLink, n));
    }
    if (Given(inLink, n + 1)) {
        if (!IsAlphaKind(GetParamKind(inLink, n + 1)))
            return;
        if (!GetStringParam(inLink, n + 1, setName))
            return;
    }
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (VFormListBoxRecords* records = SelectionListBox(ioGrid))
            records->SetTableSelection(named, table, selection, setName);
    });
}

// 1014 Get table source(target; table {; selection name {; set name}}):
// -1 and empty texts unless the first list box shows records.
void do_LbGetTableSource(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    VString selection, setName;
    int32_t table = -1;
    if (VFormListBox* grid = FindListBox(target))
        if (VFormListBoxRecords* records = SelectionListBox(*grid))
            table = records->GetTableSelection(selection, setName);
    SetLongParam(inLink, n, table);
    if (n + 1 <= inLink->fParameterCount)
        SetStringParam(inLink, n + 1, selection);
    if (n + 2 <= inLink->fParameterCount)
        SetStringParam(inLink, n + 2, setName);
}

// ---------------------------------------------------------------------------
// Hierarchy and properties by number

// 1098 Set list box hierarchy(target; hierarchical {; hierarchy arrays}):
// the arrays, when given, are pointers to the level arrays.
void do_SetListBoxHierarchy(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const bool on = GetBoolParam(inLink, target.fNext);
    std::unique_ptr<VDataSource_array_link> arrays;
    if (Given(inLink, target.fNext + 1)) {
        arrays = std::make_unique<VDataSource_array_link>(inLink, target.fNext + 1, true);
        if (!arrays->CompatibleKindAndReport(CV_Pointer)) {
            SetCallOK(inLink, false);
            return;
        }
    }
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (!ioGrid.IsOverRecords())
            ioGrid.SetHierarchy(on, arrays.get(), target.fRef.Get());
    });
    SetCallOK(inLink, true);
}

// 1099 Get list box hierarchy(target; hierarchical {; hierarchy arrays}):
// the arrays are emptied and typed as pointers first.
void do_GetListBoxHierarchy(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    std::unique_ptr<VDataSource_array_link> arrays;
    if (Given(inLink, target.fNext + 1)) {
        arrays = std::make_unique<VDataSource_array_link>(inLink, target.fNext + 1, false);
        if (!arrays->ResizeForKindAndReport(0, CV_PointerArray, 0, true)) {
            SetBoolParam(inLink, target.fNext, false);
            SetCallOK(inLink, false);
            return;
        }
    }
    bool on = false;
    VFormListBox* grid = FindListBox(target);
    if (grid != nullptr && !grid->IsOverRecords())
        grid->GetHierarchy(on, arrays.get(), target.fRef.Get());
    SetBoolParam(inLink, target.fNext, on);
    SetCallOK(inLink, true);
}

// 1100 List box expand / 1101 List box collapse(target {; recursive {;
// selector {; row; column | level}}}): selector 0 every break row, 1 the
// selected ones, 2 the break at a data row and hierarchy column, 3 every
// break of a level. The work is queued until the next synchronisation.
void ExpandOrCollapse(runtime8zLink* inLink, bool inCollapse)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    const bool recursive = Given(inLink, n) ? GetBoolParam(inLink, n) : true;
    const int32_t selector = LongOr(inLink, n + 1, 0);
    int32_t dataRow = 1, level = 1;
    if (selector == 2 || selector == 3) {
        const int needed = selector == 2 ? 2 : 1;
        for (int i = 0; i < needed; ++i) {
            if (!Given(inLink, n + 2 + i)) {
                zsyntax(kErr_MissingParameter, inLink);
                return;
            }
        }
        // The level of selector 3 is the operation's level: its data row
        // stays 1.
        if (selector == 2) {
            dataRow = GetLongParam(inLink, n + 2);
            level = GetLongParam(inLink, n + 3);
        } else {
            level = GetLongParam(inLink, n + 2);
        }
    }
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (IsHierarchical(ioGrid))
            (void)ioGrid.ExpandCollapse(inCollapse, recursive, selector, dataRow, level);
    });
    SetCallOK(inLink, true);
}

// 1117 List box select break(target; row; column {; action}): in every
// matching hierarchical list box the break at that data row and hierarchy
// column is selected (0 after deselecting every row, 1 added) or
// deselected (2). OK is 1.
void do_ListBoxSelectBreak(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    const int32_t row = GetLongParam(inLink, n);
    const int32_t column = GetLongParam(inLink, n + 1);
    const int32_t action = LongOr(inLink, n + 2, 0);
    const ECellSelectionAction selection = action == 1   ? kCellSel_Add
                                           : action == 2 ? kCellSel_Remove
                                                         : kCellSel_Replace;
    ForEachListBox(target, [&](VFormListBox& ioGrid) {
        if (IsHierarchical(ioGrid))
            (void)ioGrid.SelectBreak(row, column, selection, target.fRef.Get());
    });
    SetCallOK(inLink, true);
}

void do_ListBoxExpand(runtime8zLink* inLink) { ExpandOrCollapse(inLink, false); }
void do_ListBoxCollapse(runtime8zLink* inLink) { ExpandOrCollapse(inLink, true); }

// The properties that are texts when no list box answers.
bool IsTextProperty(int32_t inProperty)
{
    switch (inProperty) {
        case 19:
        case 22:
        case 23:
        case 24:
        case 27:
        case 28:
        case 32:
            return true;
        default:
            return false;
    }
}

// 917 Get list box info(target; property): the value of the first list box
// that matches, of the type of the property.
void do_GetListBoxInfo(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t property = GetLongParam(inLink, target.fNext);
    VFormListBox* grid = FindListBox(target);
    std::unique_ptr<VValueSingle> value(grid != nullptr ? grid->GetProperty(property, target.fRef.Get()) : nullptr);
    if (!value) {
        if (IsTextProperty(property))
            returnString(inLink, VString());
        else
            returnLong(inLink, -1);
        return;
    }
    switch (value->GetValueKind()) {
        case VK_STRING: {
            VString text;
            value->GetString(text);
            returnString(inLink, text);
            break;
        }
        case VK_BOOLEAN:
            returnBool(inLink, value->GetBoolean());
            break;
        case VK_REAL:
        case VK_FLOAT:
            returnReal(inLink, value->GetReal());
            break;
        default:
            returnLong(inLink, value->GetLong());
            break;
    }
}

// 1440 Set list box info(target; property; value): the first list box that
// matches only.
void do_SetListBoxInfo(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int32_t property = GetLongParam(inLink, target.fNext);
    champvar_template<256> cell;
    cell.fKind = CV_Undefined;
    GetParamCV(inLink, target.fNext + 1, cell);
    const VValueSingle* converted = nullptr;
    const int err = CVToVValue(cell, &converted);
    DisposeCV(&cell);
    const std::unique_ptr<const VValueSingle> value(converted);
    if (err != 0 || !value)
        return;
    if (VFormListBox* grid = FindListBox(target))
        grid->SetProperty(property, target.fRef.Get(), value.get());
}

// 1110 List box get print infos(target; kind; variable): what the last
// printing of the first matching list box did. A boolean goes only into a
// boolean variable and a number only into a numeric one (else OK 0 and
// nothing written); OK 1 also when no list box matched.
void do_ListBoxGetPrintInfos(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    if (target.fForm == nullptr) {
        SetCallOK(inLink, false);
        return;
    }
    const int32_t kind = GetLongParam(inLink, target.fNext);
    const int output = target.fNext + 1;
    VFormListBox* grid = FindListBox(target);
    VValueSingle* produced = nullptr;
    if (grid != nullptr)
        (void)grid->GetLastPrintedInfos(kind, produced);
    const std::unique_ptr<VValueSingle> value(produced);
    bool ok = true;
    if (value) {
        const uint8_t variable = GetDefinedParamKind(inLink, output);
        const bool numeric = variable == CV_Real || variable == CV_Word || variable == CV_Long || variable == CV_Long8;
        if (value->GetValueKind() == VK_BOOLEAN && variable == CV_Bool)
            SetBoolParam(inLink, output, value->GetBoolean());
        else if (value->GetValueKind() == VK_LONG && numeric)
            SetLongParam(inLink, output, value->GetLong());
        else
            ok = false;
    }
    SetCallOK(inLink, ok);
}

// ---------------------------------------------------------------------------
// Cells

// 971 Get cell position(target; ...): with two outputs the current cell
// (the one of the last event); with four parameters a point in the form,
// then the cell under it (0 and 0 outside the cells). Three and five add a
// pointer to the column's variable.
void do_LbGetCellPosition(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormListBox* grid = FirstObjectAsListBox(target);
    if (grid == nullptr)
        return;
    const int n = target.fNext;
    const int count = inLink->fParameterCount - n + 1;
    int32_t column = 0, row = 0;
    int out = n;
    if (count == 2 || count == 3) {
        grid->GetLastEventCell(column, row);
    } else if (count == 4 || count == 5) {
        const VPoint point{double(GetLongParam(inLink, n)), double(GetLongParam(inLink, n + 1))};
        if (!grid->FindCell(point, column, row) || column == 0 || row < 1)
            column = row = 0;
        out = n + 2;
    } else {
        return;
    }
    SetLongParam(inLink, out, column);
    SetLongParam(inLink, out + 1, row);
    if (count == 3 || count == 5) {
        VRefPtr<V8ZPointer> pointer;
        VGridDataArray* array = column != 0 ? grid->GetColumnArray(column) : nullptr;
        VGridVariable* variable = array != nullptr ? array->GetVariable(-1) : nullptr;
        if (variable != nullptr && variable->GetDataSource() != nullptr)
            pointer = AdoptRef(variable->GetDataSource()->RetainSourcePointer());
        SetPointerParam(inLink, out + 2, pointer.Get());
    }
}

// 1330 Get cell coordinates(target; column; row; left; top; right; bottom):
// the cell's rectangle in the list box's whole scrollable area, moved by
// the list box's corner in the form; four zeros unless the first object
// found is a list box.
void do_ListboxGetCellCoordinates(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    const int n = target.fNext;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (VFormListBox* grid = FirstObjectAsListBox(target)) {
        const int32_t column = GetLongParam(inLink, n);
        const int32_t row = GetLongParam(inLink, n + 1);
        VRect cell;
        if (column <= grid->GetColumnCount() && grid->GetVirtualCellRect(column, row, cell)) {
            const VRect rect = grid->GetViewRect(-1);
            left = rect.x + cell.x;
            top = rect.y + cell.y;
            right = left + cell.width;
            bottom = top + cell.height;
        }
    }
    SetLongParam(inLink, n + 2, int32_t(left));
    SetLongParam(inLink, n + 3, int32_t(top));
    SetLongParam(inLink, n + 4, int32_t(right));
    SetLongParam(inLink, n + 5, int32_t(bottom));
}

// 1357 _8Z_Dump LBColumn Display(target) -> object: how the designated
// column of the first object (when a list box) shows its cells; null for
// the list box itself; unset when the first object is no list box.
void do_ListboxDumpColumnDisplay(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    if (VFormListBox* grid = FirstObjectAsListBox(target)) {
        VRefPtr<VJSONObject> dump = AdoptRef(grid->DumpColumnDisplay(target.fRef.Get()));
        returnJSONObject(inLink, dump.Get());
    }
}

}   // namespace

void InstallListBoxCommands()
{
    forms_InstallSQLListBoxLoader();
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_InsertColumn, &do_InsertColumn},
        {kCmd_ListBoxDuplicateColumn, &do_ListboxDuplicateColumn},
        {kCmd_InsertColumnExpression, &do_InsertColumnExpression},
        {kCmd_ListBoxGetColumnExpression, &do_ListBoxGetColumnExpression},
        {kCmd_ListBoxSetColumnExpression, &do_ListBoxSetColumnExpression},
        {kCmd_ListBoxMoveColumn, &do_ListboxMoveColumn},
        {kCmd_RemoveColumns, &do_RemoveColumns},
        {kCmd_GetNumberOfColumns, &do_GetNumberOfColumns},
        {kCmd_GetColumnsReference, &do_GetColumnsReference},
        {kCmd_ListBoxGetObjects, &do_ListboxGetObjects},
        {kCmd_ListBoxSetStaticColumnsCount, &do_ListBoxSetStaticColumnsCount},
        {kCmd_ListBoxGetStaticColumnsCount, &do_ListBoxGetStaticColumnsCount},
        {kCmd_ListBoxSetLockedColumnsCount, &do_ListBoxSetLockedColumnsCount},
        {kCmd_ListBoxGetLockedColumnsCount, &do_ListBoxGetLockedColumnsCount},
        {kCmd_ListBoxSetFooterType, &do_ListBoxSetFooterType},
        {kCmd_ListBoxGetFooterType, &do_ListBoxGetFooterType},
        {kCmd_ListBoxCountOfLines, &do_LbNbLines},
        {kCmd_ListBoxInsertLines, &do_LbInsertLines},
        {kCmd_ListBoxDeleteLines, &do_LbDeleteLines},
        {kCmd_ListBoxSelectLines, &do_LbSelectLines},
        {kCmd_ListBoxSortMulti, &do_LbSortMulti},
        {kCmd_ListBoxLastMovedItemPos, &do_LbLastMovedItemPos},
        {kCmd_ListBoxLastMovedColumn, &do_LbLastMovedItemPos},
        {kCmd_SetRowHeight, &do_SetRowHeight},
        {kCmd_GetRowHeight, &do_GetRowHeight},
        {kCmd_ListBoxSetHeadersHeight, &do_LBSetHeadersHeight},
        {kCmd_ListBoxGetHeadersHeight, &do_LBGetHeadersHeight},
        {kCmd_ListBoxSetFootersHeight, &do_LBSetFootersHeight},
        {kCmd_ListBoxGetFootersHeight, &do_LBGetFootersHeight},
        {kCmd_ShowGrid, &do_ShowGrid},
        {kCmd_ListBoxGetGrid, &do_ListBoxGetGrid},
        {kCmd_SetGridColor, &do_SetGridColor},
        {kCmd_ListBoxSetTableSource, &do_LbSetTableSource},
        {kCmd_ListBoxGetTableSource, &do_LbGetTableSource},
        {kCmd_ListBoxGetGridColors, &do_ListBoxGetGridColors},
        {kCmd_ListBoxSetArray, &do_ListboxSetArray},
        {kCmd_ListBoxGetArray, &do_ListboxGetArray},
        {kCmd_ListBoxSetRowFontStyle, &do_ListboxSetRowFontStyle},
        {kCmd_ListBoxGetRowFontStyle, &do_ListboxGetRowFontStyle},
        {kCmd_ListBoxSetRowColor, &do_ListboxSetRowColor},
        {kCmd_ListBoxGetRowColor, &do_ListboxGetRowColor},
        {kCmd_ListBoxGetRowColorAsString, &do_ListboxGetRowColorAsString},
        {kCmd_SetColumnWidth, &do_SetColumnWidth},
        {kCmd_GetColumnWidth, &do_GetColumnWidth},
        {kCmd_ListBoxSetRowHeight, &do_ListboxSetRowHeight},
        {kCmd_ListBoxGetRowHeight, &do_ListboxGetRowHeight},
        {kCmd_ListBoxSetAutoRowHeight, &do_ListboxSetAutoRowHeight},
        {kCmd_ListBoxGetAutoRowHeight, &do_ListboxGetAutoRowHeight},
        {kCmd_ListBoxGetCellPosition, &do_LbGetCellPosition},
        {kCmd_ListBoxGetCellCoordinates, &do_ListboxGetCellCoordinates},
        {kCmd_SetListBoxHierarchy, &do_SetListBoxHierarchy},
        {kCmd_GetListBoxHierarchy, &do_GetListBoxHierarchy},
        {kCmd_ListBoxExpand, &do_ListBoxExpand},
        {kCmd_ListBoxCollapse, &do_ListBoxCollapse},
        {kCmd_ListBoxSelectBreak, &do_ListBoxSelectBreak},
        {kCmd_GetListBoxInfo, &do_GetListBoxInfo},
        {kCmd_ListBoxGetPrintInfos, &do_ListBoxGetPrintInfos},
        {kCmd_SetListBoxInfo, &do_SetListBoxInfo},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_DumpLBColumnDisplay, &do_ListboxDumpColumnDisplay},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}
