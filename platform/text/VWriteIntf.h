// The language's view of styled documents: the document interface
// IWriteIntf of a document object or of a range of one (the implementation
// behind a language object), the editable text IDocText it gives, taken and
// given back through the scope stWriteGetDocumentInterface, which tells the
// document's watchers (the views that show it) of the changes when it ends;
// and the error codes of the styled-document component "wri1".
// Thread rule: the task that owns the document (the language process that
// holds the object); counting is atomic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VTypes.h"
#include "platform/text/VDocText.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDocTextLayout;

constexpr OsType kWriteComponentSignature = FourCC("wri1");
// The errors of the styled-document component.
constexpr VError VE_WRITE_NO_DOCUMENT_TEXT = MakeError(kWriteComponentSignature, 102);
constexpr VError VE_WRITE_BAD_EXPORT = MakeError(kWriteComponentSignature, 105);
constexpr VError VE_WRITE_CANNOT_OPEN = MakeError(kWriteComponentSignature, 106);
constexpr VError VE_WRITE_NOT_A_DOCUMENT = MakeError(kWriteComponentSignature, 107);
constexpr VError VE_WRITE_NO_AREA = MakeError(kWriteComponentSignature, 108);
constexpr VError VE_WRITE_TABLE_OVERLAP = MakeError(kWriteComponentSignature, 112);
constexpr VError VE_WRITE_BAD_COUNT = MakeError(kWriteComponentSignature, 113);
constexpr VError VE_WRITE_NOT_A_TABLE = MakeError(kWriteComponentSignature, 114);
constexpr VError VE_WRITE_OUT_OF_TABLE = MakeError(kWriteComponentSignature, 115);
constexpr VError VE_WRITE_TABLE_FULL = MakeError(kWriteComponentSignature, 116);
constexpr VError VE_WRITE_BAD_URL = MakeError(kWriteComponentSignature, 117);
constexpr VError VE_WRITE_ARRAY_FOR_SCALAR = MakeError(kWriteComponentSignature, 201);
constexpr VError VE_WRITE_BAD_ATTRIBUTE_TYPE = MakeError(kWriteComponentSignature, 203);
constexpr VError VE_WRITE_NO_COLLECTION = MakeError(kWriteComponentSignature, 204);
constexpr VError VE_WRITE_UNKNOWN_ATTRIBUTE = MakeError(kWriteComponentSignature, 205);
constexpr VError VE_WRITE_BAD_STYLE_SHEET = MakeError(kWriteComponentSignature, 208);

// One attribute of the styled-document vocabulary: its id (1 to 137), its
// name, the type its value naturally has (an IWriteIntf::ePropValueType),
// whether a number is kept as a real, and what it belongs to.
struct sWriteAttribute {
    enum eScope : uint8_t {
        kScope_Characters,   // the characters of a range (a document: all of them)
        kScope_Paragraphs,   // the paragraphs a range meets
        kScope_Document,     // the document (read from any of its targets)
        kScope_Section,      // the section a target starts in (a document: the first)
        kScope_Picture,      // the first picture of a range
        // The node the target stands for: the document, a section, the
        // paragraphs a range meets, a picture, a table or a style sheet.
        kScope_Box,
    };
    int32_t fID;
    const char* fName;
    int32_t fType;
    bool fReal;
    eScope fScope;
};
// The vocabulary, in id order.
const sWriteAttribute* GetWriteAttributes(size_t& outCount);

// The kinds of range a document interface makes.
enum eWriteRangeKind : int32_t {
    kWriteRange_Paragraphs = 2,   // widened to whole paragraphs
    kWriteRange_Pictures = 3,     // the inline pictures of the range
    kWriteRange_Tables = 4,       // the tables the range meets
    kWriteRange_Text = 9,
};

// The elements a document interface may stand for: a table, or rows,
// cells or columns of one, kept by the table's identifier and their first
// indexes and counts (their positions follow the table's changes).
enum eWriteElementKind : int32_t {
    kWriteElement_None = 0,
    kWriteElement_Section = 1,          // a section or subsection (by its class)
    kWriteElement_ParagraphStyle = 2,   // a paragraph style sheet (by its class)
    kWriteElement_CharacterStyle = 7,   // a character style sheet (by its class)
    kWriteElement_Table = 4,
    kWriteElement_Rows = 5,
    kWriteElement_Cells = 6,
    kWriteElement_Columns = 11,
};

// The editable text of a document: its body in positions (the language's
// numbering and the internal one are the same). Taken read-only, every
// change is refused (false) and the text stays as it was.
class IDocText {
public:
    // The text of a document's body, or of one of its headers or footers
    // (inFlow).
    IDocText(VDocText* inDoc, bool inReadOnly, VDocFlow* inFlow = nullptr);
    ~IDocText();
    IDocText(const IDocText&) = delete;
    IDocText& operator=(const IDocText&) = delete;

    VDocText* GetDocument() const { return fDoc.Get(); }
    // The flow whose text this is: the body or a header or footer.
    VDocFlow* GetFlow() const { return fFlow.Get(); }
    bool IsBody() const { return fFlow.Get() == fDoc.Get(); }
    bool IsReadOnly() const { return fReadOnly; }
    bool HasChanged() const { return fChanged; }

    int32_t GetLength() const { return fFlow->GetLength(); }
    void PosToInternal(int32_t& ioPos) const { VDocText::PositionToInternal(ioPos); }
    void PosToLanguage(int32_t& ioPos) const { VDocText::PositionToLanguage(ioPos); }
    void RangeToInternal(int32_t& ioStart, int32_t& ioEnd) const { VDocText::RangeToInternal(ioStart, ioEnd); }
    void RangeToLanguage(int32_t& ioStart, int32_t& ioEnd) const { VDocText::RangeToLanguage(ioStart, ioEnd); }
    // The document's layout (one reference; the same one while the text is
    // taken).
    [[nodiscard]] VDocTextLayout* RetainLayout();
    // The paragraph (kind 2) or table (kind 5) at a position (one
    // reference) or null.
    [[nodiscard]] VDocNode* RetainNodeAt(int32_t inPos, eDocNodeType inKind) const;
    [[nodiscard]] VDocText* CopyRange(int32_t inStart, int32_t inEnd) const;
    bool ReplaceRangeByDocument(const VDocText& inSource, int32_t inStart, int32_t inEnd);
    // The text (with the styles when given: their runs replace the text's).
    bool ReplaceRangeByText(const VString& inText, const VStyledText* inStyles, int32_t inStart, int32_t inEnd);
    // VDocText::InsertFragment and VDocFlow::DeleteRange on the body.
    bool InsertFragment(const VDocText& inFragment, int32_t inStart, int32_t inEnd, uint32_t inFlags);
    bool DeleteRange(int32_t inStart, int32_t inEnd, bool inWholeTables);
    // VDocText::InsertInlinePicture and AddFloatingPicture (retained).
    [[nodiscard]] VDocImage* InsertInlinePicture(int32_t inStart, int32_t inEnd, const VString& inSource);
    [[nodiscard]] VDocImage* AddFloatingPicture(const VString& inSource, bool inPageAnchored);
    // VDocText::InsertFragmentIntoTable on a table of the body.
    bool InsertFragmentIntoTable(const VDocText& inFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex);
    bool MoveFragmentIntoTable(VDocText& ioFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex);
    // Removes rows (columns) from inFirst to inLast of a table of the
    // body; a table left without rows (or cells) goes whole.
    bool RemoveTableRows(VDocTable& ioTable, int32_t inFirst, int32_t inLast);
    bool RemoveTableColumns(VDocTable& ioTable, int32_t inFirst, int32_t inLast);
    UniChar GetCharAt(int32_t inPos) const { return fFlow->GetCharAt(inPos); }
    VString GetText(int32_t inStart, int32_t inEnd) const { return fFlow->GetPlainText(inStart, inEnd); }
    [[nodiscard]] VTreeTextStyle* RetainStyles(int32_t inStart, int32_t inEnd) const;
    bool ApplyStyle(const VTextStyle& inStyle, int32_t inStart, int32_t inEnd);
    bool ApplyClassStyle(const VString& inName, int32_t inStart, int32_t inEnd, eDocNodeType inKind);
    // The kind of the first reference in the range (-1 when none), with its
    // bounds, source and shown text.
    int32_t GetReferenceAtRange(int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd, VString& outSource,
                                VString& outShown) const;
    bool ReplaceRangeByReference(eSpanTextRef inKind, const VString& inSource, const VString& inShown, int32_t inStart,
                                 int32_t inEnd);
    bool ComputeExpressions(const VRefEvaluator& inEvaluator, int32_t inStart, int32_t inEnd);
    bool FreezeExpressions(int32_t inStart, int32_t inEnd);
    bool HasPagingExpressions(int32_t inStart, int32_t inEnd) const;
    bool IsPaginated() const;
    // Method and bookmark links are kept as URLs of schemes of their own
    // ("8z-method:<name>", with "?<text>" or "?=<number>" for a parameter,
    // and "8z-bookmark:<name>", names and texts percent-encoded); a plain
    // link may not use those schemes (IsOwnLinkURL). False for an empty
    // name, or for a parameter that is neither text nor number.
    static bool Method8ZToURL(const VString& inMethod, VString& outURL, const VJSONValue* inParameter);
    static bool URLToMethod8Z(const VString& inURL, VString& outMethod, VJSONValue& outParameter);
    static bool BookmarkToURL(const VString& inName, VString& outURL);
    static bool URLToBookmark(const VString& inURL, VString& outName);
    static bool IsOwnLinkURL(const VString& inURL);
    // What a new reference shows (the reference display option).
    int32_t GetReferenceDisplayMode() const { return fRefDisplay; }
    void SetReferenceDisplayMode(int32_t inMode) { fRefDisplay = inMode; }

private:
    bool Editable();

    VRefPtr<VDocText> fDoc;
    VRefPtr<VDocFlow> fFlow;
    VRefPtr<VDocTextLayout> fLayout;
    bool fReadOnly;
    bool fChanged = false;
    int32_t fRefDisplay = kSpanRefs_AllValues;
};

// A document, or a range or element of one, as the language holds it.
class IWriteIntf : public IJSONObject {
public:
    // The type an attribute value is asked for in (or, from
    // GetAttributeValueType, the type it naturally has).
    enum ePropValueType : int32_t {
        kPropValue_Natural = 0,
        kPropValue_Text = 1,
        kPropValue_Number = 2,
        kPropValue_NumberArray = 3,
        kPropValue_TextArray = 4,
        kPropValue_Collection = 5,
        kPropValue_DateTime = 6,
        kPropValue_Object = 7,    // pictures as picture objects
        kPropValue_Boolean = 8,   // given as the numbers 0 and 1
    };

    // A whole document (count 1, the caller's) owned by a database (any
    // object, kept as given; null: none).
    [[nodiscard]] static IWriteIntf* CreateDocument(VDocText* inDoc, VObject* inOwner);
    // The interface behind a language object, not retained; null for an
    // object of another kind.
    static IWriteIntf* FromObject(const VJSONObject* inObject);
    // A new language object built on the interface (count 1, the caller's).
    [[nodiscard]] static VJSONObject* NewObject(IWriteIntf* inIntf);

    VObject* GetOwner() const { return fOwner; }
    VDocText* GetDocument() const { return fDoc.Get(); }
    bool IsDocument() const { return fKind == 0; }
    // Every interface that is neither the whole document nor an element is
    // a range of it (a paragraph by identifier is a text range of its node).
    bool IsRange() const { return fKind != 0 && fElement == kWriteElement_None; }
    // (Sections are neither ranges nor elements.)
    // A range or element lies in the body or in a header or footer (the
    // node of GetContainerID); a floating picture is an element of its own
    // without a range (IsFixedNode).
    bool IsInBody() const { return fFlowID.IsEmpty(); }
    const VString& GetContainerID() const { return fFlowID; }
    // Sections and subsections are class-style objects named by their
    // class ("section<n>", "section<n>-first", ...): their bounds are the
    // section's body range.
    bool IsSection() const { return fElement == kWriteElement_Section; }
    // Style sheets are class-style objects too: their attributes are the
    // sheet's, and they have no range.
    bool IsStyleSheet() const
    {
        return fElement == kWriteElement_ParagraphStyle || fElement == kWriteElement_CharacterStyle;
    }
    bool IsClassStyle() const { return IsSection() || IsStyleSheet(); }
    const VString& GetClassName() const { return fElementID; }
    // The object of a section or subsection class (count 1); null for a
    // name of no section.
    [[nodiscard]] IWriteIntf* RetainClassStyleObject(const VString& inClass) const;
    // The object of the document's paragraph (kind 2) or character (kind 7)
    // style sheet of that class (count 1); null when it has none.
    [[nodiscard]] IWriteIntf* RetainStyleSheetObject(const VString& inClass, eWriteElementKind inKind) const;
    // The style sheet of a style sheet object, retained; null for another
    // object or when it is gone.
    [[nodiscard]] VDocClassStyle* RetainStyleSheet() const;
    eWriteRangeKind GetRangeKind() const { return fKind == 0 ? kWriteRange_Text : eWriteRangeKind(fKind); }
    // Targets the range commands refuse: none of the kinds built here.
    bool IsRefusedTarget() const { return false; }
    // Ranges count their positions from their own bounds.
    bool IsRelativeTarget() const { return !IsDocument(); }
    // The bounds in positions: the whole text for a document.
    void GetBounds(int32_t& outStart, int32_t& outEnd) const;
    // Moves a range (a document keeps its bounds): the ends are clamped into
    // the text, the end never before the start.
    void SetRange(int32_t inStart, int32_t inEnd);
    // A range of the document (count 1): kind 9 as given, 2 widened to its
    // paragraphs, 3 narrowed to its first and last inline pictures, 4 from
    // the first table it meets to the end of the last one (3 and 4: empty
    // at the start when it holds none). Ends are clamped into the text.
    [[nodiscard]] IWriteIntf* RetainNewRange(int32_t inStart, int32_t inEnd, eWriteRangeKind inKind) const;
    // The node of that identifier as a range of its text (count 1), null
    // when there is none or it is not in the body.
    [[nodiscard]] IWriteIntf* RetainElementByID(const VString& inID) const;

    // Tables and their rows, columns and cells are elements: reached by
    // the table's identifier, their bounds are where the table's cells lie
    // now (empty at 0 once the table is gone).
    bool IsElement() const { return fElement != kWriteElement_None && !IsClassStyle(); }
    eWriteElementKind GetTargetType() const { return eWriteElementKind(fElement); }
    const VString& GetElementID() const { return fElementID; }
    // A table (kind 4) of the body, or its rows (first row and count),
    // columns (first column and count) or cells (both), as an element
    // (count 1); kind 4 also gives a header or footer by its identifier,
    // and the body for "". Null when the document holds no such node.
    [[nodiscard]] IWriteIntf* RetainNodeByID(const VString& inTableID, eWriteElementKind inKind, int32_t inFirstColumn,
                                             int32_t inFirstRow, int32_t inColumnCount, int32_t inRowCount) const;
    // A picture anchored to the page, reached as an element by its
    // identifier (RetainNodeByID kind 4): it has no range.
    bool IsFixedNode() const;
    // The first index and count of the rows or columns an element covers
    // (a table: 0 and its count).
    void GetRowSpan(int32_t& outFirst, int32_t& outCount) const;
    void GetColumnSpan(int32_t& outFirst, int32_t& outCount) const;
    // The table of an element, retained; null for another target or when
    // it is gone.
    [[nodiscard]] VDocTable* RetainElementTable() const;

    // Attributes. The id of a name (0 for a name of no attribute), the type
    // its value naturally has (0 for an unknown id), and whether it keeps
    // its numbers as reals.
    int32_t GetAttributeID(const VString& inName) const;
    ePropValueType GetAttributeValueType(int32_t inID) const;
    bool IsRealAttribute(int32_t inID) const;
    // Whether the target can hold the attribute: any id of the vocabulary,
    // bold and italic only where every font of the text has such a face.
    bool IsAttributeSupported(int32_t inID) const;
    // The values of the attributes, each in the type asked for where it can
    // be given so (otherwise in its natural type): undefined for one the
    // target does not define or whose value varies over the range. False
    // for lists of different lengths.
    bool GetAttributes(const std::vector<int32_t>& inIDs, const std::vector<ePropValueType>& inTypes,
                       std::vector<VJSONValue>& outValues) const;
    // Gives the target every value, or none: the first value that does not
    // fit its attribute (or an attribute this target cannot take) raises
    // "wri1" 203 (208 for an unknown style sheet) and nothing is changed.
    // With inAnnounce, the document's watchers are told of the change.
    bool SetAttributes(const std::vector<int32_t>& inIDs, const std::vector<VJSONValue>& inValues, bool inAnnounce);
    // Removes the attributes from the target (those it does not hold are
    // left); false, nothing changed, for an unknown id.
    bool RemoveAttributes(const std::vector<int32_t>& inIDs);
    // Raises an attribute error with the attribute's name (or its id when
    // it has none) as the parameter "v".
    static void ThrowAttributeError(VError inCode, int32_t inID);

    // The view that shows the document (any object; null: none), shared by
    // every interface of the document.
    bool HasView() const { return GetAttachedView() != nullptr; }
    VObject* GetAttachedView() const;
    void SetAttachedView(VObject* inView);

    // The editable text (new, the caller's; see stWriteGetDocumentInterface).
    [[nodiscard]] IDocText* RetainDocText(bool inReadOnly) const;
    // Who is told when a document text taken through the scope ends with
    // changes: each watcher gets the document. Returns a number for
    // RemoveWatcher.
    using Watcher = std::function<void(VDocText*)>;
    uint32_t AddWatcher(Watcher inWatcher);
    void RemoveWatcher(uint32_t inNumber);
    void AnnounceChange() const;

    bool IJSON_GetClassName(VString& outName) const override;
    bool IJSON_IsSharable() const override { return false; }

private:
    // The view and watchers of one document, shared by its interfaces.
    struct Shared;
    // The flow the interface lies in (the body when its header or footer
    // is gone), retained.
    [[nodiscard]] VDocFlow* RetainFlow() const;

    IWriteIntf(VDocText* inDoc, VObject* inOwner, int32_t inKind, int32_t inStart, int32_t inEnd,
               std::shared_ptr<Shared> inShared);

    VRefPtr<VDocText> fDoc;
    VObject* fOwner;
    int32_t fKind;   // 0 for the document, else an eWriteRangeKind
    int32_t fStart;
    int32_t fEnd;
    int32_t fElement = kWriteElement_None;
    VString fElementID;
    VString fFlowID;   // the header or footer a range lies in; empty: the body
    int32_t fFirstColumn = 0, fFirstRow = 0, fColumnCount = 0, fRowCount = 0;
    std::shared_ptr<Shared> fShared;
};

// Takes the document text of an interface for a scope (null without an
// interface: the caller raises what its command raises). When the scope
// ends after changes and inAnnounce is set, the document's watchers are
// told.
class stWriteGetDocumentInterface {
public:
    stWriteGetDocumentInterface(IWriteIntf* inIntf, IDocText*& outText, bool inReadOnly, bool inAnnounce);
    ~stWriteGetDocumentInterface();
    stWriteGetDocumentInterface(const stWriteGetDocumentInterface&) = delete;
    stWriteGetDocumentInterface& operator=(const stWriteGetDocumentInterface&) = delete;

private:
    VRefPtr<IWriteIntf> fIntf;
    IDocText* fText = nullptr;
    bool fAnnounce;
};

}   // namespace ovak
