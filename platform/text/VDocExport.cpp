// The HTML page, MIME web archive, text form and DOCX package of a styled
// document. All of them walk the document's body in order (paragraphs and
// tables of cells), write each run with its own style, expressions as their
// values (or, in DOCX, as field codes) and inline pictures from the bytes
// the document keeps. Texts are written as UTF-8 with the characters XML
// does not allow left out.
#include "platform/text/VDocExport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/detail/TextMarkup.h"
#include "platform/zip/VZipArchive.h"

namespace ovak {

namespace {

std::string docexp_UTF8(const std::u16string& inText) { return text_detail::FromU16(inText).ToStdString(); }

// Escapes a UTF-8 text for XML content or attributes; characters XML 1.0
// does not allow (controls but tab and line feed) are dropped.
void docexp_Escape(std::string& ioOut, const std::string& inText)
{
    for (char c : inText) {
        switch (c) {
            case '&':
                ioOut += "&amp;";
                break;
            case '<':
                ioOut += "&lt;";
                break;
            case '>':
                ioOut += "&gt;";
                break;
            case '"':
                ioOut += "&quot;";
                break;
            default:
                // The cast matters: the bytes of multi-byte UTF-8 characters are 0x80 and above,
                // negative where char is signed, and would otherwise be dropped as controls. A
                // carriage return is dropped here.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                    ioOut += c;
                break;
        }
    }
}

std::string docexp_Escaped(const std::string& inText)
{
    std::string out;
    docexp_Escape(out, inText);
    return out;
}

std::string docexp_Hex(uint32_t inColor)
{
    // Six digits and the terminator fit. The mask takes the alpha byte away, so 0xFF12AB00 gives
    // 12AB00; callers test alpha themselves where a transparent colour means none.
    char text[8];
    std::snprintf(text, sizeof(text), "%06X", unsigned(inColor & 0xFFFFFF));
    return text;
}

std::string docexp_Number(double inValue)
{
    char text[32];
    // Six significant digits without trailing zeros: 595.28 stays 595.28 and 12.0 becomes 12.
    std::snprintf(text, sizeof(text), "%.6g", inValue);
    return text;
}

// Indexed like the four-sided arrays of VDocParagraphBox, so the order must stay left, top, right,
// bottom. The words serve both in CSS property names and as DOCX border element names.
const char* const kDocExpSides[4] = {"left", "top", "right", "bottom"};
// Indexed by eDocBorderStyle, whose codes run from 0 to 9 without gaps.
const char* const kDocExpBorderWords[10] = {"none",   "hidden", "dotted", "dashed", "solid",
                                            "double", "groove", "ridge",  "inset",  "outset"};

// The CSS of a paragraph's box: margins, borders, paddings, background,
// first-line indent, line height and direction.
std::string docexp_BoxCSS(const VDocParagraphBox& inBox)
{
    // Values that are zero or unset are left out, so a plain box yields an empty string and the
    // paragraph can do without a style attribute.
    std::string css;
    for (size_t i = 0; i < 4; ++i) {
        const std::string side = kDocExpSides[i];
        if (inBox.fMargin[i] != 0)
            css += "margin-" + side + ":" + docexp_Number(inBox.fMargin[i]) + "pt;";
        if (inBox.fPadding[i] != 0)
            css += "padding-" + side + ":" + docexp_Number(inBox.fPadding[i]) + "pt;";
        // The clamp keeps a style code outside 0 to 9 from reading past the table of words.
        if (inBox.fBorder[i] > 0)
            css += "border-" + side + ":" + docexp_Number(inBox.fBorder[i]) + "pt " +
                   kDocExpBorderWords[std::clamp(inBox.fBorderStyle[i], 0, 9)] + " #" +
                   docexp_Hex(inBox.fBorderColor[i]) + ";";
    }
    if (inBox.fRadius > 0)
        css += "border-radius:" + docexp_Number(inBox.fRadius) + "pt;";
    // The top byte is alpha. At 0 there is no background, and writing the remaining digits would
    // paint one.
    if ((inBox.fBackground >> 24) != 0)
        css += "background-color:#" + docexp_Hex(inBox.fBackground) + ";";
    if (inBox.fIndent != 0)
        css += "text-indent:" + docexp_Number(inBox.fIndent) + "pt;";
    // The factor wins over the absolute height when both are set; a factor of 1.5 is written as
    // 150%.
    if (inBox.fLineFactor > 0)
        css += "line-height:" + docexp_Number(inBox.fLineFactor * 100) + "%;";
    else if (inBox.fLineAbsolute > 0)
        css += "line-height:" + docexp_Number(inBox.fLineAbsolute) + "pt;";
    if (inBox.fRightToLeft)
        css += "direction:rtl;";
    if (inBox.fAvoidBreakInside)
        css += "page-break-inside:avoid;";
    return css;
}

// The paragraph properties of a DOCX paragraph's box in their schema's
// order: borders, shading, direction, spacing, indents (twips, eighths of
// a point for borders).
std::string docexp_BoxDOCX(const VDocParagraphBox& inBox)
{
    // A twip is a twentieth of a point. The integer conversion cuts toward zero, so a half is
    // added away from zero first: 56.69 points give 1134.3 and then 1134, and -1.01 points give
    // -20.7 and then -20.
    auto twips = [](double inPoints) { return std::to_string(int64_t(inPoints * 20 + (inPoints < 0 ? -0.5 : 0.5))); };
    std::string props;
    std::string borders;
    // The schema wants top, left, bottom, right while the arrays start at the left, hence the
    // indexes 1, 0, 3, 2.
    for (const size_t i : {size_t(1), size_t(0), size_t(3), size_t(2)}) {
        if (inBox.fBorder[i] <= 0)
            continue;
        // The same ten style codes in the words of DOCX; a hidden border is written as none.
        static const char* const kWords[10] = {"none",   "none",          "dotted",       "dashed", "single",
                                               "double", "threeDEngrave", "threeDEmboss", "inset",  "outset"};
        // Widths are in eighths of a point, held between 2 and 96, which is a quarter of a point
        // to 12 points: 1.5 points give 12. The padding goes along as the distance from border to
        // text in whole points, so padding on a side without a border is not written.
        borders += std::string("<w:") + kDocExpSides[i] + " w:val=\"" +
                   kWords[std::clamp(inBox.fBorderStyle[i], 0, 9)] + "\" w:sz=\"" +
                   std::to_string(std::clamp(int64_t(inBox.fBorder[i] * 8 + 0.5), int64_t(2), int64_t(96))) +
                   "\" w:space=\"" + std::to_string(int64_t(inBox.fPadding[i] + 0.5)) + "\" w:color=\"" +
                   docexp_Hex(inBox.fBorderColor[i]) + "\"/>";
    }
    if (!borders.empty())
        props += "<w:pBdr>" + borders + "</w:pBdr>";
    if ((inBox.fBackground >> 24) != 0)
        props += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + docexp_Hex(inBox.fBackground) + "\"/>";
    if (inBox.fRightToLeft)
        props += "<w:bidi/>";
    // One set value among the four is enough for the element, and before and after are then both
    // written. Negative margins become 0, since these distances are unsigned in the format.
    if (inBox.fMargin[1] != 0 || inBox.fMargin[3] != 0 || inBox.fLineFactor > 0 || inBox.fLineAbsolute > 0) {
        props += "<w:spacing w:before=\"" + twips(std::max(inBox.fMargin[1], 0.0)) + "\" w:after=\"" +
                 twips(std::max(inBox.fMargin[3], 0.0)) + "\"";
        // With the rule auto the line value counts 240ths of a line, so a factor of 1.5 gives 360;
        // with exact it is in twips, so 14 points give 280.
        if (inBox.fLineFactor > 0)
            props += " w:line=\"" + std::to_string(int64_t(inBox.fLineFactor * 240 + 0.5)) + "\" w:lineRule=\"auto\"";
        else if (inBox.fLineAbsolute > 0)
            props += " w:line=\"" + twips(inBox.fLineAbsolute) + "\" w:lineRule=\"exact\"";
        props += "/>";
    }
    if (inBox.fMargin[0] != 0 || inBox.fMargin[2] != 0 || inBox.fIndent != 0) {
        props += "<w:ind w:left=\"" + twips(inBox.fMargin[0]) + "\" w:right=\"" + twips(inBox.fMargin[2]) + "\"";
        // A negative indent is written as a hanging one with its sign turned: -18 points give a
        // hanging indent of 360 twips. The two attributes exclude each other.
        if (inBox.fIndent > 0)
            props += " w:firstLine=\"" + twips(inBox.fIndent) + "\"";
        else if (inBox.fIndent < 0)
            props += " w:hanging=\"" + twips(-inBox.fIndent) + "\"";
        props += "/>";
    }
    return props;
}

// What a run shows: an expression's value (through the evaluator), else
// its own text.
std::string docexp_RunText(const VTextRun& inRun, const VRefEvaluator* inEvaluator)
{
    // The evaluator pointer may be null or hold no function. In both cases, and when the
    // evaluation fails, the run's own text is shown.
    if (inRun.fRefKind == int32_t(kSpanTextRef_Expression) && inEvaluator != nullptr && *inEvaluator) {
        VString value;
        if ((*inEvaluator)(inRun.fRefSource, value))
            return value.ToStdString();
    }
    return docexp_UTF8(inRun.fText);
}

// The bytes of an inline picture run (its image's "#n" source), or null.
const std::string* docexp_PictureOfRun(const VDocText& inDoc, const VTextRun& inRun, const VDocImage** outImage)
{
    // Null makes the callers write the run as text. It is returned for a run of another kind, for
    // an id that no inline image has and for an image without a source.
    if (inRun.fRefKind != int32_t(kSpanTextRef_Image))
        return nullptr;
    for (const auto& image : inDoc.GetInlineImages()) {
        if (!image->GetID().EqualToStringRaw(inRun.fRefSource))
            continue;
        const auto source = image->GetProperties().find(kDOC_PROP_IMAGE_SOURCE);
        if (source == image->GetProperties().end())
            return nullptr;
        if (outImage != nullptr)
            *outImage = image.Get();
        // The address returned is the key under which ToMHTML and the DOCX writer know the
        // picture, so the document's pictures must not change during an export.
        return inDoc.GetPictureData(source->second.GetString());
    }
    return nullptr;
}

// A picture's size in points: its width and height properties, else a
// square of 72 points.
void docexp_PictureSize(const VDocImage* inImage, double& outWidth, double& outHeight)
{
    outWidth = outHeight = 72;
    if (inImage == nullptr)
        return;
    // Each dimension is replaced on its own and only by a number above zero: an image that states
    // a width of 100 and no height becomes 100 by 72.
    const auto number = [inImage](eDocProperty inProperty, double& ioValue) {
        const auto it = inImage->GetProperties().find(inProperty);
        if (it != inImage->GetProperties().end() && !it->second.GetNumbers().empty() &&
            it->second.GetNumbers().front() > 0)
            ioValue = it->second.GetNumbers().front();
    };
    number(kDOC_PROP_WIDTH, outWidth);
    number(kDOC_PROP_HEIGHT, outHeight);
}

// The blocks of a flow in order, paragraphs and tables.
template <typename OnParagraph, typename OnTable>
void docexp_WalkFlow(const VDocNode& inFlow, OnParagraph inParagraph, OnTable inTable)
{
    for (size_t i = 0; i < inFlow.GetChildCount(); ++i) {
        // RetainChild hands over a reference, and false makes the pointer take it without adding
        // another.
        VRefPtr<VDocNode> child(inFlow.RetainChild(int32_t(i)), false);
        if (!child)
            continue;
        // The type decides the cast; other kinds of node are passed over without output.
        if (child->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            inParagraph(static_cast<const VDocParagraph&>(*child));
        else if (child->GetType() == kDOC_NODE_TYPE_TABLE)
            inTable(static_cast<const VDocTable&>(*child));
    }
}

// ---- HTML ----

std::string docexp_CSS(const VTextStyle& inStyle)
{
    std::string css;
    if (inStyle.Has(VTextStyle::kFont) && !inStyle.fFont.IsEmpty())
        css += "font-family:'" + docexp_Escaped(inStyle.fFont.ToStdString()) + "';";
    if (inStyle.Has(VTextStyle::kSize) && inStyle.fSize > 0)
        css += "font-size:" + docexp_Number(inStyle.fSize) + "pt;";
    // Bold and italic are written when off, too, because a run's CSS is a difference from its
    // paragraph's and may have to cancel what it inherits.
    if (inStyle.Has(VTextStyle::kBold))
        css += inStyle.fBold ? "font-weight:bold;" : "font-weight:normal;";
    if (inStyle.Has(VTextStyle::kItalic))
        css += inStyle.fItalic ? "font-style:italic;" : "font-style:normal;";
    // Underline and strike share one CSS property, so they go into a single declaration; of two
    // declarations only the last would count.
    if ((inStyle.Has(VTextStyle::kUnderline) && inStyle.fUnderline) ||
        (inStyle.Has(VTextStyle::kStrike) && inStyle.fStrike)) {
        css += "text-decoration:";
        if (inStyle.fUnderline && inStyle.Has(VTextStyle::kUnderline))
            css += " underline";
        if (inStyle.fStrike && inStyle.Has(VTextStyle::kStrike))
            css += " line-through";
        css += ";";
    }
    if (inStyle.Has(VTextStyle::kColor))
        css += "color:#" + docexp_Hex(inStyle.fColor) + ";";
    if (inStyle.Has(VTextStyle::kBackColor) && (inStyle.fBackColor >> 24) != 0)
        css += "background-color:#" + docexp_Hex(inStyle.fBackColor) + ";";
    return css;
}

const char* docexp_Align(const VTextStyle& inStyle)
{
    // Null means that no alignment is stated and the callers write none, which differs from a
    // stated left.
    if (!inStyle.Has(VTextStyle::kAlign))
        return nullptr;
    switch (inStyle.fAlign) {
        case VTextStyle::kAlignCenter:
            return "center";
        case VTextStyle::kAlignRight:
            return "right";
        case VTextStyle::kAlignJustify:
            return "justify";
        default:
            return "left";
    }
}

// Where the page finds a picture: a data address, or a part of the archive.
using DocExpPictureRef = std::function<std::string(const std::string& inBytes)>;

// Builds the page in fOut, appending in document order. A cell's content comes back through Flow,
// so nested tables need no handling of their own. fPictureRef decides how a picture is addressed,
// which is the one difference between the page of ToHTML and that of ToMHTML.
struct DocExpHTML {
    const VDocText& fDoc;
    const VRefEvaluator* fEvaluator;
    DocExpPictureRef fPictureRef;
    std::string fOut;

    void Paragraph(const VDocParagraph& inPara)
    {
        const VStyledText& text = inPara.GetText();
        fOut += "<p";
        const std::string base = docexp_CSS(text.GetBaseStyle());
        const char* align = docexp_Align(text.GetBaseStyle());
        const std::string box = docexp_BoxCSS(VDocBox::ResolveParagraph(fDoc, inPara));
        // The attribute is opened only when something goes into it. Every declaration ends in a
        // semicolon, so the pieces can be joined as they are.
        if (!base.empty() || align != nullptr || !box.empty()) {
            fOut += " style=\"" + base;
            if (align != nullptr)
                fOut += std::string("text-align:") + align + ";";
            fOut += box + "\"";
        }
        fOut += ">";
        for (const VTextRun& run : text.GetRuns()) {
            const VDocImage* image = nullptr;
            // A picture run is finished inside this block; one without bytes falls through to its
            // text.
            if (const std::string* bytes = docexp_PictureOfRun(fDoc, run, &image)) {
                double width = 0, height = 0;
                docexp_PictureSize(image, width, height);
                const std::string alt = image != nullptr ? image->GetAltText().ToStdString() : std::string();
                fOut += "<img src=\"" + docexp_Escaped(fPictureRef(*bytes)) + "\" alt=\"" + docexp_Escaped(alt) +
                        "\" style=\"width:" + docexp_Number(width) + "pt;height:" + docexp_Number(height) + "pt\"/>";
                continue;
            }
            // Escaping comes first, so that the break tags put in afterwards stay tags. The search
            // for the next line feed goes on 5 characters later, the length of the tag.
            std::string shown = docexp_Escaped(docexp_RunText(run, fEvaluator));
            // Line breaks inside a paragraph.
            for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 5))
                shown.replace(at, 1, "<br/>");
            // The paragraph element already carries the base style, so a run states just what
            // differs, and a run that looks like its paragraph gets no span.
            const std::string css = docexp_CSS(run.fStyle.DifferenceFrom(text.GetBaseStyle()));
            const bool link = run.fRefKind == int32_t(kSpanTextRef_URL);
            if (link)
                fOut += "<a href=\"" + docexp_Escaped(run.fRefSource.ToStdString()) + "\">";
            if (!css.empty())
                fOut += "<span style=\"" + css + "\">" + shown + "</span>";
            else
                fOut += shown;
            if (link)
                fOut += "</a>";
        }
        // Browsers give an empty paragraph no height; the break makes it one line high.
        if (text.GetLength() == 0)
            fOut += "<br/>";
        fOut += "</p>\n";
    }
    void Table(const VDocTable& inTable)
    {
        fOut += "<table border=\"1\" style=\"border-collapse:collapse\">\n";
        for (size_t r = 0; r < inTable.GetChildCount(); ++r) {
            VRefPtr<VDocNode> row(inTable.RetainChild(int32_t(r)), false);
            if (!row)
                continue;
            fOut += "<tr>";
            for (size_t c = 0; c < row->GetChildCount(); ++c) {
                VRefPtr<VDocNode> cell(row->RetainChild(int32_t(c)), false);
                if (!cell)
                    continue;
                // Flow writes the cell's paragraphs and calls Table again for a table inside the
                // cell.
                fOut += "<td>";
                Flow(*cell);
                fOut += "</td>";
            }
            fOut += "</tr>\n";
        }
        fOut += "</table>\n";
    }
    void Flow(const VDocNode& inFlow)
    {
        docexp_WalkFlow(
            inFlow, [this](const VDocParagraph& inPara) { Paragraph(inPara); },
            [this](const VDocTable& inTable) { Table(inTable); });
    }
    std::string Page(const VString& inTitle)
    {
        fOut = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>" +
               docexp_Escaped(inTitle.ToStdString()) + "</title>\n</head>\n<body>\n";
        Flow(fDoc);
        fOut += "</body>\n</html>\n";
        // The result is a member, so a plain return would copy it; the callers do not use the
        // object's text after this.
        return std::move(fOut);
    }
};

}   // namespace

const char* VDocExport::PictureMIMEType(const std::string& inBytes)
{
    // The type is found from the bytes alone, so the data address, the archive part and the
    // package's content type agree for one picture.
    return VDocImagePictureDataManager::SniffMIMEType(inBytes.data(), inBytes.size());
}

const char* VDocExport::PictureExtension(const std::string& inBytes)
{
    // Held as a std::string so that the comparisons below compare characters and not pointers.
    const std::string type = PictureMIMEType(inBytes);
    if (type == "image/png")
        return "png";
    if (type == "image/jpeg")
        return "jpeg";
    if (type == "image/gif")
        return "gif";
    if (type == "image/bmp")
        return "bmp";
    if (type == "image/svg+xml")
        return "svg";
    if (type == "application/pdf")
        return "pdf";
    // Other types still get an extension, since the package declares a picture's content type by
    // it.
    return "bin";
}

std::string VDocExport::ToHTML(const VDocText& inDoc, const VRefEvaluator* inEvaluator, const VString& inTitle)
{
    // The picture's bytes are written into the page itself, so a picture shown twice is held there
    // twice.
    DocExpHTML html{inDoc, inEvaluator, [](const std::string& inBytes) {
                        return std::string("data:") + PictureMIMEType(inBytes) + ";base64," + vBase64Encode(inBytes);
                    }};
    return html.Page(inTitle);
}

std::string VDocExport::ToMHTML(const VDocText& inDoc, const VRefEvaluator* inEvaluator, const VString& inTitle)
{
    // Each picture is one part, however often the page shows it.
    std::map<const std::string*, std::string> parts;
    // The map is sorted by address, which says nothing about the page; this list keeps the order
    // of first use, in which the parts are written.
    std::vector<const std::string*> order;
    DocExpHTML html{inDoc, inEvaluator, [&parts, &order](const std::string& inBytes) {
                        // emplace leaves an existing entry alone. A new picture takes its number
                        // from the size of the list before it is added: the first is
                        // picture1@document, and the page refers to it as cid:picture1@document.
                        auto [it, added] = parts.emplace(&inBytes, std::string());
                        if (added) {
                            it->second = "picture" + std::to_string(order.size() + 1) + "@document";
                            order.push_back(&inBytes);
                        }
                        return "cid:" + it->second;
                    }};
    // The page must be built before the parts are written, because building it is what fills parts
    // and order.
    const std::string page = html.Page(inTitle);
    // Base64 uses neither hyphen nor underscore, so the encoded parts cannot contain this line.
    const std::string boundary = "----=_8Z_document_part_boundary";
    std::string out = "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"" +
                      boundary + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
    out += "--" + boundary +
           "\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Location: document.html\r\n\r\n";
    // Wrapped at 76 characters, the longest line MIME allows for base64.
    out += vBase64Encode(page, 76) + "\r\n";
    for (const std::string* bytes : order) {
        // The Content-ID holds the same name in angle brackets and without cid:, which is how a
        // reader matches the page's address to the part.
        out += "--" + boundary + "\r\nContent-Type: " + PictureMIMEType(*bytes) +
               "\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <" + parts[bytes] + ">\r\n\r\n";
        out += vBase64Encode(*bytes, 76) + "\r\n";
    }
    // The two hyphens after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

VString VDocExport::ToText(const VDocText& inDoc)
{
    // The pictures the document keeps go with the text as data addresses
    // in place of their "#n" names. Only the sources of picture tags are
    // changed: text content never holds an unescaped "<".
    std::string text = VDocHTMLParserSerializer::SerializeDocument(inDoc).ToStdString();
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    // Each turn copies the text before a tag, then the tag itself, changed or not. It leaves at on
    // the closing bracket, which goes out with the next piece.
    for (size_t tag = text.find("<img", at); tag != std::string::npos; tag = text.find("<img", at)) {
        const size_t end = text.find('>', tag);
        // A tag that is not closed ends the scan, and the rest is copied unchanged after the loop.
        if (end == std::string::npos)
            break;
        std::string element = text.substr(tag, end - tag);
        const size_t src = element.find(" src=\"#");
        if (src != std::string::npos) {
            // The pattern is 7 characters long and ends in the # sign, so 6 lands on that sign and
            // the id includes it.
            const size_t valueStart = src + 6, valueEnd = element.find('"', valueStart);
            if (valueEnd != std::string::npos) {
                const VString id(element.substr(valueStart, valueEnd - valueStart).c_str());
                // A name for which the document has no bytes stays as it is.
                if (const std::string* bytes = inDoc.GetPictureData(id))
                    element.replace(valueStart, valueEnd - valueStart,
                                    std::string("data:") + PictureMIMEType(*bytes) + ";base64," +
                                        vBase64Encode(*bytes));
            }
        }
        out.append(text, at, tag - at);
        out += element;
        at = end;
    }
    out.append(text, at, std::string::npos);
    return VString(out.c_str());
}

VDocText* VDocExport::FromText(const VString& inText)
{
    VDocText* doc = VDocHTMLParserSerializer::ParseDocument(inText);
    if (doc == nullptr)
        return nullptr;
    // Pictures given as base64 data addresses become bytes the document
    // keeps; other addresses stay as they are.
    for (const auto* images : {&doc->GetInlineImages(), &doc->GetFloatingImages()})
        for (const auto& image : *images) {
            auto source = image->GetProperties().find(kDOC_PROP_IMAGE_SOURCE);
            if (source == image->GetProperties().end())
                continue;
            const std::string url = source->second.GetString().ToStdString();
            const size_t comma = url.find(',');
            // The comma must be at 12 or later, the length of data: and ;base64 together, so that
            // comma - 7 neither wraps below zero nor falls into the scheme. In
            // data:image/png;base64,AAAA the marker starts at 14, the comma is at 21 and the
            // payload begins at 22.
            if (url.compare(0, 5, "data:") != 0 || comma == std::string::npos || comma < 12 ||
                url.compare(comma - 7, 7, ";base64") != 0)
                continue;
            // Filled by the decoder; when decoding fails the image keeps the address it came with.
            std::string bytes;
            if (!vBase64Decode(std::string_view(url).substr(comma + 1), bytes))
                continue;
            // The source becomes the name the document gives the bytes, which is what
            // docexp_PictureOfRun later looks up.
            source->second.SetString(doc->AddPictureData(std::move(bytes)));
        }
    return doc;
}

// ---- DOCX ----

namespace {

constexpr const char* kDocxMainNS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kDocxRelNS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// An inch is 914400 of these units and 72 points, so a point is 12700; the default picture of 72
// points is 914400 units wide.
constexpr double kDocxEMUPerPoint = 12700;

struct DocExpDOCX {
    const VDocText& fDoc;
    const VRefEvaluator* fEvaluator;
    const VDocExport::FieldConverter* fFields;
    std::string fBody;
    // The pictures' bytes by their media names, in order.
    std::vector<std::pair<std::string, const std::string*>> fMedia;
    // Leads from a picture's address to its index in fMedia; the index plus one is the number in
    // its file name and relationship id.
    std::map<const std::string*, size_t> fMediaIndex;
    // Where the body is: the section the walk is in (1-based), how deep in
    // cells and headers, and where the last paragraph of the body opened
    // and ended its properties (npos: none), so that a section's
    // properties can end it.
    int32_t fSection = 1;
    // 0 in the body itself. Paragraph and Table touch the section state only at that depth.
    int32_t fDepth = 0;
    // True until the body's first paragraph or table, so that a section start there does not close
    // a section with nothing in it.
    bool fFirstBlock = true;
    size_t fLastParaOpen = std::string::npos;
    size_t fLastPPrEnd = std::string::npos;
    // The header and footer parts (word/header1.xml, ...) by the flow they
    // show; a null flow is the empty part that keeps a section from
    // taking the previous section's headers, as DOCX readers otherwise do.
    struct Part {
        std::string fName;
        std::string fXML;
        bool fHeader;
    };
    std::vector<Part> fParts;
    // Keyed by flow and kind, so the null flow can have one empty header part and one empty footer
    // part.
    std::map<std::pair<const VDocContainer*, bool>, size_t> fPartIndex;

    static std::string RunProperties(const VTextStyle& inStyle)
    {
        // The elements below follow the order of the schema, which strict readers insist on; a new
        // one has to go in at its place.
        std::string props;
        if (inStyle.Has(VTextStyle::kFont) && !inStyle.fFont.IsEmpty()) {
            const std::string font = docexp_Escaped(inStyle.fFont.ToStdString());
            props += "<w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font + "\" w:cs=\"" + font + "\"/>";
        }
        // Written only when on: the caller passes the whole style of the run, and the package
        // defines no style beneath it that would have to be cancelled.
        if (inStyle.Has(VTextStyle::kBold) && inStyle.fBold)
            props += "<w:b/>";
        if (inStyle.Has(VTextStyle::kItalic) && inStyle.fItalic)
            props += "<w:i/>";
        if (inStyle.Has(VTextStyle::kStrike) && inStyle.fStrike)
            props += "<w:strike/>";
        if (inStyle.Has(VTextStyle::kColor))
            props += "<w:color w:val=\"" + docexp_Hex(inStyle.fColor) + "\"/>";
        // Font sizes are in half points: 10.5 points give 21.
        if (inStyle.Has(VTextStyle::kSize) && inStyle.fSize > 0)
            props += "<w:sz w:val=\"" + std::to_string(int(inStyle.fSize * 2 + 0.5)) + "\"/>";
        if (inStyle.Has(VTextStyle::kUnderline) && inStyle.fUnderline)
            props += "<w:u w:val=\"single\"/>";
        if (inStyle.Has(VTextStyle::kBackColor) && (inStyle.fBackColor >> 24) != 0)
            props += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + docexp_Hex(inStyle.fBackColor) + "\"/>";
        return props.empty() ? props : "<w:rPr>" + props + "</w:rPr>";
    }

    // A run of text; line breaks inside the paragraph become breaks.
    void TextRun(const std::string& inProps, const std::string& inText)
    {
        fBody += "<w:r>" + inProps;
        size_t from = 0;
        while (true) {
            // For the last piece at is npos; at - from is then larger than what is left, and
            // substr stops at the end of the text. An empty text still gives one empty text
            // element. The preserve attribute keeps spaces at the ends of a piece.
            const size_t at = inText.find('\n', from);
            fBody += "<w:t xml:space=\"preserve\">" + docexp_Escaped(inText.substr(from, at - from)) + "</w:t>";
            if (at == std::string::npos)
                break;
            fBody += "<w:br/>";
            from = at + 1;
        }
        fBody += "</w:r>";
    }

    void Picture(const std::string& inBytes, const VDocImage* inImage)
    {
        // The index offered is the size of the list before the picture is added. A picture seen
        // before keeps its first index and adds nothing to fMedia.
        auto [it, added] = fMediaIndex.emplace(&inBytes, fMedia.size());
        if (added)
            fMedia.emplace_back(
                "image" + std::to_string(fMedia.size() + 1) + "." + VDocExport::PictureExtension(inBytes), &inBytes);
        const std::string number = std::to_string(it->second + 1);
        double width = 0, height = 0;
        docexp_PictureSize(inImage, width, height);
        const std::string cx = std::to_string(int64_t(width * kDocxEMUPerPoint));
        const std::string cy = std::to_string(int64_t(height * kDocxEMUPerPoint));
        fBody += "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + cx +
                 "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + std::to_string(fMedia.size() + 100) + "\" name=\"Picture " +
                 number +
                 "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                 "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"" +
                 fMedia[it->second].first + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg" +
                 number +
                 "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                 "<a:ext cx=\"" +
                 cx + "\" cy=\"" + cy +
                 "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                 "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    }

    void Paragraph(const VDocParagraph& inPara)
    {
        const VStyledText& text = inPara.GetText();
        // A paragraph that starts a section ends the one before: its
        // properties go into the last paragraph of that section (a new page
        // follows by them).
        const bool body = fDepth == 0;
        // The properties are those of the section being left, so they are made before fSection is
        // raised. Making them may write header parts, but these are built apart from fBody and
        // leave the saved places valid.
        if (body && inPara.StartsSection() && !fFirstBlock) {
            EndSection(SectionProperties(fSection));
            ++fSection;
        }
        if (body) {
            fFirstBlock = false;
            // The opening tag is not in fBody yet; it is 5 characters long, so this is the place
            // just after it.
            fLastParaOpen = fBody.size() + 5;
            fLastPPrEnd = std::string::npos;
        }
        fBody += "<w:p>";
        std::string paraProps;
        const VDocParagraphBox box = VDocBox::ResolveParagraph(fDoc, inPara);
        // From here to the alignment the order is the schema's: kept lines, page break, widow
        // control, the box, then the alignment.
        if (box.fAvoidBreakInside)
            paraProps += "<w:keepLines/>";
        if (inPara.GetBreakBefore() != VDocParagraph::kBreakBefore_None)
            paraProps += "<w:pageBreakBefore/>";
        if (box.fWidowsOrphans)
            paraProps += "<w:widowControl/>";
        paraProps += docexp_BoxDOCX(box);
        if (const char* align = docexp_Align(text.GetBaseStyle())) {
            // DOCX calls justified text both.
            const std::string word = align == std::string("left")     ? "left"
                                     : align == std::string("center") ? "center"
                                     : align == std::string("right")  ? "right"
                                                                      : "both";
            paraProps += "<w:jc w:val=\"" + word + "\"/>";
        }
        if (!paraProps.empty()) {
            fBody += "<w:pPr>" + paraProps;
            // The place just before the closing tag, because section properties come after the
            // other paragraph properties written here.
            if (body)
                fLastPPrEnd = fBody.size();
            fBody += "</w:pPr>";
        }
        for (const VTextRun& run : text.GetRuns()) {
            const VDocImage* image = nullptr;
            if (const std::string* bytes = docexp_PictureOfRun(fDoc, run, &image)) {
                Picture(*bytes, image);
                continue;
            }
            // Unlike in the HTML page, the paragraph's element does not carry the base style for
            // its runs, so a run gets the base with its own values laid over it.
            VTextStyle style = text.GetBaseStyle();
            style.Overlay(run.fStyle);
            const std::string props = RunProperties(style);
            VString instruction;
            // Without a converter, or when it gives no instruction for the expression, the run
            // falls through to plain text with the evaluated value.
            if (run.fRefKind == int32_t(kSpanTextRef_Expression) && fFields != nullptr && *fFields &&
                (*fFields)(run.fRefSource, instruction)) {
                // A field with its instruction and, as its result, what the
                // document shows now (page values come from a layout); the
                // reader computes it again.
                fBody += "<w:r>" + props + "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>" + props +
                         "<w:instrText xml:space=\"preserve\"> " + docexp_Escaped(instruction.ToStdString()) +
                         " </w:instrText></w:r><w:r>" + props + "<w:fldChar w:fldCharType=\"separate\"/></w:r>";
                TextRun(props, docexp_UTF8(run.fText));
                fBody += "<w:r>" + props + "<w:fldChar w:fldCharType=\"end\"/></w:r>";
                continue;
            }
            TextRun(props, docexp_RunText(run, fEvaluator));
        }
        fBody += "</w:p>";
    }

    void Table(const VDocTable& inTable)
    {
        if (fDepth == 0) {
            fFirstBlock = false;
            // With both places cleared, a section that ends at this table gets a paragraph of its
            // own from EndSection. Using the paragraph before the table would push the table into
            // the next section.
            fLastParaOpen = fLastPPrEnd = std::string::npos;
        }
        // Raised while the cells are written, so that their paragraphs neither start sections nor
        // move the saved places.
        ++fDepth;
        TableCells(inTable);
        --fDepth;
    }

    // A section's properties end the last paragraph of the body written, or
    // an empty paragraph of their own after a table.
    void EndSection(const std::string& inProperties)
    {
        // A last paragraph with properties gets these at their end; one without gets a property
        // element right after its opening tag.
        if (fLastPPrEnd != std::string::npos)
            fBody.insert(fLastPPrEnd, inProperties);
        else if (fLastParaOpen != std::string::npos)
            fBody.insert(fLastParaOpen, "<w:pPr>" + inProperties + "</w:pPr>");
        else
            fBody += "<w:p><w:pPr>" + inProperties + "</w:pPr></w:p>";
        // The insertion shifted the text behind these places, and the paragraph must not take a
        // second section's properties.
        fLastParaOpen = fLastPPrEnd = std::string::npos;
    }

    // The header or footer that a kind of page of a section shows; null
    // when it has none.
    const VDocContainer* PageFlow(int32_t inSection, ePageSection inKind, bool inHeader) const
    {
        // Flows are found by name: the class of the page section followed by -header or -footer.
        // The first match wins.
        VString name = VDocText::GetClassPageSection(inKind, inSection);
        name += inHeader ? "-header" : "-footer";
        for (const VRefPtr<VDocContainer>& flow : fDoc.GetPageContainers())
            if (flow && flow->GetClass().EqualToStringRaw(name))
                return flow.Get();
        return nullptr;
    }
    bool HasSubSection(int32_t inSection, ePageSection inKind) const
    {
        // A kind of page exists in a section when the document has a class style of that name,
        // whatever the style states. The retained reference goes when style leaves scope.
        VRefPtr<VDocClassStyle> style(fDoc.GetClassStyles().RetainClassStyle(
                                          kDOC_NODE_TYPE_DOCUMENT, VDocText::GetClassPageSection(inKind, inSection)),
                                      false);
        return bool(style);
    }
    bool HasPageFlows(bool inHeader) const
    {
        // Looks at the whole document and not at one section: a single header makes
        // SectionProperties write header references for the sections without one, too.
        for (const VRefPtr<VDocContainer>& flow : fDoc.GetPageContainers())
            if (flow && (inHeader ? VDocText::IsClassPageHeader(flow->GetClass())
                                  : VDocText::IsClassPageFooter(flow->GetClass())))
                return true;
        return false;
    }
    // Whether some section has left and right pages: the package then
    // tells even pages from odd ones, for every section.
    bool HasLeftRightPages() const
    {
        // Sections count from 1; in SectionProperties 0 names the style common to them.
        for (int32_t section = 1; section <= fDoc.GetSectionCount(); ++section)
            if (HasSubSection(section, kPageSection_Left) || HasSubSection(section, kPageSection_Right))
                return true;
        return false;
    }

    // The reference to the part of a header or footer, written once.
    std::string PartReference(const VDocContainer* inFlow, bool inHeader, const char* inType)
    {
        // The index offered is the place the part will take in fParts, read before its flow is
        // written. That holds because writing a part cannot add another: sections end only at
        // depth 0.
        auto [it, added] = fPartIndex.emplace(std::pair{inFlow, inHeader}, fParts.size());
        if (added) {
            std::string body;
            // fBody is set aside and left empty, so that Flow can write the part with the same
            // methods as the body. The second swap puts the body back and leaves the part's text
            // in the local string. Without the raised depth the part's paragraphs would overwrite
            // the places saved for the body.
            std::swap(body, fBody);
            ++fDepth;
            if (inFlow != nullptr)
                Flow(*inFlow);
            --fDepth;
            std::swap(body, fBody);
            // A part holds at least one paragraph.
            if (body.empty())
                body = "<w:p/>";
            const std::string element = inHeader ? "w:hdr" : "w:ftr";
            // Headers and footers share one count: a document with one of each has header1.xml and
            // footer2.xml.
            fParts.push_back({std::string(inHeader ? "header" : "footer") + std::to_string(fParts.size() + 1) + ".xml",
                              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") +
                                  element + DocxNamespaces() + ">" + body + "</" + element + ">",
                              inHeader});
        }
        return std::string(inHeader ? "<w:headerReference" : "<w:footerReference") + " w:type=\"" + inType +
               "\" r:id=\"rIdPart" + std::to_string(it->second + 1) + "\"/>";
    }

    // A section's properties: its headers and footers (first page, even
    // and odd pages as the section has them), its page size and
    // orientation, its page margins and columns.
    std::string SectionProperties(int32_t inSection)
    {
        std::string props = "<w:sectPr>";
        const bool first = HasSubSection(inSection, kPageSection_First);
        const bool leftRight =
            HasSubSection(inSection, kPageSection_Left) || HasSubSection(inSection, kPageSection_Right);
        const bool evenAndOdd = HasLeftRightPages();
        for (const bool header : {true, false}) {
            // When no section has a header, no header reference is written. As soon as one has, a
            // section without its own refers to the empty part.
            if (!HasPageFlows(header))
                continue;
            // A kind of page without a header of its own shows that of all
            // the section's pages.
            const VDocContainer* all = PageFlow(inSection, kPageSection_All, header);
            const auto of = [&](ePageSection inKind) {
                const VDocContainer* own = PageFlow(inSection, inKind, header);
                return own != nullptr ? own : all;
            };
            // Once even pages are told apart, the default reference covers the odd ones, so it
            // takes the flow of the right pages.
            const VDocContainer* odd = leftRight ? of(kPageSection_Right) : all;
            props += PartReference(odd, header, "default");
            // The distinction holds for the whole package. A section without left and right pages
            // must therefore give its common flow a second time, for its even pages.
            if (evenAndOdd)
                props += PartReference(leftRight ? of(kPageSection_Left) : all, header, "even");
            if (first)
                props += PartReference(of(kPageSection_First), header, "first");
        }
        // The page in twentieths of a point (A4 when the document states
        // none), turned for a landscape section.
        double width = 595.28, height = 841.89;
        (void)fDoc.GetPageSize(width, height);
        const bool landscape = fDoc.GetSectionOrientation(inSection) == 1;
        // Swapped only when the page is higher than wide, so a page size that is already wide is
        // not turned back.
        if (landscape && width < height)
            std::swap(width, height);
        // The default page of 595.28 by 841.89 points becomes 11906 by 16838. Adding a half
        // without looking at the sign is enough here, as the margins and the column gap are held
        // at 0 or above.
        const auto twips = [](double inPoints) { return std::to_string(int64_t(inPoints * 20 + 0.5)); };
        props += "<w:pgSz w:w=\"" + twips(width) + "\" w:h=\"" + twips(height) + "\"" +
                 (landscape ? " w:orient=\"landscape\"" : "") + "/>";
        // The page margins of all sections, then the section's own, over
        // the printed page's.
        double margins[4] = {56.69, 56.69, 56.69, 56.69};
        // Collects the properties of both styles, the section's own over the common ones, so the
        // column values can be read once after the loop.
        VDocClassStyle columns;
        // The common style comes first, so that the section's own replaces it side by side: a side
        // without a unit keeps the value it had before. Percentages give 0 here, as no base is
        // passed to ToPoints.
        for (const int32_t section : {0, inSection}) {
            VRefPtr<VDocClassStyle> style(
                fDoc.GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT,
                                                       VDocText::GetClassPageSection(kPageSection_All, section)),
                false);
            if (!style)
                continue;
            (void)VDocBox::Merge(columns, *style);
            VDimensionCSS sides[4];
            if (VDocBox::GetSides(*style, kDOC_PROP_PAGE_MARGIN, sides))
                for (size_t i = 0; i < 4; ++i)
                    if (sides[i].GetUnit() != kCSSUNIT_NONE)
                        margins[i] = std::clamp(VDocBox::ToPoints(sides[i]), 0.0, 1e4);
        }
        // The array runs left, top, right, bottom, which is not the order of the attributes. A
        // side that stays at 56.69 points, 20 millimetres, becomes 1134.
        props += "<w:pgMar w:top=\"" + twips(margins[1]) + "\" w:right=\"" + twips(margins[2]) + "\" w:bottom=\"" +
                 twips(margins[3]) + "\" w:left=\"" + twips(margins[0]) +
                 "\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
        // A count that is missing or not above 1 writes no columns element. The count is held to
        // 20, and without a stated gap the space is 36 points, or 720 twips.
        double count = 0;
        if (VDocBox::GetNumber(columns, kDOC_PROP_COLUMN_COUNT, count) && count > 1) {
            VDimensionCSS gap;
            const double space = VDocBox::GetLength(columns, kDOC_PROP_COLUMN_GAP, gap) ? VDocBox::ToPoints(gap) : 36;
            props += "<w:cols w:num=\"" + std::to_string(int32_t(std::min(count, 20.0))) + "\" w:space=\"" +
                     twips(std::max(space, 0.0)) + "\"/>";
        }
        // Makes the reader use the first-page references written above; the schema places it after
        // the columns.
        if (first)
            props += "<w:titlePg/>";
        return props + "</w:sectPr>";
    }

    static std::string DocxNamespaces()
    {
        // The prefixes used in paragraphs and pictures, declared on the root of the main part and
        // of the header and footer parts alike.
        return std::string(" xmlns:w=\"") + kDocxMainNS + "\" xmlns:r=\"" + kDocxRelNS +
               "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
               " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
               " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
    }

    void TableCells(const VDocTable& inTable)
    {
        // At least 1, because the widths below divide by it.
        const int32_t columns = std::max(inTable.GetColumnCount(), 1);
        fBody += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            fBody += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        fBody += "</w:tblBorders></w:tblPr><w:tblGrid>";
        // 9000 twips are shared evenly in whole numbers: 3 columns get 3000 each, 7 get 1285.
        for (int32_t c = 0; c < columns; ++c)
            fBody += "<w:gridCol w:w=\"" + std::to_string(9000 / columns) + "\"/>";
        fBody += "</w:tblGrid>";
        for (size_t r = 0; r < inTable.GetChildCount(); ++r) {
            VRefPtr<VDocNode> row(inTable.RetainChild(int32_t(r)), false);
            if (!row)
                continue;
            fBody += "<w:tr>";
            for (size_t c = 0; c < row->GetChildCount(); ++c) {
                VRefPtr<VDocNode> cell(row->RetainChild(int32_t(c)), false);
                if (!cell)
                    continue;
                fBody +=
                    "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(9000 / columns) + "\" w:type=\"dxa\"/></w:tcPr>";
                // Kept to see whether the cell wrote anything. A cell that ends in a nested table
                // ends in that table's tag, so it gets an empty paragraph as well.
                const size_t before = fBody.size();
                Flow(*cell);
                // A cell ends with a paragraph.
                if (fBody.size() == before || fBody.compare(fBody.size() - 6, 6, "</w:p>") != 0)
                    fBody += "<w:p/>";
                fBody += "</w:tc>";
            }
            fBody += "</w:tr>";
        }
        fBody += "</w:tbl>";
    }

    void Flow(const VDocNode& inFlow)
    {
        docexp_WalkFlow(
            inFlow, [this](const VDocParagraph& inPara) { Paragraph(inPara); },
            [this](const VDocTable& inTable) { Table(inTable); });
    }
};

// The main part: the body, the last section's properties closing it.
std::string docexp_DocumentXML(DocExpDOCX& ioDocx)
{
    // Made before fBody is read. It can also add header and footer parts and pictures, so fParts
    // and fMedia are complete only after this call.
    const std::string last = ioDocx.SectionProperties(ioDocx.fSection);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document") +
           DocExpDOCX::DocxNamespaces() + "><w:body>" + ioDocx.fBody + last + "</w:body></w:document>";
}

}   // namespace

VError VDocExport::ToDOCX(const VDocText& inDoc, const VRefEvaluator* inEvaluator, const FieldConverter* inFields,
                          const VString& inTitle, std::string& outBytes)
{
    outBytes.clear();
    DocExpDOCX docx{inDoc, inEvaluator, inFields, {}, {}, {}};
    // This walk and the next line fill docx; the rest of the method only reads what they
    // collected.
    docx.Flow(inDoc);
    const std::string document = docexp_DocumentXML(docx);
    // Even pages have headers of their own only when the settings say so.
    const bool evenAndOdd = docx.HasLeftRightPages() && !docx.fParts.empty();
    // Built in every case, but declared, related and added only under evenAndOdd. The three places
    // must agree, or the package would name a part it does not hold.
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings "
                                 "xmlns:w=\"" +
                                 std::string(kDocxMainNS) + "\"><w:evenAndOddHeaders/></w:settings>";

    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // A map, so that an extension shared by several pictures is declared once; the format does not
    // allow two defaults for one extension.
    std::map<std::string, std::string> extensions;
    for (const auto& [name, bytes] : docx.fMedia)
        extensions.emplace(PictureExtension(*bytes), PictureMIMEType(*bytes));
    for (const auto& [extension, type] : extensions)
        types += "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
    types += "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
    // These parts need an entry of their own, because the default for xml files names only the
    // general type.
    for (const DocExpDOCX::Part& part : docx.fParts)
        types += "<Override PartName=\"/word/" + part.fName +
                 "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                 (part.fHeader ? "header" : "footer") + "+xml\"/>";
    if (evenAndOdd)
        types += "<Override PartName=\"/word/settings.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>";
    types += "<Override PartName=\"/docProps/core.xml\" "
             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>";
    // Targets here are relative to the root of the package, while those in the document's
    // relationships are relative to its word folder.
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/></Relationships>";
    // The pictures' relationships, the same in the main part and in the
    // header and footer parts (their pictures name them alike).
    std::string pictureRels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The ids repeat the numbers that Picture wrote: the first entry of fMedia is rIdImg1.
    for (size_t i = 0; i < docx.fMedia.size(); ++i)
        pictureRels += "<Relationship Id=\"rIdImg" + std::to_string(i + 1) +
                       "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                       "Target=\"media/" +
                       docx.fMedia[i].first + "\"/>";
    // Copied before the closing tag is added, so that the main part's list can go on with headers,
    // footers and settings.
    std::string documentRels = pictureRels;
    for (size_t i = 0; i < docx.fParts.size(); ++i)
        documentRels += "<Relationship Id=\"rIdPart" + std::to_string(i + 1) +
                        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                        (docx.fParts[i].fHeader ? "header" : "footer") + "\" Target=\"" + docx.fParts[i].fName + "\"/>";
    if (evenAndOdd)
        documentRels += "<Relationship Id=\"rIdSettings\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
                        "Target=\"settings.xml\"/>";
    documentRels += "</Relationships>";
    pictureRels += "</Relationships>";
    const std::string core = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
                             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
                             docexp_Escaped(inTitle.ToStdString()) + "</dc:title></cp:coreProperties>";

    VZipWriter writer;
    const auto add = [&writer](const char* inName, const std::string& inBytes, int32_t inLevel) {
        return writer.AddBytes(VString(inName), inBytes.data(), VSize(inBytes.size()), inLevel);
    };
    // The first entry that cannot be added ends the export. outBytes was cleared at the start and
    // is filled only by FinishToBytes, so it is still empty then.
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string*>{"[Content_Types].xml", &types},
                                      {"_rels/.rels", &rels},
                                      {"word/document.xml", &document},
                                      {"word/_rels/document.xml.rels", &documentRels},
                                      {"docProps/core.xml", &core}}) {
        if (VError err = add(name, *bytes, -1); err != VE_OK)
            return err;
    }
    for (const DocExpDOCX::Part& part : docx.fParts) {
        if (VError err = add(("word/" + part.fName).c_str(), part.fXML, -1); err != VE_OK)
            return err;
        // Without pictures a part refers to nothing and needs no relationships file. With pictures
        // it gets the full list, including those it does not show.
        if (docx.fMedia.empty())
            continue;
        if (VError err = add(("word/_rels/" + part.fName + ".rels").c_str(), pictureRels, -1); err != VE_OK)
            return err;
    }
    if (evenAndOdd) {
        if (VError err = add("word/settings.xml", settings, -1); err != VE_OK)
            return err;
    }
    for (const auto& [name, bytes] : docx.fMedia) {
        // Pictures are compressed already: stored.
        if (VError err = add(("word/media/" + name).c_str(), *bytes, 0); err != VE_OK)
            return err;
    }
    return writer.FinishToBytes(outBytes);
}

}   // namespace ovak
