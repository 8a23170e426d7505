// The maker of plug-in area objects that the plug-in layer installs.
#include "forms/objects/VFormPluginArea.h"

#include <atomic>

#include "forms/objects/VFormObjectKindList.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VControlKinds.h"

namespace {
std::atomic<VFormPluginAreaMaker> sPluginAreaMaker{nullptr};
}

void forms_SetPluginAreaMaker(VFormPluginAreaMaker inMaker) { sPluginAreaMaker = inMaker; }

VFormPluginAreaMaker forms_GetPluginAreaMaker() { return sPluginAreaMaker; }

namespace {

// A plug-in area is the plug-in layer's object when that layer is there
// and the area is not bound to a source of its own; else a plain control.
VFormObject_runtime* MakePluginArea(const ovak::VFormObjectArgs& inArgs)
{
    if (VFormPluginAreaMaker maker = forms_GetPluginAreaMaker(); maker != nullptr && inArgs.fSource == nullptr)
        if (VFormObject_runtime* area = maker(inArgs.fContext, inArgs.fRecord, inArgs.fPage, inArgs.fDefinition))
            return area;
    return ovak::MakeFormObject<VFormObject_Control>(inArgs);
}

}   // namespace

void ovak::formkind_Plugin()
{
    VFormObjectKinds::Register("Plugin", "plugin", &BuildFormRecord<&VJSONForm::CreateObjPlugin>,
                               {kControlKind_PluginArea}, &MakePluginArea);
}
