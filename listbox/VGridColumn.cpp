/*
 * Keeps the state of one grid column and saves, loads, copies and dumps it. Font, format,
 * background and entry filter live in a displayer; the font, format and colour methods reach it,
 * or that of a single variable level, through GetCellDisplayer. The bag methods wrap the
 * description ones, which write and read the same set of keys. Loading stores list numbers only,
 * so SetupLists has to run before an excluded list given by ID has its tree. Changes that can
 * affect row heights raise fNeedsRowHeightUpdate rather than computing anything at once.
 */
#include "listbox/VGridColumn.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "listbox/GridBagKeys.h"
#include "listbox/GridJSONWriters.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "values/VTree.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VValueBag;

// Character i stands for flag i, so flag 0 is the leftmost: flags 0 and 2 alone give 101 followed
// by 61 zeros. The text is always 64 characters long.
void ScriptFlagsToVString(const ovak::VBitField<64>& inFlags, VString& outText)
{
    ovak::UniChar text[64];
    for (size_t i = 0; i < 64; ++i)
        text[i] = inFlags.IsSet(i) ? u'1' : u'0';
    outText = VString(text, ovak::VIndex(64));
}

// Reads at most 64 characters and leaves alone the flags it finds no 0 or 1 for: "1x0" sets flag
// 0, skips flag 1, clears flag 2 and touches nothing further.
void VStringToScriptFlags(const VString& inText, ovak::VBitField<64>& outFlags)
{
    const ovak::VIndex count = std::min<ovak::VIndex>(inText.GetLength(), 64);
    for (ovak::VIndex i = 0; i < count; ++i)
        if (inText[i] == u'1' || inText[i] == u'0')
            outFlags.Set(size_t(i), inText[i] == u'1');
}

namespace {

// The position is the style type: entry i names the element of fDataStyles[i] both in saving and
// in loading, so the order must match the type numbers passed to SetDataStyle.
const ovak::StPackedDictionaryKey* const kStyleKeys[3] = {&G::font_face, &G::font_color, &G::back_color};

ovak::VDescriptionWriter* AddChild(ovak::VDescriptionWriter& ioBag, const ovak::StPackedDictionaryKey& inKey)
{
    return G::AddChildElement(ioBag, inKey);
}

using G::FirstElement;

}   // namespace

// The displayer and the footer exist from here on, and methods such as GetFont use fDisplayer
// without a test. The header stays empty until SetHeader or LoadDescription supplies one.
VGridColumn::VGridColumn(VGridColumnModel* inModel, VGridView* inView)
    : fModel(inModel), fView(inView), fDisplayer(std::make_unique<VGridCellDisplayer>(true, inView)),
      fFooter(std::make_unique<VGridFooter>(this))
{
    fWidth = 120;
    fReferenceWidth = 120;
    fMinWidth = 10;
    fMaxWidth = 32000;
}

VGridColumn::~VGridColumn() = default;

// ---------------------------------------------------------------------------
// The excluded list

void VGridColumn::SetExcludedListID(VGridView* inView, int16_t inID)
{
    if (inID == fExcludedListID)
        return;
    fExcludedListID = -1;
    fExcludedListRef = 0;
    fExcludedList = nullptr;
    fExcludedListID = inID;
    IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
    ovak::VTree* tree = nullptr;
    // The number stays set even when no controller or tree is found, with the reference left at 0,
    // so that SetupLists can try again later.
    if (inID != -1 && controller != nullptr && controller->RetainVTreeByID(inID, tree) == kGridCtl_Done &&
        tree != nullptr) {
        fExcludedList = ovak::VRefPtr<ovak::VTree>(tree, false);
        fExcludedListRef = tree->GetTreeRef();
    }
}

void VGridColumn::SetExcludedListRef(VGridView* inView, int32_t inRef)
{
    if (inRef == fExcludedListRef)
        return;
    // A list is named either by ID or by reference here: setting a reference drops the ID, and a
    // reference of 0 ends with no list at all.
    fExcludedListID = -1;
    fExcludedListRef = 0;
    fExcludedList = nullptr;
    if (inRef == 0)
        return;
    ovak::V8ZDatabase* database = nullptr;
    IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
    if (controller != nullptr && controller->GetControllerDatabase(database) != kGridCtl_Done)
        database = nullptr;
    fExcludedList = ovak::VRefPtr<ovak::VTree>(ovak::VTree::GetVTree(inRef, database), false);
    fExcludedListRef = inRef;
}

void VGridColumn::SetupLists(VGridView* inView)
{
    if (fDisplayer)
        fDisplayer->SetupLists(inView);
    // A reference other than 0 counts as a list already chosen, so the ID is tried only without
    // one.
    if (fExcludedListRef == 0 && fExcludedListID != -1) {
        const int16_t id = fExcludedListID;
        fExcludedListID = -1;   // so that the same number loads
        SetExcludedListID(inView, id);
    }
}

// ---------------------------------------------------------------------------
// Widths and visibility

void VGridColumn::SetWidth(int16_t inWidth)
{
    // The width is taken as given; limits are the business of EnforceLimits. An unchanged width
    // returns here, so the controller hears only of real changes.
    if (inWidth == fWidth)
        return;
    fWidth = inWidth;
    fNeedsRowHeightUpdate = true;
    if (IGridViewController* controller = fView != nullptr ? fView->GetController() : nullptr)
        (void)controller->DoColumnWidthChanged(this);
}

// A limit of -1 is switched off, and the minimum is tested first. Width 5 with limits 10 and 32000
// becomes 10. The controller is told through SetWidth and then the view through
// DoColsWidthChanged; neither is told when the width already fits.
void VGridColumn::EnforceLimits(int32_t inRedrawMode)
{
    int16_t width = fWidth;
    if (fMinWidth != -1 && width < fMinWidth)
        width = fMinWidth;
    else if (fMaxWidth != -1 && width > fMaxWidth)
        width = fMaxWidth;
    if (width == fWidth)
        return;
    SetWidth(width);
    if (fView != nullptr)
        fView->DoColsWidthChanged(inRedrawMode);
}

void VGridColumn::SetHidden(bool inHidden)
{
    if (inHidden != fHidden)
        fNeedsRowHeightUpdate = true;
    fHidden = inHidden;
    SetVisible(!inHidden);
}

// ---------------------------------------------------------------------------
// Data and displayers

void VGridColumn::SetDataSource(VGridData* inData) { fData = inData; }

// Takes ownership and deletes a former header; null just removes it. A new header is linked back
// to this column.
void VGridColumn::SetHeader(std::unique_ptr<VGridHeader> inHeader)
{
    fHeader = std::move(inHeader);
    if (fHeader)
        fHeader->SetParentColumn(this);
}

int32_t VGridColumn::GetVariableCount() const
{
    if (fData.Get() == nullptr || fData->GetDataKind() != kGridData_Array)
        return 0;
    return static_cast<VGridDataArray*>(fData.Get())->GetVariableCount();
}

int32_t VGridColumn::GetDataRowCount() const
{
    if (fData.Get() == nullptr || fData->GetDataKind() != kGridData_Array)
        return 0;
    return static_cast<VGridDataArray*>(fData.Get())->GetArraySize(false);
}

// A level outside 0 to the variable count becomes the count: with three variables, level 7 gives
// level 3. Level 0, or any level when there are fewer than two variables, ends at the column's own
// displayer, unless the row holds an object value that has a displayer of its own. Row 0 stands
// for no particular row and skips that test.
VGridCellDisplayer* VGridColumn::GetCellDisplayer(int32_t inLevel, int32_t inRow) const
{
    const int32_t levels = GetVariableCount();
    if (inLevel < 0 || inLevel > levels)
        inLevel = levels;
    if (inLevel != 0 && levels != 1)
        return fDisplayer->GetCellDisplayer(inLevel);
    if (inRow == 0 || fData.Get() == nullptr)
        return fDisplayer.get();
    std::unique_ptr<VGridCellValue> value(fData->GetRowValue(inRow, 0));
    if (value && value->IsObject()) {
        if (VGridCellDisplayer* own = fDisplayer->FindCellDisplayer(inRow))
            return own;
    }
    return fDisplayer.get();
}

// The kind is kept twice, here and in the displayer. Both must change together, as IsTextEditable
// asks the displayer while SaveDescription writes the column's copy.
void VGridColumn::SetFormatKind(uint8_t inKind)
{
    fFormatKind = inKind;
    fDisplayer->SetFormatKind(inKind);
}

bool VGridColumn::HasContextualMenu() const
{
    const VGridFormat* format = fDisplayer->GetFormat();
    return fContextualMenu && format != nullptr && format->IsMultiStyle();
}

void VGridColumn::SetEntryFilter(const VString& inFilter) { fDisplayer->SetEntryFilter(inFilter); }

void VGridColumn::GetEntryFilter(VString& outFilter) const { fDisplayer->GetEntryFilter(outFilter); }

// ---------------------------------------------------------------------------
// Font, format and colours by level

void VGridColumn::GetFont(VGridFont& outFont, int32_t inLevel) const
{
    // Row 0 keeps the displayers of single rows out. The -1 has every flag bit set, so the whole
    // font is taken, from the default when the displayer has none.
    const VGridFont* font = GetCellDisplayer(inLevel, 0)->GetFont();
    outFont.FromFont(font != nullptr ? *font : VGridFont::sDefaultColumnFont, -1);
}

void VGridColumn::GetFormat(VGridFormat& outFormat, int32_t inLevel) const
{
    const VGridFormat* format = GetCellDisplayer(inLevel, 0)->GetFormat();
    outFormat.FromFormat(format != nullptr ? *format : VGridFormat::sDefaultFormat, kGridFormat_All);
}

void VGridColumn::GetBackColor(VGridColor& outColor, int32_t inLevel) const
{
    const VGridColor* color = GetCellDisplayer(inLevel, 0)->GetBackColor();
    outColor.FromColor(color != nullptr ? *color : VGridColor::sDefaultBGColor, 255);
}

// A font set for the whole column is also pushed into each level. The column's displayer is
// changed first, so the levels are passed the column's font as it is after the change.
void VGridColumn::SetFont(const VGridFont& inFont, uint32_t inFlags, int32_t inLevel)
{
    VGridCellDisplayer* displayer = GetCellDisplayer(inLevel, 0);
    displayer->SetFont(inFont, inFlags, fDisplayer->GetFont());
    if (displayer == fDisplayer.get()) {
        for (int32_t level = 1; level <= GetVariableCount(); ++level)
            fDisplayer->GetCellDisplayer(level)->SetFont(inFont, inFlags, fDisplayer->GetFont());
    }
    fNeedsRowHeightUpdate = true;
}

void VGridColumn::SetFormat(VGridView* inView, const VGridFormat& inFormat, uint32_t inFlags, int32_t inLevel)
{
    VGridCellDisplayer* displayer = GetCellDisplayer(inLevel, 0);
    displayer->SetFormat(inView, inFormat, inFlags, fDisplayer->GetFormat());
    if (displayer == fDisplayer.get()) {
        for (int32_t level = 1; level <= GetVariableCount(); ++level)
            fDisplayer->GetCellDisplayer(level)->SetFormat(inView, inFormat, inFlags, fDisplayer->GetFormat());
    }
}

void VGridColumn::SetBackColor(const VGridColor& inColor, int32_t inFlags, int32_t inLevel)
{
    VGridCellDisplayer* displayer = GetCellDisplayer(inLevel, 0);
    if (displayer != fDisplayer.get()) {
        displayer->SetBackColor(inColor, inFlags, fDisplayer->GetBackColor());
        return;
    }
    for (int32_t level = 1; level < GetVariableCount(); ++level) {
        if (VGridCellDisplayer* sub = fDisplayer->FindCellDisplayer(level))
            sub->ResetBackColor();
    }
    fDisplayer->SetBackColor(inColor, inFlags, nullptr);
}

// ---------------------------------------------------------------------------
// Row data styles

void VGridColumn::SetDataStyle(int32_t inType, VGridData* inData)
{
    // Types outside 0 to 2 are ignored without an error. The slot holds a counted reference, and
    // null empties it.
    if (inType >= 0 && inType < 3)
        fDataStyles[inType] = inData;
}

VGridData* VGridColumn::GetDataStyle(int32_t inType) const
{
    return inType >= 0 && inType < 3 ? fDataStyles[inType].Get() : nullptr;
}

void VGridColumn::SetRowDataStyle(int32_t inType, int32_t inRow, int32_t inValue)
{
    VGridData* data = GetDataStyle(inType);
    if (data != nullptr && data->GetDataKind() == kGridData_Array && inRow != 0)
        static_cast<VGridDataArray*>(data)->SetRowLongValue(inRow, inValue);
}

int32_t VGridColumn::GetRowDataStyle(int32_t inType, int32_t inRow) const
{
    return ReadRowStyle(GetDataStyle(inType), inRow);
}

// Gives kNoRowStyle wherever no number can be had: missing data, data that is not an array, row 0,
// object values, and the value kinds listed first in the switch.
int32_t VGridColumn::ReadRowStyle(const VGridData* inData, int32_t inRow)
{
    if (inData == nullptr || inData->GetDataKind() != kGridData_Array || inRow == 0)
        return kNoRowStyle;
    std::unique_ptr<VGridCellValue> value(inData->GetRowValue(inRow, 0));
    if (!value || value->IsObject() || !value->CanBeEvaluated())
        return kNoRowStyle;
    switch (value->GetValueKind()) {
        case ovak::VK_EMPTY:
        case ovak::VK_BLOB:
        case ovak::VK_IMAGE:
        case ovak::VK_UUID:
        case ovak::VK_SUBTABLE:
        case ovak::VK_OBJECT:
            return kNoRowStyle;
        case ovak::VK_STRING: {
            // A text element is a style only when the whole text is a number.
            ovak::VString text;
            value->GetVValue()->GetString(text);
            const std::string utf8 = text.ToStdString();
            const char* begin = utf8.c_str();
            while (*begin == ' ' || *begin == '\t')
                ++begin;
            char* end = nullptr;
            // The strtod function sets errno only on failure, so an old ERANGE would otherwise
            // make a good number look bad.
            errno = 0;
            const double number = std::strtod(begin, &end);
            while (end != nullptr && (*end == ' ' || *end == '\t'))
                ++end;
            // "12 " passes. "12px" stops at the p, an empty text converts nothing, "1e400"
            // overflows and "inf" is not finite, so those four give no style.
            if (end == begin || end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(number))
                return kNoRowStyle;
            // The clamp comes before the cast because converting a double outside the int32 range
            // is undefined. 5000000000 becomes 2147483647, and 3.9 becomes 3.
            return static_cast<int32_t>(std::clamp(number, -2147483648.0, 2147483647.0));
        }
        default:
            return value->GetLong();
    }
}

// ---------------------------------------------------------------------------
// Default values, editing tests, copies

void VGridColumn::GetDefaultValues(VString& outText) const
{
    outText = VString();
    // Separators go between values only: a and b give a, a carriage return, then b. No values and
    // a single empty value both give an empty text.
    for (size_t i = 0; i < fDefaultValues.size(); ++i) {
        if (i > 0)
            outText += VString("\r");
        outText += fDefaultValues[i];
    }
}

bool VGridColumn::IsTextEditable(int32_t inRow) const
{
    if (fData.Get() == nullptr)
        return false;
    int32_t type = fData->GetValueType();
    // In a column of objects the type is decided by the value in the row. A missing value, or one
    // without a type, ends as an object, which is not editable as text.
    if (type == kLBValue_Object) {
        std::unique_ptr<VGridCellValue> value(fData->GetRowValue(inRow, 0));
        type = value ? value->GetValueType() : kLBValue_Object;
        if (value && !value->IsObject() && type == kLBValue_None)
            type = kLBValue_Object;
    }
    const VGridCellDisplayer* displayer = GetCellDisplayer(0, inRow);
    bool text = false;
    switch (type) {
        case kLBValue_Text:
        case kLBValue_Date:
        case kLBValue_Time:
            text = true;
            break;
        case kLBValue_Word:
        case kLBValue_Long:
        case kLBValue_Long8:
        case kLBValue_Real:
            text = displayer->GetFormatKind() != 2;
            break;
        default:
            break;
    }
    return text && !displayer->HasRequiredList();
}

bool VGridColumn::IsFocusable() const
{
    return !fHidden && fEnterable && fData.Get() != nullptr && fData->GetValueType() != kLBValue_Picture &&
           !fData->IsReadOnly();
}

// Copies layout, display, entry and script settings, but not the name, data source, row styles,
// header, footer or default values, which remain this column's own. The excluded tree is shared
// through its reference count, not copied.
void VGridColumn::Duplicate(const VGridColumn& inOther)
{
    fResizable = inOther.fResizable;
    fMinWidth = inOther.fMinWidth;
    fMaxWidth = inOther.fMaxWidth;
    fHidden = inOther.fHidden;
    fVisible = inOther.fVisible;
    fLayoutVisible = inOther.fLayoutVisible;
    fFormatKind = inOther.fFormatKind;
    fDisplayer->FromCellDisplayer(*inOther.fDisplayer);
    fDisplayer->SetFormatKind(inOther.fFormatKind);
    fEnterable = inOther.fEnterable;
    fContextualMenu = inOther.fContextualMenu;
    fExcludedListID = inOther.fExcludedListID;
    fExcludedListRef = inOther.fExcludedListRef;
    fExcludedList = inOther.fExcludedList;
    fScriptFlags = inOther.fScriptFlags;
    // Goes through SetWidth so that a changed width raises the row height flag and reaches the
    // controller. SetWidth does not touch the reference width, which is therefore copied
    // separately.
    SetWidth(inOther.fWidth);
    fReferenceWidth = inOther.fReferenceWidth;
    fScript = inOther.fScript;
}

// ---------------------------------------------------------------------------
// Value bag

ovak::VError VGridColumn::SaveToBag(VValueBag& ioBag, VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

// On an error the elements already added stay in ioBag, so after a failed save its content must
// not be taken for a whole description.
ovak::VError VGridColumn::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    outKind = G::column.GetKeyString();
    if (!ioBag.SetString(G::object_name, fName))
        return ovak::VE_MEMORY_FULL;
    ovak::VError err = VGridData::SaveDataToBagElement(fData.Get(), G::datasource, ioBag);
    if (err != ovak::VE_OK)
        return err;
    G::resizable.Set(&ioBag, fResizable);
    G::width.Set(&ioBag, fWidth);
    G::min_width.Set(&ioBag, fMinWidth);
    G::max_width.Set(&ioBag, fMaxWidth);
    ovak::VDescriptionWriter* display = nullptr;
    // The sizing element is left empty: the widths sit on the column's own element, and
    // LoadDescription uses the mere presence of sizing to decide whether to read them.
    if (AddChild(ioBag, G::sizing) == nullptr || (display = AddChild(ioBag, G::display)) == nullptr)
        return ovak::VE_MEMORY_FULL;
    G::visible.Set(display, fLayoutVisible);
    G::format_kind.Set(display, int32_t(fFormatKind));
    VString ignored;
    if ((err = fDisplayer->SaveDescription(*display, ignored)) != ovak::VE_OK)
        return err;
    // The element is written only if at least one style is set; then all three slots are passed
    // on, empty ones included.
    if (std::any_of(std::begin(fDataStyles), std::end(fDataStyles), [](const auto& s) { return s.Get() != nullptr; })) {
        ovak::VDescriptionWriter* styles = AddChild(ioBag, G::data_style);
        if (styles == nullptr)
            return ovak::VE_MEMORY_FULL;
        for (int32_t i = 0; i < 3; ++i) {
            if ((err = VGridData::SaveDataToBagElement(fDataStyles[i].Get(), *kStyleKeys[i], *styles)) != ovak::VE_OK)
                return err;
        }
    }
    ovak::VDescriptionWriter* enterability = AddChild(ioBag, G::enterability);
    if (enterability == nullptr)
        return ovak::VE_MEMORY_FULL;
    G::enterable.Set(enterability, fEnterable);
    VString filter;
    fDisplayer->GetEntryFilter(filter);
    if (!filter.IsEmpty() && !enterability->SetString(G::entry_filter, filter))
        return ovak::VE_MEMORY_FULL;
    G::contextualmenu.Set(enterability, fContextualMenu);
    G::excluded_list.Set(enterability, fExcludedListID);
    for (const VString& value : fDefaultValues) {
        ovak::VDescriptionWriter* child = AddChild(ioBag, G::default_values);
        if (child == nullptr || !child->SetString(G::default_value, value))
            return ovak::VE_MEMORY_FULL;
    }
    ovak::VDescriptionWriter* language = AddChild(ioBag, G::language);
    VString flags;
    ScriptFlagsToVString(fScriptFlags, flags);
    if (language == nullptr || (fScript != 0 && !language->SetLong(G::script, fScript)) ||
        !language->SetString(G::script_flags, flags))
        return ovak::VE_MEMORY_FULL;
    if (fHeader) {
        ovak::VDescriptionWriter* header = AddChild(ioBag, G::header);
        if (header == nullptr)
            return ovak::VE_MEMORY_FULL;
        if ((err = fHeader->SaveDescription(*header, ignored)) != ovak::VE_OK)
            return err;
    }
    ovak::VDescriptionWriter* footer = AddChild(ioBag, G::footer);
    if (footer == nullptr)
        return ovak::VE_MEMORY_FULL;
    if ((err = fFooter->SaveDescription(*footer, ignored)) != ovak::VE_OK)
        return err;
    G::automatic_row_height.Set(&ioBag, fModel != nullptr && fModel->GetAutomaticRowHeight());
    return ovak::VE_OK;
}

ovak::VError VGridColumn::LoadFromBag(const VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// Works as a merge: apart from the name, the footer and the model's automatic row height, parts
// whose element is missing keep their current values. An error returns at once and leaves the
// parts loaded so far in place.
ovak::VError VGridColumn::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    fName = VString();
    (void)inBag.GetString(G::object_name, fName);
    if (VGridData* data = VGridData::CreateDataFromBagElement(G::datasource, inBag)) {
        fData = data;
        data->Release();
    }
    if (inBag.GetElementsCount(G::sizing) > 0) {
        fResizable = G::resizable.Get(&inBag);
        const int16_t loaded = G::width.Get(&inBag);
        fMinWidth = G::min_width.Get(&inBag);
        fMaxWidth = G::max_width.Get(&inBag);
        int16_t width = loaded;
        // A stored width of 5 with limits 10 and 200 gives 10 for both width and reference width;
        // a stored 300 gives 200 for both.
        if (width < fMinWidth) {
            width = fMinWidth;
            fReferenceWidth = fMinWidth;
        } else {
            fReferenceWidth = std::min(width, fMaxWidth);
        }
        if (fMaxWidth < width)
            width = fMaxWidth;
        // Set directly and not through SetWidth, so the controller is not told; the view is told
        // only when the limits changed the stored width.
        fWidth = width;
        fNeedsRowHeightUpdate = true;
        if (width != loaded && fView != nullptr)
            fView->DoColsWidthChanged(1);
    }
    if (const ovak::VDescriptionReader* enterability = FirstElement(inBag, G::enterability)) {
        fEnterable = G::enterable.Get(enterability);
        fContextualMenu = G::contextualmenu.Get(enterability);
        VString filter;
        (void)enterability->GetString(G::entry_filter, filter);
        fDisplayer->SetEntryFilter(filter);
        fDisplayer->LoadListDataDescription_OldLists(*enterability);
        int32_t ref = 0;
        // Only numbers are stored in this block. No excluded tree is fetched until SetupLists
        // runs, and it uses the ID only when the reference is 0.
        if (enterability->GetLong(G::excluded_list_ref, ref) && ref != 0)
            fExcludedListRef = ref;
        fExcludedListID = G::excluded_list.Get(enterability);
    }
    if (const ovak::VDescriptionReader* display = FirstElement(inBag, G::display)) {
        fLayoutVisible = G::visible.Get(display);
        SetHidden(!fLayoutVisible);
        fFormatKind = uint8_t(G::format_kind.Get(display));
        ovak::VError err = fDisplayer->LoadDescription(*display);
        if (err != ovak::VE_OK)
            return err;
        // Comes after the displayer has loaded its description, so the kind read from this element
        // is the one that stays.
        fDisplayer->SetFormatKind(fFormatKind);
    }
    if (const ovak::VDescriptionReader* styles = inBag.GetUniqueElement(G::data_style)) {
        for (int32_t i = 0; i < 3; ++i) {
            VGridData* style = VGridData::CreateDataFromBagElement(*kStyleKeys[i], *styles);
            // Once the styles element exists all three slots are replaced, and one that yields no
            // data is emptied. The slot takes its own reference, so the created one is released
            // afterwards.
            fDataStyles[i] = style;
            if (style != nullptr)
                style->Release();
        }
    }
    if (const ovak::VIndex values = inBag.GetElementsCount(G::default_values); values > 0) {
        for (ovak::VIndex i = 1; i <= values; ++i) {
            VString text;
            (void)inBag.GetNthElement(G::default_values, i)->GetString(G::default_value, text);
            fDefaultValues.push_back(text);
        }
    }
    if (const ovak::VDescriptionReader* language = FirstElement(inBag, G::language)) {
        int32_t script = 0;
        if (language->GetLong(G::script, script))
            fScript = script;
        VString flags;
        if (language->GetString(G::script_flags, flags))
            VStringToScriptFlags(flags, fScriptFlags);
    }
    if (const ovak::VDescriptionReader* header = FirstElement(inBag, G::header)) {
        // Loaded into a new object that is swapped in only on success, so a failed load leaves the
        // old header whole. The footer below is handled the same way.
        auto loaded = std::make_unique<VGridHeader>(this);
        ovak::VError err = loaded->LoadDescription(*header);
        if (err != ovak::VE_OK)
            return err;
        fHeader = std::move(loaded);
    }
    // A new footer always replaces the current one.
    auto footer = std::make_unique<VGridFooter>(this);
    if (const ovak::VDescriptionReader* element = inBag.GetUniqueElement(G::footer)) {
        ovak::VError err = footer->LoadDescription(*element);
        if (err != ovak::VE_OK)
            return err;
    }
    fFooter = std::move(footer);
    if (fModel != nullptr)
        fModel->SetAutomaticRowHeight(G::automatic_row_height.Get(&inBag));
    return ovak::VE_OK;
}

namespace {

// One table shared by all columns and copied in whole by Grid_SetJSONWriters. While it has no
// column writer, RetainJSONDescription returns null.
GridJSONWriters sJSONWriters;

}   // namespace

void Grid_SetJSONWriters(const GridJSONWriters& inWriters) { sJSONWriters = inWriters; }

const GridJSONWriters& Grid_GetJSONWriters() { return sJSONWriters; }

ovak::VJSONObject* VGridColumn::RetainJSONDescription() const
{
    return sJSONWriters.fColumn != nullptr ? sJSONWriters.fColumn(*this) : nullptr;
}

// Covers arrays of objects, row by row, and expressions, for the rows the model shows; other data
// gives null. An expression without a view still gives an object, with an empty list in it. The
// caller owns the result.
ovak::VJSONObject* VGridColumn::DumpColumnDisplay(VGridView* inView) const
{
    const VGridData* data = fData.Get();
    if (data == nullptr)
        return nullptr;
    std::vector<int32_t> rows;
    if (data->GetDataKind() == kGridData_Array && data->GetValueType() == kLBValue_Object) {
        const int32_t size = static_cast<const VGridDataArray*>(data)->GetArraySize(false);
        // With a size of 2147483647 the row counter could not pass the end without overflowing, so
        // such a size lists no rows.
        for (int32_t row = 1; row <= size && size != 2147483647; ++row)
            rows.push_back(row);
    } else if (data->GetDataKind() == kGridData_Expression) {
        const VGridModel* model = inView != nullptr ? inView->GetGridModel() : nullptr;
        for (int32_t row = 1; inView != nullptr && row <= inView->GetRowCount(); ++row)
            if (model == nullptr || model->IsRowVisible(row))
                rows.push_back(row);
    } else {
        return nullptr;
    }
    auto* displays = new ovak::VJSONArray;
    for (int32_t row : rows) {
        std::unique_ptr<VGridCellValue> value(data->GetRowValue(row, 0));
        const VGridCellDisplayer* displayer = GetCellDisplayer(0, row);
        // Takes over the reference of the new object and drops it at the end of each pass, so the
        // list must keep its own.
        ovak::VRefPtr<ovak::VJSONObject> one(
            displayer != nullptr ? displayer->DumpDisplay(value.get(), inView) : new ovak::VJSONObject, false);
        (void)displays->Push(ovak::VJSONValue(one.Get()));
    }
    auto* json = new ovak::VJSONObject;
    (void)json->SetProperty(ovak::VString("CellDisplayer"), ovak::VJSONValue(displays));
    displays->Release();
    return json;
}
