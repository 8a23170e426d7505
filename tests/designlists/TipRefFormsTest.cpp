// The stored forms of help tip references outside binary form chunks: the
// "help_tip" element of list box headers and footers, and the tip record
// of legacy form objects, read with its length checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "designlists/VTipRef.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace {

std::string Describe(const VTipRef* inTip)
{
    if (inTip == nullptr)
        return "none";
    return std::to_string(inTip->GetList()) + "/" + std::to_string(inTip->GetNumber()) + "/" +
           inTip->GetName().ToStdString();
}

// Each reference written and read back; a localized string is written as
// "id" 0, which reads back as no reference, and an empty one writes nothing
// but still takes out what the bag had.
TEST(TipRefBag, ReferencesGoThroughTheHelpTipElement)
{
    struct Case {
        const char* what;
        VRefPtr<VTipRef> tip;
        std::string back;
    } cases[] = {
        {"by name", AdoptRef(VTipRef::CreateNamedTipRef(VString("Help"))), "0/-1/Help"},
        {"by number", AdoptRef(VTipRef::CreateOldTipRef(12)), "0/12/"},
        {"localized", AdoptRef(VTipRef::CreateOldTipRef(17000, 4)), "none"},
    };
    for (const Case& c : cases) {
        VValueBag bag;
        VRefPtr<VValueBag> stale = AdoptRef(new VValueBag);
        (void)stale->SetLong(VValueBag::StKey("id"), 99);
        (void)bag.AddElement(VValueBag::StKey("help_tip"), stale.Get());
        EXPECT_TRUE(c.tip->AddToBag(bag)) << c.what;
        ASSERT_NE(bag.GetElements(VValueBag::StKey("help_tip")), nullptr);
        EXPECT_EQ(bag.GetElements(VValueBag::StKey("help_tip"))->GetCount(), 1) << c.what;
        VRefPtr<VTipRef> back = AdoptRef(VTipRef::CreateFromBag(bag));
        EXPECT_EQ(Describe(back.Get()), c.back) << c.what;
    }
    EXPECT_EQ(VTipRef::CreateOldTipRef(0, 0), nullptr);

    VValueBag two;
    for (int i = 0; i < 2; ++i) {
        VRefPtr<VValueBag> element = AdoptRef(new VValueBag);
        (void)element->SetLong(VValueBag::StKey("id"), 3);
        (void)two.AddElement(VValueBag::StKey("help_tip"), element.Get());
    }
    EXPECT_EQ(VTipRef::CreateFromBag(two), nullptr) << "two elements give no reference";
    VValueBag none;
    EXPECT_EQ(VTipRef::CreateFromBag(none), nullptr);
}

// The legacy record: -2, the number and one more word, or any other single
// word; the cursor moves past what was read and never past the end.
TEST(TipRefLegacyRecord, ReadsOneRecordWithinItsBytes)
{
    struct Case {
        std::vector<int16_t> words;
        size_t bytes;   // how many of the words' bytes are there
        std::string tip;
        size_t moved;
    } cases[] = {
        {{-2, 7, 0}, 6, "0/7/", 6}, {{-2, 7, 0, 5}, 8, "0/7/", 6},
        {{3, 7, 0}, 6, "none", 2},  {{-2, 0, 0}, 6, "none", 6},
        {{-2, 7, 0}, 5, "none", 5},   // cut short
        {{-2}, 1, "none", 1},       {{}, 0, "none", 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.words.size() * 2);
        if (!bytes.empty())
            std::memcpy(bytes.data(), c.words.data(), bytes.size());
        const uint8_t* cursor = bytes.data();
        VRefPtr<VTipRef> tip = AdoptRef(VTipRef::CreateFromOldFO8Z(cursor, bytes.data() + c.bytes));
        EXPECT_EQ(Describe(tip.Get()), c.tip) << c.bytes;
        EXPECT_EQ(size_t(cursor - bytes.data()), c.moved) << c.bytes;
    }
}

}   // namespace
