// The input widget: its slots, the properties its value kind offers and the
// cascade of a new kind, the limits stored by kind, the texts for true and
// false, the text angle that turns the frame, its drawing, best and
// accepted sizes, and the drop of a structure field.
#include "formeditor/widgets/detail/VJsonWidgetInput.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "formeditor/widgets/detail/VJsonWidgetMoverScrap.h"
#include "forms/model/EAutoStyleSheetType.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VIntlMgr.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/VScrap.h"
#include "values/DateTime8Z.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;
using In = VJsonWidgetInput;

// The undo label of a field dropped on an input: the data source's command.
constexpr ::LayoutObject::ObjectProperty kInputDropUndoLabel = 241;
// The look of the flat screen handler.
constexpr short kInputFlatLook = 5;
// Text options of the caption: one line, clipped, no ellipsis.
constexpr unsigned kInputCaptionOptions = 0x310;

// The input's value kind for a field's kind; 0 when none fits.
unsigned char InputKindOfField(unsigned char inFieldKind)
{
    // The numbers are the database's field kinds, and several of them fold into one input kind: 0,
    // 2 and 33 all become text. HandleDrop takes the result 0 as a sign to leave the input's
    // present kind alone.
    switch (inFieldKind) {
        case 0:
        case 2:
        case 33:
            return In::kKind_Text;
        case 1:
        case 35:
            return In::kKind_Number;
        case 3:
        case 10:
            return In::kKind_Picture;
        // These four numbers are handed back unchanged, so they must mean the same in both
        // numberings. A kind whose numbers differ needs a case of its own.
        case 4:
        case 6:
        case 11:
        case 38:
            return inFieldKind;
        case 8:
        case 9:
        case 25:
            return In::kKind_Integer;
        default:
            return 0;
    }
}

// Number and integer count as one family: they share the number format slot and store their limits
// in the same form, so ChangeKind keeps the limits when it goes from one to the other.
bool IsNumberKind(unsigned char inKind) { return inKind == In::kKind_Number || inKind == In::kKind_Integer; }

// Both texts live in one string, the true text first. "Yes;No" has its semicolon at position 4, so
// the true text is 3 characters from position 1 and the false text 6 - 4 = 2 characters from
// position 5. The format is read again after outTrue is written, so neither output may be the same
// string as the input.
void SplitBooleanFormat(const VString& inFormat, VString& outTrue, VString& outFalse)
{
    const VIndex semicolon = inFormat.FindUniChar(';');
    // Without a semicolon the whole string is the text for true and the text for false is empty. A
    // semicolon in first place has position 1, passes this test and gives a true text of zero
    // characters.
    if (semicolon <= 0) {
        outTrue = inFormat;
        outFalse.Clear();
        return;
    }
    inFormat.GetSubString(1, semicolon - 1, outTrue);
    inFormat.GetSubString(semicolon + 1, inFormat.GetLength() - semicolon, outFalse);
}

}   // namespace

VJsonWidgetInput::VJsonWidgetInput(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    // Slots must be bound to their JSON keys before DoReadFromJson can load them, so both
    // constructors do it here rather than leave it to the caller.
    _InitProperties();
}

// Makes a new input from the type word alone, with no JSON to wrap. The word must stay equal to
// the one widgetkind_Input registers below.
VJsonWidgetInput::VJsonWidgetInput(VJSONLayoutDocument* inDocument) : VJsonLayoutObject(inDocument, VString("input"))
{
    _InitProperties();
}

VJsonWidgetInput::~VJsonWidgetInput() = default;

// Binds a slot to its JSON key and gives it its default value. A new property needs a line here,
// one in DoReadFromJson and, if the property list shows it, entries in GetOwnSlot and the switches
// that follow.
void VJsonWidgetInput::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    // The font is a group of properties that registers itself, with this widget as the owner.
    // DoReadFromJson loads it through the group as well.
    fFont._InitProperties(*this);
    InitProp(fTypeHint, kKind_Undefined, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fEnterable, false, &K::enterable, true);
    InitProp(fFocusable, false, &K::focusable, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fMemorizeValue, false, &K::memorizeValue, true);
    InitProp(fHideFocusRing, false, &K::hideFocusRing, true);
    InitProp(fScrollbarHorizontal, e_sb_hidden, &K::scrollbarHorizontal, true);
    InitProp(fScrollbarVertical, e_sb_hidden, &K::scrollbarVertical, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    // "automatic" is not a colour by itself. DrawObject gets a real one by resolving the colour
    // kept in the drawing spec.
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    InitProp(fFill, VString("automatic"), &K::fill, true);
    InitProp(fTextAngle, int32_t(0), &K::textAngle, true);
    InitProp(fMultiline, e_auto, &K::multiline, true);
    InitProp(fWordwrap, e_wrap_automatic, &K::wordwrap, true);
    InitProp(fStyledText, false, &K::styledText, true);
    InitProp(fStoreDefaultStyle, false, &K::storeDefaultStyle, true);
    InitProp(fAllowFontColorPicker, false, &K::allowFontColorPicker, true);
    InitProp(fPrintFrame, e_frame_variable, &K::printFrame, true);
    InitProp(fPlaceholder, VJSONValue(VString()), &K::placeholder, true);
    InitProp(fTextAlign, e_h_automatic, &K::textAlign, true);
    InitProp(fSpellcheck, false, &K::spellcheck, true);
    InitProp(fContextMenu, e_menu_none, &K::contextMenu, true);
    InitProp(fShowSelection, false, &K::showSelection, true);
    // There is one format slot per family of value kinds, not one shared format. FormatSlotOfKind
    // picks the slot that counts for the present kind, and ChangeKind clears the slot of the kind
    // that is left.
    InitProp(fTextFormat, VString(), &K::textFormat, true);
    InitProp(fTimeFormat, VString(), &K::timeFormat, true);
    InitProp(fDateFormat, VString(), &K::dateFormat, true);
    InitProp(fPictureFormat, VString(), &K::pictureFormat, true);
    InitProp(fNumberFormat, VString(), &K::numberFormat, true);
    InitProp(fBooleanFormat, VString(), &K::booleanFormat, true);
    InitProp(fKeyboardDialect, VJSONValue(VString()), &K::keyboardDialect, true);
    InitProp(fDragging, e_dd_none, &K::dragging, true);
    InitProp(fDropping, e_dd_none, &K::dropping, true);
    InitProp(fEntryFilter, VString(), &K::entryFilter, true);
    // The limits are JSON values rather than strings because their form follows the value kind:
    // SetRange stores a number for the numeric kinds and a text for dates and times.
    InitProp(fMin, VJSONValue(VString()), &K::min, true);
    InitProp(fMax, VJSONValue(VString()), &K::max, true);
    InitProp(fChoiceList, VJSONValue(), &K::choiceList, true);
    InitProp(fRequiredList, VJSONValue(), &K::requiredList, true);
    InitProp(fExcludedList, VJSONValue(), &K::excludedList, true);
    InitProp(fDefaultValue, VString(), &K::defaultValue, true);
}

void VJsonWidgetInput::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    LoadStrokeColor(*this, fStroke);
    LoadFillColor(*this, fFill);
    // The data source gets its database and structure root before it is loaded, so that the
    // context is in place when its text is read. With no document both are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fFont.Load(a);
    // The slots have different template types, so they are cast to their common base to fit in one
    // list. A slot left out of it would keep the default from _InitProperties whatever the JSON
    // says. Events, colours, data source and font are not here because the calls above load them.
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fTypeHint,
                                  (VJSONLayoutProp*)&fMethod,
                                  (VJSONLayoutProp*)&fEnterable,
                                  (VJSONLayoutProp*)&fFocusable,
                                  (VJSONLayoutProp*)&fTooltip,
                                  (VJSONLayoutProp*)&fMemorizeValue,
                                  (VJSONLayoutProp*)&fHideFocusRing,
                                  (VJSONLayoutProp*)&fScrollbarHorizontal,
                                  (VJSONLayoutProp*)&fScrollbarVertical,
                                  (VJSONLayoutProp*)&fBorderStyle,
                                  (VJSONLayoutProp*)&fTextAngle,
                                  (VJSONLayoutProp*)&fMultiline,
                                  (VJSONLayoutProp*)&fWordwrap,
                                  (VJSONLayoutProp*)&fStyledText,
                                  (VJSONLayoutProp*)&fStoreDefaultStyle,
                                  (VJSONLayoutProp*)&fAllowFontColorPicker,
                                  (VJSONLayoutProp*)&fPrintFrame,
                                  (VJSONLayoutProp*)&fPlaceholder,
                                  (VJSONLayoutProp*)&fTextAlign,
                                  (VJSONLayoutProp*)&fSpellcheck,
                                  (VJSONLayoutProp*)&fContextMenu,
                                  (VJSONLayoutProp*)&fShowSelection,
                                  (VJSONLayoutProp*)&fTextFormat,
                                  (VJSONLayoutProp*)&fTimeFormat,
                                  (VJSONLayoutProp*)&fDateFormat,
                                  (VJSONLayoutProp*)&fPictureFormat,
                                  (VJSONLayoutProp*)&fNumberFormat,
                                  (VJSONLayoutProp*)&fBooleanFormat,
                                  (VJSONLayoutProp*)&fKeyboardDialect,
                                  (VJSONLayoutProp*)&fDragging,
                                  (VJSONLayoutProp*)&fDropping,
                                  (VJSONLayoutProp*)&fEntryFilter,
                                  (VJSONLayoutProp*)&fMin,
                                  (VJSONLayoutProp*)&fMax,
                                  (VJSONLayoutProp*)&fChoiceList,
                                  (VJSONLayoutProp*)&fRequiredList,
                                  (VJSONLayoutProp*)&fExcludedList,
                                  (VJSONLayoutProp*)&fDefaultValue})
        slot->Load(a);
}

// ---- The value kind

VJSONLayoutProp_VString* VJsonWidgetInput::FormatSlotOfKind(unsigned char inKind)
{
    // Works from the kind passed in, not from the widget's own, so ChangeKind can ask for the slot
    // of the kind it is leaving.
    switch (inKind) {
        case kKind_Number:
        case kKind_Integer:
            return &fNumberFormat;
        case kKind_Date:
            return &fDateFormat;
        case kKind_Boolean:
            return &fBooleanFormat;
        case kKind_Picture:
            return &fPictureFormat;
        case kKind_Time:
            return &fTimeFormat;
        case kKind_Text:
            return &fTextFormat;
        // An undefined kind has no format, so callers must test for null before they use the slot.
        default:
            return nullptr;
    }
}

int VJsonWidgetInput::GetPictureStdFormat() const
{
    // 4 stands for three cases at once: an input that is no picture, a picture with no format, and
    // the word "truncatedTopLeft". Callers that care whether it is a picture have to test the kind
    // themselves.
    if (fTypeHint.Get() != kKind_Picture || fPictureFormat.Get().IsEmpty())
        return 4;
    static const struct {
        const char* word;
        int format;
    } kFormats[] = {{"scaled", 7},
                    {"tiled", 2},
                    {"truncatedTopLeft", 4},
                    {"proportionalCenter", 6},
                    {"proportionalTopLeft", 5},
                    {"truncatedCenter", 1}};
    // The words are compared in full against the stored format. "scaled" gives 7, for instance,
    // and a word that is not in the table falls through to the same 4 as an empty format.
    for (const auto& f : kFormats)
        if (fPictureFormat.Get().EqualToStringRaw(VString(f.word)))
            return f.format;
    return 4;
}

// Moves the input to a new kind and clears what only made sense for the old one. It records
// nothing for undo, so a caller that wants undo must create the record first, and each property
// reset here must be in the list GetUndoCompanions gives for the type hint.
void VJsonWidgetInput::ChangeKind(unsigned char inKind)
{
    const unsigned char old = fTypeHint.Get();
    if (old == inKind)
        return;
    VJSONFormPropsAccessor& a = GetAccessor();
    // The slot is looked up from the old kind and reset without regard to the new one. Going from
    // number to integer therefore keeps the limits but still drops the number format, although
    // both kinds use the same slot.
    if (VJSONLayoutProp_VString* format = FormatSlotOfKind(old))
        format->Default(a);
    // Limits of another kind mean nothing to the new one.
    if (!(IsNumberKind(old) && IsNumberKind(inKind)))
        for (VJSONLayoutProp_VJSONValue* limit : {&fMin, &fMax})
            if (!limit->IsDefault())
                limit->Default(a);
    // A picture has no text, so the text properties go back to their defaults. They are ones
    // DoCanHandleProperty hides for a picture; values left behind would stay in the form with no
    // row in the property list to change them.
    if (old != kKind_Picture && inKind == kKind_Picture) {
        for (VJSONLayoutProp* slot :
             {(VJSONLayoutProp*)&fSpellcheck, (VJSONLayoutProp*)&fShowSelection, (VJSONLayoutProp*)&fTextAngle,
              (VJSONLayoutProp*)&fPlaceholder, (VJSONLayoutProp*)&fMultiline, (VJSONLayoutProp*)&fWordwrap,
              (VJSONLayoutProp*)&fAllowFontColorPicker, (VJSONLayoutProp*)&fTextAlign,
              (VJSONLayoutProp*)&fKeyboardDialect, (VJSONLayoutProp*)&fEntryFilter, (VJSONLayoutProp*)&fChoiceList,
              (VJSONLayoutProp*)&fRequiredList, (VJSONLayoutProp*)&fExcludedList})
            slot->Default(a);
        // The colour goes through the helper that DoResetProperty uses too, rather than through
        // the plain Default call of the other slots.
        Reset_StrokeColor(*this, fStroke);
    }
    // What is reset here depends on the kind that is left. A default value typed for a date says
    // nothing to a number, and the two styled text flags are offered for text only. A picture or
    // an undefined kind has nothing to give up.
    switch (old) {
        case kKind_Number:
        case kKind_Date:
        case kKind_Boolean:
        case kKind_Integer:
        case kKind_Time:
            fDefaultValue.Default(a);
            break;
        case kKind_Text:
            fStyledText.Default(a);
            fStoreDefaultStyle.Default(a);
            fDefaultValue.Default(a);
            break;
        default:
            break;
    }
    // The new kind is stored last, after the resets that belong to the old one. The null command
    // means that there is no property list request to answer.
    fTypeHint.Set(inKind, a, nullptr);
}

void VJsonWidgetInput::SetDataSourceTypeKind(unsigned char inKind) { ChangeKind(inKind); }

void VJsonWidgetInput::SetDataSource(const VString& inText) { fDataSource.Set(inText, GetAccessor(), nullptr); }

// Unlike SetDataSource, this also marks the object for the compiler. A caller of SetDataSource
// that needs the mark sets it itself, as HandleDrop does.
void VJsonWidgetInput::SetVarName(const VString& inName)
{
    fDataSource.Set(inName, GetAccessor(), nullptr);
    SetDirtyForCompiler();
}

// Chooses the slot by the kind asked for, which may differ from the input's own kind. The result
// is that of the conversion, and a kind without a format returns false before outFormat is
// touched.
bool VJsonWidgetInput::GetLegacyFormat(unsigned char inKind, BinaryUnion& outFormat) const
{
    const VJSONLayoutProp_VString* slot = nullptr;
    switch (inKind) {
        case kKind_Number:
        case kKind_Integer:
        // A second number is accepted beside the input's own kind here and in most of the cases
        // below. It only helps to choose the slot: the conversion at the end receives the number
        // as the caller gave it.
        case 14:
            slot = &fNumberFormat;
            break;
        case kKind_Boolean:
            slot = &fBooleanFormat;
            break;
        case kKind_Date:
        case 17:
            slot = &fDateFormat;
            break;
        case kKind_Picture:
        case 19:
            slot = &fPictureFormat;
            break;
        case kKind_Time:
        case 32:
            slot = &fTimeFormat;
            break;
        case kKind_Text:
        case 34:
            slot = &fTextFormat;
            break;
        default:
            return false;
    }
    return VJSONForm::ConvertFormatFromJSON(slot->Get(), inKind, outFormat);
}

// ---- The property list

int VJsonWidgetInput::DoCanHandleProperty(ObjectProperty inID)
{
    // The base class decides first, and any answer but 1 is final. The switch can therefore only
    // narrow what the base allows, not bring back a property it refused.
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    const unsigned char kind = fTypeHint.Get();
    const bool picture = kind == kKind_Picture;
    // Most rows answer 1 when the property applies to the present state and -1 when it does not.
    // The memorize value row is different: it answers 0 when the document does not memorize
    // geometry.
    const auto when = [](bool inApplies) { return inApplies ? 1 : -1; };
    switch (inID) {
        case kProp_TextFormat:
            return when(kind == kKind_Text);
        case kProp_NumberFormat:
            return when(IsNumberKind(kind));
        case kProp_DateFormat:
            return when(kind == kKind_Date);
        case kProp_TimeFormat:
            return when(kind == kKind_Time);
        case kProp_TrueText:
        case kProp_FalseText:
            return when(kind == kKind_Boolean);
        case kProp_PictureFormat:
            return when(picture);
        // Offered for dates and times only, although FormatSlotOfKind would find a format slot for
        // other kinds too. DoApplyUndoCommand relies on this when it reloads just the date and
        // time formats.
        case kProp_BlankIfNull:
            return when(kind == kKind_Date || kind == kKind_Time);
        case kProp_Stroke:
        case kProp_TextAlign:
        case kProp_EntryFilter:
        case kProp_ChoiceList:
        case kProp_RequiredList:
        case kProp_ExcludedList:
        case kProp_KeyboardDialect:
        case kProp_Multiline:
        case kProp_ShowSelection:
        case kProp_Placeholder:
        case kProp_TextAngle:
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
            return when(!picture);
        // An enterable input is not asked whether it can take the focus. The focus ring row below
        // appears when either flag is set, so a change of one flag can show or hide the other
        // rows, and the setters ask for a list refresh.
        case kProp_Focusable:
            return when(!fEnterable.Get());
        case kProp_HideFocusRing:
            return when(fFocusable.Get() || fEnterable.Get());
        case kProp_PrintFrame:
            // For a picture the choice depends on the format: 4 and 1, the two truncated ones,
            // keep the row, while "scaled" gives 7 and hides it. A picture without a format counts
            // as 4. Other kinds lose the row once multiline is set to no.
            if (picture)
                return when(GetPictureStdFormat() == 4 || GetPictureStdFormat() == 1);
            return when(fMultiline != e_no);
        case kProp_Spellcheck:
            return when(!picture && kind == kKind_Text && fEnterable.Get());
        case kProp_DefaultValue:
            return when(kind == kKind_Number || kind == kKind_Date || kind == kKind_Boolean || kind == kKind_Integer ||
                        kind == kKind_Time || kind == kKind_Text);
        case kProp_Min:
        case kProp_Max:
            return when(IsNumberKind(kind) || kind == kKind_Date || kind == kKind_Time);
        case kProp_OnMouseUp:
            return when(picture);
        case kProp_OnScroll:
            return when(picture && GetPictureStdFormat() == 4);
        case kProp_StyledText:
            return when(kind == kKind_Text);
        case kProp_ScrollbarHorizontal:
            return picture ? when(GetPictureStdFormat() == 4) : 1;
        // Scroll bars on a picture make sense only with format 4. For the other kinds the vertical
        // bar follows multiline, which is why setting multiline to no also resets that bar in
        // DoSetProperty.
        case kProp_ScrollbarVertical:
            return picture ? when(GetPictureStdFormat() == 4) : when(fMultiline != e_no);
        // Word wrap needs two other properties in the right state: multiline set to yes and no
        // horizontal scroll bar. With any other combination the row is hidden, but the stored
        // value is left as it is.
        case kProp_Wordwrap:
            return when(!picture && fMultiline == e_yes && fScrollbarHorizontal == e_sb_hidden);
        case kProp_StoreDefaultStyle:
            return when(kind == kKind_Text && fStyledText.Get());
        case kProp_MemorizeValue:
            return GetDocument() != nullptr && GetDocument()->GetProps().Get_MemorizeGeometry() ? 1 : 0;
        case kProp_AllowFontColorPicker:
            return when(!picture && fEnterable.Get());
        default:
            return 1;
    }
}

// Maps a property number to the slot that stores it. DoSetProperty uses the result without a null
// test, so a property that it sends through here must have a case.
VJSONLayoutProp* VJsonWidgetInput::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_TextFormat:
            return &fTextFormat;
        case kProp_NumberFormat:
            return &fNumberFormat;
        case kProp_DateFormat:
            return &fDateFormat;
        case kProp_TimeFormat:
            return &fTimeFormat;
        // Both texts share the boolean format slot. Setting or resetting the whole slot through
        // either number touches both texts, so reading and writing one of them goes through
        // SplitBooleanFormat.
        case kProp_TrueText:
        case kProp_FalseText:
            return &fBooleanFormat;
        case kProp_PictureFormat:
            return &fPictureFormat;
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_Fill:
            return &fFill;
        case kProp_Stroke:
            return &fStroke;
        case kProp_TextAlign:
            return &fTextAlign;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_Dragging:
            return &fDragging;
        case kProp_Dropping:
            return &fDropping;
        case kProp_HideFocusRing:
            return &fHideFocusRing;
        case kProp_PrintFrame:
            return &fPrintFrame;
        case kProp_Enterable:
            return &fEnterable;
        case kProp_Spellcheck:
            return &fSpellcheck;
        case kProp_EntryFilter:
            return &fEntryFilter;
        case kProp_DefaultValue:
            return &fDefaultValue;
        case kProp_Min:
            return &fMin;
        case kProp_Max:
            return &fMax;
        case kProp_ChoiceList:
            return &fChoiceList;
        case kProp_RequiredList:
            return &fRequiredList;
        case kProp_ExcludedList:
            return &fExcludedList;
        case kProp_KeyboardDialect:
            return &fKeyboardDialect;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_StyledText:
            return &fStyledText;
        case kProp_ContextMenu:
            return &fContextMenu;
        case kProp_ScrollbarHorizontal:
            return &fScrollbarHorizontal;
        case kProp_ScrollbarVertical:
            return &fScrollbarVertical;
        case kProp_Wordwrap:
            return &fWordwrap;
        case kProp_Multiline:
            return &fMultiline;
        case kProp_ShowSelection:
            return &fShowSelection;
        case kProp_StoreDefaultStyle:
            return &fStoreDefaultStyle;
        case kProp_Placeholder:
            return &fPlaceholder;
        case kProp_MemorizeValue:
            return &fMemorizeValue;
        case kProp_TextAngle:
            return &fTextAngle;
        case kProp_AllowFontColorPicker:
            return &fAllowFontColorPicker;
        // The blank if null row ends here too: it is a part of the date or time format and has no
        // slot of its own, so reading, writing, reset and undo each treat it apart.
        default:
            return nullptr;
    }
}

// Brings what is derived from a slot back in line with its value: the colours in the drawing spec,
// the place in the entry order and the document's geometry stamp. The base class gets its turn
// after that.
void VJsonWidgetInput::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        // DrawObject takes its colours from the drawing spec and not from the slots. Without this
        // update a changed colour would be stored but not drawn.
        case kProp_Stroke:
            _DrawSpec_UpdateStroke(*this, fStroke.Get());
            break;
        case kProp_Fill:
            _DrawSpec_UpdateFill(*this, fFill.Get());
            break;
        case kProp_Focusable:
        case kProp_Enterable:
            AddOrRemoveFromEntryOrder();
            break;
        case kProp_MemorizeValue:
            if (GetDocument() != nullptr)
                GetDocument()->TouchGeometryStamp();
            break;
        default:
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Names the further properties that a change of inID may alter, so that one undo step can bring
// them all back. The lists mirror the side effects in ChangeKind and DoSetProperty and have to
// grow with them.
void VJsonWidgetInput::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            // Everything a new kind may reset.
            ioIDs.insert(ioIDs.end(), {kProp_TextFormat,
                                       kProp_DateFormat,
                                       kProp_TimeFormat,
                                       kProp_NumberFormat,
                                       kProp_TrueText,
                                       kProp_PictureFormat,
                                       kProp_Min,
                                       kProp_Max,
                                       kProp_DefaultValue,
                                       kProp_ScrollbarHorizontal,
                                       kProp_ScrollbarVertical,
                                       kProp_PrintFrame,
                                       kProp_Spellcheck,
                                       kProp_ShowSelection,
                                       kProp_Stroke,
                                       kProp_TextAngle,
                                       kProp_Placeholder,
                                       kProp_Multiline,
                                       kProp_Wordwrap,
                                       kProp_StyledText,
                                       kProp_StoreDefaultStyle,
                                       kProp_AllowFontColorPicker,
                                       kProp_TextAlign,
                                       kProp_KeyboardDialect,
                                       kProp_EntryFilter,
                                       kProp_ChoiceList,
                                       kProp_RequiredList,
                                       kProp_ExcludedList});
            break;
        // The text angle cannot go together with entry or scroll bars, so switching one of these
        // on may set the angle to 0. The angle's own case lists the same relation from the other
        // side.
        case kProp_Enterable:
        case kProp_ScrollbarHorizontal:
        case kProp_ScrollbarVertical:
            ioIDs.push_back(kProp_TextAngle);
            break;
        case kProp_TextAngle:
            ioIDs.insert(ioIDs.end(), {kProp_Enterable, kProp_ScrollbarHorizontal, kProp_ScrollbarVertical});
            break;
        case kProp_Multiline:
            ioIDs.push_back(kProp_ScrollbarVertical);
            break;
        default:
            break;
    }
}

// Changes of these properties may touch the text angle, and with it the bounds of the frame. Their
// undo records therefore carry the size and position slots as well.
bool VJsonWidgetInput::KeepsGeometry(ObjectProperty inID)
{
    return inID == kProp_DataSourceTypeHint || inID == kProp_Enterable || inID == kProp_ScrollbarHorizontal ||
           inID == kProp_ScrollbarVertical || inID == kProp_TextAngle;
}

void VJsonWidgetInput::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_DateFormat:
        case kProp_TimeFormat: {
            // The format without its "blankIfNull", which 183 shows.
            const VJSONLayoutProp_VString& slot = inID == kProp_DateFormat ? fDateFormat : fTimeFormat;
            VString format;
            bool blank = false;
            // Takes the stored string apart into the plain format and the blank flag. The flag is
            // not used here, but the default state that is reported is that of the whole slot,
            // both parts together.
            _GetDisplayFormat(slot.Get(), format, blank);
            ioCommand->SetString(format, true);
            ioCommand->SetDefault(slot.IsDefault());
            return;
        }
        case kProp_TrueText:
        case kProp_FalseText: {
            VString yes, no;
            SplitBooleanFormat(fBooleanFormat.Get(), yes, no);
            ioCommand->SetString(inID == kProp_TrueText ? yes : no, true);
            ioCommand->SetDefault(fBooleanFormat.IsDefault());
            return;
        }
        case kProp_BlankIfNull:
            // With a kind that has no format slot the command is left without an answer, neither a
            // value nor a default state.
            if (const VJSONLayoutProp_VString* slot = FormatSlotOfKind(fTypeHint.Get())) {
                ioCommand->SetBool(_BlankIfNull(slot->Get()), true);
                ioCommand->SetDefault(slot->IsDefault());
            }
            return;
        case kProp_DataSource:
            fDataSource.UpdateCommand(*ioCommand);
            return;
        default:
            VJsonLayoutObject::DoGetProperty(inID, ioCommand);
    }
}

// Turns what the user typed into the stored form for the present kind, and writes the same text
// back into the command so that the list shows what was really kept.
void VJsonWidgetInput::SetRange(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    VJSONLayoutProp_VJSONValue& slot = inID == kProp_Min ? fMin : fMax;
    VJSONValue value;
    switch (fTypeHint.Get()) {
        case kKind_Number:
        case kKind_Integer: {
            // Limits of numbers are whole numbers, the fraction dropped.
            const int32_t number = ioCommand->GetLong();
            // The number goes into the JSON as a double, the type JSON numbers have, while the
            // command gets it back as text without a decimal part.
            value = VJSONValue(double(number));
            ioCommand->SetString(VString(std::to_string(number).c_str()), true);
            break;
        }
        case kKind_Date: {
            // The date starts zeroed and is written only if it proves valid. 5 March 2024 is
            // stored as "2024-03-05", whatever order it was typed in; an input that is no date
            // leaves the text empty, so the limit becomes an empty string.
            datum date{};
            EvalDate(ioCommand->GetString(), &date);
            char text[32] = "";
            if (bonnedate(date))
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
            value = VJSONValue(VString(text));
            ioCommand->SetString(VString(text), true);
            break;
        }
        case kKind_Time: {
            const VString typed = ioCommand->GetString();
            VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
            const VString separator = intl != nullptr ? intl->GetTimeSeparator() : VString(":");
            char text[32] = "";
            int32_t seconds = 0;
            // The typed text must contain the system's time separator, so a bare "90" is not read
            // as a time and stores an empty limit. 3725 seconds become 3725 / 3600 = 1, 62 % 60 =
            // 2 and 3725 % 60 = 5, stored as "01:02:05" with colons whatever separator was typed.
            if (!separator.IsEmpty() && typed.Find(separator) > 0 && EvalTime(typed, &seconds))
                std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                              int(seconds % 60));
            value = VJSONValue(VString(text));
            ioCommand->SetString(VString(text), true);
            break;
        }
        default:
            // A kind without limits keeps none.
            ioCommand->SetNull(true);
            break;
    }
    slot.Set(value, GetAccessor(), ioCommand);
}

// Replaces one of the two texts and keeps the other. With "Yes;No" stored, a new false text
// "Off;x" first becomes "Off x", then the stored text is split and joined again as "Yes;Off x".
void VJsonWidgetInput::SetBooleanText(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    VString text = ioCommand->GetString();
    // The two texts are kept apart by ";": one typed inside is a space.
    text.ExchangeAll(VString(";"), VString(" "));
    VString yes, no;
    SplitBooleanFormat(fBooleanFormat.Get(), yes, no);
    VString stored = inID == kProp_TrueText ? text : yes;
    // The semicolon is written even when the other text is empty. Setting the true text "On" on an
    // empty format stores "On;", which splits back into "On" and nothing.
    stored.AppendUniChar(';');
    stored.AppendString(inID == kProp_TrueText ? no : text);
    fBooleanFormat.Set(stored, GetAccessor(), ioCommand);
}

// Expects the slot to hold the new angle already and gets the old one as its argument, since
// turning the frame needs both.
void VJsonWidgetInput::ChangeTextAngle(int inOldAngle)
{
    if (fTextAngle.Get() == inOldAngle)
        return;
    VJSONFormPropsAccessor& a = GetAccessor();
    // Turned text is display only: entry is switched off and the scroll bars are hidden. The way
    // back to 0 does not restore them, it only turns the bounds; undo brings them back through the
    // companion properties.
    if (fTextAngle.Get() != 0) {
        fEnterable.Set(false, a, nullptr);
        for (auto* bar : {&fScrollbarHorizontal, &fScrollbarVertical})
            if (bar->Get() != e_sb_hidden)
                bar->Set(e_sb_hidden, a, nullptr);
        // Has to follow the change of the enterable flag, because the object's place in the entry
        // order depends on it.
        AddOrRemoveFromEntryOrder();
    }
    (void)AdjustBoundsForTextAngle(inOldAngle, fTextAngle.Get());
}

bool VJsonWidgetInput::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                     bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_TextFormat:
        case kProp_NumberFormat:
        case kProp_TextAlign:
        case kProp_EntryFilter:
        case kProp_DefaultValue:
        case kProp_BorderStyle:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRelayout = true;
            return true;
        // The helper gets the slot itself, because the stored string may also hold the blank flag,
        // which a plain Set with the typed format would overwrite.
        case kProp_DateFormat:
        case kProp_TimeFormat:
            outRelayout = true;
            return _SetDateHourFormat(inID, ioCommand, inID == kProp_DateFormat ? fDateFormat : fTimeFormat);
        case kProp_TrueText:
        case kProp_FalseText:
            SetBooleanText(inID, ioCommand);
            return true;
        case kProp_PictureFormat:
        case kProp_Dragging:
        case kProp_Dropping:
        case kProp_StyledText:
        case kProp_Wordwrap:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_BlankIfNull: {
            // Takes the stored string apart, keeps its format and joins it again with the new
            // flag. A kind without a format slot changes nothing, yet the request still counts as
            // handled.
            if (VJSONLayoutProp_VString* slot = FormatSlotOfKind(fTypeHint.Get())) {
                VString format, rebuilt;
                bool blank = false;
                _GetDisplayFormat(slot->Get(), format, blank);
                _MakeDisplayFormat(rebuilt, format, ioCommand->GetLong() != 0);
                slot->Set(rebuilt, a, nullptr);
            }
            outRefreshList = outRelayout = true;
            return true;
        }
        case kProp_DataSourceTypeHint: {
            // The command names the kind by its word or its number; an
            // unknown one changes nothing.
            unsigned char kind = fTypeHint.Get();
            // Starts as an error, so a command whose value is neither a text nor a number ends up
            // refused without a branch of its own.
            int error = 1;
            if (ioCommand->GetValueKind() == 10) {
                (void)Prop2Enum(ioCommand->GetString(), kind, error);
            } else if (ioCommand->GetValueKind() == 1 || ioCommand->GetValueKind() == 4) {
                const int32_t number = ioCommand->GetLong();
                // The range is tested before the number is cut to one byte. Without the test 260
                // would turn into 4 and could pass for another kind. The lookup after it only
                // tells whether the number is known; its word is dropped.
                if (number >= 0 && number <= 255) {
                    kind = (unsigned char)number;
                    (void)Enum2Prop(kind, error);
                }
            }
            // The error is reported in the command, while the return value still says that the
            // property was dealt with. No refresh is asked for, as nothing has changed.
            if (error != 0) {
                ioCommand->SetError(1);
                return true;
            }
            ChangeKind(kind);
            outRefreshList = outRelayout = true;
            return true;
        }
        case kProp_Fill:
            Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_DataSource: {
            // Stored in English (US), shown in the user's language.
            const bool set = fDataSource.SetFormulaText(ioCommand->GetString(), a, ioCommand);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return set;
        }
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Enterable:
            fEnterable.Set(*ioCommand, a);
            // An input that accepts typing cannot be turned. The old angle is read before the slot
            // is set to 0, because the bounds are turned back from that angle; with an angle of 0
            // the bounds stay untouched.
            if (fEnterable.Get() && fTextAngle.Get() != 0) {
                const int old = fTextAngle.Get();
                fTextAngle.Set(int32_t(0), a, nullptr);
                (void)AdjustBoundsForTextAngle(old, 0);
            }
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_ScrollbarHorizontal:
        case kProp_ScrollbarVertical:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            // GetOwnSlot returns the base type, which cannot tell the scroll bar mode. The cast is
            // valid because both properties in this case are slots of this one enum type. Only a
            // bar that is shown takes the angle away; hiding one leaves it.
            if (static_cast<VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject>*>(GetOwnSlot(inID))->Get() !=
                    e_sb_hidden &&
                fTextAngle.Get() != 0) {
                const int old = fTextAngle.Get();
                fTextAngle.Set(int32_t(0), a, nullptr);
                (void)AdjustBoundsForTextAngle(old, 0);
            }
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Min:
        case kProp_Max:
            SetRange(inID, ioCommand);
            outRelayout = true;
            return true;
        case kProp_Multiline:
            fMultiline.Set(*ioCommand, a);
            // With multiline set to no the list does not offer the vertical bar for a text entry,
            // so its value goes back to the default instead of staying on unseen.
            if (fMultiline == e_no)
                fScrollbarVertical.Default(a);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_MemorizeValue:
            fMemorizeValue.Set(*ioCommand, a);
            if (GetDocument() != nullptr)
                GetDocument()->TouchGeometryStamp();
            return true;
        // The old angle is saved before the command is applied and compared afterwards, so typing
        // the same angle again neither turns the frame nor switches off entry.
        case kProp_TextAngle: {
            const int old = fTextAngle.Get();
            fTextAngle.Set(*ioCommand, a);
            if (fTextAngle.Get() != old) {
                ChangeTextAngle(old);
                outRefreshList = outRelayout = true;
            }
            return true;
        }
        case kProp_HideFocusRing:
        case kProp_PrintFrame:
        case kProp_Spellcheck:
        case kProp_ContextMenu:
        case kProp_ShowSelection:
        case kProp_StoreDefaultStyle:
        case kProp_AllowFontColorPicker:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            return true;
        case kProp_ChoiceList:
        case kProp_RequiredList:
        case kProp_ExcludedList:
        case kProp_KeyboardDialect:
        case kProp_Placeholder:
            // These slots hold free JSON, so the value is passed on as JSON instead of through the
            // command's simple types. The cast relies on each of the five being a JSON value slot.
            static_cast<VJSONLayoutProp_VJSONValue*>(GetOwnSlot(inID))->Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

bool VJsonWidgetInput::DoResetProperty(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Enterable:
        case kProp_BlankIfNull:
            // Nothing to go back to: the request resets nothing.
            return false;
        // The default angle is 0, so only the bounds have to follow. Entry and scroll bars need no
        // change here, since they conflict only with an angle other than 0.
        case kProp_TextAngle: {
            const int old = fTextAngle.Get();
            fTextAngle.Default(GetAccessor());
            if (fTextAngle.Get() != old)
                (void)AdjustBoundsForTextAngle(old, fTextAngle.Get());
            return true;
        }
        case kProp_Stroke:
            Reset_StrokeColor(*this, fStroke);
            return true;
        case kProp_Fill:
            Reset_FillColor(*this, fFill);
            return true;
        default:
            return VJsonLayoutObject::DoResetProperty(inID);
    }
}

VJSONUndo_JSONProp* VJsonWidgetInput::DoCreateUndoCommand(ObjectProperty inID)
{
    // This property has no slot of its own, so the record is built on the format slot that holds
    // the flag. It can be null when the kind has no format.
    if (inID == kProp_BlankIfNull) {
        VJSONLayoutProp_VString* slot = FormatSlotOfKind(fTypeHint.Get());
        return slot != nullptr ? new VJSONUndo_JSONProp(this, inID, slot, true) : nullptr;
    }
    // The current bounds are written into the size and position slots first. Otherwise the record
    // made below could store stale values, and undo would put the object back in the wrong place.
    if (KeepsGeometry(inID))
        Bounds2Props();
    VJSONUndo_JSONProp* record = VJsonLayoutObject::DoCreateUndoCommand(inID);
    // All six slots are added because the position can be stated from either side.
    // DoApplyUndoCommand reloads the same six, so the two lists must stay equal.
    if (record != nullptr && KeepsGeometry(inID))
        for (const VJSONLayoutProp* slot :
             {(const VJSONLayoutProp*)&fWidth, (const VJSONLayoutProp*)&fHeight, (const VJSONLayoutProp*)&fLeft,
              (const VJSONLayoutProp*)&fTop, (const VJSONLayoutProp*)&fRight, (const VJSONLayoutProp*)&fBottom})
            record->AddProperty(*slot);
    return record;
}

bool VJsonWidgetInput::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    const ObjectProperty id = ioRecord.GetID();
    // The record may hold the date or the time format, so both slots are read again from the JSON.
    // Reloading the one that was not changed has no effect.
    if (id == kProp_BlankIfNull) {
        fTimeFormat.Reload(GetAccessor());
        fDateFormat.Reload(GetAccessor());
        return true;
    }
    const bool applied = VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
    // The counterpart of the step in DoCreateUndoCommand: the slots are reloaded from the restored
    // JSON, and only then are the bounds computed from them.
    if (KeepsGeometry(id)) {
        for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fWidth, (VJSONLayoutProp*)&fHeight, (VJSONLayoutProp*)&fLeft,
                                      (VJSONLayoutProp*)&fTop, (VJSONLayoutProp*)&fRight, (VJSONLayoutProp*)&fBottom})
            slot->Reload(GetAccessor());
        Props2Bounds();
    }
    return applied;
}

void VJsonWidgetInput::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_PictureFormat:
            _UpdateChoiceList(ioCommand, VString("pictureFormat"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString("input::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_2"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_TextAlign:
            _UpdateChoiceList(ioCommand, VString("OP_TextAlignment_Just"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

// ---- Drawing and sizes

void VJsonWidgetInput::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                   const VString* inTitle) const
{
    // The base class fills in the common parameters first, then the input puts its own alignment,
    // border and entry flag over them. DrawObject may change them again afterwards, as it does
    // with the border style.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fJustification = e_textalign2ObjTextJust(fTextAlign.Get());
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    ioObj.SetFlag(kVI_FlagEnterable, fEnterable.Get());
}

// Draws from back to front: the area, the fill, the caption, the scroll bars and last the border,
// whose outline depends on the bars. Setup and restore of the drawing state enclose it all, so
// there must be no early return in between.
void VJsonWidgetInput::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    VString caption;
    _GetDataSourceNameForDisplay(fDataSource.GetForDisplay(), caption);
    const Rect bounds = GetScreenRect(inEditor, inDX, inDY);
    VIObj area;
    InitVIParms(area, kVI_Area, bounds, nullptr, nullptr);
    area.Set8ZObjectType(0, true);
    area.SetFlag(kVI_FlagEnterable, fEnterable.Get());
    area.fStyle = 0;   // the border goes around the scroll bars, below
    widgetdrawing::DrawClipped(ioContext, area);

    const bool picture = fTypeHint.Get() == kKind_Picture;
    // A picture with the system border in the flat look gets a complete well, drawn as a picture
    // object. That well stands in for the border, which is why the border step near the end is
    // skipped for it.
    const bool systemPicture =
        GetLookFromVIProc(area.fHandler) == kInputFlatLook && fBorderStyle == e_border_system && picture;
    VRect rect;
    MacRectToVRect(bounds, rect);
    VLayoutObjectDrawingSpec& spec = GetDrawingSpec();
    if (systemPicture) {
        VIObj well;
        InitVIParms(well, kVI_Area, bounds, nullptr, nullptr);
        well.Set8ZObjectType(0, false);
        well.fObjectType = kKind_Picture;
        well.SetFlag(kVI_FlagEnterable, true);
        widgetdrawing::DrawClipped(ioContext, well);
    }
    // The object's own colours, an automatic one as the drawing layer has it.
    if (spec.GetFillMode() != 0) {
        VColor fill;
        spec.GetFillColor().ResolveColor(fill, nullptr, false, kAutoStyleSheet_None);
        ioContext.SetFillColor(fill);
        ioContext.FillRect(rect);
    }
    VColor text;
    spec.GetLineColor().ResolveColor(text, nullptr, false, kAutoStyleSheet_None);
    ioContext.SetTextColor(text);
    ioContext.SetLineColor(text);

    // Only the three plain alignments are passed on. Automatic, and whatever else the property may
    // hold, is drawn with the default alignment.
    AlignStyle horizontal = AL_DEFAULT;
    if (fTextAlign == e_left)
        horizontal = AL_LEFT;
    else if (fTextAlign == e_right)
        horizontal = AL_RIGHT;
    else if (fTextAlign == e_center)
        horizontal = AL_CENTER;
    if (GCVI_Handler* handler = area.xGetHandler(nullptr))
        handler->DrawText(ioContext, caption, rect, horizontal, AL_DEFAULT, kInputCaptionOptions, fTextAngle.Get(),
                          nullptr);

    // Imitation scroll bars: inside a scrolled picture, outside any other
    // entry (its border then encloses them).
    const double bar = double(vitheme::GetScrollBarSize());
    const bool vertical = fScrollbarVertical != e_sb_hidden, horizontalBar = fScrollbarHorizontal != e_sb_hidden;
    // Starts as the input's own rectangle and grows only with bars placed outside it, so that the
    // border at the end can enclose entry and bars together.
    VRect frame = rect;
    GCVI_Handler* handler = area.xGetHandler(nullptr);
    if (handler != nullptr && (vertical || horizontalBar)) {
        if (picture) {
            if (fPictureFormat.Get().EqualToStringRaw(VString("truncatedTopLeft"))) {
                // These bars take their room from the picture. In a picture of 200 by 100 with
                // bars of 15, the vertical one is 85 high and the width shrinks to 185 before the
                // horizontal one is laid out, so they do not overlap and the corner stays free.
                if (vertical) {
                    VRect v{rect.GetRight() - bar, rect.y, bar, rect.height - (horizontalBar ? bar : 0)};
                    handler->DrawFakeScrollBar(&ioContext, v);
                    rect.width -= bar;
                }
                if (horizontalBar) {
                    VRect h{rect.x, rect.GetBottom() - bar, rect.width, bar};
                    handler->DrawFakeScrollBar(&ioContext, h);
                    rect.height -= bar;
                }
            }
        } else {
            // These bars lie beside the entry. With 200 by 100 and bars of 15, the vertical one
            // starts at the right edge and the frame grows to 215; the horizontal one is 215 - 15
            // = 200 wide and the frame ends up 215 by 115.
            if (vertical) {
                VRect v{rect.GetRight(), rect.y, bar, rect.height};
                handler->DrawFakeScrollBar(&ioContext, v);
                frame.width += bar;
            }
            if (horizontalBar) {
                VRect h{rect.x, rect.GetBottom(), frame.width - (vertical ? bar : 0), bar};
                handler->DrawFakeScrollBar(&ioContext, h);
                frame.height += bar;
            }
        }
    }
    // The border uses the grown frame and not the object's bounds, so it surrounds the bars
    // outside an entry. It has to be drawn after them, because the frame is final only now.
    if (!systemPicture && fBorderStyle != e_border_none) {
        VIObj border;
        Rect outline;
        VRectToMacRect(frame, outline);
        InitVIParms(border, kVI_Area, outline, nullptr, nullptr);
        border.Set8ZObjectType(23, false);
        border.VIDraw(&ioContext, 1);
    }
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, bounds);
    GCRestoreDrawing(ioContext);
}

// Gives 0 when the font height cannot be found, which RoundToLines takes as a sign to leave the
// height alone. The cast is needed because GetFontHeight is not a const method.
short VJsonWidgetInput::LineHeight() const
{
    short height = 0, ascent = 0;
    if (!const_cast<VJsonWidgetInput*>(this)->GetFontHeight(height, ascent) || height < 0)
        return 0;
    return height;
}

// With lines of 16, a height of 40 gives (40 + 8) / 16 = 3 lines and so 48, while 39 gives 2 lines
// and 32. A height of 5 would give no line at all and is raised to one, 16.
short VJsonWidgetInput::RoundToLines(short inHeight) const
{
    const short line = LineHeight();
    if (line <= 0)
        return inHeight;
    // The nearest whole number of lines, one at least.
    const int lines = std::max(1, (inHeight + line / 2) / line);
    // Rounding up can pass the range of a short: a height of 32760 with lines of 100 gives 32800.
    // The product is computed as an int and cut to 32767 before the conversion.
    return short(std::min(32767, lines * line));
}

void VJsonWidgetInput::BestSize(short& outWidth, short& outHeight) const
{
    outWidth = GetWidth();
    outHeight = GetHeight();
    // A picture has no lines to fit, so it keeps its present size. Other kinds get a whole number
    // of lines and a width of at least 100.
    if (fTypeHint.Get() == kKind_Picture)
        return;
    outHeight = RoundToLines(outHeight);
    if (outWidth < 100)
        outWidth = 100;
}

void VJsonWidgetInput::DoAcceptSize(VGraphicContext*, short* ioWidth, short* ioHeight, bool inApply)
{
    // Both sizes are read and written, so a call that lacks either pointer is ignored.
    if (ioWidth == nullptr || ioHeight == nullptr)
        return;
    *ioWidth = std::max<short>(*ioWidth, 1);
    *ioHeight = std::max<short>(*ioHeight, 1);
    // The lower limit of 1 applies on each call, but the height snaps to whole lines only when the
    // size is to be applied. Without inApply the height passes through with no rounding.
    if (inApply)
        *ioHeight = RoundToLines(*ioHeight);
}

// ---- Drops

bool VJsonWidgetInput::AllowDrop(const VScrap* inScrap, Point, bool inAlternateKey) const
{
    // Looks only at whether the scrap holds fields, not at their kinds; HandleDrop sorts those
    // out. The alternate key refuses the drop.
    return inScrap != nullptr && !inAlternateKey && widgetscrap::HasDraggedFields(*inScrap);
}

bool VJsonWidgetInput::HandleDrop(const VScrap& inScrap, Point)
{
    // The highlight ends before anything else, so it is gone on each way out of the method, also
    // when the scrap holds no fields.
    DragLeave();
    if (!widgetscrap::HasDraggedFields(inScrap))
        return false;
    std::vector<int> tables, fields;
    widgetscrap::GetDraggedFields(inScrap, tables, fields);
    V8ZDatabase* database = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    // Only the first table and the first field of the drag count. An empty list or a table number
    // of 0 or less gives no table, and the drop is then taken as handled with nothing changed.
    VDB8ZTableProxy* table =
        tables.empty() || tables.front() <= 0 ? nullptr : GetCritHandle(database, short(tables.front()));
    if (table == nullptr || fields.empty())
        return true;
    const short field = short(fields.front());
    VString name;
    GetDecoratedFieldName(table, field, name);
    VJSONLayoutDocument* document = GetDocument();
    if (document != nullptr) {
        // The undo record is created before the data source is set, because it has to hold the old
        // value. The record for the kind further down joins the same command, so one undo takes
        // back the whole drop.
        document->StartUndoCommand(kInputDropUndoLabel);
        document->AddUndoCommand(CreateUndoCommand(kProp_DataSource));
    }
    SetDataSource(name);
    SetDirtyForCompiler();
    const unsigned char kind = InputKindOfField(VDB8ZTableProxy::GetFieldKind(table, field, nullptr, false));
    // A field of a kind the input does not know still becomes its data source; only the type hint,
    // with its formats and limits, stays as it was.
    if (kind == 0)
        return true;
    // Again the record comes first. Changing the kind may reset many other properties, and their
    // old values can only be saved while they are still in place.
    if (document != nullptr)
        document->AddUndoCommand(CreateUndoCommand(kProp_DataSourceTypeHint));
    SetDataSourceTypeKind(kind);
    return true;
}

// Registers the class under the type word that its second constructor passes to the base class, so
// the two words must stay the same.
void widgetkind_Input() { VJsonWidgets::RegisterWidget<VJsonWidgetInput>("input", 13, 100, VJsonWidgets::kBestSize); }

}   // namespace ovak
