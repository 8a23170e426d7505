// The transfer document on its own: the unique-name rule, the bag form of
// objects with shared dependencies, the envelope and the per-kind data as
// they travel through the pasteboard, and the reader's answer to damaged,
// short or foreign data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "conversion/transfer/detail/V8ZObject.h"
#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "conversion/transfer/VDBMover.h"
#include "platform/core/VStream.h"
#include "platform/gui/VScrap.h"

using namespace ovak;

namespace {

// A list object with a payload of its own and no database.
V8ZObject* docListObject(int32_t inID, const char* inName, const std::string& inPayload = {})
{
    V8ZObject* object = new V8ZList(nullptr, inID);
    object->SetName(VString(inName));
    if (!inPayload.empty())
        EXPECT_TRUE(object->GetPayload().AddData(inPayload.data(), inPayload.size()));
    return object;
}

std::string docPayloadOf(const V8ZObject& inObject)
{
    const VMoverPayload& payload = inObject.GetPayload();
    return std::string(static_cast<const char*>(payload.GetDataPtr()), payload.GetDataSize());
}

constexpr int64_t kDocBytesSize = INT64_MIN;   // "size" is the bytes' own

// Per-kind data written by hand: a count, then bag and bytes per entry.
struct DocEntry {
    int32_t fID;
    std::string fName;
    std::string fBytes;
    int64_t fClaimedSize = kDocBytesSize;   // the "size" written
};

std::vector<uint8_t> docKindData(int32_t inCount, const std::vector<DocEntry>& inEntries)
{
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    EXPECT_EQ(stream.PutLong(inCount), VE_OK);
    for (const DocEntry& e : inEntries) {
        VValueBag bag;
        (void)bag.SetLong(MoverBagKeys::id, e.fID);
        (void)bag.SetString(MoverBagKeys::name, VString(e.fName.c_str()));
        (void)bag.SetLong(MoverBagKeys::size,
                          e.fClaimedSize != kDocBytesSize ? int32_t(e.fClaimedSize) : int32_t(e.fBytes.size()));
        EXPECT_EQ(bag.WriteToStream(&stream), VE_OK);
        if (!e.fBytes.empty())
            EXPECT_EQ(stream.PutData(e.fBytes.data(), e.fBytes.size()), VE_OK);
    }
    EXPECT_EQ(stream.CloseWriting(), VE_OK);
    const auto* p = static_cast<const uint8_t*>(stream.GetDataPtr());
    return std::vector<uint8_t>(p, p + stream.GetDataSize());
}

class TransferDocument : public ::testing::Test {
protected:
    void SetUp() override { VDBMover::Init(nullptr); }
    void TearDown() override { VDBMover::DeInit(); }
};

}   // namespace

TEST(TransferNames, NumberingKeepsWidthAndCutsToTheLimit)
{
    struct Case {
        const char* fName;
        std::set<std::string> fTaken;
        int32_t fLimit;
        const char* fExpected;
    };
    const std::string long31(31, 'F');
    const std::string long40(40, 'G');
    const Case cases[] = {
        {"Form", {}, 31, "Form"},
        {"Form", {"Form"}, 31, "Form1"},
        {"Form", {"Form", "Form1"}, 31, "Form2"},
        {"Item09", {"Item09"}, 31, "Item10"},
        {"Item007", {"Item007"}, 31, "Item008"},
        {"Item99", {"Item99"}, 31, "Item100"},
        {"Tip", {"Tip"}, 15, "Tip1"},
        {long31.c_str(), {long31}, 31, nullptr},   // checked below: 29 characters and one digit
        // Too long for the kind: cut to the limit, then numbered if taken.
        {long40.c_str(), {}, 31, "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG"},
        {long40.c_str(), {std::string(31, 'G')}, 31, "GGGGGGGGGGGGGGGGGGGGGGGGGGGGG1"},
        {"A very long tip name", {}, 15, "A very long tip"},
    };
    for (const Case& c : cases) {
        const VString got = mover_UniqueName(VString(c.fName), c.fLimit, [&](const VString& inName) {
            return c.fTaken.count(inName.ToStdString()) != 0;
        });
        if (c.fExpected != nullptr) {
            EXPECT_EQ(got.ToStdString(), c.fExpected) << c.fName;
            continue;
        }
        EXPECT_EQ(got.ToStdString(), std::string(29, 'F') + "1");
    }
    // The numbering step alone: nothing below 1, zeros to the width.
    VString name("A");
    _AppendNumericValueToString(name, 0, 31, 3);
    EXPECT_EQ(name.ToStdString(), "A");
    _AppendNumericValueToString(name, 7, 31, 3);
    EXPECT_EQ(name.ToStdString(), "A007");
}

// Dependencies read from a bag: unknown kinds dropped, equal objects
// shared through the registry (so saving one saves it for all).
TEST_F(TransferDocument, BagsShareEqualDependenciesAndSkipUnknownKinds)
{
    VValueBag envelope;
    for (int form = 0; form < 2; ++form) {
        VRefPtr<VValueBag> child = AdoptRef(new VValueBag);
        (void)child->SetString(MoverBagKeys::kind, VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST));
        (void)child->SetLong(MoverBagKeys::id, 10 + form);
        (void)child->SetString(MoverBagKeys::name, VString(form == 0 ? "Outer" : "Other"));
        VRefPtr<VValueBag> shared = AdoptRef(new VValueBag);
        (void)shared->SetString(MoverBagKeys::kind, VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST));
        (void)shared->SetLong(MoverBagKeys::id, 3);
        (void)shared->SetString(MoverBagKeys::name, VString("Shared"));
        VRefPtr<VValueBag> foreign = AdoptRef(new VValueBag);
        (void)foreign->SetString(MoverBagKeys::kind, VString("com.example.unknown"));
        ASSERT_TRUE(child->AddElement(MoverBagKeys::dependencies, foreign.Get()));
        ASSERT_TRUE(child->AddElement(MoverBagKeys::dependencies, shared.Get()));
        ASSERT_TRUE(envelope.AddElement(MoverBagKeys::objects, child.Get()));
    }
    VRefPtr<VValueBag> stranger = AdoptRef(new VValueBag);
    (void)stranger->SetString(MoverBagKeys::kind, VString("com.example.unknown"));
    ASSERT_TRUE(envelope.AddElement(MoverBagKeys::objects, stranger.Get()));

    V8ZObjectList& list = *VDBMover::sList;
    list.FromValueBag(envelope);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(list[0]->GetDependencies(), nullptr);
    ASSERT_EQ(list[0]->GetDependencies()->size(), 1u);
    ASSERT_EQ(list[1]->GetDependencies()->size(), 1u);
    EXPECT_EQ((*list[0]->GetDependencies())[0], (*list[1]->GetDependencies())[0]);
    EXPECT_EQ((*list[0]->GetDependencies())[0]->GetSourceID(), 3);
    EXPECT_EQ(_GetCountForKind(list, VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST), false), 2);
    EXPECT_EQ(_GetCountForKind(list, VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST), true), 4);
}

// The envelope and the data through the pasteboard: each kind once, an
// entry per object depth first, an empty payload as size 0.
TEST_F(TransferDocument, EnvelopeAndKindDataRoundTripThroughThePasteboard)
{
    V8ZObjectList& list = *VDBMover::sList;
    V8ZObject* outer = docListObject(1, "Outer", "outer-bytes");
    V8ZObject* inner = docListObject(2, "Inner", "inner-bytes");
    outer->AddDependency(inner);
    list.push_back(outer);
    list.push_back(docListObject(3, "Empty"));
    // Unnamed objects take the default name.
    list.push_back(docListObject(4, ""));

    VValueBag envelope;
    list.ToValueBag(nullptr, envelope);
    EXPECT_EQ(envelope.GetElementsCount(MoverBagKeys::objects), 3);
    EXPECT_TRUE(envelope.AttributeExists(MoverBagKeys::application_version));
    EXPECT_FALSE(list[2]->GetName().IsEmpty());

    std::vector<VString> kinds;
    GetAvailableScrapKind(list, kinds);
    ASSERT_EQ(kinds.size(), 1u);

    // The payloads stand in for what LoadData would give: built by hand.
    const std::vector<uint8_t> data = docKindData(4, {{1, "Outer", "outer-bytes"},
                                                      {2, "Inner", "inner-bytes"},
                                                      {3, "Empty", ""},
                                                      {4, list[2]->GetName().ToStdString(), "x"}});
    VScrap scrap;
    ASSERT_TRUE(scrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), envelope));
    ASSERT_TRUE(scrap.PutData(kinds[0], data));

    VValueBag back;
    ASSERT_TRUE(scrap.GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), back));
    V8ZObjectList read;
    read.FromValueBag(back);
    ASSERT_EQ(read.size(), 3u);
    read.GetData(&scrap);
    EXPECT_EQ(docPayloadOf(*read[0]), "outer-bytes");
    ASSERT_NE(read[0]->GetDependencies(), nullptr);
    EXPECT_EQ(docPayloadOf(*(*read[0]->GetDependencies())[0]), "inner-bytes");
    EXPECT_EQ(docPayloadOf(*read[1]), "");
    EXPECT_EQ(docPayloadOf(*read[2]), "x");
    read.Clear();
}

// Damaged data: counts and sizes past the bytes left stop the reading
// without allocating what they claim; entries of objects not in the list,
// and kinds no object has, are skipped.
TEST_F(TransferDocument, DamagedKindDataIsBoundedAndForeignEntriesAreSkipped)
{
    V8ZObjectList list;
    list.push_back(docListObject(1, "One"));
    list.push_back(docListObject(2, "Two"));
    const VString kind(DBMOVER_SCRAP_KIND_TOOLBOX_LIST);

    struct Case {
        const char* fWhat;
        std::vector<uint8_t> fData;
        bool fOK;
        const char* fOne;
        const char* fTwo;
    };
    std::vector<uint8_t> truncated = docKindData(1, {{1, "One", "abcdef"}});
    truncated.resize(truncated.size() - 3);
    const std::vector<Case> cases = {
        {"a foreign entry", docKindData(2, {{9, "Nine", "zz"}, {2, "Two", "two"}}), true, "", "two"},
        {"a count past the entries", docKindData(1000000, {{1, "One", "one"}}), false, "one", ""},
        {"a size past the bytes", docKindData(1, {{1, "One", "abc", 0x7FFFFFF0}}), false, "", ""},
        {"a negative size", docKindData(1, {{1, "One", "", -5}}), false, "", ""},
        {"a truncated payload", truncated, false, "", ""},
        {"a negative count", docKindData(-1, {}), true, "", ""},
        {"four bytes short of a count", {1, 0}, false, "", ""},
    };
    for (const Case& c : cases) {
        for (V8ZObject* o : list)
            o->GetPayload().Clear();
        EXPECT_EQ(list.ReadKindData(kind, c.fData.data(), c.fData.size()), c.fOK) << c.fWhat;
        EXPECT_EQ(docPayloadOf(*list[0]), c.fOne) << c.fWhat;
        EXPECT_EQ(docPayloadOf(*list[1]), c.fTwo) << c.fWhat;
    }
    // A kind that no object of the list has is never read.
    VScrap scrap;
    ASSERT_TRUE(scrap.PutData(VString(DBMOVER_SCRAP_KIND_EDITOR_FORM), docKindData(1, {{1, "One", "form"}})));
    list.GetData(&scrap);
    EXPECT_EQ(docPayloadOf(*list[0]), "");
    list.Clear();
}

// A paste of an envelope whose version is newer than this application, or
// of a pasteboard without envelope, does nothing.
TEST_F(TransferDocument, PasteRefusesForeignVersionsAndMissingEnvelopes)
{
    VValueBag newer;
    (void)newer.SetLong(MoverBagKeys::application_version, VDBMover::kApplicationVersion + 0x100);
    EXPECT_FALSE(VDBMover::IsCompatibleApplicationVersion(newer));
    VValueBag older;
    (void)older.SetLong(MoverBagKeys::application_version, 0x1203);
    EXPECT_TRUE(VDBMover::IsCompatibleApplicationVersion(older));
    VScrap empty;
    EXPECT_FALSE(VDBMover::HasTransfer(&empty));
}
