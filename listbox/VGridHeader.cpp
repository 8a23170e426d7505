#include "listbox/VGridHeader.h"

#include "listbox/GridBagKeys.h"
#include "listbox/VFormGrid.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "platform/core/VValueBag.h"
#include "values/datasources/VDataSource.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VValueBag;

VGridHeader::VGridHeader(VGridColumn* inColumn, const VString* inTitle)
    : fColumn(inColumn), fVariable(new VGridVariable(), false)
{
    if (inTitle != nullptr)
        fTitle = *inTitle;
}

VGridHeader::~VGridHeader() = default;

void VGridHeader::SetVariable(VGridVariable* inVariable)
{
    fVariable = inVariable != nullptr ? ovak::VRefPtr<VGridVariable>(inVariable)
                                      : ovak::VRefPtr<VGridVariable>(new VGridVariable(), false);
}

void VGridHeader::SetVariableName(const VString& inName, uint8_t inRange)
{
    fVariable = ovak::VRefPtr<VGridVariable>(new VGridVariable(inName, inRange), false);
}

void VGridHeader::GetVariableName(VString& outName) const { fVariable->GetName(outName); }

void VGridHeader::GetFullVariableName(VString& outName) const
{
    outName = fVariable->GetName();
    if (fVariable->GetRange() == 2) {
        VString full("<>");
        full += outName;
        outName = full;
    }
}

uint8_t VGridHeader::GetVarRange() const { return fVariable->GetRange(); }

void VGridHeader::GetFont(VGridFont& outFont) const
{
    outFont.FromFont(fFont ? *fFont : VGridFont::sDefaultHeaderFont, -1);
}

void VGridHeader::SetFont(const VGridFont& inFont, int32_t inFlags)
{
    if (!fFont)
        fFont = std::make_unique<VGridFont>();
    fFont->FromFont(inFont, inFlags);
}

void VGridHeader::SetTipText(const VString& inText)
{
    fTipText = inText.GetLength() > kMaxTipLength ? VString(inText.GetCPointer(), kMaxTipLength) : inText;
    fTipTextSet = true;
}

void VGridHeader::GetTipText(VString& outText) const
{
    if (fTipTextSet)
        outText = fTipText;
}

void VGridHeader::SetIconSource(uint8_t inSource)
{
    if (inSource == fIconSource)
        return;
    fIconSource = inSource;
    ++fIconChanges;
}

void VGridHeader::SetIconNameId(const VString& inName)
{
    fIconNameId = inName;
    ++fIconChanges;
}

void VGridHeader::SetSortOrder(int32_t inOrder, bool inUpdate)
{
    if (inOrder == fSortOrder)
        return;
    fSortOrder = inOrder;
    VDataSource* source = fVariable->GetDataSource();
    if (source == nullptr)
        return;
    (void)source->SetLong(inOrder);
    if (inUpdate) {
        fVariable->SetStamp(source->GetStamp());
        fSortChanged = true;
    }
}

bool VGridHeader::DoSynchronize()
{
    VDataSource* source = fVariable->GetDataSource();
    if (source == nullptr || source->GetStamp() == fVariable->GetStamp())
        return false;
    fVariable->SetStamp(source->GetStamp());
    int32_t order = 0;
    if (source->GetLong(order) == kDS_OK)
        fSortOrder = order;
    return true;
}

void VGridHeader::DoCreateVariable(VFormGrid* inGrid)
{
    if (!fVariable->GetName().IsEmpty())
        (void)fVariable->DoCreateVariable(inGrid);
    else if (inGrid != nullptr && fVariable->GetDataSource() == nullptr)
        (void)fVariable->DoCreateDynamicVariable(inGrid, CV_Undefined, false);
    VDataSource* source = fVariable->GetDataSource();
    int16_t length = 0;
    if (source != nullptr && source->GetValueKind(length) == CV_Undefined)
        (void)source->SetLong(0);
    if (!fIconNameId.IsEmpty() && fIconSource == 0)
        SetIconSource(1);
}

void VGridHeader::Duplicate(const VGridHeader& inOther)
{
    if (inOther.fFont) {
        if (!fFont)
            fFont = std::make_unique<VGridFont>();
        fFont->FromFont(*inOther.fFont, -1);
    }
    fTitle = inOther.fTitle;
    if (inOther.fTipTextSet)
        SetTipText(inOther.fTipText);
    else if (inOther.fHelpTip.Get() != nullptr)
        fHelpTip = inOther.fHelpTip;
    SetIconSource(inOther.fIconSource);
    SetIconNameId(inOther.fIconNameId);
    fIconLocation = inOther.fIconLocation;
}

ovak::VError VGridHeader::SaveToBag(VValueBag& ioBag, VString& outKind) const
{
    outKind = VString("header");
    if (!ioBag.SetString(G::object_name, fName) || !ioBag.SetString(G::title, fTitle))
        return ovak::VE_MEMORY_FULL;
    ovak::VRefPtr<VValueBag> variable(new VValueBag, false);
    VString kind;
    ovak::VError err = fVariable->SaveToBag(*variable, kind);
    if (err != ovak::VE_OK)
        return err;
    if (!ioBag.AddElement(G::variable, variable.Get()))
        return ovak::VE_MEMORY_FULL;
    if (fFont) {
        ovak::VRefPtr<VValueBag> font(new VValueBag, false);
        if ((err = fFont->SaveToBag(*font, kind)) != ovak::VE_OK)
            return err;
        if (!ioBag.AddElement(G::font, font.Get()))
            return ovak::VE_MEMORY_FULL;
    }
    if (!fIconNameId.IsEmpty()) {
        ovak::VRefPtr<VValueBag> icon(new VValueBag, false);
        if ((fIconSource != 0 && !icon->SetLong(G::source, fIconSource)) ||
            (fIconLocation != 1 && !icon->SetLong(G::location, fIconLocation)) ||
            !icon->SetString(G::name_id, fIconNameId) || !ioBag.AddElement(G::icon, icon.Get()))
            return ovak::VE_MEMORY_FULL;
    }
    if (fHelpTip.Get() != nullptr)
        fHelpTip->AddToBag(ioBag);
    return ovak::VE_OK;
}

ovak::VError VGridHeader::LoadFromBag(const VValueBag& inBag)
{
    fName = VString();
    fTitle = VString();
    (void)inBag.GetString(G::object_name, fName);
    (void)inBag.GetString(G::title, fTitle);
    if (const VValueBag* variable = inBag.GetUniqueElement(G::variable)) {
        ovak::VRefPtr<VGridVariable> loaded(new VGridVariable(), false);
        ovak::VError err = loaded->LoadFromBag(*variable);
        if (err != ovak::VE_OK)
            return err;
        fVariable = loaded;
    }
    if (const VValueBag* font = inBag.GetUniqueElement(G::font)) {
        if (!fFont)
            fFont = std::make_unique<VGridFont>();
        ovak::VError err = fFont->LoadFromBag(*font);
        if (err != ovak::VE_OK)
            return err;
    }
    if (const VValueBag* icon = inBag.GetUniqueElement(G::icon)) {
        int32_t source = 0, location = 1;
        (void)icon->GetLong(G::source, source);
        (void)icon->GetLong(G::location, location);
        fIconSource = uint8_t(source);
        fIconLocation = uint8_t(location);
        fIconNameId = VString();
        (void)icon->GetString(G::name_id, fIconNameId);
        ++fIconChanges;
    }
    fHelpTip = ovak::VRefPtr<ovak::VTipRef>(ovak::VTipRef::CreateFromBag(inBag), false);
    return ovak::VE_OK;
}
