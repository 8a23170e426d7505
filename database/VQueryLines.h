// The pending query of a table in a process: criteria lines added by query
// calls that ended with "*" (or by the query by example), or a formula the
// query editor gave, which replaces them; and the pending sort lines of the
// order calls. Each table context keeps one (VDBTableContext::
// GetPendingLines); the query and order commands fill, run and clear it.
// Thread rule: used only by the task of the process that owns the context.
#pragma once

#include <cstdint>
#include <vector>

#include "database/VDBQueryConversion.h"
#include "platform/core/VObject.h"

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
