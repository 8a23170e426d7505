// The opening chain: runs the steps of one kind of database in order and
// stops at the first failure; the report of a failed opening.
#include "opening/chain/V8ZOpeningChain.h"

#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"

namespace ovak {

// Keeps named steps with a mask of kinds, plays back those that match, works out the kind from the
// start-up parameters and puts failures on the error stack. Run itself reports nothing: it hands
// back false and the failing step's name, so its caller decides, with ShouldReportOpeningFailure,
// whether PushOpeningFailure is due.
void VOpeningChain::AddStep(const char* inName, uint32_t inKinds, Step inStep)
{
    fSteps.push_back(Entry{inName != nullptr ? inName : "", inKinds, std::move(inStep)});
}

bool VOpeningChain::Run(EOpeningKind inKind, std::string* outFailedStep) const
{
    for (const Entry& e : fSteps) {
        // A step with no function is skipped like one for another kind, so neither can fail the
        // chain. A mask of 3 runs for binary (1) and project (2), but not for remote (4).
        if ((e.fKinds & inKind) == 0 || !e.fStep)
            continue;
        // Nothing is undone on failure: the effects of the steps already run stay.
        if (!e.fStep()) {
            if (outFailedStep != nullptr)
                *outFailedStep = e.fName;
            return false;
        }
    }
    if (outFailedStep != nullptr)
        outFailedStep->clear();
    return true;
}

EOpeningKind GetOpeningKind(const VDatabaseStartupParameters& inParams)
{
    // The remote test comes first, so a structure file named beside a server does not change the
    // kind.
    if (inParams.IsRemote())
        return kOpeningKind_Remote;
    VFile* structure = inParams.GetStructureFile();
    if (structure != nullptr) {
        const VFilePath& path = structure->GetPath();
        if (path.MatchExtension(VString("8ZProject")) || path.MatchExtension(VString("8ZZ")))
            return kOpeningKind_Project;
    }
    return kOpeningKind_Binary;
}

bool ShouldReportOpeningFailure(bool inErrorPending, int16_t inLegacyError, bool inRestartPending)
{
    return !inErrorPending && inLegacyError != kOpeningConversionRefused && inLegacyError != kOpeningClientReplaced &&
           !inRestartPending;
}

void PushOpeningError(int32_t inNumber, const VString& inMessage, const VString& inDatabaseName)
{
    // The error number travels as unsigned: -10509 becomes 4294956787, the same 32 bits.
    auto* err = new VErrorBase(MakeError(FourCC("8ZRT"), uint32_t(inNumber)));
    err->SetMessage(inMessage);
    err->SetString("database_name", inDatabaseName);
    _PushRetainedError(err);
}

void PushOpeningFailure(const VString& inDatabaseName)
{
    VString message("The database \"");
    (message += inDatabaseName) += "\" cannot be opened.";
    PushOpeningError(kOpeningFailedError, message, inDatabaseName);
}

}  // namespace ovak
