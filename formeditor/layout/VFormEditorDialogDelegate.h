// VFormEditorDialogDelegate: the window of a binary form's editor as the
// editor view sees it: the form it edits (its table, number and database),
// the window's dialog, the view itself and the tool bar's pinned tool
// button. The windows of the editor (design forms, users' forms) implement
// it above the view.
// Thread rule: the process that runs the window.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"

namespace ovak {

class LayoutEditor;
class V8ZDatabase;
class VDB8ZTableProxy;

class VFormEditorDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    ~VFormEditorDialogDelegate() override = default;

    // The table of the form (null for a project form or when unknown).
    virtual VDB8ZTableProxy* GetCritRoot() const = 0;
    // The number of the form resource the window edits.
    virtual int32_t GetID() const = 0;
    virtual V8ZDatabase* GetDatabase() const = 0;
    // Null before the dialog is made and once it is gone.
    virtual V8ZDialog* Get8ZDialog() const = 0;
    // Null before the window made the view and once it closed.
    virtual LayoutEditor* GetLayoutEditor() const = 0;
    // The tool bar's pinned tool button, 0 for none.
    virtual int16_t GetPermanentTool() const = 0;
    virtual void SetPermanentTool(int16_t inButton) = 0;
};

}   // namespace ovak
