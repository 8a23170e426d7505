// Descriptions written through the bag and the bag stream targets give the
// same bytes, and the stream reader answers as the bag read from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "toolbox/VDescription.h"

using namespace ovak;

namespace {

using Describe = std::function<void(VDescriptionWriter&)>;

// Fills a bag in memory and serialises it once the description is done. A failed write is reported
// with EXPECT, because ASSERT needs a function returning void. Given the same callable as
// dsStreamBytes, it supplies the bytes that the stream writer has to match.
std::vector<uint8_t> dsBagBytes(const Describe& inDescribe)
{
    VValueBag bag;
    VBagDescriptionWriter writer(bag);
    inDescribe(writer.Root());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(bag.WriteToBytes(bytes));
    return bytes;
}

// The stream writer hands out its bytes only through Finish, so the whole description has to run
// before that call.
std::vector<uint8_t> dsStreamBytes(const Describe& inDescribe)
{
    VBagStreamDescriptionWriter writer;
    inDescribe(writer.Root());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

// Every kind of value, keys stored again (shorter, longer), keys removed,
// child lists interleaved with attributes, nested elements, copied bags.
void dsVaried(VDescriptionWriter& ioRoot)
{
    using K = StPackedDictionaryKey;
    EXPECT_TRUE(ioRoot.SetString(K("name"), VString("odd")));   // odd byte count: padded
    EXPECT_TRUE(ioRoot.SetLong(K("count"), 3));
    EXPECT_TRUE(ioRoot.SetBool(K("on"), true));
    // The pointer is used again after the root has gained more attributes and two more elements,
    // so a child writer has to stay valid while its parent grows.
    VDescriptionWriter* first = ioRoot.AddElement(K("column"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ioRoot.SetReal(K("ratio"), 0.25));
    EXPECT_TRUE(ioRoot.SetLong8(K("big"), int64_t(1) << 40));
    VDescriptionWriter* display = ioRoot.AddElement(K("display"));
    // The two columns are added with "display" between them. The readers must still find them as
    // numbers 1 and 2 under one name.
    VDescriptionWriter* second = ioRoot.AddElement(K("column"));
    ASSERT_NE(display, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->SetString(K("title"), VString("First")));
    EXPECT_TRUE(second->SetString(K("title"), VString("Second column")));
    EXPECT_TRUE(display->SetAttribute(K("w"), VWord(7)));
    EXPECT_TRUE(display->SetAttribute(K("b"), VByte(9)));
    VDescriptionWriter* deep = first->AddElement(K("font"));
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->SetLong(K("size"), 12));
    // The name grows from 3 characters to 25. "count" is first rewritten at the same size and then
    // changes kind, from a number to a text.
    EXPECT_TRUE(ioRoot.SetString(K("name"), VString("a longer name than before")));
    EXPECT_TRUE(ioRoot.SetLong(K("count"), 4));
    EXPECT_TRUE(ioRoot.SetString(K("count"), VString("now a text")));
    ioRoot.RemoveAttribute(K("on"));
    // Removing a key that was never stored must change nothing.
    ioRoot.RemoveAttribute(K("missing"));
    VValueBag copied;
    EXPECT_TRUE(copied.SetLong(K("inside"), 5));
    VValueBag* child = new VValueBag();
    EXPECT_TRUE(child->SetString(K("leaf"), VString("x")));
    EXPECT_TRUE(copied.AddElement(K("sub"), child));
    // The bag keeps the child alive from here on; it is still needed by the two copies below, so
    // only the reference from new is given up.
    child->Release();
    // AddBag puts the contents under a new child named "copy", while MergeBag puts them straight
    // into "display". That is why dsRead looks for "inside" on the display itself.
    EXPECT_TRUE(second->AddBag(K("copy"), copied));
    EXPECT_TRUE(display->MergeBag(copied));
    // The stream holds a name's length in one byte, so 255 bytes is the longest name. At 256 the
    // element form answers null and the attribute form false, and the description goes on without
    // them.
    EXPECT_EQ(ioRoot.AddElement(K(std::string(256, 'k').c_str())), nullptr);
    EXPECT_FALSE(ioRoot.SetLong(K(std::string(256, 'k').c_str()), 1));
}

}   // namespace

TEST(Description, BothTargetsWriteTheSameBytes)
{
    const std::vector<uint8_t> bag = dsBagBytes(dsVaried);
    EXPECT_EQ(dsStreamBytes(dsVaried), bag);
    const Describe empty = [](VDescriptionWriter&) {};
    EXPECT_EQ(dsStreamBytes(empty), dsBagBytes(empty));
    // A writer opened while another one is writing keeps its own elements.
    VBagStreamDescriptionWriter outer;
    ASSERT_TRUE(outer.Root().SetLong(StPackedDictionaryKey("outer"), 1));
    EXPECT_EQ(dsStreamBytes(dsVaried), bag);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(outer.Finish(bytes));
    // The outer writer stored a single attribute, so its bytes must equal those of a bag holding
    // just that, with nothing from the description written in between.
    EXPECT_EQ(bytes, dsBagBytes([](VDescriptionWriter& ioRoot) {
                  ASSERT_TRUE(ioRoot.SetLong(StPackedDictionaryKey("outer"), 1));
              }));
}

namespace {

// What a reader gives of the varied description, in one line.
std::string dsRead(const VDescriptionReader& inRoot)
{
    using K = StPackedDictionaryKey;
    // Answers and misses are joined into one string, so two readers can be compared with a single
    // equality.
    std::string out;
    VString text;
    int32_t number = 0;
    double real = 0;
    int64_t big = 0;
    bool flag = false;
    out += inRoot.GetString(K("name"), text) ? text.ToStdString() : "-";
    out += inRoot.GetString(K("count"), text) ? "|" + text.ToStdString() : "|-";
    out += inRoot.GetBool(K("on"), flag) ? "|on" : "|no on";
    out += inRoot.GetReal(K("ratio"), real) ? "|" + std::to_string(real) : "|-";
    out += inRoot.GetLong8(K("big"), big) ? "|" + std::to_string(big) : "|-";
    // Four remain: name, count, ratio and big. "on" was removed, and neither "missing" nor the
    // 256-byte key was ever stored.
    out += "|attributes " + std::to_string(inRoot.GetAttributesCount());
    out += "|columns " + std::to_string(inRoot.GetElementsCount(K("column")));
    // Elements are numbered from 1, so the count itself is the last valid index.
    for (VIndex i = 1; i <= inRoot.GetElementsCount(K("column")); ++i) {
        const VDescriptionReader* column = inRoot.GetNthElement(K("column"), i);
        out += column->GetString(K("title"), text) ? "|" + text.ToStdString() : "|-";
        if (const VDescriptionReader* font = column->GetUniqueElement(K("font")))
            out += font->GetLong(K("size"), number) ? " size " + std::to_string(number) : " -";
        if (const VDescriptionReader* copy = column->GetUniqueElement(K("copy"))) {
            // The clone has to bring the nested "sub" element along as well as the attribute.
            VRefPtr<VValueBag> bag(copy->CloneBag(), false);
            out += bag && bag->GetLong(K("inside"), number) ? " copy " + std::to_string(number) : " -";
            out += bag && bag->GetUniqueElement(K("sub")) != nullptr ? " sub" : " no sub";
        }
    }
    const VDescriptionReader* display = inRoot.GetUniqueElement(K("display"));
    out += display != nullptr && display->GetLong(K("w"), number) ? "|w " + std::to_string(number) : "|-";
    out += display != nullptr && display->GetLong(K("inside"), number) ? " inside " + std::to_string(number) : " -";
    out += inRoot.GetNthElement(K("column"), 3) == nullptr ? "|no third" : "|third";
    // Both columns exist, but a name shared by two elements has no unique one, so the answer is
    // null.
    out += inRoot.GetUniqueElement(K("column")) == nullptr ? "|not unique" : "|unique";
    return out;
}

}   // namespace

TEST(Description, TheStreamReaderAnswersAsTheBagReadFromTheSameBytes)
{
    std::vector<uint8_t> bytes = dsBagBytes(dsVaried);
    VValueBag bag;
    ASSERT_TRUE(bag.ReadFromBytes(bytes.data(), bytes.size()));
    VBagDescriptionReader fromBag(bag);
    const std::string expected = dsRead(fromBag.Root());
    // The bag reader is held to a literal first, since two readers giving the same wrong answers
    // would still agree with each other. 1099511627776 is 1 shifted left by 40.
    EXPECT_EQ(expected,
              "a longer name than before|now a text|no on|0.250000|1099511627776|attributes 4|columns 2|First size "
              "12|Second column copy 5 sub|w 7 inside 5|no third|not unique");
    VBagStreamDescriptionReader reader;
    // The last argument says whether the bytes are in the other byte order: false here, true for
    // the swapped stream below.
    ASSERT_TRUE(reader.Parse(bytes.data(), bytes.size(), false));
    EXPECT_EQ(dsRead(reader.Root()), expected);

    // Written in the other byte order: the same answers.
    VValueBag source;
    VBagDescriptionWriter writer(source);
    dsVaried(writer.Root());
    VPtrStream stream;
    // Set before the bag is written, so that the whole stream comes out in one byte order.
    stream.SetNeedSwap(true);
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(source.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    const auto* data = static_cast<const uint8_t*>(stream.GetDataPtr());
    std::vector<uint8_t> swapped(data, data + stream.GetDataSize());
    VBagStreamDescriptionReader swappedReader;
    ASSERT_TRUE(swappedReader.Parse(swapped.data(), swapped.size(), true));
    EXPECT_EQ(dsRead(swappedReader.Root()), expected);
}

TEST(Description, DamagedStreamsAreRefusedWithoutReadingPastTheirBytes)
{
    const std::vector<uint8_t> bytes = dsBagBytes(dsVaried);
    // Every cut: the bytes given are a heap block of exactly that size.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Size 0 is tried too: an empty vector may give a null data pointer, and Parse must refuse
        // that as well.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(size));
        VBagStreamDescriptionReader reader;
        EXPECT_FALSE(reader.Parse(cut.data(), cut.size(), false)) << size;
    }
    // The first value's kind made unknown: the values after it cannot be
    // placed, so the stream is refused.
    std::vector<uint8_t> unknown = bytes;
    uint32_t keys = 0;
    std::memcpy(&keys, unknown.data() + 8, 4);
    // The root dictionary starts at offset 4 with its name count, and the key length follows at 8.
    // Then come the key bytes, one flag byte, a 4-byte store length and the first value's kind.
    // The four names take 5 + 6 + 6 + 4 = 21 bytes with their length bytes, so the kind is at 38.
    const size_t kind = 4 + 8 + keys + 1 + 4;
    unknown[kind] = 0x77;
    unknown[kind + 1] = 0x77;
    VBagStreamDescriptionReader reader;
    EXPECT_FALSE(reader.Parse(unknown.data(), unknown.size(), false));
    // Counts larger than the bytes hold.
    struct Case {
        size_t offset;
        uint32_t value;
    };
    // The offsets are those of the name count, the key length and the store length. The last is
    // counted in two-byte units, so twice 0x7FFFFFFF no longer fits a signed 32-bit number.
    for (Case c : {Case{4, 0x7FFFFFFF}, Case{8, 0x7FFFFFFF}, Case{4 + 8 + keys + 1, 0x7FFFFFFF}}) {
        std::vector<uint8_t> wrong = bytes;
        std::memcpy(wrong.data() + c.offset, &c.value, 4);
        VBagStreamDescriptionReader wrongReader;
        EXPECT_FALSE(wrongReader.Parse(wrong.data(), wrong.size(), false)) << c.offset;
    }
    // A child count beyond the children there are.
    std::vector<uint8_t> children = bytes;
    // A child list starts with its name, here a length byte of 6 and six letters. The child count
    // follows at once, which is why the patch goes in 7 bytes on; the real count is 2.
    const uint8_t column[] = {6, 'c', 'o', 'l', 'u', 'm', 'n'};
    auto at = std::search(children.begin(), children.end(), std::begin(column), std::end(column));
    ASSERT_NE(at, children.end());
    const uint32_t many = 1000;
    std::memcpy(&*(at + 7), &many, 4);
    VBagStreamDescriptionReader childReader;
    EXPECT_FALSE(childReader.Parse(children.data(), children.size(), false));
}
