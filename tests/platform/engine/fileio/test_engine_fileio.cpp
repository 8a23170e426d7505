// Faults injected through the engine's file-I/O seam: a failing write, a
// short write, a full disk, a process stopped in the middle of a write and a
// power loss. Each must be reported as an error and lose no committed record,
// also while several writers commit at once and share their syncs.
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include <cerrno>

#include "platform/engine/DB8ZFileIO.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/platform/engine/remote/RemoteLoopback.h"

namespace ovak::test {
namespace {

// Lets a number of writes of the data file (and its WAL) through, then
// answers the planned outcome for every later one.
class FaultHook : public IDB8ZFileIOHook {
public:
    FaultHook(DB8ZIOOutcome inOutcome, int inWritesBefore) : fOutcome(inOutcome), fLeft(inWritesBefore) {}
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        if (std::strstr(inPath, "d.8zd") == nullptr || inOp == kSync)
            return DB8ZIOOutcome::kProceed;
        if (fLeft.fetch_sub(1) > 0)
            return DB8ZIOOutcome::kProceed;
        ++fFaults;
        return fOutcome;
    }
    DB8ZIOOutcome fOutcome;
    std::atomic<int> fLeft;
    std::atomic<int> fFaults{0};
};

// Keeps, for every engine file written after it was installed, what a power
// loss would leave of it: the content at its last sync (a sync makes every
// write before it durable), or the content it had before its first write
// when it was never synced since. Snapshot writes that state into a folder,
// as the disk would hold it after the power came back.
class PowerLossHook : public IDB8ZFileIOHook {
public:
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        const std::string path = inPath;
        if (path.empty() || path.find("-shm") != std::string::npos)
            return DB8ZIOOutcome::kProceed;   // shared memory is rebuilt on opening
        if (fRecording)
            fStates.push_back(fDurable);   // a power loss just before this operation
        if (inOp == kSync || fDurable.find(path) == fDurable.end())
            fDurable[path] = Read(path);
        if (inOp == kSync)
            ++fSyncs;
        return DB8ZIOOutcome::kProceed;
    }
    using Durable = std::map<std::string, std::optional<std::string>>;
    // Copies the files of inFrom as a power loss now would leave them.
    void Snapshot(const std::string& inFrom, const std::string& inTo)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        std::filesystem::create_directories(inTo);
        for (const auto& entry : std::filesystem::directory_iterator(inFrom)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || path.find("-shm") != std::string::npos)
                continue;
            auto found = fDurable.find(path);
            std::optional<std::string> content = found != fDurable.end() ? found->second : Read(path);
            if (!content)
                continue;   // created after the hook and never synced: gone
            std::ofstream out(inTo + "/" + entry.path().filename().string(), std::ios::binary);
            out << *content;
        }
    }
    // From now on (or no more), keeps what a power loss before each
    // operation would leave (States).
    void Record(bool inRecording)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fRecording = inRecording;
    }
    std::vector<Durable> States()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fStates;
    }
    // Writes into inTo the files a recorded state holds, for a folder that
    // was empty when the hook was installed: a file it does not name did
    // not exist yet.
    static void Write(const Durable& inState, const std::string& inTo)
    {
        std::filesystem::create_directories(inTo);
        for (const auto& [path, content] : inState) {
            if (!content)
                continue;
            std::ofstream out(inTo + "/" + std::filesystem::path(path).filename().string(), std::ios::binary);
            out << *content;
        }
    }
    int Syncs()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fSyncs;
    }

private:
    // Read in one piece: a log of a few megabytes is read at each sync.
    static std::optional<std::string> Read(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary | std::ios::ate);
        if (!in)
            return std::nullopt;
        const std::streamoff size = in.tellg();
        std::string bytes(size > 0 ? size_t(size) : 0, '\0');
        in.seekg(0);
        if (!bytes.empty() && !in.read(bytes.data(), std::streamsize(bytes.size())))
            return std::nullopt;
        return bytes;
    }
    std::mutex fMutex;
    Durable fDurable;
    int fSyncs = 0;
    bool fRecording = false;
    std::vector<Durable> fStates;
};

struct StHook {
    explicit StHook(IDB8ZFileIOHook* inHook) { fOld = db8z_SetFileIOHook(inHook); }
    ~StHook() { (void)db8z_SetFileIOHook(fOld); }
    IDB8ZFileIOHook* fOld;
};

class EngineFileIOTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        fTable = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    }
    // One transaction of inCount records numbered from inFirst.
    static VError Batch(CDB8ZBase* inBase, CDB8ZBaseContext* inCtx, int inFirst, int inCount)
    {
        VRefPtr<CDB8ZTable> table(inBase->RetainTable(1), false);
        VError err = inCtx->StartTransaction();
        for (int k = 0; k < inCount && err == VE_OK; ++k) {
            VRefPtr<CDB8ZRecord> r(table->NewRecord(inCtx, err), false);
            if (!r)
                break;
            (void)r->SetFieldValue(kLong, VLong(inFirst + k));
            (void)r->SetFieldValue(kText, VString(std::string(3000, char('a' + k % 26)).c_str()));
            err = r->Save();
        }
        if (err == VE_OK)
            return inCtx->CommitTransaction();
        while (inCtx->CurrentTransactionLevel() > 0 && inCtx->RollBackTransaction() == VE_OK) {
        }
        return err;
    }
    // The numbers held by the table, in record order, after reopening.
    std::vector<int32_t> Reopened()
    {
        fTable = nullptr;
        fBase->Close();
        fBase = nullptr;
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        EXPECT_TRUE(fBase);
        EXPECT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
        fTable = Adopt(fBase->RetainTable(1));
        auto ctx = Adopt(fBase->NewContext());
        auto all = Adopt(fTable->AllRecords(ctx.Get(), err));
        std::vector<int32_t> nums;
        for (int32_t i = 1; all && i <= all->CountRecords(); ++i) {
            auto r = Adopt(fTable->LoadRecord(all->GetRecordID(i), DB8Z_ReadOnly, ctx.Get(), err));
            EXPECT_TRUE(r);
            if (!r)
                break;
            VString s;
            r->GetFieldValue(kText)->GetString(s);
            EXPECT_EQ(s.GetLength(), 3000);
            nums.push_back(r->GetFieldValue(kLong)->GetLong());
        }
        return nums;
    }
    static std::vector<int32_t> Range(int inCount)
    {
        std::vector<int32_t> v;
        for (int i = 0; i < inCount; ++i)
            v.push_back(i);
        return v;
    }

    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
};

TEST_F(EngineFileIOTest, EachWriteFaultIsReportedAndLosesNoCommittedRecord)
{
    for (DB8ZIOOutcome outcome : {DB8ZIOOutcome::kIOError, DB8ZIOOutcome::kShortWrite, DB8ZIOOutcome::kDiskFull}) {
        SCOPED_TRACE(int(outcome));
        TearDown();
        SetUp();
        auto ctx = Adopt(fBase->NewContext());
        ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 0, 20), VE_OK);
        {
            // A few writes pass, so that the fault lands inside the commit.
            FaultHook hook(outcome, 3);
            StHook installed(&hook);
            VError err = Batch(fBase.Get(), ctx.Get(), 20, 40);
            EXPECT_NE(err, VE_OK);
            EXPECT_EQ(ErrorComponent(err), kDB8ZComponentSignature);
            EXPECT_GT(hook.fFaults.load(), 0);
            // A full disk and an I/O error are said in words, with the file.
            if (outcome != DB8ZIOOutcome::kShortWrite) {
                VErrorContext& errors = VErrorContext::Current();
                VString message;
                for (size_t i = 1; i <= errors.GetCount(); ++i) {
                    if (errors.GetNth(i)->GetError() == err)
                        message = errors.GetNth(i)->GetMessage();
                }
                const std::string text = message.ToStdString();
                EXPECT_NE(text.find(outcome == DB8ZIOOutcome::kDiskFull ? "The disk is full" : "input/output error"),
                          std::string::npos)
                    << text;
                EXPECT_NE(text.find("d.8zd"), std::string::npos) << text;
            }
            EXPECT_EQ(ctx->CurrentTransactionLevel(), 0);
            EXPECT_FALSE(fBase->IsBusy());
        }
        VErrorContext::Current().Clear();
        // The disk works again: the context goes on.
        ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 20, 5), VE_OK);
        ctx = nullptr;
        EXPECT_EQ(Reopened(), Range(25));
    }
}

// The words of each storage fault, from the engine's one table: the number
// kept (1010, or 1146 for a read-only file), the file named, the system's
// reason after it; the reporter the application installs hears them.
TEST(EngineStorageFaults, EachFaultIsSaidInWordsWithItsFile)
{
    struct Case {
        int fSQLiteCode;
        int fErrno;
        uint32_t fNumber;
        const char* fWords;
    } cases[] = {
        {SQLITE_FULL, 0, DB8Z_ERR_SQLITE, "The disk is full"},
        {SQLITE_IOERR_WRITE, ENOSPC, DB8Z_ERR_SQLITE, "The disk is full"},
        {SQLITE_IOERR_WRITE, EFBIG, DB8Z_ERR_SQLITE, "The disk is full or the file reached the largest size"},
        {SQLITE_IOERR_WRITE, EDQUOT, DB8Z_ERR_SQLITE, "The disk is full for this user"},
        {SQLITE_READONLY, 0, DB8Z_ERR_DATA_READ_ONLY, "The file is read-only"},
        {SQLITE_READONLY_DBMOVED, 0, DB8Z_ERR_DATA_READ_ONLY, "The file is read-only"},
        {SQLITE_IOERR_FSYNC, EIO, DB8Z_ERR_SQLITE, "input/output error"},
        {SQLITE_IOERR_READ, 0, DB8Z_ERR_SQLITE, "input/output error"},
    };
    static std::vector<std::string> sHeard;
    sHeard.clear();
    const DB8ZStorageFaultReporter before =
        db8z_SetStorageFaultReporter([](const VString& inWords) { sHeard.push_back(inWords.ToStdString()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWords);
        uint32_t number = 0;
        std::string text;
        ASSERT_TRUE(db8z_DescribeStorageFault(c.fSQLiteCode, c.fErrno, "/data/Shop.8ZD", number, text));
        EXPECT_EQ(number, c.fNumber);
        EXPECT_NE(text.find(c.fWords), std::string::npos) << text;
        EXPECT_NE(text.find("\"/data/Shop.8ZD\""), std::string::npos) << text;
        if (c.fErrno != 0) {
            EXPECT_NE(text.find(std::strerror(c.fErrno)), std::string::npos) << text;
        }
        VErrorContext::Current().Clear();
        const VError err = db8z_ThrowStorageFault(c.fSQLiteCode, c.fErrno, "/data/Shop.8ZD", nullptr);
        EXPECT_EQ(err, MakeDB8ZError(c.fNumber));
        ASSERT_EQ(VErrorContext::Current().GetCount(), 1);
        EXPECT_EQ(VErrorContext::Current().GetNth(1)->GetMessage().ToStdString(), text);
        ASSERT_FALSE(sHeard.empty());
        EXPECT_EQ(sHeard.back(), text);
    }
    // Another code is not a storage fault: the storage layer's own error.
    uint32_t number = 0;
    std::string text;
    EXPECT_FALSE(db8z_DescribeStorageFault(SQLITE_CONSTRAINT, 0, "/x", number, text));
    VErrorContext::Current().Clear();
    (void)db8z_SetStorageFaultReporter(before);
}

// A process stopped in the middle of a write (a crash) leaves every batch it
// committed, and none of the batch it was writing.
TEST_F(EngineFileIOTest, ProcessStoppedInAWriteKeepsCommittedBatches)
{
    fBase->CloseDataFile();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        if (!base || base->OpenDataFile(Path("d.8zd"), true) != VE_OK)
            ::_exit(2);
        auto ctx = Adopt(base->NewContext());
        static FaultHook hook(DB8ZIOOutcome::kStop, 400);
        (void)db8z_SetFileIOHook(&hook);
        for (int batch = 0;; ++batch) {
            if (Batch(base.Get(), ctx.Get(), batch * 10, 10) != VE_OK)
                ::_exit(3);
            int32_t done = batch + 1;
            if (::write(fds[1], &done, sizeof done) != sizeof done)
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
    ASSERT_EQ(WEXITSTATUS(status), 86);   // stopped by the hook
    ASSERT_GT(committed, 0);

    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    std::vector<int32_t> nums = Reopened();
    EXPECT_EQ(nums.size() % 10, 0u);
    EXPECT_GE(int32_t(nums.size()), committed * 10);
    EXPECT_LE(int32_t(nums.size()), (committed + 1) * 10);
    EXPECT_EQ(nums, Range(int(nums.size())));
}

// A power loss drops every write not yet synced. Whatever the point it comes
// at, every commit that returned before it is found after the power comes
// back; in the faster mode the last commits may be lost, which this test
// must be able to see.
TEST_F(EngineFileIOTest, PowerLossKeepsEveryCommitThatReturned)
{
    // Two contexts commit in turn through their own connections to one
    // log: each commit is synced even when the other's sync came last.
    struct Case {
        bool fFaster;
        int fCommitsBeforeLoss;
        int fContexts = 1;
    } cases[] = {{false, 1}, {false, 7}, {false, 30}, {true, 7}, {false, 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fFaster ? "faster" : "durable") + " " + std::to_string(c.fCommitsBeforeLoss));
        TearDown();
        SetUp();
        // Reopened in the mode, from files that are on the disk as they are.
        fTable = nullptr;
        fBase->Close();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        ASSERT_TRUE(fBase);
        fBase->SetFasterCommits(c.fFaster);
        ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
        auto ctx = Adopt(fBase->NewContext());
        auto other = Adopt(fBase->NewContext());
        ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 0, 5), VE_OK);
        const std::string snapshot = fDir + "/after-loss";
        int committed = 5;
        {
            PowerLossHook hook;
            StHook installed(&hook);
            for (int i = 0; i < c.fCommitsBeforeLoss; ++i) {
                CDB8ZBaseContext* by = c.fContexts > 1 && i % 2 == 1 ? other.Get() : ctx.Get();
                ASSERT_EQ(Batch(fBase.Get(), by, committed, 3), VE_OK);
                committed += 3;
            }
            hook.Snapshot(fDir, snapshot);
            // Work goes on after the point: none of it may matter.
            ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), committed, 3), VE_OK);
        }
        ctx = nullptr;
        other = nullptr;
        fTable = nullptr;
        fBase->Close();
        fBase = nullptr;
        // The disk as the power loss left it.
        for (const char* name : {"s.8zs", "s.8zs-wal", "s.8zs-shm", "d.8zd", "d.8zd-wal", "d.8zd-shm"})
            std::filesystem::remove(fDir + "/" + name);
        for (const auto& entry : std::filesystem::directory_iterator(snapshot))
            std::filesystem::copy_file(entry.path(), fDir + "/" + entry.path().filename().string());
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        ASSERT_TRUE(fBase);
        const std::vector<int32_t> found = Reopened();
        if (c.fFaster) {
            EXPECT_LT(found.size(), size_t(committed));
        } else {
            EXPECT_EQ(found, Range(committed));
        }
        VErrorContext::Current().Clear();
    }
}

// Writers that save records at once, each on its own context: local
// contexts of the base, or clients of it whose changes reach it through a
// serving session each (the server's road: a change outside a transaction
// takes its turn, and its commit's sync comes after the turn).
class ConcurrentWriters {
    struct Writer {
        std::unique_ptr<enginetest::LoopbackManager> fManager;
        VRefPtr<CDB8ZBase> fBase;
        VRefPtr<CDB8ZBaseContext> fContext;
    };

public:
    ConcurrentWriters(CDB8ZBase* inBase, const std::string& inDir, int inCount, bool inRemote) : fBase(inBase)
    {
        for (int i = 0; i < inCount; ++i) {
            Writer w;
            if (inRemote) {
                w.fManager = std::make_unique<enginetest::LoopbackManager>(inBase);
                const std::string copy = inDir + "/client" + std::to_string(i);
                std::filesystem::create_directories(copy);
                VError err;
                w.fBase =
                    Adopt(CDB8ZManager::Get()->OpenRemoteBase(w.fManager.get(), VUUID(), VString(copy.c_str()), err));
            } else {
                w.fBase = inBase;
            }
            if (w.fBase)
                w.fContext = Adopt(w.fBase->NewContext());
            fWriters.push_back(std::move(w));
        }
    }
    ~ConcurrentWriters()
    {
        for (Writer& w : fWriters) {
            w.fContext = nullptr;
            if (w.fManager && w.fBase)
                w.fBase->Close();
        }
    }
    bool Ready() const
    {
        return std::all_of(fWriters.begin(), fWriters.end(), [](const Writer& w) { return w.fBase && w.fContext; });
    }
    // One record saved outside a transaction, as a save of a form does.
    static VError Save(const Writer& inWriter, int32_t inNumber)
    {
        VRefPtr<CDB8ZTable> table(inWriter.fBase->RetainTable(1), false);
        VError err;
        VRefPtr<CDB8ZRecord> r(table->NewRecord(inWriter.fContext.Get(), err), false);
        if (!r)
            return err;
        (void)r->SetFieldValue(kLong, VLong(inNumber));
        (void)r->SetFieldValue(kText, VString(std::string(3000, 'w').c_str()));
        return r->Save();
    }
    // Each writer saves its records (writer i numbers them i, i + count,
    // ...) until inStop, or once when inOnce; the numbers saved go to
    // fSaved as each save returns.
    void Run(const std::atomic<bool>& inStop, bool inOnce, int32_t inFirst)
    {
        std::vector<std::thread> threads;
        const int32_t count = int32_t(fWriters.size());
        for (int32_t i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                for (int32_t n = inFirst + i; !inStop.load(); n += count) {
                    const VError err = Save(fWriters[size_t(i)], n);
                    const bool early = err == VE_OK && fAfterSave && !fAfterSave();
                    {
                        std::lock_guard<std::mutex> lock(fMutex);
                        if (err == VE_OK)
                            fSaved.push_back(n);
                        else
                            ++fFailed;
                        fEarly += early ? 1 : 0;
                    }
                    fChanged.notify_all();
                    if (err != VE_OK || inOnce)
                        break;
                }
                VErrorContext::Current().Clear();
            });
        for (std::thread& t : threads)
            t.join();
    }
    // Waits until at least inCount saves returned (false after the bound).
    bool WaitForSaves(size_t inCount)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fChanged.wait_for(lock, std::chrono::seconds(30), [&] { return fSaved.size() >= inCount; });
    }
    std::vector<int32_t> Saved()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fSaved;
    }
    int Failed()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fFailed;
    }
    // The saves after which fAfterSave found the writer's change not yet
    // on the disk.
    int Early()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fEarly;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSaved.clear();
        fFailed = 0;
        fEarly = 0;
    }
    // Asked on the writer's thread as each save returns: false when what it
    // wrote is not on the disk.
    std::function<bool()> fAfterSave;

private:
    CDB8ZBase* fBase;
    std::vector<Writer> fWriters;
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<int32_t> fSaved;
    int fFailed = 0;
    int fEarly = 0;
};

// Holds the first sync of the data file's log until every writer wrote
// into the log, and counts that log's syncs: the commits that arrive while
// a sync is under way share the next one.
class HeldSyncHook : public IDB8ZFileIOHook {
public:
    explicit HeldSyncHook(size_t inWriters) : fWriters(inWriters) {}
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        if (std::strstr(inPath, "d.8zd-wal") == nullptr)
            return DB8ZIOOutcome::kProceed;
        std::unique_lock<std::mutex> lock(fMutex);
        if (inOp == kWrite) {
            fWritten.insert(std::this_thread::get_id());
            fChanged.notify_all();
        } else if (inOp == kSync && fSyncs++ == 0) {
            fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fWritten.size() >= fWriters; });
        }
        return DB8ZIOOutcome::kProceed;
    }
    int Syncs()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fSyncs;
    }

private:
    size_t fWriters;
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::set<std::thread::id> fWritten;   // the writers that wrote into the log
    int fSyncs = 0;
};

// Tells whether the writes of the data file's log that the asking thread
// made (its commits, and the server's applying of its changes, which a
// loopback session runs on the client's thread) all came before a sync
// began: only then may a save be reported made.
class SyncOrderHook : public IDB8ZFileIOHook {
public:
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        if (std::strstr(inPath, "d.8zd-wal") == nullptr)
            return DB8ZIOOutcome::kProceed;
        std::lock_guard<std::mutex> lock(fMutex);
        if (inOp == kSync)
            fSyncedUpTo = fWrites;
        else
            fLast[std::this_thread::get_id()] = ++fWrites;
        return DB8ZIOOutcome::kProceed;
    }
    bool ThreadWritesSynced()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto found = fLast.find(std::this_thread::get_id());
        return found == fLast.end() || found->second <= fSyncedUpTo;
    }

private:
    std::mutex fMutex;
    uint64_t fWrites = 0;
    uint64_t fSyncedUpTo = 0;
    std::map<std::thread::id, uint64_t> fLast;
};

// Fails every sync of the data file's log.
class FailedSyncHook : public IDB8ZFileIOHook {
public:
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        return inOp == kSync && std::strstr(inPath, "d.8zd-wal") != nullptr ? DB8ZIOOutcome::kIOError
                                                                            : DB8ZIOOutcome::kProceed;
    }
};

// Eight writers commit at once, locally and through serving sessions, with
// and without a journal of the data file: their commits share the log's
// syncs (while the first sync is held, the others' commits wait for it and
// share the next ones), no save returns before its writes are synced, a
// power loss at any moment keeps every save that had returned, and a sync
// that fails fails the save instead of reporting it made.
TEST_F(EngineFileIOTest, CommitsArrivingTogetherShareSyncsAndStayDurable)
{
    constexpr int kWriters = 8;
    struct Case {
        bool fRemote;
        bool fJournal;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        const bool remote = c.fRemote;
        SCOPED_TRACE(std::string(remote ? "through serving sessions" : "local contexts") +
                     (c.fJournal ? ", journal" : ""));
        TearDown();
        SetUp();
        fBase->Close();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        ASSERT_TRUE(fBase);
        ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
        if (c.fJournal)
            ASSERT_EQ(fBase->OpenJournal(Path("d.journal")), VE_OK);
        std::set<int32_t> expected;
        {
            ConcurrentWriters writers(fBase.Get(), fDir, kWriters, remote);
            ASSERT_TRUE(writers.Ready());
            std::atomic<bool> stop{false};
            // A first save each opens the connections.
            writers.Run(stop, true, 0);
            ASSERT_EQ(writers.Saved().size(), size_t(kWriters));
            {
                HeldSyncHook hook(kWriters);
                StHook installed(&hook);
                // Each save commits twice (its sequence number, then its
                // record): sixteen commits, each with a sync of its own
                // unless they share them. The held first sync takes every
                // writer's first commit; how the later ones fall together
                // depends on the machine's load, so the test asks only that
                // the sixteen commits met fewer syncs than there are commits.
                writers.Run(stop, true, kWriters);
                EXPECT_EQ(writers.Failed(), 0);
                EXPECT_GE(hook.Syncs(), 2);
                EXPECT_LT(hook.Syncs(), 2 * kWriters) << "the commits did not share their syncs";
            }
            for (int32_t n : writers.Saved())
                expected.insert(n);
            writers.Forget();
            {
                FailedSyncHook hook;
                StHook installed(&hook);
                writers.Run(stop, true, 1000);
                EXPECT_EQ(writers.Failed(), kWriters) << "a save reported made without its sync";
                EXPECT_TRUE(writers.Saved().empty());
            }
            VErrorContext::Current().Clear();
            // Whatever the failed syncs left committed is synced by the
            // next commit; the power loss below shows only what was told.
            writers.Forget();
            {
                // No save returns before its writes are synced, even while
                // the others' syncs come and go.
                SyncOrderHook hook;
                StHook installed(&hook);
                writers.fAfterSave = [&] { return hook.ThreadWritesSynced(); };
                std::thread run([&] { writers.Run(stop, false, 3000); });
                const bool flowing = writers.WaitForSaves(10 * kWriters);
                stop = true;
                run.join();
                stop = false;
                writers.fAfterSave = nullptr;
                ASSERT_TRUE(flowing);
                EXPECT_EQ(writers.Failed(), 0);
                EXPECT_EQ(writers.Early(), 0) << "saves reported made before their change was on the disk";
            }
            for (int32_t n : writers.Saved())
                expected.insert(n);
            writers.Forget();
            const std::string snapshot = fDir + "/after-loss";
            {
                PowerLossHook hook;
                StHook installed(&hook);
                std::thread run([&] { writers.Run(stop, false, 2000); });
                // The power goes once saves flow, all writers at work.
                const bool flowing = writers.WaitForSaves(5 * kWriters);
                const std::vector<int32_t> told = writers.Saved();
                hook.Snapshot(fDir, snapshot);
                stop = true;
                run.join();
                ASSERT_TRUE(flowing);
                EXPECT_EQ(writers.Failed(), 0);
                expected.insert(told.begin(), told.end());
            }
        }
        fTable = nullptr;
        fBase->Close();
        fBase = nullptr;
        for (const char* name : {"s.8zs", "s.8zs-wal", "s.8zs-shm", "d.8zd", "d.8zd-wal", "d.8zd-shm", "d.journal"})
            std::filesystem::remove(fDir + "/" + name);
        for (const auto& entry : std::filesystem::directory_iterator(fDir + "/after-loss"))
            std::filesystem::copy_file(entry.path(), fDir + "/" + entry.path().filename().string());
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        ASSERT_TRUE(fBase);
        const std::vector<int32_t> found = Reopened();
        const std::set<int32_t> there(found.begin(), found.end());
        for (int32_t n : expected)
            EXPECT_EQ(there.count(n), 1u) << n << " was saved before the power loss but is gone";
        VErrorContext::Current().Clear();
    }
}

// A new base is made durable once, when its creation is complete: a power
// loss at any point of the creation leaves files that either refuse to open
// or open as the complete base, and the files as they are when each
// creation returns open in full, whatever is lost after.
TEST(EngineFileIOCreation, PowerLossDuringACreationNeverLeavesAHalfMadeBase)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/db8z_test_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const std::string made = dir + "/made";
    std::filesystem::create_directories(made);
    auto path = [](const std::string& inDir, const char* inName) { return VString((inDir + "/" + inName).c_str()); };
    PowerLossHook hook;
    VUUID structureID;
    VRefPtr<CDB8ZBase> base;
    {
        StHook installed(&hook);
        hook.Record(true);
        VError err;
        base = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(path(made, "s.8zs"), nullptr, err), false);
        ASSERT_TRUE(base);
        structureID.FromUUID(base->GetUUID());
        hook.Snapshot(made, dir + "/base-returned");
        VRefPtr<CDB8ZTable> table(base->CreateTable(VString("People"), PeopleFields(), err), false);
        ASSERT_TRUE(table);
        ASSERT_EQ(base->CreateDataFile(path(made, "d.8zd")), VE_OK);
        hook.Snapshot(made, dir + "/data-returned");
        hook.Record(false);
    }
    base->Close();
    base = nullptr;
    // Whether the files of inFolder open as the base made: false when they
    // refuse to, a failure when they open as something else.
    auto opens = [&](const std::string& inFolder, bool inWithData) {
        VError err;
        VRefPtr<CDB8ZBase> opened(CDB8ZManager::Get()->OpenBase(path(inFolder, "s.8zs"), 0, true, err), false);
        if (!opened)
            return false;
        EXPECT_EQ(opened->GetUUID().CompareToSameKind(structureID), CR_EQUAL) << inFolder;
        bool all = true;
        if (inWithData) {
            all = std::filesystem::exists(inFolder + "/d.8zd") &&
                  opened->OpenDataFile(path(inFolder, "d.8zd"), true) == VE_OK;
            VRefPtr<CDB8ZTable> table(opened->RetainTable(1), false);
            EXPECT_TRUE(!all || table) << inFolder;
            if (all && table) {
                VRefPtr<CDB8ZBaseContext> ctx(opened->NewContext(), false);
                VRefPtr<CDB8ZSelection> records(table->AllRecords(ctx.Get(), err), false);
                EXPECT_TRUE(records) << inFolder;
            }
        }
        opened->Close();
        VErrorContext::Current().Clear();
        return all;
    };
    EXPECT_TRUE(opens(dir + "/base-returned", false));
    EXPECT_TRUE(opens(dir + "/data-returned", true));
    const std::vector<PowerLossHook::Durable> states = hook.States();
    ASSERT_GT(states.size(), 4u);
    int refused = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string at = dir + "/loss" + std::to_string(i);
        PowerLossHook::Write(states[i], at);
        // Either nothing of the base, or all of it.
        if (!opens(at, false))
            ++refused;
        else
            (void)opens(at, true);
    }
    // The first operations of the creation leave no base at all.
    EXPECT_GT(refused, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Fails every sync of the files whose path holds the text.
class FailedSyncOfHook : public IDB8ZFileIOHook {
public:
    explicit FailedSyncOfHook(const char* inPath) : fPath(inPath) {}
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        if (inOp != kSync || std::strstr(inPath, fPath) == nullptr)
            return DB8ZIOOutcome::kProceed;
        ++fFailed;
        return DB8ZIOOutcome::kIOError;
    }
    const char* fPath;
    std::atomic<int> fFailed{0};
};

// A structure change made with the data file open writes both files, their
// syncs made at once. A power loss at any point of it leaves a structure and
// a data file that open together with every record committed before, and
// the change, once it returned, in both.
TEST_F(EngineFileIOTest, PowerLossDuringAChangeOfBothFilesKeepsThemOpeningTogether)
{
    auto ctx = Adopt(fBase->NewContext());
    ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 0, 20), VE_OK);
    ctx = nullptr;
    // What the disk holds before the change: every commit is synced.
    const std::string before = fDir + "-before";
    std::filesystem::create_directories(before);
    for (const auto& entry : std::filesystem::directory_iterator(fDir))
        if (entry.path().string().find("-shm") == std::string::npos)
            std::filesystem::copy_file(entry.path(), before + "/" + entry.path().filename().string());
    PowerLossHook hook;
    {
        StHook installed(&hook);
        hook.Record(true);
        VError err;
        auto ix = Adopt(fBase->CreateIndex({fTable->GetField(kLong)}, false, VString("byNum"), err));
        ASSERT_TRUE(ix);
        auto pets = Adopt(fBase->CreateTable(VString("Pets"), PeopleFields(), err));
        ASSERT_TRUE(pets);
        hook.Record(false);
        hook.Snapshot(fDir, fDir + "-returned");
    }
    // Opens a folder's files; inChanged: the index and the second table must
    // be in both files.
    auto check = [&](const std::string& inFolder, bool inChanged) {
        SCOPED_TRACE(inFolder);
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(VString((inFolder + "/s.8zs").c_str()), 0, true, err));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->OpenDataFile(VString((inFolder + "/d.8zd").c_str()), true), VE_OK);
        auto context = Adopt(base->NewContext());
        auto people = Adopt(base->RetainTable(1));
        auto all = Adopt(people->AllRecords(context.Get(), err));
        ASSERT_TRUE(all);
        EXPECT_EQ(all->CountRecords(), 20);
        if (inChanged) {
            EXPECT_EQ(base->CountIndexes(), 1);
            auto pets = Adopt(base->RetainTableByName(VString("Pets")));
            ASSERT_TRUE(pets);
            auto r = Adopt(pets->NewRecord(context.Get(), err));
            ASSERT_TRUE(r);
            (void)r->SetFieldValue(kLong, VLong(1));
            EXPECT_EQ(r->Save(), VE_OK);
        }
        context = nullptr;
        base->Close();
    };
    check(fDir + "-returned", true);
    const std::vector<PowerLossHook::Durable> states = hook.States();
    ASSERT_GT(states.size(), 4u);
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string at = fDir + "-loss" + std::to_string(i);
        std::filesystem::copy(before, at);
        PowerLossHook::Write(states[i], at);
        check(at, false);
    }
    std::error_code ec;
    for (const std::string& folder : {before, fDir + "-returned"})
        std::filesystem::remove_all(folder, ec);
    for (size_t i = 0; i < states.size(); ++i)
        std::filesystem::remove_all(fDir + "-loss" + std::to_string(i), ec);
}

// A sync that fails on either file of a change of both is reported, and
// both files still open together with their records.
TEST_F(EngineFileIOTest, AFailedSyncOfEitherFileFailsTheChangeOfBoth)
{
    for (const char* failing : {"s.8zs-wal", "d.8zd-wal"}) {
        SCOPED_TRACE(failing);
        TearDown();
        SetUp();
        auto ctx = Adopt(fBase->NewContext());
        ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 0, 20), VE_OK);
        {
            FailedSyncOfHook hook(failing);
            StHook installed(&hook);
            VError err;
            auto ix = Adopt(fBase->CreateIndex({fTable->GetField(kLong)}, false, VString("byNum"), err));
            EXPECT_FALSE(ix);
            EXPECT_NE(err, VE_OK);
            EXPECT_EQ(ErrorComponent(err), kDB8ZComponentSignature);
            EXPECT_GT(hook.fFailed.load(), 0);
        }
        VErrorContext::Current().Clear();
        // The disk works again: the next commit goes through.
        ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 20, 5), VE_OK);
        ctx = nullptr;
        EXPECT_EQ(Reopened(), Range(25));
    }
}

// Closing the base checkpoints and closes both files before it returns: no
// log is left beside them, and every record is there when they open again.
TEST_F(EngineFileIOTest, CloseEndsBothFilesBeforeItReturns)
{
    auto ctx = Adopt(fBase->NewContext());
    ASSERT_EQ(Batch(fBase.Get(), ctx.Get(), 0, 30), VE_OK);
    ctx = nullptr;
    fTable = nullptr;
    fBase->Close();
    EXPECT_FALSE(std::filesystem::exists(fDir + "/s.8zs-wal"));
    EXPECT_FALSE(std::filesystem::exists(fDir + "/d.8zd-wal"));
    EXPECT_EQ(Reopened(), Range(30));
}

// A process killed right after a change of both files and a commit keeps
// both: the index in the structure and the data file, the records.
TEST_F(EngineFileIOTest, ProcessKilledAfterCommitsToBothFilesKeepsThem)
{
    fTable = nullptr;
    fBase->Close();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        if (!base || base->OpenDataFile(Path("d.8zd"), true) != VE_OK)
            ::_exit(2);
        auto table = Adopt(base->RetainTable(1));
        auto ix = Adopt(base->CreateIndex({table->GetField(kLong)}, false, VString("byNum"), err));
        auto ctx = Adopt(base->NewContext());
        if (!ix || Batch(base.Get(), ctx.Get(), 0, 15) != VE_OK)
            ::_exit(3);
        const char done = 1;
        if (::write(fds[1], &done, 1) != 1)
            ::_exit(4);
        ::kill(::getpid(), SIGKILL);
    }
    ::close(fds[1]);
    char done = 0;
    EXPECT_EQ(::read(fds[0], &done, 1), 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    VError err;
    fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(fBase);
    EXPECT_EQ(fBase->CountIndexes(), 1);
    EXPECT_EQ(Reopened(), Range(15));
}

}  // namespace
}  // namespace ovak::test
