// Tables of styled documents as the language and the area's actions reach
// them: the rows, columns and cells a target touches, row and column
// insertion and deletion, the new rows and cells of the table commands, and
// the class styles the style sheet commands make from document objects.
// A change shown by an area's view is one undo step of that view.
// Thread rule: the language process (or the area's task) that owns the
// document.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

namespace ovak {

// Tables never grow beyond these.
constexpr int32_t kWriteTableMaxRows = 1000;
constexpr int32_t kWriteTableMaxColumns = 100;
// Counts above this are cut to the rows or columns left.
constexpr int32_t kWriteTableMaxCount = 10000;

// The rows, columns or cells of the first table a target's characters
// touch (a table element: its own), as an element (count 1); null when it
// touches none. Raises "wri1" 107 when the target has no document text.
[[nodiscard]] IWriteIntf* WriteRetainRowsFromTarget(IWriteIntf* inTarget);
[[nodiscard]] IWriteIntf* WriteRetainColumnsFromTarget(IWriteIntf* inTarget);
[[nodiscard]] IWriteIntf* WriteGetCellsFromTarget(IWriteIntf* inTarget);

// Inserts inCount rows (columns) before row (column) inIndex of a table
// element (0-based; past the last: after it), never beyond 1000 rows (100
// columns); new rows copy the row before them (row 0 at the top), new
// columns the column before them, each new cell with one empty paragraph.
// The rows (columns) object of the new ones (count 1), or null with "wri1"
// 114 (not a table) or 116 (the table is full) raised.
[[nodiscard]] IWriteIntf* WriteTableInsertRows(IWriteIntf* inTable, int32_t inIndex, int32_t inCount);
[[nodiscard]] IWriteIntf* WriteTableInsertColumns(IWriteIntf* inTable, int32_t inIndex, int32_t inCount);

// Deletes the rows of every table a target touches (last table first); a
// table that loses every row goes.
void WriteTableDeleteRows(IWriteIntf* inTarget);
// Deletes the columns a target covers in every table it touches, in groups
// of columns of one height (1 + the lowest row with a cell in the column)
// from right to left; a table that loses every column goes. With inSelect,
// each group is selected in the view that shows the document before it
// goes.
void WriteTableDeleteColumns(IWriteIntf* inTarget, bool inSelect);

// The paragraph new cells start from at a position of a document: the
// "Normal" style sheet's class with the character style common to the
// insertion point (its first character; the one before an empty range
// unless that is a paragraph end), bold and italic left out (count 1).
[[nodiscard]] VDocParagraph* WriteRetainDefaultParaStyleForCell(const VDocText& inDoc, int32_t inStart, int32_t inEnd);
// The same at the start of a table: the style of its first character.
[[nodiscard]] VDocParagraph* WriteRetainDefaultParaStyleForCell(const VDocTable& inTable);
// A new row (count 1): the template's class and properties (none without
// one) and inCellCount cells made by WriteNewCell after the template's.
[[nodiscard]] VDocTableRow* WriteNewRow(const VDocParagraph& inStyle, int32_t inCellCount,
                                        const VDocTableRow* inTemplate);
// A new cell (count 1): the template's properties, its paragraphs in the
// style of the template's first paragraph (else inStyle); a text is split
// into paragraphs at each carriage return (line feeds count as such), a
// trailing one making no empty paragraph. With inResetAlignment a single
// paragraph and the cell lose their alignments.
[[nodiscard]] VDocTableCell* WriteNewCell(const VDocParagraph& inStyle, const VString* inText,
                                          const VDocTableCell* inTemplate, bool inResetAlignment);

// A class style made from a document object for style sheets of a target
// type (count 1): empty for a document, a copy of a style sheet of the
// same kind, the character attributes of a sheet of the other kind, or the
// style at the start of a range or element. Null with language error 59
// for a style sheet that is gone or a section.
[[nodiscard]] VDocClassStyle* WriteCreateClassStyleFromSource(IWriteIntf* inSource, eDocNodeType inTarget);

// While it lives, a change of the document of an interface is one undo
// step of the view that shows it (nothing without such a view).
class StWriteViewUndoStep {
public:
    explicit StWriteViewUndoStep(IWriteIntf* inIntf);
    ~StWriteViewUndoStep();
    StWriteViewUndoStep(const StWriteViewUndoStep&) = delete;
    StWriteViewUndoStep& operator=(const StWriteViewUndoStep&) = delete;

private:
    VObject* fView = nullptr;
    VRefPtr<VDocText> fDoc;
    uint32_t fStamp = 0;
    std::shared_ptr<const void> fBefore;
};

}   // namespace ovak
