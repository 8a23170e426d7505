// ScaleDelegate: the dialog ("Scale") that asks by how much to scale the
// whole binary form: enlarge to 134 %, reduce to 75 %, or a ratio of the
// user's own from 1 to 1000 %, and whether pictures scale their size too.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class ScaleDelegate : public I8ZDialogDelegate {
public:
    static constexpr int32_t kMinRatio = 1, kMaxRatio = 1000;

    // Runs the dialog; true when accepted with a ratio in range.
    static bool Ask(int32_t& outRatio, bool& outPicturesToo);

    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

    int fChoice = 1;
    int32_t fRatio = 100;
    bool fPicturesToo = false;
};

}   // namespace ovak
