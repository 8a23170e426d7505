// The row styles of a list box over records or a collection (see the
// header): style expressions evaluated with each row read, and the row's
// meta object with its per-column entries.
#include "forms/runtime/VFormColorParams.h"
#include "forms/model/V8ZColor.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/model/VJSONForm.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValues.h"

using namespace ovak;

namespace {

// Works out the color or font style of one list box row. RowStyle asks the column's style
// expression first, then the list box's, then the row's meta object, and the first answer other
// than kNoStyle wins. StyleOf fetches a row's expression value and StyleValueAsLong turns it into
// a number, while HasWord reads the font words of the meta object.
constexpr int32_t kNoStyle = VGridColumn::kNoRowStyle;

int32_t StyleOf(const VGridData* inData, int32_t inKind, int32_t inRow)
{
    if (inData == nullptr || inData->GetDataKind() != kGridData_Expression)
        return kNoStyle;
    std::unique_ptr<VGridCellValue> value(inData->GetRowValue(inRow, 0));
    return VFormListBoxRecords::StyleValueAsLong(inKind, value.get());
}

// Returns whether the key is present, and outHas whether its text matches the word. A present key
// with another text or a non-string value returns true with outHas false, which lets a column
// entry switch off what the row sets.
bool HasWord(const VJSONObject* inObject, const char* inKey, const char* inWord, bool& outHas)
{
    outHas = false;
    VJSONValue value;
    if (inObject == nullptr || !inObject->GetProperty(VString(inKey), value) || value.IsUndefined())
        return false;
    const VString* text = value.GetStringPtr();
    outHas = text != nullptr && text->EqualToString(VString(inWord), false);
    return true;
}

}   // namespace

int32_t VFormListBoxRecords::StyleValueAsLong(int32_t inKind, const VGridCellValue* inValue)
{
    if (inValue == nullptr || (!inValue->IsObject() && inValue->GetVValue() == nullptr))
        return kNoStyle;
    if (inValue->GetValueKind() == VK_EMPTY)
        return kNoStyle;
    if ((inKind == kGridStyle_FontColor || inKind == kGridStyle_BackColor) && !inValue->IsObject() &&
        inValue->GetVValue()->GetValueKind() == VK_STRING) {
        VString text;
        inValue->GetVValue()->GetString(text);
        int32_t code = 0;
        // Color text that cannot be converted gives 0 rather than kNoStyle, so RowStyle takes it
        // as an answer and looks no further.
        if (!formcmd::Color8ZFromCSS(text, code, inKind == kGridStyle_BackColor))
            return 0;
        return code;
    }
    return inValue->GetLong();
}

// The results are dropped here. Entries are dereferenced without a check, so the list must hold no
// null pointer.
void VFormListBoxRecords::ReadRowValues(const std::vector<VGridDataExpression*>& inData, int32_t inRow)
{
    for (VGridDataExpression* data : inData)
        (void)data->ReadCurrentValue(inRow);
}

int32_t VFormListBoxRecords::RowStyle(int32_t inKind, int32_t inColumn, int32_t inRow) const
{
    const VGridView* view = GetGridView();
    if (view == nullptr || inKind < 0 || inKind > 2)
        return kNoStyle;
    const VGridColumn* column = GetColumn(inColumn);
    if (column != nullptr) {
        const int32_t value = StyleOf(column->GetDataStyle(inKind), inKind, inRow);
        if (value != kNoStyle)
            return value;
    }
    const int32_t value = StyleOf(view->GetDataStyle(inKind), inKind, inRow);
    if (value != kNoStyle)
        return value;
    // The row's meta object, and its entry for the column.
    const VGridData* metaData = view->GetDataStyle(kGridStyle_MetaInfo);
    if (metaData == nullptr)
        return kNoStyle;
    std::unique_ptr<VGridCellValue> cell(metaData->GetRowValue(inRow, 0));
    const VJSONObject* meta = VGridView::MetaObjectOf(cell.get());
    if (meta == nullptr)
        return kNoStyle;
    const VJSONObject* own = nullptr;
    // Both values are declared outside the condition because own is a raw pointer obtained from
    // entry and is read until the end of the method.
    VJSONValue cells, entry;
    if (column != nullptr && meta->GetProperty(VString("cell"), cells) && cells.IsObject() &&
        cells.GetObject()->GetProperty(column->GetName(), entry) && entry.IsObject())
        own = entry.GetObject();
    if (inKind == kGridStyle_BackColor || inKind == kGridStyle_FontColor) {
        const VString key(inKind == kGridStyle_BackColor ? "fill" : "stroke");
        V8ZColor color;
        // The column's entry is tried before the row's meta object, so a "fill" in the entry
        // overrides the row's "fill".
        if ((own != nullptr && VJSONForm::GetColor(own, key, inKind == kGridStyle_FontColor, color)) ||
            VJSONForm::GetColor(meta, key, inKind == kGridStyle_FontColor, color))
            return color.To8ZLongColor();
        return kNoStyle;
    }
    // Each of the three from the column's entry when it has the key.
    const auto flag = [&](const char* inKey, const char* inWord) {
        bool has = false;
        // If the row says "bold" and the entry says "normal", the entry answers false and the row
        // is not consulted.
        if (own != nullptr && HasWord(own, inKey, inWord, has))
            return has;
        (void)HasWord(meta, inKey, inWord, has);
        return has;
    };
    const bool bold = flag("fontWeight", "bold"), italic = flag("fontStyle", "italic"),
               underline = flag("textDecoration", "underline");
    if (!bold && !italic && !underline)
        return kNoStyle;
    // The flags add up to one number: bold with underline gives 1 + 4 = 5.
    return (bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0);
}
