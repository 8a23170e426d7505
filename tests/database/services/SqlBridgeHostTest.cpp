// The SQL bridge's calls that reach beyond methods: schemas and their
// permissions through the security manager's side (and their description
// for the engine), the host side's paths and all-triggers switch, pictures
// read from files, SQL errors raised where no dialog can show them, and
// client addresses as people read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/services/detail/VB8ZSchemaSecurity.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "database/services/VComponentBridgeSQL.h"
#include "interpreter/processes/VWebRequestState.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValues.h"

namespace ovak {
namespace {

// The security manager's schemas, in memory: each schema has a name and a
// group per permission; every call is logged.
class FakeSchemas : public VB8ZSchemaSecurity {
public:
    // The numbers 1, 2 and 3 used as permission keys answer to the read, write and all results of
    // SQLSchemaDescribe below.
    struct Schema {
        std::string fName;
        std::map<int32_t, int32_t> fGroups;   // permission -> group
    };
    bool SchemaExists(int32_t inSchema) override { return fSchemas.count(inSchema) != 0; }
    // Names are not the key of the map, so this walks every schema and compares exactly, case
    // included.
    bool SchemaExists(const VString& inName) override
    {
        for (auto& [id, s] : fSchemas)
            if (s.fName == inName.ToStdString())
                return true;
        return false;
    }
    // Returns 0 for a name it does not know. Since 0 is also the number of the everybody group, a
    // caller has to treat 0 as "not found" before granting, as the "Ghosts" case checks.
    int32_t FindGroupByName(const VString& inName) override
    {
        auto it = fGroups.find(inName.ToStdString());
        return it != fGroups.end() ? it->second : 0;
    }
    // The reverse search of FindGroupByName: 7 gives "Sales", and a number with no entry, such as
    // 0 or 1, gives an empty string.
    VString GetGroupName(int32_t inGroup) override
    {
        for (auto& [name, id] : fGroups)
            if (id == inGroup)
                return VString(name.c_str());
        return VString();
    }
    // Accepts any number and name without looking for duplicates, so a refusal seen in a test
    // comes from the bridge and not from here.
    VError SQLSchemaCreate(int32_t inSchema, const VString& inName) override
    {
        fLog += "create;";
        fSchemas[inSchema].fName = inName.ToStdString();
        return VE_OK;
    }
    VError SQLSchemaDelete(int32_t inSchema) override
    {
        fLog += "delete;";
        fSchemas.erase(inSchema);
        return VE_OK;
    }
    VError SQLSchemaRename(int32_t inSchema, const VString& inNewName) override
    {
        fLog += "rename;";
        fSchemas[inSchema].fName = inNewName.ToStdString();
        return VE_OK;
    }
    // The attempt is logged before the failure switch is looked at, so a refused grant still shows
    // in fLog while the group map stays as it was.
    VError SQLSchemaGrant(int32_t inPermission, int32_t inSchema, int32_t inGroup) override
    {
        fLog += "grant " + std::to_string(inPermission) + ":" + std::to_string(inGroup) + ";";
        if (fFailGrant)
            return VE_UNKNOWN_ERROR;
        fSchemas[inSchema].fGroups[inPermission] = inGroup;
        return VE_OK;
    }
    VError SQLSchemaRevoke(int32_t inPermission, int32_t inSchema) override
    {
        fLog += "revoke;";
        fSchemas[inSchema].fGroups.erase(inPermission);
        return VE_OK;
    }
    // A permission without an entry is reported as held by nobody. On the forced failure it
    // returns before touching the three results, so any values found there afterwards were set by
    // the caller.
    VError SQLSchemaDescribe(int32_t inSchema, int32_t& outRead, int32_t& outWrite, int32_t& outAll) override
    {
        if (fFailDescribe)
            return VE_UNKNOWN_ERROR;
        auto& g = fSchemas[inSchema].fGroups;
        outRead = g.count(1) ? g[1] : kSchemaGroup_Nobody;
        outWrite = g.count(2) ? g[2] : kSchemaGroup_Nobody;
        outAll = g.count(3) ? g[3] : kSchemaGroup_Nobody;
        return VE_OK;
    }
    // Only the read set is consulted; the write and all sets are left unnamed and ignored. The
    // existence test comes first because operator[] would otherwise add an empty schema for an
    // unknown number.
    bool SQLSchemaAreGranted(int32_t inSchema, const std::set<int32_t>& inRead, const std::set<int32_t>&,
                             const std::set<int32_t>&) override
    {
        return SchemaExists(inSchema) && inRead.count(fSchemas[inSchema].fGroups[1]) != 0;
    }
    // Logged like the changes, so tests can see that it runs once, after the last change, and not
    // at all after an error.
    void Validate() override { fLog += "validate;"; }

    std::map<int32_t, Schema> fSchemas;
    // The one group known by name. Its number 7 differs from 0 (everybody) and 1 (nobody), so the
    // three cannot be confused in a log.
    std::map<std::string, int32_t> fGroups{{"Sales", 7}};
    std::string fLog;
    // Makes every grant return VE_UNKNOWN_ERROR after logging it.
    bool fFailGrant = false;
    bool fFailDescribe = false;
};

class SqlBridgeHost : public ::testing::Test {
protected:
    // Each test starts with an empty error context and one schema, number 5 named "Shop", with no
    // group for any permission.
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        fSecurity.fSchemas[5] = {"Shop", {}};
        SetB8ZSchemaSecurity(&fSecurity);
    }
    // Both registrations are plain pointers, to a member of this fixture and to a host local to a
    // test body. They are reset here so that the next test does not reach an object that is gone.
    void TearDown() override
    {
        SetB8ZSchemaSecurity(nullptr);
        SetB8ZSQLHost(nullptr);
        VErrorContext::Current().Clear();
    }
    FakeSchemas fSecurity;
    VComponentBridgeSQL fBridge;
};

TEST_F(SqlBridgeHost, SchemaChangesAreCheckedThenValidated)
{
    // A new schema: everyone reads and writes, nobody has all rights.
    EXPECT_EQ(fBridge.CreateSchema(VString("Stock"), 6), VE_OK);
    // Each grant reads permission:group, so read (1) and write (2) go to everybody (0) and all
    // rights (3) to nobody (1). A single validation closes the sequence.
    EXPECT_EQ(fSecurity.fLog, "create;grant 1:0;grant 2:0;grant 3:1;validate;");
    EXPECT_EQ(fSecurity.fSchemas[6].fName, "Stock");

    // An empty fLog means that the bridge refused the call before anything reached the security
    // manager.
    struct Case {
        const char* fWhat;
        std::function<VError()> fCall;
        VError fError;
        const char* fLog;   // what reached the security manager
    };
    // The cases share one fake and run in order: "rename" turns schema 5 from "Shop" into "Store",
    // and "drop" then asks for "Store". "create existing" passes the free number 9, so it is the
    // name that is refused. In "grant", "Sales" is looked up as 7, hence "grant 2:7;".
    const Case cases[] = {
        {"create existing", [&] { return fBridge.CreateSchema(VString("Shop"), 9); }, kBridgeErr_SchemaExists, ""},
        {"drop unknown", [&] { return fBridge.DropSchema(VString("Nowhere"), 9); }, kBridgeErr_NoSchema, ""},
        {"rename unknown", [&] { return fBridge.RenameSchema(VString("Nowhere"), 9, VString("X")); },
         kBridgeErr_NoSchema, ""},
        {"grant unknown schema", [&] { return fBridge.GrantPermissionsForSchema(VString("No"), 9, 1, VString("Sales")); },
         kBridgeErr_NoSchema, ""},
        {"grant unknown group", [&] { return fBridge.GrantPermissionsForSchema(VString("Shop"), 5, 1, VString("Ghosts")); },
         kBridgeErr_NoGroup, ""},
        {"revoke unknown", [&] { return fBridge.RevokePermissionsForSchema(VString("No"), 9, 1); }, kBridgeErr_NoSchema,
         ""},
        {"grant", [&] { return fBridge.GrantPermissionsForSchema(VString("Shop"), 5, 2, VString("Sales")); }, VE_OK,
         "grant 2:7;validate;"},
        {"revoke", [&] { return fBridge.RevokePermissionsForSchema(VString("Shop"), 5, 2); }, VE_OK, "revoke;validate;"},
        {"rename", [&] { return fBridge.RenameSchema(VString("Shop"), 5, VString("Store")); }, VE_OK,
         "rename;validate;"},
        {"drop", [&] { return fBridge.DropSchema(VString("Store"), 5); }, VE_OK, "delete;validate;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        // Emptied for each case, so that the log compared below holds the calls of that case
        // alone.
        fSecurity.fLog.clear();
        EXPECT_EQ(c.fCall(), c.fError);
        EXPECT_EQ(fSecurity.fLog, c.fLog);
    }
    EXPECT_EQ(fSecurity.fSchemas.count(5), 0u);
}

TEST_F(SqlBridgeHost, AFailedGrantStopsCreationWithoutValidating)
{
    // The first of the three grants fails, so the other two and the validation are absent from the
    // log. No "delete;" follows either: the schema already created is not taken back.
    fSecurity.fFailGrant = true;
    EXPECT_EQ(fBridge.CreateSchema(VString("Stock"), 6), VE_UNKNOWN_ERROR);
    EXPECT_EQ(fSecurity.fLog, "create;grant 1:0;");
}

TEST_F(SqlBridgeHost, WithoutSecurityManagerNoSchemaExistsOrIsGranted)
{
    // Undoes the registration made by SetUp. Creation now fails with the missing-schema error,
    // although it needs no existing schema, and access is refused even to group 0.
    SetB8ZSchemaSecurity(nullptr);
    EXPECT_EQ(fBridge.CreateSchema(VString("Stock"), 6), kBridgeErr_NoSchema);
    EXPECT_EQ(fBridge.DropSchema(VString("Shop"), 5), kBridgeErr_NoSchema);
    EXPECT_FALSE(fBridge.AccessIsGranted(5, {0}, {0}, {0}));
    int32_t r = 0, w = 0, a = 0;
    VString rn, wn, an;
    VComponentBridgeDB8Z engine(nullptr, nullptr);
    EXPECT_EQ(engine.DescribePermissionsForSchema(5, r, rn, w, wn, a, an), kBridgeErr_NoSchema);
    EXPECT_EQ(rn.ToStdString(), "<NOT AVAILABLE>");
}

TEST_F(SqlBridgeHost, PermissionsAreDescribedByGroupName)
{
    // Permission 3 is left out on purpose, so that it has to come back as nobody.
    fSecurity.fSchemas[5].fGroups = {{1, kSchemaGroup_Everybody}, {2, 7}};
    EXPECT_TRUE(fBridge.AccessIsGranted(5, {0}, {}, {}));
    // Group 7 holds write only. The fake looks for the exact group number, so a read set without 0
    // does not match the everybody grant.
    EXPECT_FALSE(fBridge.AccessIsGranted(5, {7}, {}, {}));

    VComponentBridgeDB8Z engine(nullptr, nullptr);
    // Starting from -1, which is no group used here, shows that all three results are really
    // written.
    int32_t r = -1, w = -1, a = -1;
    // The old text shows that a successful description replaces the name instead of adding to it.
    VString rn("old"), wn, an;
    EXPECT_EQ(engine.DescribePermissionsForSchema(5, r, rn, w, wn, a, an), VE_OK);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(rn.ToStdString(), "<EVERYBODY>");
    EXPECT_EQ(wn.ToStdString(), "Sales");
    EXPECT_EQ(an.ToStdString(), "<NOBODY>");

    // A schema that does not exist, and a description that fails: the
    // groups are nobody and the names say so.
    r = w = a = -1;
    rn = VString("x");
    EXPECT_EQ(engine.DescribePermissionsForSchema(99, r, rn, w, wn, a, an), kBridgeErr_NoSchema);
    EXPECT_EQ(r, kSchemaGroup_Nobody);
    // For a schema that does not exist the text is added after what the name already holds, so "x"
    // stays in front.
    EXPECT_EQ(rn.ToStdString(), "x<NOT AVAILABLE>");
    // The schema exists this time, but SQLSchemaDescribe fails without writing its results, so the
    // nobody values come from the bridge. On this path the name is replaced, not extended.
    fSecurity.fFailDescribe = true;
    EXPECT_EQ(engine.DescribePermissionsForSchema(5, r, rn, w, wn, a, an), VE_UNKNOWN_ERROR);
    EXPECT_EQ(w, kSchemaGroup_Nobody);
    EXPECT_EQ(wn.ToStdString(), "<NOT AVAILABLE>");
}

// A host whose answers are set through its public fields. An empty path stands for a folder or
// file the database does not have: the method returns false and leaves the caller's path alone.
class FakeHost : public VB8ZSQLHost {
public:
    bool AreAllTriggersEnabled() override { return fAll; }
    void EnableAllTriggers(bool inEnabled) override { fAll = inEnabled; }
    bool GetResourcesFolder(VFilePath& outFolder) override
    {
        if (fResources.empty())
            return false;
        outFolder = VFilePath(VString(fResources.c_str()));
        return true;
    }
    bool GetStructureFile(VFilePath& outFile) override
    {
        if (fStructure.empty())
            return false;
        outFile = VFilePath(VString(fStructure.c_str()));
        return true;
    }
    bool fAll = true;
    std::string fResources, fStructure;
};

TEST_F(SqlBridgeHost, PathsAndTheAllTriggersSwitchComeFromTheHost)
{
    const VError kNoResources = MakeError(kCOMPONENT_TOOLBOX, 650);
    VFilePath path(VString("/kept/as/is.txt"));
    // No host: no resources folder, the structure path unchanged, triggers on.
    EXPECT_EQ(fBridge.GetDBResourcePath(path), kNoResources);
    EXPECT_EQ(fBridge.GetDBStructurePath(path), VE_OK);
    EXPECT_EQ(path.GetPath().ToStdString(), "/kept/as/is.txt");
    EXPECT_TRUE(fBridge.AreAllTriggersEnabled());

    FakeHost host;
    // From here on the bridge works with this local object; TearDown takes the pointer away again.
    SetB8ZSQLHost(&host);
    EXPECT_EQ(fBridge.GetDBResourcePath(path), kNoResources);   // a database without resources
    host.fResources = "/base/Resources/";
    host.fStructure = "/base/Project/base.8ZProject";
    EXPECT_EQ(fBridge.GetDBResourcePath(path), VE_OK);
    EXPECT_EQ(path.GetPath().ToStdString(), "/base/Resources/");
    EXPECT_EQ(fBridge.GetDBStructurePath(path), VE_OK);
    EXPECT_EQ(path.GetPath().ToStdString(), "/base/Project/base.8ZProject");

    // Checked on both sides: the value reaches the host's field, and the bridge reads it back from
    // there.
    fBridge.EnableAllTriggers(false);
    EXPECT_FALSE(host.fAll);
    EXPECT_FALSE(fBridge.AreAllTriggersEnabled());
}

TEST_F(SqlBridgeHost, PicturesAreReadFromFilesAndConverted)
{
    std::string folder = (std::filesystem::temp_directory_path() / "sqlbridge_pictXXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
    // folder then holds the real name.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string png("\x89PNG\r\n\x1A\n", 8);
    // The length is given because the bytes contain zeros; built from a plain C string, this part
    // would end at its first byte. With the 8 bytes before it the file is 33 bytes long, the size
    // expected from the loaded picture.
    png += std::string("\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89", 25);
    VFile pictureFile(VFilePath(VString((std::string(folder) + "/p.png").c_str())));
    VFile textFile(VFilePath(VString((std::string(folder) + "/t.txt").c_str())));
    ASSERT_EQ(pictureFile.SetContent(png.data(), png.size()), VE_OK);
    ASSERT_EQ(textFile.SetContent("hello", 5), VE_OK);

    // The caller owns the returned picture, so it goes into a unique_ptr. The two calls below that
    // expect null have nothing to release.
    std::unique_ptr<VPicture> picture(fBridge.LoadPictureFromFile(pictureFile));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetKindText().ToStdString(), "image/png");
    EXPECT_EQ(picture->GetDataSize(), png.size());
    EXPECT_FALSE(fBridge.LoadPictureFromFile(textFile));
    VFile missing(VFilePath(VString((std::string(folder) + "/none.png").c_str())));
    EXPECT_FALSE(fBridge.LoadPictureFromFile(missing));
    VErrorContext::Current().Clear();

    // A PNG is kept for a client that takes PNG; one whose pixels do not
    // decode gives the decoder's error; a value that is no picture 1107.
    VString pngExt(".png"), gifExt(".gif");
    EXPECT_EQ(fBridge.ConvertImageToPreferredFormat(*picture, {&pngExt}), VE_OK);
    // Only two things are fixed about this error: it is not success, and it is not the code given
    // for a value that is no picture. The picture must keep its PNG form after the failed
    // conversion.
    const VError failed = fBridge.ConvertImageToPreferredFormat(*picture, {&gifExt});
    EXPECT_NE(failed, VE_OK);
    EXPECT_NE(failed, kBridgeErr_NoLanguageProcess);
    EXPECT_EQ(picture->GetKindText().ToStdString(), "image/png");
    VErrorContext::Current().Clear();
    VLong number(3);
    EXPECT_EQ(fBridge.ConvertImageToPreferredFormat(number, {&pngExt}), kBridgeErr_NoLanguageProcess);

    (void)pictureFile.Delete();
    (void)textFile.Delete();
    // rmdir removes only an empty folder, so both files have to be deleted first.
    rmdir(folder.c_str());
}

TEST_F(SqlBridgeHost, AnSQLErrorOutsideALanguageProcessIsReportedAndDoesNotStop)
{
    const VError kSQLError = MakeError(FourCC("SQLS"), 1250);
    VString details("near FROM");
    // The false result tells the caller not to stop. The error goes to the current error context
    // instead, with the details stored under "statement".
    EXPECT_FALSE(fBridge.DisplaySQLErrorDialog(kSQLError, VString("Syntax error"), &details, 0, 0));
    VErrorContext& errors = VErrorContext::Current();
    // The count is exactly 1 because SetUp cleared the context. As an assertion it also ends the
    // test before GetLast is used on an empty context.
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetLastErrorCode(), kSQLError);
    EXPECT_EQ(errors.GetLast()->GetMessage().ToStdString(), "Syntax error");
    VString statement;
    EXPECT_TRUE(errors.GetLast()->GetString("statement", statement));
    EXPECT_EQ(statement.ToStdString(), "near FROM");
}

TEST(ClientAddress, MappedIPv4AddressesLoseTheirPrefix)
{
    // The prefix goes only when a dotted IPv4 address follows it. Other text after it, or nothing
    // at all, leaves the whole string as it came.
    const std::pair<const char*, const char*> cases[] = {
        {"::ffff:192.168.1.20", "192.168.1.20"},
        {"192.168.1.20", "192.168.1.20"},
        {"::ffff:not-an-address", "::ffff:not-an-address"},
        {"::ffff:", "::ffff:"},
        {"fe80::1", "fe80::1"},
        {"", ""},
    };
    for (auto& [in, out] : cases)
        EXPECT_EQ(BeautifyIPString(VString(in)).ToStdString(), out) << in;
}

TEST(WebRequest, EachScopePutsThePreviousRequestBack)
{
    // The table only keys by the context: any address stands for one.
    int slot = 0;
    auto* context = reinterpret_cast<const VDBLanguageContext*>(&slot);
    // These two only need to differ from each other and from null, since the test compares the
    // pointers and never calls through them.
    auto* outer = reinterpret_cast<IHTTPResponse*>(&slot + 1);
    auto* inner = reinterpret_cast<IHTTPResponse*>(&slot + 2);
    VUUID session;
    // Gives the session a value that is not null; a null one would count as no session, as the
    // inner scope shows.
    session.Regenerate();
    VString id;
    {
        StWebRequest first(context, outer, &session);
        EXPECT_EQ(GetHTTPResponse(context), outer);
        EXPECT_TRUE(GetWebSessionID(context, id));
        {
            // A call without a response keeps the current one; the null
            // session clears the session for the time of the call.
            const VUUID none;
            StWebRequest keep(context, nullptr, &none);
            EXPECT_EQ(GetHTTPResponse(context), outer);
            EXPECT_FALSE(GetWebSessionID(context, id));
            // Built without a session argument. At the closing brace the scopes end in reverse
            // order, second before keep, and each restores what it found, so outer and the session
            // are back afterwards.
            StWebRequest second(context, inner);
            EXPECT_EQ(GetHTTPResponse(context), inner);
        }
        EXPECT_EQ(GetHTTPResponse(context), outer);
        EXPECT_TRUE(GetWebSessionID(context, id));
    }
    // The outermost scope found nothing for this context, so nothing is left once it ends.
    EXPECT_EQ(GetHTTPResponse(context), nullptr);
    EXPECT_FALSE(GetWebSessionID(context, id));
    // With a null context no request is recorded, and the lookup for null gives null even while
    // this scope is alive.
    StWebRequest none(nullptr, outer);
    EXPECT_EQ(GetHTTPResponse(nullptr), nullptr);
}

}  // namespace
}  // namespace ovak
