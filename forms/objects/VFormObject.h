// VFormObject: a runtime form object. Only what the control drawing asks of
// one so far: its form context, and for the controls that keep a drawing
// parameter block (bevel buttons, thermometers, rulers and dials, scroll
// bars) that block. The runtime form objects fill in the rest.
// Thread rule: used on the thread that runs its form.
#pragma once

#include "platform/graphics/VGeometry.h"

class VFormContext;
class VI_BevelInfoBlock;
class VI_ThermoRulerInfoBlock;
class VI_ScrollBarInfoBlock;

class VFormObject {
public:
    explicit VFormObject(VFormContext* inContext = nullptr) : fFormContext(inContext) {}
    virtual ~VFormObject();
    VFormObject(const VFormObject&) = delete;
    VFormObject& operator=(const VFormObject&) = delete;

    VFormContext* GetFormContext() const { return fFormContext; }
    // The rectangle the object shows in its form; inPage -1 for the current
    // page.
    virtual void GetViewRect(ovak::VRect& outRect, int inPage) const
    {
        (void)inPage;
        outRect = fViewRect;
    }
    void SetViewRect(const ovak::VRect& inRect) { fViewRect = inRect; }

private:
    VFormContext* fFormContext;
    ovak::VRect fViewRect;
};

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
