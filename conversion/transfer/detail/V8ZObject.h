// Transfer objects: one design object of a database (its kind, number and
// name) with its data as a byte payload, the objects it depends on, and the
// action that pasting it into another database takes. The list of transfer
// objects writes itself to the pasteboard as an envelope bag plus one data
// item per kind, and reads both back with every count and size checked
// against the bytes that remain.
// Thread rule: the design process that runs the transfer; nothing locks
// (one transfer runs at a time, see VDBMover).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prefs/V8ZPrefsEnums.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class V8ZDatabase;
class V8ZObjectList;
class VScrap;
class VStream;

// Pasteboard kinds of the transfer: the envelope and one per object kind.
// The object kinds are also the kind names of the transfer objects.
#define DBMOVER_KIND_PREFIX "dur.8i"
inline constexpr char DBMOVER_SCRAP_KIND_MOVER_BAG[] = DBMOVER_KIND_PREFIX ".private-mover-bag";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_LIST[] = DBMOVER_KIND_PREFIX ".private-toolbox-list";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET[] = DBMOVER_KIND_PREFIX ".private-toolbox-stylesheet";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_FILTER[] = DBMOVER_KIND_PREFIX ".private-toolbox-filter";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_FORMAT[] = DBMOVER_KIND_PREFIX ".private-toolbox-format";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_PICTURE[] = DBMOVER_KIND_PREFIX ".private-toolbox-picture";
inline constexpr char DBMOVER_SCRAP_KIND_PICTURE_FILE[] = DBMOVER_KIND_PREFIX ".picture-file";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_MENUBAR[] = DBMOVER_KIND_PREFIX ".private-toolbox-menubar";
inline constexpr char DBMOVER_SCRAP_KIND_TOOLBOX_TIP[] = DBMOVER_KIND_PREFIX ".private-toolbox-tip";
inline constexpr char DBMOVER_SCRAP_KIND_EDITOR_FORM[] = DBMOVER_KIND_PREFIX ".private-editor-form";
inline constexpr char DBMOVER_SCRAP_KIND_EDITOR_METHOD[] = DBMOVER_KIND_PREFIX ".private-editor-method";
inline constexpr char DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE[] = DBMOVER_KIND_PREFIX ".private-editor-structure";
inline constexpr char DBMOVER_SCRAP_KIND_FOLDER[] = DBMOVER_KIND_PREFIX ".private-folder";
inline constexpr char DBMOVER_SCRAP_KIND_METHOD[] = DBMOVER_KIND_PREFIX ".private-method";
inline constexpr char DBMOVER_SCRAP_KIND_TRIGGER[] = DBMOVER_KIND_PREFIX ".private-trigger";
inline constexpr char DBMOVER_SCRAP_KIND_FIELD[] = DBMOVER_KIND_PREFIX ".private-field";

// The keys of the envelope, of one object's bag and of a method's table map.
namespace MoverBagKeys {
inline const VValueBag::StKey application_version{"application_version"};
inline const VValueBag::StKey application_system_id{"application_system_id"};
inline const VValueBag::StKey source_database_uuid{"source_database_uuid"};
inline const VValueBag::StKey objects{"objects"};
inline const VValueBag::StKey id{"id"};
inline const VValueBag::StKey name{"name"};
inline const VValueBag::StKey kind{"kind"};
inline const VValueBag::StKey table_id{"table_id"};
inline const VValueBag::StKey dependencies{"dependencies"};
inline const VValueBag::StKey attributes{"attributes"};
inline const VValueBag::StKey menu_bar{"menu_bar"};
inline const VValueBag::StKey trigger_id{"trigger_id"};
inline const VValueBag::StKey table_map{"table_map"};
inline const VValueBag::StKey field_id{"field_id"};
inline const VValueBag::StKey parentName{"parentName"};
// The size of one payload in the per-kind data.
inline const VValueBag::StKey size{"size"};
}   // namespace MoverBagKeys

// The payload buffer: a first block of 1 KB, doubling up to 1 MB blocks.
using VMoverPayload = VMemoryBuffer<1024ul, 2ul, 1048576ul>;

// What a save does (values of ActionType).
namespace mover_action {
inline constexpr int32_t kNothing = 0;       // nothing written, the save fails
inline constexpr int32_t kUseExisting = 1;   // the target's object of that name stands in
inline constexpr int32_t kCopy = 2;          // a new object, renamed when the name is taken
inline constexpr int32_t kReplace = 3;       // the target's object of that name is replaced
inline constexpr int32_t kCopyNoTable = 4;   // as kCopy, tables write nothing
inline constexpr int32_t kUseLogged = 5;     // as kUseExisting, logged
inline constexpr int32_t kUseTable = 6;      // tables: the named target table stands in
}   // namespace mover_action

class V8ZObject : public VObject {
public:
    V8ZObject(const VString& inKind, V8ZDatabase* inDatabase, int32_t inID);
    ~V8ZObject() override;
    V8ZObject(const V8ZObject&) = delete;
    V8ZObject& operator=(const V8ZObject&) = delete;

    virtual void ToValueBag(VValueBag& ioBag);
    virtual void FromValueBag(const VValueBag& inBag);
    // The object's data from its database into outPayload; false when there
    // is nothing to carry.
    virtual bool LoadData(VMoverPayload& outPayload) = 0;
    // Writes the payload into inTarget under the action type; true once saved.
    virtual bool SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool inFromSameDatabase) = 0;
    virtual bool AlreadyExists(V8ZDatabase* inTarget) = 0;
    virtual bool GetUniqueName(VString& outName, V8ZDatabase* inTarget) = 0;
    // Whether the payload decodes as the kind's data (a paste writes nothing
    // unless every payload it would write decodes).
    virtual bool CheckPayload() const { return true; }
    // Removes what the last successful save created in the target (a paste
    // that fails later undoes its earlier saves); false when it cannot.
    virtual bool UndoSave() { return false; }
    virtual bool CanDisplayDependencies() const { return false; }
    virtual bool CheckDependencies() const { return false; }
    virtual void BuildDependenciesList() {}
    virtual bool operator==(const V8ZObject& inOther) const;
    virtual bool IsList() const { return false; }
    virtual bool IsStyleSheet() const { return false; }
    virtual bool IsFilter() const { return false; }
    virtual bool IsFormat() const { return false; }
    virtual bool IsPicture() const { return false; }
    virtual bool IsMenuBar() const { return false; }
    virtual bool IsTip() const { return false; }
    virtual bool IsLayout() const { return false; }
    virtual bool IsProjectMethod() const { return false; }
    virtual bool IsTable() const { return false; }
    virtual bool IsFolder() const { return false; }
    virtual bool IsScript() const { return false; }
    virtual bool IsFormMethod() const { return false; }
    virtual bool IsTrigger() const { return false; }
    virtual bool IsField() const { return false; }
    virtual bool IsSTRSharp() const { return false; }
    virtual bool CanBeUsedByGroupManager() const { return false; }

    // Appends a dependency, sharing it with every other object that depends
    // on an equal one (the registry of the transfer under way): ioObject is
    // destroyed and replaced by the registered object when there is one.
    void AddDependency(V8ZObject*& ioObject);

    // The kind's display name ("" for kinds that have none).
    VString GetKindName() const;
    void GetActionTypeName(VString& outName) const;

    // The comment stream: a four-character type, a signed 32-bit count and
    // that many bytes of the comment.
    bool ExportCommentToStream(uint32_t inType, int32_t inID, VStream& ioStream) const;
    bool ImportCommentFromStream(VStream& ioStream, uint32_t inType, int32_t inID);

    const VString& GetKind() const { return fKind; }
    int32_t GetID() const { return fID; }
    void SetID(int32_t inID) { fID = inID; }
    int32_t GetAttributes() const { return fAttributes; }
    void SetAttributes(int32_t inAttributes) { fAttributes = inAttributes; }
    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    void SetDatabase(V8ZDatabase* inDatabase) { fDatabase = inDatabase; }
    VMoverPayload& GetPayload() { return fPayload; }
    const VMoverPayload& GetPayload() const { return fPayload; }
    V8ZObjectList* GetDependencies() const { return fDependencies; }
    V8ZObjectList* GetOrCreateDependencies();
    ActionType GetActionType() const { return fActionType; }
    void SetActionType(ActionType inType) { fActionType = inType; }
    bool IsSaved() const { return fSaved; }
    V8ZObject* GetParentFolder() const { return fParentFolder; }
    void SetParentFolder(V8ZObject* inFolder) { fParentFolder = inFolder; }
    int32_t GetSourceID() const { return fSourceID; }
    const VString& GetSourceName() const { return fSourceName; }

protected:
    // The start every save shares. True when the save ends before it
    // begins, with its answer in outResult: false for the action that
    // writes nothing, the saved state for an object already saved, with no
    // target or with nothing read. Else outTarget is where it writes.
    bool _SaveEndsEarly(V8ZDatabase* inTarget, V8ZDatabase*& outTarget, bool& outResult) const
    {
        outTarget = inTarget != nullptr ? inTarget : fDatabase;
        if (int32_t(fActionType) == mover_action::kNothing) {
            outResult = false;
            return true;
        }
        outResult = fSaved;
        return outTarget == nullptr || fSaved || fPayload.IsEmpty();
    }
    // The target's object of the same name stands in for this one.
    bool _UsesExisting() const
    {
        return int32_t(fActionType) == mover_action::kUseExisting || int32_t(fActionType) == mover_action::kUseLogged;
    }
    // A save into inTarget went through under that number and name: the
    // object now stands for the target's, and its payload is spent.
    void _MarkSavedInto(V8ZDatabase* inTarget, int32_t inID, const VString& inName)
    {
        fID = inID;
        fName = inName;
        fDatabase = inTarget;
        fWrittenInto = inTarget;
        fPayload.Clear();
        fSaved = true;
    }
    // The database a save wrote into, which an undo takes back (null when
    // there is nothing to take back: the object is no longer saved then).
    V8ZDatabase* _TakeWrittenInto()
    {
        V8ZDatabase* target = fSaved ? fWrittenInto : nullptr;
        fSaved = false;
        fWrittenInto = nullptr;
        return target;
    }

    VString fKind;
    int32_t fID = 0;
    int32_t fAttributes = 0;
    VString fName;
    VString fParentName;
    V8ZDatabase* fDatabase = nullptr;
    V8ZDatabase* fWrittenInto = nullptr;   // where the last save wrote (not owned)
    VMoverPayload fPayload;
    V8ZObjectList* fDependencies = nullptr;
    ActionType fActionType = ActionType(mover_action::kCopy);
    V8ZObject* fOwner = nullptr;
    bool fSaved = false;
    V8ZObject* fParentFolder = nullptr;
    int32_t fSourceID = 0;
    VString fSourceName;
};

// An ordered list of transfer objects. It does not own them: Clear deletes
// them, the destructor does not.
class V8ZObjectList : public VObject, public std::vector<V8ZObject*> {
public:
    V8ZObjectList() = default;
    V8ZObjectList(const V8ZObjectList& inOther) : VObject(), std::vector<V8ZObject*>(inOther) {}
    ~V8ZObjectList() override = default;

    // The listed object equal to inObject (inObject is deleted), or inObject
    // appended.
    V8ZObject* AddOnce(V8ZObject* inObject);
    void Clear();

    // The envelope: the source identity of inDatabase and the objects' bags.
    void ToValueBag(V8ZDatabase* inDatabase, VValueBag& ioBag) const;
    // Rebuilds the list from an envelope (objects of unknown kinds skipped).
    void FromValueBag(const VValueBag& inBag);

    // Per-kind data on the pasteboard (null: the public one) and back.
    void PutData(VScrap* inScrap) const;
    void PutData(const VString& inKind, VScrap* inScrap) const;
    void GetData(const VScrap* inScrap);
    // Reads one kind's data from its bytes; false when the data is damaged
    // (the entries read before the damage keep their payloads).
    bool ReadKindData(const VString& inKind, const void* inData, size_t inSize);
    // The kind's data: a 32-bit count, then for each object of the kind,
    // depth first, a bag of "id", "name" and "size" and the payload bytes.
    void PopulateData(const VString& inKind, VMoverPayload& outBuffer) const;
};

// Objects of the kind in the list (and in the dependency lists when
// inRecursive).
int32_t _GetCountForKind(const V8ZObjectList& inList, const VString& inKind, bool inRecursive);
// The object of that kind, name and number, depth first; the search of a
// list ends at inStop.
V8ZObject* _FindInV8ZObjectList(const V8ZObjectList& inList, const VString& inKind, const VString& inName, int32_t inID,
                                const V8ZObject* inStop);
// Each kind of the list's objects once, depth first, in order of first appearance.
void GetAvailableScrapKind(const V8ZObjectList& inList, std::vector<VString>& ioKinds);
// The numbering step of unique names: inNumber (below 1: nothing) is
// appended with at least inWidth digits, the name cut so that the result
// stays within inLimit bytes of its legacy 8-bit form.
void _AppendNumericValueToString(VString& ioName, int32_t inNumber, int32_t inLimit, int32_t inWidth);
// The first of inName, then the name renumbered, that inIsTaken refuses.
template <typename Taken>
VString mover_UniqueName(const VString& inName, int32_t inLimit, Taken inIsTaken);

// Limits of names per kind.
inline constexpr int32_t kMoverNameLimit_Form = 31;
inline constexpr int32_t kMoverNameLimit_Method = 31;
inline constexpr int32_t kMoverNameLimit_Table = 31;
inline constexpr int32_t kMoverNameLimit_Tip = 15;
inline constexpr int32_t kMoverNameLimit_List = 32000;

}   // namespace ovak

#include "values/IntegerText8Z.h"

namespace ovak {

template <typename Taken>
VString mover_UniqueName(const VString& inName, int32_t inLimit, Taken inIsTaken)
{
    // A name longer than the kind allows is cut to the limit first, so that
    // the name checked is the name stored.
    VString name = inName;
    std::string legacy;
    const int32_t length = name.ToBlock(legacy, VTC_MacOSAnsi) ? int32_t(legacy.size()) : int32_t(name.GetLength());
    if (length > inLimit)
        name.Truncate(inLimit);
    if (!inIsTaken(name))
        return name;
    VString base;
    int32_t width = 0;
    int32_t value = ExtractLastNumericValueFromString(name, base, &width);
    if (value <= 0) {
        base = name;
        width = 0;
    }
    // The first candidate is the name itself (when it ends in digits) or the
    // name with 1 appended; a bounded search keeps a full target from looping.
    for (int32_t n = value; n < value + 100000; ++n) {
        VString candidate = base;
        _AppendNumericValueToString(candidate, n, inLimit, width);
        if (!candidate.IsEmpty() && !inIsTaken(candidate))
            return candidate;
    }
    return VString();
}

}   // namespace ovak
