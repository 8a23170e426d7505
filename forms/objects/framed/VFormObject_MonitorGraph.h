// The graph object of the administration window's forms: a plug-in area of
// kind "!mogr" whose area is a graph document (VMonitorGraphDocument),
// made when the form is loaded. The window feeds the document; the object
// passes it its display style when its page opens, draws it, and answers a
// click with the object's method for the click event only.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/framed/detail/VFormObject_CPlugin.h"
#include "forms/objects/framed/detail/VMonitorGraphDocument.h"
#include "forms/objects/VFormPluginAreaAnswers.h"

class VFormObject_MonitorGraph : public VFormObject_CPlugin, public IPaintedFormObject, public IFormPluginArea {
public:
    VFormObject_MonitorGraph(VFormContext* inContext, obj** inRecord, int16_t inPage,
                             const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_MonitorGraph() override;

    // A plug-in area record of the graph's kind ("!mogr").
    static bool IsMonitorGraphRecord(obj** inRecord);

    // The display style the document gets when the page opens (0: none).
    void SetStyle(int32_t inStyle) { fStyle = inStyle; }
    int32_t GetStyle() const { return fStyle; }
    // The graph document, or null before the form is loaded.
    VMonitorGraphDocument* GetGraphDocument() const { return fDocument.get(); }

    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    // The plug-in area's events: a press runs the click cycle and nothing
    // else; the other events do nothing.
    void CallInit(int32_t /*inMode*/) override {}
    void CallDeInit(int32_t /*inMode*/) override {}
    using VFormObject_CPlugin::DoMouseDown;
    using VFormObject_CPlugin::DoMouseUp;
    void DoMouseDown(const ovak::VMouseEvent& inEvent) override;
    void DoMouseUp(const ovak::VMouseEvent& /*inEvent*/) override {}
    int32_t DoKey(const ovak::VKeyEvent& /*inEvent*/) override { return 0; }
    // The data entry's keys and mouse: as a plug-in area first, then as a
    // component area.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override
    {
        const EFormKeyAnswer area = PluginAreaFormKey(*this, inStage, inKey);
        if (area == EFormKeyAnswer::kUsed)
            return area;
        const EFormKeyAnswer frame = VFormObject_CPlugin::DoFormKey(inStage, inKey);
        return frame != EFormKeyAnswer::kPass ? frame : area;
    }
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override
    {
        return PluginAreaFormMouse(*this, *this, inStage, inMouse) ||
               VFormObject_CPlugin::DoFormMouse(inStage, inMouse, inWindowLocal, inFormPoint);
    }
    bool DoScrollWheel(const ovak::VWheelEvent& /*inEvent*/) override { return false; }
    void DoIdle() override {}

protected:
    void DoFormLoaded(bool inReloading) override;
    void DoPageOpened(int32_t inPage) override;
    bool DoSynchronize(bool /*inPending*/) override { return false; }
    void DoSynchronizeOffPage() override {}

private:
    std::unique_ptr<VMonitorGraphDocument> fDocument;
    int32_t fStyle = 0;
};
