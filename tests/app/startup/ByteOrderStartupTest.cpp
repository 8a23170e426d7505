// The start-up of legacy byte-order conversion: the rules load from the
// application's resources, and method lists and print records reach the
// converters of their own subsystems.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "app/startup/detail/V8ZStartupByteOrder.h"
#include "database/VFormList.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "methods/VMethodList_resource.h"
#include "platform/core/VTypes.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"

namespace ovak {
namespace {

TEST(ByteOrderStartupTest, RulesLoadAndOwnFormatsGoToTheirConverters)
{
    ASSERT_EQ(InstallLegacyByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    EXPECT_NE(VSwapMgr::Get()->GetDefinition(1), nullptr);
    EXPECT_NE(VSwapMgr::Get()->GetDefinition(4), nullptr);

    // A method list resource (mark -1) as its own converter turns it.
    std::vector<uint8_t> list(8 + 44, 0);   // the list head and one record
    list[0] = 0xFF;
    list[1] = 0xFF;
    list[7] = 1;   // one record, big-endian
    std::vector<uint8_t> expected = list;
    VMethodList_resource::ByteSwapResource(expected.data(), int32_t(expected.size()), true);
    EXPECT_EQ(SwapResource(true, FourCC("TP8Z"), int32_t(list.size()), list.data()), 1);
    EXPECT_EQ(list, expected);

    // A print record's header, as the print record converter turns it.
    std::vector<uint8_t> print(120, 0);
    for (size_t i = 0; i < print.size(); ++i)
        print[i] = uint8_t(i);
    std::vector<uint8_t> swapped = print;
    ASSERT_TRUE(SwapMyResPrintRecord(swapped.data(), swapped.size()));
    EXPECT_EQ(SwapResource(true, FourCC("PS8Z"), int32_t(print.size()), print.data()), 1);
    EXPECT_EQ(print, swapped);

    // A form list: its numbers by the list's layout, each record's print
    // record by the print record's own.
    std::vector<uint8_t> forms(12 + 282, 0);
    forms[3] = 1;   // one record, big-endian
    for (size_t i = 12; i < forms.size(); ++i)
        forms[i] = uint8_t(i * 7);
    std::vector<uint8_t> turned = forms;
    VFormList_resource::ByteSwapResource(turned.data(), int32_t(turned.size()), true, nullptr);
    SwapTPrintRecord(turned.data() + 12 + offsetof(rform, printRecord));
    EXPECT_EQ(SwapResource(true, FourCC("TF8Z"), int32_t(forms.size()), forms.data()), 1);
    EXPECT_EQ(forms, turned);
}

}   // namespace
}   // namespace ovak
