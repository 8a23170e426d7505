#include "forms/objects/framed/VFormObject_CPlugin.h"

#include "forms/records/VFormRecords.h"

using namespace ovak;

VString VFormObject_CPlugin::GetAreaKind() const
{
    obj** record = GetRecord();
    if (record == nullptr || *record == nullptr)
        return VString();
    const uint8_t type = (*record)->type;
    if (type != kObjType_PluginArea && type != kObjType_PluginArea24 && type != kObjType_PluginArea26)
        return VString();
    return reinterpret_cast<const pcplugin*>(*record)->areaKind;
}

void VFormObject_CPlugin::SetAreaKind(const VString& inKind)
{
    obj** record = GetRecord();
    if (record != nullptr && *record != nullptr && !GetAreaKind().IsEmpty())
        reinterpret_cast<pcplugin*>(*record)->areaKind = inKind;
}

bool VFormObject_CPlugin::LoadArea()
{
    std::string kind = GetAreaKind().ToStdString();
    if (!kind.empty() && kind.front() == '!')
        kind.erase(0, 1);
    fViewer.reset(CWebViewerBase::CreateViewer(kind));
    return fViewer != nullptr;
}
