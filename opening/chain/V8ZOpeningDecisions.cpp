// The rules behind the parameters record, the compiled-mode choice and the
// conversion of older structures at opening.
#include "opening/chain/detail/V8ZOpeningDecisions.h"

#include <cstring>

namespace ovak {

namespace {
// Builds and reads the parameters record, then settles from plain values whether the database runs
// compiled and whether its structure is converted. The decisions touch no global state: questions
// and the conversion itself come in as callbacks. The conversion takes two calls,
// opening_ConfirmConversion to decide and opening_CheckStructureVersion to act on the decision.
constexpr size_t kRecordSize = 94;
constexpr int16_t kRecordSignature = 4444;
}  // namespace

std::vector<uint8_t> opening_DefaultParamRecord()
{
    std::vector<uint8_t> record(kRecordSize, 0);
    // Fields are copied bytewise at fixed offsets in the machine's own byte order; the readers
    // below use the same offsets, 0 for the signature and 4 for the version, so both sides must
    // change together.
    std::memcpy(&record[0], &kRecordSignature, sizeof kRecordSignature);
    int32_t version = kOpeningStructureVersion;
    std::memcpy(&record[4], &version, sizeof version);
    std::memcpy(&record[8], &version, sizeof version);
    record[87] = 2;
    return record;
}

// Checks only the length and the signature, not the version; a record longer than 94 bytes passes
// too.
bool opening_IsCurrentParamRecord(const std::vector<uint8_t>& inRecord)
{
    if (inRecord.size() < kRecordSize)
        return false;
    int16_t signature = 0;
    std::memcpy(&signature, inRecord.data(), sizeof signature);
    return signature == kRecordSignature;
}

// Gives 0 for a record shorter than 8 bytes, and does not look at the signature.
int32_t opening_GetStructureVersion(const std::vector<uint8_t>& inRecord)
{
    int32_t version = 0;
    if (inRecord.size() >= 8)
        std::memcpy(&version, inRecord.data() + 4, sizeof version);
    return version;
}

bool opening_ChooseCompiledMode(bool inRemote, int32_t inServerOpeningMode, int32_t inDatabaseType,
                                int32_t inParamsOpeningMode, int32_t inLastOpeningMode)
{
    if (inRemote)
        return inServerOpeningMode == 1;
    switch (inDatabaseType) {
        case 1:
            return true;
        case 2:
            // The two modes use different scales: compiled is 2 in the parameters but 1 in the
            // last mode. Parameters 0 defer to the last mode, so 0 with last 1 gives true, while 1
            // with last 1 gives false.
            return inParamsOpeningMode != 0 ? inParamsOpeningMode == 2 : inLastOpeningMode == 1;
        default:
            return false;
    }
}

VOpeningConversionResult opening_ConfirmConversion(const VOpeningConversionInput& inInput,
                                                   const std::function<bool()>& inAskUser)
{
    VOpeningConversionResult result;
    if (inInput.fRemote)
        return result;
    if (inInput.fHasVersionRange &&
        (inInput.fApplicationVersion < inInput.fLowestVersion || inInput.fApplicationVersion > inInput.fHighestVersion)) {
        // This application is outside what the structure accepts: the step
        // fails, but the version rules below still run.
        result.fAlerts.push_back(10);
        result.fPasses = false;
    }
    // A newer structure leaves fPasses alone; clearing fConvert is what makes
    // opening_CheckStructureVersion fail when it is handed on.
    if (inInput.fStructureVersion > kOpeningStructureVersion) {
        result.fAlerts.push_back(12);
        result.fConvert = false;
    } else if (inInput.fStructureVersion < kOpeningStructureVersion) {
        if (inInput.fDatabaseType != 0 && inInput.fDatabaseType != 2) {
            result.fAlerts.push_back(14);
            result.fConvert = false;
        } else if (inInput.fConversionMode == 0) {
            result.fAsked = true;
            // With no callback to ask, the answer counts as a refusal.
            result.fConvert = inAskUser ? inAskUser() : false;
            result.fRefused = !result.fConvert;
        } else if (inInput.fConversionMode != 2) {
            // Mode 1 never converts: the structure version step then fails
            // and the opening reports its failure.
            result.fConvert = false;
        }
    }
    return result;
}

bool opening_CheckStructureVersion(bool inRemote, int32_t inStructureVersion, bool inConvert,
                                   const std::function<bool()>& inConvertStructure)
{
    if (inRemote || inStructureVersion == kOpeningStructureVersion)
        return true;
    // Newer and older structures are not told apart here, so inConvert must already be false for a
    // newer one.
    if (!inConvert)
        return false;
    return inConvertStructure ? inConvertStructure() : false;
}

}  // namespace ovak
