// Scroll areas of older binary forms as list boxes: a variable object of
// subtype 6 shows one array in rows; the list box made from it keeps its
// frame, events, font and colours, and takes the area's array, formats and
// default values into its one column once the form has been read, when
// the column's sub-objects can be named in the document.
#include <algorithm>
#include <cstring>
#include <utility>

#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VError.h"
#include "platform/gui/MacLegacyTypes.h"

using ovak::VString;
using ovak::VValueBag;

namespace {

// Converts in two steps joined by fScrollArea. The constructor copies frame and view settings from
// the VarObject and parks what belongs to the column in a VScrollAreaProperties; PostInitialize
// later moves that snapshot out and builds column 1 from it. Until then the list box has no column
// from the area, so PostInitialize must follow the constructor. SetDefaultValues serves both
// states by testing whether the snapshot is still held. RunningScrollAreaRecord goes through both
// steps in one call, starting from a form record and leaving naming off.
constexpr uint32_t kLgsa_AllParts = 0xFFFFFFFFu;

// Without a bag the answer is inNone. The bag's number is read as 32 bits and narrowed to its low
// 16, so 65548 would come back as 12.
int16_t lgsa_Word(const VValueBag* inBag, const char* inKey, int16_t inNone)
{
    int32_t value = inNone;
    if (inBag != nullptr)
        (void)inBag->GetLong(VValueBag::StKey(inKey), value);
    return int16_t(value);
}

ovak::V8ZColor lgsa_Color(const VValueBag* inBag, const char* inKey, const ovak::V8ZColor& inDefault)
{
    const VValueBag* child = inBag != nullptr ? inBag->GetUniqueElement(VValueBag::StKey(inKey)) : nullptr;
    ovak::V8ZColor color = inDefault;
    if (child != nullptr && color.LoadFromBag(*child) != ovak::VE_OK) {
        // A colour that can't be read is not an error of the form: the error context is emptied,
        // and the default is assigned again because the failed load may have changed part of the
        // colour.
        ovak::VErrorContext::Current().Clear();
        color = inDefault;
    }
    return color;
}

// Carries a flag word over bit by bit, keeping each position: 0x5 sets bits 0 and 2.
ovak::VBitField<64> lgsa_Bits(uint64_t inFlags)
{
    ovak::VBitField<64> bits;
    for (size_t bit = 0; bit < 64; ++bit)
        if ((inFlags >> bit) & 1u)
            bits.Set(bit);
    return bits;
}

// The code of a coded format of that value kind, 0 for any other format.
int16_t lgsa_CodedFormat(const BinaryUnion& inFormat, uint8_t inKind)
{
    // Byte 4 holds the value kind and byte 3 the code, so a coded time format with 2 in byte 3
    // gives 2 when asked for time.
    return DisplayFormatIsCoded(inFormat) && inFormat.bytes[4] == inKind ? inFormat.bytes[3] : 0;
}

// The scroll area's font as a grid font: its style sheet, resolved in the
// view, with the area's face added; else its font name and size.
VGridFont lgsa_Font(const VLayoutGrid::VScrollAreaProperties& inArea, const VGridView& inView)
{
    VGridFont font;
    // Face bits: 1 bold, 2 italic, 4 underline. A face of 5 adds bold and underline.
    int16_t face = inArea.fFace;
    if (inArea.fStyleSheet != -1) {
        font.SetStyleSheetId(inArea.fStyleSheet);
        (void)inView.ResolveStyleSheet(font);
    } else {
        font.SetFontName(inArea.fFontName);
        font.SetSize(inArea.fSize);
    }
    // Each style is or-ed with what the font already has, so the area's face can add to a style
    // sheet but can't take a style away. This has to come after ResolveStyleSheet, whose result
    // IsBold and its siblings read.
    font.SetBold((face & 1) != 0 || font.IsBold());
    font.SetItalic((face & 2) != 0 || font.IsItalic());
    font.SetUnderline((face & 4) != 0 || font.IsUnderline());
    font.GetDynamicColor().FromV8ZColor(inArea.fForeColor);
    return font;
}

}   // namespace

VLayoutGrid::VScrollAreaProperties::VScrollAreaProperties(const VarObject& inArea)
    : fScriptFlags(inArea.fScriptFlags), fNumProc(inArea.fNumProc), fVariableName(inArea.fVariable),
      fObjectName(inArea.GetName()), fDefaultValues(inArea.fDefaultValues)
{
    const VValueBag* font = inArea.fDescriptions.font.Get();
    // -1 stands for "no style sheet" and makes lgsa_Font use the font name and size instead.
    fStyleSheet = lgsa_Word(font, "font_stylesheet", -1);
    if (font != nullptr)
        (void)font->GetString(VValueBag::StKey("font_name"), fFontName);
    fJust = lgsa_Word(font, "font_just", 0);
    fSize = lgsa_Word(font, "font_size", 12);
    // Only the three face bits lgsa_Font reads are kept: 13 becomes 5.
    fFace = int16_t(lgsa_Word(font, "font_face", 0) & 7);
    const VValueBag* drawing = inArea.fDescriptions.drawing.Get();
    fForeColor = lgsa_Color(drawing, "line_color", ovak::V8ZColor::sBlackColor);
    fBackColor = lgsa_Color(drawing, "fill_color", ovak::V8ZColor::sWhiteColor);
    DisplayFormatToVString(inArea.fFormat, fDisplayFormat);
    // The format is kept three ways: as text, as a time code and as a date code. The codes are 0
    // unless the format is a coded one of that kind.
    fTimeFormat = lgsa_CodedFormat(inArea.fFormat, kDisplayFormat_KindTime);
    fDateFormat = lgsa_CodedFormat(inArea.fFormat, kDisplayFormat_KindDate);
}

// The pointer form of dynamic_cast gives null for another class, so objects other than variable
// objects simply answer false. A sub-object, or an area whose name is on the kept list, stays as
// it is.
bool VLayoutGrid::IsConvertedScrollArea(const LayoutObject& inObject)
{
    const auto* area = dynamic_cast<const VarObject*>(&inObject);
    return area != nullptr && area->fSubType == 6 && !area->IsSubObject() &&
           !ovak::IsKeptScrollAreaName(area->GetName());
}

// The default constructor runs first, and the body relies on the fView it leaves. No column is
// made here; see _ApplyScrollAreaProperties.
VLayoutGrid::VLayoutGrid(VarObject& inArea) : VLayoutGrid()
{
    // The frame of the area.
    fBounds = inArea.GetBounds();
    fName = inArea.GetName();
    fLayer = inArea.GetLayer();
    fLook = inArea.GetLook();
    fAppearance = inArea.GetAppearance();
    fResizing = inArea.GetResizing();
    fListRowVisibility = inArea.GetListRowVisibility();
    fInvisible = inArea.IsInvisible();
    fUserObject = inArea.IsUserObject();
    fLinkGroup = inArea.GetLinkGroup();
    for (int32_t theme : inArea.GetThemes().GetEditableThemes())
        fThemes.AllowEdition(theme, true);
    fDescriptions.drawing = inArea.fDescriptions.drawing;
    fDescriptions.font = inArea.fDescriptions.font;
    fPrintFrameFixed = inArea.fPrintFrameFixed;
    fDraggable = inArea.fDraggable;
    fDroppable = inArea.fDroppable;
    fHideFocusRing = inArea.fHideFocusRing;
    fDialect = inArea.fDialect;
    fHelpTip = inArea.fHelpTip;

    // No variable and no method of its own; the area's events.
    SetVariableName(VString(), 10);
    // The area's method number is not lost: the snapshot carries it to SetColumnProc for column 1.
    // The event flags, by contrast, go to both the list box and the column.
    fNumProc = 0;
    fScriptFlags = inArea.fScriptFlags;

    // A shown vertical scroll bar, but for an area of a linked group that
    // left the bar to another (its flag), no grid lines, rows that neither
    // move nor edit, one row selected at a time.
    fDrawScrollBarWhenLinked = inArea.fNoScrollBars == 0;
    fView->SetVScrollBarsMode(fDrawScrollBarWhenLinked ? kGridScrollBar_Shown : kGridScrollBar_Hidden, false, false);
    fView->SetHGridVisible(false);
    fView->SetVGridVisible(false);
    fView->SetRowsMovable(false);
    fView->SetCellSelectionMode(1);
    fFromScrollArea = true;
    // Must exist before the font and colours below, which are read from it. While it is non-null,
    // the column is still to be built.
    fScrollArea = std::make_unique<VScrollAreaProperties>(inArea);

    fView->GetGridFont() = lgsa_Font(*fScrollArea, *fView);
    fView->SetRowsDynamicHeight(1, kGridHeight_Lines);
    fView->GetBackgroundColor().SetColors(fScrollArea->fBackColor, fScrollArea->fBackColor);
    fView->SetTransparentBack(inArea.fTransparent != 0);

    fSelectWithElem0 = true;
    fExtendsSingleColumn = true;
    fDragColumn = true;
    fFocusable = false;
    fView->SetFocusable(false);
    VString action;
    int32_t command = 0;
    inArea.GetStoredAction(action, command);
    // Only the action's exact text counts here; the command number is not used.
    fView->SetGotoPage(action.EqualToStringRaw(VString("gotoPage")));

    // A scroll area shows neither headers nor footers.
    fView->SetHasColHeaders(false);
    fView->SetHasColFooters(false);
    _BuildSelectionArrays();
    _BuildSubObjectsList();
    fView->SetRowCount(1);
}

void VLayoutGrid::PostInitialize(uint32_t inFlags, const NameAcceptor& inAccept)
{
    // Set before the two steps below because both read it, and reset at the end so that
    // suppression lasts for this call only. Footer names skipped now stay pending for a later call
    // that allows naming.
    fNamingSuppressed = (inFlags & kPostInit_Naming) == 0;
    _ApplyScrollAreaProperties(inAccept);
    if (fFooterNamesPending && !fNamingSuppressed)
        _AddFooterNames(inAccept);
    fNamingSuppressed = false;
}

void VLayoutGrid::_ApplyScrollAreaProperties(const NameAcceptor& inAccept)
{
    if (fView == nullptr || fScrollArea == nullptr)
        return;
    // Taking the snapshot out of the member makes this a one-time step: a second PostInitialize
    // returns above instead of inserting another column, and SetDefaultValues now writes to the
    // column.
    const std::unique_ptr<VScrollAreaProperties> area = std::move(fScrollArea);
    InsertColumns(1, 1);
    VGridColumn* column = fView->IsValidColumn(1) ? fView->GetColumn(1) : nullptr;
    if (column == nullptr)
        return;
    column->SetScriptFlags(lgsa_Bits(area->fScriptFlags));
    SetColumnProc(1, area->fNumProc);
    column->SetWidth(10);

    VGridFont font = lgsa_Font(*area, *fView);
    // The alignment is set on the column's font only; the view's font, made by the same helper in
    // the constructor, goes without it.
    font.SetHAlignment(ObjTextJustToOVAKJustification(area->fJust, false));
    column->SetFont(font, kLgsa_AllParts, 0);

    VGridData* array = VGridData::CreateGridDataArray(area->fVariableName, 10);
    if (array != nullptr)
        array->SetDesignKind(1);
    // The column gets the array before this method releases its own reference; released earlier,
    // the array could be gone by the time it is handed over. If none was created, the column's
    // source is set to null.
    column->SetDataSource(array);
    if (array != nullptr)
        array->Release();

    VGridSubObject* sub = _GetSubObject(1, 1);
    if (sub != nullptr && !fNamingSuppressed) {
        // An area named "List" gives "List_Column1". The acceptor is called before the name is
        // stored, and is optional.
        VString name = area->fObjectName;
        name.AppendString(VString("_Column1"));
        if (inAccept)
            inAccept(name, sub);
        sub->SetName(name);
    }

    column->SetEnterable(false);
    VGridColor back;
    back.SetColors(area->fBackColor, area->fBackColor);
    fView->GetBackgroundColor() = back;
    column->SetBackColor(back, kGridColor_Even | kGridColor_Odd, 0);

    VGridFormat format(VGridFormat::sDefaultFormat);
    // The area has a single format text, so it serves both alphanumeric and numeric values, while
    // time and date take their codes.
    format.SetAlphaFormat(area->fDisplayFormat);
    format.SetNumericFormat(area->fDisplayFormat);
    format.SetTimeFormat(area->fTimeFormat);
    format.SetDateFormat(area->fDateFormat);
    column->SetFormat(fView, format, kLgsa_AllParts, 0);

    // Not tied to naming: default values are set even when names are suppressed.
    if (sub != nullptr)
        static_cast<VGridSubObjectColumn*>(sub)->SetDefaultValues(area->fDefaultValues);
    fView->DoColsWidthChanged(0);
}

// Names only sub-objects of kind 3 that have no name yet, then clears the pending mark so that
// PostInitialize does not come back here.
void VLayoutGrid::_AddFooterNames(const NameAcceptor& inAccept)
{
    for (VGridSubObject* sub : SubObjects()) {
        if (sub->GetSubObjectKind() != 3 || !sub->GetName().IsEmpty() || fNamingSuppressed)
            continue;
        VString name("Footer1");
        if (inAccept)
            inAccept(name, sub);
        sub->SetName(name);
    }
    fFooterNamesPending = false;
}

// Before the column exists the text replaces the one in the snapshot and reaches the column with
// it; afterwards it goes straight to the column.
void VLayoutGrid::SetDefaultValues(const VString& inValues)
{
    if (fScrollArea != nullptr) {
        fScrollArea->fDefaultValues = inValues;
        return;
    }
    if (auto* column = static_cast<VGridSubObjectColumn*>(_GetSubObject(1, 1)))
        column->SetDefaultValues(inValues);
}

void VLayoutGrid::SetDrawScrollBarWhenLinked(bool inDraw)
{
    fDrawScrollBarWhenLinked = inDraw;
    if (fView != nullptr)
        fView->SetVScrollBarsMode(inDraw ? kGridScrollBar_Shown : kGridScrollBar_Hidden, false, true);
}

// Replaces the column's values with the parts of the text between carriage returns. An empty text
// leaves the list empty rather than holding one empty value.
void VGridSubObjectColumn::SetDefaultValues(const VString& inValues)
{
    VGridColumn* column = GetGridColumn();
    if (column == nullptr)
        return;
    column->ClearDefaultValues();
    if (inValues.IsEmpty())
        return;
    ovak::VIndex start = 0;
    const ovak::VIndex length = inValues.GetLength();
    // The loop runs one step past the last character so that the final part is added too. "a\rb"
    // has length 3: i = 1 adds "a" and moves start to 2, i = 3 adds "b". A closing return adds an
    // empty last value.
    for (ovak::VIndex i = 0; i <= length; ++i) {
        if (i < length && inValues[i] != '\r')
            continue;
        column->AddDefaultValue(VString(inValues.GetCPointer() + start, i - start));
        start = i + 1;
    }
}

// Answers null when there is no record or it is not of the active type. Otherwise it fills a
// temporary VarObject, so the record takes the same conversion path as an area in the editor.
obj** VLayoutGrid::RunningScrollAreaRecord(obj** inArea, int32_t inLinkGroup, bool inDrawsScrollBar)
{
    const lienobj* record = ObjRecord<lienobj>(inArea);
    if (record == nullptr || record->type != kObjType_Active)
        return nullptr;
    // The area as the editor holds it, from what its record keeps.
    VarObject area;
    area.SetBounds(record->bounds);
    area.SetName(record->name);
    area.SetResizing(record->resizeFlags);
    area.SetListRowVisibility(record->listRowVisibility);
    area.SetInvisible((record->flags & kObjFlag_Hidden) != 0);
    area.fSubType = 6;
    area.fVariable = record->dataSource;
    for (size_t bit = 0; bit < 64; ++bit)
        if (record->events.IsSet(bit))
            area.fScriptFlags |= uint64_t(1) << bit;
    std::memcpy(area.fFormat.bytes, record->format, sizeof area.fFormat.bytes);
    area.fDefaultValues = record->defaultValues;
    area.SetLinkGroup(inLinkGroup);
    // The flag is the reverse of the argument, and the constructor reverses it again: true gives
    // 0, which shows the bar.
    area.fNoScrollBars = inDrawsScrollBar ? 0 : 1;
    area.fAction = record->action;
    area.fTransparent = record->drawing.GetFillMode() == 0 ? 1 : 0;
    const ovak::VLayoutObjectFontSpec& font = record->font;
    area.fDescriptions.font = ovak::AdoptRef(new VValueBag());
    ovak::binaryform::PlainFontToBag(font.GetFontName(), font.GetSize(), font.GetFace(),
                                     int16_t(font.GetJustification()), *area.fDescriptions.font);
    // The id is written only for a font that is not automatic and has a style sheet. Otherwise the
    // key is left out, and the snapshot falls back to -1 and the plain font.
    if (int(font.GetAutomatic()) == 0 && font.GetStyleSheetID() != -1)
        (void)area.fDescriptions.font->SetLong(VValueBag::StKey("font_stylesheet"), font.GetStyleSheetID());
    area.fDescriptions.drawing = ovak::AdoptRef(new VValueBag());
    ovak::binaryform::DrawingSpecToBag(record->drawing, *area.fDescriptions.drawing);

    // The method is the list box's; nothing is named for running.
    VLayoutGrid grid(area);
    // Has to follow the constructor, which sets fNumProc to 0. The temporary area is given no
    // method number from the record, so this id goes to the list box and not to its column.
    grid.fNumProc = record->methodID;
    // Every flag but naming is passed. The call can't be dropped for want of names: it builds the
    // column, which must be there before Convert2Obj.
    grid.PostInitialize(~kPostInit_Naming);
    return grid.Convert2Obj();
}
