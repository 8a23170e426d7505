// The design objects of a binary structure checked by the verify tool and
// mended by the compact tool: a damaged structure (shared and missing method
// code, a code resource nothing names; forms named alike in one list, two
// tables sharing one form list, a form resource no list names, a missing
// form) is reported, repaired, and then verifies clean; method code stored
// in the other byte order loads converted, and code whose conversion fails
// is reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "forms/binary/VIFFFormReader.h"
#include "language/tokens/V8ZTokens.h"
#include "maintenance/VDataTools.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "values/VTree.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The texts of the log's items of one kind ("error" or "warning").
std::vector<std::string> Items(const std::string& inLog, const std::string& inKind)
{
    std::vector<std::string> out;
    const std::string open = "<" + inKind + " ";
    for (size_t at = inLog.find(open); at != std::string::npos; at = inLog.find(open, at + 1)) {
        const size_t start = inLog.find('>', at) + 1;
        out.push_back(inLog.substr(start, inLog.find("</" + inKind + ">", start) - start));
    }
    return out;
}

procrec Method(const char* inName, int32_t inID)
{
    procrec r;
    std::memset(&r, 0, sizeof r);
    r.nameLength = uint8_t(std::strlen(inName));
    std::memcpy(r.name, inName, r.nameLength);
    r.id = inID;
    return r;
}

rform Form(const char* inName)
{
    rform r;
    std::memset(&r, 0, sizeof r);
    VFormList_resource::SetLegacyName(r, VString(inName));
    return r;
}

class StructureResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("structure_resources_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        std::ofstream(fRoot / "def.xml") << "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                            "</table><table name=\"Place\"><field name=\"ID\" type=\"4\"/></table>"
                                            "</base>";
        fStructure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZB").c_str()))));
        fData = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZD").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        SetApplicationLocalizationManager(nullptr);
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    V8ZDatabase_application* Open()
    {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        params->SetDataFileToOpen(fData.Get(), true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    // The verify tool's log of the whole file.
    std::string Verify()
    {
        VerifyDataTools tool(fStructure.Get(), fData.Get());
        tool.SetLogFolder(VFilePath(VString((fRoot / "logs/").c_str())));
        VString log;
        tool.GetLogPath(log);
        EXPECT_EQ(tool.Start(nullptr), VE_OK);
        return Read(log.ToStdString());
    }
    void Compact()
    {
        const fs::path target = fRoot / ("compacted" + std::to_string(++fCompactions) + ".8ZD");
        CompactDataTools tool(fStructure.Get(), fData.Get(), VFilePath(VString(target.c_str())));
        tool.SetLogFolder(VFilePath(VString((fRoot / "logs/").c_str())));
        EXPECT_EQ(tool.Start(nullptr), VE_OK);
    }
    static V8ZRepository_resource* Repository(V8ZDatabase* inDatabase)
    {
        return dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
    }
    fs::path fRoot;
    VRefPtr<VFile> fStructure, fData;
    int fCompactions = 0;
};

// Two methods sharing one code resource, a method whose code is missing and
// a code resource no method names: verify reports each; the compaction
// gives the second method and the one without code new code of their own and takes
// the orphan in as a project method; then nothing is reported.
TEST_F(StructureResources, MethodCodeIsSharedMissingOrOrphanThenRepaired)
{
    int32_t shared = 0, orphan = 0;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        V8ZRepository_resource* repository = Repository(db);
        ASSERT_NE(repository, nullptr);
        ASSERT_EQ(repository->CreateCommentMethod(VString("shared"), shared), 0);
        ASSERT_EQ(repository->CreateCommentMethod(VString("nobody's"), orphan), 0);
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        ASSERT_NE(methods, nullptr);
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(shared, Method("First", shared), nullptr));
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(shared, Method("Second", shared), nullptr));
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(999, Method("Lost", 999), nullptr));
    }
    SetHostDatabase(nullptr);
    const std::string log = Verify();
    const std::vector<std::string> errors = Items(log, "error");
    EXPECT_EQ(errors, (std::vector<std::string>{"8011/3 Second First", "8011/9 Lost"})) << log;
    EXPECT_EQ(Items(log, "warning"), (std::vector<std::string>{"8011/4 " + std::to_string(orphan)})) << log;
    EXPECT_NE(log.find("3 project methods"), std::string::npos) << log;

    Compact();
    const std::string after = Verify();
    EXPECT_TRUE(Items(after, "error").empty()) << after;
    EXPECT_TRUE(Items(after, "warning").empty()) << after;

    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VMethodList* methods = db->GetProjectMethodList();
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->GetMethodIDFromName(VString("First")), shared);
    const int32_t second = methods->GetMethodIDFromName(VString("Second"));
    EXPECT_NE(second, shared);
    EXPECT_NE(second, 0);
    // The method whose code was missing gets new code of its own.
    const int32_t lost = methods->GetMethodIDFromName(VString("Lost"));
    EXPECT_NE(lost, 999);
    EXPECT_TRUE(db->GetFirstResourceContainer()->FindID(kMethodCodeResourceType, lost));
    EXPECT_EQ(methods->GetMethodIDFromName(VString(("___Orphan___" + std::to_string(orphan)).c_str())), orphan);
}

// Forms named alike in the project list, a table sharing another's list, a
// form resource that no list names and a form whose resource is missing:
// verify reports each; the compaction renames, gives the table its own
// list and form, takes the orphan into the project list and makes the
// missing form again, empty; then nothing is reported.
TEST_F(StructureResources, DamagedFormListsAreReportedAndRepaired)
{
    static const char kForm[] = "FORM\0\0\0\4LAYO";
    int32_t personList = 0;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        for (int32_t id : {101, 102, 103, 104})
            ASSERT_EQ(
                store->AddResData(kForm, int32_t(sizeof kForm - 1), kFormResourceTypeFO8Z, id, nullptr, nullptr, true),
                0);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->AddFormWithLegacyInfo(101, Form("Entrée"), nullptr));
        ASSERT_TRUE(project->AddFormWithLegacyInfo(102, Form("entree"), nullptr));
        ASSERT_TRUE(project->AddFormWithLegacyInfo(105, Form("Gone"), nullptr));
        auto* person = dynamic_cast<VFormList_resource*>(db->GetCritHandle(1)->GetFormList());
        ASSERT_NE(person, nullptr);
        ASSERT_TRUE(person->AddFormWithLegacyInfo(103, Form("Input"), nullptr));
        personList = person->GetResourceID();
        StParamEdit edit(db);
        std::vector<uint8_t>* block = edit.GetBlock();
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(
            db_SetParamLong(*block, db_GetParamTableEntryOffset(*block, 2) + kParamEntryOffset_FormList, personList));
        ASSERT_TRUE(edit.Flush(true));
    }
    SetHostDatabase(nullptr);
    const std::string log = Verify();
    EXPECT_EQ(Items(log, "error"), (std::vector<std::string>{"8011/25 entree", "8011/28 Gone 105",
                                                             "8011/23 Place Person", "8011/21 Input Input"}))
        << log;
    EXPECT_EQ(Items(log, "warning"), (std::vector<std::string>{"8011/24 104"})) << log;

    Compact();
    const std::string after = Verify();
    // The missing form is made again, empty.
    EXPECT_TRUE(Items(after, "error").empty()) << after;
    EXPECT_TRUE(Items(after, "warning").empty()) << after;

    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetNthFormName(2).ToStdString(), "entree1");
    EXPECT_EQ(project->GetFormIDFromName(VString("___Orphan___104")), 104);
    auto* place = dynamic_cast<VFormList_resource*>(db->GetCritHandle(2)->GetFormList());
    ASSERT_NE(place, nullptr);
    EXPECT_NE(place->GetResourceID(), personList);
    // Its form got a copy of its own too.
    const int32_t input = place->GetFormIDFromName(VString("Input"));
    EXPECT_NE(input, 103);
    EXPECT_TRUE(db->GetFirstResourceContainer()->FindID(kFormResourceTypeFO8Z, input));
    // The form made again is an empty form of pages 0 and 1.
    VBlobWithPtr gone;
    bool swap = false;
    ASSERT_EQ(db->GetFirstResourceContainer()->GetResBlob(kFormResourceTypeFO8Z, 105, false, gone, &swap), 0);
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    EXPECT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(gone.GetDataPtr()), gone.GetSize(), db, nullptr,
                                      objects, complete));
    EXPECT_TRUE(objects.empty());
    EXPECT_TRUE(complete);
}

// A database method sharing a project method's code and a trigger whose
// code is missing: the project method gets code of its own, the trigger is
// detached from the table.
TEST_F(StructureResources, DatabaseMethodAndTriggerCodeAreMended)
{
    // Database methods are named by the application's strings.
    VRefPtr<VXliffLocalizationManager> strings =
        AdoptRef(VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj"));
    ASSERT_TRUE(strings);
    SetApplicationLocalizationManager(strings.Get());
    int32_t shared = 0;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        V8ZRepository_resource* repository = Repository(db);
        ASSERT_NE(repository, nullptr);
        ASSERT_EQ(repository->CreateCommentMethod(VString("shared"), shared), 0);
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        ASSERT_NE(methods, nullptr);
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(shared, Method("First", shared), nullptr));
        ASSERT_TRUE(repository->RepairDatabaseMethodID(1, shared));
        StParamEdit edit(db);
        std::vector<uint8_t>* block = edit.GetBlock();
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(
            db_SetParamLong(*block, db_GetParamTableEntryOffset(*block, 1) + kParamEntryOffset_TriggerMethod, 998));
        ASSERT_TRUE(edit.Flush(true));
    }
    SetHostDatabase(nullptr);
    const std::string log = Verify();
    const std::vector<std::string> errors = Items(log, "error");
    ASSERT_EQ(errors.size(), 2u) << log;
    EXPECT_NE(errors[0].find("Person"), std::string::npos) << log;
    // The database method has the code first, under its localized name.
    EXPECT_EQ(errors[1], "The method First uses the code of On Startup.") << log;

    Compact();
    const std::string after = Verify();
    EXPECT_TRUE(Items(after, "error").empty()) << after;
    EXPECT_TRUE(Items(after, "warning").empty()) << after;

    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    // Database methods are checked first: the project method is the second
    // owner and gets new code.
    EXPECT_EQ(Repository(db)->GetDatabaseMethodID(1), shared);
    const int32_t first = db->GetProjectMethodList()->GetMethodIDFromName(VString("First"));
    EXPECT_NE(first, shared);
    EXPECT_TRUE(db->GetFirstResourceContainer()->FindID(kMethodCodeResourceType, first));
    EXPECT_EQ(db->GetTriggerMethodID(db->GetCritHandle(1)), 0);
}

// Rewrites a method code resource of the open structure in storage (big-
// endian) order and marks it so, as an older structure keeps it; with
// inDamage its line count then claims a line more than it holds.
void StoreInTheOtherOrder(V8ZDatabase_application* inDatabase, int32_t inID, bool inDamage)
{
    auto* store = dynamic_cast<CPseudoResDB8Z*>(inDatabase->GetFirstResourceContainer());
    ASSERT_NE(store, nullptr);
    VBlobWithPtr native;
    bool swap = true;
    ASSERT_EQ(store->GetResBlob(kMethodCodeResourceType, inID, false, native, &swap), 0);
    ASSERT_FALSE(swap);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(native.GetDataPtr()),
                               static_cast<const uint8_t*>(native.GetDataPtr()) + native.GetSize());
    ASSERT_EQ(SwapProc8Z(false, int32_t(bytes.size()), bytes.data()), 0);
    if (inDamage)
        bytes[9] = uint8_t(bytes[9] + 1);   // the big-endian line count's low byte
    CDB8ZBase* base = store->GetDB8ZBase();
    ASSERT_NE(base, nullptr);
    VRefPtr<CDB8ZTable> table = AdoptRef(base->RetainTableByName(VString("Resources")));
    ASSERT_TRUE(table);
    VRefPtr<CDB8ZBaseContext> context = AdoptRef(base->NewContext());
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all = AdoptRef(table->AllRecords(context.Get(), err));
    bool patched = false;
    for (int32_t rid : all->GetIDs()) {
        VRefPtr<CDB8ZRecord> r = AdoptRef(table->LoadRecord(rid, DB8Z_Lock, context.Get(), err));
        if (!r || uint32_t(r->GetFieldValue(kResField_Type)->GetLong()) != kMethodCodeResourceType ||
            r->GetFieldValue(kResField_ID)->GetLong() != inID)
            continue;
        ASSERT_EQ(r->SetFieldValue(kResField_Data, VBlobWithPtr(bytes.data(), bytes.size())), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kResField_LittleEndian, VBoolean(false)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
        patched = true;
    }
    ASSERT_TRUE(patched);
}

// A method whose code an older machine stored big-endian loads in the
// platform's order and verifies clean; one whose lines do not hold is
// reported as code of the other byte order, not analysed further.
TEST_F(StructureResources, MethodCodeOfTheOtherByteOrder)
{
    ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    int32_t turned = 0, broken = 0;
    std::string expected;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        V8ZRepository_resource* repository = Repository(db);
        ASSERT_NE(repository, nullptr);
        ASSERT_EQ(repository->CreateCommentMethod(VString("turned"), turned), 0);
        ASSERT_EQ(repository->CreateCommentMethod(VString("broken"), broken), 0);
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        ASSERT_NE(methods, nullptr);
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(turned, Method("Turned", turned), nullptr));
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(broken, Method("Broken", broken), nullptr));
        VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(turned, nullptr));
        ASSERT_TRUE(tokens);
        expected = std::to_string(tokens->GetCount());
        StoreInTheOtherOrder(db, turned, false);
        StoreInTheOtherOrder(db, broken, true);
    }
    SetHostDatabase(nullptr);
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        int16_t error = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(Repository(db)->RetainTokensByID(turned, &error));
        ASSERT_TRUE(tokens) << error;
        EXPECT_EQ(std::to_string(tokens->GetCount()), expected);
        EXPECT_EQ(Repository(db)->RetainTokensByID(broken, &error), nullptr);
        EXPECT_EQ(error, kPseudoRes_Failed);
    }
    SetHostDatabase(nullptr);
    VSwapMgr::SetErrSwap(true);   // a flag left by an earlier conversion is not this method's
    const std::string log = Verify();
    EXPECT_TRUE(Items(log, "error").empty()) << log;
    const std::vector<std::string> warnings = Items(log, "warning");
    ASSERT_EQ(warnings.size(), 1u) << log;
    EXPECT_EQ(warnings[0].rfind("[l.0] : ", 0), 0u) << log;
    EXPECT_TRUE(warnings[0].find("other byte order") != std::string::npos ||
                warnings[0].find("8012/23") != std::string::npos)
        << log;
    EXPECT_NE(log.find("Turned : " + expected + " lines"), std::string::npos) << log;
    VSwapMgr::SetErrSwap(false);
}

// Names that clash with the object notation: a table and a field whose
// names hold ".", "[" or "]" are errors of a structure that uses the dot
// syntax (the current structure version); nothing is renamed.
TEST_F(StructureResources, TableAndFieldNamesWithObjectCharactersAreReported)
{
    fs::remove(fRoot / "Bin.8ZB");
    std::ofstream(fRoot / "dots.xml") << "<base name=\"Bin\"><table name=\"Or.der\"><field name=\"ID\" type=\"4\"/>"
                                         "<field name=\"Line[1]\" type=\"4\"/></table></base>";
    auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "dots.xml").c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
    ASSERT_NE(Open(), nullptr);
    SetHostDatabase(nullptr);
    const std::vector<std::string> expected{"8012/32710 Or.der", "8012/32711 Or.der Line[1]"};
    EXPECT_EQ(Items(Verify(), "error"), expected);
    Compact();
    EXPECT_EQ(Items(Verify(), "error"), expected);
}

// An Explorer folder naming a table, method and form that do not exist,
// itself, and then a member of an unknown kind (which ends what can be
// read): each is reported; the compaction keeps the members that exist.
TEST_F(StructureResources, ExplorerFoldersKeepOnlyWhatExists)
{
    constexpr uint32_t kGroup = 0x23475250;   // "#GRP"
    constexpr int32_t kFolder = 7;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->AddFormWithLegacyInfo(55, Form("Kept"), nullptr));
        const int32_t words[] = {251, 1, 1, 1, 9, 2, 4242, 24, 55, 24, 56, 23, kFolder, 99, 1, 1, 2, -1};
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        ASSERT_EQ(store->AddResData(words, int32_t(sizeof words), kGroup, kFolder, nullptr, nullptr, true), 0);
        ASSERT_EQ(store->SetResName(kGroup, kFolder, VString("Tools")), 0);
    }
    SetHostDatabase(nullptr);
    const std::string log = Verify();
    EXPECT_EQ(Items(log, "warning"),
              (std::vector<std::string>{"8011/15 9", "8011/16 4242", "8011/17 56", "8011/18 99"}))
        << log;
    // The form resource of "Kept" is missing: that is the only error left.
    EXPECT_EQ(Items(log, "error"), (std::vector<std::string>{"8011/28 Kept 55", "8011/20 7"})) << log;

    Compact();
    const std::string after = Verify();
    EXPECT_TRUE(Items(after, "warning").empty()) << after;
    EXPECT_TRUE(Items(after, "error").empty()) << after;
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VBlobWithPtr kept;
    bool swap = false;
    ASSERT_EQ(db->GetFirstResourceContainer()->GetResBlob(kGroup, kFolder, false, kept, &swap), 0);
    const std::vector<int32_t> expected{251, 1, 1, 24, 55, -1};
    ASSERT_EQ(kept.GetSize(), expected.size() * 4);
    EXPECT_EQ(std::memcmp(kept.GetDataPtr(), expected.data(), kept.GetSize()), 0);
}

}   // namespace

// A form whose objects are damaged (two objects of one name, a name with a
// tab, fields of a missing table and of a missing field, an object method
// sharing a project method's code and one whose code is missing), a code
// resource nothing uses, two tips of one number and a choice list missing
// from the directory: verify reports each. The compaction takes the orphan
// in, mends the tips and the choice lists; the objects stay as they are, as
// the form is not written back, and are reported again.
TEST_F(StructureResources, FormObjectsTipsAndChoiceListsAreChecked)
{
    using namespace binaryformtest;
    int32_t shared = 0, orphan = 0;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        V8ZRepository_resource* repository = Repository(db);
        ASSERT_NE(repository, nullptr);
        ASSERT_EQ(repository->CreateCommentMethod(VString("shared"), shared), 0);
        ASSERT_EQ(repository->CreateCommentMethod(VString("nobody's"), orphan), 0);
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        ASSERT_NE(methods, nullptr);
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(shared, Method("First", shared), nullptr));

        Writer layo{false, {}};
        layo.Id("LAYO");
        Writer pages{false, {}};
        pages.N(1, 2);
        layo.Chunk("PAG#", pages);
        Writer end{false, {}};
        end.N(0, 2);
        layo.Chunk("PAGE", end);
        for (const char* name : {"dup", "dup", "tab\tname"}) {
            Writer rect{false, {}};
            Bounds(rect, 0, 0, 10, 10);
            ShapeTail(rect, name, 0, 1, 0, 0);
            layo.Chunk("RECT", rect);
        }
        layo.Chunk("FILD", FieldChunk(false, 0, "noTable", 9, 1));
        layo.Chunk("FILD", FieldChunk(false, 0, "noField", 1, 7));
        layo.Chunk("FILD", FieldChunk(false, shared, "sharer", 1, 1));
        layo.Chunk("FILD", FieldChunk(false, 999, "lost", 1, 1));
        // Variable objects: one sharing a method, a variable named in the
        // older way, a button showing a picture resource, an entry with a
        // filter that does not exist.
        VarSpec sharing;
        sharing.name = "go";
        sharing.variable = "bGo";
        sharing.method = shared;
        layo.Chunk("VAR ", VarChunk(false, sharing));
        VarSpec dotted;
        dotted.name = "old";
        dotted.variable = "my.var";
        dotted.subtype = 0;
        layo.Chunk("VAR ", VarChunk(false, dotted));
        VarSpec reference = dotted;   // a field reference is no variable: not reported
        reference.name = "ref";
        reference.variable = "[Person]ID";
        layo.Chunk("VAR ", VarChunk(false, reference));
        VarSpec picture;
        picture.name = "pictured";
        picture.variable = "b3D";
        picture.subtype = 18;
        picture.format = "Go;PICT:12;file:back.png";
        layo.Chunk("VAR ", VarChunk(false, picture));
        Writer filtered = FieldChunk(false, 0, "filtered", 1, 1);
        const std::vector<uint8_t> filter = {2, 0, 0, 0, '&', 0, '9', 0};   // the field's "&9"
        auto at = std::search(filtered.b.begin(), filtered.b.end(), filter.begin(), filter.end());
        ASSERT_NE(at, filtered.b.end());
        at[4] = '|';
        at[6] = 'Z';
        layo.Chunk("FILD", filtered);
        // An entry whose choice list does not exist; its excluded values' list is 5.
        layo.Chunk("SATT", SattChunk(false, 9, -1, 5));
        layo.Chunk("FILD", FieldChunk(false, 0, "listed", 1, 1));
        Writer library{false, {}};
        Bounds(library, 0, 0, 10, 10);
        library.N(uint16_t(-3), 2);   // a picture resource of the older forms
        PString(library, "");
        PString(library, "icon");
        layo.Chunk("SPIC", library);
        layo.Chunk("PAGE", end);
        Writer doc{false, {}};
        doc.Chunk("FORM", layo);
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        ASSERT_EQ(
            store->AddResData(doc.b.data(), int32_t(doc.b.size()), kFormResourceTypeFO8Z, 101, nullptr, nullptr, true),
            0);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->AddFormWithLegacyInfo(101, Form("Card"), nullptr));

        // Two tips of number 3 in the index.
        std::vector<uint8_t> index;
        for (const char* name : {"one", "two"}) {
            uint8_t record[18] = {0};
            record[0] = uint8_t(std::strlen(name));
            std::memcpy(record + 1, name, record[0]);
            const int16_t number = 3;
            std::memcpy(record + 16, &number, 2);
            index.insert(index.end(), record, record + sizeof record);
        }
        ASSERT_EQ(store->AddResData(index.data(), int32_t(index.size()), VTipsManager_resource::kIndexType, 0, nullptr,
                                    nullptr, true),
                  0);
        // A choice list the directory does not name.
        VTree list;
        const std::vector<uint8_t> stored = VEnumManager_resource::MakeListResource(list);
        ASSERT_EQ(store->AddResData(stored.data(), int32_t(stored.size()), VEnumManager_resource::kListType, 5, nullptr,
                                    nullptr, true),
                  0);
    }
    SetHostDatabase(nullptr);
    const std::vector<std::string> objectErrors{"8011/3 Card.Page1.sharer First", "8011/9 Card.Page1.lost",
                                                "8011/3 Card.Page1.go (bGo) First"};
    const std::vector<std::string> objectWarnings{"8007/2 dup Card 1",
                                                  "8007/1 Card.Page1.tab name (tab%9name)",
                                                  "8011/5 Card.Page1.noTable",
                                                  "8011/6 Card.Page1.noField",
                                                  "8011/32 Card.Page1.pictured (b3D) PICT 12",
                                                  "8011/22 Card.Page1.filtered",
                                                  "8011/32 Card.Page1.icon PICT -3"};
    // The repair takes the missing list away; list 5 is taken into the
    // lists' directory.
    const std::string listed = "8011/7 Card.Page1.listed";
    const std::string log = Verify();
    // The structure uses the dot syntax: a variable named in the older way is
    // an error there.
    const std::string dotted = "8012/32712 my.var Card.Page1";
    std::vector<std::string> errors = objectErrors;
    errors.push_back(dotted);
    errors.push_back("8014/1 5");
    EXPECT_EQ(Items(log, "error"), errors) << log;
    std::vector<std::string> warnings = objectWarnings;
    warnings.insert(warnings.end() - 1, listed);
    warnings.push_back("8022/1 3 two");
    warnings.push_back("8011/4 " + std::to_string(orphan));
    EXPECT_EQ(Items(log, "warning"), warnings) << log;

    // The objects sharing a method or missing theirs get new methods, written
    // into the stored form; what lies in the objects' own texts stays.
    Compact();
    const std::string after = Verify();
    EXPECT_EQ(Items(after, "error"), std::vector<std::string>{dotted}) << after;
    EXPECT_EQ(Items(after, "warning"), objectWarnings) << after;
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(
        db->GetProjectMethodList()->GetMethodIDFromName(VString(("___Orphan___" + std::to_string(orphan)).c_str())),
        orphan);
}

// Two forms sharing one form resource whose field has an object method:
// the compaction gives the second form a copy whose field has a copy of the
// method, so that nothing is shared any more.
TEST_F(StructureResources, ACopiedFormGetsCopiesOfItsObjectMethods)
{
    using namespace binaryformtest;
    int32_t methods[2] = {0, 0};   // one for each pair of forms
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        V8ZRepository_resource* repository = Repository(db);
        ASSERT_NE(repository, nullptr);
        ASSERT_EQ(repository->CreateCommentMethod(VString("object method"), methods[0]), 0);
        ASSERT_EQ(repository->CreateCommentMethod(VString("other object method"), methods[1]), 0);
        for (bool big : {false, true}) {
            const int32_t method = methods[big ? 1 : 0];
            Writer layo{big, {}};
            layo.Id("LAYO");
            Writer pages{big, {}};
            pages.N(1, 2);
            layo.Chunk("PAG#", pages);
            Writer end{big, {}};
            end.N(0, 2);
            layo.Chunk("PAGE", end);
            layo.Chunk("FILD", FieldChunk(big, method, "entry", 1, 1));
            layo.Chunk("PAGE", end);
            Writer doc{big, {}};
            doc.Chunk("FORM", layo);
            const int32_t id = big ? 202 : 201;
            ASSERT_EQ(db->GetFirstResourceContainer()->AddResData(doc.b.data(), int32_t(doc.b.size()),
                                                                  kFormResourceTypeFO8Z, id, nullptr, nullptr, true),
                      0);
            auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
            ASSERT_NE(project, nullptr);
            const std::string first = big ? "C" : "A", second = big ? "D" : "B";
            ASSERT_TRUE(project->AddFormWithLegacyInfo(id, Form(first.c_str()), nullptr));
            ASSERT_TRUE(project->AddFormWithLegacyInfo(id, Form(second.c_str()), nullptr));
        }
    }
    SetHostDatabase(nullptr);
    const std::string log = Verify();
    // The forms share their resources, and the objects of the second form
    // of each pair are those of the first: checked once.
    EXPECT_EQ(Items(log, "error"), (std::vector<std::string>{"8011/21 B A", "8011/21 D C"})) << log;

    Compact();
    const std::string after = Verify();
    EXPECT_TRUE(Items(after, "error").empty()) << after;
    EXPECT_TRUE(Items(after, "warning").empty()) << after;
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    std::vector<int32_t> found;
    for (const char* name : {"A", "B", "C", "D"}) {
        SCOPED_TRACE(name);
        const int32_t id = project->GetFormIDFromName(VString(name));
        VBlobWithPtr bytes;
        bool swap = false;
        ASSERT_EQ(db->GetFirstResourceContainer()->GetResBlob(kFormResourceTypeFO8Z, id, false, bytes, &swap), 0);
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        ASSERT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize(), db, nullptr,
                                          objects, complete));
        ASSERT_EQ(objects.size(), 1u);
        found.push_back(objects[0].methodID);
        EXPECT_TRUE(db->GetFirstResourceContainer()->FindID(kMethodCodeResourceType, objects[0].methodID));
    }
    // The first form of each pair keeps its method, the copy has its own,
    // written in the byte order of its form.
    EXPECT_EQ(found[0], methods[0]);
    EXPECT_EQ(found[2], methods[1]);
    for (int32_t copy : {found[1], found[3]}) {
        EXPECT_NE(copy, 0);
        EXPECT_NE(copy, methods[0]);
        EXPECT_NE(copy, methods[1]);
    }
    EXPECT_NE(found[1], found[3]);
}

// Three lists naming form 1, as older conversions left them: at the next
// opening the project list keeps it and the two table forms get new empty
// forms of their own, named after their old names; the structure then
// verifies clean and the repair is not done again.
TEST_F(StructureResources, FormOneNamedByThreeListsIsGivenToTheFirst)
{
    InstallBinaryFormModel();
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        const std::vector<uint8_t> form = MakeEmptyBinaryForm();
        ASSERT_EQ(db->GetFirstResourceContainer()->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z,
                                                              1, nullptr, nullptr, true),
                  0);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->AddFormWithLegacyInfo(1, Form("Main"), nullptr));
        for (int16_t table : {1, 2}) {
            auto* list = dynamic_cast<VFormList_resource*>(db->GetCritHandle(table)->GetFormList());
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(
                list->AddFormWithLegacyInfo(1, Form(table == 1 ? "Card" : "A name of thirty-one letters"), nullptr));
        }
        StParamEdit edit(db);
        std::vector<uint8_t>* block = edit.GetBlock();
        ASSERT_NE(block, nullptr);
        (*block)[kParamOffset_FormIDsRepaired] = 0;
        ASSERT_TRUE(edit.Flush(true));
    }
    std::vector<int32_t> given;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->GetParamRecord()[kParamOffset_FormIDsRepaired], kFormIDsRepaired);
        EXPECT_EQ(db->GetProjectFormList()->GetFormIDFromName(VString("Main")), 1);
        for (int16_t table : {1, 2}) {
            auto* list = dynamic_cast<VFormList_resource*>(db->GetCritHandle(table)->GetFormList());
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetCount(), 1);
            const int32_t id = list->GetNthFormID(1);
            EXPECT_NE(id, 1);
            EXPECT_TRUE(db->GetFirstResourceContainer()->FindID(kFormResourceTypeFO8Z, id));
            const std::string name = list->GetNthFormName(1).ToStdString();
            // The new name is cut to 31 characters.
            const std::string expected =
                std::string(table == 1 ? "Card" : "A name of thirty-one letters") + "_Recover_" + std::to_string(id);
            EXPECT_EQ(name, expected.substr(0, 31));
            given.push_back(id);
        }
        EXPECT_NE(given[0], given[1]);
    }
    SetHostDatabase(nullptr);
    const std::string log = Verify();
    EXPECT_TRUE(Items(log, "error").empty()) << log;
    EXPECT_TRUE(Items(log, "warning").empty()) << log;
    // Once done, the repair is not done again.
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(dynamic_cast<VFormList_resource*>(db->GetCritHandle(1)->GetFormList())->GetNthFormID(1), given[0]);
}

namespace {

std::vector<uint8_t> BagBytes(const VValueBag& inBag)
{
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    EXPECT_EQ(inBag.WriteToStream(&stream), VE_OK);
    EXPECT_EQ(stream.CloseWriting(), VE_OK);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    return std::vector<uint8_t>(bytes, bytes + stream.GetDataSize());
}

// A menu item's bag: its title and its custom data.
VRefPtr<VValueBag> MenuItem(const char* inTitle, int32_t inAction, const char* inIcon = "", bool inSeparator = false)
{
    auto item = AdoptRef(new VValueBag());
    EXPECT_TRUE(item->SetString(VValueBag::StKey("String"), VString(inTitle)));
    auto data = AdoptRef(new VValueBag());
    EXPECT_TRUE(data->SetLong(VValueBag::StKey("8Z_standard_action"), inAction));
    EXPECT_TRUE(data->SetBool(VValueBag::StKey("8Z_separator"), inSeparator));
    if (*inIcon != 0) {
        EXPECT_TRUE(data->SetString(VValueBag::StKey("8Z_ItemIcon"), VString(inIcon)));
    }
    EXPECT_TRUE(item->AddElement(VValueBag::StKey("CustomData"), data.Get()));
    return item;
}

}   // namespace

// The stored menu bars of a binary database: the running database knows
// them by number; a form naming a bar that does not exist, a bar picture
// of a picture resource, an item icon of a resource or of an unknown kind
// and items of standard actions that do not exist are reported; the
// compaction clears those actions and writes the menu back.
TEST_F(StructureResources, MenuBarsAndTheirMenusAreChecked)
{
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        const int32_t list[] = {2, 1, 5};
        ASSERT_EQ(store->AddResData(list, int32_t(sizeof list), kMenuBarListType, 0, nullptr, nullptr, true), 0);
        for (int32_t number : {1, 5}) {
            VValueBag bar;
            if (number == 5) {
                auto data = AdoptRef(new VValueBag());
                EXPECT_TRUE(data->SetString(VValueBag::StKey("8Z_menu_bar_picture"), VString("PICT:300")));
                EXPECT_TRUE(bar.AddElement(VValueBag::StKey("CustomData"), data.Get()));
            }
            const std::vector<uint8_t> bytes = BagBytes(bar);
            ASSERT_EQ(
                store->AddResData(bytes.data(), int32_t(bytes.size()), kMenuBarType, number, nullptr, nullptr, true),
                0);
            ASSERT_EQ(store->SetResName(kMenuBarType, number, VString(number == 1 ? "Main" : "Tools")), 0);
        }
        VValueBag menu;
        EXPECT_TRUE(menu.AddElement(VValueBag::StKey("MenuItem"), MenuItem("Open", 12).Get()));
        EXPECT_TRUE(menu.AddElement(VValueBag::StKey("MenuItem"), MenuItem("Gone", 45, "cicn:7").Get()));
        EXPECT_TRUE(menu.AddElement(VValueBag::StKey("MenuItem"), MenuItem("", 41, "", true).Get()));
        EXPECT_TRUE(menu.AddElement(VValueBag::StKey("MenuItem"), MenuItem("Odd", 0, "nowhere.png").Get()));
        const std::vector<uint8_t> bytes = BagBytes(menu);
        ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), kMenuType, 32001, nullptr, nullptr, true), 0);
        ASSERT_EQ(store->SetResName(kMenuType, 32001, VString("File")), 0);

        // The running database knows the bars by their numbers.
        ASSERT_TRUE(ReloadMenuBars(db));
        VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(db));
        ASSERT_TRUE(bars);
        EXPECT_FALSE(bars->GetTreeMenuRefFrom8ZID(5).IsEmpty());
        EXPECT_EQ(bars->FindMenuBar(VString("Main")), bars->GetTreeMenuRefFrom8ZID(1));
        EXPECT_TRUE(bars->GetTreeMenuRefFrom8ZID(7).IsEmpty());

        const std::vector<uint8_t> form = MakeEmptyBinaryForm();
        ASSERT_EQ(
            store->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 101, nullptr, nullptr, true),
            0);
        ASSERT_EQ(
            store->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 102, nullptr, nullptr, true),
            0);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        rform withBar = Form("WithBar"), lost = Form("Lost");
        withBar.menubarID = -5;   // project forms give minus the number
        lost.menubarID = -7;
        ASSERT_TRUE(project->AddFormWithLegacyInfo(101, withBar, nullptr));
        ASSERT_TRUE(project->AddFormWithLegacyInfo(102, lost, nullptr));
    }
    SetHostDatabase(nullptr);
    const std::vector<std::string> kept{"8013/6 Tools PICT 300", "8013/3 File Gone cicn 7",
                                        "8013/4 File Odd nowhere.png"};
    const std::string log = Verify();
    EXPECT_EQ(Items(log, "error"),
              (std::vector<std::string>{"8011/10 Lost", "8013/1 File Gone", "8013/1 File Separator"}))
        << log;
    EXPECT_EQ(Items(log, "warning"), kept) << log;

    Compact();
    const std::string after = Verify();
    EXPECT_EQ(Items(after, "error"), std::vector<std::string>{"8011/10 Lost"}) << after;
    EXPECT_EQ(Items(after, "warning"), kept) << after;
}

// The picture library step: a library picture kept only in the older
// picture format is reported, and so are the form objects, menu bar
// pictures and menu item icons that show it; pictures in current formats
// and references to other library pictures are not.
TEST_F(StructureResources, LibraryPicturesInTheOlderFormatAndWhatShowsThemAreReported)
{
    using namespace binaryformtest;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(db));
        const uint8_t older[] = {0, 10, 0, 0, 0, 0, 0, 2, 0, 2, 0x11, 0x01};
        VPicture old, current;
        ASSERT_EQ(old.FromPtr(older, sizeof older, VString("image/x-pict")), VE_OK);
        const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
        ASSERT_EQ(current.FromPtr(png, sizeof png, VString("image/png")), VE_OK);
        int32_t id = 7;
        ASSERT_EQ(library->AddPicture(nullptr, id, VString(""), old, 0), VE_OK);
        id = 8;
        ASSERT_EQ(library->AddPicture(nullptr, id, VString("Fresh"), current, 0), VE_OK);

        Writer layo{false, {}};
        layo.Id("LAYO");
        Writer pages{false, {}};
        pages.N(1, 2);
        layo.Chunk("PAG#", pages);
        Writer end{false, {}};
        end.N(0, 2);
        layo.Chunk("PAGE", end);
        for (auto [number, name] : {std::pair{7, "old"}, {8, "fresh"}}) {
            Writer picture{false, {}};
            Bounds(picture, 0, 0, 10, 10);
            picture.N(uint16_t(number), 2);
            PString(picture, "");
            PString(picture, name);
            layo.Chunk("SPIC", picture);
        }
        VarSpec button;
        button.name = "pictured";
        button.variable = "b3D";
        button.subtype = 18;
        button.format = "Go;PICT:12;pictlib:7";
        layo.Chunk("VAR ", VarChunk(false, button));
        layo.Chunk("PAGE", end);
        Writer doc{false, {}};
        doc.Chunk("FORM", layo);
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        ASSERT_EQ(
            store->AddResData(doc.b.data(), int32_t(doc.b.size()), kFormResourceTypeFO8Z, 101, nullptr, nullptr, true),
            0);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->AddFormWithLegacyInfo(101, Form("Card"), nullptr));

        const int32_t list[] = {1, 1};
        ASSERT_EQ(store->AddResData(list, int32_t(sizeof list), kMenuBarListType, 0, nullptr, nullptr, true), 0);
        VValueBag bar;
        auto data = AdoptRef(new VValueBag());
        EXPECT_TRUE(data->SetString(VValueBag::StKey("8Z_menu_bar_picture"), VString("pictlib:7")));
        EXPECT_TRUE(bar.AddElement(VValueBag::StKey("CustomData"), data.Get()));
        std::vector<uint8_t> bytes = BagBytes(bar);
        ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), kMenuBarType, 1, nullptr, nullptr, true), 0);
        ASSERT_EQ(store->SetResName(kMenuBarType, 1, VString("Main")), 0);
        VValueBag menu;
        EXPECT_TRUE(menu.AddElement(VValueBag::StKey("MenuItem"), MenuItem("Open", 12, "?7").Get()));
        EXPECT_TRUE(menu.AddElement(VValueBag::StKey("MenuItem"), MenuItem("New", 12, "pictlib:8").Get()));
        bytes = BagBytes(menu);
        ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), kMenuType, 32001, nullptr, nullptr, true), 0);
        ASSERT_EQ(store->SetResName(kMenuType, 32001, VString("File")), 0);
    }
    SetHostDatabase(nullptr);
    // An empty picture name is written as two double quotes.
    const std::string log = Verify();
    EXPECT_EQ(Items(log, "warning"),
              (std::vector<std::string>{"8011/34 7 &quot;&quot;", "8011/33 Card.Page1.old 7 &quot;&quot;",
                                        "8011/32 Card.Page1.pictured (b3D) PICT 12",
                                        "8011/33 Card.Page1.pictured (b3D) 7 &quot;&quot;", "8013/5 Main 7",
                                        "8013/2 File Open 7"}))
        << log;
}
