// The address helpers of the network layer: any-addresses, IPv4 numbers as
// text, and the machine's interface addresses.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <vector>

#include "platform/network/VServerNetTools.h"

using namespace ovak;

namespace {

TEST(ServerNetTools, AnyAddressesIPv4TextsAndTheInterfaceAddresses)
{
    EXPECT_EQ(ServerNetTools::GetAnyIP().ToStdString(), "0.0.0.0");
    for (const char* any : {"0.0.0.0", "::", "::ffff:0.0.0.0"})
        EXPECT_TRUE(ServerNetTools::IsAny(VString(any))) << any;
    for (const char* other : {"", "127.0.0.1", "::1", "0.0.0.1"})
        EXPECT_FALSE(ServerNetTools::IsAny(VString(other))) << other;
    EXPECT_EQ(ServerNetTools::GetStringFromIP4(0x7F000001).ToStdString(), "127.0.0.1");
    EXPECT_EQ(ServerNetTools::GetStringFromIP4(0xC0A80A02).ToStdString(), "192.168.10.2");
    EXPECT_EQ(ServerNetTools::GetStringFromIP4(0).ToStdString(), "0.0.0.0");

    // The loopback interface is listed only when asked for; the interface
    // list holds IPv4 addresses other than loopback ones.
    const std::vector<VString> all = ServerNetTools::GetHostIPs(0, true);
    EXPECT_NE(std::find(all.begin(), all.end(), VString("127.0.0.1")), all.end());
    const std::vector<VString> v4 = ServerNetTools::GetHostIPs(AF_INET, false);
    EXPECT_EQ(std::find(v4.begin(), v4.end(), VString("127.0.0.1")), v4.end());
    std::vector<VString> listed;
    const int32_t count = GetInetInterfaceInfo(&listed);
    EXPECT_EQ(count, int32_t(listed.size()));
    EXPECT_EQ(listed, v4);
    EXPECT_EQ(GetInetInterfaceInfo(nullptr), int32_t(v4.size()));
    for (const VString& address : listed)
        EXPECT_EQ(address.ToStdString().find(':'), std::string::npos) << address.ToStdString();

    EXPECT_TRUE(ServerNetTools::IsLocalIP(VString("127.0.0.1")));
    EXPECT_TRUE(ServerNetTools::IsLocalIP(VString("")));
    EXPECT_TRUE(ServerNetTools::IsLocalIP(VString("::")));
    EXPECT_FALSE(ServerNetTools::IsLocalIP(VString("192.0.2.77")));
}

}   // namespace
