// The document interfaces of language objects: documents and their ranges
// (text, paragraphs, pictures) sharing one attached view and one list of
// watchers, the editable text they give with its read-only rule, and the
// scope that takes it and announces the changes.
#include "platform/text/VWriteIntf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/core/VURL.h"
#include "platform/text/VDocTableLayout.h"
#include "platform/text/VDocTextLayout.h"

namespace ovak {

// One instance is created per document object and handed on to each range and element made from
// it, so a view or watcher set through one of them is seen by the others.
struct IWriteIntf::Shared {
    VObject* fView = nullptr;
    std::vector<std::pair<uint32_t, Watcher>> fWatchers;
    // Counting starts at 1, so a caller may keep 0 to mean that it has no watcher.
    uint32_t fNextWatcher = 1;
};

// ---------------------------------------------------------------- IDocText

IDocText::IDocText(VDocText* inDoc, bool inReadOnly, VDocFlow* inFlow)
    : fDoc(inDoc), fFlow(inFlow != nullptr ? inFlow : inDoc), fReadOnly(inReadOnly)
{}

IDocText::~IDocText() = default;

// This is a test with a side effect: it marks the text as changed before the edit takes place.
// Methods with further conditions test those first, so that a refused call leaves no mark, and the
// scope's destructor later announces the change on the strength of it.
bool IDocText::Editable()
{
    if (fReadOnly)
        return false;
    fChanged = true;
    return true;
}

// The layout is made on first request and kept, so later calls on this object return the same one.
// It covers the whole document even when this text edits a header or footer. The caller gets a
// reference of its own.
VDocTextLayout* IDocText::RetainLayout()
{
    if (!fLayout)
        fLayout.Adopt(new VDocTextLayout(fDoc.Get()));
    return fLayout.Retain();
}

VDocNode* IDocText::RetainNodeAt(int32_t inPos, eDocNodeType inKind) const
{
    if (inKind != kDOC_NODE_TYPE_PARAGRAPH && inKind != kDOC_NODE_TYPE_TABLE)
        return nullptr;
    return fFlow->RetainNodeAt(inPos, inKind);
}

// A header or footer gives an empty new document instead of null, so callers can use the result
// without a null test.
VDocText* IDocText::CopyRange(int32_t inStart, int32_t inEnd) const
{
    // Copies and fragments are of the body's text only.
    return IsBody() ? fDoc->CopyRange(inStart, inEnd) : new VDocText();
}

bool IDocText::ReplaceRangeByDocument(const VDocText& inSource, int32_t inStart, int32_t inEnd)
{
    if (!IsBody() || !Editable())
        return false;
    fDoc->ReplaceRangeByDocument(inSource, inStart, inEnd);
    return true;
}

// When styles are given they carry the text as well and inText is ignored. The edit goes to the
// flow rather than the document, so unlike the fragment calls it also works in a header or footer.
bool IDocText::ReplaceRangeByText(const VString& inText, const VStyledText* inStyles, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    if (inStyles != nullptr)
        fFlow->ReplaceStyledText(inStart, inEnd, *inStyles);
    else
        fFlow->ReplaceText(inStart, inEnd, inText);
    return true;
}

bool IDocText::InsertFragment(const VDocText& inFragment, int32_t inStart, int32_t inEnd, uint32_t inFlags)
{
    if (!IsBody() || !Editable())
        return false;
    // A false from here means the insertion failed, yet the text already counts as changed because
    // Editable ran first.
    return fDoc->InsertFragment(inFragment, inStart, inEnd, inFlags);
}

VDocImage* IDocText::InsertInlinePicture(int32_t inStart, int32_t inEnd, const VString& inSource)
{
    if (!IsBody() || !Editable())
        return nullptr;
    return fDoc->InsertInlinePicture(inStart, inEnd, inSource);
}

VDocImage* IDocText::AddFloatingPicture(const VString& inSource, bool inPageAnchored)
{
    if (!Editable())
        return nullptr;
    return fDoc->AddFloatingPicture(inSource, inPageAnchored);
}

bool IDocText::MoveFragmentIntoTable(VDocText& ioFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex)
{
    if (!IsBody() || !Editable())
        return false;
    return fDoc->MoveFragmentIntoTable(ioFragment, ioTable, inPart, inIndex);
}

bool IDocText::InsertFragmentIntoTable(const VDocText& inFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex)
{
    if (!IsBody() || !Editable())
        return false;
    return fDoc->InsertFragmentIntoTable(inFragment, ioTable, inPart, inIndex);
}

bool IDocText::DeleteRange(int32_t inStart, int32_t inEnd, bool inWholeTables)
{
    if (!Editable())
        return false;
    fFlow->DeleteRange(inStart, inEnd, inWholeTables);
    return true;
}

// Both indexes are inclusive. The table must be a direct child of this document, which is tested
// before Editable so that a foreign table neither gets edited nor marks a change.
bool IDocText::RemoveTableRows(VDocTable& ioTable, int32_t inFirst, int32_t inLast)
{
    if (!IsBody() || fDoc->IndexOfChild(&ioTable) < 0 || !Editable())
        return false;
    // This has to stand before the removal and live until the method returns, so that it spans the
    // whole change of nodes.
    VDocText::StBookmarksFollowNodes follow(*fDoc);
    // A span over all rows takes out the table block itself instead of leaving a table without
    // rows. With 3 rows, 0 to 2 qualifies, since 2 >= 3 - 1, and so does -1 to 9.
    if (inFirst <= 0 && inLast >= ioTable.GetRowCount() - 1)
        return fDoc->RemoveBlock(&ioTable);
    return ioTable.RemoveRows(inFirst, inLast);
}

bool IDocText::RemoveTableColumns(VDocTable& ioTable, int32_t inFirst, int32_t inLast)
{
    if (!IsBody() || fDoc->IndexOfChild(&ioTable) < 0 || !Editable())
        return false;
    VDocText::StBookmarksFollowNodes follow(*fDoc);
    if (inFirst <= 0 && inLast >= ioTable.GetColumnCount() - 1)
        return fDoc->RemoveBlock(&ioTable);
    const bool removed = ioTable.RemoveColumns(inFirst, inLast);
    // Taking columns away can leave the table with no rows, and such a table is dropped from the
    // document too. The result still tells only whether the columns were removed.
    if (ioTable.GetRowCount() == 0)
        (void)fDoc->RemoveBlock(&ioTable);
    return removed;
}

VTreeTextStyle* IDocText::RetainStyles(int32_t inStart, int32_t inEnd) const
{
    return fFlow->RetainStyles(inStart, inEnd);
}

bool IDocText::ApplyStyle(const VTextStyle& inStyle, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    fFlow->ApplyStyle(inStart, inEnd, inStyle);
    return true;
}

// The read-only flag is tested directly rather than through Editable, because here a change should
// count only if the style was really applied.
bool IDocText::ApplyClassStyle(const VString& inName, int32_t inStart, int32_t inEnd, eDocNodeType inKind)
{
    if (fReadOnly)
        return false;
    const bool applied = fFlow->ApplyClassStyle(inName, inStart, inEnd, inKind);
    // The old value is kept in the expression so that a failed call does not wipe out the mark of
    // an earlier edit.
    fChanged = fChanged || applied;
    return applied;
}

// Only the first reference that the flow lists for the range is reported, and its bounds may
// differ from those asked for. With none, the result is -1 and the output arguments stay as they
// were.
int32_t IDocText::GetReferenceAtRange(int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd,
                                      VString& outSource, VString& outShown) const
{
    const auto refs = fFlow->GetRefs(inStart, inEnd);
    if (refs.empty())
        return -1;
    outStart = refs.front().fStart;
    outEnd = refs.front().fEnd;
    outSource = refs.front().fSource;
    outShown = refs.front().fShown;
    return refs.front().fKind;
}

bool IDocText::ReplaceRangeByReference(eSpanTextRef inKind, const VString& inSource, const VString& inShown,
                                       int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    fFlow->ReplaceByRef(inStart, inEnd, inKind, inSource, inShown);
    return true;
}

// True means that the text could be edited, not that an expression was found. The text is marked
// as changed in either case.
bool IDocText::ComputeExpressions(const VRefEvaluator& inEvaluator, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    (void)fFlow->ComputeExpressions(inStart, inEnd, inEvaluator);   // none to compute is no failure
    return true;
}

bool IDocText::FreezeExpressions(int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    (void)fFlow->FreezeExpressions(inStart, inEnd, nullptr);
    return true;
}

bool IDocText::HasPagingExpressions(int32_t inStart, int32_t inEnd) const
{
    return fFlow->HasPagingExpressions(inStart, inEnd);
}

namespace {

constexpr const char* kWriteMethodScheme = "8z-method:";
constexpr const char* kWriteBookmarkScheme = "8z-bookmark:";

// The rest of a URL after a scheme (without regard to case); false for
// another scheme.
bool wrintf_AfterScheme(const VString& inURL, const char* inScheme, std::string& outRest)
{
    const std::string url = inURL.ToStdString();
    const size_t length = std::char_traits<char>::length(inScheme);
    if (url.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        // Only the URL's character is lowered, so the scheme constants must themselves be written
        // in lower case.
        if (std::tolower(static_cast<unsigned char>(url[i])) != inScheme[i])
            return false;
    }
    outRest = url.substr(length);
    return true;
}

}   // namespace

// The link has one of three shapes: the method alone, "?" with an encoded text, or "?=" with a
// number. Method Show with the number 1.5 becomes 8z-method:Show?=1.5. A parameter that is neither
// text nor number is refused, and outURL is then left alone.
bool IDocText::Method8ZToURL(const VString& inMethod, VString& outURL, const VJSONValue* inParameter)
{
    if (inMethod.IsEmpty())
        return false;
    std::string url = std::string(kWriteMethodScheme) + VURL::Encode(inMethod).ToStdString();
    if (inParameter != nullptr) {
        if (inParameter->IsString())
            url += "?" + VURL::Encode(*inParameter->GetStringPtr()).ToStdString();
        else if (inParameter->IsNumber()) {
            // The shortest form of a double takes at most 24 characters, so the buffer cannot run
            // out and the error code needs no test. No terminating zero is written, which is why
            // the string is built up to written.ptr.
            char digits[64];
            const auto written = std::to_chars(digits, digits + sizeof digits, inParameter->GetNumber());
            url += "?=" + std::string(digits, written.ptr);
        } else
            return false;
    }
    outURL = VString(url.c_str());
    return true;
}

// This is the reverse of Method8ZToURL. For a URL with the right scheme both outputs are written
// even if the result is false, which happens when the method name is empty.
bool IDocText::URLToMethod8Z(const VString& inURL, VString& outMethod, VJSONValue& outParameter)
{
    std::string rest;
    if (!wrintf_AfterScheme(inURL, kWriteMethodScheme, rest))
        return false;
    const size_t question = rest.find('?');
    // Without a question mark the position is npos, and substr then takes the whole rest as the
    // method name.
    outMethod = VURL::Decode(VString(rest.substr(0, question).c_str()));
    // The reset keeps a value from an earlier call from passing as this link's parameter; it also
    // remains when the number below cannot be read.
    outParameter = VJSONValue();
    if (question != std::string::npos) {
        const std::string parameter = rest.substr(question + 1);
        if (!parameter.empty() && parameter[0] == '=') {
            char* end = nullptr;
            const double number = std::strtod(parameter.c_str() + 1, &end);
            // The number must use up all of the text: "?=12" gives 12, while "?=12x" stops at the
            // x and gives no parameter. The size test rejects a bare "?=", where strtod reads
            // nothing but also ends on the terminating zero.
            if (end != nullptr && *end == 0 && parameter.size() > 1)
                outParameter = VJSONValue(number);
        } else {
            outParameter = VJSONValue(VURL::Decode(VString(parameter.c_str())));
        }
    }
    return !outMethod.IsEmpty();
}

bool IDocText::BookmarkToURL(const VString& inName, VString& outURL)
{
    if (inName.IsEmpty())
        return false;
    outURL = VString((std::string(kWriteBookmarkScheme) + VURL::Encode(inName).ToStdString()).c_str());
    return true;
}

bool IDocText::URLToBookmark(const VString& inURL, VString& outName)
{
    std::string rest;
    if (!wrintf_AfterScheme(inURL, kWriteBookmarkScheme, rest))
        return false;
    outName = VURL::Decode(VString(rest.c_str()));
    return !outName.IsEmpty();
}

// Only the scheme is compared. A link with nothing after "8z-method:" therefore passes here,
// although URLToMethod8Z returns false for it.
bool IDocText::IsOwnLinkURL(const VString& inURL)
{
    std::string rest;
    return wrintf_AfterScheme(inURL, kWriteMethodScheme, rest) || wrintf_AfterScheme(inURL, kWriteBookmarkScheme, rest);
}

// A text whose layout was never requested counts as paginated; the page mode matters only once
// RetainLayout has made one.
bool IDocText::IsPaginated() const { return !fLayout || fLayout->GetLayoutPageMode() == kLayoutPageMode_Page; }

// ---------------------------------------------------------------- IWriteIntf

IWriteIntf::IWriteIntf(VDocText* inDoc, VObject* inOwner, int32_t inKind, int32_t inStart, int32_t inEnd,
                       std::shared_ptr<Shared> inShared)
    : fDoc(inDoc), fOwner(inOwner), fKind(inKind), fStart(inStart), fEnd(inEnd), fShared(std::move(inShared))
{}

// A null document is replaced by a new one, and either way it gets a paragraph before use. The end
// of -1 stands for the end of the text, and the fresh Shared is the one that later ranges receive.
IWriteIntf* IWriteIntf::CreateDocument(VDocText* inDoc, VObject* inOwner)
{
    VRefPtr<VDocText> doc(inDoc);
    if (!doc)
        doc.Adopt(new VDocText());
    doc->EnsureParagraph();
    return new IWriteIntf(doc.Get(), inOwner, 0, 0, -1, std::make_shared<Shared>());
}

// The cast makes this a type test as well: an object built on some other implementation gives
// null, just as a null object does.
IWriteIntf* IWriteIntf::FromObject(const VJSONObject* inObject)
{
    return inObject == nullptr ? nullptr : dynamic_cast<IWriteIntf*>(inObject->GetImpl());
}

VJSONObject* IWriteIntf::NewObject(IWriteIntf* inIntf) { return new VJSONObject(inIntf); }

// The flow is looked up by its ID on each call, not held. If the ID no longer names a container
// the body is returned instead, so the result is never null, and the caller must release it.
VDocFlow* IWriteIntf::RetainFlow() const
{
    if (!fFlowID.IsEmpty()) {
        // The false tells the pointer to take over the reference that the Retain call already
        // made; without it that reference would leak.
        VRefPtr<VDocNode> node(fDoc->RetainNodeByID(fFlowID), false);
        if (node && node->GetType() == kDOC_NODE_TYPE_CONTAINER)
            return static_cast<VDocFlow*>(node.Forget());
    }
    fDoc->Retain();
    return fDoc.Get();
}

// Bounds are worked out anew on each call, so they follow edits made elsewhere. Style sheets and
// sections are handled before elements because they carry an element kind as well, and their ID is
// a class name, not a node ID.
void IWriteIntf::GetBounds(int32_t& outStart, int32_t& outEnd) const
{
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    const int32_t length = flow->GetLength();
    if (IsStyleSheet()) {
        outStart = outEnd = 0;
        return;
    }
    if (IsSection()) {
        outStart = outEnd = 0;
        (void)fDoc->GetSectionBounds(VDocText::GetPageSectionIndexFromClass(fElementID), outStart, outEnd);
        return;
    }
    if (IsElement()) {
        outStart = outEnd = 0;
        // No table is found for the body, a header, a footer, a floating picture or a table since
        // removed. The test below separates them: a picture or lost table has an element ID but no
        // flow ID and stays at 0 to 0.
        VRefPtr<VDocTable> table(RetainElementTable(), false);
        if (!table) {
            // The body, a header or a footer: the whole flow.
            if (fElement == kWriteElement_Table && (fElementID.IsEmpty() || !fFlowID.IsEmpty()))
                outEnd = length;
            return;
        }
        const VDocTableLayout layout(*fDoc, table.Get());
        // These preset the whole table in positions local to it, which is what the Table kind
        // keeps by way of the default case. The other kinds narrow them before both are converted
        // to document positions.
        int32_t start = 0;
        int32_t end = layout.GetLength();
        switch (fElement) {
            case kWriteElement_Rows:
                (void)layout.GetCellsRange(0, -1, fFirstRow, fRowCount, start, end);
                break;
            case kWriteElement_Columns:
                (void)layout.GetCellsRange(fFirstColumn, fColumnCount, 0, layout.GetRowCount(), start, end);
                break;
            case kWriteElement_Cells:
                (void)layout.GetCellsRange(fFirstColumn, fColumnCount, fFirstRow, fRowCount, start, end);
                break;
            default:
                break;
        }
        outStart = layout.LocalToAbsoluteCharIndex(start);
        outEnd = layout.LocalToAbsoluteCharIndex(end);
        return;
    }
    if (IsDocument()) {
        outStart = 0;
        outEnd = length;
        return;
    }
    // Stored positions can outlive the text they were taken from, so they are fitted to the
    // present length: 8 to 12 becomes 8 to 10 in a text of 10, and 5 to 5 in a text of 5. A
    // negative end moves along with the end of the text.
    outStart = std::clamp(fStart, 0, length);
    outEnd = fEnd < 0 ? length : std::clamp(fEnd, outStart, length);
}

// Objects whose extent comes from their ID or from the whole document ignore the call. A negative
// end has no special meaning here: 3 to -1 is stored as 3 to 3.
void IWriteIntf::SetRange(int32_t inStart, int32_t inEnd)
{
    if (IsDocument() || IsElement() || IsClassStyle())
        return;
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    const int32_t length = flow->GetLength();
    fStart = std::clamp(inStart, 0, length);
    fEnd = std::clamp(inEnd, fStart, length);
}

IWriteIntf* IWriteIntf::RetainNewRange(int32_t inStart, int32_t inEnd, eWriteRangeKind inKind) const
{
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    const int32_t length = flow->GetLength();
    int32_t start = std::clamp(inStart, 0, length);
    // A negative or too large end means the end of the flow, and an end before the start gives an
    // empty range at the start.
    int32_t end = inEnd < 0 || inEnd > length ? length : std::max(inEnd, start);
    switch (inKind) {
        case kWriteRange_Paragraphs: {
            const VDocFlow::ParaAt first = flow->GetParagraphAt(start);
            // The end is exclusive, so the last character inside the range decides. With a first
            // paragraph of two characters and its break, a range of 0 to 3 ends at the next
            // paragraph's start but must not take that paragraph in. The max covers an empty
            // range.
            const VDocFlow::ParaAt last = flow->GetParagraphAt(std::max(end - 1, start));
            start = first.fStart;
            end = last.fParagraph != nullptr ? last.fStart + last.fParagraph->GetText().GetLength() + 1 : end;
            break;
        }
        case kWriteRange_Pictures: {
            // The result runs from the first picture to the end of the last one, including text
            // between them. Pictures at 4 to 5 and 9 to 10 turn 2 to 12 into 4 to 10; with no
            // picture the range is empty at its start.
            int32_t firstPicture = -1;
            int32_t lastPicture = -1;
            for (const VStyledText::RefAt& ref : flow->GetRefs(start, end)) {
                if (ref.fKind != int32_t(kSpanTextRef_Image) || ref.fStart < start || ref.fEnd > end)
                    continue;
                if (firstPicture < 0)
                    firstPicture = ref.fStart;
                lastPicture = ref.fEnd;
            }
            start = firstPicture < 0 ? start : firstPicture;
            end = firstPicture < 0 ? start : lastPicture;
            break;
        }
        case kWriteRange_Tables: {
            // Unlike pictures, a table need only be met by the range to count in full, so the
            // result can be wider than what was asked: 10 to 12 inside a table at 8 to 20 gives 8
            // to 20.
            int32_t first = -1;
            int32_t last = -1;
            // The flow test in the condition skips the loop for headers and footers, as tables are
            // sought among the body's blocks only. The result there is an empty range.
            for (size_t i = 0; i < fDoc->GetChildCount() && flow.Get() == fDoc.Get(); ++i) {
                VRefPtr<VDocNode> block(fDoc->RetainChild(int32_t(i)), false);
                int32_t from = 0;
                int32_t to = 0;
                if (!block || block->GetType() != kDOC_NODE_TYPE_TABLE || !fDoc->GetNodeRange(block.Get(), from, to) ||
                    !VDocFlow::RangeMeetsBlock(start, end, from, to))
                    continue;
                if (first < 0)
                    first = from;
                last = to;
            }
            start = first < 0 ? start : first;
            end = first < 0 ? start : last;
            break;
        }
        case kWriteRange_Text:
            break;
    }
    auto* range = new IWriteIntf(fDoc.Get(), fOwner, int32_t(inKind), start, end, fShared);
    // The ID follows the flow really used. If RetainFlow fell back to the body, the new range
    // belongs to the body and does not inherit the stale ID.
    range->fFlowID = flow.Get() == fDoc.Get() ? VString() : fFlowID;
    return range;
}

IWriteIntf* IWriteIntf::RetainElementByID(const VString& inID) const
{
    VRefPtr<VDocNode> node(fDoc->RetainNodeByID(inID), false);
    int32_t start = 0;
    int32_t end = 0;
    if (!node)
        return nullptr;
    if (node.Get() == fDoc.Get())
        return RetainNewRange(0, -1, kWriteRange_Text);
    if (!fDoc->GetNodeRange(node.Get(), start, end))
        return nullptr;
    return RetainNewRange(start, end, kWriteRange_Text);
}

IWriteIntf* IWriteIntf::RetainNodeByID(const VString& inTableID, eWriteElementKind inKind, int32_t inFirstColumn,
                                       int32_t inFirstRow, int32_t inColumnCount, int32_t inRowCount) const
{
    VRefPtr<VDocNode> node(fDoc->RetainNodeByID(inTableID), false);
    int32_t start = 0;
    int32_t end = 0;
    if (inKind == kWriteElement_Table && node && node->GetType() == kDOC_NODE_TYPE_IMAGE) {
        // Only a floating picture is an element of its own.
        const auto& floating = fDoc->GetFloatingImages();
        // An inline picture is part of the text and gets null here. A floating one has no place in
        // the text, so its element is created with the bounds 0 to 0.
        if (std::none_of(floating.begin(), floating.end(),
                         [&node](const VRefPtr<VDocImage>& inImage) { return inImage.Get() == node.Get(); }))
            return nullptr;
        auto* element = new IWriteIntf(fDoc.Get(), fOwner, int32_t(kWriteRange_Text), 0, 0, fShared);
        element->fElement = inKind;
        element->fElementID = inTableID;
        return element;
    }
    if (inKind == kWriteElement_Table && node &&
        (node.Get() == fDoc.Get() || node->GetType() == kDOC_NODE_TYPE_CONTAINER)) {
        // The body or a header or footer, as a whole.
        auto* element = new IWriteIntf(fDoc.Get(), fOwner, int32_t(kWriteRange_Text), 0, -1, fShared);
        element->fElement = inKind;
        // The body is stored with both IDs empty, a header or footer with the same ID in both.
        // GetBounds and IsFixedNode rely on this pattern to tell them from tables and pictures.
        element->fElementID = node.Get() == fDoc.Get() ? VString() : inTableID;
        element->fFlowID = element->fElementID;
        return element;
    }
    // Tables are blocks of the body.
    if (!node || node->GetType() != kDOC_NODE_TYPE_TABLE || node->GetParent() != fDoc.Get())
        return nullptr;
    switch (inKind) {
        case kWriteElement_Table:
        case kWriteElement_Rows:
        case kWriteElement_Cells:
        case kWriteElement_Columns:
            break;
        default:
            return nullptr;
    }
    // For a table, start and end are still 0 here. They are placeholders, since GetBounds derives
    // the real positions from the ID and the row and column numbers.
    auto* element = new IWriteIntf(fDoc.Get(), fOwner, int32_t(kWriteRange_Text), start, end, fShared);
    element->fElement = inKind;
    element->fElementID = inTableID;
    element->fFirstColumn = inFirstColumn;
    element->fFirstRow = inFirstRow;
    element->fColumnCount = inColumnCount;
    element->fRowCount = inRowCount;
    return element;
}

// A floating picture is known by an element ID without a flow ID, plus a node that is still an
// image. Once the picture's node can no longer be found the answer turns false.
bool IWriteIntf::IsFixedNode() const
{
    if (fElement != kWriteElement_Table || fElementID.IsEmpty() || !fFlowID.IsEmpty())
        return false;
    VRefPtr<VDocNode> node(fDoc->RetainNodeByID(fElementID), false);
    return node && node->GetType() == kDOC_NODE_TYPE_IMAGE;
}

VDocTable* IWriteIntf::RetainElementTable() const
{
    if (!IsElement())
        return nullptr;
    VRefPtr<VDocNode> node(fDoc->RetainNodeByID(fElementID), false);
    // The parent is tested on every lookup, so a table taken out of the body, or one not directly
    // in it, yields null even if its ID can still be found.
    if (!node || node->GetType() != kDOC_NODE_TYPE_TABLE || node->GetParent() != fDoc.Get())
        return nullptr;
    return static_cast<VDocTable*>(node.Forget());
}

// Whole tables and column elements cover every row, so their count is read from the table as it is
// now. Rows and cells return the stored numbers without checking them against the table. A table
// that is gone gives a count of 0.
void IWriteIntf::GetRowSpan(int32_t& outFirst, int32_t& outCount) const
{
    outFirst = fFirstRow;
    outCount = fRowCount;
    if (fElement == kWriteElement_Table || fElement == kWriteElement_Columns) {
        VRefPtr<VDocTable> table(RetainElementTable(), false);
        outFirst = 0;
        outCount = table ? table->GetRowCount() : 0;
    }
}

// This mirrors GetRowSpan: table and row elements cover every column, while column and cell
// elements return what was stored.
void IWriteIntf::GetColumnSpan(int32_t& outFirst, int32_t& outCount) const
{
    outFirst = fFirstColumn;
    outCount = fColumnCount;
    if (fElement == kWriteElement_Table || fElement == kWriteElement_Rows) {
        VRefPtr<VDocTable> table(RetainElementTable(), false);
        outFirst = 0;
        outCount = table ? table->GetColumnCount() : 0;
    }
}

VObject* IWriteIntf::GetAttachedView() const { return fShared->fView; }

void IWriteIntf::SetAttachedView(VObject* inView) { fShared->fView = inView; }

// The caller owns the result and ends it with delete, as stWriteGetDocumentInterface does. Each
// call gives a new object with its own change mark.
IDocText* IWriteIntf::RetainDocText(bool inReadOnly) const
{
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    return new IDocText(fDoc.Get(), inReadOnly, flow.Get());
}

IWriteIntf* IWriteIntf::RetainStyleSheetObject(const VString& inClass, eWriteElementKind inKind) const
{
    if (inClass.IsEmpty() || (inKind != kWriteElement_ParagraphStyle && inKind != kWriteElement_CharacterStyle))
        return nullptr;
    // The unknown node type is how a character style is asked for; RetainStyleSheet below has to
    // use the same mapping to find the sheet again.
    const eDocNodeType target =
        inKind == kWriteElement_ParagraphStyle ? kDOC_NODE_TYPE_PARAGRAPH : kDOC_NODE_TYPE_UNKNOWN;
    VRefPtr<VDocClassStyle> sheet(fDoc->RetainStyleSheet(inClass, target), false);
    if (!sheet)
        return nullptr;
    auto* object = new IWriteIntf(fDoc.Get(), fOwner, int32_t(kWriteRange_Text), 0, 0, fShared);
    object->fElement = inKind;
    // The class is taken from the sheet found, not from the argument, so that later lookups use
    // the sheet's own name. The object keeps no pointer to the sheet.
    object->fElementID = sheet->GetClass();
    return object;
}

VDocClassStyle* IWriteIntf::RetainStyleSheet() const
{
    if (!IsStyleSheet())
        return nullptr;
    return fDoc->RetainStyleSheet(fElementID, fElement == kWriteElement_ParagraphStyle ? kDOC_NODE_TYPE_PARAGRAPH
                                                                                       : kDOC_NODE_TYPE_UNKNOWN);
}

IWriteIntf* IWriteIntf::RetainClassStyleObject(const VString& inClass) const
{
    ePageSection kind = kPageSection_All;
    // Besides being a page section class, the name must carry a section index of at least 1.
    // GetBounds later reads that index back out of the stored name.
    if (!VDocText::IsClassPageSection(inClass, kind) || VDocText::GetPageSectionIndexFromClass(inClass) < 1)
        return nullptr;
    auto* object = new IWriteIntf(fDoc.Get(), fOwner, int32_t(kWriteRange_Text), 0, 0, fShared);
    object->fElement = kWriteElement_Section;
    object->fElementID = inClass;
    return object;
}

uint32_t IWriteIntf::AddWatcher(Watcher inWatcher)
{
    const uint32_t number = fShared->fNextWatcher++;
    fShared->fWatchers.emplace_back(number, std::move(inWatcher));
    return number;
}

// A number that is unknown or already removed changes nothing, so a second removal does no harm.
void IWriteIntf::RemoveWatcher(uint32_t inNumber)
{
    auto& watchers = fShared->fWatchers;
    watchers.erase(std::remove_if(watchers.begin(), watchers.end(),
                                  [inNumber](const auto& inEntry) { return inEntry.first == inNumber; }),
                   watchers.end());
}

void IWriteIntf::AnnounceChange() const
{
    // A watcher may remove itself: the list is walked on a copy.
    const auto watchers = fShared->fWatchers;
    // Because of the copy, a watcher removed during the round is still called in it, and one added
    // during the round is first called at the next change.
    for (const auto& [number, watcher] : watchers) {
        if (watcher)
            watcher(fDoc.Get());
    }
}

bool IWriteIntf::IJSON_GetClassName(VString& outName) const
{
    // The order matters: sections and style sheets also have an element kind, so they must be
    // tested before the general element.
    outName = VString(IsDocument()     ? "WriteDocument"
                      : IsSection()    ? "WriteSection"
                      : IsStyleSheet() ? "WriteStyleSheet"
                      : IsElement()    ? "WriteElement"
                                       : "WriteRange");
    return true;
}

// ---------------------------------------------------------------- the scope

stWriteGetDocumentInterface::stWriteGetDocumentInterface(IWriteIntf* inIntf, IDocText*& outText, bool inReadOnly,
                                                         bool inAnnounce)
    : fIntf(inIntf), fAnnounce(inAnnounce)
{
    // The output is cleared first, so a null interface leaves the caller with null, which it has
    // to test before use.
    outText = nullptr;
    if (!fIntf)
        return;
    fText = fIntf->RetainDocText(inReadOnly);
    outText = fText;
}

// However many edits were made, watchers are called at most once, when the scope ends. They run
// before the text is deleted. The pointer given out by the constructor must not be used after
// this.
stWriteGetDocumentInterface::~stWriteGetDocumentInterface()
{
    if (fText != nullptr && fAnnounce && fText->HasChanged())
        fIntf->AnnounceChange();
    delete fText;
}

}   // namespace ovak
