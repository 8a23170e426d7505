// The dialog shown when the Option (alt) key is held while a structure
// opens ("OpenWithAltKey"): continue, select another data file, create a
// new one, restore a backup, or open the maintenance and security centre.
// Thread rule: the task owning the user interface.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VUUID.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDatabaseStartupParameters;
class VFile;

enum EAltOpenDialogResultKind : int32_t {
    kAltOpen_Nothing = 0,   // no dialog could be offered, or no file chosen
    kAltOpen_Cancelled = 1,
    kAltOpen_Continue = 2,
    kAltOpen_SelectOther = 3,
    kAltOpen_CreateNew = 4,
    kAltOpen_Restore = 5,
    kAltOpen_Maintenance = 6,
};

class V8ZAltOpenDialog : public VObject, public I8ZDialogDelegate {
public:
    // Runs the dialog for the parameters' structure and the file choice it
    // leads to; the chosen file (retained, for kinds 3 and 4) or null.
    static VFile* SelectDataFile(const VDatabaseStartupParameters* inParams, EAltOpenDialogResultKind* outKind);

    void DoDialogValidated(V8ZDialog* inDialog) override;
    void DoDialogCanceled(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;

private:
    VFilePath fDefaultDataPath;
    VUUID fStructureUUID;
    VRefPtr<VFile> fChosen;
    EAltOpenDialogResultKind fKind = kAltOpen_Nothing;
};

// The opening's answer to the Option key: false when the opening must stop
// (the application quits, restores or restarts on the maintenance centre as
// the user chose); true to go on, the parameters naming the chosen data file.
bool RunAltOpenChoice(VDatabaseStartupParameters* ioParams);

}   // namespace ovak
