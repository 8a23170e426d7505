// The policy for the plug-ins a server mirrors to a remote client: they run
// only over a checked TLS connection and when the database's settings allow
// it; either condition alone is not enough.
#include <gtest/gtest.h>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "app/startup/detail/V8ZMirroredPlugins.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// Checks the policy by putting a fake connector in the shared connector slot and switching its
// security flag and the database setting through their four combinations. The policy is asked
// after each change, then once more with the slot empty. The previous connector is saved first and
// put back last, since the slot outlives the test.
class PolicyConnector : public IV8ZServerConnector {
public:
    bool GetServerPortNumber(int32_t& outPort) override
    {
        outPort = 0;
        return false;
    }
    void SetServerPortNumber(int32_t) override {}
    int32_t Connect(VDatabaseStartupParameters&, const VString&, VValueBag&, bool) override { return -1; }
    CDB8ZBase* OpenRemoteBase(const VUUID&, const VFolder*) override { return nullptr; }
    bool IsMainConnectionSecure() const override { return fSecure; }
    bool fSecure = false;
};

TEST(MirroredPluginsPolicy, TLSAndTheSettingAreBothNeeded)
{
    VRefPtr<V8ZDatabase_application> database = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    database->GetSettings().fStructure = AdoptRef(new VPreferences);
    PolicyConnector connector;
    IV8ZServerConnector* saved = opening_GetServerConnector();
    opening_SetServerConnector(&connector);
    const struct {
        bool fSecure;
        bool fAllowed;
        bool fRuns;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "secure " << c.fSecure << ", allowed " << c.fAllowed);
        connector.fSecure = c.fSecure;
        database->GetSettings().fStructure->SetValue(SettingsDeployment::allow_downloaded_plugins, c.fAllowed);
        EXPECT_EQ(app_MayRunMirroredPlugins(*database), c.fRuns);
    }
    // The last case left the setting allowed and the connector is still marked secure, so only the
    // empty slot can explain the refusal.
    opening_SetServerConnector(nullptr);
    connector.fSecure = true;
    EXPECT_FALSE(app_MayRunMirroredPlugins(*database)) << "no connection at all";
    // The fake connector is a local, so the slot must not point to it after the test.
    opening_SetServerConnector(saved);
}

}   // namespace
