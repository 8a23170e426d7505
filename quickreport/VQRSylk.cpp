// The SYLK text of a report and its hand-off to the spreadsheet plug-in.
#include "quickreport/detail/VQRSylk.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/windows/V8ZExternalWindows.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VLog.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "pluginhost/windows/V8ZPluginExternalWindows.h"
#include "values/ProcessNumbers8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VCalcBlock.h"

using ovak::VString;

namespace {

// The spreadsheet plug-in: its id, its area command, the selector of its
// entry that imports a SYLK text, and the most bytes it takes.
constexpr int32_t kQRSylkGridoraID = 13000;
constexpr const char* kQRSylkGridoraArea = "%_Gridora";
constexpr int32_t kQRSylkImportSelector = 2000;
// A longer text is still imported, but only its first 32000 bytes reach the plug-in, and a warning
// is logged.
constexpr int32_t kQRSylkHandleLimit = 32000;
// The title of its windows: a localized word and the window's number.
constexpr int kQRSylkTitleList = 659;
constexpr int kQRSylkTitleItem = 6;

// The windows opened on reports so far, for their titles.
std::atomic<int32_t> sQRSylkWindowCount{0};

}   // namespace

SylkReport::SylkReport(int32_t inBreakCount) : fBreakCount(inBreakCount) {}

void SylkReport::_AppendASCII(const char* inText)
{
    // The cast to uint8_t keeps a byte above 0x7F from being sign-extended where char is signed:
    // 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; *inText != 0; ++inText)
        fText.AppendUniChar(ovak::UniChar(uint8_t(*inText)));
}

void SylkReport::_AppendNumber(int32_t inNumber) { _AppendASCII(std::to_string(inNumber).c_str()); }

// Writes only the coordinate that differs from the last one written. The remembered cell is shared
// by the format and value records, so each record depends on those before it: after X2;Y3; a
// record for column 2, row 4 carries just Y4;. Records cannot be reordered or dropped once
// written.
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
    // Whatever was appended before is discarded here, so the header has to be the first record.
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
    // The size goes out multiplied by 20, so 12 is written as M240.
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
    // Cells refer to a font by its running number, not by the caller's key. Declaring a key again
    // writes another record and points the key at the newer number.
    fFonts[inKey] = ++fFontCount;
}

// Formats have their own counter, separate from the fonts, so declaration order matters only
// within each kind.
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
    // A key that was never declared is no error: its part is left out of the record.
    if (auto format = fFormats.find(inFormatKey); format != fFormats.end()) {
        _AppendASCII("P");
        _AppendNumber(format->second);
        _AppendASCII(";");
    }
    if (auto font = fFonts.find(inFontKey); font != fFonts.end()) {
        _AppendASCII("SM");
        _AppendNumber(font->second);
        // The alignment letter is part of the font field, as in SM2C; for font 2 and 'C', so
        // without a declared font it is not written either.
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

// Counts windows opened, not windows still open: nothing lowers the number when one closes.
int32_t CountSylkReportWindows() { return sQRSylkWindowCount.load(); }

void BuildGridoraFromSylkReport(const VString& inText, VDBLanguageContext* inContext)
{
    using namespace ovak;
    if (!IsGridoraPresent())
        return;
    const VString kind(kQRSylkGridoraArea);
    const int32_t command = FindPluginCommandByName(kind);
    const V8ZPlugin* plugin = command > 0 ? GetPluginCommandPlugin(command) : nullptr;
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    // Everything the import needs is looked up before the window opens, so a failure here leaves
    // no empty window behind.
    if (plugin == nullptr || list == nullptr)
        return;

    VString title;
    gs(title, kQRSylkTitleList, kQRSylkTitleItem);
    if (!title.IsEmpty())
        title.AppendUniChar(' ');
    // The counter is raised only once the area exists, so a failed opening uses up no number.
    title += VString(std::to_string(sQRSylkWindowCount.load() + 1).c_str());
    // Above the other windows unless floating windows are already shown.
    const bool floating = int32_t(GetHighestLevel(nullptr)) >= 4;
    VDBLanguageContext* context = inContext;
    if (context == nullptr)
        if (V8ZTaskConcrete* task = GetCurrent8ZTask())
            context = task->GetLanguageContext();
    calcblock block(context);
    VFormObject_Plugin* area = nullptr;
    {
        // The window is opened for the plug-in, in the process's context.
        V8ZPluginContext opening(plugin->GetIndex(), context);
        area = addextwind(kind, V8ZLegacyRect{0, 0, 400, 600}, title, floating ? 0 : 8, 0, floating ? 4 : 0);
    }
    if (area == nullptr)
        return;
    ++sQRSylkWindowCount;
    // This reference identifies the area from here on: it finds the window, closes it on failure
    // and is the first import parameter.
    const int64_t reference = area->GetPrivateData();
    const VWindow window = findextwindarea(processid(), int32_t(reference));
    if (!window.IsNull())
        SetWindowPlacement(window, AlignStyle(3), AlignStyle(3), 10, 10);

    // The text in the legacy character set, cut at the handle's end.
    std::string bytes;
    (void)inText.ToBlock(bytes, VTC_MacOSAnsi);
    // Allows four bytes per character plus 10, within the limit: 100 characters give 410, while
    // 7998 would give 32002 and get 32000. Widening to 64 bits first keeps the product from
    // overflowing.
    const int64_t capacity = std::min<int64_t>(4 * int64_t(inText.GetLength()) + 10, kQRSylkHandleLimit);
    const size_t kept = std::min<size_t>(bytes.size(), size_t(capacity));
    char** handle = nouvhandle(int32_t(capacity));
    // Without the handle there is nothing to import, so the window just opened is closed again.
    if (handle == nullptr) {
        (void)plugins_CloseExternalWindow(int32_t(reference));
        return;
    }
    // The handle is filled at full capacity and then shrunk to the bytes kept. No terminator is
    // added, so its size is what gives the text's length.
    std::memcpy(*handle, bytes.data(), kept);
    (void)sethsize(handle, int32_t(kept));
    if (kept < bytes.size()) {
        if (ILogger* logger = GetApplicationLogger()) {
            VLogEntry entry(kLOG_WARNING, 0, VString("A report's SYLK text was cut for the spreadsheet plug-in"));
            entry.AddValue("length", int64_t(bytes.size())).AddValue("kept", int64_t(kept));
            logger->Log(entry);
        }
    }

    closetrace();
    int64_t areaReference = reference;
    // The entry receives addresses, so both variables must outlive the call.
    void* parameters[2] = {&areaReference, &handle};
    int64_t result = 0;
    (void)plugins_CallPluginSelector(*list, &block, plugin->GetIndex(), kQRSylkImportSelector, parameters, &result);
    // The handle stays owned here and is released whatever the call returned.
    effhandle(handle);
}
