// Quick reports written to a delimited text file or to an HTML page made
// from a template.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VValue.h"
#include "quickreport/VQRDocument.h"
#include "quickreport/VQROutputSettings.h"
#include "values/BGString.h"
#include "values/context/VDatabaseAccess.h"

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

VQROutput_File::~VQROutput_File() { CloseOutputStream(); }

bool VQROutput_File::OpenOutputStream()
{
    CloseOutputStream();
    if (!fFileName.IsEmpty())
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

// A paragraph cannot sit inside the inline tags of the font and the face:
// when the cell template puts them around the data and the text is one
// paragraph, the paragraph goes around the outermost of them instead.
void QRHtml_HoistParagraph(BGString& ioCell, BGString& ioText)
{
    const int length = ioText.GetLength();
    if (length < 7 || BGstrcmp(ioText.Left(3), BGString("<p>")) != 0 ||
        BGstrcmp(ioText.Right(4), BGString("</p>")) != 0)
        return;
    int dataLength = 0;
    const int data = ioCell.FindTag(0, QRHtml_Name("#8ZQRData"), &dataLength, false, nullptr, true);
    if (data < 0)
        return;
    int first = data;
    int last = data + dataLength;
    for (const auto& [opener, closer] : {std::pair{"#8ZQRFont", "/#8ZQRFont"}, std::pair{"#8ZQRFace", "/#8ZQRFace"}}) {
        const int open = ioCell.FindTag(0, QRHtml_Name(opener), nullptr, false, nullptr, true);
        int closeLength = 0;
        const int close = ioCell.FindTag(0, QRHtml_Name(closer), &closeLength, false, nullptr, true);
        if (open < 0 || open > data || close < data)
            continue;
        first = std::min(first, open);
        last = std::max(last, close + closeLength);
    }
    if (first == data)
        return;
    ioCell =
        ioCell.Left(first) + BGString("<p>") + ioCell.Mid(first, last - first) + BGString("</p>") + ioCell.Mid(last);
    ioText = ioText.Mid(3, length - 7);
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
    BGString cell = QRFile_ToBG(inCell);
    BGString text = inText.IsEmpty() ? BGString("&nbsp;") : QRFile_ToBG(inText);
    QRHtml_HoistParagraph(cell, text);
    QRHtml_ReplaceTag(cell, "#8ZQRData", text);
    const int32_t back = (fRowsStarted % 2) == 1 && inFont.altBackColor >= 0 ? inFont.altBackColor : inFont.backColor;
    QRHtml_ReplaceTag(cell, "#8ZQRBgcolor", QRHtml_Color(back));
    BGString open, close;
    if (inFont.style & 1) {
        open += "<B>";
    }
    if (inFont.style & 2)
        open += "<I>";
    if (inFont.style & 4)
        open += "<U>";
    if (inFont.style & 4)
        close += "</U>";
    if (inFont.style & 2)
        close += "</I>";
    if (inFont.style & 1)
        close += "</B>";
    QRHtml_ReplaceTag(cell, "#8ZQRFace", open);
    QRHtml_ReplaceTag(cell, "/#8ZQRFace", close);
    BGString font("<span ");
    if (inFont.justification != 0) {
        font += "style=\"text-align:";
        font += QRHtml_Justification(inFont.justification);
        font += "\"";
    }
    font += "><font name=\"";
    font += QRHtml_Escaped(inFont.fontName);
    font += "\" color=\"";
    font += QRHtml_Color(inFont.textColor);
    font += "\">";
    QRHtml_ReplaceTag(cell, "#8ZQRFont", font);
    QRHtml_ReplaceTag(cell, "/#8ZQRFont", BGString("</font></span>"));
    return QRFile_FromBG(cell);
}

bool VQROutput_HtmlFile::StartDocument()
{
    fLine.Clear();
    fHeaderText.Clear();
    fRowsText.Clear();
    fRowsStarted = 0;
    if (fTemplate.IsEmpty())
        return false;
    const BGString page = QRFile_ToBG(fTemplate);
    fRowTemplate = QRFile_FromBG(QRHtml_Content(page, "#8ZQRRow"));
    fHeaderTemplate = QRFile_FromBG(QRHtml_Content(page, "#8ZQRHeader"));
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
    if (!fRowHasContent)
        return;
    BGString line = QRFile_ToBG(fLine);
    const BGString& name = QRHtml_Name("#8ZQRCol");
    for (;;) {
        const int at = line.FindTag(0, name, nullptr, false, nullptr, true);
        const int end = at < 0 ? -1 : line.FindTagContent(at, name, nullptr, nullptr, true);
        if (end < 0)
            break;
        line = line.Left(at) + line.Mid(end);
    }
    fRowsText.AppendString(QRFile_FromBG(line));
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
    QRHtml_ReplaceBetweenTags(page, "#8ZQRRow", QRFile_ToBG(fRowsText));
    WriteBytes(QRFile_FromBG(page).ToStdString());
    CloseOutputStream();
}
