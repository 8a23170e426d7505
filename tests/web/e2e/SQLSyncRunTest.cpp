// Outside SQL clients over HTTP against the built application: curl asks
// "/8zsqlauth/" for a salt and a ticket (through the database's SQL
// authentication method), and "/8zsync/" for the catalog of replicated
// tables, a table's structure, the records changed since a stamp, and an
// integration of records sent in the body; malformed paths get their 409
// messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty text, which Replace then reports as the searched
// text not being found.
std::string ReadAll(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changes the first occurrence only and fails the test when there is none, so a sample project
// that has changed cannot silently leave a setting out. The ASSERT leaves only this function; the
// caller goes on.
void Replace(const std::string& inPath, const std::string& inOld, const std::string& inNew)
{
    std::string text = ReadAll(inPath);
    const size_t at = text.find(inOld);
    ASSERT_NE(at, std::string::npos) << inOld;
    text.replace(at, inOld.size(), inNew);
    apptest::WriteFile(inPath, text);
}

// Two customers (neither kept locked), then a wait until "/8zaction/Stop" (at most two minutes).
const char* const kStartup = "<>stop:=False\n"
                             "Create new record([Customer])\n"
                             "[Customer]Name:=\"Ann\"\n"
                             "[Customer]City:=\"Oslo\"\n"
                             "Save current record([Customer])\n"
                             "Create new record([Customer])\n"
                             "[Customer]Name:=\"Bob\"\n"
                             "[Customer]City:=\"Rome\"\n"
                             "Save current record([Customer])\n"
                             "Unload current record([Customer])\n"
                             "$end:=Milli seconds+120000\n"
                             "While ((Not(<>stop)) & (Milli seconds<$end))\n"
                             "\tDelay process(Current process number; 2)\n"
                             "End while\n";

// There is no SetUp: each test calls Start itself, since the tests differ in the authentication
// method and the Designer's password, and then asserts fReady. The member fApp is declared after
// fTemp and so is destroyed before the folder it runs from.
class SQLSyncRun : public ::testing::Test {
protected:
    // The bundle, with or without the SQL authentication method; with a
    // Designer password ("boss"), opened through a shortcut that logs the
    // Designer in.
    void Start(bool inWithAuthenticationMethod = true, bool inDesignerPassword = false)
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fPort = nettest::PickFreePort();
        // Web methods that let a test look at the records and change them from inside the
        // database, without going through the synchronization URLs under test.
        std::map<std::string, std::string> methods = {
            {"Methods/Stop", "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n"},
            // The names of the customers in record order.
            {"Methods/Names", "//%attributes = {\"publishedWeb\":true}\n"
                              "Select all records([Customer])\n"
                              "Go to first record([Customer])\n"
                              "$t:=\"\"\n"
                              "For ($i;1;Records in selection([Customer]))\n"
                              "\t$t:=$t+[Customer]Name+\";\"\n"
                              "\tGo to next record([Customer])\n"
                              "End for\n"
                              "Send html text($t)\n"},
            // Renames the first customer.
            {"Methods/Rename", "//%attributes = {\"publishedWeb\":true}\n"
                               "Select all records([Customer])\n"
                               "Go to first record([Customer])\n"
                               "[Customer]Name:=\"Anna\"\n"
                               "Save current record([Customer])\n"
                               "Unload current record([Customer])\n"
                               "Send html text(\"renamed\")\n"},
        };
        // Accepts only the user "sql" with the password "secret", and only when the third argument
        // is not empty. Without this method the users of the database are asked instead.
        if (inWithAuthenticationMethod)
            methods["DatabaseMethods/onSqlAuthentication"] = "$0:=($1=\"sql\") & ($2=\"secret\") & ($3#\"\")\n";
        fBundle = webtest::MakeSampleWebBundle(
            OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, {}, kStartup, methods, [](const std::string& inProject) {
                // The attribute turns replication on for Customer alone. The other tables stay
                // without it, which the refusal for Product relies on.
                Replace(inProject + "/Sources/catalog.8ZCatalog", "<table name=\"Customer\" id=\"1\"",
                        "<table name=\"Customer\" id=\"1\" keep_record_sync_info=\"true\"");
                // The synchronization URLs are allowed by an option of the web server, added as
                // the last element before the closing tag.
                Replace(inProject + "/Sources/settings.8ZSettings", "</standalone_server>",
                        "<options><filters allow_8zsync_urls=\"true\"/></options></standalone_server>");
            });
        // On failure this leaves Start with fReady still false, so the test stops at its own
        // check.
        ASSERT_FALSE(fBundle.empty());
        std::vector<std::string> more;
        if (inDesignerPassword) {
            // The digest of "boss" (MD5 of the UTF-16BE text and two zero
            // bytes, in Base64); nobody may read or write the tables' schema.
            const std::string db = fBundle + "/Database";
            // Written after the bundle is made and before the application starts, which is when
            // the users and the rights must be in place.
            apptest::WriteFile(db + "/Data/Settings/directory.json",
                               "{\"users\": {\"designer\": {\"password\": \"dFmpQGuqk1Xfqozex/ofFg==\"}},\n"
                               "\"sqlSchemaGranters\": {\"DEFAULT_SCHEMA\": {\"readOnlyAccessGroup\": \"\", "
                               "\"readWriteAccessGroup\": \"\", \"allAccessGroup\": \"\"}}}\n");
            const std::string shortcut = fTemp.Path() + "/designer.8ZLink";
            apptest::WriteFile(shortcut, "<database_shortcut structure_file=\"file://" + db +
                                             "/Sample.8ZZ\" data_file=\"file://" + db +
                                             "/Data/data.8ZD\" user_name=\"Designer\" password=\"boss\"/>\n");
            // A shortcut holding a password is read only when others may not read it.
            std::filesystem::permissions(shortcut,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::replace);
            // The shortcut is handed to the application as an additional argument; without a
            // password the list stays empty.
            more.push_back(shortcut);
        }
        // The result is kept and not asserted here, so that the test can fail with the
        // application's output in its message.
        fReady = fApp.Start(fBundle, fHome, fPort, 150000, "/8zwebtest", more);
    }
    void TearDown() override
    {
        // Also runs after a failed start. The exit status is looked at only when Stop reports
        // success, and then it must be 0.
        if (fApp.Stop()) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    // Gives the text after the first empty line, and an empty text when there is none. An answer
    // without headers therefore fails a comparison with an expected body.
    static std::string Body(const std::string& inOut)
    {
        const size_t at = inOut.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : inOut.substr(at + 4);
    }
    nettest::RunResult Get(const std::string& inPath, std::vector<std::string> inMore = {})
    {
        // "-g" stops curl from reading brackets in a URL as a range; without it the path with
        // "[Customer]" would not be sent as written. The additional options go before the URL.
        std::vector<std::string> args = {"-s", "-i", "-g"};
        args.insert(args.end(), inMore.begin(), inMore.end());
        args.push_back(URL(inPath));
        return nettest::Curl(args);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
};

TEST_F(SQLSyncRun, TheSQLAuthenticationMethodDecidesAndEachSuccessGetsItsOwnSaltAndTicket)
{
    Start();
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto first = Get("/8zsqlauth/", {"-H", "SQL8Z-UserName: sql", "-H", "SQL8Z-UserPassword: secret"});
    EXPECT_EQ(nettest::StatusOf(first.fOut), 200) << first.fOut;
    EXPECT_NE(first.fOut.find("Content-Type: text/html; charset=UTF-8"), std::string::npos) << first.fOut;
    // The whole body must match, so nothing may come before or after the three lines. The groups
    // take the salt and the ticket, each 16 to 48 digits.
    const std::regex form("OK - Authentication successful\\.\r\nSQL8Z-Salt:([0-9]{16,48})\r\n"
                          "SQL8Z-SessionTicket:([0-9]{16,48})\r\n");
    // The matches point into the strings they were made from, so both bodies are kept in named
    // variables for as long as the groups are read.
    std::smatch one, two;
    const std::string body1 = Body(first.fOut);
    ASSERT_TRUE(std::regex_match(body1, one, form)) << body1;
    const std::string body2 =
        Body(Get("/8zsqlauth/", {"-H", "SQL8Z-UserName: sql", "-H", "SQL8Z-UserPassword: secret"}).fOut);
    ASSERT_TRUE(std::regex_match(body2, two, form)) << body2;
    // The same user and password give new values at each request, and within one answer the salt
    // is not the ticket.
    EXPECT_NE(one[1].str(), two[1].str());
    EXPECT_NE(one[2].str(), two[2].str());
    EXPECT_NE(one[1].str(), one[2].str());

    // A wrong password, or none, is refused in the body; no user name: 500.
    for (const std::vector<std::string>& headers :
         {std::vector<std::string>{"-H", "SQL8Z-UserName: sql", "-H", "SQL8Z-UserPassword: wrong"},
          std::vector<std::string>{"-H", "SQL8Z-UserName: sql"}}) {
        auto refused = Get("/8zsqlauth/", headers);
        // A refusal still has status 200, so a client has to read the body to tell it from a
        // success.
        EXPECT_EQ(nettest::StatusOf(refused.fOut), 200) << refused.fOut;
        EXPECT_EQ(Body(refused.fOut), "ERROR - Failed to authenticate.\r\n");
    }
    EXPECT_EQ(nettest::StatusOf(Get("/8zsqlauth/").fOut), 500);
}

TEST_F(SQLSyncRun, TheCatalogTheChangesSinceAStampAndAnIntegration)
{
    Start();
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // Only the replicated table, with the stamp its next change gets.
    auto catalog = Get("/8zsync/$catalog");
    EXPECT_EQ(nettest::StatusOf(catalog.fOut), 200) << catalog.fOut;
    std::smatch m;
    const std::string listing = Body(catalog.fOut);
    // Matching the whole listing also shows that no other table is in it. Each table takes two
    // lines, its name and its stamp.
    ASSERT_TRUE(std::regex_match(listing, m, std::regex("Customer\r\n([0-9]+)\r\n"))) << listing;
    // Copied out because m is used again further down, while this stamp serves as the starting
    // point for the later requests.
    const std::string stamp = m[1].str();
    // A slash at the end makes no difference to the listing.
    EXPECT_EQ(Body(Get("/8zsync/$catalog/").fOut), listing);
    const std::string structure = Body(Get("/8zsync/$catalog/Customer").fOut);
    EXPECT_NE(structure.find("<Customer"), std::string::npos) << structure;
    EXPECT_NE(structure.find("name=\"City\""), std::string::npos) << structure;

    // The replicated fields of every record from stamp 1, in JSON.
    auto all = Get("/8zsync/Customer/Name,City?$format=json");
    EXPECT_EQ(nettest::StatusOf(all.fOut), 200) << all.fOut;
    EXPECT_NE(all.fOut.find("Content-Type: application/json; charset=UTF-8"), std::string::npos) << all.fOut;
    const std::string records = Body(all.fOut);
    EXPECT_NE(records.find("[\"Ann\",\"Oslo\"]"), std::string::npos) << records;
    EXPECT_NE(records.find("[\"Bob\",\"Rome\"]"), std::string::npos) << records;
    // The record's number is not assumed but read from the answer: in
    // "id":7,"stamp":9,"values":["Bob" the group takes 7. The integration below needs it to
    // address this record.
    ASSERT_TRUE(std::regex_search(records, m, std::regex("\"id\":([0-9]+),\"stamp\":[0-9]+,\"values\":\\[\"Bob\"")))
        << records;
    const std::string bob = m[1].str();

    // A change made by a method: only that record from the stamp on.
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Rename")}).fOut), "renamed");
    // The stamp was read before the renaming, and it is the one the next change gets, so the
    // renamed record is included at exactly that value. Bob was saved earlier with a lower stamp
    // and stays out.
    const std::string changed = Body(Get("/8zsync/Customer/Name?$format=json&$stamp=" + stamp).fOut);
    EXPECT_NE(changed.find("[\"Anna\"]"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("Bob"), std::string::npos) << changed;
    // Binary form without JSON mode.
    auto binary = Get("/8zsync/Customer/Name?$stamp=" + stamp);
    EXPECT_NE(binary.fOut.find("Content-Type: application/octet-stream"), std::string::npos) << binary.fOut;

    // An integration: Bob renamed, one more customer; the answer is the new
    // stamp (a negative stamp is taken as 1).
    const std::string body = "{\"records\":[{\"id\":" + bob +
                             ",\"values\":[\"Bobby\",\"Roma\"]},"
                             "{\"values\":[\"Cy\",\"Lima\"]}]}";
    // A record with an "id" changes the existing one, and a record without it is added. The values
    // follow the order of the fields in the path, here Name and then City.
    auto integrated = Get("/8zsync/Customer/Name,City?$format=json&$stamp=-5",
                          {"-X", "POST", "-H", "Content-Type: application/json", "--data-binary", body});
    EXPECT_EQ(nettest::StatusOf(integrated.fOut), 200) << integrated.fOut;
    const std::string newStamp = Body(integrated.fOut);
    EXPECT_TRUE(std::regex_match(newStamp, std::regex("[0-9]+"))) << integrated.fOut;
    // Three changes happened since the first listing: the renaming, Bob's record and the new one.
    // With a first stamp of 3 they take 3, 4 and 5, so the next free stamp is 6, which is greater
    // than 3 + 2.
    EXPECT_GT(std::stoll(newStamp), std::stoll(stamp) + 2);
    // Read through the database itself: Bob's record was changed in place and the new one follows
    // it, so no duplicate was made.
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Names")}).fOut), "Anna;Bobby;Cy;");
    const std::string catalogAfter = Body(Get("/8zsync/$catalog").fOut);
    // The stamp answered by the integration is the one the catalog now shows, so a client can use
    // it for its next request without asking again.
    EXPECT_EQ(catalogAfter, "Customer\r\n" + newStamp + "\r\n");
    // A truncated binary integration writes nothing.
    auto cut = Get("/8zsync/Customer/Name", {"-X", "POST", "--data-binary", "PSR8"});
    // Only a failure is required here, not a certain status; the names read next show that the
    // records are unchanged.
    EXPECT_NE(nettest::StatusOf(cut.fOut), 200) << cut.fOut;
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Names")}).fOut), "Anna;Bobby;Cy;");

    // Malformed paths and unknown names: 409 with their messages.
    const std::map<std::string, std::string> refusals = {
        {"/8zsync/$catalogue", "Malformed URL."},
        {"/8zsync/$catalog/Nope", "Table does not exist."},
        {"/8zsync/$catalog/Product", "Replication is not enabled."},
        {"/8zsync/Nope/Name", "Table does not exist."},
        {"/8zsync/Customer", "Field list is missing."},
        {"/8zsync/Customer/Nope", "Field does not exist."},
        {"/8zsync/Customer/Name,Nope", "Field does not exist."},
        {"/8zsync/[Customer]/Name", "Table does not exist."},
        {"/8zsync/Customer/%5BName%5D", "Field does not exist."},
    };
    // The paths are independent of each other, so it does not matter that the map goes through
    // them sorted. The last one holds the brackets as %5B and %5D: field names are refused with
    // brackets just as the table name is.
    for (const auto& [path, message] : refusals) {
        auto refused = Get(path);
        EXPECT_EQ(nettest::StatusOf(refused.fOut), 409) << path << refused.fOut;
        // The message is the whole body, with no line break after it, unlike the answers of the
        // authentication URL.
        EXPECT_EQ(Body(refused.fOut), message) << path;
        // Keeps a browser or proxy from answering a later request with a stored refusal.
        EXPECT_NE(refused.fOut.find("Pragma: no-cache"), std::string::npos) << path;
    }
}

TEST_F(SQLSyncRun, WithoutTheMethodTheDatabaseUsersDecide)
{
    // Leaves the authentication method out and sets no password for the Designer, so the request
    // below can name the user alone.
    Start(false);
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto designer = Get("/8zsqlauth/", {"-H", "SQL8Z-UserName: Designer"});
    // Searching backwards from position 0 tests only the beginning of the text; the salt and the
    // ticket after it differ each time.
    EXPECT_EQ(Body(designer.fOut).rfind("OK - Authentication successful.\r\nSQL8Z-Salt:", 0), 0u) << designer.fOut;
    // Names that are not users of the database are refused, with the same message as a wrong
    // password.
    for (const char* user : {"SQL8Z-UserName: Nobody", "SQL8Z-UserName: nobody else"}) {
        auto refused = Get("/8zsqlauth/", {"-H", user, "-H", "SQL8Z-UserPassword: x"});
        EXPECT_EQ(Body(refused.fOut), "ERROR - Failed to authenticate.\r\n") << user;
    }
}

// Without free access (the Designer has a password), a request whose user
// was granted no right on the table's SQL schema reads nothing and writes
// nothing.
TEST_F(SQLSyncRun, WithoutFreeAccessAUserWithoutSchemaRightsIsDenied)
{
    // The authentication method is present too, but these requests carry no user and no ticket of
    // their own.
    Start(true, true);
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // Compares only the two forms of the path with each other, not what they list.
    EXPECT_EQ(Body(Get("/8zsync/$catalog").fOut), Body(Get("/8zsync/$catalog/").fOut));
    auto read = Get("/8zsync/Customer/Name,City?$format=json");
    EXPECT_EQ(nettest::StatusOf(read.fOut), 409) << read.fOut;
    EXPECT_EQ(Body(read.fOut), "Access denied.");
    // Without an "id" this would add a third customer, so a write that got through would show in
    // the names below.
    const std::string body = "{\"records\":[{\"values\":[\"Cy\",\"Lima\"]}]}";
    auto written = Get("/8zsync/Customer/Name,City?$format=json",
                       {"-X", "POST", "-H", "Content-Type: application/json", "--data-binary", body});
    EXPECT_EQ(nettest::StatusOf(written.fOut), 409) << written.fOut;
    EXPECT_EQ(Body(written.fOut), "Access denied.");
    // The web method still reads the table, so only the synchronization URLs are refused, and both
    // customers are as the start-up method saved them.
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Names")}).fOut), "Ann;Bob;");
}

}   // namespace
