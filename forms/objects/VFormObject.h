// The runtime form objects that keep a drawing parameter block (bevel
// buttons, thermometers, rulers and dials, scroll bars), over the form
// object of the value layer.
// Thread rule: used on the thread that runs its form.
#pragma once

#include "values/context/VFormObject.h"

class VI_BevelInfoBlock;
class VI_ThermoRulerInfoBlock;
class VI_ScrollBarInfoBlock;

// The form objects whose parameter block outlives one drawing. The object
// owns its block; null when it has none yet.
template <class Block>
class VFormObject_WithInfoBlock : public VFormObject {
public:
    using VFormObject::VFormObject;
    Block* GetInfoBlock() const { return fInfoBlock; }
    void SetInfoBlock(Block* inBlock) { fInfoBlock = inBlock; }

private:
    Block* fInfoBlock = nullptr;
};

class VFormObject_BevelButton : public VFormObject_WithInfoBlock<VI_BevelInfoBlock> {
public:
    using VFormObject_WithInfoBlock::VFormObject_WithInfoBlock;
};

class VFormObject_ThermoRuler : public VFormObject_WithInfoBlock<VI_ThermoRulerInfoBlock> {
public:
    using VFormObject_WithInfoBlock::VFormObject_WithInfoBlock;
};

class VFormObject_ScrollBar : public VFormObject_WithInfoBlock<VI_ScrollBarInfoBlock> {
public:
    using VFormObject_WithInfoBlock::VFormObject_WithInfoBlock;
};
