// The parts of a list box: their own style with the list box's behind it,
// the width of a header's or footer's column, and the effective style as
// the grid's font; the list box that holds them.
#include "formeditor/widgets/detail/VJsonGridSubObject.h"

#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VJSONFormKeys.h"
#include "listbox/VGridFont.h"
#include "platform/graphics/VFont.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// The five font ids run without a gap, family, size, weight, style and decoration. The two
// switches below send whatever they don't list to the decoration, so callers test the id here
// first.
bool IsPartFontID(::LayoutObject::ObjectProperty inID) { return inID >= 231 && inID <= 235; }

// The font key of a font property.
const VString& PartFontKey(::LayoutObject::ObjectProperty inID)
{
    switch (inID) {
        case 231:
            return K::fontFamily;
        case 232:
            return K::fontSize;
        case 233:
            return K::fontWeight;
        case 234:
            return K::fontStyle;
        default:
            return K::textDecoration;
    }
}

// Fills the command from the spec it is given, which may be the part's or the list box's; the
// caller chooses which and marks the default.
void PartFontCommand(const VJSONFontSpec& inSpec, ::LayoutObject::ObjectProperty inID, VJSONLayoutCommand& ioCommand)
{
    switch (inID) {
        case 231:
            inSpec.UpdateCommand_FontFamilly(ioCommand);
            break;
        case 232:
            inSpec.UpdateCommand_FontSize(ioCommand);
            break;
        case 233:
            inSpec.UpdateCommand_FontWeight(ioCommand);
            break;
        case 234:
            inSpec.UpdateCommand_FontStyle(ioCommand);
            break;
        default:
            inSpec.UpdateCommand_TextDecoration(ioCommand);
            break;
    }
}

}   // namespace

// ---- Word tables

bool VJsonGridSubObject::Prop2Enum(const VString& inWord, e_listboxwordwrap& outValue, int& outError)
{
    // The value is set to none before the word is compared, so an unknown word leaves a usable
    // value along with error 1 and a false result.
    outError = 0;
    outValue = e_lbwrap_none;
    if (inWord.EqualToStringRaw(VString("none")))
        return true;
    if (inWord.EqualToStringRaw(VString("normal"))) {
        outValue = e_lbwrap_normal;
        return true;
    }
    outError = 1;
    return false;
}

// Gives a word for every value: one outside the two known ones comes back as "none", and only
// outError tells it from a real none.
const char* VJsonGridSubObject::Enum2Prop(const e_listboxwordwrap& inValue, int& outError)
{
    outError = inValue == e_lbwrap_none || inValue == e_lbwrap_normal ? 0 : 1;
    return inValue == e_lbwrap_normal ? "normal" : "none";
}

// Same contract as the word wrap table: an unknown word gives e_truncate_none, error 1 and false.
bool VJsonGridSubObject::Prop2Enum(const VString& inWord, e_truncatemode& outValue, int& outError)
{
    outError = 0;
    outValue = e_truncate_none;
    if (inWord.EqualToStringRaw(VString("none")))
        return true;
    if (inWord.EqualToStringRaw(VString("withEllipsis"))) {
        outValue = e_truncate_withEllipsis;
        return true;
    }
    outError = 1;
    return false;
}

const char* VJsonGridSubObject::Enum2Prop(const e_truncatemode& inValue, int& outError)
{
    outError = inValue == e_truncate_none || inValue == e_truncate_withEllipsis ? 0 : 1;
    return inValue == e_truncate_withEllipsis ? "withEllipsis" : "none";
}

// ---- The parts

VJsonGridSubObject::VJsonGridSubObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON,
                                       VJsonWidgetListBox* inListBox, VGridView* inGridView, int inPosition)
    : VJsonLayoutObject(inDocument, inJSON, static_cast<const VJSONObject*>(nullptr)), fListBox(inListBox),
      fGridView(inGridView), fPosition(inPosition)
{}

VJsonGridSubObject::~VJsonGridSubObject() = default;

// Ties each slot to its JSON key and to the value it has when the key is missing. The automatic
// defaults matter: a slot at its default lets the list box's value through in DoGetProperty and
// UpdateVGridFont.
void VJsonGridSubObject::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    fFont._InitProperties(*this);
    InitProp(fStroke, VString("automatic"), &K::stroke, false);
    InitProp(fNameSlot, VString(), &K::name, false);
    InitProp(fTextAlign, e_h_automatic, &K::textAlign, false);
    InitProp(fVerticalAlign, e_v_automatic, &K::verticalAlign, false);
    InitProp(fMethod, VString(), &K::method, false);
}

// Loads the part's own values only; nothing of the list box is copied in. The fallback is worked
// out at each read, so a later change of the list box shows in its parts without a reload.
void VJsonGridSubObject::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    fNameSlot.Load(a);
    // Remembers whether the JSON named the part. SetName later writes the key only in that case,
    // so a name given by the program does not add one.
    fWriteName = a.IsDefined(K::name);
    // The base version is called by its full name to set the name in memory without passing
    // through SetName below, which could write it back to the JSON being read.
    VJsonLayoutObject::SetName(fNameSlot.Get());
    LoadStrokeColor(*this, fStroke);
    fFont.Load(a);
    fTextAlign.Load(a);
    fVerticalAlign.Load(a);
    fMethod.Load(a);
}

void VJsonGridSubObject::SetName(const VString& inName)
{
    VJsonLayoutObject::SetName(inName);
    if (fWriteName)
        fNameSlot.Set(inName, GetAccessor(), nullptr);
}

// False without a list box and also when the list box has no column at this position.
// DoGetProperty and DoSetProperty then leave the command or the slots alone.
bool VJsonGridSubObject::HasColumn() const
{
    return fListBox != nullptr && fListBox->GetSubObjectColumn(fPosition) != nullptr;
}

// Finds the column that shares this part's position. The result is null for sub-object kind 1 and
// for a part without a list box, so the callers that forward a width test it.
VJsonLayoutObject* VJsonGridSubObject::ColumnOfPart() const
{
    if (GetSubObjectKind() == 1 || fListBox == nullptr)
        return nullptr;
    return fListBox->GetSubObjectColumn(fPosition);
}

// The family decides alone, apart from the other font keys: a part that gives only a size still
// uses the list box's family. The cast is there because GetAccessor is not a const method.
const VJSONFontSpec& VJsonGridSubObject::FamilySpec() const
{
    if (const_cast<VJsonGridSubObject*>(this)->GetAccessor().IsDefined(K::fontFamily) || fListBox == nullptr)
        return fFont;
    return *fListBox->GetJSONFontSpec();
}

// Only the font size gets a further test, and only when the base answered 1. The theme may come
// from the list box, since FamilySpec falls back on it.
int VJsonGridSubObject::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1 || inID != 232)
        return base;
    // A theme gives its own size.
    return FamilySpec().IsTheme() ? 0 : 1;
}

// Shows the effective value, not just the stored one. For a part whose JSON has only a font size,
// id 232 comes from fFont, while 231 comes from the list box and is marked as default.
void VJsonGridSubObject::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (!HasColumn())
        return;
    if (IsPartFontID(inID)) {
        // The key is tested, not the value, so a part that repeats the list box's value still
        // counts as having its own. The part's spec also serves when the list box has none.
        if (GetAccessor().IsDefined(PartFontKey(inID)) || fListBox->GetJSONFontSpec() == nullptr) {
            PartFontCommand(fFont, inID, *ioCommand);
        } else {
            PartFontCommand(*fListBox->GetJSONFontSpec(), inID, *ioCommand);
            ioCommand->SetDefault(true);
        }
        return;
    }
    switch (inID) {
        case kProp_Stroke:
        case kProp_TextAlign:
        case kProp_VerticalAlign: {
            // The three slots have different types; the cast to their common base lets one piece
            // of code serve them.
            VJSONLayoutProp& slot = inID == kProp_Stroke      ? (VJSONLayoutProp&)fStroke
                                    : inID == kProp_TextAlign ? (VJSONLayoutProp&)fTextAlign
                                                              : (VJSONLayoutProp&)fVerticalAlign;
            if (!slot.IsDefault()) {
                ioCommand->SetValue(slot);
            } else {
                // The list box's value shows, marked as the default.
                fListBox->GetProperty(inID, ioCommand);
                ioCommand->SetDefault(true);
            }
            return;
        }
        case kProp_ColumnWidth:
            // A header's or footer's width is its column's.
            if (GetOwnSlot(inID) == nullptr) {
                if (VJsonLayoutObject* column = ColumnOfPart())
                    column->GetProperty(inID, ioCommand);
                return;
            }
            // Reached by a part that holds its own width slot, as a column does through its
            // GetOwnSlot.
            VJsonLayoutObject::DoGetProperty(inID, ioCommand);
            return;
        default:
            VJsonLayoutObject::DoGetProperty(inID, ioCommand);
    }
}

// A change takes one of three ways. Stroke and alignments are stored here and share the refresh at
// the end, a width goes to the column, and the rest goes through GetOwnSlot or the base. A new
// slot in a derived class therefore needs only an entry in its GetOwnSlot.
bool VJsonGridSubObject::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    // A name the user gives is the part's own, kept in its JSON.
    if (inID == kProp_ObjectName)
        fWriteName = true;
    // Reported as handled although nothing is stored. The name flag is already on at this point,
    // even when the call stops here.
    if (!HasColumn())
        return true;
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            break;
        case kProp_TextAlign:
            fTextAlign.Set(*ioCommand, a);
            break;
        case kProp_VerticalAlign:
            fVerticalAlign.Set(*ioCommand, a);
            break;
        case kProp_ColumnWidth:
            // The column's own rules apply to a width given on its header or footer: with a column
            // minimum of 50, a 20 typed there gives 50. A column handles this id in its own
            // DoSetProperty and does not come here.
            if (VJsonLayoutObject* column = ColumnOfPart())
                return column->SetProperty(inID, ioCommand, outRefreshList, outRelayout);
            return true;
        default: {
            // Serves the slots that derived classes add, such as a column's formats and lists.
            if (VJSONLayoutProp* own = GetOwnSlot(inID)) {
                own->Set(*ioCommand, a);
                // OwnSlotChanged refreshes the grid itself, so this branch returns instead of
                // running into the shared refresh below.
                OwnSlotChanged(inID);
                outRelayout = true;
                return true;
            }
            const bool handled = VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
            // The base stores the font value but the grid works with a font of its own, filled by
            // UpdateVGridFont, so the grid part has to be updated after the base is done.
            if (IsPartFontID(inID))
                UpdateGUI(inID);
            return handled;
        }
    }
    UpdateGUI(inID);
    outRelayout = true;
    return true;
}

// Answers null for an id without a slot of its own, and callers rely on that: for the width, null
// means that the column holds it. The slots stay owned by the part.
VJSONLayoutProp* VJsonGridSubObject::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            return &fStroke;
        case kProp_TextAlign:
            return &fTextAlign;
        case kProp_VerticalAlign:
            return &fVerticalAlign;
        default:
            return nullptr;
    }
}

void VJsonGridSubObject::OwnSlotChanged(ObjectProperty inID)
{
    // A reset removes the key, as "stroke"'s does: the list box's value
    // shows again.
    if (inID == kProp_Stroke)
        _DrawSpec_UpdateStroke(*this, fStroke.Get());
    UpdateGUI(inID);
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Without a column there is no width to reset, and the call still counts as handled. Font ids
// refresh the grid after the base, once the part's value is gone and the list box's applies.
bool VJsonGridSubObject::DoResetProperty(ObjectProperty inID)
{
    // A header's or footer's width is its column's.
    if (inID == kProp_ColumnWidth && GetOwnSlot(inID) == nullptr) {
        VJsonLayoutObject* column = ColumnOfPart();
        return column == nullptr || column->ResetProperty(inID);
    }
    const bool handled = VJsonLayoutObject::DoResetProperty(inID);
    if (IsPartFontID(inID))
        UpdateGUI(inID);
    return handled;
}

// The column makes the record, since the width lives there; a record made for the header or footer
// would save nothing that changes. The result is null when there is no column.
VJSONUndo_JSONProp* VJsonGridSubObject::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID == kProp_ColumnWidth && GetOwnSlot(inID) == nullptr) {
        VJsonLayoutObject* column = ColumnOfPart();
        return column != nullptr ? column->CreateUndoCommand(inID) : nullptr;
    }
    return VJsonLayoutObject::DoCreateUndoCommand(inID);
}

bool VJsonGridSubObject::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    // The base puts the saved values back first; refreshing the grid before it would show the font
    // that is being undone.
    const bool applied = VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
    if (IsPartFontID(ioRecord.GetID()))
        UpdateGUI(ioRecord.GetID());
    return applied;
}

void VJsonGridSubObject::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == 231) {
        _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
        return;
    }
    VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
}

// Writes the effective style into ioFont and raises bits in outChanged beside the fields it sets.
// A plain family ends with 0x3fe. A theme whose font cannot be had leaves name and size as they
// were and ends with 0x3f8.
void VJsonGridSubObject::UpdateVGridFont(VGridFont& ioFont, unsigned& outChanged)
{
    outChanged = 0;
    // Both tests come before FamilySpec, which dereferences the list box's spec. On this exit
    // ioFont is untouched and outChanged is 0.
    if (fListBox == nullptr || fListBox->GetJSONFontSpec() == nullptr)
        return;
    const VJSONFontSpec& box = *fListBox->GetJSONFontSpec();
    VJSONFormPropsAccessor& own = GetAccessor();
    const VJSONFontSpec& family = FamilySpec();
    if (family.IsTheme()) {
        outChanged |= 0x200;
        ioFont.SetAutomaticStyleSheet(family.GetAutoStyleSheetType());
        VRefPtr<VFont> font(RetainAutomaticFont(1.0), false);
        if (font.Get() != nullptr) {
            ioFont.SetFontName(font->GetName());
            ioFont.SetSize(int16_t(font->GetPixelSize()));
            ioFont.SetFontFace(font->GetFace());
            outChanged |= 0x23e;
        }
    } else {
        outChanged |= 0x202;
        ioFont.SetFontName(family.Get_FontFamilly());
        // ioFont may still carry the style sheet of an earlier theme family, so a plain family
        // clears it.
        ioFont.SetAutomaticStyleSheet(0);
        outChanged |= 0x4;
        // Size and family fall back separately: a part with its own family and no size, in a list
        // box of size 12, gets its own family at 12.
        ioFont.SetSize(int16_t(own.IsDefined(K::fontSize) ? fFont.Get_FontSize() : box.Get_FontSize()));
    }
    // Each face part from the part's own key, else the list box's.
    const VFontFace ownFace = fFont.GetVFontFace(), boxFace = box.GetVFontFace();
    // The key is tested as well as the bit, because a plain face has no bit to show that it was
    // asked for. A part with "fontWeight" normal in a bold list box has the key without the bold
    // bit, so it stays plain.
    const auto part = [&](const VString& inKey, VFontFace inBit) {
        return ((own.IsDefined(inKey) ? ownFace : boxFace) & inBit) != 0;
    };
    uint32_t face = 0;
    if (part(K::fontStyle, kFontFaceItalic))
        face |= kGridFace_Italic;
    if (part(K::fontWeight, kFontFaceBold))
        face |= kGridFace_Bold;
    if (part(K::textDecoration, kFontFaceUnderline))
        face |= kGridFace_Underline;
    // Runs after both branches, so the face built from the keys is the one that stays, also for a
    // theme.
    ioFont.SetFontFace(face);
    outChanged |= 0x38;

    // The list box is asked through GetProperty, which fills a command, and not through its slots.
    // The three values are fetched even when the part has its own, and are used below only where
    // its slot is at the default.
    VJSONLayoutCommand stroke(kProp_Stroke), hAlign(kProp_TextAlign), vAlign(kProp_VerticalAlign);
    fListBox->GetProperty(kProp_Stroke, &stroke);
    fListBox->GetProperty(kProp_TextAlign, &hAlign);
    fListBox->GetProperty(kProp_VerticalAlign, &vAlign);
    V8ZColor color;
    (void)CSSColorTo8ZColor(!fStroke.IsDefault() ? fStroke.Get() : stroke.GetString(), color);
    ioFont.SetColor(color.GetColor());
    outChanged |= 0x40;
    // The slot holds an enum and the command a number; the cast gives both sides of the choice one
    // type before the conversion to a grid alignment.
    ioFont.SetHAlignment(e_textalign2AlignStyle(!fTextAlign.IsDefault() ? int(fTextAlign.Get()) : hAlign.GetLong()));
    outChanged |= 0x80;
    ioFont.SetVAlignment(
        e_textalign2AlignStyle(!fVerticalAlign.IsDefault() ? int(fVerticalAlign.Get()) : vAlign.GetLong()));
    outChanged |= 0x100;
}

// The id is ignored: the list box is handed the whole part whichever property changed. A part
// without a list box has no grid to update.
void VJsonGridSubObject::UpdateGUI(ObjectProperty)
{
    if (fListBox != nullptr)
        fListBox->UpdateGridPart(*this);
}

VJsonGridSubObjectColumn::VJsonGridSubObjectColumn(VJSONLayoutDocument* inDocument, VJSONObject* inJSON,
                                                   VJsonWidgetListBox* inListBox, int inPosition)
    : VJsonGridSubObject(inDocument, inJSON, inListBox, inListBox != nullptr ? inListBox->GetGridView() : nullptr,
                         inPosition)
{
    // Called here and not in the base constructor, because the column's slots do not exist yet
    // while the base is being built.
    _InitProperties();
}

void VJsonGridSubObjectColumn::_InitProperties()
{
    VJsonGridSubObject::_InitProperties();
    InitProp(fDataSource, VString(), &K::dataSource, false);
    // A column that gives no sizes is 128 wide with limits 0 and 32767. These three slots work
    // together: the setters in DoSetProperty keep the width between the limits.
    InitProp(fColumnWidth, 128, &K::width, true);
    InitProp(fMinWidth, 0, &VJSONFormKeys::Listbox::minWidth, true);
    InitProp(fMaxWidth, 32767, &VJSONFormKeys::Listbox::maxWidth, true);
    // The product's widget defaults have no entry for columns: the built-in
    // defaults stand for keys a column does not give.
    InitProp(fEnterable, true, &K::enterable, true);
    InitProp(fResizable, true, &VJSONFormKeys::Listbox::resizable, true);
    InitProp(fRowHeightAuto, true, &VJSONFormKeys::Listbox::rowHeightAuto, true);
    InitProp(fTypeHint, (unsigned char)34, &K::dataSourceTypeHint, true);
    InitProp(fTextFormat, VString(), &K::textFormat, false);
    InitProp(fTimeFormat, VString("systemShort"), &K::timeFormat, true);
    InitProp(fDateFormat, VString("systemShort"), &K::dateFormat, true);
    InitProp(fPictureFormat, VString("truncatedTopLeft"), &K::pictureFormat, true);
    InitProp(fNumberFormat, VString(), &K::numberFormat, false);
    InitProp(fBooleanFormat, VString(), &K::booleanFormat, false);
    InitProp(fControlType, VString("automatic"), &VJSONFormKeys::Listbox::controlType, true);
    InitProp(fWordWrap, e_lbwrap_none, &K::wordwrap, true);
    InitProp(fControlTitle, VString(), &VJSONFormKeys::Listbox::controlTitle, false);
    InitProp(fTruncateMode, e_truncate_none, &VJSONFormKeys::Listbox::truncateMode, true);
    InitProp(fFill, VString("automatic"), &K::fill, true);
    InitProp(fAlternateFill, VString(), &VJSONFormKeys::Listbox::alternateFill, true);
    InitProp(fStyledText, false, &K::styledText, true);
    InitProp(fEntryFilter, VString(), &K::entryFilter, false);
    InitProp(fContextMenu, e_menu_none, &K::contextMenu, true);
    InitProp(fChoiceList, VJSONValue(), &K::choiceList, true);
    InitProp(fValues, VJSONValue(), &K::values, true);
    InitProp(fRequiredList, VJSONValue(), &K::requiredList, true);
    InitProp(fExcludedList, VJSONValue(), &K::excludedList, true);
    InitProp(fSaveAs, VJSONValue(VString("value")), &K::saveAs, true);
    InitProp(fAutomaticInsertion, false, &K::automaticInsertion, true);
    InitProp(fRowStyleSource, VString(), &VJSONFormKeys::Listbox::rowStyleSource, false);
    InitProp(fRowStrokeSource, VString(), &VJSONFormKeys::Listbox::rowStrokeSource, false);
    InitProp(fRowFillSource, VString(), &VJSONFormKeys::Listbox::rowFillSource, false);
}

// The slots whose meaning depends on the list box's data kind. The same list drives the load, the
// reset in ListBoxKindChanged and its undo record, so a slot added here is covered by all three.
// One left out, such as the fill or the widths, has to be loaded by name in DoReadFromJson.
std::vector<VJSONLayoutProp*> VJsonGridSubObjectColumn::KindSlots()
{
    return {&fTypeHint,    &fDataSource,         &fRowStyleSource, &fRowFillSource, &fRowStrokeSource,
            &fWordWrap,    &fTruncateMode,       &fStyledText,     &fControlTitle,  &fControlType,
            &fContextMenu, &fEntryFilter,        &fExcludedList,   &fRequiredList,  &fChoiceList,
            &fSaveAs,      &fAutomaticInsertion, &fValues,         &fTextFormat,    &fDateFormat,
            &fTimeFormat,  &fNumberFormat,       &fBooleanFormat,  &fPictureFormat, &fRowHeightAuto};
}

// The stored type hint, 34 when the JSON gives none. DoCanHandleProperty compares this number to
// decide which properties the column offers.
int VJsonGridSubObjectColumn::GetEffectiveType() const { return fTypeHint.Get(); }

void VJsonGridSubObjectColumn::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_PictureFormat:
            _UpdateChoiceList(ioCommand, VString("Listbox::pictureFormat"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        // The type hint is edited under several ids, and they share one list that is matched by
        // position, unlike the picture format, which is matched by value.
        case 204:
        case kProp_TypeHintArray:
        case kProp_TypeHintSelection:
        case kProp_TypeHintCollection:
            _UpdateChoiceList(ioCommand, VString("Listbox::column::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonGridSubObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

// Decides in two steps. The base may refuse first, as it does for the font size under a theme, and
// its answer then stands. Otherwise the data kind, the type hint and a few other slots decide,
// with 1 for offered and -1 for not.
int VJsonGridSubObjectColumn::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonGridSubObject::DoCanHandleProperty(inID);
    if (base != 1 || fListBox == nullptr)
        return base;
    const int kind = fListBox->GetDataKind();
    // A kind outside 0 to 3 sets none of the three flags and is then treated like a selection
    // wherever only the array and collection flags are tested.
    const bool collection = kind == 3, array = kind == 0, selection = kind == 1 || kind == 2;
    const int t = GetEffectiveType();
    const bool numeric = t == 1 || t == 9;
    const bool listIncompatible = t == 6 || t == 10 || t == 38;
    const VString& control = fControlType.Get();
    const auto yes = [](bool inCondition) { return inCondition ? 1 : -1; };
    switch (inID) {
        case kProp_TextFormat:
            // Collections refuse only type 6 here. Elsewhere the type must be 33, and the column
            // of a hierarchical array list is refused: type 33 in an array gives 1 while flat and
            // -1 once its data source is an array of levels.
            return yes(collection ? t != 6 : t == 33 && !(array && IsHierarchical()));
        case kProp_NumberFormat:
            // Outside collections, a number shown as a checkbox has no use for a format, so the
            // choice of control removes this property.
            return yes(collection ? t != 6 : numeric && !control.EqualToStringRaw(VString("checkbox")));
        case kProp_DateFormat:
            return yes(collection ? t != 6 : t == 4);
        case kProp_TimeFormat:
            return yes(!collection && t == 11);
        case kProp_BooleanTrue:
        case kProp_BooleanFalse:
            // Both ids edit the one fBooleanFormat slot, offered only while a type 6 column is
            // shown as a popup.
            return yes(t == 6 && control.EqualToStringRaw(VString("popup")));
        case kProp_PictureFormat:
            return yes(collection ? t != 6 : t == 10);
        case kProp_BooleanControl:
            // This id and kProp_NumberControl both edit fControlType. Their type tests exclude
            // each other, so at most one of them is offered.
            return yes(t == 6);
        case kProp_NumberControl:
            return yes(numeric);
        case kProp_ControlTitle:
            return yes((t == 1 || t == 6 || t == 9) && control.EqualToStringRaw(VString("checkbox")));
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
        case kProp_Stroke:
        case kProp_TextAlign:
        case kProp_VerticalAlign:
            return yes(t != 10);
        case 241:
            return yes(array);
        case kProp_Fill:
        case kProp_AlternateFill: {
            // The list box is asked at each call: while its fill is transparent, the columns' fill
            // colors are not offered.
            VJSONLayoutCommand fill(VJsonWidgetListBox::kProp_FillTransparent);
            fListBox->GetProperty(VJsonWidgetListBox::kProp_FillTransparent, &fill);
            return yes(!fill.GetBool());
        }
        case kProp_TypeHintArray:
            return yes(array);
        case kProp_TypeHintSelection:
            return yes(selection);
        case kProp_TypeHintCollection:
            return yes(collection);
        case kProp_StyledText:
            return yes(collection ? t != 6 : t == 33);
        case kProp_WordWrap:
            return yes(collection ? t != 6 : t == 33 || t == 38);
        case kProp_Truncate:
            // Wrapped text is not cut, so choosing normal word wrap withdraws the truncation
            // property.
            return yes(t != 10 && fWordWrap.Get() != e_lbwrap_normal);
        case kProp_Enterable:
            // Only arrays have a condition here: type 6, a choice or required list, or a list box
            // that can take the focus is enough.
            if (!array)
                return 1;
            return yes(t == 6 || _IsListDefined(fChoiceList) || _IsListDefined(fRequiredList) ||
                       fListBox->IsFocusable());
        case kProp_EntryFilter:
            // Three rules by kind. Type 38 shows the difference: it is offered for a collection
            // and a selection, but refused for an array, which also needs a focusable list box and
            // no required list.
            if (collection)
                return yes(t != 6);
            if (selection)
                return yes(t != 6 && t != 10);
            return yes(!listIncompatible && !_IsListDefined(fRequiredList) && fListBox->IsFocusable());
        case kProp_ChoiceList:
        case kProp_RequiredList:
        case kProp_ExcludedList:
            // Type 10 is taken in a collection but refused elsewhere; types 6 and 38 are refused
            // in both.
            return yes(collection ? t != 6 && t != 38 : !listIncompatible);
        case kProp_Values:
            return yes(array && t != 10 && t != 38);
        case kProp_RowStyleSource:
        case kProp_RowStrokeSource:
            return yes(array && t != 10);
        case kProp_RowFillSource:
            return yes(array);
        case kProp_DataSourceOther:
        case kProp_RowFillFormula:
            return yes(!array);
        case kProp_RowStyleFormula:
        case kProp_RowStrokeFormula:
            return yes(!array && t != 10);
        case kProp_ContextMenu:
            return yes((collection ? t != 6 : t == 33) && fStyledText.Get());
        case kProp_SaveAs:
            // The list that counts depends on the kind: the choice list for collections, the
            // required list otherwise. Automatic insertion below looks at the choice list in both
            // cases.
            return yes(collection ? t != 6 && t != 38 && _IsListDefined(fChoiceList)
                                  : !listIncompatible && _IsListDefined(fRequiredList));
        case kProp_AutomaticInsertion:
            return yes((collection ? t != 6 && t != 38 : !listIncompatible) && _IsListDefined(fChoiceList));
        default:
            return 1;
    }
}

void VJsonGridSubObjectColumn::DoReadFromJson()
{
    VJsonGridSubObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    // The formula context and the allowed kinds must be in place before fDataSource is loaded
    // further down, so this slot is prepared first.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    // Set again at each load, because an earlier load or SetHierarchical may have narrowed the
    // slot to variables.
    fDataSource.SetAllowedKinds(DataSourceFormula::kAllKinds);
    if (VJSONObject* json = a.GetJSONObject()) {
        const VJSONValue value = json->GetProperty(K::dataSource);
        if (const VJSONArray* levels = value.GetArray()) {
            // An array of no level is no data source: it is written back
            // as "" (no undo of its own). Either way the column held
            // levels, so it takes only variables until the next load.
            if (levels->GetCount() == 0)
                a.SetValue(K::dataSource, VJSONValue(VString()), nullptr);
            fDataSource.SetAllowedKinds(DataSourceFormula::kVariablesOnly);
        }
    }
    // Comes after the array check, so an empty array has already become "" in the JSON. The loop
    // below skips this slot because it is loaded here.
    fDataSource.Load(a);
    fColumnWidth.Load(GetAccessor());
    fMinWidth.Load(GetAccessor());
    fMaxWidth.Load(GetAccessor());
    fEnterable.Load(GetAccessor());
    fResizable.Load(GetAccessor());
    fRowHeightAuto.Load(GetAccessor());
    for (VJSONLayoutProp* slot : KindSlots())
        if (slot != &fDataSource)
            slot->Load(GetAccessor());
    fFill.Load(GetAccessor());
    fAlternateFill.Load(GetAccessor());
}

// Several ids may lead to one slot, since the same JSON key is edited under different ids by data
// kind; DoCanHandleProperty picks the one offered. Returning fColumnWidth here is what makes the
// inherited get, reset and undo treat the width as the column's own instead of forwarding it.
VJSONLayoutProp* VJsonGridSubObjectColumn::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case 241:
            return &fDataSource;
        case kProp_ColumnWidth:
            return &fColumnWidth;
        case kProp_MinWidth:
            return &fMinWidth;
        case kProp_MaxWidth:
            return &fMaxWidth;
        case kProp_Enterable:
            return &fEnterable;
        case kProp_Resizable:
            return &fResizable;
        case kProp_RowHeightAuto:
            return &fRowHeightAuto;
        case kProp_TextFormat:
            return &fTextFormat;
        case kProp_NumberFormat:
            return &fNumberFormat;
        case kProp_DateFormat:
            return &fDateFormat;
        case kProp_TimeFormat:
            return &fTimeFormat;
        case kProp_BooleanTrue:
        case kProp_BooleanFalse:
            return &fBooleanFormat;
        case kProp_PictureFormat:
            return &fPictureFormat;
        case kProp_BooleanControl:
        case kProp_NumberControl:
            return &fControlType;
        case kProp_Fill:
            return &fFill;
        case kProp_AlternateFill:
            return &fAlternateFill;
        case kProp_TypeHintArray:
        case kProp_TypeHintSelection:
        case kProp_TypeHintCollection:
            return &fTypeHint;
        case kProp_ControlTitle:
            return &fControlTitle;
        case kProp_StyledText:
            return &fStyledText;
        case kProp_WordWrap:
            return &fWordWrap;
        case kProp_Truncate:
            return &fTruncateMode;
        case kProp_EntryFilter:
            return &fEntryFilter;
        case kProp_ChoiceList:
            return &fChoiceList;
        case kProp_RequiredList:
            return &fRequiredList;
        case kProp_ExcludedList:
            return &fExcludedList;
        case kProp_Values:
            return &fValues;
        case kProp_RowStyleSource:
        case kProp_RowStyleFormula:
            return &fRowStyleSource;
        case kProp_RowStrokeSource:
        case kProp_RowStrokeFormula:
            return &fRowStrokeSource;
        case kProp_RowFillSource:
        case kProp_RowFillFormula:
            return &fRowFillSource;
        case kProp_DataSourceOther:
            return &fDataSource;
        case kProp_ContextMenu:
            return &fContextMenu;
        case kProp_SaveAs:
            return &fSaveAs;
        case kProp_AutomaticInsertion:
            return &fAutomaticInsertion;
        default:
            return VJsonGridSubObject::GetOwnSlot(inID);
    }
}

// Names the properties that must be undone together with inID. With a width of 80, a new minimum
// of 100 also sets the width to 100, so undoing the minimum alone would leave the width wrong.
void VJsonGridSubObjectColumn::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // A new limit may move the width with it.
    if (inID == kProp_MinWidth || inID == kProp_MaxWidth)
        ioIDs.push_back(kProp_ColumnWidth);
    // Outside collections, "saveAs" is offered only while a required list is defined, so the two
    // are kept in one undo step.
    if (inID == kProp_RequiredList)
        ioIDs.push_back(kProp_SaveAs);
}

// Read from the JSON itself, since the shape of the data source value is the only mark of a
// hierarchy. Only position 1 qualifies, and an empty array still counts, with no level.
bool VJsonGridSubObjectColumn::IsHierarchical() const
{
    VJSONObject* json = const_cast<VJsonGridSubObjectColumn*>(this)->GetAccessor().GetJSONObject();
    return fPosition == 1 && json != nullptr && json->GetProperty(K::dataSource).IsArray();
}

// Changes the data source between a text and an array of levels. "a" becomes ["a"]; back again,
// ["a", "b"] becomes "a" and the further levels are lost. No undo is recorded here, so a caller
// that wants one must make it first.
void VJsonGridSubObjectColumn::SetHierarchical(bool inOn)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    VJSONObject* json = a.GetJSONObject();
    if (fPosition != 1 || json == nullptr)
        return;
    const VJSONValue value = json->GetProperty(K::dataSource);
    if (inOn && !value.IsArray()) {
        // A data source that is missing or not a string gives one level with an empty text, not an
        // empty array.
        VRefPtr<VJSONArray> levels(new VJSONArray(), false);
        VString text;
        if (value.IsString())
            value.GetString(text);
        (void)levels->Push(VJSONValue(text));   // refused only when memory is short
        a.SetValue(K::dataSource, VJSONValue(levels.Get()), nullptr);
        // Levels hold variables only, so the slot's allowed kinds change along with the JSON; the
        // way back opens them again.
        fDataSource.SetAllowedKinds(DataSourceFormula::kVariablesOnly);
    } else if (!inOn && value.IsArray()) {
        const VJSONArray* levels = value.GetArray();
        VString first;
        if (levels->GetCount() > 0 && levels->GetAtPtr(0)->IsString())
            levels->GetAtPtr(0)->GetString(first);
        a.SetValue(K::dataSource, VJSONValue(first), nullptr);
        fDataSource.SetAllowedKinds(DataSourceFormula::kAllKinds);
    }
    // The JSON was written past the slot, which would otherwise keep giving its old value. It runs
    // even when the column was already in the wanted state.
    fDataSource.Reload(a);
}

int VJsonGridSubObjectColumn::GetHierarchyLevelCount() const
{
    if (!IsHierarchical())
        return 0;
    VJSONObject* json = const_cast<VJsonGridSubObjectColumn*>(this)->GetAccessor().GetJSONObject();
    // IsHierarchical has already shown that the JSON object exists and the value is an array, so
    // neither is tested again.
    return int(json->GetProperty(K::dataSource).GetArray()->GetCount());
}

// Levels count from 0. A level out of range, or one that is not a string, gives an empty text.
VString VJsonGridSubObjectColumn::GetHierarchicalVar(int inLevel) const
{
    VString text;
    if (inLevel < 0 || inLevel >= GetHierarchyLevelCount())
        return text;
    VJSONObject* json = const_cast<VJsonGridSubObjectColumn*>(this)->GetAccessor().GetJSONObject();
    const VJSONValue* level = json->GetProperty(K::dataSource).GetArray()->GetAtPtr(size_t(inLevel));
    if (level != nullptr && level->IsString())
        level->GetString(text);
    return text;
}

// With levels a and b: level 1 and an empty text leaves a; level 2 and "c-d" gives a, b, c_d;
// level 3 is refused. An empty text just past the end changes nothing and still returns true.
bool VJsonGridSubObjectColumn::SetHierarchicalVar(int inLevel, const VString& inText)
{
    const int count = GetHierarchyLevelCount();
    // The hierarchy test is needed besides the range: a plain column has count 0, so level 0 would
    // pass as an append and turn its text into an array.
    if (!IsHierarchical() || inLevel < 0 || inLevel > count)
        return false;
    // Levels are variables: a "-" cannot be part of one.
    std::string text = inText.ToStdString();
    std::replace(text.begin(), text.end(), '-', '_');
    VJSONFormPropsAccessor& a = GetAccessor();
    VJSONValue copy;
    std::vector<VString> levels;
    // The levels are copied out and written back as a new array, so one SetValue replaces the
    // whole data source. A level that was not a string becomes an empty text on the way.
    for (int i = 0; i < count; ++i)
        levels.push_back(GetHierarchicalVar(i));
    if (inLevel == count) {
        if (text.empty())
            return true;
        levels.emplace_back(text);
    } else if (text.empty()) {
        // Removing the last level leaves an empty array, so the column stays hierarchical until
        // the next load turns it into "".
        levels.erase(levels.begin() + inLevel);
    } else {
        levels[size_t(inLevel)] = VString(text);
    }
    VRefPtr<VJSONArray> array(new VJSONArray(), false);
    for (const VString& level : levels)
        (void)array->Push(VJSONValue(level));   // refused only when memory is short
    a.SetValue(K::dataSource, VJSONValue(array.Get()), nullptr);
    fDataSource.Reload(a);
    return true;
}

void VJsonGridSubObjectColumn::AppendHierarchicalVar(const VString& inText)
{
    // The level count is the index just past the end, which SetHierarchicalVar takes as an append.
    if (!inText.IsEmpty())
        (void)SetHierarchicalVar(GetHierarchyLevelCount(), inText);   // a level at the end is always taken
}

// Puts back to their defaults the slots that depend on the data kind, including the data source.
// The old values are gone afterwards, so a kProp_KindChange undo record has to be made before this
// call.
void VJsonGridSubObjectColumn::ListBoxKindChanged()
{
    for (VJSONLayoutProp* slot : KindSlots())
        slot->Default(GetAccessor());
    // Row height choices in the list box depend on the columns' automatic heights, and that slot
    // has just been reset.
    if (fListBox != nullptr)
        fListBox->UpdateAutoWidthColumnCount();
    UpdateGUI(241);
}

VJSONUndo_JSONProp* VJsonGridSubObjectColumn::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID != kProp_KindChange)
        return VJsonGridSubObject::DoCreateUndoCommand(inID);
    // One record holds all the slots of KindSlots, so the kind change is undone in one step. The
    // record is allocated here and handed to the caller.
    auto* record = new VJSONUndo_JSONProp(this, inID, true);
    for (VJSONLayoutProp* slot : KindSlots())
        record->AddProperty(*slot);
    return record;
}

// For a kind change the slots are only read again from the JSON, so the saved values must be back
// in it before this runs. The list box and grid updates match those of ListBoxKindChanged.
bool VJsonGridSubObjectColumn::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    if (ioRecord.GetID() != kProp_KindChange)
        return VJsonGridSubObject::DoApplyUndoCommand(ioRecord);
    for (VJSONLayoutProp* slot : KindSlots())
        slot->Reload(GetAccessor());
    if (fListBox != nullptr)
        fListBox->UpdateAutoWidthColumnCount();
    UpdateGUI(241);
    return true;
}

void VJsonGridSubObjectColumn::OwnSlotChanged(ObjectProperty inID)
{
    // The list box offers its row heights by its columns' automatic heights.
    if (inID == kProp_RowHeightAuto && fListBox != nullptr)
        fListBox->UpdateAutoWidthColumnCount();
    VJsonGridSubObject::OwnSlotChanged(inID);
}

void VJsonGridSubObjectColumn::DoWidthChanged(int32_t inWidth, bool inWithUndo)
{
    // The undo record is made before the new width is stored; made after, it would save the new
    // width instead of the old one.
    if (inWithUndo && GetDocument() != nullptr)
        GetDocument()->AddUndoCommand(CreateUndoCommand(kProp_ColumnWidth));
    // The width is stored as given, without the limits that DoSetProperty applies, and the grid is
    // not refreshed from here.
    fColumnWidth.Set(inWidth, GetAccessor(), nullptr);
}

// The width and its limits are settled here because each can change another. When a stored value
// differs from the one asked for, outRefreshList is set so that the property list shows the
// result.
bool VJsonGridSubObjectColumn::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                             bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    const int32_t value = ioCommand->GetLong();
    switch (inID) {
        case 241:
        case kProp_DataSourceOther:
            // Only a check: an accepted text is stored by the inherited DoSetProperty, which finds
            // fDataSource through GetOwnSlot.
            if (!SetDataSourceText(ioCommand)) {
                outRefreshList = true;
                return false;
            }
            return VJsonGridSubObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
        case kProp_ColumnWidth: {
            // A width beyond the limits is brought inside them.
            const int32_t width = std::clamp(value, fMinWidth.Get(), std::max(fMinWidth.Get(), fMaxWidth.Get()));
            if (width != value) {
                ioCommand->SetLong(width, true);
                outRefreshList = true;
            }
            fColumnWidth.Set(width, a, ioCommand);
            break;
        }
        case kProp_MinWidth:
            // A refused minimum returns true, as handled, with the command set back to the old
            // value and no slot changed.
            if (value > fMaxWidth.Get() || value < 0) {
                ioCommand->SetLong(fMinWidth.Get(), true);   // refused: the old minimum shows
                outRefreshList = true;
                return true;
            }
            fMinWidth.Set(value, a, ioCommand);
            // The width follows a minimum raised above it. It is set without the command, which
            // carries the new limit and not the width.
            if (fColumnWidth.Get() < value) {
                fColumnWidth.Set(value, a, nullptr);
                outRefreshList = true;
            }
            break;
        case kProp_MaxWidth:
            // Refused when below the minimum, so the two limits cannot cross through this method.
            if (value < fMinWidth.Get()) {
                ioCommand->SetLong(fMaxWidth.Get(), true);
                outRefreshList = true;
                return true;
            }
            fMaxWidth.Set(value, a, ioCommand);
            // A width of 128 becomes 100 when the maximum is set to 100.
            if (fColumnWidth.Get() > value) {
                fColumnWidth.Set(value, a, nullptr);
                outRefreshList = true;
            }
            break;
        default:
            return VJsonGridSubObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
    UpdateGUI(inID);
    outRelayout = true;
    return true;
}

// Tells whether the text may be the column's data source and stores nothing itself. On a refusal
// the command is given back the current text.
bool VJsonGridSubObjectColumn::SetDataSourceText(VJSONLayoutCommand* ioCommand)
{
    VJSONObject* json = GetAccessor().GetJSONObject();
    const bool levels = json != nullptr && json->GetProperty(K::dataSource).IsArray();
    VString stored;
    const int kind = fDataSource._TokenizeString(ioCommand->GetString(), stored);
    // A column that holds levels refuses any text here, since storing it would replace the whole
    // array. Otherwise each bit of the kind must be allowed: kind 5 passes a mask of 7 but not a
    // mask of 1, where only part of it matches.
    if (!levels && (uint32_t(kind) & fDataSource.GetAllowedKinds()) == uint32_t(kind))
        return true;
    // Refused: the list shows what the column keeps.
    ioCommand->SetString(fDataSource.Get(), true);
    return false;
}

}   // namespace ovak
