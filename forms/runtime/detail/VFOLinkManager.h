// A group of linked list boxes of one form: they show the same number of
// rows with the same row height and scroll, select and show rows together.
// The form context owns one manager per link group number; a list box
// joins the manager of its group when it is built and leaves it when it
// is destroyed.
// Thread rule: used on the process that runs the form.
#pragma once

#include <cstdint>
#include <vector>

#include "listbox/VFormGrid.h"

class VFOLinkManager {
public:
    explicit VFOLinkManager(int32_t inGroup) : fGroup(inGroup) {}
    VFOLinkManager(const VFOLinkManager&) = delete;
    VFOLinkManager& operator=(const VFOLinkManager&) = delete;

    int32_t GetGroup() const { return fGroup; }
    void AddObject(VFormGrid* inGrid);
    void RemoveObject(VFormGrid* inGrid);
    const std::vector<VFormGrid*>& GetObjects() const { return fObjects; }

    // Every list box gets the largest row height, the smallest row count
    // and the smallest vertical position of the group (nothing without
    // list boxes).
    void SynchronizeObjects();
    void SelectRow(int32_t inRow);
    void Scroll(ovak::EScrollUnit inUnit, int32_t inHorizontal, int32_t inVertical);
    void SetElem0(int32_t inPosition);
    // Whether any list box moved its rows.
    bool ShowRow(int32_t inRow);

private:
    int32_t fGroup;
    std::vector<VFormGrid*> fObjects;   // not owned
    // Set while the group is being changed, so that a list box reacting to
    // a change does not start another one.
    bool fBusy = false;
};
