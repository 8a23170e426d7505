// What a text view asks of the filter that shapes its typing: the view
// hands each keystroke (or a deletion, as an empty typed text) with its
// selection to Format, which changes the text and the selection in place;
// AdjustSelection moves a selection onto the next position to type; Analyse
// gives the raw characters of a shaped text.
// Thread rule: main task only (as the views that call it).
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

// The direction a view gives with a keystroke or a selection move.
enum : int32_t {
    kTextFilterAdjust_None = 0,
    kTextFilterAdjust_Forward = 1,
    kTextFilterAdjust_Backward = 2,
};

class ITextFilterDelegate {
public:
    virtual ~ITextFilterDelegate() = default;
    // The raw characters of the text; answers their count.
    virtual int32_t Analyse(const VString& inText, VString& outRaw) = 0;
    // Applies the typed text (empty: a deletion) to the selection
    // [ioStart, ioEnd) of ioText.
    virtual void Format(VString& ioText, int32_t& ioStart, int32_t& ioEnd, const VString& inTyped,
                        int32_t inAdjustment) = 0;
    virtual void AdjustSelection(int32_t& ioStart, int32_t& ioEnd, int32_t inAdjustment) = 0;
    // No filtering at all: the view types freely.
    virtual bool IsFilterEmpty() const = 0;
    // A mask of fixed positions (the text keeps its length).
    virtual bool IsMaskByCharacter() const = 0;
};

}   // namespace ovak
