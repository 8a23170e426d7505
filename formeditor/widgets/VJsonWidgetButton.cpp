// The button widgets: their slots, their answers to the property list
// with the cascades of the style, their parameter block and display title,
// and their drawing and measures through the control drawing layer.
#include "formeditor/widgets/detail/VJsonWidgetButton.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/drawing/VI_Manager.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VRefPtr.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VScrap.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;
using ButtonBase = VJsonWidgetButton_Base;

// Undo labels of the editor's own actions.
constexpr ::LayoutObject::ObjectProperty kUndoLabelEditText = 20, kUndoLabelDropPicture = 38;

// Pairs a style value with its word in the form's JSON. Prop2Enum walks the table from the front
// and stops at the first match, so a new style needs a row here as well as an entry in
// kStyleByValue, which serves the other direction.
struct StyleWord {
    ButtonBase::e_buttonstyle value;
    const char* word;
};
// The comparison order of the words.
constexpr StyleWord kStyleWords[] = {
    {ButtonBase::e_regular, "regular"},
    {ButtonBase::e_toolbar, "toolbar"},
    {ButtonBase::e_bevel, "bevel"},
    {ButtonBase::e_roundedBevel, "roundedBevel"},
    {ButtonBase::e_gradientBevel, "gradientBevel"},
    {ButtonBase::e_texturedBevel, "texturedBevel"},
    {ButtonBase::e_office, "office"},
    {ButtonBase::e_help, "help"},
    {ButtonBase::e_circular, "circular"},
    {ButtonBase::e_roundedDisclosure, "roundedDisclosure"},
    {ButtonBase::e_disclosure, "disclosure"},
    {ButtonBase::e_custom, "custom"},
    {ButtonBase::e_flat, "flat"},
};
// Indexed by value, from 2.
constexpr const char* kStyleByValue[] = {
    "regular",      "toolbar",    "custom", "circular",      "roundedDisclosure", "office", "bevel",
    "roundedBevel", "disclosure", "help",   "texturedBevel", "gradientBevel",     "flat"};

// The same pairing for the text placement. A table searched by word carries its values with it, so
// the order of its rows is free.
struct PlacementWord {
    ButtonBase::e_textplacement value;
    const char* word;
};
constexpr PlacementWord kPlacementWords[] = {{ButtonBase::e_tp_left, "left"},
                                             {ButtonBase::e_tp_right, "right"},
                                             {ButtonBase::e_tp_top, "top"},
                                             {ButtonBase::e_tp_bottom, "bottom"},
                                             {ButtonBase::e_tp_center, "center"}};
// Read by position, so the order has to follow e_textplacement itself: top comes before right
// here, while kPlacementWords lists right before top. Reordering this table to match the other one
// would write wrong words.
constexpr const char* kPlacementByValue[] = {"left", "top", "right", "bottom", "center"};

// One table serves both directions: Enum2Prop indexes it by the value, and Prop2Enum walks it from
// e_pp_none to e_pp_separated. There is no offset to subtract as in the two tables above, so
// "none" has to stay in the first place.
constexpr const char* kPopupByValue[] = {"none", "linked", "separated"};

// Gives the decimal text of a number for the parameter block. The 64-bit parameter takes enum
// values, flags and 32-bit counts alike without narrowing.
VString ButtonNumberText(int64_t inValue) { return VString(std::to_string(inValue).c_str()); }

}   // namespace

// ---- Word tables

bool ButtonBase::Prop2Enum(const VString& inWord, e_buttonstyle& outValue, int& outError)
{
    // The result is set before the search, so a word that is not in the table still leaves a
    // usable value: outValue is e_regular, outError is 1 and the return is false. The comparison
    // is raw, so the word has to be spelled as in the table.
    outValue = e_regular;
    outError = 0;
    for (const StyleWord& w : kStyleWords)
        if (inWord.EqualToStringRaw(VString(w.word))) {
            outValue = w.value;
            return true;
        }
    outError = 1;
    return false;
}

const char* ButtonBase::Enum2Prop(const e_buttonstyle& inValue, int& outError)
{
    outError = 0;
    // The range test protects the array access, and the subtraction moves the first style to index
    // 0. With e_regular at 2, a value of 4 reads index 2, "custom". A style added after e_flat has
    // to extend both this bound and the table.
    if (inValue >= e_regular && inValue <= e_flat)
        return kStyleByValue[inValue - e_regular];
    outError = 1;
    // A value out of range still returns a word, "regular", so the pointer is never null. Only
    // outError tells this apart from a real regular style.
    return kStyleByValue[0];
}

bool ButtonBase::Prop2Enum(const VString& inWord, e_textplacement& outValue, int& outError)
{
    // An unknown word leaves e_tp_left with outError 1. This differs from the init value of the
    // slot, which is e_tp_bottom, so a caller that ignores the error gets left and not the
    // default.
    outValue = e_tp_left;
    outError = 0;
    for (const PlacementWord& w : kPlacementWords)
        if (inWord.EqualToStringRaw(VString(w.word))) {
            outValue = w.value;
            return true;
        }
    outError = 1;
    return false;
}

const char* ButtonBase::Enum2Prop(const e_textplacement& inValue, int& outError)
{
    outError = 0;
    // The same offset scheme as for the styles: e_tp_left is index 0 and e_tp_center the last
    // entry. Other values give "left" and outError 1.
    if (inValue >= e_tp_left && inValue <= e_tp_center)
        return kPlacementByValue[inValue - e_tp_left];
    outError = 1;
    return kPlacementByValue[0];
}

bool VJsonWidgetPushButton::Prop2Enum(const VString& inWord, e_popupplacement& outValue, int& outError)
{
    outValue = e_pp_none;
    outError = 0;
    // The loop counter is both the table index and the enum value, which is why the match can be
    // cast straight to e_popupplacement. It relies on the values being consecutive.
    for (int v = e_pp_none; v <= e_pp_separated; ++v)
        if (inWord.EqualToStringRaw(VString(kPopupByValue[v]))) {
            outValue = e_popupplacement(v);
            return true;
        }
    outError = 1;
    return false;
}

const char* VJsonWidgetPushButton::Enum2Prop(const e_popupplacement& inValue, int& outError)
{
    outError = 0;
    // Both ends are tested because the value is used as the index as it is; anything outside
    // returns "none" with outError 1.
    if (inValue >= e_pp_none && inValue <= e_pp_separated)
        return kPopupByValue[inValue];
    outError = 1;
    return kPopupByValue[0];
}

// ---- The family

ButtonBase::VJsonWidgetButton_Base(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind)
    : VJsonLayoutObject(inDocument, inJSON), fObjectKind(inKind)
{}

// Neither constructor of the family sets up the slots. The push button, check box and radio button
// call _InitProperties from their own constructor bodies, when their own members exist; a virtual
// call made from here would not reach their versions.
ButtonBase::VJsonWidgetButton_Base(VJSONLayoutDocument* inDocument, const VString& inType, int inKind)
    : VJsonLayoutObject(inDocument, inType), fObjectKind(inKind)
{}

ButtonBase::~VJsonWidgetButton_Base() = default;

// Ties each slot to its default value and its JSON key. Derived classes call this version first
// and then add their own slots. It has to run before DoReadFromJson, since Load and Default work
// on slots that already know their key and default.
void ButtonBase::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    fFont._InitProperties(*this);
    fShortcut._InitProperties(*this);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fFocusable, false, &K::focusable, true);
    InitProp(fMethod, VString(), &K::method, true);
    // The default colour is the word "automatic" and not a colour value, so the stroke slot holds
    // text.
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    InitProp(fText, VString(), &K::text, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fStyle, e_regular, &K::style, true);
    InitProp(fTextPlacement, e_tp_bottom, &K::textPlacement, true);
    InitProp(fCustomOffset, 0, &K::customOffset, true);
    InitProp(fCustomBorderY, 0, &K::customBorderY, true);
    InitProp(fCustomBorderX, 0, &K::customBorderX, true);
    // The default of one frame is also what _PrepareFormatString falls back to when the JSON gives
    // no count.
    InitProp(fIconFrames, 1, &K::iconFrames, true);
    InitProp(fCustomBackgroundPicture, VString(), &K::customBackgroundPicture, true);
    InitProp(fIcon, VString(), &K::icon, true);
}

// Fills the slots from the JSON, base class first. Derived classes call this and then load their
// own slots.
void ButtonBase::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    LoadStrokeColor(*this, fStroke);
    // The type's events are the defaults a reset flag goes back to.
    widgetdrawing::LoadEvents(fEvents, a);
    fShortcut.Load(a);
    // The formula context is set before the data source is loaded, so that it is in place when the
    // text is read. A widget without a document gets null for both the database and the root.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    // The slots are of different types, so each is cast to the common base to let one loop call
    // Load on them all. A new slot that needs no special handling is added to this list and to
    // _InitProperties.
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fText, (VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fFocusable,
          (VJSONLayoutProp*)&fMethod, (VJSONLayoutProp*)&fStyle, (VJSONLayoutProp*)&fTextPlacement,
          (VJSONLayoutProp*)&fCustomOffset, (VJSONLayoutProp*)&fCustomBorderY, (VJSONLayoutProp*)&fCustomBorderX,
          (VJSONLayoutProp*)&fIconFrames, (VJSONLayoutProp*)&fCustomBackgroundPicture, (VJSONLayoutProp*)&fIcon})
        slot->Load(a);
    fFont.Load(a);
    // The parameter block is built from the slots that were just loaded, so a string built earlier
    // no longer fits them.
    MarkStale();
}

int ButtonBase::GetVIObjKindForAutomaticFont() const
{
    // Only the regular style looks like a native control, so only there does the automatic font
    // depend on the kind of button. That is also why a change of style marks the cached font
    // dirty.
    if (fStyle != e_regular)
        return VJsonLayoutObject::GetVIObjKindForAutomaticFont();
    switch (fObjectKind) {
        case VJsonWidgetPushButton::kObjectKind:
            return kVI_PushButton;
        case VJsonWidgetCheckBox::kObjectKind:
            return kVI_CheckBox;
        default:
            return kVI_Radio;
    }
}

// Tells which styles leave the text out of the parameter block. The circular style counts here,
// but not in the shorter tests of DoCanHandleProperty and AllowDrop, so a circular button still
// offers its Text and Icon properties and accepts drops.
bool ButtonBase::IsTitleLessStyle(e_buttonstyle inStyle)
{
    return inStyle == e_circular || inStyle == e_roundedDisclosure || inStyle == e_disclosure || inStyle == e_help;
}

bool ButtonBase::HasIcon() const { return !fIcon.Get().IsEmpty(); }
bool ButtonBase::HasText() const { return !fText.Get().IsEmpty(); }

// Returns the title the editor shows and keeps it until the activation stamp moves on or something
// calls ClearTitleStamp. The cache is filled from a const method, so code that changes the text or
// the data source has to clear the stamp itself.
void ButtonBase::GetTitleForDisplay(VString& outTitle) const
{
    const uint32_t stamp = GetActivationStamp();
    // A stored stamp of 0 means that no title is cached. For example, a title computed at stamp 7
    // is reused while the current stamp is 7 and computed again at 8.
    if (fTitleStamp != 0 && fTitleStamp == stamp) {
        outTitle = fDisplayTitle;
        return;
    }
    fLocalizedTitle = false;
    // Mode 2 shows the name of the data source in place of the text. Without a document the mode
    // counts as 0 and the text is shown.
    const uint16_t mode = GetDocument() != nullptr ? GetDocument()->GetVarDrawingMode() : 0;
    if (mode == 2)
        _GetDataSourceNameForDisplay(fDataSource.Get(), fDisplayTitle);
    else
        fDisplayTitle = fText.Get();
    fTitleStamp = stamp;
    outTitle = fDisplayTitle;
}

void ButtonBase::SetName(const VString& inName)
{
    VJsonLayoutObject::SetName(inName);
    // In mode 2 the title comes from _GetDataSourceNameForDisplay, so the cached one is dropped
    // after a rename. In the other modes the title is the text, which the name does not touch.
    if (GetDocument() != nullptr && GetDocument()->GetVarDrawingMode() == 2)
        ClearTitleStamp();
}

// Fills the parameter block by fixed position; the drawing layer reads the items by their place,
// so an item must not be moved or left out. An item that does not apply stays an empty string.
// Item 10 is left for the push button, which adds its popup placement.
void ButtonBase::_PrepareFormatString(std::vector<VString>& outItems) const
{
    // Every item starts out empty and the vector has its full size, so the assignments below, and
    // those of an override that runs afterwards, can index it directly. Anything already in the
    // vector is discarded.
    outItems.assign(VI_BevelInfoBlock::kItemCount, VString());
    const bool titleLess = IsTitleLessStyle(fStyle);
    if (!titleLess)
        outItems[0] = fText.Get();
    // Pictures are passed as proxy URLs made from the path. The test keeps an empty path as an
    // empty item, so no URL is made for a picture that is not there.
    if (!fIcon.Get().IsEmpty())
        outItems[1] = CreatePictureProxyURL(fIcon.Get());
    if (!fCustomBackgroundPicture.Get().IsEmpty())
        outItems[2] = CreatePictureProxyURL(fCustomBackgroundPicture.Get());
    outItems[3] = ButtonNumberText(fTextPlacement.Get());
    outItems[4] = ButtonNumberText(HasText() ? 1 : 0);
    outItems[5] = ButtonNumberText(!titleLess && HasIcon() ? 1 : 0);
    outItems[6] = ButtonNumberText(fStyle.Get());
    outItems[7] = ButtonNumberText(fCustomBorderX.Get());
    outItems[8] = ButtonNumberText(fCustomBorderY.Get());
    outItems[9] = ButtonNumberText(fCustomOffset.Get());
    // A count of frames the keys do not give is the init value's one.
    const int32_t frames = fIconFrames.IsUndefined() ? fIconFrames.GetInitValue() : fIconFrames.Get();
    // The lower bound covers values from the JSON, which do not pass the correction in
    // SetFamilyProperty: a stored count of -3 goes out as 1.
    outItems[12] = ButtonNumberText(std::max<int32_t>(frames, 1));
}

// Joins the items with ";" between them. A regular check box with the text "OK", no pictures and
// the other values at their defaults starts "OK;;;P;1;0;2;0;0;0;;;1", where P is the placement
// number and the 2 is the regular style. The empty items keep their separators, so the positions
// hold. The call to _PrepareFormatString is virtual, which brings in the push button's item.
VString ButtonBase::_BuildFormatString() const
{
    std::vector<VString> items;
    _PrepareFormatString(items);
    VString joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined.AppendString(VString(";"));
        joined.AppendString(items[i]);
    }
    return joined;
}

// Rebuilds the string only when MarkStale has been called since the last build, so a run of
// property changes costs one rebuild. Code that reads fFormatString has to call this first, as the
// drawing and measuring methods do.
void ButtonBase::UpdateFormatString() const
{
    if (fStaleCount == 0)
        return;
    fFormatString = _BuildFormatString();
    fStaleCount = 0;
}

// Puts the slots that only matter to the bevel forms back to their defaults. The check box and
// radio button call it when their style becomes regular. Each slot listed here is also in
// GetUndoCompanions for the style, which is what lets an undo bring the values back; a slot added
// here belongs there too.
void ButtonBase::ResetBevelProps()
{
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fTextPlacement, (VJSONLayoutProp*)&fIconFrames, (VJSONLayoutProp*)&fIcon,
          (VJSONLayoutProp*)&fCustomBackgroundPicture, (VJSONLayoutProp*)&fCustomOffset,
          (VJSONLayoutProp*)&fCustomBorderY, (VJSONLayoutProp*)&fCustomBorderX})
        slot->Default(a);
    MarkStale();
}

// ---- The property list

int ButtonBase::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    // A base answer other than 1 is final. Each level of the family follows this pattern, so a
    // derived class can only narrow what its base allows and never open up a property the base
    // refused.
    if (base != 1)
        return base;
    switch (inID) {
        case kProp_CustomBackgroundPicture:
        case kProp_CustomOffset:
        case kProp_CustomBorderX:
        case kProp_CustomBorderY:
            // The background picture, the offset and the borders apply to the custom style alone.
            // The slots keep their values under another style; only the answer to the list
            // changes.
            return fStyle == e_custom ? 1 : -1;
        case kProp_Text:
        case kProp_TextPlacement:
        case kProp_Icon:
        case kProp_IconFrames:
            // These three styles draw a fixed symbol, so text and icon do not apply. The circular
            // style is not among them.
            return fStyle == e_roundedDisclosure || fStyle == e_disclosure || fStyle == e_help ? -1 : 1;
        default:
            return 1;
    }
}

// Maps a property id to the slot that stores it, or null when the id is not one of this level.
// Derived classes look up their own ids first and then come here, so one id leads to one slot
// whichever class is asked.
VJSONLayoutProp* ButtonBase::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            return &fStroke;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Text:
            return &fText;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_TextPlacement:
            return &fTextPlacement;
        case kProp_Style:
            return &fStyle;
        case kProp_Icon:
            return &fIcon;
        case kProp_CustomBackgroundPicture:
            return &fCustomBackgroundPicture;
        case kProp_CustomOffset:
            return &fCustomOffset;
        case kProp_CustomBorderX:
            return &fCustomBorderX;
        case kProp_CustomBorderY:
            return &fCustomBorderY;
        case kProp_IconFrames:
            return &fIconFrames;
        default:
            return nullptr;
    }
}

// Brings the cached state back in line with a slot whose value has changed: the title stamp, the
// parameter block, the font and the entry order. SetFamilyProperty does similar work after its own
// Set, so a property that feeds one of these caches needs handling in both places.
void ButtonBase::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            _DrawSpec_UpdateStroke(*this, fStroke.Get());
            break;
        case kProp_DataSource:
            ClearTitleStamp();
            break;
        case kProp_Text:
        case kProp_TextPlacement:
            ClearTitleStamp();
            MarkStale();
            break;
        case kProp_Focusable:
            // Whether the object takes part in the entry order depends on this flag, so the order
            // is updated after the slot holds its new value.
            AddOrRemoveFromEntryOrder();
            break;
        case kProp_Style:
            ClearTitleStamp();
            MarkStale();
            // GetVIObjKindForAutomaticFont answers by style, so the font worked out for the old
            // style may not fit the new one.
            SetCachedFontDirty();
            break;
        case kProp_Icon:
        case kProp_CustomBackgroundPicture:
        case kProp_CustomBorderX:
        case kProp_CustomBorderY:
        case kProp_IconFrames:
            MarkStale();
            break;
        default:
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Stores a property of the family from the command and renews what depends on it. The result is
// false both for an id it does not know and for a data source that was refused; DoSetProperty
// tells the two apart. The two flags are only ever raised here, so a caller has to clear them
// beforehand.
bool ButtonBase::SetFamilyProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                   bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_DataSource:
            fDataSource.Set(*ioCommand, a);
            // The title, the compiler state and the list are renewed even when the command comes
            // back with an error; only the return value reports the refusal.
            ClearTitleStamp();
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return ioCommand->GetError() == 0;
        case kProp_Text:
            fText.Set(*ioCommand, a);
            ClearTitleStamp();
            MarkStale();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_TextPlacement:
            fTextPlacement.Set(*ioCommand, a);
            MarkStale();
            outRelayout = true;
            return true;
        case kProp_Style:
            fStyle.Set(*ioCommand, a);
            MarkStale();
            SetCachedFontDirty();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_IconFrames:
            // A count of 0 or less typed into the list becomes 1.
            if (ioCommand->GetValueKind() == 4 && ioCommand->GetLong() < 1) {
                // The command is corrected along with the slot, so both hold the same number. A
                // typed -2 has value kind 4 and is below 1, so both end up as 1. Values of another
                // kind go to the slot as they are.
                ioCommand->SetLong(1, true);
                fIconFrames.Set(1, a, ioCommand);
            } else {
                fIconFrames.Set(*ioCommand, a);
            }
            MarkStale();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Icon:
        case kProp_CustomBackgroundPicture:
            (inID == kProp_Icon ? fIcon : fCustomBackgroundPicture).Set(*ioCommand, a);
            MarkStale();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_CustomOffset:
            // Only pressing shows the offset: nothing to redraw.
            fCustomOffset.Set(*ioCommand, a);
            return true;
        case kProp_CustomBorderX:
        case kProp_CustomBorderY:
            (inID == kProp_CustomBorderX ? fCustomBorderX : fCustomBorderY).Set(*ioCommand, a);
            MarkStale();
            outRelayout = true;
            return true;
        default:
            return false;
    }
}

bool ButtonBase::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                               bool& outRelayout)
{
    if (SetFamilyProperty(inID, ioCommand, outRefreshList, outRelayout))
        return true;
    // SetFamilyProperty returned false, so either the data source was refused or the id is not a
    // family one. The family ids are listed to stop a refused command from going on to the base
    // class. A property added to SetFamilyProperty belongs in this list too.
    switch (inID) {
        case kProp_Stroke:
        case kProp_DataSource:
        case kProp_Text:
        case kProp_Focusable:
        case kProp_TextPlacement:
        case kProp_Style:
        case kProp_Icon:
        case kProp_CustomBackgroundPicture:
        case kProp_CustomOffset:
        case kProp_CustomBorderX:
        case kProp_CustomBorderY:
        case kProp_IconFrames:
            return false;   // a family property the command was refused for
        case kProp_Top:
        case kProp_Bottom:
        case kProp_Height: {
            // A regular button's automatic font follows its height.
            const short before = GetHeight();
            const bool handled = VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
            if (fStyle == e_regular && GetHeight() != before)
                SetCachedFontDirty();
            return handled;
        }
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// Adds to the list and does not replace it, so each derived class can call its base and then
// append its own slots. Whatever a change of style resets has to be named, or an undo would bring
// back the style without those values.
void ButtonBase::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // The style decides which of the other properties apply: its record
    // keeps them all.
    if (inID == kProp_Style)
        ioIDs.insert(ioIDs.end(), {kProp_Text, kProp_TextPlacement, kProp_CustomOffset, kProp_CustomBorderY,
                                   kProp_CustomBorderX, kProp_IconFrames, kProp_CustomBackgroundPicture, kProp_Icon});
}

void ButtonBase::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // This id takes its choices from a named list here; for the others the base class decides.
    if (inID == 231) {
        _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
        return;
    }
    VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
}

void ButtonBase::DoResetAllProps()
{
    VJsonLayoutObject::DoResetAllProps();
    // A reset can change any slot that feeds the parameter block, so the block is built again at
    // its next use.
    MarkStale();
}

// Catches height changes that reach the widget as new bounds. The old height comes from the
// parameter and the new one from GetHeight. A move from 10..30 to 40..60 keeps the height at 20
// and leaves the font alone; a stretch to 40..70 gives 30 and marks it dirty, in the regular style
// only.
void ButtonBase::DoBoundsChanged(const Rect& inOldBounds)
{
    const int oldHeight = inOldBounds.bottom - inOldBounds.top;
    if (fStyle == e_regular && oldHeight != GetHeight())
        SetCachedFontDirty();
}

// ---- In-place editing, drops, files

void ButtonBase::EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const
{
    outFixedSize = false;
    outBounds = VRect{};
    short kind = 0;
    if (fObjectKind == VJsonWidgetPushButton::kObjectKind)
        kind = kVI_PushButton;
    else if (fObjectKind == VJsonWidgetCheckBox::kObjectKind || fObjectKind == VJsonWidgetRadioButton::kObjectKind)
        kind = kVI_CheckBox;
    // An object kind outside the three leaves with empty bounds. The radio button shares the check
    // box's kind for this measure, although it is drawn with its own.
    if (kind == 0)
        return;
    // The string handed to the drawing object below must be current, as InitVIParms does not renew
    // it.
    UpdateFormatString();
    VIObj vi;
    Rect rect = GetBounds();
    InitVIParms(vi, kind, rect, nullptr, &fFormatString);
    // When the drawing object finds no text rectangle, the base class supplies the bounds instead.
    if (!vi.VIGetTextRectForEditInPlace(VPointOf<double>{0, 0}, outBounds))
        VJsonLayoutObject::EditInPlace_GetEditBounds(outBounds, outFixedSize);
}

// Stores the text typed into the widget. A cancelled edit or an unchanged text creates no undo
// step and leaves the slot alone, but the base class is told of the end in each case.
void ButtonBase::EditInPlace_End(const VString& inText, bool inAccepted)
{
    if (inAccepted && !inText.EqualToStringRaw(fText.Get())) {
        if (VJSONLayoutDocument* document = GetDocument()) {
            document->StartUndoCommand(kUndoLabelEditText);
            // The undo command is created while fText still holds the old text; created after the
            // Set below, it would find the new one.
            document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_Text, &fText, true));
        }
        fText.Set(inText, GetAccessor(), nullptr);
        ClearTitleStamp();
        MarkStale();
    }
    VJsonLayoutObject::EditInPlace_End(inText, inAccepted);
}

// Decides whether a drop would be taken, without changing anything. A picture is looked for first,
// so a scrap with both a picture and text is judged by the rules for pictures alone.
bool ButtonBase::AllowDrop(const VScrap* inScrap, Point, bool inAlternateKey) const
{
    if (inScrap == nullptr || inAlternateKey)
        return false;
    const bool titleLess = fStyle == e_roundedDisclosure || fStyle == e_disclosure || fStyle == e_help;
    if (ScrapHasPicture(*inScrap)) {
        if (titleLess)
            return false;
        // In the regular style only the push button takes a picture. It is then drawn as a bevel
        // because IsPlainPushButton sees the icon, while a regular check box or radio button gives
        // up its icon in ResetBevelProps.
        if (fStyle == e_regular)
            return fObjectKind == VJsonWidgetPushButton::kObjectKind;
        return true;
    }
    if (inScrap->IsTextAvailable())
        return !titleLess;
    return false;
}

// Takes a picture as the icon or a text as the title, as one undoable step. The style and the
// alternate key are not tested here; those rules belong to AllowDrop. A scrap with a picture never
// falls through to its text, even when no path can be made from the picture.
bool ButtonBase::HandleDrop(const VScrap& inScrap, Point)
{
    DragLeave();
    VJSONLayoutDocument* document = GetDocument();
    if (ScrapHasPicture(inScrap)) {
        VString path;
        if (!PicturePathFromScrap(inScrap, false, path))
            return false;   // neither a form-relative path nor a saved file: nothing changes
        if (document != nullptr) {
            document->StartUndoCommand(kUndoLabelDropPicture);
            document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_Icon, &fIcon, true));
        }
        fIcon.Set(path, GetAccessor(), nullptr);
        MarkStale();
        return true;
    }
    VString text;
    // Tested before the undo step is opened, so a drop without text leaves no empty step behind.
    // It also means that a drop cannot clear the title.
    if (!inScrap.GetText(text) || text.IsEmpty())
        return false;
    if (document != nullptr) {
        // The step takes its label from the id of the Text property, while a dropped picture has a
        // label of its own.
        document->StartUndoCommand(kProp_Text);
        document->AddUndoCommand(CreateUndoCommand(kProp_Text));
    }
    fText.Set(text, GetAccessor(), nullptr);
    MarkStale();
    ClearTitleStamp();
    return true;
}

// Adds one entry, even when the icon path is empty. UpdateExternalDependencies takes the front
// entry back as the icon, so the two have to change together if another path is ever listed.
void ButtonBase::GetListExternalDependencies(std::vector<VString>& ioList) const { ioList.push_back(fIcon.Get()); }

void ButtonBase::UpdateExternalDependencies(const std::vector<VString>& inList)
{
    // The list has the icon's entry only; an empty list changes nothing.
    if (inList.empty())
        return;
    // Sets the path directly, without an undo step of its own.
    fIcon.Set(inList.front(), GetAccessor(), nullptr);
    MarkStale();
}

// ---- Drawing and measures

void ButtonBase::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                             const VString* inTitle) const
{
    // The base runs first because the lines below replace some of what it may set. Drawing and
    // measuring both come through here, so they share handler and font and a measured size fits
    // what is drawn.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fBackColor = V8ZColor::sAutomaticFillColor;
    // The flat style is drawn by the print handler and the other styles by the screen handler. The
    // choice depends on the style alone and not on where the drawing goes.
    ioObj.fHandler = fStyle == e_flat ? VI_Manager::GetPrintHandler() : VI_Manager::GetScreenHandler();
    widgetdrawing::SetFont(*this, ioObj);
}

// Measures the bevel form from its content. It returns false when there is nothing to measure; a
// custom button without a usable background picture then leaves both sizes as the caller passed
// them, which BestSize relies on.
bool ButtonBase::MeasureBevel(short& ioWidth, short& ioHeight) const
{
    UpdateFormatString();
    // The context is released and not deleted, hence the custom deleter, which also covers the
    // early returns. It is declared before the drawing object, so it outlives it.
    std::unique_ptr<VGraphicContext, void (*)(VGraphicContext*)> context(VGraphicContext::CreateForComputingMetrics(),
                                                                         [](VGraphicContext* c) { c->Release(); });
    constexpr int16_t kLarge = 5000;
    VIObj vi;
    // The rectangle is far larger than a button, 5000 by 5000, so the present bounds do not limit
    // the content being measured.
    InitVIParms(vi, kVI_Bevel, Rect{0, 0, kLarge, kLarge}, nullptr, &fFormatString);
    vi.fFormat = fFormatString;
    vi.Set8ZObjectType(18, false);
    vi.InitGC(context.get(), 1, false);
    vi.ApplyFontSettings(false);
    // The block is built between InitGC and DeinitGC and after the font settings, because it needs
    // the context and the final font. The sizes read further down are already stored in it.
    VI_BevelInfoBlock block(vi);
    vi.DeinitGC(false);
    if (fStyle != e_custom)
        return block.GetContentBestSize(kLarge, ioWidth, ioHeight);
    // A custom button is as large as its background picture: a picture of 64 by 32 gives a best
    // size of 64 by 32. A side of 0 or less counts as no picture.
    if (block.fBackgroundWidth <= 0 || block.fBackgroundHeight <= 0)
        return false;
    ioWidth = block.fBackgroundWidth;
    ioHeight = block.fBackgroundHeight;
    return true;
}

// Measures the native form of the control with the title now shown. The sizes are written only on
// success, so on a false return the caller's values stand.
bool ButtonBase::MeasureControl(short inKind, char inObjectType, bool inDefault, short inBorder, short& ioWidth,
                                short& ioHeight) const
{
    std::unique_ptr<VGraphicContext, void (*)(VGraphicContext*)> context(VGraphicContext::CreateForComputingMetrics(),
                                                                         [](VGraphicContext* c) { c->Release(); });
    VString title;
    GetTitleForDisplay(title);
    VIObj vi;
    InitVIParms(vi, inKind, GetBounds(), nullptr, &title);
    // Set after InitVIParms, because the push button's version of that method writes its own
    // border style into the same field. The check box and radio button pass 0.
    vi.fStyle = uint16_t(inBorder);
    vi.SetFlag(kVI_FlagDefaultButton, inDefault);
    vi.Set8ZObjectType(inObjectType, false);
    VPointOf<double> size{0, 0};
    (void)vi.VIGetBestSize(context.get(), size, 0);
    // Rounded up so that a fraction does not cut the text: a width of 61.2 becomes 62.
    const int w = int(std::ceil(size.x)), h = int(std::ceil(size.y));
    if (w <= 0 || h <= 0)
        return false;
    // The sizes are kept in shorts. Without the limit a width of 40000 would turn negative in the
    // cast; with it the result is 32767.
    ioWidth = short(std::min(w, 32767));
    ioHeight = short(std::min(h, 32767));
    return true;
}

void ButtonBase::BestSize(short& outWidth, short& outHeight) const
{
    // The base fills both sizes first, which gives the measure something to fall back on when it
    // returns false.
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    (void)MeasureBevel(outWidth, outHeight);
}

// Draws either the native control or the bevel form, as inPlainStyle says. The callers pass the
// same test that their BestSize uses, so the form drawn is the form measured.
void ButtonBase::DrawButton(VGraphicContext& ioContext, const ILayoutEditor* inEditor, const Rect& inRect, short inKind,
                            char inObjectType, char inBevelObjectType, bool inDefault, bool inPlainStyle)
{
    VIObj vi;
    if (inPlainStyle) {
        VString title;
        // The native form needs only the title, which may be the name of the data source. The
        // bevel form below takes the whole parameter block, with text, pictures and style in one
        // string.
        GetTitleForDisplay(title);
        InitVIParms(vi, inKind, inRect, nullptr, &title);
        vi.Set8ZObjectType(inObjectType, false);
    } else {
        UpdateFormatString();
        InitVIParms(vi, kVI_Bevel, inRect, nullptr, &fFormatString);
        // The bevel reads its parameters from fFormat, so the string goes there as well as in the
        // title, just as in MeasureBevel.
        vi.fFormat = fFormatString;
        vi.Set8ZObjectType(inBevelObjectType, false);
    }
    vi.SetFlag(kVI_FlagDefaultButton, inDefault);
    widgetdrawing::DrawClipped(ioContext, vi);
    (void)inEditor;
}

// ---- The push button

VJsonWidgetPushButton::VJsonWidgetPushButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetButton_Base(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetPushButton::VJsonWidgetPushButton(VJSONLayoutDocument* inDocument)
    : VJsonWidgetButton_Base(inDocument, VString("button"), kObjectKind)
{
    _InitProperties();
}

void VJsonWidgetPushButton::_InitProperties()
{
    VJsonWidgetButton_Base::_InitProperties();
    InitProp(fDefaultButton, false, &K::defaultButton, true);
    InitProp(fPopupPlacement, e_pp_none, &K::popupPlacement, true);
    InitProp(fDisplay, true, &K::display, true);
    InitProp(fAction, VString(), &K::action, true);
    InitProp(fDropping, e_dd_none, &K::dropping, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
}

void VJsonWidgetPushButton::DoReadFromJson()
{
    VJsonWidgetButton_Base::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fDefaultButton, (VJSONLayoutProp*)&fPopupPlacement, (VJSONLayoutProp*)&fDisplay,
          (VJSONLayoutProp*)&fAction, (VJSONLayoutProp*)&fDropping, (VJSONLayoutProp*)&fBorderStyle})
        slot->Load(a);
}

// Tells the native form from the bevel form. An icon turns a regular button into a bevel, while a
// flat button stays native with or without one. DrawObject and BestSize both ask this method.
bool VJsonWidgetPushButton::IsPlainPushButton() const
{
    return (fStyle == e_regular && !HasIcon()) || fStyle == e_flat;
}

namespace {
// Styles without a pop-up menu.
bool IsPopupLessStyle(VJsonWidgetButton_Base::e_buttonstyle inStyle)
{
    using B = VJsonWidgetButton_Base;
    return inStyle == B::e_regular || inStyle == B::e_roundedDisclosure || inStyle == B::e_disclosure ||
           inStyle == B::e_help || inStyle == B::e_flat;
}
}   // namespace

int VJsonWidgetPushButton::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetButton_Base::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    switch (inID) {
        case kProp_DefaultButton:
            // A flat button with an icon is still drawn as a native one, but it is not offered
            // this property, so the test is stricter than IsPlainPushButton.
            return (fStyle == e_regular || fStyle == e_flat) && !HasIcon() ? 1 : 0;
        case kProp_PopupPlacement:
            return IsPopupLessStyle(fStyle) ? 0 : 1;
        case kProp_OnAlternateClick:
            if (IsPopupLessStyle(fStyle))
                return 0;
            // The alternate click goes with a separate popup area. A bevel button answers 0 with
            // "none" or "linked" and 1 with "separated".
            return fPopupPlacement == e_pp_separated ? 1 : 0;
        default:
            return 1;
    }
}

VJSONLayoutProp* VJsonWidgetPushButton::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Display:
            return &fDisplay;
        case kProp_DefaultButton:
            return &fDefaultButton;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_Dropping:
            return &fDropping;
        case kProp_PopupPlacement:
            return &fPopupPlacement;
        case kProp_Action:
            return &fAction;
        default:
            return VJsonWidgetButton_Base::GetOwnSlot(inID);
    }
}

void VJsonWidgetPushButton::OwnSlotChanged(ObjectProperty inID)
{
    // The popup placement is item 10 of the parameter block, so a change to it makes the built
    // string stale.
    if (inID == kProp_DefaultButton || inID == kProp_PopupPlacement)
        MarkStale();
    VJsonWidgetButton_Base::OwnSlotChanged(inID);
}

// Handles the push button's own properties and replaces the family's handling of the data source,
// the default button and the style. All other ids go to the base.
bool VJsonWidgetPushButton::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                          bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_Display:
            fDisplay.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_BorderStyle:
            fBorderStyle.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_Dropping:
            fDropping.Set(*ioCommand, a);
            return true;
        case kProp_Action:
            fAction.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_PopupPlacement:
            fPopupPlacement.Set(*ioCommand, a);
            MarkStale();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_DataSource: {
            // Only a plain variable name may be the data source: anything
            // else is refused and the list shows the previous text again.
            const bool set = widgetdrawing::SetVariableDataSource(fDataSource, a, *ioCommand);
            ClearTitleStamp();
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return set;
        }
        case kProp_DefaultButton: {
            // The value can come as text or as a number. With value kind 10 only the exact text
            // "true" turns the option on, so "1" as text means off; for other kinds any number
            // except 0 means on.
            const bool on = ioCommand->GetValueKind() == 10 ? ioCommand->GetString().EqualToStringRaw(VString("true"))
                                                            : ioCommand->GetLong() != 0;
            // Turning the option on goes through the document, because being the default button
            // concerns the form and not just this widget. Turning it off, or having no document,
            // touches only this slot.
            if (on && GetDocument() != nullptr)
                GetDocument()->SetDefaultButton(this, true);
            else
                fDefaultButton.Set(on, a, nullptr);
            ioCommand->SetDefault(false);
            MarkStale();
            outRelayout = true;
            return true;
        }
        case kProp_Style: {
            // The base stores the new style first, so the test below sees the style being switched
            // to. A bevel button with a "linked" popup that becomes regular gets its placement
            // back to the default, "none".
            const bool handled = VJsonWidgetButton_Base::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
            if (fStyle == e_regular || fStyle == e_roundedDisclosure || fStyle == e_disclosure || fStyle == e_help)
                fPopupPlacement.Default(a);
            outRefreshList = outRelayout = true;
            MarkStale();
            return handled;
        }
        default:
            return VJsonWidgetButton_Base::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgetPushButton::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    VJsonWidgetButton_Base::GetUndoCompanions(inID, ioIDs);
    // The popup placement is listed because the style case of DoSetProperty may reset it. The
    // default button option is listed as well, since whether it applies depends on the style.
    if (inID == kProp_Style)
        ioIDs.insert(ioIDs.end(), {kProp_DefaultButton, kProp_PopupPlacement});
}

void VJsonWidgetPushButton::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // Drag and style fill enum slots and use a list of positions. The action slot holds text, so
    // its list is given as suggestions.
    switch (inID) {
        case kProp_Dropping:
            _UpdateChoiceList(ioCommand, VString("OP_DragDrop::button"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_Style:
            _UpdateChoiceList(ioCommand, VString("button::style"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_Action:
            _UpdateChoiceList(ioCommand, VString("button::action"), VJSONLayoutCommand::eChoiceList_Suggest);
            return;
        default:
            VJsonWidgetButton_Base::DoUpdateChoiceList(inID, ioCommand);
    }
}

// Sets only this widget's slot and does not call the document. DoSetProperty calls the document's
// method of the same name, so a call from there back to here cannot start a loop.
void VJsonWidgetPushButton::SetDefaultButton(bool inDefault, bool)
{
    fDefaultButton.Set(inDefault, GetAccessor(), nullptr);
    MarkStale();
}

void VJsonWidgetPushButton::_PrepareFormatString(std::vector<VString>& outItems) const
{
    // The base has to come first: it sizes the vector and empties every item, which would wipe out
    // item 10 if it were set before.
    VJsonWidgetButton_Base::_PrepareFormatString(outItems);
    outItems[10] = ButtonNumberText(fPopupPlacement.Get());
}

void VJsonWidgetPushButton::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                        const VString* inTitle) const
{
    VJsonWidgetButton_Base::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // The fStyle of the drawing object takes the border style here and not the button style, which
    // travels in item 6 of the parameter block. The separate border drawing in DrawObject depends
    // on this line.
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
}

void VJsonWidgetPushButton::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                       short inDY)
{
    // The rectangle on screen comes from the editor and the two offsets; the stored bounds are not
    // changed by drawing.
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    if (!fDisplay.Get()) {
        // A hidden button shows as a dotted frame only.
        VRect frame;
        MacRectToVRect(rect, frame);
        widgetdrawing::DrawHiddenFrame(ioContext, frame);
        // The early return needs its own restore, so that each GCSetupDrawing is matched. A hidden
        // button leaves before the border and the drag highlight, so neither is drawn for it.
        GCRestoreDrawing(ioContext);
        return;
    }
    DrawButton(ioContext, inEditor, rect, kVI_PushButton, 2, 18, fDefaultButton.Get(), IsPlainPushButton());
    // The border is a second drawing object laid over the button, using the area kind and no
    // title. InitVIParms has already given it the border style.
    if (fBorderStyle != e_border_none) {
        VIObj border;
        InitVIParms(border, kVI_Area, rect, nullptr, nullptr);
        widgetdrawing::DrawClipped(ioContext, border);
    }
    // Drawn last so that the highlight lies on top of the button and its border.
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, rect);
    GCRestoreDrawing(ioContext);
}

void VJsonWidgetPushButton::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    // The same test as in DrawObject selects the measure. If the measure fails, the size from the
    // base class above stays.
    if (IsPlainPushButton())
        (void)MeasureControl(kVI_PushButton, 2, fDefaultButton.Get(), short(fBorderStyle.Get()), outWidth, outHeight);
    else
        (void)MeasureBevel(outWidth, outHeight);
}

// ---- Check box and radio button

VJsonWidgetBoolButton::VJsonWidgetBoolButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind)
    : VJsonWidgetButton_Base(inDocument, inJSON, inKind)
{}

VJsonWidgetBoolButton::VJsonWidgetBoolButton(VJSONLayoutDocument* inDocument, const VString& inType, int inKind)
    : VJsonWidgetButton_Base(inDocument, inType, inKind)
{}

// The common part of the check box and the radio button. Their plain form has no place for an icon
// or a movable text, so those properties apply only to the bevel forms.
int VJsonWidgetBoolButton::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetButton_Base::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    switch (inID) {
        case kProp_TextPlacement:
        case kProp_Icon:
        case kProp_IconFrames:
            return IsPlainStyle() ? -1 : 1;
        case kProp_MemorizeValue:
            // Remembering the value is offered only when the document itself memorizes its
            // geometry; without a document the answer is 0.
            return GetDocument() != nullptr && GetDocument()->GetProps().Get_MemorizeGeometry() ? 1 : 0;
        default:
            return 1;
    }
}

VJSONLayoutProp* VJsonWidgetBoolButton::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_MemorizeValue:
            return &fMemorizeValue;
        default:
            return VJsonWidgetButton_Base::GetOwnSlot(inID);
    }
}

void VJsonWidgetBoolButton::OwnSlotChanged(ObjectProperty inID)
{
    // A remembered value changes what the form keeps between uses.
    if (inID == kProp_MemorizeValue && GetDocument() != nullptr)
        GetDocument()->TouchGeometryStamp();
    VJsonWidgetButton_Base::OwnSlotChanged(inID);
}

bool VJsonWidgetBoolButton::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                          bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSourceTypeHint:
            fTypeHint.Set(*ioCommand, a);
            return true;
        case kProp_MemorizeValue:
            fMemorizeValue.Set(*ioCommand, a);
            // The same stamp as in OwnSlotChanged, touched here because the slot is set directly
            // from the command.
            if (GetDocument() != nullptr)
                GetDocument()->TouchGeometryStamp();
            return true;
        case kProp_Style: {
            // The base call stores the new style before it is tested. A check box with an icon and
            // its text on the right that becomes regular loses the icon and goes back to the
            // bottom placement; the style's undo record holds the old values.
            const bool handled = VJsonWidgetButton_Base::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
            if (fStyle == e_regular)
                ResetBevelProps();
            return handled;
        }
        default:
            return VJsonWidgetButton_Base::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// The same path as the push button but without border or hidden state. The kind and object types
// come from virtual methods, so the check box and the radio button share this one method.
void VJsonWidgetBoolButton::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                       short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    DrawButton(ioContext, inEditor, rect, PlainKind(), PlainObjectType(), BevelObjectType(), false, IsPlainStyle());
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, rect);
    GCRestoreDrawing(ioContext);
}

void VJsonWidgetBoolButton::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    // The default flag is false and the border 0 because neither exists for these two controls.
    if (IsPlainStyle())
        (void)MeasureControl(PlainKind(), PlainObjectType(), false, 0, outWidth, outHeight);
    else
        (void)MeasureBevel(outWidth, outHeight);
}

VJsonWidgetCheckBox::VJsonWidgetCheckBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetBoolButton(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetCheckBox::VJsonWidgetCheckBox(VJSONLayoutDocument* inDocument)
    : VJsonWidgetBoolButton(inDocument, VString("checkbox"), kObjectKind)
{
    _InitProperties();
}

short VJsonWidgetCheckBox::PlainKind() const { return kVI_CheckBox; }

// The type hint and the remembered value are members shared with the radio button, but each
// concrete class sets them up itself, since this calls the family's version directly. A further
// class of this sort has to do the same, here and in DoReadFromJson.
void VJsonWidgetCheckBox::_InitProperties()
{
    VJsonWidgetButton_Base::_InitProperties();
    InitProp(fTypeHint, (unsigned char)5, &K::dataSourceTypeHint, true);
    InitProp(fThreeState, false, &K::threeState, true);
    InitProp(fMemorizeValue, false, &K::memorizeValue, true);
    InitProp(fAction, VString(), &K::action, true);
}

void VJsonWidgetCheckBox::DoReadFromJson()
{
    VJsonWidgetButton_Base::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fTypeHint, (VJSONLayoutProp*)&fThreeState,
                                  (VJSONLayoutProp*)&fMemorizeValue, (VJSONLayoutProp*)&fAction})
        slot->Load(a);
}

int VJsonWidgetCheckBox::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetBoolButton::DoCanHandleProperty(inID);
    // Only a 1 for the three-state property needs a closer look; every other answer passes through
    // unchanged.
    if (base != 1 || inID != kProp_ThreeState)
        return base;
    // A third state needs the native form of the control: flat, or regular without an icon. It is
    // the same condition IsPlainPushButton uses for the push button.
    return fStyle == e_flat || (fStyle == e_regular && !HasIcon()) ? 1 : -1;
}

VJSONLayoutProp* VJsonWidgetCheckBox::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_ThreeState:
            return &fThreeState;
        case kProp_Action:
            return &fAction;
        default:
            return VJsonWidgetBoolButton::GetOwnSlot(inID);
    }
}

bool VJsonWidgetCheckBox::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                        bool& outRelayout)
{
    switch (inID) {
        case kProp_ThreeState:
            fThreeState.Set(*ioCommand, GetAccessor());
            return true;
        case kProp_Action:
            fAction.Set(*ioCommand, GetAccessor());
            outRelayout = true;
            return true;
        default:
            return VJsonWidgetBoolButton::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgetCheckBox::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    VJsonWidgetBoolButton::GetUndoCompanions(inID, ioIDs);
    // Whether three states are possible depends on the style, so the style's undo record keeps
    // this slot too.
    if (inID == kProp_Style)
        ioIDs.push_back(kProp_ThreeState);
}

void VJsonWidgetCheckBox::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString("checkbox::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_Style:
            _UpdateChoiceList(ioCommand, VString("checkbox::style"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_Action:
            _UpdateChoiceList(ioCommand, VString("checkbox::action"), VJSONLayoutCommand::eChoiceList_Suggest);
            return;
        default:
            VJsonWidgetBoolButton::DoUpdateChoiceList(inID, ioCommand);
    }
}

VJsonWidgetRadioButton::VJsonWidgetRadioButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetBoolButton(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetRadioButton::VJsonWidgetRadioButton(VJSONLayoutDocument* inDocument)
    : VJsonWidgetBoolButton(inDocument, VString("radio"), kObjectKind)
{
    _InitProperties();
}

// Used for drawing and for the best size. Editing in place measures with the check box kind
// instead.
short VJsonWidgetRadioButton::PlainKind() const { return kVI_Radio; }

// Sets up the two slots shared with the check box, and the group in place of the three-state and
// action slots.
void VJsonWidgetRadioButton::_InitProperties()
{
    VJsonWidgetButton_Base::_InitProperties();
    InitProp(fTypeHint, (unsigned char)5, &K::dataSourceTypeHint, true);
    InitProp(fMemorizeValue, false, &K::memorizeValue, true);
    InitProp(fRadioGroup, VString(), &K::radioGroup, true);
}

void VJsonWidgetRadioButton::DoReadFromJson()
{
    VJsonWidgetButton_Base::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fTypeHint, (VJSONLayoutProp*)&fRadioGroup, (VJSONLayoutProp*)&fMemorizeValue})
        slot->Load(a);
}

VJSONLayoutProp* VJsonWidgetRadioButton::GetOwnSlot(ObjectProperty inID)
{
    return inID == kProp_RadioGroup ? &fRadioGroup : VJsonWidgetBoolButton::GetOwnSlot(inID);
}

bool VJsonWidgetRadioButton::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                           bool& outRelayout)
{
    if (inID == kProp_RadioGroup) {
        // The group is not part of the drawing or the measures here, so neither the list nor the
        // layout is asked to refresh.
        fRadioGroup.Set(*ioCommand, GetAccessor());
        return true;
    }
    return VJsonWidgetBoolButton::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

void VJsonWidgetRadioButton::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString("radio::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_Style:
            _UpdateChoiceList(ioCommand, VString("radio::style"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonWidgetBoolButton::DoUpdateChoiceList(inID, ioCommand);
    }
}

// Ties the class to its type word in the JSON. The word has to be the one the constructor passes
// to its base, "button" here, so that a widget made in the editor is read back as the same class.
// The next two functions do the same for "checkbox" and "radio".
void widgetkind_Button()
{
    VJsonWidgets::RegisterWidget<VJsonWidgetPushButton>("button", 14, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}
void widgetkind_CheckBox()
{
    VJsonWidgets::RegisterWidget<VJsonWidgetCheckBox>("checkbox", 20, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}
void widgetkind_Radio()
{
    VJsonWidgets::RegisterWidget<VJsonWidgetRadioButton>("radio", 22, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}

}   // namespace ovak
