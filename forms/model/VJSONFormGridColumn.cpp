// The JSON objects of a list box column, its header and its footer in a
// JSON form description, built from their accessors with the form
// vocabulary and converters; the grid reaches them through the writers
// installed at start-up.
#include "forms/model/detail/VJSONFormGridColumn.h"

#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/records/VDisplayFormat.h"
#include "listbox/GridJSONWriters.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridListDataProvider.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "values/PictureFiles8Z.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;
namespace L = VJSONFormKeys::Listbox;

namespace {

// The words of "dataSourceTypeHint" by design kind (1 to 8).
const char* const kTypeHints[] = {"undefined", "string",  "text",    "number", "date",
                                  "time",      "picture", "boolean", "object"};

void SetText(VJSONObject& ioJSON, const VString& inKey, const VString& inText)
{
    (void)ioJSON.SetPropertyAsString(inKey, inText);   // a full memory leaves the key out; the caller sees the rest
}

void SetNumber(VJSONObject& ioJSON, const VString& inKey, double inValue)
{
    (void)ioJSON.SetProperty(inKey, VJSONValue(inValue));   // as above
}

void SetBool(VJSONObject& ioJSON, const VString& inKey, bool inValue)
{
    (void)ioJSON.SetProperty(inKey, VJSONValue::Bool(inValue));   // as above
}

// Null when the column has no view or the view no controller, so callers must be ready to pass on
// a null database.
V8ZDatabase* ControllerDatabase(const VGridColumn& inColumn)
{
    V8ZDatabase* database = nullptr;
    const VGridView* view = inColumn.GetGridView();
    if (view != nullptr && view->GetController() != nullptr)
        (void)view->GetController()->GetControllerDatabase(database);   // without one, lists convert to nothing
    return database;
}

// A column without this style source, or with an empty expression, still gets the key, with an
// empty text. Otherwise the expression goes through ConvertFormulaToJSON, which needs the
// database.
void DataStyleSource(V8ZDatabase* inDatabase, const VGridColumn& inColumn, int32_t inStyle, VJSONObject& ioJSON,
                     const VString& inKey)
{
    VString expression;
    if (const VGridData* style = inColumn.GetDataStyle(inStyle))
        style->GetExpression(expression);
    if (expression.IsEmpty())
        SetText(ioJSON, inKey, VString());
    else
        VJSONForm::ConvertFormulaToJSON(inDatabase, expression, &ioJSON, inKey);
}

// Builds a new object that passes to the caller. Most keys are written even when their value is
// empty or false, so a reader can tell them apart from the few that are left out: "saveAs",
// "booleanFormat" and the control type appear only for certain settings.
VJSONObject* DescribeGridColumn(const VGridColumn& inColumn)
{
    auto* json = new VJSONObject;
    V8ZDatabase* database = ControllerDatabase(inColumn);
    const VGridCellDisplayer* displayer = inColumn.GetMainCellDisplayer();

    VRefPtr<VJSONArray> events(new VJSONArray, false);
    // Codes start at 1 and include kLastFormEvent. An event is listed when its script flag is set
    // and it has a name, in the order of the codes; without any, the array is written empty.
    for (int code = 1; code <= VJSONForm::kLastFormEvent; ++code) {
        VString name;
        if (inColumn.GetScriptFlags().IsSet(size_t(code)) && VJSONForm::GetFormEventName(code, name))
            (void)events->Push(VJSONValue(name));   // as above
    }
    (void)json->SetProperty(K::events, VJSONValue(events.Get()));   // as above

    const VGridData* data = inColumn.GetDataSource();
    // The cast gives null both for another kind of data source and for a column with none, so the
    // test below covers the two.
    const auto* arrays = dynamic_cast<const VGridDataArray*>(data);
    // A hierarchical array source with more than one variable becomes an array of names in the
    // order of the variables. With a single variable, or with any other source, "dataSource" is a
    // plain text, empty when there is no source.
    if (arrays != nullptr && arrays->IsHierarchical() && arrays->GetVariableCount() > 1) {
        VRefPtr<VJSONArray> names(new VJSONArray, false);
        for (int32_t i = 0; i < arrays->GetVariableCount(); ++i)
            (void)names->Push(VJSONValue(arrays->GetVariable(i)->GetName()));   // as above
        (void)json->SetProperty(K::dataSource, VJSONValue(names.Get()));
    } else {
        VString expression;
        if (data != nullptr)
            data->GetExpression(expression);
        SetText(*json, K::dataSource, expression);
    }
    uint8_t kind = data != nullptr ? data->GetDesignKind() : 0;
    // The range test keeps the index inside the table: kind 3 gives "number", while 0, 12 or a
    // missing source give "undefined".
    SetText(*json, K::dataSourceTypeHint, VString(kTypeHints[kind >= 1 && kind <= 8 ? kind : 0]));
    SetText(*json, K::name, inColumn.GetName());

    VJSONForm::ConvertTreeToJSON(database, displayer->GetChoiceListID(), json, K::choiceList);
    // Any other save mode writes no "saveAs" key.
    ChoiceListSaveMode saveMode = displayer->GetChoiceListSaveMode();
    if (saveMode == kChoiceList_SaveReference)
        SetText(*json, K::saveAs, K::reference);
    else if (saveMode == kChoiceList_SaveValue)
        SetText(*json, K::saveAs, K::value);
    SetBool(*json, K::automaticInsertion, displayer->GetChoiceListAutoInsert());
    SetNumber(*json, K::width, inColumn.GetWidth());
    SetNumber(*json, L::minWidth, inColumn.GetMinWidth());
    SetNumber(*json, L::maxWidth, inColumn.GetMaxWidth());
    // A column without a model counts as having no automatic row height.
    SetBool(*json, L::rowHeightAuto,
            inColumn.GetColumnModel() != nullptr && inColumn.GetColumnModel()->GetAutomaticRowHeight());
    SetBool(*json, L::resizable, inColumn.IsResizable());
    SetBool(*json, K::enterable, inColumn.IsEnterable());
    VString filter;
    inColumn.GetEntryFilter(filter);
    SetText(*json, K::entryFilter, filter);
    SetText(*json, K::contextMenu, inColumn.HasContextualMenu() ? K::automatic : VString());
    VJSONForm::ConvertTreeToJSON(database, displayer->GetRequiredListID(), json, K::requiredList);
    VJSONForm::ConvertTreeToJSON(database, inColumn.GetExcludedListID(), json, K::excludedList);

    VGridFormat format;
    inColumn.GetFormat(format, -1);
    SetText(*json, K::textFormat, format.GetAlphaFormat());
    SetText(*json, K::numberFormat, format.GetNumericFormat());
    // One flag serves both dates and times, so with it set each of the two texts carries
    // "blankIfNull". A code without a name still gives an empty text, and picture and number
    // formats do not get the marker.
    bool blank = format.GetBlankIfNull() != 0;
    SetText(*json, K::dateFormat, VJSONForm::ConvertDateFormatToJSON(format.GetDateFormat(), blank));
    SetText(*json, K::timeFormat, VJSONForm::ConvertTimeFormatToJSON(format.GetTimeFormat(), blank));
    // The grid's picture format is first turned into a PictureDrawingMode_8Z, since the converter
    // looks up codes of that numbering only.
    SetText(*json, K::pictureFormat,
            VJSONForm::ConvertPictureFormatToJSON(
                PictureDrawingMode_8Z(MakePictureDrawingMode8Z(format.GetPictureFormat()))));
    SetText(*json, L::controlTitle, format.GetCheckBoxTitle());
    // Boolean format 1 is the one with texts. They are joined as true text, ";", false text, so
    // "Yes" and "No" give "Yes;No". If only the true text is set the result is "Yes;", which keeps
    // its position clear; with neither, the text is empty and has no separator.
    if (format.GetBooleanFormat() == 1) {
        VString texts;
        if (!format.GetTrueBooleanString().IsEmpty() || !format.GetFalseBooleanString().IsEmpty()) {
            texts = format.GetTrueBooleanString();
            texts += ";";
            texts += format.GetFalseBooleanString();
        }
        SetText(*json, K::booleanFormat, texts);
    }
    // A check box comes either from format kind 2 or from kind 1 with boolean format 2. The rest
    // of kind 1 is an input, and other kinds write no control type.
    if (inColumn.GetFormatKind() == 2 || (inColumn.GetFormatKind() == 1 && format.GetBooleanFormat() == 2))
        SetText(*json, L::controlType, K::checkbox);
    else if (inColumn.GetFormatKind() == 1)
        SetText(*json, L::controlType, K::input);
    SetText(*json, K::visibility, inColumn.IsLayoutVisible() ? K::visible : K::hidden);
    SetText(*json, K::wordwrap, format.AllowWordWrap() ? K::normal : K::none);
    SetText(*json, L::truncateMode, format.TruncateWithEllipsis() ? L::withEllipsis : K::none);

    VGridColor back;
    inColumn.GetBackColor(back, -1);
    const VGridView* view = inColumn.GetGridView();
    // Transparency belongs to the view and replaces the colour of the even rows only;
    // "alternateFill" is written with the odd colour in either case.
    if (view != nullptr && view->IsTransparentBack())
        SetText(*json, K::fill, K::transparent);
    else
        SetText(*json, K::fill, HexaRGB(VGridDynamicColor::ToRGBA(back.GetEvenColor()) & 0x00FFFFFFu));
    // The mask drops the top byte, so that only the 24 colour bits reach HexaRGB: 0xFF336699
    // becomes 0x336699.
    SetText(*json, L::alternateFill, HexaRGB(VGridDynamicColor::ToRGBA(back.GetOddColor()) & 0x00FFFFFFu));
    SetBool(*json, K::styledText, format.IsMultiStyle());

    VGridFont font;
    inColumn.GetFont(font, -1);
    VJSONForm::ConvertListboxColorToJSON(json, K::stroke, font.GetDynamicColor(), false);
    VJSONForm::ConvertListboxFontToJSON(json, font);

    // Formulas that give fill, style and stroke for each row, written next to the fixed colours
    // and font above and not in place of them.
    DataStyleSource(database, inColumn, VGridColumn::kStyle_BackColor, *json, L::rowFillSource);
    DataStyleSource(database, inColumn, VGridColumn::kStyle_FontFace, *json, L::rowStyleSource);
    DataStyleSource(database, inColumn, VGridColumn::kStyle_FontColor, *json, L::rowStrokeSource);
    return json;
}

// The tip text when one was set, else the help tip's name.
VString TooltipOf(const VGridHeaderFooter& inCell)
{
    VString text;
    inCell.GetTipText(text);
    if (text.IsEmpty() && inCell.GetHelpTip() != nullptr)
        text = inCell.GetHelpTip()->GetName();
    return text;
}

// Unlike a column, a header gives the name of its variable as "dataSource", not an expression. The
// new object passes to the caller.
VJSONObject* DescribeGridHeader(const VGridHeader& inHeader)
{
    auto* json = new VJSONObject;
    SetText(*json, K::text, inHeader.GetTitle());
    SetText(*json, K::name, inHeader.GetName());
    VString variable;
    inHeader.GetVariableName(variable);
    SetText(*json, K::dataSource, variable);
    // Header icons are not shown yet: no icon has an address to give.
    SetText(*json, K::icon, VString());
    uint8_t location = inHeader.GetIconLocation();
    // Location 1 is left and 2 is right; any other value writes the key with an empty text.
    SetText(*json, K::iconPlacement, location == 2 ? VString("right") : location == 1 ? VString("left") : VString());
    SetText(*json, K::tooltip, TooltipOf(inHeader));
    VGridFont font;
    inHeader.GetFont(font);
    VJSONForm::ConvertListboxFontToJSON(json, font);
    VJSONForm::ConvertListboxColorToJSON(json, K::stroke, font.GetDynamicColor(), false);
    return json;
}

// Follows the column's conversions for formats, font and colours, but gives a variable name as
// "dataSource", has one fill without an alternate, and writes no boolean format. The new object
// passes to the caller.
VJSONObject* DescribeGridFooter(const VGridFooter& inFooter)
{
    // The same words as kTypeHints except for entry 0, which is "none" for a footer and
    // "undefined" for a column.
    static const char* const kFooterHints[] = {"none", "string",  "text",    "number", "date",
                                               "time", "picture", "boolean", "object"};
    // Indexed by the footer's content type, so the order must not change: 1 is "sum", 8 is
    // "count", and 0 writes an empty text.
    static const char* const kCalculations[] = {
        "", "sum", "average", "maximum", "minimum", "sumSquares", "standardDeviation", "variance", "count"};
    auto* json = new VJSONObject;
    SetText(*json, K::name, inFooter.GetName());
    VString variable;
    inFooter.GetVariableName(variable);
    SetText(*json, K::dataSource, variable);
    SetText(*json, K::tooltip, TooltipOf(inFooter));
    // A kind above 8 leaves the key out, whereas a column falls back to "undefined". The content
    // type below is limited in the same way, as both tables end at index 8.
    if (inFooter.GetValueKind() <= 8)
        SetText(*json, K::dataSourceTypeHint, VString(kFooterHints[inFooter.GetValueKind()]));
    if (inFooter.GetContentType() <= 8)
        SetText(*json, L::variableCalculation, VString(kCalculations[inFooter.GetContentType()]));
    VGridColor back;
    inFooter.GetBackColor(back);
    // Of the colour pair only the even one is used, with its top byte masked off as for columns.
    SetText(*json, K::fill, HexaRGB(VGridDynamicColor::ToRGBA(back.GetEvenColor()) & 0x00FFFFFFu));
    VGridFormat format;
    inFooter.GetFormat(format);
    SetText(*json, K::textFormat, format.GetAlphaFormat());
    SetText(*json, K::numberFormat, format.GetNumericFormat());
    bool blank = format.GetBlankIfNull() != 0;
    SetText(*json, K::dateFormat, VJSONForm::ConvertDateFormatToJSON(format.GetDateFormat(), blank));
    SetText(*json, K::timeFormat, VJSONForm::ConvertTimeFormatToJSON(format.GetTimeFormat(), blank));
    SetText(*json, K::pictureFormat,
            VJSONForm::ConvertPictureFormatToJSON(
                PictureDrawingMode_8Z(MakePictureDrawingMode8Z(format.GetPictureFormat()))));
    SetText(*json, K::wordwrap, format.AllowWordWrap() ? K::normal : K::none);
    SetText(*json, L::truncateMode, format.TruncateWithEllipsis() ? L::withEllipsis : K::none);
    VGridFont font;
    inFooter.GetFont(font);
    VJSONForm::ConvertListboxFontToJSON(json, font);
    VJSONForm::ConvertListboxColorToJSON(json, K::stroke, font.GetDynamicColor(), false);
    return json;
}

}   // namespace

// The three builders are local to this namespace block, so the grid can call them only through
// these pointers. Each member must get the function for its own kind of cell, and the call has to
// come before the grid writes its first JSON.
void InstallGridJSONWriters()
{
    GridJSONWriters writers;
    writers.fColumn = DescribeGridColumn;
    writers.fHeader = DescribeGridHeader;
    writers.fFooter = DescribeGridFooter;
    Grid_SetJSONWriters(writers);
}

}   // namespace ovak
