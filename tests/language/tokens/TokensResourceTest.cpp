// Storing tokenized methods as resources of a binary database: through the
// database's method repository, read back from the same store; a database
// that keeps no resources answers -38 and hands back no number.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "database/V8ZDatabase.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

using namespace ovak;

namespace {

// Each test makes a real database file in a temporary folder, opens a resource store over its base
// and attaches that store to a small database object that hands out the base. Methods built from
// short token lines are written or added through the token object, then fetched by number through
// the repository, where the line count tells which method came back. The base has to exist before
// the store, and the store has to be attached before the repository is initialised; teardown
// closes the store before the base.
class StoreDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    VRefPtr<CDB8ZBase> fBase;
};

class TokensResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and fDir
        // takes the path once the folder exists.
        std::string pattern = (std::filesystem::temp_directory_path() / "core5tokXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        const std::string path = fDir + "/db.8zs";
        VError err = VE_OK;
        fDatabase = AdoptRef(new StoreDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(path.c_str()), nullptr, err));
        ASSERT_TRUE(fDatabase->fBase);
        VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(path.c_str()))));
        fStore = fManager.OpenDB8Z(file.Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        fDatabase->SetFirstResourceContainer(fStore);
        ASSERT_TRUE(InitDatabaseRepository(*fDatabase, false));
    }
    void TearDown() override
    {
        if (fStore != nullptr)
            fStore->Close(true);
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        std::error_code ignored;
        // The error_code overload reports a failure without throwing, so a folder that can't be
        // removed doesn't fail the test.
        std::filesystem::remove_all(fDir, ignored);
    }

    // A method of inLines lines, each "( )".
    static VRefPtr<V8ZTokens> Method(int inLines)
    {
        VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::Create());
        for (int i = 0; i < inLines; ++i) {
            V8ZFormulaBuilder b;
            // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
            EXPECT_TRUE(b.PutKeyword(pareng) && b.PutKeyword(parend));
            EXPECT_TRUE(tokens->AddLine(b.Create()));
        }
        return tokens;
    }
    int32_t StoredLineCount(int32_t inID)
    {
        auto* repository = dynamic_cast<V8ZRepository_resource*>(fDatabase->GetRepository());
        int16_t err = 0;
        VRefPtr<V8ZTokens> back = AdoptRef(repository->RetainTokensByID(inID, &err));
        // -1 means no method came back, which keeps that case apart from a method of zero lines.
        return back ? back->GetCount() : -1;
    }

    std::string fDir;
    CPseudoResManager fManager;
    VRefPtr<StoreDatabase> fDatabase;
    CPseudoResDB8Z* fStore = nullptr;
};

TEST_F(TokensResourceTest, WrittenAndAddedMethodsReadBackFromTheStore)
{
    EXPECT_EQ(Method(3)->WriteResource(fDatabase.Get(), 40), 0);
    EXPECT_EQ(StoredLineCount(40), 3);
    EXPECT_EQ(Method(2)->WriteResource(fDatabase.Get(), 40), 0) << "a second write replaces the code";
    EXPECT_EQ(StoredLineCount(40), 2);

    int first = 0, second = 0;
    // The counts 4 and 1 differ from each other and from the 2 left under 40, so a mixed-up number
    // would show.
    ASSERT_EQ(Method(4)->AddResource(fDatabase.Get(), &first), 0);
    ASSERT_EQ(Method(1)->AddResource(fDatabase.Get(), &second), 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second) << "each added method takes a new number";
    EXPECT_NE(first, 40);
    EXPECT_EQ(StoredLineCount(first), 4);
    EXPECT_EQ(StoredLineCount(second), 1);
}

TEST_F(TokensResourceTest, ADatabaseWithoutResourcesIsRefused)
{
    VRefPtr<V8ZTokens> tokens = Method(1);
    // fBase stays null and no container is attached, so neither call has a place to store
    // anything.
    auto bare = AdoptRef(new StoreDatabase);
    // 77 is a marker: reading 0 afterwards proves that AddResource cleared the number although it
    // failed.
    int id = 77;
    EXPECT_EQ(tokens->WriteResource(bare.Get(), 5), -38);
    EXPECT_EQ(tokens->AddResource(bare.Get(), &id), -38);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(tokens->WriteResource(nullptr, 5), -38);
}

}  // namespace
