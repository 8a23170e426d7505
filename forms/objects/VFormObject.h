// The runtime form objects that keep a drawing parameter block (bevel
// buttons, thermometers, rulers and dials, scroll bars) and tab controls:
// controls whose drawing keeps state between two drawings.
// Thread rule: used on the thread that runs its form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_Control.h"

class VI_BevelInfoBlock;
class VI_ThermoRulerInfoBlock;
class VI_ScrollBarInfoBlock;

// The form objects whose parameter block outlives one drawing. The object
// owns its block; null when it has none yet.
template <class Block>
class VFormObject_WithInfoBlock : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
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

namespace ovak {
class VTree;
}

// A tab control: the list of choices its tabs show (held with a count of
// its own; null for none), the tab chosen last (1-based, 0 for none), and
// the settings its record keeps for the tab block: the first tab shown
// (1-based), the icons-only option, enabled and transparent.
class VFormObject_TabControl : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
    ~VFormObject_TabControl() override;

    ovak::VTree* GetChoiceList() const { return fChoices; }
    void SetChoiceList(ovak::VTree* inList);
    int16_t GetCurrentSelectedTab() const { return fCurrentSelectedTab; }
    void SetCurrentSelectedTab(int16_t inTab) { fCurrentSelectedTab = inTab; }

    int16_t fFirstVisibleTab = 1;
    bool fTabOption = false;
    bool fEnabled = true;
    bool fTransparent = false;

private:
    ovak::VTree* fChoices = nullptr;
    int16_t fCurrentSelectedTab = 0;
};
