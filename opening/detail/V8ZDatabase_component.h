// A component database: a project, packed project or binary structure
// loaded beside its host from one of the component folders, whose exported
// methods the host's code may run. It keeps its host, its index (its
// position in the host's list plus one), its own project or engine base and
// resource store (read-only), repository and method list. The opening loads
// a host's components through db_LoadHostComponents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Thread rule: made by the host's opening; read by every process after.
class V8ZDatabase_component : public V8ZDatabase {
public:
    // Opens the component of a file for a host, with the index it will
    // have; null with the reasons on the error stack. Projects
    // (".8ZProject") open in place; a packed project (".8ZZ") opens
    // read-only from a private unpacked copy, removed when the component
    // goes; a binary structure (".8ZB", ".8ZC") opens read-only with its own
    // resource store, its parameters record (versions 17 to 25; another is
    // refused with -10523 naming it), its method list and project form list.
    // Any other file is refused with VE_UNIMPLEMENTED naming it. A project
    // gets the default parameters. Every component gets its own settings;
    // one whose "unicode_mode" setting is off is refused with -10522 naming
    // it.
    static V8ZDatabase_component* Open(V8ZDatabase* inHost, int32_t inKind, const VFilePath& inFile, int32_t inIndex);

    ~V8ZDatabase_component() override;

    bool IsComponent() const override { return true; }
    // A component's code may always be debugged.
    bool IsDebuggerAllowed(int32_t) const override { return true; }
    // The file the component was loaded from (the archive of a packed one).
    VFile* GetStructureFile() const override { return fStructureFile.Get(); }
    bool IsPacked() const { return !fUnpackedFolder.empty(); }
    // The component's own method of that name; else a method its host
    // exports; else one exported by another of the host's components.
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override;
    bool IsProject() const override { return GetProject() != nullptr; }
    // The component's own strings: the language of its resources folder
    // (the application's default dialect when it has it), with the
    // application's common strings; null when its folder has none.
    V8ZLocalizationManager* GetLocalizationManager() const override { return fLocalization.Get(); }
    // A binary component's engine base (null for a project).
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    V8ZDatabase* GetHostDatabase() const { return fHost; }
    VString GetUserAlias() const override { return fHost != nullptr ? fHost->GetUserAlias() : VString(); }
    // A component's design objects are visible to every user.
    bool IsObjectVisible(uint32_t, int32_t, int32_t, VSecurityToken*) const override { return true; }
    int32_t GetComponentIndex() const { return fIndex; }
    // The project's name (the structure file's name without extension).
    void GetName(VString& outName, bool inWithoutExtension) const override;
    // The component's identifier: its name.
    void GetID(VString& outID) const override;
    // A component's code uses its host's constants.
    const V8ZConstantsManager* GetConstantsManager() const override
    {
        return fHost != nullptr ? fHost->GetConstantsManager() : nullptr;
    }

private:
    V8ZDatabase_component(V8ZDatabase* inHost, int32_t inIndex) : fHost(inHost), fIndex(inIndex) {}
    [[nodiscard]] bool _OpenDB8Z_resource();
    [[nodiscard]] bool _Init_Param();
    void _Init_Localization_Manager();
    V8ZDatabase* fHost;                              // not retained: the host owns its components
    VRefPtr<CDB8ZBase> fBase;                        // a binary component's
    std::unique_ptr<CPseudoResManager> fResources;   // its own resource manager
    CPseudoResContainer* fStore = nullptr;           // the store of its resources, closed with it
    VRefPtr<V8ZLocalizationManager> fLocalization;
    int32_t fIndex;
    VString fFileName;   // with extension
    VRefPtr<VFile> fStructureFile;
    std::string fUnpackedFolder;   // the private copy of a packed project
};

// Loads the components of a host: its "Internal User Components" folder
// first (those components get unrestricted access to their host), then its
// "Components" folder; an invalid path skips that folder. Installs the
// component opener above unless another one is installed. Failures of one
// component are on the error stack and do not stop the others.
// Makes databases open their components as V8ZDatabase_component (once;
// the opening of a host or of a library to compile does it).
void db_InstallComponentOpener();
void db_LoadHostComponents(V8ZDatabase& ioHost, const VFilePath& inInternalUserComponents,
                           const VFilePath& inComponents);

}   // namespace ovak
