// The layer palette of the binary form editor: its controls kept in step
// with the form of the editor in front, and the form's layers following
// the boxes the user changes.
#include "formeditor/layout/detail/LayerPalette.h"

#include <string>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/gui/VSound.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Made by the first Show and kept from then on. Closing the window only clears fDialog, so the
// palette counts as open when both this pointer and its fDialog are set.
LayerPalette* sPalette = nullptr;

// Builds the name of a control from the prefix, a kind and a layer number counted from 1: kind "v"
// with 3 gives "fe_calquev3", and an empty kind gives "fe_calque3", the layer's name field.
VString lypa_Name(const char* inKind, int inNumber)
{
    return VString((std::string(LayerPalette::sPrefix) + inKind + std::to_string(inNumber)).c_str());
}

// Whether a layer holds selected objects on the current page.
bool lypa_HasSelected(const VIFFLayoutContent& inDocument, int inLayer)
{
    // The walk starts from the current page, so objects selected on another page do not tick the
    // layer's "s" box.
    for (::LayoutObject* o = inDocument.GetFirstObject(inDocument.GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        if (o->IsSelected() && o->GetLayer() == inLayer)
            return true;
    return false;
}

}   // namespace

const char* const LayerPalette::sPrefix = "fe_calque";

bool LayerPalette::IsActive() { return sPalette != nullptr && sPalette->fDialog != nullptr; }

V8ZDialog* LayerPalette::GetDialog() { return sPalette != nullptr ? sPalette->fDialog : nullptr; }

// Returns whether the palette is open afterwards.
bool LayerPalette::ShowHide(LayoutEditor* inEditor)
{
    if (IsActive()) {
        V8ZDialog* dialog = sPalette->fDialog;
        // Cleared before the close, so the palette already counts as closed while the dialog goes,
        // and a DoDialogClosed call made meanwhile finds nothing to clear.
        sPalette->fDialog = nullptr;
        V8ZDialog::CloseAndRelease(dialog, false);
        return false;
    }
    Show(inEditor);
    // Show can fail without a word, so the answer is read from the state and not assumed to be
    // true.
    return IsActive();
}

// The editor is taken here when the palette object is made; after that, SetCurrentLayout is what
// changes it.
void LayerPalette::Show(LayoutEditor* inEditor)
{
    if (sPalette == nullptr) {
        sPalette = new LayerPalette();
        sPalette->fEditor = inEditor;
    }
    if (sPalette->fDialog != nullptr)
        return;
    if (gDatabase_dial8z == nullptr)
        return;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("layer_palette"), sPalette, nullptr);
    if (dialog == nullptr)
        return;
    sPalette->fDialog = dialog;
    if (!dialog->Show(V8ZDialog::kWindow_Floating, 0) || dialog->IsDone()) {
        // Nobody sees it (a headless run logs it): it is not kept.
        sPalette->fDialog = nullptr;
        V8ZDialog::CloseAndRelease(dialog, false);
        return;
    }
    // Filled again once shown, as DoDialogLoaded gave the controls neutral values that belong to
    // no form.
    sPalette->UpdateWithCurrentLayout();
}

// Without a palette object nothing is remembered. With one whose window is closed, the editor is
// still noted, and the next Show fills the controls from it.
void LayerPalette::SetCurrentLayout(LayoutEditor* inEditor)
{
    if (sPalette == nullptr)
        return;
    sPalette->fEditor = inEditor;
    sPalette->UpdateWithCurrentLayout();
}

// Called by the editor's destructor, so the palette keeps no pointer to a deleted editor. The
// comparison lets an editor in the background go without detaching the one in front.
void LayerPalette::Forget(const LayoutEditor* inEditor)
{
    if (sPalette != nullptr && sPalette->fEditor == inEditor)
        sPalette->fEditor = nullptr;
}

// Gives the controls a state that holds without a form: ten layers visible and selectable, none
// active, none with a selection, no names.
void LayerPalette::DoDialogLoaded(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    for (int n = 1; n <= 10; ++n) {
        inDialog->SetLong(lypa_Name("v", n), 1);
        inDialog->SetLong(lypa_Name("a", n), 1);
        inDialog->SetLong(lypa_Name("n", n), 0);
        inDialog->SetLong(lypa_Name("s", n), 0);
        inDialog->SetString(lypa_Name("", n), VString(), false);
    }
}

void LayerPalette::DoDialogWillShow(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    UpdateWithCurrentLayout();
}

void LayerPalette::DoDialogClosed(V8ZDialog* inDialog)
{
    // Another dialog's closing must not detach the one now held.
    if (fDialog == inDialog)
        fDialog = nullptr;
}

// Copies from the form to the controls; UpdateLayerObjects goes the other way. Without a dialog,
// an editor or a document the controls keep what they show.
void LayerPalette::UpdateWithCurrentLayout()
{
    if (fDialog == nullptr || fEditor == nullptr || fEditor->GetDocument() == nullptr)
        return;
    const VIFFLayoutContent& document = *fEditor->GetDocument();
    const VIFFLayoutHeader& header = document.GetHeader();
    for (int n = 1; n <= 10; ++n) {
        // Controls count layers from 1 and the header from 0, so the controls ending in 3 show
        // entry 2.
        const size_t layer = size_t(n - 1);
        fDialog->SetLong(lypa_Name("v", n), header.layerVisible[layer] != 0 ? 1 : 0);
        fDialog->SetLong(lypa_Name("a", n), header.layerSelectable[layer] != 0 ? 1 : 0);
        fDialog->SetLong(lypa_Name("n", n), header.activeLayer == layer ? 1 : 0);
        fDialog->SetLong(lypa_Name("s", n), lypa_HasSelected(document, int(layer)) ? 1 : 0);
        VString name = header.layerNames[layer];
        if (name.IsEmpty()) {
            // An unnamed layer shows a localized default, in which the two characters "%i" give
            // way to the layer's number. The header's own name stays empty.
            gs(name, 374, 88);
            const VIndex at = name.Find(VString("%i"));
            if (at > 0)
                name.Replace(VString(std::to_string(n).c_str()), at, 2);
        }
        fDialog->SetString(lypa_Name("", n), name, false);
    }
    // The box is set when the form is locked.
    fDialog->SetLong(VString("P50"), fEditor->IsUnlocked() ? 0 : 1);
    fDialog->AskOutsideCall();
}

// Takes the boxes over into the header of inEditor's form and returns whether anything changed. It
// neither marks the form as changed nor redraws it, so the caller has to act on the result.
bool LayerPalette::UpdateLayerObjects(LayoutEditor* inEditor)
{
    if (sPalette == nullptr || sPalette->fDialog == nullptr || inEditor == nullptr ||
        inEditor->GetDocument() == nullptr)
        return false;
    V8ZDialog* dialog = sPalette->fDialog;
    VIFFLayoutHeader& header = inEditor->GetDocument()->GetHeader();
    bool changed = false;
    for (int i = 0; i < 10; ++i) {
        const int n = i + 1;
        const size_t layer = size_t(i);
        const uint8_t visible = dialog->GetLong(lypa_Name("v", n)) != 0 ? 1 : 0;
        if (visible != header.layerVisible[layer]) {
            // The objects are deselected before the layer is hidden, so none stays selected where
            // the user cannot see it.
            if (visible == 0)
                inEditor->DeselectObjectsInLayer(uint8_t(i));
            header.layerVisible[layer] = visible;
            changed = true;
        }
        dialog->SetEnabled(lypa_Name("a", n), false, visible != 0);
        // A hidden layer is never selectable, whatever its "a" box says: "v" at 0 and "a" at 1
        // store 0, and the disabled box shows why.
        const uint8_t selectable = visible != 0 && dialog->GetLong(lypa_Name("a", n)) != 0 ? 1 : 0;
        if (selectable != header.layerSelectable[layer]) {
            if (selectable == 0)
                inEditor->DeselectObjectsInLayer(uint8_t(i));
            header.layerSelectable[layer] = selectable;
            changed = true;
        }
        // A layer made active is forced visible and selectable, after the two steps above so that
        // they cannot undo it. With "v" at 0 and "n" newly ticked, the layer is first stored as
        // hidden, then as visible again.
        if (dialog->GetLong(lypa_Name("n", n)) != 0 && header.activeLayer != layer) {
            inEditor->SetActiveLayer(i);
            header.layerVisible[layer] = 1;
            header.layerSelectable[layer] = 1;
            changed = true;
        }
    }
    return changed;
}

// Two action names work on the active layer; any other name that is not empty counts as a change
// of the boxes.
void LayerPalette::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    if (fEditor == nullptr || fEditor->GetDocument() == nullptr || inActionName.IsEmpty())
        return;
    const int active = fEditor->GetDocument()->GetHeader().activeLayer;
    if (inActionName.EqualToString(VString("fe_move2layer"), true))
        fEditor->SendSelectionToLayer(active);
    else if (inActionName.EqualToString(VString("fe_select_layer"), true))
        fEditor->SelectAllInLayer(active);
    else
        fEditor->LayerPaletteChanged();
    // The header may now hold values that were forced and not ticked, and UpdateLayerObjects does
    // not write them back to the boxes.
    UpdateWithCurrentLayout();
}

void LayerPalette::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    if (fEditor == nullptr || fEditor->GetDocument() == nullptr)
        return;
    // The active layer's name field: its new name, refused on a locked
    // form; any other change is taken over by the form.
    VIFFLayoutHeader& header = fEditor->GetDocument()->GetHeader();
    // Counted from 0, hence the + 1 in the control's name: active layer 2 is edited in
    // "fe_calque3".
    const int active = header.activeLayer;
    VString typed;
    if (inDialog->GetString(lypa_Name("", active + 1), typed) && typed != header.layerNames[size_t(active)]) {
        if (!fEditor->IsUnlocked()) {
            VSound::Beep();
            // The stored name goes back into the field, so the palette does not show a name that
            // the form refused.
            inDialog->SetString(lypa_Name("", active + 1), header.layerNames[size_t(active)], false);
        } else {
            header.layerNames[size_t(active)] = typed;
            fEditor->GetDocument()->SetDirty(true);
        }
        return;
    }
    fEditor->LayerPaletteChanged();
}

}   // namespace ovak
