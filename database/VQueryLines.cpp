// The pending query lines of a table context (lines, or the formula that
// replaces them, exclusive in use) and the context's access to them.
#include "database/VQueryLines.h"

#include <memory>

#include "database/VDBTableContext.h"

void VQueryLines::Add(VDBQueryLine&& inLine)
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fLines.push_back(std::move(inLine));
}

void VQueryLines::SetFormula(calcrec** inFormula)
{
    if (inFormula == fFormula)
        return;
    Kill();
    fFormula = inFormula;
}

void VQueryLines::Kill()
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fLines.clear();
}

VDBPendingLines& VDBTableContext::GetPendingLines()
{
    if (!fPendingLines)
        fPendingLines = std::make_shared<VDBPendingLines>();
    return *fPendingLines;
}
