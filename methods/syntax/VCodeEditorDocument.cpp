// The headless code editor document (see VCodeEditorDocument.h): lines and
// their marks in memory; edits recolour the statement they touch through
// the syntax service, as the windowed editor does after each keystroke.
#include "methods/syntax/VCodeEditorDocument.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "methods/syntax/detail/VPreferencesAbonnement.h"

namespace ovak {

namespace {

// The lines of a text: CR, LF and CR LF end a line.
std::vector<VString> SplitLines(const VString& inText)
{
    // The result has at least one line: an empty text gives one empty line, and a final line end
    // adds an empty line after it. "a\r\nb\r" gives "a", "b" and "".
    std::vector<VString> lines;
    const UniChar* p = inText.GetCPointer();
    const VIndex n = inText.GetLength();
    VIndex start = 0;
    for (VIndex i = 0; i < n; ++i) {
        if (p[i] != u'\r' && p[i] != u'\n')
            continue;
        lines.emplace_back(p + start, i - start);
        // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.emplace_back(p + start, n - start);
    return lines;
}

}   // namespace

VCodeEditorDocument::VCodeEditorDocument(ISyntaxInterface* inSyntax, ISyntaxParams* inParams)
    : fSyntax(inSyntax), fParams(inParams)
{
    // The document holds one line from the start, before the service first sees it in Init;
    // _ClampSelection and ReplaceSelection rely on there being a line.
    fLines.emplace_back();
    if (fSyntax != nullptr)
        fSyntax->Init(this);
}

VCodeEditorDocument::~VCodeEditorDocument()
{
    // Close comes before the parameters are freed, so the service can still reach them through the
    // document. The service itself is not deleted here.
    if (fSyntax != nullptr)
        fSyntax->Close(this);
    if (fParams != nullptr)
        fParams->SelfDelete();
}

const VCodeEditorDocument::Line& VCodeEditorDocument::_Line(int32_t inLine) const
{
    // Reads outside the text get one shared, default line, so the caller needs no range check.
    // Writers use _LineAt, which gives null instead.
    static const Line sNone;
    if (inLine < 0 || inLine >= GetLineCount())
        return sNone;
    return fLines[size_t(inLine)];
}

VCodeEditorDocument::Line* VCodeEditorDocument::_LineAt(int32_t inLine)
{
    if (inLine < 0 || inLine >= GetLineCount())
        return nullptr;
    // The pointer is into fLines and is good only until lines are inserted, erased or replaced.
    return &fLines[size_t(inLine)];
}

// Replaces the text without calling the service. The styles restart at 0, one per character,
// because SetStyleRange and FindNextStyleRun take the line's length from them; kind, level,
// folding marks and messages stay.
void VCodeEditorDocument::_SetTextOnly(int32_t inLine, const VString& inText)
{
    Line* line = _LineAt(inLine);
    if (line == nullptr)
        return;
    line->fText = inText;
    line->fStyles.assign(size_t(inText.GetLength()), 0);
}

void VCodeEditorDocument::SetText(const VString& inText)
{
    fLines.clear();
    for (const VString& text : SplitLines(inText)) {
        Line line;
        line.fText = text;
        line.fStyles.assign(size_t(text.GetLength()), 0);
        fLines.push_back(std::move(line));
    }
    // The old selection may lie outside the new text, so it goes back to the start before the
    // service is called.
    fSelStartLine = fSelEndLine = 0;
    fSelStartColumn = fSelEndColumn = 0;
    if (fSyntax == nullptr)
        return;
    // Colouring waits until every line is stored, so the service can look at following lines and
    // the line count while it handles one.
    for (int32_t i = 0; i < GetLineCount(); ++i)
        fSyntax->SetLine(this, i, false);
}

// Lines are joined by CR whatever ended them before: "a\r\nb" comes back as "a\rb". No CR follows
// the last line, so splitting the result gives the same lines again.
void VCodeEditorDocument::GetText(VString& outText) const
{
    outText.Clear();
    for (size_t i = 0; i < fLines.size(); ++i) {
        if (i > 0)
            outText.AppendUniChar(u'\r');
        outText.AppendString(fLines[i].fText);
    }
}

void VCodeEditorDocument::SetLineText(int32_t inLine, const VString& inText)
{
    if (_LineAt(inLine) == nullptr)
        return;
    _SetTextOnly(inLine, inText);
    ColourLine(inLine);
}

void VCodeEditorDocument::InsertLine(int32_t inLine, const VString& inText)
{
    // An index beyond the end appends, and a negative one inserts at the top.
    inLine = std::clamp(inLine, int32_t(0), GetLineCount());
    Line line;
    line.fText = inText;
    line.fStyles.assign(size_t(inText.GetLength()), 0);
    fLines.insert(fLines.begin() + inLine, std::move(line));
    ColourLine(inLine);
}

void VCodeEditorDocument::DeleteLine(int32_t inLine)
{
    // The only line is never deleted, which keeps the document from becoming empty.
    if (_LineAt(inLine) == nullptr || GetLineCount() == 1)
        return;
    fLines.erase(fLines.begin() + inLine);
    // The selection may have ended on the erased last line, so it is brought back into the text
    // before the service is called.
    _ClampSelection();
    // The line that moved up may have lost the statement it continued.
    if (inLine < GetLineCount())
        ColourLine(inLine);
}

void VCodeEditorDocument::ColourLine(int32_t inLine)
{
    if (fSyntax != nullptr && _LineAt(inLine) != nullptr)
        fSyntax->SetLine(this, inLine, false);
}

// Lets the service rewrite a whole statement, then stores and recolours it. Unlike ColourLine,
// this can change the text.
void VCodeEditorDocument::ValidateLine(int32_t inLine)
{
    if (fSyntax == nullptr || _LineAt(inLine) == nullptr)
        return;
    // The statement that begins at the line: the line and its continuations.
    std::vector<VString> lines;
    int32_t last = inLine;
    lines.push_back(_Line(inLine).fText);
    while (last + 1 < GetLineCount() && lines.back().GetLength() > 0 &&
           lines.back()[lines.back().GetLength() - 1] == u'\\') {
        ++last;
        lines.push_back(_Line(last).fText);
    }
    fSyntax->TokenizeLine(this, inLine, lines);
    // The service may change the number of entries in the vector, so both it and the statement's
    // own range limit what is written back.
    for (size_t i = 0; i < lines.size() && inLine + int32_t(i) <= last; ++i)
        _SetTextOnly(inLine + int32_t(i), lines[i]);
    // All texts are stored before the first line is coloured, because _SetTextOnly resets styles
    // and a continuation is coloured in the light of its neighbours.
    for (int32_t i = inLine; i <= last; ++i)
        ColourLine(i);
}

void VCodeEditorDocument::ComputeFolding()
{
    if (fSyntax != nullptr)
        fSyntax->ComputeFolding(this);
}

void VCodeEditorDocument::DefineStyle(int8_t inStyle, bool inBold, bool inItalic, bool inUnderline, uint8_t inRed,
                                      uint8_t inGreen, uint8_t inBlue)
{
    fStyles[inStyle] = Style{inBold, inItalic, inUnderline, inRed, inGreen, inBlue};
}

void VCodeEditorDocument::GetStyleFlags(int8_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline) const
{
    auto it = fStyles.find(inStyle);
    // A style that was never defined reads as a default Style, and the lookup does not add it to
    // the map.
    const Style style = it != fStyles.end() ? it->second : Style{};
    outBold = style.fBold;
    outItalic = style.fItalic;
    outUnderline = style.fUnderline;
}

void VCodeEditorDocument::GetStyleColor(int8_t inStyle, uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue) const
{
    auto it = fStyles.find(inStyle);
    const Style style = it != fStyles.end() ? it->second : Style{};
    outRed = style.fRed;
    outGreen = style.fGreen;
    outBlue = style.fBlue;
}

void VCodeEditorDocument::SetStyleRange(int32_t inLine, int32_t inFrom, int32_t inTo, int8_t inStyle)
{
    Line* line = _LineAt(inLine);
    if (line == nullptr)
        return;
    const int32_t length = int32_t(line->fStyles.size());
    // inFrom is limited first, then inTo to no less than inFrom, so a reversed range becomes
    // empty. On a line of 5 characters, 3 to 9 becomes 3 to 5 and marks columns 3 and 4.
    inFrom = std::clamp(inFrom, int32_t(0), length);
    inTo = std::clamp(inTo, inFrom, length);
    std::fill(line->fStyles.begin() + inFrom, line->fStyles.begin() + inTo, inStyle);
}

void VCodeEditorDocument::SetLineKind(int32_t inLine, int32_t inKind)
{
    if (Line* line = _LineAt(inLine))
        line->fKind = inKind;
}

void VCodeEditorDocument::SetLineLevel(int32_t inLine, int32_t inLevel)
{
    if (Line* line = _LineAt(inLine))
        line->fLevel = inLevel;
}

void VCodeEditorDocument::SetContinuationLine(int32_t inLine, bool inContinuation)
{
    if (Line* line = _LineAt(inLine))
        line->fContinuation = inContinuation;
}

void VCodeEditorDocument::SetLineIndent(int32_t inLine, int32_t inIndent)
{
    if (Line* line = _LineAt(inLine))
        line->fIndent = inIndent;
}

void VCodeEditorDocument::SetFoldingHead(int32_t inLine, bool inFoldable, bool inElsePart, bool inCaseBranch)
{
    if (Line* line = _LineAt(inLine)) {
        line->fFoldable = inFoldable;
        line->fElsePart = inElsePart;
        line->fCaseBranch = inCaseBranch;
    }
}

void VCodeEditorDocument::SetFoldingLength(int32_t inLine, int32_t inLength)
{
    if (Line* line = _LineAt(inLine))
        line->fFoldingLength = inLength;
}

void VCodeEditorDocument::SetFoldingEndText(int32_t inLine, const VString& inText)
{
    if (Line* line = _LineAt(inLine))
        line->fFoldingEnd = inText;
}

// Clears only the folding marks; the line's level, kind and messages are kept.
void VCodeEditorDocument::ResetLineFolding(int32_t inLine, bool)
{
    if (Line* line = _LineAt(inLine)) {
        line->fFoldable = line->fElsePart = line->fCaseBranch = false;
        line->fFoldingLength = 0;
        line->fFoldingEnd.Clear();
    }
}

void VCodeEditorDocument::SetLineError(int32_t inLine, const VString& inMessage, int32_t inCode)
{
    if (Line* line = _LineAt(inLine)) {
        line->fError = inMessage;
        // An empty message means no error, so its code is not kept either.
        line->fErrorCode = inMessage.IsEmpty() ? 0 : inCode;
    }
}

void VCodeEditorDocument::SetLineWarning(int32_t inLine, const VString& inMessage)
{
    if (Line* line = _LineAt(inLine))
        line->fWarning = inMessage;
}

// The warning is stored apart from the error and stays.
void VCodeEditorDocument::ClearLineError(int32_t inLine)
{
    if (Line* line = _LineAt(inLine)) {
        line->fError.Clear();
        line->fErrorCode = 0;
    }
}

// Brings the selection into the text and into order. Lines are settled first, since the column
// limits are the lengths of those lines; an end line above the start line becomes the start line.
// There must be at least one line, or the limits would be reversed.
void VCodeEditorDocument::_ClampSelection()
{
    const int32_t last = GetLineCount() - 1;
    fSelStartLine = std::clamp(fSelStartLine, int32_t(0), last);
    fSelEndLine = std::clamp(fSelEndLine, fSelStartLine, last);
    fSelStartColumn = std::clamp(fSelStartColumn, int32_t(0), int32_t(_Line(fSelStartLine).fText.GetLength()));
    fSelEndColumn = std::clamp(fSelEndColumn, int32_t(0), int32_t(_Line(fSelEndLine).fText.GetLength()));
    // On one line the columns may come in either order: 7 to 2 becomes 2 to 7. Across lines a
    // smaller end column is normal and is left alone.
    if (fSelStartLine == fSelEndLine && fSelEndColumn < fSelStartColumn)
        std::swap(fSelStartColumn, fSelEndColumn);
}

void VCodeEditorDocument::GetSelection(int32_t& outStartColumn, int32_t& outEndColumn, int32_t& outStartLine,
                                       int32_t& outEndLine) const
{
    outStartColumn = fSelStartColumn;
    outEndColumn = fSelEndColumn;
    outStartLine = fSelStartLine;
    outEndLine = fSelEndLine;
}

void VCodeEditorDocument::SetSelection(int32_t inStartColumn, int32_t inEndColumn, int32_t inStartLine,
                                       int32_t inEndLine, bool)
{
    fSelStartColumn = inStartColumn;
    fSelEndColumn = inEndColumn;
    fSelStartLine = inStartLine;
    fSelEndLine = inEndLine;
    _ClampSelection();
}

bool VCodeEditorDocument::IsSelectionEmpty() const
{
    return fSelStartLine == fSelEndLine && fSelStartColumn == fSelEndColumn;
}

// The end column is exclusive and lines are joined by CR. From column 3 of "abcdef" to column 2 of
// the next line "ghi" the result is "def\rgh".
void VCodeEditorDocument::GetSelectedText(VString& outText) const
{
    outText.Clear();
    for (int32_t i = fSelStartLine; i <= fSelEndLine; ++i) {
        const VString& text = _Line(i).fText;
        const int32_t from = i == fSelStartLine ? fSelStartColumn : 0;
        const int32_t to = i == fSelEndLine ? fSelEndColumn : int32_t(text.GetLength());
        if (i > fSelStartLine)
            outText.AppendUniChar(u'\r');
        if (to > from)
            outText.AppendString(VString(text.GetCPointer() + from, to - from));
    }
}

// Keeps the text before and after the selection, puts the new lines between them, and leaves an
// empty selection after the inserted text. Line objects are added or removed only below the first
// line, which keeps its other marks.
void VCodeEditorDocument::ReplaceSelection(const VString& inText)
{
    const VString& first = _Line(fSelStartLine).fText;
    const VString& last = _Line(fSelEndLine).fText;
    // head and tail are taken before the erase, because first and last refer to lines inside
    // fLines.
    VString head(first.GetCPointer(), fSelStartColumn);
    VString tail(last.GetCPointer() + fSelEndColumn, last.GetLength() - fSelEndColumn);
    std::vector<VString> pieces = SplitLines(inText);
    const int32_t firstLine = fSelStartLine;
    fLines.erase(fLines.begin() + fSelStartLine + 1, fLines.begin() + fSelEndLine + 1);
    // Computed before head and tail are joined on, while the last piece still has its own length.
    // Inserting "x\ryz" puts the caret at column 2 of the second line; inserting "xy" after a head
    // of 3 characters puts it at column 5.
    const int32_t caretColumn =
        int32_t(pieces.back().GetLength()) + (pieces.size() == 1 ? int32_t(head.GetLength()) : 0);
    // With a single piece, front and back are the same string, so head must be put in front before
    // tail is appended: head, text, tail.
    head.AppendString(pieces.front());
    pieces.front() = head;
    pieces.back().AppendString(tail);
    _SetTextOnly(firstLine, pieces.front());
    for (size_t i = 1; i < pieces.size(); ++i) {
        Line line;
        fLines.insert(fLines.begin() + firstLine + int32_t(i), std::move(line));
        _SetTextOnly(firstLine + int32_t(i), pieces[i]);
    }
    // The selection is set before colouring, so the service sees a caret that exists in the new
    // text.
    fSelStartLine = fSelEndLine = firstLine + int32_t(pieces.size()) - 1;
    fSelStartColumn = fSelEndColumn = caretColumn;
    for (int32_t i = firstLine; i < firstLine + int32_t(pieces.size()); ++i)
        ColourLine(i);
}

bool VCodeEditorDocument::FindNextStyleRun(int8_t inStyle, int32_t& ioLine, int32_t& ioColumn, VString& outText) const
{
    for (int32_t line = std::max(ioLine, int32_t(0)); line < GetLineCount(); ++line) {
        const Line& l = fLines[size_t(line)];
        // The given column counts only on the line the search starts from; later lines are
        // searched from column 0. A start inside a run gives just the rest of that run.
        int32_t column = line == ioLine ? std::max(ioColumn, int32_t(0)) : 0;
        while (column < int32_t(l.fStyles.size()) && l.fStyles[size_t(column)] != inStyle)
            ++column;
        if (column >= int32_t(l.fStyles.size()))
            continue;
        int32_t end = column;
        while (end < int32_t(l.fStyles.size()) && l.fStyles[size_t(end)] == inStyle)
            ++end;
        // The position is written only on success, so a failed search leaves the caller's values
        // alone. A run never goes past its line; to continue, the caller adds the length of
        // outText to the column.
        ioLine = line;
        ioColumn = column;
        outText = VString(l.fText.GetCPointer() + column, end - column);
        return true;
    }
    return false;
}

bool VCodeEditorDocument::IsInSelection(int32_t inLine, int32_t inColumn, bool) const
{
    if (inLine < fSelStartLine || inLine > fSelEndLine)
        return false;
    if (inLine == fSelStartLine && inColumn < fSelStartColumn)
        return false;
    // The end column itself counts as inside here, though GetSelectedText leaves its character
    // out. An empty selection therefore contains its own caret position.
    if (inLine == fSelEndLine && inColumn > fSelEndColumn)
        return false;
    return true;
}

CCodeEditorDocumentArea::CCodeEditorDocumentArea(VCodeEditorDocument* inDocument, VLegacyLanguageSyntax* inSyntax)
    : fDocument(inDocument)
{
    // Without a syntax service there is no preferences object.
    if (inSyntax != nullptr)
        fPreferences = std::make_unique<VPreferencesAbonnement>(this, inSyntax);
}

// Defined here, where VPreferencesAbonnement is a complete type, as destroying the owned object
// requires.
CCodeEditorDocumentArea::~CCodeEditorDocumentArea() = default;

int32_t CCodeEditorDocumentArea::GetStatementCount() const
{
    // An empty fStatementLines means that each line is its own statement; otherwise entry i holds
    // the first line of statement i + 1.
    if (!fStatementLines.empty())
        return int32_t(fStatementLines.size());
    return fDocument != nullptr ? fDocument->GetLineCount() : 0;
}

int32_t CCodeEditorDocumentArea::StatementToLine(int32_t inStatement) const
{
    const int32_t lines = fDocument != nullptr ? fDocument->GetLineCount() : 0;
    if (inStatement < 1)
        return 0;
    if (inStatement > GetStatementCount())
        return lines;
    return fStatementLines.empty() ? inStatement - 1 : fStatementLines[size_t(inStatement - 1)];
}

// The reverse of StatementToLine, with the same ends: a line past the text gives one more than the
// last statement. The binary search needs fStatementLines in ascending order.
int32_t CCodeEditorDocumentArea::LineToStatement(int32_t inLine) const
{
    const int32_t lines = fDocument != nullptr ? fDocument->GetLineCount() : 0;
    if (inLine < 0)
        return 1;
    if (inLine >= lines)
        return GetStatementCount() + 1;
    if (fStatementLines.empty())
        return inLine + 1;
    // The last statement starting at or before the line.
    auto after = std::upper_bound(fStatementLines.begin(), fStatementLines.end(), inLine);
    return after == fStatementLines.begin() ? 1 : int32_t(after - fStatementLines.begin());
}

void CCodeEditorDocumentArea::SetExecutionPointer(int32_t inLine, bool inCallerStyle)
{
    // Stored as given, without limits or a call of fPointerMoved; DoCommand takes a negative line
    // as no pointer.
    fPointerLine = inLine;
    fPointerCaller = inCallerStyle;
}

void CCodeEditorDocumentArea::DragExecutionPointer(int32_t inLine)
{
    const int32_t lines = fDocument != nullptr ? fDocument->GetLineCount() : 0;
    // The line count itself is allowed, so the pointer can be dragged to just after the last line.
    // fPointerMoved is called after the new line is stored and can read it.
    fPointerLine = std::clamp(inLine, 0, lines);
    if (fPointerMoved)
        fPointerMoved();
}

void CCodeEditorDocumentArea::ScrollToLine(int32_t inLine)
{
    if (inLine >= fFirstVisibleLine && inLine < fFirstVisibleLine + fVisibleLines)
        return;
    fFirstVisibleLine = std::max(0, inLine - fVisibleLines / 2);
}

int32_t CCodeEditorDocumentArea::LineAtPoint(double, double inY) const
{
    // Negative heights must be refused first: the conversion below rounds toward zero, so a point
    // just above the area would otherwise hit the first visible line.
    if (inY < 0 || fDocument == nullptr)
        return -1;
    const int32_t line = fFirstVisibleLine + int32_t(inY / fLineHeight);
    return line < fDocument->GetLineCount() ? line : -1;
}

// Looks for an exact match within single lines, letter case included. A match is selected and
// scrolled into view, so the next call goes on from there.
bool CCodeEditorDocumentArea::Find(const VString& inText, bool inBackwards)
{
    if (fDocument == nullptr || inText.IsEmpty())
        return false;
    const int32_t lines = fDocument->GetLineCount();
    int32_t startColumn = 0, endColumn = 0, startLine = 0, endLine = 0;
    fDocument->GetSelection(startColumn, endColumn, startLine, endLine);
    const std::basic_string<UniChar> needle(inText.GetCPointer(), size_t(inText.GetLength()));
    // Each line once, from the selection on, wrapping around; the line of
    // the selection is looked at again at the end for what lies on its
    // other side.
    for (int32_t step = 0; step <= lines; ++step) {
        const int32_t line = inBackwards ? ((startLine - step) % lines + lines) % lines : (endLine + step) % lines;
        VString text;
        fDocument->GetLineText(line, text);
        const std::basic_string<UniChar> hay(text.GetCPointer(), size_t(text.GetLength()));
        size_t found = std::basic_string<UniChar>::npos;
        if (!inBackwards) {
            // The first forward step starts at the selection's end, so the match already selected
            // is passed over. The last step searches that line from column 0, so a sole match is
            // found again.
            const size_t from = step == 0 ? size_t(endColumn) : 0;
            found = from <= hay.size() ? hay.find(needle, from) : std::basic_string<UniChar>::npos;
        } else if (step == 0) {
            // A backward match must begin before the selection, though it may reach into it. At
            // column 0 nothing can, and startColumn - 1 would turn into a huge size_t that
            // searches the whole line.
            found = startColumn > 0 ? hay.rfind(needle, size_t(startColumn - 1)) : std::basic_string<UniChar>::npos;
        } else {
            found = hay.rfind(needle);
        }
        if (found == std::basic_string<UniChar>::npos)
            continue;
        fDocument->SetSelection(int32_t(found), int32_t(found + needle.size()), line, line, false);
        ScrollToLine(line);
        return true;
    }
    return false;
}

// The result tells whether the command is one of the three known here, not whether it had an
// effect: without a document or service the break point commands still return true.
bool CCodeEditorDocumentArea::DoCommand(OsType inCommand)
{
    if (inCommand == FourCC("mGTO")) {
        if (fPointerLine >= 0)
            ScrollToLine(fPointerLine);
        return true;
    }
    if (inCommand != FourCC("mTBP") && inCommand != FourCC("mEBP"))
        return false;
    ISyntaxInterface* syntax = fDocument != nullptr ? fDocument->GetSyntax() : nullptr;
    if (syntax == nullptr)
        return true;
    // Break points are listed, added and removed by statement number, not by document line, so the
    // caret line is converted once for all of them.
    const int32_t statement = LineToStatement(fDocument->GetCaretLine());
    std::vector<int32_t> lines, ids;
    std::vector<bool> disabled;
    // Stays 0 when the service has no list or no entry for this statement; 0 stands for no break
    // point.
    int32_t existing = 0;
    if (syntax->GetBreakPoints(fDocument, lines, ids, disabled)) {
        for (size_t i = 0; i < lines.size() && i < ids.size(); ++i)
            if (lines[i] == statement)
                existing = ids[i];
    }
    bool off = false;
    // "mEBP" acts only on an existing break point. "mTBP" removes the one at the statement, or
    // adds one if there is none.
    if (inCommand == FourCC("mEBP")) {
        if (existing != 0)
            (void)syntax->EditBreakPoint(fDocument, existing, off);
    } else if (existing != 0) {
        syntax->RemoveBreakPoint(fDocument, statement);
    } else {
        int32_t id = 0;
        (void)syntax->AddBreakPoint(fDocument, statement, id, off);
    }
    return true;
}

}   // namespace ovak
