// A library database: the design of a database file other than the open
// one (its tables, project methods and forms, strings and design lists),
// opened for reading it. It has an engine base of its own without data file
// (made from a project's catalog, or the binary structure's own with its
// resource store), and no language root or process contexts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/V8ZDatabase_engine.h"
#include "language/definition/V8ZConstantsManager.h"
#include "methods/VDatabaseMethods.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "resources/CPseudoResManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFilePath;

// Thread rule: used by the task that opened it.
class V8ZDatabase_Library : public V8ZDatabase_engine {
public:
    // Opens a project (".8ZProject"), a packed project (".8ZZ", from a
    // private unpacked copy removed when the library goes) or a binary
    // structure (".8ZB", ".8ZC", an object library's ".8QL": read-write unless asked otherwise, else
    // read-only when it cannot be written, with its resource store, its
    // parameters record of version 17 to 25, its method list and its form
    // lists). Read-only, or a packed project, leaves the structure not
    // writable. Any other file is refused with VE_UNIMPLEMENTED naming it.
    // Null, with the reason on the error stack, when the file cannot be
    // opened. The design lists come from the design hooks.
    static V8ZDatabase_Library* Open(const VFile& inFile, bool inReadOnly);
    ~V8ZDatabase_Library() override;

    // The design lists of a library (choice lists, filters, style sheets,
    // help tips) belong to a higher layer: it installs the code that loads
    // them once a library opens and drops them when it goes. Null: none.
    using DesignHook = void (*)(V8ZDatabase* inLibrary);
    static void SetDesignHooks(DesignHook inLoad, DesignHook inDrop);

    // The library's own strings (null when its resources have no language).
    V8ZLocalizationManager* GetLocalizationManager() const override { return fLocalization.Get(); }
    // The constants its code sees when it runs as the host database (the
    // built-in lists, then its own), read at the first call.
    const V8ZConstantsManager* GetConstantsManager() const override;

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
    [[nodiscard]] bool _OpenBinary(bool inReadOnly);
    [[nodiscard]] bool _FitParamToTables();

    VRefPtr<VFile> fStructureFile;
    std::unique_ptr<CPseudoResManager> fResources;   // a binary structure's
    CPseudoResContainer* fStore = nullptr;           // its store, closed with the library
    VRefPtr<V8ZLocalizationManager> fLocalization;
    // A project's method files, registered as the host's are: what is
    // written in its forms' folders (an object's method) joins them.
    std::unique_ptr<IDatabaseMethods> fMethodSource;
    mutable std::unique_ptr<V8ZConstantsManager> fConstants;
    mutable VRefPtr<V8ZLocalizationManager> fConstantsLocalization;   // the files its constants come from
    bool fDesignLoaded = false;
    std::string fUnpackedFolder;   // the private copy of a packed project
    std::string fBaseFolder;       // the engine base made from the catalog
};

}   // namespace ovak
