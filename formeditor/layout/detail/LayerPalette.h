// LayerPalette: the one floating palette ("layer_palette") that shows the
// ten layers of the binary form editor in front: for each, whether it is
// shown, whether its objects can be selected, whether it is the active
// layer (where new objects go), whether it holds selected objects, and its
// name; it sends the selection to the active layer or selects that layer's
// objects. Its controls are named after the prefix "fe_calque".
// Thread rule: the task of the user interface.
#pragma once

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class LayoutEditor;

class LayerPalette : public I8ZDialogDelegate {
public:
    static const char* const sPrefix;

    // The palette is open.
    static bool IsActive();
    // Closes the open palette (false) or shows it for the editor (true).
    static bool ShowHide(LayoutEditor* inEditor);
    static void Show(LayoutEditor* inEditor);
    // The palette shows this editor's form from now on (null: none).
    static void SetCurrentLayout(LayoutEditor* inEditor);
    // An editor going away: the palette stops showing it.
    static void Forget(const LayoutEditor* inEditor);
    // Takes over the palette's boxes into the editor's form; true when a
    // layer changed.
    static bool UpdateLayerObjects(LayoutEditor* inEditor);
    // The palette's dialog while it is open (for its controls).
    static V8ZDialog* GetDialog();

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;

private:
    // The controls show the layers of the editor's form.
    void UpdateWithCurrentLayout();

    LayoutEditor* fEditor = nullptr;
    V8ZDialog* fDialog = nullptr;
};

}   // namespace ovak
