/*
 * Joins the form runtime's object to the project form editor it owns. Install registers Make and
 * the paste command's handler; an object built through Make has no editor until EditLayout is
 * given a document. From then on the Editor... methods pass the base class's painting, edits and
 * events on to fEditor. They use fEditor without testing it, so they may run only while
 * HasEditor() is true.
 */
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"

#include <algorithm>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/gui/VEvent.h"
#include "values/context/VFormContext.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;

namespace {

// 1657: the objects the first object describes pasted into the form that
// the editor in the named (or variable's) object of the current form
// edits; nothing when that object hosts no project form editor.
void do_PasteLayoutObjects(runtime8zLink* ioLink)
{
    int position = 0;
    VFormObject* object = nullptr;
    VRefPtr<VFormObjectRef> ref = AdoptRef(RetainFindFirstFormObjectRef(ioLink, object, position));
    // The cast gives null both when the lookup left no object and when the object is of another
    // kind, so one test covers both.
    auto* host = dynamic_cast<VFormObject_LayoutEditor_JSONForm*>(object);
    if (host == nullptr)
        return;
    // The two JSON parameters are counted from the position the lookup worked with: at position 1
    // they are parameters 2 and 3.
    VRefPtr<VJSONObject> first = AdoptRef(RetainJSONObjectParam(ioLink, position + 1, true));
    VRefPtr<VJSONObject> second = AdoptRef(RetainJSONObjectParam(ioLink, position + 2, true));
    host->cmd_PasteLayoutObjects(first.Get(), second.Get());
}

}   // namespace

VFormObject_LayoutEditor_JSONForm::VFormObject_LayoutEditor_JSONForm(VFormContext* inContext, obj** inRecord,
                                                                     int16_t inPage, const VJSONObject* inDefinition)
    : VFormObject_EditorHost(inContext, inRecord, inPage, inDefinition)
{}

VFormObject_LayoutEditor_JSONForm::~VFormObject_LayoutEditor_JSONForm()
{
    // The handler runs before the editor is destroyed, because the window's delegate still holds a
    // plain pointer to that editor and may use it one last time. Moving it into a local keeps its
    // captures alive during the call; an unset handler is skipped.
    if (std::function<void()> gone = std::move(fGone))
        gone();
    fEditor.reset();
}

void VFormObject_LayoutEditor_JSONForm::Install()
{
    VFormObject_Control::RegisterDialogObjectMaker(VString(kObjectName), &Make);
    // Static, so the table outlives this call.
    static const VCommandHandlerEntry kPrivate[] = {{kPrivateCmd_FormPasteObjects, &do_PasteLayoutObjects}};
    AddPrivateCommandHandlers(kPrivate);
}

VFormObject_runtime* VFormObject_LayoutEditor_JSONForm::Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                             const VJSONObject* inDefinition)
{
    return new VFormObject_LayoutEditor_JSONForm(inContext, inRecord, inPage, inDefinition);
}

LayoutEditor_JSONForm* VFormObject_LayoutEditor_JSONForm::EditLayout(VJSONLayoutDocument* inDocument)
{
    // The old editor goes before the new one is made, so a pointer returned by an earlier call is
    // dead from here on, even when the document is null.
    fEditor.reset();
    if (inDocument == nullptr) {
        RemoveOverlay();
        return nullptr;
    }
    // Only the editor is owned here. The document is passed as a plain pointer and stays with the
    // caller.
    fEditor = std::make_unique<LayoutEditor_JSONForm>(inDocument);
    MakeOverlay();
    // Follows the creation of fEditor, which EditorSetView dereferences.
    FollowView();
    return fEditor.get();
}

void VFormObject_LayoutEditor_JSONForm::cmd_PasteLayoutObjects(VJSONObject* inFirst, VJSONObject* inSecond)
{
    // This call can come from the language at a time when no editor was made, hence its own test.
    if (fEditor) {
        fEditor->cmd_PasteLayoutObjects(inFirst, inSecond);
        Inval(false, true);
    }
}

bool VFormObject_LayoutEditor_JSONForm::EditorIsLocked() const { return fEditor->IsLocked(); }

void VFormObject_LayoutEditor_JSONForm::EditorSetView(const VRect& inView) { fEditor->SetViewRect(inView); }

void VFormObject_LayoutEditor_JSONForm::EditorPaint(VGraphicContext& ioContext)
{
    const VRect& view = fEditor->GetViewRect();
    // The rectangle starts at 0,0 whatever the view's origin, and takes height before width: a
    // view 800 wide and 600 high gives {0, 0, 600, 800}.
    fEditor->DoPaint(ioContext, Rect{0, 0, int16_t(view.height), int16_t(view.width)});
}

void VFormObject_LayoutEditor_JSONForm::EditorUndo(bool inUndo) { fEditor->DoUndo(inUndo); }
bool VFormObject_LayoutEditor_JSONForm::EditorCut() { return fEditor->DoCut(); }
bool VFormObject_LayoutEditor_JSONForm::EditorCopy() { return fEditor->DoCopy(nullptr, true); }
bool VFormObject_LayoutEditor_JSONForm::EditorPaste() { return fEditor->DoPaste(nullptr); }
bool VFormObject_LayoutEditor_JSONForm::EditorClear() { return fEditor->DoClear(); }
void VFormObject_LayoutEditor_JSONForm::EditorSelectAll() { fEditor->DoSelectAll(true); }

bool VFormObject_LayoutEditor_JSONForm::EditorInvokeAction(const VString& inAction)
{
    return fEditor->IAH_InvokeAction(inAction);
}

void VFormObject_LayoutEditor_JSONForm::EditorGetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    fEditor->IAH_GetActionsStatus(ioActions);
}

namespace {
Point PointOf(const VMouseEvent& inEvent)
{
    // Point takes the vertical coordinate first: x 120, y 40 becomes {40, 120}.
    return Point{int16_t(inEvent.GetPosition().y), int16_t(inEvent.GetPosition().x)};
}
}   // namespace

void VFormObject_LayoutEditor_JSONForm::EditorMouseDown(const VMouseEvent& inEvent)
{
    // Kept for EditorMouseCaptureIdle, which receives no modifiers of its own.
    fModifiers = inEvent.GetModifiers();
    (void)fEditor->DoMouseDown(PointOf(inEvent), inEvent.GetModifiers(), inEvent.GetClickCount(),
                               inEvent.IsContextualClick(), inEvent.GetTicks());
}

void VFormObject_LayoutEditor_JSONForm::EditorMouseUp(const VMouseEvent& inEvent)
{
    fEditor->DoMouseUp(PointOf(inEvent), inEvent.GetModifiers());
}

void VFormObject_LayoutEditor_JSONForm::EditorMouseMove(Point inViewPoint, uint32_t inModifiers)
{
    fModifiers = inModifiers;
    fEditor->DoMouseMove(inViewPoint, inModifiers);
}

// The mouse held still while a tracker runs: the tracker follows it there.
void VFormObject_LayoutEditor_JSONForm::EditorMouseCaptureIdle(Point inViewPoint)
{
    // The modifiers are those of the last press or move, so a key pressed while the mouse is still
    // counts only from the next move.
    if (fEditor->GetTracker() != nullptr)
        fEditor->DoMouseMove(inViewPoint, fModifiers);
}

bool VFormObject_LayoutEditor_JSONForm::EditorIsTracking() const { return fEditor->GetTracker() != nullptr; }
bool VFormObject_LayoutEditor_JSONForm::EditorKey(const VKeyEvent& inEvent) { return fEditor->DoKey(inEvent); }

void VFormObject_LayoutEditor_JSONForm::EditorWheel(double inDeltaH, double inDeltaV)
{
    (void)fEditor->DoScrollWheel(inDeltaH, inDeltaV, 0);
}

void VFormObject_LayoutEditor_JSONForm::EditorCloseEdit() { fEditor->CloseEdit(true); }

bool VFormObject_LayoutEditor_JSONForm::EditorCanAcceptDrag(const VScrap& inScrap)
{
    return fEditor->DoCanAcceptDrag(&inScrap);
}

// The editor's result is dropped, so the base class learns of a refusal only through
// EditorCanAcceptDrag.
void VFormObject_LayoutEditor_JSONForm::EditorReceiveDrag(Point inViewPoint, const VScrap& inScrap)
{
    (void)fEditor->DoReceiveDrag(inViewPoint, inScrap);
}

void VFormObject_LayoutEditor_JSONForm::EditorPageOpened() { fEditor->DoPageOpened(); }
void VFormObject_LayoutEditor_JSONForm::EditorPageClosed() { fEditor->DoPageClosed(); }
