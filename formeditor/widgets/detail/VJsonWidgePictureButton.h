// The picture button of a project form in the editor ("pictureButton"):
// its states are the frames of one picture cut into columns and rows. The
// widget keeps the picture's path, the grid, the switching flags and
// delay, the border, a shortcut, an action and a tool tip; it draws the
// first frame scaled to the object, sizes itself to one frame and takes
// pictures dropped on it.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJSONShortcut.h"
#include "formeditor/widgets/detail/VJsonWidgetPictureGrid.h"

namespace ovak {

class VJsonWidgePictureButton : public VJsonWidgetPictureGrid {
public:
    static constexpr int kObjectKind = 18;
    enum : ObjectProperty {
        kProp_RowCount = 300,
        kProp_ColumnCount = 301,
        kProp_SwitchContinuously = 302,
        kProp_LoopBackToFirstFrame = 303,
        kProp_SwitchWhenRollover = 304,
        kProp_SwitchBackWhenReleased = 305,
        kProp_UseLastFrameAsDisabled = 306,
        kProp_FrameDelay = 307,
    };

    VJsonWidgePictureButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgePictureButton(VJSONLayoutDocument* inDocument);
    ~VJsonWidgePictureButton() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONShortcut* GetShortcut() override { return &fShortcut; }

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;

private:
    VJSONLayoutProp_bool fSwitchContinuously;
    VJSONLayoutProp_bool fLoopBackToFirstFrame;
    VJSONLayoutProp_bool fSwitchWhenRollover;
    VJSONLayoutProp_bool fSwitchBackWhenReleased;
    VJSONLayoutProp_bool fUseLastFrameAsDisabled;
    VJSONLayoutProp_sLONG fFrameDelay;
    VJSONShortcut fShortcut;
};

}   // namespace ovak
