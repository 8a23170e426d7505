// The design transfer: copying design objects of a database to the
// pasteboard with the objects they depend on, pasting them into another
// database (or the same one) with their conflicts resolved by action types,
// and duplicating them inside a database through a private pasteboard. A
// paste writes nothing unless every payload it would write decodes, and a
// save that fails part way undoes the saves before it. Each pass over a
// kind writes a header to "DBMoverLog.txt" in the target's Logs folder and
// one entry per saved object, when the transfer preferences ask for it.
// Thread rule: the design process (Explorer or form editor); the module's
// state is global and unlocked, and one transfer runs at a time: a transfer
// started while another runs does nothing and logs it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "conversion/transfer/detail/V8ZObject.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VRefPtr.h"

class LayoutObject;
class VIFFLayoutContent;

namespace ovak {

class V8ZDatabase;
class VProgressIndicator;
class VScrap;

class VDBMover {
public:
    // The module lives from the host database's opening to its closing.
    static void Init(V8ZDatabase* inHost);
    static void DeInit();

    // The factory: the transfer object of that kind (null for a kind this
    // application does not transfer). A null database means the host.
    static V8ZObject* NewObject(const VString& inKind, V8ZDatabase* inDatabase, int32_t inID);

    // Parallel lists: source database (null: the host), kind, number. A
    // null pasteboard means the public one. False when nothing was copied.
    [[nodiscard]] static bool DoCopyObjects(const std::vector<V8ZDatabase*>& inDatabases,
                                            const std::vector<VString>& inKinds, const std::vector<int32_t>& inIDs,
                                            VScrap* inScrap = nullptr);
    // Pastes the transfer on the pasteboard into inDatabase; true when the
    // paste saved its objects, false when it was refused (no transfer, an
    // incompatible version, a payload that does not decode, a save that
    // failed) and the target was left unchanged.
    [[nodiscard]] static bool DoPasteObjects(V8ZDatabase* inDatabase, VScrap* inScrap = nullptr,
                                             V8ZObject* inParent = nullptr);
    // Copies of the objects inside their database, under numbered names.
    [[nodiscard]] static bool DoDuplicateObjects(const std::vector<V8ZDatabase*>& inDatabases,
                                                 const std::vector<VString>& inKinds, const std::vector<int32_t>& inIDs,
                                                 V8ZObject* inParent = nullptr);

    // Form objects copied in the binary form editor: the transfer of the
    // design objects they use (the copied objects of the current page,
    // the selected ones or all) goes on the scrap beside them; false when
    // they use none. Pasted into another database, those design objects
    // are saved there first (the transfer dialog asks when the target has
    // some of them) and the pasted chain is pointed at their numbers and
    // names; true when one was saved. After a paste the editor asks
    // VDBMoverDelegate::WasCanceled and inserts nothing when it answers true.
    static bool DoCopyLayoutObjectDependencies(::VIFFLayoutContent& inDocument, VScrap* inScrap, bool inSelectedOnly);
    static bool DoPasteLayoutObjectDependencies(::VIFFLayoutContent& inDocument, ::LayoutObject* inFirst,
                                                const VScrap* inScrap);

    // Source identity.
    static void PopulateBag(V8ZDatabase* inDatabase, VValueBag& ioBag);
    static bool IsSame8ZDatabase(V8ZDatabase* inDatabase, const VValueBag& inBag);
    static bool IsSame8ZInstance(const VValueBag& inBag);
    static bool IsCompatibleApplicationVersion(const VValueBag& inBag);
    static bool IsCopyAllowed(V8ZDatabase* inDatabase, const VValueBag& inBag);
    // The open database whose engine base has that UUID: the host, one of
    // its components; null for any other.
    static V8ZDatabase* FindSourceDatabase(const VString& inUUID);
    static bool HasTransfer(const VScrap* inScrap);
    // The progress of the paste under way (null when none runs): it counts
    // the objects saved, and a stop asked through it cancels the paste,
    // whose saves are then taken back.
    static VProgressIndicator* GetProgress() { return sProgress.Get(); }

    // Default action types from the transfer preferences.
    static void SetDefaultActionType(V8ZObject& ioObject);
    // The action the transfer dialog proposes for an object: its kind's
    // preference, 1 when the paste does not handle it, 2 in place of a
    // replace of an object the target lacks.
    static ActionType GetDefaultActionType(const V8ZObject& inObject, bool inExists, bool inNotHandled);

    // The log of the transfer under way.
    static bool OpenLog(V8ZDatabase* inDatabase);
    static void CloseLog();
    static bool LogAction(const V8ZObject& inObject, int32_t inOldID = 0, const VString* inOldName = nullptr);
    // Whether pastes are logged without transfer preferences (tests and the
    // benchmark set it; the preferences' switch decides otherwise).
    static void SetLogging(bool inLog) { sForceLog = inLog; }

    // The application version written into envelopes: bits 8 to 15 hold the
    // major version.
    static constexpr int32_t kApplicationVersion = 0x1900;

    static std::vector<V8ZObject*> sSharedObjects;
    static V8ZObjectList* sList;
    static bool sCopyDependencies;
    static bool sUsePromises;
    static bool sShowDependencies;

private:
    // Decides every object's action type before a paste: the transfer
    // dialog when it can be shown and the paste brings a conflict, the
    // defaults otherwise. False when the paste is cancelled.
    static bool _DisplayDependencies(V8ZDatabase* inDatabase, const VValueBag& inBag, bool inFromStandardLibrary);
    static bool _Begin();
    static void _End();
    static void _ClearLists();
    static bool _PasteAllObjects(V8ZDatabase* inDatabase, const VValueBag& inBag);
    static bool _PasteObjectsKind(V8ZObjectList& inList, V8ZDatabase* inDatabase, const VString& inKind,
                                  bool inWithDependencies, bool inSameDatabase, std::vector<V8ZObject*>& ioSaved);
    static bool _Logging();

    static V8ZDatabase* sHost;
    static bool sRunning;
    static bool sForceLog;
    static std::FILE* sLogFile;
    static VRefPtr<VProgressIndicator> sProgress;
};

}   // namespace ovak
