// The chunk-file layer: documents written in the machine's order and the
// same documents byte-reversed read to the same values; damaged sizes,
// short reads and misplaced groups give their codes; chunk strings are
// bounded by their chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "tests/platform/mac/iff/BigEndianBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

using iff_test::BigEndian;

// An in-memory document: a handle holding the bytes and a file opened over it. The tests reach the
// bytes only through `file`, so reading and writing need no disk.
struct MemDoc {
    char** handle = nullptr;
    IOFile* file = nullptr;
    explicit MemDoc(const Bytes& inBytes)
    {
        handle = nouvhandle(int32_t(inBytes.size()));
        // An empty vector's data pointer may be null, and memcpy requires valid pointers even for
        // zero bytes, so the copy is skipped.
        if (!inBytes.empty())
            std::memcpy(*handle, inBytes.data(), inBytes.size());
        file = MemoryOpen(handle, 0);
    }
    MemDoc() : MemDoc(Bytes{}) {}
    ~MemDoc()
    {
        // The file works on the handle's bytes, so it is closed before the handle is freed.
        FClose(file);
        effhandle(handle);
    }
    // The length comes from the file's logical end, so the file must still be open. `*handle` is
    // looked up at the call and not kept, since the block of a relocatable handle can move when it
    // grows.
    Bytes Contents() const { return Bytes(*handle, *handle + file->logicalEnd); }
};

// FORM "TEST" holding "ABCD" (a word 0x0102, a long 0x01020304, a byte 9:
// 7 bytes, odd) then "EFGH" (2 bytes).
Bytes BigEndianSample()
{
    BigEndian d;
    // The group size counts what follows the size field: 4 for the subtype, 8 + 7 + 1 for the
    // first chunk with its pad, 8 + 2 for the second, 30 in all. With the 8 bytes of the outer
    // header the document is 38 bytes long.
    d.Id("FORM").L(4 + 8 + 7 + 1 + 8 + 2).Id("TEST");
    // The chunk declares 7 bytes, 2 + 4 + 1, while the last B(0) is the pad that brings the next
    // header to an even offset. The pad counts in the group's size but not in the chunk's own.
    d.Id("ABCD").L(7).W(0x0102).L(0x01020304).B(9).B(0);
    d.Id("EFGH").L(2).B('x').B('y');
    return d.b;
}

struct SampleValues {
    int32_t subtype = 0;
    int16_t word = 0;
    int32_t longValue = 0;
    uint8_t byte = 0;
    std::string second;
    int32_t end = 0;
};

// Reads the sample in file order, which is the only order the contexts allow: the file context
// yields the FORM, and a second context opened from it yields the inner chunks. Error codes are
// passed on as they are; an unexpected chunk answers with its ID, so that a failed comparison in
// the caller shows what was found.
int32_t ReadSample(MemDoc& inDoc, SampleValues& out)
{
    _GroupContext file;
    int32_t err = OpenRIFF(inDoc.file, &file, nullptr);
    if (err != kIFFOkay)
        return err;
    if (GetChunkHdr(&file) != kIFF_FORM)
        return file.chunkId;
    out.subtype = file.subtype;
    _GroupContext form;
    if ((err = OpenRGroup(&file, &form)) != kIFFOkay)
        return err;
    if (GetChunkHdr(&form) != IFF_MakeID("ABCD"))
        return form.chunkId;
    // The typed readers are what make both byte orders give the same numbers. They must follow the
    // layout of the chunk, word, long, byte, and || stops at the first failure so that `err` keeps
    // its code.
    if ((err = IFF_ReadInt16(&form, out.word)) != kIFFOkay || (err = IFF_ReadInt32(&form, out.longValue)) != kIFFOkay ||
        (err = IFF_ReadInt8(&form, out.byte)) != kIFFOkay)
        return err;
    if (GetChunkHdr(&form) != IFF_MakeID("EFGH"))
        return form.chunkId;
    char two[2];
    // Text is read as raw bytes, since single characters have no byte order to correct.
    if ((err = IFFReadBytes(&form, two, 2)) != kIFFOkay)
        return err;
    out.second.assign(two, 2);
    // Nothing follows the second chunk, so this header call should give the end mark. It is kept
    // for the caller to check and not treated as an error.
    out.end = GetChunkHdr(&form);
    CloseRGroup(&form);
    return kIFFOkay;
}

TEST(IFFChunks, WrittenAndReversedDocumentsReadTheSame)
{
    MemDoc written;
    _GroupContext file, form;
    ASSERT_EQ(OpenWIFF(written.file, &file, kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(StartWGroup(&file, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    // The size is left unknown here and for the group; it can be filled in only when PutCkEnd and
    // EndWGroup close them, the inner one first.
    ASSERT_EQ(PutCkHdr(&form, IFF_MakeID("ABCD"), kIFFSizeUnknown), kIFFOkay);
    int16_t w = 0x0102;
    int32_t l = 0x01020304;
    uint8_t b = 9;
    // The values go out as they lie in memory, so this document has the machine's own order. That
    // is what makes it the counterpart of the big-endian sample.
    ASSERT_EQ(IFFWriteBytes(&form, &w, 2), kIFFOkay);
    ASSERT_EQ(IFFWriteBytes(&form, &l, 4), kIFFOkay);
    ASSERT_EQ(IFFWriteBytes(&form, &b, 1), kIFFOkay);
    ASSERT_EQ(PutCkEnd(&form), kIFFOkay);
    ASSERT_EQ(PutCk(&form, IFF_MakeID("EFGH"), 2, "xy"), kIFFOkay);
    ASSERT_EQ(EndWGroup(&form), kIFFOkay);

    Bytes bytes = written.Contents();
    // An ASSERT, because the checks below index up to byte 31 and would run past a shorter
    // document.
    ASSERT_EQ(bytes.size(), BigEndianSample().size());
    // Little-endian: the letters of the IDs appear reversed.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MROF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "TSET");
    // The patched size of the odd chunk, and its pad byte.
    EXPECT_EQ(bytes[16], 7);
    // Offset 27 is 12 for the group header and subtype, 8 for the chunk header and 7 for its data.
    // The pad sits there, and the next ID starts at 28.
    EXPECT_EQ(bytes[27], 0);
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 32), "HGFE");

    // The same reader and the same expected values serve both documents, so any difference in the
    // handling of byte order shows up as a wrong value in one of them.
    for (const Bytes& doc : {bytes, BigEndianSample()}) {
        MemDoc reading(doc);
        SampleValues v;
        ASSERT_EQ(ReadSample(reading, v), kIFFOkay);
        EXPECT_EQ(v.subtype, IFF_MakeID("TEST"));
        EXPECT_EQ(v.word, 0x0102);
        EXPECT_EQ(v.longValue, 0x01020304);
        EXPECT_EQ(v.byte, 9);
        EXPECT_EQ(v.second, "xy");
        EXPECT_EQ(v.end, kIFFEndMark);
    }
}

TEST(IFFChunks, DamagedDocumentsGiveTheirCodes)
{
    struct Case {
        const char* what;
        Bytes doc;
        int32_t expected;
    };
    BigEndian tooLong;
    // The group claims 100 bytes, but only the 4 of its subtype follow.
    tooLong.Id("FORM").L(100).Id("TEST");
    BigEndian notGroup;
    notGroup.Id("ABCD").L(0);
    BigEndian negative;
    // The outer size of 16 is right: 4 for the subtype, 8 for the inner header and 4 of data. Only
    // the inner size is damaged; read as signed, 0xFFFFFFF0 is -16.
    negative.Id("FORM").L(12 + 4).Id("TEST").Id("ABCD").L(0xFFFFFFF0u).L(0);
    BigEndian zeroId;
    zeroId.Id("FORM").L(12).Id("TEST").L(0).L(0);
    BigEndian cutHeader;
    // After the subtype 4 bytes of the group remain, half of the 8 a chunk header needs.
    cutHeader.Id("FORM").L(8).Id("TEST").L(0);
    const Case cases[] = {
        {"size past the data", tooLong.b, kIFFBadIFF},       {"seven bytes", Bytes(7, 'F'), kIFFNotIFF},
        {"first chunk not a group", notGroup.b, kIFFNotIFF}, {"negative inner size", negative.b, kIFFBadIFF},
        {"inner ID of zero", zeroId.b, kIFFBadIFF},          {"header cut short", cutHeader.b, kIFFBadIFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemDoc doc(c.doc);
        _GroupContext file;
        int32_t err = OpenRIFF(doc.file, &file, nullptr);
        // Each step runs only if the one before it succeeded, and `err` ends up with the first
        // code that is not a success. The case therefore fixes which code comes out, not which
        // call gives it.
        if (err == kIFFOkay) {
            err = GetChunkHdr(&file);
            if (err == kIFF_FORM) {
                _GroupContext form;
                err = OpenRGroup(&file, &form);
                if (err == kIFFOkay)
                    err = GetChunkHdr(&form);
            }
        }
        EXPECT_EQ(err, c.expected);
    }
}

TEST(IFFChunks, ReadsStayInsideTheChunk)
{
    MemDoc doc(BigEndianSample());
    _GroupContext file, form;
    ASSERT_EQ(OpenRIFF(doc.file, &file, nullptr), kIFFOkay);
    ASSERT_EQ(GetChunkHdr(&file), kIFF_FORM);
    ASSERT_EQ(OpenRGroup(&file, &form), kIFFOkay);
    ASSERT_EQ(GetChunkHdr(&form), IFF_MakeID("ABCD"));
    char buffer[16] = {};
    EXPECT_EQ(IFFReadBytes(&form, buffer, 1), kIFFOkay);
    // Six of the seven bytes remain, so ten are refused although the buffer has room for them. A
    // refused read takes nothing at all instead of a partial amount.
    EXPECT_EQ(IFFReadBytes(&form, buffer, 10), kIFFShortChunk);
    EXPECT_EQ(form.bytesDone, 1);   // nothing read by the refused call
    EXPECT_EQ(IFFReadBytes(&form, buffer, -1), kIFFClientError);
    // The rest of the chunk and its pad are skipped by the next header.
    EXPECT_EQ(GetChunkHdr(&form), IFF_MakeID("EFGH"));
}

// The frame must stay the first member: the reader hands callbacks a pointer to the frame, and
// they cast it back to the whole ListClient to reach `seen`.
struct ListClient {
    _ClientFrame frame;
    std::vector<int32_t> seen;
};

// Notes the group's ID without opening it. Answering kIFFOkay lets the reading go on to the next
// group.
int32_t Record(_GroupContext* inContext)
{
    auto* client = reinterpret_cast<ListClient*>(inContext->clientFrame);
    client->seen.push_back(inContext->chunkId);
    return kIFFOkay;
}

int32_t Stop(_GroupContext*) { return kIFFDone; }

TEST(IFFChunks, GroupsOfListsAndCats)
{
    auto group = [](const char(&inKind)[5], std::vector<const char*> inInner) {
        BigEndian d;
        // The size is 4 for the group's subtype plus 12 for each inner chunk, made of an 8-byte
        // header and 4 bytes of data. Two inner chunks give 28.
        uint32_t size = 4 + 12 * uint32_t(inInner.size());
        d.Id(inKind).L(size).Id("KIND");
        for (const char* id : inInner) {
            char code[5];
            std::memcpy(code, id, 5);
            d.b.insert(d.b.end(), code, code + 4);
            d.L(4).Id("SUBT");
        }
        return d.b;
    };
    struct Case {
        const char* what;
        Bytes doc;
        int32_t expected;
        size_t calls;
    };
    // `calls` counts the groups handed to Record before the reading ended. A FORM ahead of the
    // misplaced chunk is still delivered, hence 1, while a PROP refused as the first thing in a
    // CAT gives 0.
    const Case cases[] = {
        {"PROP first in a LIST", group("LIST", {"PROP", "FORM"}), kIFFOkay, 2},
        {"PROP after a FORM", group("LIST", {"FORM", "PROP"}), kIFFBadIFF, 1},
        {"PROP in a CAT", group("CAT ", {"PROP"}), kIFFBadIFF, 0},
        {"plain chunk in a CAT", group("CAT ", {"FORM", "ABCD"}), kIFFBadIFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListClient client;
        client.frame.getForm = client.frame.getProp = Record;
        // The callback for a LIST or CAT reads its contents with the same frame, so the inner
        // groups reach Record with the same client. It captures nothing and finds its client
        // through the context.
        client.frame.getList = client.frame.getCat = [](_GroupContext* ioContext) {
            auto* self = reinterpret_cast<ListClient*>(ioContext->clientFrame);
            return ReadIList(ioContext, &self->frame);
        };
        MemDoc doc(c.doc);
        EXPECT_EQ(ReadIFF(doc.file, &client.frame), c.expected);
        EXPECT_EQ(client.seen.size(), c.calls);
    }
    // A callback that has what it wants stops the reading.
    _ClientFrame stop;
    stop.getForm = Stop;
    MemDoc doc(BigEndianSample());
    EXPECT_EQ(ReadIFF(doc.file, &stop), kIFFDone);
}

TEST(IFFChunks, OddGroupEndCannotBeOpened)
{
    BigEndian d;
    // The inner group has an odd size of 5, a subtype and one byte, and is padded to 6. The outer
    // size of 18 counts that pad, so the inner header itself reads well and the refusal comes only
    // when the group is opened.
    d.Id("FORM").L(4 + 8 + 5 + 1).Id("TEST").Id("FORM").L(5).Id("SUBT").B(0).B(0);
    MemDoc doc(d.b);
    _GroupContext file, outer, inner;
    ASSERT_EQ(OpenRIFF(doc.file, &file, nullptr), kIFFOkay);
    ASSERT_EQ(GetChunkHdr(&file), kIFF_FORM);
    ASSERT_EQ(OpenRGroup(&file, &outer), kIFFOkay);
    ASSERT_EQ(GetChunkHdr(&outer), kIFF_FORM);
    EXPECT_EQ(OpenRGroup(&outer, &inner), kIFFBadIFF);
}

TEST(IFFChunks, WritingRulesAreEnforced)
{
    MemDoc doc;
    _GroupContext file, form;
    EXPECT_EQ(OpenWIFF(doc.file, &file, 7), kIFFClientError);
    // The refused open above does not spoil the context or the file; both are used again here. The
    // calls below rely on the same rule, each refusal leaving the state as it was.
    ASSERT_EQ(OpenWIFF(doc.file, &file, kIFFSizeUnknown), kIFFOkay);
    EXPECT_EQ(PutCkHdr(&file, IFF_MakeID("ABCD"), 0), kIFFClientError);   // not a group at the top
    ASSERT_EQ(StartWGroup(&file, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    ASSERT_EQ(PutCkHdr(&form, IFF_MakeID("ABCD"), 2), kIFFOkay);
    EXPECT_EQ(PutCkHdr(&form, IFF_MakeID("EFGH"), 2), kIFFClientError);   // one open at a time
    EXPECT_EQ(IFFWriteBytes(&form, "abc", 3), kIFFClientError);           // past the declared size
    // The refused three bytes were not counted, so one byte still fits in the declared two. That
    // leaves the chunk one short for the next check.
    EXPECT_EQ(IFFWriteBytes(&form, "a", 1), kIFFOkay);
    EXPECT_EQ(PutCkEnd(&form), kIFFClientError);    // one byte short
    EXPECT_EQ(EndWGroup(&form), kIFFClientError);   // chunk still open
    EXPECT_EQ(PutCk(&form, IFF_MakeID("EFGH"), kIFFSizeUnknown, ""), kIFFClientError);
}

TEST(IFFChunks, ChunkStrings)
{
    auto chunkWith = [](const BigEndian& inData) {
        BigEndian d;
        // The group's size includes the pad of an odd chunk, while the STRS size below gives the
        // bare data length.
        d.Id("FORM").L(4 + 8 + uint32_t(inData.b.size() + (inData.b.size() & 1))).Id("TEST");
        d.Id("STRS").L(uint32_t(inData.b.size()));
        d.b.insert(d.b.end(), inData.b.begin(), inData.b.end());
        if (inData.b.size() & 1)
            d.B(0);
        return d.b;
    };
    struct Case {
        const char* what;
        BigEndian data;
        int32_t expected;
        const char* text;
        bool isNull;
    };
    std::vector<Case> cases;
    // The leading long counts 16-bit units without the terminator: 2 here, followed by 'h', 'i'
    // and a zero unit. A count of zero or below stands alone, with no units and no terminator.
    cases.push_back({"two units and the terminator", BigEndian{}.L(2).W('h').W('i').W(0), kIFFOkay, "hi", false});
    cases.push_back({"minus one", BigEndian{}.L(0xFFFFFFFFu), kIFFOkay, "", true});
    cases.push_back({"zero", BigEndian{}.L(0), kIFFOkay, "", false});
    cases.push_back({"other negative", BigEndian{}.L(0xFFFFFFF0u), kIFFOkay, "", false});
    // Twice 0x7FFFFFFF does not fit in a signed 32-bit number; wrapped it would be -2 and pass a
    // simple bounds check. The string must be refused for its length all the same.
    cases.push_back({"length past the chunk", BigEndian{}.L(0x7FFFFFFF).W('h'), kIFFShortChunk, "", false});
    // Two units and a terminator need 6 bytes, and only 4 follow the count.
    cases.push_back({"terminator missing", BigEndian{}.L(2).W('h').W('i'), kIFFShortChunk, "", false});
    cases.push_back({"length cut short", BigEndian{}.W(1), kIFFShortChunk, "", false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemDoc doc(chunkWith(c.data));
        _GroupContext file, form;
        ASSERT_EQ(OpenRIFF(doc.file, &file, nullptr), kIFFOkay);
        ASSERT_EQ(GetChunkHdr(&file), kIFF_FORM);
        ASSERT_EQ(OpenRGroup(&file, &form), kIFFOkay);
        ASSERT_EQ(GetChunkHdr(&form), IFF_MakeID("STRS"));
        // Starting from a text that no case expects shows that every call replaces it, those that
        // fail included, which leave an empty string that is not null.
        ovak::VString text("old");
        EXPECT_EQ(ReadVStringFromIFF(&form, text), c.expected);
        EXPECT_EQ(text.ToStdString(), c.text);
        EXPECT_EQ(text.IsNull(), c.isNull);
    }
}

TEST(IFFChunks, ChunkStringsWrittenReadBack)
{
    ovak::VString null;
    null.SetNull(true);
    struct Case {
        const char* what;
        ovak::VString text;
        bool keepNull;
        int32_t bytes;   // what the string takes in the chunk
        bool readsNull;
    };
    // The text is four bytes of UTF-8 but three 16-bit units, so it takes 4 + 6 + 2 = 12 bytes in
    // the chunk.
    const Case cases[] = {
        {"text", ovak::VString("h\xC3\xA9!"), false, 4 + 3 * 2 + 2, false},
        {"empty", ovak::VString(""), true, 4, false},
        {"null kept", null, true, 4, true},
        {"null written empty", null, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemDoc doc;
        _GroupContext file, form;
        ASSERT_EQ(OpenWIFF(doc.file, &file, kIFFSizeUnknown), kIFFOkay);
        ASSERT_EQ(StartWGroup(&file, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
        ASSERT_EQ(PutCkHdr(&form, IFF_MakeID("STRS"), kIFFSizeUnknown), kIFFOkay);
        ASSERT_EQ(WriteVStringToIFF(&form, c.text, c.keepNull), kIFFOkay);
        // A second string right behind the first shows that reading the first used up exactly its
        // own bytes; one too many or too few would garble this one.
        ASSERT_EQ(WriteVStringToIFF(&form, ovak::VString("next"), false), kIFFOkay);
        ASSERT_EQ(PutCkEnd(&form), kIFFOkay);
        ASSERT_EQ(EndWGroup(&form), kIFFOkay);

        MemDoc reading(doc.Contents());
        ASSERT_EQ(OpenRIFF(reading.file, &file, nullptr), kIFFOkay);
        ASSERT_EQ(GetChunkHdr(&file), kIFF_FORM);
        ASSERT_EQ(OpenRGroup(&file, &form), kIFFOkay);
        ASSERT_EQ(GetChunkHdr(&form), IFF_MakeID("STRS"));
        // The second string takes 4 for the count, 4 * 2 for the units and 2 for the terminator,
        // 14 in all. The chunk is thus 26 bytes for the text case and 18 for the others.
        EXPECT_EQ(form.chunkSize, c.bytes + 4 + 4 * 2 + 2);
        ovak::VString text("old");
        ASSERT_EQ(ReadVStringFromIFF(&form, text), kIFFOkay);
        // A null string reads back with empty text whether or not its null state was kept; only
        // IsNull tells the two apart.
        EXPECT_EQ(text.ToStdString(), c.text.IsNull() ? "" : c.text.ToStdString());
        EXPECT_EQ(text.IsNull(), c.readsNull);
        ASSERT_EQ(ReadVStringFromIFF(&form, text), kIFFOkay);
        EXPECT_EQ(text.ToStdString(), "next");
    }
}

TEST(IFFChunks, PascalStrings)
{
    MemDoc doc;
    _GroupContext file, form;
    ASSERT_EQ(OpenWIFF(doc.file, &file, kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(StartWGroup(&file, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    ASSERT_EQ(PutCkHdr(&form, IFF_MakeID("PSTR"), kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(IFFWriteUTF8PString(&form, ovak::VString("caf\xC3\xA9")), kIFFOkay);
    // A Pascal string has a single length byte, so at most 255 bytes can follow. The write still
    // succeeds with 300 letters, and the text is cut short, as the length read back below shows.
    ASSERT_EQ(IFFWriteUTF8PString(&form, ovak::VString(std::string(300, 'a'))), kIFFOkay);
    ASSERT_EQ(PutCkEnd(&form), kIFFOkay);
    ASSERT_EQ(EndWGroup(&form), kIFFOkay);

    MemDoc reading(doc.Contents());
    ASSERT_EQ(OpenRIFF(reading.file, &file, nullptr), kIFFOkay);
    ASSERT_EQ(GetChunkHdr(&file), kIFF_FORM);
    ASSERT_EQ(OpenRGroup(&file, &form), kIFFOkay);
    ASSERT_EQ(GetChunkHdr(&form), IFF_MakeID("PSTR"));
    ovak::VString text;
    ASSERT_EQ(IFFReadUTF8PString(&form, text), kIFFOkay);
    EXPECT_EQ(text.ToStdString(), "caf\xC3\xA9");
    ASSERT_EQ(IFFReadUTF8PString(&form, text), kIFFOkay);
    EXPECT_EQ(text.GetLength(), 255);
}

}   // namespace
