// Quick reports turned into SYLK text for the spreadsheet plug-in.
#include "platform/gui/MacLegacyTypes.h"
#include "quickreport/detail/CQR_ComputationField.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputSettings.h"
#include "quickreport/detail/VQRSylk.h"

using ovak::VString;

namespace {

// Font and format keys of column n (1-based): its detail format n, its
// title font -n, its detail font 100 x n; its break fonts below every other
// key, apart from the title and detail keys.
int32_t QRGrid_TitleFontKey(int32_t inColumn) { return -inColumn; }
int32_t QRGrid_DetailFontKey(int32_t inColumn) { return 100 * inColumn; }
int32_t QRGrid_BreakFontKey(int32_t inColumn, int32_t inLevel) { return -1000000 - inColumn * 1000 - inLevel; }

char QRGrid_Alignment(int16_t inJustification)
{
    switch (VQRFontInfo::MapJustif(inJustification)) {
        case 2:
            return 'R';
        case 1:
            return 'C';
        default:
            return 'L';
    }
}

void QRGrid_Declare(SylkReport& ioWriter, int32_t inKey, const VQRFontInfo& inFont)
{
    ioWriter.DeclareFont(inKey, inFont.fontName, inFont.size, StyleToFontFace(inFont.style));
}

}   // namespace

VQROutput* VQROutput_Gridora::Settings::RetainNewOutputObject(VQRDocument* inDocument)
{
    return new VQROutput_Gridora(inDocument, this);
}

VQROutput_Gridora::VQROutput_Gridora(VQRDocument* inDocument, const Settings* inSettings)
    : fDocument(inDocument), fTarget(inSettings != nullptr ? inSettings->target : nullptr)
{}

VQROutput_Gridora::~VQROutput_Gridora() = default;

int32_t VQROutput_Gridora::_ColumnNumber(const VQRDocument_Column* inColumn) const
{
    if (fDocument == nullptr)
        return 0;
    if (inColumn == nullptr)
        return fDocument->CountColumns() > 0 ? 1 : 0;
    for (int32_t c = fDocument->CountColumns(); c-- > 0;)
        if (fDocument->GetColumn(c) == inColumn)
            return c + 1;
    return 0;
}

bool VQROutput_Gridora::StartDocument()
{
    const int32_t breaks = fDocument != nullptr ? fDocument->GetBreakCount() : 0;
    fWriter = std::make_unique<SylkReport>(breaks);
    fWriter->AppendHeader();
    if (fDocument == nullptr)
        return true;
    const int32_t count = fDocument->CountColumns();
    for (int32_t c = 0; c < count; ++c) {
        const VQRDocument_Column* column = fDocument->GetColumn(c);
        if (column->hidden)
            continue;
        VString format;
        column->GetFormat(format);
        fWriter->DeclareFormat(c + 1, format);
    }
    for (int32_t c = 0; c < count; ++c) {
        const VQRDocument_Column* column = fDocument->GetColumn(c);
        if (column->hidden)
            continue;
        QRGrid_Declare(*fWriter, QRGrid_TitleFontKey(c + 1), column->titleFont);
        QRGrid_Declare(*fWriter, QRGrid_DetailFontKey(c + 1), column->detailFont);
        for (int32_t level = 0; level < breaks; ++level) {
            VQRFontInfo font;
            column->GetBreakFont(level, font);
            QRGrid_Declare(*fWriter, QRGrid_BreakFontKey(c + 1, level), font);
        }
    }
    return true;
}

void VQROutput_Gridora::StartHeader()
{
    fLine = fWriter != nullptr ? fWriter->GetLastRow() + 1 : 1;
    fCellCount = 0;
}

void VQROutput_Gridora::AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t /*inRow*/,
                                     uint8_t /*inFirst*/, uint8_t /*inLast*/)
{
    if (fWriter == nullptr)
        return;
    ++fCellCount;
    VString text;
    if (inValue != nullptr)
        inValue->GetString(text);
    const VQRDocument_Column* column =
        inColumn != nullptr ? inColumn : (fDocument != nullptr ? fDocument->GetColumn(0) : nullptr);
    const char alignment = QRGrid_Alignment(column != nullptr ? column->titleFont.justification : 0);
    fWriter->AppendFormatAndFont(fCellCount, fLine, 0, QRGrid_TitleFontKey(_ColumnNumber(inColumn)), alignment);
    fWriter->AppendValue(fCellCount, fLine, text);
}

void VQROutput_Gridora::EndHeader()
{
    if (fWriter != nullptr)
        fWriter->IncrementRecordOffset();
}

void VQROutput_Gridora::StartRow(int16_t /*inRowKind*/)
{
    fLine = fWriter != nullptr ? fWriter->GetLastRow() + 1 : 1;
    fCellCount = 0;
}

void VQROutput_Gridora::AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                                  uint8_t inHideRepeated)
{
    if (fWriter == nullptr)
        return;
    const ovak::VValueSingle* value = inValues.empty() ? nullptr : inValues.front().get();
    VString format;
    if (inColumn != nullptr)
        inColumn->GetFormat(format);
    VString text;
    if (inHideRepeated == 0 && value != nullptr) {
        VString formatted;
        FormatString(value, format, formatted);
        // A carriage return reaches the sheet as escape, space and colon.
        const ovak::UniChar* units = formatted.GetCPointer();
        for (int32_t i = 0; i < formatted.GetLength(); ++i) {
            if (units[i] == 13) {
                text.AppendUniChar(27);
                text.AppendUniChar(' ');
                text.AppendUniChar(':');
            } else {
                text.AppendUniChar(units[i]);
            }
        }
    }
    ++fCellCount;
    const int32_t number = _ColumnNumber(inColumn);
    int16_t justification = 0;
    if (inColumn != nullptr) {
        if (inRowKind < 2) {
            justification = inColumn->detailFont.justification;
        } else {
            VQRFontInfo font;
            inColumn->GetBreakFont(inRowKind - 2, font);
            justification = font.justification;
        }
    }
    fWriter->AppendFormatAndFont(fCellCount, fLine, number, QRGrid_DetailFontKey(number),
                                 QRGrid_Alignment(justification));
    fWriter->AppendValue(fCellCount, fLine, text);
}

void VQROutput_Gridora::EndDocument()
{
    if (fWriter == nullptr)
        return;
    fWriter->AppendTrailer();
    if (fTarget != nullptr)
        *fTarget = fWriter->GetText();
    else
        BuildGridoraFromSylkReport(fWriter->GetText(), fContext);
    fWriter.reset();
}
