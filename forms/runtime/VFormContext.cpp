// The runtime form context.
#include "forms/runtime/VFormContext.h"

VFormContext::~VFormContext() = default;
