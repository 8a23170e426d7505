// The scale dialog: its three choices, the ratio field taken only with the
// third, and the pictures option.
#include "formeditor/layoutDialogs/detail/ScaleDelegate.h"

#include <string>

namespace ovak {

namespace {

const VString kScRatio("vRatio"), kScPictures("cb4");

}   // namespace

bool ScaleDelegate::Ask(int32_t& outRatio, bool& outPicturesToo)
{
    ScaleDelegate delegate;
    if (V8ZDialog::RunModal(VString("Scale"), &delegate) != V8ZDialog::kModal_Validated)
        return false;
    const int32_t ratio = delegate.fRatio;
    // A ratio of the user's own is taken from 1 to 1000 %: outside, the
    // form would collapse or overflow its coordinates.
    if (ratio < kMinRatio || ratio > kMaxRatio)
        return false;
    outRatio = ratio;
    outPicturesToo = delegate.fPicturesToo;
    return true;
}

void ScaleDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->SetLong(VString("r1"), 1);
    inDialog->SetLong(kScPictures, 0);
    inDialog->SetLong(kScRatio, 100);
    inDialog->SetEnabled(kScRatio, false, false);
}

void ScaleDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    const std::string name = inActionName.ToStdString();
    if (name == "r1" || name == "r2" || name == "r3") {
        fChoice = name[1] - '0';
        inDialog->SetEnabled(kScRatio, false, fChoice == 3);
    } else if (inActionName.EqualToString(VString("bok"), false)) {
        fRatio = fChoice == 1 ? 134 : fChoice == 2 ? 75 : inDialog->GetLong(kScRatio);
        fPicturesToo = inDialog->GetLong(kScPictures) != 0;
        inDialog->Validate();
    }
}

}   // namespace ovak
