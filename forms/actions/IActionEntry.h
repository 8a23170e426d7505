// What the action manager asks of a running form's data entry, which
// stands above it: whether it runs an event cycle now (an action asked
// then is posted to its window), whether it still takes the user's
// actions, whether its window looks active, the pages of its form, and
// its action states. The data entry implements it; the action manager
// finds it on a data entry by a cast.
// Thread rule: the process that runs the data entry's form.
#pragma once

#include <cstdint>

namespace ovak {

class V8ZActionUIStateCollection;

class IActionEntry {
public:
    virtual ~IActionEntry() = default;

    // The depth of the event cycles the data entry runs now (0: none).
    virtual int32_t GetActionCycleDepth() const = 0;
    // False once the data entry has ended.
    virtual bool TakesUserActions() const = 0;
    virtual bool IsActionWindowHilited() const = 0;
    // The number of pages of the form.
    virtual int32_t GetActionPageCount() const = 0;

    // The action states of the form and of its objects.
    virtual void IAH_GetExposedActions(V8ZActionUIStateCollection& ioStates) = 0;
    virtual bool IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inStates) = 0;
};

}   // namespace ovak
