// The SYLK text of a report and its hand-off to the spreadsheet plug-in.
#include "quickreport/VQRSylk.h"

#include <string>

#include "plugins/V8ZPlugins.h"

using ovak::VString;

namespace {

// The spreadsheet plug-in's id.
constexpr int32_t kQRSylkGridoraID = 13000;

}   // namespace

SylkReport::SylkReport(int32_t inBreakCount) : fBreakCount(inBreakCount) {}

void SylkReport::_AppendASCII(const char* inText)
{
    for (; *inText != 0; ++inText)
        fText.AppendUniChar(ovak::UniChar(uint8_t(*inText)));
}

void SylkReport::_AppendNumber(int32_t inNumber) { _AppendASCII(std::to_string(inNumber).c_str()); }

void SylkReport::_AppendCoordinates(int32_t inColumn, int32_t inRow)
{
    if (inColumn != fLastColumn) {
        _AppendASCII("X");
        _AppendNumber(inColumn);
        _AppendASCII(";");
        fLastColumn = inColumn;
    }
    if (inRow != fLastRow) {
        _AppendASCII("Y");
        _AppendNumber(inRow);
        _AppendASCII(";");
        fLastRow = inRow;
    }
}

void SylkReport::AppendHeader()
{
    fText.Clear();
    _AppendASCII("ID;P8ZREPORT;N;E");
    _EndRecord();
}

void SylkReport::AppendTrailer()
{
    _AppendASCII("E");
    _EndRecord();
}

void SylkReport::DeclareFont(int32_t inKey, const VString& inFontName, int16_t inSize, uint8_t inFace)
{
    _AppendASCII("P;F");
    fText.AppendString(inFontName);
    _AppendASCII(";M");
    _AppendNumber(int32_t(inSize) * 20);
    _AppendASCII(";");
    if (inFace != 0) {
        _AppendASCII("S");
        static const struct {
            uint8_t bit;
            const char* letter;
        } kLetters[] = {{2, "B"}, {1, "I"}, {4, "U"}, {0x40, "O"}, {0x20, "H"}};
        for (const auto& l : kLetters)
            if (inFace & l.bit)
                _AppendASCII(l.letter);
    }
    _EndRecord();
    fFonts[inKey] = ++fFontCount;
}

void SylkReport::DeclareFormat(int32_t inKey, const VString& inFormat)
{
    _AppendASCII("P;P");
    fText.AppendString(inFormat);
    _EndRecord();
    fFormats[inKey] = ++fFormatCount;
}

void SylkReport::AppendFormatAndFont(int32_t inColumn, int32_t inRow, int32_t inFormatKey, int32_t inFontKey,
                                     char inAlignment)
{
    _AppendASCII("F;");
    _AppendCoordinates(inColumn, inRow);
    if (auto format = fFormats.find(inFormatKey); format != fFormats.end()) {
        _AppendASCII("P");
        _AppendNumber(format->second);
        _AppendASCII(";");
    }
    if (auto font = fFonts.find(inFontKey); font != fFonts.end()) {
        _AppendASCII("SM");
        _AppendNumber(font->second);
        const char alignment[2] = {inAlignment, 0};
        _AppendASCII(alignment);
        _AppendASCII(";");
    }
    _EndRecord();
}

void SylkReport::AppendValue(int32_t inColumn, int32_t inRow, const VString& inValue)
{
    _AppendASCII("C;");
    _AppendCoordinates(inColumn, inRow);
    _AppendASCII("K");
    fText.AppendString(inValue);
    _EndRecord();
}

bool IsGridoraPresent() { return ovak::findpack(kQRSylkGridoraID) > 0; }

void BuildGridoraFromSylkReport(const VString& /*inText*/)
{
    // The plug-in's window and area come with the plug-in interface of the
    // external areas; until a loaded plug-in can be given a window, the
    // text stays unshown.
}
