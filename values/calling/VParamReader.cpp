// The one-look-up reader of a parameter's kind and value.
#include "values/calling/VParamReader.h"

#include "values/calling/VCommandParams.h"
#include "values/calling/VHandedParams.h"
#include "values/datasources/VDataSource.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

bool pr_IsVariableToken(uint8_t inKind)
{
    return inKind == variab || inKind == localvar || inKind == globglobvar || inKind == tokenVariable;
}

}   // namespace

VParamReader::VParamReader(runtime8zLink* inLink, int inNumber) : fLink(inLink), fNumber(inNumber)
{
    if (inLink == nullptr || inLink->fParameters == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return;
    const champvar_template<256>* cell = inLink->fParameters[inNumber - 1];
    if (cell == nullptr)
        return;
    if (cell->fSpare != kParamMode_Reference) {
        fCell = cell;
        return;
    }
    fIsReference = true;
    if (pr_IsVariableToken(cell->fKind)) {
        if (const VVariableEntry* entry = GetHandedEntry(inLink, inNumber)) {
            fCell = &entry->fValue;
            fIsEntry = true;
        }
    }
}

VParamReader::~VParamReader()
{
    if (fOwned != nullptr)
        fOwned->Release();
}

VDataSource* VParamReader::Source()
{
    if (!fBuilt) {
        fBuilt = true;
        const champvar_template<256>* cell = fLink->fParameters[fNumber - 1];
        if (pr_IsVariableToken(cell->fKind))
            fHold.emplace(fLink, fNumber);
        else
            fOwned = CreateDataSource(fLink, fNumber, true);
    }
    return fHold ? fHold->HeldSource() : fOwned;
}

uint8_t VParamReader::Kind()
{
    if (fCell != nullptr) {
        if (!fIsEntry)
            return fCell->fKind;
        short length = 0;
        return GetCVKind(*fCell, &length);
    }
    if (!fIsReference)
        return CV_Undefined;
    VDataSource* ds = Source();
    int16_t length = 0;
    return ds != nullptr ? ds->GetValueKind(length) : uint8_t(CV_Undefined);
}

double VParamReader::Real()
{
    if (fCell != nullptr) {
        // A real or a longint where it lies; any other kind converts (or
        // raises) as the general reader does.
        if (fCell->fKind == CV_Real)
            return cv_Get<double>(*fCell, kCVOffPayload);
        if (fIsEntry && fCell->fKind == CV_Long)
            return double(cv_Get<int32_t>(*fCell, kCVOffPayload));
        return GetRealParam(fLink, fNumber);
    }
    if (!fIsReference)
        return 0.0;
    VDataSource* ds = Source();
    if (ds == nullptr)
        return 0.0;
    double v = 0;
    (void)ReportDataSourceError(fLink->fBlock, ds->GetReal(v), CV_Real);
    return v;
}

}   // namespace ovak
