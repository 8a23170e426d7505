// The drawing of a data entry's form in its window: the form context
// draws the region as it draws any form (one drawing path for windows,
// screenshots and print), with the message window over it.
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/runtime/VDataEntry.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VSystem.h"

using namespace ovak;

void saisierec_runtime::DrawRegion(VGraphicContext& ioContext, const VRegion& inRegion)
{
    // Each drawing is a cycle of its own: the objects' paint times and the
    // whole drawing's are kept under its number.
    ++fPaintCycle;
    const uint64_t start = VSystem::GetProfilingCounter();
    VFormContext_runtime::DrawRegion(&ioContext, inRegion);
    // What the process wrote into its message window lies over the form.
    if (fMessageInfo)
        fMessageInfo->Replay(ioContext, GetFormBounds());
    if (!fDrawingDurations)
        fDrawingDurations = AdoptRef(new VFormDurations);
    fDrawingDurations->RegisterDuration(fPaintCycle, start);
}

VString saisierec_runtime::GetEntryText(const VFormObject_runtime& inObject) const
{
    return &inObject == GetFocus() ? inObject.GetEditText() : GetObjectValueText(&inObject);
}
