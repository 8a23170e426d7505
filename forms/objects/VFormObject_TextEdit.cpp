// The text entry object: its edit view and filter, focus, keys, the typed
// text and its drawing.
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/VFormEventCodes.h"
#include "forms/objects/detail/VKeystroke.h"

#include <algorithm>
#include <cwctype>

#include "forms/drawing/VI_ThemeTables.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "opening/dialogs/VSpellCheckerDialog.h"
#include "platform/core/VIntlMgr.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicContextScopes.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VIMEManager.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/ChampVar.h"
#include "values/EntryAttributes8Z.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"
#include "forms/records/VControlKinds.h"
#include "forms/objects/VFormObjectKindList.h"

using namespace ovak;

namespace {

using formevent::kEvent_AfterKeystroke;
using formevent::kEvent_BeforeKeystroke;
using formevent::kEvent_SelectionChange;

const VColor kEntryBackground(255, 255, 255);
const VColor kEntryFrame(128, 128, 128);
const VColor kText(0, 0, 0);
const VColor kPlaceholderText(160, 160, 160);
const VColor kSelection(179, 215, 255);

}   // namespace

VFormObject_TextEdit::~VFormObject_TextEdit()
{
    LeaveInputMethod();
    if (fView != nullptr)
        fView->SetTextFilterDelegate(nullptr);
}

namespace {

const char* const kNeverEnterable = "MES_C_mess1";
constexpr int32_t kNoDialect = -2;

}   // namespace

bool VFormObject_TextEdit::GetEnterable() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || GetName().EqualToString(VString(kNeverEnterable), true))
        return false;
    if (record->entryAttributes != nullptr && *record->entryAttributes != nullptr)
        return (*record->entryAttributes)->enterable != 0;
    return record->controlKind == kControlKind_Entry;
}

bool VFormObject_TextEdit::AcceptsTyping() const
{
    // A field is typed into only while the data entry edits its record.
    return GetEnterable() && (dynamic_cast<VDataSource_field*>(GetDataSource()) == nullptr || _IsFieldEnterable());
}

bool VFormObject_TextEdit::IsPassword() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr && record->font.GetFontName().EqualToString(VString("%password"), false);
}

bool VFormObject_TextEdit::IsRightToLeft() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr && record->keyboardDialect != kNoDialect &&
           VIntlMgr::IsRightToLeftDialect(record->keyboardDialect);
}

int32_t VFormObject_TextEdit::GetViewJustification(int32_t inDisplayJustification) const
{
    const lienobj* record = GetActiveRecord();
    int32_t justification = inDisplayJustification;
    if (justification == 0 && record != nullptr)
        justification = record->font.GetJustification();
    // Forms are laid out from the left: a right-to-left text that gives no
    // justification goes right.
    if (justification == 0 && IsRightToLeft())
        justification = VLayoutObjectFontSpec::kJust_Right;
    return EightZJustToVMultiStyleTextEditJust(uint8_t(justification));
}

VFormObject_TextEdit::MultiLineOptions VFormObject_TextEdit::ApplyMultiline(VRect& ioRect, double inLineHeight,
                                                                            bool inEnlarge) const
{
    MultiLineOptions options;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return options;
    int32_t horizontalMode = 0, verticalMode = 0;
    GetRecordScrollBarsMode(horizontalMode, verticalMode);
    const bool verticalBar = verticalMode != VStyledTextEditView::kSTEV_BarHidden;
    const bool horizontalBar = horizontalMode != VStyledTextEditView::kSTEV_BarHidden;
    const bool tall = ioRect.height >= 1.5 * inLineHeight;
    const uint8_t kind = GetValueKind();
    const bool enlarge = inEnlarge && kind != CV_LegacyPicture && kind != CV_Picture;
    const double bar = vitheme::GetScrollBarSize();
    const auto multiLine = [&] {
        options.fMultiLine = true;
        options.fWrap = true;
    };
    const auto addVerticalBar = [&] {
        options.fVerticalBar = true;
        if (enlarge) {
            // At the right of the text, at its left for a right-to-left one.
            ioRect.width += bar;
            if (IsRightToLeft())
                ioRect.x -= bar;
        }
    };
    constexpr uint8_t kWrapAutomatic = 0, kWrapNone = 2;
    switch (record->multiLine) {
        case 1:   // yes
            multiLine();
            if (verticalBar)
                addVerticalBar();
            if (record->wordWrap == kWrapNone)
                options.fWrap = false;   // scrolls sideways instead
            else if (!verticalBar && record->wordWrap == kWrapAutomatic)
                options.fWrap = tall;
            break;
        case 2:   // no: one line, scrolled sideways
            break;
        default:   // automatic
            if (verticalBar) {
                multiLine();
                addVerticalBar();
            } else if (tall) {
                multiLine();
            }
            break;
    }
    if (horizontalBar) {
        options.fWrap = false;
        options.fHorizontalBar = true;
        if (enlarge)
            ioRect.height += bar;
    }
    return options;
}

void VFormObject_TextEdit::ApplyOptionsToView(VStyledTextEditView& ioView, const MultiLineOptions& inOptions) const
{
    ioView.SetMultiLine(inOptions.fMultiLine);
    ioView.SetWrap(inOptions.fWrap);
    ApplyScrollingToView(ioView);
}

void VFormObject_TextEdit::ApplyScrollingToView(VStyledTextEditView& ioView) const
{
    int32_t horizontalMode = 0, verticalMode = 0;
    GetRecordScrollBarsMode(horizontalMode, verticalMode);
    ioView.SetVerticalScrolling(ioView.IsMultiLine());
    ioView.SetHorizontalScrolling((ioView.GetFlags() & VStyledTextEditView::kSTEV_Wrap) == 0 ||
                                  horizontalMode != VStyledTextEditView::kSTEV_BarHidden);
}

void VFormObject_TextEdit::GetRecordScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const
{
    outHorizontal = outVertical = VStyledTextEditView::kSTEV_BarHidden;
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (attributes == nullptr)
        return;
    const auto mode = [](uint8_t inByte) {
        return inByte <= VStyledTextEditView::kSTEV_BarAutomatic ? int32_t(inByte)
                                                                 : VStyledTextEditView::kSTEV_BarHidden;
    };
    outHorizontal = mode(attributes->horizontalScrollBar);
    outVertical = mode(attributes->verticalScrollBar);
}

void VFormObject_TextEdit::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical, VFormObjectRef* inReference)
{
    (void)inReference;
    int32_t horizontal = 0, vertical = 0;
    GetRecordScrollBarsMode(horizontal, vertical);
    const auto valid = [](int32_t inMode) {
        return inMode >= VStyledTextEditView::kSTEV_BarHidden && inMode <= VStyledTextEditView::kSTEV_BarAutomatic;
    };
    if (valid(inHorizontal))
        horizontal = inHorizontal;
    if (valid(inVertical))
        vertical = inVertical;
    lienobj* record = GetActiveRecord();
    if (record != nullptr && record->entryAttributes != nullptr && *record->entryAttributes != nullptr) {
        (*record->entryAttributes)->horizontalScrollBar = uint8_t(horizontal);
        (*record->entryAttributes)->verticalScrollBar = uint8_t(vertical);
    }
    if (fView != nullptr) {
        fView->SetScrollBarsMode(horizontal, vertical);
        ApplyScrollingToView(*fView);
    }
    Inval(false, true);
}

void VFormObject_TextEdit::GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical, VFormObjectRef* inReference)
{
    (void)inReference;
    outHorizontal = outVertical = VStyledTextEditView::kSTEV_BarHidden;
    if (fView != nullptr)
        fView->GetScrollBarsMode(outHorizontal, outVertical);
}

void VFormObject_TextEdit::GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical, VFormObjectRef* inReference)
{
    (void)inReference;
    outHorizontal = outVertical = false;
    if (fView == nullptr)
        return;
    // An automatic bar follows the text as it is now.
    (void)UpdateScrollRange(GetTextRect());
    fView->GetScrollBarsVisibility(outHorizontal, outVertical);
}

VRect VFormObject_TextEdit::GetInvalRect() const
{
    VRect rect = VFormObject_Control::GetInvalRect(false);
    // A right-to-left entry's vertical bar lies at its left.
    int32_t horizontal = 0, vertical = 0;
    GetRecordScrollBarsMode(horizontal, vertical);
    if (vertical != VStyledTextEditView::kSTEV_BarHidden && IsRightToLeft()) {
        const double bar = vitheme::GetScrollBarSize();
        rect.x -= bar;
        rect.width += bar;
    }
    return rect;
}

bool VFormObject_TextEdit::DoCanScrollWheelHorizontal() const
{
    return fView != nullptr && fView->CanScrollHorizontally();
}

bool VFormObject_TextEdit::DoCanScrollWheelVertical() const { return fView != nullptr && fView->CanScrollVertically(); }

bool VFormObject_TextEdit::DoScrollWheel(const VWheelEvent& inEvent)
{
    if (fView == nullptr)
        return false;
    (void)UpdateScrollRange(GetTextRect());
    const bool precise = inEvent.HasPreciseDeltas();
    const auto down = int32_t(-inEvent.GetDeltaY()), right = int32_t(-inEvent.GetDeltaX());
    bool moved = false;
    if (down != 0 && DoCanScrollWheelVertical())
        moved = fView->ScrollVertically(down, precise);
    if (right != 0 && DoCanScrollWheelHorizontal())
        moved = fView->ScrollBy(precise ? right : 12.0 * right, 0) || moved;
    if (moved)
        Inval(false, true);
    return moved;
}

void VFormObject_TextEdit::ConfigureView(VStyledTextEditView& ioView, const MultiLineOptions& inOptions,
                                         bool inListDisplay)
{
    const lienobj* record = GetActiveRecord();
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    ioView.SetDrawingFont(font.Get());
    ioView.SetMargins(3, 1);
    ApplyOptionsToView(ioView, inOptions);
    ioView.SetRightToLeft(IsRightToLeft());
    if (record != nullptr) {
        ioView.SetFontName(record->font.GetFontName());
        const int32_t v = record->font.GetVJustification();
        ioView.SetVerticalPlacement(v == VLayoutObjectFontSpec::kJust_Center  ? 1
                                    : v == VLayoutObjectFontSpec::kJust_Right ? 2
                                                                              : 0);
    }
    ioView.SetJustification(GetViewJustification(0));
    if (inListDisplay) {
        ioView.SetReadOnly(true);
        ioView.SetBackgroundColor(0);
        ioView.EnableIME(false);
        return;
    }
    if (record != nullptr)
        ioView.SetPlaceholderText(record->placeholder);
    ioView.EnableSpellCheck(IsSpellCheck());
    ioView.EnableContinuousSpellCheck(IsSpellCheckContinuous());
    SetTEFrameEnterable(true);
}

void VFormObject_TextEdit::DoColorsChanged()
{
    SetTEFrameEnterable(true);
    Inval(false, true);
}

void VFormObject_TextEdit::SetTEFrameEnterable(bool inWithColors)
{
    if (fView == nullptr)
        return;
    if (inWithColors || IsTransparent()) {
        VColor text, back;
        GetEntryColors(text, back, false);
        fView->SetBackgroundColor(IsTransparent()
                                      ? 0
                                      : (uint32_t(back.GetAlpha()) << 24) | (uint32_t(back.GetRed()) << 16) |
                                            (uint32_t(back.GetGreen()) << 8) | back.GetBlue());
        if (!IsStyledText())
            fView->SetDefaultTextColor(text);
    }
    fView->SetReadOnly(!AcceptsTyping());
    // Composition only for what may be typed, never for a password.
    fView->EnableIME(AcceptsTyping() && !IsPassword());
}

void VFormObject_TextEdit::CreateTEFrame()
{
    if (fView != nullptr)
        return;
    VRect rect = GetViewRect(-1);
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    const MultiLineOptions options = ApplyMultiline(rect, VFontMetrics(font.Get()).GetLineHeight(), true);
    fView = std::make_unique<VStyledTextEditView>(rect);
    int32_t horizontalMode = 0, verticalMode = 0;
    GetRecordScrollBarsMode(horizontalMode, verticalMode);
    fView->SetScrollBarsMode(horizontalMode, verticalMode);
    ConfigureView(*fView, options, false);
    fView->SetStyledScrap(IsStyledText());
    fViewDeferred = false;
    // The display form until the object takes the focus.
    VString text;
    int32_t justification = 0;
    (void)GetTextValueForDisplay(text, &justification);
    PutTextInView(text);
    fView->SetJustification(GetViewJustification(justification));
    fView->Select(0, 0, false);
    fSyncedStamp = fView->GetChangeStamp();
    RememberDisplayFormat();
}

bool VFormObject_TextEdit::CanBeVFrameTextEdit() const
{
    const uint8_t kind = GetValueKind();
    return kind != CV_LegacyPicture && kind != CV_Picture && kind != CV_Bool && kind != CV_Subtable;
}

void VFormObject_TextEdit::DoPageOpened(int32_t inPage)
{
    VFormObject_Control::DoPageOpened(inPage);
    const VFormContext* context = GetFormContext();
    if (fView != nullptr || !CanBeVFrameTextEdit() || IsInBody(true) || (context != nullptr && context->IsPrinting()))
        return;
    if (IsHidden())
        fViewDeferred = true;
    else
        CreateTEFrame();
}

void VFormObject_TextEdit::DoPageClosed(int32_t inPage)
{
    VFormObject_Control::DoPageClosed(inPage);
    fViewDeferred = false;
    // The focused object keeps its view until it has let the focus go.
    if (fView == nullptr || IsFocused())
        return;
    LeaveInputMethod();
    RemoveFilter();
    fView->SetTextFilterDelegate(nullptr);
    fContextMenu.reset();   // it reads the view it was built on
    fView.reset();
    ClearDraggedSelection();
}

void VFormObject_TextEdit::DoSetHidden(bool inHidden)
{
    VFormObject_Control::DoSetHidden(inHidden);
    if (!inHidden && fViewDeferred && fView == nullptr && IsPageOpened())
        CreateTEFrame();
}

bool VFormObject_TextEdit::GetSpellCheckDefault() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr && record->spellCheck != 0;
}

void VFormObject_TextEdit::SetSpellCheck(bool inOn)
{
    if (inOn == IsSpellCheck())
        return;
    fSpellCheck = fSpellContinuous = inOn ? 1 : 0;
    if (fView != nullptr) {
        fView->EnableSpellCheck(inOn);
        fView->EnableContinuousSpellCheck(inOn);
    }
}

void VFormObject_TextEdit::SetSpellCheckContinuous(bool inOn)
{
    if (inOn == IsSpellCheckContinuous())
        return;
    fSpellContinuous = inOn ? 1 : 0;
    if (fView != nullptr)
        fView->EnableContinuousSpellCheck(inOn);
}

void VFormObject_TextEdit::MultiLineChanged()
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    constexpr uint8_t kWrapAutomatic = 0, kWrapNormal = 1, kWrapNone = 2;
    const auto apply = [&](VStyledTextEditView& ioView) {
        switch (record->multiLine) {
            case 1:
                ioView.SetMultiLine(true);
                ioView.SetWrap(false);
                record->wordWrap = kWrapNone;
                break;
            case 2:
                ioView.SetMultiLine(false);
                ioView.SetWrap(false);
                record->wordWrap = kWrapNone;
                break;
            default: {
                VRect rect = GetViewRect(-1);
                VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
                const bool tall = rect.height >= 1.5 * VFontMetrics(font.Get()).GetLineHeight();
                if (tall && !ioView.IsMultiLine()) {
                    ioView.SetMultiLine(true);
                    ioView.SetWrap(true);
                    record->wordWrap = kWrapAutomatic;
                } else if (!tall && ioView.IsMultiLine()) {
                    ioView.SetMultiLine(false);
                    ioView.SetWrap(record->wordWrap == kWrapNormal);
                }
                break;
            }
        }
        ApplyScrollingToView(ioView);
    };
    if (fView != nullptr)
        apply(*fView);
    if (fListView != nullptr)
        apply(*fListView);
}

void VFormObject_TextEdit::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    VFormObject_Control::DoViewRectChanged(inOld, inNew, inReason);
    if (fView == nullptr)
        return;
    VRect bounds = fView->GetBounds();
    bounds.x += inNew.x - inOld.x;
    bounds.y += inNew.y - inOld.y;
    bounds.width += inNew.width - inOld.width;
    bounds.height += inNew.height - inOld.height;
    fView->SetBounds(bounds, false);
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || (inNew.width == inOld.width && inNew.height == inOld.height) || record->multiLine != 0)
        return;
    int32_t horizontalMode = 0, verticalMode = 0;
    GetRecordScrollBarsMode(horizontalMode, verticalMode);
    const bool horizontalBar = horizontalMode != VStyledTextEditView::kSTEV_BarHidden;
    const bool verticalBar = verticalMode != VStyledTextEditView::kSTEV_BarHidden;
    if (!horizontalBar && (!verticalBar || record->wordWrap != 0)) {
        // The height decides again, whatever the view shows now.
        VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
        const bool tall = inNew.height >= 1.5 * VFontMetrics(font.Get()).GetLineHeight();
        fView->SetMultiLine(tall);
        fView->SetWrap(tall || record->wordWrap == 1);
        ApplyScrollingToView(*fView);
    }
}

void VFormObject_TextEdit::DoFontChanged()
{
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    for (VStyledTextEditView* view : {fView.get(), fListView.get()}) {
        if (view == nullptr)
            continue;
        view->SetDrawingFont(font.Get());
        if (const lienobj* record = GetActiveRecord())
            view->SetFontName(record->font.GetFontName());
    }
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && record->multiLine == 0)
        MultiLineChanged();
    Inval(false, true);
}

bool VFormObject_TextEdit::IsEditedTextDirty() const
{
    if (fView == nullptr)
        return VFormObject_Control::IsEditedTextDirty();
    return fView->GetChangeStamp() != fSyncedStamp && AcceptsTyping();
}

void VFormObject_TextEdit::SetEditedTextDirty(bool inDirty)
{
    if (inDirty && !AcceptsTyping())
        return;
    VFormObject_Control::SetEditedTextDirty(inDirty);
    if (fView != nullptr)
        fSyncedStamp = inDirty ? fView->GetChangeStamp() - 1 : fView->GetChangeStamp();
}

VString VFormObject_TextEdit::GetEditedText() const
{
    return fView != nullptr ? StoredFormOfView() : VFormObject_Control::GetEditedText();
}

void VFormObject_TextEdit::SetEditedText(const VString& inText)
{
    VFormObject_Control::SetEditedText(inText);
    if (fView != nullptr)
        PutTextInView(inText);
    Inval(false, true);
}

void VFormObject_TextEdit::PutTextInView(const VString& inText)
{
    if (IsStyledText() && fView->SetSpanText(inText))
        return;
    fView->SetText(inText);
}

void VFormObject_TextEdit::DoSelectAll()
{
    if (fView != nullptr)
        (void)fView->SelectAll(false);
    Inval(false, true);
}

void VFormObject_TextEdit::Select(int32_t inStart, int32_t inEnd)
{
    if (fView != nullptr)
        fView->Select(inStart, inEnd, false);
    Inval(false, true);
}

void VFormObject_TextEdit::GetHighlightedText(int32_t& outStart, int32_t& outEnd) const
{
    outStart = -1;
    outEnd = -2;
    if (fView == nullptr)
        return;
    fView->GetSelection(outStart, outEnd);
    ++outStart;
    ++outEnd;
}

VEntryFilterMask* VFormObject_TextEdit::RetainEntryFilterMask() const
{
    if (fFilter != nullptr)
        return fFilter->RetainEntryFilterMask();
    return VFormObject_Control::RetainEntryFilterMask();
}

void VFormObject_TextEdit::InstallFilter()
{
    const VString filter = GetEntryFilter();
    if (fView == nullptr)
        return;
    if (fFilter == nullptr)
        fFilter = std::make_unique<V8ZTextFilterDelegate>();
    VFormContext* context = GetFormContext();
    const VString placeholder = fFilter->SetEntryFilter(
        filter, context != nullptr ? context->GetLanguageContext() : nullptr, GetEntryValueKind());
    fView->SetTextFilterDelegate(fFilter->IsFilterEmpty() ? nullptr : fFilter.get());
    const lienobj* record = GetActiveRecord();
    fView->SetPlaceholderText(!placeholder.IsEmpty() ? placeholder
                              : record != nullptr    ? record->placeholder
                                                     : VString());
}

void VFormObject_TextEdit::RemoveFilter()
{
    if (fView != nullptr) {
        fView->SetTextFilterDelegate(nullptr);
        const lienobj* record = GetActiveRecord();
        fView->SetPlaceholderText(record != nullptr ? record->placeholder : VString());
    }
    fFilter.reset();
}

void VFormObject_TextEdit::SetCurEditText(bool inSelectAll)
{
    CreateTEFrame();
    VString text;
    (void)GetTextValueForInput(text);
    PutTextInView(text);
    ITextFilterDelegate* filter = fView->GetTextFilterDelegate();
    if (filter != nullptr && filter->IsMaskByCharacter()) {
        int32_t start = 0, end = 0;
        filter->AdjustSelection(start, end, kTextFilterAdjust_Forward);
        fView->Select(start, end, false);
    } else if (inSelectAll) {
        (void)fView->SelectAll(false);
    } else {
        fView->Select(int32_t(fView->GetTextLength()), -1, false);
    }
    fSyncedStamp = fView->GetChangeStamp();
    VFormObject_Control::SetEditedText(text);
    VFormObject_Control::SetEditedTextDirty(false);
}

void VFormObject_TextEdit::RememberDisplayFormat()
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        fSyncedFormat.clear();
    else
        fSyncedFormat.assign(std::begin(record->format), std::end(record->format));
}

bool VFormObject_TextEdit::DisplayFormatChanged() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return false;
    return fSyncedFormat.size() != sizeof record->format ||
           !std::equal(fSyncedFormat.begin(), fSyncedFormat.end(), std::begin(record->format));
}

bool VFormObject_TextEdit::DoSynchronize(bool inPending)
{
    const bool readOnly = fView != nullptr && (fView->GetFlags() & VStyledTextEditView::kSTEV_ReadOnly) != 0;
    const bool enterableChanged = fView != nullptr && readOnly != !AcceptsTyping();
    // A new display format shows at once in an unfocused view.
    const bool formatChanged = fView != nullptr && !IsFocused() && DisplayFormatChanged();
    if (!VFormObject_Control::DoSynchronize(inPending)) {
        if (!enterableChanged && !formatChanged)
            return false;
        Inval(false, true);
    }
    SynchronizeTEFrame();
    return true;
}

void VFormObject_TextEdit::SynchronizeTEFrame()
{
    if (fView == nullptr)
        return;
    SetTEFrameEnterable(true);
    const bool focused = IsFocused();
    // What the user typed and did not validate yet stays: it is validated
    // into the value later.
    if (focused && IsEditedTextDirty())
        return;
    VString text;
    int32_t justification = 0;
    if (focused)
        (void)GetTextValueForInput(text);
    else
        (void)GetTextValueForDisplay(text, &justification);
    RememberDisplayFormat();
    fView->SetJustification(GetViewJustification(justification));
    const VString previous = fView->GetText();
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    // Formatted or filtered values are put in again; others only when they
    // differ.
    const bool reformat = !GetEntryFilter().IsEmpty() || !GetFormatText().IsEmpty();
    if (reformat || IsStyledText() || !text.EqualToStringRaw(previous))
        PutTextInView(text);
    if (focused) {
        const bool partial = !previous.IsEmpty() && (start > 0 || end < int32_t(previous.GetLength()));
        if (partial)
            fView->Select(start, end, false);
        else
            (void)fView->SelectAll(false);
        VFormObject_Control::SetEditedText(text);
        VFormObject_Control::SetEditedTextDirty(false);
    }
    fSyncedStamp = fView->GetChangeStamp();
}

namespace {

// The most characters the field an entry shows takes: the declared length
// of an alphanumeric field, 0 (no limit) for anything else.
uint32_t FieldTextLimit(VDataSource* inSource)
{
    auto* field = dynamic_cast<VDataSource_field*>(inSource);
    int16_t length = 0;
    if (field == nullptr || field->GetValueKind(length) != CV_StrVar || length <= 0)
        return 0;
    return uint32_t(length);
}

}   // namespace

bool VFormObject_TextEdit::DoIsFocusable(int32_t inMode) const
{
    saisierec* entry = GetZ();
    if (entry != nullptr && entry->IsQueryByExample())
        return dynamic_cast<VDataSource_field_qbe*>(GetDataSource()) != nullptr && _IsFieldEnterable() &&
               VFormObject_runtime::DoIsFocusable(inMode);
    return VFormObject_runtime::DoIsFocusable(inMode);
}

bool VFormObject_TextEdit::DoTakeFocus()
{
    const int32_t mode = fFocusMode;
    fFocusMode = kFocus_Program;
    (void)VFormObject_Control::DoTakeFocus();
    CreateTEFrame();
    InstallFilter();
    // Typing stops at the length of an alphanumeric field; the display
    // form, which a format may make longer, has no limit.
    fView->SetTextLimit(FieldTextLimit(GetDataSource()));
    // Typed text still pending from before is validated first.
    if (IsEditedTextDirty())
        (void)ValidateTextInput(false, true);
    SetCurEditText(mode != kFocus_Click && !fView->IsMultiLine());
    fFocusTaken = true;
    IFocusable::SetFocusElement(this);
    // The view takes the keyboard only in a window that is active (or when
    // the form opens); otherwise at the window's activation.
    fKeyboardGone = mode != kFocus_FormOpened && !WindowLooksActive();
    if (VIMEManager* ime = GetIMEManager()) {
        fIMEWindow = IME_GetWindow();
        ime->SetDelegate(this);
        // The view says whether it composes: never a password (typed key by
        // key: nothing composed shows in clear) nor what may not be typed.
        if (fView->IsIMEEnabled())
            ime->EnableIME();
        else
            ime->DisableIME();
    }
    // The focused text is the one the spell checker works on.
    if (IsSpellCheck() && fView->IsEnabledSpellCheck())
        fView->_SetAsSpellCheckDelegate();
    Inval(false, true);
    // Entered by the keyboard or by program, the text offers its choices;
    // a click offers them once it has placed the caret.
    if (mode != kFocus_Click)
        (void)DisplayListChoice();
    return true;
}

void VFormObject_TextEdit::LeaveInputMethod()
{
    // A composition under way does not survive the focus. The window kept
    // (not the data entry, which may be going away) finds the manager.
    VContentView* content = fIMEWindow.GetContentView();
    if (content != nullptr && content->GetIMEManager().GetDelegate() == this)
        content->GetIMEManager().SetDelegate(nullptr);
    fIMEWindow = VWindow();
}

namespace {

// The input method manager whose delegate is the object, or null.
const VIMEManager* ComposingFor(const VFormObject_TextEdit& inObject)
{
    const VIMEManager* ime = inObject.GetIMEManager();
    return ime != nullptr && ime->GetDelegate() == &inObject ? ime : nullptr;
}

}   // namespace

VWindow VFormObject_TextEdit::IME_GetWindow() const
{
    saisierec* entry = GetZ();
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

bool VFormObject_TextEdit::IME_GetText(VString& outText, int32_t& outSelStart, int32_t& outSelEnd) const
{
    if (fView == nullptr) {
        outText.Clear();
        outSelStart = outSelEnd = 0;
        return false;
    }
    // A password never gives its text out.
    outText = fView->GetDisplayedText();
    fView->GetSelection(outSelStart, outSelEnd);
    return true;
}

void VFormObject_TextEdit::IME_Select(int32_t inStart, int32_t inEnd) { Select(inStart, inEnd); }

bool VFormObject_TextEdit::IME_IsTextWrappable() const
{
    return fView != nullptr && (fView->GetFlags() & VStyledTextEditView::kSTEV_Wrap) != 0;
}

void VFormObject_TextEdit::DoActivate(bool inActive, bool inViewLevel)
{
    if (fView == nullptr || !IsFocused())
        return;
    if (!inViewLevel)
        fKeyboardGone = !inActive;
    Inval(false, true);
}

bool VFormObject_TextEdit::DoLoseFocus(bool inValidate)
{
    fFocusTaken = false;
    IFocusable::ClearFocusElement(this);
    fKeyboardGone = false;
    LeaveInputMethod();
    if (fView != nullptr && fView->IsSpellCheckDelegate())
        VSpellChecker::Get().SetDelegate(nullptr);
    (void)VFormObject_Control::DoLoseFocus(inValidate);
    if (fView != nullptr) {
        RemoveFilter();
        fView->SetTextLimit(0);
        // The view shows the display form again.
        VString text;
        int32_t justification = 0;
        (void)GetTextValueForDisplay(text, &justification);
        if (IsStyledText())
            PutTextInView(text);
        else if (!text.EqualToStringRaw(fView->GetText()))
            fView->SetText(text);
        fView->SetJustification(GetViewJustification(justification));
        fSyncedStamp = fView->GetChangeStamp();
        RememberDisplayFormat();
    }
    Inval(false, true);
    return true;
}

bool VFormObject_TextEdit::DoValidateInput()
{
    saisierec* entry = GetZ();
    // Validation goes through the data entry, which knows whether the
    // object has the focus.
    if (entry != nullptr && entry->GetFocusedObject() == this)
        return VFormObject_Control::DoValidateInput();
    return fView == nullptr || ValidateTextInput(false, true);
}

VFormObject_runtime::EFormKeyAnswer VFormObject_TextEdit::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    if (inStage == EFormKeyStage::kReturn) {
        // A multi-line text keeps return and enter for its line breaks.
        std::vector<uint16_t> keys;
        GetEntryFilteredKeys(keys);
        if (std::find(keys.begin(), keys.end(), uint16_t(13)) != keys.end())
            return EFormKeyAnswer::kPass;
        (void)HandleKey(inKey);
        return EFormKeyAnswer::kUsed;
    }
    if (inStage == EFormKeyStage::kTyped) {
        (void)HandleKey(inKey);
        return EFormKeyAnswer::kUsed;
    }
    return VFormObject_Control::DoFormKey(inStage, inKey);
}

bool VFormObject_TextEdit::HandleKey(const VKeyEvent& inKey)
{
    if (fView == nullptr)
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    const uint32_t stamp = fView->GetChangeStamp();
    // The methods read the keystroke and may replace it (empty: dropped).
    VKeystrokeScope keystroke(VKeystrokeScope::BuildKeyEventString(inKey));
    (void)CallCycle(kEvent_BeforeKeystroke);
    if (fView == nullptr)
        return true;   // the method took the focus elsewhere
    // The key the methods left: the one typed, another key, a text, or
    // none (the key is used up).
    const std::optional<VKeyEvent> key = keystroke.RetainFilteredKeyEvent(inKey);
    bool used = true;
    if (key) {
        const uint16_t code = key->GetKeyCode();
        const VString& typed = key->GetText();
        const bool lineBreak =
            code == 36 || code == 76 || (typed.GetLength() == 1 && (typed[0] == '\r' || typed[0] == 3));
        used = lineBreak ? (fView->TypeText(VString("\r")), true) : fView->HandleKey(*key);
    }
    if (fView->GetChangeStamp() != stamp) {
        VFormObject_Control::SetEditedText(StoredFormOfView());
        VFormObject_Control::SetEditedTextDirty(true);
    }
    (void)CallCycle(kEvent_AfterKeystroke);
    ReportSelectionChange(start, end);
    if (used)
        Inval(false, true);
    return used;
}

void VFormObject_TextEdit::ReportSelectionChange(int32_t inStart, int32_t inEnd)
{
    if (fView == nullptr)
        return;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (start != inStart || end != inEnd) {
        (void)CallCycle(kEvent_SelectionChange);
        // The states shown follow the new selection a little later.
        ScheduleActionsRefresh();
        // A font panel shown for the selection shows the new one's colour.
        if (IsFontPanelOnSelection()) {
            uint32_t mixed = 0;
            const uint32_t rgb =
                fView->GetAttributes(start, end < 0 ? int32_t(fView->GetTextLength()) : end, mixed).fColor;
            VFontPanel::Get()->SetForeColor(VColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255));
        }
        // A colour panel shown for a selection shows the new one's colour.
        if (IsMultistyle() && !GetFontColorDlgParams().fColorWholeObject)
            _SetColorPanelCurrentColor();
    }
}

void VFormObject_TextEdit::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const
{
    VFormObject_Control::GetEntryFilteredKeys(outKeys);
    // A view that is multi-line (asked for, or tall enough when automatic)
    // takes Return and Enter as line breaks, over a variable or a text or
    // object field (by the field's own kind).
    const uint8_t kind = GetEntryValueKind();
    const bool text = kind == CV_Text || kind == CV_StrUnicode || kind == CV_Object;
    const bool field = dynamic_cast<VDataSource_field*>(GetDataSource()) != nullptr;
    if (fView != nullptr && fView->IsMultiLine() && (text || !field))
        outKeys = {9};
}

namespace {

// The box the text of an entry is drawn in.
VRect TextBox(const VRect& inRect) { return inRect.Inset(3, 1); }

}   // namespace

VFont* VFormObject_TextEdit::RetainEntryFont() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return VFontMgr::RetainStdFont(kEntryFontNumber);
    const VLayoutObjectFontSpec& spec = record->font;
    const double size = spec.GetSize() > 0 ? spec.GetSize() : 12;
    const VString& name = spec.GetFontName().IsEmpty() ? VFontMgr::GetStdFontName() : spec.GetFontName();
    // A password's bullets show in the standard family.
    if (IsPassword())
        return VFontMgr::RetainFont(VFontMgr::GetStdFontName(), VFontFace(spec.GetVFontFace()), size, 72);
    return VFontMgr::RetainFont(name, VFontFace(spec.GetVFontFace()), size, 72);
}

void VFormObject_TextEdit::GetEntryColors(VColor& outText, VColor& outBack, bool inPrinting) const
{
    outText = kText;
    outBack = kEntryBackground;
    if (const lienobj* record = GetActiveRecord()) {
        record->drawing.GetLineColor().ResolveColor(outText, nullptr, inPrinting, kAutoStyleSheet_None);
        record->drawing.GetFillColor().ResolveColor(outBack, nullptr, inPrinting, kAutoStyleSheet_None);
    }
}

// The text of a focused entry as it shows, with the input method's marked
// text in place of the selection; outMarked is the marked range (none
// without marked text) and the selection is the one the user sees.
VString ShownText(const VFormObject_TextEdit& inObject, const VStyledTextEditView& inView, VTextRange& outMarked,
                  int32_t& outSelStart, int32_t& outSelEnd)
{
    outMarked = VTextRange{};
    inView.GetSelection(outSelStart, outSelEnd);
    const VIMEManager* ime = ComposingFor(inObject);
    VString text;
    int32_t start = 0;
    if (ime == nullptr || !ime->hasMarkedText() || !ime->GetComposedText(text, start))
        return inView.GetDisplayedText();
    outMarked = ime->markedRange();
    const VTextRange selection = ime->selectedRange();
    outSelStart = selection.fLocation;
    outSelEnd = selection.fLocation + selection.fLength;
    return text;
}

void VFormObject_TextEdit::ClickAt(const VPoint& inPoint, bool inExtend)
{
    if (fView == nullptr)
        return;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    const int32_t index = OffsetAt(inPoint);
    int32_t newStart = index, newEnd = index;
    ITextFilterDelegate* filter = fView->GetTextFilterDelegate();
    if (filter != nullptr && filter->IsMaskByCharacter()) {
        filter->AdjustSelection(newStart, newEnd, kTextFilterAdjust_Forward);
    } else if (inExtend) {
        newStart = std::min(start, index);
        newEnd = std::max(end, index);
        if (index > start && index < end)
            newEnd = index;
    }
    fView->Select(newStart, newEnd, false);
    ReportSelectionChange(start, end);
    Inval(false, true);
}

void VFormObject_TextEdit::SelectUnitAt(const VPoint& inPoint, int inClicks)
{
    if (fView == nullptr || inClicks < 2)
        return;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    const VString text = fView->GetDisplayedText();
    const int32_t length = text.GetLength();
    int32_t from = 0, to = length;
    // A password's characters tell nothing of its words.
    if (inClicks == 2 && !fView->IsPasswordView()) {
        const auto inWord = [&](int32_t inAt) {
            const UniChar c = text[inAt];
            return c == '_' || std::iswalnum(wint_t(c)) != 0;
        };
        const int32_t index = std::clamp(OffsetAt(inPoint), 0, length);
        from = to = index;
        while (from > 0 && inWord(from - 1))
            --from;
        while (to < length && inWord(to))
            ++to;
        if (from == to && to < length)
            ++to;   // a character between words: that character
    }
    fView->Select(from, to, false);
    ReportSelectionChange(start, end);
    Inval(false, true);
}

int32_t VFormObject_TextEdit::OffsetAt(const VPoint& inPoint) const
{
    if (fView == nullptr)
        return 0;
    const VRect box = TextBox(GetTextRect());
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    const VFontMetrics metrics(font.Get());
    // The text shows from where it is scrolled to.
    return int32_t(
        metrics.GetCaretIndexAt(fView->GetDisplayedText(), inPoint.x - box.x + fView->GetScrollPosition().x));
}

void VFormObject_TextEdit::IME_GetCaretCoords(int32_t inPosition, double& outX, double& outY, double& outHeight) const
{
    outX = outY = outHeight = 0;
    if (fView == nullptr)
        return;
    VTextRange marked;
    int32_t start = 0, end = 0;
    const VString text = ShownText(*this, *fView, marked, start, end);
    const VRect box = TextBox(GetTextRect());
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    const VFontMetrics metrics(font.Get());
    const VPoint& scroll = fView->GetScrollPosition();
    outX = box.x - scroll.x + metrics.GetCaretPosition(text, std::clamp(inPosition, 0, int32_t(text.GetLength())));
    outY = box.y - scroll.y;
    outHeight = box.height;
}

int32_t VFormObject_TextEdit::IME_GetTextOffsetFromLocalPos(const VPoint& inLocal) const
{
    const VRect box = TextBox(GetTextRect());
    if (fView == nullptr || !box.Contains(inLocal))
        return -1;
    VTextRange marked;
    int32_t start = 0, end = 0;
    const VString text = ShownText(*this, *fView, marked, start, end);
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    const VFontMetrics metrics(font.Get());
    return int32_t(metrics.GetCaretIndexAt(text, inLocal.x - box.x + fView->GetScrollPosition().x));
}

bool VFormObject_TextEdit::IsListRowCut(int32_t inJustification, const VRect& inRect) const
{
    const VFormContext* form = GetFormContext();
    const IListContext* list = form != nullptr ? form->GetListContext() : nullptr;
    const lienobj* record = GetActiveRecord();
    if (list == nullptr || !list->IsDrawingRows() || record == nullptr)
        return false;
    // Left-justified: the display's own justification (numbers go right),
    // else the font's.
    const int32_t justification = inJustification != 0 ? inJustification : record->font.GetJustification();
    if (justification != VLayoutObjectFontSpec::kJust_Default && justification != VLayoutObjectFontSpec::kJust_Left)
        return false;
    // Single line: multi-line "no", or "automatic" in a rectangle shorter
    // than one and a half lines.
    if (record->multiLine == 2)
        return true;
    if (record->multiLine != 0)
        return false;
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    return inRect.height < 1.5 * VFontMetrics(font.Get()).GetLineHeight();
}

namespace {

// Where a list row's text is cut: after its 1024th character, or one
// before when that would split a surrogate pair.
VIndex ListRowCut(const VString& inText)
{
    if (inText.GetLength() <= VFormObject_TextEdit::kMaxListRowLength)
        return inText.GetLength();
    VIndex cut = VFormObject_TextEdit::kMaxListRowLength;
    if (const UniChar last = inText[cut - 1]; last >= 0xD800 && last <= 0xDBFF)
        --cut;
    return cut;
}

}   // namespace

void VFormObject_TextEdit::CutForListRow(VString& ioText)
{
    if (const VIndex cut = ListRowCut(ioText); cut < ioText.GetLength())
        ioText.Truncate(cut);
}

bool VFormObject_TextEdit::IsDrawnInListRow() const
{
    const VFormContext* form = GetFormContext();
    const IListContext* list = form != nullptr ? form->GetListContext() : nullptr;
    return list != nullptr && list->IsDrawingRows() && !list->IsCurrentRowEdited() && IsInBody(true);
}

void VFormObject_TextEdit::PaintListItem(VGraphicContext& ioContext, const VRect& inRect, bool inWithFrame)
{
    VColor textColor, backColor;
    GetEntryColors(textColor, backColor, false);
    // A highlighted row's colours, as for any body object of the list.
    if (const lienobj* record = GetActiveRecord())
        SelectColors(textColor, backColor, true, record->drawing.GetLineColor());
    if (inWithFrame) {
        if (!IsTransparent()) {
            ioContext.SetFillColor(backColor);
            ioContext.FillRect(inRect);
        }
        // An entry without border ("none") draws no frame in its rows either.
        if (GetAppearance() != 0) {
            ioContext.SetLineColor(kEntryFrame);
            ioContext.FrameRect(inRect);
        }
    }
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    if (fListView == nullptr) {
        // Made once, the first time a row is painted; it never joins the
        // window.
        VRect rect = GetDesignRect();
        fListView = std::make_unique<VStyledTextEditView>(rect);
        ConfigureView(*fListView, ApplyMultiline(rect, VFontMetrics(font.Get()).GetLineHeight(), false), true);
    } else if (fListView->GetDrawingFont() != font.Get()) {
        fListView->SetDrawingFont(font.Get());
    }
    // The row's text colour: the one selected for the object.
    ioContext.SetTextColor(textColor);
    fListView->SetDefaultTextColor(ioContext.GetTextColor());
    VString text;
    int32_t justification = 0;
    (void)GetTextValueForDisplay(text, &justification);
    const bool cut = IsListRowCut(justification, inRect);
    if (IsStyledText()) {
        if (!fListView->SetSpanText(text))
            fListView->SetText(text);
        if (cut)
            fListView->TruncateText(uint32_t(ListRowCut(fListView->GetText())));
    } else {
        if (cut)
            CutForListRow(text);
        fListView->SetText(text);
    }
    fListView->SetJustification(GetViewJustification(justification));
    fListView->Paint(ioContext, inRect);
}

VPoint VFormObject_TextEdit::UpdateScrollRange(const VRect& inRect)
{
    if (fView == nullptr)
        return VPoint{};
    const VRect box = TextBox(inRect);
    // Laid out as DrawEntry draws it: a styled text as it prints, a plain
    // one broken at its line breaks only.
    VTextLayout layout;
    if (!IsStyledText() || IsPassword() || fView->GetText().IsEmpty() ||
        !GetPrintLayout(layout, box.width, &fView->GetStyledText())) {
        VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
        layout.SetText(fView->GetDisplayedText());
        layout.SetFont(font.Get());
        layout.SetMaxWidth(box.width, false);
    }
    const VRect bounds = fView->GetText().IsEmpty() ? VRect{} : layout.GetBounds();
    // The caret after the last character keeps a point of room.
    const double beyondX = bounds.x + bounds.width + 1 - box.width;
    const double beyondY = (fView->GetText().IsEmpty() ? 0 : layout.GetHeight()) - box.height;
    fView->SetScrollRange(bounds.x, beyondX, beyondY);
    return VPoint{std::max(beyondX, 0.0), std::max(beyondY, 0.0)};
}

void VFormObject_TextEdit::Draw(VGraphicContext& ioContext, const VRect& inRect, bool inFocused)
{
    // The rows of a list that are not edited paint through the list
    // display view (never turned, no scroll bars).
    if (!inFocused && IsDrawnInListRow()) {
        PaintListItem(ioContext, inRect);
        return;
    }
    DrawEntry(ioContext, inRect, inFocused);
    if (fView != nullptr)
        fView->PaintScrollBars(ioContext, inRect, vitheme::GetScrollBarSize());
}

void VFormObject_TextEdit::DrawEntry(VGraphicContext& ioContext, const VRect& inRect, bool inFocused)
{
    VColor textColor, backColor;
    GetEntryColors(textColor, backColor, false);
    // In a highlighted row of its list the entry takes the selection's
    // colours, but not while it is edited there.
    if (const lienobj* record = GetActiveRecord())
        SelectColors(textColor, backColor, !inFocused, record->drawing.GetLineColor());
    if (!IsTransparent()) {
        ioContext.SetFillColor(backColor);
        ioContext.FillRect(inRect);
    }
    // An entry without border ("none") draws no frame.
    if (GetAppearance() != 0) {
        ioContext.SetLineColor(kEntryFrame);
        ioContext.FrameRect(inRect);
    }
    // A turned text (it never has the focus) is drawn as it prints.
    if (const int32_t angle = GetTextAngle(); angle != 0 && !inFocused) {
        DrawTurnedText(ioContext, inRect, angle);
        return;
    }
    VString text;
    int32_t justification = 0;
    VTextRange marked;
    int32_t start = 0, end = 0;
    if (inFocused && fView != nullptr) {
        text = ShownText(*this, *fView, marked, start, end);
    } else {
        (void)GetTextValueForDisplay(text, &justification);
        VStyledText styled;
        if (IsStyledText() && VDocHTMLParserSerializer::ParseText(text, styled))
            text = styled.GetText();
        if (IsPassword()) {
            VStyledTextEditView hidden;
            hidden.SetFontName(VString("%password"));
            hidden.SetText(text);
            text = hidden.GetDisplayedText();
        }
        if (IsListRowCut(justification, inRect))
            CutForListRow(text);
    }
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    if (font)
        ioContext.SetFont(font.Get());
    VRect box = TextBox(inRect);
    const AlignStyle align = justification == 9 ? AL_RIGHT : AL_LEFT;
    // Top, middle or bottom of the box (the top by default).
    AlignStyle vertical = AL_LEFT;
    if (const lienobj* record = GetActiveRecord()) {
        const int32_t v = record->font.GetVJustification();
        vertical = v == VLayoutObjectFontSpec::kJust_Center  ? AL_CENTER
                   : v == VLayoutObjectFontSpec::kJust_Right ? AL_RIGHT
                                                             : AL_LEFT;
    }
    // A text scrolled in its view shows from there, within the box: the
    // box moves by the scroll and grows by what goes beyond it, the text
    // taller than the box starting at its top.
    StSetClipping clipping(&ioContext);
    if (fView != nullptr) {
        const VPoint beyond = UpdateScrollRange(inRect);
        const VPoint& scroll = fView->GetScrollPosition();
        if (beyond.y > 0)
            vertical = AL_LEFT;
        if (scroll.x != 0 || scroll.y != 0) {
            ioContext.ClipRect(box);
            box = VRect{box.x - scroll.x, box.y - scroll.y, box.width + beyond.x, box.height + beyond.y};
        }
    }
    const bool editing = inFocused && fView != nullptr;
    // The caret and the selection of the edited text show while the view
    // has the keyboard; in an inactive window only a selection the record
    // shows without the focus stays.
    const bool keyboard = editing && !fKeyboardGone;
    if (text.IsEmpty()) {
        const VString placeholder = fView != nullptr
                                        ? fView->GetPlaceholderText()
                                        : (GetActiveRecord() != nullptr ? GetActiveRecord()->placeholder : VString());
        if (!placeholder.IsEmpty()) {
            ioContext.SetTextColor(kPlaceholderText);
            ioContext.DrawTextBox(placeholder, box, align, false, vertical);
        }
        if (!editing)
            return;
    }
    if (DrawStyledText(ioContext, text, box, vertical, textColor, editing, justification, inRect, start, end,
                       !marked.IsNotFound(), keyboard))
        return;
    if (keyboard) {
        // The selection behind the text, or the caret after it; the
        // marked text of the input method underlined.
        const VFontMetrics metrics(font.Get());
        if (!marked.IsNotFound()) {
            const double left = box.x + metrics.GetCaretPosition(text, marked.fLocation);
            const double right = box.x + metrics.GetCaretPosition(text, marked.fLocation + marked.fLength);
            ioContext.SetLineColor(kText);
            ioContext.DrawLine(VPoint{left, box.y + box.height - 1}, VPoint{right, box.y + box.height - 1});
        }
        const double from = box.x + metrics.GetCaretPosition(text, start);
        if (end > start) {
            ioContext.SetFillColor(kSelection);
            ioContext.FillRect(VRect{from, box.y, box.x + metrics.GetCaretPosition(text, end) - from, box.height});
        } else {
            ioContext.SetLineColor(textColor);
            ioContext.DrawLine(VPoint{from, box.y + 1}, VPoint{from, box.y + box.height - 1});
        }
    } else if (IsSelectionShownUnfocused(text) && align == AL_LEFT) {
        // An entry that shows its selection without the focus keeps it
        // visible behind the text (no caret).
        fView->GetSelection(start, end);
        if (end > start) {
            const VFontMetrics metrics(font.Get());
            const double from = box.x + metrics.GetCaretPosition(text, start);
            ioContext.SetFillColor(kSelection);
            ioContext.FillRect(VRect{from, box.y, box.x + metrics.GetCaretPosition(text, end) - from, box.height});
        }
    }
    ioContext.SetTextColor(textColor);
    ioContext.DrawTextBox(text, box, align, false, vertical);
}

bool VFormObject_TextEdit::DrawStyledText(VGraphicContext& ioContext, const VString& inText, const VRect& inBox,
                                          AlignStyle inVertical, const VColor& inTextColor, bool inEditing,
                                          int32_t inJustification, const VRect& inRect, int32_t inStart, int32_t inEnd,
                                          bool inComposing, bool inShowsSelection)
{
    // A password never shows its styles; the input method's marked text
    // and a cut list row are drawn plain.
    if (!IsStyledText() || IsPassword() || inText.IsEmpty() || inComposing)
        return false;
    if (!inEditing && inText.GetLength() > kMaxListRowLength && IsListRowCut(inJustification, inRect))
        return false;
    // Laid out as it prints: the value's styles, or those of the text
    // being edited when the entry has the focus.
    VTextLayout layout;
    if (!GetPrintLayout(layout, inBox.width, inEditing ? &fView->GetStyledText() : nullptr))
        return false;
    layout.SetColor(inTextColor);
    double top = inBox.y;
    if (inVertical == AL_CENTER)
        top += (inBox.height - layout.GetHeight()) / 2;
    else if (inVertical == AL_RIGHT)
        top += inBox.height - layout.GetHeight();
    int32_t start = inStart, end = inEnd;
    if (!inShowsSelection && IsSelectionShownUnfocused(layout.GetText()))
        fView->GetSelection(start, end);
    else if (!inShowsSelection)
        start = end = 0;
    const VRect from = layout.GetCaretRect(start), to = layout.GetCaretRect(end);
    if (end > start) {
        // The selection behind the text, line by line.
        ioContext.SetFillColor(kSelection);
        if (from.y == to.y) {
            ioContext.FillRect(VRect{inBox.x + from.x, top + from.y, to.x - from.x, from.height});
        } else {
            ioContext.FillRect(VRect{inBox.x + from.x, top + from.y, inBox.width - from.x, from.height});
            const double middle = from.y + from.height;
            if (to.y > middle)
                ioContext.FillRect(VRect{inBox.x, top + middle, inBox.width, to.y - middle});
            ioContext.FillRect(VRect{inBox.x, top + to.y, to.x, to.height});
        }
    } else if (inShowsSelection) {
        ioContext.SetLineColor(inTextColor);
        ioContext.DrawLine(VPoint{inBox.x + from.x, top + from.y + 1},
                           VPoint{inBox.x + from.x, top + from.y + from.height - 1});
    }
    ioContext.DrawTextLayoutInBox(layout, inBox, inVertical);
    return true;
}

bool VFormObject_TextEdit::IsSelectionShownUnfocused(const VString& inShownText) const
{
    const lienobj* record = GetActiveRecord();
    // The selection belongs to the text the view holds: only when that is
    // the text shown (never a password's).
    return record != nullptr && record->showSelection != 0 && fView != nullptr && !IsPassword() &&
           fView->GetText().EqualToStringRaw(inShownText);
}

bool VFormObject_TextEdit::VSTEV_SpellChecking()
{
    if (fView == nullptr)
        return true;
    // The entry's view is the checker's text while the dialog runs.
    ovak::VSTEVEnableSpellCheckForModalDialog lend(fView.get());
    VSpellCheckerDialog::ShouldCloseOnCheckComplete(true);
    const bool complete = VSpellCheckerDialog::RunModal();
    VSpellCheckerDialog::ShouldCloseOnCheckComplete(false);
    return complete;
}

bool VFormObject_TextEdit::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    return DoScrollWheel(inWheel);
}

// Entry areas: their object goes by the dialog, the name and the value kind
// (VFormObject_Control::Instantiate), not by a control kind of their own.
void ovak::formkind_Input()
{
    VFormObjectKinds::Register("Input", "input", &BuildFormRecord<&VJSONForm::CreateObjInput>);
}
