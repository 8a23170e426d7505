// The host database object and its opening. For now the opening checks what
// the engine will need (the structure or project can be read, the data file
// exists or is created) and gives back a database whose start-up method is
// reported as skipped; the engine's opening chain takes over behind the same
// entry point.
#pragma once

#include <cstdint>

#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFile.h"
#include "platform/core/VObject.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

// Start-up status of the host database.
enum EStartupMethodStatus : int32_t {
    kStartupMethod_None = 0,
    kStartupMethod_Running = 1,
    kStartupMethod_Done = 2,
    kStartupMethod_Skipped = 3,
};

// Thread rule: made and used by the first process (main-thread scheduler
// turns); not shared with preemptive tasks.
class V8ZDatabase_application : public VObject, public IRefCountable {
public:
    V8ZDatabase_application(VFile* inStructure, VFile* inData, bool inIsProject, bool inHasMenuBar);
    ~V8ZDatabase_application() override;

    VFile* GetStructureFile() const { return fStructure.Get(); }
    VFile* GetDataFile() const { return fData.Get(); }
    bool IsProject() const { return fIsProject; }
    // The name of the structure, with or without its extension.
    void GetName(VString& outName, bool inWithoutExtension) const;
    // True when the project holds a non-empty menu bar list ("menus.json").
    bool HasMenuBar() const { return fHasMenuBar; }
    bool IsHostDatabaseRemote() const { return false; }

    void SetStartupStatus(EStartupMethodStatus inStatus) { fStartupStatus = inStatus; }
    EStartupMethodStatus GetStartupStatus() const { return fStartupStatus; }
    void SetProcessOneIsBusy(bool inBusy) { fProcessOneBusy = inBusy; }
    bool IsProcessOneBusy() const { return fProcessOneBusy; }

private:
    VRefPtr<VFile> fStructure;
    VRefPtr<VFile> fData;
    bool fIsProject;
    bool fHasMenuBar;
    EStartupMethodStatus fStartupStatus = kStartupMethod_Skipped;
    bool fProcessOneBusy = false;
};

// The open host database (retained), or null while none is open.
extern V8ZDatabase_application* gDatabase_application;
// Replaces the host database (retains the new one, releases the previous).
void SetHostDatabase(V8ZDatabase_application* inDatabase);

class V8ZDatabase_application_impl {
public:
    // Opens what the parameters name. Returns the database (also kept as
    // gDatabase_application, the returned pointer is not retained for the
    // caller) or null with the reasons on the current task's error stack.
    static V8ZDatabase_application* Open(VDatabaseStartupParameters* inParams, bool inForDesign, bool inFlag);
};

}  // namespace ovak
