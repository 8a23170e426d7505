// The new picture dialog ("ice_NewPicture"): the id and name of a picture
// of the picture library and its split into a grid of equal cells, with
// the size of the picture or of one cell. The picture library page opens
// it for a picture added from a file or dropped, and for the settings of a
// stored picture.
// Thread rule: the process of the toolbox, for one modal dialog.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPicture;
class VPictureLibrary;

// The settings of one picture.
struct pictsetting {
    VString fName;
    int32_t fID = 0;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
    bool fSplit = false;
    int16_t fRows = 1;
    int16_t fColumns = 1;
};

class VDU_NewPicture : public VObject, public I8ZDialogDelegate {
public:
    // The result starts from the existing settings; for a new picture (no
    // existing settings) a fresh id, the picture's size (100 by 100 without
    // a picture) and an unnamed picture's suggested name.
    VDU_NewPicture(pictsetting& ioResult, VPictureLibrary* inLibrary, const VPicture* inPicture,
                   const pictsetting* inExisting, bool inReadOnly);
    ~VDU_NewPicture() override;

    // Runs the dialog modally; true when validated (the result then holds
    // the edited settings).
    static bool Show(pictsetting& ioResult, VPictureLibrary* inLibrary, const VPicture* inPicture,
                     const pictsetting* inExisting, bool inReadOnly);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    bool DoDialogCanValidate(V8ZDialog* inDialog) override;
    void DoDialogValidated(V8ZDialog* inDialog) override;

    // An entered value of one object (what a data change of that object
    // does); the dialog's last edited object otherwise.
    void ObjectChanged(V8ZDialog* inDialog, const VString& inName);

private:
    void _ShowSizes(V8ZDialog* inDialog) const;
    void _SetEnterable(V8ZDialog* inDialog) const;

    bool fIsNew;
    pictsetting& fResult;
    VPictureLibrary* fLibrary;   // one reference
    const VPicture* fPicture;
    bool fReadOnly;
};

}   // namespace ovak
