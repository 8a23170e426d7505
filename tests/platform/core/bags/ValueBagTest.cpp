// Value bags: elements and paths, the binary form (round trip and refusal of
// truncated or corrupted bytes), the XML form (round trip, syntax errors with
// the line, no external entities), and the error parameter bag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"

namespace ovak {
namespace {

using Bytes = std::vector<uint8_t>;
using Key = StPackedDictionaryKey;

VRefPtr<VValueBag> NewBag() { return AdoptRef(new VValueBag()); }

// <root name="top" n="3"><item id="1"/><item id="2"><leaf x="y"/></item><other/></root>
VRefPtr<VValueBag> SampleBag()
{
    VRefPtr<VValueBag> bag = NewBag();
    // The text holds an ampersand, angle brackets and quotes, unlike the outline above, so that
    // the XML tests have something to escape.
    EXPECT_TRUE(bag->SetString(Key("name"), VString("top & <more> \"quoted\"")));
    EXPECT_TRUE(bag->SetLong(Key("n"), 3));
    for (int i = 1; i <= 2; ++i) {
        VRefPtr<VValueBag> item = NewBag();
        EXPECT_TRUE(item->SetLong(Key("id"), i));
        // Only the second item gets a leaf, which lets ExpectSample notice when the two items are
        // swapped or merged.
        if (i == 2) {
            VRefPtr<VValueBag> leaf = NewBag();
            EXPECT_TRUE(leaf->SetString(Key("x"), VString("y")));
            EXPECT_TRUE(item->AddElement(Key("leaf"), leaf));
        }
        // Adding twice under one key makes a list of two and does not replace the first. The local
        // reference ends with each turn of the loop, so the bag has to keep its own.
        EXPECT_TRUE(bag->AddElement(Key("item"), item));
    }
    EXPECT_TRUE(bag->AddElement(Key("other"), NewBag()));
    return bag;
}

// Checks the sample after a copy, a binary read or an XML load. The ASSERT macros need a function
// returning void and leave only this helper, so the calling test goes on after a failure here.
void ExpectSample(const VValueBag& inBag)
{
    VString s;
    EXPECT_TRUE(inBag.GetString(Key("name"), s));
    EXPECT_EQ(s.ToStdString(), "top & <more> \"quoted\"");
    int32_t n = 0;
    EXPECT_TRUE(inBag.GetLong(Key("n"), n));
    EXPECT_EQ(n, 3);
    const VBagArray* items = inBag.GetElements(Key("item"));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetCount(), 2);
    int32_t id = 0;
    // Positions in a VBagArray start at 1, so GetNth(2) is the last of the two items.
    EXPECT_TRUE(items->GetNth(2)->GetLong(Key("id"), id));
    EXPECT_EQ(id, 2);
    VValueBag::StKeyPath path;
    VValueBag::GetKeysFromUTF8PathNoCopy("leaf", path);
    const VValueBag* leaf = items->GetNth(2)->GetUniqueElementByPath(path);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->GetString(Key("x"), s));
    EXPECT_EQ(s.ToStdString(), "y");
    EXPECT_NE(inBag.GetUniqueElement(Key("other")), nullptr);
}

Bytes WriteBag(const VValueBag& inBag, bool inBig)
{
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    // The byte order is chosen before the first write, because the leading tag follows it as well.
    if (inBig)
        stream.SetBigEndian();
    EXPECT_EQ(inBag.WriteToStream(&stream), VE_OK);
    EXPECT_EQ(stream.CloseWriting(), VE_OK);
    // The pointer leads into memory held by the stream, so the bytes are copied out before the
    // stream goes out of scope.
    auto* p = static_cast<const uint8_t*>(stream.GetDataPtr());
    return Bytes(p, p + stream.GetDataSize());
}

// The read error is returned and not checked here, because several tests expect a refusal. The bag
// is filled in place so that they can also look at what a failed read leaves in it.
VError ReadBag(VValueBag& outBag, const Bytes& inBytes, bool inBig)
{
    VConstPtrStream stream(inBytes.data(), inBytes.size());
    EXPECT_EQ(stream.OpenReading(), VE_OK);
    if (inBig)
        stream.SetBigEndian();
    return outBag.ReadFromStream(&stream);
}

TEST(ValueBag, UniqueElementsAndElementLists)
{
    VRefPtr<VValueBag> bag = SampleBag();
    EXPECT_EQ(bag->RetainUniqueElement(Key("item")), nullptr);   // two of them
    // The bag's reference and the caller's make the count 2, and the caller has to give its own
    // back with Release.
    VValueBag* other = bag->RetainUniqueElement(Key("other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetRefCount(), 2);
    other->Release();

    // For a key without elements RetainElements hands out an empty array, which must still be
    // released, while GetElements returns null, as the end of this test shows.
    VBagArray* none = bag->RetainElements(Key("missing"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
    EXPECT_EQ(none->GetRefCount(), 1);   // the caller's only
    none->Release();
    VBagArray* items = bag->RetainElements(Key("item"));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetRefCount(), 2);
    // Positions outside 1 to GetCount(), here 0 and 3, give null.
    EXPECT_EQ(items->GetNth(0), nullptr);
    EXPECT_EQ(items->GetNth(3), nullptr);
    VValueBag* first = items->RetainNth(1);
    EXPECT_EQ(items->Find(first), 1);
    first->Release();
    items->Release();

    // A deep copy does not share children.
    VRefPtr<VValueBag> copy = AdoptRef(bag->Clone());
    ExpectSample(*copy);
    EXPECT_NE(copy->GetElements(Key("item"))->GetNth(1), bag->GetElements(Key("item"))->GetNth(1));

    // Emptying the source is the second proof that the copy is deep: the copy must still pass the
    // full check afterwards.
    bag->RemoveElements(Key("item"));
    EXPECT_EQ(bag->GetElements(Key("item")), nullptr);
    ExpectSample(*copy);
}

TEST(ValueBag, PathsCreateMissingSteps)
{
    VRefPtr<VValueBag> bag = NewBag();
    VValueBag::StKeyPath path;
    // The empty steps made by the leading, doubled and trailing slashes are dropped, so the text
    // gives the three keys a, b and c.
    VValueBag::GetKeysFromUTF8PathNoCopy("/a/b//c/", path);
    ASSERT_EQ(path.size(), 3u);
    // A plain lookup must not build anything. Only the creating call adds the missing bags, and
    // when repeated it finds the same c and does not add a second one.
    EXPECT_EQ(bag->GetUniqueElementByPath(path), nullptr);
    VValueBag* c = bag->GetElementByPathAndCreateIfDontExists(path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bag->GetUniqueElementByPath(path), c);
    EXPECT_EQ(bag->GetElementByPathAndCreateIfDontExists(path), c);
    VValueBag::StKeyPath empty;
    // A path without steps stands for the bag it is asked of.
    EXPECT_EQ(bag->GetUniqueElementByPath(empty), bag.Get());
}

TEST(ValueBag, BinaryFormRoundTripsInBothOrders)
{
    VRefPtr<VValueBag> bag = SampleBag();
    for (bool big : {false, true}) {
        Bytes bytes = WriteBag(*bag, big);
        VRefPtr<VValueBag> back = NewBag();
        ASSERT_EQ(ReadBag(*back, bytes, big), VE_OK);
        ExpectSample(*back);
        // Writing the bag again and comparing bytes catches what ExpectSample does not look at,
        // such as a changed order or an extra attribute. It needs a writer that gives the same
        // bytes for the same content.
        EXPECT_EQ(WriteBag(*back, big), bytes);
    }
}

TEST(ValueBag, BinaryFormBeginsWithItsTagAndUntaggedStreamsStillRead)
{
    const Bytes little = WriteBag(*SampleBag(), false);
    const Bytes big = WriteBag(*SampleBag(), true);
    ASSERT_GE(little.size(), 4u);
    // The tag is written as one four-byte value, so its letters appear reversed in the
    // little-endian form.
    EXPECT_EQ(Bytes(little.begin(), little.begin() + 4), (Bytes{'G', 'A', 'B', 'V'}));
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 4), (Bytes{'V', 'B', 'A', 'G'}));

    // A bag written before the tag existed: the same bytes without it.
    VRefPtr<VValueBag> flat = NewBag();
    ASSERT_TRUE(flat->SetLong(Key("n"), 7));
    ASSERT_TRUE(flat->SetString(Key("s"), VString("text")));
    const Bytes tagged = WriteBag(*flat, false);
    VRefPtr<VValueBag> back = NewBag();
    ASSERT_EQ(ReadBag(*back, Bytes(tagged.begin() + 4, tagged.end()), false), VE_OK);
    int32_t n = 0;
    VString text;
    EXPECT_TRUE(back->GetLong(Key("n"), n));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(back->GetString(Key("s"), text));
    EXPECT_EQ(text.ToStdString(), "text");
    // Writing adds the tag even when the bag was read from bytes without one, so the result equals
    // the tagged form.
    EXPECT_EQ(WriteBag(*back, false), tagged);
}

TEST(ValueBag, TruncatedOrCorruptedBinaryFormIsRefused)
{
    Bytes bytes = WriteBag(*SampleBag(), false);
    // Each proper prefix is tried, from no bytes at all up to one byte short of the whole. The
    // full length is left out because it reads correctly.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        VRefPtr<VValueBag> back = NewBag();
        // An attribute stored beforehand shows that a refused read also clears what the bag held,
        // and does not merely add nothing.
        ASSERT_TRUE(back->SetLong(Key("before"), 1));
        EXPECT_NE(ReadBag(*back, Bytes(bytes.begin(), bytes.begin() + cut), false), VE_OK) << cut;
        EXPECT_TRUE(back->IsEmpty()) << cut;
        EXPECT_EQ(back->GetRefCount(), 1);
    }
    // An empty bag: empty dictionary (13 bytes) then the list count. A
    // claimed count of children far beyond the bytes ends at the stream's end.
    Bytes claim = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 'x', 0xFF, 0xFF, 0xFF, 0xFF};
    VRefPtr<VValueBag> back = NewBag();
    EXPECT_EQ(ReadBag(*back, claim, false), VE_STREAM_EOF);
    EXPECT_TRUE(back->IsEmpty());

    // Nesting deeper than the readers accept is refused, not recursed into.
    Bytes deep;
    // The loop runs kMaxReadDepth + 2 times, and each level announces one child, which is the next
    // level. The limit is therefore passed while bytes remain, and the result is bad data and not
    // the end of the stream.
    for (int i = 0; i <= VValueBag::kMaxReadDepth + 1; ++i) {
        const uint8_t level[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 'x', 1, 0, 0, 0};
        deep.insert(deep.end(), level, level + sizeof level);
    }
    EXPECT_EQ(ReadBag(*back, deep, false), VE_STREAM_BAD_DATA);
    EXPECT_TRUE(back->IsEmpty());
}

TEST(ValueBag, XMLFormRoundTrips)
{
    std::string xml;
    // A bag does not know its own element name, so the caller supplies it for the dump and gets it
    // back from LoadFromXML through the last argument.
    SampleBag()->DumpXML(xml, VString("root"));
    EXPECT_NE(xml.find("<root "), std::string::npos);
    EXPECT_NE(xml.find("name=\"top &amp; &lt;more&gt; &quot;quoted&quot;\""), std::string::npos);
    EXPECT_NE(xml.find("<other/>"), std::string::npos);

    VRefPtr<VValueBag> back = NewBag();
    VString rootName;
    ASSERT_EQ(back->LoadFromXML(xml.data(), xml.size(), &rootName), VE_OK);
    EXPECT_EQ(rootName.ToStdString(), "root");
    ExpectSample(*back);   // numbers come back as text and convert on reading
}

TEST(ValueBag, XMLErrorsGiveTheLineAndLeaveTheBagEmpty)
{
    const std::string bad = "<?xml version=\"1.0\"?>\n<root>\n  <a x=\"1\">\n</root>\n";
    // The bag starts out full, so finding it empty shows that a failed load clears it.
    // VPreferences::LoadFromFile behaves differently and keeps the layer's values.
    VRefPtr<VValueBag> bag = SampleBag();
    size_t depth = VErrorContext::Current().GetDepth();
    EXPECT_EQ(bag->LoadFromXML(bad.data(), bad.size()), VE_XML_PARSE);
    EXPECT_TRUE(bag->IsEmpty());
    // This pointer is used only before TruncateTo, which cuts the context back past this entry.
    VErrorBase* err = VErrorContext::Current().GetLast();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->GetError(), VE_XML_PARSE);
    ASSERT_NE(err->GetBagIfAny(), nullptr);
    int32_t line = 0;
    EXPECT_TRUE(err->GetBagIfAny()->GetLong(Key("line"), line));
    EXPECT_EQ(line, 4);
    VErrorContext::Current().TruncateTo(depth);

    // Input of length zero is a syntax error, not an empty bag.
    const std::string empty;
    EXPECT_EQ(bag->LoadFromXML(empty.data(), empty.size()), VE_XML_PARSE);
    VErrorContext::Current().TruncateTo(depth);
}

TEST(ValueBag, XMLExternalEntitiesAreNotLoaded)
{
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE root SYSTEM \"http://example.invalid/no.dtd\" [\n"
        "  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
        "]>\n"
        "<root a=\"x\"><child>&secret;</child></root>\n";
    VRefPtr<VValueBag> bag = NewBag();
    size_t depth = VErrorContext::Current().GetDepth();
    // The result is kept and not asserted, because the parser may either skip the entity or reject
    // the document. Both are accepted, and only the bag's content is judged.
    VError err = bag->LoadFromXML(xml.data(), xml.size());
    if (err == VE_OK) {
        VString a;
        EXPECT_TRUE(bag->GetString(Key("a"), a));
        EXPECT_EQ(a.ToStdString(), "x");
    }
    // Either way nothing of the file reached the bag.
    std::string dump;
    bag->DumpXML(dump, VString("root"));
    // The dump's own element is also called root, but no colon follows it there, so the search
    // text can match only foreign content.
    EXPECT_EQ(dump.find("root:"), std::string::npos);
    VErrorContext::Current().TruncateTo(depth);
}

TEST(ValueBag, ErrorParametersLiveInTheErrorBag)
{
    VRefPtr<VErrorBase> err = AdoptRef(new VErrorBase(VE_FILE_NOT_FOUND));
    // The bag is made on demand: a new error has none, and reading a parameter then simply returns
    // false.
    EXPECT_EQ(err->GetBagIfAny(), nullptr);
    VString s;
    EXPECT_FALSE(err->GetString("path", s));
    err->SetString("path", VString("/tmp/x"));
    err->SetLong("line", 12);
    EXPECT_TRUE(err->GetString("path", s));
    EXPECT_EQ(s.ToStdString(), "/tmp/x");
    EXPECT_TRUE(err->GetString("line", s));   // numbers read as text too
    EXPECT_EQ(s.ToStdString(), "12");
    // Only the two parameters set above are counted; the error code itself is not stored as an
    // attribute.
    EXPECT_EQ(err->GetBag().GetAttributesCount(), 2);
}

}  // namespace
}  // namespace ovak
