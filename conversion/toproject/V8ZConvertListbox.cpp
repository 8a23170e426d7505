// The list boxes and spreadsheet areas of binary forms as JSON form
// objects: the list box's own settings from its grid view, grid model and
// value bag, then one object per column with its header and footer, each
// trimmed of the values the JSON form loader takes by default.
#include <vector>

#include "conversion/toproject/detail/ConvertSupport.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "designlists/VTipRef.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/model/VJSONForm.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "values/ChampVar.h"
#include "values/PictureFiles8Z.h"

namespace ovak {

using toproject::operator+;
namespace K = V8ZProjectConvertKeys;

namespace {

// These small setters write their value whatever it is, empty text and false included, and drop
// the result of the property call. Column, header and footer objects lose their default values
// afterwards, when ConvertFormListbox passes them to TrimDefaultValues, so the callers need not
// test for defaults themselves.
void SetText(VJSONObject& ioObject, const char* inKey, const VString& inText)
{
    (void)ioObject.SetPropertyAsString(VString(inKey), inText);
}

void SetBool(VJSONObject& ioObject, const char* inKey, bool inValue)
{
    (void)ioObject.SetPropertyAsBool(VString(inKey), inValue);
}

void SetNumber(VJSONObject& ioObject, const char* inKey, double inValue)
{
    (void)ioObject.SetProperty(VString(inKey), VJSONValue(inValue));
}

void SetHeight(VJSONObject& ioObject, const char* inKey, const VGridDynamicHeight& inHeight)
{
    // The value is asked for in the unit the height itself reports, so the number and the unit
    // that reach the converter always belong together.
    SetText(ioObject, inKey,
            VJSONForm::ConvertListboxHeightToJSON(inHeight.GetUnit(), inHeight.GetValue(inHeight.GetUnit())));
}

// A line or background that must not show is passed with inTransparent true. The colour still goes
// to the converter, which writes the key itself instead of returning a text as the height
// converter does.
void SetColor(VJSONObject& ioObject, const char* inKey, const VGridDynamicColor& inColor, bool inTransparent)
{
    VJSONForm::ConvertListboxColorToJSON(&ioObject, VString(inKey), inColor, inTransparent);
}

// The font keys of a cell font; a font left unset (no family, no size)
// writes neither.
void SetFont(VJSONObject& ioObject, const VGridFont& inFont)
{
    // The converter writes straight into the object, so unset values can only be recognised and
    // taken out afterwards by reading the keys back.
    VJSONForm::ConvertListboxFontToJSON(&ioObject, inFont);
    VString family;
    if (ioObject.GetPropertyAsString(VString("fontFamily"), family) && family.IsEmpty())
        (void)ioObject.RemoveProperty(VString("fontFamily"));
    // A size of zero or less counts as unset. The default of 0 is never judged on its own, since
    // the removal also requires that the key was read as a number.
    double size = 0;
    if (ioObject.GetPropertyAsNumber(VString("fontSize"), size) && size <= 0)
        (void)ioObject.RemoveProperty(VString("fontSize"));
}

// Two colours differ in kind (automatic or fixed, and which automatic one)
// or in their RGB value.
bool ColorsDiffer(const VGridDynamicColor& inA, const VGridDynamicColor& inB)
{
    // Automatic values are compared first: a fixed colour (0) against an automatic one, or two
    // different automatic ones, differ whatever their static values hold.
    if (inA.GetAutomaticValue() != inB.GetAutomaticValue())
        return true;
    // Static values matter only when both colours are fixed. The mask drops the top byte, so
    // 0xFF102030 and 0x00102030 count as equal, while 0xFF102030 and 0xFF102031 differ.
    return inA.GetAutomaticValue() == 0 && (VGridDynamicColor::ToRGBA(inA.GetStaticValue()) & 0x00FFFFFFu) !=
                                               (VGridDynamicColor::ToRGBA(inB.GetStaticValue()) & 0x00FFFFFFu);
}

// Returns null for a mode outside the three known ones. ConvertFormListbox then leaves the
// scrollbar key out, so a new mode needs its own case here to appear in the JSON.
const char* ScrollbarWord(int32_t inMode)
{
    switch (inMode) {
        case kGridScrollBar_Auto:
            return "automatic";
        case kGridScrollBar_Shown:
            return "visible";
        case kGridScrollBar_Hidden:
            return "hidden";
        default:
            return nullptr;
    }
}

// Covers single-value kinds only. ConvertFormListboxColumn tests the real, short and long array
// kinds itself before it asks here, so an array kind passed alone gives false.
bool IsNumericKind(uint8_t inKind)
{
    switch (inKind) {
        case CV_Real:
        case CV_Word:
        case CV_Long:
        case CV_Long8:
        case CV_Float:
            return true;
        default:
            return false;
    }
}

// The text, number, date, time and picture formats of a column or footer.
void SetFormats(VJSONObject& ioObject, const VGridFormat& inFormat)
{
    // The text and number formats are written even when empty. The date, time and picture formats
    // below are written only if their converter returns some text.
    SetText(ioObject, "textFormat", inFormat.GetAlphaFormat());
    SetText(ioObject, "numberFormat", inFormat.GetNumericFormat());
    // The one blank-if-null flag serves both dates and times, and becomes part of the format text
    // that each converter builds.
    const bool blank = inFormat.GetBlankIfNull() != 0;
    const VString date = VJSONForm::ConvertDateFormatToJSON(inFormat.GetDateFormat(), blank);
    if (!date.IsEmpty())
        SetText(ioObject, "dateFormat", date);
    const VString time = VJSONForm::ConvertTimeFormatToJSON(inFormat.GetTimeFormat(), blank);
    if (!time.IsEmpty())
        SetText(ioObject, "timeFormat", time);
    const VString picture = VJSONForm::ConvertPictureFormatToJSON(
        PictureDrawingMode_8Z(MakePictureDrawingMode8Z(inFormat.GetPictureFormat())));
    if (!picture.IsEmpty())
        SetText(ioObject, "pictureFormat", picture);
}

void SetWrapping(VJSONObject& ioObject, const VGridFormat& inFormat)
{
    // Shared by columns and footers. Both keys are written each time, with "none" standing for the
    // setting that is off.
    SetText(ioObject, "wordwrap", VString(inFormat.AllowWordWrap() ? "normal" : "none"));
    SetText(ioObject, "truncateMode", VString(inFormat.TruncateWithEllipsis() ? "withEllipsis" : "none"));
}

}   // namespace

void V8ZDatabaseToProjectConverter::SetListboxSourceProperty(VJSONObject* ioObject, const VString& inKey,
                                                             VGridData* inData)
{
    // Null data is an ordinary case: callers pass the result of GetDataStyle or
    // CreateRowsHeightsData directly, and a list box without such a source simply gets no key.
    if (ioObject == nullptr || inData == nullptr)
        return;
    // The data source is reduced to its expression text, which then takes the same formula
    // conversion as the collection expressions of a list box.
    VString expression;
    inData->GetExpression(expression);
    VJSONForm::ConvertFormulaToJSON(fDatabase, expression, ioObject, inKey);
}

// Fills ioObject with the list box's own settings first, then builds the "columns" array from the
// grid's sub-objects. Both pointers must be valid, as they are used without a test. Settings that
// cannot be carried over are reported through PushFormMessage and the conversion goes on.
void V8ZDatabaseToProjectConverter::ConvertFormListbox(VJSONObject* ioObject, VLayoutGrid* inGrid)
{
    VJSONObject& json = *ioObject;
    const VString name = GetFormObjectName(inGrid);
    SetText(json, "type", VString("listbox"));
    _ConvertCommonAttributes(inGrid, json);
    if (inGrid->GetScrollAreaCompatibilityMode())
        PushFormMessage(K::error, fCurrentForm, name,
                        VString("Listbox property 'Scrollable area compatibility mode' not supported."));
    // A link group of -1 means that the list box is linked to no other; any other value, 0
    // included, is reported.
    if (inGrid->GetLinkGroup() != -1)
        PushFormMessage(K::error, fCurrentForm, name, VString("Connecting listboxes is not supported."));

    VGridView* view = inGrid->GetGridView();
    VGridModel* model = inGrid->GetGridModel();
    if (view->GetColumnResizing() == kColumnResizing_Legacy)
        SetText(json, "resizingMode", VString("legacy"));
    const EGridKind kind = inGrid->GetDataKind();
    // The kind's numeric value is the index, so the words must stay in the order of EGridKind. The
    // range test below keeps an unknown kind from reading outside the table and leaves
    // "listboxType" out for it.
    static const char* const kKinds[] = {"array", "currentSelection", "namedSelection", "collection"};
    if (kind >= kGrid_Array && kind <= kGrid_Collection)
        SetText(json, "listboxType", VString(kKinds[kind]));
    // A collection list box takes its "dataSource" from its collection expression further down, so
    // the variable name is not used for that kind.
    if (kind != kGrid_Collection)
        _ConvertDataSource(inGrid->GetVarName(), CV_Undefined, json);

    SetBool(json, "focusable", view->IsFocusable());
    SetBool(json, "hideFocusRing", inGrid->fHideFocusRing);
    SetBool(json, "sortable", view->CanSortColumns());
    SetBool(json, "movableRows", view->GetRowsMovable());
    SetText(json, "dragging", VString(inGrid->fDraggable ? "custom" : "none"));
    SetText(json, "dropping", VString(inGrid->fDroppable ? "custom" : "none"));
    // The list box keeps the highlight mode of its grid property 16 itself.
    SetBool(json, "hideSystemHighlight", !inGrid->fHighlightMode);
    SetBool(json, "hideExtraBlankRows", inGrid->fHideEmptyRows);
    SetBool(json, "singleClickEdit", inGrid->fSingleClickEdit);
    SetBool(json, "memorizeValue", view->GetMemorizeValue());
    SetHeight(json, "rowHeight", view->GetRowsDynamicHeightObject());

    // Row height sources and limits are written for array list boxes only, and only when the model
    // exists and has a heights object. The row control source sits under the same two conditions.
    if (kind == kGrid_Array) {
        if (VGridRowsHeights* heights = model != nullptr ? model->GetRowsHeights() : nullptr) {
            // CreateRowsHeightsData hands over a reference that the caller owns. AdoptRef takes it
            // without adding another, so the object is released at the end of this block.
            VRefPtr<VGridData> source = AdoptRef(inGrid->CreateRowsHeightsData());
            SetListboxSourceProperty(ioObject, VString("rowHeightSource"), source.Get());
            // As in SetHeight, the limit is read in its own unit, so the minimum and the maximum
            // may each use a different one.
            SetText(json, "rowHeightAutoMin",
                    VJSONForm::ConvertListboxHeightToJSON(
                        heights->GetMinAutoRowHeightUnit(),
                        heights->GetMinAutoRowHeight(heights->GetMinAutoRowHeightUnit())));
            SetText(json, "rowHeightAutoMax",
                    VJSONForm::ConvertListboxHeightToJSON(
                        heights->GetMaxAutoRowHeightUnit(),
                        heights->GetMaxAutoRowHeight(heights->GetMaxAutoRowHeightUnit())));
            SetListboxSourceProperty(ioObject, VString("rowControlSource"), view->GetExtraProperties());
        }
    }

    // Headers count as shown only if the view has them and also displays them. The height is
    // written in either case, so hidden headers keep their size; the footers below work the same
    // way.
    SetBool(json, "showHeaders", view->HasColHeaders() && view->IsColHeadersShown());
    SetHeight(json, "headerHeight", view->GetHeadersDynamicHeightObject());
    SetBool(json, "showFooters", view->HasColFooters() && view->IsColFootersShown());
    SetHeight(json, "footerHeight", view->GetFootersDynamicHeightObject());
    // Array list boxes have no double-click action on rows written, whatever the field holds.
    if (kind != kGrid_Array)
        SetText(json, "doubleClickInRowAction", inGrid->fDoubleClickActionName);
    SetNumber(json, "staticColumnCount", view->GetFixedColumnCount());
    SetNumber(json, "lockedColumnCount", view->GetLockedColumnCount());
    if (view->GetGotoPage())
        SetText(json, "action", VString("gotoPage"));

    // Both selection kinds share these keys, so a current selection also gets whatever selection
    // name the grid holds. Collections get formula sources instead, and arrays match neither
    // branch.
    if (kind == kGrid_CurrentSelection || kind == kGrid_NamedSelection) {
        SetText(json, "selectionName", inGrid->fSelectionName);
        SetText(json, "highlightSet", inGrid->fSetName);
        SetNumber(json, "table", inGrid->GetSourceTable());
        SetText(json, "detailForm", inGrid->fDetailForm);
    } else if (kind == kGrid_Collection) {
        VJSONForm::ConvertFormulaToJSON(fDatabase, inGrid->fCollectionExpr, ioObject, VString("dataSource"));
        VJSONForm::ConvertFormulaToJSON(fDatabase, inGrid->fCurrentItemExpr, ioObject, VString("currentItemSource"));
        VJSONForm::ConvertFormulaToJSON(fDatabase, inGrid->fCurrentItemPosExpr, ioObject,
                                        VString("currentItemPositionSource"));
        VJSONForm::ConvertFormulaToJSON(fDatabase, inGrid->fSelectedItemsExpr, ioObject,
                                        VString("selectedItemsSource"));
        SetListboxSourceProperty(ioObject, VString("metaSource"), view->GetDataStyle(kGridStyle_MetaInfo));
    }

    // Modes 3, 1 and 0 map to "multiple", "single" and "none". Any other value, such as 2, writes
    // no "selectionMode" at all.
    switch (view->GetCellSelectionMode()) {
        case 3:
            SetText(json, "selectionMode", VString("multiple"));
            break;
        case 1:
            SetText(json, "selectionMode", VString("single"));
            break;
        case 0:
            SetText(json, "selectionMode", VString("none"));
            break;
        default:
            break;
    }
    if (const char* word = ScrollbarWord(view->GetHScrollBarMode()))
        SetText(json, "scrollbarHorizontal", VString(word));
    if (const char* word = ScrollbarWord(view->GetVScrollBarMode()))
        SetText(json, "scrollbarVertical", VString(word));
    // An invisible grid line is expressed as a transparent stroke and not by leaving the key out,
    // hence the negated visibility in the last argument.
    SetColor(json, "horizontalLineStroke", view->GetHGridColor(), !view->IsHGridVisible());
    SetColor(json, "verticalLineStroke", view->GetVGridColor(), !view->IsVGridVisible());
    const VGridFont& font = view->GetGridFont();
    SetColor(json, "stroke", font.GetDynamicColor(), false);
    // The even colour becomes the main fill and the odd one the alternate fill. The alternate is
    // written only when the background is not transparent and the two really differ, so a plain
    // list box carries one colour.
    const VGridColor& back = view->GetBackgroundColor();
    const bool transparent = view->IsTransparentBack();
    SetColor(json, "fill", back.Even(), transparent);
    if (!transparent && ColorsDiffer(back.Even(), back.Odd()))
        SetColor(json, "alternateFill", back.Odd(), false);
    // The row sources for stroke, fill and style are separate from the static colours above, and
    // each is skipped when the view has no data for it.
    SetListboxSourceProperty(ioObject, VString("rowStrokeSource"), view->GetDataStyle(kGridStyle_FontColor));
    SetListboxSourceProperty(ioObject, VString("rowFillSource"), view->GetDataStyle(kGridStyle_BackColor));
    SetListboxSourceProperty(ioObject, VString("rowStyleSource"), view->GetDataStyle(kGridStyle_FontFace));
    SetFont(*ioObject, font);
    _ConvertObjectMethod(inGrid->fNumProc, name, json);
    _ConvertEvents(inGrid->fScriptFlags, json, inGrid);

    // One object per column; the sub-objects fill in the column, its
    // header and its footer by their position.
    const int32_t count = inGrid->GetGridColumnCount();
    // All slots are made before the walk, so headers, columns and footers may come in any order
    // among the sub-objects and still meet in the right slot.
    std::vector<VRefPtr<VJSONObject>> columns;
    for (int32_t i = 0; i < count; ++i)
        columns.emplace_back(new VJSONObject, false);
    // The walk relies on the grid's sub-objects standing at the front of the child list: the first
    // child of another type ends it.
    for (::LayoutObject* child = inGrid->GetFirst(); child != nullptr; child = child->GetNextObject()) {
        auto* sub = dynamic_cast<VGridSubObject*>(child);
        if (sub == nullptr)
            break;
        const int32_t position = sub->GetPos();
        // Positions count from 1 and slots from 0. With three columns, position 3 goes to slot 2,
        // while positions 0 and 4 are passed over.
        if (position < 1 || position > count)
            continue;
        VJSONObject* slot = columns[size_t(position - 1)].Get();
        // A column writes directly into its slot, whereas a header or footer is built and trimmed
        // as an object of its own before it is attached under its key.
        if (auto* column = dynamic_cast<VGridSubObjectColumn*>(sub)) {
            ConvertFormListboxColumn(slot, column);
            TrimDefaultValues(slot, "listboxColumn");
        } else if (auto* header = dynamic_cast<VGridSubObjectHeader*>(sub)) {
            VRefPtr<VJSONObject> converted(new VJSONObject, false);
            ConvertFormListboxHeader(converted.Get(), header);
            TrimDefaultValues(converted.Get(), "listboxHeader");
            (void)slot->SetProperty(VString("header"), VJSONValue(converted.Get()));
        } else if (auto* footer = dynamic_cast<VGridSubObjectFooter*>(sub)) {
            VRefPtr<VJSONObject> converted(new VJSONObject, false);
            ConvertFormListboxFooter(converted.Get(), footer);
            TrimDefaultValues(converted.Get(), "listboxFooter");
            (void)slot->SetProperty(VString("footer"), VJSONValue(converted.Get()));
        }
    }
    // The array gets one entry per grid column in position order. A position that no sub-object
    // filled stays as an empty object, so the later columns keep their places.
    VRefPtr<VJSONArray> array(new VJSONArray, false);
    for (const VRefPtr<VJSONObject>& column : columns)
        (void)array->Push(VJSONValue(column.Get()));
    (void)json.SetProperty(VString("columns"), VJSONValue(array.Get()));
}

// Describes one column in the slot that ConvertFormListbox made for it. The kind found from the
// data source decides further down whether a control type is written. Without a grid column behind
// the sub-object, the name is all that is written.
void V8ZDatabaseToProjectConverter::ConvertFormListboxColumn(VJSONObject* ioObject, VGridSubObjectColumn* inColumn)
{
    VJSONObject& json = *ioObject;
    const VString name = GetFormObjectName(inColumn);
    SetText(json, "name", name);
    const VGridColumn* column = inColumn->GetGridColumn();
    if (column == nullptr)
        return;
    const VLayoutGrid* grid = inColumn->GetGrid();
    const bool arrays = grid != nullptr && grid->GetDataKind() == kGrid_Array;

    // Stays undefined for a column without a data source. Such a column is neither Boolean nor
    // numeric, so it gets no "controlType".
    uint8_t kind = CV_Undefined;
    if (VGridData* data = column->GetDataSource()) {
        kind = data->GetTypeKind(nullptr);
        auto* levels = dynamic_cast<VGridDataArray*>(data);
        // A hierarchical column has one variable per level, so its "dataSource" is an array of
        // names in level order, where other columns go through _ConvertDataSource with a single
        // expression.
        if (levels != nullptr && levels->IsHierarchical()) {
            VRefPtr<VJSONArray> names(new VJSONArray, false);
            for (int32_t i = 0; i < levels->GetVariableCount(); ++i) {
                VString level;
                levels->GetFullName(level, i);
                (void)names->Push(VJSONValue(level));
            }
            (void)json.SetProperty(VString("dataSource"), VJSONValue(names.Get()));
        } else {
            VString expression;
            data->GetExpression(expression);
            _ConvertDataSource(expression, kind, json);
        }
    }

    const VGridCellDisplayer* displayer = column->GetMainCellDisplayer();
    if (displayer != nullptr) {
        _ConvertList("choiceList", displayer->GetChoiceListID(), json);
        // Tests whether the list conversion really produced a "choiceList", because automatic
        // insertion is only written beside one. "saveAs" does not depend on this and is written
        // for any column with a displayer.
        if (json.HasProperty(VString("choiceList")))
            SetBool(json, "automaticInsertion", displayer->GetChoiceListAutoInsert());
        SetText(json, "saveAs",
                VString(displayer->GetChoiceListSaveMode() == kChoiceList_SaveValue ? "value" : "reference"));
    }
    SetNumber(json, "width", column->GetWidth());
    SetNumber(json, "minWidth", column->GetMinWidth());
    SetNumber(json, "maxWidth", column->GetMaxWidth());
    SetBool(json, "resizable", column->IsResizable());
    SetBool(json, "enterable", column->IsEnterable());
    VString filter;
    column->GetEntryFilter(filter);
    SetText(json, "entryFilter", filter);

    VGridFormat format;
    column->GetFormat(format, 0);
    SetBool(json, "styledText", format.IsMultiStyle());
    // "none" needs both conditions: the column is multi-style and has no contextual menu. A column
    // without styled text gets "automatic" even when it has no menu.
    SetText(json, "contextMenu", VString(!format.IsMultiStyle() || column->HasContextualMenu() ? "automatic" : "none"));
    if (displayer != nullptr)
        _ConvertList("requiredList", displayer->GetRequiredListID(), json);
    _ConvertList("excludedList", column->GetExcludedListID(), json);
    // Default values are written only for array list boxes; with the other data kinds they are
    // skipped even if the column has some.
    if (arrays && !column->GetDefaultValuesList().empty()) {
        VRefPtr<VJSONArray> values(new VJSONArray, false);
        for (const VString& value : column->GetDefaultValuesList())
            (void)values->Push(VJSONValue(value));
        (void)json.SetProperty(VString("values"), VJSONValue(values.Get()));
    }
    SetFormats(json, format);

    // Numeric columns get a control type only when their format kind is 2, shown as a checkbox.
    // Boolean columns always get one, either checkbox or popup.
    if (kind != CV_Bool && kind != CV_BoolArray) {
        const bool numeric =
            kind == CV_RealArray || kind == CV_ShortArray || kind == CV_LongArray || IsNumericKind(kind);
        if (numeric && column->GetFormatKind() == 2) {
            SetText(json, "controlType", VString("checkbox"));
            SetText(json, "controlTitle", format.GetCheckBoxTitle());
        }
    } else if (format.GetBooleanFormat() == 2) {
        // A Boolean format of 2 selects the checkbox, and every other value the popup.
        SetText(json, "controlType", VString("checkbox"));
        SetText(json, "controlTitle", format.GetCheckBoxTitle());
    } else {
        SetText(json, "controlType", VString("popup"));
        // The two strings are joined with a semicolon, true first: "Yes" and "No" give "Yes;No".
        // If only one is set the separator stays, as in "Yes;", so the side remains clear; with
        // both empty no key is written.
        if (!format.GetTrueBooleanString().IsEmpty() || !format.GetFalseBooleanString().IsEmpty())
            SetText(json, "booleanFormat",
                    format.GetTrueBooleanString() + VString(";") + format.GetFalseBooleanString());
    }
    SetText(json, "visibility", VString(column->IsLayoutVisible() ? "visible" : "hidden"));
    SetWrapping(json, format);

    VGridFont font;
    column->GetFont(font, 0);
    SetColor(json, "stroke", font.GetDynamicColor(), false);
    VGridColor back;
    column->GetBackColor(back, 0);
    SetColor(json, "fill", back.Even(), false);
    // Same rule as for the whole list box, except that a column's fill is never passed as
    // transparent.
    if (ColorsDiffer(back.Even(), back.Odd()))
        SetColor(json, "alternateFill", back.Odd(), false);
    SetListboxSourceProperty(ioObject, VString("rowStrokeSource"), column->GetDataStyle(VGridColumn::kStyle_FontColor));
    SetListboxSourceProperty(ioObject, VString("rowFillSource"), column->GetDataStyle(VGridColumn::kStyle_BackColor));
    SetListboxSourceProperty(ioObject, VString("rowStyleSource"), column->GetDataStyle(VGridColumn::kStyle_FontFace));
    const VGridModel* model = grid != nullptr ? grid->GetGridModel() : nullptr;
    // Automatic row height is looked up in the model's property list by the column's position,
    // which is the same 1-based number that chose the slot.
    if (arrays && model != nullptr && model->GetPropertiesList() != nullptr)
        SetBool(json, "rowHeightAuto",
                model->GetPropertiesList()->GetColumnBoolProperty(kGridProp_AutomaticRowHeight, inColumn->GetPos()));
    SetFont(*ioObject, font);
    VJSONForm::ConvertScriptFlagsToJSON(column->GetScriptFlags(), ioObject);
    // The method number on the sub-object wins; only when it is 0 does the script stored with the
    // grid column apply.
    _ConvertObjectMethod(inColumn->fNumProc != 0 ? inColumn->fNumProc : column->GetScript(), name, json);
}

// Fills a separate object that the caller attaches as "header". A sub-object without a grid header
// yields only its name.
void V8ZDatabaseToProjectConverter::ConvertFormListboxHeader(VJSONObject* ioObject, VGridSubObjectHeader* inHeader)
{
    VJSONObject& json = *ioObject;
    const VString name = GetFormObjectName(inHeader);
    SetText(json, "name", name);
    const VGridHeader* header = inHeader->GetGridHeader();
    if (header == nullptr)
        return;
    SetText(json, "text", header->GetTitle());
    VString variable;
    header->GetFullVariableName(variable);
    _ConvertDataSource(variable, CV_Undefined, json);
    if (const VTipRef* tip = header->GetHelpTip())
        _ConvertTip(*tip, json);
    // The icon: a picture address of its own, or the variable it names.
    VString url;
    // With icon source 1 the text names a variable and gets the "var:" prefix, so "Icon" becomes
    // "var:Icon". With any other source it is used unchanged. An empty name stays empty, so a bare
    // "var:" is never produced.
    if (header->GetIconSource() != 1)
        url = header->GetIconNameId();
    else if (!header->GetIconNameId().IsEmpty())
        url = VString("var:") + header->GetIconNameId();
    if (!url.IsEmpty()) {
        // The reporter is made with the header's name, so that anything reported about the icon
        // address can be tied to this object.
        VReport report = _ObjectReporter(name);
        (void)SetProxyURLProperty(ioObject, VString("icon"), url, &report);
        // The placement is written only together with an icon. A location of 1 is "left" and all
        // others are "right".
        SetText(json, "iconPlacement", VString(header->GetIconLocation() == 1 ? "left" : "right"));
    }
    VGridFont font;
    header->GetFont(font);
    SetColor(json, "stroke", font.GetDynamicColor(), false);
    SetFont(*ioObject, font);
}

// Works like the header conversion, with formats, a calculation and a fill in addition. The caller
// trims the result and attaches it as "footer".
void V8ZDatabaseToProjectConverter::ConvertFormListboxFooter(VJSONObject* ioObject, VGridSubObjectFooter* inFooter)
{
    VJSONObject& json = *ioObject;
    SetText(json, "name", GetFormObjectName(inFooter));
    VGridFooter* footer = inFooter->GetGridFooter();
    if (footer == nullptr)
        return;
    VString variable;
    footer->GetFullVariableName(variable);
    // The footer stores its value kind in design form, so it is translated to the kind numbering
    // that _ConvertDataSource takes.
    _ConvertDataSource(variable, VGridData::GetTypeKindFromDesignKind(footer->GetValueKind()), json);
    if (const VTipRef* tip = footer->GetHelpTip())
        _ConvertTip(*tip, json);
    // Indexed by the content type. The null at 0 keeps the words aligned: 1 is "sum" and 8 is
    // "count". The range test below starts at 1, so the null is never read, and a footer outside 1
    // to 8 gets no calculation key.
    static const char* const kCalculations[] = {
        nullptr, "sum", "average", "maximum", "minimum", "sumSquares", "standardDeviation", "variance", "count"};
    const uint8_t content = footer->GetContentType();
    if (content >= 1 && content <= 8)
        SetText(json, "variableCalculation", VString(kCalculations[content]));
    VGridFormat format;
    footer->GetFormat(format);
    SetWrapping(json, format);
    SetFormats(json, format);
    VGridFont font;
    footer->GetFont(font);
    SetColor(json, "stroke", font.GetDynamicColor(), false);
    VGridColor back;
    footer->GetBackColor(back);
    // Only the even colour is used, so a footer never gets an "alternateFill".
    SetColor(json, "fill", back.Even(), false);
    SetFont(*ioObject, font);
}

// Writes a spreadsheet area as a "view" object. Its variable is declared as an object kind, and
// unlike a list box it has no sub-objects to walk, so its own settings are the whole result.
void V8ZDatabaseToProjectConverter::ConvertFormView(VJSONObject* ioObject, VLayoutTabulon* inArea)
{
    VJSONObject& json = *ioObject;
    const VString name = GetFormObjectName(inArea);
    SetText(json, "type", VString("view"));
    _ConvertCommonAttributes(inArea, json);
    _ConvertDataSource(inArea->GetVarName(), CV_Object, json);
    _ConvertObjectMethod(inArea->fNumProc, name, json);
    SetText(json, "userInterface", inArea->GetUserInterface());
    SetBool(json, "withFormulaBar", inArea->HasFormulaBar());
    _ConvertEvents(inArea->fScriptFlags, json, inArea);
}

}   // namespace ovak
