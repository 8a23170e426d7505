// The alignment dialog of both form editors: the modes of both axes,
// distribution offered for three objects or more, a reference object among
// the selected ones, and Apply, which the dialog takes back before its
// result is applied once.
#include "formeditor/layoutDialogs/AlignDelegate.h"

#include <string>
#include <vector>

namespace ovak {

namespace {

const VString kAlHDist("chkHDist"), kAlVDist("chkVDist"), kAlObject("chkObj"), kAlList("ObjList"), kAlApply("bApply");

VString al_Radio(bool inHorizontal, int inMode)
{
    return VString((std::string(inHorizontal ? "h" : "v") + std::to_string(inMode)).c_str());
}

}   // namespace

int16_t AlignDelegate::sHAlign = 0, AlignDelegate::sVAlign = 0;
bool AlignDelegate::sHDist = false, AlignDelegate::sVDist = false;

void AlignDelegate::Align(IAlignClient* inEditor)
{
    if (inEditor == nullptr)
        return;
    AlignDelegate delegate(inEditor);
    const bool validated = V8ZDialog::RunModal(VString("Align"), &delegate) == V8ZDialog::kModal_Validated;
    if (delegate.fApplied)
        inEditor->UndoAlignment();
    if (validated)
        inEditor->AlignSelection(sHAlign, sHDist, sVAlign, sVDist, delegate.fReference);
}

void AlignDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    for (bool horizontal : {true, false})
        for (int mode = 0; mode <= 4; ++mode)
            inDialog->SetLong(al_Radio(horizontal, mode), 0);
    inDialog->SetLong(kAlObject, 0);
    const std::vector<VString> names = fEditor->GetSelectedNames();
    inDialog->SetTextArray(kAlList, names);
    inDialog->SetArraySelection(kAlList, names.empty() ? 0 : 1);
    fNames = int32_t(names.size());
    // Two objects or fewer do not spread: a kept distribution goes with
    // its mode.
    if (fNames <= 2) {
        if (sHDist) {
            sHDist = false;
            sHAlign = 0;
        }
        if (sVDist) {
            sVDist = false;
            sVAlign = 0;
        }
    }
}

void AlignDelegate::ShowMode(V8ZDialog* inDialog, bool inHorizontal) const
{
    const int16_t mode = inHorizontal ? sHAlign : sVAlign;
    for (int m = 0; m <= 4; ++m)
        inDialog->SetLong(al_Radio(inHorizontal, m), m == mode ? 1 : 0);
}

void AlignDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    ShowMode(inDialog, true);
    ShowMode(inDialog, false);
    inDialog->SetLong(kAlHDist, sHDist ? 1 : 0);
    inDialog->SetLong(kAlVDist, sVDist ? 1 : 0);
    const bool canSpread = fNames > 2;
    for (const VString& name : {kAlHDist, al_Radio(true, 4), kAlVDist, al_Radio(false, 4)})
        inDialog->SetEnabled(name, false, canSpread);
    inDialog->SetEnabled(kAlObject, false, !(sHDist || sVDist) && (sHAlign != 0 || sVAlign != 0));
    inDialog->SetEnabled(kAlList, false, false);
}

void AlignDelegate::UpdateReference(V8ZDialog* inDialog)
{
    const bool offered = !sHDist && !sVDist && (sHAlign != 0 || sVAlign != 0);
    inDialog->SetEnabled(kAlObject, false, offered);
    inDialog->SetEnabled(kAlList, false, offered && inDialog->GetLong(kAlObject) != 0);
    if (!offered) {
        fReference = VString();
        inDialog->SetLong(kAlObject, 0);
    }
}

void AlignDelegate::Apply() const { fEditor->AlignSelection(sHAlign, sHDist, sVAlign, sVDist, fReference); }

void AlignDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    const std::string name = inActionName.ToStdString();
    if (name.size() == 2 && (name[0] == 'h' || name[0] == 'v') && name[1] >= '0' && name[1] <= '4') {
        const bool horizontal = name[0] == 'h';
        const int16_t mode = int16_t(name[1] - '0');
        (horizontal ? sHAlign : sVAlign) = mode;
        if (mode == 4) {
            (horizontal ? sHDist : sVDist) = true;
            inDialog->SetLong(horizontal ? kAlHDist : kAlVDist, 1);
        }
        ShowMode(inDialog, horizontal);
        UpdateReference(inDialog);
    } else if (name == "chkHDist" || name == "chkVDist") {
        const bool horizontal = name == "chkHDist";
        const bool on = inDialog->GetLong(horizontal ? kAlHDist : kAlVDist) != 0;
        (horizontal ? sHDist : sVDist) = on;
        if (!on) {
            inDialog->SetLong(kAlObject, 0);
            int16_t& mode = horizontal ? sHAlign : sVAlign;
            if (mode == 4) {
                mode = 0;
                ShowMode(inDialog, horizontal);
            }
        }
        UpdateReference(inDialog);
    } else if (name == "chkObj") {
        const bool on = inDialog->GetLong(kAlObject) != 0;
        inDialog->SetEnabled(kAlList, false, on);
        fReference = VString();
        if (on) {
            std::vector<VString> names;
            const int32_t current = inDialog->GetArraySelection(kAlList);
            if (inDialog->GetTextArray(kAlList, names) && current >= 1 && size_t(current) <= names.size())
                fReference = names[size_t(current - 1)];
        }
    } else if (name == "bApply") {
        if (fApplied)
            fEditor->UndoAlignment();
        if (inDialog->GetLong(kAlObject) != 0 && inDialog->GetEnabled(kAlObject, false)) {
            std::vector<VString> names;
            const int32_t current = inDialog->GetArraySelection(kAlList);
            if (inDialog->GetTextArray(kAlList, names) && current >= 1 && size_t(current) <= names.size())
                fReference = names[size_t(current - 1)];
        }
        Apply();
        fApplied = true;
    }
}

void AlignDelegate::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    // The list's current item is the reference while the box is checked.
    if (inDialog->GetLong(kAlObject) == 0)
        return;
    std::vector<VString> names;
    const int32_t current = inDialog->GetArraySelection(kAlList);
    if (inDialog->GetTextArray(kAlList, names) && current >= 1 && size_t(current) <= names.size())
        fReference = names[size_t(current - 1)];
}

}   // namespace ovak
