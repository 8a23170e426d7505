// The header of a list box column: its title, help tip, icon and variable,
// and the title the editor shows by the display mode of variables, cached
// by the document's activation stamp.
#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/VJSONFormKeys.h"
#include "opening/localization/V8ZLocalizationManager.h"

namespace ovak {

namespace {
namespace KH = VJSONFormKeys;
}   // namespace

// Takes the grid from the list box when there is one, else null. The stored title and the other
// values come later, when the list box calls ReadFromJson.
VJsonGridSubObjectHeader::VJsonGridSubObjectHeader(VJSONLayoutDocument* inDocument, VJSONObject* inJSON,
                                                   VJsonWidgetListBox* inListBox, int inPosition)
    : VJsonGridSubObject(inDocument, inJSON, inListBox, inListBox != nullptr ? inListBox->GetGridView() : nullptr,
                         inPosition)
{
    _InitProperties();
}

void VJsonGridSubObjectHeader::_InitProperties()
{
    VJsonGridSubObject::_InitProperties();
    InitProp(fTitle, VString(), &KH::text, false);
    InitProp(fTooltip, VJSONValue(VString()), &KH::tooltip, false);
    InitProp(fIcon, VString(), &KH::icon, false);
    InitProp(fIconPlacement, VString(), &KH::iconPlacement, false);
    InitProp(fDataSource, VString(), &KH::dataSource, false);
}

// Loads the base's values and the five slots of the header. A slot added to _InitProperties needs
// an entry here as well.
void VJsonGridSubObjectHeader::DoReadFromJson()
{
    VJsonGridSubObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fTitle, (VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fIcon,
                                  (VJSONLayoutProp*)&fIconPlacement, (VJSONLayoutProp*)&fDataSource})
        slot->Load(a);
    // Zero means that no title is cached, so the next GetTitleForDisplay builds one from the
    // values just loaded.
    fCacheStamp = 0;
}

VJSONLayoutProp* VJsonGridSubObjectHeader::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Title:
            return &fTitle;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Icon:
            return &fIcon;
        case kProp_IconPlacement:
            return &fIconPlacement;
        default:
            return VJsonGridSubObject::GetOwnSlot(inID);
    }
}

// Makes the header's name its title. This Set does not go through OwnSlotChanged here, so the
// cached title has to be dropped by hand.
void VJsonGridSubObjectHeader::_InitTitle()
{
    fTitle.Set(GetName(), GetAccessor(), nullptr);
    fCacheStamp = 0;
}

// Only display mode 2 drops the cached title. In the other modes the shown text starts from
// fTitle, which a new name leaves alone.
void VJsonGridSubObjectHeader::SetName(const VString& inName)
{
    VJsonGridSubObject::SetName(inName);
    if (GetDocument() != nullptr && GetDocument()->GetVarDrawingMode() == 2)
        fCacheStamp = 0;
}

// The title and the data source both feed GetTitleForDisplay, so a change of either drops the
// cached text. The data source also marks the header for the compiler.
void VJsonGridSubObjectHeader::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Title || inID == kProp_DataSource)
        fCacheStamp = 0;
    if (inID == kProp_DataSource)
        SetDirtyForCompiler();
    VJsonGridSubObject::OwnSlotChanged(inID);
}

// The help tip and the data source are set here only when the header has a column; otherwise they
// go to the base like the rest.
bool VJsonGridSubObjectHeader::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                             bool& outRelayout)
{
    if (inID == kProp_Tooltip && HasColumn())
        return HelpTips_SetProp(ioCommand, fTooltip, outRefreshList, outRelayout);
    if (inID == kProp_DataSource && HasColumn()) {
        fDataSource.Set(*ioCommand, GetAccessor());
        // Drops the cached title and marks the header for the compiler, so it must follow the Set.
        OwnSlotChanged(inID);
        outRefreshList = outRelayout = true;
        return true;
    }
    return VJsonGridSubObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

// Gives 1 for "left", 2 for "right" and 0 for other words, including the empty initial value.
int VJsonGridSubObjectHeader::GetIconLocation() const
{
    const VString& placement = fIconPlacement.Get();
    return placement.EqualToStringRaw(VString("left")) ? 1 : placement.EqualToStringRaw(VString("right")) ? 2 : 0;
}

// Returns the cached title while the activation stamp is unchanged, else builds it again: it looks
// up a localized text, then picks what to show by the display mode. Code that changes an input
// without a new stamp must set fCacheStamp to 0.
VString VJsonGridSubObjectHeader::GetTitleForDisplay()
{
    const uint32_t stamp = GetActivationStamp();
    // The test against 0 keeps a dropped cache from matching a stamp that is itself 0.
    if (fCacheStamp != 0 && fCacheStamp == stamp)
        return fCachedTitle;
    // Cleared before the lookup, so a title that is no longer found does not keep the mark of an
    // earlier one. A cached return leaves the mark as the last build set it.
    SetLocalized(false);
    VString title = fTitle.Get();
    VJSONLayoutDocument* document = GetDocument();
    V8ZDatabase* database = document != nullptr ? document->GetDatabase() : nullptr;
    V8ZLocalizationManager* strings = database != nullptr ? database->GetLocalizationManager() : nullptr;
    // An empty title, or a document without a database or localization manager, skips the lookup
    // and keeps the stored text.
    if (!title.IsEmpty() && strings != nullptr) {
        std::vector<VString> context;
        GetCanonicalURL(context);
        VString localized;
        if (strings->LocalizeString(title, &context, nullptr, localized)) {
            title = localized;
            SetLocalized(true);
        }
    }
    const uint16_t mode = document != nullptr ? document->GetVarDrawingMode() : 0;
    // Mode 2 shows the name made from the data source, mode 1 the localized title, and other modes
    // the stored title even when a localized one was found.
    if (mode == 2)
        _GetDataSourceNameForDisplay(fDataSource.Get(), fCachedTitle);
    else if (mode == 1)
        fCachedTitle = title;
    else
        fCachedTitle = fTitle.Get();
    // Stored after the text is complete, so the stamp stands for a finished title.
    fCacheStamp = stamp;
    return fCachedTitle;
}

}   // namespace ovak
