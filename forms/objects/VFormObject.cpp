// The runtime form object base.
#include "forms/objects/VFormObject.h"

VFormObject::~VFormObject() = default;
