// VI_DrawnObject: what the drawing handlers ask of a form object beyond the
// drawing description they are given.
// Thread rule: asked on the thread that draws the object's form.
#pragma once

#include <cstdint>

// A form object as the drawing handlers ask it beyond its description: the
// control kind of its active record, by which some controls paint beyond
// their rectangle. The runtime form objects implement it.
class VI_DrawnObject {
public:
    // The control kind of the active record; -1 for an object without one.
    virtual int32_t GetDrawnControlKind() const = 0;

protected:
    ~VI_DrawnObject() = default;
};
