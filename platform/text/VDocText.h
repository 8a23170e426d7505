// The styled document: paragraphs (a styled text each), tables of cells
// that hold paragraphs, page sections with their headers and footers,
// inline and floating pictures and the pictures' bytes, style sheets; and
// the text operations on it, in positions that count each paragraph's text
// and its end (one position). VDocFlow is what a document body and a page
// header or footer share: a flow of paragraphs and tables that is edited
// by positions of its own.
// Thread rule: a document belongs to one task at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/text/detail/VDocClassStyleManager.h"
#include "platform/text/VDocNode.h"
#include "platform/text/VStyledText.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDocTable;

// A paragraph: its text (runs of styles, references; a line break inside
// the paragraph is '\n') and its style sheet (its class name). Its length
// in positions is its text's and one for its end.
class VDocParagraph : public VDocNode {
public:
    VDocParagraph() { fType = kDOC_NODE_TYPE_PARAGRAPH; }
    // A paragraph of the same class and properties (and section start),
    // with no text.
    explicit VDocParagraph(const VDocParagraph* inSource);

    const VStyledText& GetText() const { return fText; }
    void SetText(VStyledText inText);

    // A body paragraph that starts a new page section.
    bool StartsSection() const { return fStartsSection; }
    void SetStartsSection(bool inStarts) { fStartsSection = inStarts; }
    // A body paragraph that starts a new page, or a new column, of its
    // section (pages have one column: a column break starts a page too).
    enum eBreakBefore : uint8_t { kBreakBefore_None = 0, kBreakBefore_Page = 1, kBreakBefore_Column = 3 };
    eBreakBefore GetBreakBefore() const { return fBreakBefore; }
    void SetBreakBefore(eBreakBefore inBreak) { fBreakBefore = inBreak; }

private:
    // The flows keep this paragraph's place in their paragraph index.
    friend class VDocFlow;

    VStyledText fText;
    bool fStartsSection = false;
    eBreakBefore fBreakBefore = kBreakBefore_None;
    // The paragraph's place in the index of the flow it was last indexed
    // in; a flow trusts it only where its index holds this paragraph there.
    mutable uint32_t fFlowIndex = 0;
};

// A table's cell: a flow of paragraphs (never fewer than one).
class VDocTableCell : public VDocNode {
public:
    VDocTableCell() { fType = kDOC_NODE_TYPE_TABLECELL; }
};

// A table's row: its cells.
class VDocTableRow : public VDocNode {
public:
    VDocTableRow() { fType = kDOC_NODE_TYPE_TABLEROW; }
};

// A table: rows of cells, counted in positions as the paragraphs of its
// cells in row order.
class VDocTable : public VDocNode {
public:
    VDocTable() { fType = kDOC_NODE_TYPE_TABLE; }
    // A table of inRows by inColumns cells, each with one empty paragraph
    // (count 1, the caller's); at least one of each.
    [[nodiscard]] static VDocTable* Create(int32_t inRows, int32_t inColumns);

    int32_t GetRowCount() const { return int32_t(GetChildCount()); }
    // The most cells a row has.
    int32_t GetColumnCount() const;
    // The cell of a row and a column, retained; null outside.
    [[nodiscard]] VDocTableCell* RetainCell(int32_t inRow, int32_t inColumn) const;

    // Rows and columns of new cells, each with one empty paragraph, before
    // the row (column) inIndex (clamped into [0, count]); a new row has the
    // table's column count. False, nothing changed, for a count below 1.
    bool InsertRows(int32_t inIndex, int32_t inCount);
    bool InsertColumns(int32_t inIndex, int32_t inCount);
    // Removes the rows (the cells of the columns) from inFirst to inLast,
    // clamped into the table; a table may be left without rows. False when
    // none was removed.
    bool RemoveRows(int32_t inFirst, int32_t inLast);
    bool RemoveColumns(int32_t inFirst, int32_t inLast);
};

// A styled range of the text: a part of a tree of styles.
struct VTextStyleRange {
    int32_t fStart = 0;
    int32_t fEnd = 0;
    VTextStyle fStyle;
};

// The styles of a range: the attributes common to it (fUniform, without
// the mixed ones) and, in order, each piece of uniform style.
class VTreeTextStyle : public VObject, public IRefCountable {
public:
    int32_t fStart = 0;
    int32_t fEnd = 0;
    VTextStyle fUniform;
    uint32_t fMixed = 0;   // the attribute bits that vary inside the range
    std::vector<VTextStyleRange> fPieces;
};

// A flow: paragraphs and tables, with the text operations on them.
// Positions run from 0 to GetLength(); the last paragraph's end is never
// removed (a range is clamped before it, and a text inserted at the length
// goes before it).
class VDocFlow : public VDocNode {
public:
    // Where a position falls: the paragraph and the position of its start.
    struct ParaAt {
        VDocParagraph* fParagraph = nullptr;
        int32_t fStart = 0;
    };

    // A flow always holds one paragraph at least.
    void EnsureParagraph();

    int32_t GetLength() const;
    // The text of a range, each paragraph end a '\r'.
    VString GetPlainText(int32_t inStart, int32_t inEnd) const;
    // The same, with each reference the range holds shown as the display
    // option says (VStyledText::GetPlainText); a range that cuts a
    // reference takes the whole reference.
    VString GetPlainText(int32_t inStart, int32_t inEnd, int32_t inRefOption, const VRefEvaluator* inEvaluator) const;
    // The character at a position ('\r' for a paragraph end, 0 outside).
    UniChar GetCharAt(int32_t inPos) const;
    // The paragraphs in order (those of the tables' cells included).
    std::vector<ParaAt> GetParagraphs() const;
    ParaAt GetParagraphAt(int32_t inPos) const;
    // The table or paragraph that holds a position, retained; null for
    // other kinds or when there is none.
    [[nodiscard]] VDocNode* RetainNodeAt(int32_t inPos, eDocNodeType inKind) const;
    // The range of a paragraph or table of this flow; false for another
    // node. A table without cells holds no position: its range is empty,
    // at the start of the block after it.
    bool GetNodeRange(const VDocNode* inNode, int32_t& outStart, int32_t& outEnd) const;
    // Whether a range meets a block of range [inFrom, inTo): an empty range
    // meets the block that holds it, a block without positions is met by a
    // range that reaches its place.
    static bool RangeMeetsBlock(int32_t inStart, int32_t inEnd, int32_t inFrom, int32_t inTo);
    // The table that holds the start of a range (retained; null when it is
    // in no table), with the rows and columns of the cells the range meets
    // in it.
    struct TableCells {
        int32_t fFirstRow = 0, fLastRow = 0, fFirstColumn = 0, fLastColumn = 0;
    };
    [[nodiscard]] VDocTable* RetainTableOfRange(int32_t inStart, int32_t inEnd, TableCells& outCells) const;
    // The range of the cells of a table of this flow from the first row and
    // column to the last; false when no such cell holds a paragraph.
    bool GetTableCellsRange(const VDocTable* inTable, const TableCells& inCells, int32_t& outStart,
                            int32_t& outEnd) const;
    // Removes the text of a range; with inWholeTables the tables of this
    // flow that the range covers whole go as blocks (without it their cells
    // are emptied and stay).
    void DeleteRange(int32_t inStart, int32_t inEnd, bool inWholeTables);
    // Takes a node out of this flow's children (a table left without rows);
    // the flow keeps one paragraph at least. False for another node.
    bool RemoveBlock(const VDocNode* inBlock);

    // Replaces a range by a text in which each '\r' (or "\r\n") ends a
    // paragraph and '\n' breaks a line: in the style of the character before the
    // range, or with the runs of inStyled when it is given (the text is
    // then inStyled's own). The new paragraphs take the class of the one
    // the range starts in.
    void ReplaceText(int32_t inStart, int32_t inEnd, const VString& inText);
    void ReplaceStyledText(int32_t inStart, int32_t inEnd, const VStyledText& inStyled);
    // A table of inRows by inColumns cells put before the position (the
    // paragraph there is split when the position is inside it), retained;
    // null when the position is inside a table (tables do not nest).
    [[nodiscard]] VDocTable* InsertTable(int32_t inPos, int32_t inRows, int32_t inColumns);
    // Gives the range the attributes given in inStyle.
    void ApplyStyle(int32_t inStart, int32_t inEnd, const VTextStyle& inStyle);
    // The characters of the range lose the attributes of inBits (the
    // alignment bit: the paragraphs the range meets lose their alignment).
    void RemoveStyle(int32_t inStart, int32_t inEnd, uint32_t inBits);
    [[nodiscard]] VTreeTextStyle* RetainStyles(int32_t inStart, int32_t inEnd) const;
    // Gives the paragraphs of the range a style sheet (inKind 2: the sheet's
    // name becomes their class and its attributes their base style) or
    // applies a character style sheet's attributes as a plain style (any
    // other kind). False when the document has no such sheet.
    bool ApplyClassStyle(const VString& inName, int32_t inStart, int32_t inEnd, eDocNodeType inKind);

    // Gives the paragraphs the range meets the box properties a style
    // states (VDocBox::Merge). The style's border scope chooses the sides:
    // inside, top sides go to every paragraph but the first and bottom
    // sides to every one but the last; outside, the top to the first, the
    // bottom to the last, left and right to all. The collapse option joins
    // the paragraphs into one box: every one after the first takes the
    // style's top border style, the others its other sides. True when a
    // paragraph changed (the change stamp rises then).
    bool ApplyBoxStyle(int32_t inStart, int32_t inEnd, const VDocClassStyle& inStyle);
    // The paragraphs a range meets (a caret: the one that holds it).
    std::vector<VDocParagraph*> GetParagraphsOfRange(int32_t inStart, int32_t inEnd) const;
    // Merging: the paragraphs a range meets that follow one another in one
    // flow (the body, a cell) become one, the ends between them line
    // breaks; splitting: the line breaks of the paragraphs a range meets
    // end paragraphs. Positions stay; true when the text changed.
    bool MergeParagraphs(int32_t inStart, int32_t inEnd);
    bool SplitParagraphs(int32_t inStart, int32_t inEnd);

    // The references that meet a range (an end below 0: the length), in
    // positions of this flow.
    std::vector<VStyledText::RefAt> GetRefs(int32_t inStart, int32_t inEnd) const;
    void ReplaceByRef(int32_t inStart, int32_t inEnd, eSpanTextRef inKind, const VString& inSource,
                      const VString& inShown);
    bool ComputeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator& inEvaluator);
    bool FreezeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator* inEvaluator);
    // True when an expression of the range names the page ("PageNumber",
    // "PageCount"), so that only a paged layout can show it.
    bool HasPagingExpressions(int32_t inStart, int32_t inEnd) const;
    // The first link (URL reference) that ends after inStart and starts
    // before inEnd: 1 with its bounds and URL, -1 when there is none.
    int32_t FindNextURL(int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd, VString& outURL) const;

protected:
    // Marks a change of the text: the document's change stamp rises.
    void Touched();
    void ClampRange(int32_t& ioStart, int32_t& ioEnd) const;

    // The paragraph index is kept in step by the nodes' changes; a change
    // made without them (children exchanged wholesale) makes the flow forget it.
    void ForgetParagraphIndex() const;

private:
    // Replaces [inStart, inEnd) of paragraphs that share one parent.
    void ReplaceInOneParent(int32_t inStart, int32_t inEnd, const VStyledText& inStyled);

    // The nodes and paragraphs of the flow tell it of their changes.
    friend class VDocNode;
    friend class VDocParagraph;
    void ParagraphLengthChanged(const VDocParagraph* inPara);
    void ChildAdded(const VDocNode* inParent, size_t inIndex);
    void ChildRemoved(const VDocNode* inParent, size_t inIndex, const VDocNode* inChild);
    // The index in order (made again when it was forgotten), then with the
    // start of every paragraph.
    void EnsureParagraphOrder() const;
    void EnsureParagraphStarts() const;

    // The flow's paragraphs in order (those of its tables' cells included)
    // and their starts, kept between changes so that finding a position
    // does not walk the document: a paragraph or a block added or removed
    // at the flow's own level is put in or taken out of the index, a
    // paragraph whose text changes length makes the starts after it stale,
    // and any other change forgets the index, which is made again on the
    // next use. The starts are made again from the first stale one, so an
    // append at the end costs the same at any length.
    struct ParagraphIndex {
        bool fOrdered = false;
        std::vector<VDocParagraph*> fParagraphs;   // not counted: the tree holds them
        // fStarts[i] is the start of paragraph i, fStarts[count] the
        // flow's length; the first fValidStarts of them are up to date.
        std::vector<int32_t> fStarts;
        size_t fValidStarts = 0;
    };
    mutable ParagraphIndex fParagraphIndex;
};

// A page header or footer: a flow kept by the document apart from its body,
// whose class names its section (VDocText::GetClassPageSection and the
// "-header" or "-footer" ending).
class VDocContainer : public VDocFlow {
public:
    VDocContainer() { fType = kDOC_NODE_TYPE_CONTAINER; }
};

// The kinds of page of a section.
enum ePageSection : int32_t {
    kPageSection_All = 0,
    kPageSection_First = 1,
    kPageSection_Left = 2,
    kPageSection_Right = 3,
};

// The document: its body is its own flow (the node of identifier "").
class VDocText : public VDocFlow {
public:
    VDocText();
    ~VDocText() override;

    // The node of this document (itself included, also for the identifier
    // ""; its headers, footers and pictures too) with that identifier,
    // retained; null when there is none.
    [[nodiscard]] VDocNode* RetainNodeByID(const VString& inID) const;

    // Rises with each change of the text, styles, sections or pictures.
    uint32_t GetDocStamp() const { return fDocStamp; }
    void Touch() { ++fDocStamp; }

    // The style sheets; a new document has "Normal" for paragraphs.
    VDocClassStyleManager& GetClassStyles() { return *fClassStyles; }
    const VDocClassStyleManager& GetClassStyles() const { return *fClassStyles; }
    // The sheet of that name (without regard to case) for paragraphs (kind
    // 2) or for characters (any other kind), retained; null when none.
    [[nodiscard]] VDocClassStyle* RetainStyleSheet(const VString& inName, eDocNodeType inKind) const;

    // A copy of the whole document (count 1, the caller's): body, sections,
    // style sheets, headers and footers, pictures and their bytes.
    [[nodiscard]] VDocText* Clone() const;
    // A copy of a range of the body (count 1, the caller's): its paragraphs
    // and the tables it holds whole (the cells of a table it cuts come as
    // paragraphs), with the style sheets, the pictures it shows and their
    // bytes.
    [[nodiscard]] VDocText* CopyRange(int32_t inStart, int32_t inEnd) const;
    // Exchanges everything the two documents hold (body, sections, style
    // sheets, headers and footers, pictures and their bytes, document
    // properties); each keeps its own identity and both change stamps rise.
    // This is how a document is put back as it was from a copy.
    void SwapContents(VDocText& ioOther);
    // Replaces a range of the body by the body of another document; its
    // style sheets and pictures come along (a sheet of the same name here
    // is kept).
    void ReplaceRangeByDocument(const VDocText& inSource, int32_t inStart, int32_t inEnd);

    // How InsertFragment puts a fragment in.
    enum eInsertFragment : uint32_t {
        kInsertFragment_Replace = 0,        // the fragment's body replaces the range
        kInsertFragment_RowsBefore = 8,     // its table's rows, before the row at the position
        kInsertFragment_CellsBefore = 16,   // its rows' cells into the rows of the table, before the
                                            // column of the cell at the position
        kInsertFragment_AtTableEnd = 128,   // with 8 after the last row, with 16 after each row's last cell
    };
    // Puts a fragment document in (its style sheets and pictures come
    // along). Replacing: the range gives way to its body (tables alone at
    // the start of a body paragraph go before it). Rows and cells: those
    // of the fragment's first table go into the table that holds the
    // position, its row r's cells into the table's row r. False, nothing
    // changed, when there is no such table.
    bool InsertFragment(const VDocText& inFragment, int32_t inStart, int32_t inEnd, uint32_t inFlags);
    // The rows (kInsertFragment_RowsBefore) or cells (CellsBefore) of the
    // fragment's first table into a table of the body, before row (column)
    // inIndex; an index past the last or below 0 puts them after it. False,
    // nothing changed, for a table that is not a block of the body or a
    // fragment without a table.
    bool InsertFragmentIntoTable(const VDocText& inFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex);
    // The same, the fragment giving up its rows or cells instead of being
    // copied.
    bool MoveFragmentIntoTable(VDocText& ioFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex);

    // The two numberings of positions are one: these change nothing.
    static void PositionToInternal(int32_t&) {}
    static void PositionToLanguage(int32_t&) {}
    static void RangeToInternal(int32_t&, int32_t&) {}
    static void RangeToLanguage(int32_t&, int32_t&) {}

    // Page sections (1-based). The class of a section or a subsection:
    // "section<n>", "section<n>-first", "-left", "-right".
    static VString GetClassPageSection(ePageSection inKind, int32_t inSection);
    // The section number of a section, subsection, header or footer class
    // (0 for another name), and its page kind.
    static int32_t GetPageSectionIndexFromClass(const VString& inClass);
    static bool IsClassPageSection(const VString& inClass, ePageSection& outKind);
    static bool IsClassPageHeader(const VString& inClass);
    static bool IsClassPageFooter(const VString& inClass);

    int32_t GetSectionCount() const;
    // The section of a body position (1 for a document without breaks).
    int32_t GetSectionIndexAt(int32_t inPos) const;
    // The body range of a section; false for a section the body does not
    // have.
    bool GetSectionBounds(int32_t inSection, int32_t& outStart, int32_t& outEnd) const;
    // The first and last sections that meet a range of the body.
    void GetSectionRange(int32_t inStart, int32_t inEnd, int32_t& outFirst, int32_t& outLast) const;
    // Makes the paragraph at a body position start a new section; false for
    // the first paragraph of the body or one inside a table.
    bool StartSectionAt(int32_t inPos);
    // Makes the paragraph at a body position start a new page (or column)
    // of its section; false for the first paragraph of the body or one
    // inside a table.
    bool BreakBeforeAt(int32_t inPos, VDocParagraph::eBreakBefore inBreak);
    // The section's class style (made when absent and inCreate), retained;
    // section 0 (kind all only) is the class style of all sections.
    [[nodiscard]] VDocClassStyle* RetainSection(int32_t inSection, ePageSection inKind, bool inCreate);
    // The page size the document states, in points (kept as its width and
    // height): false when it states none.
    bool GetPageSize(double& outWidth, double& outHeight) const;
    void SetPageSize(double inWidth, double inHeight);
    // The unit lengths are given in to the language: 1 points, 2 pixels,
    // 3 centimetres, 4 millimetres, 5 inches; 0 when the document states
    // none (centimetres then).
    int32_t GetUserUnit() const;
    void SetUserUnit(int32_t inUnit);
    // The orientation a section states for its pages (kept on its class
    // style): 1 landscape, 0 portrait, -1 when it states none.
    int32_t GetSectionOrientation(int32_t inSection) const;
    void SetSectionOrientation(int32_t inSection, bool inLandscape);
    // The name a section is given (kept on its class style): empty when
    // it has none; an empty name removes it.
    VString GetSectionName(int32_t inSection) const;
    void SetSectionName(int32_t inSection, const VString& inName);
    // A box property given to every section: the class style of all
    // sections ("section0", under each section's own) takes what the
    // style states; a change of every side (inWholeSides) then takes the
    // property away from the sections and subsections that state it
    // (a section style left empty goes), a change of some sides is merged
    // into those. True when the document changed.
    bool ApplyBoxStyleToAllSections(const VDocClassStyle& inStyle, eDocProperty inProperty, bool inWholeSides);
    // Left and right pages come together: removing one removes both.
    bool RemoveSubSection(int32_t inSection, ePageSection inKind);

    // The header or footer of a section's page kind (made with one empty
    // paragraph when absent and inCreate), retained; null otherwise.
    [[nodiscard]] VDocContainer* RetainHeader(int32_t inSection, ePageSection inKind, bool inCreate);
    [[nodiscard]] VDocContainer* RetainFooter(int32_t inSection, ePageSection inKind, bool inCreate);
    bool RemoveHeader(int32_t inSection, ePageSection inKind);
    bool RemoveFooter(int32_t inSection, ePageSection inKind);
    // The headers and footers in the order they were made.
    const std::vector<VRefPtr<VDocContainer>>& GetPageContainers() const { return fPageContainers; }
    // Keeps a header or footer read back from a stored document.
    bool AddPageContainer(VDocContainer* inContainer);

    // Bookmarks: named ranges of the body, in the order they were made
    // (a name made again moves its bookmark). A text change before or over
    // a bookmark moves or clamps it. False for an empty name.
    bool AddBookmark(const VString& inName, int32_t inStart, int32_t inEnd);
    // False for a name of no bookmark (names compared without regard to
    // case); the range is clamped into the body.
    bool GetBookmarkRange(const VString& inName, int32_t& outStart, int32_t& outEnd) const;
    std::vector<VString> GetBookmarkNames() const;
    bool RemoveBookmark(const VString& inName);
    // While it lives, whole nodes (tables, rows, cells, paragraphs) may be
    // put into the body or taken out of it, but no text changes inside a
    // paragraph; when it ends, each bookmark end follows the paragraph it
    // lay in, or, when that paragraph went, moves to where it was (the start
    // of the next paragraph left). Nothing is kept without bookmarks.
    class StBookmarksFollowNodes {
    public:
        explicit StBookmarksFollowNodes(VDocText& ioDoc);
        ~StBookmarksFollowNodes();
        StBookmarksFollowNodes(const StBookmarksFollowNodes&) = delete;
        StBookmarksFollowNodes& operator=(const StBookmarksFollowNodes&) = delete;

    private:
        // A bookmark end: the index of its paragraph in fParagraphs (its
        // size for the end of the body) and its offset in it.
        struct Anchor {
            size_t fParagraph;
            int32_t fOffset;
        };
        VDocText& fDoc;
        std::vector<VRefPtr<VDocParagraph>> fParagraphs;   // kept alive, so no address is reused
        std::vector<Anchor> fAnchors;                      // two a bookmark
    };

    // Pictures. The bytes a document keeps are named "#1", "#2", ...
    VString AddPictureData(std::string inBytes);
    void SetPictureData(const VString& inID, std::string inBytes);
    // Null when the document keeps no bytes of that name.
    const std::string* GetPictureData(const VString& inID) const;
    std::vector<VString> GetPictureDataIDs() const;
    // An inline picture: a reference of kind 4 showing one U+FFFC, whose
    // source is the identifier of the image, replaces the range. The image
    // (its source a "#n" identifier or a URL), retained.
    [[nodiscard]] VDocImage* InsertInlinePicture(int32_t inStart, int32_t inEnd, const VString& inSource);
    // A floating picture anchored to the page or to a paragraph, retained.
    [[nodiscard]] VDocImage* AddFloatingPicture(const VString& inSource, bool inPageAnchored);
    bool RemoveFloatingPicture(const VString& inID);
    // Moves a picture between the text and the floating ones, the image
    // itself kept (its identifier, source and every property): an inline
    // picture leaves the text and floats, anchored to the page or to its
    // paragraph; a floating one is put inline at a body position. Null,
    // nothing changed, when the picture is not of that kind (retained).
    [[nodiscard]] VDocImage* AnchorInlinePicture(const VString& inID, bool inPageAnchored);
    [[nodiscard]] VDocImage* InlineFloatingPicture(const VString& inID, int32_t inPos);
    // The floating pictures are stacked in their order, the last one in
    // front: the picture goes to the front (the end) or to the back (the
    // start). False when there is no such floating picture or it is there
    // already.
    bool MoveFloatingPicture(const VString& inID, bool inToFront);
    // Every image: those the text shows inline, then the floating ones.
    const std::vector<VRefPtr<VDocImage>>& GetInlineImages() const { return fInlineImages; }
    const std::vector<VRefPtr<VDocImage>>& GetFloatingImages() const { return fFloatingImages; }
    // Keeps an image read back from a stored document.
    void AddImage(VDocImage* inImage, bool inFloating);

private:
    // The style sheets this document lacks and the pictures of another
    // document, its bytes under names of this one.
    void AdoptSheetsAndPictures(const VDocText& inSource);
    bool PutFragmentIntoTable(const VDocText& inFragment, VDocTable& ioTable, uint32_t inPart, int32_t inIndex,
                              bool inMove);
    [[nodiscard]] VDocContainer* RetainPageContainer(const VString& inClass, bool inCreate);
    bool RemovePageContainer(const VString& inClass);

    uint32_t fDocStamp = 0;
    VRefPtr<VDocClassStyleManager> fClassStyles;
    std::vector<VRefPtr<VDocContainer>> fPageContainers;
    std::vector<VRefPtr<VDocImage>> fInlineImages;
    std::vector<VRefPtr<VDocImage>> fFloatingImages;
    std::map<std::u16string, std::string> fPictureData;
    struct Bookmark {
        VString fName;
        int32_t fStart = 0;
        int32_t fEnd = 0;
    };
    std::vector<Bookmark> fBookmarks;
    // VDocFlow moves the bookmarks when the body's text changes.
    friend class VDocFlow;
    void MoveBookmarks(int32_t inStart, int32_t inEnd, int32_t inDelta);
    uint32_t fNextPicture = 1;
};

}   // namespace ovak
