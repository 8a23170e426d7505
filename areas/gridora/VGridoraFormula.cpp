// Stored formula token blocks: the legacy formula text and the byte swap of
// blocks written in the other order. Every read is bounded by the block.

#include <cstdio>

#include "areas/gridora/detail/VGridoraConverter.h"
#include "areas/gridora/detail/GridoraTokens.h"
#include "platform/core/VValues.h"
#include "platform/gui/VCellView.h"

namespace ovak {

namespace gridora_detail {

namespace {

// The operand is a count word, that many 16-bit units and a closing word that is skipped without
// being looked at. The count thus costs 2 bytes, the closing word 2 and the units 2 each: a count
// of 3 takes 10 bytes. ioPos moves only on success.
bool ReadTextOperand(const std::vector<uint8_t>& inBlock, size_t& ioPos, VString& outText)
{
    uint16_t count = 0;
    if (!ReadWordAt(inBlock, ioPos, count))
        return false;
    const size_t bytes = size_t(count) * 2 + 4;
    // ReadWordAt has just shown that ioPos lies inside the block, so this subtraction cannot wrap.
    // The test also comes before the write buffer is asked for, which keeps a damaged count from
    // causing an allocation larger than the block justifies.
    if (inBlock.size() - ioPos < bytes)
        return false;
    UniChar* target = outText.GetCPointerForWrite(count);
    if (target == nullptr && count > 0)
        return false;
    std::memcpy(target, inBlock.data() + ioPos + 2, size_t(count) * 2);
    (void)outText.Validate(count);
    ioPos += bytes;
    return true;
}

// Ten bytes: column, row, then one signed byte for each mode. The sign matters, because
// DecodeCellRef takes a negative mode as a reference that is no longer valid.
bool ReadCellRefOperand(const std::vector<uint8_t>& inBlock, size_t& ioPos, VGridoraConverter::CellRef& outRef)
{
    if (ioPos > inBlock.size() || inBlock.size() - ioPos < 10)
        return false;
    const uint8_t* p = inBlock.data() + ioPos;
    std::memcpy(&outRef.fColumn, p, 4);
    std::memcpy(&outRef.fRow, p + 4, 4);
    outRef.fColumnMode = int8_t(p[8]);
    outRef.fRowMode = int8_t(p[9]);
    ioPos += 10;
    return true;
}

// Copies with memcpy because tokens are only word-aligned in the block, so an 8-byte value may
// start at an offset a direct load could not use. T must be trivially copyable.
template <class T>
bool ReadFixed(const std::vector<uint8_t>& inBlock, size_t& ioPos, T& outValue)
{
    if (ioPos > inBlock.size() || inBlock.size() - ioPos < sizeof(T))
        return false;
    std::memcpy(&outValue, inBlock.data() + ioPos, sizeof(T));
    ioPos += sizeof(T);
    return true;
}

// Codes whose whole operand is one text. ReadToken and SwapTokens both branch on this test, so a
// code added here changes reading and swapping together. Codes 1033 to 1035 also start with a text
// but carry more behind it, and are handled apart.
bool IsTextToken(int inCode)
{
    return inCode == 771 || (inCode >= 1024 && inCode <= 1027) || inCode == 1029 || inCode == 1030 || inCode == 1036;
}

// Counts days from 1 March of year 0, with the year starting in March so that the leap day comes
// last. 1 January of year 0 becomes year -1, era -1, yoe 399, doy 306 and doe 146037, which gives
// -146097 + 146037 = -60.
int64_t DaysFromCivil(int64_t inYear, unsigned inMonth, unsigned inDay)
{
    inYear -= inMonth <= 2;
    const int64_t era = (inYear >= 0 ? inYear : inYear - 399) / 400;
    const unsigned yoe = unsigned(inYear - era * 400);
    const unsigned doy = (153 * (inMonth > 2 ? inMonth - 3 : inMonth + 9) + 2) / 5 + inDay - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe);
}

}   // namespace

// Only the fields that belong to the code are written; the others keep what the caller left there,
// so pass a fresh Token for each call. The operand widths here must match those in SwapTokens, or
// a swapped block would be read out of step.
size_t ReadToken(const std::vector<uint8_t>& inBlock, size_t inPos, Token& outToken)
{
    uint16_t code = 0;
    if (!ReadWordAt(inBlock, inPos, code))
        return 0;
    outToken.fCode = code;
    size_t pos = inPos + 2;
    bool ok = true;
    if (IsTextToken(code)) {
        ok = ReadTextOperand(inBlock, pos, outToken.fText);
    } else {
        switch (code) {
            case 772:
                ok = ReadFixed(inBlock, pos, outToken.fReal);
                break;
            case 773:
                ok = ReadFixed(inBlock, pos, outToken.fSeconds8);
                break;
            case 774:
                ok = ReadFixed(inBlock, pos, outToken.fSeconds4);
                break;
            case 1028:
                ok = ReadFixed(inBlock, pos, outToken.fTable) && ReadFixed(inBlock, pos, outToken.fField);
                break;
            case 1031:
                ok = ReadCellRefOperand(inBlock, pos, outToken.fRef1);
                break;
            case 1032:
                ok = ReadCellRefOperand(inBlock, pos, outToken.fRef1) &&
                     ReadCellRefOperand(inBlock, pos, outToken.fRef2);
                break;
            case 1033:
                ok = ReadTextOperand(inBlock, pos, outToken.fText) && ReadTextOperand(inBlock, pos, outToken.fText2);
                break;
            case 1034:
                ok = ReadTextOperand(inBlock, pos, outToken.fText) && ReadCellRefOperand(inBlock, pos, outToken.fRef1);
                break;
            case 1035:
                ok = ReadTextOperand(inBlock, pos, outToken.fText) &&
                     ReadCellRefOperand(inBlock, pos, outToken.fRef1) &&
                     ReadCellRefOperand(inBlock, pos, outToken.fRef2);
                break;
            // A code without an operand, known or not, takes just its own word, so reading goes on
            // at the next word.
            default:
                break;
        }
    }
    // A success is at least inPos + 2, so 0 can never be mistaken for a position.
    return ok ? pos : 0;
}

void AppendQuoted(VString& ioText, const VString& inValue)
{
    bool hasDouble = false;
    for (VIndex i = 0; i < inValue.GetLength() && !hasDouble; ++i)
        hasDouble = inValue[i] == '"';
    const UniChar quote = hasDouble ? UniChar('\'') : UniChar('"');
    ioText.AppendUniChar(quote);
    ioText += inValue;
    ioText.AppendUniChar(quote);
}

// The inverse of DaysFromCivil. With 5184000 seconds, 60 days are added to -60, so z is 0 and the
// result is 1 March of year 0.
void DateOfSeconds(int64_t inSeconds, int32_t& outYear, int32_t& outMonth, int32_t& outDay)
{
    // Days counted from 1 March of year 0, the start of the computation's eras.
    const int64_t z = DaysFromCivil(0, 1, 1) + inSeconds / 86400;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and each run of five months from March has 153 days. January
    // and February come out as 10 and 11, and belong to the next calendar year, hence the 1 added
    // to outYear below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    outYear = int32_t(int64_t(yoe) + era * 400 + (m <= 2));
    outMonth = int32_t(m);
    outDay = int32_t(d);
}

}   // namespace gridora_detail

using gridora_detail::Token;

namespace {

// Indexed by code - 1280, so the order is part of the stored format: 1280 is "If" and 1330 is
// "MonthlyValue". Inserting or moving a name would change the text of existing formulas.
const char* const kLegacyFunctionNames[] = {
    "If",          "And",          "Or",           "True",       "False",         "Not",
    "Empty",       "String",       "SubString",    "Length",     "CurrentDate",   "AddToDate",
    "CurrentTime", "Min",          "Max",          "Average",    "Sum",           "Count",
    "Variance",    "StdDeviation", "Random",       "Abs",        "Rounding",      "SquareRoot",
    "Log",         "Exp",          "Pi",           "Sin",        "Cos",           "Tan",
    "ArcSin",      "ArcCos",       "ArcTan",       "Area",       "Type",          "Find",
    "FindCell",    "Column",       "Row",          "Cell",       "Range",         "Eval8Z",
    "CVSimple",    "CVCompound",   "FVSimple",     "FVCompound", "PeriodNumber1", "PeriodNumber2",
    "Rate1",       "Rate2",        "MonthlyValue",
};
static_assert(sizeof(kLegacyFunctionNames) / sizeof(kLegacyFunctionNames[0]) == 51);

// Null tells DecodeFormula that the code is not a fixed text and has to be handled as an operand,
// function or command. Several codes share a text, such as 525 and 526, so the code cannot be
// recovered from the text.
const char* OperatorText(int inCode)
{
    switch (inCode) {
        case 1:
            return "=";
        case 2:
            return ":=";
        case 256:
            return ";";
        case 257:
            return "(";
        case 258:
            return ")";
        case 514:
            return "=";
        case 515:
            return "#";
        case 516:
            return ">";
        case 517:
            return "<";
        case 518:
            return ">=";
        case 519:
            return "<=";
        case 520:
            return "+";
        case 521:
            return "-";
        case 522:
            return "|";
        case 523:
            return "^";
        case 524:
            return "*";
        case 525:
            return "/";
        case 526:
            return "/";
        case 527:
            return "\\";
        case 528:
            return "&";
        case 529:
            return "%";
        case 530:
            return "~";
        case 531:
            return "+";
        case 532:
            return "-";
        case 768:
            return "True";
        case 769:
            return "False";
        case 770:
            return "Pi";
        default:
            return nullptr;
    }
}

// Does no bounds check; callers test the size or call Fits first.
void SwapWordAt(std::vector<uint8_t>& ioBlock, size_t inPos) { std::swap(ioBlock[inPos], ioBlock[inPos + 1]); }

// inWidth must be at least 1, since inWidth - 1 is unsigned and would wrap at 0.
void SwapBytesAt(std::vector<uint8_t>& ioBlock, size_t inPos, size_t inWidth)
{
    for (size_t i = 0, j = inWidth - 1; i < j; ++i, --j)
        std::swap(ioBlock[inPos + i], ioBlock[inPos + j]);
}

// Compares the room left instead of adding inPos and inWidth, as an unsigned sum could wrap and
// let a far position pass.
bool Fits(const std::vector<uint8_t>& inBlock, size_t inPos, size_t inWidth)
{
    return inPos <= inBlock.size() && inBlock.size() - inPos >= inWidth;
}

// Swaps a text operand (count, units, terminator); false when it runs past the block.
bool SwapTextOperand(std::vector<uint8_t>& ioBlock, size_t& ioPos)
{
    if (!Fits(ioBlock, ioPos, 2))
        return false;
    // The count has to be swapped before it is used as a length. On a little-endian machine the
    // bytes 00 03 become 03 00 and read as 3, so 8 more bytes are swapped. When those do not fit,
    // the count stays swapped and ioPos stays put.
    SwapWordAt(ioBlock, ioPos);
    uint16_t count;
    std::memcpy(&count, ioBlock.data() + ioPos, 2);
    const size_t bytes = size_t(count) * 2 + 2;
    if (!Fits(ioBlock, ioPos + 2, bytes))
        return false;
    for (size_t p = ioPos + 2; p < ioPos + 2 + bytes; p += 2)
        SwapWordAt(ioBlock, p);
    ioPos += 2 + bytes;
    return true;
}

// Only column and row are swapped; the two mode bytes are single bytes with no order, but still
// count in the 10 bytes passed over.
bool SwapCellRefOperand(std::vector<uint8_t>& ioBlock, size_t& ioPos)
{
    if (!Fits(ioBlock, ioPos, 10))
        return false;
    SwapBytesAt(ioBlock, ioPos, 4);
    SwapBytesAt(ioBlock, ioPos + 4, 4);
    ioPos += 10;
    return true;
}

bool SwapFixed(std::vector<uint8_t>& ioBlock, size_t& ioPos, size_t inWidth)
{
    if (!Fits(ioBlock, ioPos, inWidth))
        return false;
    SwapBytesAt(ioBlock, ioPos, inWidth);
    ioPos += inWidth;
    return true;
}

}   // namespace

// Appends nothing for a code outside the table.
void VGridoraConverter::DecodeCommand(int inCode, VString& ioText)
{
    if (inCode >= 1280 && inCode <= 1330)
        ioText += kLegacyFunctionNames[inCode - 1280];
}

void VGridoraConverter::DecodeColRef(VString& ioText, const CellRef& inRef, int32_t inBase)
{
    if (inRef.fColumnMode == 3) {
        ioText += "C[";
        ioText.AppendLong(inRef.fColumn);
        ioText += "]";
    } else if (inRef.fColumnMode == 1) {
        ioText += "$";
        ioText += VCellView::ColumnNumberToString(inRef.fColumn);
    } else {
        // A relative column is an offset from the base: base 5 and offset -2 name column 3. The
        // sum is made in 64 bits so that a damaged offset cannot overflow a signed int.
        ioText += VCellView::ColumnNumberToString(int32_t(int64_t(inBase) + inRef.fColumn));
    }
}

void VGridoraConverter::DecodeRowRef(VString& ioText, const CellRef& inRef, int32_t inBase)
{
    switch (inRef.fRowMode) {
        case 1:
            ioText += "$";
            ioText.AppendLong(inRef.fRow);
            break;
        case 3:
            ioText += "R[";
            ioText.AppendLong(inRef.fRow);
            ioText += "]";
            break;
        case 4:
            ioText += "{";
            ioText += inRef.fRow == 78 ? "N" : (inRef.fRow == 1 ? "1" : "?");
            ioText += "}";
            break;
        default:
            ioText.AppendLong8(int64_t(inBase) + inRef.fRow);
            break;
    }
}

void VGridoraConverter::DecodeCellRef(VString& ioText, const CellRef& inRef, int32_t inColumn, int32_t inRow)
{
    if (inRef.fColumnMode < 0 || inRef.fRowMode < 0) {
        ioText += "#REF!";
        return;
    }
    // With row mode 3 the two bases change places. DecodeRowRef writes a bracketed offset without
    // its base, so the exchange shows only in a relative column, which then counts from inRow.
    const bool crossed = inRef.fRowMode == 3;
    DecodeColRef(ioText, inRef, crossed ? inRow : inColumn);
    DecodeRowRef(ioText, inRef, crossed ? inColumn : inRow);
}

void VGridoraConverter::DecodeFormula(const std::vector<uint8_t>& inTokens, VString& ioText, int32_t inColumn,
                                      int32_t inRow) const
{
    // The smallest useful block is the 4-byte header and one code word. The text is cleared only
    // after this test, so a refused block leaves the caller's text alone.
    if (inTokens.size() < 6 || (inTokens.size() & 1) != 0)
        return;
    ioText.Clear();
    size_t pos = 4;
    for (;;) {
        // Made anew each turn so that no operand of an earlier token is left in it. ReadToken
        // moves on by at least 2 bytes, so the loop ends at the latest with the block; text
        // decoded before a damaged token is kept.
        Token token;
        const size_t next = gridora_detail::ReadToken(inTokens, pos, token);
        if (next == 0 || token.fCode == 0)
            return;   // the end, or a token that runs past the block
        pos = next;
        const int code = token.fCode;
        if (const char* op = OperatorText(code)) {
            ioText += op;
            continue;
        }
        switch (code) {
            case 771:
                gridora_detail::AppendQuoted(ioText, token.fText);
                break;
            case 772: {
                VString real;
                VReal::RealToXMLString(token.fReal, real);
                ioText += real;
                break;
            }
            case 773: {
                char buf[64];
                if (token.fSeconds8 == 0) {
                    std::snprintf(buf, sizeof buf, "!00/00/00!");
                } else {
                    int32_t y, m, d;
                    gridora_detail::DateOfSeconds(token.fSeconds8, y, m, d);
                    // Month comes first: 5184000 seconds give !03/01/0000!. Zero is kept apart
                    // above as the empty date, which would otherwise print as 1 January of year 0.
                    std::snprintf(buf, sizeof buf, "!%02d/%02d/%04d!", m, d, y);
                }
                ioText += buf;
                break;
            }
            case 774: {
                const int32_t s = token.fSeconds4;
                char buf[64];
                // Hours wrap at a day: 3661 seconds give ?01:01:01?, and 90000 seconds give
                // ?01:00:00?.
                std::snprintf(buf, sizeof buf, "?%02d:%02d:%02d?", (s / 3600) % 24, (s / 60) % 60, s % 60);
                ioText += buf;
                break;
            }
            case 1024:
            case 1025:
            case 1027:
            case 1029:
            case 1030:
            case 1036:
                ioText += token.fText;
                break;
            case 1026:
                ioText += "<>";
                ioText += token.fText;
                break;
            case 1028: {
                VString table, field;
                fStructure->GetTableName(token.fTable, false, table);
                fStructure->GetFieldName(token.fTable, token.fField, false, field);
                ioText += "[";
                if (table.IsEmpty()) {
                    ioText += "??:";
                    ioText.AppendLong(token.fTable);
                } else {
                    ioText += table;
                }
                ioText += "]";
                if (field.IsEmpty()) {
                    ioText += "??:";
                    ioText.AppendLong(token.fField);
                } else {
                    ioText += field;
                }
                break;
            }
            case 1031:
                DecodeCellRef(ioText, token.fRef1, inColumn, inRow);
                break;
            case 1032:
                DecodeCellRef(ioText, token.fRef1, inColumn, inRow);
                ioText += ":";
                DecodeCellRef(ioText, token.fRef2, inColumn, inRow);
                break;
            case 1033:
                ioText += token.fText;
                ioText += ".";
                ioText += token.fText2;
                break;
            case 1034:
                ioText += token.fText;
                ioText += ".";
                DecodeCellRef(ioText, token.fRef1, inColumn, inRow);
                break;
            case 1035:
                ioText += token.fText;
                ioText += ".";
                DecodeCellRef(ioText, token.fRef1, inColumn, inRow);
                ioText += ":";
                DecodeCellRef(ioText, token.fRef2, inColumn, inRow);
                break;
            default:
                if (code >= 1280 && code <= 1330) {
                    DecodeCommand(code, ioText);
                } else if (code >= 1536 && code <= 8191) {
                    VString name;
                    // Command numbers start at 1, so code 1536 asks for command 1. Codes in none
                    // of these ranges add no text and decoding goes on.
                    fStructure->GetCommandName(code - 1535, name);
                    ioText += name;
                }
                break;
        }
    }
}

void VGridoraConverter::SwapTokens(std::vector<uint8_t>& ioTokens)
{
    if (ioTokens.size() < 4)
        return;
    // Both header words must be in native order before n and m are read, as they bound all the
    // swapping below.
    SwapWordAt(ioTokens, 0);
    SwapWordAt(ioTokens, 2);
    uint16_t n, m;
    std::memcpy(&n, ioTokens.data(), 2);
    std::memcpy(&m, ioTokens.data() + 2, 2);
    // Limits the token loop to the block when the header claims more words than there are. With n
    // = 10 the area ends at byte 24.
    const size_t areaEnd = std::min(ioTokens.size(), 4 + size_t(n) * 2);
    size_t pos = 4;
    bool ok = true;
    while (ok && pos + 2 <= areaEnd) {
        // The code is swapped before it is tested, since its native value selects the operand's
        // layout. A code of 0 does not end this loop as it does in DecodeFormula; the area's size
        // does.
        SwapWordAt(ioTokens, pos);
        uint16_t code;
        std::memcpy(&code, ioTokens.data() + pos, 2);
        pos += 2;
        if (gridora_detail::IsTextToken(code))
            ok = SwapTextOperand(ioTokens, pos);
        else if (code == 772 || code == 773)
            ok = SwapFixed(ioTokens, pos, 8);
        else if (code == 774)
            ok = SwapFixed(ioTokens, pos, 4);
        else if (code == 1028)
            ok = SwapFixed(ioTokens, pos, 2) && SwapFixed(ioTokens, pos, 2);
        else if (code == 1031)
            ok = SwapCellRefOperand(ioTokens, pos);
        else if (code == 1032)
            ok = SwapCellRefOperand(ioTokens, pos) && SwapCellRefOperand(ioTokens, pos);
        else if (code == 1033)
            ok = SwapTextOperand(ioTokens, pos) && SwapTextOperand(ioTokens, pos);
        else if (code == 1034)
            ok = SwapTextOperand(ioTokens, pos) && SwapCellRefOperand(ioTokens, pos);
        else if (code == 1035)
            ok = SwapTextOperand(ioTokens, pos) && SwapCellRefOperand(ioTokens, pos) &&
                 SwapCellRefOperand(ioTokens, pos);
    }
    // The postfix table follows the token area as the header gives it.
    const size_t tableStart = 4 + size_t(n) * 2;
    // Runs even when a token stopped the loop above, because its start depends on the header
    // alone. It ends at the first entry outside the block, so a large m costs no more than the
    // block holds.
    for (size_t i = 0; i < m; ++i) {
        const size_t p = tableStart + 2 * i;
        if (!Fits(ioTokens, p, 2))
            break;
        SwapWordAt(ioTokens, p);
    }
}

}   // namespace ovak
