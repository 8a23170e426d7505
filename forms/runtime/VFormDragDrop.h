// Drag and drop of form objects: the drag context that the form and
// object methods see while a drag passes over an object or drops on it
// (the drag's pasteboard, the mouse, the target, the action and the drop
// position), the scope that installs it, and the reference to the source
// object that a drag carries on its pasteboard.
// Thread rule: a drag context belongs to the process that runs the drag's
// form events; it is installed for the length of one event cycle.
#pragma once

#include <cstdint>
#include <vector>

#include "Sources/CoreRuntime/params/VDragContext.h"
#include "forms/runtime/VLayoutScrapKinds.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/gui/VPasteboard.h"

class VFormObject_runtime;

namespace ovak {
class VMouseEvent;
class VScrap;
class VValueBag;
}   // namespace ovak

// The application's private pasteboard kinds, all with the application's
// own prefix: the design-object transfers between databases and editors,
// and the reference to the source object of a form-object drag (the kinds
// of copied form objects: forms/runtime/VLayoutScrapKinds.h).
#define OVAK_SCRAP_KIND(inText) "dev.8i.rudadir." inText
inline constexpr char DBMOVER_SCRAP_KIND_MOVER_BAG[] = OVAK_SCRAP_KIND("private-mover-bag");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_LIST[] = OVAK_SCRAP_KIND("private-toolbox-list");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET[] = OVAK_SCRAP_KIND("private-toolbox-stylesheet");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_FILTER[] = OVAK_SCRAP_KIND("private-toolbox-filter");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_FORMAT[] = OVAK_SCRAP_KIND("private-toolbox-format");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_PICTURE[] = OVAK_SCRAP_KIND("private-toolbox-picture");
inline constexpr char DBMOVER_SCRAP_KIND_PICTURE_FILE[] = OVAK_SCRAP_KIND("picture-file");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_MENUBAR[] = OVAK_SCRAP_KIND("private-toolbox-menubar");
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_TIP[] = OVAK_SCRAP_KIND("private-toolbox-tip");
inline constexpr char DBMOVER_SCRAP_KIND_EDITOR_FORM[] = OVAK_SCRAP_KIND("private-editor-form");
inline constexpr char DBMOVER_SCRAP_KIND_EDITOR_METHOD[] = OVAK_SCRAP_KIND("private-editor-method");
inline constexpr char DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE[] = OVAK_SCRAP_KIND("private-editor-structure");
inline constexpr char DBMOVER_SCRAP_KIND_FOLDER[] = OVAK_SCRAP_KIND("private-folder");
inline constexpr char DBMOVER_SCRAP_KIND_METHOD[] = OVAK_SCRAP_KIND("private-method");
inline constexpr char DBMOVER_SCRAP_KIND_TRIGGER[] = OVAK_SCRAP_KIND("private-trigger");
inline constexpr char DBMOVER_SCRAP_KIND_FIELD[] = OVAK_SCRAP_KIND("private-field");
inline constexpr char SCRAP_KIND_FORM_OBJECT[] = OVAK_SCRAP_KIND("private.form.object");
inline constexpr char SCRAP_KIND_METHOD_EDITOR[] = OVAK_SCRAP_KIND("private.method.editor.info");
inline constexpr char SCRAP_KIND_UUID[] = OVAK_SCRAP_KIND("private.uuid");
#undef OVAK_SCRAP_KIND

// The action a drag starts with (a copy), and a move.
inline constexpr uint32_t kDragAction_Default = 2;
inline constexpr uint32_t kDragAction_Move = 1;

// The drop information record handed to plug-in areas: 212 bytes, numbers
// little-endian, pointers 8 bytes, at the offsets of VDropInfo's fields.
struct VDropInfo {
    enum : size_t {
        kTarget = 2,           // the target form object
        kTargetElement = 18,   // the drop position's second value
        kSource = 22,          // the source form object
        kSourceElement = 38,
        kSourceProcess = 42,   // 16 bits
        kOffsetV = 44,         // the drop point less the source's grab offset
        kOffsetH = 46,
        kPointV = 48,   // the drop point (global)
        kPointH = 50,
        kSourceEntry = 52,       // the source's data entry
        kSourceName = 60,        // the source variable's name, a Pascal string of 31 characters at most
        kSourceKindFlag = 92,    // 1 for a variable pointer of kind 2
        kSourceField = 94,       // the field designation of a pointer to no variable
        kContext = 98,           // the drag context
        kSourceContent = 106,    // the source's content mask
        kTargetProcess = 110,    // 16 bits
        kSourceAreaData = 112,   // the private data of a plug-in area source
        kTargetAreaData = 120,   // ... and of a plug-in area target
        kSourcePointer = 128,    // the source's legacy pointer (42 bytes)
        kTargetPointer = 170,    // the target's legacy pointer
        kSize = 212
    };
    uint8_t fBytes[kSize];
};
// Every field cleared: the elements and process numbers -1, the pointers
// nil, all else 0.
void ClearDropInfoStruct(VDropInfo& outInfo);
// Cleared, then filled from the pasteboard's source reference (the source
// found again), the target (its process, pointer and, for a plug-in area,
// its private data) and the mouse (global; 0, 0 without one).
void UpdateDropInfoStruct(VDropInfo& outInfo, const ovak::VScrap* inScrap, const ovak::VPoint* inGlobalMouse,
                          VFormObject_runtime* inTarget, int32_t inTargetElement);

class VFormDragContext : public VDragContext {
public:
    // inMouse: the mouse in global coordinates; inTarget null for a drag
    // that is not over an object. The context keeps a copy of the scrap.
    VFormDragContext(const ovak::VPoint& inMouse, const ovak::VScrap* inScrap, uint32_t inAction,
                     VFormObject_runtime* inTarget);

    bool GetCanOpenWindowOnDragOver() const override { return false; }
    ovak::VPasteboard& GetScrap() override { return fScrap; }
    VFormObject_runtime* GetTarget() const { return fTarget; }
    void SetDragAndDropAction(uint32_t inAction) { fAction = inAction; }
    uint32_t GetDragAndDropAction() const { return fAction; }
    void SetDropPosition(int32_t inFirst, int32_t inSecond)
    {
        fDropFirst = inFirst;
        fDropSecond = inSecond;
    }
    void GetDropPosition(int32_t& outFirst, int32_t& outSecond) const
    {
        outFirst = fDropFirst;
        outSecond = fDropSecond;
    }
    // The mouse in global coordinates; either pointer may be null.
    void GetMouseLocation(int32_t* outX, int32_t* outY) const;
    // The picture the drag shows under the mouse, set by the method that
    // starts the drag.
    ovak::VDragImageInfo& GetDragImage() { return fImage; }
    // The drag's source object found again (GetDragSourceInfos below).
    VFormObject_runtime* GetSourceInfos(int16_t* outProcess, int32_t* outElement) const;
    // The record of this drag: its pasteboard, mouse, target and the drop
    // position's second value, and the context itself.
    void UpdateDropInfoStruct(VDropInfo& outInfo);

private:
    ovak::VPoint fMouse;
    ovak::VPasteboard fScrap;
    uint32_t fAction;
    VFormObject_runtime* fTarget;
    int32_t fDropFirst = -1;
    int32_t fDropSecond = -1;
    ovak::VDragImageInfo fImage;
};

// Installs a drag context as the current one of the calling process for
// the scope, and puts back the one installed before it at its end (a drop
// method that opens a nested drag leaves its own drag context in place).
class StDragContextInstaller {
public:
    StDragContextInstaller(const ovak::VPoint& inMouse, const ovak::VScrap* inScrap, uint32_t inAction,
                           VFormObject_runtime* inTarget);
    ~StDragContextInstaller();
    StDragContextInstaller(const StDragContextInstaller&) = delete;
    StDragContextInstaller& operator=(const StDragContextInstaller&) = delete;
    VFormDragContext& GetContext() { return fContext; }

private:
    VFormDragContext fContext;
    VDragContext* fOuter;
};

// The current drag context of the forms, or null outside a drag's event.
VFormDragContext* GetCurrentFormDragContext();

// Whether a press may start a drag once the mouse moves past the drag
// threshold: a mouse-down of one click, not with the secondary button.
bool IsDragEvent(const ovak::VMouseEvent& inMouse);

// Writes the reference to the source object onto the pasteboard, marked
// with this application's identity: the object's name, the chain of its
// forms from the window's form inward through the subform objects (name,
// identifier, root table), the process and its name, the dragged element,
// the content mask, the drag signatures of its settings and where the
// mouse grabbed it (inWindowMouse in window coordinates). Nothing for a
// null pasteboard or source.
void WriteDragSourceObjectReference(const ovak::VPoint& inWindowMouse, ovak::VScrap* ioScrap,
                                    VFormObject_runtime* inSource, int32_t inElement, uint32_t inContent);

// The source of a drag as its reference on the pasteboard gives it: the
// object's name, the dragged element and the process that dragged it;
// false (with "", -1 and 0) when the pasteboard holds none.
struct VDragSourceInfos {
    ovak::VString fObjectName;
    int32_t fElement = -1;
    int32_t fProcess = 0;
};
bool ReadDragSourceObjectReference(const ovak::VScrap& inScrap, VDragSourceInfos& outInfos);

// HasOwnDragSourceReference, whether the pasteboard holds a reference
// written by this application, is declared with the objects that ask it
// (forms/objects/VFormObject_runtime.h).

// The source object of a drag, found again in the windows of the process
// that dragged it, whatever process asks; null (process 0, element -1)
// when the pasteboard holds no reference of this application, or when the
// source's form is no longer shown.
VFormObject_runtime* GetDragSourceInfos(const ovak::VScrap* inScrap, int16_t* outProcess, int32_t* outElement);

// The object named inName in the front-most visible window of the process
// whose form matches the form bag (name, identifier and root table), in
// the form reached by following the bag's subform chain; null when none.
VFormObject_runtime* RetrieveDragSourceObject(const ovak::VString& inName, int16_t inProcess,
                                              const ovak::VValueBag* inForm);

// The content mask and the drag signatures of the reference on the
// pasteboard (0 and none without one), whoever wrote it.
void GetDragContent(const ovak::VScrap* inScrap, uint32_t* outContent, std::vector<ovak::VString>* outSignatures);

// A drag over, or a drop on, a form of another process, posted to that
// process (what code 45, the mouse as its location) so that its methods
// run there. The event keeps the target's window number and form context
// identifier, not the object: when it runs, the target is found again, and
// is null when its window is gone, shows no data entry, or no longer holds
// that form (a subform replaced meanwhile). The callback runs in every
// case, with the target found or null.
class VDragAndDropEvent : public ovak::V8ZApplicationEvent {
public:
    using Callback = void (*)(uint32_t inAction, VFormObject_runtime* inTarget, const ovak::VPoint& inGlobal,
                              const ovak::VScrap& inScrap, uint32_t inValue);
    VDragAndDropEvent(const ovak::Event8ZRecord& inRecord, uint32_t inAction, VFormObject_runtime* inTarget,
                      Callback inCallback, const ovak::VPoint& inGlobal, const ovak::VScrap& inScrap, uint32_t inValue);
    ~VDragAndDropEvent() override;

    VFormObject_runtime* GetTarget() const;
    const ovak::VPoint& GetGlobalPos() const { return fGlobal; }
    // Code 45, the point truncated to 16 bits (v = y, h = x).
    static ovak::Event8ZRecord InitEventRecord(const ovak::VPoint& inGlobal);
    // Posts the event to the process's queue (a process that is gone drops it).
    static void ProcessPostEvent(int32_t inProcess, uint32_t inAction, Callback inCallback,
                                 VFormObject_runtime* inTarget, const ovak::VPoint& inGlobal,
                                 const ovak::VScrap& inScrap, uint32_t inValue);

protected:
    bool DoExecute() override;

private:
    uint32_t fAction;
    VFormObject_runtime* fTarget;   // compared only, never used unless found again
    int32_t fWindow = 0;
    int32_t fContext = 0;
    Callback fCallback;
    ovak::VPoint fGlobal;
    ovak::VPasteboard fScrap;
    uint32_t fValue;
};
