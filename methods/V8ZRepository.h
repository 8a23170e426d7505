// The repository of an open database's methods: loading, saving, creating
// and deleting method code, the method editor's per-method preferences and
// window positions, trash names, duplicates, compiled-code information.
// V8ZRepository_file is the project kind: it works on the files of the
// project folder through the method file repository and the project's
// folder layout (V8ZProject).
// Thread rule: the method file repository serializes file access; the
// settings files and the catalogue are changed from the design process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "database/VDBMethodRepository.h"
#include "methods/VFileMethodRepository.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"

class V8ZTokens;

namespace ovak {

class V8ZDatabase;
class V8ZProject;
class VMethodList;
class VMethodList_json;

// A window rectangle as the method editor stores it.
struct V8ZMethodWindowRect {
    int32_t fLeft = 0;
    int32_t fTop = 0;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
};

class V8ZRepository : public VDBMethodRepository {
public:
    V8ZRepository(V8ZDatabase* inDatabase, const VFilePath& inProjectFolder);
    ~V8ZRepository() override;

    VFileMethodRepository* GetMethodFileRepository() const { return fMethodFiles.Get(); }
    V8ZDatabase* GetDatabase() const { return fDatabase; }

    // "(" name ")" for n 0, "(" name "_" n ")" for the following ones.
    static void GetTrashedName(const VString& inName, VString& outName, int32_t inN);
    static void GetUntrashedName(const VString& inName, VString& outName);

protected:
    VRefPtr<VFileMethodRepository> fMethodFiles;
    V8ZDatabase* fDatabase;
};

class V8ZRepository_file : public V8ZRepository {
public:
    // The repository of a project (retained by the repository); then the
    // compiled-code information is read.
    static V8ZRepository_file* Create(V8ZDatabase* inDatabase, V8ZProject* inProject, bool inCompiledMode);
    ~V8ZRepository_file() override;

    V8ZProject* GetProject() const { return fProject.Get(); }

    // Method code; codes 0, -1 (write or delete failed), -5 (not found).
    V8ZTokens* RetainTokensByID(int32_t inID, int16_t* outError);
    [[nodiscard]] int16_t GetLastModifiedDate(int32_t inID, VTime& outTime);
    // Writes a method's code; a project method keeps its attributes line.
    [[nodiscard]] int16_t SaveMethod(int32_t inID, V8ZTokens* inTokens, bool inProjectMethod);
    [[nodiscard]] int16_t DeleteMethod(int32_t inID);
    // The identifier of the project method of that name, its file created
    // empty when missing (writable projects only); -5 without one.
    [[nodiscard]] int16_t CreateProjectMethod(const VString& inName, int32_t& outID);
    int32_t GetDatabaseMethodID(int32_t inIndex);
    bool IsDatabaseMethodDefined(int32_t inIndex) { return GetDatabaseMethodID(inIndex) != 0; }
    int32_t GetTriggerMethodID(int16_t inTable);

    // What the database object asks of its repository.
    int32_t GetDatabaseMethodIDOfIndex(int16_t inIndex) override { return GetDatabaseMethodID(inIndex); }
    int32_t GetTriggerMethodIDOfTable(int16_t inTable) override { return GetTriggerMethodID(inTable); }
    [[nodiscard]] int16_t DeleteMethodCode(int32_t inID) override { return DeleteMethod(inID); }
    bool KeepsForms() const override { return true; }
    void GetFormMethodIDs(int16_t inTable, const VString& inName, std::vector<int32_t>& outIDs) override
    {
        GetFormDependencies(inTable, inName, false, outIDs);
    }
    [[nodiscard]] int16_t DeleteFormFiles(int16_t inTable, const VString& inName) override
    {
        return DeleteForm(inTable, inName, false);
    }
    // Edits go through the catalogue when it is the project kind.
    void AttachMethodList(VMethodList* inList) override;

    // Method editor settings, keyed by the method file's path relative to
    // the project folder.
    bool GetMethodPreferences(int32_t inID, VJSONValue& outValue);
    void SetMethodPreferences(int32_t inID, const VJSONValue& inValue);
    bool GetMethodWindowPosition(int32_t inID, V8ZMethodWindowRect& ioRect);
    void SetMethodWindowPosition(int32_t inID, const V8ZMethodWindowRect& inRect);

    // The catalogue of the project methods (owned by the caller).
    VMethodList_json* CreateProjectMethodList(bool inCompiledMode);
    // The catalogue this repository's edits and saves go through (not owned).
    void SetMethodList(VMethodList_json* inList) { fMethodList = inList; }
    VMethodList_json* GetMethodList() const { return fMethodList; }

    // The name under which a method goes into the trash (the first free
    // numbered trash name) or comes out of it.
    bool GetMethodNameForTrash(const VString& inName, VString& outName, bool inToTrash);
    // Renames or trashes the method file of an identifier.
    [[nodiscard]] VError MoveProjectMethod(int32_t inID, const VString& inNewName, bool inToTrash);
    // Copies a method file under the next free numbered name.
    bool DuplicateProjectMethod(const VString& inName, VString* outNewName);

    // Forms of a table (0 for the project forms), by name.
    bool GetFormNameForTrash(int16_t inTable, const VString& inName, VString& outName, bool inToTrash);
    // Copies a form folder and its whole contents under the next free name.
    bool DuplicateForm(int16_t inTable, const VString& inName, VString* outNewName);
    // Deletes the form's folder: 0, -1 when the deletion fails, -5 when
    // the form has no definition file.
    [[nodiscard]] int16_t DeleteForm(int16_t inTable, const VString& inName, bool inTrashed);
    // The identifiers of the known method files of a form's folder.
    void GetFormDependencies(int16_t inTable, const VString& inName, bool inTrashed, std::vector<int32_t>& outIDs);
    // The method of a new form, its file created empty when missing.
    [[nodiscard]] int16_t CreateFormMethod(int16_t inTable, const VString& inFormName, int32_t& outID);
    // A database method (index 1 to 18) or trigger file, created empty
    // when missing; the tokens, when given, are saved into it.
    [[nodiscard]] int16_t CreateDatabaseMethod(int32_t inIndex, V8ZTokens* inTokens, int32_t& outID);
    [[nodiscard]] int16_t CreateTriggerMethod(int16_t inTable, V8ZTokens* inTokens, int32_t& outID);

    // Grows the parameters record (table count at byte offset 2, 24 bytes
    // per table after 94) to the database's highest table number.
    [[nodiscard]] bool SynchronizeParamWithTables(char** ioParameters, bool& outChanged);

    // Compiled-code information ("map.json").
    void LoadCompiledInfo(bool inCompiledMode);
    [[nodiscard]] VError WriteCompiledInfo(bool inArch32, bool inArch64);
    void RemoveCompiledInfo();
    void InvalidateCompiledCode();
    bool ContainsValidSourceCode() const;
    bool ContainsValidCompiledCode(int32_t inArch) const;

    // The method files of a folder, then of its sub-folders, depth first.
    static void GetMethodFilesRecursive(const VFolder& inFolder, std::vector<VRefPtr<VFile>>& outFiles);

private:
    V8ZRepository_file(V8ZDatabase* inDatabase, V8ZProject* inProject);
    VString _KeyOf(int32_t inID);
    VString _StampOf(int32_t inID);
    void _LoadSettings(VJSONValue& ioValue, VFile* inFile);
    void _WriteSettings(const VJSONValue& inValue, VFile* inFile);
    VFile* _RetainCreatedFile(VFile* inFile);

    VRefPtr<V8ZProject> fProject;
    VRefPtr<VJSONObject> fCompiledInfo;
    VJSONValue fPreferences;
    VJSONValue fWindowPositions;
    VMethodList_json* fMethodList = nullptr;
};

}  // namespace ovak
