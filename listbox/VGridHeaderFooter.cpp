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

void VGridHeaderFooter::SetTipText(const VString& inText)
{
    fTipText = inText.GetLength() > kMaxTipLength ? VString(inText.GetCPointer(), kMaxTipLength) : inText;
    fTipTextSet = true;
}

void VGridHeaderFooter::GetTipText(VString& outText) const
{
    if (fTipTextSet)
        outText = fTipText;
}

void VGridHeaderFooter::DuplicateTip(const VGridHeaderFooter& inOther)
{
    if (inOther.fTipTextSet)
        SetTipText(inOther.fTipText);
    else if (inOther.fHelpTip.Get() != nullptr)
        fHelpTip = inOther.fHelpTip;
}

ovak::VError VGridHeaderFooter::SaveVariable(ovak::VValueBag& ioBag) const
{
    ovak::VRefPtr<ovak::VValueBag> variable(new ovak::VValueBag, false);
    VString kind;
    ovak::VError err = fVariable->SaveToBag(*variable, kind);
    if (err == ovak::VE_OK && !ioBag.AddElement(GridBagKeys::variable, variable.Get()))
        err = ovak::VE_MEMORY_FULL;
    return err;
}

ovak::VError VGridHeaderFooter::LoadVariable(const ovak::VValueBag& inBag)
{
    const ovak::VValueBag* variable = inBag.GetUniqueElement(GridBagKeys::variable);
    if (variable == nullptr)
        return ovak::VE_OK;
    ovak::VRefPtr<VGridVariable> loaded(new VGridVariable(), false);
    ovak::VError err = loaded->LoadFromBag(*variable);
    if (err == ovak::VE_OK)
        fVariable = loaded;
    return err;
}

void VGridHeaderFooter::SaveHelpTip(ovak::VValueBag& ioBag) const
{
    if (fHelpTip.Get() != nullptr)
        (void)fHelpTip->AddToBag(ioBag);   // an empty reference writes nothing
}

void VGridHeaderFooter::LoadHelpTip(const ovak::VValueBag& inBag)
{
    fHelpTip = ovak::VRefPtr<ovak::VTipRef>(ovak::VTipRef::CreateFromBag(inBag), false);
}
