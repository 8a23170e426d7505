// Structure change notices: their bag form (absent values read as 0), the
// request body in member order and the notice of a deleted trigger.
#include <gtest/gtest.h>

#include <cstring>

#include "database/VDBStructureNotices.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"

namespace ovak {
namespace {

TEST(StructureNoticesTest, BagFormRoundTripsAndMissingValuesReadAsZero)
{
    VStructInfo notice(7, -2, 3, 12, 0x7fffffff);
    VValueBag bag;
    notice.ToValueBag(bag);
    VString kind;
    ASSERT_TRUE(bag.GetString(VStructInfoBagKeys::kind, kind));
    EXPECT_EQ(kind, "info_struct");
    VStructInfo back;
    back.FromValueBag(bag);
    EXPECT_EQ(back.fAction, 7);
    EXPECT_EQ(back.fID, -2);
    EXPECT_EQ(back.fGroupID, 3);
    EXPECT_EQ(back.fTableID, 12);
    EXPECT_EQ(back.fParameter, 0x7fffffff);

    bag.RemoveAttribute(VStructInfoBagKeys::table_id);
    VStructInfo partial(1, 1, 1, 1, 1);
    partial.FromValueBag(bag);
    EXPECT_EQ(partial.fTableID, 0);
    EXPECT_EQ(partial.fAction, 7);
}

TEST(StructureNoticesTest, RequestBodyHoldsTheMembersInOrder)
{
    VStructInfo notice = VStructInfo::ForDeletedTrigger(4321, 5);
    EXPECT_EQ(notice.fAction, 0x40000);
    EXPECT_EQ(notice.fGroupID, 0);
    EXPECT_EQ(notice.fParameter, 3);
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(notice.WriteToStream(stream), VE_OK);
    ASSERT_EQ(stream.GetDataSize(), 20u);
    int32_t words[5];
    std::memcpy(words, stream.GetDataPtr(), sizeof(words));
    EXPECT_EQ(words[0], 0x40000);
    EXPECT_EQ(words[1], 4321);
    EXPECT_EQ(words[3], 5);
    EXPECT_EQ(words[4], 3);

    VConstPtrStream reader(stream.GetDataPtr(), stream.GetDataSize());
    ASSERT_EQ(reader.OpenReading(), VE_OK);
    VStructInfo back;
    ASSERT_EQ(back.ReadFromStream(reader), VE_OK);
    EXPECT_EQ(back.fID, 4321);
    EXPECT_EQ(back.fTableID, 5);
    // A body cut short is an error, not a notice read past its end.
    VConstPtrStream shortReader(stream.GetDataPtr(), 12);
    ASSERT_EQ(shortReader.OpenReading(), VE_OK);
    EXPECT_NE(back.ReadFromStream(shortReader), VE_OK);
}

}  // namespace
}  // namespace ovak
