// Code descriptors: the name of one piece of language code independent of
// where it is stored (project method, form method, form object method,
// database method, trigger, code of the tags parser). The debugger, the
// method editors and the language context identify code this way; each
// descriptor has a binary stream form and a JSON form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZDatabase;
class V8ZLocalizationManager;
class VDB8ZTableProxy;
class VFile;
class VFileMethodRepository;
class VFileSystemNamespace;
class VFormList;
class VMethodInfo;
class VMethodPath;
class VJSONObject;
class VJSONValue;
class VStream;

enum ECodeType : int16_t {
    eCodeType_ProjectMethod = 1,
    eCodeType_FormObjectMethod = 2,
    eCodeType_FormMethod = 3,
    eCodeType_DatabaseMethod = 5,
    eCodeType_Trigger = 7,
    eCodeType_TagParser = 9,
};

// Thread rule: a descriptor is made and changed by one task; once handed to
// others (break points, call chains) it is only read. The database is not
// retained: descriptors live no longer than their database.
class VCodeDescriptor : public VObject, public IRefCountable {
public:
    ~VCodeDescriptor() override = default;

    int16_t GetKind() const { return fKind; }
    int32_t GetMethodID() const { return fMethodID; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }

    virtual int32_t aGetIconID() const { return 871; }
    virtual void GetLabelString(VString& outText, bool inDecorated) = 0;
    virtual bool IsCompilerMethod() { return false; }
    virtual void GetEditorWindowTitle(VString& outText) { outText.Clear(); }
    virtual VDB8ZTableProxy* GetAssociatedTable() const { return nullptr; }
    virtual bool IsEditionAllowed() const;
    virtual bool SupportsPersistency() const { return true; }
    virtual bool BelongsToForm(int32_t inFormID) const { return false; }
    [[nodiscard]] virtual VError ReadFromStream(VStream* ioStream, int32_t inVersion);
    [[nodiscard]] virtual VError WriteToStream(VStream* ioStream) const;
    [[nodiscard]] virtual bool Validate() { return fDatabase != nullptr; }
    // The method path of the code; false (and an empty path) when it has
    // none.
    [[nodiscard]] virtual bool GetMethodPath(VMethodPath& outPath);
    // Same class as this one (callers compare kinds first).
    virtual bool DoMatch(VCodeDescriptor* inOther) = 0;
    virtual void DoLoadFromJSON(const VJSONObject& inObject) {}
    virtual void DoSaveToJSON(VJSONObject& ioObject) {}

    // After validating both: same kind, method ID and database.
    bool IsEqual(VCodeDescriptor* inOther);

    // The value becomes an object holding the descriptor.
    [[nodiscard]] bool SaveToJSON(VJSONValue& outValue);
    // A new descriptor (the caller releases it) or null.
    static VCodeDescriptor* CreateFromJSON(V8ZDatabase* inDatabase, const VJSONValue& inValue);

protected:
    VCodeDescriptor(int16_t inKind, V8ZDatabase* inDatabase, int32_t inMethodID)
        : fKind(inKind), fMethodID(inMethodID), fDatabase(inDatabase)
    {}
    // A localized string of the descriptor's database (else the host's).
    void _GetLocalizedString(int inList, int inIndex, VString& outText) const;
    bool _IsHostDatabase() const;

    int16_t fKind;
    int32_t fMethodID;
    V8ZDatabase* fDatabase;
};

class VProjectMethodDesc : public VCodeDescriptor {
public:
    VProjectMethodDesc(V8ZDatabase* inDatabase, int32_t inMethodID);
    VProjectMethodDesc(V8ZDatabase* inDatabase, const VString& inName, int32_t inMethodID);

    void GetMethodName(VString& outName);
    bool IsNameKnown() const { return fNameKnown; }
    [[nodiscard]] bool GetMethodPath(VMethodPath& outPath) override;

    void GetLabelString(VString& outText, bool inDecorated) override;
    bool IsCompilerMethod() override;
    void GetEditorWindowTitle(VString& outText) override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, int32_t inVersion) override;
    [[nodiscard]] bool Validate() override;
    bool DoMatch(VCodeDescriptor* inOther) override;
    void DoLoadFromJSON(const VJSONObject& inObject) override;
    void DoSaveToJSON(VJSONObject& ioObject) override;

private:
    VString fMethodName;
    bool fNameKnown;
};

// What form and form object descriptors share: the table (null for a
// project form), the form ID and name, and whether the name is resolved.
class VFormMethodDesc : public VCodeDescriptor {
public:
    VFormMethodDesc(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inMethodID, int32_t inFormID,
                    const VString& inFormName);

    int32_t GetFormID() const { return fFormID; }
    const VString& GetFormName() const { return fFormName; }

    int32_t aGetIconID() const override { return 870; }
    void GetLabelString(VString& outText, bool inDecorated) override;
    void GetEditorWindowTitle(VString& outText) override;
    VDB8ZTableProxy* GetAssociatedTable() const override { return fTable; }
    bool BelongsToForm(int32_t inFormID) const override { return fFormID == inFormID; }
    [[nodiscard]] bool GetMethodPath(VMethodPath& outPath) override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, int32_t inVersion) override;
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const override;
    [[nodiscard]] bool Validate() override;
    bool DoMatch(VCodeDescriptor* inOther) override;
    void DoLoadFromJSON(const VJSONObject& inObject) override;
    void DoSaveToJSON(VJSONObject& ioObject) override;

protected:
    VFormMethodDesc(int16_t inKind, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inMethodID,
                    int32_t inFormID, const VString& inFormName);

    VDB8ZTableProxy* fTable;
    int32_t fFormID;
    VString fFormName;
    bool fValidated;
};

class VFormObjectMethodDesc : public VFormMethodDesc {
public:
    VFormObjectMethodDesc(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID, int32_t inMethodID,
                          const VString& inFormName, const VString& inObjectName, const VString& inScriptName);

    const VString& GetObjectName() const { return fObjectName; }
    void GetLabelStringUsingVariableName(VString& outText);
    [[nodiscard]] bool GetMethodPath(VMethodPath& outPath) override;

    int32_t aGetIconID() const override { return 869; }
    void GetLabelString(VString& outText, bool inDecorated) override;
    void GetEditorWindowTitle(VString& outText) override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, int32_t inVersion) override;
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const override;
    bool DoMatch(VCodeDescriptor* inOther) override;
    void DoLoadFromJSON(const VJSONObject& inObject) override;
    void DoSaveToJSON(VJSONObject& ioObject) override;

private:
    void _GetLabel(const VString& inSecondPart, bool inDecorated, VString& outText);

    VString fObjectName;
    VString fScriptName;
};

class VDatabaseMethodDesc : public VCodeDescriptor {
public:
    VDatabaseMethodDesc(V8ZDatabase* inDatabase, int16_t inDatabaseMethodKind);

    int16_t GetDatabaseMethodKind() const { return fDatabaseMethodKind; }
    // The localized name of a database method kind (1 to 18); other kinds
    // leave the name unchanged.
    static void GetDatabaseMethodName(int16_t inKind, VString& ioName);
    [[nodiscard]] bool GetMethodPath(VMethodPath& outPath) override;

    void GetLabelString(VString& outText, bool inDecorated) override;
    void GetEditorWindowTitle(VString& outText) override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, int32_t inVersion) override;
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const override;
    bool DoMatch(VCodeDescriptor* inOther) override;
    void DoLoadFromJSON(const VJSONObject& inObject) override;
    void DoSaveToJSON(VJSONObject& ioObject) override;

private:
    int16_t fDatabaseMethodKind;
};

class VTriggerMethodDesc : public VCodeDescriptor {
public:
    // A null table gives an empty descriptor (to be read from a stream).
    explicit VTriggerMethodDesc(VDB8ZTableProxy* inTable);
    [[nodiscard]] bool GetMethodPath(VMethodPath& outPath) override;

    void GetLabelString(VString& outText, bool inDecorated) override;
    void GetEditorWindowTitle(VString& outText) override;
    VDB8ZTableProxy* GetAssociatedTable() const override { return fTable; }
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, int32_t inVersion) override;
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const override;
    bool DoMatch(VCodeDescriptor* inOther) override;
    void DoLoadFromJSON(const VJSONObject& inObject) override;
    void DoSaveToJSON(VJSONObject& ioObject) override;

private:
    VDB8ZTableProxy* fTable;
};

class VTagParserDesc : public VCodeDescriptor {
public:
    VTagParserDesc(V8ZDatabase* inDatabase, int32_t inMethodID);

    int32_t aGetIconID() const override { return 693; }
    void GetLabelString(VString& outText, bool inDecorated) override;
    bool IsEditionAllowed() const override { return false; }
    bool SupportsPersistency() const override { return false; }
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const override { return VE_OK; }
    bool DoMatch(VCodeDescriptor* inOther) override { return false; }
};

// The method file repository of a database (not retained), which gives
// the "methodPath" of form descriptors in their JSON form; installed by the
// layer that opens projects. Without one, or when it answers null, form
// descriptors have no method file.
using VCodeDescMethodFilesHook = VFileMethodRepository* (*)(V8ZDatabase* inDatabase);
void SetCodeDescMethodFilesHook(VCodeDescMethodFilesHook inHook);

// What the descriptors ask of a method file repository: the file of a
// method ID (retained, or null) and the method ID of a file (0 when it names
// none; an existing method file of the project not numbered yet gets its
// number). A repository installs these when it is made,
// so any repository the hook above hands out answers them.
struct VCodeDescMethodFileCalls {
    VFile* (*fRetainMethodFile)(VFileMethodRepository* inFiles, int32_t inMethodID) = nullptr;
    int32_t (*fGetMethodID)(VFileMethodRepository* inFiles, const VFile* inFile) = nullptr;
};
void SetCodeDescMethodFileCalls(const VCodeDescMethodFileCalls& inCalls);

// What the descriptors ask of a database's localization manager: a string
// of a numbered list, or the string of a key (false when it has none). A
// manager installs these when it is made, so every manager a database hands
// out answers them.
struct VCodeDescLocalizationCalls {
    bool (*fLocalizeStrSharpCode)(const V8ZLocalizationManager* inManager, int inList, int inIndex,
                                  VString& outText) = nullptr;
    bool (*fLocalizeStringWithKey)(const V8ZLocalizationManager* inManager, const VString& inKey,
                                   VString& outText) = nullptr;
};
void SetCodeDescLocalizationCalls(const VCodeDescLocalizationCalls& inCalls);

// What the descriptors ask of their database, its tables and form lists.
// Every database object installs these when it is made; until then there
// is no database, so a descriptor has none to ask and no host database is
// open. The database pointers given are never null.
// Thread rule: the table is installed with an atomic store and never
// changed.
struct VCodeDescDatabaseCalls {
    V8ZDatabase* (*fHostDatabase)() = nullptr;
    void (*fGetComponents)(const V8ZDatabase* inHost, std::vector<V8ZDatabase*>& outComponents) = nullptr;
    void (*fGetID)(const V8ZDatabase* inDatabase, VString& outID) = nullptr;
    void (*fGetName)(const V8ZDatabase* inDatabase, VString& outName) = nullptr;   // without extension
    V8ZLocalizationManager* (*fLocalizationManager)(const V8ZDatabase* inDatabase) = nullptr;
    VFileSystemNamespace* (*fFileSystemNamespace)(const V8ZDatabase* inDatabase) = nullptr;
    // Whether the current user may edit the object of that kind and ID.
    bool (*fIsObjectEditable)(const V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID) = nullptr;
    // Methods: the description of an ID (retained, or null), the ID of a
    // name, of a database method kind, of a table's trigger (0: none).
    VMethodInfo* (*fRetainMethodInfo)(const V8ZDatabase* inDatabase, int32_t inMethodID) = nullptr;
    int32_t (*fMethodIDFromName)(const V8ZDatabase* inDatabase, const VString& inName) = nullptr;
    int32_t (*fDatabaseMethodID)(const V8ZDatabase* inDatabase, int16_t inKind) = nullptr;
    int32_t (*fTriggerMethodID)(const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable) = nullptr;
    // Forms: a table's form list (the project forms' without a table), and
    // a form's name of an ID or ID of a name in a list.
    VFormList* (*fFormList)(const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable) = nullptr;
    bool (*fFormNameFromID)(const VFormList* inList, int32_t inFormID, VString& outName) = nullptr;
    int32_t (*fFormIDFromName)(const VFormList* inList, const VString& inName) = nullptr;
    // Tables: the database's table of a number as the database answers it,
    // the same checked against its last table number, that last number;
    // a table's number, name and database (the table may be null for the
    // name, which is then empty).
    VDB8ZTableProxy* (*fDatabaseTable)(const V8ZDatabase* inDatabase, short inTable) = nullptr;
    VDB8ZTableProxy* (*fCheckedTable)(V8ZDatabase* inDatabase, short inTable) = nullptr;
    short (*fLastTableNo)(V8ZDatabase* inDatabase) = nullptr;
    short (*fTableNo)(VDB8ZTableProxy* inTable) = nullptr;              // 0 for none
    short (*fProxyTableNo)(const VDB8ZTableProxy* inTable) = nullptr;   // the proxy's own number
    void (*fTableName)(const VDB8ZTableProxy* inTable, VString& outName) = nullptr;
    V8ZDatabase* (*fTableDatabase)(const VDB8ZTableProxy* inTable) = nullptr;
};
// inCalls lives as long as the program; null puts back the empty table.
void SetCodeDescDatabaseCalls(const VCodeDescDatabaseCalls* inCalls);

// An empty descriptor of kind 1, 2, 3, 5 or 7 (the caller releases it);
// null for any other kind.
VCodeDescriptor* NewCodeDesc(int16_t inKind);
// The kind as int16, then the descriptor's own form.
[[nodiscard]] VError WriteCodeDescToStream(VStream* ioStream, VCodeDescriptor* inDescriptor);
// outResult gets a new descriptor (the caller releases it) or null. A kind
// written without a descriptor form (the tags parser's) gives null and the
// stream's state; an unknown kind or bytes that do not fit give
// VE_STREAM_BAD_DATA, a short stream its read error.
[[nodiscard]] VError ReadCodeDescFromStream(VStream* ioStream, int32_t inVersion, VCodeDescriptor** outResult);

}   // namespace ovak
