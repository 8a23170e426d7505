// The runtime form objects that keep drawing parameters (see the header).
#include "forms/objects/detail/VFormObject.h"

#include "values/VTree.h"

// The link leaves its list without telling this object, which goes.
VFormObject_TabControl::~VFormObject_TabControl() = default;
