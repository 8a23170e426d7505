// Quick reports written to a delimited text file or to an HTML page made
// from a template.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VFileDialog.h"
#include "platform/core/VRefPtr.h"
#include "platform/core/VValue.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputSettings.h"
#include "values/BGString.h"
#include "values/context/VDatabaseAccess.h"

using ovak::VRefPtr;
using ovak::VString;

namespace {

BGString QRFile_ToBG(const VString& inText)
{
    BGString out;
    out.FromUniBlock(inText.GetCPointer(), int(inText.GetLength()));
    return out;
}

VString QRFile_FromBG(const BGString& inText) { return VString(inText.GetText(), inText.GetLength()); }

// The column's format for the row kind (detail 1, break level kind - 2).
VString QRFile_Format(const VQRDocument_Column* inColumn, int16_t /*inRowKind*/)
{
    VString format;
    if (inColumn != nullptr)
        inColumn->GetFormat(format);
    return format;
}

}   // namespace

// ------------------------------------------------------------------ files

void VQROutput_File::Settings::SetFileName(const VString& inName)
{
    fileName = inName;
    if (inName.IsEmpty() || !ovak::Is8ZLanguageRelativePath(inName))
        return;
    ovak::VFilePath path;
    ovak::GetVFilePathFromLanguagePath(nullptr, inName, path, false);
    if (!path.GetPath().IsEmpty())
        fileName = path.GetPath();
}

bool VQROutput_File::Settings::RunSaveAsDialog(const VString& inDefaultName, const VString& inFileKind)
{
    VRefPtr<ovak::VPutFileDialogFilter> filter = ovak::AdoptRef(new ovak::VPutFileDialogFilter());
    if (!filter->AddFileKind(inFileKind))
        filter = nullptr;   // a kind the registry does not know: every file
    ovak::VPutFileDialog dialog;
    dialog.SetDefaultFileName(inDefaultName);
    dialog.SetFilter(filter.Get());
    ovak::VFilePath path;
    if (!dialog.RunAndGetFilePath(path))
        return false;
    SetFileName(path.GetPath());
    return true;
}

bool VQROutput_File::Settings::CanRunOutput(VQRDocument* /*inDocument*/)
{
    if (fileName.IsEmpty()) {
        VString name, kind;
        GetSaveDialogProposal(name, kind);
        (void)RunSaveAsDialog(name, kind);
    }
    return !fileName.IsEmpty();
}

void VQROutput_TextFile::Settings::GetSaveDialogProposal(VString& outName, VString& outKind) const
{
    outName = VString("My Report.txt");
    outKind = VString("public.plain-text");
}

void VQROutput_HtmlFile::Settings::GetSaveDialogProposal(VString& outName, VString& outKind) const
{
    outName = VString("My Report.html");
    outKind = VString("public.html");
}

VQROutput_File::~VQROutput_File() { CloseOutputStream(); }

bool VQROutput_File::OpenOutputStream()
{
    CloseOutputStream();
    // A name still relative had no database folder to go in: it is not
    // written in whatever folder the process runs in.
    if (!fFileName.IsEmpty() && fFileName.GetCPointer()[0] == '/')
        fStream = std::fopen(fFileName.ToStdString().c_str(), "wb");
    if (fStream == nullptr && fDocument != nullptr)
        fDocument->SetInRun(false);
    return fStream != nullptr;
}

void VQROutput_File::CloseOutputStream()
{
    if (fStream != nullptr)
        std::fclose(fStream);
    fStream = nullptr;
}

void VQROutput_File::WriteBytes(const std::string& inBytes)
{
    if (fStream != nullptr && !inBytes.empty())
        (void)std::fwrite(inBytes.data(), 1, inBytes.size(), fStream);
}

// ------------------------------------------------------------------ text

VQROutput* VQROutput_TextFile::Settings::RetainNewOutputObject(VQRDocument* inDocument)
{
    if (inDocument != nullptr) {
        fieldDelimiter = uint8_t(inDocument->GetFieldDelimiter());
        recordDelimiter = uint8_t(inDocument->GetRecordDelimiter());
    }
    return new VQROutput_TextFile(inDocument, this);
}

VQROutput_TextFile::VQROutput_TextFile(VQRDocument* inDocument, Settings* inSettings)
    : VQROutput_File(inDocument, inSettings->GetFileName()), fSettings(inSettings)
{}

bool VQROutput_TextFile::StartDocument()
{
    if (fDocument != nullptr) {
        fSettings->fieldDelimiter = uint8_t(fDocument->GetFieldDelimiter());
        fSettings->recordDelimiter = uint8_t(fDocument->GetRecordDelimiter());
    }
    fRowsWritten = 0;
    if (fFileName.IsEmpty() || !OpenOutputStream())
        return false;
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    ovak::V8ZDatabase* database = access.GetHostDatabase();
    if (database != nullptr && database->WithUnicodeLanguage())
        WriteBytes("\xEF\xBB\xBF");
    return true;
}

void VQROutput_TextFile::EndDocument() { CloseOutputStream(); }

void VQROutput_TextFile::_WriteCell(const VString& inText)
{
    if (fCellWritten)
        WriteBytes(std::string(1, char(fSettings->fieldDelimiter)));
    fCellWritten = true;
    WriteBytes(inText.ToStdString());
}

void VQROutput_TextFile::AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* /*inColumn*/,
                                      int16_t /*inRow*/, uint8_t /*inFirst*/, uint8_t /*inLast*/)
{
    VString text;
    if (inValue != nullptr)
        inValue->GetString(text);
    _WriteCell(text);
}

void VQROutput_TextFile::EndHeader() { WriteBytes(std::string(1, char(fSettings->recordDelimiter))); }

void VQROutput_TextFile::AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                                   uint8_t inHideRepeated)
{
    // A repeated value is written only while no row has been.
    VString text;
    const bool dropped = inHideRepeated != 0 && fRowsWritten > 0;
    if (!dropped && !inValues.empty() && inValues.front() != nullptr)
        FormatString(inValues.front().get(), QRFile_Format(inColumn, inRowKind), text);
    _WriteCell(text);
}

void VQROutput_TextFile::EndRow()
{
    WriteBytes(std::string(1, char(fSettings->recordDelimiter)));
    ++fRowsWritten;
}

// ------------------------------------------------------------------ HTML

namespace {

const BGString& QRHtml_Name(const char* inName)
{
    // The tag names, made once each.
    static const BGString kNames[] = {
        BGString("#8ZQRCharSet"), BGString("#8ZQRlHeader"), BGString("#8ZQRcHeader"), BGString("#8ZQRrHeader"),
        BGString("#8ZQRlFooter"), BGString("#8ZQRcFooter"), BGString("#8ZQRrFooter"), BGString("#8ZQRHeader"),
        BGString("#8ZQRRow"),     BGString("#8ZQRCol"),     BGString("#8ZQRData"),    BGString("#8ZQRBgcolor"),
        BGString("#8ZQRFont"),    BGString("/#8ZQRFont"),   BGString("#8ZQRFace"),    BGString("/#8ZQRFace")};
    for (const BGString& name : kNames)
        if (BGstrcmp(name, BGString(inName)) == 0)
            return name;
    static const BGString kNone;
    return kNone;
}

BGString QRHtml_LineBreaks(const BGString& inText)
{
    BGString out;
    for (int i = 0; i < inText.GetLength(); ++i) {
        if (inText[i] == u'\n')
            out += "<br>";
        else
            out += inText[i];
    }
    return out;
}

// The first opening tag replaced by the text.
void QRHtml_ReplaceTag(BGString& ioSource, const char* inTag, const BGString& inText)
{
    int length = 0;
    const int at = ioSource.FindTag(0, QRHtml_Name(inTag), &length, false, nullptr, true);
    if (at < 0)
        return;
    ioSource = ioSource.Left(at) + QRHtml_LineBreaks(inText) + ioSource.Mid(at + length);
}

// The first block, its tags included, replaced by the text; the source
// stays as it is without the opening tag or a closing one after it.
void QRHtml_ReplaceBetweenTags(BGString& ioSource, const char* inTag, const BGString& inText)
{
    const int at = ioSource.FindTag(0, QRHtml_Name(inTag), nullptr, false, nullptr, true);
    if (at < 0)
        return;
    const int end = ioSource.FindTagContent(at, QRHtml_Name(inTag), nullptr, nullptr, true);
    if (end < 0)
        return;
    ioSource = ioSource.Left(at) + QRHtml_LineBreaks(inText) + ioSource.Mid(end);
}

BGString QRHtml_Content(const BGString& inSource, const char* inTag)
{
    BGString content;
    (void)inSource.FindTagContent(0, QRHtml_Name(inTag), nullptr, &content, true);
    return content;
}

BGString QRHtml_Escaped(const VString& inText)
{
    VString out;
    VQROutput_HtmlFile::OutputHTMLString(inText, out);
    return QRFile_ToBG(out);
}

const char* QRHtml_Justification(int16_t inJustification)
{
    switch (inJustification) {
        case 9:
            return "right";
        case 10:
            return "left";
        case 11:
            return "center";
        default:
            return "";
    }
}

// Stored colours are 0x00BBGGRR; pages want #rrggbb.
void QRHtml_AppendColor(std::string& ioOut, int32_t inColor)
{
    const uint32_t c = uint32_t(inColor);
    const uint32_t rgb = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    static const char kHex[] = "0123456789abcdef";
    char text[7];
    for (int i = 5; i >= 0; --i)
        text[5 - i] = kHex[(rgb >> (4 * i)) & 0xFu];
    ioOut += '#';
    ioOut.append(text, 6);
}

// UTF-16 units appended in UTF-8 (an unpaired surrogate as U+FFFD), every
// line feed written as a line break with inLineBreaks, as the tag
// replacements write them.
void QRHtml_AppendUTF8(std::string& ioOut, const ovak::UniChar* inUnits, size_t inCount, bool inLineBreaks)
{
    for (size_t i = 0; i < inCount; ++i) {
        uint32_t c = inUnits[i];
        if (c < 0x80) {
            if (c == u'\n' && inLineBreaks)
                ioOut += "<br>";
            else
                ioOut += char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < inCount && inUnits[i + 1] >= 0xDC00 && inUnits[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(inUnits[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            ioOut += char(0xC0 | (c >> 6));
            ioOut += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            ioOut += char(0xE0 | (c >> 12));
            ioOut += char(0x80 | ((c >> 6) & 0x3F));
            ioOut += char(0x80 | (c & 0x3F));
        } else {
            ioOut += char(0xF0 | (c >> 18));
            ioOut += char(0x80 | ((c >> 12) & 0x3F));
            ioOut += char(0x80 | ((c >> 6) & 0x3F));
            ioOut += char(0x80 | (c & 0x3F));
        }
    }
}

void QRHtml_AppendUTF8(std::string& ioOut, const BGString& inText, int inFrom, int inTo, bool inLineBreaks)
{
    QRHtml_AppendUTF8(ioOut, inText.GetText() + inFrom, size_t(inTo - inFrom), inLineBreaks);
}

// The text with its markup characters, controls and non-ASCII units written
// as entities and a carriage return as a line break: plain ASCII.
void QRHtml_AppendEscaped(std::string& ioOut, const VString& inText)
{
    const ovak::UniChar* chars = inText.GetCPointer();
    const int32_t length = inText.GetLength();
    for (int32_t i = 0; i < length; ++i) {
        const ovak::UniChar c = chars[i];
        if (c == '\r') {
            ioOut += "<br>";
        } else if (c == '"') {
            ioOut += "&quot;";
        } else if (c == '&') {
            ioOut += "&amp;";
        } else if (c == '<') {
            ioOut += "&lt;";
        } else if (c == '>') {
            ioOut += "&gt;";
        } else if (c < 32 || c > 127) {
            char entity[16];
            const int n = std::snprintf(entity, sizeof entity, "&#%u;", unsigned(c));
            ioOut.append(entity, size_t(n));
        } else {
            ioOut += char(c);
        }
    }
}

// A value formatted as a report shows it, escaped. Without a format, whole
// numbers are their digits and texts themselves, written straight in.
void QRHtml_AppendFormatted(std::string& ioOut, const ovak::VValueSingle& inValue, const VString& inFormat,
                            VString& ioScratch)
{
    if (inFormat.IsEmpty()) {
        switch (inValue.GetValueKind()) {
            case ovak::VK_BYTE:
            case ovak::VK_WORD:
            case ovak::VK_LONG:
            case ovak::VK_LONG8: {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, inValue.GetLong8()).ptr;
                ioOut.append(digits, size_t(end - digits));
                return;
            }
            case ovak::VK_STRING:
                if (typeid(inValue) == typeid(VString)) {
                    QRHtml_AppendEscaped(ioOut, static_cast<const VString&>(inValue));
                    return;
                }
                break;
            default:
                break;
        }
    }
    ioScratch.Clear();
    FormatString(&inValue, inFormat, ioScratch);
    QRHtml_AppendEscaped(ioOut, ioScratch);
}

// A cell template compiled once: the first occurrence of each of its tags
// (data, background colour, face and font with their closers), the texts
// between them in UTF-8, and where a paragraph text goes when the style
// tags enclose the data, since a paragraph cannot sit inside those inline
// tags.
enum QRHtmlCutKind { kQRCutData, kQRCutBgcolor, kQRCutFace, kQRCutFaceEnd, kQRCutFont, kQRCutFontEnd, kQRCutKinds };

struct QRHtmlCut {
    int at;
    int length;
    int kind;
    bool opensParagraph = false;    // the paragraph opens before the tag
    bool closesParagraph = false;   // and closes after it
};

struct QRHtmlCell {
    std::vector<std::string> texts;    // the text before each cut, and after the last
    std::vector<QRHtmlCut> cuts;       // in the order of the text
    bool hoists = false;
};

// The template of a cell; its own line feeds written as line breaks with
// inLineBreaks (a page's rows), or kept (a cell given back as a string).
QRHtmlCell QRHtml_CompileCell(const BGString& inCell, bool inLineBreaks)
{
    static const char* const kNames[kQRCutKinds] = {"#8ZQRData",  "#8ZQRBgcolor", "#8ZQRFace",
                                                    "/#8ZQRFace", "#8ZQRFont",    "/#8ZQRFont"};
    QRHtmlCell cell;
    int found[kQRCutKinds];
    int lengths[kQRCutKinds];
    for (int k = 0; k < kQRCutKinds; ++k) {
        lengths[k] = 0;
        found[k] = inCell.FindTag(0, QRHtml_Name(kNames[k]), &lengths[k], false, nullptr, true);
        if (found[k] >= 0)
            cell.cuts.push_back({found[k], lengths[k], k});
    }
    std::sort(cell.cuts.begin(), cell.cuts.end(),
              [](const QRHtmlCut& inA, const QRHtmlCut& inB) { return inA.at < inB.at; });
    int at = 0;
    for (const QRHtmlCut& cut : cell.cuts) {
        cell.texts.emplace_back();
        QRHtml_AppendUTF8(cell.texts.back(), inCell, at, std::max(cut.at, at), inLineBreaks);
        at = std::max(at, cut.at + cut.length);
    }
    cell.texts.emplace_back();
    QRHtml_AppendUTF8(cell.texts.back(), inCell, std::min(at, inCell.GetLength()), inCell.GetLength(), inLineBreaks);
    const int data = found[kQRCutData];
    if (data < 0)
        return cell;
    int first = data;
    int last = data + lengths[kQRCutData];
    for (const auto& [opener, closer] : {std::pair{kQRCutFont, kQRCutFontEnd}, std::pair{kQRCutFace, kQRCutFaceEnd}}) {
        if (found[opener] < 0 || found[opener] > data || found[closer] < data)
            continue;
        first = std::min(first, found[opener]);
        last = std::max(last, found[closer] + lengths[closer]);
    }
    if (first == data)
        return cell;
    cell.hoists = true;
    for (QRHtmlCut& cut : cell.cuts) {
        cut.opensParagraph = cut.at == first;
        cut.closesParagraph = cut.at + cut.length == last;
    }
    return cell;
}

// What a font puts in a cell: its background colours, its face tags and its
// font tag, made once for each font of a run.
struct QRHtmlFontTags {
    VQRFontInfo font;
    std::string backEven, backOdd, faceOpen, faceClose, fontOpen;

    explicit QRHtmlFontTags(const VQRFontInfo& inFont) : font(inFont)
    {
        QRHtml_AppendColor(backEven, inFont.backColor);
        QRHtml_AppendColor(backOdd, inFont.altBackColor >= 0 ? inFont.altBackColor : inFont.backColor);
        if (inFont.style & 1)
            faceOpen += "<B>";
        if (inFont.style & 2)
            faceOpen += "<I>";
        if (inFont.style & 4)
            faceOpen += "<U>";
        if (inFont.style & 4)
            faceClose += "</U>";
        if (inFont.style & 2)
            faceClose += "</I>";
        if (inFont.style & 1)
            faceClose += "</B>";
        fontOpen = "<span ";
        if (inFont.justification != 0) {
            fontOpen += "style=\"text-align:";
            fontOpen += QRHtml_Justification(inFont.justification);
            fontOpen += "\"";
        }
        fontOpen += "><font name=\"";
        QRHtml_AppendEscaped(fontOpen, inFont.fontName);
        fontOpen += "\" color=\"";
        QRHtml_AppendColor(fontOpen, inFont.textColor);
        fontOpen += "\">";
    }
    // The same font, unit for unit in its name.
    bool IsMadeOf(const VQRFontInfo& inFont) const
    {
        return font.textColor == inFont.textColor && font.backColor == inFont.backColor &&
               font.altBackColor == inFont.altBackColor && font.justification == inFont.justification &&
               font.style == inFont.style && font.fontName.EqualToStringRaw(inFont.fontName);
    }
};

// The cell's template with the text (in UTF-8, its line feeds written as
// line breaks already), the colours, the face and the font put in place of
// its first tag of each.
void QRHtml_RenderCell(const QRHtmlCell& inCell, std::string_view inText, const QRHtmlFontTags& inFont, bool inOddRow,
                       std::string& ioOut)
{
    std::string_view text = inText.empty() ? std::string_view("&nbsp;") : inText;
    const bool paragraph =
        inCell.hoists && text.size() >= 7 && text.substr(0, 3) == "<p>" && text.substr(text.size() - 4) == "</p>";
    if (paragraph)
        text = text.substr(3, text.size() - 7);
    for (size_t i = 0; i < inCell.cuts.size(); ++i) {
        const QRHtmlCut& cut = inCell.cuts[i];
        ioOut += inCell.texts[i];
        if (paragraph && cut.opensParagraph)
            ioOut += "<p>";
        switch (cut.kind) {
            case kQRCutData:
                ioOut += text;
                break;
            case kQRCutBgcolor:
                ioOut += inOddRow ? inFont.backOdd : inFont.backEven;
                break;
            case kQRCutFace:
                ioOut += inFont.faceOpen;
                break;
            case kQRCutFaceEnd:
                ioOut += inFont.faceClose;
                break;
            case kQRCutFont:
                ioOut += inFont.fontOpen;
                break;
            case kQRCutFontEnd:
                ioOut += "</font></span>";
                break;
            default:
                break;
        }
        if (paragraph && cut.closesParagraph)
            ioOut += "</p>";
    }
    ioOut += inCell.texts.back();
}

int32_t QRHtml_ColumnIndex(const VQRDocument* inDocument, const VQRDocument_Column* inColumn, int32_t inLast = -1)
{
    // Cells come column after column: the one after the last is tried first.
    if (inDocument != nullptr && inDocument->GetColumn(inLast + 1) == inColumn && inColumn != nullptr)
        return inLast + 1;
    for (int32_t c = 0; inDocument != nullptr && c < inDocument->CountColumns(); ++c)
        if (inDocument->GetColumn(c) == inColumn)
            return c;
    return -1;
}

}   // namespace

VQROutput* VQROutput_HtmlFile::Settings::RetainNewOutputObject(VQRDocument* inDocument)
{
    return new VQROutput_HtmlFile(inDocument, this);
}

VQROutput_HtmlFile::VQROutput_HtmlFile(VQRDocument* inDocument, const Settings* inSettings)
    : VQROutput_File(inDocument, inSettings->GetFileName()), fTemplate(inSettings->GetHTMLTemplate())
{}

void VQROutput_HtmlFile::OutputHTMLString(const VString& inText, VString& outText)
{
    std::string escaped;
    QRHtml_AppendEscaped(escaped, inText);
    outText = VString(std::string_view(escaped));
}

VString VQROutput_HtmlFile::SetDataField(const VString& inText, const VString& inCell, const VQRFontInfo& inFont) const
{
    const QRHtmlCell cell = QRHtml_CompileCell(QRFile_ToBG(inCell), false);
    std::string text, out;
    QRHtml_AppendUTF8(text, inText.GetCPointer(), size_t(inText.GetLength()), true);
    QRHtml_RenderCell(cell, text, QRHtmlFontTags(inFont), (fRowsStarted % 2) == 1, out);
    return VString(std::string_view(out));
}

// The row template compiled once for the run: its column blocks between
// literal texts, and what each row put in place of them, all in UTF-8 with
// line feeds written as line breaks. A template whose column block holds
// another column tag is left to the scan of the whole line (the compiled
// form cannot tell where such a block ends).
struct VQROutput_HtmlFile::RowPlan {
    struct Block {
        int number;
        QRHtmlCell cell;
    };
    bool compiled = false;
    std::vector<std::string> literals;   // one more than the blocks
    std::vector<Block> blocks;
    // The current row: a block filled by its cell, and the cells put before
    // an unnumbered block.
    std::vector<bool> filled;
    std::vector<std::string> cells;
    std::vector<std::string> before;
    // The text of the current cell, and the rows not yet in the file.
    std::string text;
    std::string rows;
    // The page before the rows is in the file; what comes after them; and
    // whether the page has a row block at all (without one, no row is
    // written).
    bool pageStarted = false;
    std::string after;
    bool rowBlock = false;
    // The last format read for a column, and the index of the last column.
    const VQRDocument_Column* formatColumn = nullptr;
    int32_t lastIndex = -1;
    VString format;

    void Compile(const BGString& inRow)
    {
        const BGString& name = QRHtml_Name("#8ZQRCol");
        int literalStart = 0;
        for (int from = 0;;) {
            int number = 0;
            const int at = inRow.FindTag(from, name, nullptr, false, &number, true);
            if (at < 0)
                break;
            BGString content;
            const int end = inRow.FindTagContent(at, name, nullptr, &content, true);
            if (end < 0)
                break;
            if (content.FindTag(0, name, nullptr, false, nullptr, true) >= 0)
                return;
            literals.emplace_back();
            QRHtml_AppendUTF8(literals.back(), inRow, literalStart, at, true);
            blocks.push_back({number, QRHtml_CompileCell(content, true)});
            literalStart = end;
            from = end;
        }
        literals.emplace_back();
        QRHtml_AppendUTF8(literals.back(), inRow, literalStart, inRow.GetLength(), true);
        filled.assign(blocks.size(), false);
        cells.assign(blocks.size(), std::string());
        before.assign(blocks.size(), std::string());
        compiled = true;
    }
    void StartRow()
    {
        std::fill(filled.begin(), filled.end(), false);
        for (size_t b = 0; b < blocks.size(); ++b) {
            cells[b].clear();
            before[b].clear();
        }
    }
    // The block numbered for the column takes the cell; otherwise it goes
    // before the last unnumbered block, which stays for the next cells.
    void AddCell(int inNumber, std::string_view inText, const QRHtmlFontTags& inFont, bool inOddRow)
    {
        int unnumbered = -1;
        for (size_t b = 0; b < blocks.size(); ++b) {
            if (filled[b])
                continue;
            if (blocks[b].number == inNumber) {
                QRHtml_RenderCell(blocks[b].cell, inText, inFont, inOddRow, cells[b]);
                filled[b] = true;
                return;
            }
            if (blocks[b].number == 0)
                unnumbered = int(b);
        }
        if (unnumbered >= 0)
            QRHtml_RenderCell(blocks[size_t(unnumbered)].cell, inText, inFont, inOddRow, before[size_t(unnumbered)]);
    }
    // The row without the blocks left.
    void EndRow()
    {
        for (size_t b = 0; b < blocks.size(); ++b) {
            rows += literals[b];
            rows += before[b];
            if (filled[b])
                rows += cells[b];
        }
        rows += literals.back();
    }
    // The tags of the font of a column's cells of a row kind, made again
    // when the font is no longer the one they were made of.
    std::unordered_map<int64_t, std::unique_ptr<QRHtmlFontTags>> fonts;
    const QRHtmlFontTags& FontTags(int32_t inIndex, int16_t inRowKind, const VQRFontInfo& inFont)
    {
        std::unique_ptr<QRHtmlFontTags>& tags = fonts[(int64_t(inIndex) << 16) | uint16_t(inRowKind)];
        if (tags == nullptr || !tags->IsMadeOf(inFont))
            tags = std::make_unique<QRHtmlFontTags>(inFont);
        return *tags;
    }
    const VString& FormatOf(const VQRDocument_Column* inColumn)
    {
        if (inColumn != formatColumn || inColumn == nullptr) {
            format = QRFile_Format(inColumn, 1);
            formatColumn = inColumn;
        }
        return format;
    }
};

VQROutput_HtmlFile::~VQROutput_HtmlFile() = default;

bool VQROutput_HtmlFile::StartDocument()
{
    fLine.Clear();
    fHeaderText.Clear();
    fRowsStarted = 0;
    fRowPlan = std::make_unique<RowPlan>();
    if (fTemplate.IsEmpty())
        return false;
    const BGString page = QRFile_ToBG(fTemplate);
    const BGString row = QRHtml_Content(page, "#8ZQRRow");
    fRowTemplate = QRFile_FromBG(row);
    fHeaderTemplate = QRFile_FromBG(QRHtml_Content(page, "#8ZQRHeader"));
    fRowPlan->Compile(row);
    return !fFileName.IsEmpty() && OpenOutputStream();
}

void VQROutput_HtmlFile::AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn,
                                      int16_t /*inRow*/, uint8_t /*inFirst*/, uint8_t /*inLast*/)
{
    std::string text;
    if (inValue != nullptr) {
        VString formatted;
        FormatString(inValue, VString(), formatted);
        text = "<p>";
        QRHtml_AppendEscaped(text, formatted);
        text += "</p>";
    }
    const VString cell = QRFile_FromBG(QRHtml_Content(QRFile_ToBG(fHeaderTemplate), "#8ZQRCol"));
    VQRFontInfo font;
    if (inColumn != nullptr)
        font = inColumn->titleFont;
    fLine.AppendString(SetDataField(VString(std::string_view(text)), cell, font));
}

void VQROutput_HtmlFile::EndHeader()
{
    BGString header = QRFile_ToBG(fHeaderTemplate);
    QRHtml_ReplaceBetweenTags(header, "#8ZQRCol", QRFile_ToBG(fLine));
    fHeaderText = QRFile_FromBG(header);
}

void VQROutput_HtmlFile::StartRow(int16_t /*inRowKind*/)
{
    if (fRowPlan != nullptr && fRowPlan->compiled)
        fRowPlan->StartRow();
    else
        fLine = fRowTemplate;
    ++fRowsStarted;
    fRowHasContent = false;
}

void VQROutput_HtmlFile::AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                                   uint8_t inHideRepeated)
{
    if (fRowPlan == nullptr)
        return;
    // The cell's text: each value formatted and escaped (plain ASCII), the
    // values apart by line breaks, a paragraph around what has no format.
    std::string& text = fRowPlan->text;
    text.clear();
    if (inHideRepeated == 0) {
        bool first = true;
        VString formatted;
        for (const auto& value : inValues) {
            if (value == nullptr)
                continue;
            if (!first)
                text += "<br>";
            first = false;
            // Texts of break rows (their titles) keep no format.
            static const VString kNoFormat;
            const bool title = inRowKind >= 2 && dynamic_cast<const VString*>(value.get()) != nullptr;
            const VString& format = title ? kNoFormat : fRowPlan->FormatOf(inColumn);
            QRHtml_AppendFormatted(text, *value, format, formatted);
            if (format.IsEmpty()) {
                text.insert(0, "<p>");
                text += "</p>";
            }
        }
        fRowHasContent = true;
    }
    const int32_t index = QRHtml_ColumnIndex(fDocument, inColumn, fRowPlan->lastIndex);
    fRowPlan->lastIndex = index;
    // Detail cells use their column's font as it stands; the others a copy.
    std::optional<VQRFontInfo> copied;
    const VQRFontInfo* rowFont = nullptr;
    if (inRowKind == 1 && index >= 0) {
        rowFont = &inColumn->detailFont;
    } else {
        copied.emplace();
        if (fDocument != nullptr && index >= 0)
            fDocument->GetFontInfo(index, inRowKind, *copied);
        rowFont = &*copied;
    }
    const VQRFontInfo& font = *rowFont;
    const int32_t number = index + 1;
    if (fRowPlan->compiled)
        return fRowPlan->AddCell(number, text, fRowPlan->FontTags(index, inRowKind, font), (fRowsStarted % 2) == 1);

    // A block numbered for the column takes the cell; otherwise the cell
    // goes before the last unnumbered block, which stays for the next ones.
    const VString cellText{std::string_view(text)};
    BGString line = QRFile_ToBG(fLine);
    const BGString& name = QRHtml_Name("#8ZQRCol");
    int unnumbered = -1;
    BGString unnumberedContent;
    for (int from = 0;;) {
        int tagLength = 0;
        int tagNumber = 0;
        const int at = line.FindTag(from, name, &tagLength, false, &tagNumber, true);
        if (at < 0)
            break;
        BGString content;
        const int end = line.FindTagContent(at, name, nullptr, &content, true);
        if (end < 0)
            break;   // an opening tag without its closing one ends the scan
        if (tagNumber == number) {
            fLine = QRFile_FromBG(line.Left(at) + QRFile_ToBG(SetDataField(cellText, QRFile_FromBG(content), font)) +
                                  line.Mid(end));
            return;
        }
        if (tagNumber == 0) {
            unnumbered = at;
            unnumberedContent = content;
        }
        from = end;
    }
    if (unnumbered >= 0)
        fLine = QRFile_FromBG(line.Left(unnumbered) +
                              QRFile_ToBG(SetDataField(cellText, QRFile_FromBG(unnumberedContent), font)) +
                              line.Mid(unnumbered));
}

void VQROutput_HtmlFile::EndRow()
{
    if (!fRowHasContent || fRowPlan == nullptr)
        return;
    if (fRowPlan->compiled) {
        fRowPlan->EndRow();
        _FlushRows(false);
        return;
    }
    BGString line = QRFile_ToBG(fLine);
    const BGString& name = QRHtml_Name("#8ZQRCol");
    for (;;) {
        const int at = line.FindTag(0, name, nullptr, false, nullptr, true);
        const int end = at < 0 ? -1 : line.FindTagContent(at, name, nullptr, nullptr, true);
        if (end < 0)
            break;
        line = line.Left(at) + line.Mid(end);
    }
    QRHtml_AppendUTF8(fRowPlan->rows, line, 0, line.GetLength(), true);
    _FlushRows(false);
}

bool VQROutput_HtmlFile::_ComposePage(std::string& outBefore, std::string& outAfter) const
{
    BGString page = QRFile_ToBG(fTemplate);
    // The page is written in UTF-8, which is what it declares.
    QRHtml_ReplaceTag(page, "#8ZQRCharSet", BGString("UTF-8"));
    static const char* const kBlocks[2][3] = {{"#8ZQRlHeader", "#8ZQRcHeader", "#8ZQRrHeader"},
                                              {"#8ZQRlFooter", "#8ZQRcFooter", "#8ZQRrFooter"}};
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < 3; ++i) {
            VString text;
            if (fDocument != nullptr)
                fDocument->GetFooterHeaderString(part == 0, i, text);
            QRHtml_ReplaceBetweenTags(page, kBlocks[part][i], QRHtml_Escaped(text));
        }
    }
    QRHtml_ReplaceBetweenTags(page, "#8ZQRHeader", QRFile_ToBG(fHeaderText));
    // The rows go in place of the row block.
    const int at = page.FindTag(0, QRHtml_Name("#8ZQRRow"), nullptr, false, nullptr, true);
    const int end = at < 0 ? -1 : page.FindTagContent(at, QRHtml_Name("#8ZQRRow"), nullptr, nullptr, true);
    if (end < 0) {
        outBefore = QRFile_FromBG(page).ToStdString();
        outAfter.clear();
        return false;
    }
    outBefore = QRFile_FromBG(page.Left(at)).ToStdString();
    outAfter = QRFile_FromBG(page.Mid(end)).ToStdString();
    return true;
}

void VQROutput_HtmlFile::_FlushRows(bool inLast)
{
    // The rows of a long report go to the file as they come, once the page
    // before them is known: its header is made before the first row, and a
    // page of a file never ends before the last row.
    constexpr size_t kFlushBytes = size_t(1) << 20;
    if (fRowPlan == nullptr || (!inLast && fRowPlan->rows.size() < kFlushBytes))
        return;
    if (!fRowPlan->pageStarted) {
        std::string before;
        fRowPlan->rowBlock = _ComposePage(before, fRowPlan->after);
        WriteBytes(before);
        fRowPlan->pageStarted = true;
    }
    if (fRowPlan->rowBlock)
        WriteBytes(fRowPlan->rows);
    fRowPlan->rows.clear();
}

void VQROutput_HtmlFile::EndDocument()
{
    if (fRowPlan != nullptr) {
        _FlushRows(true);
        WriteBytes(fRowPlan->after);
    } else {
        std::string before, after;
        (void)_ComposePage(before, after);
        WriteBytes(before);
        WriteBytes(after);
    }
    fRowPlan.reset();
    CloseOutputStream();
}
