// The quick report document model: columns, their breaks, sorts and the
// operations of the editor, the commands and the generators on them.
#include "quickreport/detail/VQRDocument.h"

#include <algorithm>
#include <cstring>

#include "language/formulas/FormulaTokenize.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValues.h"
#include "quickreport/detail/VQRDataRef.h"
#include "values/context/VDatabaseAccess.h"
#include "values/tokens/TokenFormat.h"

using ovak::VString;
using ovak::VValueSingle;

namespace {

bool QRDoc_ValidIndex(int32_t inIndex, size_t inCount) { return inIndex >= 0 && size_t(inIndex) < inCount; }

// Sort entries are signed column numbers from 1: -3 refers to column 3, index 2. The sign must be
// stripped before an entry is compared with a column.
int16_t QRDoc_Abs(int16_t inEntry) { return inEntry < 0 ? int16_t(-inEntry) : inEntry; }

bool QRDoc_IsDigit(ovak::UniChar inChar) { return inChar >= '0' && inChar <= '9'; }

ovak::UniChar QRDoc_Upper(ovak::UniChar inChar)
{
    return inChar >= 'a' && inChar <= 'z' ? ovak::UniChar(inChar - 'a' + 'A') : inChar;
}

}   // namespace

// ------------------------------------------------------------------ breaks

VQRDocument_Column::VQRDocument_Column(VQRDocument* inDocument) : document(inDocument) {}

VQRDocument_Column::~VQRDocument_Column() = default;

// Breaks are kept innermost first: in a list report break 0 belongs to the last sort entry and the
// last break is the grand total. A number out of range gives null, and the break accessors depend
// on it: setters then do nothing, and GetBreakFont leaves outFont as it was.
VQRDocument_Break* VQRDocument_Column::GetBreak(int32_t inBreak) const
{
    return QRDoc_ValidIndex(inBreak, breaks.size()) ? breaks[size_t(inBreak)].get() : nullptr;
}

// Takes over inSpare, or makes a new break when it is null. The position is clamped, so -1 inserts
// at the front and a number past the end appends.
void VQRDocument_Column::InsertBreak(int32_t inPosition, VQRDocument_Break* inSpare)
{
    std::unique_ptr<VQRDocument_Break> item(inSpare != nullptr ? inSpare : new VQRDocument_Break());
    const int32_t position = std::clamp(inPosition, 0, CountBreaks());
    breaks.insert(breaks.begin() + position, std::move(item));
}

void VQRDocument_Column::DeleteBreak(int32_t inBreak)
{
    if (QRDoc_ValidIndex(inBreak, breaks.size()))
        breaks.erase(breaks.begin() + inBreak);
}

// The hidden and border methods share these row numbers: -1 is the title row, -2 the detail row,
// -3 the grand total, and rows from 1 up are breaks counted from 0, so row 2 is break 1. Row 0 and
// rows without a break change nothing.
void VQRDocument_Column::HideRow(int32_t inRow, bool inHidden)
{
    if (inRow == -1)
        titleRowHidden = inHidden;
    else if (inRow == -2)
        detailRowHidden = inHidden;
    else if (inRow == -3 && !breaks.empty())
        breaks.back()->hidden = inHidden;
    else if (VQRDocument_Break* item = GetBreak(inRow - 1))
        item->hidden = inHidden;
}

bool VQRDocument_Column::IsRowHidden(int32_t inRow) const
{
    if (inRow == -1)
        return titleRowHidden;
    if (inRow == -2)
        return detailRowHidden;
    if (inRow == -3)
        return !breaks.empty() && breaks.back()->hidden;
    const VQRDocument_Break* item = GetBreak(inRow - 1);
    return item != nullptr && item->hidden;
}

void VQRDocument_Column::SetBreakExtraSpace(int32_t inBreak, int16_t inSpace)
{
    if (VQRDocument_Break* item = GetBreak(inBreak))
        item->extraSpace = inSpace;
}

int16_t VQRDocument_Column::GetBreakExtraSpace(int32_t inBreak) const
{
    const VQRDocument_Break* item = GetBreak(inBreak);
    return item != nullptr ? item->extraSpace : int16_t(0);
}

void VQRDocument_Column::SetBreakComputation(int32_t inBreak, uint8_t inBits)
{
    if (VQRDocument_Break* item = GetBreak(inBreak))
        item->computations = inBits;
}

uint8_t VQRDocument_Column::GetBreakComputation(int32_t inBreak) const
{
    const VQRDocument_Break* item = GetBreak(inBreak);
    return item != nullptr ? item->computations : uint8_t(0);
}

void VQRDocument_Column::SetBreakFont(int32_t inBreak, const VQRFontInfo& inFont)
{
    if (VQRDocument_Break* item = GetBreak(inBreak))
        item->font = inFont;
}

void VQRDocument_Column::GetBreakFont(int32_t inBreak, VQRFontInfo& outFont) const
{
    if (const VQRDocument_Break* item = GetBreak(inBreak))
        outFont = item->font;
}

void VQRDocument_Column::SetBreakTitle(int32_t inBreak, const VString& inTitle)
{
    if (VQRDocument_Break* item = GetBreak(inBreak))
        item->title = inTitle;
}

void VQRDocument_Column::GetBreakTitle(int32_t inBreak, VString& outTitle) const
{
    const VQRDocument_Break* item = GetBreak(inBreak);
    outTitle = item != nullptr ? item->title : VString();
}

bool VQRDocument_Column::BreakHasData(int32_t inBreak) const
{
    const VQRDocument_Break* item = GetBreak(inBreak);
    return item != nullptr && item->HasData();
}

void VQRDocument_Column::ResetValueBreaks(int32_t inBreak)
{
    if (VQRDocument_Break* item = GetBreak(inBreak))
        item->ResetValues();
}

// Adds the current value to one break, but only when inSubrecordsOnly matches the kind of column.
// With no value a plain column adds the undefined real, while a subfield column adds nothing, as
// its subtable may have fewer subrecords than another column's.
void VQRDocument_Column::AddBreakValue(int32_t inBreak, bool inSubrecordsOnly)
{
    VQRDocument_Break* item = GetBreak(inBreak);
    if (item == nullptr || IsSubfield() != inSubrecordsOnly)
        return;
    if (value != nullptr)
        item->AddValue(value->GetReal());
    else if (!inSubrecordsOnly)
        item->AddValue(CQR_ComputationField::GetUndefReal());
}

void VQRDocument_Column::GetBreakValues(const VQRDocument* inDocument, int32_t inBreak, const VString& inText,
                                        VQRValueList& outValues) const
{
    outValues.clear();
    const VQRDocument_Break* item = GetBreak(inBreak);
    if (item == nullptr)
        return;
    const uint8_t kind = uint8_t(GetKind());
    // Without a title the accumulator gives the results for the break's computation bits. With
    // one, a single text is built and those bits are not consulted.
    if (item->title.IsEmpty()) {
        item->accumulator.GetThings(item->computations, kind, outValues);
        return;
    }
    const VString& title = item->title;
    const ovak::UniChar* chars = title.GetCPointer();
    const int32_t length = title.GetLength();
    VString out;
    int32_t i = 0;
    while (i < length) {
        if (chars[i] != '#') {
            out.AppendUniChar(chars[i++]);
            continue;
        }
        // A lone sign, or one among the last two characters, is the value.
        if (i + 1 >= length || chars[i + 1] != '#' || i + 2 >= length) {
            out.AppendString(inText);
            ++i;
            continue;
        }
        // A code is two signs and a character. A letter, in either case, picks one computation by
        // its place in kCodes: n is at 2 and gives 1 << 2, which is 4; d is at 5 and gives 32.
        const ovak::UniChar code = QRDoc_Upper(chars[i + 2]);
        static const char kCodes[] = "SANXCD";
        // Characters from 128 up are kept out because the cast to char could turn them into one of
        // the letters.
        const char* found = code < 128 ? std::strchr(kCodes, char(code)) : nullptr;
        // strchr also finds the closing zero of kCodes, so a zero character has to be excluded by
        // hand.
        if (found != nullptr && code != 0) {
            const uint8_t bit = uint8_t(1u << (found - kCodes));
            VQRValueList results;
            item->accumulator.GetThings(bit, kind, results);
            if (!results.empty()) {
                VString text;
                if (bit == kQRCount)
                    results.front()->GetString(text);
                else
                    FormatString(results.front().get(), format, text);
                out.AppendString(text);
            }
            i += 3;
            continue;
        }
        if (code >= '1' && code <= '9') {
            int32_t end = i + 2;
            int32_t number = 0;
            // Reads the column number, so ##12 names column 12, index 11. Reading stops once the
            // number has reached 100000, which keeps it far from overflow; digits after that are
            // handled as plain text.
            while (end < length && QRDoc_IsDigit(chars[end]) && number < 100000)
                number = number * 10 + (chars[end++] - '0');
            VQRDocument_Column* other = inDocument != nullptr ? inDocument->GetColumn(number - 1) : nullptr;
            // A number without a column puts the code back into the text unchanged; a column
            // without a previous value leaves nothing in its place.
            if (other == nullptr) {
                out.AppendUniChars(chars + i, end - i);
            } else if (other->previousValue != nullptr) {
                VString text;
                FormatString(other->previousValue.get(), other->format, text);
                out.AppendString(text);
            }
            i = end;
            continue;
        }
        // An unknown code is copied with both signs, so ##z prints as ##z.
        out.AppendUniChars(chars + i, 3);
        i += 3;
    }
    outValues.push_back(std::make_unique<VString>(out));
}

// ------------------------------------------------------------------ columns

void VQRDocument_Column::SetDataRef(VQRDocument_DataRef* inRef) { dataRef.reset(inRef); }

void VQRDocument_Column::SetWidth(int16_t inWidth)
{
    width = inWidth;
    autoWidth = inWidth <= 0;
    workWidth = inWidth;
}

// Sets workWidth back to the chosen width, or to -1 for an automatic column. With both values
// dropped, LoadRecordData counts the column as unchanged until a new value arrives.
void VQRDocument_Column::ResetWidth()
{
    workWidth = autoWidth ? int16_t(-1) : width;
    value.reset();
    previousValue.reset();
}

// The column needs a data reference first, since its kind decides what is accepted. A refused
// format leaves the old one and the widths in place.
void VQRDocument_Column::SetFormat(const VString& inFormat)
{
    if (dataRef == nullptr)
        return;
    int32_t limit = 0;
    switch (GetKind()) {
        case 3:
        case 10:
        case 19:
            limit = 6;
            break;
        case 4:
        case 17:
            limit = 10;
            break;
        case 11:
            limit = 11;
            break;
        default:
            break;
    }
    // For kind 4 the limit is 10, so a single character with code 1 to 10 passes, while code 0,
    // code 11, an empty text or the two digits 10 are refused.
    if (limit != 0) {
        // Kinds with numbered formats take only a one-character format
        // whose code is one of their numbers.
        if (inFormat.GetLength() != 1 || inFormat.GetCPointer()[0] < 1 || inFormat.GetCPointer()[0] > limit)
            return;
    }
    format = inFormat;
    ResetWidth();
}

// Turns a numbered format into digits: a single character with code 4 comes out as the text 4. For
// the numbered kinds SetFormat takes the character itself.
void VQRDocument_Column::GetFormat(VString& outFormat) const
{
    if (format.GetLength() == 1 && format.GetCPointer()[0] <= 19) {
        outFormat.FromLong(format.GetCPointer()[0]);
        return;
    }
    outFormat = format;
}

void VQRDocument_Column::SetBorder(int32_t inRow, const VQRBorder& inBorder)
{
    if (inRow == -1)
        titleBorder = inBorder;
    else if (inRow == -2)
        detailBorder = inBorder;
    else if (inRow == -3 && !breaks.empty())
        breaks.back()->border = inBorder;
    else if (VQRDocument_Break* item = GetBreak(inRow - 1))
        item->border = inBorder;
}

// Returns false and leaves outBorder alone when the row has no break. The title and detail rows
// exist in every column, so -1 and -2 succeed.
bool VQRDocument_Column::GetBorder(int32_t inRow, VQRBorder& outBorder) const
{
    const VQRDocument_Break* item = nullptr;
    if (inRow == -1) {
        outBorder = titleBorder;
        return true;
    }
    if (inRow == -2) {
        outBorder = detailBorder;
        return true;
    }
    item = inRow == -3 ? (breaks.empty() ? nullptr : breaks.back().get()) : GetBreak(inRow - 1);
    if (item == nullptr)
        return false;
    outBorder = item->border;
    return true;
}

int16_t VQRDocument_Column::GetKind() const { return dataRef != nullptr ? dataRef->GetKind() : int16_t(5); }

void VQRDocument_Column::GetRefString(VString& outText, int16_t inTable, bool inUserNames) const
{
    outText.Clear();
    if (dataRef != nullptr)
        dataRef->GetRefString(outText, inTable, inUserNames);
}

void VQRDocument_Column::GetRefShortString(VString& outText, int16_t inTable) const
{
    outText.Clear();
    if (dataRef != nullptr)
        dataRef->GetRefShortString(outText, inTable);
}

bool VQRDocument_Column::IsSubfield() const { return dataRef != nullptr && dataRef->IsSubfield(); }

// ------------------------------------------------------------------ document

VQRDocument::VQRDocument() : fOutputSettings(new VQROutput_Printer::Settings()) {}

VQRDocument::~VQRDocument() = default;

VQRDocument_Column* VQRDocument::GetColumn(int32_t inColumn) const
{
    return QRDoc_ValidIndex(inColumn, fColumns.size()) ? fColumns[size_t(inColumn)].get() : nullptr;
}

// Marks the document changed without telling the listener. Setters that call only this stay
// silent, while those going through IncrementAspectTimeStamp also send DocumentUpdated.
void VQRDocument::_Touch()
{
    fModified = true;
    ++fAspectStamp;
}

void VQRDocument::NotifyListener()
{
    if (fListener != nullptr)
        fListener->DocumentUpdated();
}

void VQRDocument::IncrementAspectTimeStamp()
{
    _Touch();
    NotifyListener();
}

// A structure change is also an aspect change, so both stamps move and the listener is told once.
void VQRDocument::IncrementStructTimeStamp()
{
    ++fStructStamp;
    IncrementAspectTimeStamp();
}

// Fills a cross report up to three columns, the number CanExecute demands, each new one with three
// breaks. Columns already there are kept. The new ones have no data reference, so the report can't
// run until they are given one.
void VQRDocument::_CreateCrossColumns()
{
    while (fColumns.size() < 3) {
        auto column = std::make_unique<VQRDocument_Column>(this);
        column->autoWidth = true;
        while (column->CountBreaks() < 3)
            column->InsertBreak(column->CountBreaks());
        fColumns.push_back(std::move(column));
    }
}

// Changing the kind throws away columns and sorts; setting the same kind again returns early and
// loses nothing. A list report starts empty with one break, the grand total, while other kinds
// start with three breaks and three columns.
void VQRDocument::SetReportKind(int32_t inKind)
{
    if (inKind == fKind)
        return;
    fColumns.clear();
    fSorts.clear();
    fKind = inKind;
    if (fKind == kQRListReport) {
        fBreakCount = 1;
    } else {
        fBreakCount = 3;
        _CreateCrossColumns();
    }
    IncrementStructTimeStamp();
}

// Only list reports take new columns this way. The id 0 makes BuildDataRef give a formula the next
// number. Text that can't be tokenized, or is empty, returns false and leaves the columns
// unchanged.
bool VQRDocument::InsertColumn(int32_t inPosition, const VString& inSource)
{
    if (fKind != kQRListReport)
        return false;
    VQRDocument_DataRef* ref = BuildDataRef(inSource, 0);
    if (ref == nullptr)
        return false;
    InsertColumn(inPosition, ref);
    return true;
}

// Takes over inRef, which may be null. The new column copies its looks from the column on its
// left, or from the first one when inserted at the front. It also gets as many breaks as that
// column, because the row methods address the same break in every column.
void VQRDocument::InsertColumn(int32_t inPosition, VQRDocument_DataRef* inRef)
{
    const int32_t position = std::clamp(inPosition, 0, CountColumns());
    auto column = std::make_unique<VQRDocument_Column>(this);
    column->SetDataRef(inRef);
    const VQRDocument_Column* model = GetColumn(position > 0 ? position - 1 : 0);
    if (model != nullptr) {
        column->titleFont = model->titleFont;
        column->detailFont = model->detailFont;
        column->headerHeight = model->headerHeight;
        column->hidden = model->hidden;
        column->titleRowHidden = model->titleRowHidden;
        column->detailRowHidden = model->detailRowHidden;
        for (int32_t b = 0; b < model->CountBreaks(); ++b) {
            auto* item = new VQRDocument_Break();
            const VQRDocument_Break* source = model->GetBreak(b);
            item->font = source->font;
            item->hidden = source->hidden;
            // The last break is the grand total, whose extra space is not carried over; the
            // document's SetBreakExtraSpace stops short of that row as well.
            if (b < model->CountBreaks() - 1)
                item->extraSpace = source->extraSpace;
            column->InsertBreak(b, item);
        }
    } else {
        column->InsertBreak(0);
    }
    if (inRef != nullptr)
        inRef->GetDfltTitle(column->title);
    column->autoWidth = true;
    for (int16_t& entry : fSorts) {
        // Sorts hold column numbers, so those at or after the position move up by one and keep
        // their sign: inserting at index 1 turns -3 into -4 and leaves 1 alone.
        if (QRDoc_Abs(entry) - 1 >= position)
            entry = int16_t(entry < 0 ? entry - 1 : entry + 1);
    }
    fColumns.insert(fColumns.begin() + position, std::move(column));
    ++fStructStamp;
    _Touch();
    // The listener is called last, when columns, sorts and stamps already agree: first with what
    // happened, then with the general update.
    if (fListener != nullptr)
        fListener->ColumnInserted(position);
    NotifyListener();
}

// A sort on the deleted column goes with it, together with its break in every column. With sorts
// 2, -3 and column index 1 deleted, sort index 0 stands for break 2 - 1 - 0 = 1; that break is
// erased, the break count drops by one, and -3 becomes -2.
void VQRDocument::DeleteColumn(int32_t inColumn)
{
    if (!QRDoc_ValidIndex(inColumn, fColumns.size()))
        return;
    fColumns.erase(fColumns.begin() + inColumn);
    const int16_t number = int16_t(inColumn + 1);
    // Runs from the end so that erasing leaves the entries still to be visited in place. The level
    // is worked out before the erase, while the number of sorts still matches the breaks.
    for (size_t i = fSorts.size(); i-- > 0;) {
        if (QRDoc_Abs(fSorts[i]) != number)
            continue;
        const int32_t level = int32_t(fSorts.size()) - 1 - int32_t(i);
        for (auto& column : fColumns)
            column->DeleteBreak(level);
        fSorts.erase(fSorts.begin() + ptrdiff_t(i));
        --fBreakCount;
    }
    for (int16_t& entry : fSorts) {
        if (QRDoc_Abs(entry) > number)
            entry = int16_t(entry < 0 ? entry + 1 : entry - 1);
    }
    ++fStructStamp;
    _Touch();
    if (fListener != nullptr)
        fListener->ColumnDeleted(inColumn);
    NotifyListener();
}

// inTo is the index the column has after the move. Moving 0 to 2 turns sort entry 1 into 3, while
// 2 and -3 become 1 and -2, because the columns between slide one place to the left.
void VQRDocument::MoveColumn(int32_t inFrom, int32_t inTo)
{
    if (!QRDoc_ValidIndex(inFrom, fColumns.size()) || !QRDoc_ValidIndex(inTo, fColumns.size()) || inFrom == inTo)
        return;
    auto column = std::move(fColumns[size_t(inFrom)]);
    fColumns.erase(fColumns.begin() + inFrom);
    fColumns.insert(fColumns.begin() + inTo, std::move(column));
    for (int16_t& entry : fSorts) {
        const int32_t c = QRDoc_Abs(entry) - 1;
        int32_t moved = c;
        if (c == inFrom)
            moved = inTo;
        else if (inFrom < inTo && c > inFrom && c <= inTo)
            moved = c - 1;
        else if (inFrom > inTo && c >= inTo && c < inFrom)
            moved = c + 1;
        entry = int16_t(entry < 0 ? -(moved + 1) : moved + 1);
    }
    ++fStructStamp;
    _Touch();
    if (fListener != nullptr)
        fListener->ColumnMoved(inFrom, inTo);
    NotifyListener();
}

// In a list report a break keeps its settings as long as its column stays sorted, whatever its new
// place or sign. Old breaks wait in spareBreaks to be picked up, and unmatched entries get new
// ones. With old sorts 1, 2 and new sorts 2, 3, column 3 gets a new break at index 0, column 2
// brings its old break to index 1, and the grand total stays last.
void VQRDocument::SetSorts(const std::vector<int16_t>& inEntries)
{
    // Other reports sort only by their first two columns; entries for other columns are dropped,
    // and the breaks are not touched.
    if (fKind != kQRListReport) {
        fSorts.clear();
        for (int16_t entry : inEntries)
            if (QRDoc_Abs(entry) == 1 || QRDoc_Abs(entry) == 2)
                fSorts.push_back(entry);
        ++fStructStamp;
        _Touch();
        if (fListener != nullptr)
            fListener->SortsChanged();
        NotifyListener();
        return;
    }
    for (auto& column : fColumns) {
        column->spareBreaks = std::move(column->breaks);
        column->breaks.clear();
    }
    std::vector<int16_t> old = fSorts;
    // Runs from the last entry because break 0 belongs to the innermost sort.
    for (size_t n = inEntries.size(); n-- > 0;) {
        const int16_t wanted = QRDoc_Abs(inEntries[n]);
        size_t found = old.size();
        for (size_t i = 0; i < old.size(); ++i)
            if (QRDoc_Abs(old[i]) == wanted) {
                found = i;
                break;
            }
        // The spare of old entry i sits at index s' - 1 - i of the spares.
        const size_t spareIndex = found < old.size() ? old.size() - 1 - found : 0;
        for (auto& column : fColumns) {
            std::unique_ptr<VQRDocument_Break> item;
            if (found < old.size() && spareIndex < column->spareBreaks.size()) {
                item = std::move(column->spareBreaks[spareIndex]);
                column->spareBreaks.erase(column->spareBreaks.begin() + ptrdiff_t(spareIndex));
            } else {
                item = std::make_unique<VQRDocument_Break>();
            }
            column->breaks.push_back(std::move(item));
        }
        // The entry is removed along with its spare, so the index formula stays right for the next
        // round and an entry given twice can't claim the same break again.
        if (found < old.size())
            old.erase(old.begin() + ptrdiff_t(found));
    }
    for (auto& column : fColumns) {
        // What remains at the back is the old grand total: with one break more than sorts, no
        // spare index above reaches it.
        if (!column->spareBreaks.empty())
            column->breaks.push_back(std::move(column->spareBreaks.back()));
        else
            column->breaks.push_back(std::make_unique<VQRDocument_Break>());
        column->spareBreaks.clear();
    }
    fBreakCount = int16_t(inEntries.size() + 1);
    fSorts = inEntries;
    ++fStructStamp;
    _Touch();
    if (fListener != nullptr)
        fListener->SortsChanged();
    NotifyListener();
}

int16_t VQRDocument::GetSort(int32_t inIndex) const
{
    return QRDoc_ValidIndex(inIndex, fSorts.size()) ? fSorts[size_t(inIndex)] : int16_t(0);
}

// An unknown table leaves the current one in place. Columns are not cleared, and field references
// go on using their own table number.
bool VQRDocument::SetCurrentTable(int16_t inTable)
{
    if (!qr_detail::TableExists(inTable))
        return false;
    fTable = inTable;
    IncrementStructTimeStamp();
    return true;
}

// Empties the document but keeps its kind, table and output settings.
void VQRDocument::Reset()
{
    fColumns.clear();
    fSorts.clear();
    fMarginLeft = fMarginRight = fMarginTop = fMarginBottom = 0;
    fHeaderHeight = fFooterHeight = 25;
    for (VString& text : fHeaderTexts)
        text.Clear();
    for (VString& text : fFooterTexts)
        text.Clear();
    fHeaderLogo.reset();
    fFooterLogo.reset();
    fBreakCount = 1;
    if (fKind != kQRListReport) {
        fBreakCount = 3;
        _CreateCrossColumns();
    }
    IncrementStructTimeStamp();
    // Must come after the stamps, as they set fModified; an emptied document counts as unmodified.
    fModified = false;
}

// ------------------------------------------------------------------ column settings

void VQRDocument::SetColumnTitle(int32_t inColumn, const VString& inTitle)
{
    if (VQRDocument_Column* column = GetColumn(inColumn)) {
        column->title = inTitle;
        IncrementAspectTimeStamp();
    }
}

void VQRDocument::GetColumnTitle(int32_t inColumn, VString& outTitle) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    outTitle = column != nullptr ? column->title : VString();
}

void VQRDocument::SetColumnWidth(int32_t inColumn, int16_t inWidth)
{
    if (VQRDocument_Column* column = GetColumn(inColumn)) {
        column->SetWidth(inWidth);
        IncrementAspectTimeStamp();
    }
}

int16_t VQRDocument::GetColumnWidth(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr ? column->width : int16_t(0);
}

bool VQRDocument::GetAutoWidth(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr && column->autoWidth;
}

void VQRDocument::SetColumnFormat(int32_t inColumn, const VString& inFormat)
{
    if (VQRDocument_Column* column = GetColumn(inColumn)) {
        column->SetFormat(inFormat);
        IncrementAspectTimeStamp();
    }
}

void VQRDocument::GetColumnFormat(int32_t inColumn, VString& outFormat) const
{
    outFormat.Clear();
    if (const VQRDocument_Column* column = GetColumn(inColumn))
        column->GetFormat(outFormat);
}

void VQRDocument::SetColHidden(int32_t inColumn, bool inHidden)
{
    if (VQRDocument_Column* column = GetColumn(inColumn)) {
        column->hidden = inHidden;
        _Touch();
    }
}

bool VQRDocument::GetColHidden(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr && column->hidden;
}

void VQRDocument::SetColRepeat(int32_t inColumn, bool inRepeat)
{
    if (VQRDocument_Column* column = GetColumn(inColumn)) {
        column->repeatValues = inRepeat;
        _Touch();
    }
}

bool VQRDocument::GetColRepeat(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr && column->repeatValues;
}

// The new reference is built before the old one is let go, so text that can't be used returns
// false and leaves the column as it was. ResetWidth then drops the values read through the old
// reference.
bool VQRDocument::SetDataSource(int32_t inColumn, const VString& inSource)
{
    VQRDocument_Column* column = GetColumn(inColumn);
    if (column == nullptr)
        return false;
    // A formula column keeps its number, so its variable keeps its name.
    const int16_t id = fKind != kQRListReport       ? int16_t(inColumn + 1)
                       : column->dataRef != nullptr ? column->dataRef->GetFormulaID()
                                                    : int16_t(0);
    // In a cross report the id is the column number, counted from 1. An id of 0 or less makes
    // BuildDataRef take a new one.
    VQRDocument_DataRef* ref = BuildDataRef(inSource, id);
    if (ref == nullptr)
        return false;
    column->SetDataRef(ref);
    column->ResetWidth();
    IncrementAspectTimeStamp();
    return true;
}

void VQRDocument::GetDataSource(int32_t inColumn, VString& outSource, bool inUserNames) const
{
    outSource.Clear();
    if (const VQRDocument_Column* column = GetColumn(inColumn))
        column->GetRefString(outSource, fTable, inUserNames);
}

// Sets the field straight from its numbers, without parsing text or testing that it exists;
// CanExecute finds out through IsValidForRun.
void VQRDocument::SetColumnSrcField(int32_t inColumn, int16_t inTable, int16_t inField, int16_t inSubfield)
{
    if (VQRDocument_Column* column = GetColumn(inColumn)) {
        column->SetDataRef(new VQRDocument_FieldRef(inTable, inField, inSubfield));
        _Touch();
    }
}

// The column still owns the reference, so the pointer is good only until the column's source
// changes or the column is deleted.
VQRDocument_DataRef* VQRDocument::GetDataRef(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr ? column->dataRef.get() : nullptr;
}

int16_t VQRDocument::GetColumnKind(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr ? column->GetKind() : int16_t(5);
}

// ------------------------------------------------------------------ rows and breaks

void VQRDocument::SetRowHidden(int32_t inRow, bool inHidden)
{
    // With a break count of 3, rows 1 and 2 are breaks and the grand total is reached by -3 alone;
    // 0 is no row. The flag goes to every column, so GetRowHidden can read just the first.
    if (inRow < -3 || inRow == 0 || inRow > fBreakCount - 1)
        return;
    for (auto& column : fColumns)
        column->HideRow(inRow, inHidden);
    _Touch();
}

bool VQRDocument::GetRowHidden(int32_t inRow) const
{
    const VQRDocument_Column* column = GetColumn(0);
    return column != nullptr && column->IsRowHidden(inRow);
}

// Takes a row from 1, where SetBreakComputation and SetBreakTitle take a break from 0.
void VQRDocument::SetBreakExtraSpace(int32_t inRow, int16_t inSpace)
{
    if (inRow < 1 || inRow > fBreakCount - 1)
        return;
    for (auto& column : fColumns)
        column->SetBreakExtraSpace(inRow - 1, inSpace);
    _Touch();
}

int16_t VQRDocument::GetBreakExtraSpace(int32_t inRow) const
{
    const VQRDocument_Column* column = GetColumn(0);
    return column != nullptr ? column->GetBreakExtraSpace(inRow - 1) : int16_t(0);
}

// The break is checked here too, so that an unknown one neither moves the stamp nor reaches the
// listener.
void VQRDocument::SetBreakComputation(int32_t inColumn, int32_t inBreak, uint8_t inBits)
{
    if (VQRDocument_Column* column = GetColumn(inColumn); column != nullptr && column->GetBreak(inBreak) != nullptr) {
        column->SetBreakComputation(inBreak, inBits);
        IncrementAspectTimeStamp();
    }
}

uint8_t VQRDocument::GetBreakComputation(int32_t inColumn, int32_t inBreak) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr ? column->GetBreakComputation(inBreak) : uint8_t(0);
}

void VQRDocument::SetBreakTitle(int32_t inColumn, int32_t inBreak, const VString& inTitle)
{
    if (VQRDocument_Column* column = GetColumn(inColumn); column != nullptr && column->GetBreak(inBreak) != nullptr) {
        column->SetBreakTitle(inBreak, inTitle);
        IncrementAspectTimeStamp();
    }
}

void VQRDocument::GetBreakTitle(int32_t inColumn, int32_t inBreak, VString& outTitle) const
{
    outTitle.Clear();
    if (const VQRDocument_Column* column = GetColumn(inColumn))
        column->GetBreakTitle(inBreak, outTitle);
}

// A border belongs to one column, unlike hidden rows and extra space, which are set across all
// columns.
void VQRDocument::SetBorder(int32_t inColumn, int32_t inRow, const VQRBorder& inBorder)
{
    VQRDocument_Column* column = GetColumn(inColumn);
    if (column == nullptr)
        return;
    // Row breakCount names the grand total as -3 does.
    column->SetBorder(inRow == fBreakCount ? -3 : inRow, inBorder);
    _Touch();
}

bool VQRDocument::GetBorder(int32_t inColumn, int32_t inRow, VQRBorder& outBorder) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr && column->GetBorder(inRow == fBreakCount ? -3 : inRow, outBorder);
}

// Font rows differ from the other row numbers: 0 is the title, 1 the detail, and 2 and up are the
// breaks from 0, so 4 is break 2. Rows 1000 and 1001 are the page header and footer and ignore
// inColumn. Any other row returns before the stamp moves.
void VQRDocument::SetFontInfo(int32_t inColumn, int32_t inFontRow, const VQRFontInfo& inFont)
{
    if (inFontRow == 1000 || inFontRow == 1001) {
        SetFooterHeaderFont(inFontRow == 1000, inFont);
        IncrementAspectTimeStamp();
        return;
    }
    VQRDocument_Column* column = GetColumn(inColumn);
    if (column == nullptr)
        return;
    if (inFontRow == 0)
        column->titleFont = inFont;
    else if (inFontRow == 1)
        column->detailFont = inFont;
    else if (inFontRow >= 2 && inFontRow - 2 < column->CountBreaks())
        column->SetBreakFont(inFontRow - 2, inFont);
    else
        return;
    IncrementAspectTimeStamp();
}

void VQRDocument::GetFontInfo(int32_t inColumn, int32_t inFontRow, VQRFontInfo& outFont) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    if (column == nullptr)
        return;
    if (inFontRow == 0)
        outFont = column->titleFont;
    else if (inFontRow == 1)
        outFont = column->detailFont;
    else if (inFontRow >= 2 && inFontRow - 2 < column->CountBreaks())
        column->GetBreakFont(inFontRow - 2, outFont);
}

// Looks from the last column to the first for a computation or data in the break. inBreak counts
// from 0 and rows from 1, hence the + 1. A hidden flag met on the way ends the search with false;
// a report without columns also gives false.
bool VQRDocument::CanPrintBreak(int32_t inBreak) const
{
    for (size_t c = fColumns.size(); c-- > 0;) {
        const VQRDocument_Column& column = *fColumns[c];
        if (column.IsRowHidden(inBreak + 1))
            return false;
        if (column.GetBreakComputation(inBreak) != 0 || column.BreakHasData(inBreak))
            return true;
    }
    return false;
}

// ------------------------------------------------------------------ page

void VQRDocument::SetFooterHeaderString(bool inHeader, int32_t inIndex, const VString& inText)
{
    if (inIndex < 0 || inIndex > 2)
        return;
    (inHeader ? fHeaderTexts : fFooterTexts)[inIndex] = inText;
    _Touch();
}

void VQRDocument::GetFooterHeaderString(bool inHeader, int32_t inIndex, VString& outText) const
{
    outText.Clear();
    if (inIndex >= 0 && inIndex <= 2)
        outText = (inHeader ? fHeaderTexts : fFooterTexts)[inIndex];
}

// Keeps a copy, so the caller's picture stays its own. Null removes the logo but still stores the
// alignment.
void VQRDocument::SetFooterHeaderLogo(bool inHeader, int32_t inAlign, const ovak::VPicture* inPicture)
{
    std::unique_ptr<ovak::VPicture>& logo = inHeader ? fHeaderLogo : fFooterLogo;
    logo.reset(inPicture != nullptr ? new ovak::VPicture(*inPicture) : nullptr);
    (inHeader ? fHeaderLogoAlign : fFooterLogoAlign) = inAlign;
    _Touch();
}

const ovak::VPicture* VQRDocument::GetFooterHeaderLogo(bool inHeader, int32_t* outAlign) const
{
    if (outAlign != nullptr)
        *outAlign = inHeader ? fHeaderLogoAlign : fFooterLogoAlign;
    return inHeader ? fHeaderLogo.get() : fFooterLogo.get();
}

void VQRDocument::SetFooterHeaderFont(bool inHeader, const VQRFontInfo& inFont)
{
    (inHeader ? fHeaderFont : fFooterFont) = inFont;
    _Touch();
}

void VQRDocument::GetFooterHeaderFont(bool inHeader, VQRFontInfo& outFont) const
{
    outFont = inHeader ? fHeaderFont : fFooterFont;
}

void VQRDocument::SetHeaderHeight(bool inHeader, int16_t inHeight)
{
    (inHeader ? fHeaderHeight : fFooterHeight) = inHeight;
    _Touch();
}

// The order is left, top, right, bottom, and SetMargins reads the array the same way.
void VQRDocument::GetMargins(int16_t outMargins[4]) const
{
    outMargins[0] = fMarginLeft;
    outMargins[1] = fMarginTop;
    outMargins[2] = fMarginRight;
    outMargins[3] = fMarginBottom;
}

void VQRDocument::SetMargins(const int16_t inMargins[4])
{
    fMarginLeft = inMargins[0];
    fMarginTop = inMargins[1];
    fMarginRight = inMargins[2];
    fMarginBottom = inMargins[3];
    _Touch();
}

// ------------------------------------------------------------------ output

void VQRDocument::SetOutputSettings(VQROutput::Settings* inSettings)
{
    // The document takes over the settings. Null is accepted and makes CanExecute return false.
    fOutputSettings.reset(inSettings);
    // Settings for a text file bring their own delimiters, which replace those of the document;
    // other settings leave them alone.
    if (auto* text = dynamic_cast<VQROutput_TextFile::Settings*>(inSettings)) {
        fFieldDelimiter = text->fieldDelimiter;
        fRecordDelimiter = text->recordDelimiter;
    }
    _Touch();
}

void VQRDocument::SetDelimiters(uint16_t inField, uint16_t inRecord)
{
    fFieldDelimiter = inField;
    fRecordDelimiter = inRecord;
    IncrementAspectTimeStamp();
}

void VQRDocument::SetShowPrintingDialogs(bool inShow)
{
    fShowPrintingDialogs = inShow;
    IncrementAspectTimeStamp();
}

void VQRDocument::SetDisplayUnit(uint8_t inUnit)
{
    fDisplayUnit = inUnit;
    IncrementAspectTimeStamp();
}

// ------------------------------------------------------------------ run support

bool VQRDocument::CanExecute() const
{
    if (fOutputSettings == nullptr || fRecordCount == 0)
        return false;
    for (const auto& column : fColumns)
        if (column->dataRef == nullptr || !column->dataRef->IsValidForRun())
            return false;
    if (fKind != kQRListReport)
        return fColumns.size() == 3;
    const VQRDocument_Column* first = GetColumn(0);
    if (first == nullptr)
        return false;
    // SetRowHidden sets its flag in all columns at once, so the first speaks for the rest. A list
    // report needs at least one visible row and one visible column.
    bool visibleRow = !first->IsRowHidden(-3) || !first->IsRowHidden(-2) || !first->IsRowHidden(-1);
    for (int32_t r = 1; r <= fBreakCount - 1 && !visibleRow; ++r)
        visibleRow = !first->IsRowHidden(r);
    if (!visibleRow)
        return false;
    return std::any_of(fColumns.begin(), fColumns.end(), [](const auto& c) { return !c->hidden; });
}

// Turns text into the simplest reference: a lone field, or a subfield one step down, becomes a
// VQRDocument_FieldRef, and other text a VQRDocument_Formula. The caller owns the result; null
// means the text couldn't be tokenized or holds nothing.
VQRDocument_DataRef* VQRDocument::BuildDataRef(const VString& inText, int16_t inID)
{
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    ovak::V8ZDatabase* database = access.GetHostDatabase();
    calcrec** tokens = wTokenizeWellFormed(nullptr, access.GetTable(database, fTable), inText, database);
    if (tokens == nullptr)
        return nullptr;
    // Two tokens are enough to tell the cases apart: plusrien marks the end, so an end in second
    // place means the first token stands alone.
    champoper first, second;
    short position = 0;
    getchamp(tokens, &first, &position);
    getchamp(tokens, &second, &position);
    if (first.kind == plusrien) {
        DisposeFormula(tokens);
        return nullptr;
    }
    if (first.kind == xcritere && second.kind == plusrien) {
        int16_t field = 0, table = 0, pathCount = 0, path = 0;
        std::memcpy(&field, first.payload, 2);
        std::memcpy(&table, first.payload + 2, 2);
        std::memcpy(&pathCount, first.payload + 4, 2);
        std::memcpy(&path, first.payload + 6, 2);
        if (table == 0)
            table = fTable;
        // With one path step the path is the field and the token's field is the subfield: field 2
        // reached through path 5 becomes field 5, subfield 2. Longer paths stay formulas.
        if (pathCount == 0 || pathCount == 1) {
            // A field reference keeps only numbers, so the tokens are freed here; a formula takes
            // them over below.
            DisposeFormula(tokens);
            return pathCount == 0 ? new VQRDocument_FieldRef(table, field, 0)
                                  : new VQRDocument_FieldRef(table, path, field);
        }
    }
    int16_t id = inID;
    if (id <= 0)
        id = ++fLastFormulaID;
    return new VQRDocument_Formula(tokens, id, this);
}

// Gives formulas numbered -1 the next number, and raises fLastFormulaID when it meets a higher
// one, so that BuildDataRef goes on counting above it. Field references are skipped.
void VQRDocument::RenumberFormulas()
{
    for (size_t c = fColumns.size(); c-- > 0;) {
        VQRDocument_DataRef* ref = fColumns[c]->dataRef.get();
        if (dynamic_cast<VQRDocument_Formula*>(ref) == nullptr)
            continue;
        if (ref->GetFormulaID() == -1)
            ref->SetFormulaID(++fLastFormulaID);
        else if (ref->GetFormulaID() > fLastFormulaID)
            fLastFormulaID = ref->GetFormulaID();
    }
}

// Adds the breaks that columns lack to match the sorts. In a list report they go in at the front,
// so that the last break stays the grand total: with 2 sorts a column holding one break gets two
// more, and its own ends up at index 2. Surplus breaks are not removed.
void VQRDocument::CompleteBreaks()
{
    if (fKind != kQRListReport) {
        fBreakCount = 3;
        _CreateCrossColumns();
        return;
    }
    const int32_t wanted = int32_t(fSorts.size()) + 1;
    for (auto& column : fColumns)
        while (column->CountBreaks() < wanted)
            column->InsertBreak(0);
    fBreakCount = int16_t(wanted);
}

// Marks the columns whose value differs from the previous record; value and previousValue must be
// in place before the call.
void VQRDocument::LoadRecordData(bool inFirst)
{
    // The values come from the references during a run; the model keeps the
    // comparison with the previous record.
    for (auto& column : fColumns) {
        // Two missing values count as equal, a single missing one as a change.
        if (column->previousValue == nullptr && column->value == nullptr)
            column->changed = false;
        else if (column->previousValue == nullptr || column->value == nullptr)
            column->changed = true;
        else
            column->changed = !column->value->EqualToSameKind(*column->previousValue);
    }
    // Sorts run from outermost to innermost, and a change in one forces a change in those after
    // it: with sorts 1, 2 a new value in column 1 ends the group of column 2 even if its own value
    // repeats. On the first record no group has ended, so the flags of sorted columns are cleared.
    bool outerChanged = false;
    for (int16_t entry : fSorts) {
        VQRDocument_Column* column = GetColumn(QRDoc_Abs(entry) - 1);
        if (column == nullptr)
            continue;
        if (inFirst) {
            column->changed = false;
            continue;
        }
        if (outerChanged)
            column->changed = true;
        else if (column->changed)
            outerChanged = true;
    }
}

// The column with the highest count decides, and the count starts at 1, so a record without
// subrecords still gets one pass.
int32_t VQRDocument::CountSubRecords() const
{
    int32_t count = 1;
    for (const auto& column : fColumns)
        if (column->dataRef != nullptr)
            count = std::max(count, column->dataRef->CountSubRecords());
    return count;
}

// Plain columns keep their value. A subfield column with fewer subrecords than inSubRecord gets
// null, which AddBreakValue then leaves out of the totals.
void VQRDocument::GotoSubRecord(int32_t inSubRecord)
{
    for (auto& column : fColumns) {
        if (!column->IsSubfield())
            continue;
        const bool there = column->dataRef->GotoSubRecord(inSubRecord);
        column->value.reset(there ? column->dataRef->NewValue() : nullptr);
    }
}

// Adds the current subrecord's values to all break levels, to be called after GotoSubRecord has
// loaded them. Plain columns add nothing here; with inFirst they only lose their changed flag.
void VQRDocument::AddSubFieldBreak(bool inFirst)
{
    for (int32_t b = 0; b < fBreakCount; ++b) {
        for (auto& column : fColumns) {
            if (column->IsSubfield())
                column->AddBreakValue(b, true);
            else if (inFirst)
                column->changed = false;
        }
    }
}

const VValueSingle* VQRDocument::GetPreviousValue(int32_t inColumn) const
{
    const VQRDocument_Column* column = GetColumn(inColumn);
    return column != nullptr ? column->previousValue.get() : nullptr;
}

// Takes over inColumn and leaves stamps, breaks and sorts alone; CompleteBreaks brings the breaks
// up to the number needed.
void VQRDocument::AppendColumn(VQRDocument_Column* inColumn) { fColumns.emplace_back(inColumn); }
