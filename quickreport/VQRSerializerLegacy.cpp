// The legacy quick report records, read only: a big-endian header record,
// then per column a column record, its break lines and, for a formula
// column, a formula record. Every field is taken from its offset one by one,
// so nothing depends on this machine's byte order.
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "quickreport/detail/VQRDataRef.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQRSerializer.h"
#include "language/tokens/TokenSwap.h"
#include "values/tokens/TokenFormat.h"

using ovak::VString;

namespace {

// Sizes and offsets of the legacy records.
constexpr size_t kQRLegacyHeaderSize = 834;
constexpr size_t kQRLegacyColumnSize = 194;
constexpr size_t kQRLegacyColumnSizeV0 = 174;
constexpr size_t kQRLegacyBreakSize = 112;
constexpr int kQRLegacyMaxSorts = 20;

struct QRLegacyColumnOffsets {
    size_t table, field, subfield, fontSize, justification, style, width, repeat, hidden, formulaNameSize;
};
constexpr QRLegacyColumnOffsets kQRLegacyNew{152, 154, 156, 160, 162, 166, 172, 190, 191, 32};
constexpr QRLegacyColumnOffsets kQRLegacyOld{132, 134, 136, 140, 142, 146, 152, 170, 171, 12};

int16_t QRLeg_Word(const uint8_t* inBytes, size_t inOffset)
{
    return int16_t(uint16_t(inBytes[inOffset] << 8 | inBytes[inOffset + 1]));
}

int32_t QRLeg_Long(const uint8_t* inBytes, size_t inOffset)
{
    return int32_t(uint32_t(inBytes[inOffset]) << 24 | uint32_t(inBytes[inOffset + 1]) << 16 |
                   uint32_t(inBytes[inOffset + 2]) << 8 | uint32_t(inBytes[inOffset + 3]));
}

// A Pascal string of a record field of inFieldSize bytes (its length byte
// included), in the legacy Mac character set; a length past the field is cut.
VString QRLeg_PString(const uint8_t* inBytes, size_t inOffset, size_t inFieldSize)
{
    size_t length = inBytes[inOffset];
    if (length > inFieldSize - 1)
        length = inFieldSize - 1;
    VString text;
    if (!MacStringToVString(inBytes + inOffset + 1, int(length), text))
        text.Clear();
    return text;
}

bool QRLeg_Read(ovak::VStream* ioStream, std::vector<uint8_t>& outBytes, size_t inCount)
{
    outBytes.assign(inCount, 0);
    ovak::VSize count = 0;
    return ioStream->GetData(outBytes.data(), ovak::VSize(inCount), &count) == ovak::VE_OK && count == inCount;
}

VQRFontInfo QRLeg_Font(int16_t inSize, int16_t inJustification, uint8_t inStyle)
{
    VQRFontInfo font;
    font.size = inSize;
    font.justification = inJustification;
    font.style = inStyle;
    font.textColor = 0;
    return font;
}

// The formula record of a formula column: a big-endian byte count, then a
// 16-byte header and the tokens, big-endian too. Null tokens for a formula
// that does not convert (an empty formula); false for a stream failure.
bool QRLeg_ReadFormula(ovak::VStream* ioStream, int16_t inVersion, calcrec*** outTokens)
{
    *outTokens = nullptr;
    std::vector<uint8_t> countBytes;
    if (!QRLeg_Read(ioStream, countBytes, 2))
        return false;
    const int16_t count = QRLeg_Word(countBytes.data(), 0);
    if (count < 0 || int64_t(count) > ioStream->GetRemaining())
        return false;
    std::vector<uint8_t> bytes;
    if (!QRLeg_Read(ioStream, bytes, size_t(count)))
        return false;
    if (count < kCalcHeaderSize)
        return true;
    const int16_t length = QRLeg_Word(bytes.data(), 2);
    if (length < 0 || length > count - kCalcHeaderSize)
        return true;
    char** handle = nouvhandle(count);
    if (handle == nullptr)
        return true;
    std::memcpy(*handle, bytes.data(), size_t(count));
    uint8_t* raw = reinterpret_cast<uint8_t*>(*handle);
    calcrec** tokens = reinterpret_cast<calcrec**>(handle);
    bool ok = true;
    if (std::endian::native == std::endian::little) {
        tok_detail::SwapCalcHeader(raw);
        // The older token form of version 0 has no conversion of its own
        // byte order: only its header is converted before it is brought to
        // the current form.
        if (inVersion != 0)
            ok = SwapLine(true, length, raw + kCalcHeaderSize) == 0;
    }
    if (ok && inVersion != 0) {
        *outTokens = tokens;
        return true;
    }
    if (ok)
        *outTokens = ConvertFormulaFrom55(tokens);
    effhandle(handle);
    return true;
}

}   // namespace

bool VQRSerializer_Legacy::LoadFromStream(ovak::VStream* ioStream, VQRDocument* ioDocument, int16_t inVersion)
{
    ioDocument->SetKindForLoad(kQRListReport);
    std::vector<uint8_t> header;
    if (!QRLeg_Read(ioStream, header, kQRLegacyHeaderSize))
        return false;
    const uint8_t* h = header.data();
    ioDocument->SetHeaderHeight(true, QRLeg_Word(h, 0));
    ioDocument->SetHeaderHeight(false, QRLeg_Word(h, 2));
    const int16_t margins[4] = {QRLeg_Word(h, 4), 0, QRLeg_Word(h, 6), 0};
    ioDocument->SetMargins(margins);
    ioDocument->SetFooterHeaderFont(true, QRLeg_Font(QRLeg_Word(h, 12), 0, h[18]));
    ioDocument->SetFooterHeaderFont(false, QRLeg_Font(QRLeg_Word(h, 16), 0, h[19]));
    const bool flagsValid = QRLeg_Word(h, 22) < 0;
    const int16_t columnCount = QRLeg_Word(h, 28);
    for (int i = 0; i < 3; ++i) {
        ioDocument->SetFooterHeaderString(true, i, QRLeg_PString(h, 114 + size_t(i) * 82, 82));
        ioDocument->SetFooterHeaderString(false, i, QRLeg_PString(h, 360 + size_t(i) * 82, 82));
    }
    const int32_t sortCount = QRLeg_Long(h, 650);
    const uint32_t hiddenRows = uint32_t(QRLeg_Long(h, 698));
    const int16_t breakCount = QRLeg_Word(h, 704);
    const int16_t table = QRLeg_Word(h, 706);
    if (sortCount < 0 || sortCount > kQRLegacyMaxSorts || breakCount < 1 || columnCount < 0)
        return false;
    for (int32_t i = 0; i < sortCount; ++i)
        ioDocument->AppendSortForLoad(QRLeg_Word(h, 610 + size_t(i) * 2));
    ioDocument->SetBreakCountForLoad(breakCount);

    const size_t columnSize = inVersion != 0 ? kQRLegacyColumnSize : kQRLegacyColumnSizeV0;
    const QRLegacyColumnOffsets& at = inVersion != 0 ? kQRLegacyNew : kQRLegacyOld;
    // Counts are checked against what the stream holds before anything is
    // allocated for them.
    const int64_t perColumn = int64_t(columnSize) + int64_t(breakCount) * int64_t(kQRLegacyBreakSize);
    if (int64_t(columnCount) * perColumn > ioStream->GetRemaining())
        return false;
    for (int16_t c = 0; c < columnCount; ++c) {
        std::vector<uint8_t> record, lines;
        if (!QRLeg_Read(ioStream, record, columnSize) ||
            !QRLeg_Read(ioStream, lines, size_t(breakCount) * kQRLegacyBreakSize))
            return false;
        const uint8_t* r = record.data();
        const bool isField = r[114] != 0;
        calcrec** tokens = nullptr;
        if (!isField && !QRLeg_ReadFormula(ioStream, inVersion, &tokens))
            return false;
        // The column from its record.
        auto column = std::make_unique<VQRDocument_Column>(ioDocument);
        column->title = QRLeg_PString(r, 0, 62);
        column->format = QRLeg_PString(r, 62, 52);
        column->titleFont = QRLeg_Font(QRLeg_Word(r, at.fontSize), QRLeg_Word(r, at.justification), r[at.style]);
        column->detailFont = column->titleFont;
        column->autoWidth = r[115] != 0;
        column->width = QRLeg_Word(r, at.width);
        column->workWidth = -1;
        column->repeatValues = flagsValid ? r[at.repeat] != 0 : false;
        column->hidden = flagsValid ? r[at.hidden] != 0 : false;
        column->reserved = 0;
        if (isField) {
            const int16_t fieldTable = QRLeg_Word(r, at.table);
            column->SetDataRef(new VQRDocument_FieldRef(fieldTable != 0 ? fieldTable : table, QRLeg_Word(r, at.field),
                                                        QRLeg_Word(r, at.subfield)));
        } else {
            VString name = QRLeg_PString(r, 120, at.formulaNameSize);
            VString digits = name.GetLength() > 1 ? VString(name.GetCPointer() + 1, name.GetLength() - 1) : VString();
            column->SetDataRef(new VQRDocument_Formula(tokens, int16_t(digits.GetLong()), ioDocument));
        }
        for (int16_t b = 0; b < breakCount; ++b) {
            const uint8_t* line = lines.data() + size_t(b) * kQRLegacyBreakSize;
            auto* item = new VQRDocument_Break();
            item->title = QRLeg_PString(line, 0, 54);
            item->font = QRLeg_Font(QRLeg_Word(line, 54), QRLeg_Word(line, 56), line[58]);
            item->computations = uint8_t(line[59] & 0x1F);
            column->InsertBreak(b, item);
        }
        // Bit 0 the titles, bit 1 the detail, bit r + 1 break row r.
        for (int32_t bit = 0; bit < 32 && bit <= breakCount + 1; ++bit) {
            if ((hiddenRows & (1u << bit)) == 0)
                continue;
            column->HideRow(bit == 0 ? -1 : bit == 1 ? -2 : bit - 1, true);
        }
        ioDocument->AppendColumn(column.release());
    }
    return true;
}
