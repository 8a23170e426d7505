/*
 * Hosts the viewer of a plugin component in a form object. The kind text in the object's record
 * names a component and one of its kinds; loading the form retains the component, lets it create
 * the viewer and binds the record's variable. From then on page, focus, mouse, key and wheel
 * events go to the viewer's frame, while editing actions and commands go to the viewer itself. The
 * frame counts as placed between the opening and the closing of its page, and resizing and tips
 * depend on that. Releasing undoes the loading in reverse order, and loading always releases
 * first.
 */
#include "forms/objects/framed/detail/VFormObject_CPlugin.h"

#include <cstdlib>

#include "database/V8ZDatabase.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/records/VFormRecords.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VUUID.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VToolTip.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// The seven editing actions in the order of the viewer's answers.
constexpr const char* kComponentEditActions[7] = {"cut", "copy", "paste", "selectAll", "clear", "undo", "redo"};

// The type byte is tested before the cast because only these three record types are read as a
// pcplugin. Null, at either level of the handle, and other types give null.
const pcplugin* ComponentRecordOf(obj** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    const uint8_t type = (*inRecord)->type;
    if (type != kObjType_PluginArea && type != kObjType_PluginArea24 && type != kObjType_PluginArea26)
        return nullptr;
    return reinterpret_cast<const pcplugin*>(*inRecord);
}

// Compares only the name taken out of the action text, not the whole text.
bool IsComponentAction(const VString& inAction, const char* inName)
{
    return StdActionURL::GetActionName(inAction).EqualToString(VString(inName), true);
}

}   // namespace

VFormObject_CPlugin::VFormObject_CPlugin(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                         const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{}

VFormObject_CPlugin::~VFormObject_CPlugin() { ReleaseViewer(); }

// Empty for a record of another type, which ParseKind then refuses as too short.
VString VFormObject_CPlugin::GetAreaKind() const
{
    const pcplugin* record = ComponentRecordOf(GetRecord());
    return record != nullptr ? record->areaKind : VString();
}

void VFormObject_CPlugin::SetAreaKind(const VString& inKind)
{
    obj** record = GetRecord();
    if (ComponentRecordOf(record) != nullptr && !GetAreaKind().IsEmpty())
        reinterpret_cast<pcplugin*>(*record)->areaKind = inKind;
}

bool VFormObject_CPlugin::ParseKind(const VString& inKind, std::string& outComponent, int32_t& outIndex)
{
    const std::string kind = inKind.ToStdString();
    // The mark and four letters are the least a kind can hold. On refusal the outputs keep their
    // values.
    if (kind.size() < 5 || kind[0] != '!')
        return false;
    outComponent = kind.substr(1, 4);
    outIndex = 1;
    // "!abcd:3": the kind of that number; anything else after the four
    // letters leaves the first.
    if (kind.size() > 6 && kind[5] == ':')
        outIndex = int32_t(std::strtol(kind.c_str() + 6, nullptr, 10));
    return true;
}

bool VFormObject_CPlugin::IsComponentAreaRecord(obj** inRecord)
{
    const pcplugin* record = ComponentRecordOf(inRecord);
    // Type 26 passes ComponentRecordOf but is refused here. The null test comes first, as it also
    // vouches for the handle read after it.
    if (record == nullptr || (*inRecord)->type == kObjType_PluginArea26)
        return false;
    std::string component;
    int32_t index = 0;
    return ParseKind(record->areaKind, component, index) && !IsWebAreaRecord(inRecord) && component != "mogr";
}

bool VFormObject_CPlugin::LoadArea()
{
    // Ends the use of a component loaded earlier, so that each Begin keeps its matching End.
    ReleaseViewer();
    std::string component;
    int32_t index = 1;
    if (!ParseKind(GetAreaKind(), component, index))
        return false;
    fComponent = RetainAreaComponent(component);
    if (!fComponent)
        return false;
    // Has to be balanced by End, which ReleaseViewer calls as long as fComponent is set.
    fComponent->Begin();
    // The kind's name among the component's kinds; none for an index out
    // of its range.
    std::string name;
    if (index >= 1 && index < fComponent->CountAreaKinds())
        name = fComponent->GetAreaKindName(index);
    VString database;
    if (const V8ZDatabase* host = GetDatabase())
        host->GetID(database);
    // The object owns the viewer. If the component makes none the answer is false, but the
    // component stays begun and retained until ReleaseViewer.
    fViewer.reset(fComponent->CreateViewer(name, VUUID(true), database.ToStdString()));
    return fViewer != nullptr;
}

void VFormObject_CPlugin::ReleaseViewer()
{
    // A viewer loaded later counts as unplaced until its page is opened.
    fFramePlaced = false;
    // The viewer goes before End and before the component that created it is let go.
    fViewer.reset();
    if (fComponent) {
        fComponent->End();
        fComponent.reset();
    }
}

void VFormObject_CPlugin::DoFormLoaded(bool inReloading)
{
    (void)inReloading;
    // A viewer that already exists is kept, so loading the form again does not create another.
    if (fViewer)
        return;
    std::string component;
    int32_t index = 0;
    const pcplugin* record = ComponentRecordOf(GetRecord());
    // A record without a usable kind gets neither a viewer nor a data source.
    if (record == nullptr || !ParseKind(record->areaKind, component, index))
        return;
    (void)LoadArea();
    // The process variable the record names, with or without a viewer.
    VFormContext* form = GetFormContext();
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    if (language != nullptr && !record->dataSource.IsEmpty()) {
        VRefPtr<VDataSource> source =
            AdoptRef<VDataSource>(new VDataSource_variable(language, 1, record->dataSource, kDSOpt_Convert));
        SetDataSource(source.Get());
    }
}

void VFormObject_CPlugin::DoPageOpened(int32_t inPage)
{
    (void)inPage;
    CWebViewerBase* frame = Frame();
    if (frame == nullptr)
        return;
    // The frame gets its window and rect before it is told that the page is open.
    if (saisierec* entry = GetZ())
        frame->SetFrameWindow(entry->GetWindow());
    frame->SetFrameRect(GetViewRect(-1), false);
    fFramePlaced = true;
    frame->PageOpened();
    // Passes on the present state, so an object hidden before its page opened stays hidden.
    DoSetHidden(IsHidden());
}

void VFormObject_CPlugin::DoPageClosed(int32_t inPage)
{
    (void)inPage;
    CWebViewerBase* frame = Frame();
    if (frame == nullptr || !fFramePlaced)
        return;
    // Cleared before the call, so a page closed twice tells the frame once and a resize during the
    // call no longer moves it.
    fFramePlaced = false;
    frame->PageClosed();
}

void VFormObject_CPlugin::DoSetHidden(bool inHidden)
{
    if (CWebViewerBase* frame = Frame())
        frame->SetFrameHidden(inHidden);
}

void VFormObject_CPlugin::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    VFormObject_runtime::DoViewRectChanged(inOld, inNew, inReason);
    // While the page is closed a new rect is not passed on; DoPageOpened reads the rect of that
    // moment instead.
    if (CWebViewerBase* frame = Frame(); frame != nullptr && fFramePlaced)
        frame->SetFrameRect(inNew, true);
}

bool VFormObject_CPlugin::DoTakeFocus()
{
    if (CWebViewerBase* frame = Frame())
        frame->FrameTakeFocus();
    return VFormObject_runtime::DoTakeFocus();
}

bool VFormObject_CPlugin::DoLoseFocus(bool inValidate)
{
    if (CWebViewerBase* frame = Frame())
        frame->FrameReleaseFocus();
    return VFormObject_runtime::DoLoseFocus(inValidate);
}

void VFormObject_CPlugin::DoActivate(bool inActive, bool inFlag)
{
    CWebViewerBase* frame = Frame();
    if (frame == nullptr)
        return;
    if (saisierec* entry = GetZ())
        entry->Reaffecte();
    // With inFlag set, or when the object is not focused, the frame's focus is left alone.
    if (inFlag || !IsFocused())
        return;
    if (inActive)
        frame->FrameTakeFocus();
    else if (frame->FrameHasFocus())
        frame->FrameReleaseFocus();
}

void VFormObject_CPlugin::DoMouseDown(const VPoint& inLocal)
{
    CWebViewerBase* frame = Frame();
    if (frame == nullptr)
        return;
    frame->FrameMouseDown(inLocal);
    // The capture brings the release back through DoFormMouse, even when the mouse has left the
    // area by then.
    if (saisierec* entry = GetZ())
        entry->SetCapture(this);
}

void VFormObject_CPlugin::DoMouseUp(const VPoint& inLocal)
{
    // The capture is given up first, before the frame handles the release.
    ReleaseCapture();
    if (CWebViewerBase* frame = Frame())
        frame->FrameMouseUp(inLocal);
    if (saisierec* entry = GetZ())
        entry->Reaffecte();
}

void VFormObject_CPlugin::DoMouseMoveOver(const VPoint& inLocal)
{
    if (CWebViewerBase* frame = Frame())
        frame->FrameMouseMoved(inLocal);
    VFormObject_runtime::DoMouseMoveOver(inLocal);
}

VFormObject_runtime::EFormKeyAnswer VFormObject_CPlugin::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    // The viewer is offered keys at the first stage only. The base class is not asked, so whatever
    // the frame declines is passed on.
    return inStage == EFormKeyStage::kFirst && DoFrameKey(inKey) ? EFormKeyAnswer::kUsed : EFormKeyAnswer::kPass;
}

bool VFormObject_CPlugin::DoFormMouse(EFormMouseStage inStage, const VMouseEvent& inMouse, const VPoint& inWindowLocal,
                                      const VPoint& inFormPoint)
{
    (void)inWindowLocal;
    if (inStage != EFormMouseStage::kCaptured)
        return false;
    // A component area (a web area among them) holding the mouse gets its
    // release.
    if (inMouse.GetSubKind() == kEventSub_MouseUp)
        DoMouseUp(inFormPoint);
    // Every captured event is taken, though only the release is acted on.
    return true;
}

bool VFormObject_CPlugin::DoFrameKey(const VKeyEvent& inEvent)
{
    CWebViewerBase* frame = Frame();
    // Tested in this order, so a frame without the focus never sees the key.
    return frame != nullptr && frame->FrameHasFocus() && frame->FrameKey(inEvent);
}

bool VFormObject_CPlugin::DoFrameScrollWheel(const VWheelEvent& inEvent, const VPoint& inLocal)
{
    CWebViewerBase* frame = Frame();
    if (frame == nullptr)
        return false;
    (void)frame->FrameScrollWheel(inLocal, inEvent.GetDeltaX(), inEvent.GetDeltaY());
    // The wheel counts as taken whenever there is a frame, whether or not it scrolled.
    return true;
}

bool VFormObject_CPlugin::DoSynchronize(bool inPending)
{
    if (!fViewer)
        return false;
    // Redraws while a change is pending and also when the viewer answers false.
    if (!fViewer->Synchronize(inPending) || inPending)
        Inval(false, true);
    return true;
}

bool VFormObject_CPlugin::DoUndo()
{
    if (fViewer)
        fViewer->Undo();
    // Tells whether there is a viewer, not whether anything was undone; the other editing methods
    // answer alike.
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::DoRedo()
{
    if (fViewer)
        fViewer->Redo();
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::DoCut()
{
    if (fViewer)
        fViewer->Cut(VScrap::GetPublicScrap());
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::DoCopy()
{
    if (fViewer)
        fViewer->Copy(VScrap::GetPublicScrap());
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::DoPaste()
{
    if (fViewer)
        fViewer->Paste(VScrap::GetPublicScrap());
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::DoClear()
{
    if (fViewer)
        fViewer->Clear();
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::DoSelectAll()
{
    if (fViewer)
        fViewer->SelectAll();
    return fViewer != nullptr;
}

bool VFormObject_CPlugin::IAH_InvokeAction(const VString& inAction)
{
    // Must stay in the order of kComponentEditActions, as one index serves both: "clear" is entry
    // 4 there and DoClear is entry 4 here.
    bool (VFormObject_CPlugin::*const handlers[7])() = {
        &VFormObject_CPlugin::DoCut,       &VFormObject_CPlugin::DoCopy,  &VFormObject_CPlugin::DoPaste,
        &VFormObject_CPlugin::DoSelectAll, &VFormObject_CPlugin::DoClear, &VFormObject_CPlugin::DoUndo,
        &VFormObject_CPlugin::DoRedo};
    for (int i = 0; i < 7; ++i)
        if (IsComponentAction(inAction, kComponentEditActions[i])) {
            (void)(this->*handlers[i])();
            Inval(false, false);
            // One of the seven actions counts as handled even without a viewer, since the
            // handler's answer is dropped.
            return true;
        }
    return false;
}

void VFormObject_CPlugin::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (!fViewer || !IsFocused())
        return;
    uint8_t states[7];
    fViewer->GetActionStates(states);
    // The states share the order of the names: "paste" is entry 2, so it is enabled if states[2]
    // is 1 and disabled otherwise. Actions outside the seven keep their state.
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it)
        for (int i = 0; i < 7; ++i)
            if (IsComponentAction(it->second.Action(), kComponentEditActions[i]))
                it->second.State().SetEnabled(states[i] == 1);
}

bool VFormObject_CPlugin::DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2)
{
    if (!fViewer || !fViewer->ProcessCommand(inCode, inParam1, inParam2))
        return false;
    if (saisierec* entry = GetZ())
        entry->Reaffecte();
    return true;
}

bool VFormObject_CPlugin::ShowTip(const VPoint& inLocal, const VPoint& inGlobal) const
{
    const CWebViewerBase* frame = Frame();
    if (frame == nullptr || !fFramePlaced)
        return false;
    const VRect view = GetViewRect(-1);
    std::string text;
    VRect rect;
    // The frame expects a point relative to its own corner: with the view at 10, 20, the point 15,
    // 50 is asked for as 5, 30.
    frame->GetTipAt(VPoint{inLocal.x - view.x, inLocal.y - view.y}, text, rect);
    if (text.empty())
        return false;
    VString tip;
    tip.FromStdString(text);
    VToolTipManager::Get().MouseOverItem(this, tip, inGlobal);
    return true;
}

void VFormObject_CPlugin::GetDebugTipText(VString& outText) const
{
    VFormObject_runtime::GetDebugTipText(outText);
    if (const pcplugin* record = ComponentRecordOf(GetRecord())) {
        outText.AppendString(VString("variable: "));
        outText.AppendString(record->dataSource);
        outText.AppendString(VString("\n"));
    }
}

VFormObject_runtime* VFormObject_CPlugin::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_CPlugin(GetFormContext(), inRecord, GetPage(), GetDefinition());
    // The copy gets a viewer of its own.
    copy->DoFormLoaded(false);
    // Comes after DoFormLoaded, which binds the variable named in the record; a source given by
    // the caller has to replace that one.
    if (ioParams.fDataSource)
        copy->SetDataSource(ioParams.fDataSource.Get());
    return copy;
}

// The data entry is next in the chain; null when there is none or when it handles no actions.
I8ZActionHandler* VFormObject_CPlugin::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

bool VFormObject_CPlugin::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    return DoFrameScrollWheel(inWheel, inFormPoint);
}
