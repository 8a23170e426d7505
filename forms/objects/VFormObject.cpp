// The runtime form objects that keep drawing parameters (see the header).
#include "forms/objects/VFormObject.h"

#include "values/VTree.h"

VFormObject_TabControl::~VFormObject_TabControl() { SetChoiceList(nullptr); }

void VFormObject_TabControl::SetChoiceList(ovak::VTree* inList)
{
    if (inList == fChoices)
        return;
    if (inList != nullptr)
        inList->Retain();
    if (fChoices != nullptr)
        fChoices->Release();
    fChoices = inList;
}
