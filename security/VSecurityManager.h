// VSecurityManager: the one owner of a database's users, groups, access
// granters and SQL schemas, and the one door through which the rest of the
// system reads and changes them: lookups, nested membership, lists, changes,
// the password digest, tokens and login, SQL schema rights, the project's
// security settings, and the storage of the sets ("directory.json" of a
// project, the four 'PA8Z' resources of a binary database, the server of a
// remote client). The open database's manager is installed process-wide
// with SetSecurityManager.
// Thread rule: any task; one recursive lock guards every field (Login
// releases it around the update of processes).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "security/detail/VItemsIndex.h"
#include "security/VSecurityItem.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class GenericDataTools;
class V8ZDatabase;
class V8ZDatabase_application;
class V8ZProject;
class V8ZTask;
class V8ZUserLock;
class VFile;
class VPreferences;
class VSecurityManager;
class VSecurityToken;

// The users and groups of one set (design or administration) with the bag
// that stores both lists.
// Thread rule: as the manager that owns it.
class VSecurityProvider : public VObject, public IRefCountable {
public:
    VSecurityProvider(VSecurityManager* inManager, ESecurityManagerResource inKind, VValueBag* inBag);
    ~VSecurityProvider() override;
    VSecurityProvider(const VSecurityProvider&) = delete;
    VSecurityProvider& operator=(const VSecurityProvider&) = delete;

    virtual bool HasChanged() const;
    virtual void SetDirty() { fDirty = true; }

    ESecurityManagerResource GetKind() const { return fKind; }
    VValueBag* GetSourceBag() const { return fBag.Get(); }
    void SetSourceBag(VValueBag* inBag);
    void SetVersion(int32_t inVersion);
    int32_t GetVersion() const;
    VItemsIndex<VUser>* GetUsers() const { return fUsers.Get(); }
    VItemsIndex<VGroup>* GetGroups() const { return fGroups.Get(); }

    bool Exists(int32_t inID) const;
    // Removes a user or a group (noted in the manager's change set).
    void RemoveAndRelease(int32_t inID);
    // Removes the ID from every group of the set.
    void RemoveFromGroups(int32_t inID);
    [[nodiscard]] bool ValidatePassword(bool inFreeAccess, int32_t inID, const VString& inPassword,
                                        bool inIsDigest) const;
    // A new token (one reference for the caller) or null.
    VSecurityToken* CreateToken(bool inFreeAccess, int32_t inID, const VString& inPassword, bool inIsDigest);
    // Drops every user and group but, in the design set, users 1 and 2.
    void DeleteAllAverageUsersAndGroups();
    // The source bag in the bag stream form, in a new handle; null when
    // there is no bag or the stream fails.
    char** CreateHandleFromSourceBag() const;
    void _CleanDirty();

private:
    VSecurityManager* fManager;   // not owned
    const ESecurityManagerResource fKind;
    VRefPtr<VValueBag> fBag;
    bool fDirty = false;
    VRefPtr<VItemsIndex<VGroup>> fGroups;
    VRefPtr<VItemsIndex<VUser>> fUsers;
};

// The request channel to the server of a remote client (requests 20, 102,
// 103, 107 and 108), installed by the client/server layer; none: requests
// fail (-1).
class ISecurityServerChannel {
public:
    virtual ~ISecurityServerChannel() = default;
    // Sends one request with its body and waits for the reply: 0 on
    // success, else the request's error. outReplyNeedsSwap: the reply's
    // integers are in the other byte order.
    virtual int32_t Send(int32_t inRequest, const std::vector<uint8_t>& inBody, std::vector<uint8_t>& outReply,
                         bool& outReplyNeedsSwap) = 0;
};

class VSecurityManager : public VObject, public IRefCountable {
public:
    enum eLoginSheme : int32_t {
        eLoginSheme_CurrentProcess = 0,
        eLoginSheme_Application = 1,
    };
    enum ETokenError : int32_t {
        eTokenError_None = 0,
        eTokenError_UnknownUser = 1,
        eTokenError_BadPassword = 2,
    };
    static constexpr int32_t EVERYONE = 0;
    static constexpr int32_t NOBODY = 1;
    // The server's message kind and its JSON text key.
    static const VString sDirectorySignal;   // "pugChanged"
    static const VString sDirectoryBagKey;   // "pugModifications"
    // The server requests of users and groups.
    enum : int32_t {
        kRequest_Identify = 20,
        kRequest_SendChanges = 102,
        kRequest_Sync = 103,
        kRequest_IsWritable = 107,
        kRequest_Unlock = 108,
    };

    // The manager of an open database: a project's or a binary database's.
    explicit VSecurityManager(V8ZDatabase_application* inDatabase);
    // Over a structure's resource container alone, or over a project
    // without its database (tools working on a structure they do not open).
    explicit VSecurityManager(CPseudoResContainer* inContainer);
    explicit VSecurityManager(V8ZProject* inProject);
    // Without database or storage: empty sets under the project rules or
    // those of a binary database; inRemote: the rules of a remote client.
    explicit VSecurityManager(bool inIsProject, bool inRemote = false);
    ~VSecurityManager() override;
    VSecurityManager(const VSecurityManager&) = delete;
    VSecurityManager& operator=(const VSecurityManager&) = delete;

    bool IsProject() const { return fIsProject; }
    bool IsRemote() const { return fRemote; }
    V8ZDatabase_application* GetDatabase() const { return fDatabase; }
    // Whether the manager was made for that very database object (not one
    // freed since, whose address it took).
    bool BelongsTo(const V8ZDatabase_application* inDatabase) const;

    // ---- sets
    [[nodiscard]] bool InitAsDefaults();
    [[nodiscard]] bool _InitDatas(ESecurityManagerResource inSet);
    void _SetProvider(VSecurityProvider* inProvider);
    void _CreateDefaultUsersIfNeeded();
    VSecurityProvider* GetDesignProvider() const { return fDesign.Get(); }
    VSecurityProvider* GetAdminProvider() const { return fAdmin.Get(); }
    VItemsIndex<VSecurityGranter>* GetGranters() const { return fGranters.Get(); }
    VItemsIndex<VSchemaGranter>* GetSchemas() const { return fSchemas.Get(); }
    // The default names of users 1 and 2 (localized).
    static VString GetDefaultUserName(int32_t inID);

    // Filling the sets directly (loaders and tests): a user with a clear
    // password (empty: none) and a group with its members; false for an ID
    // of the wrong kind, an empty name or an ID already taken.
    [[nodiscard]] bool _AddUser(int32_t inID, const VString& inName, const VString& inPassword, int32_t inDefaultOwner);
    [[nodiscard]] bool _AddGroup(int32_t inID, const VString& inName, const std::vector<int32_t>& inMembers);
    [[nodiscard]] bool _SetStartupMethod(int32_t inUser, const VString& inMethod);

    // ---- settings
    void UpdateFromSettings(const VPreferences* inSettings);
    int32_t GetDefaultUser();
    int32_t GetDesignAccessGroup();
    int32_t GetGenericWebUserID() const;
    int32_t GetRestAccessGroupID() const;
    // The six project settings, by key ("localGenericWebUser", ...).
    VString GetProjectSetting(const VString& inKey) const;
    void SetProjectSetting(const VString& inKey, const VString& inValue);

    // ---- lookups
    bool Exists(int32_t inID) const;
    int32_t FindUserByName(const VString& inName) const;
    int32_t FindGroupByName(const VString& inName) const;
    VUser* _RetainUserByName(const VString& inName) const;
    VGroup* _RetainGroupByName(const VString& inName) const;
    bool GetUserNameByID(int32_t inID, VString& outName) const;
    bool GetGroupNameByID(int32_t inID, VString& outName) const;
    void GroupName(int32_t inID, VString& outName) const;
    int32_t GetGroupOwner(int32_t inGroup) const;
    int32_t GetGroupMembers(int32_t inGroup, std::set<int32_t>& outMembers) const;
    bool GetStartupMethod(int32_t inUser, VString& outName) const;
    bool GetUserNameAndCypheredPassword(int32_t inUser, VString& outName, VString& outDigest) const;
    int32_t GetCodepassModifpass(int32_t inN) const;
    int32_t _GetDefaultOwner(int32_t inUser) const;

    bool IsInGroup(int32_t inGroup, int32_t inUser) const;

    // ---- lists and counts
    int32_t GetUsersList(ESecurityManagerResource inSet, std::vector<VSecurityID>& ioList, int32_t inArg = 0);
    int32_t GetGroupsList(ESecurityManagerResource inSet, std::vector<VSecurityID>& ioList, int32_t inArg = 0) const;
    int32_t GetGroupsList(ESecurityManagerResource inSet, VSecurityNameSet& ioNames, int32_t inArg = 0) const;
    int32_t GetUsersCount(ESecurityManagerResource inSet, int32_t inArg = 0) const;
    int32_t GetGroupsCount(ESecurityManagerResource inSet, int32_t inArg = 0) const;
    // Users of both sets.
    int32_t GetUsersCount() const;

    // ---- changes
    int32_t CreateUser(ESecurityManagerResource inSet, const VString& inName);
    int32_t CreateGroup(ESecurityManagerResource inSet, const VString& inName);
    // Null pointers leave that property as it is; the use count and the
    // date are always written (a zero day: no date).
    [[nodiscard]] bool SetUserAttributes(int32_t inID, const VString& inName, const VString& inStartupMethod,
                                         const VString* inPassword, int32_t inUseCount, int32_t inDay, int32_t inMonth,
                                         int32_t inYear, const int32_t* inDefaultOwner,
                                         const std::vector<int32_t>* inGroups);
    [[nodiscard]] bool GetUserAttributes(int32_t inID, VString& outName, VString& outStartupMethod,
                                         VString& outPassword, int32_t& outUseCount, int32_t& outDay, int32_t& outMonth,
                                         int32_t& outYear, int32_t* outDefaultOwner,
                                         std::vector<int32_t>* outGroups) const;
    [[nodiscard]] bool SetGroupAttributes(int32_t inID, const VString& inName, int32_t inOwner,
                                          const std::vector<int32_t>* inMembers);
    // False for an unknown user (nothing is changed then).
    [[nodiscard]] bool ChangeUserPassword(int32_t inID, const VString& inPassword);
    void _Delete(int32_t inID);
    void _AddToGroups(int32_t inUser, const std::vector<int32_t>& inGroups);
    void _UpdateUser(int32_t inID);
    void _UpdateGroup(int32_t inID);

    // ---- password digests: the Base64 text of the MD5 of the password's
    // UTF-16 big-endian units and a two-byte zero; compared in constant
    // time, never logged.
    static void GetPasswordDigest(const VString& inPassword, VString& outDigest);
    static bool IsEqualPasswordDigests(const VString& inGiven, const VString& inStored);
    // The copy of the users a server hands its clients carries no digest:
    // each stored one becomes this marker, which no password matches. A
    // remote client then asks its server to check a typed password.
    static const VString sMaskedPassword;   // "*"
    static void MaskPasswords(VJSONObject* ioDocument);
    // In a client's change set, a user entry whose password is the marker
    // keeps the digest stored here (an entry replaces the whole user).
    void UnmaskPasswords(VJSONObject* ioChanges) const;

    // ---- tokens and login
    bool IsFreeAccess() const;
    [[nodiscard]] bool ValidateUserPassword(int32_t inID, bool inFreeAccess, const VString& inPassword,
                                            bool inIsDigest) const;
    // Retained for the caller, or null.
    VSecurityToken* RetainToken(int32_t inID, const VString& inPassword, bool inIsDigest, bool inUnused = false);
    VSecurityToken* RetainToken(int32_t inID);
    VSecurityToken* RetainToken(const VString& inName, const VString& inPassword, bool inIsDigest,
                                ETokenError* outError, bool inUnused = false);
    VSecurityToken* RetainTokenForWebUser();
    [[nodiscard]] bool Login(VSecurityToken* inToken, eLoginSheme inScheme);
    void Logout();
    int32_t _SendIDToServer(VSecurityToken* inToken, VUser* inUser);
    // Request 20 with its check mark: the server says whether the digest is
    // the user's without taking the connection's user from it. 0: it is.
    int32_t _CheckPasswordWithServer(const VString& inName, const VString& inDigest) const;
    static void _SetLoginToken(V8ZTask* inProcess, VSecurityToken* inToken);

    // ---- SQL schemas and access granters
    VSecurityGranter* _GetGranter(int32_t inNumber, const VString* inName, bool inCreate);
    int32_t GetGranterGroup(int32_t inNumber, const VString* inName);
    void SetGranterGroup(int32_t inNumber, int32_t inGroup, const VString* inName);
    [[nodiscard]] VError SQLSchemaCreate(int32_t inID, const VString& inName);
    [[nodiscard]] VError SQLSchemaDelete(int32_t inID);
    [[nodiscard]] VError SQLSchemaRename(int32_t inID, const VString& inName);
    [[nodiscard]] VError SQLSchemaGrant(int32_t inType, int32_t inID, int32_t inGroup);
    [[nodiscard]] VError SQLSchemaRevoke(int32_t inType, int32_t inID) { return SQLSchemaGrant(inType, inID, NOBODY); }
    [[nodiscard]] VError SQLSchemaDescribe(int32_t inID, int32_t* outReadOnly, int32_t* outReadWrite,
                                           int32_t* outAll) const;
    bool SQLSchemaExists(const VString& inName) const;
    bool SQLSchemaExists(int32_t inID) const;
    bool SQLSchemaAreGranted(int32_t inUser, const std::set<int32_t>& inRead, const std::set<int32_t>& inWrite,
                             const std::set<int32_t>& inAll) const;
    void _UpdateSQLSchema(int32_t inID);
    void _UpdateGranter(int32_t inID);

    // ---- storage and keeping clients in step
    [[nodiscard]] bool BaseOpened();
    void BaseClosed();
    void _Flush();
    void Validate(bool inForce);
    void Sync();
    void _CleanDirtyFlags();
    uint8_t GetStaleFlags() const;
    void SetStaleFlags(uint8_t inFlags);
    // A change notice of a 'PA8Z' resource (installed as the resource
    // layer's listener for that type).
    static void PA8ZListener(uint32_t inType, int32_t inID, int16_t inAction);
    // The SQL server settings that older binary structures kept as
    // preference records of inOldContainer, into ioSettings; always true.
    static bool ConvertSettings(CPseudoResContainer* inOldContainer, VPreferences* ioSettings,
                                CPseudoResContainer* inNewContainer);
    // The server's "pugChanged" message: its JSON text applied, or, when it
    // cannot be read, sets 0, 2 and 3 marked stale.
    void _HandleServerMessage(const VValueBag& inBag);
    // A remote client's manager hears the server's "pugChanged" messages of
    // the database (the signal is made when missing) in the calling task,
    // until it is flushed. Called by the opening of a remote project.
    void ListenToServer(V8ZDatabase_application* inDatabase);
    // The users-and-groups lock of the database's user-lock manager (the
    // one held given back retained when it covers them), with the copy
    // brought up to date; null without a database or when it is refused.
    V8ZUserLock* Lock(uint32_t inFlags, V8ZUserLock* inExisting);
    [[nodiscard]] bool IsWritable(bool inHoldsLock);
    [[nodiscard]] bool UnlockFile(bool inHoldsLock);
    // The change set of a remote client (retained), made on first need;
    // null where none is kept.
    VJSONObject* RetainBroadcastBuffer();
    VJSONObject* GetChangeSet() const { return fChangeSet.Get(); }
    // The channel of remote requests (tests install a fake; null: the
    // installed one).
    void SetServerChannel(ISecurityServerChannel* inChannel) { fChannel = inChannel; }
    static void SetDefaultServerChannel(ISecurityServerChannel* inChannel);

    // ---- conversions: older structures, the format version, binary
    // databases becoming projects
    // One resource of an older structure: a 'grac' access granter (its
    // group index kept until the post-processor) or a legacy 'PA8Z' block
    // 0 or 1, saved again in the bag form. True when it was handled. With
    // inStoredPlain a block over 32,767 bytes is taken as stored without
    // scrambling: ioHandle is replaced by a scrambled copy (the caller
    // disposes of it).
    static bool ConvertFromOlders(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, char**& ioHandle,
                                  bool inStoredPlain);
    // After the resources: the granters kept are given their groups and
    // their 'grac' resources removed, and the group references of the
    // parameters record (ioParameters when the caller holds it for editing,
    // else "PR8Z" 0 of the container) become IDs. False without container.
    static bool ConvertFromOldersPostProcessor(CPseudoResContainer* inContainer,
                                               std::vector<uint8_t>* ioParameters = nullptr);
    // Raises the design set of an older format to version 3 (run by every
    // opening).
    void UpdateVersion();
    // An older group index (1..n the design groups, above n and below 0 the
    // administration ones) into a group ID; false when left as it was.
    bool _ConvertGroupIDFromIndex(int32_t& ioValue) const;
    // Moves the administration set into the design set with new IDs and
    // fills the project settings from the database's settings.
    void ConvertAdminToDesign();
    // The users and groups of a binary database written as the project's
    // "directory.json"; false when the database's users cannot be opened.
    static bool DO_ConvertToProject(V8ZDatabase_application* inDatabase, V8ZProject* inProject);

    // ---- the users-and-groups document ("directory.json")
    // The users and groups document; null when there is none. A file that
    // cannot be read or is not a JSON object sets outDamaged and pushes an
    // error naming it.
    VJSONObject* _CreateJSONFromFile(bool* outDamaged = nullptr) const;
    // The project's "directory.json" (see V8ZProject::RetainDirectoryFile);
    // a packed project's beside its data file, its package being temporary.
    VFile* _RetainDirectoryFile(bool inCreate, bool* outInProjectSettings = nullptr) const;
    void ModifyFromObject(const VJSONObject* inDocument);
    VJSONObject* CreatePUGFileObject() const;
    static VJSONObject* DO_RetainPUGFileCollection(VJSONObject* ioDocument, const VString& inKey);
    void _AddRename(VJSONObject* ioDocument, const VString& inCollection, const VString& inOldName,
                    VSecurityItem* ioItem) const;
    void _AddSettingsToCollection(VJSONObject* ioSettings) const;
    bool _FileNeeded() const;
    // The "settings" object of a full document.
    VJSONObject* RetainSettingsObject() const;
    // Stores the object as the change set's "settings", applies and saves.
    void ApplySettingsObject(const VJSONObject* inSettings);

    // ---- the 'PA8Z' resources of binary databases
    [[nodiscard]] bool _InitFromPA8ZStorage(ESecurityManagerResource inSet);
    [[nodiscard]] bool _SaveToPA8Z(ESecurityManagerResource inSet, bool inForce);
    char** CreateUGHandle(bool inBothSets) const;
    [[nodiscard]] bool LoadFromUGHandle(const void* inData, size_t inSize);
    [[nodiscard]] bool _LoadProviderOldHandle(ESecurityManagerResource inSet, char** ioHandle,
                                              VSecurityProvider* inDesign, VSecurityProvider* ioTarget);
    static void _RenameIfEmpty(const VSecurityProvider* inA, const VSecurityProvider* inB, bool inIsUser,
                               VString& ioName, int32_t inPosition);

    // ---- checks: the ID ranges, users 1 and 2, names shared by both sets
    // and group members; reported through the data tools (null: nothing
    // reported), repaired when asked. -1 without a design set, 1 when any
    // problem was found, else 0.
    static int32_t ConsistencyCheck(VSecurityProvider* ioDesign, VSecurityProvider* ioAdmin, bool inRepair,
                                    GenericDataTools* inTools);
    int32_t SanityCheck(bool inRepair, GenericDataTools* inTools);
    // Renames groups and users whose names have a meaning of their own ("*",
    // the empty name, "designer" and "administrator" but for users 1 and 2).
    bool RenameBadStuff();

    std::recursive_mutex& GetLock() const { return fLock; }

private:
    void _Init(V8ZDatabase_application* inDatabase, CPseudoResContainer* inContainer, V8ZProject* inProject);
    void _ResetProjectSettings(bool inFromUserOne);
    VSecurityProvider* _ProviderOf(int32_t inID) const;
    bool _IsInGroup(std::set<int32_t>& ioVisited, int32_t inGroup, int32_t inUser) const;
    VSecurityToken* _CachedToken(int32_t inID) const;
    void _OnServerSignal(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);
    void _StopListening();
    VSecurityToken* _AddToken(VSecurityToken* inToken);
    bool _ValidateProject(bool inForce);
    void _ValidateRemote();
    int32_t _Send(int32_t inRequest, const std::vector<uint8_t>& inBody, std::vector<uint8_t>& outReply, bool& outSwap);
    bool _HasChanges() const;
    void _RenameSettingsFollowing(const VString& inOld, const VString& inNew, bool inUsers);
    void _WriteUserEntry(int32_t inID);
    void _WriteGroupEntry(int32_t inID);
    void _ApplyUsers(const VJSONObject& inUsers);
    void _ApplyGroups(const VJSONObject& inGroups);
    void _ApplyGranters(const VJSONObject& inGranters);
    void _ApplySchemas(const VJSONObject& inSchemas);
    void _ApplySettings(const VJSONObject& inSettings);
    int32_t _GroupOfText(const VString& inText) const;
    using IDMap = std::map<int32_t, int32_t>;
    void _ConvertAdminUsers(IDMap& ioMap);
    void _ConvertAdminGroups(IDMap& ioMap);
    void _ConvertAdminGranters(const IDMap& inMap);
    void _ConvertAdminSQLGranters(const IDMap& inMap);
    void _ConvertAdminSettings(const IDMap& inMap);
    void _AttachProject(V8ZProject* inProject);
    VString _TextOfGroup(int32_t inGroup) const;
    friend class VSecurityProvider;
    friend class VUser;
    friend class VGroup;
    friend class VSecurityGranter;
    friend class VSchemaGranter;

    VRefPtr<VItemsIndex<VSecurityGranter>> fGranters;
    VRefPtr<VValueBag> fGrantersBag;
    VRefPtr<VItemsIndex<VSchemaGranter>> fSchemas;
    VRefPtr<VValueBag> fSchemasBag;
    std::vector<VSecurityToken*> fTokens;   // one reference each
    VRefPtr<VSecurityProvider> fAdmin;
    VRefPtr<VSecurityProvider> fDesign;
    V8ZDatabase_application* fDatabase = nullptr;   // not owned
    uint64_t fDatabaseSerial = 0;                   // its instance serial
    CPseudoResContainer* fContainer = nullptr;      // not owned
    bool fWritable = false;
    bool fLoaded = false;
    int32_t fDesignAccessGroup = 0;
    int32_t fDefaultUser = 0;
    bool fSettingsChanged = false;
    uint8_t fStale = 0;
    std::map<VString, VString, security_detail::NameLess> fProjectSettings;
    bool fIsProject = false;
    bool fRemote = false;
    VRefPtr<V8ZProject> fProject;
    VRefPtr<VJSONObject> fChangeSet;
    // A remote client's digests its server confirmed, by user: they stand
    // for the masked ones in the logins the client sends.
    mutable std::map<int32_t, VString> fConfirmedDigests;
    ISecurityServerChannel* fChannel = nullptr;
    V8ZDatabase_application* fListened = nullptr;   // not owned; its signal calls this manager
    mutable std::recursive_mutex fLock;
    // The user a name found last, with the stamps of the user indexes then
    // (under fLock): the generic web user is asked at each web request.
    struct UserByName {
        bool fValid = false;
        uint64_t fDesignStamp = 0;
        uint64_t fAdminStamp = 0;
        VString fName;
        int32_t fID = 0;
    };
    mutable UserByName fLastUserByName;
    int32_t _FindUserByNameKept(const VString& inName) const;
};

// The security manager of the open database (retained here; null: none).
void SetSecurityManager(VSecurityManager* inManager);
// Retained for the caller, or null.
VSecurityManager* RetainSecurityManager();

}  // namespace ovak
