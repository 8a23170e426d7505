// Break processing of a print run: the items accumulated (fields and
// variables), their
// subtotals per break level, their sums, sums of squares, minimums and
// maximums over the records printed so far, the number of break levels,
// the page-break level and the sort values of the previous record.
// Thread rule: one context per process, used by that process only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/context/V8ZPointer.h"

class VDBLanguageContext;
class VDBTableContext;

namespace ovak {

// The statistic kinds the language's functions ask for.
enum EPrintStatistic : int32_t {
    kPrintStat_Sum = 1,
    kPrintStat_Average = 2,
    kPrintStat_Maximum = 3,
    kPrintStat_Minimum = 4,
    kPrintStat_SumSquares = 5,
    kPrintStat_StandardDeviation = 6,
    kPrintStat_Variance = 7,
};

// An accumulated item: a field (table and field numbers) or a variable
// (the language pointer that designates it, not owned here).
struct VPrintItem {
    int16_t fTable = 0, fField = 0;
    const V8ZPointer* fVariable = nullptr;
};

class VPrintingAccumulateContext {
public:
    static constexpr int kMaxLevels = 20;
    // Error of a statistic over an item that is not numeric.
    static constexpr int16_t kErrNotNumeric = 28;

    // Sum entries by kind.
    enum : int32_t { kSum = 0, kSumSquares = 1, kMinimum = 3, kMaximum = 4 };

    // The calling process's context, made when missing and inCreate.
    static VPrintingAccumulateContext* GetCurrent(bool inCreate);

    void razsom() { fSums.clear(); }
    // Empties the subtotals, sizes the saved sort values to the levels and
    // sets the no-subtotal-yet flag.
    void razsoust();
    void cumulate_field(int16_t inTable, int16_t inField);
    // A variable item: the context keeps the pointer (retained).
    void cumulate_variable(V8ZPointer* inVariable);
    // The accumulate command: both lists cleared, then these items.
    void ClearItems()
    {
        fSubtotals.clear();
        fSums.clear();
    }

    // Adds the current record to the sums.
    void calcsom(VDBLanguageContext* inContext);
    // Subtotals for a break at inLevel, after a record's detail.
    void calcsoust(VDBLanguageContext* inContext, int32_t inLevel);
    // 1-based entry index, 0 when missing. A variable matches the entries
    // that designate the same variable (a subtotal also the same element).
    int32_t findsoust(const VPrintItem& inItem) const;
    int32_t findsom(int32_t inKind, const VPrintItem& inItem) const;
    // The subtotal of an item at a level (0 when missing or above 20).
    double getsoust(const VPrintItem& inItem, int32_t inLevel) const;
    double getsom(int32_t inKind, const VPrintItem& inItem) const;
    // Statistic 1 to 7 of an accumulated item; false when not accumulated.
    bool GetStatistic(int32_t inStatistic, const VPrintItem& inItem, double& outValue) const;
    // The same for a field.
    int32_t findsoust(int16_t inTable, int16_t inField) const { return findsoust(VPrintItem{inTable, inField}); }
    int32_t findsom(int32_t inKind, int16_t inTable, int16_t inField) const
    {
        return findsom(inKind, VPrintItem{inTable, inField});
    }
    double getsoust(int16_t inTable, int16_t inField, int32_t inLevel) const
    {
        return getsoust(VPrintItem{inTable, inField}, inLevel);
    }
    double getsom(int32_t inKind, int16_t inTable, int16_t inField) const
    {
        return getsom(inKind, VPrintItem{inTable, inField});
    }
    bool GetStatistic(int32_t inStatistic, int16_t inTable, int16_t inField, double& outValue) const
    {
        return GetStatistic(inStatistic, VPrintItem{inTable, inField}, outValue);
    }

    bool HasExplicitLevels() const { return fExplicitLevels; }
    // The break-level command: inLevels clamped to 0..20.
    void SetBreakLevels(int32_t inLevels, int32_t inPageBreakLevel);
    void ClearExplicitLevels() { fExplicitLevels = false; }
    int32_t GetLevelCount() const { return fLevels; }
    void SetLevelCount(int32_t inLevels);
    int32_t GetCurrentLevel() const { return fCurrentLevel; }
    void SetCurrentLevel(int32_t inLevel) { fCurrentLevel = inLevel; }
    int32_t GetPageBreakLevel() const { return fPageBreakLevel; }
    void SetPageBreakLevel(int32_t inLevel) { fPageBreakLevel = inLevel; }
    int32_t GetRecordCount() const { return fRecords; }
    void SetRecordCount(int32_t inCount) { fRecords = inCount; }
    bool HasNoSubtotalYet() const { return fNoSubtotalYet; }
    bool HasItems() const { return !fSubtotals.empty(); }
    // Break processing is on: explicit levels and at least one item.
    bool IsSet() const { return fExplicitLevels && HasItems(); }

    // The sort values of the previous record, one text per level.
    std::vector<VString>& GetSavedValues() { return fSaved; }
    // While headers and footers print at a page break, the sums shown are
    // the copy saved before the record; SaveSums makes that copy.
    void SaveSums() { fSavedSums = fSums; }
    void ShowSavedSums(bool inShow) { fShowSaved = inShow; }
    void DiscardSavedSums() { fSavedSums.clear(); }

private:
    struct Subtotal {
        int16_t fTable = 0, fField = 0;
        VRefPtr<V8ZPointer> fVariable;   // a variable item, else null
        double fValues[kMaxLevels + 1] = {};
    };
    struct Sum {
        int32_t fKind = 0;
        int16_t fTable = 0, fField = 0;
        VRefPtr<V8ZPointer> fVariable;
        double fValue = 0;
    };
    void AddItem(int16_t inTable, int16_t inField, V8ZPointer* inVariable);
    const std::vector<Sum>& ShownSums() const { return fShowSaved ? fSavedSums : fSums; }

    std::vector<Subtotal> fSubtotals;
    std::vector<Sum> fSums, fSavedSums;
    std::vector<VString> fSaved;
    bool fNoSubtotalYet = true;
    bool fExplicitLevels = false;
    bool fShowSaved = false;
    int32_t fCurrentLevel = 0;
    int32_t fPageBreakLevel = 0;
    int32_t fLevels = 0;
    int32_t fRecords = 0;
};

// The value of a field of the table's current record as a real; false
// when no record is loaded or the field is not numeric.
bool ReadFieldReal(VDBLanguageContext* inContext, int16_t inTable, int16_t inField, double& outValue);
// The value of a variable as a real; false when it cannot be read as one.
bool ReadVariableReal(VDBLanguageContext* inContext, const V8ZPointer* inVariable, double& outValue);
VDBTableContext* GetPrintTableContext(VDBLanguageContext* inContext, int16_t inTable);

}   // namespace ovak
