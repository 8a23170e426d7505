// Drag contexts and the source reference of form-object drags.
#include "forms/runtime/VFormDragDrop.h"

#include "forms/objects/VFormObject_runtime.h"
#include <algorithm>
#include <cstring>
#include "values/context/V8ZPointer.h"
#include "values/Conversions.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "interpreter/processes/V8ZTask.h"
#include "database/VDB8ZTableProxy.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VWindowServer.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// The writer and the readers of the source reference share these keys, so a key changed on one
// side alone makes the lookup fail without an error. kObjectName serves twice: at the top of the
// reference it names the dragged object, inside a subform level it names the subform object that
// shows that level.
const VValueBag::StKey kSourceForm("source_form"), kSubForm("sub_form"), kFormName("source_form_name"),
    kFormID("source_form_id"), kRootTable("source_form_root_table"), kObjectName("source_object_name"),
    kTaskName("source_user_task_name"), kTaskID("source_user_task_id"), kElement("source_drag_element"),
    kContent("source_drag_content"), kHOffset("source_drag_hoffset"), kVOffset("source_drag_voffset"),
    kSignature("source_drag_signature");

// A form without a table gives -1, which survives the 16-bit narrowing in MakeFormLevel and so
// still compares equal in FormMatches.
int32_t RootTableOf(const VFormContext_runtime& inForm)
{
    return inForm.GetTable() != nullptr ? inForm.GetTable()->GetTableNumber() : -1;
}

// A level of the form chain: the form's name, identifier (project forms
// have none: -1) and root table.
VRefPtr<VValueBag> MakeFormLevel(const VFormContext_runtime& inForm)
{
    VRefPtr<VValueBag> level = AdoptRef(new VValueBag);
    (void)level->SetString(kFormName, inForm.GetFormName());
    (void)level->SetLong(kFormID, -1);
    (void)level->SetLong(kRootTable, int16_t(RootTableOf(inForm)));
    return level;
}

// Name, identifier and table must all agree. The locals start at -1, so a level that lacks an
// identifier passes that test, and one that lacks a table matches only a form without a table. A
// level with any identifier other than -1 matches no form here.
bool FormMatches(const VFormContext_runtime& inForm, const VValueBag& inLevel)
{
    VString name;
    int32_t id = -1, table = -1;
    (void)inLevel.GetString(kFormName, name);
    (void)inLevel.GetLong(kFormID, id);
    (void)inLevel.GetLong(kRootTable, table);
    return id == -1 && table == RootTableOf(inForm) && name == inForm.GetFormName();
}

}   // namespace

// Without a pasteboard the context keeps its own empty one, so GetScrap can be called either way.
// The target is held as a bare pointer and must outlive the context.
VFormDragContext::VFormDragContext(const VPoint& inMouse, const VScrap* inScrap, uint32_t inAction,
                                   VFormObject_runtime* inTarget)
    : fMouse(inMouse), fAction(inAction), fTarget(inTarget)
{
    if (inScrap != nullptr)
        fScrap.CopyFrom(*inScrap);
}

void VFormDragContext::GetMouseLocation(int32_t* outX, int32_t* outY) const
{
    if (outX != nullptr)
        *outX = int32_t(fMouse.x);
    if (outY != nullptr)
        *outY = int32_t(fMouse.y);
}

namespace {

// The value is copied bytewise because the offsets are not aligned: kTarget puts 8 bytes at offset
// 2. The width written is that of T, so callers name T explicitly to keep a field from running
// into the next one.
template <typename T>
void dropinfo_Put(VDropInfo& ioInfo, size_t inOffset, T inValue)
{
    std::memcpy(ioInfo.fBytes + inOffset, &inValue, sizeof inValue);
}

// The object's own language pointer in legacy form, nil without one.
void dropinfo_PutPointer(VDropInfo& ioInfo, size_t inOffset, VFormObject_runtime* inObject)
{
    // The record starts as a nil pointer and is written in every case, so an object that yields no
    // pointer still leaves a valid field. It has to be 42 bytes long: 128 + 42 reaches
    // kTargetPointer at 170, and 170 + 42 reaches kSize at 212.
    pointeurrec record{};
    GetNullPointer(&record);
    if (inObject != nullptr)
        if (V8ZPointer* pointer = inObject->RetainSelfPointer(nullptr, 0)) {
            // RetainSelfPointer hands over a reference, so the pointer is released here once its
            // legacy form has been copied out.
            pointer->GetLegacyPointer(record);
            pointer->Release();
        }
    std::memcpy(ioInfo.fBytes + inOffset, &record, sizeof record);
}

// The cast gives null both for a null object and for an object that is no plug-in area; either way
// the field becomes 0.
int64_t dropinfo_AreaData(VFormObject_runtime* inObject)
{
    const auto* area = dynamic_cast<const IFormPluginArea*>(inObject);
    return area != nullptr ? area->GetAreaPrivateData() : 0;
}

// -1 stands for no process, the same value ClearDropInfoStruct writes.
int16_t dropinfo_ProcessOf(const VFormObject_runtime* inObject)
{
    const saisierec* entry = inObject != nullptr ? inObject->GetZ() : nullptr;
    return entry != nullptr ? int16_t(entry->GetProcess8ZID()) : int16_t(-1);
}

}   // namespace

void ClearDropInfoStruct(VDropInfo& outInfo)
{
    // The zeros go in first because the later writes replace part of them with -1 and nil
    // pointers.
    std::memset(outInfo.fBytes, 0, sizeof outInfo.fBytes);
    dropinfo_Put<int32_t>(outInfo, VDropInfo::kTargetElement, -1);
    dropinfo_Put<int32_t>(outInfo, VDropInfo::kSourceElement, -1);
    dropinfo_Put<int16_t>(outInfo, VDropInfo::kSourceProcess, -1);
    dropinfo_Put<int16_t>(outInfo, VDropInfo::kTargetProcess, -1);
    dropinfo_PutPointer(outInfo, VDropInfo::kSourcePointer, nullptr);
    dropinfo_PutPointer(outInfo, VDropInfo::kTargetPointer, nullptr);
}

void UpdateDropInfoStruct(VDropInfo& outInfo, const VScrap* inScrap, const VPoint* inGlobalMouse,
                          VFormObject_runtime* inTarget, int32_t inTargetElement)
{
    // Clearing comes first, so each block below that is skipped leaves its fields at their empty
    // values.
    ClearDropInfoStruct(outInfo);
    dropinfo_Put<uint64_t>(outInfo, VDropInfo::kTarget, uint64_t(reinterpret_cast<uintptr_t>(inTarget)));
    dropinfo_Put<int32_t>(outInfo, VDropInfo::kTargetElement, inTargetElement);
    int16_t process = -1;
    int32_t element = -1;
    // When no source is found, GetDragSourceInfos sets the local process to 0, but that value is
    // not stored: the record keeps the -1 from the clearing.
    VFormObject_runtime* source = inScrap != nullptr ? GetDragSourceInfos(inScrap, &process, &element) : nullptr;
    if (source != nullptr) {
        dropinfo_Put<uint64_t>(outInfo, VDropInfo::kSource, uint64_t(reinterpret_cast<uintptr_t>(source)));
        dropinfo_Put<int32_t>(outInfo, VDropInfo::kSourceElement, element);
        dropinfo_Put<int16_t>(outInfo, VDropInfo::kSourceProcess, process);
        dropinfo_Put<uint64_t>(outInfo, VDropInfo::kSourceEntry, uint64_t(reinterpret_cast<uintptr_t>(source->GetZ())));
        uint32_t content = 0;
        GetDragContent(inScrap, &content, nullptr);
        dropinfo_Put<uint32_t>(outInfo, VDropInfo::kSourceContent, content);
        dropinfo_PutPointer(outInfo, VDropInfo::kSourcePointer, source);
        pointeurrec pointer;
        // The legacy pointer is read back from the record, so this must come after
        // dropinfo_PutPointer has filled the source pointer field.
        std::memcpy(&pointer, outInfo.fBytes + VDropInfo::kSourcePointer, sizeof pointer);
        if (pointer.fIsVariable != 0) {
            // The variable's name, 31 characters at most.
            uint8_t name[32] = {};
            // The first byte is the length. A name of 40 characters is cut to 31, which with the
            // length byte fills exactly the 32 bytes from offset 60 up to the kind flag at 92.
            name[0] = std::min<uint8_t>(pointer.fName[0], 31);
            std::memcpy(name + 1, pointer.fName + 1, name[0]);
            std::memcpy(outInfo.fBytes + VDropInfo::kSourceName, name, sizeof name);
            outInfo.fBytes[VDropInfo::kSourceKindFlag] = pointer.fKind == 2 ? 1 : 0;
        } else {
            std::memcpy(outInfo.fBytes + VDropInfo::kSourceField, &pointer.fKind + 1, 4);
        }
        dropinfo_Put<int64_t>(outInfo, VDropInfo::kSourceAreaData, dropinfo_AreaData(source));
    }
    // Without a target the process stays -1, the pointer nil and the area data 0.
    if (inTarget != nullptr) {
        dropinfo_Put<int16_t>(outInfo, VDropInfo::kTargetProcess, dropinfo_ProcessOf(inTarget));
        dropinfo_PutPointer(outInfo, VDropInfo::kTargetPointer, inTarget);
        dropinfo_Put<int64_t>(outInfo, VDropInfo::kTargetAreaData, dropinfo_AreaData(inTarget));
    }
    // The drop point; the grab offsets the reference keeps are not read
    // back, so the offset fields hold the drop point itself.
    const int16_t v = inGlobalMouse != nullptr ? int16_t(inGlobalMouse->y) : 0;
    const int16_t h = inGlobalMouse != nullptr ? int16_t(inGlobalMouse->x) : 0;
    dropinfo_Put<int16_t>(outInfo, VDropInfo::kPointV, v);
    dropinfo_Put<int16_t>(outInfo, VDropInfo::kPointH, h);
    dropinfo_Put<int16_t>(outInfo, VDropInfo::kOffsetV, v);
    dropinfo_Put<int16_t>(outInfo, VDropInfo::kOffsetH, h);
}

// The member hides the free function of the same name, hence the global qualifier on the call. Of
// the drop position only the second value goes into the record, as the target element.
void VFormDragContext::UpdateDropInfoStruct(VDropInfo& outInfo)
{
    ::UpdateDropInfoStruct(outInfo, &fScrap, &fMouse, fTarget, fDropSecond);
    // The context is added last because the free function begins by clearing the whole record. It
    // is a bare address, good only while this context exists.
    dropinfo_Put<uint64_t>(outInfo, VDropInfo::kContext, uint64_t(reinterpret_cast<uintptr_t>(this)));
}

VFormObject_runtime* VFormDragContext::GetSourceInfos(int16_t* outProcess, int32_t* outElement) const
{
    return GetDragSourceInfos(&fScrap, outProcess, outElement);
}

// The initializers run before the body, so fOuter captures the context that was current before
// this one replaces it.
StDragContextInstaller::StDragContextInstaller(const VPoint& inMouse, const VScrap* inScrap, uint32_t inAction,
                                               VFormObject_runtime* inTarget)
    : fContext(inMouse, inScrap, inAction, inTarget), fOuter(GetApplicationDragContext())
{
    SetApplicationDragContext(&fContext);
}

StDragContextInstaller::~StDragContextInstaller()
{
    // The outer context comes back only if this one is still current; a context that someone else
    // installed meanwhile is left alone. For nested scopes A and B, the end of B finds B current
    // and reinstates A, and the end of A then reinstates whatever preceded it.
    if (GetApplicationDragContext() == &fContext)
        SetApplicationDragContext(fOuter);
}

// The result is also null when the current context is a drag context of some other class.
VFormDragContext* GetCurrentFormDragContext() { return dynamic_cast<VFormDragContext*>(GetApplicationDragContext()); }

bool IsDragEvent(const VMouseEvent& inMouse)
{
    return inMouse.GetSubKind() == kEventSub_MouseDown && inMouse.GetClickCount() == 1 && inMouse.GetButton() != 2;
}

void WriteDragSourceObjectReference(const VPoint& inWindowMouse, VScrap* ioScrap, VFormObject_runtime* inSource,
                                    int32_t inElement, uint32_t inContent)
{
    // Past this test the pasteboard gets the application's identity as well as the bag.
    // GetDragSourceInfos and HasOwnDragSourceReference both refuse a reference without that
    // identity.
    if (ioScrap == nullptr || inSource == nullptr)
        return;
    (void)ioScrap->PutPID();
    VRefPtr<VValueBag> reference = AdoptRef(new VValueBag);
    // Stays 0 when the source has no runtime form context or its outermost form has no data entry.
    int32_t process = 0;
    // Without a runtime form context no source form is written, and RetrieveDragSourceObject then
    // finds nothing for this reference.
    if (auto* context = dynamic_cast<VFormContext_runtime*>(inSource->GetFormContext())) {
        // From the source's form outwards: each subform level names the
        // subform object of the form above that shows it and holds the
        // level made before it.
        VRefPtr<VValueBag> inner;
        VFormContext_runtime* form = context;
        // Example: the source lies in form C, shown by object s2 of form B, itself shown by object
        // s1 of window form A. The first turn makes C with s2, the second makes B with s1 holding
        // C, and the loop ends at A, which receives B. Reading later goes the other way, from A
        // inwards.
        while (form->GetParentForm() != nullptr) {
            VRefPtr<VValueBag> level = MakeFormLevel(*form);
            if (auto* holder = dynamic_cast<VFormObject_runtime*>(form->GetParentSubformObject()))
                (void)level->SetString(kObjectName, holder->GetName());
            // The innermost level gets no subform element, and that absence ends the walk in
            // RetrieveDragSourceObject.
            if (inner)
                (void)level->AddElement(kSubForm, inner.Get());
            inner = level;
            form = form->GetParentForm();
        }
        VRefPtr<VValueBag> outer = MakeFormLevel(*form);
        if (inner)
            (void)outer->AddElement(kSubForm, inner.Get());
        (void)reference->AddElement(kSourceForm, outer.Get());
        // The loop has left form at the outermost form, so the process number is that of the
        // window's data entry.
        if (const saisierec* z = form->GetZ())
            process = z->GetProcess8ZID();
    }
    // The name is that of the process running this code and stays empty without a current task,
    // whereas the number stored with it comes from the source's form.
    VString taskName;
    if (V8ZTaskConcrete* task = GetCurrent8ZTask())
        taskName = task->GetName();
    (void)reference->SetString(kTaskName, taskName);
    (void)reference->SetLong(kTaskID, int16_t(process));
    (void)reference->SetString(kObjectName, inSource->GetName());
    (void)reference->SetLong(kElement, inElement);
    (void)reference->SetLong8(kContent, int64_t(inContent));
    if (const VDragDropSettings* settings = inSource->GetDragDropSettings()) {
        std::vector<VString> signatures;
        settings->GetDragSignatures(signatures);
        for (const VString& signature : signatures) {
            // One element is added per signature, its text under the bag's data attribute, which
            // is where GetDragContent looks for it.
            VRefPtr<VValueBag> element = AdoptRef(new VValueBag);
            (void)element->SetString(VValueBag::CDataAttributeName, signature);
            (void)reference->AddElement(kSignature, element.Get());
        }
    }
    // The grab offset is the mouse position relative to the object's corner: a mouse at x 130 on
    // an object starting at x 100 stores 30. Both must therefore be in window coordinates.
    const VRect rect = inSource->GetViewRect();
    (void)reference->SetLong(kHOffset, int16_t(inWindowMouse.x - rect.x));
    (void)reference->SetLong(kVOffset, int16_t(inWindowMouse.y - rect.y));
    (void)ioScrap->PutBag(VString(SCRAP_KIND_FORM_OBJECT), *reference);
}

// Reads the reference without looking for the object or checking which application wrote it, so it
// can succeed where GetDragSourceInfos returns null.
bool ReadDragSourceObjectReference(const VScrap& inScrap, VDragSourceInfos& outInfos)
{
    // Resetting first gives the defaults on failure, and also for a value that the reference
    // lacks, since each number is copied only when its read succeeds.
    outInfos = VDragSourceInfos();
    VValueBag reference;
    if (!inScrap.GetBag(VString(SCRAP_KIND_FORM_OBJECT), reference))
        return false;
    (void)reference.GetString(kObjectName, outInfos.fObjectName);
    int32_t value = 0;
    if (reference.GetLong(kElement, value))
        outInfos.fElement = value;
    if (reference.GetLong(kTaskID, value))
        outInfos.fProcess = value;
    return true;
}

bool HasOwnDragSourceReference(const VScrap& inScrap)
{
    // Both tests are needed: the identity alone says nothing about the content, and the kind alone
    // could come from another running instance. A true result does not promise that the object can
    // still be found.
    return inScrap.SamePID() && inScrap.IsDataAvailable(VString(SCRAP_KIND_FORM_OBJECT));
}

VFormObject_runtime* GetDragSourceInfos(const VScrap* inScrap, int16_t* outProcess, int32_t* outElement)
{
    if (outProcess != nullptr)
        *outProcess = 0;
    if (outElement != nullptr)
        *outElement = -1;
    // A process number has meaning only within the instance that wrote it; one from elsewhere
    // could match an unrelated window here.
    if (inScrap == nullptr || !inScrap->SamePID())
        return nullptr;
    VValueBag reference;
    if (!inScrap->GetBag(VString(SCRAP_KIND_FORM_OBJECT), reference))
        return nullptr;
    VString name;
    int32_t process = 0, element = -1;
    (void)reference.GetString(kObjectName, name);
    (void)reference.GetLong(kTaskID, process);
    (void)reference.GetLong(kElement, element);
    VFormObject_runtime* source =
        RetrieveDragSourceObject(name, int16_t(process), reference.GetUniqueElement(kSourceForm));
    // The outputs are filled only when the object is found. A reference naming process 5 whose
    // form has closed gives null, 0 and -1, not 5.
    if (source != nullptr) {
        if (outProcess != nullptr)
            *outProcess = int16_t(process);
        if (outElement != nullptr)
            *outElement = element;
    }
    return source;
}

// Looks for a window of the process whose form matches the outermost level, walks inwards through
// the subform levels, then searches by name in the form reached.
VFormObject_runtime* RetrieveDragSourceObject(const VString& inName, int16_t inProcess, const VValueBag* inForm)
{
    if (inForm == nullptr || inName.IsEmpty())
        return nullptr;
    for (const VWindow& window : VWindowServer::Get().GetWindows()) {
        // Hidden windows are skipped along with closed ones, so a source whose window was hidden
        // during the drag is not found.
        if (window.IsClosed() || !window.IsVisible() || getprocessid(window) != inProcess)
            continue;
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
        if (entry == nullptr || !FormMatches(*entry, *inForm))
            continue;
        // Inward along the chain: a level whose object is no subform of
        // the form reached leaves the search in that form.
        VFormContext_runtime* form = entry;
        for (const VValueBag* level = inForm->GetUniqueElement(kSubForm); level != nullptr;
             level = level->GetUniqueElement(kSubForm)) {
            VString holder;
            (void)level->GetString(kObjectName, holder);
            auto* subform = dynamic_cast<VFormObject_Subform*>(form->FindObjectByName(holder));
            VFormContext_runtime* inner = subform != nullptr ? subform->GetSubForm() : nullptr;
            // The loop moves on to the next deeper level while form stays put, so that level's
            // holder name is looked up in the same form.
            if (inner == nullptr)
                continue;
            // A subform that now shows a different form ends the whole search, whereas a mismatch
            // of the window's own form only moves on to the next window.
            if (!FormMatches(*inner, *level))
                return nullptr;
            form = inner;
        }
        // When the form reached has no object of that name, the remaining windows are still tried.
        if (VFormObject_runtime* found = form->FindObjectByName(inName))
            return found;
    }
    return nullptr;
}

void GetDragContent(const VScrap* inScrap, uint32_t* outContent, std::vector<VString>* outSignatures)
{
    // Either output may be null. Those given are emptied first, so every early return leaves 0 and
    // no signatures.
    if (outContent != nullptr)
        *outContent = 0;
    if (outSignatures != nullptr)
        outSignatures->clear();
    VValueBag reference;
    if (inScrap == nullptr || !inScrap->GetBag(VString(SCRAP_KIND_FORM_OBJECT), reference))
        return;
    // The mask is stored in 64 bits so that a set top bit does not turn it negative: 0xFFFFFFFF is
    // kept as 4294967295 and narrows back to the same 32 bits.
    int64_t content = 0;
    if (outContent != nullptr && reference.GetLong8(kContent, content))
        *outContent = uint32_t(content);
    if (outSignatures == nullptr)
        return;
    // Bag arrays count from 1, so the last index is the count itself.
    if (const VBagArray* signatures = reference.GetElements(kSignature))
        for (VIndex n = 1; n <= signatures->GetCount(); ++n) {
            VString text;
            (void)signatures->GetNth(n)->GetString(VValueBag::CDataAttributeName, text);
            // An element without text still adds an empty string, so the list keeps one entry per
            // element.
            outSignatures->push_back(text);
        }
}

// ---------------------------------------------------------------------------
// Drag-and-drop events posted to a form's process

namespace {

// The form context with the identifier: the data entry's own or one of its
// subforms', at any depth.
VFormContext_runtime* FindFormContextByID(VFormContext_runtime* inForm, int32_t inID, int inDepth = 0)
{
    // The null test covers a missing data entry and a subform object that shows no form. The depth
    // limit bounds the recursion: the starting form is depth 0, forms down to depth 16 are
    // examined, and deeper ones are not.
    if (inForm == nullptr || inDepth > 16)
        return nullptr;
    if (inForm->GetContextID() == inID)
        return inForm;
    for (int32_t n = 0; n < inForm->GetObjectCount(); ++n)
        if (auto* subform = dynamic_cast<VFormObject_Subform*>(inForm->GetObjectAt(n)))
            if (VFormContext_runtime* found = FindFormContextByID(subform->GetSubForm(), inID, inDepth + 1))
                return found;
    return nullptr;
}

}   // namespace

VDragAndDropEvent::VDragAndDropEvent(const Event8ZRecord& inRecord, uint32_t inAction, VFormObject_runtime* inTarget,
                                     Callback inCallback, const VPoint& inGlobal, const VScrap& inScrap,
                                     uint32_t inValue)
    : V8ZApplicationEvent(inRecord), fAction(inAction), fTarget(inTarget), fCallback(inCallback), fGlobal(inGlobal),
      fValue(inValue)
{
    // The event runs later, perhaps after the drag's pasteboard has changed or gone, so it takes
    // its own copy.
    fScrap.CopyFrom(inScrap);
    auto* form = inTarget != nullptr ? dynamic_cast<VFormContext_runtime*>(inTarget->GetFormContext()) : nullptr;
    auto* entry = form != nullptr ? dynamic_cast<saisierec_runtime*>(form->GetZ()) : nullptr;
    // A non-null entry implies a non-null form, since entry was obtained from it. Otherwise the
    // window number stays 0, and GetTarget answers null.
    if (entry != nullptr) {
        fWindow = Get8ZWindowID(entry->GetWindow());
        fContext = form->GetContextID();
    }
}

VDragAndDropEvent::~VDragAndDropEvent() = default;

// Goes from window number to data entry to form context, then looks for the stored address among
// that form's present objects. The stored pointer is never dereferenced, as the object may have
// been deleted since the event was posted.
VFormObject_runtime* VDragAndDropEvent::GetTarget() const
{
    if (fTarget == nullptr || fWindow == 0)
        return nullptr;
    VWindow window;
    Find8ZWindowByID(fWindow, window);
    auto* entry = window.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
    VFormContext_runtime* form = FindFormContextByID(entry, fContext);
    if (form == nullptr)
        return nullptr;
    for (int32_t n = 0; n < form->GetObjectCount(); ++n)
        if (form->GetObjectAt(n) == fTarget)
            return fTarget;
    return nullptr;
}

// Narrowing the point affects only the event record; the callback is given the point kept in
// fGlobal.
Event8ZRecord VDragAndDropEvent::InitEventRecord(const VPoint& inGlobal)
{
    Event8ZRecord record;
    record.what = uint16_t(kWhat_Drop);
    record.wherev = int16_t(inGlobal.y);
    record.whereh = int16_t(inGlobal.x);
    return record;
}

void VDragAndDropEvent::ProcessPostEvent(int32_t inProcess, uint32_t inAction, Callback inCallback,
                                         VFormObject_runtime* inTarget, const VPoint& inGlobal, const VScrap& inScrap,
                                         uint32_t inValue)
{
    // AdoptRef takes over the reference that new creates, so this function's hold on the event
    // ends when it returns.
    VRefPtr<VDragAndDropEvent> event = AdoptRef(
        new VDragAndDropEvent(InitEventRecord(inGlobal), inAction, inTarget, inCallback, inGlobal, inScrap, inValue));
    ProcessPost8ZEvent(event.Get(), inProcess);
}

bool VDragAndDropEvent::DoExecute()
{
    // The target is looked up at this moment, not at posting time, so the callback has to cope
    // with a null target.
    if (fCallback != nullptr)
        fCallback(fAction, GetTarget(), fGlobal, fScrap, fValue);
    return true;
}
