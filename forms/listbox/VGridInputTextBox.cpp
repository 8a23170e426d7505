// The text editor of a list box cell (see the header).
#include "forms/listbox/detail/VGridInputTextBox.h"

#include "forms/listbox/detail/VGridInputMSContextMenu.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VDataEntry.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VStyledTextLayout.h"
#include "platform/gui/VToolTip.h"
#include "platform/graphics/VFont.h"
#include "values/Conversions.h"
#include "values/VTree.h"

#include <algorithm>

using namespace ovak;

// ---------------------------------------------------------------------------
// VGridInputControl

VGridInputControl::VGridInputControl(VGridView* inView) : fView(inView) {}

VGridInputControl::~VGridInputControl() = default;

// Keeps a clone, so the caller's value stays its own. Passing null drops the value held so far.
void VGridInputControl::SetPreviousRowValue(const VGridCellValue* inValue)
{
    fPrevious.reset(inValue != nullptr ? inValue->Clone() : nullptr);
}

// A control serves one cell at a time. With column 2, row 5 attached, a call for column 2, row 6
// returns false and leaves 2, 5 in place, so DetachCell has to come first.
bool VGridInputControl::AttachCell(int32_t inColumn, int32_t inRow)
{
    if (fColumn != -1 || fRow != -1)
        return false;
    fColumn = inColumn;
    fRow = inRow;
    return true;
}

bool VGridInputControl::DetachCell()
{
    // False tells the caller that no cell was attached. One coordinate other than -1 is enough to
    // count as attached, as in AttachCell.
    if (fColumn == -1 && fRow == -1)
        return false;
    fColumn = -1;
    fRow = -1;
    return true;
}

bool VGridInputControl::GetAttachedCell(int32_t& outColumn, int32_t& outRow) const
{
    // Both outputs are written even when the result is false; they are then -1 and -1.
    outColumn = fColumn;
    outRow = fRow;
    return fColumn != -1 || fRow != -1;
}

// ---------------------------------------------------------------------------
// VGridInputTextBox

VGridInputTextBox::VGridInputTextBox(VGridView* inView, VGridColumn* inColumn) : VGridInputControl(inView)
{
    // Without a column the default format stands, and the tests below read their flags from it.
    VGridFormat format;
    if (inColumn != nullptr)
        inColumn->GetFormat(format, 0);
    bool multiStyle = false;
    // Styled text needs two consents: the column's format and the controller. The controller is
    // asked just when the format allows styles; without a controller the flag stays false and the
    // entry is plain text.
    IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
    if (format.IsMultiStyle() && controller != nullptr)
        (void)controller->AllowsMultistyle(multiStyle);
    uint32_t properties = kEditor_Always;
    if (multiStyle)
        properties |= kEditor_MultiStyle;
    if (format.AllowWordWrap())
        properties |= kEditor_WordWrap;
    if (format.IsPassword())
        properties |= kEditor_Password;
    fEditor = std::make_unique<VStyledTextEditView>();
    fEditor->SetProperties(properties);
    fEditor->SetWrap(format.AllowWordWrap());
    // The password font is set once here. UpdateFont leaves the font name alone for a password, or
    // the typed characters would be shown in the column's font.
    if (format.IsPassword())
        fEditor->SetFontName(VString("%password"));
    // A styled column with a contextual menu offers the style menu.
    if (multiStyle && inColumn != nullptr && inColumn->HasContextualMenu())
        fContextMenu = std::make_unique<VGridInputMSContextMenu>(fEditor.get());
    // Taken after the set-up above, so that whatever it did to the change stamp does not make a
    // new editor dirty.
    fCleanMark = fEditor->GetChangeStamp();
}

VGridInputTextBox::~VGridInputTextBox()
{
    // The editor's tip goes with it.
    VToolTipManager::Get().ForgetItem(this);
    // The editor holds a plain pointer to the delegate that fFilter owns. It is cleared before the
    // members are destroyed, so the editor cannot reach a deleted filter whichever of the two goes
    // first.
    if (fEditor)
        fEditor->SetTextFilterDelegate(nullptr);
}

uint32_t VGridInputTextBox::GetEditorProperties() const { return fEditor ? fEditor->GetProperties() : 0; }

bool VGridInputTextBox::_HasProperty(uint32_t inBits) const { return fEditor && fEditor->HasProperty(inBits); }

// Fills the editor from a cell value and chooses the selection. The steps depend on their order:
// the kind is recorded for the later conversion back, the old selection is read before the text is
// replaced, and the new selection is set last, on the new text.
void VGridInputTextBox::SetValueForInput(const VGridCellValue& inValue, const VGridFormat& inFormat, int32_t inSelStart,
                                         int32_t inSelEnd)
{
    if (!fEditor)
        return;
    champvar_template<256> cell{};
    // A value that cannot be converted leaves the editor as it was, its text, its selection and
    // the recorded kind included. The cell is disposed on this path too.
    if (inValue.ToCV(cell) != kCV_OK) {
        DisposeCV(&cell);
        return;
    }
    // GetValueFromInput and _ConvertInput read this kind to convert the text back, so it has to be
    // that of the value shown last.
    fValueKind = uint16_t(inValue.GetValueKind());
    // The text to edit with the entry filter's mask and the column's date
    // format (the only part of the format an entry takes).
    VString text;
    if (!inValue.IsNull()) {
        // The mask is retained for this one conversion and released right after it. Without a
        // filter the conversion runs with a null mask.
        VEntryFilterMask* mask = fFilter ? fFilter->RetainEntryFilterMask() : nullptr;
        (void)VFormObject_runtime::ConvertValueForInput(cell, mask, inFormat.GetDateFormat(), text);
        if (mask != nullptr)
            mask->Release();
    }
    DisposeCV(&cell);
    int32_t oldStart = 0, oldEnd = 0;
    // Read before the text is replaced, because the cases at the end compare the old selection
    // with the old text.
    fEditor->GetSelection(oldStart, oldEnd);
    const VString old = inValue.IsNull() ? VString() : fEditor->GetText();
    // A negative end stands for the end of the text: with "abcd" in the editor, 0 and -1 become 0
    // and 4, which the whole-text test below recognises.
    if (oldEnd < 0)
        oldEnd = int32_t(old.GetLength());
    // Counts this fill as a change of its own: IsDirty compares the count as well as the editor's
    // stamp, so the editor is dirty after a fill until SetDirty(false) is called.
    ++fFills;
    if (_HasProperty(kEditor_MultiStyle)) {
        // Span text; markup that does not parse is taken as it stands.
        StErrorSilence silence;
        if (!fEditor->SetSpanText(text))
            fEditor->SetText(text);
        // Read back because the markup is gone from the editor's text; the caret position below
        // counts characters of the text as edited, not of the span source.
        text = fEditor->GetText();
    } else {
        fEditor->SetText(text);
    }
    if (text.IsEmpty())
        return;
    // The caller's range comes first: 2 and 5 select three characters, 0 and -1 the whole text.
    // For other arguments the former state decides: an editor that was empty gets its caret at the
    // end, a text that was wholly selected is wholly selected again (0 to 2 of "12" becomes 0 to 4
    // of "1234"), and otherwise the old selection is put back.
    if (inSelStart >= 0 && inSelStart < inSelEnd)
        fEditor->Select(inSelStart, inSelEnd, false);
    else if (inSelStart == 0 && inSelEnd == -1)
        (void)fEditor->SelectAll(false);
    else if (old.IsEmpty())
        fEditor->Select(int32_t(text.GetLength()), int32_t(text.GetLength()), false);
    else if (oldStart == 0 && oldEnd >= int32_t(old.GetLength()))
        (void)fEditor->SelectAll(false);
    else
        fEditor->Select(oldStart, oldEnd, false);
}

// The caller owns the result. Null means that there is no editor, no previous value to build on,
// or that the text was refused.
VGridCellValue* VGridInputTextBox::GetValueFromInput()
{
    if (!fEditor)
        return nullptr;
    VString text = fEditor->GetText();
    // For kinds other than time and duration the filter turns the displayed text into its raw form
    // before the conversion. The text of a time or a duration is converted as it is displayed.
    if (fValueKind != VK_TIME && fValueKind != VK_DURATION) {
        if (ITextFilterDelegate* filter = fEditor->GetTextFilterDelegate()) {
            VString raw;
            (void)filter->Analyse(text, raw);
            text = raw;
        }
    }
    return _ConvertInput(text);
}

// Turns a text into a new value modelled on the previous row value, without touching the editor,
// so the drop-down can use it for a chosen item as well. Null stands for a refused text; on
// success the caller owns the value.
VGridCellValue* VGridInputTextBox::_ConvertInput(const VString& inText) const
{
    const VGridCellValue* previous = GetPreviousRowValue();
    // The previous value supplies the type of the result, so nothing can be converted before
    // SetPreviousRowValue has given one.
    if (previous == nullptr)
        return nullptr;
    const VString& text = inText;
    // A copy of its own: an object cell's object is the array's, and a
    // converted value must not reach it before it is validated and stored.
    auto* value = new VGridCellValue(*previous, VGridCellValue::kGCV_Keep);
    // A cell value may have no scalar inside, as with an object. Both cases are handled apart,
    // here for an empty text and again when the converted value is stored.
    VValueSingle* scalar = value->GetVValue();
    // An empty text in a text cell is a real value, so it goes on through the validation and the
    // excluded lists like other texts.
    if (text.IsEmpty() && fValueKind != VK_STRING) {
        // An empty entry is the null value, but in a text cell.
        if (scalar != nullptr)
            scalar->SetNull(true);
        else if (value->IsObject())
            value->FromString(VString());
        return value;
    }
    const uint8_t kind = ValueKindTotypKind(fValueKind);
    champvar_template<256> cell{};
    VString message;
    // A value of the excluded lists (the column's, and the one of its
    // reference) is no value: numbers, dates and times by what the items
    // read as, texts as the entries compare them.
    bool refused = !ConvertAndValidateInputText(text, kind, &cell, message);
    // Each check runs just when the ones before it passed: first the conversion, which fills the
    // cell, then the column's own tree, then the list known by its number. The list checks need
    // the cell filled.
    if (!refused && fExcludedTree)
        refused = IsRefusedByChoiceLists(text, &cell, nullptr, fExcludedTree.Get(), nullptr);
    if (!refused && fExcludedList != 0) {
        // The controller hands out the list retained, hence the release after use. If there is no
        // controller or the list cannot be had, this check refuses nothing.
        IGridViewController* controller = GetGridView() != nullptr ? GetGridView()->GetController() : nullptr;
        VTree* list = nullptr;
        if (controller != nullptr && controller->RetainVTreeByID(fExcludedList, list) == kGridCtl_Done &&
            list != nullptr) {
            refused = IsRefusedByChoiceLists(text, &cell, nullptr, list, nullptr);
            list->Release();
        }
    }
    // Both the cell and the copy made above belong to this method, so they are freed before null
    // is returned.
    if (refused) {
        DisposeCV(&cell);
        delete value;
        return nullptr;
    }
    // The copy's scalar is filled in place. If the cell does not convert to it, the scalar reads
    // the text itself.
    if (scalar != nullptr) {
        if (CVToVValue(cell, *scalar) != 0)
            scalar->FromString(text);
    } else {
        // Without a scalar the conversion allocates a value that this method has to delete once it
        // has been handed to the result. The text is the fallback here too.
        const VValueSingle* converted = nullptr;
        if (CVToVValue(cell, &converted) == 0 && converted != nullptr) {
            value->FromValue(*converted);
            delete converted;
        } else {
            value->FromString(text);
        }
    }
    DisposeCV(&cell);
    return value;
}

// Builds a span text from the editor's runs and returns it in a clone of the previous value, which
// the caller owns. The flag decides where the defaults go: into the base style of the output, or
// out of each run that merely repeats them.
VGridCellValue* VGridInputTextBox::GetMultiStyleValueFromInput(bool inStoreWithDefault, const VGridFont& inDefaults,
                                                               uint32_t inBackColor)
{
    const VGridCellValue* previous = GetPreviousRowValue();
    if (previous == nullptr)
        return nullptr;
    // The defaults: opaque black on the row's colour, the column font's
    // name, size and style, left justified.
    VTextStyle defaults;
    // Marks which attributes of the style are set. An attribute filled below without its flag here
    // would not be declared as part of the defaults.
    defaults.fSet = VTextStyle::kColor | VTextStyle::kBackColor | VTextStyle::kBold | VTextStyle::kItalic |
                    VTextStyle::kUnderline | VTextStyle::kStrike | VTextStyle::kFont | VTextStyle::kSize;
    defaults.fColor = 0xFF000000;
    defaults.fBackColor = inBackColor;
    defaults.fBold = inDefaults.IsBold();
    defaults.fItalic = inDefaults.IsItalic();
    defaults.fUnderline = inDefaults.IsUnderline();
    defaults.fFont = inDefaults.GetFontName();
    defaults.fSize = inDefaults.GetSize();
    VString span;
    if (fEditor) {
        const VStyledText& edited = fEditor->GetStyledText();
        VStyledText out;
        if (inStoreWithDefault)
            out.SetBaseStyle(defaults);
        // The runs are appended one after another, and position is where the next one starts: runs
        // of 2 and 3 characters take 0 to 2 and 2 to 5.
        int32_t position = 0;
        for (const VTextRun& run : edited.GetRuns()) {
            // A run holds its own attributes, so it is laid over the editor's base style first.
            // Otherwise what a run takes from the base would be missing from the output.
            VTextStyle style = edited.GetBaseStyle();
            style.Overlay(run.fStyle);
            // Without the defaults stored, what equals them is left out.
            if (!inStoreWithDefault)
                style = style.DifferenceFrom(defaults);
            const VString text(reinterpret_cast<const UniChar*>(run.fText.data()), VIndex(run.fText.size()));
            const int32_t end = position + int32_t(run.fText.size());
            // A reference is inserted with its kind and source as well as its shown text; inserted
            // as plain text it would lose what it refers to.
            if (run.IsRef())
                out.ReplaceByRef(position, position, eSpanTextRef(run.fRefKind), run.fRefSource, text);
            else
                out.Replace(position, position, VStyledText(text));
            // Styled after the insertion, since the range from position to end exists in the
            // output just from then on.
            out.ApplyStyle(position, end, style);
            position = end;
        }
        span = out.ToSpan();
    }
    VGridCellValue* value = previous->Clone();
    value->FromString(span);
    return value;
}

// A contextual click opens the style menu when there is one. Without a menu it places the caret
// like a plain press.
bool VGridInputTextBox::DoMouseDown(const VMouseEvent& inEvent, const VPoint& inLocal, const VRect& inCell,
                                    const VPoint& inGlobal)
{
    if (!fEditor)
        return false;
    if (inEvent.IsContextualClick() && fContextMenu) {
        fContextMenu->DoContextMenu(inGlobal, gDatabase_dial8z);
        return true;
    }
    // The caret goes to the character under the press.
    const VRect editor = GetTextEditorRect(inCell);
    // The layout comes from the same method as the drawing, with the same width, so the character
    // found is the one seen under the pointer.
    VTextLayout layout;
    _LayOutEditor(layout, editor.width);
    const VPoint scroll = fEditor->GetScrollPosition();
    // Takes the point from the cell's coordinates to those of the text: with the press at x 50,
    // the editor at x 2 and the text scrolled by 30, the layout is asked for x 78.
    const VIndex index =
        layout.GetCaretIndexAt(VPoint{inLocal.x - editor.x + scroll.x, inLocal.y - editor.y + scroll.y});
    fEditor->Select(int32_t(index), int32_t(index), true);
    return true;
}

void VGridInputTextBox::SetMaxChar(const VValueSingle& inMax)
{
    // A negative maximum becomes 0 before the cast; -5 cast directly to an unsigned number would
    // be a limit above four thousand million.
    if (fEditor)
        fEditor->SetTextLimit(uint32_t(std::max<int32_t>(0, inMax.GetLong())));
}

void VGridInputTextBox::SetDirty(bool inDirty)
{
    // Clean is a snapshot of two counters, the editor's change stamp and the number of fills. Both
    // have to be taken together, or IsDirty would still see a difference in the other one.
    if (!inDirty && fEditor) {
        fCleanMark = fEditor->GetChangeStamp();
        fCleanFills = fFills;
    }
}

bool VGridInputTextBox::IsDirty() const
{
    return fEditor && (fEditor->GetChangeStamp() != fCleanMark || fFills != fCleanFills);
}

int32_t VGridInputTextBox::HandleKeyDown(const VKeyEvent& inKey)
{
    if (!fEditor)
        return kGridKey_NotHandled;
    // A key the editor does not take is reported as not handled, so the caller can give it another
    // meaning.
    if (!fEditor->HandleKey(inKey))
        return kGridKey_NotHandled;
    // A handled key may have changed the text or moved the caret out of the visible part.
    ScrollToSelection();
    return kGridKey_Handled;
}

void VGridInputTextBox::UpdateFont(const VGridFont& inFont, uint32_t inMask)
{
    (void)inMask;
    if (!fEditor)
        return;
    // The editor shows its text in the font (name, size and style), its
    // justification and its colour; a password keeps its bullets.
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(inFont));
    fEditor->SetDrawingFont(font.Get());
    if (!_HasProperty(kEditor_Password) && !inFont.GetFontName().IsEmpty())
        fEditor->SetFontName(inFont.GetFontName());
    fEditor->SetJustification(EditorJustification(inFont.GetHAlignment()));
    // Keeps the grid's own alignment number, not the translated one the editor was just given.
    fHAlign = inFont.GetHAlignment();
    if (inFont.GetVAlignment() != fVAlign)
        fVAlign = inFont.GetVAlignment();
    VColor color;
    inFont.GetColor(color);
    fEditor->SetDefaultTextColor(color);
}

// The grid and the editor number their justifications differently, so a grid value must not be
// passed on directly: 1 becomes 3, and 3 becomes 5. A number outside 0 to 3 gives 0.
int32_t VGridInputTextBox::EditorJustification(int32_t inHAlignment)
{
    switch (inHAlignment) {
        case 0:
            return 1;
        case 1:
            return 3;
        case 2:
            return 2;
        case 3:
            return 5;
        default:
            return 0;
    }
}

void VGridInputTextBox::SetEntryFilter(const VString& inFilter, VDBLanguageContext* inContext, uint8_t inTypeKind)
{
    if (!fEditor)
        return;
    // Made once and reused for later filters. It is made even for an empty filter, which then
    // leaves the editor as it is.
    if (!fFilter)
        fFilter = std::make_unique<V8ZTextFilterDelegate>();
    if (inFilter.IsEmpty())
        return;
    const VString placeholder = fFilter->SetEntryFilter(inFilter, inContext, inTypeKind);
    // The editor gets a borrowed pointer; fFilter stays the owner. A filter that turns out empty
    // is not installed, so GetValueFromInput then skips the analysis.
    fEditor->SetTextFilterDelegate(fFilter->IsFilterEmpty() ? nullptr : fFilter.get());
    fEditor->SetPlaceholderText(placeholder);
}

void VGridInputTextBox::SetBackColor(uint32_t inRGBA)
{
    fBackColor = inRGBA;
    if (fEditor)
        fEditor->SetBackgroundColor(inRGBA);
}

void VGridInputTextBox::SelectAll()
{
    if (fEditor)
        (void)fEditor->SelectAll(false);
}

void VGridInputTextBox::_FillWhite(VGraphicContext& ioContext, const VRect& inCell) const
{
    // The fill leaves the cell's grid lines visible.
    VRect fill = inCell;
    // One point less on each axis, two when the grid line of that direction is shown: a cell of
    // 100 by 20 is filled over 98 by 18 with both lines and over 99 by 19 with none.
    fill.width -= fVGrid ? 2 : 1;
    fill.height -= fHGrid ? 2 : 1;
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(fill);
}

// The one place where the editor's text is laid out. Drawing, caret placement and scrolling all go
// through it, so a change here keeps them in step. The editor must exist: the callers test that
// before they call.
void VGridInputTextBox::_LayOutEditor(VTextLayout& ioLayout, double inWidth) const
{
    // The editor's font, colour and justification; an empty entry shows its
    // placeholder in grey; a styled text shows its runs as it is edited.
    const bool empty = fEditor->GetText().IsEmpty();
    const VFont* font = fEditor->GetDrawingFont();
    ioLayout.SetText(empty ? fEditor->GetPlaceholderText() : fEditor->GetDisplayedText());
    ioLayout.SetFont(font);
    ioLayout.SetColor(empty ? VColor(160, 160, 160) : fEditor->GetDefaultTextColor());
    if (!empty && _HasProperty(kEditor_MultiStyle) && !fEditor->IsPasswordView())
        ApplyStyledTextToLayout(ioLayout, fEditor->GetStyledText(), font);
    ioLayout.SetAlignment(fEditor->GetTextAlignment());
    ioLayout.SetMaxWidth(inWidth, _HasProperty(kEditor_WordWrap));
}

void VGridInputTextBox::_DrawEditor(VGraphicContext& ioContext, const VRect& inEditor) const
{
    if (!fEditor)
        return;
    VTextLayout layout;
    _LayOutEditor(layout, inEditor.width);
    // The text shows where it is scrolled to, inside the editor's rectangle.
    const VPoint scroll = fEditor->GetScrollPosition();
    // Scrolling moves the text the other way: with the editor at x 2 and a scroll of 30 the text
    // starts at x -28, and the clip below hides what falls outside the editor.
    const VPoint origin{inEditor.x - scroll.x, inEditor.y - scroll.y};
    ioContext.SaveContext();
    ioContext.ClipRect(inEditor);
    int32_t start = 0, end = 0;
    fEditor->GetSelection(start, end);
    // The highlight is painted before the text so that it lies behind it. The text is tested too,
    // because for an empty entry the layout holds the placeholder, which is not selectable text.
    if (start != end && !fEditor->GetText().IsEmpty()) {
        const VRect from = layout.GetCaretRect(start), to = layout.GetCaretRect(end);
        ioContext.SetFillColor(VColor(180, 213, 255));
        ioContext.FillRect(VRect{origin.x + from.x, origin.y + from.y, to.x - from.x, from.height});
    }
    ioContext.DrawTextLayout(layout, origin);
    (void)ioContext.RestoreContext();
}

void VGridInputTextBox::_LayOutForScrolling(VTextLayout& ioLayout, VRect& outEditor)
{
    // The cell is placed at 0, 0 because scrolling depends on its size, not on where it stands in
    // the grid.
    outEditor = GetTextEditorRect(VRect{0, 0, fCell.width, fCell.height});
    _LayOutEditor(ioLayout, outEditor.width);
    // The caret after the last character keeps a point of room.
    const VRect bounds = ioLayout.GetBounds();
    // The largest offset is what the text has beyond the editor: a text 120 wide from x 0 in an
    // editor 76 wide can scroll to 45, the extra point included.
    fEditor->SetScrollRange(bounds.x, bounds.x + bounds.width + 1 - outEditor.width, bounds.height - outEditor.height);
}

void VGridInputTextBox::SetCellRect(const VRect& inCell)
{
    // Compared before fCell is overwritten. A cell that just moves keeps the scroll position its
    // user left; a new size may hide the caret, so the selection is brought into view again.
    const bool resized = inCell.width != fCell.width || inCell.height != fCell.height;
    fCell = inCell;
    if (resized)
        ScrollToSelection();
}

void VGridInputTextBox::ScrollToSelection()
{
    // Does nothing until SetCellRect has given a cell with a real size, so callers may use it at
    // any time after an edit.
    if (!fEditor || fCell.width <= 0 || fCell.height <= 0)
        return;
    VTextLayout layout;
    VRect editor;
    _LayOutForScrolling(layout, editor);
    int32_t start = 0, end = 0;
    fEditor->GetSelection(start, end);
    // The end of the selection, then its start, which wins when both do
    // not fit.
    fEditor->ScrollToShow(layout.GetCaretRect(end), editor.width, editor.height);
    if (start != end)
        fEditor->ScrollToShow(layout.GetCaretRect(start), editor.width, editor.height);
}

bool VGridInputTextBox::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    if (!fEditor || fCell.width <= 0 || fCell.height <= 0)
        return false;
    // The sign is turned and the fraction cut off: a delta of -2.7 gives 2, and one of 0.6 gives
    // 0, which does not scroll.
    const auto dx = int32_t(-inDeltaX), dy = int32_t(-inDeltaY);
    VTextLayout layout;
    VRect editor;
    _LayOutForScrolling(layout, editor);
    bool took = false;
    // One unit scrolls by the height of the caret at the start of the text, about a line. The
    // wheel counts as taken even when the text could move no further.
    if (dy != 0 && _HasProperty(kEditor_WheelVertical)) {
        (void)fEditor->ScrollBy(0, dy * layout.GetCaretRect(0).height);
        took = true;
    }
    if (dx != 0 && _HasProperty(kEditor_WheelHorizontal)) {
        (void)fEditor->ScrollBy(12.0 * dx, 0);
        took = true;
    }
    return took;
}

void VGridInputTextBox::DoDraw(VGraphicContext& ioContext, const VRect& inCell) const
{
    ioContext.SaveContext();
    // The outer clip confines the fill and the text to the cell. _DrawEditor narrows it further to
    // the editor's rectangle and restores it.
    ioContext.ClipRect(inCell);
    _FillWhite(ioContext, inCell);
    _DrawEditor(ioContext, GetTextEditorRect(inCell));
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// Edit actions

bool VGridInputTextBox::DoCut()
{
    const bool done = fEditor && fEditor->DoCut();
    ScrollToSelection();
    return done;
}

bool VGridInputTextBox::DoCopy() { return fEditor && fEditor->DoCopy(); }

bool VGridInputTextBox::DoPaste()
{
    if (fEditor)
        (void)fEditor->DoPaste();
    ScrollToSelection();
    return false;
}

bool VGridInputTextBox::DoClear()
{
    if (!fEditor)
        return false;
    int32_t start = 0, end = 0;
    fEditor->GetSelection(start, end);
    // With a bare caret there is nothing to remove, and the text stays as it is.
    if (start >= end)
        return false;
    const bool done = fEditor->SetSpanText(VString(), start, end);
    // The old end no longer belongs to the same text, so the selection collapses to its start:
    // after 3 to 7 is removed the caret stands at 3.
    fEditor->Select(start, start, true);
    ScrollToSelection();
    return done;
}

bool VGridInputTextBox::CanUndo() const { return fEditor && fEditor->CanUndo(); }

bool VGridInputTextBox::CanRedo() const { return fEditor && fEditor->CanRedo(); }

bool VGridInputTextBox::DoUndo()
{
    const bool done = fEditor && fEditor->DoUndo();
    // The text and caret may be elsewhere after the step, so the view follows them; DoRedo does
    // the same.
    ScrollToSelection();
    return done;
}

bool VGridInputTextBox::DoRedo()
{
    const bool done = fEditor && fEditor->DoRedo();
    ScrollToSelection();
    return done;
}

void VGridInputTextBox::ResetUndoRedo()
{
    if (fEditor)
        fEditor->ResetUndoRedo();
}

// Actions with other names keep the state they came with, so several objects can fill in the same
// collection.
void VGridInputTextBox::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates) const
{
    // Without an editor both ends stay 0, which disables cut and copy.
    int32_t start = 0, end = 0;
    if (fEditor)
        fEditor->GetSelection(start, end);
    const bool hasText = VScrap::GetPublicScrap().IsTextAvailable();
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        const VString& name = it->second.Action();
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        if (is("cut") || is("copy"))
            it->second.SetStateEnabled(start != end);
        else if (is("paste"))
            it->second.SetStateEnabled(hasText);
        else if (is("clear") || is("selectAll"))
            it->second.SetStateEnabled(true);
        else if (is("undo"))
            it->second.SetStateEnabled(CanUndo());
        else if (is("redo"))
            it->second.SetStateEnabled(CanRedo());
    }
}

// True means that the name is one of these actions, not that it changed something: "clear" without
// a selection still returns true, although DoClear returns false.
bool VGridInputTextBox::InvokeEditAction(const VString& inAction)
{
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), false); };
    if (is("cut"))
        return (void)DoCut(), true;
    if (is("copy"))
        return (void)DoCopy(), true;
    if (is("paste"))
        return (void)DoPaste(), true;
    if (is("clear"))
        return (void)DoClear(), true;
    if (is("selectAll"))
        return DoSelectAll(), true;
    if (is("undo"))
        return (void)DoUndo(), true;
    if (is("redo"))
        return (void)DoRedo(), true;
    // False leaves an unknown action to the caller.
    return false;
}
