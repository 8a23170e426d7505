// The new picture dialog: the settings shown, rows and columns refused
// when they would give cells under one pixel, the split switched, and an
// id already used by the library refused for a new picture.
#include "design/toolkit/detail/VNewPictureDialog.h"

#include <string>

#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

// These names serve both to reach the dialog's objects and to tell in ObjectChanged and
// DoUserAction which one changed, so they must match the names used in the form.
const VString kID("vPictID"), kName("vPictName"), kSplit("bPictArray"), kRows("vLine"), kColumns("vCol"),
    kWidth("vSizeH"), kHeight("vSizeV");

// inDefault stays when there is no localization manager, when the lookup fails or when it finds an
// empty text.
VString NewPictureString(int32_t inItem, const char* inDefault)
{
    VString text(inDefault);
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(551, inItem, found) && !found.IsEmpty())
            text = found;
    }
    return text;
}

void SetEnterableFlag(V8ZDialog* inDialog, const VString& inName, bool inEnterable)
{
    inDialog->SetObjectAttribute(inName, false, VString("enterable"), VJSONValue::Bool(inEnterable));
}

}   // namespace

VDU_NewPicture::VDU_NewPicture(pictsetting& ioResult, VPictureLibrary* inLibrary, const VPicture* inPicture,
                               const pictsetting* inExisting, bool inReadOnly)
    : fIsNew(inExisting == nullptr), fResult(ioResult), fLibrary(RetainRefCountable(inLibrary)), fPicture(inPicture),
      fReadOnly(inReadOnly)
{
    // Settings of an existing picture are taken whole, and none of the defaults below apply to
    // them.
    if (inExisting != nullptr) {
        fResult = *inExisting;
        return;
    }
    // Without a library the first id is simply 1.
    fResult.fID = fLibrary != nullptr ? fLibrary->GetUniqueID() : 1;
    // A name the caller already filled in is kept. Otherwise id 7 gives "Picture_7", or the
    // localized word in place of "Picture". The id must be set before this, as the name is built
    // from it.
    if (fResult.fName.IsEmpty()) {
        fResult.fName = NewPictureString(9, "Picture");
        fResult.fName += VString(("_" + std::to_string(fResult.fID)).c_str());
    }
    // 100 by 100 stays when there is no picture, when it is empty or when no data can be made from
    // it.
    fResult.fWidth = 100;
    fResult.fHeight = 100;
    VRefPtr<VPictureData> data;
    if (fPicture != nullptr && !fPicture->IsPictEmpty() && VPictureData::CreateFromPicture(*fPicture, data) == VE_OK &&
        data) {
        fResult.fWidth = int16_t(data->GetWidth());
        fResult.fHeight = int16_t(data->GetHeight());
    }
    fResult.fSplit = false;
    fResult.fRows = 1;
    fResult.fColumns = 1;
}

VDU_NewPicture::~VDU_NewPicture()
{
    // Gives back the reference the constructor took with RetainRefCountable.
    if (fLibrary != nullptr)
        fLibrary->Release();
}

bool VDU_NewPicture::Show(pictsetting& ioResult, VPictureLibrary* inLibrary, const VPicture* inPicture,
                          const pictsetting* inExisting, bool inReadOnly)
{
    VDU_NewPicture delegate(ioResult, inLibrary, inPicture, inExisting, inReadOnly);
    return V8ZDialog::RunModal(VString("ice_NewPicture"), &delegate) == V8ZDialog::kModal_Validated;
}

void VDU_NewPicture::DoDialogLoaded(V8ZDialog* inDialog)
{
    // The objects only get zeros here, apart from the name. DoDialogWillShow puts in the real
    // settings.
    for (const VString* name : {&kRows, &kColumns, &kSplit, &kWidth, &kHeight, &kID})
        inDialog->SetLong(*name, 0);
    inDialog->SetLong(VString("bOK"), 0);
    inDialog->SetLong(VString("bCancel"), 0);
    inDialog->SetString(kName, fResult.fName, false);
}

void VDU_NewPicture::_SetEnterable(V8ZDialog* inDialog) const
{
    // Rows and columns can be typed in only while the split is on and the dialog is not read-only.
    const bool split = inDialog->GetLong(kSplit) != 0;
    SetEnterableFlag(inDialog, kRows, split && !fReadOnly);
    SetEnterableFlag(inDialog, kColumns, split && !fReadOnly);
}

void VDU_NewPicture::_ShowSizes(V8ZDialog* inDialog) const
{
    // fResult holds the size of the whole picture, while the width and height fields show one cell
    // when the split is on. A width of 100 in 3 columns shows 33. Counts below 1 are taken as 1,
    // which also prevents a division by zero.
    if (inDialog->GetLong(kSplit) != 0) {
        const int32_t rows = std::max<int32_t>(1, inDialog->GetLong(kRows));
        const int32_t columns = std::max<int32_t>(1, inDialog->GetLong(kColumns));
        inDialog->SetLong(kWidth, fResult.fWidth / columns);
        inDialog->SetLong(kHeight, fResult.fHeight / rows);
    } else {
        inDialog->SetLong(kWidth, fResult.fWidth);
        inDialog->SetLong(kHeight, fResult.fHeight);
    }
}

void VDU_NewPicture::DoDialogWillShow(V8ZDialog* inDialog)
{
    // Rows, columns and split go in first because _SetEnterable and _ShowSizes read them back from
    // the dialog, not from fResult.
    inDialog->SetLong(kRows, fResult.fRows);
    inDialog->SetLong(kColumns, fResult.fColumns);
    inDialog->SetLong(kSplit, fResult.fSplit ? 1 : 0);
    _SetEnterable(inDialog);
    _ShowSizes(inDialog);
    inDialog->SetLong(kID, fResult.fID);
    inDialog->SetString(kName, fResult.fName, false);
    // The id can be typed in only for a new picture. Width and height never can, whatever the
    // mode.
    SetEnterableFlag(inDialog, kID, fIsNew && !fReadOnly);
    SetEnterableFlag(inDialog, kWidth, false);
    SetEnterableFlag(inDialog, kHeight, false);
    if (fReadOnly) {
        SetEnterableFlag(inDialog, kName, false);
        inDialog->SetEnabled(kSplit, true, false);
    }
}

void VDU_NewPicture::ObjectChanged(V8ZDialog* inDialog, const VString& inName)
{
    const bool split = inDialog->GetLong(kSplit) != 0;
    if (inName == kRows) {
        const int32_t rows = inDialog->GetLong(kRows);
        // The test for rows <= 0 comes first so that the division never sees zero. With a height
        // of 100, 100 rows give cells of 1 pixel and pass, while 101 rows give 0 and are refused.
        if (rows <= 0 || fResult.fHeight / rows < 1) {
            // Cells under one pixel: the previous count comes back.
            inDialog->SetLong(kHeight, fResult.fHeight / std::max<int16_t>(1, fResult.fRows));
            inDialog->SetLong(kRows, fResult.fRows);
            VSound::Beep();
        } else {
            inDialog->SetLong(kHeight, fResult.fHeight / rows);
        }
    } else if (inName == kColumns) {
        const int32_t columns = inDialog->GetLong(kColumns);
        // The same rule as for rows, applied to the width: a refused count is replaced by the one
        // in fResult, with a beep.
        if (columns <= 0 || fResult.fWidth / columns < 1) {
            inDialog->SetLong(kWidth, fResult.fWidth / std::max<int16_t>(1, fResult.fColumns));
            inDialog->SetLong(kColumns, fResult.fColumns);
            VSound::Beep();
        } else {
            inDialog->SetLong(kWidth, fResult.fWidth / columns);
        }
    } else if (inName == kID) {
        if (fIsNew && !fReadOnly)
            fResult.fID = inDialog->GetLong(kID);
        else
            inDialog->SetLong(kID, fResult.fID);   // a stored picture keeps its id
    } else if (inName == kWidth) {
        // The field holds the width of a cell, so the whole width is rebuilt from it: 25 in 4
        // columns gives 100. Without a split the field already is the whole width.
        fResult.fWidth = int16_t(inDialog->GetLong(kWidth) * (split ? inDialog->GetLong(kColumns) : 1));
    } else if (inName == kHeight) {
        fResult.fHeight = int16_t(inDialog->GetLong(kHeight) * (split ? inDialog->GetLong(kRows) : 1));
    }
}

void VDU_NewPicture::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    // The object passed in is not used. The name comes from the dialog's record of the last
    // object.
    ObjectChanged(inDialog, inDialog->GetLastObjectName());
}

void VDU_NewPicture::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    if (inActionName == kSplit) {
        fResult.fSplit = inDialog->GetLong(kSplit) != 0;
        // Switching the split off goes back to a single cell. The fields are reset along with
        // fResult because DoDialogValidated reads the counts from the dialog.
        if (!fResult.fSplit) {
            fResult.fRows = 1;
            fResult.fColumns = 1;
            inDialog->SetLong(kRows, 1);
            inDialog->SetLong(kColumns, 1);
        }
        // Called after the counts are reset, since both calls work from what the dialog now holds.
        _SetEnterable(inDialog);
        _ShowSizes(inDialog);
    }
    // A user action on these four objects goes through the same checks as a data change.
    if (inActionName == kRows || inActionName == kColumns || inActionName == kWidth || inActionName == kHeight)
        ObjectChanged(inDialog, inActionName);
}

bool VDU_NewPicture::DoDialogCanValidate(V8ZDialog* inDialog)
{
    const int32_t id = inDialog->GetLong(kID);
    // Only a new picture is checked, as the id of an existing one is expected to be in the library
    // already.
    if (fIsNew && fLibrary != nullptr && fLibrary->Exist(id)) {
        VString text = NewPictureString(3, "A picture with the number ^ already exists in the picture library.");
        VIndex caret = text.FindUniChar(UniChar('^'));
        // A localized text without a caret is shown as it is, without the number.
        if (caret > 0)
            text.Replace(VString(std::to_string(id).c_str()), caret, 1);
        attention(text, nullptr);
        return false;
    }
    return true;
}

void VDU_NewPicture::DoDialogValidated(V8ZDialog* inDialog)
{
    fResult.fID = inDialog->GetLong(kID);
    (void)inDialog->GetString(kName, fResult.fName);
    // The counts are raised to at least 1 and stored before the sizes, which are multiplied by
    // them below.
    fResult.fColumns = int16_t(std::max<int32_t>(1, inDialog->GetLong(kColumns)));
    fResult.fRows = int16_t(std::max<int32_t>(1, inDialog->GetLong(kRows)));
    fResult.fSplit = inDialog->GetLong(kSplit) != 0;
    if (fResult.fSplit) {
        // The whole size is rebuilt from the cell shown, so it is a multiple of the count: 33 in 3
        // columns is stored as 99.
        fResult.fWidth = int16_t(inDialog->GetLong(kWidth) * fResult.fColumns);
        fResult.fHeight = int16_t(inDialog->GetLong(kHeight) * fResult.fRows);
    } else {
        fResult.fWidth = int16_t(inDialog->GetLong(kWidth));
        fResult.fHeight = int16_t(inDialog->GetLong(kHeight));
    }
}

}   // namespace ovak
