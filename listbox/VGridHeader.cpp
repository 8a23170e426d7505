/*
 * Keeps a column's header cell and ties its sort order to a variable that the language can also
 * change. SetSortOrder pushes the order into the variable's data source and DoSynchronize pulls it
 * back, using the stamp kept in the variable to tell whether the source has changed. Both need a
 * data source, normally bound by DoCreateVariable; without one the order lives only in the field.
 * Bags and other targets share one pair of description methods, while the variable and tips are
 * handled by the base class.
 */
#include "listbox/VGridHeader.h"

#include "listbox/GridBagKeys.h"
#include "listbox/GridJSONWriters.h"
#include "listbox/VFormGrid.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "platform/core/VValueBag.h"
#include "values/datasources/VDataSource.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VValueBag;

VGridHeader::VGridHeader(VGridColumn* inColumn, const VString* inTitle) : VGridHeaderFooter(inColumn)
{
    if (inTitle != nullptr)
        fTitle = *inTitle;
}

VGridHeader::~VGridHeader() = default;

// fFont stays null until a font is set, loaded or duplicated; -1 has all flag bits on, so the
// whole font is copied.
void VGridHeader::GetFont(VGridFont& outFont) const
{
    outFont.FromFont(fFont ? *fFont : VGridFont::sDefaultHeaderFont, -1);
}

// The first call creates a default-built VGridFont, not a copy of the default header font.
// Attributes left out by inFlags thus come from that constructor, and GetFont no longer falls back
// to the header default.
void VGridHeader::SetFont(const VGridFont& inFont, int32_t inFlags)
{
    if (!fFont)
        fFont = std::make_unique<VGridFont>();
    fFont->FromFont(inFont, inFlags);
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
    // Counted even when the name is the same, unlike SetIconSource, which ignores an equal value.
    ++fIconChanges;
}

void VGridHeader::SetSortOrder(int32_t inOrder, bool inUpdate)
{
    if (inOrder == fSortOrder)
        return;
    // Stored before the source is looked up, so the order is kept even when no variable is bound.
    fSortOrder = inOrder;
    VDataSource* source = GetVariable()->GetDataSource();
    if (source == nullptr)
        return;
    (void)source->SetLong(inOrder);
    if (inUpdate) {
        // The stamp must be taken after SetLong. If the write moves it from 4 to 5, keeping 5
        // makes DoSynchronize see no change; without inUpdate the kept 4 differs and the order is
        // read back.
        GetVariable()->SetStamp(source->GetStamp());
        fSortChanged = true;
    }
}

// True means that the variable changed, not that the order differs or could be read.
bool VGridHeader::DoSynchronize()
{
    VDataSource* source = GetVariable()->GetDataSource();
    if (source == nullptr || source->GetStamp() == GetVariable()->GetStamp())
        return false;
    // Taken over before the read, so a value that cannot be read as a long leaves the order alone
    // and is not tried again until the stamp moves.
    GetVariable()->SetStamp(source->GetStamp());
    int32_t order = 0;
    if (source->GetLong(order) == kDS_OK)
        fSortOrder = order;
    return true;
}

// A named variable is bound by its name; an unnamed one gets a dynamic variable only if it has no
// source yet, so a repeated call keeps the first.
void VGridHeader::DoCreateVariable(VFormGrid* inGrid)
{
    if (!GetVariable()->GetName().IsEmpty())
        (void)GetVariable()->DoCreateVariable(inGrid);
    else if (inGrid != nullptr && GetVariable()->GetDataSource() == nullptr)
        (void)GetVariable()->DoCreateDynamicVariable(inGrid, CV_Undefined, false);
    VDataSource* source = GetVariable()->GetDataSource();
    int16_t length = 0;
    // Only a variable still without a type is set to 0; one that already has a type keeps its
    // value.
    if (source != nullptr && source->GetValueKind(length) == CV_Undefined)
        (void)source->SetLong(0);
    // A name with source 0 is switched to source 1, through the setter so that the change is
    // counted.
    if (!fIconNameId.IsEmpty() && fIconSource == 0)
        SetIconSource(1);
}

// If the other header has no own font, this one keeps its font. The sort order is not copied
// either.
void VGridHeader::Duplicate(const VGridHeader& inOther)
{
    if (inOther.fFont) {
        if (!fFont)
            fFont = std::make_unique<VGridFont>();
        fFont->FromFont(*inOther.fFont, -1);
    }
    fTitle = inOther.fTitle;
    DuplicateTip(inOther);
    SetIconSource(inOther.fIconSource);
    SetIconNameId(inOther.fIconNameId);
    fIconLocation = inOther.fIconLocation;
}

ovak::VError VGridHeader::SaveToBag(VValueBag& ioBag, VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridHeader::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    outKind = G::header.GetKeyString();
    if (!ioBag.SetString(G::object_name, GetName()) || !ioBag.SetString(G::title, fTitle))
        return ovak::VE_MEMORY_FULL;
    ovak::VError err = SaveVariable(ioBag);
    if (err != ovak::VE_OK)
        return err;
    VString kind;
    if (fFont) {
        ovak::VDescriptionWriter* font = ioBag.AddElement(G::font);
        if (font == nullptr)
            return ovak::VE_MEMORY_FULL;
        if ((err = fFont->SaveDescription(*font, kind)) != ovak::VE_OK)
            return err;
    }
    // Without a name the whole icon element is left out, source and location included. Source 0
    // and location 1 are omitted because LoadDescription starts from the same values.
    if (!fIconNameId.IsEmpty()) {
        ovak::VDescriptionWriter* icon = ioBag.AddElement(G::icon);
        if (icon == nullptr || (fIconSource != 0 && !icon->SetLong(G::source, fIconSource)) ||
            (fIconLocation != 1 && !icon->SetLong(G::location, fIconLocation)) ||
            !icon->SetString(G::name_id, fIconNameId))
            return ovak::VE_MEMORY_FULL;
    }
    SaveHelpTip(ioBag);
    return ovak::VE_OK;
}

ovak::VError VGridHeader::LoadFromBag(const VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// A missing font, icon or variable element leaves the present one in place, while a missing title
// becomes empty. An error returns at once, with the name and title already replaced.
ovak::VError VGridHeader::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    VString name;
    fTitle = VString();
    (void)inBag.GetString(G::object_name, name);
    SetName(name);
    (void)inBag.GetString(G::title, fTitle);
    ovak::VError err = LoadVariable(inBag);
    if (err != ovak::VE_OK)
        return err;
    if (const ovak::VDescriptionReader* font = inBag.GetUniqueElement(G::font)) {
        if (!fFont)
            fFont = std::make_unique<VGridFont>();
        if ((err = fFont->LoadDescription(*font)) != ovak::VE_OK)
            return err;
    }
    if (const ovak::VDescriptionReader* icon = inBag.GetUniqueElement(G::icon)) {
        int32_t source = 0, location = 1;
        (void)icon->GetLong(G::source, source);
        (void)icon->GetLong(G::location, location);
        // Set directly rather than through the setters, so one load counts as one icon change.
        fIconSource = uint8_t(source);
        fIconLocation = uint8_t(location);
        fIconNameId = VString();
        (void)icon->GetString(G::name_id, fIconNameId);
        ++fIconChanges;
    }
    LoadHelpTip(inBag);
    return ovak::VE_OK;
}

ovak::VJSONObject* VGridHeader::RetainJSONDescription() const
{
    const GridJSONWriters& writers = Grid_GetJSONWriters();
    return writers.fHeader != nullptr ? writers.fHeader(*this) : nullptr;
}
