// The drawing of a data entry's form in its window: the form context
// draws the region, the entries show what is typed into them.
#include "forms/runtime/VDataEntry.h"
#include "platform/graphics/VGraphicContext.h"

using namespace ovak;

void saisierec_runtime::DrawRegion(VGraphicContext& ioContext, const VRegion& inRegion)
{
    VFormContext_runtime::DrawRegion(&ioContext, inRegion);
}

VString saisierec_runtime::GetEntryText(const VFormObject_runtime& inObject) const
{
    return &inObject == GetFocus() ? inObject.GetEditText() : GetObjectValueText(&inObject);
}
