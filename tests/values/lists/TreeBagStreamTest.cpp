// The list's bag stream written and read without a bag: the bytes are the
// bag writer's, and whatever the direct reader takes it reads as the bag
// route does; the rest it leaves to the bag.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

std::vector<uint8_t> BagRouteBytes(const VTree& inTree)
{
    VValueBag bag;
    inTree.SaveToBag_v11(bag);
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    EXPECT_EQ(bag.WriteToStream(&stream), VE_OK);
    (void)stream.CloseWriting();
    const auto* p = static_cast<const uint8_t*>(stream.GetDataPtr());
    return std::vector<uint8_t>(p, p + stream.GetDataSize());
}

std::vector<uint8_t> DirectBytes(const VTree& inTree)
{
    std::vector<uint8_t> bytes;
    inTree.AppendBagStream_v11(bytes);
    return bytes;
}

// The list the bag route reads from the bytes, or null when it refuses them.
VRefPtr<VTree> ReadThroughBag(const std::vector<uint8_t>& inBytes)
{
    VConstPtrStream stream(inBytes.data(), VSize(inBytes.size()));
    VValueBag bag;
    if (stream.OpenReading() != VE_OK || bag.ReadFromStream(&stream) != VE_OK)
        return {};
    VRefPtr<VTree> tree(new VTree, false);
    if (!tree->LoadFromBag_v11(bag))
        return {};
    return tree;
}

VRefPtr<VTree> ReadDirect(const std::vector<uint8_t>& inBytes)
{
    VRefPtr<VTree> tree(new VTree, false);
    if (!tree->LoadFromBagStream_v11(inBytes.data(), inBytes.size())) {
        EXPECT_EQ(tree->GetChildCount(), 0u);   // a refusal leaves the list empty
        return {};
    }
    return tree;
}

// Items with every field the format holds, over three levels, and a list's
// properties.
VRefPtr<VTree> FullList(bool inWithCustomData)
{
    VRefPtr<VTree> tree(new VTree, false);
    VTree::Properties& p = tree->GetProperties();
    p.fAppearance = 2;
    p.fAppearanceSet = true;
    p.fLineHeight = 18;
    p.fLineHeightSet = true;
    p.fMultipleSelection = true;
    p.fMultipleSet = true;
    p.fEditableSet = true;   // set to false
    const char* texts[] = {"", "plain", "élève ✓ 日本",
                           "a text long enough to need more than a few units of the store"};
    int32_t ref = 0;
    for (const char* text : texts) {
        VTreeItem* item = tree->NewChild(VString(text), ref * 7, nullptr);
        item->fReference = ++ref;
        item->fFontStyle = ref % 3;
        item->fPictureIcon = ref % 2 == 0 ? -ref : 0;
        item->fCollapsedByDefault = ref % 2 == 1;
        item->fEditable = ref > 2;
    }
    VRefPtr<VTree> middle(new VTree, false);
    VRefPtr<VTree> leaves(new VTree, false);
    leaves->NewChild(VString("leaf"), 0, nullptr)->fReference = -5;
    middle->NewChild(VString("middle"), 0, nullptr)->SetChildren(leaves.Get());
    tree->GetItems()[1].SetChildren(middle.Get());
    VRefPtr<VTree> empty(new VTree, false);
    tree->GetItems()[2].SetChildren(empty.Get());   // an empty sublist is kept
    if (inWithCustomData) {
        VValueBag* data = tree->GetItems()[3].GetOrCreateCustomData();
        (void)data->SetString(VValueBag::StKey("note"), VString("kept"));
        (void)data->SetLong(VValueBag::StKey("n"), 12);
    }
    return tree;
}

}   // namespace

TEST(TreeBagStream, WritesTheBagWritersBytes)
{
    VRefPtr<VTree> empty(new VTree, false);
    EXPECT_EQ(DirectBytes(*empty), BagRouteBytes(*empty));
    for (bool withData : {false, true}) {
        VRefPtr<VTree> tree = FullList(withData);
        EXPECT_EQ(DirectBytes(*tree), BagRouteBytes(*tree)) << withData;
    }
    // Appending keeps what the buffer held.
    std::vector<uint8_t> bytes{1, 2, 3};
    FullList(false)->AppendBagStream_v11(bytes);
    std::vector<uint8_t> expected{1, 2, 3};
    const std::vector<uint8_t> stream = BagRouteBytes(*FullList(false));
    expected.insert(expected.end(), stream.begin(), stream.end());
    EXPECT_EQ(bytes, expected);
}

TEST(TreeBagStream, ReadsAsTheBagRouteAndLeavesCustomDataToIt)
{
    const std::vector<uint8_t> bytes = BagRouteBytes(*FullList(false));
    VRefPtr<VTree> direct = ReadDirect(bytes);
    ASSERT_TRUE(direct);
    VRefPtr<VTree> viaBag = ReadThroughBag(bytes);
    ASSERT_TRUE(viaBag);
    EXPECT_EQ(BagRouteBytes(*direct), BagRouteBytes(*viaBag));
    EXPECT_EQ(BagRouteBytes(*direct), bytes);
    const VTree::Properties& p = direct->GetProperties();
    EXPECT_TRUE(p.fEditableSet && !p.fEditable && !p.fIconSet && p.fLineHeight == 18);

    // Custom data is the bag's to read: the direct reader declines.
    const std::vector<uint8_t> withData = BagRouteBytes(*FullList(true));
    EXPECT_FALSE(ReadDirect(withData));
    EXPECT_TRUE(ReadThroughBag(withData));
}

// Every cut and every damaged byte of a stream: the direct reader either
// declines or reads the very list the bag route reads.
TEST(TreeBagStream, DamagedBytesNeverReadOtherwiseThanTheBagRoute)
{
    const std::vector<uint8_t> bytes = BagRouteBytes(*FullList(false));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(ReadDirect(part)) << "cut at " << cut;
    }
    size_t taken = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] ^= flip;
            VRefPtr<VTree> direct = ReadDirect(damaged);
            if (!direct)
                continue;
            ++taken;
            VRefPtr<VTree> viaBag = ReadThroughBag(damaged);
            ASSERT_TRUE(viaBag) << "byte " << at << " ^ " << int(flip);
            EXPECT_EQ(BagRouteBytes(*direct), BagRouteBytes(*viaBag)) << "byte " << at << " ^ " << int(flip);
        }
    }
    EXPECT_GT(taken, 0u);   // damage inside values is still read, as the bag reads it
}
