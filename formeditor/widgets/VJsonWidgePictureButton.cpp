// The picture button widget: a picture grid with its switching flags, a
// frame delay kept at 0 at least, and a shortcut.
#include "formeditor/widgets/detail/VJsonWidgePictureButton.h"

#include "forms/model/VJSONFormKeys.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
}   // namespace

// Extends the picture grid with five switching flags, a frame delay and a shortcut. The base is
// handed this widget's own IDs for the row and column counts, since they differ from one grid
// widget to another. Slots are bound by the constructors, then loaded after the grid's own, and
// looked up by ID in GetOwnSlot. Only the frame delay has its own rule when set; the other
// properties go to the grid.
VJsonWidgePictureButton::VJsonWidgePictureButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetPictureGrid(inDocument, inJSON, kProp_RowCount, kProp_ColumnCount)
{
    _InitProperties();
}

VJsonWidgePictureButton::VJsonWidgePictureButton(VJSONLayoutDocument* inDocument)
    : VJsonWidgetPictureGrid(inDocument, VString("pictureButton"), kProp_RowCount, kProp_ColumnCount)
{
    _InitProperties();
}

VJsonWidgePictureButton::~VJsonWidgePictureButton() = default;

void VJsonWidgePictureButton::_InitProperties()
{
    // The grid binds its own slots first, so only the additions are listed below.
    VJsonWidgetPictureGrid::_InitProperties();
    InitProp(fSwitchContinuously, false, &K::switchContinuously, true);
    InitProp(fLoopBackToFirstFrame, false, &K::loopBackToFirstFrame, true);
    InitProp(fSwitchWhenRollover, false, &K::switchWhenRollover, true);
    InitProp(fSwitchBackWhenReleased, false, &K::switchBackWhenReleased, true);
    InitProp(fUseLastFrameAsDisabled, false, &K::useLastFrameAsDisabled, true);
    InitProp(fFrameDelay, 0, &K::frameDelay, true);
    // The shortcut binds itself to this object instead of going through InitProp, and is loaded
    // apart from the other slots for the same reason.
    fShortcut._InitProperties(*this);
}

void VJsonWidgePictureButton::DoReadFromJson()
{
    VJsonWidgetPictureGrid::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fSwitchContinuously, (VJSONLayoutProp*)&fLoopBackToFirstFrame,
                                  (VJSONLayoutProp*)&fSwitchWhenRollover, (VJSONLayoutProp*)&fSwitchBackWhenReleased,
                                  (VJSONLayoutProp*)&fUseLastFrameAsDisabled, (VJSONLayoutProp*)&fFrameDelay})
        slot->Load(a);
    // Kept out of the loop above, which only walks VJSONLayoutProp slots.
    fShortcut.Load(a);
}

VJSONLayoutProp* VJsonWidgePictureButton::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_SwitchContinuously:
            return &fSwitchContinuously;
        case kProp_LoopBackToFirstFrame:
            return &fLoopBackToFirstFrame;
        case kProp_SwitchWhenRollover:
            return &fSwitchWhenRollover;
        case kProp_SwitchBackWhenReleased:
            return &fSwitchBackWhenReleased;
        case kProp_UseLastFrameAsDisabled:
            return &fUseLastFrameAsDisabled;
        case kProp_FrameDelay:
            return &fFrameDelay;
        default:
            return VJsonWidgetPictureGrid::GetOwnSlot(inID);
    }
}

bool VJsonWidgePictureButton::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                            bool& outRelayout)
{
    if (inID == kProp_FrameDelay) {
        // A negative delay becomes 0.
        if (ioCommand->GetLong() < 0) {
            // The command is corrected before the slot reads it, so both end up with the same
            // value. A delay of -5 is stored as 0 and the property list is refreshed to show it; a
            // delay of 12 is stored as given, with no refresh.
            ioCommand->SetLong(0, true);
            outRefreshList = true;
        }
        fFrameDelay.Set(*ioCommand, GetAccessor());
        return true;
    }
    return VJsonWidgetPictureGrid::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

void widgetkind_PictureButton()
{
    // The name matches the type given to a new object by the second constructor.
    VJsonWidgets::RegisterWidget<VJsonWidgePictureButton>("pictureButton", 18, VJsonWidgets::kBestSize,
                                                          VJsonWidgets::kBestSize);
}

}   // namespace ovak
