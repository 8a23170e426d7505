// A plug-in keeping its own resources through the callback entries: in a
// resource file it creates and in the database's own container it makes a
// resource under a unique number with a name, lists, renames, time-stamps,
// counts and deletes it by name; numbers beyond 16 bits stay out of the
// lists; a file is not created over an existing one.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CallbacksFixture.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "plugins/detail/SystemCallbacks.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "tests/support/PackedField.h"

using namespace ovak;
using namespace callbacks_test;

namespace {

using ResourceCallbacks = CallbacksFixture;

constexpr int64_t kPlugType = 0x504C5547;   // "PLUG"

// The block borrows the text's own buffer and nothing is copied here, so the VString has to
// outlive every call made with it. The const_cast is there because the block's field is a pointer
// to non-const units.
void SetUniText(DirectCall& ioCall, const VString& inText)
{
    ioCall.block->uniText.fLength = inText.GetLength();
    ioCall.block->uniText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(inText.GetCPointer()));
}

void SetUniName(DirectCall& ioCall, const char* inName)
{
    // Clearing the whole field first gives the name its ending zero, since the loop below stops
    // before copying one. The name must be plain ASCII and shorter than the field.
    std::memset(ioCall.block->uniName, 0, sizeof ioCall.block->uniName);
    for (size_t i = 0; inName[i] != 0; ++i)
        ioCall.block->uniName[i] = uint16_t(inName[i]);
}

// Reads up to the first zero unit, or 256 units when there is none. Each unit is narrowed to a
// char, so only ASCII names come back intact.
std::string UniName(const DirectCall& inCall)
{
    std::string name;
    for (size_t i = 0; i < 256 && inCall.block->uniName[i] != 0; ++i)
        name += char(inCall.block->uniName[i]);
    return name;
}

}   // namespace

TEST_F(ResourceCallbacks, APluginKeepsResourcesInFilesAndInTheDatabase)
{
    CPseudoResManager::InitManager();
    const std::string path = fDir + "/plugin-resources.8zb";
    DirectCall create(*fHarness);
    const VString text(path.c_str());
    SetUniText(create, text);
    create.Extended(cbCreateEmptyDatabase);
    const int16_t fileRef = create.Short().tableNum;
    ASSERT_GT(fileRef, 0);
    EXPECT_EQ(create.Short().fieldNum, -1);
    DirectCall again(*fHarness);
    SetUniText(again, text);
    again.Extended(cbCreateEmptyDatabase);
    EXPECT_EQ(again.Short().tableNum, -1) << "not over an existing file";

    // The database's own container.
    VRefPtr<VFile> structure(new VFile(VFilePath(VString((fDir + "/s.8zb").c_str()))), false);
    CPseudoResDB8Z* own = g_resManager->OpenDB8Z(structure.Get(), fBase.Get(), false);
    ASSERT_NE(own, nullptr);

    // Both containers go through the same steps, the file first. Some calls below set no tableNum,
    // so what the first round leaves in the file is still there while the second round runs.
    for (const int16_t ref : {fileRef, own->GetRegistryNumber()}) {
        SCOPED_TRACE(ref);
        std::vector<int64_t> numbers;
        for (const char* name : {"first", "second"}) {
            char** data = nouvhandle(4);
            std::memcpy(*data, "data", 4);
            DirectCall add(*fHarness);
            add.Short().tableNum = ref;
            // With flagA at 1 the call picks the number and hands it back in value2. The 70000
            // resource below leaves flagA alone and passes its own number in value2.
            add.Short().flagA = 1;
            add.Short().value1 = kPlugType;
            add.Short().handle = data;
            SetUniName(add, name);
            add.Extended(cbCreateResource);
            ASSERT_EQ(add.Short().error, 0);
            numbers.push_back(testsupport::Unpacked(add.Short().value2));
        }
        EXPECT_NE(numbers[0], numbers[1]) << "a unique number each time";
        // A number beyond 16 bits, left out of the list.
        DirectCall big(*fHarness);
        big.Short().tableNum = ref;
        big.Short().value1 = kPlugType;
        // List entries are two bytes wide. Cut to 16 bits, 70000 would show up as 4464 (70000 -
        // 65536), so the exact comparison below catches a truncated entry as well as an extra one.
        big.Short().value2 = 70000;
        big.Short().handle = nouvhandle(1);
        big.Extended(cbCreateResource);
        ASSERT_EQ(big.Short().error, 0);

        DirectCall list(*fHarness);
        list.Short().tableNum = ref;
        list.Short().value1 = kPlugType;
        list.ShortForm(cbResourceIdList);
        ASSERT_EQ(list.Short().error, 0);
        char** ids = static_cast<char**>(list.Short().handle);
        ASSERT_NE(ids, nullptr);
        std::vector<int64_t> listed;
        // The handle is a bare array of 16-bit numbers without a count, so its size gives the
        // length: two listed resources make 4 bytes.
        for (int32_t i = 0; i < GetHandleSize(ids) / 2; ++i) {
            int16_t id = 0;
            std::memcpy(&id, *ids + 2 * i, 2);
            listed.push_back(id);
        }
        // The list handle belongs to the caller and is released here, once its numbers have been
        // copied out.
        effhandle(ids);
        // Both sides are sorted because the order of the list is not part of what is checked.
        // Vectors rather than sets keep a number listed twice visible.
        std::sort(listed.begin(), listed.end());
        std::vector<int64_t> expected = numbers;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);

        DirectCall rename(*fHarness);
        rename.Short().tableNum = ref;
        rename.Short().value1 = kPlugType;
        rename.Short().value2 = numbers[0];
        SetUniName(rename, "renamed");
        rename.Extended(cbSetResourceName);
        EXPECT_EQ(rename.Short().error, 0);
        DirectCall info(*fHarness);
        // No tableNum is set, so the resource is looked up by type and number alone. The 4
        // expected in value3 is the byte count of "data".
        info.Short().value1 = kPlugType;
        info.Short().value2 = numbers[0];
        info.Extended(cbResourceInfo);
        EXPECT_EQ(UniName(info), "renamed");
        EXPECT_EQ(testsupport::Unpacked(info.Short().value3), 4);

        DirectCall stamp(*fHarness);
        stamp.Short().tableNum = ref;
        // The short form takes the type as 32 bits in longValue and the number as 16 bits in
        // wordValue, and returns the stamp in value1. The extended form below takes value1 and
        // value2 and returns the stamp in value3. The type's top bit is clear, so the cast keeps
        // it positive.
        stamp.Short().longValue = int32_t(kPlugType);
        stamp.Short().wordValue = int16_t(numbers[0]);
        stamp.ShortForm(cbResourceTimeStamp);
        EXPECT_EQ(stamp.Short().error, 0);
        EXPECT_NE(testsupport::Unpacked(stamp.Short().value1), 0) << "seconds since 1904, past 31 bits";
        DirectCall noFile(*fHarness);
        noFile.Short().value1 = kPlugType;
        noFile.Short().value2 = numbers[0];
        noFile.Extended(cbResourceTimeStamp);
        EXPECT_EQ(noFile.Short().error, -5) << "tableNum 0 names no container here";
        EXPECT_EQ(testsupport::Unpacked(noFile.Short().value3), 0);

        DirectCall remove(*fHarness);
        // Only type and name are given. The file's "second" is already gone when the second round
        // runs, so the name then leads to the one made in the database's container.
        remove.Short().value1 = kPlugType;
        SetUniName(remove, "second");
        remove.Extended(cbDeleteResource);
        EXPECT_EQ(remove.Short().error, 0);
        EXPECT_EQ(testsupport::Unpacked(remove.Short().value2), numbers[1]) << "the number found by the name";
        DirectCall count(*fHarness);
        count.Short().tableNum = ref;
        count.Short().value1 = kPlugType;
        count.ShortForm(cbCountResources);
        // Three resources were made and one deleted. Unlike the list, the count includes the
        // number beyond 16 bits.
        EXPECT_EQ(testsupport::Unpacked(count.Short().value3), 2) << "the renamed one and the big one";
    }
    DirectCall none(*fHarness);
    none.Short().tableNum = 999;
    none.Short().value1 = kPlugType;
    none.ShortForm(cbCountResources);
    EXPECT_EQ(none.Short().error, -4);
    own->Close(true);
    // The file is looked up again by its number, and closed only if it is still registered.
    if (CPseudoResContainer* file = CPseudoResManager::FindFileByID(fileRef))
        file->Close(true);
}

// A file the plug-in opens: its types counted, indexed and listed, a
// resource loaded, locked, changed, written back and found changed once the
// file is closed and opened again, a handle detached; the numbers of the
// current files; closing refused for a store the plug-in did not open; the
// file selectors on a number that names no file.
TEST_F(ResourceCallbacks, APluginWorksOnTheResourceFilesItOpens)
{
    CPseudoResManager::InitManager();
    const std::string path = fDir + "/plugin-files.8zb";
    const VString text(path.c_str());
    DirectCall create(*fHarness);
    SetUniText(create, text);
    create.Extended(cbCreateEmptyDatabase);
    const int16_t fileRef = create.Short().tableNum;
    ASSERT_GT(fileRef, 0);
    // A new file holds the resources of an empty structure already.
    DirectCall before(*fHarness);
    before.Short().tableNum = fileRef;
    before.ShortForm(cbResourceFileStamp);
    ASSERT_EQ(before.Short().error, 0);
    // Taken before anything is added, so the later checks can expect exactly two more types
    // whatever a new file starts with.
    const int64_t baseTypes = before.Short().value3;
    constexpr int64_t kDataType = 0x44415441;   // "DATA"
    for (const int64_t type : {kPlugType, kDataType}) {
        char** data = nouvhandle(4);
        std::memcpy(*data, "old!", 4);
        DirectCall add(*fHarness);
        add.Short().tableNum = fileRef;
        add.Short().value1 = type;
        // Both resources get number 128, which is allowed because numbers are told apart within a
        // type.
        add.Short().value2 = 128;
        add.Short().handle = data;
        add.Extended(cbCreateResource);
        ASSERT_EQ(add.Short().error, 0);
    }

    DirectCall count(*fHarness);
    count.Short().tableNum = fileRef;
    count.ShortForm(cbResourceFileStamp);
    ASSERT_EQ(count.Short().error, 0);
    ASSERT_EQ(testsupport::Unpacked(count.Short().value3), baseTypes + 2);
    // A set drops repeats, so its size reaches baseTypes + 2 only if every index gave a different
    // type. Indexes start at 1 and go in through value3; the type comes back in value1.
    std::set<int64_t> indexed;
    for (int64_t index = 1; index <= baseTypes + 2; ++index) {
        DirectCall type(*fHarness);
        type.Short().tableNum = fileRef;
        type.Short().value3 = index;
        type.ShortForm(cbResourceFileInfo);
        EXPECT_EQ(type.Short().error, 0);
        indexed.insert(testsupport::Unpacked(type.Short().value1));
    }
    EXPECT_EQ(indexed.size(), size_t(baseTypes + 2));
    EXPECT_EQ(indexed.count(kPlugType) + indexed.count(kDataType), 2u);
    DirectCall types(*fHarness);
    types.Short().tableNum = fileRef;
    types.ShortForm(cbResourceTypeList);
    auto* typeList = static_cast<char**>(types.Short().handle);
    ASSERT_NE(typeList, nullptr);
    // Each type takes four bytes. This has to be an ASSERT, because the loop below reads that many
    // bytes without looking at the size again.
    ASSERT_EQ(GetHandleSize(typeList), 4 * (baseTypes + 2));
    std::set<int64_t> listed;
    for (int i = 0; i < baseTypes + 2; ++i) {
        // Unsigned, so a type whose first byte is 0x80 or more widens to a positive int64_t
        // instead of a negative one.
        uint32_t type = 0;
        std::memcpy(&type, *typeList + 4 * i, 4);
        listed.insert(type);
    }
    effhandle(typeList);
    EXPECT_EQ(listed, indexed);

    DirectCall load(*fHarness);
    load.Short().tableNum = fileRef;
    load.Short().value1 = kPlugType;
    load.Short().value2 = 128;
    load.ShortForm(cbLoadResource);
    ASSERT_EQ(load.Short().error, 0);
    auto* handle = static_cast<char**>(load.Short().handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::string(*handle, 4), "old!");
    // Locks with 1, then unlocks with 0, so the handle is unlocked again before its bytes are
    // changed.
    for (const int8_t lock : {1, 0}) {
        DirectCall call(*fHarness);
        call.Short().tableNum = fileRef;
        call.Short().flagA = lock;
        call.Short().handle = handle;
        call.ShortForm(cbResourceFileCall);
        EXPECT_EQ(call.Short().error, 0);
    }
    // Changes the loaded bytes in place at the same length; the write call below is what carries
    // them to the file.
    std::memcpy(*handle, "new!", 4);
    DirectCall write(*fHarness);
    // The handle alone tells the call which resource to write; no file, type or number is given.
    write.Short().handle = handle;
    write.ShortForm(cbWriteResource);
    EXPECT_EQ(write.Short().error, 0);

    DirectCall unique(*fHarness);
    unique.Short().value1 = kPlugType;
    unique.ShortForm(cbUniqueResourceId);
    EXPECT_EQ(unique.Short().error, 0);
    EXPECT_NE(testsupport::Unpacked(unique.Short().value2), 128) << "a number no resource of the type has";

    DirectCall numbers(*fHarness);
    numbers.ShortForm(cbResourceFileNumbers);
    const bool hasDatabase = plugins_detail::sys_CallerDatabase() != nullptr;
    // The expected values follow the state of the process: fileRef counts as current only when
    // there is a caller database, otherwise 0 is expected. The database's store gives its registry
    // number, or -1 when there is none.
    EXPECT_EQ(numbers.Short().fieldNum, hasDatabase ? fileRef : 0);
    CPseudoResContainer* dbStore = g_resManager->GetDBRes();
    EXPECT_EQ(numbers.Short().tableNum, dbStore != nullptr ? dbStore->GetRegistryNumber() : -1);

    DirectCall close(*fHarness);
    close.Short().tableNum = fileRef;
    close.ShortForm(cbCloseResourceFile);
    EXPECT_EQ(close.Short().error, 0);
    EXPECT_EQ(CPseudoResManager::FindFileByID(fileRef), nullptr);

    DirectCall reopen(*fHarness);
    SetUniText(reopen, text);
    reopen.Extended(cbOpenDatabase);
    // The reopened file's number is kept apart from fileRef, since nothing promises the same one;
    // later calls use this one.
    const int16_t again = reopen.Short().tableNum;
    ASSERT_GT(again, 0);
    DirectCall reload(*fHarness);
    reload.Short().tableNum = again;
    reload.Short().value1 = kPlugType;
    reload.Short().value2 = 128;
    reload.ShortForm(cbLoadResource);
    ASSERT_EQ(reload.Short().error, 0);
    handle = static_cast<char**>(reload.Short().handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::string(*handle, 4), "new!") << "the write reached the file";

    DirectCall detach(*fHarness);
    detach.Short().handle = handle;
    detach.ShortForm(cbDetachResource);
    EXPECT_EQ(detach.Short().error, 0);
    // Detaching keeps the memory but ends the tie to the file, so a second detach and a write both
    // find no resource for the handle.
    for (const int selector : {cbDetachResource, cbWriteResource}) {
        DirectCall stray(*fHarness);
        stray.Short().handle = handle;
        stray.ShortForm(selector);
        EXPECT_EQ(stray.Short().error, -4) << selector << ": the handle belongs to no file now";
    }
    // Once detached, the handle is the caller's to release.
    effhandle(handle);

    // A store the plug-in did not open stays open.
    VRefPtr<VFile> structure(new VFile(VFilePath(VString((fDir + "/s.8zb").c_str()))), false);
    // Opened through the manager directly and not through a callback entry, which is why the close
    // call below is refused and the registry still returns the same object.
    CPseudoResDB8Z* own = g_resManager->OpenDB8Z(structure.Get(), fBase.Get(), false);
    ASSERT_NE(own, nullptr);
    DirectCall refused(*fHarness);
    refused.Short().tableNum = own->GetRegistryNumber();
    refused.ShortForm(cbCloseResourceFile);
    EXPECT_EQ(refused.Short().error, -4);
    EXPECT_EQ(CPseudoResManager::FindFileByID(own->GetRegistryNumber()), own);

    for (const int selector : {cbLoadResource, cbResourceFileStamp, cbResourceFileInfo, cbResourceFileCall,
                               cbResourceTypeList, cbCloseResourceFile}) {
        DirectCall none(*fHarness);
        none.Short().tableNum = 999;
        // The type list call starts with a non-null marker in handle, so the null found afterwards
        // shows that the call cleared the field on failure.
        none.Short().handle = selector == cbResourceTypeList ? reinterpret_cast<void*>(0x1) : nullptr;
        none.ShortForm(selector);
        EXPECT_EQ(none.Short().error, -4) << selector;
        if (selector == cbResourceTypeList)
            EXPECT_EQ(testsupport::Unpacked(none.Short().handle), nullptr);
    }
    DirectCall ready(*fHarness);
    ready.ShortForm(cbResourceFileReady);
    EXPECT_EQ(ready.Short().flagA, 1);
    EXPECT_EQ(ready.Short().error, 0);

    // The test closes this store itself, since the callback will not. The reopened file was opened
    // through a callback, so it is closed through one.
    own->Close(true);
    DirectCall last(*fHarness);
    last.Short().tableNum = again;
    last.ShortForm(cbCloseResourceFile);
    EXPECT_EQ(last.Short().error, 0);
}
