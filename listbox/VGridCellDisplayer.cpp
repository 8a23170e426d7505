/*
 * Keeps the look of grid cells (font, format, background, lists, entry filter) and builds and runs
 * the controls inside them. A displayer owns only the settings given to it; the font, format,
 * colour and list getters climb the parent chain for the rest, so a sub-displayer made for one row
 * inherits what it does not set. Update takes the value type and the hierarchical flag from the
 * data and then builds the controls, which are chosen from type, format and lists and so must be
 * built again when these change. The same controls serve many rows: each click or drawing lends
 * them the view, the bounds and the row, and takes the view back afterwards. Saving and loading
 * cover the owned settings only.
 */
#include "listbox/VGridCellDisplayer.h"

#include "listbox/GridBagKeys.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;
using ovak::VPoint;
using ovak::VRect;
using ovak::VString;

namespace {

// SetFont compares font names with this one, ignoring case, to turn the password display of the
// format on or off.
const VString kPasswordFont("%password");

// Loads the setting from the one element of that name; a missing or
// repeated element leaves it as it was.
template <class T>
ovak::VError LoadElement(const ovak::VDescriptionReader& inBag, const ovak::StPackedDictionaryKey& inKey,
                         std::unique_ptr<T>& ioSetting)
{
    const ovak::VDescriptionReader* element = inBag.GetUniqueElement(inKey);
    if (element == nullptr)
        return ovak::VE_OK;
    // Made only when the element exists, so a setting absent from the description stays null and
    // is still inherited from the parent.
    if (!ioSetting)
        ioSetting = std::make_unique<T>();
    return ioSetting->LoadDescription(*element);
}

// A null setting writes no element, which keeps it inherited after a reload. The kind the setting
// reports is dropped here.
template <class T>
ovak::VError SaveElement(ovak::VDescriptionWriter& ioBag, const ovak::StPackedDictionaryKey& inKey, const T* inSetting)
{
    if (inSetting == nullptr)
        return ovak::VE_OK;
    ovak::VDescriptionWriter* element = ioBag.AddElement(inKey);
    if (element == nullptr)
        return ovak::VE_MEMORY_FULL;
    VString kind;
    return inSetting->SaveDescription(*element, kind);
}

}   // namespace

// Without settings every pointer stays null and the getters go to the parent; this is how
// GetCellDisplayer makes its sub-displayers. With settings the displayer starts from the defaults
// and can stand at the top of a chain.
VGridCellDisplayer::VGridCellDisplayer(bool inWithSettings, VGridView* inView) : fView(inView)
{
    if (!inWithSettings)
        return;
    fFont = std::make_unique<VGridFont>(VGridFont::sDefaultColumnFont);
    fFormat = std::make_unique<VGridFormat>(VGridFormat::sDefaultFormat);
    fBackColor = std::make_unique<VGridColor>(VGridColor::sDefaultBGColor);
    fListProvider = std::make_unique<VGridListDataProvider>();
}

VGridCellDisplayer::~VGridCellDisplayer() = default;

void VGridCellDisplayer::Clear()
{
    fFont.reset();
    fFormat.reset();
    fBackColor.reset();
    fListProvider.reset();
    fDocCache = nullptr;
    fCellControl.reset();
    fControlsCreated = false;
    fValueType = 0;
    fHierarchical = false;
    fFormatKind = 1;
    fAltButtonTitle = VString();
    // Sub-displayers are emptied but not deleted, so pointers handed out by GetCellDisplayer stay
    // valid.
    for (auto& sub : fSubDisplayers) {
        if (sub)
            sub->Clear();
    }
}

// Indexes start at 1 and a missing sub-displayer is made on demand. Asking for 5 on an empty list
// makes five slots and fills only the last, which is why the loops over the list test for null. A
// later resize moves the owning pointers, not the displayers, so earlier answers stay valid.
VGridCellDisplayer* VGridCellDisplayer::GetCellDisplayer(int32_t inIndex)
{
    if (inIndex < 1)
        return nullptr;
    if (fSubDisplayers.size() < size_t(inIndex))
        fSubDisplayers.resize(size_t(inIndex));
    auto& sub = fSubDisplayers[size_t(inIndex - 1)];
    if (!sub) {
        sub = std::make_unique<VGridCellDisplayer>(false, fView);
        // The parent link is what makes the new displayer inherit; it is not owning, and the
        // parent owns the sub-displayer.
        sub->fParent = this;
        sub->fAllowMixed = fAllowMixed;
    }
    return sub.get();
}

// The lookup that creates nothing: null for an index out of range and for a slot not filled yet.
VGridCellDisplayer* VGridCellDisplayer::FindCellDisplayer(int32_t inIndex) const
{
    return inIndex >= 1 && size_t(inIndex) <= fSubDisplayers.size() ? fSubDisplayers[size_t(inIndex - 1)].get()
                                                                    : nullptr;
}

// Copies the settings the other displayer owns itself, not those it inherits, and where it owns
// none the setting here stays. The entry filter and the mixed flag are copied in any case.
// Controls already built are not touched.
void VGridCellDisplayer::FromCellDisplayer(const VGridCellDisplayer& inOther)
{
    if (inOther.fFont) {
        if (!fFont)
            fFont = std::make_unique<VGridFont>();
        fFont->FromFont(*inOther.fFont, -1);
    }
    if (inOther.fFormat) {
        if (!fFormat)
            fFormat = std::make_unique<VGridFormat>();
        fFormat->FromFormat(*inOther.fFormat, kGridFormat_All);
    }
    if (inOther.fBackColor) {
        if (!fBackColor)
            fBackColor = std::make_unique<VGridColor>();
        fBackColor->FromColor(*inOther.fBackColor, kGridColor_Even | kGridColor_Odd);
    }
    if (inOther.fListProvider)
        GetOwnListDataProvider()->Duplicate(*inOther.fListProvider);
    fEntryFilter = inOther.fEntryFilter;
    fAllowMixed = inOther.fAllowMixed;
}

// ---------------------------------------------------------------------------
// Settings

const VGridFont* VGridCellDisplayer::GetFont() const
{
    // The nearest displayer that owns a font wins, this one first. The pointer belongs to that
    // displayer and ends with its setting; null means that no one in the chain has a font.
    for (const VGridCellDisplayer* d = this; d != nullptr; d = d->fParent)
        if (d->fFont)
            return d->fFont.get();
    return nullptr;
}

const VGridFormat* VGridCellDisplayer::GetFormat() const
{
    // The same climb as for the font. The answer can be null, so callers such as
    // _CreateDataControl test it.
    for (const VGridCellDisplayer* d = this; d != nullptr; d = d->fParent)
        if (d->fFormat)
            return d->fFormat.get();
    return nullptr;
}

const VGridColor* VGridCellDisplayer::GetBackColor() const
{
    for (const VGridCellDisplayer* d = this; d != nullptr; d = d->fParent)
        if (d->fBackColor)
            return d->fBackColor.get();
    return nullptr;
}

void VGridCellDisplayer::SetFont(const VGridFont& inFont, uint32_t inFlags, const VGridFont* inBase)
{
    if (inFlags == 0)
        return;
    // The first own font starts as a full copy of the base, or of inFont without one, because it
    // now hides the parent's font. The parts left out of inFlags would otherwise have no inherited
    // value.
    if (!fFont)
        fFont = std::make_unique<VGridFont>(inBase != nullptr ? *inBase : inFont, -1);
    fFont->FromFont(inFont, int32_t(inFlags));
    const bool password = inFont.GetFontName().EqualToString(kPasswordFont, false);
    // An owned format follows the font in both directions, so leaving the password font clears the
    // flag. Without one, a format is made only to turn the flag on, and from then on GetFormat
    // answers it instead of the parent's.
    if (fFormat) {
        fFormat->SetPassword(password);
    } else if (password) {
        fFormat = std::make_unique<VGridFormat>(VGridFormat::sDefaultFormat);
        fFormat->SetPassword(true);
    }
}

void VGridCellDisplayer::SetFormat(VGridView* inView, const VGridFormat& inFormat, uint32_t inFlags,
                                   const VGridFormat* inBase)
{
    if (!fFormat) {
        // A new own format hides the inherited one, so the base fills all its parts before the
        // flagged ones are replaced.
        fFormat = std::make_unique<VGridFormat>();
        if (inBase != nullptr)
            fFormat->FromFormat(*inBase, kGridFormat_All);
    }
    fFormat->FromFormat(inFormat, inFlags);
    // A new boolean look builds the cell control again.
    constexpr uint32_t kBooleanParts = 0x20 | 0x40 | 0x80 | 0x100;
    // Flags 0x21 share 0x20 with the mask and build the controls again, while 0x01 alone does not.
    // When no control exists yet there is nothing to replace, and the next build reads the new
    // format.
    if ((inFlags & kBooleanParts) != 0 && fControlsCreated)
        SetControlVisible(inView, true, 0, true);
}

// The first own colour takes both the even and the odd row colour from the base, so setting only
// the odd one leaves the even rows as they looked.
void VGridCellDisplayer::SetBackColor(const VGridColor& inColor, int32_t inFlags, const VGridColor* inBase)
{
    if (!fBackColor) {
        fBackColor = std::make_unique<VGridColor>();
        if (inBase != nullptr)
            fBackColor->FromColor(*inBase, kGridColor_Even | kGridColor_Odd);
    }
    fBackColor->FromColor(inColor, inFlags);
}

// With its own colour gone the displayer shows the parent's again.
void VGridCellDisplayer::ResetBackColor() { fBackColor.reset(); }

// Without a filter outFilter keeps what the caller put there. The filter is this displayer's own;
// the parent chain is not asked.
void VGridCellDisplayer::GetEntryFilter(VString& outFilter) const
{
    if (!fEntryFilter.IsEmpty() && !fEntryFilter.IsNull())
        outFilter = fEntryFilter;
}

// Only records the type, here and in the sub-displayers. Controls built for the old type stay
// until SetControlVisible is called with inForce, as Update does on a change.
void VGridCellDisplayer::SetValueType(int32_t inType)
{
    fValueType = inType;
    for (auto& sub : fSubDisplayers)
        if (sub)
            sub->SetValueType(inType);
}

void VGridCellDisplayer::SetHierarchical(bool inOn)
{
    fHierarchical = inOn;
    for (auto& sub : fSubDisplayers)
        if (sub)
            sub->SetHierarchical(inOn);
}

// The order matters: the type is compared before it is overwritten, and both the hierarchical flag
// and the type are set before the controls are built from them. The format kind comes last because
// it may replace the cell control just built. Null data leaves everything as it was.
void VGridCellDisplayer::Update(VGridData* inData, VGridView* inView, uint8_t inFormatKind)
{
    if (inData == nullptr)
        return;
    SetHierarchical(inData->IsHierarchical());
    const bool changed = inData->GetValueType() != fValueType;
    SetValueType(inData->GetValueType());
    // An unchanged type does not force a build, so existing controls are kept. A displayer whose
    // settings gave it no control tries again on each update.
    SetControlVisible(inView, true, 0, changed);
    SetFormatKind(inFormatKind);
    if (fValueType != kLBValue_Object || inData->GetDataKind() != kGridData_Array)
        return;
    auto* array = static_cast<VGridDataArray*>(inData);
    const int32_t rows = array->GetArraySize(false);
    // The elements of an object array can each need another look, so every row gets its own
    // sub-displayer, set up by its value. The value object is owned here and deleted at the end of
    // each turn.
    for (int32_t row = 1; row <= rows; ++row) {
        VGridCellDisplayer* sub = GetCellDisplayer(row);
        std::unique_ptr<VGridCellValue> value(array->GetRowValue(row, 0));
        if (value)
            value->SetupCellDisplayer(inView, sub);
    }
}

// ---------------------------------------------------------------------------
// Lists

VGridListDataProvider* VGridCellDisplayer::GetListDataProvider() const
{
    // The nearest provider answers for all its lists: an own provider hides the parent's
    // completely, even for a kind of list it does not have.
    for (const VGridCellDisplayer* d = this; d != nullptr; d = d->fParent)
        if (d->fListProvider)
            return d->fListProvider.get();
    return nullptr;
}

// Creating the provider already cuts the displayer off from the parent's lists, so this is for
// writing; readers use GetListDataProvider.
VGridListDataProvider* VGridCellDisplayer::GetOwnListDataProvider()
{
    if (!fListProvider)
        fListProvider = std::make_unique<VGridListDataProvider>();
    return fListProvider.get();
}

// Works on the own provider only, so clearing one row's displayer does not empty the lists it
// shares with its parent.
void VGridCellDisplayer::ClearDefaultValues()
{
    if (fListProvider)
        fListProvider->ClearDefaultValues();
}

void VGridCellDisplayer::SetupLists(VGridView* inView)
{
    if (fListProvider)
        fListProvider->SetupLists(inView);
}

// Writes one const query that asks the nearest provider in the chain. Without any provider the
// fallback is answered: -1 for a list ID, 0 for a list reference, false for a question.
#define OVAK_DISPLAYER_QUERY(type, name, fallback, call)                                                               \
    type VGridCellDisplayer::name const                                                                                \
    {                                                                                                                  \
        const VGridListDataProvider* provider = GetListDataProvider();                                                 \
        return provider != nullptr ? provider->call : fallback;                                                        \
    }
OVAK_DISPLAYER_QUERY(int16_t, GetChoiceListID(), int16_t(-1), GetChoiceListID())
OVAK_DISPLAYER_QUERY(int16_t, GetRequiredListID(), int16_t(-1), GetRequiredListID())
OVAK_DISPLAYER_QUERY(int16_t, GetUnitsListID(), int16_t(-1), GetUnitsListID())
OVAK_DISPLAYER_QUERY(int32_t, GetChoiceListRef(), 0, GetChoiceListRef())
OVAK_DISPLAYER_QUERY(int32_t, GetRequiredListRef(), 0, GetRequiredListRef())
OVAK_DISPLAYER_QUERY(int32_t, GetUnitsListRef(), 0, GetUnitsListRef())
OVAK_DISPLAYER_QUERY(ChoiceListSaveMode, GetChoiceListSaveMode(), kChoiceList_SaveValue, GetChoiceListSaveMode())
OVAK_DISPLAYER_QUERY(bool, GetChoiceListAutoInsert(), false, GetChoiceListAutoInsert())
OVAK_DISPLAYER_QUERY(bool, GetChoiceListAllowsDeletion(), false, GetChoiceListAllowsDeletion())
OVAK_DISPLAYER_QUERY(bool, HasValues(), false, HasValues())
OVAK_DISPLAYER_QUERY(bool, HasUnits(), false, HasUnitsList())
OVAK_DISPLAYER_QUERY(bool, HasRequiredList(), false, HasRequiredList())
OVAK_DISPLAYER_QUERY(bool, HasChoiceList(), false, HasChoiceList())
#undef OVAK_DISPLAYER_QUERY

void VGridCellDisplayer::GetChoiceListValues(VGridListDataProvider::Values*& outValues, int32_t inRow) const
{
    // Without a provider outValues is left alone, so the caller sets it beforehand.
    if (const VGridListDataProvider* provider = GetListDataProvider())
        provider->GetChoiceListValues(outValues, inRow);
}

void VGridCellDisplayer::GetRequiredListValues(VGridListDataProvider::Values*& outValues, int32_t inRow) const
{
    if (const VGridListDataProvider* provider = GetListDataProvider())
        provider->GetRequiredListValues(outValues, inRow);
}

void VGridCellDisplayer::GetDropDownValues(VGridView* inView, const VGridFormat& inFormat, int32_t inRow,
                                           VGridListDataProvider::Values*& outValues, bool& outHandedOver) const
{
    // The provider gets this displayer's value type along with the format. Neither output is
    // written when there is no provider, so both need a starting value.
    if (const VGridListDataProvider* provider = GetListDataProvider())
        provider->GetDropDownValues(inView, inFormat, fValueType, inRow, outValues, outHandedOver);
}

bool VGridCellDisplayer::GetDropDownNthValue(int32_t inIndex, VString& outValue, VGridView* inView, int32_t inRow) const
{
    const VGridListDataProvider* provider = GetListDataProvider();
    return provider != nullptr && provider->GetDropDownNthValue(inIndex, outValue, inView, inRow);
}

// ---------------------------------------------------------------------------
// Value bag

ovak::VError VGridCellDisplayer::SaveToBag(ovak::VValueBag& ioBag, VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

// Writes the owned settings in a fixed order and stops at the first error, leaving the elements
// already written in the bag. Inherited settings are left out, so they still follow the parent
// after a reload.
ovak::VError VGridCellDisplayer::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    outKind = VString();
    ovak::VError err = SaveElement(ioBag, G::format, fFormat.get());
    if (err == ovak::VE_OK)
        err = SaveElement(ioBag, G::font, fFont.get());
    if (err == ovak::VE_OK)
        err = SaveElement(ioBag, G::back_color, fBackColor.get());
    if (err == ovak::VE_OK)
        err = SaveElement(ioBag, G::list_data_provider, fListProvider.get());
    return err;
}

ovak::VError VGridCellDisplayer::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// Loads over what is there: an element that is missing leaves its setting unchanged. The first
// error ends the load, and the settings read before it keep their new values.
ovak::VError VGridCellDisplayer::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    ovak::VError err = LoadElement(inBag, G::format, fFormat);
    if (err == ovak::VE_OK)
        err = LoadElement(inBag, G::font, fFont);
    if (err == ovak::VE_OK)
        err = LoadElement(inBag, G::back_color, fBackColor);
    if (err == ovak::VE_OK)
        err = LoadElement(inBag, G::list_data_provider, fListProvider);
    return err;
}

// ---------------------------------------------------------------------------
// In-cell controls

namespace {

// The check box title of the format, as the grid resolves string resources.
VString CheckBoxTitle(VGridView* inView, const VGridFormat* inFormat)
{
    VString title = inFormat != nullptr ? inFormat->GetCheckBoxTitle() : VString();
    IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
    VString resolved;
    // An empty title is not sent to the controller. Without a controller, or when it does not
    // answer kGridCtl_Done, the title is used as written in the format.
    if (!title.IsEmpty() && controller != nullptr &&
        controller->ResolveStringResource(title, resolved) == kGridCtl_Done)
        return resolved;
    return title;
}

}   // namespace

// Drops the old controls and builds up to three: a button beside the value, the cell control
// itself and the triangle of a hierarchical column. Type, format kind, hierarchical flag, format
// and lists must be in place before the call, because later changes to them do not reach the
// controls built here.
void VGridCellDisplayer::_CreateDataControl(VGridView* inView)
{
    const VGridFormat* format = GetFormat();
    VGridListDataProvider* provider = GetListDataProvider();
    // A provider without values counts as none, so neither the units button nor a pop-up is made
    // for it.
    if (provider != nullptr && !provider->HasValues())
        provider = nullptr;
    fCellControl.reset();
    fExtraControl.reset();
    fTreeControl.reset();
    // The button beside the value.
    if (provider != nullptr && provider->HasUnitsList()) {
        fExtraControl = std::make_unique<VGridToggleButton>(inView, this, provider);
    } else if (!fAltButtonTitle.IsEmpty() && !fAltButtonTitle.IsNull()) {
        auto button = std::make_unique<VGridAlternateButton>(this);
        button->SetTitle(fAltButtonTitle);
        fExtraControl = std::move(button);
    }
    const bool number = fValueType >= kLBValue_Word && fValueType <= kLBValue_Real;
    std::unique_ptr<VGridCheckBox> box;
    if (fValueType > kLBValue_Picture) {
        // BLOBs, colours, events, objects and line dashes have no more.
    } else if (number && fFormatKind == 2) {
        box = std::make_unique<VGridCheckBox>(this, true, fAllowMixed);
    } else if (fValueType == kLBValue_Boolean) {
        // A boolean with any other format, or with none, gets no cell control.
        if (format != nullptr && format->GetBooleanFormat() == VGridFormat::kBoolean_CheckBox) {
            box = std::make_unique<VGridCheckBox>(this, false, fAllowMixed);
        } else if (format != nullptr && format->GetBooleanFormat() == VGridFormat::kBoolean_Texts) {
            // The boolean pop-up: its true and false texts.
            std::vector<VString> items;
            // The order of the items is fixed: the true text is first and the false text second.
            for (bool value : {true, false}) {
                VString text;
                format->GetBooleanString(value, text);
                IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
                VString resolved;
                if (controller != nullptr && controller->ResolveStringResource(text, resolved) == kGridCtl_Done)
                    text = resolved;
                items.push_back(text);
            }
            fCellControl =
                std::make_unique<VGridDropDown>(inView, this, std::move(items), true, VGridDropDown::kMode_Boolean);
        }
    } else if (fValueType != 0) {
        // Texts, dates, times, pictures and numbers without a check box: a
        // pop-up over a required or choice list, and the disclosure
        // triangle of a hierarchical column.
        if (provider != nullptr && (provider->HasRequiredList() || provider->HasChoiceList()))
            fCellControl = std::make_unique<VGridDropDown>(inView, this, provider);
        if (fHierarchical) {
            fTreeControl = std::make_unique<VGridTreeItem>(this);
            // Drawing and clicks both skip a triangle that is not enabled.
            fTreeControl->SetControlEnabled(true);
        }
    }
    if (box) {
        box->SetTitle(CheckBoxTitle(inView, format));
        fCellControl = std::move(box);
    }
    // The triangle does not count, so a displayer that has nothing else builds it again each time
    // it is made visible.
    fControlsCreated = fCellControl != nullptr || fExtraControl != nullptr;
}

void VGridCellDisplayer::SetControlVisible(VGridView* inView, bool inVisible, int32_t inRow, bool inForce)
{
    // Without inForce only a change between shown and hidden does any work. The row is not used
    // here but passed on to the sub-displayers, each of which makes this decision for itself.
    if (inForce || inVisible != fControlsCreated) {
        fControlsCreated = false;
        fCellControl.reset();
        fExtraControl.reset();
        fTreeControl.reset();
        if (inVisible)
            _CreateDataControl(inView);
    }
    for (auto& sub : fSubDisplayers)
        if (sub)
            sub->SetControlVisible(inView, inVisible, inRow, inForce);
}

void VGridCellDisplayer::SetFormatKind(uint8_t inKind)
{
    fFormatKind = inKind;
    // The check box test comes first because the cast is valid for a check box only; a pop-up in
    // its place counts as not three-state.
    const bool threeStates =
        fCellControl && fCellControl->IsCheckBox() && static_cast<VGridCheckBox&>(*fCellControl).IsThreeStates();
    // A number changed to kind 2 gets its check box at once, in place of a pop-up if there was
    // one. A box with three states already fits and is kept.
    if (inKind == 2 && fValueType >= kLBValue_Word && fValueType <= kLBValue_Real && !threeStates) {
        auto box = std::make_unique<VGridCheckBox>(this, true, fAllowMixed);
        box->SetTitle(CheckBoxTitle(fView, GetFormat()));
        fCellControl = std::move(box);
        fControlsCreated = true;
    } else if (inKind == 1 && threeStates) {
        fCellControl.reset();
    }
}

// Only tests and changes nothing. The button beside the value is tried first with the whole cell;
// the cell control is then tested in the room left, the same split HandleControlClic uses. A
// colour value has no cell control, so its whole cell counts as a control.
bool VGridCellDisplayer::IsControlClic(const VPoint& inWhere, const VRect& inCell, const VGridCellValue* inValue) const
{
    VRect room = inCell;
    if (fExtraControl && fExtraControl->IsControlEnabled()) {
        if (fExtraControl->HitTest(inWhere, inCell))
            return true;
        fExtraControl->GetAvailableHorizontalRect(room);
    }
    if (fCellControl && fCellControl->IsControlEnabled())
        return fCellControl->HitTest(inWhere, room);
    return !fCellControl && inValue != nullptr && inValue->GetValueType() == kLBValue_Color && inCell.Contains(inWhere);
}

bool VGridCellDisplayer::HandleControlClic(VGridView* inView, int32_t inRow, const VGridCellValue* inValue,
                                           const VPoint& inWhere, const VRect& inCell, uint32_t inModifiers,
                                           bool inWithCellControl)
{
    // The grid view hosts each control for the click: the value message
    // goes to it (and from it to its controller).
    auto press = [&](VGridControl& ioControl, const VRect& inBounds, bool inWithValue) {
        // The control may last have served another row, so bounds, value and row are all set again
        // before the click. It is attached to the view only while it handles the click.
        ioControl.SetBounds(inBounds, false);
        ioControl.SetParentFrame(inView);
        if (inWithValue)
            ioControl.SetValue(inValue, true);
        ioControl.SetRow(inRow);
        const bool taken = ioControl.HandleClic(inWhere, inBounds, inRow, inModifiers);
        ioControl.SetParentFrame(nullptr);
        return taken;
    };
    VRect room = inCell;
    bool taken = false;
    if (fExtraControl && fExtraControl->IsControlEnabled()) {
        taken = press(*fExtraControl, inCell, true);
        if (fExtraControl)
            fExtraControl->GetAvailableHorizontalRect(room);
    }
    // The button beside the value ends the click when it takes it. Without inWithCellControl that
    // button is the only one asked.
    if (taken || !inWithCellControl)
        return taken;
    if (fCellControl && fCellControl->IsControlEnabled())
        return press(*fCellControl, room, true);
    if (!fCellControl && inView != nullptr && inValue != nullptr && inValue->GetValueType() == kLBValue_Color &&
        inCell.Contains(inWhere)) {
        // A colour cell: the view's controller answers the colour click.
        inView->ListenToFrameMessage(nullptr, ovak::VFrameMessage(VGridControl::kMessage_ColorClic));
        return true;
    }
    return false;
}

// False tells the caller that no triangle was drawn, because the column is not hierarchical or the
// control is not enabled.
bool VGridCellDisplayer::DrawExpandCollapseControl(VGridView* inView, ovak::VGraphicContext& ioContext, int32_t inRow,
                                                   const ovak::VRect& inRect, bool inCollapsed, bool inHot)
{
    auto* triangle = dynamic_cast<VGridTreeItem*>(fTreeControl.get());
    if (triangle == nullptr || !triangle->IsControlEnabled())
        return false;
    triangle->SetBounds(inRect, false);
    triangle->SetParentFrame(inView);
    triangle->SetRow(inRow);
    triangle->SetCollapsed(inCollapsed);
    triangle->SetHot(inHot);
    triangle->Draw(ioContext, inRect);
    // The hot look is for this one drawing: left on, it would show on the next row drawn with the
    // same triangle.
    triangle->SetHot(false);
    triangle->SetParentFrame(nullptr);
    return true;
}

// Takes the rectangle from the caller, which must pass the one used for drawing so that the click
// matches what is seen. The answer is whether the triangle took the click, and false when there is
// none.
bool VGridCellDisplayer::HandleExpandCollapseControlClic(VGridView* inView, int32_t inRow, const VRect& inRect,
                                                         const VPoint& inWhere, uint32_t inModifiers)
{
    if (!fTreeControl || !fTreeControl->IsControlEnabled())
        return false;
    fTreeControl->SetBounds(inRect, false);
    fTreeControl->SetParentFrame(inView);
    fTreeControl->SetRow(inRow);
    const bool taken = fTreeControl->HandleClic(inWhere, inRect, inRow, inModifiers);
    fTreeControl->SetParentFrame(nullptr);
    return taken;
}
