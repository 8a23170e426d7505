// The panel delegate, the event that carries a choice to a form's process
// and the data entry's handling of the choices.
#include "forms/runtime/VPickerDlgDelegate.h"

#include "forms/runtime/IEntryStyledArea.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/ProcessNumbers8Z.h"

using namespace ovak;

// Routes a font or colour choice from the shared panels to the form that should take it. A
// delegate call picks the target window and posts an event to the process of its data entry; the
// event looks the entry up again and applies the choice there. A data entry can also be called
// directly, and then posts the same event only when it is running outside its own process. Both
// routes end in ApplyPanelChange, where the focused object decides what is styled.
VPickerDlgDelegate* VPickerDlgDelegate::sDelegate = nullptr;

// Arguments that do not apply to the kind of change arrive as a null font or a default colour. The
// cast is needed because the reference pointer holds a non-const font.
VPanelChangeEvent::VPanelChangeEvent(int32_t inWindow, int32_t inContext, EPanelChange inChange, const VFont* inFont,
                                     const VColor& inColor)
    : V8ZApplicationEvent(Event8ZRecord{}), fWindow(inWindow), fContext(inContext), fChange(inChange),
      fFont(const_cast<VFont*>(inFont)), fColor(inColor)
{}

VPanelChangeEvent::~VPanelChangeEvent() = default;

saisierec_runtime* VPanelChangeEvent::GetTarget() const
{
    // The window is looked up by number at run time, since it may have closed while the event
    // waited. The context comparison covers a window that is still open but now shows another
    // form: posted for context 7 and finding context 9, the choice is dropped.
    VWindow window;
    Find8ZWindowByID(fWindow, window);
    auto* entry = window.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
    return entry != nullptr && entry->GetContextID() == fContext ? entry : nullptr;
}

bool VPanelChangeEvent::DoExecute()
{
    // Calls ApplyPanelChange directly, because the event already runs in the process it was posted
    // to.
    if (saisierec_runtime* entry = GetTarget())
        entry->ApplyPanelChange(fChange, fFont.Get(), fColor);
    return true;
}

void VPickerDlgDelegate::Init()
{
    // A second call keeps the existing delegate but installs it in both panels again.
    if (sDelegate == nullptr)
        sDelegate = new VPickerDlgDelegate();
    VFontPanel::Get()->SetDelegate(sDelegate);
    VColorPanel::Get()->SetDelegate(sDelegate);
}

void VPickerDlgDelegate::DeInit()
{
    // A panel is cleared only if it still points to this delegate, so one installed by other code
    // stays. This must come before the delete, or the panel would keep a dangling pointer.
    if (VFontPanel::Get()->GetDelegate() == sDelegate)
        VFontPanel::Get()->SetDelegate(nullptr);
    if (VColorPanel::Get()->GetDelegate() == sDelegate)
        VColorPanel::Get()->SetDelegate(nullptr);
    delete sDelegate;
    // Lets a later Init make a new delegate.
    sDelegate = nullptr;
}

VWindow VPickerDlgDelegate::GetTargetWindow()
{
    VWindow focus = GetKeyboardFocus8Z();
    if (!focus.IsNull())
        return focus;
    VWindow system;
    // The null window returned here makes PostChange drop the choice.
    if (!GetSystemFocus8Z(&system))
        return VWindow();
    // Our panels have no window of their own: the system focus is a form's.
    return system;
}

void VPickerDlgDelegate::PostChange(const VWindow& inWindow, EPanelChange inChange, const VFont* inFont,
                                    const VColor& inColor)
{
    auto* entry = inWindow.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(inWindow));
    if (entry == nullptr)
        return;
    // The window number and context identifier are read now, so the event stays tied to the form
    // shown at the time of the choice.
    VRefPtr<VPanelChangeEvent> event =
        AdoptRef(new VPanelChangeEvent(Get8ZWindowID(inWindow), entry->GetContextID(), inChange, inFont, inColor));
    ProcessPost8ZEvent(event.Get(), entry->GetProcessNumber());
}

void VPickerDlgDelegate::IFPD_ChangeFont(const VFont* inFont)
{
    PostChange(GetTargetWindow(), EPanelChange::kFont, inFont, VColor());
}

void VPickerDlgDelegate::IFPD_ChangeForeColor(const VColor& inColor)
{
    PostChange(GetTargetWindow(), EPanelChange::kForeColor, nullptr, inColor);
}

void VPickerDlgDelegate::IFPD_ChangeDocumentBackColor(const VColor& inColor)
{
    PostChange(GetTargetWindow(), EPanelChange::kDocumentBackColor, nullptr, inColor);
}

void VPickerDlgDelegate::ICPD_ChangeColor(const VColor& inColor)
{
    PostChange(GetTargetWindow(), EPanelChange::kColor, nullptr, inColor);
}

// ---------------------------------------------------------------------------
// The data entry as the panels' receiver

void saisierec_runtime::IFPD_ChangeFont(const VFont* inFont) { ReceivePanelChange(EPanelChange::kFont, inFont, {}); }

void saisierec_runtime::IFPD_ChangeForeColor(const VColor& inColor)
{
    ReceivePanelChange(EPanelChange::kForeColor, nullptr, inColor);
}

void saisierec_runtime::IFPD_ChangeDocumentBackColor(const VColor& inColor)
{
    ReceivePanelChange(EPanelChange::kDocumentBackColor, nullptr, inColor);
}

void saisierec_runtime::ICPD_ChangeColor(const VColor& inColor)
{
    ReceivePanelChange(EPanelChange::kColor, nullptr, inColor);
}

void saisierec_runtime::ReceivePanelChange(EPanelChange inChange, const VFont* inFont, const VColor& inColor)
{
    // Called from another task, the change goes to the form's own process.
    if (processid() != fProcess) {
        // Uses this entry's own window, not the focused one, so the choice stays with this form
        // even if the focus has moved.
        VPickerDlgDelegate::PostChange(fWindow, inChange, inFont, inColor);
        return;
    }
    ApplyPanelChange(inChange, inFont, inColor);
}

// The cases run from the most specific to the whole object, and the first that takes the choice
// ends the method. fPanelChanges grows only when a choice has been handed on successfully.
void saisierec_runtime::ApplyPanelChange(EPanelChange inChange, const VFont* inFont, const VColor& inColor)
{
    // A styled text whose panel serves its selection styles the selection.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(fFocus); edit != nullptr && edit->IsFontPanelOnSelection()) {
        // Only font and text colour can be taken here; the other kinds, or a refused choice, go on
        // to the cases below.
        const bool applied = inChange == EPanelChange::kFont        ? edit->ApplyPanelFontToSelection(inFont)
                             : inChange == EPanelChange::kForeColor ? edit->ApplyPanelColorToSelection(inColor)
                                                                    : false;
        if (applied) {
            ++fPanelChanges;
            return;
        }
    }
    // A colour chosen in the colour panel goes to the focused text entry as
    // the panel was last opened for (its selection or the whole object).
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(fFocus);
        edit != nullptr && inChange == EPanelChange::kColor && edit->GetVFrameTextEdit() != nullptr) {
        // Handled or not, the colour stops here and never reaches the record's fill colour.
        if (edit->DoICPD_ChangeColor(inColor))
            ++fPanelChanges;
        return;
    }
    // A styled-document area takes it as its actions opened the panel.
    if (auto* area = dynamic_cast<IEntryStyledArea*>(fFocus); area != nullptr && inChange == EPanelChange::kColor) {
        if (area->ApplyChosenColor(inColor))
            ++fPanelChanges;
        return;
    }
    lienobj* record = fFocus != nullptr ? fFocus->GetActiveRecord() : nullptr;
    if (record == nullptr)
        return;
    // A font picker opened for the selection of a styled text styles the
    // selection, not the object.
    auto* edit = dynamic_cast<VFormObject_TextEdit*>(fFocus);
    VStyledTextEditView* view = edit != nullptr ? edit->GetVFrameTextEdit() : nullptr;
    // When the picker was opened for the whole object, this is skipped and the record below is
    // changed instead.
    if (view != nullptr && edit->IsMultistyle() &&
        (inChange == EPanelChange::kFont || inChange == EPanelChange::kForeColor) &&
        !VFormObject_Control::GetFontColorDlgParams().fFontWholeObject) {
        if (inChange == EPanelChange::kFont && inFont == nullptr)
            return;
        VTextStyle style;
        if (inChange == EPanelChange::kFont) {
            style.fSet = VTextStyle::kFont | VTextStyle::kSize;
            style.fFont = inFont->GetName();
            style.fSize = inFont->GetPixelSize();
        } else {
            style.fSet = VTextStyle::kColor;
            // Packs an opaque ARGB value: red 255, green 128, blue 0 gives 0xFFFF8000.
            style.fColor = 0xFF000000u | (uint32_t(inColor.GetRed()) << 16) | (uint32_t(inColor.GetGreen()) << 8) |
                           inColor.GetBlue();
        }
        int32_t start = 0, end = 0;
        view->GetSelection(start, end);
        // Taken before the change so that the comparison below can tell whether the text was
        // really altered.
        const uint32_t stamp = view->GetChangeStamp();
        view->BeginGroupUndo();
        // A negative end means the end of the text: start 3 and end -1 in a text of 10 characters
        // style 3 to 10.
        view->SetAttributes(start, end < 0 ? int32_t(view->GetTextLength()) : end, style);
        view->EndGroupUndo();
        // The text is marked as edited only if the stamp moved, though the choice is counted
        // either way.
        if (view->GetChangeStamp() != stamp)
            edit->SetEditedTextDirty(true);
        edit->Inval(false, true);
        ++fPanelChanges;
        return;
    }
    switch (inChange) {
        case EPanelChange::kFont:
            // Returns before the redraw and the count, as nothing has changed.
            if (inFont == nullptr)
                return;
            record->font.SetFontName(inFont->GetName());
            record->font.SetSize(int16_t(inFont->GetPixelSize()));
            break;
        case EPanelChange::kForeColor:
            record->drawing.SetLineColor(V8ZColor(inColor, 0));
            break;
        case EPanelChange::kDocumentBackColor:
        // For an object that no earlier case took, a colour panel choice sets the fill, just like
        // a document background.
        case EPanelChange::kColor:
            record->drawing.SetFillColor(V8ZColor(inColor, 0));
            break;
    }
    fFocus->RequestInval();
    ++fPanelChanges;
}
