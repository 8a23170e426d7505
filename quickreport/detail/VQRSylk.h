// The SYLK text of a report, written cell by cell for the spreadsheet
// plug-in: a header record, font and format declarations numbered in the
// order they are written, then for each cell a format record and a value
// record whose coordinates name only what changed since the last cell.
// Thread rule: made and used by the process that runs the report.
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VDBLanguageContext;

class SylkReport : public ovak::VObject {
public:
    explicit SylkReport(int32_t inBreakCount);

    void AppendHeader();
    void AppendTrailer();
    // The n-th declaration of the text is font (format) n; a key declared
    // again takes the number of its latest declaration. inFace holds the
    // toolbox face bits.
    void DeclareFont(int32_t inKey, const ovak::VString& inFontName, int16_t inSize, uint8_t inFace);
    void DeclareFormat(int32_t inKey, const ovak::VString& inFormat);
    // A cell format record; keys never declared leave their part out.
    // inAlignment is 'L', 'C' or 'R'.
    void AppendFormatAndFont(int32_t inColumn, int32_t inRow, int32_t inFormatKey, int32_t inFontKey, char inAlignment);
    void AppendValue(int32_t inColumn, int32_t inRow, const ovak::VString& inValue);
    void IncrementRecordOffset() { ++fRecordOffset; }

    const ovak::VString& GetText() const { return fText; }
    int32_t GetRecordOffset() const { return fRecordOffset; }
    int32_t GetLastColumn() const { return fLastColumn; }
    int32_t GetLastRow() const { return fLastRow; }
    int32_t GetBreakCount() const { return fBreakCount; }

private:
    void _AppendASCII(const char* inText);
    void _AppendNumber(int32_t inNumber);
    void _AppendCoordinates(int32_t inColumn, int32_t inRow);
    void _EndRecord() { fText.AppendUniChar(13); }

    ovak::VString fText;
    int32_t fBreakCount;
    int32_t fRecordOffset = 0;
    int32_t fLastColumn = 0;
    int32_t fLastRow = 0;
    std::map<int32_t, int32_t> fFonts;
    std::map<int32_t, int32_t> fFormats;
    int32_t fFontCount = 0;
    int32_t fFormatCount = 0;
};

// Whether the spreadsheet plug-in is loaded.
bool IsGridoraPresent();
// Opens a new window holding the spreadsheet plug-in's area, titled with
// the next window number, and hands the plug-in the text in the legacy
// character set (at most 32,000 bytes; a longer text is cut and the cut
// logged): its entry is called with the import selector, the area's
// reference and the handle. The window belongs to the process of inContext
// (null: the calling process's own context). Nothing without the plug-in
// or when the window cannot be made.
void BuildGridoraFromSylkReport(const ovak::VString& inText, VDBLanguageContext* inContext = nullptr);
// How many such windows were opened.
int32_t CountSylkReportWindows();
