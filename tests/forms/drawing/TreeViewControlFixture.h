// A host of the outline control for tests: a callback that records the
// messages it gets ("message:item", in order) and answers them from maps of
// labels, values and icons, the way the debugger's panes fill their trees.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/drawing/ATreeView_Mac.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"

// Stands in for a host program around the tree control, so a test can script the answers and check
// the messages. The fixture's Make creates a control with a TreeRecorder as its owner; each
// message then reaches CallBack, which finds the recorder again through GetOwner and passes the
// message to Answer. Answer logs it first and then replies from the maps and flags a test has set.
// Tests therefore set these after Make, which resets the recorder, and before the action that
// sends the message.
struct TreeRecorder {
    std::vector<std::string> fMessages;
    std::map<int32_t, std::string> fLabels;
    std::map<int32_t, std::string> fValues;
    std::map<int32_t, int32_t> fIcons;
    // False stops only the log from growing; fDeleted still counts, which keeps a deletion of
    // 200000 items cheap to check.
    bool fRecord = true;
    int fDeleted = 0;
    bool fLastAskedValue = false;
    bool fRefuseSetText = false;
    bool fRefuseEdit = false;
    std::string fReplaceSetText;
    std::vector<std::string> fSetTexts;
    int fChildrenOnExpand = 0;
    bool fDeleteOnCollapse = false;

    std::string Log() const
    {
        std::string log;
        for (const std::string& m : fMessages)
            log += (log.empty() ? "" : " ") + m;
        return log;
    }
    // Empties the message log alone: fSetTexts, fDeleted and the scripted answers stay.
    void Clear() { fMessages.clear(); }

    static bool CallBack(ATreeView_Mac* inControl, TVMessage inMessage, TVMessageData* ioData)
    {
        auto* self = static_cast<TreeRecorder*>(inControl->GetOwner());
        return self->Answer(inControl, inMessage, *ioData);
    }

    bool Answer(ATreeView_Mac* inControl, TVMessage inMessage, TVMessageData& ioData)
    {
        if (fRecord)
            fMessages.push_back(std::to_string(int(inMessage)) + ":" + std::to_string(ioData.item));
        switch (inMessage) {
            case kTVMsg_Expanding:
                // Mode 10 gives the current last child, or -1 when there is none, so each new
                // child lands after the previous one and the order is child 0, child 1, child 2.
                for (int i = 0; i < fChildrenOnExpand; ++i) {
                    ovak::VString label(("child " + std::to_string(i)).c_str());
                    TVItemInfo info;
                    info.label = &label;
                    (void)TVInsertItem(inControl, ioData.item, TVGetNextItem(inControl, ioData.item, 10), &info);
                }
                return false;
            case kTVMsg_Collapsed:
                // Deletes from inside the message, so with kTVStyle_SendDeleted the log shows the
                // collapse before its deletions, as in "0:0 6:1 6:2".
                if (fDeleteOnCollapse)
                    TVDeleteChildren(inControl, ioData.item);
                return false;
            case kTVMsg_EditLabel:
            case kTVMsg_EditValue:
                return fRefuseEdit;
            case kTVMsg_GetText: {
                fLastAskedValue = ioData.info.value != nullptr;
                // An unmapped label becomes "item 7" for item 7, while an unmapped value or icon
                // is left untouched. Checking count first keeps operator[] from adding empty
                // entries.
                if (ioData.info.label != nullptr)
                    *ioData.info.label = ovak::VString(fLabels.count(ioData.item) != 0
                                                           ? fLabels[ioData.item].c_str()
                                                           : ("item " + std::to_string(ioData.item)).c_str());
                if (ioData.info.value != nullptr && fValues.count(ioData.item) != 0)
                    *ioData.info.value = ovak::VString(fValues[ioData.item].c_str());
                if (fIcons.count(ioData.item) != 0)
                    ioData.info.icon = ioData.info.expandedIcon = fIcons[ioData.item];
                return true;
            }
            case kTVMsg_SetText: {
                // A reference to the pointer inside ioData, so assigning to it below hands the
                // control another string. The label wins if both are set, and one of them must be.
                ovak::VString*& text = ioData.info.label != nullptr ? ioData.info.label : ioData.info.value;
                // Recorded before the answer is chosen, so refused texts are listed too.
                fSetTexts.push_back(text->ToStdString());
                if (!fRefuseSetText && !fReplaceSetText.empty())
                    text = new ovak::VString(fReplaceSetText.c_str());
                return fRefuseSetText;
            }
            case kTVMsg_Deleted:
                ++fDeleted;
                return false;
            default:
                return false;
        }
    }
};

// A key event of the window server's key codes, at a tick count.
inline ovak::VKeyEvent TreeKeyEvent(uint16_t inCode, uint32_t inModifiers = 0, const char* inText = "",
                                    uint32_t inTicks = 0)
{
    return ovak::VKeyEvent(ovak::kEventSub_KeyDown, ovak::VWindow(), inTicks, ovak::VString(inText), inCode,
                           inModifiers);
}

class TreeViewControlTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the control goes before the frame and recorder it
    // was given.
    void TearDown() override { Destroy(); }

    void Destroy()
    {
        delete fTree;
        fTree = nullptr;
    }
    void Make(uint32_t inFlags, bool inWithCallback = true, ovak::VFont* inFont = nullptr)
    {
        // The old control goes first, so anything it sends while dying is wiped by the reset
        // below.
        Destroy();
        fRecorder = TreeRecorder();
        fTree = ATreeView_Mac::Create(&fFrame, nullptr, ovak::VRect{0, 0, 300, 200}, 2.0 / 3.0, inFlags,
                                      inWithCallback ? &TreeRecorder::CallBack : nullptr, &fRecorder, inFont);
    }
    int32_t Insert(int32_t inParent, int32_t inAfter, const char* inLabel, const char* inValue = nullptr,
                   uint32_t inFlags = 0)
    {
        ovak::VString label(inLabel != nullptr ? inLabel : "");
        ovak::VString value(inValue != nullptr ? inValue : "");
        TVItemInfo info;
        // Null means no stored text, leaving the callback to supply it; "" is passed on as a text.
        info.label = inLabel != nullptr ? &label : nullptr;
        info.value = inValue != nullptr ? &value : nullptr;
        info.flags = inFlags;
        return TVInsertItem(fTree, inParent, inAfter, &info);
    }
    std::string Label(int32_t inItem)
    {
        ovak::VString label;
        fTree->GetItemLabel(inItem, &label, nullptr, nullptr, false);
        return label.ToStdString();
    }
    static ovak::VKeyEvent Key(uint16_t inCode, uint32_t inModifiers = 0, const char* inText = "", uint32_t inTicks = 0)
    {
        return TreeKeyEvent(inCode, inModifiers, inText, inTicks);
    }

    ovak::VFrame fFrame{ovak::VRect{0, 0, 300, 200}};
    TreeRecorder fRecorder;
    ATreeView_Mac* fTree = nullptr;
};
