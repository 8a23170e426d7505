// AlignDelegate: the dialog ("Align") that chooses how the selected objects
// of a form are lined up or spread on each axis, optionally on one of them,
// and can apply the choice to the form before it is confirmed. Either form
// editor is its client. The choices are kept for the next use as long as
// the application runs. A picture previews the choice on sample
// rectangles.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

// What the dialog asks of the editor whose selection it arranges.
class IAlignClient {
public:
    virtual ~IAlignClient() = default;
    // The names of the selected objects of the current page, in document
    // order. An editor of groups lists a group once, under its name, and
    // gives in outMasters (one for each name, empty for an object) the
    // object a choice of it aligns on.
    virtual std::vector<VString> GetSelectedNames(std::vector<VString>& outMasters) const = 0;
    // The arrangement of the selection as one undo step (modes as below);
    // an empty reference name is none.
    virtual void AlignSelection(int16_t inHMode, bool inHDistribute, int16_t inVMode, bool inVDistribute,
                                const VString& inReference) = 0;
    // Takes the last arrangement back (an Apply), unless the form is locked.
    virtual void UndoAlignment() = 0;
};

class AlignDelegate : public I8ZDialogDelegate {
public:
    // The modes of each axis (0 none, 1 low edges, 2 centres, 3 high edges,
    // 4 equal gaps) and whether each distributes.
    static int16_t sHAlign, sVAlign;
    static bool sHDist, sVDist;

    // Runs the dialog for the editor: an Apply made in the dialog is undone
    // first, then a validated dialog arranges the selection once.
    static void Align(IAlignClient* inEditor);

    explicit AlignDelegate(IAlignClient* inEditor) : fEditor(inEditor) {}
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;

    // The preview of an arrangement: a 200 by 200 PNG picture of sample
    // rectangles arranged as the modes say (on the second one when
    // inOnReference), with guide lines where they were aligned. False when
    // it could not be drawn.
    [[nodiscard]] static bool DrawPreview(int16_t inHMode, bool inHSpread, int16_t inVMode, bool inVSpread,
                                          bool inOnReference, VPicture& outPicture);

    bool WasApplied() const { return fApplied; }
    const VString& GetReference() const { return fReference; }

private:
    void Apply() const;
    // The reference controls are offered when neither axis distributes and
    // one has a mode.
    void UpdateReference(V8ZDialog* inDialog);
    void ShowMode(V8ZDialog* inDialog, bool inHorizontal) const;
    // The preview of the current choice into "vDisplay".
    void UpdateDisplay(V8ZDialog* inDialog) const;
    // The reference of the list's current entry: its group's master object
    // for a group, else its name; empty without one.
    VString CurrentReference(V8ZDialog* inDialog) const;

    IAlignClient* fEditor;
    VString fReference;
    int32_t fNames = 0;
    bool fApplied = false;
};

}   // namespace ovak
