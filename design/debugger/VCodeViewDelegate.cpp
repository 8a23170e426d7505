// The code view of the debugger window as a list view: rows for the
// source's lines, the line selection, the pointer moved by the mouse and
// the code view's context menu.
#include "design/debugger/detail/VCodeViewDelegate.h"

#include "design/debugger/VDebugWindowDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"

using namespace ovak;

VString VCodeViewDelegate::LineText(int32_t inLine) const
{
    CCodeEditorDocumentArea* area = fOwner.GetCodeArea();
    VCodeEditorDocument* document = fOwner.GetDocument();
    VString text;
    if (area == nullptr || document == nullptr)
        return text;
    // The break point's mark, then the pointer's.
    switch (fOwner.GetBreakMark(inLine)) {
        case VDebugWindowDelegate::kBreakMark_On:
            text.AppendUniChar(kBreakMarkOn);
            break;
        case VDebugWindowDelegate::kBreakMark_Disabled:
            text.AppendUniChar(kBreakMarkDisabled);
            break;
        default:
            text.AppendUniChar(u' ');
            break;
    }
    const bool pointer = inLine == area->GetExecutionPointerLine();
    text.AppendString(VString(!pointer ? "   " : area->IsPointerInCallerStyle() ? "=> " : "-> "));
    VString line;
    document->GetLineText(inLine, line);
    text.AppendString(line);
    return text;
}

void VCodeViewDelegate::Refill()
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    VCodeEditorDocument* document = fOwner.GetDocument();
    if (tree == nullptr)
        return;
    TVSetRedraw(tree, false);
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
        TVDeleteItem(tree, row);
    fRows.clear();
    const int32_t lines = document != nullptr ? document->GetLineCount() : 0;
    int32_t previous = -1;
    for (int32_t line = 0; line < lines; ++line) {
        VString label = LineText(line);
        TVItemInfo info;
        info.label = &label;
        info.flags = kTVFlag_LabelOnly;
        info.icon = info.expandedIcon = -1;
        previous = TVInsertItem(tree, -1, previous, &info);
        fRows.push_back(previous);
    }
    // The document's selection stays selected; the pointer is in sight.
    if (document != nullptr && !document->IsSelectionEmpty()) {
        int32_t startColumn = 0, endColumn = 0, startLine = 0, endLine = 0;
        document->GetSelection(startColumn, endColumn, startLine, endLine);
        if (const int32_t row = RowOfLine(startLine); row != -1)
            (void)tree->SelectItem(row, false, false);
    }
    TVSetRedraw(tree, true);
    if (CCodeEditorDocumentArea* area = fOwner.GetCodeArea())
        if (const int32_t row = RowOfLine(area->GetExecutionPointerLine()); row != -1)
            TVEnsureVisible(tree, row, false);
}

int32_t VCodeViewDelegate::LineOfRow(int32_t inRow) const
{
    for (size_t line = 0; line < fRows.size(); ++line)
        if (fRows[line] == inRow && inRow != -1)
            return int32_t(line);
    return -1;
}

int32_t VCodeViewDelegate::RowOfLine(int32_t inLine) const
{
    return inLine >= 0 && size_t(inLine) < fRows.size() ? fRows[size_t(inLine)] : -1;
}

void VCodeViewDelegate::DoPageOpened(VFormObject_listView* inView)
{
    fView = inView;
    Refill();
}

void VCodeViewDelegate::DoPageClosed(VFormObject_listView* inView)
{
    if (fView == inView) {
        fView = nullptr;
        fRows.clear();
        fDraggingPointer = false;
    }
}

int32_t VCodeViewDelegate::LineAt(double inX, double inY) const
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    if (tree == nullptr)
        return -1;
    TVHitCode code = kTVHit_None;
    const int32_t row = tree->HitTest(VPoint{inX, inY}, code);
    if (row != -1)
        return LineOfRow(row);
    // Under the last line: the end position, after the last statement.
    VRect last;
    if (!fRows.empty() && tree->GetItemRect(fRows.back(), last) && inY >= last.y + last.height &&
        fView->GetTreeViewRect().Contains(VPoint{inX, inY}))
        return int32_t(fRows.size());
    return -1;
}

void VCodeViewDelegate::SelectLine(int32_t inLine)
{
    VCodeEditorDocument* document = fOwner.GetDocument();
    if (document == nullptr || inLine < 0 || inLine >= document->GetLineCount())
        return;
    VString text;
    document->GetLineText(inLine, text);
    document->SetSelection(0, text.GetLength(), inLine, inLine, false);
}

bool VCodeViewDelegate::DoMouseDown(VFormObject_listView*, double inX, double inY)
{
    fPressLine = LineAt(inX, inY);
    CCodeEditorDocumentArea* area = fOwner.GetCodeArea();
    // The pointer of the stopped frame follows the mouse to its release.
    if (area != nullptr && fPressLine != -1 && fPressLine == area->GetExecutionPointerLine() &&
        !area->IsPointerInCallerStyle()) {
        fDraggingPointer = true;
        return true;
    }
    // Any other press selects its line (the control selects its row).
    SelectLine(fPressLine);
    return false;
}

void VCodeViewDelegate::DoMouseUp(VFormObject_listView*, double inX, double inY)
{
    if (!fDraggingPointer)
        return;
    fDraggingPointer = false;
    CCodeEditorDocumentArea* area = fOwner.GetCodeArea();
    const int32_t line = LineAt(inX, inY);
    if (area == nullptr)
        return;
    if (line == -1 || line == fPressLine) {
        // Released where it was pressed: a click on the pointer's line.
        SelectLine(fPressLine);
        Refill();
        return;
    }
    area->DragExecutionPointer(line);
}

bool VCodeViewDelegate::DoTVCallBack(VFormObject_listView*, TVMessage, TVMessageData*)
{
    // The rows keep their texts and the source is read only: nothing to answer.
    return false;
}

void VCodeViewDelegate::DoContextualMenu(VFormObject_listView* inView, const VMouseEvent& inEvent, const VWindow&)
{
    fView = inView;
    const VPoint at = inView->GetContextualPoint();
    // The menu's line is selected, as a click would.
    const int32_t line = LineAt(at.x, at.y);
    SelectLine(line);
    Refill();
    fOwner.ContextualMenuAtLine(line, inEvent.GetPosition());
}

bool VCodeViewDelegate::DoActionEx(VFormObject_listView*, const VString& inAction)
{
    VCodeEditorDocument* document = fOwner.GetDocument();
    if (document == nullptr || !inAction.EqualToString(VString("copy"), true))
        return false;
    if (!document->IsSelectionEmpty()) {
        VString selected;
        document->GetSelectedText(selected);
        VPasteboard::Get().Clear();
        VPasteboard::Get().SetText(selected);
    }
    return true;
}

VString VCodeViewDelegate::GetTipAt(VFormObject_listView*, int32_t inItem, int32_t inCharacter)
{
    // Each row starts with the break point's and the pointer's marks: the
    // column is counted after them.
    constexpr int32_t kMarkLength = 4;
    VString tip;
    VCodeEditorDocument* document = fOwner.GetDocument();
    ISyntaxInterface* syntax = document != nullptr ? document->GetSyntax() : nullptr;
    if (syntax == nullptr)
        syntax = VLegacyLanguageSyntax::Get();
    const int32_t line = LineOfRow(inItem);
    if (document == nullptr || syntax == nullptr || line < 0 || inCharacter < kMarkLength)
        return tip;
    int32_t kind = 0;
    syntax->GetTip(document, line, inCharacter - kMarkLength, tip, kind);
    return tip;
}
