// The XHTML form of a whole styled document: the writer, and the reader of
// what the writer writes. Paragraph contents are span text; style sheets
// are <template> elements of the head, headers and footers <div>s that name
// their page class, pictures <img>s. The reader walks the elements with a
// stack of its own (no recursion, a depth cap), drops elements and
// attributes it does not know and refuses a text that does not parse.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/VTime.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VStyledText.h"
#include "platform/text/detail/TextMarkup.h"

namespace ovak {

namespace {

// Counts the elements open at once, html and body among them; a start tag met with 256 already
// open makes ParseDocument refuse the whole text.
constexpr size_t kDocHTMLMaxDepth = 256;

// Appends one name="value" pair with its leading blank, so it can follow the tag name or another
// attribute directly. The value is escaped here, so callers pass plain text; inName is written as
// it stands and has to be a plain attribute name.
void dochtml_Attribute(VString& ioOut, const char* inName, const VString& inValue)
{
    ioOut += " ";
    ioOut += inName;
    ioOut += "=\"";
    text_detail::AppendEscapedXML(ioOut, text_detail::ToU16(inValue), true);
    ioOut += "\"";
}

// Ten significant digits, without trailing zeros: 12.5 gives "12.5" and 1234567890123 gives
// "1.23456789e+12". dochtml_ReadNumber accepts signs and an exponent because this format can
// produce them.
void dochtml_NumberAttribute(VString& ioOut, const char* inName, double inValue)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.10g", inValue);
    dochtml_Attribute(ioOut, inName, VString(text));
}

// A node's box and paragraph properties, as its style attribute.
void dochtml_BoxAttribute(VString& ioOut, const VDocNode& inNode)
{
    // A node without box properties gets no style attribute at all, and dochtml_ReadBox then
    // leaves the node it reads as it was constructed.
    if (VDocBox::HasBoxProperties(inNode))
        dochtml_Attribute(ioOut, "style", VDocBox::ToCSS(inNode));
}

// A template because DocHTMLTag is defined further down; the call of Find is resolved only where
// the function is used, after that definition.
template <class Tag>
void dochtml_ReadBox(const Tag& inTag, VDocNode& ioNode)
{
    if (const std::u16string* style = inTag.Find("style"))
        VDocBox::FromCSS(ioNode, text_detail::FromU16(*style));
}

// Returns a reference, either into the node's own property or to a shared empty string when the
// property is missing. The caller must not keep it beyond a change of the node's properties.
const VString& dochtml_String(const VDocNode& inNode, eDocProperty inProperty)
{
    static const VString kEmpty;
    auto it = inNode.GetProperties().find(inProperty);
    return it == inNode.GetProperties().end() ? kEmpty : it->second.GetString();
}

// The image properties kept as numbers, with their attribute names.
struct DocHTMLImageNumber {
    // Pairs a property with its attribute so that writer and reader walk the same table: an entry
    // added to a table is both written and read back without further code. The dates reuse the
    // pair although their values are texts, not numbers.
    eDocProperty fProperty;
    const char* fAttribute;
};
constexpr DocHTMLImageNumber kDocHTMLImageNumbers[] = {
    {kDOC_PROP_WIDTH, "data-8z-width"},
    {kDOC_PROP_HEIGHT, "data-8z-height"},
    {kDOC_PROP_LEFT, "data-8z-left"},
    {kDOC_PROP_TOP, "data-8z-top"},
    {kDOC_PROP_ANCHOR_PAGE, "data-8z-page"},
    {kDOC_PROP_ANCHOR_ORIGIN, "data-8z-origin"},
    {kDOC_PROP_ANCHOR_HALIGN, "data-8z-halign"},
    {kDOC_PROP_ANCHOR_VALIGN, "data-8z-valign"},
    {kDOC_PROP_ANCHOR_SECTION, "data-8z-anchor-section"},
    {kDOC_PROP_ANCHOR_LAYOUT, "data-8z-layout"},
};
// The document's dates, on the body.
constexpr DocHTMLImageNumber kDocHTMLDates[] = {
    {kDOC_PROP_DATE_CREATION, "data-8z-date-creation"},
    {kDOC_PROP_DATE_MODIFICATION, "data-8z-date-modification"},
};

// Attributes are written only when they say something: no class, no section start and no break
// leave theirs out, and dochtml_ReadParagraph leaves the new paragraph's own values in place for a
// missing attribute. Names and values here have to match the ones tested there.
void dochtml_WriteParagraph(VString& ioOut, const VDocParagraph& inPara)
{
    ioOut += "<p";
    if (!inPara.GetClass().IsEmpty())
        dochtml_Attribute(ioOut, "class", inPara.GetClass());
    if (inPara.StartsSection())
        ioOut += " data-8z-section=\"start\"";
    if (inPara.GetBreakBefore() == VDocParagraph::kBreakBefore_Page)
        ioOut += " data-8z-break=\"page\"";
    else if (inPara.GetBreakBefore() == VDocParagraph::kBreakBefore_Column)
        ioOut += " data-8z-break=\"column\"";
    // The property must exist and hold text; an empty class name is treated like a missing one,
    // here as in the reader.
    if (const auto next = inPara.GetProperties().find(kDOC_PROP_NEW_PARA_CLASS);
        next != inPara.GetProperties().end() && !next->second.GetString().IsEmpty())
        dochtml_Attribute(ioOut, "data-8z-new-para-class", next->second.GetString());
    dochtml_BoxAttribute(ioOut, inPara);
    ioOut += ">";
    // The reader takes the raw text up to the first "</p>" as this content, so the span text must
    // not contain a p element of its own.
    ioOut += inPara.GetText().ToSpan();
    ioOut += "</p>";
}

// Writes the children of a node in order and calls itself for tables, rows and cells, so the
// nesting of the markup is that of the nodes. It serves the body, the headers and footers and the
// cells alike; the caller writes the enclosing tags.
void dochtml_WriteFlow(VString& ioOut, const VDocNode& inFlow)
{
    for (size_t i = 0; i < inFlow.GetChildCount(); ++i) {
        // RetainChild hands over a counted reference; the false makes the VRefPtr take it over
        // without counting again, so it is given back at the end of each turn.
        VRefPtr<VDocNode> child(inFlow.RetainChild(int32_t(i)), false);
        if (!child)
            continue;
        switch (child->GetType()) {
            case kDOC_NODE_TYPE_PARAGRAPH:
                dochtml_WriteParagraph(ioOut, static_cast<const VDocParagraph&>(*child));
                break;
            case kDOC_NODE_TYPE_TABLE:
                ioOut += "<table>";
                dochtml_WriteFlow(ioOut, *child);
                ioOut += "</table>";
                break;
            case kDOC_NODE_TYPE_TABLEROW:
                ioOut += "<tr>";
                dochtml_WriteFlow(ioOut, *child);
                ioOut += "</tr>";
                break;
            case kDOC_NODE_TYPE_TABLECELL: {
                ioOut += "<td";
                // A cell's vertical alignment (3: centred).
                if (const auto align = child->GetProperties().find(kDOC_PROP_VERTICAL_ALIGN);
                    align != child->GetProperties().end() && !align->second.GetNumbers().empty())
                    dochtml_NumberAttribute(ioOut, "data-8z-vertical-align", align->second.GetNumbers().front());
                ioOut += ">";
                dochtml_WriteFlow(ioOut, *child);
                ioOut += "</td>";
                break;
            }
            // Children of other types are passed over without a trace in the markup. Images do not
            // come through here: SerializeDocument writes them from the document's own image
            // lists.
            default:
                break;
        }
    }
}

// inPlace is "inline", "page" or "paragraph" and is the one thing that tells the reader which
// image list and which anchor to restore. The caller picks it from the list the image came from.
void dochtml_WriteImage(VString& ioOut, const VDocImage& inImage, const char* inPlace)
{
    ioOut += "<img";
    dochtml_Attribute(ioOut, "id", inImage.GetID());
    dochtml_Attribute(ioOut, "src", dochtml_String(inImage, kDOC_PROP_IMAGE_SOURCE));
    if (const VString alt = inImage.GetAltText(); !alt.IsEmpty())
        dochtml_Attribute(ioOut, "alt", alt);
    ioOut += " data-8z-place=\"";
    ioOut += inPlace;
    ioOut += "\"";
    for (const DocHTMLImageNumber& number : kDocHTMLImageNumbers) {
        auto it = inImage.GetProperties().find(number.fProperty);
        // A property that exists but holds no number is skipped, since front() of an empty list is
        // undefined. Only the first number is kept, and the reader puts back a list of exactly
        // one.
        if (it != inImage.GetProperties().end() && !it->second.GetNumbers().empty())
            dochtml_NumberAttribute(ioOut, number.fAttribute, it->second.GetNumbers().front());
    }
    dochtml_BoxAttribute(ioOut, inImage);
    ioOut += "/>";
}

// One tag of the reader: its name (lower case), attributes, and whether it
// ends an element or closes itself.
struct DocHTMLTag {
    // Both names, of the element and of the attributes, are stored in lower case, so they are
    // compared with lower-case literals. Attribute values have already been unescaped.
    std::string fName;
    std::vector<std::pair<std::string, std::u16string>> fAttributes;
    bool fEnd = false;
    bool fSelfClosing = false;

    // Finds the first attribute of that name, so a repeated one is ignored. The pointer leads into
    // this tag and dies when the next tag is read into it; null means the attribute is absent,
    // which callers tell apart from an empty value.
    const std::u16string* Find(const char* inName) const
    {
        for (const auto& [name, value] : fAttributes) {
            if (name == inName)
                return &value;
        }
        return nullptr;
    }
};

bool dochtml_IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool dochtml_IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
           c == u':' || c == u'.';
}

// For names and numbers, which are ASCII in this format. Any other character turns into '?', which
// is no part of a valid number, so dochtml_ReadNumber refuses the text instead of misreading it.
std::string dochtml_Lower(const std::u16string& inText)
{
    std::string out;
    for (char16_t c : inText)
        out += c < 128 ? char(std::tolower(int(c))) : '?';
    return out;
}

// Reads the document's elements one token at a time.
class DocHTMLReader {
public:
    // Keeps a reference to the text, not a copy; the string must live as long as the reader.
    explicit DocHTMLReader(const std::u16string& inText) : fText(inText) {}

    // kText reports only that text was passed over, without handing it out. Text that matters is
    // fetched through ReadContent.
    enum Token { kEnd, kTag, kText, kError };

    // Moves past one token and says what it was; outTag is filled only for kTag. Comments and
    // declarations are skipped inside the loop and never reach the caller. After kError the
    // position is not moved on, so reading must stop there.
    Token Next(DocHTMLTag& outTag)
    {
        for (;;) {
            if (fPos >= fText.size())
                return kEnd;
            if (fText[fPos] != u'<') {
                const size_t next = fText.find(u'<', fPos);
                fPos = next == std::u16string::npos ? fText.size() : next;
                return kText;
            }
            // Tested before the general "<!" case, which ends at the first '>': a comment such as
            // "<!-- a > b -->" would otherwise stop in its middle. The search starts after the
            // four opening characters so that their dashes cannot serve as the closing ones.
            if (fText.compare(fPos, 4, u"<!--") == 0) {
                const size_t end = fText.find(u"-->", fPos + 4);
                if (end == std::u16string::npos)
                    return kError;
                fPos = end + 3;
                continue;
            }
            // The XML declaration and a document type end at the first '>' and nothing in them is
            // interpreted. What an inner declaration leaves behind, such as "]>", is then passed
            // over as text.
            if (fText.compare(fPos, 2, u"<?") == 0 || fText.compare(fPos, 2, u"<!") == 0) {
                const size_t end = fText.find(u'>', fPos);
                if (end == std::u16string::npos)
                    return kError;
                fPos = end + 1;
                continue;
            }
            return ReadTag(outTag) ? kTag : kError;
        }
    }

    // The raw text up to the end tag of inName (not nested), which is
    // passed over.
    bool ReadContent(const std::u16string& inEndTag, std::u16string& outContent)
    {
        const size_t end = fText.find(inEndTag, fPos);
        if (end == std::u16string::npos)
            return false;
        outContent = fText.substr(fPos, end - fPos);
        fPos = end + inEndTag.size();
        return true;
    }

private:
    // Scans with an index of its own and moves the reader's position only when the tag is
    // complete. Stricter than HTML: attributes need a quoted value, and a tag cut off by the end
    // of the text is an error.
    bool ReadTag(DocHTMLTag& outTag)
    {
        outTag = DocHTMLTag();
        size_t i = fPos + 1;
        if (i < fText.size() && fText[i] == u'/') {
            outTag.fEnd = true;
            ++i;
        }
        const size_t nameStart = i;
        while (i < fText.size() && dochtml_IsNameChar(fText[i]))
            ++i;
        // A '<' that no name follows, as in "a < b", is an error and not text; the writer escapes
        // such characters.
        if (i == nameStart)
            return false;
        outTag.fName = dochtml_Lower(fText.substr(nameStart, i - nameStart));
        for (;;) {
            while (i < fText.size() && dochtml_IsBlank(fText[i]))
                ++i;
            if (i >= fText.size())
                return false;
            if (fText[i] == u'>') {
                fPos = i + 1;
                return true;
            }
            // An end tag cannot also close itself: "</p/>" skips this case and is refused by the
            // next test, which allows an end tag nothing but blanks after its name.
            if (fText[i] == u'/' && i + 1 < fText.size() && fText[i + 1] == u'>' && !outTag.fEnd) {
                outTag.fSelfClosing = true;
                fPos = i + 2;
                return true;
            }
            if (outTag.fEnd)
                return false;
            const size_t attrStart = i;
            while (i < fText.size() && dochtml_IsNameChar(fText[i]))
                ++i;
            // The '=' must follow the name directly, and the quote must follow the '='. Attributes
            // without a value and blanks around the sign are refused.
            if (i == attrStart || i >= fText.size() || fText[i] != u'=')
                return false;
            const std::string name = dochtml_Lower(fText.substr(attrStart, i - attrStart));
            ++i;
            if (i >= fText.size() || (fText[i] != u'"' && fText[i] != u'\''))
                return false;
            // The value runs to the same kind of quote that opened it, so the other kind and a '>'
            // may stand inside without ending the value or the tag.
            const size_t valueEnd = fText.find(fText[i], i + 1);
            if (valueEnd == std::u16string::npos)
                return false;
            // Unescaping comes after the closing quote was found; done earlier, an escaped quote
            // inside the value would end it too soon.
            outTag.fAttributes.emplace_back(name, text_detail::UnescapeXML(fText.substr(i + 1, valueEnd - i - 1)));
            i = valueEnd + 1;
        }
    }

    const std::u16string& fText;
    size_t fPos = 0;
};

// A paragraph from its content: span text whose line breaks are the
// paragraph's own ('\n').
bool dochtml_ReadParagraph(const DocHTMLTag& inTag, const std::u16string& inContent, VDocParagraph& ioPara)
{
    VStyledText text;
    // Empty content, from "<p></p>" or "<p/>", is a valid empty paragraph and is not given to the
    // span parser.
    if (!inContent.empty() && !VStyledText::ParseSpan(text_detail::FromU16(inContent), text))
        return false;
    // A line break read as <br/> is the paragraph's '\n', in its style.
    const VString shown = text.GetText();
    // The loop runs over a copy of the text taken before it. Each replacement puts one character
    // in the place of one, so the positions in the copy stay right for the styled text. The new
    // character takes the style of the one it replaces.
    for (VIndex i = 0; i < shown.GetLength(); ++i) {
        if (shown[i] != UniChar('\r'))
            continue;
        uint32_t mixed = 0;
        text.Replace(int32_t(i), int32_t(i) + 1,
                     VStyledText(VString("\n"), text.GetStyle(int32_t(i), int32_t(i) + 1, mixed)));
    }
    if (const std::u16string* cls = inTag.Find("class"))
        ioPara.SetClass(text_detail::FromU16(*cls));
    if (const std::u16string* section = inTag.Find("data-8z-section"))
        ioPara.SetStartsSection(*section == u"start");
    // Any value other than "page" and "column" counts as no break; it does not refuse the
    // paragraph.
    if (const std::u16string* pageBreak = inTag.Find("data-8z-break"))
        ioPara.SetBreakBefore(*pageBreak == u"page"     ? VDocParagraph::kBreakBefore_Page
                              : *pageBreak == u"column" ? VDocParagraph::kBreakBefore_Column
                                                        : VDocParagraph::kBreakBefore_None);
    if (const std::u16string* next = inTag.Find("data-8z-new-para-class"); next != nullptr && !next->empty())
        ioPara.GetProperties()[kDOC_PROP_NEW_PARA_CLASS].SetString(text_detail::FromU16(*next));
    dochtml_ReadBox(inTag, ioPara);
    ioPara.SetText(std::move(text));
    return true;
}

// Accepts plain decimal numbers only. The character test keeps out what strtod would also take:
// leading blanks, hexadecimal, "inf" and "nan". The end test catches the rest: "1-2" passes the
// character test, but strtod stops at the '-', so it is refused. outValue may have been changed
// even when the answer is false.
bool dochtml_ReadNumber(const std::u16string& inText, double& outValue)
{
    const std::string text = dochtml_Lower(inText);
    if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.-+e") != std::string::npos)
        return false;
    char* end = nullptr;
    outValue = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == 0;
}

// Returns a new image that the caller has to adopt. A damaged attribute does not fail the image: a
// number that cannot be read is left out and an unknown place makes it inline.
VDocImage* dochtml_ReadImage(const DocHTMLTag& inTag, bool& outFloating, bool& outPageAnchored)
{
    auto* image = new VDocImage();
    // A missing or empty id leaves the one the constructed image has.
    if (const std::u16string* id = inTag.Find("id"); id != nullptr && !id->empty())
        image->SetID(text_detail::FromU16(*id));
    VDocProperty source;
    if (const std::u16string* src = inTag.Find("src"))
        source.SetString(text_detail::FromU16(*src));
    // Set even without a src attribute, so an image read here has a source property in every case,
    // if need be an empty one.
    image->GetProperties()[kDOC_PROP_IMAGE_SOURCE] = std::move(source);
    if (const std::u16string* alt = inTag.Find("alt"))
        image->SetAltText(text_detail::FromU16(*alt));
    const std::u16string* place = inTag.Find("data-8z-place");
    // Both "page" and "paragraph" are floating; only the anchor tells them apart. Everything else,
    // a missing place included, is an inline image.
    outFloating = place != nullptr && (*place == u"page" || *place == u"paragraph");
    outPageAnchored = place != nullptr && *place == u"page";
    if (outFloating) {
        VDocProperty anchor;
        anchor.SetString(VString(outPageAnchored ? "page" : "paragraph"));
        // SerializeDocument looks at this property to write the place again: "page" gives a page
        // image, and any other value in the floating list gives a paragraph image.
        image->GetProperties()[kDOC_PROP_IMAGE_ANCHOR] = std::move(anchor);
    }
    for (const DocHTMLImageNumber& number : kDocHTMLImageNumbers) {
        double value = 0;
        const std::u16string* text = inTag.Find(number.fAttribute);
        if (text == nullptr || !dochtml_ReadNumber(*text, value))
            continue;
        VDocProperty prop;
        prop.GetNumbers().push_back(value);
        image->GetProperties()[number.fProperty] = std::move(prop);
    }
    dochtml_ReadBox(inTag, *image);
    return image;
}

// Returns a new style sheet for the caller to adopt, or null when the name, the target or the span
// text is no good. Unlike a bad paragraph, a bad sheet does not refuse the document: ParseDocument
// goes on without it.
VDocClassStyle* dochtml_ReadStyleSheet(const DocHTMLTag& inTag, const std::u16string& inContent)
{
    const std::u16string* name = inTag.Find("data-8z-class");
    const std::u16string* target = inTag.Find("data-8z-target");
    double targetNumber = 0;
    if (name == nullptr || name->empty() || target == nullptr || !dochtml_ReadNumber(*target, targetNumber))
        return nullptr;
    // A node type is a small whole number; anything else names no target
    // (and would not convert to one).
    if (!(targetNumber >= 0 && targetNumber <= 0xFFFF))
        return nullptr;
    const eDocNodeType type = eDocNodeType(uint32_t(targetNumber));
    // The same four targets that SerializeDocument walks; a further one has to be added in both
    // places or its sheets are lost on the way.
    if (type != kDOC_NODE_TYPE_PARAGRAPH && type != kDOC_NODE_TYPE_UNKNOWN && type != kDOC_NODE_TYPE_DOCUMENT &&
        type != kDOC_NODE_TYPE_IMAGE)
        return nullptr;
    // The content is a span without text that only carries a style. Parsing it into a styled text
    // and taking the base style gives back what SerializeDocument put in with SetBaseStyle.
    VStyledText base;
    if (!inContent.empty() && !VStyledText::ParseSpan(text_detail::FromU16(inContent), base))
        return nullptr;
    // Created only after the last test that returns null, so no refusal has a sheet to release.
    auto* style = new VDocClassStyle();
    style->SetClass(text_detail::FromU16(*name));
    style->SetTargetType(type);
    if (const std::u16string* element = inTag.Find("data-8z-element"))
        style->SetElementName(text_detail::FromU16(*element));
    style->SetTextStyle(base.GetBaseStyle());
    // A value other than the two known words is dropped and the sheet is kept without an
    // orientation.
    if (const std::u16string* orientation = inTag.Find("data-8z-page-orientation");
        orientation != nullptr && (*orientation == u"landscape" || *orientation == u"portrait"))
        style->GetProperties()[kDOC_PROP_PAGE_ORIENTATION].SetString(text_detail::FromU16(*orientation));
    if (const std::u16string* section = inTag.Find("data-8z-section-name"); section != nullptr && !section->empty())
        style->GetProperties()[kDOC_PROP_SECTION_NAME].SetString(text_detail::FromU16(*section));
    dochtml_ReadBox(inTag, *style);
    return style;
}

}   // namespace

// Builds the text in one pass: style sheets and bookmarks in the head, the document's own
// properties as attributes of the body, then headers and footers, images and last the flow.
// ParseDocument accepts these elements only under the parents used here, so a change of names or
// nesting has to be made on both sides.
VString VDocHTMLParserSerializer::SerializeDocument(const VDocText& inDoc)
{
    VString out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>");
    const VDocClassStyleManager& sheets = inDoc.GetClassStyles();
    for (eDocNodeType target :
         {kDOC_NODE_TYPE_PARAGRAPH, kDOC_NODE_TYPE_UNKNOWN, kDOC_NODE_TYPE_DOCUMENT, kDOC_NODE_TYPE_IMAGE}) {
        for (size_t i = 0; i < sheets.GetClassStyleCount(target); ++i) {
            VRefPtr<VDocClassStyle> sheet(sheets.RetainClassStyle(target, i), false);
            // A sheet is written only under its own target type. One that the manager returns for
            // another type is skipped, so the target attribute never contradicts the sheet.
            if (!sheet || sheet->GetTargetType() != target)
                continue;
            out += "<template";
            dochtml_Attribute(out, "data-8z-class", sheet->GetClass());
            dochtml_NumberAttribute(out, "data-8z-target", double(target));
            if (!sheet->GetElementName().IsEmpty())
                dochtml_Attribute(out, "data-8z-element", sheet->GetElementName());
            // A section's page orientation.
            if (const auto orientation = sheet->GetProperties().find(kDOC_PROP_PAGE_ORIENTATION);
                orientation != sheet->GetProperties().end())
                dochtml_Attribute(out, "data-8z-page-orientation", orientation->second.GetString());
            // A section's name.
            if (const auto section = sheet->GetProperties().find(kDOC_PROP_SECTION_NAME);
                section != sheet->GetProperties().end() && !section->second.GetString().IsEmpty())
                dochtml_Attribute(out, "data-8z-section-name", section->second.GetString());
            dochtml_BoxAttribute(out, *sheet);
            out += ">";
            // An empty styled text serves as the carrier of the sheet's character style, since the
            // span form is the one the reader can parse.
            VStyledText base;
            base.SetBaseStyle(sheet->GetTextStyle());
            out += base.ToSpan();
            out += "</template>";
        }
    }
    // Bookmarks, by their body positions.
    for (const VString& name : inDoc.GetBookmarkNames()) {
        int32_t start = 0;
        int32_t end = 0;
        // A name whose range cannot be had is left out, as there are no positions to write.
        if (!inDoc.GetBookmarkRange(name, start, end))
            continue;
        out += "<meta";
        dochtml_Attribute(out, "data-8z-bookmark", name);
        dochtml_NumberAttribute(out, "data-8z-start", double(start));
        dochtml_NumberAttribute(out, "data-8z-end", double(end));
        out += "/>";
    }
    // The tag stays open while page size, unit, dates and box are added as attributes; the '>'
    // follows after them.
    out += "</head><body";
    // The document's page size, in points.
    if (double width = 0, height = 0; inDoc.GetPageSize(width, height)) {
        dochtml_NumberAttribute(out, "data-8z-page-width", width);
        dochtml_NumberAttribute(out, "data-8z-page-height", height);
    }
    // Zero stands for no unit and is not written; the reader takes only whole numbers from 1 to 5.
    if (const int32_t unit = inDoc.GetUserUnit(); unit != 0)
        dochtml_NumberAttribute(out, "data-8z-user-unit", double(unit));
    // The document's dates, as XML date-time texts.
    for (const auto& [property, attribute] : kDocHTMLDates) {
        if (const auto date = inDoc.GetProperties().find(property); date != inDoc.GetProperties().end())
            dochtml_Attribute(out, attribute, date->second.GetString());
    }
    dochtml_BoxAttribute(out, inDoc);
    out += ">";
    // Each header or footer becomes a div named by its page class. The reader keeps a div only
    // when that class is one of a page header or footer.
    for (const auto& container : inDoc.GetPageContainers()) {
        out += "<div";
        dochtml_Attribute(out, "data-8z-page", container->GetClass());
        dochtml_BoxAttribute(out, *container);
        out += ">";
        dochtml_WriteFlow(out, *container);
        out += "</div>";
    }
    // Images are written from their two lists, not where the text shows them; their id attribute
    // goes along with each one.
    for (const auto& image : inDoc.GetInlineImages())
        dochtml_WriteImage(out, *image, "inline");
    for (const auto& image : inDoc.GetFloatingImages()) {
        const bool page = dochtml_String(*image, kDOC_PROP_IMAGE_ANCHOR) == "page";
        dochtml_WriteImage(out, *image, page ? "page" : "paragraph");
    }
    dochtml_WriteFlow(out, inDoc);
    out += "</body></html>\n";
    return out;
}

// Returns the document with one count for the caller, or null. The loop takes tokens and keeps a
// stack of open elements, each with the node that receives its children. Broken structure refuses
// the whole text, while unknown elements and bad optional values are merely dropped.
VDocText* VDocHTMLParserSerializer::ParseDocument(const VString& inXHTML)
{
    // A local that outlives the reader, which only refers to it.
    const std::u16string text = text_detail::ToU16(inXHTML);
    DocHTMLReader reader(text);
    // Held by a counted pointer from the start, so every early return of null also releases the
    // document and what was added to it.
    VRefPtr<VDocText> doc(new VDocText(), false);
    // The open elements: their names and the node each stands for (null for
    // an element whose content is passed over).
    struct Open {
        std::string fName;
        // Not counted. The node is kept alive by the document it was added to, which is why each
        // branch adds its node to the parent before its own local pointer goes.
        VDocNode* fNode;
    };
    std::vector<Open> open;
    // Stays true after the root is closed; the empty stack alone could not tell a second html
    // element from the first.
    bool sawHTML = false;
    struct StoredBookmark {
        VString fName;
        int32_t fStart, fEnd;
    };
    // Collected here because the head comes before the body: when a bookmark is read there is no
    // text yet for its positions to refer to.
    std::vector<StoredBookmark> bookmarks;
    DocHTMLTag tag;
    for (;;) {
        const DocHTMLReader::Token token = reader.Next(tag);
        if (token == DocHTMLReader::kError)
            return nullptr;
        if (token == DocHTMLReader::kEnd)
            break;
        if (token == DocHTMLReader::kText)
            continue;   // text outside paragraphs is layout of the markup only
        // End tags must close the innermost open element: "<table><tr></table>" is refused rather
        // than repaired.
        if (tag.fEnd) {
            if (open.empty() || open.back().fName != tag.fName)
                return nullptr;
            VDocNode* node = open.back().fNode;
            open.pop_back();
            // An element that was passed over has no node to complete; popping it was enough.
            if (node == nullptr)
                continue;
            // A cell always holds a paragraph; a row without cells and a
            // table without rows stay, as a script made them to be filled.
            if (tag.fName == "td" && node->GetChildCount() == 0) {
                VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
                (void)node->AddChild(para.Get());
            }
            continue;
        }
        if (open.size() >= kDocHTMLMaxDepth)
            return nullptr;
        // One root, the html element.
        if (open.empty() && (tag.fName != "html" || sawHTML))
            return nullptr;
        // Null within a dropped element. The branches below ask for a parent that is not null, so
        // everything inside such an element is dropped with it, however deep.
        VDocNode* parent = open.empty() ? nullptr : open.back().fNode;
        // The mixed conditional yields a copy, whose life the reference extends. It therefore
        // stays valid when the push at the end of the loop moves the stack's storage.
        const std::string& parentName = open.empty() ? std::string() : open.back().fName;
        VDocNode* node = nullptr;
        if (open.empty()) {
            sawHTML = true;
            node = doc.Get();
        } else if ((tag.fName == "head" || tag.fName == "body") && parentName == "html" && parent != nullptr) {
            // The html, head and body elements all stand for the document itself, so what the body
            // holds is added directly to the document.
            node = doc.Get();
            // A page size that is no pair of positive sizes is left out.
            const std::u16string* width = tag.Find("data-8z-page-width");
            const std::u16string* height = tag.Find("data-8z-page-height");
            double w = 0, h = 0;
            // Both sizes must be readable, above zero and below a million; otherwise neither is
            // set. Only the body may carry them, though the branch serves the head too.
            if (tag.fName == "body" && width != nullptr && height != nullptr && dochtml_ReadNumber(*width, w) &&
                dochtml_ReadNumber(*height, h) && w > 0 && h > 0 && w < 1e6 && h < 1e6)
                doc->SetPageSize(w, h);
            if (const std::u16string* unit = tag.Find("data-8z-user-unit"); tag.fName == "body" && unit != nullptr) {
                double number = 0;
                if (dochtml_ReadNumber(*unit, number) && number >= 1 && number <= 5 && number == std::floor(number))
                    doc->SetUserUnit(int32_t(number));
            }
            if (tag.fName == "body")
                dochtml_ReadBox(tag, *doc);
            for (const auto& [property, attribute] : kDocHTMLDates) {
                // A text that is no date-time is left out.
                VTime time;
                // The date is parsed only to test it. What is stored is the text as it was read,
                // so writing the document again gives the same characters.
                if (const std::u16string* date = tag.Find(attribute);
                    tag.fName == "body" && date != nullptr && time.FromJSONString(text_detail::FromU16(*date)) &&
                    !time.IsNullDate())
                    doc->GetProperties()[property].SetString(text_detail::FromU16(*date));
            }
        } else if (tag.fName == "p" && parent != nullptr &&
                   (parentName == "body" || parentName == "td" || parentName == "div")) {
            // A paragraph does not go on the stack. Its content is span text for another parser,
            // so it is taken raw together with its end tag, and the loop continues without a push.
            // A missing end tag refuses the document.
            std::u16string content;
            if (!tag.fSelfClosing && !reader.ReadContent(u"</p>", content))
                return nullptr;
            VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
            if (!dochtml_ReadParagraph(tag, content, *para))
                return nullptr;
            (void)parent->AddChild(para.Get());
            continue;
        } else if (tag.fName == "template" && parentName == "head" && parent != nullptr) {
            // Taken raw like a paragraph. A missing end tag refuses the document, while a sheet
            // that cannot be used is only left out.
            std::u16string content;
            if (!tag.fSelfClosing && !reader.ReadContent(u"</template>", content))
                return nullptr;
            VRefPtr<VDocClassStyle> sheet(dochtml_ReadStyleSheet(tag, content), false);
            if (sheet) {
                (void)doc->GetClassStyles().AddOrReplaceClassStyle(sheet.Get());
            }
            continue;
        } else if (tag.fName == "meta" && parentName == "head" && parent != nullptr) {
            // A bookmark; positions that are no numbers leave it out (the
            // body, read later, clamps the others).
            const std::u16string* name = tag.Find("data-8z-bookmark");
            const std::u16string* start = tag.Find("data-8z-start");
            const std::u16string* end = tag.Find("data-8z-end");
            double from = 0, to = 0;
            // Positions must be in order, as in 3 to 8, and below 1e9, which fits an int32_t after
            // the conversion. At most 10000 bookmarks are kept; further ones are dropped without
            // refusing the text.
            if (name != nullptr && start != nullptr && end != nullptr && dochtml_ReadNumber(*start, from) &&
                dochtml_ReadNumber(*end, to) && from >= 0 && to >= from && to < 1e9 && bookmarks.size() < 10000)
                bookmarks.push_back({text_detail::FromU16(*name), int32_t(from), int32_t(to)});
        } else if (tag.fName == "table" && parentName == "body" && parent != nullptr) {
            // A table is taken directly in the body, a row in a table and a cell in a row. In any
            // other place the branch does not apply, the node stays null and the contents are
            // dropped.
            VRefPtr<VDocTable> table(new VDocTable(), false);
            (void)parent->AddChild(table.Get());
            node = table.Get();
        } else if (tag.fName == "tr" && parentName == "table" && parent != nullptr) {
            VRefPtr<VDocTableRow> row(new VDocTableRow(), false);
            (void)parent->AddChild(row.Get());
            node = row.Get();
        } else if (tag.fName == "td" && parentName == "tr" && parent != nullptr) {
            VRefPtr<VDocTableCell> cell(new VDocTableCell(), false);
            // A vertical alignment other than 1 to 3 is left out.
            double align = 0;
            if (const std::u16string* value = tag.Find("data-8z-vertical-align");
                value != nullptr && dochtml_ReadNumber(*value, align) && align >= 1 && align <= 3 &&
                align == std::floor(align)) {
                // Kept as a list of one number, the form in which dochtml_WriteFlow looks for it.
                VDocProperty prop;
                prop.GetNumbers().push_back(align);
                cell->GetProperties()[kDOC_PROP_VERTICAL_ALIGN] = std::move(prop);
            }
            (void)parent->AddChild(cell.Get());
            node = cell.Get();
        } else if (tag.fName == "div" && parentName == "body" && parent != nullptr) {
            // A div without the class of a header or footer leaves the node null, so its contents
            // are passed over although its tags must still match.
            const std::u16string* page = tag.Find("data-8z-page");
            const VString pageClass = page != nullptr ? text_detail::FromU16(*page) : VString();
            if (VDocText::IsClassPageHeader(pageClass) || VDocText::IsClassPageFooter(pageClass)) {
                VRefPtr<VDocContainer> container(new VDocContainer(), false);
                container->SetClass(pageClass);
                dochtml_ReadBox(tag, *container);
                (void)doc->AddPageContainer(container.Get());
                node = container.Get();
            }
        } else if (tag.fName == "img" && parentName == "body" && parent != nullptr) {
            bool floating = false;
            bool page = false;
            VRefPtr<VDocImage> image(dochtml_ReadImage(tag, floating, page), false);
            doc->AddImage(image.Get(), floating);
        }
        // Elements that no branch knew are pushed too, with a null node, so that their end tags
        // find a partner. A self-closing element has no end tag and must not be pushed.
        if (!tag.fSelfClosing)
            open.push_back({tag.fName, node});
    }
    // Refuses a text without a root, an empty one included, and one that ends while elements are
    // still open.
    if (!sawHTML || !open.empty())
        return nullptr;
    // Headers and footers and cells read empty still hold their paragraph.
    for (const auto& container : doc->GetPageContainers())
        container->EnsureParagraph();
    doc->EnsureParagraph();
    // Only now, with the body read and sure to hold a paragraph, do the positions have something
    // to refer to.
    for (const auto& mark : bookmarks)
        (void)doc->AddBookmark(mark.fName, mark.fStart, mark.fEnd);
    // Gives the count held here to the caller, who has to release the document.
    return doc.Forget();
}

}   // namespace ovak
