// Packed attribute dictionaries: the byte-exact stream form in both byte
// orders (with and without the hash hint map), in-place rewrites and live
// objects, removal, copies, and refusal of truncated or corrupted streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {
namespace {

using Dict = VPackedDictionary_with_backstore<VPackedValue_VValueSingle>;
using Bytes = std::vector<uint8_t>;

// Takes a terminated name. A test that needs an exact length, such as 255 bytes out of 256, builds
// its key from a pointer and a size instead.
StPackedDictionaryKey K(const char* inName) { return StPackedDictionaryKey(inName); }

// The dictionary is not const because writing packs its live objects into the store: one that was
// dirty is no longer dirty afterwards. inWithMap is only a request, since fewer than six names get
// no map.
Bytes Write(Dict& ioDict, bool inBigEndian, bool inWithMap)
{
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    if (inBigEndian)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    EXPECT_EQ(ioDict.WriteToStream(&stream, inWithMap), VE_OK);
    EXPECT_EQ(stream.CloseWriting(), VE_OK);
    auto* p = static_cast<const uint8_t*>(stream.GetDataPtr());
    // Copied out because the stream and its buffer end with this function.
    return Bytes(p, p + stream.GetDataSize());
}

// Hands the error back unchecked, so round trips and refusals can both use it. A refused read does
// not leave the old contents of outDict in place: it empties them.
VError Read(Dict& outDict, const Bytes& inBytes, bool inBigEndian)
{
    VConstPtrStream stream(inBytes.data(), inBytes.size());
    EXPECT_EQ(stream.OpenReading(), VE_OK);
    if (inBigEndian)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    return outDict.ReadFromStream(&stream);
}

// Starts from -999 so that a value left untouched is not taken for a stored 0. Reading goes
// through VLong, so other kinds arrive converted: true as 1, the text "42" as 42.
int32_t LongOf(Dict& inDict, const char* inName)
{
    VLong v(-999);
    EXPECT_TRUE(inDict.GetValue(K(inName), v)) << inName;
    return v.Get();
}

std::string StringOf(Dict& inDict, const char* inName)
{
    VString s;
    EXPECT_TRUE(inDict.GetValue(K(inName), s)) << inName;
    return s.ToStdString();
}

TEST(PackedDictionaryKey, HashIsFnv1aOverTheUtf8Bytes)
{
    // Published FNV-1a values: the hash is stored with hint maps, so it must
    // never change.
    EXPECT_EQ(StPackedDictionaryKey::GetHashCode("a", 1), 0xe40c292cu);
    // With no bytes to mix in, the hash stays at FNV-1a's starting value.
    EXPECT_EQ(StPackedDictionaryKey::GetHashCode("", 0), 2166136261u);
    EXPECT_EQ(K("a").GetHashCode(), 0xe40c292cu);
    StPackedDictionaryKey key("name");
    EXPECT_EQ(key.GetKeyString().ToStdString(), "name");
    StPackedDictionaryKey copy = key;
    // Self-assignment must keep the name; an assignment that released its old bytes before copying
    // would lose them.
    copy = copy;
    EXPECT_EQ(copy.GetKeyString().ToStdString(), "name");
}

// {"a": VLong 1, "bc": VBoolean true}
TEST(PackedDictionary, StreamFormIsByteExactInBothOrders)
{
    // The store length counts two-byte units. The long takes 2 bytes of kind and 4 of value; the
    // boolean takes 2 + 1 and a pad byte to end on a whole unit. That makes 6 + 4 = 10 bytes, or 5
    // units.
    const Bytes little = {
        2, 0, 0, 0,                 // name count
        5, 0, 0, 0,                 // key bytes length
        1, 'a', 2, 'b', 'c',        // key bytes
        0,                          // no hash map
        5, 0, 0, 0,                 // store units
        4, 0, 1, 0, 0, 0,           // kind 4, 1
        1, 0, 1, 0,                 // kind 1, true, pad byte
    };
    // Counts, lengths, kinds and the long are turned round. Key bytes, the flag and the one-byte
    // boolean are not, so the pad byte comes last in both orders.
    const Bytes big = {
        0, 0, 0, 2,
        0, 0, 0, 5,
        1, 'a', 2, 'b', 'c',
        0,
        0, 0, 0, 5,
        0, 4, 0, 0, 0, 1,
        0, 1, 1, 0,
    };
    struct Case {
        bool fBig;
        const Bytes* fExpected;
    };
    for (const Case& c : {Case{false, &little}, Case{true, &big}}) {
        SCOPED_TRACE(c.fBig ? "big endian" : "little endian");
        Dict dict;
        ASSERT_TRUE(dict.SetValue(K("a"), VLong(1)));
        ASSERT_TRUE(dict.SetValue(K("bc"), VBoolean(true)));
        EXPECT_EQ(Write(dict, c.fBig, false), *c.fExpected);
        // Asking for the map with fewer than six names writes none.
        EXPECT_EQ(Write(dict, c.fBig, true), *c.fExpected);
        // The dictionary is unchanged by a swapped write.
        EXPECT_EQ(LongOf(dict, "a"), 1);

        Dict back;
        ASSERT_EQ(Read(back, *c.fExpected, c.fBig), VE_OK);
        EXPECT_EQ(back.GetCount(), 2);
        EXPECT_EQ(LongOf(back, "a"), 1);
        VBoolean b(false);
        EXPECT_TRUE(back.GetValue(K("bc"), b));
        EXPECT_TRUE(b.Get());
        // Writing what was just read must give the same bytes, which shows that the kinds and the
        // order of the names survive as well as the values.
        EXPECT_EQ(Write(back, c.fBig, false), *c.fExpected);
    }
}

TEST(PackedDictionary, StreamFormWithHashMap)
{
    Dict dict;
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(dict.SetValue(K(names[i]), VByte(uint8_t(i + 1))));

    // Six one-letter names take 6 * 2 = 12 key bytes with their length bytes. The final 1 is the
    // flag saying that a map follows.
    Bytes expected = {6, 0, 0, 0, 12, 0, 0, 0, 1, 'a', 1, 'b', 1, 'c', 1, 'd', 1, 'e', 1, 'f', 1};
    // 13 buckets, 6 used; FNV-1a % 13: f->0, a->1, c->3, b->4, e->10, d->11.
    const uint32_t buckets[13] = {5, 0, ~0u, 2, 1, ~0u, ~0u, ~0u, ~0u, ~0u, 4, 3, ~0u};
    // Shifting puts the lowest byte first whatever the byte order of the machine running the test.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            expected.push_back(uint8_t(v >> (8 * i)));
    };
    // The map is the bucket count, the used count and then one index for each bucket. An index is
    // a name's position from 0, so bucket 0 holds 5 for "f", and ~0u marks an empty bucket.
    put32(13);
    put32(6);
    for (uint32_t b : buckets)
        put32(b);
    // Each byte value takes 4 bytes: a two-byte kind, the number and a pad. Six of them make 24
    // bytes, or 12 units.
    put32(12);
    for (int i = 0; i < 6; ++i) {
        const uint8_t value[4] = {2, 0, uint8_t(i + 1), 0};
        expected.insert(expected.end(), value, value + 4);
    }
    EXPECT_EQ(Write(dict, false, true), expected);

    Bytes noMap = Write(dict, false, false);
    // The flag is at 4 + 4 + 12 = 20. Without the map, the two counts and 13 buckets are gone,
    // which is 15 numbers of 4 bytes.
    EXPECT_EQ(noMap[20], 0);
    EXPECT_EQ(noMap.size(), expected.size() - 4 * 15);

    // Both forms read back; without a stored map it is built for six names.
    for (const Bytes* form : {&expected, &noMap}) {
        Dict back;
        ASSERT_EQ(Read(back, *form, false), VE_OK);
        // Checked before the first lookup, so it is the read that provided the map and not a
        // search.
        EXPECT_TRUE(back.HasHashKeyMap());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(LongOf(back, names[i]), i + 1);
        // "g" hashes to bucket 12, which is empty, so the map itself has to report the miss.
        EXPECT_FALSE(back.HasKey(K("g")));
    }
}

TEST(PackedDictionary, HashHintMapFromTheSixthName)
{
    Dict dict;
    const char* names[] = {"one", "two", "three", "four", "five", "six", "seven"};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(dict.SetValue(K(names[i]), VLong(i)));
    EXPECT_TRUE(dict.HasKey(K("three")));
    EXPECT_FALSE(dict.HasHashKeyMap());
    ASSERT_TRUE(dict.SetValue(K(names[5]), VLong(5)));
    // Storing the sixth name does not build the map. The search on the next line does, which is
    // why the answer changes between the two checks.
    EXPECT_FALSE(dict.HasHashKeyMap());
    EXPECT_TRUE(dict.HasKey(K("six")));
    EXPECT_TRUE(dict.HasHashKeyMap());
    // Appending with a map keeps it usable; removal empties it and the
    // next search builds it again.
    ASSERT_TRUE(dict.SetValue(K(names[6]), VLong(6)));
    EXPECT_TRUE(dict.HasHashKeyMap());
    // Each value equals its name's position, so a hint leading to the wrong name would show up as
    // a different number.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(LongOf(dict, names[i]), i);
    dict.Clear(K("one"));
    // The map holds positions, and removing the first name moves all the others down by one, so
    // the old hints would point one name too far.
    EXPECT_FALSE(dict.HasHashKeyMap());
    EXPECT_EQ(LongOf(dict, "seven"), 6);
    EXPECT_TRUE(dict.HasHashKeyMap());
    EXPECT_FALSE(dict.HasKey(K("one")));
}

TEST(PackedDictionary, NamesAreExactBytes)
{
    Dict dict;
    ASSERT_TRUE(dict.SetValue(K("Name"), VLong(1)));
    EXPECT_FALSE(dict.HasKey(K("name")));
    EXPECT_FALSE(dict.HasKey(K("Nam")));
    std::string longName(256, 'x');
    // A name's length is stored in one byte, so 256 bytes are refused, not cut short. The same
    // buffer taken at 255 is the longest name accepted, and the count of 2 shows that the refused
    // one left nothing behind.
    EXPECT_FALSE(dict.SetValue(StPackedDictionaryKey(longName.data(), longName.size()), VLong(1)));
    EXPECT_TRUE(dict.SetValue(StPackedDictionaryKey(longName.data(), 255), VLong(2)));
    EXPECT_EQ(dict.GetCount(), 2);
}

TEST(PackedDictionary, OtherByteOrderRoundTripsEveryKind)
{
    VUUID id(true);
    VTime when;
    when.FromStamp(63000000000123LL);
    Dict dict;
    ASSERT_TRUE(dict.SetValue(K("bool"), VBoolean(true)));
    // 200 would come back as -56 if the byte were read as signed, and the word's -2 as 65534 if it
    // were read as unsigned.
    ASSERT_TRUE(dict.SetValue(K("byte"), VByte(200)));
    ASSERT_TRUE(dict.SetValue(K("word"), VWord(-2)));
    // All bytes within this number differ, as they do in the long8 below, so a swap that is left
    // out or done at the wrong width changes the result.
    ASSERT_TRUE(dict.SetValue(K("long"), VLong(0x01020304)));
    ASSERT_TRUE(dict.SetValue(K("long8"), VLong8(0x0102030405060708LL)));
    ASSERT_TRUE(dict.SetValue(K("real"), VReal(2.5)));
    ASSERT_TRUE(dict.SetValue(K("string"), VString("h\xC3\xA9llo")));
    ASSERT_TRUE(dict.SetValue(K("empty"), VString()));
    ASSERT_TRUE(dict.SetValue(K("uuid"), id));
    ASSERT_TRUE(dict.SetValue(K("time"), when));

    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big endian" : "little endian");
        // Ten names are enough for a hint map, so the map goes through both byte orders too.
        Bytes bytes = Write(dict, big, true);
        Dict back;
        ASSERT_EQ(Read(back, bytes, big), VE_OK);
        ASSERT_EQ(back.GetCount(), 10);
        EXPECT_EQ(LongOf(back, "bool"), 1);
        EXPECT_EQ(LongOf(back, "byte"), 200);
        EXPECT_EQ(LongOf(back, "word"), -2);
        EXPECT_EQ(LongOf(back, "long"), 0x01020304);
        VLong8 l8;
        EXPECT_TRUE(back.GetValue(K("long8"), l8));
        EXPECT_EQ(l8.Get(), 0x0102030405060708LL);
        VReal r;
        EXPECT_TRUE(back.GetValue(K("real"), r));
        EXPECT_EQ(r.Get(), 2.5);
        EXPECT_EQ(StringOf(back, "string"), "h\xC3\xA9llo");
        EXPECT_EQ(StringOf(back, "empty"), "");
        VUUID idBack;
        EXPECT_TRUE(back.GetValue(K("uuid"), idBack));
        EXPECT_TRUE(idBack == id);
        VTime whenBack;
        EXPECT_TRUE(back.GetValue(K("time"), whenBack));
        EXPECT_EQ(whenBack.GetStamp(), when.GetStamp());
        // Written again in the same order, the bytes are the same.
        EXPECT_EQ(Write(back, big, true), bytes);
    }
}

TEST(PackedDictionary, SameSizeRewritesInPlaceLongerGoesLive)
{
    Dict dict;
    ASSERT_TRUE(dict.SetValue(K("n"), VLong(4)));
    ASSERT_TRUE(dict.SetValue(K("s"), VString("ab")));
    ASSERT_TRUE(dict.SetValue(K("z"), VLong(9)));
    size_t units = dict.GetStoreUnitCount();

    ASSERT_TRUE(dict.SetValue(K("n"), VLong(5)));
    // A value of the same size is written over the packed bytes. No live object is made, so there
    // is nothing left to pack.
    EXPECT_FALSE(dict.IsDirty());
    ASSERT_TRUE(dict.SetValue(K("s"), VString("cd")));
    EXPECT_FALSE(dict.IsDirty());
    EXPECT_EQ(dict.GetStoreUnitCount(), units);
    EXPECT_EQ(LongOf(dict, "n"), 5);
    EXPECT_EQ(StringOf(dict, "s"), "cd");

    ASSERT_TRUE(dict.SetValue(K("s"), VString("longer text")));
    // Eleven characters cannot go where two were, so the text is kept as a live object. The store
    // keeps its size until the next write packs it.
    EXPECT_TRUE(dict.IsDirty());
    EXPECT_EQ(dict.GetStoreUnitCount(), units);
    EXPECT_EQ(StringOf(dict, "s"), "longer text");
    // A live object of the same kind takes the next value into itself.
    ASSERT_TRUE(dict.SetValue(K("s"), VString("still longer text")));
    EXPECT_EQ(StringOf(dict, "s"), "still longer text");

    Bytes bytes = Write(dict, false, false);
    EXPECT_FALSE(dict.IsDirty());
    // Writing has packed the live text. It takes one unit for each character, so going from 2
    // characters to 17 adds 15 units, and "z" behind it has moved by as much.
    EXPECT_EQ(dict.GetStoreUnitCount(), units + 15);
    Dict back;
    ASSERT_EQ(Read(back, bytes, false), VE_OK);
    EXPECT_EQ(LongOf(back, "n"), 5);
    EXPECT_EQ(StringOf(back, "s"), "still longer text");
    EXPECT_EQ(LongOf(back, "z"), 9);

    // A value of another kind but the same packed size also rewrites in place.
    ASSERT_TRUE(back.SetValue(K("n"), VFloat(1.5f)));
    EXPECT_FALSE(back.IsDirty());
    VFloat f;
    EXPECT_TRUE(back.GetValue(K("n"), f));
    EXPECT_EQ(f.Get(), 1.5f);
}

TEST(PackedDictionary, ConversionKeepsALiveObject)
{
    Dict dict;
    ASSERT_TRUE(dict.SetValue(K("s"), VString("42")));
    EXPECT_EQ(LongOf(dict, "s"), 42);
    // The conversion went into the caller's VLong and left the packed text alone. Only the form
    // returning a pointer makes a live object.
    EXPECT_FALSE(dict.IsDirty());
    VValueSingle* live = dict.GetValue(K("s"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->GetValueKind(), VK_STRING);
    EXPECT_TRUE(dict.IsDirty());   // the caller may change the object
    // The dictionary is not told of this change. It was marked dirty when the pointer was handed
    // out, so the next write packs the object as it is by then.
    static_cast<VString*>(live)->FromCString("1234567");
    Dict back;
    ASSERT_EQ(Read(back, Write(dict, false, false), false), VE_OK);
    EXPECT_EQ(StringOf(back, "s"), "1234567");
    EXPECT_EQ(dict.GetValue(K("missing")), nullptr);
}

TEST(PackedDictionary, ALiveValueReadsIntoOneOfItsKindWhole)
{
    // A BLOB made live, then read into a BLOB: its bytes, not a conversion.
    Dict dict;
    // The zero before the last byte would cut the data short if it were copied as text.
    const uint8_t bytes[] = {1, 2, 3, 250, 0, 7};
    ASSERT_TRUE(dict.SetValue(K("b"), VBlobWithPtr(bytes, sizeof bytes)));
    // The call is made for its effect: asking for the pointer makes the value live, so the read
    // below takes its bytes from the object and not from the store.
    ASSERT_NE(dict.GetValue(K("b")), nullptr);
    VBlobWithPtr read;
    ASSERT_TRUE(dict.GetValue(K("b"), read));
    ASSERT_EQ(read.GetSize(), sizeof bytes);
    EXPECT_EQ(std::memcmp(read.GetDataPtr(), bytes, sizeof bytes), 0);
}

TEST(PackedDictionary, FindNthOutsideTheRangeGivesEndAndEmptyName)
{
    Dict dict;
    ASSERT_TRUE(dict.SetValue(K("x"), VLong(1)));
    ASSERT_TRUE(dict.SetValue(K("y"), VLong(2)));
    VString name("junk");
    // Positions count from 1, so with two names 0 and 3 are the nearest ones outside the range.
    EXPECT_EQ(dict._FindNth(0, &name), dict.end());
    EXPECT_TRUE(name.IsEmpty());
    // Filled again, or the name emptied by the first call would satisfy the second check by
    // itself.
    name = "junk";
    EXPECT_EQ(dict._FindNth(3, &name), dict.end());
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_NE(dict._FindNth(2, &name), dict.end());
    EXPECT_EQ(name.ToStdString(), "y");
    VValueSingle* v = dict.GetNthValue(1, &name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(name.ToStdString(), "x");
    EXPECT_EQ(v->GetLong(), 1);
}

TEST(PackedDictionary, RemovalKeepsTheOthers)
{
    // Removing the first or the second name leaves values behind it that must still be found;
    // removing the third leaves none.
    for (const char* removed : {"first", "second", "third"}) {
        SCOPED_TRACE(removed);
        Dict dict;
        ASSERT_TRUE(dict.SetValue(K("first"), VString("one")));
        ASSERT_TRUE(dict.SetValue(K("second"), VLong8(2)));
        ASSERT_TRUE(dict.SetValue(K("third"), VString("three")));
        (void)dict.GetValue(K("second"));   // a live object goes with its name
        dict.Clear(K(removed));
        // Clearing a name that is not there must do nothing: the count of 2 allows for just one
        // removal.
        dict.Clear(K("absent"));
        EXPECT_EQ(dict.GetCount(), 2);
        EXPECT_FALSE(dict.HasKey(K(removed)));
        for (const char* name : {"first", "second", "third"}) {
            if (std::string(name) == removed)
                continue;
            // A VString can take each of the values, the long8 by conversion, so one check serves
            // for all three names.
            VString s;
            EXPECT_TRUE(dict.GetValue(K(name), s));
        }
        Dict back;
        // When "second" is kept, its live object is packed by this write. Big-endian order also
        // means that each remaining value must be found at its new place to be swapped.
        ASSERT_EQ(Read(back, Write(dict, true, false), true), VE_OK);
        EXPECT_EQ(back.GetCount(), 2);
        if (std::string(removed) != "third") {
            EXPECT_EQ(StringOf(back, "third"), "three");
        }
        if (std::string(removed) != "first") {
            EXPECT_EQ(StringOf(back, "first"), "one");
        }
    }
}

TEST(PackedDictionary, AdoptedObjectsAndCopies)
{
    Dict dict;
    ASSERT_TRUE(dict.SetValue(K("keep"), VLong(7)));
    // The pointer form takes the object over, so the test never releases it. The value is live
    // from the start, which makes the dictionary dirty at once.
    ASSERT_TRUE(dict.SetValue(K("obj"), new VString("adopted")));
    EXPECT_TRUE(dict.IsDirty());
    ASSERT_TRUE(dict.SetValue(K("keep"), new VLong(8)));   // replaces the packed value
    EXPECT_FALSE(dict.SetValue(K("null"), static_cast<VValueSingle*>(nullptr)));

    Dict copy(dict);   // packs the source first
    EXPECT_FALSE(dict.IsDirty());
    EXPECT_FALSE(copy.IsDirty());
    EXPECT_EQ(LongOf(copy, "keep"), 8);
    EXPECT_EQ(StringOf(copy, "obj"), "adopted");
    ASSERT_TRUE(copy.SetValue(K("keep"), VLong(9)));
    // The copy has a store of its own, so the 9 written there leaves the 8 here.
    EXPECT_EQ(LongOf(dict, "keep"), 8);

    Dict assigned;
    assigned = copy;
    EXPECT_EQ(LongOf(assigned, "keep"), 9);
    // Without a key, Clear drops all names and the packed store with them.
    assigned.Clear();
    EXPECT_EQ(assigned.GetCount(), 0);
    EXPECT_EQ(assigned.GetStoreUnitCount(), 0u);
}

TEST(PackedDictionary, UnknownKindReadsAsPresentAndUntouched)
{
    // One name in two key bytes, no map, and a store of a single unit that holds nothing but the
    // kind, 99.
    const Bytes bytes = {1, 0, 0, 0, 2, 0, 0, 0, 1, 'u', 0, 1, 0, 0, 0, 99, 0};
    Dict dict;
    ASSERT_EQ(Read(dict, bytes, false), VE_OK);
    VLong v(-5);
    // The name is present, so the answer is true, but nothing can be converted and the -5 put in
    // beforehand stays. The pointer form has no object to give and returns null.
    EXPECT_TRUE(dict.GetValue(K("u"), v));
    EXPECT_EQ(v.Get(), -5);
    EXPECT_EQ(dict.GetValue(K("u")), nullptr);
}

// Every prefix of a valid stream is refused and leaves the dictionary empty.
TEST(PackedDictionary, TruncatedStreamsAreRefused)
{
    Dict dict;
    // Seven names are enough for a map, so with withMap set some of the cuts fall inside the map.
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(dict.SetValue(K(names[i]), VString(names[i])));
    for (bool withMap : {false, true}) {
        Bytes bytes = Write(dict, false, withMap);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            Bytes part(bytes.begin(), bytes.begin() + cut);
            Dict back;
            // Something is stored first, so a count of 0 afterwards shows that the failed read
            // emptied the dictionary.
            ASSERT_TRUE(back.SetValue(K("before"), VLong(1)));
            EXPECT_NE(Read(back, part, false), VE_OK) << "cut at " << cut;
            EXPECT_EQ(back.GetCount(), 0) << "cut at " << cut;
            EXPECT_EQ(back.GetStoreUnitCount(), 0u);
        }
    }
}

TEST(PackedDictionary, CorruptedStreamsAreRefused)
{
    // Valid base: {"a": VLong 1, "bc": VBoolean true}, little endian.
    const Bytes good = {2, 0, 0, 0, 5, 0, 0, 0, 1, 'a', 2, 'b', 'c', 0, 5, 0, 0, 0,
                        4, 0, 1, 0, 0, 0, 1, 0, 1, 0};
    // fAt is an offset into the valid stream: 0 is the name count, 4 the key length, 8 the key
    // bytes, 13 the map flag, 14 the store length, 18 the long and 24 the boolean. The patch
    // overwrites bytes there and never adds any.
    struct Case {
        const char* fWhat;
        size_t fAt;
        std::vector<uint8_t> fPatch;
    };
    // Offset 10 is the length of "bc". At 9 the name runs past the five key bytes; at 1 it leaves
    // the "c" belonging to no name. A store of 3 units is 6 bytes, which holds the long and leaves
    // nothing for the boolean.
    const Case cases[] = {
        {"more names than key bytes", 0, {9, 0, 0, 0}},
        {"key bytes length beyond the stream", 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"name running past the key bytes", 10, {9}},
        {"names not covering the key bytes", 10, {1}},
        {"unknown map flag", 13, {2}},
        {"store length beyond the stream", 14, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"store too short for the values", 14, {3, 0, 0, 0}},
        {"value running past the store", 24, {6, 0}},   // a real needs 10 bytes
        {"string longer than the store", 18, {10, 0, 5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        Bytes bytes = good;
        std::copy(c.fPatch.begin(), c.fPatch.end(), bytes.begin() + c.fAt);
        // The boolean's 4 bytes are cut off as well, so the stream ends exactly where the shorter
        // store does and only the missing value is wrong.
        if (std::string(c.fWhat) == "store too short for the values")
            bytes.resize(bytes.size() - 4);
        Dict dict;
        VConstPtrStream stream(bytes.data(), bytes.size());
        ASSERT_EQ(stream.OpenReading(), VE_OK);
        stream.SetLittleEndian();
        VError err = dict.ReadFromStream(&stream);
        // Either error will do: an excessive length may be caught as a bad number or by the stream
        // running out.
        EXPECT_TRUE(err == VE_STREAM_BAD_DATA || err == VE_STREAM_EOF) << std::hex << err;
        EXPECT_EQ(dict.GetCount(), 0);
    }

    // A stored hash map whose sizes or indexes do not fit the names.
    Dict six;
    for (const char* n : {"a", "b", "c", "d", "e", "f"})
        ASSERT_TRUE(six.SetValue(K(n), VByte(1)));
    Bytes withMap = Write(six, false, true);
    struct MapCase {
        const char* fWhat;
        size_t fAt;
        uint32_t fValue;
    };
    // The flag is at 20, so the bucket count is at 21, the used count at 25 and the first bucket
    // at 29. That bucket holds 5, the last position; 6 is the first one beyond the six names. A
    // count of 0 would leave the hash with nothing to be divided by.
    const MapCase mapCases[] = {
        {"bucket index beyond the names", 21 + 8, 6},
        {"no buckets", 21, 0},
        {"far too many buckets", 21, 0x10000000},
        {"more used entries than names", 25, 7},
    };
    for (const MapCase& c : mapCases) {
        SCOPED_TRACE(c.fWhat);
        Bytes bytes = withMap;
        // Lowest byte first, to match the little-endian stream being patched.
        for (int i = 0; i < 4; ++i)
            bytes[c.fAt + i] = uint8_t(c.fValue >> (8 * i));
        Dict dict;
        // Only bad data is accepted here. 0x10000000 buckets would need 1 GiB of indexes, and the
        // count has to be refused for what it is, not because the stream ran out.
        EXPECT_EQ(Read(dict, bytes, false), VE_STREAM_BAD_DATA);
        EXPECT_EQ(dict.GetCount(), 0);
    }

    // A stream that already has an error is not read at all.
    VConstPtrStream stream(good.data(), good.size());
    ASSERT_EQ(stream.OpenReading(), VE_OK);
    // The bytes are valid and the stream opened well, so this error is the only reason to refuse.
    // It must come back unchanged, and the position of 0 shows that no byte was taken.
    stream.SetError(VE_STREAM_CANNOT_READ);
    Dict dict;
    EXPECT_EQ(dict.ReadFromStream(&stream), VE_STREAM_CANNOT_READ);
    EXPECT_EQ(stream.GetPos(), 0);
}

}  // namespace
}  // namespace ovak
