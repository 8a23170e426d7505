// VI_TabInfoBlock: the parameter block of a tab control (its tabs and
// their rectangles), created for a description of a tab control and
// deleted with it when the description owns it.
// Thread rule: owned by one description or one form object.
#pragma once

class VI_TabInfoBlock {
public:
    VI_TabInfoBlock() = default;
    virtual ~VI_TabInfoBlock();
    VI_TabInfoBlock(const VI_TabInfoBlock&) = delete;
    VI_TabInfoBlock& operator=(const VI_TabInfoBlock&) = delete;
};
