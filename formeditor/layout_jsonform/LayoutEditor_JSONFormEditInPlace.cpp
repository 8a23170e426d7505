// Typing the text of a project form's object in place: the object's text
// view opened over it (a slow second click on a selected object, a click of
// a text tool on it, Enter on the one selected object), the keys it takes,
// and its closing by Return, Enter or Escape, by a click outside, by a
// change of tool or of selection, the typed text given to the object as one
// undo step.
#include <cstdlib>
#include <string>

#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

// The window's key codes of the keys that end an edit: Return, the keypad's
// Enter and Escape; and their characters.
bool EndsEdit(const VKeyEvent& inEvent)
{
    const uint16_t code = inEvent.GetKeyCode();
    if (code == 36 || code == 76 || code == 53)
        return true;
    const VString& text = inEvent.GetText();
    return code == 0 && text.GetLength() == 1 && (text[0] == 3 || text[0] == 13 || text[0] == 27);
}

}   // namespace

bool LayoutEditor_JSONForm::IsEditableInPlace(const VJsonLayoutObject* inObject)
{
    return inObject != nullptr && inObject->IsInPlaceEditable();
}

void LayoutEditor_JSONForm::EnterEdit(VJsonLayoutObject* inObject, bool inSelectAll)
{
    if (fDocument == nullptr || !IsEditableInPlace(inObject) || IsLocked())
        return;
    CloseEdit(false);
    DeselectObjects(nullptr);
    inObject->SetLayoutEditor(this);
    inObject->EditInPlace_Begin(Point{0, 0});
    if (!inObject->IsEditingInPlace())
        return;   // no view to open the text in
    fEditObject = inObject;
    inObject->::LayoutObject::SelectObject();   // the flag only: drawn with the edit
    if (inSelectAll)
        inObject->EditInPlace_SelectAll();
    inObject->EditInPlace_Activate();
    InvalObject(inObject, 32);
}

void LayoutEditor_JSONForm::CloseEdit(bool inUpdateProperties)
{
    if (fEditObject == nullptr)
        return;
    VJsonLayoutObject* object = fEditObject;
    fEditObject = nullptr;
    VString typed;
    if (VEditInPlace* control = object->GetEditInPlaceControl())
        typed = control->GetText();
    else
        object->EditInPlace_GetText(typed);
    VString before;
    object->EditInPlace_GetText(before);
    // The object makes the undo step of a changed text itself.
    object->EditInPlace_End(typed, !IsLocked());
    SelectObject(object);
    InvalObject(object, 32);
    if (!typed.EqualToStringRaw(before))
        DocumentChanged();
    if (inUpdateProperties)
        UpdateProperties(true, true);
}

bool LayoutEditor_JSONForm::TryToEditText()
{
    VJsonLayoutObject* only = nullptr;
    int selected = 0;
    if (fDocument != nullptr)
        for (::LayoutObject* o = fDocument->GetFirstObject(); o != nullptr; o = o->GetNextObject())
            if (o->IsSelected()) {
                ++selected;
                only = dynamic_cast<VJsonLayoutObject*>(o);
            }
    if (IsLocked() || selected != 1 || !IsEditableInPlace(only)) {
        VSound::Beep();
        return false;
    }
    fPermanentTool = kTool_Arrow;
    fTool = kTool_Text;
    EnterEdit(only, true);
    return fEditObject != nullptr;
}

bool LayoutEditor_JSONForm::IsInEditFrame(Point inScreenPoint) const
{
    VEditInPlace* control = fEditObject != nullptr ? fEditObject->GetEditInPlaceControl() : nullptr;
    if (control == nullptr)
        return false;
    const VRect frame = control->GetBounds();
    return inScreenPoint.h >= frame.x && inScreenPoint.h < frame.GetRight() && inScreenPoint.v >= frame.y &&
           inScreenPoint.v < frame.GetBottom();
}

bool LayoutEditor_JSONForm::_OkEditInPlace(Point inScreenPoint, int inClickCount, uint32_t inTicks) const
{
    return inTicks != kNoTicks && fLastClickTicks != kNoTicks && inClickCount == 1 &&
           inTicks - fLastClickTicks <= 1999 && std::abs(inScreenPoint.h - fLastClickWhere.h) <= 2 &&
           std::abs(inScreenPoint.v - fLastClickWhere.v) <= 2;
}

bool LayoutEditor_JSONForm::_TrackText(Point inScreenPoint)
{
    if (IsLocked()) {
        VSound::Beep();
        return true;
    }
    if (IsInEditFrame(inScreenPoint))
        return true;   // the text view has the click
    Point form = inScreenPoint;
    ScreenToForm(&form);
    VJsonLayoutObject* object = QuelObject(form, false);
    if (!IsEditableInPlace(object))
        return false;
    EnterEdit(object, false);
    return fEditObject != nullptr;
}

bool LayoutEditor_JSONForm::DoEditInPlaceKey(const VKeyEvent& inEvent)
{
    if (fEditObject == nullptr)
        return false;
    // Command keys are the menus'.
    if ((inEvent.GetModifiers() & kModifier_Command) != 0)
        return false;
    if (EndsEdit(inEvent)) {
        CloseEdit(true);
        SetCurrentTool(kTool_Arrow, false);
        return true;
    }
    if (IsLocked()) {
        VSound::Beep();
        return true;
    }
    VEditInPlace* control = fEditObject->GetEditInPlaceControl();
    return control != nullptr && control->HandleKey(inEvent);
}

void LayoutEditor_JSONForm::CloseEditInPlace() { CloseEdit(false); }

bool LayoutEditor_JSONForm::_EditInPlaceTakesCommand(const char* inAction)
{
    if (fEditObject == nullptr)
        return false;
    const std::string action = inAction;
    // The clipboard and the selection are the text's while it is typed.
    if (action == "copy")
        return fEditObject->EditInPlace_DoCopy() || true;
    if (!IsLocked()) {
        if (action == "cut")
            return fEditObject->EditInPlace_DoCut() || true;
        if (action == "paste")
            return fEditObject->EditInPlace_DoPaste() || true;
        if (action == "clear")
            return fEditObject->EditInPlace_DoClear() || true;
    }
    if (action == "selectAll") {
        fEditObject->EditInPlace_SelectAll();
        return true;
    }
    // Any other command works on the objects: the text is theirs first.
    CloseEdit(true);
    return false;
}

void LayoutEditor_JSONForm::_DisposeEditInPlace()
{
    if (fEditObject == nullptr)
        return;
    VJsonLayoutObject* object = fEditObject;
    fEditObject = nullptr;
    object->EditInPlace_End(VString(), false);
}

}   // namespace ovak
