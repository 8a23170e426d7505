// The method repository of a binary database: tokenized method code as
// "CC8Z" resources of the structure, the table of database methods
// ("DBPR" 0), the method editor's per-method preferences ("CCPF") and
// window positions ('l' + user), and the compiled-code stamps kept in the
// structure's extra properties. Methods that a project keeps as files are
// served by the file repository of the base class.
#pragma once

#include <cstdint>
#include <vector>

#include "methods/V8ZRepository.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTime.h"

class V8ZTokens;

namespace ovak {

class CPseudoResContainer;

// Thread rule: used by the design process and the processes that load
// code; the resource store locks itself.
class V8ZRepository_resource : public V8ZRepository {
public:
    // The repository of a binary database; loads the table of database methods.
    static V8ZRepository_resource* Create(V8ZDatabase* inDatabase, bool inUnused);
    ~V8ZRepository_resource() override;

    // Method code: error 0, -5 (not found), -1 (damaged or unconvertible),
    // -108 (memory).
    V8ZTokens* RetainTokensByID(int32_t inID, int16_t* outError);
    [[nodiscard]] int16_t SaveMethod(int32_t inID, const V8ZTokens* inTokens);
    // Removes "CC8Z" and "CCHE"; an absent resource counts as removed. A
    // database method's slot in the table is cleared too.
    [[nodiscard]] int16_t DeleteMethod(int32_t inID);
    // An empty method under a new unique ID (0 on error).
    [[nodiscard]] int16_t CreateProjectMethod(int32_t& outID);
    [[nodiscard]] int16_t GetLastModifiedDate(int32_t inID, VTime& outTime);

    // Database methods, indexes 1 to 18.
    [[nodiscard]] bool ReloadDatabaseMethodList();
    bool IsDatabaseMethodDefined(int16_t inIndex) const;
    int32_t GetDatabaseMethodID(int16_t inIndex) const;
    int16_t GetDatabaseMethodIndex(int32_t inID) const;
    [[nodiscard]] int16_t CreateDatabaseMethod(int16_t inIndex, const V8ZTokens* inTokens, int32_t& outID);
    bool RepairDatabaseMethodID(int16_t inIndex, int32_t inID);

    // What the database object asks of its repository.
    int32_t GetDatabaseMethodIDOfIndex(int16_t inIndex) override { return GetDatabaseMethodID(inIndex); }
    [[nodiscard]] int16_t DeleteMethodCode(int32_t inID) override { return DeleteMethod(inID); }

    // The method editor's state of a method, valid while its code is unchanged.
    bool GetMethodPreferences(int32_t inID, VJSONValue& outValue);
    void SetMethodPreferences(int32_t inID, const VJSONValue& inValue);
    // Window positions per user (a user ID of 0 counts as 1).
    bool GetMethodWindowPosition(int32_t inID, V8ZMethodWindowRect& outRect);
    void SetMethodWindowPosition(int32_t inID, const V8ZMethodWindowRect& inRect);
    void SetCurrentUserID(int32_t inUserID) { fUserID = inUserID; }

    // A method of one line holding only the comment inComment, under a new
    // unique ID (outID) or written under inID; 0 or the error.
    [[nodiscard]] int16_t CreateCommentMethod(const VString& inComment, int32_t& outID);
    [[nodiscard]] int16_t WriteCommentMethod(int32_t inID, const VString& inComment);

    // What the opening hands back of deleted tables: the forms of each
    // form list ("TF8Z" number) go into the project form list, each under
    // "___Orphan___" and its name (then "_1", "_2"... when taken), and the
    // list resource goes; each trigger method becomes a project method
    // "___Orphan___Trigger" (then "_1", "_2"...).
    void RecoverOrphanedForms(const std::vector<int32_t>& inFormLists);
    void RecoverOrphanedTriggerMethods(const std::vector<int32_t>& inTriggers);

    // Compiled-code information.
    void WriteCompiledInfo(uint32_t inStamp, bool inIntel, bool inIntel64);
    // Removes every compiled-code resource of the structure and clears
    // both code stamps.
    void RemoveCompiledInfo();
    void InvalidateCompiledCode();
    bool ContainsValidSourceCode() const;
    bool ContainsValidCompiledCode(int32_t inArch) const;
    uint32_t GetSourceCodeStamp() const;
    // A number that changes whenever a code resource is added, removed or
    // written (0 without a store): what was read of the methods is current
    // while it stays the same.
    uint64_t GetCodeVersionKey() const;

    static constexpr int16_t kDatabaseMethodCount = 18;

private:
    V8ZRepository_resource(V8ZDatabase* inDatabase);
    CPseudoResContainer* _Container() const;
    [[nodiscard]] int16_t _CreateMethod(const V8ZTokens* inTokens, int32_t& outID);
    [[nodiscard]] int16_t _DeleteMethod(int32_t inID);
    [[nodiscard]] int16_t _Pack(const V8ZTokens* inTokens, std::vector<uint8_t>& outBytes) const;
    [[nodiscard]] bool _WriteDatabaseMethodTable();
    // The language roots that hold the database's methods get the code
    // written under inID.
    void _CodeWritten(int32_t inID);
    uint32_t _WindowType() const;

    std::vector<int32_t> fDatabaseMethods;   // index 1 at position 0
    int32_t fUserID = 0;
};

}  // namespace ovak
