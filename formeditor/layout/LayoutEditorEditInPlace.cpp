// Typing the text of a static text or a group box in place in the binary
// form editor: the text view opened over the object, the keys and clicks it
// takes, the fields offered by a contextual click, and the text given to
// the object, one undo step, when the edit closes.
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldMenus.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

// The undo step of a text typed in place.
constexpr int32_t kUndoText = 20;

}   // namespace

bool LayoutEditor::IsInPlaceEditable(const ::LayoutObject* inObject)
{
    return dynamic_cast<const TextObject*>(inObject) != nullptr;
}

::LayoutObject* LayoutEditor::QuelObjectEditable(Point inFormPoint) const
{
    ::LayoutObject* top = QuelObject(inFormPoint, false);
    return top != nullptr && IsInPlaceEditable(top) ? top : nullptr;
}

void LayoutEditor::EnterEdit(::LayoutObject* inObject, bool inSelectAll)
{
    if (inObject == nullptr || !IsInPlaceEditable(inObject))
        return;
    CloseEdit(false);
    DeselectObjects();
    fEditObject = inObject;
    inObject->SelectObject();
    const Rect screen = FormToScreenRect(inObject->GetBounds());
    const VRect frame{double(screen.left), double(screen.top), double(std::max(screen.right - screen.left, 4)),
                      double(std::max(screen.bottom - screen.top, 4))};
    const VString& text = static_cast<TextObject*>(inObject)->GetText();
    if (fHostView != nullptr) {
        fEditView = fHostView->Add<VEditInPlace>(frame, text);
    } else {
        fOwnEditView = std::make_unique<VEditInPlace>(frame, text);
        fEditView = fOwnEditView.get();
    }
    if (fEditView == nullptr) {
        fEditObject = nullptr;
        return;
    }
    if (inSelectAll)
        (void)fEditView->SelectAll(false);
    else
        fEditView->Select(int32_t(text.GetLength()), int32_t(text.GetLength()), false);
    InvalObject(inObject, 0);
}

void LayoutEditor::CloseEdit(bool)
{
    if (fEditObject == nullptr)
        return;
    fMouseOwner = nullptr;
    ::LayoutObject* object = fEditObject;
    const VString typed = fEditView != nullptr ? fEditView->GetText() : VString();
    fEditObject = nullptr;
    if (fEditView != nullptr && fOwnEditView == nullptr && fHostView != nullptr)
        (void)fHostView->RemoveChild(fEditView);
    fOwnEditView.reset();
    fEditView = nullptr;
    auto* text = static_cast<TextObject*>(object);
    if (fDocument != nullptr && IsUnlocked() && !typed.EqualToStringRaw(text->GetText())) {
        fDocument->StartUndoCommand(kUndoText);
        text->_SetText(typed);
        fDocument->SetDirty(true);
        // The step read the form again: the object is the same one (it
        // is changed after the step was taken).
    }
    SelectObject(object);
    RedrawContent();
}

bool LayoutEditor::TryToEditText()
{
    const std::vector<::LayoutObject*> selection =
        fDocument != nullptr ? fDocument->GetSelection() : std::vector<::LayoutObject*>();
    if (!IsUnlocked() || selection.size() != 1 || !IsInPlaceEditable(selection.front())) {
        VSound::Beep();
        return false;
    }
    fPinnedTool = 0;
    if (fDialogDelegate != nullptr)
        fDialogDelegate->SetPermanentTool(0);
    fCurrentTool = kTool_Text;
    EnterEdit(selection.front(), true);
    return true;
}

bool LayoutEditor::Mouse_InEditInplace(Point inViewPoint) const
{
    if (fEditView == nullptr)
        return false;
    const VRect frame = fEditView->GetBounds();
    return inViewPoint.h >= frame.x && inViewPoint.h < frame.GetRight() && inViewPoint.v >= frame.y &&
           inViewPoint.v < frame.GetBottom();
}

bool LayoutEditor::HandleMouseDown_InEditInplace(const VMouseEvent& inEvent)
{
    if (fEditObject == nullptr)
        return false;
    if (!IsUnlocked()) {
        VSound::Beep();
        return false;
    }
    const Point where{int16_t(inEvent.GetPosition().y), int16_t(inEvent.GetPosition().x)};
    if (!Mouse_InEditInplace(where))
        return false;
    if (inEvent.IsContextualClick() || (inEvent.GetModifiers() & kModifier_Control) != 0) {
        // The fields of the form's table (with Shift, of every table), the
        // chosen one inserted as a reference.
        V8ZDatabase* database = fDocument->GetDatabase();
        short table = 0, field = 0;
        VString name;
        bool chosen = false;
        if ((inEvent.GetModifiers() & kModifier_Shift) != 0) {
            chosen = getpopupmenuall(database, false, false, inEvent, VWindow(), &table, &field, name);
        } else {
            VDB8ZTableProxy* proxy = database != nullptr ? database->GetCritHandle(fDocument->GetFormTable()) : nullptr;
            const short master = proxy != nullptr ? GetMasterTable(proxy) : fDocument->GetFormTable();
            chosen = getpopupmenufile(database, master, false, false, inEvent, VWindow(), &field, name);
        }
        if (chosen && !name.IsEmpty()) {
            VString reference("<");
            reference.AppendString(name);
            reference.AppendString(VString(">"));
            (void)fEditView->TypeText(reference);
        }
    } else {
        // The caret goes where the click falls in the text as it is laid
        // out.
        const VRect frame = fEditView->GetBounds();
        fEditView->ClickAt(VPoint{inEvent.GetPosition().x - frame.x, inEvent.GetPosition().y - frame.y},
                           inEvent.GetModifiers());
    }
    fMouseOwner = fEditObject;
    return true;
}

bool LayoutEditor::_TrackText(const VMouseEvent& inEvent)
{
    if (!IsUnlocked()) {
        VSound::Beep();
        return true;
    }
    if (HandleMouseDown_InEditInplace(inEvent))
        return true;
    const Point view{int16_t(inEvent.GetPosition().y), int16_t(inEvent.GetPosition().x)};
    ::LayoutObject* object = QuelObjectEditable(ViewToForm(view));
    if (object == nullptr)
        return false;
    EnterEdit(object, false);
    if (fEditObject != nullptr)
        (void)HandleMouseDown_InEditInplace(inEvent);
    return true;
}

}   // namespace ovak
