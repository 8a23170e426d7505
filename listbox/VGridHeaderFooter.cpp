/*
 * Holds what header and footer cells share: the variable, the tip text and the help tip. fVariable
 * is never left null: the constructor, SetVariable and LoadVariable put a real object in it, which
 * lets the other methods use it unchecked. A new name or a loaded description replaces the
 * variable object instead of editing it, so other holders of the old one see no change.
 */
#include "listbox/VGridHeaderFooter.h"

#include "listbox/GridBagKeys.h"
#include "listbox/VGridData.h"
#include "platform/core/VValueBag.h"

using ovak::VString;

VGridHeaderFooter::VGridHeaderFooter(VGridColumn* inColumn) : fColumn(inColumn), fVariable(new VGridVariable(), false)
{}

VGridHeaderFooter::~VGridHeaderFooter() = default;

void VGridHeaderFooter::SetVariable(VGridVariable* inVariable)
{
    fVariable = inVariable != nullptr ? ovak::VRefPtr<VGridVariable>(inVariable)
                                      : ovak::VRefPtr<VGridVariable>(new VGridVariable(), false);
}

void VGridHeaderFooter::SetVariableName(const VString& inName, uint8_t inRange)
{
    fVariable = ovak::VRefPtr<VGridVariable>(new VGridVariable(inName, inRange), false);
}

void VGridHeaderFooter::GetVariableName(VString& outName) const { fVariable->GetName(outName); }

// A variable of range 2 gets the prefix "<>": the name "total" gives "<>total", and "total" in
// other ranges.
void VGridHeaderFooter::GetFullVariableName(VString& outName) const
{
    outName = fVariable->GetName();
    if (fVariable->GetRange() == 2) {
        VString full("<>");
        full += outName;
        outName = full;
    }
}

uint8_t VGridHeaderFooter::GetVarRange() const { return fVariable->GetRange(); }

// Longer texts are cut to kMaxTipLength characters. An empty text still counts as set, so it is
// returned by GetTipText and copied by DuplicateTip.
void VGridHeaderFooter::SetTipText(const VString& inText)
{
    fTipText = inText.GetLength() > kMaxTipLength ? VString(inText.GetCPointer(), kMaxTipLength) : inText;
    fTipTextSet = true;
}

// Leaves outText untouched when no text was set, so the caller must give it a starting value.
void VGridHeaderFooter::GetTipText(VString& outText) const
{
    if (fTipTextSet)
        outText = fTipText;
}

// A set tip text wins and the help tip is then not copied. If the other cell has neither, this one
// keeps its own.
void VGridHeaderFooter::DuplicateTip(const VGridHeaderFooter& inOther)
{
    if (inOther.fTipTextSet)
        SetTipText(inOther.fTipText);
    else if (inOther.fHelpTip.Get() != nullptr)
        fHelpTip = inOther.fHelpTip;
}

ovak::VError VGridHeaderFooter::SaveVariable(ovak::VDescriptionWriter& ioElement) const
{
    ovak::VDescriptionWriter* variable = ioElement.AddElement(GridBagKeys::variable);
    if (variable == nullptr)
        return ovak::VE_MEMORY_FULL;
    VString kind;
    return fVariable->SaveDescription(*variable, kind);
}

// A missing element is no error and keeps the present variable.
ovak::VError VGridHeaderFooter::LoadVariable(const ovak::VDescriptionReader& inElement)
{
    const ovak::VDescriptionReader* variable = inElement.GetUniqueElement(GridBagKeys::variable);
    if (variable == nullptr)
        return ovak::VE_OK;
    // Loaded into a fresh object, so a failure leaves fVariable as it was.
    ovak::VRefPtr<VGridVariable> loaded(new VGridVariable(), false);
    ovak::VError err = loaded->LoadDescription(*variable);
    if (err == ovak::VE_OK)
        fVariable = loaded;
    return err;
}

void VGridHeaderFooter::SaveHelpTip(ovak::VDescriptionWriter& ioElement) const
{
    if (fHelpTip.Get() != nullptr)
        (void)fHelpTip->AddToDescription(ioElement);   // an empty reference writes nothing
}

void VGridHeaderFooter::LoadHelpTip(const ovak::VDescriptionReader& inElement)
{
    fHelpTip = ovak::VRefPtr<ovak::VTipRef>(ovak::VTipRef::CreateFromDescription(inElement), false);
}
