// VLayoutNamedSelection: a named group of objects of a form in the editor:
// its name, its master object, the layer its members show on, a change
// count that moves and resizes of a member increment (what follows the
// group's rectangle watches it), and whether the editor draws the group's
// selection as a whole. The document owns its groups; objects point to
// theirs.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "formeditor/LayoutObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VLayoutNamedSelection {
public:
    explicit VLayoutNamedSelection(const VString& inName) : fName(inName) {}

    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }
    ::LayoutObject* GetMaster() const { return fMaster; }
    void SetMaster(::LayoutObject* inMaster) { fMaster = inMaster; }
    int GetLayer() const { return fLayer; }
    // Layers 0 to 9; other values change nothing.
    void SetLayer(int inLayer)
    {
        if (inLayer >= 0 && inLayer <= 9)
            fLayer = inLayer;
    }
    uint32_t GetChangeCount() const { return fChangeCount; }
    void IncrementChangeCount() { ++fChangeCount; }
    bool IsDrawnAsWhole() const { return fDrawnAsWhole; }
    void SetDrawnAsWhole(bool inOn) { fDrawnAsWhole = inOn; }

private:
    VString fName;
    ::LayoutObject* fMaster = nullptr;
    int fLayer = 0;
    uint32_t fChangeCount = 0;
    bool fDrawnAsWhole = false;
};

}   // namespace ovak
