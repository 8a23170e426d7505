// The mobile application sessions: a "MobileApps" folder with valid,
// invalid and mismatched session files keeps only the valid sessions,
// each refused file raising its "mobi" error; touching a file rereads it;
// a removed file's session goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONImporter.h"
#include "web/detail/VMobileAppManager.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Base64url of a token's JSON, without padding.
std::string Token(const std::string& inSession, const std::string& inTeam, const std::string& inApp)
{
    // The values are pasted in unescaped, so a quote or backslash in an argument would break the
    // JSON.
    const std::string json =
        R"({"id":")" + inSession + R"(","teamID":")" + inTeam + R"(","appNameID":")" + inApp + R"("})";
    VMemoryBuffer<> encoded;
    EXPECT_TRUE(Base64Coder::Encode(json.data(), json.size(), encoded));
    std::string text(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize());
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    // Token("s1", "T1", "app") makes 43 bytes of JSON, so 60 Base64 characters ending in two "=";
    // 58 are left.
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

// The token is passed apart from the ids, so that a test can make the two disagree.
std::string Session(const std::string& inSession, const std::string& inTeam, const std::string& inApp,
                    const std::string& inStatus, const std::string& inToken)
{
    // An empty team drops the whole object with its trailing comma, which keeps the JSON well
    // formed.
    std::string team = inTeam.empty() ? "" : R"("team":{"id":")" + inTeam + R"("},)";
    return R"({"status":")" + inStatus + R"(","email":"a@b.c","token":")" + inToken + R"(",)" + team +
           R"("userInfo":{"n":1},"device":{"id":"dev"},"session":{"id":")" + inSession + R"("},"application":{"id":")" +
           inApp + R"(","name":"App"}})";
}

VJSONValue Schema()
{
    std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/app_resources/mobileSessionSchema.json");
    std::stringstream all;
    all << in.rdbuf();
    VJSONValue schema;
    VString text;
    text.FromStdString(all.str());
    EXPECT_EQ(VJSONImporter::ParseString(text, schema), VE_OK);
    return schema;
}

// Empties the current error context and returns its codes, counted from 1. They are sorted because
// a folder is listed in no fixed order, so an expected list must be in ascending order too.
std::vector<VError> TakeErrors()
{
    std::vector<VError> codes;
    VErrorContext& stack = VErrorContext::Current();
    for (size_t i = 1; i <= stack.GetCount(); ++i)
        codes.push_back(stack.GetNth(i)->GetError());
    stack.Clear();
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST(MobileSessions, KeepsOnlyValidSessionsAndRereadsTouchedFiles)
{
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("mobile-" + std::to_string(::getpid())) / "MobileApps";
    fs::remove_all(root.parent_path());
    fs::create_directories(root / "T1.app");
    fs::create_directories(root / "solo");
    fs::create_directories(root / "wrong");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step.
    auto write = [](const fs::path& inPath, const std::string& inText) { std::ofstream(inPath) << inText; };
    write(root / "T1.app" / "a.json", Session("s1", "T1", "app", "accepted", Token("s1", "T1", "app")));
    write(root / "T1.app" / "b.json", Session("s2", "T1", "app", "Accepted", Token("s2", "T1", "app")));
    // Without a team object: accepted when the token's team is empty too.
    write(root / "solo" / "c.json", Session("s3", "", "solo", "pending", Token("s3", "", "solo")));
    // Each of these four files breaks one rule: this one does not parse, "schema.json" parses but
    // lacks what the schema asks for, "token.json" names session s4 while its token says "other",
    // and "d.json" agrees with its token but lies in "wrong" instead of "T1.app".
    write(root / "T1.app" / "bad.json", "{ not json");
    write(root / "T1.app" / "schema.json", R"({"token":"x","device":{"id":"d"}})");
    write(root / "T1.app" / "token.json", Session("s4", "T1", "app", "accepted", Token("other", "T1", "app")));
    write(root / "wrong" / "d.json", Session("s5", "T1", "app", "accepted", Token("s5", "T1", "app")));

    VMobileAppManager manager;
    const VJSONValue schema = Schema();
    // Drops whatever the setup left on the stack, so that the refresh alone accounts for the codes
    // below.
    VErrorContext::Current().Clear();
    manager.RefreshSessions(root.string(), &schema);
    EXPECT_EQ(TakeErrors(),
              (std::vector<VError>{VE_MOBI_FOLDER_MISMATCH, VE_MOBI_INVALID_JSON, VE_MOBI_SCHEMA, VE_MOBI_TOKEN}));
    auto sessions = manager.GetSessions();
    // Stops the test here on a wrong count, since the [] below would quietly add an empty session
    // for a missing id.
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions["s1"].fStatus, 1);
    EXPECT_EQ(sessions["s2"].fStatus, 2);   // "Accepted" is not "accepted"
    EXPECT_EQ(sessions["s3"].fStatus, 0);
    EXPECT_EQ(sessions["s1"].fEmail.ToStdString(), "a@b.c");
    EXPECT_EQ(sessions["s1"].fTeamID.ToStdString(), "T1");
    EXPECT_EQ(sessions["s1"].fApplicationName.ToStdString(), "App");
    EXPECT_TRUE(sessions["s1"].fUserInfo.IsObject());
    EXPECT_TRUE(sessions["s3"].fTeamID.IsEmpty());

    // A touched file is read again; a removed one's session goes.
    write(root / "T1.app" / "a.json", Session("s1", "T1", "app", "pending", Token("s1", "T1", "app")));
    // The rewrite can fall within the same clock tick as the first write; five seconds more make
    // the change of time certain.
    fs::last_write_time(root / "T1.app" / "a.json",
                        fs::last_write_time(root / "T1.app" / "a.json") + std::chrono::seconds(5));
    fs::remove(root / "solo" / "c.json");
    // The refused files are still in the folder; whether they raise their errors again is left
    // open, and the stack is only emptied for the later check.
    manager.RefreshSessions(root.string(), &schema);
    (void)TakeErrors();
    // The earlier map is a copy, so it has to be fetched again to show the refresh.
    sessions = manager.GetSessions();
    EXPECT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions["s1"].fStatus, 0);
    // Uses count because [] would insert the very key whose absence is tested.
    EXPECT_EQ(sessions.count("s3"), 0u);
    // A missing folder gives no session and no error.
    manager.RefreshSessions((root / "none").string(), &schema);
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_TRUE(manager.GetSessions().empty());
    fs::remove_all(root.parent_path());
}

TEST(MobileSessions, DecodesBase64UrlTokensWithoutPadding)
{
    VString token;
    // In the JSON, the bytes "s? encode to "InM/" and "t~ to "InR+", which become "InM_" and
    // "InR-".
    const std::string text = Token("s?>", "t~~", "a");   // characters whose Base64 holds "-" or "_"
    // Guards the test itself: without one of these characters the decoding would not exercise the
    // URL alphabet.
    EXPECT_NE(text.find_first_of("-_"), std::string::npos) << text;
    token.FromStdString(text);
    MobileInfo::Token decoded;
    ASSERT_TRUE(EncoderHelper::DecodeUrl(token, decoded));
    EXPECT_EQ(decoded.fSessionID.ToStdString(), "s?>");
    EXPECT_EQ(decoded.fTeamID.ToStdString(), "t~~");
    EXPECT_EQ(decoded.fAppNameID.ToStdString(), "a");
    // "!" belongs to neither Base64 alphabet, so decoding must answer false.
    EXPECT_FALSE(EncoderHelper::DecodeUrl(VString("!!!"), decoded));
}

}   // namespace
