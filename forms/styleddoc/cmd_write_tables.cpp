// Tables of styled documents: the commands that insert tables (1473),
// append rows of values (1474), give the tables of a target (1553), its
// rows, columns and cells (1475-1477), and insert or delete rows and
// columns (1691-1694); and the target functions the area's actions share
// with them. A new table, row or column is built aside in a fragment
// document and put in with one change of the document.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "forms/styleddoc/detail/VWriteTables.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocTableLayout.h"
#include "values/ChampVar.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VParamReader.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The character that closes a paragraph in the document's text. WriteRetainDefaultParaStyleForCell
// compares with it to learn whether the position before an empty range still belongs to the same
// paragraph.
constexpr char16_t kTableParaEnd = u'\r';

// Alignment 0 is kept as the absence of the property, so a cell set to 0 looks the same as one
// that never had an alignment. Other values are stored as a one-number property.
void wrtab_SetVerticalAlign(VDocNode& ioNode, int32_t inAlign)
{
    if (inAlign == 0) {
        ioNode.GetProperties().erase(kDOC_PROP_VERTICAL_ALIGN);
        return;
    }
    VDocProperty prop;
    prop.GetNumbers().push_back(double(inAlign));
    ioNode.GetProperties()[kDOC_PROP_VERTICAL_ALIGN] = std::move(prop);
}

// Gives a paragraph an alignment (VTextStyle's; -1: the default).
void wrtab_SetParaAlign(VDocParagraph& ioPara, int32_t inAlign)
{
    // Changes a copy of the text and puts it back with SetText. Only the base style is touched:
    // runs that carry a style of their own keep it.
    VStyledText text = ioPara.GetText();
    VTextStyle base = text.GetBaseStyle();
    if (inAlign < 0) {
        // fSet tells which attributes count. Clearing the bit is enough to drop the alignment; the
        // number left in fAlign is then ignored.
        base.fSet &= ~uint32_t(VTextStyle::kAlign);
    } else {
        base.fSet |= VTextStyle::kAlign;
        base.fAlign = int8_t(inAlign);
    }
    text.SetBaseStyle(base);
    ioPara.SetText(std::move(text));
}

// The cells' paragraphs of a cell.
std::vector<VDocParagraph*> wrtab_CellParagraphs(const VDocNode& inCell)
{
    // The pointers are borrowed: the reference taken in each turn is released at its end. They
    // hold only while the cell lives and keeps these paragraphs, so use them before changing its
    // children.
    std::vector<VDocParagraph*> out;
    for (size_t i = 0; i < inCell.GetChildCount(); ++i) {
        // The false makes the VRefPtr take over the reference the Retain call returns, instead of
        // adding one that nobody would release. The same form is used for objects fresh from new.
        VRefPtr<VDocNode> child(inCell.RetainChild(int32_t(i)), false);
        if (child && child->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            out.push_back(static_cast<VDocParagraph*>(child.Get()));
    }
    return out;
}

// The table of an element, with its layout in the body.
struct TableOf {
    // Null when the element has no table; fID is then left empty, so test fTable before using
    // either.
    VRefPtr<VDocTable> fTable;
    VString fID;
};

TableOf wrtab_TableOfElement(const IWriteIntf& inElement)
{
    TableOf out;
    out.fTable.Adopt(inElement.RetainElementTable());
    if (out.fTable)
        out.fID = out.fTable->GetID();
    return out;
}

// The tables of the body a range touches, in order.
std::vector<VRefPtr<VDocTable>> wrtab_TablesInRange(const VDocText& inDoc, int32_t inStart, int32_t inEnd)
{
    std::vector<VRefPtr<VDocTable>> out;
    for (size_t i = 0; i < inDoc.GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(inDoc.RetainChild(int32_t(i)), false);
        int32_t from = 0;
        int32_t to = 0;
        if (!block || block->GetType() != kDOC_NODE_TYPE_TABLE || !inDoc.GetNodeRange(block.Get(), from, to))
            continue;
        // An empty range touches the table that holds it.
        const bool touches = inStart == inEnd ? (inStart >= from && inStart < to) : (from < inEnd && inStart < to);
        // With a table at 10 to 20, the range 5 to 11 touches it and 5 to 10 does not, as ends are
        // exclusive. An empty range at 10 touches it, one at 20 does not. A table without cells
        // has from equal to to, so an empty range can never touch it.
        if (touches)
            out.emplace_back(static_cast<VDocTable*>(block.Get()));
    }
    return out;
}

// The first table a target touches, and the target's range made local to
// it. False when the target has no text (raised) or touches no table.
bool wrtab_FirstTable(IWriteIntf* inTarget, VRefPtr<VDocTable>& outTable, int32_t& outStart, int32_t& outEnd)
{
    // A null target fails silently, whereas a target without a text raises an error below. Callers
    // treat both as "nothing to return".
    if (inTarget == nullptr)
        return false;
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget, text, true, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return false;
    }
    // An element knows its table directly. Only when it gives none, or the target is a plain
    // range, is the body searched by position.
    if (inTarget->IsElement()) {
        outTable.Adopt(inTarget->RetainElementTable());
    }
    int32_t start = 0;
    int32_t end = 0;
    inTarget->GetBounds(start, end);
    if (!outTable) {
        const auto tables = wrtab_TablesInRange(*inTarget->GetDocument(), start, end);
        if (tables.empty())
            return false;
        // The tables come in document order, so this is the one nearest the start of the range;
        // any later ones are ignored. Callers that need all of them clip the range to one table at
        // a time first.
        outTable = tables.front();
    }
    const VDocTableLayout layout(*inTarget->GetDocument(), outTable.Get());
    if (!layout.IsValid())
        return false;
    // For a table starting at 100, the range 90 to 130 becomes 0 to 30. The end is not cut to the
    // table's length, so callers must cope with an end past the last cell.
    outStart = std::max(start - layout.GetStart(), 0);
    outEnd = std::max(end - layout.GetStart(), outStart);
    return true;
}

// A new fragment for rows and cells: a document holding one table and the
// style sheets of the document it goes into.
VRefPtr<VDocText> wrtab_NewFragment(const VDocText& inDoc, VRefPtr<VDocTable>& outTable)
{
    // Its cells name the document's style sheets, which stay the
    // document's: the fragment needs no copy of them.
    (void)inDoc;
    VRefPtr<VDocText> fragment(new VDocText(), false);
    // Whatever blocks a new document starts with are removed, so that the table added next is the
    // fragment's only child and nothing else is carried into the target document.
    while (fragment->GetChildCount() > 0)
        fragment->RemoveNthChild(0);
    outTable.Adopt(new VDocTable());
    (void)fragment->AddChild(outTable.Get());
    return fragment;
}

// A table of the body without cells at the start of an inserted range, or
// one position after it (past the paragraph end an insertion in a
// paragraph's middle makes), retained; null for none. Such a table holds
// no position, so no position finds it.
VDocTable* wrtab_RetainEmptyTableAt(const VDocText& inDoc, int32_t inStart, int32_t inEnd)
{
    for (size_t i = 0; i < inDoc.GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(inDoc.RetainChild(int32_t(i)), false);
        int32_t from = 0;
        int32_t to = 0;
        // Only tables of zero length pass. Tables with text are left to RetainNodeAt, which the
        // insert command tries before this function.
        if (!block || block->GetType() != kDOC_NODE_TYPE_TABLE || !inDoc.GetNodeRange(block.Get(), from, to) ||
            from != to)
            continue;
        // After an insertion at 40 a table at 40 is taken, and one at 41 only if the inserted
        // range reaches 41. Forget hands the reference over to the caller instead of releasing it
        // on return.
        if (from == inStart || (from == inStart + 1 && from <= inEnd))
            return static_cast<VDocTable*>(block.Forget());
        // Blocks come in rising positions, so after an empty table further on than this no later
        // block can match.
        if (from > inStart + 1)
            break;
    }
    return nullptr;
}

// The view that shows the document of an interface (null for none).
VStyledTextEditView* wrtab_View(const IWriteIntf* inIntf)
{
    // The cast also gives null when the attached view is of another kind; callers handle that the
    // same as having no view.
    return inIntf != nullptr ? dynamic_cast<VStyledTextEditView*>(inIntf->GetAttachedView()) : nullptr;
}

}   // namespace

// ---------------------------------------------------------------- building

VDocParagraph* WriteRetainDefaultParaStyleForCell(const VDocText& inDoc, int32_t inStart, int32_t inEnd)
{
    // Makes a paragraph that serves only as a pattern: WriteNewCell copies its class and base
    // style into each paragraph it makes. The caller owns the returned reference.
    auto* para = new VDocParagraph();
    // The document's own "Normal" sheet is looked up first, so its class is used when it differs
    // from the built-in one; the built-in class name is the fallback.
    VRefPtr<VDocClassStyle> normal(inDoc.RetainStyleSheet(VString("Normal"), kDOC_NODE_TYPE_PARAGRAPH), false);
    para->SetClass(normal ? normal->GetClass() : VString(VDocClassStyleManager::kParaClassNormal));
    // The character style of the insertion point: its first character, or
    // the one before an empty range unless that ends a paragraph.
    int32_t from = inStart;
    // An empty range at 12 reads the style of 11 to 12, or of the empty range 12 to 12 when
    // character 11 ends a paragraph. The range 12 to 20 reads 12 to 13 only, so the styles further
    // on in it have no say.
    int32_t to = inStart;
    if (inStart < inEnd) {
        to = inStart + 1;
    } else if (inStart > 0 && inDoc.GetCharAt(inStart - 1) != kTableParaEnd) {
        from = inStart - 1;
    }
    VRefPtr<VTreeTextStyle> styles(inDoc.RetainStyles(from, to), false);
    VTextStyle style = styles ? styles->fUniform : VTextStyle();
    // Bold, italic and alignment are dropped while the other attributes stay. A table put in at a
    // bold, centred heading thus gets plain cells in the heading's font.
    style.fSet &= ~uint32_t(VTextStyle::kBold | VTextStyle::kItalic | VTextStyle::kAlign);
    VStyledText text;
    text.SetBaseStyle(style);
    para->SetText(std::move(text));
    return para;
}

// Gives the same kind of pattern as the overload above, but taken from a table that already has
// cells, so that added rows and columns match its text. The class is the built-in one; only the
// character style comes from the table. The caller owns the result.
VDocParagraph* WriteRetainDefaultParaStyleForCell(const VDocTable& inTable)
{
    auto* para = new VDocParagraph();
    para->SetClass(VString(VDocClassStyleManager::kParaClassNormal));
    // The table's first paragraph and its first run.
    VRefPtr<VDocNode> row(inTable.RetainChild(0), false);
    // Each step allows for null, so a table without rows, a row without cells or a cell without
    // children ends in an empty style rather than a failure.
    VRefPtr<VDocNode> cell(row ? row->RetainChild(0) : nullptr, false);
    VRefPtr<VDocNode> first(cell ? cell->RetainChild(0) : nullptr, false);
    VTextStyle style;
    if (first && first->GetType() == kDOC_NODE_TYPE_PARAGRAPH) {
        const VStyledText& text = static_cast<const VDocParagraph&>(*first).GetText();
        style = text.GetBaseStyle();
        // The first run is laid over the base style because a run's attributes win over the base
        // in the text itself. Later runs are ignored.
        if (!text.GetRuns().empty())
            style.Overlay(text.GetRuns().front().fStyle);
    }
    style.fSet &= ~uint32_t(VTextStyle::kBold | VTextStyle::kItalic | VTextStyle::kAlign);
    VStyledText base;
    base.SetBaseStyle(style);
    para->SetText(std::move(base));
    return para;
}

// Builds a cell with at least one paragraph, whatever the text. inStyle sets the look when there
// is no template; otherwise the template's properties and first paragraph do, and inStyle only
// fills in a missing class. The caller owns the returned cell.
VDocTableCell* WriteNewCell(const VDocParagraph& inStyle, const VString* inText, const VDocTableCell* inTemplate,
                            bool inResetAlignment)
{
    auto* cell = new VDocTableCell();
    // Without the false this adds a reference, as inStyle stays the caller's. The const_cast is
    // needed for the pointer type only: this object is never written to, since SetClass below acts
    // on a copy.
    VRefPtr<VDocParagraph> style(const_cast<VDocParagraph*>(&inStyle));
    if (inTemplate != nullptr) {
        cell->GetProperties() = inTemplate->GetProperties();
        const auto paras = wrtab_CellParagraphs(*inTemplate);
        if (!paras.empty()) {
            // A copy, so that setting the class here leaves the template's paragraph as it is.
            // Only the first paragraph counts: a template whose paragraphs differ passes on the
            // look of the first to all the new ones.
            style.Adopt(new VDocParagraph(paras.front()));
            if (paras.front()->GetClass().IsEmpty())
                style->SetClass(inStyle.GetClass());
        }
    }
    // The text's paragraphs: one per carriage return, none after a last one.
    std::vector<VString> pieces;
    // "a\r\nb\r" gives the pieces "a" and "b", "a\r\rb" gives "a", "" and "b", and "\r" gives one
    // empty piece.
    if (inText != nullptr && !inText->IsEmpty()) {
        VString piece;
        const VString& text = *inText;
        for (VIndex i = 0; i < text.GetLength(); ++i) {
            const UniChar c = text[i];
            if (c == UniChar('\r') || c == UniChar('\n')) {
                // Skips the line feed of a pair, which would otherwise add an empty paragraph
                // between the two lines.
                if (c == UniChar('\r') && i + 1 < text.GetLength() && text[i + 1] == UniChar('\n'))
                    ++i;
                pieces.push_back(piece);
                piece = VString();
                continue;
            }
            piece.AppendUniChar(c);
        }
        if (!piece.IsEmpty())
            pieces.push_back(piece);
    }
    // An empty or null text still needs one paragraph: this function and the append command take
    // child 0 of a new cell without testing it.
    if (pieces.empty())
        pieces.emplace_back();
    for (const VString& piece : pieces) {
        VRefPtr<VDocParagraph> para(new VDocParagraph(style.Get()), false);
        // The copied paragraph may start a section or carry a break before it. Both are cleared,
        // as they would otherwise be repeated in every cell made from that template.
        para->SetStartsSection(false);
        para->SetBreakBefore(VDocParagraph::kBreakBefore_None);
        // A new text with the pattern's base style replaces the copied one. The pattern's words
        // and its separately styled runs are therefore left behind.
        VStyledText text(piece);
        text.SetBaseStyle(style->GetText().GetBaseStyle());
        para->SetText(std::move(text));
        (void)cell->AddChild(para.Get());
    }
    if (inResetAlignment) {
        // A cell of one paragraph loses the alignment it took from the template. With several
        // paragraphs they keep it, while the vertical alignment is reset in both cases.
        if (pieces.size() == 1) {
            VRefPtr<VDocNode> only(cell->RetainChild(0), false);
            wrtab_SetParaAlign(static_cast<VDocParagraph&>(*only), -1);
        }
        wrtab_SetVerticalAlign(*cell, 0);
    }
    return cell;
}

// Makes a row of empty cells, each modelled on the template's cell in the same column. With a
// count of 0 it gives only the template's class and properties, which callers use when they add
// the cells themselves. The caller owns the returned row.
VDocTableRow* WriteNewRow(const VDocParagraph& inStyle, int32_t inCellCount, const VDocTableRow* inTemplate)
{
    auto* row = new VDocTableRow();
    if (inTemplate != nullptr) {
        row->SetClass(inTemplate->GetClass());
        row->GetProperties() = inTemplate->GetProperties();
    }
    for (int32_t i = 0; i < inCellCount; ++i) {
        // A row asked with more cells than the template has gets null here for the extra ones, and
        // those cells are then made from inStyle alone.
        VRefPtr<VDocNode> model(inTemplate != nullptr ? inTemplate->RetainChild(i) : nullptr, false);
        const auto* templateCell = model && model->GetType() == kDOC_NODE_TYPE_TABLECELL
                                       ? static_cast<const VDocTableCell*>(model.Get())
                                       : nullptr;
        VRefPtr<VDocTableCell> cell(WriteNewCell(inStyle, nullptr, templateCell, false), false);
        (void)row->AddChild(cell.Get());
    }
    return row;
}

// ---------------------------------------------------------------- undo

StWriteViewUndoStep::StWriteViewUndoStep(IWriteIntf* inIntf)
{
    // Without a view, or with a view that has no undo owner, the object stays idle and its
    // destructor does nothing. Callers can therefore use it without asking whether the document is
    // on screen.
    VStyledTextEditView* view = wrtab_View(inIntf);
    if (view == nullptr || view->GetUndoOwner() == nullptr)
        return;
    fView = view;
    fDoc = inIntf->GetDocument();
    // The stamp is compared again in the destructor to tell whether the document changed at all.
    fStamp = fDoc->GetDocStamp();
    // The state must be taken before the change, so the object has to be made ahead of the call
    // that edits the document.
    fBefore = view->GetUndoOwner()->CaptureUndoState();
}

// Hands the earlier state to the view as one undo step, unless the stamp is the same. A refused
// change thus leaves no empty step. The step is taken where the object's scope ends, so all edits
// within that scope are undone together.
StWriteViewUndoStep::~StWriteViewUndoStep()
{
    if (fView != nullptr && fDoc && fDoc->GetDocStamp() != fStamp)
        static_cast<VStyledTextEditView*>(fView)->TakeOwnerUndoStep(std::move(fBefore));
}

// ---------------------------------------------------------------- targets

IWriteIntf* WriteRetainRowsFromTarget(IWriteIntf* inTarget)
{
    VRefPtr<VDocTable> table;
    int32_t start = 0;
    int32_t end = 0;
    if (!wrtab_FirstTable(inTarget, table, start, end))
        return nullptr;
    // A table or rows element knows its own rows. Cells and columns elements go on to the search
    // by position below, as do plain ranges.
    if (inTarget->IsElement() && inTarget->GetTargetType() != kWriteElement_Cells &&
        inTarget->GetTargetType() != kWriteElement_Columns) {
        int32_t first = 0;
        int32_t count = 0;
        inTarget->GetRowSpan(first, count);
        // RetainNodeByID takes first column, first row, column count and row count in that order.
        // For rows the column pair is left at 0.
        return inTarget->RetainNodeByID(table->GetID(), kWriteElement_Rows, 0, first, 0, count);
    }
    const VDocTableLayout layout(*inTarget->GetDocument(), table.Get());
    const int32_t first = layout.GetRowIndexAt(start);
    if (first < 0)
        return nullptr;
    int32_t count = 1;
    // The end is exclusive, so a range of no character or one character covers a single row and
    // the look-up of a last row is skipped.
    if (start < end - 1) {
        int32_t last = layout.GetRowIndexAt(end - 1);
        // The local end may lie past the table. In a table of 5 rows, a range from row 1 to
        // somewhere beyond the table gives last = 4 and a count of 4.
        if (last < 0)
            last = layout.GetRowCount() - 1;
        count = std::max(last - first + 1, 1);
    }
    return inTarget->RetainNodeByID(table->GetID(), kWriteElement_Rows, 0, first, 0, count);
}

IWriteIntf* WriteRetainColumnsFromTarget(IWriteIntf* inTarget)
{
    VRefPtr<VDocTable> table;
    int32_t start = 0;
    int32_t end = 0;
    if (!wrtab_FirstTable(inTarget, table, start, end))
        return nullptr;
    // A columns element returns its own span without a look at positions. Other targets are turned
    // into columns through the characters they cover.
    if (inTarget->IsElement() && inTarget->GetTargetType() == kWriteElement_Columns) {
        int32_t first = 0;
        int32_t count = 0;
        inTarget->GetColumnSpan(first, count);
        return inTarget->RetainNodeByID(table->GetID(), kWriteElement_Columns, first, 0, count, 0);
    }
    const VDocTableLayout layout(*inTarget->GetDocument(), table.Get());
    int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    // Fails when the range matches no cell. First and last are both inclusive, hence the 1 added
    // to their difference: columns 2 to 4 are a count of 3. The rows found are not used here.
    if (!layout.CharRangeToColRange(start, end, firstColumn, lastColumn, firstRow, lastRow))
        return nullptr;
    return inTarget->RetainNodeByID(table->GetID(), kWriteElement_Columns, firstColumn, 0, lastColumn - firstColumn + 1,
                                    0);
}

// Gives the rectangle of cells that encloses the target in its first table. Columns 1 to 2 and
// rows 0 to 3 become a block of 2 columns by 4 rows starting at column 1, row 0. Returns null when
// there is no table or no cell in the range.
IWriteIntf* WriteGetCellsFromTarget(IWriteIntf* inTarget)
{
    VRefPtr<VDocTable> table;
    int32_t start = 0;
    int32_t end = 0;
    if (!wrtab_FirstTable(inTarget, table, start, end))
        return nullptr;
    const VDocTableLayout layout(*inTarget->GetDocument(), table.Get());
    int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    if (!layout.CharRangeToColRange(start, end, firstColumn, lastColumn, firstRow, lastRow))
        return nullptr;
    return inTarget->RetainNodeByID(table->GetID(), kWriteElement_Cells, firstColumn, firstRow,
                                    lastColumn - firstColumn + 1, lastRow - firstRow + 1);
}

namespace {

// A table element's table and its text for a change, for the scope's
// length: fText null, with "wri1" 114 raised, for another target or one
// that cannot change.
struct StWriteTableTarget {
    // Passing null to the scope for anything but a table element keeps fText null, so the test in
    // the body handles a wrong target, a missing text and a read-only one alike. Callers need only
    // check fText.
    explicit StWriteTableTarget(IWriteIntf* inTable)
        : fScope(inTable != nullptr && inTable->IsElement() && inTable->GetTargetType() == kWriteElement_Table
                     ? inTable
                     : nullptr,
                 fText, false, true)
    {
        // A text that cannot change leaves fOf empty on purpose, which leads to the error below.
        if (fText != nullptr && !fText->IsReadOnly())
            fOf = wrtab_TableOfElement(*inTable);
        if (!fOf.fTable) {
            (void)vThrowError(VE_WRITE_NOT_A_TABLE);
            fText = nullptr;
        }
    }
    // The order of these members matters: declared after fScope, this null initializer would run
    // last and wipe the text the scope had just set.
    IDocText* fText = nullptr;   // set by fScope, which is made after it
    stWriteGetDocumentInterface fScope;
    TableOf fOf;
};

}   // namespace

// inIndex counts from 0 and names the row the new ones go before. The result is an element for the
// rows that really got in, owned by the caller, or null with an error raised.
IWriteIntf* WriteTableInsertRows(IWriteIntf* inTable, int32_t inIndex, int32_t inCount)
{
    StWriteTableTarget target(inTable);
    IDocText* text = target.fText;
    const TableOf& of = target.fOf;
    if (text == nullptr)
        return nullptr;
    VDocText& doc = *text->GetDocument();
    // Describes the table as it was before the change. Everything read from it is taken before the
    // fragment goes in; the result is worked out from the table itself.
    const VDocTableLayout layout(doc, of.fTable.Get());
    const int32_t rows = layout.GetRowCount();
    // Cuts the request to the room left: with two rows below the limit, a count of 5 adds 2. The
    // sum is made in 64 bits because a large count could overflow 32, and a negative count becomes
    // 0, which ends in the error below.
    const int32_t toAdd = int32_t(std::min<int64_t>(int64_t(rows) + std::max(inCount, 0), kWriteTableMaxRows)) - rows;
    if (toAdd <= 0) {
        (void)vThrowError(VE_WRITE_TABLE_FULL);
        return nullptr;
    }
    // An index past the end means "after the last row" and a negative one "at the top"; neither is
    // an error.
    const int32_t at = std::clamp(inIndex, 0, rows);
    // The row before the new ones (row 0 at the top) is their model.
    VRefPtr<VDocTableRow> model;
    // A table without rows has no model. The new rows then have one cell each and take their look
    // from the style alone.
    if (const VDocTableRowLayout* row = layout.GetRow(at > 0 ? at - 1 : 0); row != nullptr)
        model.Adopt(row->CreateTableRow(0, -1));
    VRefPtr<VDocParagraph> style(WriteRetainDefaultParaStyleForCell(*of.fTable), false);
    VRefPtr<VDocTable> newTable;
    VRefPtr<VDocText> fragment = wrtab_NewFragment(doc, newTable);
    const int32_t cells = model ? std::max(int32_t(model->GetChildCount()), 1) : 1;
    VRefPtr<VDocTableRow> first(WriteNewRow(*style, cells, model.Get()), false);
    for (int32_t i = 0; i < toAdd; ++i) {
        // The first row was made before the loop, so it is retained once more for this pointer to
        // release; later turns adopt a fresh row.
        VRefPtr<VDocTableRow> row(i == 0 ? first.Retain() : WriteNewRow(*style, cells, model.Get()), false);
        (void)newTable->AddChild(row.Get());
    }
    // Before row "at", or after the last row.
    {
        // The inner block ends the undo step right after the change, before the result is built.
        StWriteViewUndoStep undo(inTable);
        (void)text->MoveFragmentIntoTable(*fragment, *of.fTable, VDocText::kInsertFragment_RowsBefore,
                                          at < rows ? at : -1);
    }
    // Counted from the table rather than taken from toAdd, so the returned element never covers
    // rows that were not inserted.
    const int32_t added = of.fTable->GetRowCount() - rows;
    if (added <= 0) {
        (void)vThrowError(VE_WRITE_TABLE_FULL);
        return nullptr;
    }
    return inTable->RetainNodeByID(of.fID, kWriteElement_Rows, 0, at, 0, added);
}

// Works like the row version, turned by a quarter: the fragment holds one row for each row of the
// table, and each carries the cells to be put into its counterpart.
IWriteIntf* WriteTableInsertColumns(IWriteIntf* inTable, int32_t inIndex, int32_t inCount)
{
    StWriteTableTarget target(inTable);
    IDocText* text = target.fText;
    const TableOf& of = target.fOf;
    if (text == nullptr)
        return nullptr;
    VDocText& doc = *text->GetDocument();
    const VDocTableLayout layout(doc, of.fTable.Get());
    const int32_t columns = layout.GetNumColumn();
    // The same cut as for rows, against the column limit: 64-bit sum, a negative count taken as 0,
    // and an error when no room is left.
    const int32_t toAdd =
        int32_t(std::min<int64_t>(int64_t(columns) + std::max(inCount, 0), kWriteTableMaxColumns)) - columns;
    if (toAdd <= 0) {
        (void)vThrowError(VE_WRITE_TABLE_FULL);
        return nullptr;
    }
    // Rows whose last cell spans the columns they lack get no new cells
    // where they have no cell at the model column.
    bool sparse = false;
    for (int32_t r = 0; r < layout.GetRowCount() && !sparse; ++r)
        sparse = layout.GetRow(r)->RowLayoutQuery() != 0;
    const int32_t at = std::clamp(inIndex, 0, columns);
    // The column to the left is the model, or column 0 when inserting at the left edge. Inserting
    // at 3 copies the look of column 2.
    const int32_t modelColumn = at > 0 ? at - 1 : 0;
    VRefPtr<VDocParagraph> style(WriteRetainDefaultParaStyleForCell(*of.fTable), false);
    VRefPtr<VDocTable> newTable;
    VRefPtr<VDocText> fragment = wrtab_NewFragment(doc, newTable);
    for (int32_t r = 0; r < layout.GetRowCount(); ++r) {
        VRefPtr<VDocTableRow> copy(layout.GetRow(r)->CreateTableRow(0, -1), false);
        // Only the class and properties are copied, as a count of 0 makes no cells. The row is
        // added before the test below, so a row that gets no new cells still holds its place and
        // later rows keep their numbers.
        VRefPtr<VDocTableRow> row(WriteNewRow(*style, 0, copy.Get()), false);
        (void)newTable->AddChild(row.Get());
        VRefPtr<VDocNode> model(copy->RetainChild(modelColumn), false);
        if (sparse && !model)
            continue;
        // In a table that is not sparse, a row may still lack a cell at the model column. The null
        // model then passes through the cast, and the cells are made from the style alone.
        for (int32_t i = 0; i < toAdd; ++i) {
            VRefPtr<VDocTableCell> cell(
                WriteNewCell(*style, nullptr, static_cast<const VDocTableCell*>(model.Get()), false), false);
            (void)row->AddChild(cell.Get());
        }
    }
    // Before column "at" when a row has a cell there, else after each
    // row's last cell.
    bool before = false;
    // Rows can differ in length, so column "at" may lie inside the table's widest row only. One
    // row with a cell there is enough to insert before it. At the right edge the loop does not run
    // and the cells go to the end.
    for (int32_t r = 0; r < layout.GetRowCount() && at < columns && !before; ++r)
        before = at < layout.GetRow(r)->GetCellCount();
    {
        StWriteViewUndoStep undo(inTable);
        (void)text->MoveFragmentIntoTable(*fragment, *of.fTable, VDocText::kInsertFragment_CellsBefore,
                                          before ? at : -1);
    }
    // As with rows, the columns are counted again after the change so that the result covers just
    // those that were added.
    const int32_t added = of.fTable->GetColumnCount() - columns;
    if (added <= 0) {
        (void)vThrowError(VE_WRITE_TABLE_FULL);
        return nullptr;
    }
    return inTable->RetainNodeByID(of.fID, kWriteElement_Columns, at, 0, added, 1);
}

namespace {

// The tables a target touches (a table element: its own), in order.
std::vector<VRefPtr<VDocTable>> wrtab_TablesOfTarget(IWriteIntf& inTarget)
{
    // The vector holds a reference to each table, so the deletion functions can go on using its
    // entries while they change the document.
    std::vector<VRefPtr<VDocTable>> tables;
    if (inTarget.IsElement()) {
        VRefPtr<VDocTable> table(inTarget.RetainElementTable(), false);
        if (table)
            tables.push_back(table);
        return tables;
    }
    int32_t start = 0;
    int32_t end = 0;
    inTarget.GetBounds(start, end);
    return wrtab_TablesInRange(*inTarget.GetDocument(), start, end);
}

// The rows (or columns) a target covers in one of its tables: an
// element's own, else those of its range clipped to the table (count 1;
// null for none).
IWriteIntf* wrtab_RetainPartIn(IWriteIntf& inTarget, const VDocTable& inTable, bool inColumns)
{
    // An element concerns one table, so its part is found directly and inTable is not consulted.
    if (inTarget.IsElement())
        return inColumns ? WriteRetainColumnsFromTarget(&inTarget) : WriteRetainRowsFromTarget(&inTarget);
    int32_t start = 0;
    int32_t end = 0;
    inTarget.GetBounds(start, end);
    const VDocTableLayout layout(*inTarget.GetDocument(), &inTable);
    // The target functions look only at the first table of a range, so the range is cut to this
    // one. With tables at 10 to 50 and 60 to 90 and a target of 20 to 80, the second table is
    // asked for 60 to 80.
    const int32_t from = std::max(start, layout.GetStart());
    const int32_t to = std::min(end, layout.GetStart() + layout.GetLength());
    // The end is kept from falling before the start, so a range that misses the table becomes
    // empty instead of reversed.
    VRefPtr<IWriteIntf> clipped(inTarget.RetainNewRange(from, std::max(from, to), kWriteRange_Text), false);
    return inColumns ? WriteRetainColumnsFromTarget(clipped.Get()) : WriteRetainRowsFromTarget(clipped.Get());
}

}   // namespace

// Removes the rows the target touches in each of its tables. A table where no row is found is
// skipped without an error.
void WriteTableDeleteRows(IWriteIntf* inTarget)
{
    if (inTarget == nullptr)
        return;
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget, text, false, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    // The tables are listed before anything is removed, since deletions would change which tables
    // the target's range meets.
    const std::vector<VRefPtr<VDocTable>> tables = wrtab_TablesOfTarget(*inTarget);
    // One object for the whole loop: deleting rows from several tables is undone in one step. It
    // is declared after the scope, so it is destroyed first, while the scope is still there.
    StWriteViewUndoStep undo(inTarget);
    // The last table goes first. Removing its rows moves only text behind it, so the positions of
    // the earlier tables, which are still worked out from the target's range, stay right.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        VRefPtr<IWriteIntf> rows(wrtab_RetainPartIn(*inTarget, **it, false), false);
        if (!rows)
            continue;
        int32_t first = 0;
        int32_t count = 0;
        // RemoveTableRows wants an inclusive last row: first 2 and count 3 give 2 to 4. The sum is
        // made in 64 bits and capped, as a count given by a script may be large.
        rows->GetRowSpan(first, count);
        (void)text->RemoveTableRows(**it, first, int32_t(std::min<int64_t>(int64_t(first) + count - 1, INT32_MAX)));
    }
}

// Follows the same path as the deletion of rows, but splits the columns into groups of equal
// height. With inSelect, and a view on the document, each group is selected just before it is
// removed.
void WriteTableDeleteColumns(IWriteIntf* inTarget, bool inSelect)
{
    if (inTarget == nullptr)
        return;
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget, text, false, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    VDocText& doc = *text->GetDocument();
    const std::vector<VRefPtr<VDocTable>> tables = wrtab_TablesOfTarget(*inTarget);
    VStyledTextEditView* view = wrtab_View(inTarget);
    StWriteViewUndoStep undo(inTarget);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        VRefPtr<IWriteIntf> columns(wrtab_RetainPartIn(*inTarget, **it, true), false);
        if (!columns)
            continue;
        int32_t first = 0;
        int32_t count = 0;
        columns->GetColumnSpan(first, count);
        const VDocTableLayout layout(doc, it->Get());
        // Cuts the span to the columns the table has: first 2 and count 10 in a table of 5 give
        // last = 4. A span that starts past the right edge gives last below first and is skipped.
        const int32_t last = std::min(first + count, layout.GetNumColumn()) - 1;
        if (last < first)
            continue;
        // Groups of columns of one height, the rightmost first.
        std::vector<std::pair<int32_t, int32_t>> groups;
        // A single column, or a span as wide as the table, needs no comparison of heights and is
        // removed in one go.
        if (count == 1 || count >= layout.GetNumColumn()) {
            groups.emplace_back(first, last);
        } else {
            // Walks from right to left and closes a group wherever the height changes. Columns 1
            // to 4 with heights 3, 3, 2, 2 give the group 3 to 4, then 1 to 2. That order matters:
            // removing the right group leaves the numbers of the left one as they are.
            int32_t groupEnd = last;
            for (int32_t c = last - 1; c >= first; --c) {
                if (layout.GetColumnHeight(c) != layout.GetColumnHeight(c + 1)) {
                    groups.emplace_back(c + 1, groupEnd);
                    groupEnd = c;
                }
            }
            groups.emplace_back(first, groupEnd);
        }
        for (const auto& [from, to] : groups) {
            if (inSelect && view != nullptr) {
                // Built again for each group, since removing the previous one changed the table
                // and the layout made above no longer fits it.
                const VDocTableLayout now(doc, it->Get());
                int32_t selStart = 0;
                int32_t selEnd = 0;
                if (now.GetCellsRange(from, to - from + 1, 0, now.GetRowCount(), selStart, selEnd))
                    view->Select(now.LocalToAbsoluteCharIndex(selStart), now.LocalToAbsoluteCharIndex(selEnd), true);
            }
            (void)text->RemoveTableColumns(**it, from, to);
        }
    }
}

// ---------------------------------------------------------------- commands

namespace {

// The text of a value of the append command; false for kinds it does not
// format.
bool WriteToString(runtime8zLink* inLink, int inNumber, VString& outText)
{
    // The kind and a real read with one look-up of the argument.
    VParamReader value(inLink, inNumber);
    // Covers what the append command sets as formatted values. Text and pictures are handled by
    // the caller before it gets here; the caller raises the error for kinds that return false.
    switch (value.Kind()) {
        case CV_Real:
            strreel(nullptr, value.Real(), outText, false);
            return true;
        case CV_Date: {
            datum date{};
            GetDateParam(inLink, inNumber, date);
            Format8ZDate(date, 0, 1, outText);
            return true;
        }
        case CV_Bool: {
            const bool value = GetBoolParam(inLink, inNumber);
            // The words come from the localized strings; the English ones stand in when that
            // look-up gives nothing.
            gs(outText, 50, value ? 7 : 8);
            if (outText.IsEmpty())
                outText = VString(value ? "True" : "False");
            return true;
        }
        case CV_Word:
        case CV_Long:
        case CV_Long8:
            outText = VString(std::to_string(GetLongParam(inLink, inNumber)).c_str());
            return true;
        case CV_Time:
            // Widened to 64 bits before the multiplication: 3,000,000 times 1000 is 3,000,000,000,
            // which does not fit in 32 bits.
            FormatVDuration(VDuration(int64_t(GetTimeParam(inLink, inNumber)) * 1000), 1, outText);
            return true;
        default:
            return false;
    }
}

void do_WriteTableInsert(runtime8zLink* inLink)
{
    const int params = inLink->fParameterCount;
    // With fewer than four parameters both counts stay 0 and an empty table is inserted. With
    // columns but no row count, one row is made.
    int32_t columns = 0;
    int32_t rows = 0;
    if (params >= 4) {
        columns = GetLongParam(inLink, 4);
        rows = params >= 5 ? GetLongParam(inLink, 5) : 1;
    }
    // The casts let one comparison refuse both ends: a negative count turns into a very large
    // unsigned number and fails like one over the limit. Zero is accepted.
    if (uint32_t(columns) > uint32_t(kWriteTableMaxColumns) || uint32_t(rows) > uint32_t(kWriteTableMaxRows)) {
        (void)vThrowError(VE_WRITE_BAD_COUNT);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    // A mode outside the table, or a range update other than 0 or 1,
    // inserts nothing.
    uint32_t mode = 0;
    if (!wrcmd::ReadReplaceMode(inLink, 2, mode)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    const wrcmd::ChangeTarget change = wrcmd::NormalizeChangeTarget(target.Get());
    // A target that cannot be turned into a range to change is refused here, before any text is
    // opened.
    if (!change.fRange) {
        RaiseLanguageError(59);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    wrcmd::StWriteText scope(change.fRange.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    change.fRange->GetBounds(start, end);
    int32_t insStart = 0;
    int32_t insEnd = 0;
    wrcmd::InsertionRange(mode, start, end, insStart, insEnd);
    // The bounds are in the positions the language uses, while the document calls below need
    // internal ones. The result is converted back before the script's range is updated.
    text->RangeToInternal(insStart, insEnd);
    VDocText& doc = *text->GetDocument();
    // Never into a table, nor over part of one (at either end of the
    // range).
    for (const int32_t at : {insStart, insEnd > insStart ? insEnd - 1 : insStart}) {
        VRefPtr<VDocNode> table(text->RetainNodeAt(at, kDOC_NODE_TYPE_TABLE), false);
        int32_t tableStart = 0;
        int32_t tableEnd = 0;
        // True when the table and the range overlap without the range covering it whole. For a
        // table at 10 to 20, the ranges 5 to 15 and 12 to 12 are refused. The range 10 to 20
        // passes and replaces the table, and an empty one at 10 passes and inserts in front of it.
        if (table && doc.GetNodeRange(table.Get(), tableStart, tableEnd) && tableStart < insEnd &&
            insStart < tableEnd && (insEnd < tableEnd || tableStart < insStart)) {
            (void)vThrowError(VE_WRITE_TABLE_OVERLAP);
            _WRReturnJSONObject(inLink, nullptr);
            return;
        }
    }
    // Taken before the change: the difference in length afterwards is the only measure of how much
    // was inserted.
    const int32_t oldLength = text->GetLength();
    VRefPtr<VDocParagraph> style(WriteRetainDefaultParaStyleForCell(doc, insStart, insEnd), false);
    VRefPtr<VDocTable> newTable;
    VRefPtr<VDocText> fragment = wrtab_NewFragment(doc, newTable);
    // A table asked without rows or columns is put in empty (or with rows
    // without cells): the rows a script appends then are its only ones.
    for (int32_t r = 0; r < rows; ++r) {
        VRefPtr<VDocTableRow> row(WriteNewRow(*style, columns, nullptr), false);
        (void)newTable->AddChild(row.Get());
    }
    {
        StWriteViewUndoStep undo(change.fRange.Get());
        (void)text->InsertFragment(*fragment, insStart, insEnd, VDocText::kInsertFragment_Replace);
    }
    // If 10 to 14 is replaced and the text grows from 100 to 130 characters, the inserted part
    // ends at 14 + 30 = 44.
    const int32_t newEnd = insEnd + (text->GetLength() - oldLength);
    // Looks for the new table in three steps: at the start of the insertion, one position on,
    // where it stands if a paragraph was split, and at last among the tables without cells, which
    // no position can find.
    VRefPtr<VDocNode> found(text->RetainNodeAt(insStart, kDOC_NODE_TYPE_TABLE), false);
    if (!found && insStart + 1 < newEnd)
        found.Adopt(text->RetainNodeAt(insStart + 1, kDOC_NODE_TYPE_TABLE));
    if (!found)
        found.Adopt(wrtab_RetainEmptyTableAt(doc, insStart, newEnd));
    if (!found) {
        (void)vThrowError(VE_UNKNOWN_ERROR);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    int32_t from = insStart;
    int32_t to = newEnd;
    text->RangeToLanguage(from, to);
    VRefPtr<IWriteIntf> result(change.fRange->RetainNodeByID(found->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
    // When the target itself is to follow the change, its range is set from the mode and the
    // inserted length, in language positions. Otherwise the script's range is left alone.
    if (change.fKept) {
        wrcmd::RangeAfterChange(mode, to - from, start, end);
        target->SetRange(start, end);
    }
    _WRReturnJSONObject(inLink, result.Get());
}

// Adds one row with a cell for each value from parameter 2 on. All cells are built in a fragment
// first, so a bad value anywhere in the list ends the command with the table unchanged.
void do_WriteTableAppendRow(runtime8zLink* inLink)
{
    if (inLink->fParameterCount > 1 + kWriteTableMaxColumns) {
        (void)vThrowError(VE_WRITE_BAD_COUNT);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> table(_WRRetainObjectInterface(inLink, 1), false);
    if (!table) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    if (!table->IsElement() || table->GetTargetType() != kWriteElement_Table) {
        (void)vThrowError(VE_WRITE_NOT_A_TABLE);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(table.Get(), text, false, true);
    TableOf of = wrtab_TableOfElement(*table);
    if (text == nullptr || text->IsReadOnly() || !of.fTable) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VDocText& doc = *text->GetDocument();
    // One append costs the new row only: the table is reached by its node,
    // never by walking the document's positions.
    const int32_t rows = of.fTable->GetRowCount();
    if (rows >= kWriteTableMaxRows) {
        (void)vThrowError(VE_WRITE_TABLE_FULL);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    // The last row is the model of the new one; it is only read.
    VRefPtr<VDocTableRow> model;
    // The type is tested before the cast, and the model takes a reference of its own because the
    // one held by last ends with this statement.
    if (VRefPtr<VDocNode> last(rows > 0 ? of.fTable->RetainChild(rows - 1) : nullptr, false);
        last && last->GetType() == kDOC_NODE_TYPE_TABLEROW)
        model = VRefPtr<VDocTableRow>(static_cast<VDocTableRow*>(last.Get()));
    // A table without cells has no text of its own to take a style from:
    // the new cells take the style of the text where it stands.
    int32_t tableStart = 0;
    int32_t tableEnd = 0;
    // A table whose range is empty has rows without cells, or no rows. It can lend no style, and
    // the choice below turns on this.
    const bool empty = doc.GetNodeRange(of.fTable.Get(), tableStart, tableEnd) && tableStart == tableEnd;
    VRefPtr<VDocParagraph> style(empty ? WriteRetainDefaultParaStyleForCell(doc, tableStart, tableEnd)
                                       : WriteRetainDefaultParaStyleForCell(*of.fTable),
                                 false);
    VRefPtr<VDocTable> newTable;
    VRefPtr<VDocText> fragment = wrtab_NewFragment(doc, newTable);
    // The row copies the class and properties of the last one but none of its cells. Its width is
    // set by the number of values, which may differ from that of the row above.
    VRefPtr<VDocTableRow> row(WriteNewRow(*style, 0, model.Get()), false);
    (void)newTable->AddChild(row.Get());
    // What must be remembered about a picture until the row is complete. Pictures are inserted by
    // position in the fragment, and this is left until every cell is in place.
    struct PictureCell {
        int32_t fColumn;
        VString fSource;
        VString fAltText;
    };
    std::vector<PictureCell> pictures;
    for (int n = 2; n <= inLink->fParameterCount; ++n) {
        // Parameter 2 fills column 0, hence n - 2. When there are more values than cells in the
        // last row, the extra cells have no template.
        VRefPtr<VDocNode> modelCell(model ? model->RetainChild(n - 2) : nullptr, false);
        const auto* templateCell = modelCell && modelCell->GetType() == kDOC_NODE_TYPE_TABLECELL
                                       ? static_cast<const VDocTableCell*>(modelCell.Get())
                                       : nullptr;
        const uint8_t kind = GetParamKind(inLink, n);
        VRefPtr<VDocTableCell> cell;
        VString value;
        if (kind == CV_Alpha || kind == CV_Text || kind == CV_StrUnicode || kind == CV_StrVar) {
            if (!GetStringParam(inLink, n, value)) {
                _WRReturnJSONObject(inLink, nullptr);
                return;
            }
            // The alignment is reset, so a text placed below a right-aligned number does not take
            // over that alignment from the template.
            cell.Adopt(WriteNewCell(*style, &value, templateCell, true));
        } else if (kind == CV_Picture) {
            VPicture picture;
            if (!GetVPictureParam(inLink, n, picture) || picture.IsPictEmpty()) {
                RaiseLanguageError(59);
                _WRReturnJSONObject(inLink, nullptr);
                return;
            }
            // Made without a text, the cell has one empty paragraph. It is fetched as child 0
            // below, and the picture later goes in at its start.
            cell.Adopt(WriteNewCell(*style, nullptr, templateCell, false));
            wrtab_SetVerticalAlign(*cell, 3);
            VRefPtr<VDocNode> para(cell->RetainChild(0), false);
            wrtab_SetParaAlign(static_cast<VDocParagraph&>(*para), VTextStyle::kAlignCenter);
            std::string bytes(reinterpret_cast<const char*>(picture.GetDataPtr()), size_t(picture.GetDataSize()));
            // The alternative text is read before the next line moves the bytes into the fragment
            // and leaves the string without them.
            VString alt = WritePictureAltText(bytes);
            pictures.push_back({n - 2, fragment->AddPictureData(std::move(bytes)), std::move(alt)});
        } else if (WriteToString(inLink, n, value)) {
            cell.Adopt(WriteNewCell(*style, &value, templateCell, false));
            // Truth values are centred; numbers, dates and times go to the right. This overrides
            // the alignment copied from the template.
            const int32_t align = kind == CV_Bool ? VTextStyle::kAlignCenter : VTextStyle::kAlignRight;
            for (VDocParagraph* para : wrtab_CellParagraphs(*cell))
                wrtab_SetParaAlign(*para, align);
            // Only a template can have brought in a vertical alignment, so a cell made without one
            // has nothing to reset.
            if (templateCell != nullptr)
                wrtab_SetVerticalAlign(*cell, 0);
        } else {
            RaiseLanguageError(59);
            _WRReturnJSONObject(inLink, nullptr);
            return;
        }
        (void)row->AddChild(cell.Get());
    }
    // Picture cells show their picture inline before the paragraph end.
    for (const PictureCell& picture : pictures) {
        VRefPtr<VDocNode> cell(row->RetainChild(picture.fColumn), false);
        int32_t from = 0;
        int32_t to = 0;
        // The range is asked afresh in each turn, since a picture put into an earlier cell moves
        // the cells after it.
        if (cell && fragment->GetNodeRange(cell.Get(), from, to)) {
            VRefPtr<VDocImage> image(fragment->InsertInlinePicture(from, from, picture.fSource), false);
            if (image)
                image->SetAltText(picture.fAltText);
        }
    }
    {
        StWriteViewUndoStep undo(table.Get());
        (void)text->MoveFragmentIntoTable(*fragment, *of.fTable, VDocText::kInsertFragment_RowsBefore, -1);
    }
    const int32_t added = of.fTable->GetRowCount() - rows;
    if (added <= 0) {
        (void)vThrowError(VE_UNKNOWN_ERROR);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    // The old row count is the index of the first new row: with 4 rows before, the result starts
    // at row 4, counted from 0.
    VRefPtr<IWriteIntf> result(table->RetainNodeByID(of.fID, kWriteElement_Rows, 0, rows, 0, added), false);
    _WRReturnJSONObject(inLink, result.Get());
}

// Returns a range of the tables kind over the target's own bounds. The tables are not listed here,
// so a target that touches none still gives a range.
void do_WriteGetTables(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> range;
    // A picture anchored to the page holds no table.
    if (target && target->IsFixedNode()) {
        // Clearing the target after the error makes the code below skip the range and return null
        // through the common exit.
        RaiseLanguageError(59);
        target = nullptr;
    }
    if (target) {
        int32_t start = 0;
        int32_t end = 0;
        target->GetBounds(start, end);
        range.Adopt(target->RetainNewRange(start, end, kWriteRange_Tables));
    }
    _WRReturnJSONObject(inLink, range.Get());
}

// A table element's counted parameter (default 1).
int32_t wrtab_Param(runtime8zLink* inLink, int inNumber)
{
    // Makes trailing parameters optional: a missing number or count is read as 1, that is, the
    // first one or a single one.
    return inLink->fParameterCount >= inNumber ? GetLongParam(inLink, inNumber) : 1;
}

// Cuts a count to the rows or columns from inFirst to the end.
int32_t wrtab_CutCount(int32_t inFirst, int32_t inCount, int32_t inTotal)
{
    // With a total of 5, first 3 and count 10 give 2. inFirst must lie inside the total, which the
    // caller checks, or the result would be zero or negative. The 64-bit sum keeps a large count
    // from overflowing.
    if (inCount > kWriteTableMaxCount || int64_t(inFirst) + inCount > inTotal)
        return inTotal - inFirst;
    return inCount;
}

enum eTablePart { kPart_Rows, kPart_Columns, kPart_Cells };

// Serves the rows, columns and cells commands. A table element is read with the numbers of the
// parameters; another target gives the part it covers.
void wrtab_GetPart(runtime8zLink* inLink, eTablePart inPart)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        (void)vThrowError(VE_WRITE_NOT_A_TABLE);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> result;
    // For a range or a part of a table the position comes from the target itself, so the other
    // parameters are not read and finding nothing returns null without an error from here.
    if (!target->IsElement() || target->GetTargetType() != kWriteElement_Table) {
        switch (inPart) {
            case kPart_Rows:
                result.Adopt(WriteRetainRowsFromTarget(target.Get()));
                break;
            case kPart_Columns:
                result.Adopt(WriteRetainColumnsFromTarget(target.Get()));
                break;
            case kPart_Cells:
                result.Adopt(WriteGetCellsFromTarget(target.Get()));
                break;
        }
        _WRReturnJSONObject(inLink, result.Get());
        return;
    }
    // Cells: first column, first row, column count, row count.
    const int32_t first = wrtab_Param(inLink, 2) - 1;
    // Scripts count from 1 and the code from 0. For cells the column comes before the row, which
    // moves the counts to parameters 4 and 5; for rows and columns the single count is parameter
    // 3.
    const int32_t second = inPart == kPart_Cells ? wrtab_Param(inLink, 3) - 1 : 0;
    const int32_t count = wrtab_Param(inLink, inPart == kPart_Cells ? 4 : 3);
    const int32_t rowCount = inPart == kPart_Cells ? wrtab_Param(inLink, 5) : 1;
    if (count < 1 || rowCount < 1) {
        (void)vThrowError(VE_WRITE_BAD_COUNT);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(target.Get(), text, true, true);
    TableOf of = wrtab_TableOfElement(*target);
    if (text == nullptr || !of.fTable) {
        (void)vThrowError(VE_WRITE_NOT_A_TABLE);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    const int32_t rows = of.fTable->GetRowCount();
    const int32_t columns = of.fTable->GetColumnCount();
    // The start must lie inside the table, and only a count that is too long is cut. In a table of
    // 5 rows, asking for row 6 fails, while 4 rows from row 4 give rows 4 and 5.
    const auto outside = [](int32_t inIndex, int32_t inTotal) { return inIndex < 0 || inIndex >= inTotal; };
    switch (inPart) {
        case kPart_Rows:
            // Leaving the switch without a result leads to the out-of-table error after it, which
            // all three parts share.
            if (outside(first, rows))
                break;
            result.Adopt(
                target->RetainNodeByID(of.fID, kWriteElement_Rows, 0, first, 0, wrtab_CutCount(first, count, rows)));
            break;
        case kPart_Columns:
            if (outside(first, columns))
                break;
            result.Adopt(target->RetainNodeByID(of.fID, kWriteElement_Columns, first, 0,
                                                wrtab_CutCount(first, count, columns), 0));
            break;
        case kPart_Cells:
            if (outside(second, rows) || outside(first, columns))
                break;
            result.Adopt(target->RetainNodeByID(of.fID, kWriteElement_Cells, first, second,
                                                wrtab_CutCount(first, count, columns),
                                                wrtab_CutCount(second, rowCount, rows)));
            break;
    }
    if (!result)
        (void)vThrowError(VE_WRITE_OUT_OF_TABLE);
    _WRReturnJSONObject(inLink, result.Get());
}

void do_WriteTableGetRows(runtime8zLink* inLink) { wrtab_GetPart(inLink, kPart_Rows); }
void do_WriteTableGetColumns(runtime8zLink* inLink) { wrtab_GetPart(inLink, kPart_Columns); }
void do_WriteTableGetCells(runtime8zLink* inLink) { wrtab_GetPart(inLink, kPart_Cells); }

// Serves both insert commands. Parameter 2 has two meanings: for a table element it is the number
// of the row or column to insert before, for any other target it is how many to insert.
void wrtab_Insert(runtime8zLink* inLink, bool inColumns)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> result;
    if (target->IsElement() && target->GetTargetType() == kWriteElement_Table) {
        const int32_t number = wrtab_Param(inLink, 2);
        const int32_t count = inLink->fParameterCount == 3 ? GetLongParam(inLink, 3) : 1;
        if (number <= 0 || count <= 0) {
            RaiseLanguageError(53);
            return;
        }
        // The script's number is turned into an index from 0. A number past the end is not refused
        // here, as the insert functions take it as the end of the table.
        result.Adopt(inColumns ? WriteTableInsertColumns(target.Get(), number - 1, count)
                               : WriteTableInsertRows(target.Get(), number - 1, count));
        _WRReturnJSONObject(inLink, result.Get());
        return;
    }
    const int32_t count = wrtab_Param(inLink, 2);
    if (count <= 0) {
        RaiseLanguageError(53);
        return;
    }
    VRefPtr<IWriteIntf> part(
        inColumns ? WriteRetainColumnsFromTarget(target.Get()) : WriteRetainRowsFromTarget(target.Get()), false);
    // A target that touches no table leaves the result null, and null is returned.
    if (part) {
        int32_t first = 0;
        int32_t span = 0;
        if (inColumns)
            part->GetColumnSpan(first, span);
        else
            part->GetRowSpan(first, span);
        // The insert functions accept a table element only, so one is made from the identifier of
        // the part. The new rows or columns go before the target's first one: with a target
        // starting at row 2 and a count of 3, they become rows 2 to 4 and the old row 2 becomes
        // row 5.
        VRefPtr<IWriteIntf> table(part->RetainNodeByID(part->GetElementID(), kWriteElement_Table, 0, 0, 1, 1), false);
        result.Adopt(inColumns ? WriteTableInsertColumns(table.Get(), first, count)
                               : WriteTableInsertRows(table.Get(), first, count));
    }
    _WRReturnJSONObject(inLink, result.Get());
}

void do_WriteTableInsertRows(runtime8zLink* inLink) { wrtab_Insert(inLink, false); }
void do_WriteTableInsertColumns(runtime8zLink* inLink) { wrtab_Insert(inLink, true); }

// Serves both delete commands. A table element with numbers is first turned into a rows or columns
// element, so that every deletion runs through the same two functions. Nothing is returned to the
// script.
void wrtab_Delete(runtime8zLink* inLink, bool inColumns)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    // A range or a part of a table says by itself what to delete, so no further parameter is read.
    if (!target->IsElement() || target->GetTargetType() != kWriteElement_Table) {
        if (inColumns)
            WriteTableDeleteColumns(target.Get(), false);
        else
            WriteTableDeleteRows(target.Get());
        return;
    }
    const int32_t first = wrtab_Param(inLink, 2);
    const int32_t count = inLink->fParameterCount == 3 ? GetLongParam(inLink, 3) : 1;
    if (first <= 0 || count <= 0) {
        RaiseLanguageError(53);
        return;
    }
    // The count is passed on as given; the deletion functions limit the last row or column. Row 2
    // with count 3 becomes first index 1 and rows 1 to 3.
    VRefPtr<IWriteIntf> part(
        inColumns ? target->RetainNodeByID(target->GetElementID(), kWriteElement_Columns, first - 1, 0, count, 1)
                  : target->RetainNodeByID(target->GetElementID(), kWriteElement_Rows, 0, first - 1, 1, count),
        false);
    if (!part) {
        RaiseLanguageError(53);
        return;
    }
    if (inColumns)
        WriteTableDeleteColumns(part.Get(), false);
    else
        WriteTableDeleteRows(part.Get());
}

void do_WriteTableDeleteRows(runtime8zLink* inLink) { wrtab_Delete(inLink, false); }
void do_WriteTableDeleteColumns(runtime8zLink* inLink) { wrtab_Delete(inLink, true); }

}   // namespace

// Ties each command number to its handler. It has to run before a script can use these commands,
// and a new table command needs its entry here.
void wrcmd_InstallTableCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaTableInsert, &do_WriteTableInsert},
        {kCmd_DocumentAreaTableAppendRow, &do_WriteTableAppendRow},
        {kCmd_DocumentAreaTableGetRows, &do_WriteTableGetRows},
        {kCmd_DocumentAreaTableGetColumns, &do_WriteTableGetColumns},
        {kCmd_DocumentAreaTableGetCells, &do_WriteTableGetCells},
        {kCmd_DocumentAreaGetTables, &do_WriteGetTables},
        {kCmd_DocumentAreaTableInsertRows, &do_WriteTableInsertRows},
        {kCmd_DocumentAreaTableInsertColumns, &do_WriteTableInsertColumns},
        {kCmd_DocumentAreaTableDeleteRows, &do_WriteTableDeleteRows},
        {kCmd_DocumentAreaTableDeleteColumns, &do_WriteTableDeleteColumns},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
