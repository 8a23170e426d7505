// The ordered sort criteria that sort commands, sort dialogs and lists fill:
// each item a field (with an optional attribute path) or a formula, ascending
// or descending. Positions are 1-based; a position out of range appends.
// The list hands its items to the sort conversion as VDBSortLine values.
// Thread rule: one list belongs to one process.
#pragma once

#include <vector>

#include "database/VDBQueryConversion.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VSortLines : public ovak::VObject {
public:
    struct VSortItem {
        VSortItem() = default;
        VSortItem(const VSortItem& inOther);
        VSortItem& operator=(const VSortItem& inOther);
        VSortItem(VSortItem&& inOther) noexcept;
        VSortItem& operator=(VSortItem&& inOther) noexcept;
        ~VSortItem();

        ovak::VString fDatabaseID;             // of a formula item
        calcrec** fFormula = nullptr;          // owned; none for a field item
        ovak::VDB8ZTableProxy* fTable = nullptr;
        ovak::VString fPath;
        int16_t fField = 0;
        bool fAscending = true;
    };

    VSortLines() = default;
    VSortLines(const VSortLines& inOther) = default;
    VSortLines& operator=(const VSortLines& inOther) = default;

    // Refuses no table, field 0 and fields that cannot be sorted (pictures,
    // subtables, BLOBs).
    [[nodiscard]] bool AddField(ovak::VDB8ZTableProxy* inTable, short inField, bool inAscending,
                                const ovak::VString& inPath, int inPosition);
    [[nodiscard]] bool AddField(ovak::VDB8ZTableProxy* inTable, short inField, bool inAscending, int inPosition);
    // Takes the formula (disposed when refused or when it is one field
    // reference, which becomes a field item).
    [[nodiscard]] bool AddFormula(const ovak::VString& inDatabaseID, calcrec** inFormula, bool inAscending,
                                  int inPosition);
    // True when the formula is exactly one field reference that resolves.
    static bool _GetFieldFromFormula(calcrec** inFormula, ovak::VDB8ZTableProxy** outTable, short* outField);

    bool HasFormula() const;
    int Count() const { return int(fItems.size()); }
    // Always true; out of range: none, 0, none, false and empty strings.
    bool GetNth(int inPosition, ovak::VDB8ZTableProxy** outTable, short* outField, calcrec*** outFormula,
                bool* outAscending, ovak::VString& outDatabaseID, ovak::VString* outPath) const;
    [[nodiscard]] bool GetNthAscending(int inPosition, bool* outAscending) const;
    [[nodiscard]] bool SetNthAscending(int inPosition, bool inAscending);
    void SetLastOrder(bool inAscending);
    void DeleteNth(int inPosition);
    void Kill() { fItems.clear(); }
    bool AllFromSameTable(ovak::VDB8ZTableProxy* inTable) const;
    // 1-based position of the first item of that field, -1 when none.
    int FindField(ovak::VDB8ZTableProxy* inTable, short inField) const;

    // The items as lines of the sort conversion (formulas still owned here).
    std::vector<VDBSortLine> ToSortLines() const;

private:
    [[nodiscard]] bool _Insert(VSortItem&& inItem, int inPosition);
    std::vector<VSortItem> fItems;
};
