// A new structure or data file is a WAL file from its creation on: its
// header says so on disk at once, no rollback journal is left beside it,
// and what was saved in it is there when it is opened again.
#include <filesystem>
#include <fstream>

#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

// Bytes 18 and 19 of an SQLite file's header are 2 in WAL mode.
bool HeaderSaysWAL(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    char header[20] = {};
    in.read(header, sizeof header);
    return in.gcount() == sizeof header && header[18] == 2 && header[19] == 2;
}

TEST_F(EngineTest, NewFilesAreWALFilesAndKeepWhatWasSaved)
{
    for (const bool faster : {false, true}) {
        SCOPED_TRACE(faster ? "faster commits" : "synced commits");
        const std::string s = faster ? "fs.8zs" : "s.8zs", d = faster ? "fd.8zd" : "d.8zd";
        VError err;
        {
            auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path(s.c_str()), nullptr, err));
            ASSERT_TRUE(base);
            base->SetFasterCommits(faster);
            std::vector<DB8ZFieldDef> f(1);
            f[0].fName = "Num";
            f[0].fType = DB8Z_Long;
            auto table = Adopt(base->CreateTable(VString("T"), f, err));
            ASSERT_TRUE(table);
            ASSERT_EQ(base->CreateDataFile(Path(d.c_str())), VE_OK);
            for (const std::string& name : {s, d}) {
                EXPECT_TRUE(HeaderSaysWAL(fDir + "/" + name)) << name;
                EXPECT_FALSE(std::filesystem::exists(fDir + "/" + name + "-journal")) << name;
            }
            auto ctx = Adopt(base->NewContext());
            auto rec = Adopt(table->NewRecord(ctx.Get(), err));
            ASSERT_TRUE(rec);
            ASSERT_EQ(rec->SetFieldValue(1, VLong(42)), VE_OK);
            ASSERT_EQ(rec->Save(), VE_OK);
            rec = nullptr;
            ctx = nullptr;
            base->Close();
        }
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path(s.c_str()), 0, true, err));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->OpenDataFile(Path(d.c_str()), true), VE_OK);
        auto table = Adopt(base->RetainTable(1));
        auto ctx = Adopt(base->NewContext());
        auto rec = Adopt(table->LoadRecord(1, DB8Z_ReadOnly, ctx.Get(), err));
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->GetFieldValue(1)->GetLong(), 42);
        rec = nullptr;
        ctx = nullptr;
        base->Close();
    }
}

}   // namespace
}   // namespace ovak::test
