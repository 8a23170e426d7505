// The drag-and-drop settings of form objects.
#include "forms/records/VDragDropSettings.h"

namespace ovak {

// Fills two separate signature lists, one for dragging and one for dropping. The acceptance test
// scans the drop list, stops at the first match, and refuses every signature while that list is
// empty.
void VDragDropSettings::AddDragSignature(const VString& inSignature)
{
    if (!inSignature.IsEmpty())
        fDragSignatures.push_back(inSignature);
}

void VDragDropSettings::AddDropSignature(const VString& inSignature)
{
    if (!inSignature.IsEmpty())
        fDropSignatures.push_back(inSignature);
}

bool VDragDropSettings::CanAcceptDragSignature(const VString& inSignature) const
{
    for (const VString& s : fDropSignatures)
        if (s.EqualToString(inSignature, false))
            return true;
    return false;
}

}   // namespace ovak
