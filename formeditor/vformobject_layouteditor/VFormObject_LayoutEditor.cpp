#include "formeditor/vformobject_layouteditor/VFormObject_LayoutEditor.h"

#include "formeditor/layout/LayoutEditor.h"
#include "forms/objects/VFormObject_Control.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

VFormObject_LayoutEditor::VFormObject_LayoutEditor(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                   const VJSONObject* inDefinition)
    : VFormObject_EditorHost(inContext, inRecord, inPage, inDefinition)
{}

VFormObject_LayoutEditor::~VFormObject_LayoutEditor() { fEditor.reset(); }

void VFormObject_LayoutEditor::Install()
{
    VFormObject_Control::RegisterDialogObjectMaker(VString(kObjectName), &Make);
}

VFormObject_runtime* VFormObject_LayoutEditor::Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                    const VJSONObject* inDefinition)
{
    return new VFormObject_LayoutEditor(inContext, inRecord, inPage, inDefinition);
}

LayoutEditor* VFormObject_LayoutEditor::EditLayout(VIFFLayoutContent* inDocument, IDBResourceStore* inStore,
                                                   int32_t inResourceID, uint32_t inUserID, VFormEditorPref* inPrefs)
{
    fEditor.reset();
    if (inDocument == nullptr)
        return nullptr;
    fEditor = std::make_unique<LayoutEditor>(inDocument, inStore, inResourceID, inUserID, inPrefs);
    FollowView();
    return fEditor.get();
}

bool VFormObject_LayoutEditor::EditorIsLocked() const { return !fEditor->IsUnlocked(); }

void VFormObject_LayoutEditor::EditorSetView(const VRect& inView) { fEditor->SetViewRect(inView); }

void VFormObject_LayoutEditor::EditorPaint(VGraphicContext& ioContext)
{
    fEditor->DoPaint(&ioContext, fEditor->GetViewRect());
}

void VFormObject_LayoutEditor::EditorUndo(bool inUndo) { fEditor->DoUndo(inUndo); }
bool VFormObject_LayoutEditor::EditorCut() { return fEditor->DoCut(nullptr); }
bool VFormObject_LayoutEditor::EditorCopy() { return fEditor->DoCopy(nullptr, true); }
bool VFormObject_LayoutEditor::EditorPaste() { return fEditor->DoPaste(nullptr); }
bool VFormObject_LayoutEditor::EditorClear() { return fEditor->DoClear(); }
void VFormObject_LayoutEditor::EditorSelectAll() { fEditor->DoSelectAll(); }

bool VFormObject_LayoutEditor::EditorInvokeAction(const VString& inAction)
{
    return fEditor->IAH_InvokeAction(inAction);
}

void VFormObject_LayoutEditor::EditorGetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    fEditor->IAH_GetActionsStatus(ioActions);
}

void VFormObject_LayoutEditor::EditorMouseDown(const VMouseEvent& inEvent) { (void)fEditor->DoMouseDown(inEvent); }
void VFormObject_LayoutEditor::EditorMouseUp(const VMouseEvent& inEvent) { fEditor->DoMouseUp(inEvent); }

void VFormObject_LayoutEditor::EditorMouseMove(Point inViewPoint, uint32_t inModifiers)
{
    fEditor->DoMouseMove(inViewPoint, inModifiers);
}

void VFormObject_LayoutEditor::EditorMouseCaptureIdle(Point inViewPoint) { fEditor->DoMouseCaptureIdle(inViewPoint); }
void VFormObject_LayoutEditor::EditorMouseLeave(Point inViewPoint) { fEditor->DoMouseLeave(inViewPoint); }
bool VFormObject_LayoutEditor::EditorIsTracking() const { return fEditor->GetTracker() != nullptr; }
bool VFormObject_LayoutEditor::EditorKey(const VKeyEvent& inEvent)
{
    // The editor reads its own key codes; a text typed in place gets the
    // key as it came.
    const VKeyEvent keys(inEvent.GetSubKind(), inEvent.GetWindow(), inEvent.GetTicks(), inEvent.GetText(),
                         LayoutEditor::ToolboxKeyCode(inEvent), inEvent.GetModifiers());
    return fEditor->DoKey(keys, &inEvent);
}

void VFormObject_LayoutEditor::EditorWheel(double inDeltaH, double inDeltaV)
{
    (void)fEditor->DoScrollWheel(inDeltaH, inDeltaV, 0);
}

void VFormObject_LayoutEditor::EditorCloseEdit() { fEditor->CloseEdit(true); }

bool VFormObject_LayoutEditor::EditorCanAcceptDrag(const VScrap& inScrap) { return fEditor->DoCanAcceptDrag(&inScrap); }

void VFormObject_LayoutEditor::EditorDragEnter(Point inViewPoint, const VScrap& inScrap)
{
    fEditor->DoDragEnter(inViewPoint, inScrap);
}

void VFormObject_LayoutEditor::EditorDragOver(Point inViewPoint, const VScrap& inScrap)
{
    fEditor->DoDragOver(inViewPoint, inScrap);
}

void VFormObject_LayoutEditor::EditorDragLeave() { fEditor->DoDragLeave(); }

void VFormObject_LayoutEditor::EditorReceiveDrag(Point inViewPoint, const VScrap& inScrap)
{
    (void)fEditor->DoReceiveDrag(inViewPoint, inScrap);
}
