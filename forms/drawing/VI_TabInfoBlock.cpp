// The tab control's parameter block.
#include "forms/drawing/VI_TabInfoBlock.h"

VI_TabInfoBlock::~VI_TabInfoBlock() = default;
