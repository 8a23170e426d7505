// Data files encrypted by the engine's file layer: no record reaches the
// disk in the clear (neither the file nor its write-ahead log), the sqlite3
// tool cannot read the file, the engine reads it back with its pass phrase
// only, and an encrypted copy made with VACUUM INTO reads the same rows.
// Data keys (a pass phrase's key for every file) open files made since they
// exist, directly or through the key chain and the key files of devices;
// files made before open with their pass phrase as they did.
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8ZDataTools.h"
#include "platform/engine/DB8ZFileIO.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

const char* const kSecret = "Marguerite-Zephyrine-4417";

std::string ReadAll(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the sqlite3 tool says of a file (stdout and stderr), and its status.
int RunSQLite(const std::string& inPath, const char* inSQL, std::string& outText)
{
    const std::string command = "sqlite3 '" + inPath + "' '" + inSQL + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    outText.clear();
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        outText.append(buffer, got);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EngineEncryptionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        fTable = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fTable);
    }
    void TearDown() override
    {
        fTable = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        for (const char* name : {"d.8zd", "copy.8zd", "plain.8zd", "old.8zd"})
            db8z_ForgetFileKey(Path(name).ToStdString());
        db8z_ClearKeyChain();
        db8z_SetKeyDeviceFolders({});
        EngineTest::TearDown();
    }
    void AddPeople(int inCount)
    {
        auto ctx = Adopt(fBase->NewContext());
        VError err;
        for (int k = 0; k < inCount; ++k) {
            auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(k)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kString, VString((std::string(kSecret) + "-" + std::to_string(k)).c_str())),
                      VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    // The names of the table's records in record order (empty on failure).
    std::vector<std::string> Names()
    {
        auto ctx = Adopt(fBase->NewContext());
        VError err;
        auto all = Adopt(fTable->AllRecords(ctx.Get(), err));
        std::vector<std::string> names;
        for (int32_t i = 1; all && i <= all->CountRecords(); ++i) {
            auto r = Adopt(fTable->LoadRecord(all->GetRecordID(i), DB8Z_ReadOnly, ctx.Get(), err));
            if (!r)
                return {};
            VString s;
            r->GetFieldValue(kString)->GetString(s);
            names.push_back(s.ToStdString());
        }
        return names;
    }
    VError Reopen(const char* inName, const char* inPassPhrase)
    {
        fBase->CloseDataFile();
        VErrorContext::Current().Clear();
        const std::string path = Path(inName).ToStdString();
        db8z_ForgetFileKey(path);
        if (inPassPhrase != nullptr)
            if (VError err = db8z_SetFileKey(path, VString(inPassPhrase)); err != VE_OK)
                return err;
        return fBase->OpenDataFile(Path(inName), true);
    }

    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
};

TEST_F(EngineEncryptionTest, NoRecordReachesTheDiskInTheClearAndThePassPhraseReadsThemBack)
{
    const std::string data = Path("d.8zd").ToStdString();
    ASSERT_EQ(db8z_GetFileEncryption(data), DB8ZFileEncryption::kNone);
    ASSERT_EQ(db8z_SetFileKey(data, VString("correct horse")), VE_OK);
    ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    AddPeople(300);
    // Still in the write-ahead log, then checkpointed into the file.
    EXPECT_EQ(ReadAll(data + "-wal").find(kSecret), std::string::npos);
    EXPECT_EQ(ReadAll(data).find(kSecret), std::string::npos);
    fBase->CloseDataFile();
    const std::string bytes = ReadAll(data);
    EXPECT_EQ(bytes.find(kSecret), std::string::npos);
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
    EXPECT_EQ(db8z_GetFileEncryption(data), DB8ZFileEncryption::kEncrypted);

    std::string said;
    EXPECT_NE(RunSQLite(data, "SELECT count(*) FROM People", said), 0) << said;
    EXPECT_EQ(said.find(kSecret), std::string::npos);

    // Without its pass phrase, or with another one, the file does not open.
    VError err = Reopen("d.8zd", nullptr);
    EXPECT_EQ(ErrorNumber(err), uint32_t(DB8Z_ERR_DATA_KEY));
    err = Reopen("d.8zd", "wrong horse");
    EXPECT_EQ(ErrorNumber(err), uint32_t(DB8Z_ERR_DATA_KEY));
    EXPECT_FALSE(db8z_HasFileKey(data));
    ASSERT_EQ(Reopen("d.8zd", "correct horse"), VE_OK);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 300u);
    EXPECT_EQ(names[299], std::string(kSecret) + "-299");
    // Writes after reopening (new frames of the log) read back too.
    AddPeople(10);
    ASSERT_EQ(Reopen("d.8zd", "correct horse"), VE_OK);
    EXPECT_EQ(Names().size(), 310u);
    // A log whose header gives no page size (torn before its first frame)
    // is one SQLite ignores: the file still opens.
    fBase->CloseDataFile();
    {
        std::ofstream wal(data + "-wal", std::ios::binary);
        wal << std::string(4096, '\0');
    }
    ASSERT_EQ(Reopen("d.8zd", "correct horse"), VE_OK);
    EXPECT_EQ(Names().size(), 310u);
}

// "isEncrypted" and "keyProvided" of a status object, as "e k" with 0 and 1
// ("?" when either is not a Boolean).
std::string StatusText(VJSONObject* inStatus)
{
    VRefPtr<VJSONObject> status = Adopt(inStatus);
    if (!status)
        return "null";
    const VJSONValue encrypted = status->GetProperty(VString("isEncrypted"));
    const VJSONValue key = status->GetProperty(VString("keyProvided"));
    if (!encrypted.IsBool() || !key.IsBool())
        return "?";
    return std::string(encrypted.GetBool() ? "1" : "0") + " " + (key.GetBool() ? "1" : "0");
}

TEST_F(EngineEncryptionTest, TheStatusSaysWhetherTheDataFileIsEncryptedAndItsKeyHeld)
{
    // No data file yet, then a file in the clear: nothing encrypted.
    EXPECT_EQ(StatusText(fBase->NewEncryptionStatus()), "0 0");
    ASSERT_EQ(fBase->CreateDataFile(Path("plain.8zd")), VE_OK);
    AddPeople(3);
    EXPECT_EQ(StatusText(fBase->NewEncryptionStatus()), "0 0");
    fBase->CloseDataFile();
    EXPECT_EQ(StatusText(db8z_NewEncryptionStatus(Path("plain.8zd").ToStdString())), "0 0");
    EXPECT_EQ(StatusText(db8z_NewEncryptionStatus(Path("none.8zd").ToStdString())), "0 0");

    const std::string data = Path("d.8zd").ToStdString();
    ASSERT_EQ(db8z_SetFileKey(data, VString("correct horse")), VE_OK);
    ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    AddPeople(3);
    EXPECT_EQ(StatusText(fBase->NewEncryptionStatus()), "1 1");
    // Once the key is forgotten the file still reads as encrypted, without
    // a key; a wrong pass phrase gives none either.
    ASSERT_NE(Reopen("d.8zd", nullptr), VE_OK);
    EXPECT_EQ(StatusText(db8z_NewEncryptionStatus(data)), "1 0");
    ASSERT_NE(Reopen("d.8zd", "wrong horse"), VE_OK);
    EXPECT_EQ(StatusText(db8z_NewEncryptionStatus(data)), "1 0");
    ASSERT_EQ(Reopen("d.8zd", "correct horse"), VE_OK);
    EXPECT_EQ(StatusText(fBase->NewEncryptionStatus()), "1 1");
}

// Ends the process in the middle of a write of the data file or its log,
// after a number of writes.
class StopHook : public IDB8ZFileIOHook {
public:
    explicit StopHook(int inWritesBefore) : fLeft(inWritesBefore) {}
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        if (std::strstr(inPath, "d.8zd") == nullptr || inOp != kWrite)
            return DB8ZIOOutcome::kProceed;
        return --fLeft > 0 ? DB8ZIOOutcome::kProceed : DB8ZIOOutcome::kStop;
    }
    std::atomic<int> fLeft;
};

// A process stopped in the middle of a write of an encrypted file: the log's
// frames, read back and decrypted at the next opening, give every batch
// that was committed.
TEST_F(EngineEncryptionTest, ACrashInAWriteKeepsTheCommittedRecords)
{
    const std::string data = Path("d.8zd").ToStdString();
    ASSERT_EQ(db8z_SetFileKey(data, VString("crash phrase")), VE_OK);
    ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    fBase->CloseDataFile();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        if (fBase->OpenDataFile(Path("d.8zd"), true) != VE_OK)
            ::_exit(2);
        static StopHook hook(300);
        (void)db8z_SetFileIOHook(&hook);
        auto ctx = Adopt(fBase->NewContext());
        VError err;
        for (int32_t batch = 1;; ++batch) {
            if (ctx->StartTransaction() != VE_OK)
                ::_exit(3);
            for (int k = 0; k < 10; ++k) {
                auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
                if (!r || r->SetFieldValue(kString, VString(kSecret)) != VE_OK || r->Save() != VE_OK)
                    ::_exit(3);
            }
            if (ctx->CommitTransaction() != VE_OK || ::write(fds[1], &batch, sizeof batch) != sizeof batch)
                ::_exit(4);
        }
    }
    ::close(fds[1]);
    int32_t committed = 0, got = 0;
    while (::read(fds[0], &got, sizeof got) == sizeof got)
        committed = got;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 86);
    ASSERT_GT(committed, 0);
    EXPECT_EQ(ReadAll(data + "-wal").find(kSecret), std::string::npos);

    ASSERT_EQ(Reopen("d.8zd", "crash phrase"), VE_OK);
    const size_t count = Names().size();
    EXPECT_EQ(count % 10, 0u);
    EXPECT_GE(count, size_t(committed) * 10);
    EXPECT_LE(count, size_t(committed + 1) * 10);
}

// A plain data file whose first 16 bytes were damaged is a damaged file,
// not an encrypted one whose pass phrase is missing; a file encrypted from
// the start still reads as encrypted.
TEST_F(EngineEncryptionTest, ADamagedHeaderIsNotTakenForEncryption)
{
    const std::string plain = Path("plain.8zd").ToStdString();
    ASSERT_EQ(fBase->CreateDataFile(Path("plain.8zd")), VE_OK);
    AddPeople(20);
    fBase->CloseDataFile();
    for (const std::string& junk : {std::string(16, '\0'), std::string(16, '\xA5')}) {
        int fd = ::open(plain.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), 0), 16);
        ::close(fd);
        EXPECT_EQ(db8z_GetFileEncryption(plain), DB8ZFileEncryption::kPlain);
        const VError err = Reopen("plain.8zd", nullptr);
        EXPECT_NE(err, VE_OK);
        EXPECT_NE(ErrorNumber(err), uint32_t(DB8Z_ERR_DATA_KEY));
        fBase->CloseDataFile();
        VErrorContext::Current().Clear();
    }
    const std::string secret = Path("secret.8zd").ToStdString();
    ASSERT_EQ(db8z_SetFileKey(secret, VString("correct horse")), VE_OK);
    ASSERT_EQ(fBase->CreateDataFile(Path("secret.8zd")), VE_OK);
    AddPeople(20);
    fBase->CloseDataFile();
    EXPECT_EQ(db8z_GetFileEncryption(secret), DB8ZFileEncryption::kEncrypted);
}

TEST_F(EngineEncryptionTest, CompactionIntoANewFileEncryptsAndDecrypts)
{
    const std::string plain = Path("plain.8zd").ToStdString();
    ASSERT_EQ(fBase->CreateDataFile(Path("plain.8zd")), VE_OK);
    AddPeople(50);
    fBase->CloseDataFile();
    ASSERT_EQ(db8z_GetFileEncryption(plain), DB8ZFileEncryption::kPlain);
    std::string said;
    ASSERT_EQ(RunSQLite(plain, "SELECT count(*) FROM People", said), 0) << said;
    EXPECT_EQ(said, "50\n");

    // Encrypt: the plain file is copied into a new encrypted one.
    VError err;
    auto raw = Adopt(CDB8ZRawDataBase::Open(fBase.Get(), Path("plain.8zd"), false, nullptr, err));
    ASSERT_TRUE(raw);
    const std::string copy = Path("copy.8zd").ToStdString();
    ASSERT_EQ(db8z_SetFileKey(copy, VString("s3cret phrase")), VE_OK);
    ASSERT_EQ(raw->CompactInto(Path("copy.8zd")), VE_OK);
    raw->Close();
    EXPECT_EQ(ReadAll(copy).find(kSecret), std::string::npos);
    EXPECT_NE(RunSQLite(copy, "SELECT count(*) FROM People", said), 0) << said;
    ASSERT_EQ(Reopen("copy.8zd", "s3cret phrase"), VE_OK);
    EXPECT_EQ(Names().size(), 50u);
    fBase->CloseDataFile();

    // Decrypt: the encrypted file, opened with its key, into a plain one.
    ASSERT_EQ(std::remove(plain.c_str()), 0);
    raw = Adopt(CDB8ZRawDataBase::Open(fBase.Get(), Path("copy.8zd"), false, nullptr, err));
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->CompactInto(Path("plain.8zd")), VE_OK);
    raw->Close();
    ASSERT_EQ(RunSQLite(plain, "SELECT count(*) FROM People", said), 0) << said;
    EXPECT_EQ(said, "50\n");
}

// The form data files had before data keys, written from a data file in
// the clear: the header (16 bytes) replaces SQLite's, the key is PBKDF2 of
// the pass phrase with the header as salt, and every unit of 512 bytes (the
// first one after the header) is AES-256-XTS under its number.
bool WriteVersion1(const std::string& inPlain, const std::string& inTarget, const std::string& inPhrase,
                   const unsigned char* inHeader)
{
    std::string bytes = ReadAll(inPlain);
    if (bytes.size() < 512 || bytes.size() % 512 != 0)
        return false;
    unsigned char key[64];
    if (PKCS5_PBKDF2_HMAC(inPhrase.data(), int(inPhrase.size()), inHeader, 16, 100000, EVP_sha256(), 64, key) != 1)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool done = EVP_CipherInit_ex(ctx, EVP_aes_256_xts(), nullptr, key, nullptr, 1) == 1;
    for (size_t unit = 0; done && unit < bytes.size() / 512; ++unit) {
        unsigned char tweak[16] = {};
        for (int i = 0; i < 8; ++i)
            tweak[i] = static_cast<unsigned char>(uint64_t(unit) >> (8 * i));
        const size_t from = unit == 0 ? 16 : unit * 512;
        const int size = int(unit * 512 + 512 - from);
        auto* data = reinterpret_cast<unsigned char*>(bytes.data() + from);
        int out = 0;
        done = EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, tweak, 1) == 1 &&
               EVP_CipherUpdate(ctx, data, &out, data, size) == 1 && out == size;
    }
    EVP_CIPHER_CTX_free(ctx);
    std::memcpy(bytes.data(), inHeader, 16);
    std::ofstream(inTarget, std::ios::binary | std::ios::trunc) << bytes;
    return done;
}

TEST_F(EngineEncryptionTest, ADataKeyOpensTheFilesOfItsPassPhraseWithoutIt)
{
    const std::string data = Path("d.8zd").ToStdString();
    ASSERT_EQ(db8z_SetFileKey(data, VString("Lantern 9 Quay")), VE_OK);
    ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    AddPeople(20);
    fBase->CloseDataFile();
    // Files made now carry the data key form's header, and no key bytes.
    const std::string bytes = ReadAll(data);
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("8ZK\x02", 4));
    DB8ZDataKeyRef key = db8z_NewDataKey(VString("Lantern 9 Quay"));
    ASSERT_TRUE(key);
    EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(key->Bytes()), DB8ZDataKey::kSize)),
              std::string::npos);
    EXPECT_FALSE(db8z_NewDataKey(VString()));
    EXPECT_TRUE(db8z_NewDataKey(VString("Lantern 9 Quay"))->SameAs(*key)) << "the same for every file";

    // The data key opens the file; another phrase's key is refused.
    db8z_ForgetFileKey(data);
    DB8ZDataKeyRef other = db8z_NewDataKey(VString("Lantern 9 Quays"));
    EXPECT_FALSE(db8z_DataKeyOpensFile(data, *other));
    EXPECT_EQ(ErrorNumber(db8z_SetFileKey(data, *other)), uint32_t(DB8Z_ERR_DATA_KEY));
    EXPECT_FALSE(db8z_HasFileKey(data));
    ASSERT_EQ(db8z_SetFileKey(data, *key), VE_OK);
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    EXPECT_EQ(Names().size(), 20u);
    AddPeople(1);

    // Through the key chain: a file opened without any key tries its keys.
    VErrorContext::Current().Clear();
    EXPECT_EQ(ErrorNumber(Reopen("d.8zd", nullptr)), uint32_t(DB8Z_ERR_DATA_KEY));
    EXPECT_EQ(StatusText(db8z_NewEncryptionStatus(data)), "1 0");
    EXPECT_FALSE(db8z_AddToKeyChain(nullptr));
    ASSERT_TRUE(db8z_AddToKeyChain(other));
    EXPECT_NE(Reopen("d.8zd", nullptr), VE_OK) << "no key of the chain opens it";
    ASSERT_TRUE(db8z_AddToKeyChain(db8z_NewDataKey(VString("Lantern 9 Quay"))));
    EXPECT_TRUE(db8z_AddToKeyChain(key)) << "a key already held is held once";
    EXPECT_EQ(StatusText(db8z_NewEncryptionStatus(data)), "1 1");
    ASSERT_EQ(Reopen("d.8zd", nullptr), VE_OK);
    EXPECT_EQ(Names().size(), 21u);
    EXPECT_TRUE(db8z_HasFileKey(data));
    // Its own pass phrase still opens it, a wrong one does not.
    EXPECT_EQ(Reopen("d.8zd", "Lantern 9 Quay"), VE_OK);
    db8z_ClearKeyChain();
    EXPECT_EQ(ErrorNumber(Reopen("d.8zd", "Lantern 9 Quays")), uint32_t(DB8Z_ERR_DATA_KEY));
    EXPECT_EQ(ErrorNumber(Reopen("d.8zd", nullptr)), uint32_t(DB8Z_ERR_DATA_KEY));
}

// Files written before data keys existed: their pass phrase opens them as
// before (also the rare one whose random header begins as the new form's),
// a data key does not, and an encrypted copy of one is of the new form.
TEST_F(EngineEncryptionTest, FilesMadeBeforeDataKeysOpenWithTheirPassPhrase)
{
    ASSERT_EQ(fBase->CreateDataFile(Path("plain.8zd")), VE_OK);
    AddPeople(30);
    fBase->CloseDataFile();
    const std::string plain = Path("plain.8zd").ToStdString();
    const std::string old = Path("old.8zd").ToStdString();
    unsigned char random[16];
    ASSERT_EQ(RAND_bytes(random, 16), 1);
    random[0] = 'x';
    unsigned char lookalike[16] = {'8', 'Z', 'K', 2};
    ASSERT_EQ(RAND_bytes(lookalike + 4, 12), 1);
    for (const unsigned char* header : std::initializer_list<const unsigned char*>{random, lookalike}) {
        SCOPED_TRACE(header == random ? "random header" : "header like the new form's");
        db8z_ForgetFileKey(old);
        ASSERT_TRUE(WriteVersion1(plain, old, "Old Mill 1962", header));
        ASSERT_EQ(db8z_GetFileEncryption(old), DB8ZFileEncryption::kEncrypted);
        EXPECT_EQ(ReadAll(old).find(kSecret), std::string::npos);
        DB8ZDataKeyRef key = db8z_NewDataKey(VString("Old Mill 1962"));
        EXPECT_FALSE(db8z_DataKeyOpensFile(old, *key));
        EXPECT_EQ(ErrorNumber(db8z_SetFileKey(old, *key)), uint32_t(DB8Z_ERR_DATA_KEY));
        ASSERT_TRUE(db8z_AddToKeyChain(key));
        EXPECT_EQ(ErrorNumber(Reopen("old.8zd", nullptr)), uint32_t(DB8Z_ERR_DATA_KEY));
        EXPECT_EQ(ErrorNumber(Reopen("old.8zd", "Old Mill 1963")), uint32_t(DB8Z_ERR_DATA_KEY));
        ASSERT_EQ(Reopen("old.8zd", "Old Mill 1962"), VE_OK);
        std::vector<std::string> names = Names();
        ASSERT_EQ(names.size(), 30u);
        EXPECT_EQ(names[29], std::string(kSecret) + "-29");
        AddPeople(1);
        ASSERT_EQ(Reopen("old.8zd", "Old Mill 1962"), VE_OK);
        EXPECT_EQ(Names().size(), 31u);
        fBase->CloseDataFile();
    }

    // Encrypted again into a copy: the copy opens with the data key.
    VError err;
    auto raw = Adopt(CDB8ZRawDataBase::Open(fBase.Get(), Path("old.8zd"), false, nullptr, err));
    ASSERT_TRUE(raw);
    const VString phrase("Old Mill 1962");
    ASSERT_EQ(raw->CompactInto(Path("copy.8zd"), &phrase), VE_OK);
    raw->Close();
    const std::string copy = Path("copy.8zd").ToStdString();
    EXPECT_EQ(ReadAll(copy).substr(0, 4), std::string("8ZK\x02", 4));
    ASSERT_EQ(Reopen("copy.8zd", nullptr), VE_OK) << "the key chain's data key opens the copy";
    EXPECT_EQ(Names().size(), 31u);
}

// Key files of the removable devices: each one's first line is a pass
// phrase whose data key joins the chain; other files, empty key files and
// files below the device's top are not read.
TEST_F(EngineEncryptionTest, KeyFilesOfDevicesJoinTheKeyChain)
{
    const std::string data = Path("d.8zd").ToStdString();
    ASSERT_EQ(db8z_SetFileKey(data, VString("Copper Kettle 31")), VE_OK);
    ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    AddPeople(5);

    const std::string first = Path("stick").ToStdString(), second = Path("card").ToStdString();
    for (const std::string& folder : {first, second, first + "/deeper"})
        std::filesystem::create_directories(folder);
    auto write = [](const std::string& inPath, const std::string& inText) {
        std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inText;
    };
    write(first + "/notes.txt", "Copper Kettle 31\n");
    write(first + "/deeper/k.8ZKey", "Copper Kettle 31\n");
    write(second + "/empty.8zkey", "");
    db8z_SetKeyDeviceFolders({first, second, Path("missing").ToStdString()});
    EXPECT_FALSE(db8z_ScanDevicesForKeys());
    EXPECT_EQ(ErrorNumber(Reopen("d.8zd", nullptr)), uint32_t(DB8Z_ERR_DATA_KEY));

    // The base looks for its key: in the chain, then on the devices.
    write(second + "/office.8zkey", "Copper Kettle 31\r\nsecond line\n");
    db8z_ForgetFileKey(data);
    fBase->CloseDataFile();
    EXPECT_FALSE(fBase->LookForDataKey()) << "no data file";
    ASSERT_EQ(db8z_SetFileKey(data, VString("Copper Kettle 31")), VE_OK);
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    db8z_ForgetFileKey(data);
    EXPECT_TRUE(fBase->LookForDataKey());
    EXPECT_TRUE(db8z_HasFileKey(data));
    ASSERT_EQ(Reopen("d.8zd", nullptr), VE_OK);
    EXPECT_EQ(Names().size(), 5u);

    db8z_ClearKeyChain();
    EXPECT_TRUE(db8z_ScanDevicesForKeys());
    EXPECT_TRUE(db8z_KeyChainOpensFile(data));
    ASSERT_EQ(Reopen("d.8zd", nullptr), VE_OK);

    // A data file in the clear has no key to look for.
    fBase->CloseDataFile();
    ASSERT_EQ(fBase->CreateDataFile(Path("plain.8zd")), VE_OK);
    EXPECT_FALSE(fBase->LookForDataKey());
}

}   // namespace
}   // namespace ovak::test
