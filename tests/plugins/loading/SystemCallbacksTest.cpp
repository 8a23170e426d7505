// The process, environment and system callbacks called directly through
// the two entries: what the environment word leaves alone when asked with
// FAST, a process's state, the backup compressors on the plug-in's buffers,
// the server files of a local database and of a remote client, the current
// mode, run in main process from the main task, the handle operations that
// do nothing, the group list into a value cell and the folder paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "project/V8ZProductFolders.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZEventQueue.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "security/VSecurityManager.h"
#include "toolbox/VInlineString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/context/VApplicationDatabases.h"
#include "tests/support/PackedField.h"

using namespace ovak;

namespace {

constexpr int64_t kSysTestFast = 0x46415354;

std::unique_ptr<parmex> SysPatterned()
{
    auto block = std::make_unique<parmex>();
    std::memset(block.get(), 0x5A, sizeof *block);
    return block;
}

void SysEndAtOnce(V8ZTaskConcrete*, IRefCountable*) {}

// A process posts an event record to itself and takes it back from its
// queue; the empty queue then clears the record.
std::vector<std::string> sSysEventsSeen;
void SysPostAndTakeEvent(V8ZTaskConcrete* inTask, IRefCountable*)
{
    EightZEventRecord posted{};
    posted.what = 15;
    posted.message = 0x1234;
    posted.whereV = 7;
    parm post{};
    post.value1 = inTask->GetNumber();
    post.handle = &posted;
    entreeexterne(cbPostEvent, &post);
    for (int i = 0; i < 2; ++i) {
        EightZEventRecord taken;
        std::memset(&taken, 0x5A, sizeof taken);
        parm next{};
        next.value2 = inTask->GetNumber();
        next.handle = &taken;
        entreeexterne(cbNextEvent, &next);
        sSysEventsSeen.push_back(std::to_string(taken.what) + ":" + std::to_string(taken.message) + ":" +
                                 std::to_string(taken.whereV));
    }
}

// The event a process handles lent to a plug-in (650, 678 for its own
// number) and given back (651, once per lending); none outside an event or
// for another process's number.
std::vector<std::string> sSysLentEvents;
void SysLendTheCurrentEvent(V8ZTaskConcrete* inTask, IRefCountable*)
{
    auto lend = [](int inSelector, int32_t inProcess) {
        auto block = std::make_unique<parmex>();
        block->object = block->object3 = block.get();
        block->shortBlock.longValue = inProcess;
        entreeexterneex(inSelector, block.get());
        return block->object3;
    };
    auto give = [](void* inEvent) {
        auto block = std::make_unique<parmex>();
        block->object = inEvent;
        entreeexterneex(cbReleaseEvent, block.get());
        return std::to_string(block->shortBlock.error);
    };
    sSysLentEvents.push_back(lend(cbCurrentEvent, 0) == nullptr ? "none" : "lent");
    VRefPtr<V8ZEvent> event = AdoptRef(new V8ZEvent(0, 6, 0x55));
    {
        V8ZEventInstaller installer(event.Get());
        void* first = lend(cbCurrentEvent, 0);
        void* second = lend(cbProcessEvent, inTask->GetNumber());
        sSysLentEvents.push_back(first == event.Get() && second == event.Get() ? "both" : "other");
        sSysLentEvents.push_back(lend(cbProcessEvent, inTask->GetNumber() + 1) == nullptr ? "none" : "lent");
        sSysLentEvents.push_back(std::to_string(event->GetRefCount()));
        for (void* given : {first, second, first, static_cast<void*>(&installer)})
            sSysLentEvents.push_back(give(given));
    }
    sSysLentEvents.push_back(std::to_string(event->GetRefCount()));
}

// The progress of the process hidden, then shown again, as it saw it.
std::vector<bool> sSysProgressHidden;
void SysHideAndShowProgress(V8ZTaskConcrete* inTask, IRefCountable*)
{
    for (int64_t shown : {0, 1}) {
        parm block{};
        block.value1 = shown;
        entreeexterne(cbShowProgress, &block);
        sSysProgressHidden.push_back(inTask->IsProgressHidden());
    }
}

V8ZDatabase* sSysDatabase = nullptr;

// Makes inDatabase the application database while it lives.
class StSysApplicationDatabase {
public:
    explicit StSysApplicationDatabase(V8ZDatabase* inDatabase)
    {
        sSysDatabase = inDatabase;
        VApplicationDatabaseHooks hooks;
        hooks.fApplicationDatabase = [] { return sSysDatabase; };
        SetApplicationDatabaseHooks(hooks);
    }
    ~StSysApplicationDatabase()
    {
        SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
        sSysDatabase = nullptr;
    }
    StSysApplicationDatabase(const StSysApplicationDatabase&) = delete;
    StSysApplicationDatabase& operator=(const StSysApplicationDatabase&) = delete;
};

int sSysMainCalls = 0;
void* sSysMainArgument = nullptr;
void SysMainProcedure(void* inArgument)
{
    ++sSysMainCalls;
    sSysMainArgument = inArgument;
}

}   // namespace

// With FAST in value3 the environment leaves the names, the resource
// references and the reals alone; without it they are written. Both flag
// words are stored big-endian, and value1's upper half is 0.
TEST(SystemCallbacks, TheEnvironmentWordWithAndWithoutFast)
{
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        auto block = SysPatterned();
        block->shortBlock.value3 = fast ? kSysTestFast : 0;
        auto before = std::make_unique<parmex>(*block);
        entreeexterneex(cbEnvironment, block.get());
        const parm& after = block->shortBlock;
        EXPECT_EQ(after.error, 0);
        EXPECT_EQ(after.flagB, 1);
        EXPECT_EQ(testsupport::Unpacked(after.value2), int64_t(k8ZProgramVersion));
        EXPECT_EQ(after.fieldNum, 0);
        EXPECT_EQ(after.recordNum, 0);
        EXPECT_EQ(uint64_t(after.value1) >> 32, 0u);
        EXPECT_EQ(__builtin_bswap32(uint32_t(after.value1)) & 0x40u, 0x40u);
        uint64_t handle = 0;
        std::memcpy(&handle, &after.handle, sizeof handle);
        EXPECT_EQ(__builtin_bswap64(handle) & 0x50u, 0x50u) << "no database: not ready";
        const bool namesKept = std::memcmp(block->uniName, before->uniName, sizeof block->uniName) == 0;
        const bool realKept = std::memcmp(after.realValue, before->shortBlock.realValue, 10) == 0;
        EXPECT_EQ(namesKept, fast);
        EXPECT_EQ(realKept, fast);
        EXPECT_EQ(std::memcmp(block->uniName2, before->uniName2, sizeof block->uniName2), 0)
            << "without a database there is no data file name";
        if (fast) {
            EXPECT_EQ(testsupport::Unpacked(after.value3), kSysTestFast);
            EXPECT_EQ(after.wordValue, before->shortBlock.wordValue);
            EXPECT_EQ(after.tableNum, before->shortBlock.tableNum);
        } else {
            EXPECT_EQ(testsupport::Unpacked(after.value3), 0);
            EXPECT_EQ(testsupport::Unpacked(after.value4), 0);
            EXPECT_EQ(after.wordValue, 0) << "0 without a database";
            EXPECT_EQ(block->uniName[0], 0);
            EXPECT_EQ(after.dateValue[0], 0);
        }
    }
}

// A process's name and state: numbers out of range change nothing, an
// ended process is -100 with its name kept.
TEST(SystemCallbacks, ProcessStateOfNumbersInAndOutOfRange)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&SysEndAtOnce, 0, VString("short lived"), 4, nullptr, nullptr, &number));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_FALSE(HasActive8ZTasks());

    for (int64_t outside : {int64_t(0), int64_t(-1), int64_t(GetGreatest8ZTaskID()) + 1}) {
        SCOPED_TRACE(outside);
        auto block = SysPatterned();
        block->shortBlock.value1 = outside;
        auto before = std::make_unique<parmex>(*block);
        entreeexterneex(cbProcessState, block.get());
        before->shortBlock.error = 0;
        before->shortBlock.nativeReals = 1;
        EXPECT_EQ(std::memcmp(block.get(), before.get(), sizeof *block), 0);
    }
    auto block = SysPatterned();
    block->shortBlock.value1 = number;
    entreeexterneex(cbProcessState, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value2), -100);
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value4), 0);
    EXPECT_EQ(VString(reinterpret_cast<const UniChar*>(block->uniName2)).ToStdString(), "short lived");
}

// Both compressors round-trip through the plug-in's buffers; a compressed
// buffer too small for the compressor's room is never written past its
// capacity.
TEST(SystemCallbacks, BackupCompressorsStayInsideThePluginsBuffers)
{
    std::string plain;
    for (int i = 0; i < 400; ++i)
        plain += "plug-in data " + std::to_string(i % 7) + " ";
    for (uint8_t method : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(method));
        std::vector<char> packed(plain.size() * 2 + 1024, 0);
        auto run = [&](bool inCompress, char* inPlain, int64_t inPlainLength, int64_t inCapacity) {
            parm block{};
            block.value1 = int64_t(reinterpret_cast<intptr_t>(inPlain));
            block.value2 = inPlainLength;
            block.value3 = int64_t(reinterpret_cast<intptr_t>(packed.data()));
            block.value4 = inCapacity;
            std::memcpy(&block.handle, &method, 1);
            block.flagA = inCompress ? 1 : 0;
            entreeexterne(-cbBackupCompress, &block);
            EXPECT_EQ(block.error, 0);
            return block.longValue;
        };
        std::string source = plain;
        const int32_t size = run(true, source.data(), int64_t(source.size()), int64_t(packed.size()));
        ASSERT_GT(size, 0);
        ASSERT_LT(size_t(size), plain.size()) << "repetitive data compresses";
        std::string back(plain.size(), '\0');
        EXPECT_EQ(run(false, back.data(), int64_t(back.size()), size), int32_t(plain.size()));
        EXPECT_EQ(back, plain);

        // Room for the result but not for the compressor's work: the
        // result still comes, and nothing lands past the capacity.
        std::fill(packed.begin(), packed.end(), '\x77');
        const int64_t capacity = size + 8;
        EXPECT_EQ(run(true, source.data(), int64_t(source.size()), capacity), size);
        for (size_t i = size_t(capacity); i < packed.size(); ++i)
            ASSERT_EQ(packed[i], '\x77') << "written past the capacity at " << i;
        // No room for the result: 0, keep the data uncompressed.
        std::fill(packed.begin(), packed.end(), '\x77');
        EXPECT_EQ(run(true, source.data(), int64_t(source.size()), 16), 0);
        for (size_t i = 16; i < packed.size(); ++i)
            ASSERT_EQ(packed[i], '\x77');
    }
}

// A database that is not a remote client has no server files: -1 in both
// forms, for reading, writing, existence and the data blocks.
TEST(SystemCallbacks, ServerFilesOfALocalDatabaseAnswerMinusOne)
{
    for (int selector : {int(cbReadServerFile), int(cbWriteServerFile), int(cbFileExists)}) {
        SCOPED_TRACE(selector);
        auto block = SysPatterned();
        block->uniName[0] = 'f';
        block->uniName[1] = 0;
        entreeexterneex(selector, block.get());
        EXPECT_EQ(block->shortBlock.error, -1);
        parm shortBlock{};
        shortBlock.name[0] = 1;
        shortBlock.name[1] = 'f';
        entreeexterne(-selector, &shortBlock);
        EXPECT_EQ(shortBlock.error, -1);
    }
    for (int selector : {int(cbServerModuleGet), int(cbServerModulePut)}) {
        parm block{};
        entreeexterne(-selector, &block);
        EXPECT_EQ(block.error, -1) << selector;
    }
}

// 1 in user mode, 2 otherwise outside the structure process; 85 through
// the short entry needs a native-reals caller.
TEST(SystemCallbacks, CurrentModeAndTheNativeRealsRuleOfNewProcess)
{
    struct Case {
        bool fUserMode;
        int64_t fMode;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        V8ZPluginApplicationFacts facts;
        if (c.fUserMode)
            facts.fIsInUserMode = [] { return true; };
        plugins_SetApplicationFacts(facts);
        parm block{};
        entreeexterne(-cbCurrentMode, &block);
        EXPECT_EQ(testsupport::Unpacked(block.value1), c.fMode) << c.fUserMode;
    }
    plugins_SetApplicationFacts(V8ZPluginApplicationFacts());

    parm block{};
    block.value1 = 0x4D414348;
    entreeexterne(cbNewProcess, &block);
    EXPECT_EQ(testsupport::Unpacked(block.value1), 0);
    EXPECT_EQ(block.error, -1);
}

// From the main task, 663 and the short 687 call the procedure before they
// return, with the argument given; without a procedure nothing is called.
TEST(SystemCallbacks, RunInMainProcessFromTheMainTask)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    ASSERT_TRUE(VTask::IsCurrentMain());
    void (*procedure)(void*) = &SysMainProcedure;
    int argument = 0;
    sSysMainCalls = 0;
    auto block = std::make_unique<parmex>();
    std::memcpy(&block->object, &procedure, sizeof procedure);
    block->object2 = &argument;
    entreeexterneex(cbRunInMainProcessEx, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    EXPECT_EQ(sSysMainCalls, 1);
    EXPECT_EQ(sSysMainArgument, &argument);

    parm shortBlock{};
    shortBlock.value1 = int64_t(reinterpret_cast<intptr_t>(procedure));
    shortBlock.value2 = 7;
    entreeexterne(-cbRunInMainProcess, &shortBlock);
    EXPECT_EQ(shortBlock.error, 0);
    EXPECT_EQ(sSysMainCalls, 2);
    EXPECT_EQ(sSysMainArgument, reinterpret_cast<void*>(intptr_t(7)));

    auto empty = std::make_unique<parmex>();
    entreeexterneex(cbRunInMainProcessEx, empty.get());
    EXPECT_EQ(empty->shortBlock.error, -1);
    EXPECT_EQ(sSysMainCalls, 2);
}

// The application's path comes in uniText, a text the plug-in then holds;
// handle operations 6 and 8 change nothing.
TEST(SystemCallbacks, ApplicationPathAndHandleOperationsThatDoNothing)
{
    auto block = std::make_unique<parmex>();
    entreeexterneex(cbApplicationPath, block.get());
    VString expected;
    MakeApplicationPath(expected);
    VInlineString text;
    std::memcpy(&text, &block->uniText, sizeof text);
    EXPECT_EQ(VString(text.GetCPointer(), text.GetLength()).ToStdString(), expected.ToStdString());
    text.ReleaseBuffer();

    for (int64_t operation : {6, 8}) {
        auto handles = SysPatterned();
        handles->shortBlock.value1 = operation;
        const parm before = handles->shortBlock;
        entreeexterneex(cbHandles, handles.get());
        parm after = handles->shortBlock;
        EXPECT_EQ(after.error, 0);
        after.error = before.error;
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << operation;
    }
}

// A remote client's database: the environment says so, and is ready only
// once the database is open; an empty server file name is -108.
TEST(SystemCallbacks, ARemoteClientsEnvironmentAndServerFiles)
{
    VRefPtr<V8ZDatabase_application> database = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    database->SetRemote(true);
    StSysApplicationDatabase installed(database.Get());
    struct Case {
        int32_t fOpenStatus;
        uint64_t fHandleFlags;
    };
    for (const Case& c : {Case{1, 0x50}, Case{0, 0x10}}) {
        SCOPED_TRACE(c.fOpenStatus);
        database->SetOpenStatus(c.fOpenStatus);
        auto block = SysPatterned();
        entreeexterneex(cbEnvironment, block.get());
        uint64_t handle = 0;
        std::memcpy(&handle, &block->shortBlock.handle, sizeof handle);
        EXPECT_EQ(__builtin_bswap64(handle), c.fHandleFlags);
        EXPECT_EQ(__builtin_bswap32(uint32_t(block->shortBlock.value1)) & 0x04u, 0x04u) << "a remote client";
        EXPECT_EQ(block->shortBlock.wordValue, -1) << "a database without resource files";
    }
    for (int selector : {int(cbReadServerFile), int(cbWriteServerFile)}) {
        SCOPED_TRACE(selector);
        auto block = std::make_unique<parmex>();
        entreeexterneex(selector, block.get());
        EXPECT_EQ(block->shortBlock.error, -108);
    }
    auto block = std::make_unique<parmex>();
    block->uniName[0] = 'f';
    entreeexterneex(cbReadServerFile, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "no server connector is installed";
}

// The extended form of the group list: the plug-in's value cell becomes a
// text array of both sets' names, first set first, with both counts.
TEST(SystemCallbacks, TheGroupListFillsThePluginsValueCell)
{
    auto manager = AdoptRef(new VSecurityManager(false));
    ASSERT_TRUE(manager->_AddGroup(15001, VString("Staff"), {}));
    ASSERT_TRUE(manager->_AddGroup(15002, VString("Sales"), {}));
    ASSERT_TRUE(manager->_AddGroup(-15001, VString("Operators"), {}));
    SetSecurityManager(manager.Get());
    champvar_template<256> cell;
    BuildEmptyCV(CV_Long, 0, &cell);
    auto block = std::make_unique<parmex>();
    block->shortBlock.handle = &cell;
    entreeexterneex(cbGroupList, block.get());
    SetSecurityManager(nullptr);
    EXPECT_EQ(block->shortBlock.error, 0);
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value1), 2);
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value2), 1);
    int count = 0, current = 0;
    ASSERT_TRUE(GetArrayInfo(cell, &count, &current));
    ASSERT_EQ(count, 3);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        unsigned char name[64] = {};
        ASSERT_EQ(GetStrFromArray(cell, i, name, sizeof name), 0);
        names.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Staff", "Sales", "Operators"}));
    DisposeCV(&cell);

    auto none = std::make_unique<parmex>();
    entreeexterneex(cbGroupList, none.get());
    EXPECT_EQ(none->shortBlock.error, -1) << "no cell to fill";
}

// A folder's path: into uniText through the extended entry, into name as a
// Pascal string through the short one; 551 creates the folder it is asked
// to.
TEST(SystemCallbacks, FolderPathsComeBackInTheFormOfTheEntry)
{
    VString user;
    Get8ZFolderPath(nullptr, user, eFolder_UserProduct, true, false);
    ASSERT_FALSE(user.IsEmpty());

    auto extended = std::make_unique<parmex>();
    entreeexterneex(cbRovEzidiz, extended.get());
    VInlineString text;
    std::memcpy(&text, &extended->uniText, sizeof text);
    EXPECT_EQ(VString(text.GetCPointer(), text.GetLength()).ToStdString(), user.ToStdString());
    text.ReleaseBuffer();
    EXPECT_EQ(extended->shortBlock.name[0], 0) << "the extended form leaves name alone";

    parm block{};
    entreeexterne(-cbRovEzidiz, &block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.name + 1), block.name[0]), user.ToStdString());

    auto folder = std::make_unique<parmex>();
    folder->shortBlock.value1 = eFolder_UserProduct;
    folder->shortBlock.value2 = 1;
    entreeexterneex(cbSystemFolderPath, folder.get());
    std::memcpy(&text, &folder->uniText, sizeof text);
    const std::string path = VString(text.GetCPointer(), text.GetLength()).ToStdString();
    text.ReleaseBuffer();
    EXPECT_EQ(path.rfind(user.ToStdString(), 0), 0u) << path;
}

// A value bag's stream form comes back as its XML text in UTF-16 with a
// final 0 unit; bytes that are no bag give no handle.
TEST(SystemCallbacks, ABagStreamBecomesItsXmlText)
{
    VValueBag bag;
    (void)bag.SetString(VValueBag::StKey("title"), VString("A&B"));
    VValueBag* child = new VValueBag;
    (void)child->SetLong(VValueBag::StKey("n"), 7);
    ASSERT_TRUE(bag.AddElement(VValueBag::StKey("item"), child));
    child->Release();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(bag.WriteToBytes(bytes));
    parm block{};
    block.value1 = int64_t(reinterpret_cast<intptr_t>(bytes.data()));
    block.value2 = int64_t(bytes.size());
    entreeexterne(cbBagToXml, &block);
    auto* handle = static_cast<char**>(block.handle);
    ASSERT_NE(handle, nullptr);
    const int32_t units = GetHandleSize(handle) / 2;
    ASSERT_GT(units, 1);
    const auto* text = reinterpret_cast<const UniChar*>(*handle);
    EXPECT_EQ(text[units - 1], 0);
    const std::string xml = VString(text, units - 1).ToStdString();
    effhandle(handle);
    EXPECT_NE(xml.find("<bag"), std::string::npos) << xml;
    EXPECT_NE(xml.find("title=\"A&amp;B\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<item n=\"7\""), std::string::npos) << xml;

    const uint8_t junk[] = {1, 2, 3};
    parm bad{};
    bad.value1 = int64_t(reinterpret_cast<intptr_t>(junk));
    bad.value2 = sizeof junk;
    bad.handle = reinterpret_cast<void*>(0x1);
    entreeexterne(cbBagToXml, &bad);
    EXPECT_EQ(testsupport::Unpacked(bad.handle), nullptr);
}

// A process hides the progress of its long operations and shows it again;
// the pending priority event comes back in 16 bits.
TEST(SystemCallbacks, ProgressOfTheProcessAndThePriorityEvent)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    sSysProgressHidden.clear();
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&SysHideAndShowProgress, 0, VString("progress"), 4, nullptr, nullptr, &number));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_EQ(sSysProgressHidden, (std::vector<bool>{true, false}));

    setpriorityevent(3);
    parm block{};
    entreeexterne(cbPriorityEvent, &block);
    setpriorityevent(0);
    EXPECT_EQ(testsupport::Unpacked(block.value1), 3);
}

TEST(SystemCallbacks, AProcessPostsAnEventToItselfAndTakesItBack)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    sSysEventsSeen.clear();
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&SysPostAndTakeEvent, 0, VString("events"), 4, nullptr, nullptr, &number));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_EQ(sSysEventsSeen, (std::vector<std::string>{"15:4660:7", "0:0:0"}));
}

// The network interfaces are appended to the plug-in's text array: a cell
// that holds none becomes one; a second call adds them again after the
// first ones. The loopback interface is always among them.
TEST(SystemCallbacks, NetworkInterfacesAreAppendedToATextArray)
{
    champvar_template<256> cell{};
    BuildEmptyCV(CV_Undefined, 0, &cell);
    parm block{};
    block.value1 = int64_t(reinterpret_cast<intptr_t>(&cell));
    entreeexterne(cbNetworkInterfaces, &block);
    EXPECT_EQ(block.error, 0);
    const int64_t found = block.value3;
    ASSERT_GT(found, 0);
    int count = 0, current = 0;
    ASSERT_TRUE(GetArrayInfo(cell, &count, &current));
    EXPECT_EQ(count, found);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        unsigned char name[256] = {};
        ASSERT_EQ(GetStrFromArray(cell, i, name, sizeof name), 0);
        names.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "lo"), names.end());
    entreeexterne(cbNetworkInterfaces, &block);
    ASSERT_TRUE(GetArrayInfo(cell, &count, &current));
    EXPECT_EQ(count, 2 * found);
    DisposeCV(&cell);

    parm none{};
    entreeexterne(cbNetworkInterfaces, &none);
    EXPECT_EQ(testsupport::Unpacked(none.value3), 0);
}

// Ending the process trap holds direct window updates back; setting it
// again lets them through.
TEST(SystemCallbacks, TheProcessTrapHoldsDirectUpdatesBack)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    const int32_t before = noDirectUpdate;
    parm end{};
    entreeexterne(cbEndTrap, &end);
    EXPECT_EQ(noDirectUpdate, before + 1);
    parm trap{};
    entreeexterne(cbTrapAndYieldNow, &trap);
    EXPECT_EQ(noDirectUpdate, before);
}

// The short form of the preferences file: its name, or with PATH its path
// into the plug-in's buffer, cut to the buffer and NUL-terminated, with
// its whole length and the name "a"; nothing without a file.
TEST(SystemCallbacks, ThePreferencesFileByNameAndByPath)
{
    V8ZPluginApplicationFacts facts;
    facts.fGetPreferencesFile = [](VFilePath& outFile) {
        outFile = VFilePath(VString("/home/user/.config/8Z/Settings.8zprefs"));
        return true;
    };
    plugins_SetApplicationFacts(facts);
    parm named{};
    named.value1 = 9;
    entreeexterne(cbPreferencesFile, &named);
    EXPECT_EQ(testsupport::Unpacked(named.value1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(named.name + 1), named.name[0]), "Settings.8zprefs");

    const std::string full = "/home/user/.config/8Z/Settings.8zprefs";
    for (const size_t size : {size_t(256), size_t(10)}) {
        std::vector<char> buffer(size + 4, '#');
        parm path{};
        path.value2 = 0x50415448;   // PATH
        path.value3 = int64_t(reinterpret_cast<intptr_t>(buffer.data()));
        path.value4 = int64_t(size);
        entreeexterne(cbPreferencesFile, &path);
        EXPECT_EQ(testsupport::Unpacked(path.value4), int64_t(full.size()));
        EXPECT_EQ(std::string(buffer.data()), full.substr(0, std::min(full.size(), size - 1)));
        EXPECT_EQ(buffer[size], '#') << "nothing past the buffer";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(path.name + 1), path.name[0]), "a");
    }
    plugins_SetApplicationFacts(V8ZPluginApplicationFacts());
    parm none{};
    none.name[0] = 3;
    entreeexterne(cbPreferencesFile, &none);
    EXPECT_EQ(none.name[0], 0);
}

// The colour panel of 699 opens on the plug-in's colour under its title:
// the chosen colour comes back in the same order of bytes, a cancel
// answers 1 and leaves the colour.
TEST(SystemCallbacks, TheColourPanelGivesTheChosenColourOrTheCancel)
{
    VScriptedAnswers::Get().Reset();
    auto block = std::make_unique<parmex>();
    block->shortBlock.longValue = 0x0000FF;   // red
    const char16_t title[] = u"Pick";
    std::memcpy(block->uniName, title, sizeof title);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x10, 0x20, 0x30)));
    entreeexterneex(cbColorPicker, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    EXPECT_EQ(block->shortBlock.longValue, 0x302010);
    const std::vector<VScriptedQuestion> asked = VScriptedAnswers::Get().GetQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fTitle.ToStdString(), "Pick");
    EXPECT_EQ(asked[0].fDetail.ToStdString(), "#FF0000FF") << "opened on the plug-in's colour";

    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kColor));
    block->shortBlock.longValue = 0x123456;
    entreeexterneex(cbColorPicker, block.get());
    EXPECT_EQ(block->shortBlock.error, 1);
    EXPECT_EQ(block->shortBlock.longValue, 0x123456);
    VScriptedAnswers::Get().Reset();
}

// 675 converts bytes between character sets into the plug-in's buffer:
// whole characters only, as many as the capacity holds; a character set
// the toolbox does not know answers -1 and writes nothing.
TEST(SystemCallbacks, BytesConvertBetweenCharacterSetsWithinTheCapacity)
{
    struct Case {
        const char* fName;
        std::string fSource;
        CharSet fFrom, fTo;
        int64_t fCapacity;
        int16_t fError;
        std::string fWritten;
        int64_t fConsumed;
    };
    const Case cases[] = {
        {"Mac Roman to UTF-8", "caf\x8E", VTC_MacOSAnsi, VTC_UTF_8, 16, 0, "caf\xC3\xA9", 4},
        {"cut before a character that does not fit", "caf\x8E", VTC_MacOSAnsi, VTC_UTF_8, 4, 0, "caf", 3},
        {"UTF-8 to Windows-1252", "\xC3\xA9t\xC3\xA9", VTC_UTF_8, VTC_Win32Ansi, 16, 0, "\xE9t\xE9", 3},
        {"an unknown source set", "abc", CharSet(9999), VTC_UTF_8, 16, -1, "", 0},
        {"an unknown target set", "abc", VTC_UTF_8, CharSet(9999), 16, -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        auto block = std::make_unique<parmex>();
        std::string source = c.fSource;
        char destination[32];
        std::memset(destination, '#', sizeof destination);
        block->object = source.data();
        block->object2 = destination;
        block->shortBlock.value1 = int64_t(source.size());
        block->shortBlock.value2 = c.fFrom;
        block->shortBlock.value3 = c.fCapacity;
        block->shortBlock.value4 = c.fTo;
        entreeexterneex(cbConvertCharSet, block.get());
        EXPECT_EQ(block->shortBlock.error, c.fError);
        EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value3), int64_t(c.fWritten.size()));
        EXPECT_EQ(std::string(destination, c.fWritten.size()), c.fWritten);
        EXPECT_EQ(destination[c.fWritten.size()], '#') << "nothing past what was written";
        if (c.fError == 0)
            EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value2), c.fConsumed);
    }
}

TEST(SystemCallbacks, APluginBorrowsTheCurrentEventAndGivesItBack)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    sSysLentEvents.clear();
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&SysLendTheCurrentEvent, 0, VString("lend"), 4, nullptr, nullptr, &number));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    // Two more references while lent twice (beside the test's and the
    // process's); each lending given back once, a third give-back and a
    // stranger refused; the test's reference alone at the end.
    EXPECT_EQ(sSysLentEvents, (std::vector<std::string>{"none", "both", "none", "4", "0", "0", "-1", "-1", "1"}));
}
