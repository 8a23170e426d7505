// Subtotals, sums and statistics of a print run.
#include "forms/printing/VPrintingAccumulateContext.h"

#include <algorithm>
#include <cmath>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "forms/printing/VPrintingFormContext.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

// Accumulates the figures of a print run, held in a context that the current process's printing
// state owns and that is made on demand. Adding an item creates one subtotal row with a cell per
// break level, plus four running entries: sum, sum of squares, minimum and maximum. For a record,
// calcsom updates the running entries and calcsoust the subtotals, both reading values through the
// field and variable helpers. Lookups then find an entry by item, and GetStatistic derives
// averages and variances from the sums and the record count. The level count must be set before
// razsoust, which sizes the saved sort values from it.
VDBTableContext* GetPrintTableContext(VDBLanguageContext* inContext, int16_t inTable)
{
    VDBBaseContext* base = inContext != nullptr ? inContext->GetAttachedBaseContext() : nullptr;
    return base != nullptr && inTable > 0 ? base->GetTableContext(inTable, true) : nullptr;
}

bool ReadFieldReal(VDBLanguageContext* inContext, int16_t inTable, int16_t inField, double& outValue)
{
    VDBTableContext* table = GetPrintTableContext(inContext, inTable);
    VDBRecord* record = table != nullptr ? table->GetCurrentRecord() : nullptr;
    if (record == nullptr)
        return false;
    // The cell is set to an empty value before the read, so DisposeCV has something valid to
    // release whether the read or the conversion fails or succeeds.
    champvar_template<256> cell{};
    BuildEmptyCV(CV_Undefined, 0, &cell);
    bool ok = record->GetFieldValue(inField, false, &cell) == 0 && CVToReal(cell, &outValue, false);
    DisposeCV(&cell);
    return ok;
}

bool ReadVariableReal(VDBLanguageContext* inContext, const V8ZPointer* inVariable, double& outValue)
{
    // AdoptRef takes over the reference the creation call returns, so the source is released on
    // leaving the function.
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSourceFromPointer(inVariable, inContext, 0));
    return source && source->GetReal(outValue) == kDS_OK;
}

namespace {

// Reads an item of the current record: a field only when its table has a
// loaded record.
bool acc_ReadReal(VDBLanguageContext* inContext, int16_t inTable, int16_t inField, const V8ZPointer* inVariable,
                  double& outValue)
{
    return inVariable != nullptr ? ReadVariableReal(inContext, inVariable, outValue)
                                 : ReadFieldReal(inContext, inTable, inField, outValue);
}

// Whether an entry stands for an item: fields by their numbers, variables
// by what their pointers designate.
template <class Entry>
bool acc_Matches(const Entry& inEntry, const VPrintItem& inItem)
{
    // As soon as one side is a variable, both must be. Variable entries carry table 0 and field 0,
    // so comparing numbers alone would make all of them equal.
    if (inItem.fVariable != nullptr || inEntry.fVariable)
        return inItem.fVariable != nullptr && inEntry.fVariable &&
               V8ZPointer::Equal(nullptr, inEntry.fVariable.Get(), inItem.fVariable);
    return inEntry.fTable == inItem.fTable && inEntry.fField == inItem.fField;
}

}   // namespace

VPrintingAccumulateContext* VPrintingAccumulateContext::GetCurrent(bool inCreate)
{
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    // Without inCreate the result can be null. The printing state keeps ownership of the context,
    // so callers must not delete it.
    if (!state.fAccumulate && inCreate)
        state.fAccumulate = std::make_unique<VPrintingAccumulateContext>();
    return state.fAccumulate.get();
}

void VPrintingAccumulateContext::razsoust()
{
    for (Subtotal& s : fSubtotals)
        std::fill(std::begin(s.fValues), std::end(s.fValues), 0.0);
    // One slot per level from 0 to fLevels, hence the extra one: 3 levels give 4 empty texts.
    fSaved.assign(size_t(fLevels) + 1, VString());
    fNoSubtotalYet = true;
}

void VPrintingAccumulateContext::cumulate_field(int16_t inTable, int16_t inField)
{
    AddItem(inTable, inField, nullptr);
}

void VPrintingAccumulateContext::cumulate_variable(V8ZPointer* inVariable)
{
    if (inVariable != nullptr)
        AddItem(0, 0, inVariable);
}

void VPrintingAccumulateContext::AddItem(int16_t inTable, int16_t inField, V8ZPointer* inVariable)
{
    Subtotal s;
    s.fTable = inTable;
    s.fField = inField;
    s.fVariable = VRefPtr<V8ZPointer>(inVariable);
    fSubtotals.push_back(s);
    // The minimum starts at 1e50 so that the first ordinary value replaces it. Duplicates are not
    // checked: an item added twice gets two sets of entries, and lookups return the first.
    for (int32_t kind : {kSum, kSumSquares, kMinimum, kMaximum})
        fSums.push_back(Sum{kind, inTable, inField, VRefPtr<V8ZPointer>(inVariable), kind == kMinimum ? 1e50 : 0.0});
}

void VPrintingAccumulateContext::calcsom(VDBLanguageContext* inContext)
{
    for (Sum& s : fSums) {
        double v = 0;
        // An unreadable value leaves the entry as it was, yet the record count used for averages
        // is set separately and is not reduced.
        if (!acc_ReadReal(inContext, s.fTable, s.fField, s.fVariable.Get(), v))
            continue;
        switch (s.fKind) {
            case kSum:
                s.fValue += v;
                break;
            case kSumSquares:
                s.fValue += v * v;
                break;
            case kMinimum:
                s.fValue = std::min(s.fValue, v);
                break;
            case kMaximum:
                s.fValue = std::max(s.fValue, v);
                break;
            default:
                break;
        }
    }
}

void VPrintingAccumulateContext::calcsoust(VDBLanguageContext* inContext, int32_t inLevel)
{
    fNoSubtotalYet = false;
    const int32_t levels = std::min(fLevels, int32_t(kMaxLevels));
    for (Subtotal& s : fSubtotals) {
        // Clearing comes before adding, so the current record opens the new group. With 3 levels
        // and a break at 2, cells 2 and 3 restart from this record's value while 0 and 1 keep
        // growing. An inLevel above the level count clears nothing.
        for (int32_t i = std::max(inLevel, 0); i <= levels; ++i)
            s.fValues[i] = 0;
        double v = 0;
        if (!acc_ReadReal(inContext, s.fTable, s.fField, s.fVariable.Get(), v))
            v = 0;
        for (int32_t i = 0; i <= levels; ++i)
            s.fValues[i] += v;
    }
}

int32_t VPrintingAccumulateContext::findsoust(const VPrintItem& inItem) const
{
    for (size_t i = 0; i < fSubtotals.size(); ++i)
        if (acc_Matches(fSubtotals[i], inItem))
            return int32_t(i + 1);
    return 0;
}

int32_t VPrintingAccumulateContext::findsom(int32_t inKind, const VPrintItem& inItem) const
{
    // Searches the list being shown, live or saved. getsom indexes that same list, so the position
    // stays valid only while the choice between them is unchanged.
    const std::vector<Sum>& sums = ShownSums();
    for (size_t i = 0; i < sums.size(); ++i)
        if (sums[i].fKind == inKind && acc_Matches(sums[i], inItem))
            return int32_t(i + 1);
    return 0;
}

double VPrintingAccumulateContext::getsoust(const VPrintItem& inItem, int32_t inLevel) const
{
    const int32_t i = findsoust(inItem);
    // The row has 21 cells, 0 to 20, so the level is checked before it is used as an index.
    if (i == 0 || inLevel < 0 || inLevel > kMaxLevels)
        return 0;
    return fSubtotals[size_t(i - 1)].fValues[inLevel];
}

double VPrintingAccumulateContext::getsom(int32_t inKind, const VPrintItem& inItem) const
{
    const int32_t i = findsom(inKind, inItem);
    return i == 0 ? 0 : ShownSums()[size_t(i - 1)].fValue;
}

bool VPrintingAccumulateContext::GetStatistic(int32_t inStatistic, const VPrintItem& inItem, double& outValue) const
{
    // getsom gives 0 for a missing item as well as for a zero sum, so presence is tested first. On
    // false, outValue is left untouched.
    if (findsom(kSum, inItem) == 0)
        return false;
    const double n = fRecords;
    const double s = getsom(kSum, inItem);
    const double q = getsom(kSumSquares, inItem);
    switch (inStatistic) {
        case kPrintStat_Sum:
            outValue = s;
            break;
        case kPrintStat_Average:
            outValue = n > 0 ? s / n : 0;
            break;
        case kPrintStat_Maximum:
            outValue = getsom(kMaximum, inItem);
            break;
        case kPrintStat_Minimum:
            outValue = getsom(kMinimum, inItem);
            break;
        case kPrintStat_SumSquares:
            outValue = q;
            break;
        case kPrintStat_Variance:
        case kPrintStat_StandardDeviation: {
            // Sample variance from the running totals, needing at least two records. For 2, 4 and
            // 6, n is 3, s is 12 and q is 56, giving (168 - 144) / 6 = 4 and a deviation of 2.
            const double variance = n > 1 ? (q * n - s * s) / ((n - 1) * n) : 0;
            // Rounding can push a variance near zero slightly negative, which would make the
            // square root NaN.
            outValue = inStatistic == kPrintStat_Variance ? variance : std::sqrt(std::max(variance, 0.0));
            break;
        }
        default:
            outValue = s;
            break;
    }
    return true;
}

void VPrintingAccumulateContext::SetBreakLevels(int32_t inLevels, int32_t inPageBreakLevel)
{
    fExplicitLevels = true;
    // The clamp keeps later level loops within the subtotal cells. The page-break level is stored
    // as given.
    fLevels = std::clamp(inLevels, 0, int32_t(kMaxLevels));
    fPageBreakLevel = inPageBreakLevel;
}

// Changes the count without marking the levels as explicit, so IsSet gives the same answer as
// before. Saved sort values are not resized until razsoust runs.
void VPrintingAccumulateContext::SetLevelCount(int32_t inLevels)
{
    fLevels = std::clamp(inLevels, 0, int32_t(kMaxLevels));
}

}   // namespace ovak
