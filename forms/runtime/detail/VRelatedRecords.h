// Related records during data entry: declared with the objects whose typing
// follows the relations (forms/objects/detail/VRelatedRecordLinks.h), implemented
// here (VRelatedRecords.cpp).
#pragma once

#include "forms/objects/detail/VRelatedRecordLinks.h"
