// A plug-in keeping its own resources through the callback entries: in a
// resource file it creates and in the database's own container it makes a
// resource under a unique number with a name, lists, renames, time-stamps,
// counts and deletes it by name; numbers beyond 16 bits stay out of the
// lists; a file is not created over an existing one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CallbacksFixture.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

using namespace ovak;
using namespace callbacks_test;

namespace {

using ResourceCallbacks = CallbacksFixture;

constexpr int64_t kPlugType = 0x504C5547;   // "PLUG"

void SetUniText(DirectCall& ioCall, const VString& inText)
{
    ioCall.block->uniText.fLength = inText.GetLength();
    ioCall.block->uniText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(inText.GetCPointer()));
}

void SetUniName(DirectCall& ioCall, const char* inName)
{
    std::memset(ioCall.block->uniName, 0, sizeof ioCall.block->uniName);
    for (size_t i = 0; inName[i] != 0; ++i)
        ioCall.block->uniName[i] = uint16_t(inName[i]);
}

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

    for (const int16_t ref : {fileRef, own->GetRegistryNumber()}) {
        SCOPED_TRACE(ref);
        std::vector<int64_t> numbers;
        for (const char* name : {"first", "second"}) {
            char** data = nouvhandle(4);
            std::memcpy(*data, "data", 4);
            DirectCall add(*fHarness);
            add.Short().tableNum = ref;
            add.Short().flagA = 1;
            add.Short().value1 = kPlugType;
            add.Short().handle = data;
            SetUniName(add, name);
            add.Extended(cbCreateResource);
            ASSERT_EQ(add.Short().error, 0);
            numbers.push_back(add.Short().value2);
        }
        EXPECT_NE(numbers[0], numbers[1]) << "a unique number each time";
        // A number beyond 16 bits, left out of the list.
        DirectCall big(*fHarness);
        big.Short().tableNum = ref;
        big.Short().value1 = kPlugType;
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
        for (int32_t i = 0; i < GetHandleSize(ids) / 2; ++i) {
            int16_t id = 0;
            std::memcpy(&id, *ids + 2 * i, 2);
            listed.push_back(id);
        }
        effhandle(ids);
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
        info.Short().value1 = kPlugType;
        info.Short().value2 = numbers[0];
        info.Extended(cbResourceInfo);
        EXPECT_EQ(UniName(info), "renamed");
        EXPECT_EQ(info.Short().value3, 4);

        DirectCall stamp(*fHarness);
        stamp.Short().tableNum = ref;
        stamp.Short().longValue = int32_t(kPlugType);
        stamp.Short().wordValue = int16_t(numbers[0]);
        stamp.ShortForm(cbResourceTimeStamp);
        EXPECT_EQ(stamp.Short().error, 0);
        EXPECT_NE(stamp.Short().value1, 0) << "seconds since 1904, past 31 bits";
        DirectCall noFile(*fHarness);
        noFile.Short().value1 = kPlugType;
        noFile.Short().value2 = numbers[0];
        noFile.Extended(cbResourceTimeStamp);
        EXPECT_EQ(noFile.Short().error, -5) << "tableNum 0 names no container here";
        EXPECT_EQ(noFile.Short().value3, 0);

        DirectCall remove(*fHarness);
        remove.Short().value1 = kPlugType;
        SetUniName(remove, "second");
        remove.Extended(cbDeleteResource);
        EXPECT_EQ(remove.Short().error, 0);
        EXPECT_EQ(remove.Short().value2, numbers[1]) << "the number found by the name";
        DirectCall count(*fHarness);
        count.Short().tableNum = ref;
        count.Short().value1 = kPlugType;
        count.ShortForm(cbCountResources);
        EXPECT_EQ(count.Short().value3, 2) << "the renamed one and the big one";
    }
    DirectCall none(*fHarness);
    none.Short().tableNum = 999;
    none.Short().value1 = kPlugType;
    none.ShortForm(cbCountResources);
    EXPECT_EQ(none.Short().error, -4);
    own->Close(true);
    if (CPseudoResContainer* file = CPseudoResManager::FindFileByID(fileRef))
        file->Close(true);
}
