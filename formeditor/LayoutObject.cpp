// The editor object's links, layers and base property handling.
#include "formeditor/LayoutObject.h"

LayoutObject::~LayoutObject()
{
    // Children left linked are disposed of with their parent.
    LayoutObject* child = fFirstChild;
    while (child != nullptr) {
        LayoutObject* next = child->fNext;
        delete child;
        child = next;
    }
}

void LayoutObject::SetLayer(int inLayer)
{
    if (inLayer >= 0 && inLayer <= 9)
        fLayer = inLayer;
}

bool LayoutObject::SetProperty(ObjectProperty, ovak::VJSONLayoutCommand*, bool&, bool&) { return false; }
