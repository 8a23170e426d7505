// A library database: the design of a database file other than the open
// one (its tables, project methods and forms), opened for reading it. It has
// an engine base of its own made from the file's catalog, without data file,
// and no language root or process contexts.
#pragma once

#include <cstdint>
#include <string>

#include "database/V8ZDatabase_engine.h"
#include "platform/core/VFile.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VFilePath;

// Thread rule: used by the task that opened it.
class V8ZDatabase_Library : public V8ZDatabase_engine {
public:
    // Opens a project (".8ZProject") or a packed project (".8ZZ", from a
    // private unpacked copy removed when the library goes). Read-only, or
    // a packed project, leaves the structure not writable. A binary
    // structure is refused with VE_UNIMPLEMENTED naming the file. Null,
    // with the reason on the error stack, when the file cannot be opened.
    static V8ZDatabase_Library* Open(const VFile& inFile, bool inReadOnly);
    ~V8ZDatabase_Library() override;

    VFile* GetStructureFile() const override { return fStructureFile.Get(); }
    // The file's name, without its extension when asked.
    void GetName(VString& outName, bool inWithoutExtension) const override;
    // The file's name with its extension.
    void GetID(VString& outID) const override { GetName(outID, false); }
    // Every design object of a library is visible to every user.
    bool IsObjectVisible(uint32_t, int32_t, int32_t, VSecurityToken*) const override { return true; }
    // The name of the form of that ID: a project form first, then the
    // forms of each table in number order (outTable: its table, 0 for a
    // project form). False when no form has that ID.
    bool FindFormByID(int32_t inID, VString& outName, int16_t* outTable) const;
    // Loads a component of the library's own (the compile command loads
    // the project's components this way).
    [[nodiscard]] bool LoadOneComponent(int32_t inKind, const VFilePath& inFile);

protected:
    VFormList* _CreateTableFormList(VDB8ZTableProxy* inProxy) override;

private:
    V8ZDatabase_Library() : V8ZDatabase_engine(nullptr, true) {}
    [[nodiscard]] bool _Open(bool inReadOnly, const VString& inName);
    [[nodiscard]] bool _FitParamToTables();

    VRefPtr<VFile> fStructureFile;
    std::string fUnpackedFolder;   // the private copy of a packed project
    std::string fBaseFolder;       // the engine base made from the catalog
};

}   // namespace ovak
