// The list registry: references are small numbers given once per list,
// found while the list lives, refused after it is gone or for another
// database.
#include <gtest/gtest.h>

#include "values/VTree.h"

using ovak::VRefPtr;
using ovak::VTree;

TEST(TreeRegistry, ReferencesLiveAsLongAsTheirList)
{
    auto* database = reinterpret_cast<ovak::V8ZDatabase*>(0x1000);
    auto* other = reinterpret_cast<ovak::V8ZDatabase*>(0x2000);
    auto* list = new VTree(database);
    const int32_t ref = list->GetTreeRef();
    EXPECT_GT(ref, 0);
    EXPECT_EQ(list->GetTreeRef(), ref);   // given once

    VRefPtr<VTree> found(VTree::GetVTree(ref, database), false);
    EXPECT_EQ(found.Get(), list);
    EXPECT_EQ(VRefPtr<VTree>(VTree::GetVTree(ref, nullptr), false).Get(), list);
    EXPECT_EQ(VTree::GetVTree(ref, other), nullptr);
    for (int32_t bad : {0, -1, ref + 1000})
        EXPECT_EQ(VTree::GetVTree(bad, database), nullptr) << bad;

    auto* second = new VTree();
    EXPECT_NE(second->GetTreeRef(), ref);
    second->Release();

    list->Release();   // the registry's answer above still holds it
    EXPECT_EQ(VRefPtr<VTree>(VTree::GetVTree(ref, database), false).Get(), list);
    found = nullptr;   // the last holder: the list goes and its number with it
    EXPECT_EQ(VTree::GetVTree(ref, database), nullptr);
}
