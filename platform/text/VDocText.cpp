// The styled document's text operations: a flow's paragraphs found by
// position, ranges replaced paragraph by paragraph (split at each '\r',
// merged when a range covers a paragraph end), styles and style sheets
// applied, references; the document's copies of ranges, page sections with
// their headers and footers, pictures and their bytes.
#include "platform/text/VDocText.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/core/VDefended.h"
#include "platform/text/VDocBox.h"

namespace ovak {

namespace {

// A paragraph's text does not hold this character: the flow counts one position for it after the
// text, and it appears only in plain text read from the flow.
constexpr char16_t kDocParagraphEnd = u'\r';
// What an inline picture shows in the text. It takes one position, and the reference around it
// names the image by its identifier.
constexpr char16_t kDocObjectChar = u'\xFFFC';

// The paragraphs of a node in order, those of its tables' cells included.
void doctext_CollectParagraphs(const VDocNode* inNode, std::vector<VDocParagraph*>& ioOut)
{
    // Goes depth first, so the order is that of the flow's positions. The pointers are not
    // retained: they hold only while the tree stays as it is.
    for (size_t i = 0; i < inNode->GetChildCount(); ++i) {
        VDocNode* child = inNode->GetChild(i);
        if (child == nullptr)
            continue;
        if (child->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            ioOut.push_back(static_cast<VDocParagraph*>(child));
        else
            doctext_CollectParagraphs(child, ioOut);
    }
}

// The measure that positions in a flow are built on: the text "abc" takes 4 positions, the fourth
// being its paragraph end, and an empty paragraph takes 1.
int32_t doctext_ParagraphLength(const VDocParagraph* inPara) { return inPara->GetText().GetLength() + 1; }

// The text with "\r\n" made one paragraph end.
std::u16string doctext_NormalizeEnds(const VString& inText)
{
    std::u16string out;
    const UniChar* p = inText.GetCPointer();
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        out += char16_t(p[i]);
        // The '\n' is skipped only right after a '\r', so "a\r\nb" becomes "a\rb". A lone '\n'
        // stays: it is a line break inside a paragraph, which SplitParagraphs and MergeParagraphs
        // turn into an end and back.
        if (p[i] == u'\r' && i + 1 < inText.GetLength() && p[i + 1] == u'\n')
            ++i;
    }
    return out;
}

VString doctext_FromU16(const std::u16string& inText)
{
    VString out;
    // The cast relies on UniChar being a 16-bit unit like char16_t.
    out.AppendUniChars(reinterpret_cast<const UniChar*>(inText.data()), VIndex(inText.size()));
    return out;
}

// Appends inTail's runs to ioText.
void doctext_Append(VStyledText& ioText, const VStyledText& inTail)
{
    const int32_t end = ioText.GetLength();
    ioText.Replace(end, end, inTail);
}

// The pieces of a styled text between its '\r's (one more than there are).
std::vector<VStyledText> doctext_SplitParagraphs(const VStyledText& inText)
{
    // The result has at least one piece, which ReplaceInOneParent relies on when it takes the
    // front one. "a\rb\r" gives "a", "b" and an empty piece; a text without '\r' gives itself.
    std::vector<VStyledText> out;
    const VString text = inText.GetText();
    int32_t from = 0;
    for (VIndex i = 0; i < text.GetLength(); ++i) {
        if (text[i] != UniChar(kDocParagraphEnd))
            continue;
        out.push_back(inText.Slice(from, int32_t(i)));
        from = int32_t(i) + 1;
    }
    out.push_back(inText.Slice(from, inText.GetLength()));
    return out;
}

// A copy of a node and its descendants (paragraphs with their text).
VDocNode* doctext_DeepCopy(const VDocNode* inNode)
{
    VRefPtr<VDocNode> copy;
    switch (inNode->GetType()) {
        case kDOC_NODE_TYPE_PARAGRAPH: {
            auto* para = new VDocParagraph(static_cast<const VDocParagraph*>(inNode));
            para->SetText(static_cast<const VDocParagraph*>(inNode)->GetText());
            copy.Adopt(para);
            break;
        }
        case kDOC_NODE_TYPE_TABLE:
            copy.Adopt(new VDocTable());
            break;
        case kDOC_NODE_TYPE_TABLEROW:
            copy.Adopt(new VDocTableRow());
            break;
        case kDOC_NODE_TYPE_TABLECELL:
            copy.Adopt(new VDocTableCell());
            break;
        case kDOC_NODE_TYPE_CONTAINER:
            copy.Adopt(new VDocContainer());
            break;
        default:
            // Other kinds, images among them, give null together with their descendants. Callers
            // have to test the result before they insert it.
            return nullptr;
    }
    // A copied table, row, cell or container starts blank, so class and properties are set here
    // for every kind copied.
    copy->SetClass(inNode->GetClass());
    copy->GetProperties() = inNode->GetProperties();
    for (size_t i = 0; i < inNode->GetChildCount(); ++i) {
        VRefPtr<VDocNode> child(inNode->RetainChild(int32_t(i)), false);
        if (!child)
            continue;
        VRefPtr<VDocNode> childCopy(doctext_DeepCopy(child.Get()), false);
        if (childCopy)
            (void)copy->AddChild(childCopy.Get());   // a new node always joins
    }
    // The copy has no parent, and its count of 1 passes to the caller, who adopts it.
    return copy.Forget();
}

// The identifiers of the images a text shows inline.
void doctext_InlineImageIDs(const VStyledText& inText, std::vector<VString>& ioIDs)
{
    for (const VTextRun& run : inText.GetRuns()) {
        // For an image reference, the source of the run is the identifier of the image node, not
        // the name of its bytes. CopyRange uses these identifiers to find the images it has to
        // bring along.
        if (run.fRefKind == int32_t(kSpanTextRef_Image))
            ioIDs.push_back(run.fRefSource);
    }
}

// The attribute bits of the character style's extension.
constexpr uint32_t kDocTextExtensionBits = VTextStyle::kUnderlineStyle | VTextStyle::kUnderlineColor |
                                           VTextStyle::kStrikeStyle | VTextStyle::kStrikeColor |
                                           VTextStyle::kVerticalPosition | VTextStyle::kTransform | VTextStyle::kShadow;

const VString& doctext_StringProperty(const VDocNode& inNode, eDocProperty inProperty)
{
    // A static, so that a reference can be returned when the property is missing. A missing
    // property and one with an empty string look the same to the caller.
    static const VString kEmpty;
    auto it = inNode.GetProperties().find(inProperty);
    return it == inNode.GetProperties().end() ? kEmpty : it->second.GetString();
}

void doctext_SetNumberProperty(VDocNode& ioNode, eDocProperty inProperty, double inValue)
{
    // The property is built anew and replaces the old one whole, so strings, dimensions or a value
    // it held before are gone.
    VDocProperty prop;
    prop.GetNumbers().push_back(inValue);
    ioNode.GetProperties()[inProperty] = std::move(prop);
}

void doctext_SetStringProperty(VDocNode& ioNode, eDocProperty inProperty, const VString& inValue)
{
    VDocProperty prop;
    prop.SetString(inValue);
    ioNode.GetProperties()[inProperty] = std::move(prop);
}

bool doctext_NumberProperty(const VDocNode& inNode, eDocProperty inProperty, double& outValue)
{
    auto it = inNode.GetProperties().find(inProperty);
    // A property that is there but holds no number counts as missing. outValue is unchanged then,
    // so a caller must look at the result first.
    if (it == inNode.GetProperties().end() || it->second.GetNumbers().empty())
        return false;
    outValue = it->second.GetNumbers().front();
    return true;
}

}   // namespace

// ---------------------------------------------------------------- class styles

VTextStyle VDocClassStyle::GetTextStyle() const
{
    // The style starts with no attribute set, and a property that is present adds its bit. An
    // attribute without a property stays unset, which differs from one set to false.
    VTextStyle style;
    double number = 0;
    const VString& family = doctext_StringProperty(*this, kDOC_PROP_FONT_FAMILY);
    if (!family.IsEmpty()) {
        style.fSet |= VTextStyle::kFont;
        style.fFont = family;
    }
    if (doctext_NumberProperty(*this, kDOC_PROP_FONT_SIZE, number)) {
        style.fSet |= VTextStyle::kSize;
        style.fSize = number;
    }
    const VString& weight = doctext_StringProperty(*this, kDOC_PROP_FONT_WEIGHT);
    if (!weight.IsEmpty()) {
        style.fSet |= VTextStyle::kBold;
        // The bit is set for any weight text, and only "bold" gives true: "normal" is an explicit
        // "not bold".
        style.fBold = weight == "bold";
    }
    const VString& italic = doctext_StringProperty(*this, kDOC_PROP_FONT_STYLE);
    if (!italic.IsEmpty()) {
        style.fSet |= VTextStyle::kItalic;
        style.fItalic = italic == "italic";
    }
    auto decoration = GetProperties().find(kDOC_PROP_TEXT_DECORATION);
    if (decoration != GetProperties().end()) {
        // One property stands for both attributes. A list with only "underline" therefore sets
        // strike explicitly to false, and an empty list sets both to false.
        style.fSet |= VTextStyle::kUnderline | VTextStyle::kStrike;
        for (const VString& word : decoration->second.GetStrings()) {
            style.fUnderline = style.fUnderline || word == "underline";
            style.fStrike = style.fStrike || word == "line-through";
        }
    }
    if (doctext_NumberProperty(*this, kDOC_PROP_COLOR, number)) {
        style.fSet |= VTextStyle::kColor;
        style.fColor = uint32_t(number);
    }
    if (doctext_NumberProperty(*this, kDOC_PROP_BACKGROUND_COLOR, number)) {
        style.fSet |= VTextStyle::kBackColor;
        style.fBackColor = uint32_t(number);
    }
    if (doctext_NumberProperty(*this, kDOC_PROP_TEXT_ALIGN, number)) {
        style.fSet |= VTextStyle::kAlign;
        style.fAlign = int8_t(number);
    }
    // The extension (decoration styles and colours, position, transform,
    // shadow), kept as the span text of its declarations.
    if (const VString& extension = doctext_StringProperty(*this, kDOC_PROP_TEXT_EXTENSION); !extension.IsEmpty()) {
        VStyledText read;
        if (VStyledText::ParseSpan(extension, read)) {
            VTextStyle ext = read.GetBaseStyle();
            // Only the extension's own bits are taken from the span text. Without the mask a font
            // or colour in it could override the properties read above. A text that does not parse
            // adds nothing.
            ext.fSet &= kDocTextExtensionBits;
            style.Overlay(ext);
        }
    }
    return style;
}

void VDocClassStyle::SetTextStyle(const VTextStyle& inStyle)
{
    // The properties written here are cleared first, so an attribute the new style does not set
    // does not linger from the old one. Others, such as borders, are left as they are.
    PropertyMap& props = GetProperties();
    for (eDocProperty prop :
         {kDOC_PROP_FONT_FAMILY, kDOC_PROP_FONT_SIZE, kDOC_PROP_FONT_WEIGHT, kDOC_PROP_FONT_STYLE,
          kDOC_PROP_TEXT_DECORATION, kDOC_PROP_COLOR, kDOC_PROP_BACKGROUND_COLOR, kDOC_PROP_TEXT_ALIGN})
        props.erase(prop);
    if (inStyle.Has(VTextStyle::kFont))
        doctext_SetStringProperty(*this, kDOC_PROP_FONT_FAMILY, inStyle.fFont);
    if (inStyle.Has(VTextStyle::kSize))
        doctext_SetNumberProperty(*this, kDOC_PROP_FONT_SIZE, inStyle.fSize);
    if (inStyle.Has(VTextStyle::kBold))
        doctext_SetStringProperty(*this, kDOC_PROP_FONT_WEIGHT, VString(inStyle.fBold ? "bold" : "normal"));
    if (inStyle.Has(VTextStyle::kItalic))
        doctext_SetStringProperty(*this, kDOC_PROP_FONT_STYLE, VString(inStyle.fItalic ? "italic" : "normal"));
    if (inStyle.Has(VTextStyle::kUnderline) || inStyle.Has(VTextStyle::kStrike)) {
        VDocProperty prop;
        if (inStyle.fUnderline)
            prop.GetStrings().emplace_back("underline");
        if (inStyle.fStrike)
            prop.GetStrings().emplace_back("line-through");
        // Stored even when the list is empty: that is how "neither underline nor strike" is kept
        // apart from "not set". A style that sets only underline reads back through GetTextStyle
        // with strike set to false.
        props[kDOC_PROP_TEXT_DECORATION] = std::move(prop);
    }
    if (inStyle.Has(VTextStyle::kColor))
        doctext_SetNumberProperty(*this, kDOC_PROP_COLOR, double(inStyle.fColor));
    if (inStyle.Has(VTextStyle::kBackColor))
        doctext_SetNumberProperty(*this, kDOC_PROP_BACKGROUND_COLOR, double(inStyle.fBackColor));
    if (inStyle.Has(VTextStyle::kAlign))
        doctext_SetNumberProperty(*this, kDOC_PROP_TEXT_ALIGN, double(inStyle.fAlign));
    // Erased before the test, so a style without extension attributes removes the old extension
    // text.
    props.erase(kDOC_PROP_TEXT_EXTENSION);
    if ((inStyle.fSet & kDocTextExtensionBits) != 0) {
        VTextStyle ext = inStyle;
        // Only the extension's attributes are written as a span; the others have properties of
        // their own, and GetTextStyle masks with the same bits when it reads them.
        ext.fSet &= kDocTextExtensionBits;
        VStyledText written;
        written.SetBaseStyle(ext);
        doctext_SetStringProperty(*this, kDOC_PROP_TEXT_EXTENSION, written.ToSpan());
    }
}

// ---------------------------------------------------------------- paragraphs and tables

VDocParagraph::VDocParagraph(const VDocParagraph* inSource) : VDocNode(inSource)
{
    fType = kDOC_NODE_TYPE_PARAGRAPH;
    // The text is not copied, only its base style. ReplaceInOneParent and CopyRange make
    // paragraphs this way and set the text afterwards; that text then brings its own base style.
    if (inSource != nullptr) {
        fStartsSection = inSource->fStartsSection;
        fBreakBefore = inSource->fBreakBefore;
        fText.SetBaseStyle(inSource->fText.GetBaseStyle());
    }
}

void VDocParagraph::SetText(VStyledText inText)
{
    fText = std::move(inText);
    const auto length = uint32_t(fText.GetLength());
    // With the length unchanged the starts of the paragraphs after it still hold, so the flows
    // need not be told. A change of style only ends here.
    if (length == fTextLength)
        return;
    fTextLength = length;
    // Each flow above the paragraph keeps an index of its own, so the walk goes up to the root. A
    // paragraph without a parent tells no one. The document is not touched here: that is left to
    // the callers.
    for (VDocNode* node = GetParent(); node != nullptr; node = node->GetParent())
        if (node->GetType() == kDOC_NODE_TYPE_DOCUMENT || node->GetType() == kDOC_NODE_TYPE_CONTAINER)
            static_cast<VDocFlow*>(node)->ParagraphLengthChanged(this);
}

VDocTable* VDocTable::Create(int32_t inRows, int32_t inColumns)
{
    // Counts below 1 are raised to 1, so Create(0, 3) gives one row of three cells. The cells get
    // an empty paragraph each, since a cell without one would hold no position. The table's count
    // of 1 is the caller's.
    auto* table = new VDocTable();
    for (int32_t r = 0; r < std::max(inRows, 1); ++r) {
        VRefPtr<VDocTableRow> row(new VDocTableRow(), false);
        for (int32_t c = 0; c < std::max(inColumns, 1); ++c) {
            VRefPtr<VDocTableCell> cell(new VDocTableCell(), false);
            VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
            para->SetClass(VString(VDocClassStyleManager::kParaClassNormal));
            (void)cell->AddChild(para.Get());
            (void)row->AddChild(cell.Get());
        }
        (void)table->AddChild(row.Get());
    }
    return table;
}

VDocTableCell* VDocTable::RetainCell(int32_t inRow, int32_t inColumn) const
{
    VRefPtr<VDocNode> row(RetainChild(inRow), false);
    if (!row)
        return nullptr;
    VDocNode* cell = row->RetainChild(inColumn);
    if (cell != nullptr && cell->GetType() != kDOC_NODE_TYPE_TABLECELL) {
        // RetainChild gave a count with the node. It has to be given back here, since the caller
        // gets null and cannot do it.
        cell->Release();
        return nullptr;
    }
    return static_cast<VDocTableCell*>(cell);
}

int32_t VDocTable::GetColumnCount() const
{
    // The most cells a row has, as rows may differ; 0 for a table without rows.
    size_t columns = 0;
    for (size_t r = 0; r < GetChildCount(); ++r) {
        VRefPtr<VDocNode> row(RetainChild(int32_t(r)), false);
        if (row)
            columns = std::max(columns, row->GetChildCount());
    }
    return int32_t(columns);
}

namespace {

// A new cell with one empty paragraph of the default class (count 1).
VDocTableCell* doctext_NewCell()
{
    auto* cell = new VDocTableCell();
    // Positions come from paragraphs alone, so a cell without one could not hold a caret or text.
    VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
    para->SetClass(VString(VDocClassStyleManager::kParaClassNormal));
    (void)cell->AddChild(para.Get());
    return cell;
}

// The table, row and column of a paragraph in a cell; false for another.
bool doctext_CellOf(const VDocParagraph* inPara, const VDocNode*& outTable, int32_t& outRow, int32_t& outColumn)
{
    const VDocNode* cell = inPara->GetParent();
    const VDocNode* row = cell != nullptr ? cell->GetParent() : nullptr;
    // Climbs exactly three steps: cell, row, table. outTable may be written even when the result
    // is false; outRow and outColumn are set only on true.
    outTable = row != nullptr ? row->GetParent() : nullptr;
    if (outTable == nullptr || cell->GetType() != kDOC_NODE_TYPE_TABLECELL ||
        outTable->GetType() != kDOC_NODE_TYPE_TABLE)
        return false;
    outRow = outTable->IndexOfChild(row);
    outColumn = row->IndexOfChild(cell);
    return true;
}

}   // namespace

bool VDocTable::InsertRows(int32_t inIndex, int32_t inCount)
{
    if (inCount < 1)
        return false;
    // New rows are as wide as the widest row. A table without rows gets rows of one cell.
    const int32_t columns = std::max(GetColumnCount(), 1);
    // An index outside the table goes to the nearer end: 9 in a table of 3 rows appends at 3. The
    // place moves on with each row, so the new rows lie one after another.
    int32_t at = std::clamp(inIndex, 0, GetRowCount());
    for (int32_t i = 0; i < inCount; ++i, ++at) {
        VRefPtr<VDocTableRow> row(new VDocTableRow(), false);
        for (int32_t c = 0; c < columns; ++c) {
            VRefPtr<VDocTableCell> cell(doctext_NewCell(), false);
            (void)row->AddChild(cell.Get());
        }
        (void)InsertChild(at, row.Get());
    }
    // A table that is not part of a document has none to touch.
    if (fDoc != nullptr)
        fDoc->Touch();
    return true;
}

bool VDocTable::InsertColumns(int32_t inIndex, int32_t inCount)
{
    if (inCount < 1)
        return false;
    for (size_t r = 0; r < GetChildCount(); ++r) {
        VRefPtr<VDocNode> row(RetainChild(int32_t(r)), false);
        if (!row)
            continue;
        // The place is cut to each row's own length: column 3 in a row of 2 cells puts the new
        // cell at its end, so uneven rows stay uneven.
        const int32_t at = std::clamp(inIndex, 0, int32_t(row->GetChildCount()));
        for (int32_t i = 0; i < inCount; ++i) {
            VRefPtr<VDocTableCell> cell(doctext_NewCell(), false);
            (void)row->InsertChild(at + i, cell.Get());
        }
    }
    if (fDoc != nullptr)
        fDoc->Touch();
    return true;
}

bool VDocTable::RemoveRows(int32_t inFirst, int32_t inLast)
{
    const int32_t first = std::max(inFirst, 0), last = std::min(inLast, GetRowCount() - 1);
    if (first > last)
        return false;
    // From the last to the first, so that a removal does not shift the rows still to go.
    for (int32_t r = last; r >= first; --r)
        RemoveNthChild(r);
    if (fDoc != nullptr)
        fDoc->Touch();
    return true;
}

bool VDocTable::RemoveColumns(int32_t inFirst, int32_t inLast)
{
    bool removed = false;
    for (size_t r = 0; r < GetChildCount(); ++r) {
        VRefPtr<VDocNode> row(RetainChild(int32_t(r)), false);
        if (!row)
            continue;
        // A row shorter than the range loses only the cells it has. For the columns 1 to 3, a row
        // of 2 cells loses cell 1 and a row of 1 cell loses none.
        const int32_t first = std::max(inFirst, 0), last = std::min(inLast, int32_t(row->GetChildCount()) - 1);
        for (int32_t c = last; c >= first; --c) {
            row->RemoveNthChild(c);
            removed = true;
        }
    }
    // Rows left without cells go.
    for (int32_t r = GetRowCount() - 1; r >= 0; --r) {
        // The rows are visited from the last up, so taking one out leaves the indexes of the rows
        // still to visit as they were.
        VRefPtr<VDocNode> row(RetainChild(r), false);
        if (row && row->GetChildCount() == 0)
            RemoveNthChild(r);
    }
    if (removed && fDoc != nullptr)
        fDoc->Touch();
    return removed;
}

// ---------------------------------------------------------------- flows

// ---- the paragraph index

void VDocFlow::ForgetParagraphIndex() const
{
    // The index is a cache that the Ensure methods make again on demand. It holds plain pointers
    // to paragraphs, so it has to be dropped when the tree changes in a way it cannot follow.
    fParagraphIndex.fOrdered = false;
    fParagraphIndex.fParagraphs.clear();
    fParagraphIndex.fStarts.clear();
    fParagraphIndex.fValidStarts = 0;
}

void VDocFlow::EnsureParagraphOrder() const
{
    ParagraphIndex& index = fParagraphIndex;
    if (index.fOrdered)
        return;
    index.fParagraphs.clear();
    doctext_CollectParagraphs(this, index.fParagraphs);
    // Each paragraph remembers its place, so a change in it finds its entry without a search. The
    // field belongs to the paragraph and not to one flow, which is why its users check the entry
    // before they trust it.
    for (size_t i = 0; i < index.fParagraphs.size(); ++i)
        index.fParagraphs[i]->fFlowIndex = uint32_t(i);
    // One start more than there are paragraphs: the extra one is the flow's length. Only the first
    // start, 0, holds at this point; EnsureParagraphStarts works out the rest.
    index.fStarts.assign(index.fParagraphs.size() + 1, 0);
    index.fValidStarts = 1;
    index.fOrdered = true;
}

void VDocFlow::EnsureParagraphStarts() const
{
    EnsureParagraphOrder();
    ParagraphIndex& index = fParagraphIndex;
    const size_t count = index.fParagraphs.size();
    index.fStarts.resize(count + 1);
    // A running sum that begins at the first start that no longer holds. For the lengths 4, 1 and
    // 3 the starts are 0, 4, 5 and 8. After a change in paragraph 1 only the starts from 2 on are
    // made again.
    for (size_t i = std::max<size_t>(index.fValidStarts, 1); i <= count; ++i)
        index.fStarts[i] = index.fStarts[i - 1] + doctext_ParagraphLength(index.fParagraphs[i - 1]);
    index.fValidStarts = count + 1;
}

void VDocFlow::ParagraphLengthChanged(const VDocParagraph* inPara)
{
    ParagraphIndex& index = fParagraphIndex;
    if (!index.fOrdered)
        return;
    const size_t at = inPara->fFlowIndex;
    // The remembered place may stem from another flow's index. If the entry there is not this
    // paragraph, the index is dropped rather than patched at a wrong place.
    if (at >= index.fParagraphs.size() || index.fParagraphs[at] != inPara) {
        ForgetParagraphIndex();
        return;
    }
    // The paragraph's own start holds; those after it do not.
    index.fValidStarts = std::min(index.fValidStarts, at + 1);
}

void VDocFlow::ChildAdded(const VDocNode* inParent, size_t inIndex)
{
    ParagraphIndex& index = fParagraphIndex;
    if (!index.fOrdered)
        return;
    // The child is already in its place when this is called, so the index given is its own and the
    // blocks after it begin one further.
    const VDocNode* child = inParent->GetChild(inIndex);
    // A paragraph put among the flow's own blocks goes into the index
    // before the paragraph of the next block (at the end after the last);
    // any other change makes the index again when it is next used.
    if (inParent != this || child == nullptr || child->GetType() != kDOC_NODE_TYPE_PARAGRAPH) {
        ForgetParagraphIndex();
        return;
    }
    // The default place is the end, for a paragraph with no block after it. The loop ends at the
    // first block that is not null, whose paragraph gives the place.
    size_t at = index.fParagraphs.size();
    for (size_t next = inIndex + 1; next < GetChildCount() && at == index.fParagraphs.size(); ++next) {
        const VDocNode* block = GetChild(next);
        if (block == nullptr)
            continue;
        // The next block is a table or another holder, whose first paragraph has no place that can
        // be read from the block itself.
        if (block->GetType() != kDOC_NODE_TYPE_PARAGRAPH) {
            ForgetParagraphIndex();
            return;
        }
        const size_t place = static_cast<const VDocParagraph*>(block)->fFlowIndex;
        if (place >= index.fParagraphs.size() || index.fParagraphs[place] != block) {
            ForgetParagraphIndex();
            return;
        }
        at = place;
    }
    auto* para = const_cast<VDocParagraph*>(static_cast<const VDocParagraph*>(child));
    index.fParagraphs.insert(index.fParagraphs.begin() + ptrdiff_t(at), para);
    // The paragraphs from the new one on have moved one place, so their remembered places are
    // written again.
    for (size_t i = at; i < index.fParagraphs.size(); ++i)
        index.fParagraphs[i]->fFlowIndex = uint32_t(i);
    index.fStarts.resize(index.fParagraphs.size() + 1);
    // The new paragraph starts where the one it pushed back did, so the starts up to its own still
    // hold. For the starts 0, 4, 5 and 8 and a paragraph put in at place 1, start 4 stays and the
    // later ones are made again.
    index.fValidStarts = std::min(index.fValidStarts, at + 1);
}

void VDocFlow::ChildRemoved(const VDocNode* inParent, size_t inIndex, const VDocNode* inChild)
{
    (void)inIndex;
    ParagraphIndex& index = fParagraphIndex;
    if (!index.fOrdered)
        return;
    // Only a paragraph taken from the flow's own blocks is patched out. A table or row that goes
    // may take many paragraphs with it, so the index is made again.
    if (inParent != this || inChild == nullptr || inChild->GetType() != kDOC_NODE_TYPE_PARAGRAPH) {
        ForgetParagraphIndex();
        return;
    }
    const size_t at = static_cast<const VDocParagraph*>(inChild)->fFlowIndex;
    if (at >= index.fParagraphs.size() || index.fParagraphs[at] != inChild) {
        ForgetParagraphIndex();
        return;
    }
    index.fParagraphs.erase(index.fParagraphs.begin() + ptrdiff_t(at));
    for (size_t i = at; i < index.fParagraphs.size(); ++i)
        index.fParagraphs[i]->fFlowIndex = uint32_t(i);
    index.fStarts.resize(index.fParagraphs.size() + 1);
    // The paragraph after the removed one takes over its start, so that start still holds; those
    // after it have to be worked out again.
    index.fValidStarts = std::min(index.fValidStarts, at + 1);
}

// ---- positions

void VDocFlow::EnsureParagraph()
{
    // A paragraph inside a table cell counts too, so a flow with only a table gets none here as
    // long as the table has one. Editing methods call this first because they use the result of
    // GetParagraphAt without a test for null.
    EnsureParagraphOrder();
    if (!fParagraphIndex.fParagraphs.empty())
        return;
    VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
    para->SetClass(VString(VDocClassStyleManager::kParaClassNormal));
    (void)AddChild(para.Get());
}

std::vector<VDocFlow::ParaAt> VDocFlow::GetParagraphs() const
{
    EnsureParagraphStarts();
    const ParagraphIndex& index = fParagraphIndex;
    // A snapshot: the starts are those of the moment, and the paragraphs are not retained. Callers
    // that edit while they walk it must not count on the live positions being the same.
    std::vector<ParaAt> out;
    out.reserve(index.fParagraphs.size());
    for (size_t i = 0; i < index.fParagraphs.size(); ++i)
        out.push_back({index.fParagraphs[i], index.fStarts[i]});
    return out;
}

bool VDocFlow::MergeParagraphs(int32_t inStart, int32_t inEnd)
{
    const std::vector<ParaAt> paras = GetParagraphs();
    // The ends of the paragraphs the range meets whose next one it meets
    // too, in the same parent (a cell's paragraphs stay in their cell).
    std::vector<int32_t> ends;
    for (size_t i = 0; i + 1 < paras.size(); ++i) {
        // The position of this paragraph's end, one before the next start. For "ab" and "cd"
        // (starts 0 and 3) the range 1 to 4 turns position 2 into '\n' and leaves one paragraph
        // "ab\ncd"; the range 1 to 3 stops short of the second and merges nothing.
        const int32_t end = paras[i + 1].fStart - 1;
        if (paras[i + 1].fStart >= inEnd)
            break;
        if (end >= inStart && paras[i].fParagraph->GetParent() == paras[i + 1].fParagraph->GetParent())
            ends.push_back(end);
    }
    for (auto it = ends.rbegin(); it != ends.rend(); ++it)
        ReplaceText(*it, *it + 1, VString("\n"));
    return !ends.empty();
}

bool VDocFlow::SplitParagraphs(int32_t inStart, int32_t inEnd)
{
    const std::vector<ParaAt> paras = GetParagraphs();
    std::vector<int32_t> breaks;
    for (size_t i = 0; i < paras.size(); ++i) {
        const int32_t start = paras[i].fStart;
        const int32_t length = paras[i].fParagraph->GetText().GetLength();
        // A caret meets the paragraph that holds it.
        if (start > std::max(inStart, inEnd) ||
            (inEnd > inStart ? start + length < inStart || start >= inEnd : start + length < inStart))
            continue;
        // The line breaks of a paragraph the range meets are taken from its whole text, those
        // outside the range included. Each is replaced by one '\r', so the number of positions
        // stays the same.
        for (int32_t p = start; p < start + length; ++p)
            if (GetCharAt(p) == UniChar('\n'))
                breaks.push_back(p);
    }
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
        ReplaceText(*it, *it + 1, VString("\r"));
    return !breaks.empty();
}

int32_t VDocFlow::GetLength() const
{
    // The last start is the sum of the paragraph lengths, ends included; a flow without paragraphs
    // has length 0.
    EnsureParagraphStarts();
    return fParagraphIndex.fStarts.back();
}

VDocFlow::ParaAt VDocFlow::GetParagraphAt(int32_t inPos) const
{
    EnsureParagraphStarts();
    const ParagraphIndex& index = fParagraphIndex;
    if (index.fParagraphs.empty())
        return ParaAt();
    // The first paragraph whose end lies after the position; past the end,
    // the last one.
    const auto ends = index.fStarts.begin() + 1;
    // For the starts 0, 4, 5 and 8, position 3 is the end of paragraph 0 and still belongs to it,
    // and position 4 begins paragraph 1. Position 8 and beyond are cut to paragraph 2, and a
    // negative position gives paragraph 0.
    size_t at = size_t(std::upper_bound(ends, index.fStarts.end(), inPos) - ends);
    at = std::min(at, index.fParagraphs.size() - 1);
    return {index.fParagraphs[at], index.fStarts[at]};
}

void VDocFlow::ClampRange(int32_t& ioStart, int32_t& ioEnd) const
{
    // The last paragraph's end stays.
    const int32_t last = std::max(GetLength() - 1, 0);
    // An end below 0 means up to the end. In a flow holding only "abc" the length is 4 and the
    // last place is 3, so the range -5 to 99 becomes 0 to 3.
    if (ioEnd < 0 || ioEnd > last)
        ioEnd = last;
    ioStart = std::clamp(ioStart, 0, last);
    // A range whose end lies before its start becomes empty at the start; the two are not
    // exchanged.
    if (ioEnd < ioStart)
        ioEnd = ioStart;
}

VString VDocFlow::GetPlainText(int32_t inStart, int32_t inEnd) const
{
    const int32_t length = GetLength();
    // Reading may take in the last paragraph's end, which ClampRange keeps out of edits. The end
    // is settled first because it is the upper bound for the start.
    if (inEnd < 0 || inEnd > length)
        inEnd = length;
    inStart = std::clamp(inStart, 0, inEnd);
    VString out;
    for (const ParaAt& at : GetParagraphs()) {
        const int32_t textLength = at.fParagraph->GetText().GetLength();
        const int32_t from = std::max(inStart - at.fStart, 0);
        // The 1 added is the paragraph's end. For "ab" and "cd" the range 1 to 4 gives "b" and
        // '\r' from the first and "c" from the second.
        const int32_t to = std::min(inEnd - at.fStart, textLength + 1);
        if (from >= to)
            continue;
        const VString text = at.fParagraph->GetText().GetText();
        const int32_t textTo = std::min(to, textLength);
        // When the range begins at the paragraph's end there is no text to take, only the end
        // itself.
        if (textTo > from)
            out.AppendUniChars(text.GetCPointer() + from, VIndex(textTo - from));
        if (to > textLength)
            out.AppendUniChar(UniChar(kDocParagraphEnd));
    }
    return out;
}

VString VDocFlow::GetPlainText(int32_t inStart, int32_t inEnd, int32_t inRefOption,
                               const VRefEvaluator* inEvaluator) const
{
    const int32_t length = GetLength();
    if (inEnd < 0 || inEnd > length)
        inEnd = length;
    inStart = std::clamp(inStart, 0, inEnd);
    VString out;
    for (const ParaAt& at : GetParagraphs()) {
        const VStyledText& text = at.fParagraph->GetText();
        const int32_t textLength = text.GetLength();
        const int32_t from = std::max(inStart - at.fStart, 0);
        const int32_t to = std::min(inEnd - at.fStart, textLength + 1);
        if (from >= to)
            continue;
        const int32_t textTo = std::min(to, textLength);
        // The slice keeps the references inside the range, and inRefOption and inEvaluator decide
        // what they are written as. The result may therefore be longer or shorter than the range.
        if (textTo > from)
            out += text.Slice(from, textTo).GetPlainText(inRefOption, inEvaluator);
        if (to > textLength)
            out.AppendUniChar(UniChar(kDocParagraphEnd));
    }
    return out;
}

UniChar VDocFlow::GetCharAt(int32_t inPos) const
{
    // The range is tested first, so the paragraph below is not null. 0 stands for "no character
    // there".
    if (inPos < 0 || inPos >= GetLength())
        return 0;
    const ParaAt at = GetParagraphAt(inPos);
    const int32_t local = inPos - at.fStart;
    const VString text = at.fParagraph->GetText().GetText();
    // The position after the paragraph's text is its end, which the text does not store.
    return local < text.GetLength() ? text[local] : UniChar(kDocParagraphEnd);
}

VDocNode* VDocFlow::RetainNodeAt(int32_t inPos, eDocNodeType inKind) const
{
    if (inPos < 0 || inPos >= GetLength())
        return nullptr;
    VDocNode* node = GetParagraphAt(inPos).fParagraph;
    // Climbs from the paragraph that holds the position, so the innermost node of the kind is
    // found. Reaching the flow itself ends the search: it is not given back even if its kind is
    // the one asked for.
    while (node != nullptr && node->GetType() != inKind && node != this)
        node = node->GetParent();
    if (node == nullptr || node == this)
        return nullptr;
    node->Retain();
    return node;
}

bool VDocFlow::GetNodeRange(const VDocNode* inNode, int32_t& outStart, int32_t& outEnd) const
{
    bool found = false;
    for (const ParaAt& at : GetParagraphs()) {
        bool inside = false;
        // Climbs from each paragraph to the flow, so the node may be a paragraph, a cell, a row or
        // a table. The flow itself is not matched.
        for (const VDocNode* node = at.fParagraph; node != nullptr && node != this; node = node->GetParent())
            inside = inside || node == inNode;
        if (!inside)
            continue;
        if (!found)
            outStart = at.fStart;
        // The range includes the end of the node's last paragraph. When the result is false, both
        // outputs are unchanged.
        outEnd = at.fStart + doctext_ParagraphLength(at.fParagraph);
        found = true;
    }
    if (found || inNode == nullptr || inNode->GetParent() != this)
        return found;
    // A block of this flow without paragraphs (a table without cells, which
    // a script builds before it appends rows) holds no position: its range
    // is the empty one where the first paragraph of a later block starts.
    const int32_t index = IndexOfChild(inNode);
    for (const ParaAt& at : GetParagraphs()) {
        const VDocNode* block = at.fParagraph;
        // Climbs to the block of the flow that holds this paragraph, so that its index can be
        // compared with that of the empty block.
        while (block != nullptr && block->GetParent() != this)
            block = block->GetParent();
        if (block != nullptr && IndexOfChild(block) > index) {
            // For an empty table between the paragraphs "ab" and "cd" the range is 3 to 3, the
            // start of "cd".
            outStart = outEnd = at.fStart;
            return true;
        }
    }
    // No paragraph follows the empty block, so its place is the end of the flow.
    outStart = outEnd = GetLength();
    return true;
}

bool VDocFlow::RangeMeetsBlock(int32_t inStart, int32_t inEnd, int32_t inFrom, int32_t inTo)
{
    // A block without positions is met by a range that reaches its place,
    // at either end.
    if (inFrom == inTo)
        return inStart <= inFrom && inFrom <= inEnd;
    // The block holds its start but not its end. For a block 3 to 6, a caret at 3 or 5 meets it
    // and one at 6 does not; the range 0 to 3 only touches it and does not meet it.
    return inStart == inEnd ? (inStart >= inFrom && inStart < inTo) : (inFrom < inEnd && inStart < inTo);
}

VDocTable* VDocFlow::RetainTableOfRange(int32_t inStart, int32_t inEnd, TableCells& outCells) const
{
    const VDocNode* table = nullptr;
    bool found = false;
    for (const ParaAt& at : GetParagraphs()) {
        const int32_t end = at.fStart + doctext_ParagraphLength(at.fParagraph);
        // The paragraph of the start, then every one the range meets.
        if (end <= inStart || (found && at.fStart >= inEnd))
            continue;
        const VDocNode* holder = nullptr;
        int32_t row = 0, column = 0;
        if (!doctext_CellOf(at.fParagraph, holder, row, column)) {
            // The paragraph at the start decides: outside a cell there is no table and the result
            // is null. Later paragraphs outside the table, or in another one, are left out of the
            // cells.
            if (!found)
                return nullptr;
            continue;
        }
        if (!found) {
            table = holder;
            outCells = {row, row, column, column};
            found = true;
        } else if (holder == table) {
            // The cells grow to the smallest rectangle around those met. A range from row 0,
            // column 2 to row 1, column 0 gives the rows 0 to 1 and the columns 0 to 2, cells the
            // range does not meet included.
            outCells.fFirstRow = std::min(outCells.fFirstRow, row);
            outCells.fLastRow = std::max(outCells.fLastRow, row);
            outCells.fFirstColumn = std::min(outCells.fFirstColumn, column);
            outCells.fLastColumn = std::max(outCells.fLastColumn, column);
        }
        // For an empty range the first paragraph found is enough.
        if (at.fStart >= inEnd)
            break;
    }
    if (table == nullptr)
        return nullptr;
    // The count is for the caller, who has to release the table.
    table->Retain();
    return const_cast<VDocTable*>(static_cast<const VDocTable*>(table));
}

bool VDocFlow::GetTableCellsRange(const VDocTable* inTable, const TableCells& inCells, int32_t& outStart,
                                  int32_t& outEnd) const
{
    bool found = false;
    for (const ParaAt& at : GetParagraphs()) {
        const VDocNode* holder = nullptr;
        int32_t row = 0, column = 0;
        if (!doctext_CellOf(at.fParagraph, holder, row, column) || holder != inTable || row < inCells.fFirstRow ||
            row > inCells.fLastRow || column < inCells.fFirstColumn || column > inCells.fLastColumn)
            continue;
        // One unbroken range from the first cell that fits to the last. When the rectangle is
        // narrower than the table, cells outside it that lie between the two are in the range as
        // well.
        if (!found)
            outStart = at.fStart;
        outEnd = at.fStart + doctext_ParagraphLength(at.fParagraph) - 1;   // before the last cell's end
        found = true;
    }
    return found;
}

void VDocFlow::DeleteRange(int32_t inStart, int32_t inEnd, bool inWholeTables)
{
    ClampRange(inStart, inEnd);
    if (inWholeTables) {
        // The body's bookmarks follow the tables that go.
        std::optional<VDocText::StBookmarksFollowNodes> follow;
        // Takes the bookmarks' places before the first table goes and puts them back when this
        // block ends, so it has to live across the removals. Only the document's body has
        // bookmarks.
        if (fType == kDOC_NODE_TYPE_DOCUMENT)
            follow.emplace(*static_cast<VDocText*>(this));
        // From the last block to the first, so that a removal leaves both the indexes and the
        // positions of the blocks still to visit unchanged.
        for (int32_t i = int32_t(GetChildCount()) - 1; i >= 0; --i) {
            VRefPtr<VDocNode> block(RetainChild(i), false);
            int32_t start = 0;
            int32_t end = 0;
            // A table without cells goes with the paragraph end before it
            // (ReplaceStyledText), never with a range that only touches it.
            if (!block || block->GetType() != kDOC_NODE_TYPE_TABLE || !GetNodeRange(block.Get(), start, end) ||
                start == end || start < inStart || end > inEnd)
                continue;
            RemoveNthChild(i);
            // The removed table lay inside the range, so only the range's end moves. For the range
            // 0 to 10 and a table at 3 to 7, the text left to delete is 0 to 6.
            inEnd -= end - start;
        }
        // The tables may have held the flow's last paragraphs; a flow without one has no place for
        // a caret.
        EnsureParagraph();
        Touched();
    }
    // What is left is text and the ends between paragraphs, deleted in one step. The bookmarks
    // follow this step through ReplaceStyledText.
    if (inStart < inEnd)
        ReplaceStyledText(inStart, inEnd, VStyledText());
}

bool VDocFlow::RemoveBlock(const VDocNode* inBlock)
{
    // Only a direct block of the flow can go this way; a row, a cell or a paragraph in a cell
    // gives false.
    const int32_t index = IndexOfChild(inBlock);
    if (index < 0)
        return false;
    RemoveNthChild(index);
    EnsureParagraph();
    Touched();
    return true;
}

void VDocFlow::Touched()
{
    // The flow may be a header or footer container, which reports to the document it belongs to. A
    // flow outside a document has nothing to report to.
    if (VDocText* doc = GetDocument(); doc != nullptr)
        doc->Touch();
}

void VDocFlow::ReplaceText(int32_t inStart, int32_t inEnd, const VString& inText)
{
    ClampRange(inStart, inEnd);
    const ParaAt at = GetParagraphAt(inStart);
    if (at.fParagraph == nullptr)
        return;
    // The text takes the style of the character before the range.
    VStyledText styled = at.fParagraph->GetText();
    // The text is first put into a copy of the paragraph's text, where it takes on the style at
    // that place, and then cut out again with it. ReplaceStyledText puts it into the flow and
    // handles the paragraph ends.
    const int32_t local = inStart - at.fStart;
    const VString text = doctext_FromU16(doctext_NormalizeEnds(inText));
    styled.ReplacePlain(local, local, text);
    // The length is that of the text after its ends were normalized: "a\r\nb" was 4 units long and
    // is 3 now. The length of inText would take in text after it.
    ReplaceStyledText(inStart, inEnd, styled.Slice(local, local + int32_t(text.GetLength())));
}

void VDocFlow::ReplaceStyledText(int32_t inStart, int32_t inEnd, const VStyledText& inStyled)
{
    // Called before the range is cut, so that GetParagraphAt below has a paragraph to give.
    EnsureParagraph();
    ClampRange(inStart, inEnd);
    // The body's bookmarks follow the change.
    VDocText* body = fType == kDOC_NODE_TYPE_DOCUMENT ? static_cast<VDocText*>(this) : nullptr;
    // The length costs a pass over the paragraph index, so it is asked for only when there are
    // bookmarks to move.
    const int32_t before = body != nullptr && !body->fBookmarks.empty() ? GetLength() : 0;
    struct MoveAfter {
        VDocText* fBody;
        VDocFlow* fFlow;
        int32_t fStart, fEnd, fBefore;
        ~MoveAfter()
        {
            // Runs on both ways out of the method, after the text has changed, since only then is
            // the new length known. The difference of the lengths is what the bookmarks after the
            // range move by.
            if (fBody != nullptr && !fBody->fBookmarks.empty())
                fBody->MoveBookmarks(fStart, fEnd, fFlow->GetLength() - fBefore);
        }
    } moveAfter{body, this, inStart, inEnd, before};
    const ParaAt first = GetParagraphAt(inStart);
    const ParaAt last = GetParagraphAt(inEnd);
    // With the same parent the range may be replaced as a whole, and tables that lie between the
    // two paragraphs go with it.
    if (first.fParagraph->GetParent() == last.fParagraph->GetParent()) {
        ReplaceInOneParent(inStart, inEnd, inStyled);
        return;
    }
    // A range across a table's edge loses its text cell by cell; no
    // paragraph of a cell is merged with one outside it.
    const std::vector<ParaAt> paras = GetParagraphs();
    for (auto it = paras.rbegin(); it != paras.rend(); ++it) {
        const int32_t textLength = it->fParagraph->GetText().GetLength();
        const int32_t from = std::max(inStart - it->fStart, 0);
        // Limited to the text, without the end: each paragraph stays, if perhaps empty. The
        // offsets come from the snapshot's starts, so texts shortened before do not shift them.
        const int32_t to = std::min(inEnd - it->fStart, textLength);
        if (from >= to)
            continue;
        VStyledText text = it->fParagraph->GetText();
        text.Replace(from, to, VStyledText());
        it->fParagraph->SetText(std::move(text));
    }
    // Deleting changed nothing before the start, so inStart still means the same place and the new
    // text goes in there.
    ReplaceInOneParent(inStart, inStart, inStyled);
}

void VDocFlow::ReplaceInOneParent(int32_t inStart, int32_t inEnd, const VStyledText& inStyled)
{
    const ParaAt first = GetParagraphAt(inStart);
    const ParaAt last = GetParagraphAt(inEnd);
    VDocNode* parent = first.fParagraph->GetParent();
    if (OVAK_NEVER(parent == nullptr || parent != last.fParagraph->GetParent()))
        return;
    const int32_t lastLocal = inEnd - last.fStart;
    // Head, new text and tail are joined and then split again, so deleting, inserting and merging
    // take one way. For "ab" and "cd", replacing 1 to 4 by "x\ry" joins to "ax\ryd" and gives the
    // paragraphs "ax" and "yd".
    VStyledText combined = first.fParagraph->GetText().Slice(0, inStart - first.fStart);
    doctext_Append(combined, inStyled);
    doctext_Append(combined, last.fParagraph->GetText().Slice(lastLocal, last.fParagraph->GetText().GetLength()));
    std::vector<VStyledText> pieces = doctext_SplitParagraphs(combined);

    // The blocks after the first paragraph up to the last one go (tables the
    // range covers whole with them).
    VRefPtr<VDocParagraph> keep(first.fParagraph);
    const int32_t firstIndex = parent->IndexOfChild(first.fParagraph);
    const int32_t lastIndex = parent->IndexOfChild(last.fParagraph);
    // The last paragraph goes as well when it is not the first; the part of its text behind the
    // range is already in the joined text. Going backwards keeps the indexes of the nodes still to
    // remove.
    for (int32_t i = lastIndex; i > firstIndex; --i)
        parent->RemoveNthChild(i);
    // A paragraph ended at its end gives the paragraphs that follow it the
    // sheet it names for them, if the document has it.
    VRefPtr<VDocClassStyle> nextSheet;
    // The test for the same paragraph has to come before the text is read: a last paragraph that
    // differs from the first was removed just above, and its pointer may no longer hold.
    if (pieces.size() > 1 && first.fParagraph == last.fParagraph &&
        lastLocal == last.fParagraph->GetText().GetLength()) {
        const auto next = keep->GetProperties().find(kDOC_PROP_NEW_PARA_CLASS);
        VDocText* doc = GetDocument();
        if (next != keep->GetProperties().end() && !next->second.GetString().IsEmpty() && doc != nullptr)
            nextSheet = AdoptRef(doc->RetainStyleSheet(next->second.GetString(), kDOC_NODE_TYPE_PARAGRAPH));
    }
    // The first piece stays in the paragraph that was there, so that node keeps its class, its
    // properties and its section start.
    keep->SetText(std::move(pieces.front()));
    for (size_t i = 1; i < pieces.size(); ++i) {
        VRefPtr<VDocParagraph> para(new VDocParagraph(keep.Get()), false);
        // A section start or break belongs to the first paragraph alone. Carried over, pressing a
        // paragraph end at the start of a section would open another one.
        para->SetStartsSection(false);
        para->SetBreakBefore(VDocParagraph::kBreakBefore_None);
        if (nextSheet) {
            // A paragraph that takes the named sheet must not hand on the old paragraph's choice
            // for its own followers.
            para->GetProperties().erase(kDOC_PROP_NEW_PARA_CLASS);
            para->SetClass(nextSheet->GetClass());
            // Only the base style is exchanged; styles set on parts of the text stay.
            pieces[i].SetBaseStyle(nextSheet->GetTextStyle());
        }
        para->SetText(std::move(pieces[i]));
        (void)parent->InsertChild(firstIndex + int32_t(i), para.Get());
    }
    Touched();
}

VDocTable* VDocFlow::InsertTable(int32_t inPos, int32_t inRows, int32_t inColumns)
{
    EnsureParagraph();
    int32_t end = inPos;
    ClampRange(inPos, end);
    ParaAt at = GetParagraphAt(inPos);
    // A table is put only among the flow's own blocks, so a position inside a cell gives null.
    if (at.fParagraph->GetParent() != this)
        return nullptr;
    // Inside a paragraph the text is split first and the table goes before the right half: "abcd"
    // at 2 becomes "ab", the table, "cd". At the start of a paragraph no split is needed and no
    // empty paragraph is left before the table.
    if (inPos != at.fStart) {
        ReplaceStyledText(inPos, inPos, VStyledText(VString("\r")));
        at = GetParagraphAt(inPos + 1);
    }
    VRefPtr<VDocTable> table(VDocTable::Create(inRows, inColumns), false);
    {
        // The block around it ends right after the insertion, so the bookmarks move on from the
        // new table's positions before the document is touched.
        std::optional<VDocText::StBookmarksFollowNodes> follow;
        if (fType == kDOC_NODE_TYPE_DOCUMENT)
            follow.emplace(*static_cast<VDocText*>(this));
        (void)InsertChild(IndexOfChild(at.fParagraph), table.Get());
    }
    Touched();
    return table.Forget();
}

void VDocFlow::ApplyStyle(int32_t inStart, int32_t inEnd, const VTextStyle& inStyle)
{
    ClampRange(inStart, inEnd);
    for (const ParaAt& at : GetParagraphs()) {
        const int32_t textLength = at.fParagraph->GetText().GetLength();
        const int32_t from = std::max(inStart - at.fStart, 0);
        const int32_t to = std::min(inEnd - at.fStart, textLength);
        // Alignment is the paragraph's: a range that meets it aligns it whole.
        if (inStyle.Has(VTextStyle::kAlign) && inStart <= at.fStart + textLength && inEnd >= at.fStart) {
            VStyledText text = at.fParagraph->GetText();
            VTextStyle align;
            align.fSet = VTextStyle::kAlign;
            align.fAlign = inStyle.fAlign;
            // Alignment goes both into the base style and onto the whole text, so a part of the
            // text with an alignment of its own does not keep it.
            VTextStyle base = text.GetBaseStyle();
            base.Overlay(align);
            text.SetBaseStyle(base);
            text.ApplyStyle(0, textLength, align);
            at.fParagraph->SetText(std::move(text));
        }
        // An empty range has no characters to style, though it may have aligned the paragraph
        // above.
        if (from >= to)
            continue;
        VTextStyle chars = inStyle;
        // Alignment was dealt with above; left in, it would be set on just this part of the text.
        // If nothing else is set there is no second pass.
        chars.fSet &= ~uint32_t(VTextStyle::kAlign);
        if (chars.fSet == 0)
            continue;
        // Read again, because the alignment step may have replaced the paragraph's text.
        VStyledText text = at.fParagraph->GetText();
        text.ApplyStyle(from, to, chars);
        at.fParagraph->SetText(std::move(text));
    }
    Touched();
}

void VDocFlow::RemoveStyle(int32_t inStart, int32_t inEnd, uint32_t inBits)
{
    ClampRange(inStart, inEnd);
    for (const ParaAt& at : GetParagraphs()) {
        const int32_t textLength = at.fParagraph->GetText().GetLength();
        const int32_t from = std::max(inStart - at.fStart, 0);
        const int32_t to = std::min(inEnd - at.fStart, textLength);
        // Both ends count as meeting, so a caret in the paragraph or at its end is enough to
        // remove the alignment.
        const bool meets = inStart <= at.fStart + textLength && inEnd >= at.fStart;
        if (!meets)
            continue;
        VStyledText text = at.fParagraph->GetText();
        // The mirror of ApplyStyle: alignment leaves the base style and the whole text, the other
        // attributes only the part inside the range.
        if ((inBits & VTextStyle::kAlign) != 0) {
            VTextStyle base = text.GetBaseStyle();
            base.fSet &= ~uint32_t(VTextStyle::kAlign);
            text.SetBaseStyle(base);
            text.RemoveStyle(0, textLength, VTextStyle::kAlign);
        }
        if (from < to)
            text.RemoveStyle(from, to, inBits & ~uint32_t(VTextStyle::kAlign));
        at.fParagraph->SetText(std::move(text));
    }
    Touched();
}

VTreeTextStyle* VDocFlow::RetainStyles(int32_t inStart, int32_t inEnd) const
{
    const int32_t length = GetLength();
    if (inEnd < 0 || inEnd > length)
        inEnd = length;
    inStart = std::clamp(inStart, 0, inEnd);
    auto* tree = new VTreeTextStyle();
    tree->fStart = inStart;
    tree->fEnd = inEnd;
    bool any = false;
    for (const ParaAt& at : GetParagraphs()) {
        const VStyledText& text = at.fParagraph->GetText();
        const int32_t from = std::max(inStart - at.fStart, 0);
        const int32_t to = std::min(inEnd - at.fStart, text.GetLength());
        // For an empty range, the paragraph that holds the caret gives one piece of length 0, so
        // that the style at a caret can be read as well.
        const bool empty = inStart == inEnd && inStart >= at.fStart && inStart <= at.fStart + text.GetLength();
        if (from >= to && !empty)
            continue;
        for (int32_t pos = from; pos < to || (empty && pos == from);) {
            const int32_t runEnd = empty ? pos : std::min(text.GetStyleRunEnd(pos), to);
            uint32_t mixed = 0;
            // The text's own style lies over the paragraph's base style, so a piece shows the
            // style in effect and not only what was set on the characters.
            VTextStyle style = text.GetBaseStyle();
            style.Overlay(text.GetStyle(pos, runEnd, mixed));
            tree->fPieces.push_back({at.fStart + pos, at.fStart + runEnd, style});
            if (!any) {
                tree->fUniform = style;
                any = true;
            } else {
                // Each piece is compared with the first one. The difference is asked for in both
                // directions, so that an attribute set in only one of the two is counted as mixed.
                tree->fMixed |= tree->fUniform.DifferenceFrom(style).fSet | style.DifferenceFrom(tree->fUniform).fSet;
            }
            // Ends the loop for the empty range, whose piece has no length, and for a run that
            // does not move forward.
            if (runEnd <= pos)
                break;
            pos = runEnd;
        }
        if (empty)
            break;
    }
    // The uniform style keeps only the attributes in which the pieces agree. The tree's count
    // belongs to the caller.
    tree->fUniform.fSet &= ~tree->fMixed;
    return tree;
}

bool VDocFlow::ApplyClassStyle(const VString& inName, int32_t inStart, int32_t inEnd, eDocNodeType inKind)
{
    VDocText* doc = GetDocument();
    if (doc == nullptr)
        return false;
    // An unknown sheet or a flow without a document gives false, and nothing is changed.
    VRefPtr<VDocClassStyle> sheet(doc->RetainStyleSheet(inName, inKind), false);
    if (!sheet)
        return false;
    if (inKind != kDOC_NODE_TYPE_PARAGRAPH) {
        // A character style sheet is stored as the plain style it gives.
        ApplyStyle(inStart, inEnd, sheet->GetTextStyle());
        return true;
    }
    ClampRange(inStart, inEnd);
    for (const ParaAt& at : GetParagraphs()) {
        // A paragraph that starts exactly where the range ends is included, unlike in
        // GetParagraphsOfRange.
        if (at.fStart > inEnd || at.fStart + doctext_ParagraphLength(at.fParagraph) <= inStart)
            continue;
        at.fParagraph->SetClass(sheet->GetClass());
        VStyledText text = at.fParagraph->GetText();
        // The sheet's text style becomes the base style in place of the old one; styles set on
        // parts of the text remain on top of it.
        text.SetBaseStyle(sheet->GetTextStyle());
        at.fParagraph->SetText(std::move(text));
    }
    Touched();
    return true;
}

std::vector<VDocParagraph*> VDocFlow::GetParagraphsOfRange(int32_t inStart, int32_t inEnd) const
{
    // For "ab" and "cd" (starts 0 and 3) the range 0 to 3 gives only the first paragraph and a
    // caret at 3 only the second. The pointers are not retained.
    ClampRange(inStart, inEnd);
    std::vector<VDocParagraph*> out;
    for (const ParaAt& at : GetParagraphs()) {
        if (at.fStart > inEnd || at.fStart + doctext_ParagraphLength(at.fParagraph) <= inStart)
            continue;
        // A range that ends where a paragraph starts does not go into it.
        if (at.fStart == inEnd && inEnd > inStart && !out.empty())
            continue;
        out.push_back(at.fParagraph);
    }
    return out;
}

bool VDocFlow::ApplyBoxStyle(int32_t inStart, int32_t inEnd, const VDocClassStyle& inStyle)
{
    const std::vector<VDocParagraph*> paragraphs = GetParagraphsOfRange(inStart, inEnd);
    const uint32_t options = inStyle.GetOptions();
    // Compared with the whole mask, so that only part of the collapse option's bits does not count
    // as collapse.
    const bool collapse = (options & VDocClassStyle::kOptions_Collapse) == VDocClassStyle::kOptions_Collapse;
    const uint32_t scope = collapse ? 0 : options & 3;
    bool changed = false;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == paragraphs.size();
        uint32_t sides = kDocSide_All;
        if (scope == VDocClassStyle::kOptions_Inside)
            sides = (first ? 0u : uint32_t(kDocSide_Top)) | (last ? 0u : uint32_t(kDocSide_Bottom));
        else if (scope == VDocClassStyle::kOptions_Outside)
            sides = uint32_t(kDocSide_Left | kDocSide_Right) | (first ? uint32_t(kDocSide_Top) : 0u) |
                    (last ? uint32_t(kDocSide_Bottom) : 0u);
        if (collapse && first) {
            // The first paragraph keeps its top border.
            VDocClassStyle style(&inStyle);
            style.GetProperties().erase(kDOC_PROP_BORDER_STYLE);
            changed = VDocBox::Merge(*paragraphs[i], style, sides) || changed;
            continue;
        }
        // Merge stands before the "or": the other way round it would be skipped as soon as one
        // paragraph had changed.
        changed = VDocBox::Merge(*paragraphs[i], inStyle, sides) || changed;
    }
    if (changed)
        Touched();
    return changed;
}

std::vector<VStyledText::RefAt> VDocFlow::GetRefs(int32_t inStart, int32_t inEnd) const
{
    std::vector<VStyledText::RefAt> out;
    if (inEnd < 0)
        inEnd = GetLength();
    for (const ParaAt& at : GetParagraphs()) {
        const int32_t textLength = at.fParagraph->GetText().GetLength();
        // Paragraphs the range only touches are asked too, so a caller that needs a real overlap
        // has to test it, as FindNextURL does.
        if (at.fStart + textLength < inStart || at.fStart > inEnd)
            continue;
        const int32_t from = std::clamp(inStart - at.fStart, 0, textLength);
        const int32_t to = std::clamp(inEnd - at.fStart, 0, textLength);
        for (VStyledText::RefAt ref : at.fParagraph->GetText().GetRefs(from, to)) {
            // The text counts from its own start; the flow's position of the paragraph is added to
            // get the caller's positions.
            ref.fStart += at.fStart;
            ref.fEnd += at.fStart;
            out.push_back(std::move(ref));
        }
    }
    return out;
}

void VDocFlow::ReplaceByRef(int32_t inStart, int32_t inEnd, eSpanTextRef inKind, const VString& inSource,
                            const VString& inShown)
{
    // Done here although ReplaceStyledText does it too, because inStart is used again below and
    // has to be the place that was really replaced.
    ClampRange(inStart, inEnd);
    ReplaceStyledText(inStart, inEnd, VStyledText());
    // Looked up after the deletion, which may have merged paragraphs and removed the one that held
    // the end of the range.
    const ParaAt at = GetParagraphAt(inStart);
    VStyledText text = at.fParagraph->GetText();
    const int32_t local = inStart - at.fStart;
    text.ReplaceByRef(local, local, inKind, inSource, inShown);
    at.fParagraph->SetText(std::move(text));
    Touched();
}

namespace {

// Runs inEdit on the part of each paragraph's text that lies in the range
// (inEnd below 0: to the end); a paragraph whose text inEdit changed takes
// it back, and the flow is touched once when any did.
template <typename Edit>
bool doc_EditParagraphTexts(VDocFlow& ioFlow, int32_t inStart, int32_t inEnd, Edit&& inEdit)
{
    bool changed = false;
    for (const VDocFlow::ParaAt& at : ioFlow.GetParagraphs()) {
        VStyledText text = at.fParagraph->GetText();
        const int32_t textLength = text.GetLength();
        // The starts come from one snapshot, so the range keeps its meaning even when an edit
        // makes an earlier paragraph longer or shorter.
        if (at.fStart + textLength < inStart || (inEnd >= 0 && at.fStart > inEnd))
            continue;
        const int32_t from = std::clamp(inStart - at.fStart, 0, textLength);
        const int32_t to = inEnd < 0 ? textLength : std::clamp(inEnd - at.fStart, 0, textLength);
        // The edit works on a copy, which is dropped when it reports no change; the paragraph is
        // then left alone.
        if (inEdit(text, from, to)) {
            at.fParagraph->SetText(std::move(text));
            changed = true;
        }
    }
    return changed;
}

}   // namespace

bool VDocFlow::ComputeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator& inEvaluator)
{
    const bool changed =
        doc_EditParagraphTexts(*this, inStart, inEnd, [&](VStyledText& ioText, int32_t inFrom, int32_t inTo) {
            return ioText.ComputeExpressions(inFrom, inTo, inEvaluator);
        });
    // Setting the texts does not mark the document as changed, so it is touched here, once for the
    // whole range.
    if (changed)
        Touched();
    return changed;
}

bool VDocFlow::FreezeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator* inEvaluator)
{
    const bool changed =
        doc_EditParagraphTexts(*this, inStart, inEnd, [&](VStyledText& ioText, int32_t inFrom, int32_t inTo) {
            return ioText.FreezeExpressions(inFrom, inTo, inEvaluator);
        });
    if (changed)
        Touched();
    return changed;
}

int32_t VDocFlow::FindNextURL(int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd, VString& outURL) const
{
    for (const VStyledText::RefAt& ref : GetRefs(inStart, inEnd)) {
        // A reference that only touches the range is passed over. The first one in position order
        // wins; the outputs are set only when the result is 1.
        if (ref.fKind != int32_t(kSpanTextRef_URL) || ref.fEnd <= inStart || ref.fStart >= inEnd)
            continue;
        outStart = ref.fStart;
        outEnd = ref.fEnd;
        outURL = ref.fSource;
        return 1;
    }
    return -1;
}

bool VDocFlow::HasPagingExpressions(int32_t inStart, int32_t inEnd) const
{
    for (const VStyledText::RefAt& ref : GetRefs(inStart, inEnd < 0 ? GetLength() : inEnd)) {
        if (ref.fKind != int32_t(kSpanTextRef_Expression))
            continue;
        // The name is looked for without regard to case and anywhere in the source, so
        // "PageNumber" inside a longer expression is found. It is a search in the text; the
        // expression is not evaluated.
        const std::string source = ref.fSource.ToStdString();
        std::string lower;
        for (char c : source)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("pagenumber") != std::string::npos || lower.find("pagecount") != std::string::npos)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- the document

VDocText::VDocText()
{
    fType = kDOC_NODE_TYPE_DOCUMENT;
    // The document is its own document, so methods of the body reach it through GetDocument in the
    // same way as those of a header container.
    fDoc = this;
    fClassStyles.Adopt(new VDocClassStyleManager(this));
}

VDocText::~VDocText() = default;

VDocNode* VDocText::RetainNodeByID(const VString& inID) const
{
    // The body is the node without an identifier.
    if (inID.IsEmpty()) {
        // The count is added here, so that the caller releases the body like any other node.
        Retain();
        return const_cast<VDocText*>(this);
    }
    // Depth first from the document, itself first, then its page nodes.
    std::vector<const VDocNode*> pending;
    // The list is used as a stack, so what goes in last is looked at first: the body's tree, then
    // the headers and footers, the inline images and the floating ones. The lists go in backwards
    // to keep their own order.
    for (auto it = fFloatingImages.rbegin(); it != fFloatingImages.rend(); ++it)
        pending.push_back(it->Get());
    for (auto it = fInlineImages.rbegin(); it != fInlineImages.rend(); ++it)
        pending.push_back(it->Get());
    for (auto it = fPageContainers.rbegin(); it != fPageContainers.rend(); ++it)
        pending.push_back(it->Get());
    pending.push_back(this);
    while (!pending.empty()) {
        const VDocNode* node = pending.back();
        pending.pop_back();
        if (node->GetID().EqualToStringRaw(inID)) {
            node->Retain();
            return const_cast<VDocNode*>(node);
        }
        // Children go in from the last to the first, so the first child comes off the stack next.
        for (size_t i = node->GetChildCount(); i-- > 0;) {
            VRefPtr<VDocNode> child(node->RetainChild(int32_t(i)), false);
            // The plain pointer outlives the count taken here because the parent still holds the
            // child.
            if (child)
                pending.push_back(child.Get());
        }
    }
    return nullptr;
}

VDocClassStyle* VDocText::RetainStyleSheet(const VString& inName, eDocNodeType inKind) const
{
    // The manager keeps sheets by target. A kind other than paragraph is looked up among those of
    // the target "unknown", where the character sheets are.
    const eDocNodeType target = inKind == kDOC_NODE_TYPE_PARAGRAPH ? kDOC_NODE_TYPE_PARAGRAPH : kDOC_NODE_TYPE_UNKNOWN;
    const size_t count = fClassStyles->GetClassStyleCount(target);
    for (size_t i = 0; i < count; ++i) {
        VDocClassStyle* style = fClassStyles->RetainClassStyle(target, i);
        if (style != nullptr && style->GetClass().EqualToString(inName, false))
            return style;
        // The manager gives a count with each sheet. The one that matches passes it on to the
        // caller; the others must give it back here.
        if (style != nullptr)
            style->Release();
    }
    return nullptr;
}

VDocText* VDocText::Clone() const
{
    // The stored form carries the whole document: one way to copy it all.
    VDocText* copy = VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*this));
    if (OVAK_NEVER(copy == nullptr))
        return new VDocText();
    // The bytes keep their names, so the images of the copy still find them. SetPictureData also
    // moves the copy's next number past them, so a picture added later gets a new name.
    for (const auto& [id, bytes] : fPictureData)
        copy->SetPictureData(doctext_FromU16(id), bytes);
    return copy;
}

void VDocText::SwapContents(VDocText& ioOther)
{
    if (&ioOther == this)
        return;
    std::swap(fChildren, ioOther.fChildren);
    // Both indexes point to paragraphs that now belong to the other document.
    ForgetParagraphIndex();
    ioOther.ForgetParagraphIndex();
    std::swap(fClass, ioOther.fClass);
    std::swap(fLang, ioOther.fLang);
    std::swap(fProperties, ioOther.fProperties);
    std::swap(fTextLength, ioOther.fTextLength);
    std::swap(fClassStyles, ioOther.fClassStyles);
    std::swap(fPageContainers, ioOther.fPageContainers);
    std::swap(fInlineImages, ioOther.fInlineImages);
    std::swap(fFloatingImages, ioOther.fFloatingImages);
    std::swap(fPictureData, ioOther.fPictureData);
    std::swap(fNextPicture, ioOther.fNextPicture);
    std::swap(fBookmarks, ioOther.fBookmarks);
    // Every node now held belongs to its new document.
    for (VDocText* doc : {this, &ioOther}) {
        for (auto& child : doc->fChildren) {
            if (child) {
                // The children still name the other document as their parent, and their whole
                // trees name it as their document; both are set again.
                child->fParent = doc;
                child->SetDocumentOfTree(doc);
            }
        }
        for (auto& container : doc->fPageContainers)
            container->SetDocumentOfTree(doc);
        for (auto& image : doc->fInlineImages)
            image->SetDocumentOfTree(doc);
        for (auto& image : doc->fFloatingImages)
            image->SetDocumentOfTree(doc);
        // The style manager went over with the sheets and still points back to its former
        // document.
        doc->fClassStyles->fDoc = doc;
        doc->Touch();
    }
}

VDocText* VDocText::CopyRange(int32_t inStart, int32_t inEnd) const
{
    auto* copy = new VDocText();
    // Unlike an edit, the copy may take in the last paragraph's end, so the range is cut to the
    // full length.
    const int32_t length = GetLength();
    if (inEnd < 0 || inEnd > length)
        inEnd = length;
    inStart = std::clamp(inStart, 0, inEnd);
    std::vector<VString> imageIDs;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(RetainChild(int32_t(i)), false);
        int32_t start = 0;
        int32_t end = 0;
        if (!block || !GetNodeRange(block.Get(), start, end) || end <= inStart || start >= inEnd)
            continue;
        // Only a table that lies wholly in the range is copied as a table. From one covered in
        // part, the paragraphs the range meets are copied as plain paragraphs.
        if (block->GetType() == kDOC_NODE_TYPE_TABLE && start >= inStart && end <= inEnd) {
            VRefPtr<VDocNode> table(doctext_DeepCopy(block.Get()), false);
            std::vector<VDocParagraph*> paras;
            doctext_CollectParagraphs(table.Get(), paras);
            for (const VDocParagraph* para : paras)
                doctext_InlineImageIDs(para->GetText(), imageIDs);
            (void)copy->AddChild(table.Get());
            continue;
        }
        std::vector<VDocParagraph*> paras;
        if (block->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            paras.push_back(static_cast<VDocParagraph*>(block.Get()));
        else
            doctext_CollectParagraphs(block.Get(), paras);
        for (VDocParagraph* para : paras) {
            int32_t paraStart = 0;
            int32_t paraEnd = 0;
            if (!GetNodeRange(para, paraStart, paraEnd) || paraEnd <= inStart || paraStart >= inEnd)
                continue;
            VRefPtr<VDocParagraph> paraCopy(new VDocParagraph(para), false);
            // A part of a text does not bring the section or page break of its first paragraph
            // into the place where it is used.
            paraCopy->SetStartsSection(false);
            paraCopy->SetBreakBefore(VDocParagraph::kBreakBefore_None);
            // For a paragraph that starts at 10 and the range 4 to 30 this asks for -6 to 20, so
            // it counts on Slice to keep to the text.
            paraCopy->SetText(para->GetText().Slice(inStart - paraStart, inEnd - paraStart));
            doctext_InlineImageIDs(paraCopy->GetText(), imageIDs);
            (void)copy->AddChild(paraCopy.Get());
        }
    }
    // A range that met no block still gives a document with one paragraph.
    copy->EnsureParagraph();
    // The paragraph and character sheets are cloned whether the copied text uses them or not. Page
    // section sheets are not copied.
    for (int32_t target : {int32_t(kDOC_NODE_TYPE_PARAGRAPH), int32_t(kDOC_NODE_TYPE_UNKNOWN)}) {
        const size_t count = fClassStyles->GetClassStyleCount(eDocNodeType(target));
        for (size_t i = 0; i < count; ++i) {
            VRefPtr<VDocClassStyle> style(fClassStyles->RetainClassStyle(eDocNodeType(target), i), false);
            VRefPtr<VDocClassStyle> clone(style ? style->Clone() : nullptr, false);
            if (clone)
                (void)copy->fClassStyles->AddOrReplaceClassStyle(clone.Get());
        }
    }
    for (const VString& id : imageIDs) {
        for (const auto& image : fInlineImages) {
            if (!image->GetID().EqualToStringRaw(id))
                continue;
            VRefPtr<VDocImage> imageCopy(new VDocImage(), false);
            // The image keeps its identifier, because the references in the copied text name it by
            // that.
            imageCopy->SetID(image->GetID());
            imageCopy->GetProperties() = image->GetProperties();
            copy->AddImage(imageCopy.Get(), false);
            const VString& source = doctext_StringProperty(*image, kDOC_PROP_IMAGE_SOURCE);
            // A source that names no stored bytes, such as a location outside the document, is
            // simply left as the image's property.
            if (const std::string* bytes = GetPictureData(source); bytes != nullptr)
                copy->SetPictureData(source, *bytes);
        }
    }
    return copy;
}

void VDocText::AdoptSheetsAndPictures(const VDocText& inSource)
{
    // Style sheets this document lacks come along.
    for (int32_t target : {int32_t(kDOC_NODE_TYPE_PARAGRAPH), int32_t(kDOC_NODE_TYPE_UNKNOWN)}) {
        const size_t count = inSource.fClassStyles->GetClassStyleCount(eDocNodeType(target));
        for (size_t i = 0; i < count; ++i) {
            VRefPtr<VDocClassStyle> style(inSource.fClassStyles->RetainClassStyle(eDocNodeType(target), i), false);
            // A sheet this document already has under the name wins; the source's one is not
            // taken.
            if (!style || VRefPtr<VDocClassStyle>(RetainStyleSheet(style->GetClass(), eDocNodeType(target)), false))
                continue;
            VRefPtr<VDocClassStyle> clone(style->Clone(), false);
            (void)fClassStyles->AddOrReplaceClassStyle(clone.Get());
        }
    }
    // Pictures: the source's bytes get names of this document.
    std::map<std::u16string, VString> renamed;
    for (const auto& [id, bytes] : inSource.fPictureData)
        renamed[id] = AddPictureData(bytes);
    // The image keeps its identifier for the references in the text, but its source must follow
    // the new names: bytes that were "#1" in the source may be "#5" here. A source that is not in
    // the table stays as it was.
    for (const auto& image : inSource.fInlineImages) {
        VRefPtr<VDocImage> imageCopy(new VDocImage(), false);
        imageCopy->SetID(image->GetID());
        imageCopy->GetProperties() = image->GetProperties();
        const VString& source = doctext_StringProperty(*image, kDOC_PROP_IMAGE_SOURCE);
        auto it = renamed.find(
            std::u16string(reinterpret_cast<const char16_t*>(source.GetCPointer()), size_t(source.GetLength())));
        if (it != renamed.end())
            doctext_SetStringProperty(*imageCopy, kDOC_PROP_IMAGE_SOURCE, it->second);
        AddImage(imageCopy.Get(), false);
    }
}

void VDocText::ReplaceRangeByDocument(const VDocText& inSource, int32_t inStart, int32_t inEnd)
{
    EnsureParagraph();
    ClampRange(inStart, inEnd);
    // The range goes first, so everything after this works at one position.
    ReplaceStyledText(inStart, inEnd, VStyledText());
    AdoptSheetsAndPictures(inSource);

    // Split the paragraph at the position, then put the source's blocks
    // between the halves and join their first and last paragraphs to them.
    ReplaceStyledText(inStart, inStart, VStyledText(VString("\r")));
    // The position now is that of the '\r' just put in, which belongs to the left half; the right
    // half starts one later.
    const ParaAt left = GetParagraphAt(inStart);
    VDocNode* parent = left.fParagraph->GetParent();
    int32_t index = parent->IndexOfChild(left.fParagraph);
    const bool inBody = parent == this;
    std::vector<VRefPtr<VDocNode>> blocks;
    for (size_t i = 0; i < inSource.GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(inSource.RetainChild(int32_t(i)), false);
        if (!block)
            continue;
        if (block->GetType() == kDOC_NODE_TYPE_PARAGRAPH || inBody) {
            // The blocks are copied, so the source can be inserted more than once and keeps its
            // own.
            blocks.emplace_back(doctext_DeepCopy(block.Get()), false);
            continue;
        }
        // A table cannot go inside a cell: its paragraphs do.
        std::vector<VDocParagraph*> paras;
        doctext_CollectParagraphs(block.Get(), paras);
        for (const VDocParagraph* para : paras)
            blocks.emplace_back(doctext_DeepCopy(para), false);
    }
    {
        // Inserting nodes does not move the bookmarks by itself. The guard ends with this block,
        // before the joins below, which move them through ReplaceStyledText.
        StBookmarksFollowNodes follow(*this);
        for (const auto& block : blocks) {
            // The index is raised first, so the first block lands right after the left half and
            // the others follow in order.
            if (block)
                (void)parent->InsertChild(++index, block.Get());
        }
    }
    // Join the left half with the first block and the last block with the
    // right half, when they are paragraphs (one paragraph alone is joined
    // on both sides).
    if (blocks.empty())
        return;
    VRefPtr<VDocNode> tail = blocks.back();
    if (blocks.front() && blocks.front()->GetType() == kDOC_NODE_TYPE_PARAGRAPH) {
        const ParaAt at = GetParagraphAt(inStart);
        // The end of the left half. Deleting this one position merges the first block into it.
        const int32_t joint = at.fStart + at.fParagraph->GetText().GetLength();
        ReplaceStyledText(joint, joint + 1, VStyledText());
        // A lone paragraph has just been merged into the left half and is no longer in the flow,
        // so the left half is what the right half must join. "X" put into "abcd" at 2 goes from
        // "ab", "X", "cd" to "abX", "cd" and then to "abXcd".
        if (blocks.size() == 1)
            tail = VRefPtr<VDocNode>(at.fParagraph);
    }
    int32_t start = 0;
    int32_t end = 0;
    // The node's last position is its paragraph end; deleting it draws in the right half.
    if (tail && tail->GetType() == kDOC_NODE_TYPE_PARAGRAPH && GetNodeRange(tail.Get(), start, end))
        ReplaceStyledText(end - 1, end, VStyledText());
    Touched();
}

bool VDocText::InsertFragment(const VDocText& inFragment, int32_t inStart, int32_t inEnd, uint32_t inFlags)
{
    EnsureParagraph();
    ClampRange(inStart, inEnd);
    // No part flag means a plain insertion at the position; otherwise only rows or cells of the
    // fragment are used.
    const uint32_t part = inFlags & (kInsertFragment_RowsBefore | kInsertFragment_CellsBefore);
    if (part == 0) {
        // Tables alone put at the start of a body paragraph go before it:
        // no empty paragraph is left in front of them.
        bool tablesOnly = inFragment.GetChildCount() > 0;
        // The loop ends at the first block that is not a table. A fragment without blocks does not
        // count as tables alone.
        for (size_t i = 0; i < inFragment.GetChildCount() && tablesOnly; ++i) {
            VRefPtr<VDocNode> block(inFragment.RetainChild(int32_t(i)), false);
            tablesOnly = block && block->GetType() == kDOC_NODE_TYPE_TABLE;
        }
        DeleteRange(inStart, inEnd, true);
        if (tablesOnly) {
            // The body block that starts at the position.
            int32_t index = -1;
            // Searched after the deletion, when the positions are settled. The block may itself be
            // a table, and the new ones then go before it. A position inside a block finds none,
            // and the general way below splits the paragraph there.
            for (size_t i = 0; i < GetChildCount() && index < 0; ++i) {
                VRefPtr<VDocNode> block(RetainChild(int32_t(i)), false);
                int32_t start = 0;
                int32_t end = 0;
                if (block && GetNodeRange(block.Get(), start, end) && start == inStart)
                    index = int32_t(i);
            }
            if (index >= 0) {
                AdoptSheetsAndPictures(inFragment);
                StBookmarksFollowNodes follow(*this);
                for (size_t i = 0; i < inFragment.GetChildCount(); ++i) {
                    VRefPtr<VDocNode> block(inFragment.RetainChild(int32_t(i)), false);
                    VRefPtr<VDocNode> copy(block ? doctext_DeepCopy(block.Get()) : nullptr, false);
                    if (copy)
                        (void)InsertChild(index++, copy.Get());
                }
                Touched();
                return true;
            }
        }
        // The range has already been deleted, so the fragment goes in at a caret.
        ReplaceRangeByDocument(inFragment, inStart, inStart);
        return true;
    }
    // Rows or cells of the fragment's first table go into the table of
    // the position, before the row or column of the cell there.
    VRefPtr<VDocNode> target(RetainNodeAt(std::min(inStart, GetLength() - 1), kDOC_NODE_TYPE_TABLE), false);
    if (!target)
        return false;
    // -1 stands for the end of the table and is kept when the flag asks for it; otherwise the cell
    // at the position gives the row and the column.
    int32_t row = -1;
    int32_t column = -1;
    if ((inFlags & kInsertFragment_AtTableEnd) == 0) {
        const ParaAt at = GetParagraphAt(inStart);
        const VDocNode* holder = nullptr;
        if (at.fParagraph == nullptr || !doctext_CellOf(at.fParagraph, holder, row, column) || holder != target.Get())
            return false;
    }
    return InsertFragmentIntoTable(inFragment, static_cast<VDocTable&>(*target), part,
                                   part == kInsertFragment_RowsBefore ? row : column);
}

bool VDocText::InsertFragmentIntoTable(const VDocText& inFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex)
{
    return PutFragmentIntoTable(inFragment, ioTable, inPart, inIndex, false);
}

bool VDocText::MoveFragmentIntoTable(VDocText& ioFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex)
{
    // The fragment is used up: its rows or cells leave it instead of being copied, which saves the
    // copies when the caller no longer needs it.
    return PutFragmentIntoTable(ioFragment, ioTable, inPart, inIndex, true);
}

bool VDocText::PutFragmentIntoTable(const VDocText& inFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex,
                                    bool inMove)
{
    // Only a table among the body's own blocks is accepted; one of another document or in a header
    // gives false.
    if (ioTable.GetParent() != this)
        return false;
    VRefPtr<VDocNode> source;
    // The first table of the fragment is used and the blocks around it are ignored.
    for (size_t i = 0; i < inFragment.GetChildCount() && !source; ++i) {
        VRefPtr<VDocNode> block(inFragment.RetainChild(int32_t(i)), false);
        if (block && block->GetType() == kDOC_NODE_TYPE_TABLE)
            source = block;
    }
    if (!source)
        return false;
    // A node of the fragment, moved out of it (the caller gave the fragment
    // up) or copied.
    const auto take = [inMove](VDocNode& ioParent, int32_t inChild) -> VRefPtr<VDocNode> {
        VRefPtr<VDocNode> node(ioParent.RetainChild(inChild), false);
        if (!node)
            return node;
        if (!inMove)
            return VRefPtr<VDocNode>(doctext_DeepCopy(node.Get()), false);
        // The node is taken out of its old parent before it joins the new one; the reference held
        // in node keeps it alive in between.
        ioParent.RemoveNthChild(inChild);
        return node;
    };
    AdoptSheetsAndPictures(inFragment);
    StBookmarksFollowNodes follow(*this);
    int32_t row = inIndex < 0 ? int32_t(ioTable.GetChildCount()) : std::min(inIndex, int32_t(ioTable.GetChildCount()));
    // Counted before the loop, because moving rows out makes the source table shorter while it
    // runs.
    const int32_t sourceRows = int32_t(source->GetChildCount());
    for (int32_t r = 0; r < sourceRows; ++r) {
        if (inPart == kInsertFragment_RowsBefore) {
            // A moved row leaves the fragment: the next one is first then.
            VRefPtr<VDocNode> newRow = take(*source, inMove ? 0 : r);
            if (newRow)
                (void)ioTable.InsertChild(row++, newRow.Get());
            continue;
        }
        // Cells: those of fragment row r go into row r of the table.
        VRefPtr<VDocNode> newRow(source->RetainChild(r), false);
        VRefPtr<VDocNode> into(ioTable.RetainChild(r), false);
        // Cells go row by row into rows that exist: once the table or the fragment has no row at
        // this index the rest is left out, and no new row is made.
        if (!into || !newRow)
            break;
        const int32_t cells = int32_t(into->GetChildCount());
        // The place is cut for each row alone: column 5 in a row of 3 cells appends, so a short
        // row is not filled up first.
        int32_t at = inIndex < 0 ? cells : std::min(inIndex, cells);
        const int32_t newCells = int32_t(newRow->GetChildCount());
        for (int32_t c = 0; c < newCells; ++c) {
            VRefPtr<VDocNode> cell = take(*newRow, inMove ? 0 : c);
            if (cell)
                (void)into->InsertChild(at++, cell.Get());
        }
    }
    Touched();
    return true;
}

// ---------------------------------------------------------------- sections

VString VDocText::GetClassPageSection(ePageSection inKind, int32_t inSection)
{
    // The name is the key under which a section's sheet is kept: "section2" for all its pages,
    // "section2-left" for the left ones. Header and footer names are built on it.
    VString name("section");
    name.AppendLong(inSection);
    switch (inKind) {
        case kPageSection_First:
            name += "-first";
            break;
        case kPageSection_Left:
            name += "-left";
            break;
        case kPageSection_Right:
            name += "-right";
            break;
        case kPageSection_All:
            break;
    }
    return name;
}

int32_t VDocText::GetPageSectionIndexFromClass(const VString& inClass)
{
    const std::string name = inClass.ToStdString();
    // A search from position 0 backwards can match only at the start, so this tests the prefix.
    if (name.rfind("section", 0) != 0)
        return 0;
    size_t i = 7;
    int64_t number = 0;
    // The loop stops as soon as the number reaches 1000000, so a long row of digits cannot
    // overflow; such a name is then refused.
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 1000000)
        number = number * 10 + (name[i++] - '0');
    // There must be a digit, and after the digits only the end or a '-'. "section12-first-header"
    // gives 12; "section" and "section3x" give 0.
    if (i == 7 || number >= 1000000 || (i < name.size() && name[i] != '-'))
        return 0;
    return int32_t(number);
}

bool VDocText::IsClassPageSection(const VString& inClass, ePageSection& outKind)
{
    const int32_t section = GetPageSectionIndexFromClass(inClass);
    if (section <= 0)
        return false;
    for (ePageSection kind : {kPageSection_All, kPageSection_First, kPageSection_Left, kPageSection_Right}) {
        // The name is built again and compared whole, so only the exact form passes: "section02"
        // has the number 2 but is not "section2", and "section1-header" is no section. Section 0
        // is refused above.
        if (inClass.EqualToStringRaw(GetClassPageSection(kind, section))) {
            outKind = kind;
            return true;
        }
    }
    return false;
}

bool VDocText::IsClassPageHeader(const VString& inClass)
{
    // Only the start and the end of the name are looked at, so the headers of first, left and
    // right pages pass as well.
    return GetPageSectionIndexFromClass(inClass) > 0 && inClass.ToStdString().ends_with("-header");
}

bool VDocText::IsClassPageFooter(const VString& inClass)
{
    return GetPageSectionIndexFromClass(inClass) > 0 && inClass.ToStdString().ends_with("-footer");
}

int32_t VDocText::GetSectionCount() const
{
    // The document has at least section 1. The loop begins at the second block, since the first
    // one cannot start another section, and tables do not start one.
    int32_t count = 1;
    for (size_t i = 1; i < GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(RetainChild(int32_t(i)), false);
        if (block && block->GetType() == kDOC_NODE_TYPE_PARAGRAPH &&
            static_cast<VDocParagraph*>(block.Get())->StartsSection())
            ++count;
    }
    return count;
}

int32_t VDocText::GetSectionIndexAt(int32_t inPos) const
{
    int32_t section = 1;
    int32_t at = 0;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(RetainChild(int32_t(i)), false);
        if (!block)
            continue;
        if (i > 0 && block->GetType() == kDOC_NODE_TYPE_PARAGRAPH &&
            static_cast<VDocParagraph*>(block.Get())->StartsSection())
            ++section;
        int32_t length = 0;
        std::vector<VDocParagraph*> paras;
        if (block->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            paras.push_back(static_cast<VDocParagraph*>(block.Get()));
        else
            doctext_CollectParagraphs(block.Get(), paras);
        for (const VDocParagraph* para : paras)
            length += doctext_ParagraphLength(para);
        // Sections count from 1. A position past the end runs through the loop and gets the last
        // section; a block without paragraphs has length 0 and takes no position.
        if (inPos < at + length)
            return section;
        at += length;
    }
    return section;
}

bool VDocText::AddBookmark(const VString& inName, int32_t inStart, int32_t inEnd)
{
    if (inName.IsEmpty())
        return false;
    const int32_t length = GetLength();
    inStart = std::clamp(inStart, 0, length);
    // The end is cut with the start already settled as its lower bound, so a reversed range
    // becomes empty at the start.
    inEnd = std::clamp(inEnd, inStart, length);
    for (Bookmark& mark : fBookmarks) {
        if (mark.fName.EqualToString(inName, false)) {
            // A name is kept once: adding it again moves the bookmark and does not make a second
            // one.
            mark.fStart = inStart;
            mark.fEnd = inEnd;
            Touch();
            return true;
        }
    }
    fBookmarks.push_back({inName, inStart, inEnd});
    Touch();
    return true;
}

bool VDocText::GetBookmarkRange(const VString& inName, int32_t& outStart, int32_t& outEnd) const
{
    const int32_t length = GetLength();
    for (const Bookmark& mark : fBookmarks) {
        if (mark.fName.EqualToString(inName, false)) {
            // Cut again when read, so the caller gets a range inside the document as it is now.
            outStart = std::clamp(mark.fStart, 0, length);
            outEnd = std::clamp(mark.fEnd, outStart, length);
            return true;
        }
    }
    return false;
}

std::vector<VString> VDocText::GetBookmarkNames() const
{
    std::vector<VString> names;
    names.reserve(fBookmarks.size());
    for (const Bookmark& mark : fBookmarks)
        names.push_back(mark.fName);
    return names;
}

bool VDocText::RemoveBookmark(const VString& inName)
{
    const auto it = std::find_if(fBookmarks.begin(), fBookmarks.end(), [&inName](const Bookmark& inMark) {
        return inMark.fName.EqualToString(inName, false);
    });
    if (it == fBookmarks.end())
        return false;
    fBookmarks.erase(it);
    Touch();
    return true;
}

void VDocText::MoveBookmarks(int32_t inStart, int32_t inEnd, int32_t inDelta)
{
    // [inStart, inEnd) became inEnd - inStart + inDelta positions.
    const int32_t newEnd = inEnd + inDelta;
    for (Bookmark& mark : fBookmarks) {
        for (int32_t* pos : {&mark.fStart, &mark.fEnd}) {
            if (*pos >= inEnd)
                *pos += inDelta;
            else if (*pos > inStart)
                *pos = std::min(*pos, std::max(newEnd, inStart));
        }
        // Both ends move independently, so the end is raised to the start if it has fallen behind
        // it.
        mark.fEnd = std::max(mark.fEnd, mark.fStart);
    }
}

VDocText::StBookmarksFollowNodes::StBookmarksFollowNodes(VDocText& ioDoc) : fDoc(ioDoc)
{
    // Without bookmarks no anchor is taken, and the destructor then has nothing to do.
    if (fDoc.fBookmarks.empty())
        return;
    const std::vector<ParaAt> paras = fDoc.GetParagraphs();
    // The paragraphs are retained here. The destructor finds them by address, and a paragraph
    // freed in between could have its address used again by a new one.
    fParagraphs.reserve(paras.size());
    for (const ParaAt& at : paras)
        fParagraphs.emplace_back(at.fParagraph);
    // A position becomes the index of its paragraph and the offset in it, which still hold when
    // nodes before it come or go. For the starts 0 and 4, position 5 is paragraph 1 with offset 1.
    const auto anchor = [&paras](int32_t inPos) {
        // The last paragraph that starts at or before the position.
        auto it = std::upper_bound(paras.begin(), paras.end(), inPos,
                                   [](int32_t inValue, const ParaAt& inAt) { return inValue < inAt.fStart; });
        if (it == paras.begin())
            return Anchor{0, 0};
        --it;
        const size_t index = size_t(it - paras.begin());
        const int32_t offset = inPos - it->fStart;
        if (offset >= doctext_ParagraphLength(it->fParagraph))
            return Anchor{index + 1, 0};   // past its end: the next paragraph's start, or the body's end
        return Anchor{index, offset};
    };
    for (const Bookmark& mark : fDoc.fBookmarks) {
        // Two anchors for each bookmark, start then end: bookmark i has the anchors 2i and 2i + 1.
        fAnchors.push_back(anchor(mark.fStart));
        fAnchors.push_back(anchor(mark.fEnd));
    }
}

VDocText::StBookmarksFollowNodes::~StBookmarksFollowNodes()
{
    // If bookmarks were added or removed in the meantime the anchors no longer match them by
    // index, so they are left as they are.
    if (fAnchors.empty() || fAnchors.size() != 2 * fDoc.fBookmarks.size())
        return;
    std::unordered_map<const VDocParagraph*, int32_t> starts;
    const std::vector<ParaAt> paras = fDoc.GetParagraphs();
    starts.reserve(paras.size());
    for (const ParaAt& at : paras)
        starts.emplace(at.fParagraph, at.fStart);
    const int32_t length = fDoc.GetLength();
    const auto position = [&](const Anchor& inAnchor) {
        // The paragraph, or the first one after it that is still there.
        for (size_t i = inAnchor.fParagraph; i < fParagraphs.size(); ++i) {
            const auto found = starts.find(fParagraphs[i].Get());
            if (found == starts.end())
                continue;
            // A paragraph that is still there keeps the offset, cut to its last position if its
            // text is shorter now. For a removed one the start of the next remaining paragraph is
            // taken, and with none left the document's end.
            return i == inAnchor.fParagraph
                       ? std::min(found->second +
                                      std::min(inAnchor.fOffset, doctext_ParagraphLength(fParagraphs[i].Get()) - 1),
                                  length)
                       : found->second;
        }
        return length;
    };
    for (size_t i = 0; i < fDoc.fBookmarks.size(); ++i) {
        Bookmark& mark = fDoc.fBookmarks[i];
        mark.fStart = position(fAnchors[2 * i]);
        mark.fEnd = std::max(position(fAnchors[2 * i + 1]), mark.fStart);
    }
}

bool VDocText::GetSectionBounds(int32_t inSection, int32_t& outStart, int32_t& outEnd) const
{
    int32_t section = 1;
    int32_t at = 0;
    bool found = false;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(RetainChild(int32_t(i)), false);
        if (!block)
            continue;
        if (i > 0 && block->GetType() == kDOC_NODE_TYPE_PARAGRAPH &&
            static_cast<VDocParagraph*>(block.Get())->StartsSection())
            ++section;
        // Sections come in order, so nothing after this block can belong to the one asked for.
        if (section > inSection)
            break;
        std::vector<VDocParagraph*> paras;
        if (block->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            paras.push_back(static_cast<VDocParagraph*>(block.Get()));
        else
            doctext_CollectParagraphs(block.Get(), paras);
        int32_t length = 0;
        for (const VDocParagraph* para : paras)
            length += doctext_ParagraphLength(para);
        if (section == inSection) {
            if (!found)
                outStart = at;
            // The end moves on with each block, so the range runs from the first block of the
            // section to behind the last paragraph end in it.
            outEnd = at + length;
            found = true;
        }
        at += length;
    }
    return found;
}

void VDocText::GetSectionRange(int32_t inStart, int32_t inEnd, int32_t& outFirst, int32_t& outLast) const
{
    if (inEnd < 0 || inEnd > GetLength())
        inEnd = GetLength();
    outFirst = GetSectionIndexAt(inStart);
    // Looks at the last position inside the range, so a range that ends exactly where a section
    // begins does not count that section. An empty range uses its start.
    outLast = GetSectionIndexAt(std::max(inEnd - 1, inStart));
}

bool VDocText::StartSectionAt(int32_t inPos)
{
    const ParaAt at = GetParagraphAt(inPos);
    // Only a paragraph among the body's own blocks can start a section, and the first block is
    // refused because it is in section 1 anyway.
    if (at.fParagraph == nullptr || at.fParagraph->GetParent() != this || IndexOfChild(at.fParagraph) == 0)
        return false;
    at.fParagraph->SetStartsSection(true);
    Touch();
    return true;
}

bool VDocText::BreakBeforeAt(int32_t inPos, VDocParagraph::eBreakBefore inBreak)
{
    const ParaAt at = GetParagraphAt(inPos);
    if (at.fParagraph == nullptr || at.fParagraph->GetParent() != this || IndexOfChild(at.fParagraph) == 0)
        return false;
    // The same limits as for a section start: there is nothing before the first block to break
    // from, and paragraphs in cells are refused.
    at.fParagraph->SetBreakBefore(inBreak);
    Touch();
    return true;
}

bool VDocText::ApplyBoxStyleToAllSections(const VDocClassStyle& inStyle, eDocProperty inProperty, bool inWholeSides)
{
    bool changed = false;
    VRefPtr<VDocClassStyle> all(RetainSection(0, kPageSection_All, false), false);
    if (!all) {
        // An empty style is used to try the merge. If it changes nothing there, the sheet for all
        // sections is not made just to stay empty.
        VDocClassStyle probe;
        if (!VDocBox::Merge(probe, inStyle))
            return false;
        all = VRefPtr<VDocClassStyle>(RetainSection(0, kPageSection_All, true), false);
        changed = true;
    }
    changed = VDocBox::Merge(*all, inStyle) || changed;
    for (int32_t section = 1; section <= GetSectionCount(); ++section) {
        for (ePageSection kind : {kPageSection_All, kPageSection_First, kPageSection_Left, kPageSection_Right}) {
            VRefPtr<VDocClassStyle> own(RetainSection(section, kind, false), false);
            // A section's own property lies over the one of all sections and would hide the new
            // value, so the sheets that have it must be changed as well.
            if (!own || own->GetProperties().count(inProperty) == 0)
                continue;
            if (!inWholeSides) {
                changed = VDocBox::Merge(*own, inStyle) || changed;
                continue;
            }
            // With whole sides the section's own property goes, so that the value of all sections
            // shows through.
            own->GetProperties().erase(inProperty);
            changed = true;
            // Only the sheet for all pages of a section is dropped once it is empty. Those of
            // first, left and right pages stay, as their headers and footers are reached through
            // them.
            if (kind == kPageSection_All && own->GetProperties().empty())
                (void)GetClassStyles().RemoveClassStyle(kDOC_NODE_TYPE_DOCUMENT, own->GetClass());
        }
    }
    if (changed)
        Touch();
    return changed;
}

VDocClassStyle* VDocText::RetainSection(int32_t inSection, ePageSection inKind, bool inCreate)
{
    // Section 0 is the class style of all sections, under each one's own.
    if (inSection < 0 || inSection > GetSectionCount() || (inSection == 0 && inKind != kPageSection_All))
        return nullptr;
    const VString name = GetClassPageSection(inKind, inSection);
    VDocClassStyle* style = fClassStyles->RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT, name);
    // Without inCreate a missing sheet gives null and the document is not changed.
    if (style != nullptr || !inCreate)
        return style;
    // Left and right pages come together.
    if (inKind == kPageSection_Left || inKind == kPageSection_Right) {
        // RemoveSubSection takes the two away together as well, so a section has both or neither.
        const ePageSection other = inKind == kPageSection_Left ? kPageSection_Right : kPageSection_Left;
        VRefPtr<VDocClassStyle> twin(new VDocClassStyle(), false);
        twin->SetTargetType(kDOC_NODE_TYPE_DOCUMENT);
        twin->SetClass(GetClassPageSection(other, inSection));
        (void)fClassStyles->AddOrReplaceClassStyle(twin.Get());
    }
    style = new VDocClassStyle();
    style->SetTargetType(kDOC_NODE_TYPE_DOCUMENT);
    style->SetClass(name);
    (void)fClassStyles->AddOrReplaceClassStyle(style);
    Touch();
    // The creating count goes to the caller.
    return style;
}

bool VDocText::GetPageSize(double& outWidth, double& outHeight) const
{
    const auto width = GetProperties().find(kDOC_PROP_WIDTH);
    const auto height = GetProperties().find(kDOC_PROP_HEIGHT);
    if (width == GetProperties().end() || height == GetProperties().end())
        return false;
    // The outputs are written even when a size is not above 0 and the result is false. The number
    // is taken without its unit, which SetPageSize stores as points.
    outWidth = width->second.GetDimension(0).GetValue();
    outHeight = height->second.GetDimension(0).GetValue();
    return outWidth > 0 && outHeight > 0;
}

void VDocText::SetPageSize(double inWidth, double inHeight)
{
    GetProperties()[kDOC_PROP_WIDTH].GetDimension(0).Set(inWidth, kCSSUNIT_PT);
    GetProperties()[kDOC_PROP_HEIGHT].GetDimension(0).Set(inHeight, kCSSUNIT_PT);
    Touch();
}

int32_t VDocText::GetUserUnit() const
{
    double unit = 0;
    // 0 means that no unit is set, and a stored number outside 1 to 5 is read the same way.
    return doctext_NumberProperty(*this, kDOC_PROP_USER_UNIT, unit) && unit >= 1 && unit <= 5 ? int32_t(unit) : 0;
}

void VDocText::SetUserUnit(int32_t inUnit)
{
    // A value outside 1 to 5 removes the setting, so 0 can be used to clear it.
    if (inUnit >= 1 && inUnit <= 5)
        doctext_SetNumberProperty(*this, kDOC_PROP_USER_UNIT, double(inUnit));
    else
        GetProperties().erase(kDOC_PROP_USER_UNIT);
    Touch();
}

int32_t VDocText::GetSectionOrientation(int32_t inSection) const
{
    if (inSection < 1 || inSection > GetSectionCount())
        return -1;
    // Asks the manager directly: RetainSection may create a sheet and is therefore not const.
    // Section 0 is refused above.
    VRefPtr<VDocClassStyle> style(
        fClassStyles->RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT, GetClassPageSection(kPageSection_All, inSection)),
        false);
    if (!style)
        return -1;
    const auto it = style->GetProperties().find(kDOC_PROP_PAGE_ORIENTATION);
    if (it == style->GetProperties().end())
        return -1;
    // Three results: 1 for landscape, 0 for any other text that is stored, -1 when the section
    // sets no orientation.
    return it->second.GetString().EqualToString(VString("landscape"), true) ? 1 : 0;
}

void VDocText::SetSectionOrientation(int32_t inSection, bool inLandscape)
{
    VRefPtr<VDocClassStyle> style(RetainSection(inSection, kPageSection_All, true), false);
    if (!style)
        return;
    // Portrait is stored too, so that GetSectionOrientation can tell it from a section that sets
    // nothing.
    style->GetProperties()[kDOC_PROP_PAGE_ORIENTATION].SetString(VString(inLandscape ? "landscape" : "portrait"));
    Touch();
}

VString VDocText::GetSectionName(int32_t inSection) const
{
    if (inSection < 1 || inSection > GetSectionCount())
        return VString();
    VRefPtr<VDocClassStyle> style(
        fClassStyles->RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT, GetClassPageSection(kPageSection_All, inSection)),
        false);
    if (!style)
        return VString();
    const auto it = style->GetProperties().find(kDOC_PROP_SECTION_NAME);
    return it == style->GetProperties().end() ? VString() : it->second.GetString();
}

void VDocText::SetSectionName(int32_t inSection, const VString& inName)
{
    if (inSection < 1 || inSection > GetSectionCount())
        return;
    // A sheet is made only to store a name; clearing the name of a section without a sheet leaves
    // the document alone.
    VRefPtr<VDocClassStyle> style(RetainSection(inSection, kPageSection_All, !inName.IsEmpty()), false);
    if (!style)
        return;
    if (inName.IsEmpty()) {
        // The document counts as changed only if there was a name to remove.
        if (style->GetProperties().erase(kDOC_PROP_SECTION_NAME) != 0)
            Touch();
        return;
    }
    style->GetProperties()[kDOC_PROP_SECTION_NAME].SetString(inName);
    Touch();
}

bool VDocText::RemoveSubSection(int32_t inSection, ePageSection inKind)
{
    if (inKind == kPageSection_All)
        return false;
    std::vector<ePageSection> kinds{inKind};
    // Left and right pages are made as a pair, so either of them removes both.
    if (inKind != kPageSection_First)
        kinds = {kPageSection_Left, kPageSection_Right};
    bool removed = false;
    for (ePageSection kind : kinds) {
        const VString name = GetClassPageSection(kind, inSection);
        removed = fClassStyles->RemoveClassStyle(kDOC_NODE_TYPE_DOCUMENT, name) || removed;
        // The header and footer are named after the sheet and reached through it, so they go with
        // it. The result tells only whether a sheet was removed.
        VString header = name;
        header += "-header";
        VString footer = name;
        footer += "-footer";
        (void)RemovePageContainer(header);
        (void)RemovePageContainer(footer);
    }
    if (removed)
        Touch();
    return removed;
}

VDocContainer* VDocText::RetainPageContainer(const VString& inClass, bool inCreate)
{
    for (const auto& container : fPageContainers) {
        if (container->GetClass().EqualToStringRaw(inClass))
            return container.Retain();
    }
    if (!inCreate)
        return nullptr;
    VRefPtr<VDocContainer> container(new VDocContainer(), false);
    container->SetClass(inClass);
    // A new header or footer gets an empty paragraph at once, so that there is a place to type in.
    container->EnsureParagraph();
    (void)AddPageContainer(container.Get());
    Touch();
    return container.Forget();
}

bool VDocText::AddPageContainer(VDocContainer* inContainer)
{
    // A page container is held by the document's list and has no parent. One that already sits in
    // a tree is refused, as it would be held in two places.
    if (inContainer == nullptr || inContainer->GetParent() != nullptr)
        return false;
    fPageContainers.emplace_back(inContainer);
    inContainer->SetDocumentOfTree(this);
    return true;
}

bool VDocText::RemovePageContainer(const VString& inClass)
{
    for (auto it = fPageContainers.begin(); it != fPageContainers.end(); ++it) {
        if (!(*it)->GetClass().EqualToStringRaw(inClass))
            continue;
        (*it)->SetDocumentOfTree(nullptr);
        // Others may still hold the container, so its tree was told before that it no longer
        // belongs to this document.
        fPageContainers.erase(it);
        Touch();
        return true;
    }
    return false;
}

VDocContainer* VDocText::RetainHeader(int32_t inSection, ePageSection inKind, bool inCreate)
{
    // The section's sheet must exist first, or with inCreate it is made along with the header. For
    // the first pages of section 1 the container is "section1-first-header".
    VRefPtr<VDocClassStyle> section(RetainSection(inSection, inKind, inCreate), false);
    if (!section)
        return nullptr;
    VString name = section->GetClass();
    name += "-header";
    return RetainPageContainer(name, inCreate);
}

VDocContainer* VDocText::RetainFooter(int32_t inSection, ePageSection inKind, bool inCreate)
{
    VRefPtr<VDocClassStyle> section(RetainSection(inSection, inKind, inCreate), false);
    if (!section)
        return nullptr;
    VString name = section->GetClass();
    name += "-footer";
    return RetainPageContainer(name, inCreate);
}

bool VDocText::RemoveHeader(int32_t inSection, ePageSection inKind)
{
    // Only the container goes; the section's sheet stays.
    VString name = GetClassPageSection(inKind, inSection);
    name += "-header";
    return RemovePageContainer(name);
}

bool VDocText::RemoveFooter(int32_t inSection, ePageSection inKind)
{
    VString name = GetClassPageSection(inKind, inSection);
    name += "-footer";
    return RemovePageContainer(name);
}

// ---------------------------------------------------------------- pictures

VString VDocText::AddPictureData(std::string inBytes)
{
    VString id("#");
    // The number goes up with each name given, so the bytes get "#1", then "#2", and a name is not
    // used again after its picture.
    id.AppendLong(int32_t(fNextPicture++));
    SetPictureData(id, std::move(inBytes));
    return id;
}

void VDocText::SetPictureData(const VString& inID, std::string inBytes)
{
    // An existing entry with this name gets the new bytes.
    const std::u16string key(reinterpret_cast<const char16_t*>(inID.GetCPointer()), size_t(inID.GetLength()));
    fPictureData[key] = std::move(inBytes);
    // Names read back from a stored document are not given again.
    const int32_t number = inID.GetLength() > 1 ? VString(inID.GetCPointer() + 1, inID.GetLength() - 1).GetLong() : 0;
    // Setting "#7" while the next number is 5 moves it to 8, so that AddPictureData does not
    // overwrite this entry. A name without a number after its first character changes nothing.
    if (number > 0 && uint32_t(number) >= fNextPicture)
        fNextPicture = uint32_t(number) + 1;
    Touch();
}

const std::string* VDocText::GetPictureData(const VString& inID) const
{
    const std::u16string key(reinterpret_cast<const char16_t*>(inID.GetCPointer()), size_t(inID.GetLength()));
    auto it = fPictureData.find(key);
    // The pointer leads into the document's own map, so it should not be kept across a change of
    // the pictures; null when the name is unknown.
    return it == fPictureData.end() ? nullptr : &it->second;
}

std::vector<VString> VDocText::GetPictureDataIDs() const
{
    std::vector<VString> out;
    for (const auto& [id, bytes] : fPictureData)
        out.push_back(doctext_FromU16(id));
    return out;
}

VDocImage* VDocText::InsertInlinePicture(int32_t inStart, int32_t inEnd, const VString& inSource)
{
    VRefPtr<VDocImage> image(new VDocImage(), false);
    doctext_SetStringProperty(*image, kDOC_PROP_IMAGE_SOURCE, inSource);
    // The image joins the document's list before the text refers to it, so the reference put in
    // next names an image that is there.
    AddImage(image.Get(), false);
    UniChar object = UniChar(kDocObjectChar);
    // The text holds only the identifier and one object character; the node stays in the image
    // list.
    ReplaceByRef(inStart, inEnd, kSpanTextRef_Image, image->GetID(), VString(&object, 1));
    return image.Forget();
}

VDocImage* VDocText::AddFloatingPicture(const VString& inSource, bool inPageAnchored)
{
    VRefPtr<VDocImage> image(new VDocImage(), false);
    doctext_SetStringProperty(*image, kDOC_PROP_IMAGE_SOURCE, inSource);
    // A floating picture takes no position in the text. Its place comes from this anchor and the
    // properties that go with it.
    doctext_SetStringProperty(*image, kDOC_PROP_IMAGE_ANCHOR, VString(inPageAnchored ? "page" : "paragraph"));
    AddImage(image.Get(), true);
    Touch();
    return image.Forget();
}

bool VDocText::RemoveFloatingPicture(const VString& inID)
{
    for (auto it = fFloatingImages.begin(); it != fFloatingImages.end(); ++it) {
        if ((*it)->GetID().EqualToStringRaw(inID)) {
            // Only the node goes; its bytes stay in the document under their name.
            fFloatingImages.erase(it);
            Touch();
            return true;
        }
    }
    return false;
}

VDocImage* VDocText::AnchorInlinePicture(const VString& inID, bool inPageAnchored)
{
    auto it = std::find_if(fInlineImages.begin(), fInlineImages.end(), [&inID](const VRefPtr<VDocImage>& inImage) {
        return inImage->GetID().EqualToStringRaw(inID);
    });
    if (it == fInlineImages.end())
        return nullptr;
    // This reference keeps the image alive while it is out of both lists.
    VRefPtr<VDocImage> image = *it;
    // The reference that shows it goes from the text.
    for (const VStyledText::RefAt& ref : GetRefs(0, -1)) {
        if (ref.fKind == kSpanTextRef_Image && ref.fSource.EqualToStringRaw(inID)) {
            // The list of references was made before this change and no longer fits the text after
            // it, so the loop ends here.
            ReplaceText(ref.fStart, ref.fEnd, VString());
            break;
        }
    }
    fInlineImages.erase(it);
    doctext_SetStringProperty(*image, kDOC_PROP_IMAGE_ANCHOR, VString(inPageAnchored ? "page" : "paragraph"));
    // Appended, so the picture lies in front of the other floating ones, as MoveFloatingPicture
    // reads the order.
    fFloatingImages.push_back(image);
    Touch();
    return image.Forget();
}

bool VDocText::MoveFloatingPicture(const VString& inID, bool inToFront)
{
    auto it = std::find_if(fFloatingImages.begin(), fFloatingImages.end(), [&inID](const VRefPtr<VDocImage>& inImage) {
        return inImage->GetID().EqualToStringRaw(inID);
    });
    // The list runs from back to front. A picture already at the end asked for gives false, and
    // the document is not touched.
    if (it == fFloatingImages.end() || (inToFront ? it + 1 == fFloatingImages.end() : it == fFloatingImages.begin()))
        return false;
    VRefPtr<VDocImage> image = *it;
    fFloatingImages.erase(it);
    if (inToFront)
        fFloatingImages.push_back(image);
    else
        fFloatingImages.insert(fFloatingImages.begin(), image);
    Touch();
    return true;
}

VDocImage* VDocText::InlineFloatingPicture(const VString& inID, int32_t inPos)
{
    auto it = std::find_if(fFloatingImages.begin(), fFloatingImages.end(), [&inID](const VRefPtr<VDocImage>& inImage) {
        return inImage->GetID().EqualToStringRaw(inID);
    });
    if (it == fFloatingImages.end())
        return nullptr;
    VRefPtr<VDocImage> image = *it;
    fFloatingImages.erase(it);
    // These properties only have a meaning for a floating picture; left in, they would come back
    // into force if it were anchored again.
    for (const eDocProperty property :
         {kDOC_PROP_IMAGE_ANCHOR, kDOC_PROP_ANCHOR_PAGE, kDOC_PROP_ANCHOR_ORIGIN, kDOC_PROP_ANCHOR_HALIGN,
          kDOC_PROP_ANCHOR_VALIGN, kDOC_PROP_ANCHOR_SECTION, kDOC_PROP_ANCHOR_LAYOUT})
        image->GetProperties().erase(property);
    fInlineImages.push_back(image);
    UniChar object = UniChar(kDocObjectChar);
    ReplaceByRef(inPos, inPos, kSpanTextRef_Image, image->GetID(), VString(&object, 1));
    Touch();
    return image.Forget();
}

void VDocText::AddImage(VDocImage* inImage, bool inFloating)
{
    if (inImage == nullptr)
        return;
    // Does not touch the document: callers do that once their change is complete. A null image is
    // ignored.
    inImage->SetDocumentOfTree(this);
    (inFloating ? fFloatingImages : fInlineImages).emplace_back(inImage);
}

}   // namespace ovak
