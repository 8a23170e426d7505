// The LDAP commands against a real slapd that the test starts on a port of
// its own with a temporary cn=config (slapadd), fills with ldapadd and ends
// by its pid; ldapsearch -x cross-checks the order of the entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../../platform/network/support/NetTestSupport.h"
#include "../../../support/TestDaemon.h"
#include "InterpreterHarness.h"
#include "platform/network/VLDAPClient.h"
#include "tests/support/ApplicationStrings.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
namespace fs = std::filesystem;

namespace {

// The same name is olcRootDN in the configuration below. slapd does not apply access rules to its
// root name, so ldapadd can write through it although the rules give everyone else no more than
// read.
const char* const kAdmin = "cn=admin,dc=example,dc=com";
const char* const kPeople = "ou=people,dc=example,dc=com";

// A directory of three people (and one with many values) on 127.0.0.1.
class Directory {
public:
    // A constructor has no result to return, so the first step that fails leaves its words in
    // fError and the rest is skipped. The order is fixed: slapadd writes the configuration while
    // no server runs, slapd starts from it, and ldapadd fills the running server.
    Directory()
    {
        const std::string dir = fFolder.fPath.string();
        // Both folders must be there beforehand: slapadd does not create the folder given with -F,
        // and the mdb database does not create its olcDbDirectory.
        fs::create_directories(fFolder.fPath / "slapd.d");
        fs::create_directories(fFolder.fPath / "data");
        // The two olcAuthzRegexp rules turn a digest login name into an entry:
        // uid=bob,cn=digest-md5,cn=auth becomes a one-level search below kPeople for uid=bob. The
        // second rule takes the longer form with a realm between the two parts. In the access
        // rules the first match wins, so the one for userPassword has to stand before the general
        // read rule.
        fFolder.Write(
            "config.ldif",
            "dn: cn=config\nobjectClass: olcGlobal\ncn: config\nolcPidFile: " + dir +
                "/slapd.pid\n"
                // Like some directories, this one takes a name without a
                // password as an unauthenticated bind.
                "olcAllows: bind_anon_dn\n"
                "olcAuthzRegexp: {0}uid=([^,]*),cn=digest-md5,cn=auth ldap:///" +
                std::string(kPeople) +
                "??one?(uid=$1)\n"
                "olcAuthzRegexp: {1}uid=([^,]*),cn=[^,]*,cn=digest-md5,cn=auth ldap:///" +
                std::string(kPeople) +
                "??one?(uid=$1)\n\n"
                "dn: cn=module{0},cn=config\nobjectClass: olcModuleList\ncn: module{0}\n"
                "olcModulePath: /usr/lib/ldap\nolcModuleLoad: back_mdb\n\n"
                "dn: cn=schema,cn=config\nobjectClass: olcSchemaConfig\ncn: schema\n\n"
                "include: file:///etc/ldap/schema/core.ldif\n\ninclude: file:///etc/ldap/schema/cosine.ldif\n\n"
                "include: file:///etc/ldap/schema/inetorgperson.ldif\n\n"
                "dn: olcDatabase={-1}frontend,cn=config\nobjectClass: olcDatabaseConfig\n"
                "objectClass: olcFrontendConfig\nolcDatabase: {-1}frontend\n\n"
                "dn: olcDatabase={0}config,cn=config\nobjectClass: olcDatabaseConfig\nolcDatabase: {0}config\n"
                "olcAccess: {0}to * by * none\n\n"
                "dn: olcDatabase={1}mdb,cn=config\nobjectClass: olcDatabaseConfig\nobjectClass: olcMdbConfig\n"
                "olcDatabase: {1}mdb\nolcSuffix: dc=example,dc=com\nolcRootDN: " +
                std::string(kAdmin) +
                "\n"
                "olcRootPW: secret\nolcDbDirectory: " +
                dir +
                "/data\nolcDbMaxSize: 104857600\n"
                "olcSizeLimit: unlimited\n"
                "olcAccess: {0}to attrs=userPassword by self read by anonymous auth by * none\n"
                "olcAccess: {1}to * by * read\n");
        // Database number 0 is cn=config itself, so -n0 loads the LDIF as configuration and not as
        // directory data.
        const nettest::RunResult made =
            nettest::Run({"/usr/sbin/slapadd", "-n0", "-F", dir + "/slapd.d", "-l", dir + "/config.ldif"});
        if (made.fExit != 0) {
            fError = "slapadd: " + made.fErr;
            return;
        }
        fPort = nettest::PickFreePort();
        fURL = "ldap://127.0.0.1:" + std::to_string(fPort);
        // Given -d, even with level 0, slapd stays in the foreground, so the process held by
        // fDaemon is the server and not a parent that has already left.
        fDaemon = std::make_unique<testdaemon::Daemon>(
            std::vector<std::string>{"/usr/sbin/slapd", "-d", "0", "-h", fURL + "/", "-F", dir + "/slapd.d"});
        // ldapadd would fail against a port that is not yet listening, hence the wait before any
        // entry is sent.
        if (!testdaemon::WaitForPort(fPort)) {
            fError = "slapd did not start";
            return;
        }
        // Parents come first, since a directory refuses an entry whose parent does not exist: the
        // suffix, then ou=people, then the persons below it.
        std::string people =
            "dn: dc=example,dc=com\nobjectClass: dcObject\nobjectClass: organization\ndc: example\no: Example\n\n"
            "dn: " +
            std::string(kPeople) + "\nobjectClass: organizationalUnit\nou: people\n\n";
        for (const char* who : {"ann", "bob", "cat"}) {
            people += "dn: uid=" + std::string(who) + "," + kPeople + "\nobjectClass: inetOrgPerson\nuid: " + who +
                      "\ncn: " + who + " Smith\nsn: Smith\nmail: " + who + "@example.com\nmail: " + who +
                      ".smith@example.com\nuserPassword: " + who + "pass\n\n";
        }
        // A fourth inetOrgPerson carrying 300 description values, from "value 0" to "value 299".
        // It counts in each search for that object class, so changing it changes the expected
        // number of entries.
        people += "dn: uid=many," + std::string(kPeople) + "\nobjectClass: inetOrgPerson\nuid: many\ncn: many\nsn: M\n";
        for (int i = 0; i < 300; ++i)
            people += "description: value " + std::to_string(i) + "\n";
        fFolder.Write("people.ldif", people);
        const nettest::RunResult added = Tool("ldapadd", {"-D", kAdmin, "-w", "secret", "-f", dir + "/people.ldif"});
        if (added.fExit != 0)
            fError = "ldapadd: " + added.fErr;
    }
    // Puts -x (simple bind instead of SASL) and the server's URL before the caller's arguments.
    // Without -D among them the tool is anonymous, which is enough for reading everything but
    // userPassword.
    nettest::RunResult Tool(const std::string& inTool, std::vector<std::string> inArgs) const
    {
        std::vector<std::string> args = {inTool, "-x", "-H", fURL};
        args.insert(args.end(), inArgs.begin(), inArgs.end());
        return nettest::Run(args);
    }

    // Members are destroyed in reverse order, so fDaemon goes before the folder that holds the
    // server's database. Keep the folder declared first.
    nettest::TempFolder fFolder;
    std::unique_ptr<testdaemon::Daemon> fDaemon;
    int fPort = 0;
    std::string fURL;
    // Empty means that the server runs and is filled; the fixture checks this before each test.
    std::string fError;
};

// The hooks below capture nothing and reach the settings through this pointer.
ovak::VPreferences* sSettings = nullptr;

// The application setting that allows plain binds without TLS.
void AllowPlainBind(bool inAllow)
{
    // Static, because the installed hooks hand out its address long after this function has
    // returned.
    static ovak::VPreferences settings;
    sSettings = &settings;
    const ovak::StBagKeyWithDefault<bool, ovak::VBoolean> key("kestrune/database/ldap", "ldap_allow_plain_bind", false);
    // Written on each call, so a test can switch the setting off and the next SetUp can switch it
    // on again.
    settings.SetValue(key, inAllow);
    ovak::VApplicationDatabaseHooks hooks;
    // The database is only a non-null token here, the address of sSettings under another type. The
    // settings hook ignores its argument; nothing may use the token as a real database.
    hooks.fApplicationDatabase = [] { return reinterpret_cast<ovak::V8ZDatabase*>(&sSettings); };
    hooks.fApplicationSettings = [](ovak::V8ZDatabase*) { return sSettings; };
    ovak::SetApplicationDatabaseHooks(hooks);
}

class LdapCommands : public ::testing::Test {
protected:
    // One slapd serves the whole suite, so the tests must leave its entries unchanged. The
    // component is retained before the directory starts and released after it has ended.
    static void SetUpTestSuite()
    {
        ovak::VLDAPComponent::Retain();
        sDirectory = new Directory;
    }
    static void TearDownTestSuite()
    {
        delete sDirectory;   // ends slapd
        sDirectory = nullptr;
        ovak::VLDAPComponent::Release();
        ovak::SetApplicationDatabaseHooks(ovak::VApplicationDatabaseHooks());
    }
    // A fatal failure here keeps the test body from running, so a server that did not start shows
    // up with its reason. Allowing plain binds each time undoes what a former test has set.
    void SetUp() override
    {
        ASSERT_TRUE(sDirectory->fError.empty()) << sDirectory->fError;
        AllowPlainBind(true);
    }
    // Mode 1 is the plain bind, which depends on the application setting. The line ends with a
    // line end, so calls can be joined directly with the lines that follow.
    std::string Login(const std::string& inDN = kAdmin, const std::string& inPassword = "secret", int inMode = 1) const
    {
        return "Ldap login(\"" + sDirectory->fURL + "\";\"" + inDN + "\";\"" + inPassword + "\";" +
               std::to_string(inMode) + ")\n";
    }
    static Directory* sDirectory;
};

Directory* LdapCommands::sDirectory = nullptr;

TEST_F(LdapCommands, SearchAllGivesOneObjectPerEntryInTheServersOrder)
{
    Harness h;
    // Only the second flag is set, so uid comes back as a plain text and mail as an array. The
    // second search passes no flags at all, and the third matches nothing.
    ASSERT_EQ(h.Run(Login() +
                    "Declare text array($names;2)\n$names{1}:=\"uid\"\n$names{2}:=\"mail\"\n"
                    "Declare boolean array($flags;2)\n$flags{2}:=True\n"
                    "Ldap search all(\"" +
                    std::string(kPeople) +
                    "\";$all;\"(objectClass=inetOrgPerson)\";\"sub\";"
                    "$names;$flags)\n"
                    "vCount:=$all.length\nvJSON:=Json stringify($all[0])\nvOrder:=\"\"\n"
                    "For each ($e;$all)\nvOrder:=vOrder+$e.uid+\" \"\nEnd for each\n"
                    "Declare text array($one;1)\n$one{1}:=\"mail\"\n"
                    "Ldap search all(\"" +
                    std::string(kPeople) +
                    "\";$first;\"(uid=bob)\";\"one\";$one)\n"
                    "vFirstMail:=$first[0].mail\n"
                    "Ldap search all(\"" +
                    std::string(kPeople) +
                    "\";$none;\"(uid=nobody)\";\"sub\")\n"
                    "vNone:=$none.length\nLdap logout"),
              0);
    // ann, bob, cat and many; the organizational unit itself is not an inetOrgPerson and is
    // filtered out.
    EXPECT_EQ(h.Real("vCount"), 4);
    EXPECT_EQ(h.Text("vJSON"), "{\"uid\":\"ann\",\"mail\":[\"ann@example.com\",\"ann.smith@example.com\"]}");
    EXPECT_EQ(h.Text("vFirstMail"), "bob@example.com") << "a flag left false keeps the first value";
    // A search without a match succeeds with an empty array and raises no error.
    EXPECT_EQ(h.Real("vNone"), 0);
    // ldapsearch lists the same entries in the same order.
    const std::string listed =
        sDirectory->Tool("ldapsearch", {"-LLL", "-b", kPeople, "(objectClass=inetOrgPerson)", "uid"}).fOut;
    std::string order;
    // The leading line end ties the match to an attribute line, so the uid inside "dn:
    // uid=ann,..." is not counted a second time.
    const std::regex uid("\nuid: ([a-z]+)");
    for (auto it = std::sregex_iterator(listed.begin(), listed.end(), uid); it != std::sregex_iterator(); ++it)
        order += (*it)[1].str() + " ";
    EXPECT_EQ(h.Text("vOrder"), order);
    // The method above has already logged out, so no client is left for this one.
    EXPECT_EQ(h.Run("Ldap logout"), 1003);
}

TEST_F(LdapCommands, SearchOneAndItsScopes)
{
    Harness h;
    // The searches without a flags array give the first of several values; the one with a flag set
    // gives all of them. Asking for the attribute 1.1 is LDAP's way of requesting none. The last
    // search finds no entry and has to give Null instead of an error.
    ASSERT_EQ(h.Run(Login() +
                    "Declare text array($names;1)\n$names{1}:=\"cn\"\n"
                    "$o:=Ldap search(\"uid=ann," +
                    std::string(kPeople) +
                    "\";$names)\nvCN:=$o.cn\n"
                    "$many:=Ldap search(\"uid=many," +
                    std::string(kPeople) +
                    "\")\n"
                    "vMany:=$many.description\n"
                    "Declare text array($d;1)\n$d{1}:=\"description\"\nDeclare boolean array($f;1)\n$f{1}:=True\n"
                    "$many:=Ldap search(\"uid=many," +
                    std::string(kPeople) +
                    "\";\"\";\"base\";$d;$f)\n"
                    "vManyCount:=$many.description.length\n"
                    "Declare text array($nothing;1)\n$nothing{1}:=\"1.1\"\n"
                    "$bare:=Ldap search(\"uid=ann," +
                    std::string(kPeople) +
                    "\";$nothing)\n"
                    "vBare:=Json stringify($bare)\n"
                    "vMissing:=(Ldap search(\"" +
                    std::string(kPeople) +
                    "\";\"(uid=nobody)\";\"one\")=Null value)\n"
                    "Ldap logout"),
              0);
    EXPECT_EQ(h.Text("vCN"), "ann Smith");   // only the root entry: the default scope is base
    EXPECT_EQ(h.Text("vMany"), "value 0");
    EXPECT_EQ(h.Real("vManyCount"), 300);
    EXPECT_EQ(h.Text("vBare"), "{}") << "an entry without attributes is an empty object";
    EXPECT_TRUE(h.Bool("vMissing"));
}

TEST_F(LdapCommands, ErrorsOfTheCommands)
{
    Harness h;
    // The cases share one harness and their order matters. The third leaves its first login open,
    // and the next two run with that client. The last one logs it out and ends on a refused mode,
    // so no client remains and the login after the loop is not turned down with 1001.
    struct Case {
        std::string fLines;
        int fError;
    } cases[] = {
        {"Ldap logout", 1003},
        {"$o:=Ldap search(\"dc=example,dc=com\")", 1003},
        {Login() + Login(), 1001},
        {"$o:=Ldap search(\"dc=example,dc=com\";\"\";\"subtree\")", 1004},
        {"Declare text array($a;3)\nDeclare boolean array($b;2)\n$o:=Ldap search(\"dc=example,dc=com\";$a;$b)", 1006},
        {"Ldap logout\n" + Login() + "Ldap logout\n" + Login(kAdmin, "secret", 2), 1005},
    };
    ApplicationStrings strings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLines);
        EXPECT_EQ(h.Run(c.fLines), c.fError);
        // The directory's own words, not those the language gives the number.
        const std::string words = ovak::MethodErrorWords(c.fError, h.Context().GetLastErrors()).ToStdString();
        EXPECT_NE(words.find("LDAP"), std::string::npos) << words;
    }
    // After the refused second login the first client still searches.
    ASSERT_EQ(h.Run(Login() + "vOK:=(Ldap search(\"dc=example,dc=com\").dc=\"example\")\nLdap logout"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
}

TEST_F(LdapCommands, PlainBindNeedsTLSOrTheSettingAndDigestBindsThroughSASL)
{
    AllowPlainBind(false);
    Harness h;
    // OK is set to 1 beforehand, so the 0 read in the next run can only come from the refused
    // login.
    EXPECT_EQ(h.Run("OK:=1\n" + Login()), 1008);
    EXPECT_EQ(h.Run("vOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0) << "a refused login sets OK to 0";
    EXPECT_EQ(h.Run("Ldap logout"), 1003) << "a failed login leaves no client";
    // The digest mode (the default) needs no TLS: the password never crosses.
    ASSERT_EQ(h.Run("OK:=0\nLdap login(\"" + sDirectory->fURL +
                    "\";\"bob\";\"bobpass\")\nvOK:=OK\n"
                    "vUID:=Ldap search(\"uid=bob," +
                    std::string(kPeople) + "\").uid\nLdap logout"),
              0);
    EXPECT_EQ(h.Text("vUID"), "bob");
    EXPECT_EQ(h.Real("vOK"), 1) << "a login sets OK to 1";
    // Just some error is asked for, as the number is not fixed by this test.
    EXPECT_NE(h.Run("Ldap login(\"" + sDirectory->fURL + "\";\"bob\";\"wrong\")"), 0);
    EXPECT_EQ(h.Run("vOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
    EXPECT_EQ(h.Run("Ldap logout"), 1003);
}

// A name with an empty password is never sent as a simple bind: the
// directory would take it as an unauthenticated login.
TEST_F(LdapCommands, ANameWithoutPasswordIsRefused)
{
    Harness h;
    // Plain binds are allowed here and the server would accept such a bind through bind_anon_dn,
    // so the refusal comes from the command itself.
    EXPECT_EQ(h.Run(Login(kAdmin, "")), 1009);
    EXPECT_EQ(h.Run("Ldap logout"), 1003) << "a refused login leaves no client";
    // Anonymous (neither name nor password) and a real login still bind.
    ASSERT_EQ(h.Run(Login("", "") + "Ldap logout\n" + Login() + "Ldap logout"), 0);
}

}   // namespace
