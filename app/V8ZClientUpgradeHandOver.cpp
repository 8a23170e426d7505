// The application's part of a client's self-upgrade (see
// clientserver/upgrade/VSelfUpgradeableClient.h).
#include "app/detail/V8ZClientUpgradeHandOver.h"

#include <memory>

#include "app/detail/V8ZApplication.h"
#include "app/detail/VUpdaterToolUtils.h"
#include "project/V8ZProductFolders.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/upgrade/VSelfUpgradeableClient.h"
#include "platform/ipc/VProcessLauncher.h"

namespace ovak {

namespace {

// Connects the clientserver upgrade code to this application through one registered object.
// HandOver starts the updater process and waits for its readiness, while Quit is a separate call,
// so a handover that fails leaves the application running.
class V8ZClientUpgradeHandOver : public IClientUpgradeHandOver {
public:
    // Only result 2 counts as failure; every other value is reported as success.
    bool UpgradeUpdaterTool() override { return VUpdaterToolUtils::UpgradeUpdaterToolForCurrentApplication() != 2; }
    EHandOver HandOver(const VFilePath& inNewClient, const VFilePath& inClientInfo,
                       VProgressIndicator* inProgress) override
    {
        VFilePath bundle;
        if (!GetToolboxFolderPath(FourCC("BNDL"), bundle))
            return kHandOver_NotStarted;
        std::unique_ptr<VProcessLauncher> launcher(
            VUpdaterToolUtils::CreateLauncherForClientUpdate(bundle, inNewClient, inClientInfo));
        // Up to here a failure means no updater runs, hence NotStarted; past this point it has
        // been launched, so a failed wait gives NotReady instead.
        if (!launcher || !launcher->Start())
            return kHandOver_NotStarted;
        const bool ready = VUpdateToolProtocolHelper::WaitUntilReadyForClientSwitch(launcher.get(), inProgress);
        return ready ? kHandOver_Ready : kHandOver_NotReady;
    }
    void Quit() override
    {
        if (V8ZApplication* app = V8ZApplication::sSingleton)
            app->QuitAsynchronously(nullptr);
    }
};

}   // namespace

void app_InstallClientUpgradeHandOver()
{
    // Static because its address is registered and must outlive this call.
    static V8ZClientUpgradeHandOver sHandOver;
    clientserver_SetClientUpgradeHandOver(&sHandOver);
    // The signature is set only if the application object already exists, so call this after
    // constructing it; the handover is registered either way.
    if (V8ZApplication* app = V8ZApplication::sSingleton; app != nullptr && app->IsBuiltClient()) {
        EnginedServerSignature signature;
        app->GetEnginedClientInfo(signature);
        V8ZBuiltClientSignature built;
        built.fCurrentVersion = uint32_t(signature.fCurrentVersion);
        built.fHardLink = signature.fHardLink;
        built.fNoQueryForUpgrade = signature.fNoQueryForUpgrade;
        clientserver_SetBuiltClientSignature(built);
    }
}

}   // namespace ovak
