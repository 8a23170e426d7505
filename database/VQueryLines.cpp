// The pending query lines of a table context (lines, or the formula that
// replaces them, exclusive in use) and the context's access to them.
#include "database/VQueryLines.h"

#include <memory>

#include "database/VDBTableContext.h"
#include "values/context/V8ZPointer.h"
#include "platform/core/VJSONObjectValue.h"

// The formula goes first because lines and a formula are never held together; the line is then
// moved in, so the caller's inLine gives up its value.
void VQueryLines::Add(VDBQueryLine&& inLine)
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fLines.push_back(std::move(inLine));
}

void VQueryLines::SetFormula(calcrec** inFormula)
{
    // Setting the formula already held must stop here: Kill would dispose of it and the member
    // would then be set to a formula that is gone.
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

bool VQueryLines::GetNth(int32_t inN, ovak::VDB8ZTableProxy** outTable, int16_t* outField, uint8_t* outComparison,
                         uint8_t* outLogical, std::vector<ovak::VString>* outPath,
                         std::unique_ptr<ovak::VValueSingle>* outValue) const
{
    // Only lines are counted, so a context that holds just a formula gives false for any number.
    // With two lines, 2 reads fLines[1], while 0 and 3 are refused.
    if (inN < 1 || inN > Count())
        return false;
    const VDBQueryLine& line = fLines[size_t(inN - 1)];
    std::unique_ptr<ovak::VValueSingle> value;
    if (line.fValue != nullptr && line.fValue->GetValueKind() == ovak::VK_OBJECT) {
        // An object cannot be handed out as a toolbox value: only its
        // absence can.
        const auto* object = dynamic_cast<const ovak::VJSONObjectValue*>(line.fValue.get());
        if (object != nullptr && object->GetObject() != nullptr)
            return false;
    } else if (line.fValue != nullptr) {
        // The copy is made before any output is written, so a false return leaves all of the
        // caller's variables as they were.
        value.reset(line.fValue->Clone());
        if (value == nullptr)
            return false;
    }
    if (outTable != nullptr)
        *outTable = line.fTable;
    if (outField != nullptr)
        *outField = line.fField;
    if (outComparison != nullptr)
        *outComparison = line.fComparison;
    if (outLogical != nullptr)
        *outLogical = line.fConjunction;
    if (outPath != nullptr)
        *outPath = line.fPath;
    // Without outValue the copy is simply dropped on return.
    if (outValue != nullptr)
        *outValue = std::move(value);
    return true;
}

VQuerySettings::VQuerySettings(const VQuerySettings& inOther)
    : ovak::VObject(),
      fDestination(inOther.fDestination),
      fName(inOther.fName),
      fVariable(inOther.fVariable),
      fLimit(inOther.fLimit),
      fLock(inOther.fLock),
      fMode(inOther.fMode)
{
    // The copy shares the variable and needs a reference of its own, since each destructor
    // releases one.
    if (fVariable != nullptr)
        fVariable->Retain();
}

VQuerySettings::~VQuerySettings()
{
    if (fVariable != nullptr)
        fVariable->Release();
}

namespace {

// Clears the caller's pointer after the release, so a second call or the destructor finds null and
// does not release again.
void qs_Release(V8ZPointer*& ioPointer)
{
    if (ioPointer != nullptr)
        ioPointer->Release();
    ioPointer = nullptr;
}

}  // namespace

void VQuerySettings::RestoreDefaults()
{
    fDestination = 0;
    fLimit = 0;
    fLock = false;
    fMode = 0;
    qs_Release(fVariable);
}

void VQuerySettings::SetContainerVariable(V8ZPointer* inPointer)
{
    // A null pointer still selects destination 3, with no variable to give out. Setting the
    // pointer already held leaves its reference count alone but still counts as a change in the
    // stamp.
    fDestination = 3;
    if (inPointer != fVariable) {
        if (inPointer != nullptr)
            inPointer->Retain();
        qs_Release(fVariable);
        fVariable = inPointer;
    }
    fName.Clear();
    ++fStamp;
}

void VQuerySettings::SetContainerSet(const ovak::VString& inName)
{
    qs_Release(fVariable);
    fDestination = 1;
    fName = inName;
    ++fStamp;
}

void VQuerySettings::SetContainerSelection(const ovak::VString& inName)
{
    qs_Release(fVariable);
    fDestination = 2;
    fName = inName;
    ++fStamp;
}

void VQuerySettings::SetContainerCurrentSelection()
{
    qs_Release(fVariable);
    fDestination = 0;
    fName.Clear();
    ++fStamp;
}

uint8_t VQuerySettings::GetDestination(V8ZPointer** outPointer, ovak::VString* outName) const
{
    switch (fDestination) {
        case 0:
        case 1:
        case 2:
            if (outPointer != nullptr)
                *outPointer = nullptr;
            if (outName != nullptr) {
                // The name is cleared rather than copied for 0, because RestoreDefaults sets that
                // destination and keeps the old name.
                if (fDestination == 0)
                    outName->Clear();
                else
                    *outName = fName;
            }
            break;
        case 3:
            if (outPointer != nullptr)
                *outPointer = fVariable;
            if (outName != nullptr)
                outName->Clear();
            break;
        // The setters store only 0 to 3.
        default:
            break;
    }
    return fDestination;
}

bool VQuerySettings::QueryProduceEmptySelection(const ovak::CDB8ZSelection* inCurrentSelection) const
{
    // With no selection, modes 1 and 2 give true and mode 0 gives false; with a selection the mode
    // does not matter.
    return inCurrentSelection == nullptr && (fMode == 1 || fMode == 2);
}

VDBQuerySettings VQuerySettings::ToQuerySettings() const
{
    // Neither the variable nor the stamp is copied here; for destination 3 the pointer comes from
    // GetDestination.
    VDBQuerySettings settings;
    settings.fDestination = fDestination;
    settings.fLimit = fLimit;
    settings.fLock = fLock;
    settings.fScope = fMode;
    settings.fName = fName;
    return settings;
}

VDBPendingLines& VDBTableContext::GetPendingLines()
{
    // Made on first use, so a context that no query or order command touches holds no lines
    // object; later calls give the same one.
    if (!fPendingLines)
        fPendingLines = std::make_shared<VDBPendingLines>();
    return *fPendingLines;
}
