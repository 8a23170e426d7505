// The user settings of a remote client in a file of the server (see the
// header). The file holds the XML declaration directly followed by the bag
// written with the root element "preferences", in UTF-8.
#include "opening/host/detail/VDBRemoteSettingsDelegate.h"

#include <string>

#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

namespace {

constexpr char kRemoteSettingsFileName[] = "settings.8ZSettings";
constexpr char kXMLDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}   // namespace

VDBRemoteSettingsDelegate::VDBRemoteSettingsDelegate(V8ZDatabase_application* inDatabase, const VString& inFileName,
                                                     bool inIsStructureUserSettings)
    : fDatabase(inDatabase), fFileName(inFileName),
      fFolderKind(inIsStructureUserSettings ? kStructureUserSettingsKind : kDataUserSettingsKind)
{}

bool VDBRemoteSettingsDelegate::DoWritePreferences(const VValueBag& inBag)
{
    StErrorDrop quiet;   // the errors of a server exchange stay off the caller's stack
    IV8ZServerConnector* connector = opening_GetServerConnector();
    if (fDatabase == nullptr || connector == nullptr)
        return false;
    std::string text(kXMLDeclaration);
    std::string body;
    inBag.DumpXML(body, VString(VPreferences::kRootElementName), false);
    text += body;
    return connector->WriteServerFile(fFolderKind, fFileName, text) == VE_OK;
}

VValueBag* VDBRemoteSettingsDelegate::DoReadPreferences()
{
    StErrorDrop quiet;   // the errors of a server exchange stay off the caller's stack
    IV8ZServerConnector* connector = opening_GetServerConnector();
    if (fDatabase == nullptr || connector == nullptr)
        return nullptr;
    std::string text;
    if (connector->ReadServerFile(fFolderKind, fFileName, text) != VE_OK || text.empty())
        return nullptr;
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    VString root;
    if (bag->LoadFromXML(text.data(), text.size(), &root) != VE_OK || root != VString(VPreferences::kRootElementName))
        return nullptr;
    return bag.Forget();
}

namespace {

// A layer over inParent holding what the delegate reads (empty when it
// reads nothing), not modified.
VRefPtr<VPreferences> ReadLayer(IPreferencesDelegate& inDelegate, VPreferences* inParent)
{
    auto layer = AdoptRef(new VPreferences(inParent));
    VRefPtr<VValueBag> bag = AdoptRef(inDelegate.DoReadPreferences());
    if (bag)
        layer->SetBag(*bag);
    layer->SetModified(false);
    return layer;
}

}   // namespace

void opening_ReadRemoteUserSettings(V8ZDatabase_application* inDatabase, VOpeningSettings& ioSettings)
{
    ioSettings.fUser = nullptr;
    ioSettings.fUserDelegate = nullptr;
    if (!ioSettings.AllowsUserSettings())
        return;
    auto delegate = AdoptRef(new VDBRemoteSettingsDelegate(inDatabase, VString(kRemoteSettingsFileName), true));
    ioSettings.fUser = ReadLayer(*delegate, ioSettings.fStructure.Get());
    ioSettings.fUserDelegate = delegate.Get();
}

void opening_ReadRemoteUserDataSettings(V8ZDatabase_application* inDatabase, bool inSameLocation,
                                        VOpeningSettings& ioSettings)
{
    ioSettings.fUserData = nullptr;
    ioSettings.fUserDataDelegate = nullptr;
    ioSettings.fUserDataCurrent = true;
    if (!ioSettings.AllowsUserSettings())
        return;
    auto delegate = AdoptRef(new VDBRemoteSettingsDelegate(inDatabase, VString(kRemoteSettingsFileName), false));
    VPreferences* parent = ioSettings.fUser ? ioSettings.fUser.Get() : ioSettings.fStructure.Get();
    ioSettings.fUserData = ReadLayer(*delegate, parent);
    ioSettings.fUserDataDelegate = delegate.Get();
    ioSettings.fUserDataCurrent = !inSameLocation;
}

}   // namespace ovak
