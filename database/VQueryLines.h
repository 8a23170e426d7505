// The pending query of a table in a process: criteria lines added by query
// calls that ended with "*" (or by the query by example), or a formula the
// query editor gave, which replaces them; and the pending sort lines of the
// order calls. Each table context keeps one (VDBTableContext::
// GetPendingLines); the query and order commands fill, run and clear it.
// VQuerySettings holds where a process's query results go (the current
// selection, a set, a named selection or a variable counting them), the
// record limit, the lock report and the mode of one run.
// Thread rule: used only by the task of the process that owns the context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "database/VDBQueryConversion.h"
#include "platform/core/VObject.h"

class V8ZPointer;

namespace ovak {
class CDB8ZSelection;
}

class VQueryLines : public ovak::VObject {
public:
    VQueryLines() = default;
    ~VQueryLines() override { Kill(); }
    VQueryLines(const VQueryLines&) = delete;
    VQueryLines& operator=(const VQueryLines&) = delete;

    // Appends a line (its value owned by the line); drops the formula.
    void Add(VDBQueryLine&& inLine);
    // Installs a formula (owned; null allowed): a formula other than the one
    // held clears everything first.
    void SetFormula(calcrec** inFormula);
    // Disposes of the formula and empties the lines.
    void Kill();

    // Line n (1-based): its table, field, comparison, logical code, path and
    // a copy of its value (null for a null value). A line on an object
    // holding an object cannot be read (false); a null object reads back as
    // a null value. False outside 1..Count().
    [[nodiscard]] bool GetNth(int32_t inN, ovak::VDB8ZTableProxy** outTable, int16_t* outField,
                              uint8_t* outComparison, uint8_t* outLogical, std::vector<ovak::VString>* outPath,
                              std::unique_ptr<ovak::VValueSingle>* outValue) const;

    int32_t Count() const { return int32_t(fLines.size()); }
    bool IsEmpty() const { return fLines.empty() && fFormula == nullptr; }
    const std::vector<VDBQueryLine>& GetLines() const { return fLines; }
    calcrec** GetFormula() const { return fFormula; }

private:
    std::vector<VDBQueryLine> fLines;
    calcrec** fFormula = nullptr;
};

// What a table context keeps for the language's query and order commands.
struct VDBPendingLines {
    VQueryLines fQueryLines;
    std::vector<VDBSortLine> fSortLines;   // field lines only
    bool fSortsConsumed = false;           // the lines were run: the next call starts anew
};

class VQuerySettings : public ovak::VObject {
public:
    VQuerySettings() = default;
    // Copies everything but the stamp, which starts at 0.
    VQuerySettings(const VQuerySettings& inOther);
    VQuerySettings& operator=(const VQuerySettings&) = delete;
    ~VQuerySettings() override;

    // Destination 0, limit 0, lock report off, mode 0, no variable; the
    // name and the stamp stay.
    void RestoreDefaults();
    void SetContainerVariable(V8ZPointer* inPointer);   // destination 3, retained
    void SetContainerSet(const ovak::VString& inName);         // destination 1
    void SetContainerSelection(const ovak::VString& inName);   // destination 2
    void SetContainerCurrentSelection();                        // destination 0
    // The destination code; for 1 and 2 the name and no pointer, for 3 the
    // pointer (not retained) and an empty name, for 0 neither; any other
    // code leaves the outputs alone.
    uint8_t GetDestination(V8ZPointer** outPointer, ovak::VString* outName) const;
    // True when a query restricted to the current selection (modes 1 and 2)
    // has no selection to work in: its result is empty.
    bool QueryProduceEmptySelection(const ovak::CDB8ZSelection* inCurrentSelection) const;

    int32_t GetRecordLimit() const { return fLimit; }
    void SetRecordLimit(int32_t inLimit) { fLimit = inLimit, ++fStamp; }
    bool GetLockReport() const { return fLock; }
    void SetLockReport(bool inLock) { fLock = inLock, ++fStamp; }
    uint8_t GetQueryMode() const { return fMode; }
    void SetQueryMode(uint8_t inMode) { fMode = inMode, ++fStamp; }
    int32_t GetStamp() const { return fStamp; }

    // The settings as the table context's query takes them.
    VDBQuerySettings ToQuerySettings() const;

private:
    uint8_t fDestination = 0;
    ovak::VString fName;
    V8ZPointer* fVariable = nullptr;   // retained
    int32_t fLimit = 0;
    int32_t fStamp = 0;
    bool fLock = false;
    uint8_t fMode = 0;
};
