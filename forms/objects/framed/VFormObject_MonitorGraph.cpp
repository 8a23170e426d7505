// The administration window's graph object: the document made at loading,
// the style handed over at each page opening, painting and the click.
#include "forms/objects/framed/VFormObject_MonitorGraph.h"

#include "forms/records/VFormRecords.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/graphics/VGraphicContext.h"

using namespace ovak;

VFormObject_MonitorGraph::VFormObject_MonitorGraph(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                   const VJSONObject* inDefinition)
    : VFormObject_CPlugin(inContext, inRecord, inPage, inDefinition)
{}

VFormObject_MonitorGraph::~VFormObject_MonitorGraph() = default;

bool VFormObject_MonitorGraph::IsMonitorGraphRecord(obj** inRecord)
{
    // Both the handle and the record it points to may be null.
    if (inRecord == nullptr || *inRecord == nullptr)
        return false;
    const uint8_t type = (*inRecord)->type;
    // The type is checked before the cast below, because only these three types are read as
    // pcplugin records.
    if (type != kObjType_PluginArea && type != kObjType_PluginArea24 && type != kObjType_PluginArea26)
        return false;
    return reinterpret_cast<const pcplugin*>(*inRecord)->areaKind.EqualToStringRaw(VString("!mogr"));
}

void VFormObject_MonitorGraph::DoFormLoaded(bool inReloading)
{
    VFormObject_CPlugin::DoFormLoaded(inReloading);
    // A reload keeps the existing document, and with it what the window has fed to it.
    if (!fDocument)
        fDocument = std::make_unique<VMonitorGraphDocument>();
}

void VFormObject_MonitorGraph::DoPageOpened(int32_t inPage)
{
    // SetStyle only stores the number, so a style set while the page is open reaches the document
    // at the next opening. It is handed over before the base class opens the page.
    if (fDocument && fStyle != 0)
        fDocument->SetStyle(fStyle);
    VFormObject_CPlugin::DoPageOpened(inPage);
}

void VFormObject_MonitorGraph::DoMouseDown(const VMouseEvent& /*inEvent*/)
{
    (void)CallCycle(kFormEvent_Click, 0, true);   // what the object's method does is its own business
}

void VFormObject_MonitorGraph::DoPaint(VGraphicContext& ioContext, bool /*inPrinting*/)
{
    const VRect rect = GetViewRect();
    if (fDocument) {
        fDocument->Draw(ioContext, rect);
        return;
    }
    // Before the form is loaded there is no document, so the area is painted plain white.
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(rect);
}
