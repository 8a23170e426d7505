// The code view of a built-in dialog's window (see VFormObject_CodeView.h).
#include "design/debugger/VFormObject_CodeView.h"

#include <algorithm>
#include <cmath>

#include "forms/objects/VFormObject_Control.h"
#include "forms/runtime/VDataEntry.h"
#include "language/tips/VCompletionTips.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTypeAheadWindow.h"
#include "platform/gui/VWindowServer.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// Key codes of the keyboard's keys the view handles.
constexpr uint16_t kKey_Return = 36, kKey_Tab = 48, kKey_Backspace = 51, kKey_Escape = 53, kKey_Enter = 76,
                   kKey_Home = 115, kKey_PageUp = 116, kKey_ForwardDelete = 117, kKey_End = 119, kKey_PageDown = 121,
                   kKey_Left = 123, kKey_Right = 124, kKey_Down = 125, kKey_Up = 126;
// The margin: the break point's mark, the number, the fold button.
constexpr double kBreakColumn = 14, kFoldColumn = 12, kTextGap = 6;
constexpr int32_t kTabColumns = 4;
// Break marks of a line.
constexpr int8_t kMarkNone = 0, kMarkOn = 1, kMarkDisabled = 2;

// Every character from 0x80 up counts as part of a word, so accented letters need no table of
// their own; so does non-ASCII punctuation. Double-click selection, the search for the word to
// complete and the check of the completed word all share this test, so a change here moves all
// three.
bool IsWordChar(UniChar inChar)
{
    return (inChar >= u'a' && inChar <= u'z') || (inChar >= u'A' && inChar <= u'Z') ||
           (inChar >= u'0' && inChar <= u'9') || inChar == u'_' || inChar == u'$' || inChar >= 0x80;
}

// The columns a line's characters start at on screen (tabs to the next
// multiple of the tab width), one more for the line's end.
std::vector<int32_t> ScreenColumns(const VString& inText)
{
    // For "a", a tab and "b" the result is 0, 1, 4, 5: the tab starts at 1 and moves on to (1 / 4
    // + 1) * 4 = 4. The list has at least one entry, even for an empty line, and the callers that
    // clamp to size() - 1 rely on that.
    std::vector<int32_t> columns;
    columns.reserve(size_t(inText.GetLength()) + 1);
    int32_t at = 0;
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        columns.push_back(at);
        at = inText[i] == u'\t' ? (at / kTabColumns + 1) * kTabColumns : at + 1;
    }
    columns.push_back(at);
    return columns;
}

VColor ColorOf(const VColor& inPreferred, const VColor& inDefault)
{
    // An interface colour left black (not set) keeps the view's own.
    return inPreferred == VColor() ? inDefault : inPreferred;
}

}   // namespace

// The name is the link between a dialog's object and this class: an object registered under it is
// built by Make instead of a standard control.
void VFormObject_CodeView::Install(const char* inObjectName)
{
    VFormObject_Control::RegisterDialogObjectMaker(VString(inObjectName), &Make);
}

VFormObject_runtime* VFormObject_CodeView::Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                const VJSONObject* inDefinition)
{
    return new VFormObject_CodeView(inContext, inRecord, inPage, inDefinition);
}

VFormObject_CodeView::VFormObject_CodeView(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                           const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{}

VFormObject_CodeView::~VFormObject_CodeView()
{
    // The owner is told first, while the fonts and the other members still exist. The callback is
    // moved to a local, so it runs from there and not from the member of an object that is going
    // away.
    if (std::function<void()> gone = std::move(fGone))
        gone();
    // Each slot holds one reference of its own. fFont is an alias of the first slot and takes no
    // release here; releasing it too would drop that font twice.
    for (VFont*& font : fFonts)
        if (font != nullptr)
            font->Release();
}

// The index is a pair of bits, bold 1 and italic 2, so bold italic is slot 3; Measure fills the
// slots in the same order. A face that could not be had falls back to the normal one, which costs
// the style but still draws the text.
const VFont* VFormObject_CodeView::FontOf(bool inBold, bool inItalic) const
{
    const VFont* font = fFonts[(inBold ? 1 : 0) + (inItalic ? 2 : 0)];
    return font != nullptr ? font : fFont;
}

VCodeEditorDocument* VFormObject_CodeView::Document() const
{
    // Null when no area is shown. The methods ask for the document again at each call instead of
    // keeping it, and test the answer before use.
    return fArea != nullptr ? fArea->GetDocument() : nullptr;
}

// Drops whatever refers to lines or text of the area shown before. The undo steps hold whole
// texts, so keeping them would let Undo write the old area's code into the new document. A null
// area is accepted and leaves an empty view.
void VFormObject_CodeView::ShowArea(CCodeEditorDocumentArea* inArea, bool inEditable)
{
    fArea = inArea;
    fEditable = inEditable;
    fTop = 0;
    fFolded.clear();
    fAnchor = fCaretPlace = Place{};
    fUndo.clear();
    fRedo.clear();
    fLastRun = EditRun::kNone;
    fSeenBreakChanges = -1;
    CloseCompletion();
    // Measure comes before Refresh because another area may bring another font, and the repaint
    // depends on the new line height and character width.
    Measure();
    Refresh();
}

void VFormObject_CodeView::Refresh()
{
    if (VCodeEditorDocument* document = Document()) {
        int32_t startColumn = 0, endColumn = 0, startLine = 0, endLine = 0;
        document->GetSelection(startColumn, endColumn, startLine, endLine);
        fAnchor = Place{startLine, startColumn};
        fCaretPlace = Place{endLine, endColumn};
        // Folded blocks that are no longer blocks show again.
        for (auto it = fFolded.begin(); it != fFolded.end();)
            it = *it < document->GetLineCount() && document->IsFoldingHead(*it) ? std::next(it) : fFolded.erase(it);
    }
    // ReadBreakMarks replaces this by the area's own count when it has a document to read. Without
    // one the -1 stays, which keeps the marks due for another reading.
    fSeenBreakChanges = -1;
    ReadBreakMarks();
    Inval(false, true);
}

void VFormObject_CodeView::ShowLine(int32_t inLine)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || inLine < 0 || inLine >= document->GetLineCount())
        return;
    // A line of a folded block shows its block again.
    for (auto it = fFolded.begin(); it != fFolded.end();)
        it = *it < inLine && inLine <= *it + document->GetFoldingLength(*it) ? fFolded.erase(it) : std::next(it);
    // This call ends the run of typed characters, so that the next one starts its own undo step.
    // The selection is then set directly, with the anchor at the line's start and the caret at its
    // end.
    SetCaret(Place{inLine, 0}, false);
    VString text;
    document->GetLineText(inLine, text);
    fAnchor = Place{inLine, 0};
    fCaretPlace = Place{inLine, int32_t(text.GetLength())};
    document->SetSelection(0, int32_t(text.GetLength()), inLine, inLine, false);
    KeepCaretInSight();
    Inval(false, true);
}

// Scrolls without touching the caret, the selection or the folded blocks, unlike ShowLine. The
// view moves as little as it can: with 20 rows and the top at 10, row 35 gives a top of 35 - 20 +
// 1 = 16, which makes it the last full row.
void VFormObject_CodeView::RevealLine(int32_t inLine)
{
    const VRect rect = GetViewRect(-1);
    // The 4 is the two pixels left free above the first row and as many below the last. At least
    // one row is assumed, so that a very low view still gets a usable scroll position.
    const int32_t rows = std::max(1, int32_t((rect.height - 4) / fLineHeight));
    const std::vector<int32_t> shown = ShownLines();
    // The shown lines ascend, so a binary search finds the row. For a line hidden in a folded
    // block it gives the next line that is shown.
    const int32_t row = int32_t(std::lower_bound(shown.begin(), shown.end(), inLine) - shown.begin());
    if (row < fTop)
        fTop = row;
    else if (row >= fTop + rows)
        fTop = row - rows + 1;
    fTop = std::max(0, fTop);
    Inval(false, true);
}

// Goes the opposite way to PlaceAt and answers with the middle of a character's cell. The point is
// not clamped to the view: a line scrolled off above the top has a negative row and so a point
// above the view.
VPoint VFormObject_CodeView::PointOfPlace(int32_t inLine, int32_t inColumn) const
{
    const VRect rect = GetViewRect(-1);
    const std::vector<int32_t> shown = ShownLines();
    const int32_t row = int32_t(std::lower_bound(shown.begin(), shown.end(), inLine) - shown.begin()) - fTop;
    const double y = rect.y + 2 + row * fLineHeight + fLineHeight / 2;
    // A negative column asks for the break mark's column in the margin, halfway across it.
    if (inColumn < 0)
        return VPoint{rect.x + kBreakColumn / 2, y};
    VString text;
    if (VCodeEditorDocument* document = Document())
        document->GetLineText(inLine, text);
    return VPoint{rect.x + ColumnX(text, inColumn) + fCharWidth / 2, y};
}

// Unlike PlaceAt this keeps "outside the code" apart: -1 above the first row or without a
// document, and the line count below the last shown line. With 10 unfolded lines of 16 pixels,
// unscrolled, a point 170 below the view's top gives floor(168 / 16) = 10, the place after the
// last line.
int32_t VFormObject_CodeView::LineOrEndAt(const VPoint& inLocal) const
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr)
        return -1;
    const VRect rect = GetViewRect(-1);
    const std::vector<int32_t> shown = ShownLines();
    // floor and not a plain cast: a point one pixel below the view's top gives -1 / 16, which a
    // cast would turn into row 0 and floor turns into -1.
    const int32_t row = fTop + int32_t(std::floor((inLocal.y - rect.y - 2) / fLineHeight));
    if (row < 0)
        return -1;
    return row < int32_t(shown.size()) ? shown[size_t(row)] : document->GetLineCount();
}

// Goes through SetCaret twice, first to place the anchor and then to extend from it, so the caret
// ends at the line's end. It neither scrolls nor repaints; that is left to the caller.
void VFormObject_CodeView::SelectWholeLine(int32_t inLine)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || inLine < 0 || inLine >= document->GetLineCount())
        return;
    VString text;
    document->GetLineText(inLine, text);
    SetCaret(Place{inLine, 0}, false);
    SetCaret(Place{inLine, int32_t(text.GetLength())}, true);
}

// Takes the fonts and the cell size from the area. All horizontal positions are a column number
// times fCharWidth, so the layout rests on a font whose characters share one width.
void VFormObject_CodeView::Measure()
{
    VString name("DejaVu Sans Mono");
    int32_t size = 12;
    // The area's values are kept as they are, even when empty or 0 and replaced by the defaults
    // below. DoIdle compares them with the area again; keeping the defaults here would make it see
    // a change at each idle call.
    fMeasuredFont = fArea != nullptr ? fArea->fFontName : VString();
    fMeasuredSize = fArea != nullptr ? fArea->fFontSize : 0;
    if (!fMeasuredFont.IsEmpty())
        name = fMeasuredFont;
    if (fMeasuredSize > 0)
        size = fMeasuredSize;
    // fFont still points at the old normal face until it is assigned again below, so nothing may
    // draw between these two places.
    for (VFont*& font : fFonts)
        if (font != nullptr) {
            font->Release();
            font = nullptr;
        }
    // The order must match the index FontOf computes: normal 0, bold 1, italic 2, both 3.
    const VFontFace faces[4] = {kFontFaceNormal, kFontFaceBold, kFontFaceItalic,
                                VFontFace(kFontFaceBold | kFontFaceItalic)};
    for (size_t i = 0; i < 4; ++i)
        fFonts[i] = VFontMgr::RetainFont(name, faces[i], double(size));
    // The normal face alone gets a standard font in its place, since the three others fall back to
    // it through FontOf.
    if (fFonts[0] == nullptr)
        fFonts[0] = VFontMgr::RetainStdFont(7);
    fFont = fFonts[0];
    VRefPtr<VGraphicContext> metrics = AdoptRef(VGraphicContext::CreateForComputingMetrics());
    // Without a context or a font the cell size stays as it was.
    if (!metrics || fFont == nullptr)
        return;
    metrics->SetFont(fFont);
    const VFontMetrics m = metrics->GetFontMetrics();
    fAscent = std::ceil(m.GetAscent());
    // Whole pixels keep the rows evenly spaced, and the 2 adds some air between them.
    fLineHeight = std::ceil(m.GetLineHeight()) + 2;
    // Ten characters are measured and the width divided by ten, which keeps the fraction of a
    // pixel that one cell may have.
    fCharWidth = metrics->GetTextWidth(VString("MMMMMMMMMM")) / 10;
    // PlaceAt divides by this width, so it must stay above zero.
    if (fCharWidth <= 0)
        fCharWidth = 7;
}

std::vector<int32_t> VFormObject_CodeView::ShownLines() const
{
    std::vector<int32_t> shown;
    VCodeEditorDocument* document = Document();
    const int32_t count = document != nullptr ? document->GetLineCount() : 0;
    shown.reserve(size_t(std::max(count, 0)));
    for (int32_t line = 0; line < count; ++line) {
        shown.push_back(line);
        // The head itself stays shown and the loop's own increment steps past the block's last
        // line. The max stops a negative length from moving the loop backwards, which could keep
        // it from ending.
        if (fFolded.count(line) != 0 && document->IsFoldingHead(line))
            line += std::max(0, document->GetFoldingLength(line));
    }
    return shown;
}

// The margin grows with the line count, so the text moves right when a third digit is needed. With
// 250 lines and cells 7 wide it is 14 + (3 + 1) * 7 + 12 = 54; up to 99 lines the number takes two
// digits.
double VFormObject_CodeView::MarginWidth() const
{
    VCodeEditorDocument* document = Document();
    const bool numbers = fArea == nullptr || fArea->fShowLineNumbers;
    int32_t digits = 2;
    for (int32_t n = document != nullptr ? document->GetLineCount() : 0; n >= 100; n /= 10)
        ++digits;
    return kBreakColumn + (numbers ? (digits + 1) * fCharWidth : 0) + kFoldColumn;
}

// The result is measured from the view's left edge, so callers add the view's own x. With a margin
// of 54 and cells 7 wide, column 2 of a tab followed by "ab" starts at screen column 5: 54 + 6 +
// 35 = 95.
double VFormObject_CodeView::ColumnX(const VString& inText, int32_t inColumn) const
{
    const std::vector<int32_t> columns = ScreenColumns(inText);
    // A column past the line's end gives the x of the end.
    const size_t at = size_t(std::clamp(inColumn, int32_t(0), int32_t(columns.size()) - 1));
    return MarginWidth() + kTextGap + columns[at] * fCharWidth;
}

// Finds the nearest place instead of refusing: a point below the last line gives that line, and
// one above the view the top row. A drag that leaves the view therefore still has a place to
// select to. It fails when there is no document or no line.
bool VFormObject_CodeView::PlaceAt(const VPoint& inLocal, Place& outPlace, bool& outInMargin, bool& outOnFold) const
{
    VCodeEditorDocument* document = Document();
    const VRect rect = GetViewRect(-1);
    outInMargin = outOnFold = false;
    if (document == nullptr || document->GetLineCount() == 0)
        return false;
    const std::vector<int32_t> shown = ShownLines();
    int32_t row = fTop + int32_t(std::floor((inLocal.y - rect.y - 2) / fLineHeight));
    row = std::clamp(row, int32_t(0), int32_t(shown.size()) - 1);
    outPlace.fLine = shown[size_t(row)];
    const double x = inLocal.x - rect.x;
    const double margin = MarginWidth();
    outInMargin = x < margin;
    // The fold column is the right end of the margin, so a point on it is reported as in the
    // margin too. Callers must test the fold first.
    outOnFold = x >= margin - kFoldColumn && x < margin;
    VString text;
    document->GetLineText(outPlace.fLine, text);
    const std::vector<int32_t> columns = ScreenColumns(text);
    const double screen = (x - margin - kTextGap) / fCharWidth;
    int32_t column = 0;
    // Steps on while the point is beyond the middle of the character, so the caret goes to the
    // nearer side. A tab covering screen columns 0 to 4 has its middle at 2: a click at 1.5 goes
    // before it, one at 2.5 after it.
    while (column + 1 < int32_t(columns.size()) &&
           (columns[size_t(column)] + columns[size_t(column) + 1]) / 2.0 < screen)
        ++column;
    outPlace.fColumn = column;
    return true;
}

VFormObject_CodeView::Place VFormObject_CodeView::Caret() const { return fCaretPlace; }

// Clamps the place to the code and brings the document's selection into line with the view's
// anchor and caret. With inExtend the anchor stays, which is how a selection grows. Scrolling and
// repainting are left to the caller.
void VFormObject_CodeView::SetCaret(const Place& inPlace, bool inExtend)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr)
        return;
    Place place = inPlace;
    // The inner max keeps the upper limit from falling below 0 for a document without lines, which
    // std::clamp does not allow.
    place.fLine = std::clamp(place.fLine, int32_t(0), std::max(0, document->GetLineCount() - 1));
    VString text;
    document->GetLineText(place.fLine, text);
    place.fColumn = std::clamp(place.fColumn, int32_t(0), int32_t(text.GetLength()));
    fCaretPlace = place;
    if (!inExtend)
        fAnchor = place;
    // A caret moved elsewhere ends the run of typed or deleted characters.
    fLastRun = EditRun::kNone;
    const bool anchorFirst = fAnchor.fLine < fCaretPlace.fLine ||
                             (fAnchor.fLine == fCaretPlace.fLine && fAnchor.fColumn <= fCaretPlace.fColumn);
    const Place& from = anchorFirst ? fAnchor : fCaretPlace;
    const Place& to = anchorFirst ? fCaretPlace : fAnchor;
    document->SetSelection(from.fColumn, to.fColumn, from.fLine, to.fLine, false);
}

// Scrolls just enough for the caret's row to be fully in view, by the same reckoning as
// RevealLine. It does not open folded blocks or ask for a repaint; callers do the latter.
void VFormObject_CodeView::KeepCaretInSight()
{
    const VRect rect = GetViewRect(-1);
    const int32_t rows = std::max(1, int32_t((rect.height - 4) / fLineHeight));
    const std::vector<int32_t> shown = ShownLines();
    const auto it = std::lower_bound(shown.begin(), shown.end(), fCaretPlace.fLine);
    const int32_t row = int32_t(it - shown.begin());
    if (row < fTop)
        fTop = row;
    else if (row >= fTop + rows)
        fTop = row - rows + 1;
    fTop = std::max(0, fTop);
}

// ---------------------------------------------------------------------------
// Editing

VFormObject_CodeView::Snapshot VFormObject_CodeView::TakeSnapshot() const
{
    // A step holds the whole text, not a difference, so it can be restored without knowing which
    // edit followed. The anchor and the caret are kept apart so that a backwards selection returns
    // as it was.
    Snapshot snapshot;
    if (VCodeEditorDocument* document = Document())
        document->GetText(snapshot.fText);
    snapshot.fAnchor = fAnchor;
    snapshot.fCaret = fCaretPlace;
    return snapshot;
}

// Shared by Undo and Redo. It does not touch their two stacks, so the caller must have moved the
// steps before.
void VFormObject_CodeView::Restore(const Snapshot& inSnapshot)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr)
        return;
    // The text must be in place before the caret, since SetCaret clamps to the lines the document
    // has at that moment.
    document->SetText(inSnapshot.fText);
    fLastRun = EditRun::kNone;
    SetCaret(inSnapshot.fAnchor, false);
    SetCaret(inSnapshot.fCaret, true);
    // No document has -1 lines, so the folded blocks are opened whatever the restored text looks
    // like.
    AfterEdit(-1);
}

bool VFormObject_CodeView::Undo()
{
    if (!CanUndo())
        return false;
    CloseCompletion();
    // The present state goes to the other stack before anything changes, otherwise there would be
    // nothing for Redo to return to.
    fRedo.push_back(TakeSnapshot());
    // A copy, since pop_back destroys the element a reference would point at.
    const Snapshot back = fUndo.back();
    fUndo.pop_back();
    Restore(back);
    return true;
}

bool VFormObject_CodeView::Redo()
{
    if (!CanRedo())
        return false;
    CloseCompletion();
    // Mirrors Undo with the stacks exchanged. It pushes the step itself instead of going through
    // Type, which would clear the steps still waiting to be redone.
    fUndo.push_back(TakeSnapshot());
    const Snapshot again = fRedo.back();
    fRedo.pop_back();
    Restore(again);
    return true;
}

// Typing, deletion, cut, paste and accepted proposals all come through here, as a replacement of
// the document's selection; a deletion replaces it by an empty text. A run of typing is one undo
// step: after "abc", a Backspace is a run of another kind and starts a second step. A view that is
// not editable ignores the call.
void VFormObject_CodeView::Type(const VString& inText, EditRun inRun)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || !fEditable)
        return;
    // A new undo step, unless the edit goes on the run of the one before.
    if (inRun == EditRun::kNone || inRun != fLastRun || fUndo.empty()) {
        // The text, and the caret and selection as the view had them.
        fUndo.push_back(TakeSnapshot());
        // Each step is a full copy of the text, so the limit bounds the memory they take. The
        // oldest step is dropped first.
        constexpr size_t kKeptSteps = 200;
        if (fUndo.size() > kKeptSteps)
            fUndo.erase(fUndo.begin());
    }
    // The steps waiting to be redone continue the text as it was before this edit and would undo
    // it silently if they were kept.
    fRedo.clear();
    // Counted before the replacement, so that AfterEdit can tell whether lines came or went.
    const int32_t before = document->GetLineCount();
    document->ReplaceSelection(inText);
    // The view's caret follows what the document made of the replacement, and any selection
    // collapses to its end.
    int32_t startColumn = 0, endColumn = 0, startLine = 0, endLine = 0;
    document->GetSelection(startColumn, endColumn, startLine, endLine);
    fAnchor = fCaretPlace = Place{endLine, endColumn};
    AfterEdit(before);
    fLastRun = inRun;
}

// With nothing selected, it first selects what is to go and then lets Type remove it. That
// selection is set on the document and not with SetCaret: the view's caret stays where the user
// had it for the undo snapshot, and the run of deletions is not broken.
void VFormObject_CodeView::DeleteBackward()
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || !fEditable)
        return;
    if (document->IsSelectionEmpty()) {
        const Place caret = Caret();
        if (caret.fColumn > 0) {
            document->SetSelection(caret.fColumn - 1, caret.fColumn, caret.fLine, caret.fLine, false);
        } else if (caret.fLine > 0) {
            VString previous;
            document->GetLineText(caret.fLine - 1, previous);
            document->SetSelection(int32_t(previous.GetLength()), 0, caret.fLine - 1, caret.fLine, false);
        } else {
            // At the very start of the code nothing is removed, and leaving here avoids an undo
            // step that changes nothing.
            return;
        }
    }
    // The language is told while the text to be removed is still there and selected, whether the
    // user selected it or the lines above did.
    if (ISyntaxInterface* syntax = document->GetSyntax())
        syntax->BeforeBackspace(document);
    Type(VString(), EditRun::kDeleting);
}

// The same scheme as DeleteBackward, to the right: the next character, or at a line's end the line
// break that joins the next line. At the end of the code it leaves before Type, so no empty undo
// step is made.
void VFormObject_CodeView::DeleteForward()
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || !fEditable)
        return;
    if (document->IsSelectionEmpty()) {
        const Place caret = Caret();
        VString text;
        document->GetLineText(caret.fLine, text);
        if (caret.fColumn < int32_t(text.GetLength()))
            document->SetSelection(caret.fColumn, caret.fColumn + 1, caret.fLine, caret.fLine, false);
        else if (caret.fLine + 1 < document->GetLineCount())
            document->SetSelection(caret.fColumn, 0, caret.fLine, caret.fLine + 1, false);
        else
            return;
    }
    Type(VString(), EditRun::kDeleting);
}

// The common end of an edit and of a restored step. Folded blocks are known by line number, so
// they survive an edit within a line but not one that adds or removes lines.
void VFormObject_CodeView::AfterEdit(int32_t inLineCountBefore)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr)
        return;
    // Lines came or went: the folded blocks are not the same lines.
    if (document->GetLineCount() != inLineCountBefore)
        fFolded.clear();
    // The blocks are computed before the scrolling, since KeepCaretInSight counts the shown lines,
    // and those depend on which lines are folding heads.
    document->ComputeFolding();
    KeepCaretInSight();
    Changed();
}

// Undo and Redo arrive here too, so the owner hears of them like of any edit. By then the
// document, the caret and the folds agree with each other.
void VFormObject_CodeView::Changed()
{
    Inval(false, true);
    if (fChanged)
        fChanged();
}

// ---------------------------------------------------------------------------
// Completion

void VFormObject_CodeView::OpenCompletion(UniChar inTyped)
{
    // Called once the typed character is in the text, with the caret behind it.
    VCodeEditorDocument* document = Document();
    ISyntaxInterface* syntax = document != nullptr ? document->GetSyntax() : nullptr;
    // An earlier list is closed before asking, so that no answer also means no list.
    CloseCompletion();
    if (syntax == nullptr)
        return;
    const Place caret = Caret();
    CTipInfoArray tips;
    int32_t start = -1;
    syntax->InsertChar(document, inTyped, caret.fLine, caret.fColumn, &tips, start);
    // What the service did to the line (a closing quote) moves the caret.
    int32_t startColumn = 0, endColumn = 0, startLine = 0, endLine = 0;
    document->GetSelection(startColumn, endColumn, startLine, endLine);
    fAnchor = fCaretPlace = Place{endLine, endColumn};
    // When the language has nothing to say about the character itself but it belongs to a word,
    // the suggestions for the whole word are asked for instead.
    if (tips.GetCount() == 0 && IsWordChar(inTyped)) {
        SuggestForWord();
        return;
    }
    TakeProposals(tips, start);
}

// Asks for proposals for the word that ends at the caret, looking back over word characters to
// find its start. It closes the present list first and so empties fProposals; a caller that may
// want the list back must copy it beforehand, as DoKey does.
void VFormObject_CodeView::SuggestForWord()
{
    VCodeEditorDocument* document = Document();
    ISyntaxInterface* syntax = document != nullptr ? document->GetSyntax() : nullptr;
    CloseCompletion();
    if (syntax == nullptr)
        return;
    // The word typed so far: two characters at least before asking.
    VString text;
    document->GetLineText(fCaretPlace.fLine, text);
    int32_t from = fCaretPlace.fColumn;
    while (from > 0 && IsWordChar(text[from - 1]))
        --from;
    if (fCaretPlace.fColumn - from < 2)
        return;
    CTipInfoArray tips;
    int32_t start = -1;
    syntax->GetSuggestions(document, fCaretPlace.fLine, fCaretPlace.fColumn, &tips, start, true);
    // The start given by the language goes first, since a proposal may begin before the word found
    // here; the word's own start serves when none is given.
    TakeProposals(tips, start >= 0 ? start : from);
}

// Turns the answer into the view's own list. Empty entries and separators are left out, so an
// index into fProposals is not an index into the tips.
void VFormObject_CodeView::TakeProposals(CTipInfoArray& inTips, int32_t inStart)
{
    fProposals.clear();
    for (int i = 0; i < inTips.GetCount(); ++i) {
        ITipInfo* tip = inTips[i];
        if (tip == nullptr || tip->IsSeparator())
            continue;
        Proposal proposal;
        tip->GetDisplayText(proposal.fDisplay);
        tip->GetContentText(proposal.fContent);
        // A tip without a content of its own inserts what it displays.
        if (proposal.fContent.IsEmpty())
            proposal.fContent = proposal.fDisplay;
        proposal.fStyle = tip->StyleID();
        fProposals.push_back(proposal);
    }
    fChosen = 0;
    // As long as the user has not moved through the list, Return takes the first proposal on the
    // condition tested in ReturnTakesChosen.
    fChosenByKeys = false;
    // Without a known start the proposal is inserted at the caret and replaces nothing. The line
    // is kept with it, because both together tell whether the caret is still in the completed
    // word.
    fWordStart = inStart >= 0 ? inStart : fCaretPlace.fColumn;
    fCompletionLine = fCaretPlace.fLine;
    ShowCompletion();
}

// Puts the list under the word, or closes it when there are no proposals. It is also called for a
// list already open, after scrolling, and then places the same window again.
void VFormObject_CodeView::ShowCompletion()
{
    if (fProposals.empty()) {
        CloseCompletion();
        return;
    }
    saisierec* entry = GetZ();
    const VWindow window = entry != nullptr ? entry->GetWindow() : VWindow();
    VCodeEditorDocument* document = Document();
    // Made at the first need and kept from then on; closing the list merely hides it.
    if (!fTypeAhead)
        fTypeAhead = std::make_unique<VTypeAheadWindow>();
    // The window asks this view for the colours and faces of the rows, through GetProposalStyle.
    fTypeAhead->SetStyleProvider(this);
    if (fArea != nullptr)
        fTypeAhead->SetFont(fArea->fFontName, fArea->fFontSize);
    // The caret's place in the window: the word's start on the caret's
    // shown row (the list's text under the word's).
    const VRect rect = GetViewRect(-1);
    const std::vector<int32_t> shown = ShownLines();
    const int32_t row = int32_t(std::lower_bound(shown.begin(), shown.end(), fCaretPlace.fLine) - shown.begin()) - fTop;
    VString text;
    if (document != nullptr)
        document->GetLineText(fCaretPlace.fLine, text);
    const double x = ColumnX(text, fWordStart) - 6;
    const VRect caret{rect.x + std::max(0.0, x), rect.y + 2 + row * fLineHeight, 1, fLineHeight};
    std::vector<VTypeAheadProposal> rows;
    rows.reserve(fProposals.size());
    // The rows keep the order of fProposals, so the chosen index means the same entry on both
    // sides. DoIdle depends on it when it takes the index of a clicked row.
    for (const Proposal& p : fProposals)
        rows.push_back(VTypeAheadProposal{p.fStyle, p.fDisplay, VString()});
    fTypeAhead->Show(window, caret, rows, fChosen);
}

void VFormObject_CodeView::GetProposalStyle(int16_t inKind, bool& outBold, bool& outItalic, bool& outUnderline,
                                            uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue) const
{
    // Without the language's syntax the results are left untouched, so the caller must have set
    // them beforehand.
    if (VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get())
        syntax->GetStyle(int8_t(inKind), outBold, outItalic, outUnderline, outRed, outGreen, outBlue);
}

// Tells whether a caret moved to this place may keep the list open. DoKey passes a place it has
// not clamped: for a word starting at 4 in a line of 6 characters, column 7 fails because position
// 6 is past the text. The word's own start counts as inside.
bool VFormObject_CodeView::IsInCompletedWord(const Place& inPlace) const
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || inPlace.fLine != fCompletionLine || inPlace.fColumn < fWordStart)
        return false;
    // Up to the place, the word's characters only (and the spaces of a
    // command's name of several words).
    VString text;
    document->GetLineText(inPlace.fLine, text);
    for (int32_t c = fWordStart; c < inPlace.fColumn; ++c)
        if (c >= int32_t(text.GetLength()) || !(IsWordChar(text[c]) || text[c] == u' '))
            return false;
    return true;
}

// Decides whether Return accepts the proposal or makes a new line. With "al" typed and "ALERT"
// chosen it accepts; with "alert" typed there is nothing left to add, so it does not. A choice
// made with the arrow keys is accepted in either case.
bool VFormObject_CodeView::ReturnTakesChosen() const
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || fProposals.empty())
        return false;
    if (fChosenByKeys)
        return true;
    VString text, typed;
    document->GetLineText(fCaretPlace.fLine, text);
    const int32_t from = std::clamp(fWordStart, int32_t(0), int32_t(text.GetLength()));
    const int32_t to = std::clamp(fCaretPlace.fColumn, from, int32_t(text.GetLength()));
    // GetSubString counts from 1, unlike the index operator, hence the added 1.
    text.GetSubString(from + 1, to - from, typed);
    const Proposal& chosen = fProposals[size_t(std::clamp(fChosen, int32_t(0), int32_t(fProposals.size()) - 1))];
    // The proposal goes on from what was typed, in any case of letters.
    std::u16string word = typed.ToU16String(), proposal = chosen.fContent.ToU16String();
    if (proposal.size() <= word.size())
        return false;
    // Only the letters A to Z are compared without regard to case; accented letters must match
    // exactly.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (size_t i = 0; i < word.size(); ++i)
        if (lower(word[i]) != lower(proposal[i]))
            return false;
    return true;
}

// Empties the proposals, and an empty list is what the rest of the view takes as "no completion
// open". The word's start and line keep their old values and mean nothing until the next list.
void VFormObject_CodeView::CloseCompletion()
{
    fProposals.clear();
    fChosen = 0;
    if (fTypeAhead)
        fTypeAhead->Hide();
}

void VFormObject_CodeView::AcceptCompletion()
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr || fProposals.empty())
        return;
    // A copy, because CloseCompletion empties the list this entry lives in.
    const Proposal chosen = fProposals[size_t(std::clamp(fChosen, int32_t(0), int32_t(fProposals.size()) - 1))];
    CloseCompletion();
    const Place caret = Caret();
    // What was typed of the word is selected so that the proposal replaces it. The min keeps the
    // columns in order should the caret stand before the word's start.
    document->SetSelection(std::min(fWordStart, caret.fColumn), caret.fColumn, caret.fLine, caret.fLine, false);
    Type(chosen.fContent);
}

// ---------------------------------------------------------------------------
// Break points

void VFormObject_CodeView::ReadBreakMarks()
{
    // Rebuilds the marks of all lines. A source given by the owner takes precedence; otherwise the
    // break points come from the language's syntax.
    VCodeEditorDocument* document = Document();
    if (fArea == nullptr || document == nullptr) {
        fBreakMarks.clear();
        return;
    }
    // Noted before the ways out below, so that a reading that finds no break points still counts
    // as done and is not repeated at each idle call.
    fSeenBreakChanges = fArea->fBreakListChanges;
    fBreakMarks.assign(size_t(document->GetLineCount() + 1), kMarkNone);
    if (fBreakMarkSource) {
        for (int32_t line = 0; line < document->GetLineCount(); ++line)
            fBreakMarks[size_t(line)] = fBreakMarkSource(line);
        return;
    }
    ISyntaxInterface* syntax = document->GetSyntax();
    std::vector<int32_t> lines, ids;
    std::vector<bool> disabled;
    if (syntax == nullptr || !syntax->GetBreakPoints(document, lines, ids, disabled))
        return;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Break points are kept by statement, and the area translates them to lines. One that has
        // no line in this document is skipped by the test that follows.
        const int32_t line = fArea->StatementToLine(lines[i]);
        if (line >= 0 && size_t(line) < fBreakMarks.size())
            fBreakMarks[size_t(line)] = i < disabled.size() && disabled[i] ? kMarkDisabled : kMarkOn;
    }
}

// Has the side effect of moving the caret to the line's start and dropping the selection. The
// marks are read again at once, so the change shows without waiting for DoIdle.
void VFormObject_CodeView::ToggleBreakPoint(int32_t inLine)
{
    VCodeEditorDocument* document = Document();
    if (fArea == nullptr || document == nullptr)
        return;
    // The area's command acts on the caret's line.
    SetCaret(Place{inLine, 0}, false);
    (void)fArea->DoCommand(FourCC("mTBP"));
    ReadBreakMarks();
    Inval(false, true);
}

void VFormObject_CodeView::DoIdle()
{
    // A proposal clicked in the completion list.
    if (fTypeAhead && !fProposals.empty() && fTypeAhead->TakeAccepted()) {
        // The row clicked becomes the chosen one first, since AcceptCompletion inserts whatever
        // fChosen points at.
        fChosen = fTypeAhead->GetChosen();
        AcceptCompletion();
    }
    // The debugger's list changed (here, in the debugger or its list
    // window): the marks are read again.
    if (fArea != nullptr && fArea->fBreakListChanges != fSeenBreakChanges) {
        ReadBreakMarks();
        Inval(false, true);
    }
    // The editor preferences gave the area another font.
    if (fArea != nullptr && (!fArea->fFontName.EqualToStringRaw(fMeasuredFont) || fArea->fFontSize != fMeasuredSize)) {
        Measure();
        Inval(false, true);
    }
}

// ---------------------------------------------------------------------------
// Matching parentheses

bool VFormObject_CodeView::MatchingParenthesis(Place& outOpen, Place& outClose) const
{
    // Searches the caret's line and no further, so a parenthesis closed on another line has no
    // match. Round and square ones are not mixed: from a round one the square ones are passed
    // over. A selection turns the search off.
    VCodeEditorDocument* document = Document();
    if (document == nullptr || !document->IsSelectionEmpty())
        return false;
    const Place caret = Caret();
    VString text;
    document->GetLineText(caret.fLine, text);
    // Reads as 0 outside the line, so the places before its start and after its end need no test
    // of their own.
    const auto at = [&](int32_t inColumn) -> UniChar {
        return inColumn >= 0 && inColumn < int32_t(text.GetLength()) ? text[inColumn] : UniChar(0);
    };
    // The parenthesis before the caret, else the one after it.
    int32_t column = -1;
    for (int32_t c : {caret.fColumn - 1, caret.fColumn})
        if (column < 0 && (at(c) == u'(' || at(c) == u')' || at(c) == u'[' || at(c) == u']'))
            column = c;
    if (column < 0)
        return false;
    const UniChar c = at(column);
    const bool opening = c == u'(' || c == u'[';
    const UniChar open = c == u'(' || c == u')' ? u'(' : u'[';
    const UniChar close = open == u'(' ? u')' : u']';
    int32_t depth = 0;
    // Walks right from an opening one and left from a closing one, until the depth is back at 0.
    // In "f(a(b))" with the caret at the end, it starts at column 6 with depth 1, reaches 2 at
    // column 5, falls to 1 at column 3 and to 0 at column 1, so 1 and 6 match.
    for (int32_t i = column; i >= 0 && i < int32_t(text.GetLength()); i += opening ? 1 : -1) {
        if (text[i] == open)
            depth += opening ? 1 : -1;
        else if (text[i] == close)
            depth += opening ? -1 : 1;
        if (depth == 0) {
            outOpen = Place{caret.fLine, opening ? column : i};
            outClose = Place{caret.fLine, opening ? i : column};
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Drawing

void VFormObject_CodeView::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    // Paints in layers: the grounds, then for each shown line its bands, its text, its marks and
    // the caret. What is drawn later covers what came before, so the pointer's band and the
    // selection must precede the text. Nothing is painted when printing.
    const VRect rect = GetViewRect(-1);
    VCodeEditorDocument* document = Document();
    if (inPrinting || rect.width <= 0 || rect.height <= 0)
        return;
    if (fFont == nullptr)
        Measure();
    const auto color = [this](int32_t inElement, const VColor& inDefault) {
        return fArea != nullptr && inElement < CCodeEditorDocumentArea::kInterfaceColorCount
                   ? ColorOf(fArea->fColors[size_t(inElement)], inDefault)
                   : inDefault;
    };
    const VColor background(255, 255, 255), marginFace(240, 240, 240), numbers(150, 150, 150),
        selection = color(2, VColor(181, 213, 255)), breakColor(214, 40, 40), errorColor(230, 0, 0),
        warningColor(230, 150, 0), foldColor(120, 120, 120), pointerColor(40, 160, 40), pointerLine(220, 245, 220),
        matchBack = color(4, VColor(200, 230, 200)), matchFrame = color(7, VColor(255, 0, 0));
    // Each way out after this point restores the context. The translation below makes the view's
    // corner the origin, so the view's x and y are not added again.
    ioContext.SaveContext();
    ioContext.ClipRect(rect);
    ioContext.Translate(rect.x, rect.y);
    ioContext.SetFillColor(background);
    ioContext.FillRect(VRect{0, 0, rect.width, rect.height});
    const double margin = MarginWidth();
    ioContext.SetFillColor(marginFace);
    ioContext.FillRect(VRect{0, 0, margin, rect.height});
    ioContext.SetLineColor(VColor(200, 200, 200));
    ioContext.SetLineWidth(1);
    ioContext.DrawLine(VPoint{margin - 0.5, 0}, VPoint{margin - 0.5, rect.height});
    if (document == nullptr || fFont == nullptr) {
        (void)ioContext.RestoreContext();
        return;
    }
    // A paint can come before the next idle call, so the marks are brought up to date here as
    // well.
    if (fArea != nullptr && fArea->fBreakListChanges != fSeenBreakChanges)
        ReadBreakMarks();
    const std::vector<int32_t> shown = ShownLines();
    // One row more than fits whole, for the part of a line at the bottom edge; the clipping cuts
    // the rest. A height of 100 with lines of 16 gives 6 + 1 rows.
    const int32_t rows = int32_t(rect.height / fLineHeight) + 1;
    int32_t selStartColumn = 0, selEndColumn = 0, selStartLine = 0, selEndLine = 0;
    document->GetSelection(selStartColumn, selEndColumn, selStartLine, selEndLine);
    // The caret's parenthesis and its match, in the editor preferences'
    // style: framed, bold, or on a colour of their own.
    enum { kMatchNone, kMatchBox, kMatchBold, kMatchBackColor };
    Place matchOpen, matchClose;
    const int32_t matchStyle = fArea != nullptr ? fArea->fMatchingParenthesisStyle : kMatchNone;
    // The two places are set only when matching is true, and the rest of the method reads them
    // under that condition.
    const bool matching = matchStyle != kMatchNone && IsFocused() && MatchingParenthesis(matchOpen, matchClose);
    const bool numbered = fArea == nullptr || fArea->fShowLineNumbers;
    for (int32_t row = 0; row < rows && fTop + row < int32_t(shown.size()); ++row) {
        const int32_t line = shown[size_t(fTop + row)];
        const double top = 2 + row * fLineHeight, baseline = top + fAscent;
        VString text;
        document->GetLineText(line, text);
        VStyleArray styles;
        document->GetLineStyles(line, styles);
        const std::vector<int32_t> columns = ScreenColumns(text);
        // The same sum as ColumnX, with the margin and the line's columns computed once. The two
        // must agree, or clicks and the completion list would miss the painted characters.
        const auto xOf = [&](int32_t inColumn) {
            const size_t at = size_t(std::clamp(inColumn, int32_t(0), int32_t(columns.size()) - 1));
            return margin + kTextGap + columns[at] * fCharWidth;
        };
        // The execution pointer's line: a band of its own under the text.
        if (fArea != nullptr && fArea->GetExecutionPointerLine() == line) {
            ioContext.SetFillColor(fArea->IsPointerInCallerStyle() ? VColor(235, 235, 235) : pointerLine);
            ioContext.FillRect(VRect{margin, top, rect.width - margin, fLineHeight});
        }
        // The selection's part of the line.
        if (line >= selStartLine && line <= selEndLine && !document->IsSelectionEmpty()) {
            // The first line starts at the selected column and the last ends there; a line in
            // between is filled from the text's start to the right edge.
            const double from = line == selStartLine ? xOf(selStartColumn) : margin + kTextGap;
            const double to = line == selEndLine ? xOf(selEndColumn) : rect.width;
            ioContext.SetFillColor(selection);
            // At least two pixels, so that a line selected up to its column 0 still shows that it
            // is part of the selection.
            ioContext.FillRect(VRect{from, top, std::max(2.0, to - from), fLineHeight});
        }
        const bool matchOnLine = matching && line == matchOpen.fLine;
        if (matchOnLine && matchStyle == kMatchBackColor) {
            ioContext.SetFillColor(matchBack);
            for (const Place& p : {matchOpen, matchClose})
                ioContext.FillRect(VRect{xOf(p.fColumn), top, fCharWidth, fLineHeight});
        }
        // The characters, by runs of one style.
        for (int32_t from = 0; from < int32_t(text.GetLength());) {
            // The styles may be fewer than the characters; those without one take style 0.
            const int8_t style = size_t(from) < styles.size() ? styles[size_t(from)] : 0;
            int32_t to = from + 1;
            // A tab forms a run of its own and is not drawn. Each run is placed by its column and
            // not by the width of the text before it, so differences between the faces do not add
            // up along the line.
            while (to < int32_t(text.GetLength()) && (size_t(to) < styles.size() ? styles[size_t(to)] : 0) == style &&
                   text[to] != u'\t' && text[from] != u'\t')
                ++to;
            if (text[from] != u'\t') {
                bool bold = false, italic = false, underline = false;
                uint8_t red = 0, green = 0, blue = 0;
                document->GetStyleFlags(style, bold, italic, underline);
                document->GetStyleColor(style, red, green, blue);
                ioContext.SetFont(FontOf(bold, italic));
                ioContext.SetTextColor(VColor(red, green, blue));
                const VString run(text.GetCPointer() + from, to - from);
                ioContext.DrawText(run, VPoint{xOf(from), baseline});
                if (underline) {
                    ioContext.SetLineColor(VColor(red, green, blue));
                    ioContext.DrawLine(VPoint{xOf(from), baseline + 1.5}, VPoint{xOf(to), baseline + 1.5});
                }
            }
            from = to;
        }
        // The framed parentheses (a frame of one pixel, on whole pixels)
        // or the bold ones, over their characters.
        if (matchOnLine && (matchStyle == kMatchBox || matchStyle == kMatchBold))
            for (const Place& p : {matchOpen, matchClose}) {
                if (matchStyle == kMatchBox) {
                    // Rounded outwards to whole pixels, since the cell's width can be fractional
                    // and the one-pixel edges would blur.
                    const double left = std::floor(xOf(p.fColumn)), right = std::ceil(xOf(p.fColumn) + fCharWidth);
                    const double upper = std::floor(top), lower = std::floor(top + fLineHeight);
                    ioContext.SetFillColor(matchFrame);
                    ioContext.FillRect(VRect{left, upper, right - left, 1});
                    ioContext.FillRect(VRect{left, lower - 1, right - left, 1});
                    ioContext.FillRect(VRect{left, upper, 1, lower - upper});
                    ioContext.FillRect(VRect{right - 1, upper, 1, lower - upper});
                    continue;
                }
                const int8_t style = size_t(p.fColumn) < styles.size() ? styles[size_t(p.fColumn)] : 0;
                bool bold = false, italic = false, underline = false;
                uint8_t red = 0, green = 0, blue = 0;
                document->GetStyleFlags(style, bold, italic, underline);
                document->GetStyleColor(style, red, green, blue);
                ioContext.SetFont(FontOf(true, italic));
                ioContext.SetTextColor(VColor(red, green, blue));
                ioContext.DrawText(VString(text.GetCPointer() + p.fColumn, 1), VPoint{xOf(p.fColumn), baseline});
            }
        // A folded block: its end, after the line.
        if (fFolded.count(line) != 0 && document->IsFoldingHead(line)) {
            VString end;
            document->GetFoldingEndText(line, end);
            VString shownEnd(" \u2026 ");
            shownEnd.AppendString(end);
            ioContext.SetFont(fFont);
            ioContext.SetTextColor(foldColor);
            ioContext.DrawText(shownEnd, VPoint{xOf(int32_t(text.GetLength())), baseline});
        }
        // Its error or warning: a wavy line under the text, a mark in the
        // margin.
        VString error, warning;
        document->GetLineError(line, error);
        document->GetLineWarning(line, warning);
        // An error code without a text counts as an error too. An error takes precedence over a
        // warning for the colour.
        const bool hasError = !error.IsEmpty() || document->GetLineErrorCode(line) != 0;
        if (hasError || !warning.IsEmpty()) {
            const VColor& mark = hasError ? errorColor : warningColor;
            ioContext.SetLineColor(mark);
            ioContext.SetLineWidth(1);
            const double left = margin + kTextGap,
                         right = std::max(left + 3 * fCharWidth, xOf(int32_t(text.GetLength())));
            // Each step draws one tooth four pixels wide. The line is at least three cells long,
            // so that an error on an empty line can be seen.
            for (double x = left; x < right; x += 4) {
                ioContext.DrawLine(VPoint{x, baseline + 3}, VPoint{x + 2, baseline + 1});
                ioContext.DrawLine(VPoint{x + 2, baseline + 1}, VPoint{x + 4, baseline + 3});
            }
            ioContext.SetFillColor(mark);
            ioContext.FillRect(VRect{margin - kFoldColumn - 3, top + 1, 3, fLineHeight - 2});
        }
        // The margin: break point, number, fold button, pointer.
        const int8_t breakMark = size_t(line) < fBreakMarks.size() ? fBreakMarks[size_t(line)] : kMarkNone;
        if (breakMark != kMarkNone) {
            const VRect dot{2, top + (fLineHeight - 10) / 2, 10, 10};
            ioContext.SetFillColor(breakColor);
            ioContext.SetLineColor(breakColor);
            if (breakMark == kMarkOn)
                ioContext.FillOval(dot);
            else
                ioContext.FrameOval(dot);
        }
        if (numbered) {
            ioContext.SetFont(fFont);
            ioContext.SetTextColor(numbers);
            const VString number(std::to_string(line + 1).c_str());
            // Aligned to the right, four pixels before the fold column, by the number's measured
            // width.
            ioContext.DrawText(number, VPoint{margin - kFoldColumn - 4 - ioContext.GetTextWidth(number), baseline});
        }
        // A button appears under the same condition DoMouseDown tests for a click on it; change
        // both together.
        if (document->IsFoldingHead(line) && document->GetFoldingLength(line) > 0) {
            const double cx = margin - kFoldColumn / 2 - 1, cy = top + fLineHeight / 2;
            ioContext.SetLineColor(foldColor);
            if (fFolded.count(line) != 0) {
                ioContext.DrawLine(VPoint{cx - 2, cy - 4}, VPoint{cx + 2, cy});
                ioContext.DrawLine(VPoint{cx + 2, cy}, VPoint{cx - 2, cy + 4});
            } else {
                ioContext.DrawLine(VPoint{cx - 4, cy - 2}, VPoint{cx, cy + 2});
                ioContext.DrawLine(VPoint{cx, cy + 2}, VPoint{cx + 4, cy - 2});
            }
        }
        if (fArea != nullptr && fArea->GetExecutionPointerLine() == line) {
            ioContext.SetFillColor(fArea->IsPointerInCallerStyle() ? numbers : pointerColor);
            ioContext.FillRect(VRect{1, top + fLineHeight / 2 - 1, 10, 3});
        }
        // The caret.
        if (fEditable && IsFocused() && line == fCaretPlace.fLine) {
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.SetLineWidth(1.5);
            const double x = xOf(fCaretPlace.fColumn);
            ioContext.DrawLine(VPoint{x, top}, VPoint{x, top + fLineHeight});
            // Back to the usual width, since the lines below draw their own marks with the same
            // context.
            ioContext.SetLineWidth(1);
        }
    }
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// Mouse, keys, wheel, tips

void VFormObject_CodeView::DoMouseDown(const VMouseEvent& inEvent)
{
    const VWindow& window = inEvent.GetWindow();
    // The event's position is global when it comes with a window, and is taken as local without
    // one.
    const VPoint local = window.IsNull() ? inEvent.GetPosition() : window.GlobalToLocal(inEvent.GetPosition());
    (void)TakeFocus();
    // A click in the code moves the caret out of the completed word.
    if (!fProposals.empty())
        CloseCompletion();
    // The context menu of the line under the mouse, the owner's.
    if (inEvent.IsContextualClick() && fContextMenu) {
        // The owner may receive -1 or the line count for a click outside the code; a real line is
        // selected first, so that the menu's commands have it as their selection.
        const int32_t line = LineOrEndAt(local);
        if (line >= 0 && Document() != nullptr && line < Document()->GetLineCount())
            SelectWholeLine(line);
        Inval(false, true);
        fContextMenu(line, inEvent.GetPosition());
        return;
    }
    Place place;
    bool inMargin = false, onFold = false;
    if (!PlaceAt(local, place, inMargin, onFold))
        return;
    VCodeEditorDocument* document = Document();
    if (!fEditable && !inMargin && fArea != nullptr) {
        // Read only: a click selects its line; the execution pointer of
        // the stopped frame, pressed on its line, follows the mouse.
        fPressLine = place.fLine;
        // Only the pointer of the running frame can be dragged. In the caller's style it marks a
        // frame further up the chain, and a press there just selects the line.
        fDraggingPointer = place.fLine == fArea->GetExecutionPointerLine() && !fArea->IsPointerInCallerStyle();
        if (!fDraggingPointer)
            SelectWholeLine(place.fLine);
        // The capture brings the release to this view even when the mouse has left it by then.
        if (saisierec* entry = GetZ(); entry != nullptr && fDraggingPointer)
            entry->SetCapture(this);
        Inval(false, true);
        return;
    }
    // Tested before the margin, because the fold column lies inside it; the other way round the
    // click would set a break point.
    if (onFold && document->IsFoldingHead(place.fLine) && document->GetFoldingLength(place.fLine) > 0) {
        // erase gives 0 when the block was not folded, and then it is folded: one click changes
        // the state either way.
        if (fFolded.erase(place.fLine) == 0)
            fFolded.insert(place.fLine);
        Inval(false, true);
        return;
    }
    if (inMargin) {
        ToggleBreakPoint(place.fLine);
        return;
    }
    if (inEvent.GetClickCount() == 2) {
        // A word.
        VString text;
        document->GetLineText(place.fLine, text);
        // Grows both ways from the click, so a click just behind a word still selects it. Between
        // two other characters the selection stays empty.
        int32_t from = place.fColumn, to = place.fColumn;
        while (from > 0 && IsWordChar(text[from - 1]))
            --from;
        while (to < int32_t(text.GetLength()) && IsWordChar(text[to]))
            ++to;
        SetCaret(Place{place.fLine, from}, false);
        SetCaret(Place{place.fLine, to}, true);
    } else if (inEvent.GetClickCount() >= 3) {
        VString text;
        document->GetLineText(place.fLine, text);
        SetCaret(Place{place.fLine, 0}, false);
        SetCaret(Place{place.fLine, int32_t(text.GetLength())}, true);
    } else {
        // With Shift held the anchor stays and the selection is extended to the click.
        SetCaret(place, (inEvent.GetModifiers() & kModifier_Shift) != 0);
        fSelecting = true;
        if (saisierec* entry = GetZ())
            entry->SetCapture(this);
    }
    Inval(false, true);
}

void VFormObject_CodeView::DoCapturedMouseMove(const VMouseEvent& inEvent)
{
    // Only a selection follows the moves; a dragged execution pointer is dealt with at its
    // release.
    if (!fSelecting)
        return;
    const VWindow& window = inEvent.GetWindow();
    const VPoint local = window.IsNull() ? inEvent.GetPosition() : window.GlobalToLocal(inEvent.GetPosition());
    Place place;
    bool inMargin = false, onFold = false;
    if (PlaceAt(local, place, inMargin, onFold)) {
        SetCaret(place, true);
        Inval(false, true);
    }
}

void VFormObject_CodeView::DoMouseUp(const VMouseEvent& inEvent)
{
    if (fDraggingPointer) {
        fDraggingPointer = false;
        ReleaseCapture();
        const VWindow& window = inEvent.GetWindow();
        const VPoint local = window.IsNull() ? inEvent.GetPosition() : window.GlobalToLocal(inEvent.GetPosition());
        // The line count is a valid target here, and stands for a release below the last line.
        const int32_t line = LineOrEndAt(local);
        if (line < 0 || line == fPressLine || fArea == nullptr) {
            // Released where it was pressed: a click on the pointer's line.
            SelectWholeLine(fPressLine);
        } else {
            fArea->DragExecutionPointer(line);
        }
        Inval(false, true);
        return;
    }
    if (!fSelecting)
        return;
    // Takes in the release point as the last move. It has to come before fSelecting is cleared,
    // since the method does nothing without it.
    DoCapturedMouseMove(inEvent);
    fSelecting = false;
    ReleaseCapture();
}

void VFormObject_CodeView::DoMouseMoveOver(const VPoint& inLocal) { fMouse = inLocal; }

// Answers 1 for a key the view used and 0 for one it leaves to others. The order matters: the
// completion list first, then the command keys, then the moves, and the text last.
int32_t VFormObject_CodeView::DoKey(const VKeyEvent& inEvent)
{
    VCodeEditorDocument* document = Document();
    if (document == nullptr)
        return 0;
    if (inEvent.GetSubKind() != kEventSub_KeyDown)
        return 1;
    const uint16_t code = inEvent.GetKeyCode();
    const uint32_t modifiers = inEvent.GetModifiers();
    const bool extend = (modifiers & kModifier_Shift) != 0;
    const VString& typed = inEvent.GetText();
    // A key that gives no text or several characters reads as 0 here, so the comparisons below
    // test single characters.
    const UniChar first = typed.GetLength() == 1 ? typed[0] : 0;
    // The completion list takes its keys first: Up and Down choose in it,
    // Return and Tab take the chosen proposal, Escape closes it; the
    // arrows and Backspace keep it while the caret stays in the word.
    if (!fProposals.empty() && (modifiers & kModifier_Command) == 0) {
        if (code == kKey_Up || code == kKey_Down) {
            // The choice stops at both ends of the list and does not wrap around.
            fChosen = std::clamp(fChosen + (code == kKey_Up ? -1 : 1), int32_t(0), int32_t(fProposals.size()) - 1);
            fChosenByKeys = true;
            if (fTypeAhead)
                fTypeAhead->SetChosen(fChosen);
            return 1;
        }
        if (code == kKey_Tab || first == u'\t') {
            AcceptCompletion();
            return 1;
        }
        if (code == kKey_Return || code == kKey_Enter || first == u'\r' || first == 3) {
            // A proposal that does not go on from the word typed (a word
            // typed whole already), unless chosen with the keys: the list
            // closes and Return makes its new line.
            if (ReturnTakesChosen()) {
                AcceptCompletion();
                return 1;
            }
            // No return after this: the key goes on to the code below, which makes the new line.
            CloseCompletion();
        }
        if (code == kKey_Escape || first == 0x1B) {
            CloseCompletion();
            return 1;
        }
        if (code == kKey_Left || code == kKey_Right || code == kKey_Backspace || first == 8) {
            const Place before = Caret();
            Place after = before;
            // Where the key would put the caret. When that leaves the word, the list closes and
            // the key is handled below like any other.
            after.fColumn += code == kKey_Right ? 1 : -1;
            if (!IsInCompletedWord(after)) {
                CloseCompletion();
            } else {
                if (code == kKey_Backspace || first == 8)
                    DeleteBackward();
                else
                    SetCaret(after, false);
                Inval(false, true);
                // The proposals of the word as it now stands.
                const std::vector<Proposal> kept = fProposals;
                // Taken before SuggestForWord, which empties the list and may set another start.
                const int32_t start = fWordStart;
                SuggestForWord();
                if (fProposals.empty() && code != kKey_Backspace && first != 8) {
                    // Inside a word too short to ask about: the list stays.
                    fProposals = kept;
                    fWordStart = start;
                    ShowCompletion();
                }
                return 1;
            }
        }
    }
    if ((modifiers & kModifier_Command) != 0 && (code == kKey_Home || code == kKey_End)) {
        // The start or the end of the code.
        CloseCompletion();
        const int32_t last = document->GetLineCount() - 1;
        VString text;
        document->GetLineText(last, text);
        SetCaret(code == kKey_Home ? Place{0, 0} : Place{last, int32_t(text.GetLength())}, extend);
        KeepCaretInSight();
        Inval(false, true);
        return 1;
    }
    if ((modifiers & kModifier_Command) != 0) {
        const VString& key = inEvent.GetAlternateText().IsEmpty() ? typed : inEvent.GetAlternateText();
        // Setting this bit turns a capital letter into its small one, 'Z' (0x5A) into 'z' (0x7A),
        // so that Shift or Caps Lock does not hide the command.
        const UniChar c = key.GetLength() == 1 ? UniChar(key[0] | 0x20) : 0;
        switch (c) {
            case u'a':
                return DoProcess8ZCommand(FourCC("SLAL"), 0, 0) ? 1 : 0;
            case u'c':
                return DoProcess8ZCommand(FourCC("COPY"), 0, 0) ? 1 : 0;
            case u'x':
                return DoProcess8ZCommand(FourCC("CUT "), 0, 0) ? 1 : 0;
            case u'v':
                return DoProcess8ZCommand(FourCC("PAST"), 0, 0) ? 1 : 0;
            case u'z':
                return DoProcess8ZCommand((modifiers & kModifier_Shift) != 0 ? FourCC("REDO") : FourCC("UNDO"), 0, 0)
                           ? 1
                           : 0;
            case u'y':
                return DoProcess8ZCommand(FourCC("REDO"), 0, 0) ? 1 : 0;
            default:
                return 0;
        }
    }
    // Any key that reaches this point ends the completion; a typed character can open a new list
    // at the end.
    CloseCompletion();
    Place caret = Caret();
    VString line;
    document->GetLineText(caret.fLine, line);
    const std::vector<int32_t> shown = ShownLines();
    const auto shownRow = [&](int32_t inLine) {
        return int32_t(std::lower_bound(shown.begin(), shown.end(), inLine) - shown.begin());
    };
    const VRect rect = GetViewRect(-1);
    // One row less than fits, so that a line of the page before stays in sight.
    const int32_t page = std::max(1, int32_t((rect.height - 4) / fLineHeight) - 1);
    switch (code) {
        case kKey_Left:
            if (caret.fColumn > 0)
                --caret.fColumn;
            else if (caret.fLine > 0) {
                // Steps by shown rows and not by line numbers, so the caret passes over a folded
                // block to its head.
                caret.fLine = shown[size_t(std::max(0, shownRow(caret.fLine) - 1))];
                VString previous;
                document->GetLineText(caret.fLine, previous);
                caret.fColumn = int32_t(previous.GetLength());
            }
            SetCaret(caret, extend);
            KeepCaretInSight();
            Inval(false, true);
            return 1;
        case kKey_Right:
            if (caret.fColumn < int32_t(line.GetLength()))
                ++caret.fColumn;
            else if (shownRow(caret.fLine) + 1 < int32_t(shown.size()))
                caret = Place{shown[size_t(shownRow(caret.fLine) + 1)], 0};
            SetCaret(caret, extend);
            KeepCaretInSight();
            Inval(false, true);
            return 1;
        case kKey_Up:
        case kKey_Down:
        case kKey_PageUp:
        case kKey_PageDown: {
            const int32_t step = code == kKey_Up ? -1 : code == kKey_Down ? 1 : code == kKey_PageUp ? -page : page;
            const int32_t row = std::clamp(shownRow(caret.fLine) + step, int32_t(0), int32_t(shown.size()) - 1);
            // SetCaret shortens the column to the length of the new line.
            SetCaret(Place{shown[size_t(row)], caret.fColumn}, extend);
            KeepCaretInSight();
            Inval(false, true);
            return 1;
        }
        case kKey_Home:
        case kKey_End:
            SetCaret(Place{caret.fLine, code == kKey_Home ? 0 : int32_t(line.GetLength())}, extend);
            Inval(false, true);
            return 1;
        case kKey_Backspace:
            DeleteBackward();
            return 1;
        case kKey_ForwardDelete:
            DeleteForward();
            return 1;
        case kKey_Escape:
            return 1;
        default:
            break;
    }
    // In a read-only view the moves above still work, and the remaining keys are offered to the
    // owner.
    if (!fEditable)
        return fUnusedKey && fUnusedKey(inEvent) ? 1 : 0;
    if (code == kKey_Return || code == kKey_Enter || first == u'\r' || first == 3) {
        // A new line, at the indentation of the one left.
        VString newLine("\r");
        // The indentation is copied no further than the caret: with two tabs before the text and
        // the caret after the first, the new line gets one, and the second moves down with the
        // rest.
        for (VIndex i = 0; i < line.GetLength() && (line[i] == u'\t' || line[i] == u' ') && i < caret.fColumn; ++i)
            newLine.AppendUniChar(line[i]);
        Type(newLine);
        return 1;
    }
    if (first == 8) {
        DeleteBackward();
        return 1;
    }
    if (code == kKey_Tab || first == u'\t') {
        Type(VString("\t"));
        return 1;
    }
    // Control characters are kept out, and so are keys that were not meant as text input.
    if ((modifiers & kModifier_TextInput) != 0 && !typed.IsEmpty() && typed[0] >= 32) {
        // Single characters join the run of typing. A longer text that arrives at once makes an
        // undo step of its own and opens no completion.
        Type(typed, typed.GetLength() == 1 ? EditRun::kTyping : EditRun::kNone);
        if (typed.GetLength() == 1) {
            OpenCompletion(typed[0]);
            Inval(false, true);
        }
        return 1;
    }
    return 0;
}

bool VFormObject_CodeView::DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2)
{
    VCodeEditorDocument* document = Document();
    // Without a document the commands go to the base class, as do the codes not handled below.
    if (document == nullptr)
        return VFormObject_runtime::DoProcess8ZCommand(inCode, inParam1, inParam2);
    CloseCompletion();
    if (inCode == FourCC("SLAL")) {
        const int32_t last = document->GetLineCount() - 1;
        VString text;
        document->GetLineText(last, text);
        SetCaret(Place{0, 0}, false);
        SetCaret(Place{last, int32_t(text.GetLength())}, true);
        Inval(false, true);
        return true;
    }
    if (inCode == FourCC("COPY") || inCode == FourCC("CUT ")) {
        if (!document->IsSelectionEmpty()) {
            VString selected;
            document->GetSelectedText(selected);
            VPasteboard::Get().Clear();
            VPasteboard::Get().SetText(selected);
            // In a read-only view Type does nothing, so a cut there amounts to a copy.
            if (inCode == FourCC("CUT "))
                Type(VString());
        }
        // Reported as done even with nothing selected; the pasteboard then keeps its content.
        return true;
    }
    if (inCode == FourCC("PAST")) {
        VString text;
        if (fEditable && VPasteboard::Get().GetText(text) && !text.IsEmpty()) {
            // The language may rework the text before it goes in.
            if (ISyntaxInterface* syntax = document->GetSyntax())
                syntax->PrepareTextForPaste(document, text);
            Type(text);
        }
        return true;
    }
    if (inCode == FourCC("UNDO")) {
        (void)Undo();
        // Counts as handled even when there was no step to undo.
        return true;
    }
    if (inCode == FourCC("REDO")) {
        (void)Redo();
        return true;
    }
    if (inCode == FourCC("CLER")) {
        if (!document->IsSelectionEmpty())
            Type(VString());
        return true;
    }
    return VFormObject_runtime::DoProcess8ZCommand(inCode, inParam1, inParam2);
}

bool VFormObject_CodeView::DoScrollWheel(const VWheelEvent& inEvent)
{
    const double delta = inEvent.GetDeltaY();
    const int32_t count = int32_t(ShownLines().size());
    // Three lines for each event, whatever its size. The last line may be scrolled up to the top
    // of the view, but not beyond. The caret stays where it is, possibly out of sight.
    fTop = std::clamp(fTop + (delta > 0 ? -3 : delta < 0 ? 3 : 0), int32_t(0), std::max(0, count - 1));
    // The completion list follows its word.
    if (!fProposals.empty())
        ShowCompletion();
    Inval(false, true);
    return true;
}

void VFormObject_CodeView::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    outText.Clear();
    VCodeEditorDocument* document = Document();
    // Where the mouse rests now (the form asks as it enters the view too).
    VPoint mouse = fMouse;
    if (saisierec* entry = GetZ(); entry != nullptr && !entry->GetWindow().IsNull())
        mouse = entry->GetWindow().GlobalToLocal(VWindowServer::Get().GetMousePosition());
    Place place;
    bool inMargin = false, onFold = false;
    // An open completion list suppresses the view's own tips, as does a mouse outside the view;
    // the base class answers then.
    if (document == nullptr || !fProposals.empty() || !GetViewRect(-1).Contains(mouse) ||
        !PlaceAt(mouse, place, inMargin, onFold)) {
        VFormObject_runtime::GetTipText(outText, inReference);
        return;
    }
    VString error;
    document->GetLineError(place.fLine, error);
    if (error.IsEmpty())
        document->GetLineWarning(place.fLine, error);
    // In the margin the tip tells the line's error or, without one, its warning, and may be empty.
    if (inMargin) {
        outText = error;
        return;
    }
    if (ISyntaxInterface* syntax = document->GetSyntax()) {
        int32_t kind = 0;
        syntax->GetTip(document, place.fLine, place.fColumn, outText, kind);
    }
    // Over the code the language's tip for the place goes first, and the line's error or warning
    // fills in when it has none.
    if (outText.IsEmpty())
        outText = error;
}
