// Quick reports written to a delimited text file or to an HTML page made
// from a template.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VFileDialog.h"
#include "toolbox/VRefPtr.h"
#include "platform/core/VValue.h"
#include "quickreport/VQRDocument.h"
#include "quickreport/VQROutputSettings.h"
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

using QRUnits = std::vector<ovak::UniChar>;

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

// Stored colours are 0x00BBGGRR; pages want #rrggbb.
BGString QRHtml_Color(int32_t inColor)
{
    const uint32_t c = uint32_t(inColor);
    const uint32_t rgb = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", unsigned(rgb));
    return BGString(text);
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

void QRHtml_Paragraph(VString& ioText)
{
    VString wrapped("<p>");
    wrapped.AppendString(ioText);
    wrapped.AppendString(VString("</p>"));
    ioText = wrapped;
}

// A cell template compiled once: the first occurrence of each of its tags
// (data, background colour, face and font with their closers) and where a
// paragraph text goes when the style tags enclose the data, since a
// paragraph cannot sit inside those inline tags.
enum QRHtmlCutKind { kQRCutData, kQRCutBgcolor, kQRCutFace, kQRCutFaceEnd, kQRCutFont, kQRCutFontEnd, kQRCutKinds };

struct QRHtmlCut {
    int at;
    int length;
    int kind;
};

struct QRHtmlCell {
    QRUnits text;
    std::vector<QRHtmlCut> cuts;   // in the order of the text
    int hoistFirst = -1;           // a tag's start, where the paragraph opens
    int hoistLast = -1;            // a closing tag's end, where it closes
};

void QRUnits_Append(QRUnits& ioOut, const ovak::UniChar* inUnits, size_t inCount)
{
    ioOut.insert(ioOut.end(), inUnits, inUnits + inCount);
}

void QRUnits_Append(QRUnits& ioOut, const char* inASCII)
{
    for (; *inASCII != 0; ++inASCII)
        ioOut.push_back(ovak::UniChar(uint8_t(*inASCII)));
}

// The units with every line feed written as a line break, as the tag
// replacements write them.
void QRUnits_AppendLineBreaks(QRUnits& ioOut, const ovak::UniChar* inUnits, size_t inCount)
{
    for (size_t i = 0; i < inCount; ++i) {
        if (inUnits[i] == u'\n')
            QRUnits_Append(ioOut, "<br>");
        else
            ioOut.push_back(inUnits[i]);
    }
}

// The units in UTF-8 (an unpaired surrogate as U+FFFD), every line feed
// written as a line break.
std::string QRUnits_UTF8WithLineBreaks(const QRUnits& inUnits)
{
    std::string out;
    out.reserve(inUnits.size() + inUnits.size() / 8);
    const size_t count = inUnits.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = inUnits[i];
        if (c == u'\n') {
            out += "<br>";
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && inUnits[i + 1] >= 0xDC00 && inUnits[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(inUnits[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

QRHtmlCell QRHtml_CompileCell(const BGString& inCell)
{
    static const char* const kNames[kQRCutKinds] = {"#8ZQRData",  "#8ZQRBgcolor", "#8ZQRFace",
                                                    "/#8ZQRFace", "#8ZQRFont",    "/#8ZQRFont"};
    QRHtmlCell cell;
    QRUnits_Append(cell.text, inCell.GetText(), size_t(inCell.GetLength()));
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
    if (first != data) {
        cell.hoistFirst = first;
        cell.hoistLast = last;
    }
    return cell;
}

// The cell's template with the text, the colours, the face and the font put
// in place of its first tag of each.
void QRHtml_RenderCell(const QRHtmlCell& inCell, const VString& inText, const VQRFontInfo& inFont, bool inOddRow,
                       QRUnits& ioOut)
{
    const ovak::UniChar* text = inText.GetCPointer();
    size_t textLength = size_t(inText.GetLength());
    static const ovak::UniChar kNbsp[] = {'&', 'n', 'b', 's', 'p', ';'};
    if (textLength == 0) {
        text = kNbsp;
        textLength = 6;
    }
    auto startsWith = [&](const char* inASCII, size_t inAt) {
        for (size_t i = 0; inASCII[i] != 0; ++i)
            if (inAt + i >= textLength || text[inAt + i] != ovak::UniChar(inASCII[i]))
                return false;
        return true;
    };
    const bool paragraph =
        inCell.hoistFirst >= 0 && textLength >= 7 && startsWith("<p>", 0) && startsWith("</p>", textLength - 4);
    if (paragraph) {
        text += 3;
        textLength -= 7;
    }
    const int32_t back = inOddRow && inFont.altBackColor >= 0 ? inFont.altBackColor : inFont.backColor;
    const ovak::UniChar* cursor = inCell.text.data();
    int at = 0;
    for (const QRHtmlCut& cut : inCell.cuts) {
        QRUnits_Append(ioOut, cursor + at, size_t(cut.at - at));
        if (paragraph && cut.at == inCell.hoistFirst)
            QRUnits_Append(ioOut, "<p>");
        switch (cut.kind) {
            case kQRCutData:
                QRUnits_AppendLineBreaks(ioOut, text, textLength);
                break;
            case kQRCutBgcolor: {
                const BGString color = QRHtml_Color(back);
                QRUnits_Append(ioOut, color.GetText(), size_t(color.GetLength()));
                break;
            }
            case kQRCutFace:
                if (inFont.style & 1)
                    QRUnits_Append(ioOut, "<B>");
                if (inFont.style & 2)
                    QRUnits_Append(ioOut, "<I>");
                if (inFont.style & 4)
                    QRUnits_Append(ioOut, "<U>");
                break;
            case kQRCutFaceEnd:
                if (inFont.style & 4)
                    QRUnits_Append(ioOut, "</U>");
                if (inFont.style & 2)
                    QRUnits_Append(ioOut, "</I>");
                if (inFont.style & 1)
                    QRUnits_Append(ioOut, "</B>");
                break;
            case kQRCutFont: {
                QRUnits_Append(ioOut, "<span ");
                if (inFont.justification != 0) {
                    QRUnits_Append(ioOut, "style=\"text-align:");
                    QRUnits_Append(ioOut, QRHtml_Justification(inFont.justification));
                    QRUnits_Append(ioOut, "\"");
                }
                QRUnits_Append(ioOut, "><font name=\"");
                VString name;
                VQROutput_HtmlFile::OutputHTMLString(inFont.fontName, name);
                QRUnits_AppendLineBreaks(ioOut, name.GetCPointer(), size_t(name.GetLength()));
                QRUnits_Append(ioOut, "\" color=\"");
                const BGString color = QRHtml_Color(inFont.textColor);
                QRUnits_Append(ioOut, color.GetText(), size_t(color.GetLength()));
                QRUnits_Append(ioOut, "\">");
                break;
            }
            case kQRCutFontEnd:
                QRUnits_Append(ioOut, "</font></span>");
                break;
            default:
                break;
        }
        at = cut.at + cut.length;
        if (paragraph && at == inCell.hoistLast)
            QRUnits_Append(ioOut, "</p>");
    }
    QRUnits_Append(ioOut, cursor + at, inCell.text.size() - size_t(at));
}

int32_t QRHtml_ColumnIndex(const VQRDocument* inDocument, const VQRDocument_Column* inColumn)
{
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
    outText.Clear();
    const ovak::UniChar* chars = inText.GetCPointer();
    for (int32_t i = 0; i < inText.GetLength(); ++i) {
        const ovak::UniChar c = chars[i];
        if (c == '\r')
            outText.AppendString(VString("<br>"));
        else if (c == '"')
            outText.AppendString(VString("&quot;"));
        else if (c == '&')
            outText.AppendString(VString("&amp;"));
        else if (c == '<')
            outText.AppendString(VString("&lt;"));
        else if (c == '>')
            outText.AppendString(VString("&gt;"));
        else if (c < 32 || c > 127)
            outText.AppendString(VString(("&#" + std::to_string(unsigned(c)) + ";").c_str()));
        else
            outText.AppendUniChar(c);
    }
}

VString VQROutput_HtmlFile::SetDataField(const VString& inText, const VString& inCell, const VQRFontInfo& inFont) const
{
    const QRHtmlCell cell = QRHtml_CompileCell(QRFile_ToBG(inCell));
    QRUnits out;
    QRHtml_RenderCell(cell, inText, inFont, (fRowsStarted % 2) == 1, out);
    return VString(out.data(), ovak::VIndex(out.size()));
}

// The row template compiled once for the run: its column blocks between
// literal texts, and what each row put in place of them. A template whose
// column block holds another column tag is left to the scan of the whole
// line (the compiled form cannot tell where such a block ends).
struct VQROutput_HtmlFile::RowPlan {
    struct Block {
        int number;
        QRHtmlCell cell;
    };
    bool compiled = false;
    std::vector<QRUnits> literals;   // one more than the blocks
    std::vector<Block> blocks;
    // The current row: a block filled by its cell, and the cells put before
    // an unnumbered block.
    std::vector<bool> filled;
    std::vector<QRUnits> cells;
    std::vector<QRUnits> before;
    // The rows written so far.
    QRUnits rows;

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
            QRUnits_Append(literals.back(), inRow.GetText() + literalStart, size_t(at - literalStart));
            blocks.push_back({number, QRHtml_CompileCell(content)});
            literalStart = end;
            from = end;
        }
        literals.emplace_back();
        QRUnits_Append(literals.back(), inRow.GetText() + literalStart, size_t(inRow.GetLength() - literalStart));
        filled.assign(blocks.size(), false);
        cells.assign(blocks.size(), QRUnits());
        before.assign(blocks.size(), QRUnits());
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
    void AddCell(int inNumber, const VString& inText, const VQRFontInfo& inFont, bool inOddRow)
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
            rows.insert(rows.end(), literals[b].begin(), literals[b].end());
            rows.insert(rows.end(), before[b].begin(), before[b].end());
            if (filled[b])
                rows.insert(rows.end(), cells[b].begin(), cells[b].end());
        }
        rows.insert(rows.end(), literals.back().begin(), literals.back().end());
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
    VString text;
    if (inValue != nullptr) {
        VString formatted;
        FormatString(inValue, VString(), formatted);
        OutputHTMLString(formatted, text);
        QRHtml_Paragraph(text);
    }
    const VString cell = QRFile_FromBG(QRHtml_Content(QRFile_ToBG(fHeaderTemplate), "#8ZQRCol"));
    VQRFontInfo font;
    if (inColumn != nullptr)
        font = inColumn->titleFont;
    fLine.AppendString(SetDataField(text, cell, font));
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
    VString text;
    if (inHideRepeated == 0) {
        bool first = true;
        for (const auto& value : inValues) {
            if (value == nullptr)
                continue;
            if (!first)
                text.AppendString(VString("<br>"));
            first = false;
            const bool isText = dynamic_cast<const VString*>(value.get()) != nullptr;
            const VString format = isText && inRowKind >= 2 ? VString() : QRFile_Format(inColumn, inRowKind);
            VString formatted, escaped;
            FormatString(value.get(), format, formatted);
            OutputHTMLString(formatted, escaped);
            text.AppendString(escaped);
            if (format.IsEmpty())
                QRHtml_Paragraph(text);
        }
        fRowHasContent = true;
    }
    const int32_t index = QRHtml_ColumnIndex(fDocument, inColumn);
    VQRFontInfo font;
    if (fDocument != nullptr && index >= 0)
        fDocument->GetFontInfo(index, inRowKind, font);
    const int32_t number = index + 1;
    if (fRowPlan != nullptr && fRowPlan->compiled)
        return fRowPlan->AddCell(number, text, font, (fRowsStarted % 2) == 1);

    // A block numbered for the column takes the cell; otherwise the cell
    // goes before the last unnumbered block, which stays for the next ones.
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
            fLine = QRFile_FromBG(line.Left(at) + QRFile_ToBG(SetDataField(text, QRFile_FromBG(content), font)) +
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
                              QRFile_ToBG(SetDataField(text, QRFile_FromBG(unnumberedContent), font)) +
                              line.Mid(unnumbered));
}

void VQROutput_HtmlFile::EndRow()
{
    if (!fRowHasContent || fRowPlan == nullptr)
        return;
    if (fRowPlan->compiled)
        return fRowPlan->EndRow();
    BGString line = QRFile_ToBG(fLine);
    const BGString& name = QRHtml_Name("#8ZQRCol");
    for (;;) {
        const int at = line.FindTag(0, name, nullptr, false, nullptr, true);
        const int end = at < 0 ? -1 : line.FindTagContent(at, name, nullptr, nullptr, true);
        if (end < 0)
            break;
        line = line.Left(at) + line.Mid(end);
    }
    QRUnits_Append(fRowPlan->rows, line.GetText(), size_t(line.GetLength()));
}

void VQROutput_HtmlFile::EndDocument()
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
    // The rows go in place of the row block, their line feeds written as
    // line breaks like every replaced text.
    const int at = page.FindTag(0, QRHtml_Name("#8ZQRRow"), nullptr, false, nullptr, true);
    const int end = at < 0 ? -1 : page.FindTagContent(at, QRHtml_Name("#8ZQRRow"), nullptr, nullptr, true);
    if (end < 0) {
        WriteBytes(QRFile_FromBG(page).ToStdString());
    } else {
        WriteBytes(QRFile_FromBG(page.Left(at)).ToStdString());
        if (fRowPlan != nullptr)
            WriteBytes(QRUnits_UTF8WithLineBreaks(fRowPlan->rows));
        WriteBytes(QRFile_FromBG(page.Mid(end)).ToStdString());
    }
    fRowPlan.reset();
    CloseOutputStream();
}
