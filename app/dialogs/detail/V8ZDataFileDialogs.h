// Choosing the data file of a structure or a project: the open dialog for
// data files (refusing a data file of another structure), the save dialog
// for a new one (proposing the next free name), and the built-in dialog
// "MissingDataFile" shown when a database's data file cannot be found
// (open another, create a new one, or go on without data).
// Thread rule: the task owning the user interface.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VUUID.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase_application;
class VDatabaseStartupParameters;
class VFile;
class VFolder;

// The open dialog for data files, starting in inDefaultFolder (may be
// null). With a non-null structure UUID, a chosen data file bound to
// another structure is refused with an alert and the dialog opens again; a
// file never bound (null UUID) is accepted; a file that is not a data file
// is refused the same way. The chosen file (retained), or
// null when cancelled.
VFile* SelectDataFile(VFolder* inDefaultFolder, const VUUID* inStructureUUID);

// The name a new data file is proposed under: the proposed path's name
// when no such file exists, else the first of name1 … name100 (extension
// kept) that is free; the plain name when all are taken.
VString ProposeNewDataFileName(const VFilePath& inProposed);

// The save dialog for a new data file at a proposed path: the chosen path
// with the data extension, as a file object not created on disk (retained),
// or null when cancelled. A folder that cannot be written to, or a file
// already there, is said and the dialog opens again.
VFile* SelectNewDataFile(const VFilePath& inProposed);

// At start-up, a structure whose data file is missing: when a user can be
// asked (a presenter that is not headless), the "MissingDataFile" dialog
// without its creation button. A file chosen is set in the parameters, the
// no-data choice makes them dataless; true then. False when nobody could be
// asked or the dialog was cancelled: the parameters are unchanged.
bool AskForMissingDataFile(VFile* inStructure, VDatabaseStartupParameters* ioParams);

// The application's New Data File and Open Data File commands on the open
// host database (local only): the data file chosen in the save dialog
// (from the project's default data file, or the current data file with the
// data extension) or in the open dialog (from the default data folder or
// the current data file's folder, matched with the structure), set in a
// copy of the current start-up parameters to restart on (to be created for
// a new one). Retained, or null when cancelled or not possible.
VDatabaseStartupParameters* RetainParametersWithNewDataFile(V8ZDatabase_application* inDatabase);
VDatabaseStartupParameters* RetainParametersWithOtherDataFile(V8ZDatabase_application* inDatabase);

// The delegate of the "MissingDataFile" dialog, made for one question.
class VMissingDataFileDialog : public VObject, public I8ZDialogDelegate {
public:
    enum EVariant : int32_t { kPlain = 0, kMaintenance = 1, kOptionKey = 2 };

    ~VMissingDataFileDialog() override;

    // Asks for the data file of a structure, proposing inProposed (may be
    // null). The chosen file (retained) or null; *outCreate when it is to be
    // created, *outNoData (may be null) when the user goes on without data.
    static VFile* SelectDataFileForStructure(VFile* inStructure, VFile* inProposed, bool* outCreate,
                                             bool inAllowCreation, bool inMaintenance, bool* outNoData);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    VMissingDataFileDialog(const VString& inDatabaseName, const VFilePath& inDefaultDataPath, const VUUID& inUUID,
                           int32_t inVariant);
    VFile* _ShowAndRetainFile(bool inAllowCreation, bool* outCreate, bool* outNoData);

    VString fDatabaseName;
    VFilePath fDefaultDataPath;
    VUUID fStructureUUID;
    VRefPtr<VFile> fChosen;
    bool fCreate = false;
    bool fAllowCreation = false;
    bool fNoData = false;
    int32_t fVariant = kPlain;
};

}   // namespace ovak
