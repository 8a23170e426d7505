// Chunk files over a stream (CIFF_File) and over the memory file: both
// layers write the same bytes; what they write, and documents of the other
// byte order written byte by byte here, read the same through CIFF_File and
// through the separate Python reader (tests/tools/iff.py); damaged streams
// end with their codes and nothing is read past the chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formeditor/iff/CIFF_File.h"
#include "platform/core/VStream.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "tests/platform/mac/iff/BigEndianBytes.h"
#include "tests/importexport/RunProgram.h"

using ovak::VString;

namespace {

using Bytes = std::vector<uint8_t>;

using iff_test::BigEndian;

// Each byte gives two lowercase digits, the high four bits first, so 0x4A becomes "4a". A count of
// 0 gives an empty string and inData is not touched, which matters because an empty vector may
// hand over a null pointer.
std::string Hex(const uint8_t* inData, int32_t inCount)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < inCount; ++i) {
        out += kDigits[inData[i] >> 4];
        out += kDigits[inData[i] & 15];
    }
    return out;
}

// The first letter sits in the top byte of the ID, so the text comes out the same whatever the
// byte order of the document. The shifts go through uint32_t so that the sign of the ID plays no
// part.
std::string Code(int32_t inId)
{
    return {char(uint32_t(inId) >> 24), char(uint32_t(inId) >> 16), char(uint32_t(inId) >> 8), char(inId)};
}

// The document as the Python reader prints it, walked with CIFF_File: one
// line per chunk, groups with their subtype, other chunks with their raw
// data. An error code ends the walk as "error <code>".
int32_t Walk(CIFF_File& ioFile, int inDepth, std::string& ioOut)
{
    for (;;) {
        int32_t id = ioFile.GetChunkHdr();
        // The end mark is -1, itself negative, so it has to be tested before the general check for
        // error codes; otherwise the normal end of a group would be reported as a failure.
        if (id == kIFFEndMark)
            return kIFFOkay;
        if (id < 0)
            return id;
        // GetChunkHdr leaves the size of the chunk, and the subtype if it is a group, in the
        // context of the enclosing group. The line is therefore printed from here, before
        // OpenRGroup makes the new context the current one.
        _GroupContext* current = ioFile.GetCurrent();
        ioOut += std::string(size_t(inDepth) * 2, ' ') + Code(id) + " " + std::to_string(current->chunkSize) + " ";
        if (id == kIFF_FORM || id == kIFF_LIST || id == kIFF_CAT || id == kIFF_PROP) {
            ioOut += Code(current->subtype) + "\n";
            // The context lives in this stack frame while the file uses it as its current group,
            // so every level of nesting has its own and the recursion returns before it goes out
            // of scope.
            _GroupContext group;
            int32_t err = ioFile.OpenRGroup(&group);
            if (err != kIFFOkay)
                return err;
            err = Walk(ioFile, inDepth + 1, ioOut);
            // Closed on a failure too: the file must not keep this frame's
            // context as its current group once the walk has returned.
            ioFile.CloseRGroup();
            if (err != kIFFOkay)
                return err;
            continue;
        }
        // The size comes from the document and is turned into an allocation as it stands. That
        // relies on GetChunkHdr having refused negative sizes and sizes past the group, which
        // DamagedStreamsGiveTheirCodes checks.
        std::vector<uint8_t> data(size_t(current->chunkSize));
        // The count is the chunk's own size, without the pad byte of an odd chunk; the next
        // GetChunkHdr steps over that pad.
        if (int32_t err = ioFile.IFFReadBytes(data.data(), current->chunkSize); err != kIFFOkay)
            return err;
        ioOut += Hex(data.data(), current->chunkSize) + "\n";
    }
}

// Gives the text that PythonDump must match: a line with the byte order, then the chunks. On an
// error the lines gathered so far are dropped and the code alone is returned, so a damaged
// document cannot pass by its first chunks.
std::string CppDump(const Bytes& inDoc)
{
    ovak::VConstPtrStream stream(inDoc.data(), inDoc.size());
    EXPECT_EQ(stream.OpenReading(), ovak::VE_OK);
    CIFF_File file(&stream);
    _GroupContext whole;
    int32_t err = file.OpenRIFF(&whole);
    std::string out;
    if (err == kIFFOkay) {
        // The byte order shows once the first header is read.
        std::string chunks;
        err = Walk(file, 0, chunks);
        // "swapped" means that the document's order differs from the machine's. Reading it as
        // "big" holds on a little-endian machine, which the expected texts of these tests take for
        // granted.
        out = std::string(whole.swapped ? "big" : "little") + "\n" + chunks;
        file.CloseRGroup();
    }
    (void)stream.CloseReading();
    return err == kIFFOkay ? out : "error " + std::to_string(err);
}

// Returns what the reader printed and hands its exit status out separately, since the damaged
// documents are judged by the status alone.
std::string PythonDump(const Bytes& inDoc, int* outStatus)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "chunk-files";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "doc.iff").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the reader is started. Each call writes over the same doc.iff.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(inDoc.data()), std::streamsize(inDoc.size()));
    std::string out;
    *outStatus = ietest::RunProgram({"/usr/bin/python3", OVAK_IFF_READER, "dump", path}, &out, dir.string());
    return out;
}

// A document written through CIFF_File into a memory stream.
Bytes WriteStream(const std::function<void(CIFF_File&)>& inWrite)
{
    ovak::VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    CIFF_File file(&stream);
    // An ASSERT that fails inside the callback leaves the callback but not this function: the
    // failure is recorded, and the bytes written up to then are still returned.
    inWrite(file);
    (void)stream.CloseWriting();
    // The bytes are copied into the result because the stream that holds them is local to this
    // function.
    auto* data = static_cast<const uint8_t*>(stream.GetDataPtr());
    return Bytes(data, data + stream.GetDataSize());
}

// FORM "TEST": "ABCD" of unknown size (a word, a long, a byte: 7 bytes, odd),
// "EFGH" of 2 bytes, then a LIST "KIND" of unknown size holding a PROP and
// a FORM, each with one chunk.
void WriteSample(CIFF_File& ioFile)
{
    // One context for each nesting level. They are declared together at the top so that they all
    // outlive the calls that close their groups.
    _GroupContext whole, form, list, prop, inner;
    ASSERT_EQ(ioFile.OpenWIFF(&whole, kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    ASSERT_EQ(ioFile.PutCkHdr(IFF_MakeID("ABCD"), kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(ioFile.IFFWriteWord(int16_t(0x0102)), kIFFOkay);
    ASSERT_EQ(ioFile.IFFWriteLong(int32_t(0x01020304)), kIFFOkay);
    ASSERT_EQ(ioFile.IFFWriteByte(9), kIFFOkay);
    // Ending the chunk fixes its size: 2 + 4 + 1 = 7 bytes were written since PutCkHdr. A pad byte
    // follows to make the position even.
    ASSERT_EQ(ioFile.PutCkEnd(), kIFFOkay);
    ASSERT_EQ(ioFile.PutCk(IFF_MakeID("EFGH"), 2, "xy"), kIFFOkay);
    ASSERT_EQ(ioFile.StartWGroup(kIFF_LIST, kIFFSizeUnknown, IFF_MakeID("KIND"), &list), kIFFOkay);
    ASSERT_EQ(ioFile.StartWGroup(kIFF_PROP, kIFFSizeUnknown, IFF_MakeID("KIND"), &prop), kIFFOkay);
    ASSERT_EQ(ioFile.PutCk(IFF_MakeID("PRP1"), 1, "p"), kIFFOkay);
    ASSERT_EQ(ioFile.EndWGroup(), kIFFOkay);
    ASSERT_EQ(ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("KIND"), &inner), kIFFOkay);
    ASSERT_EQ(ioFile.PutCk(IFF_MakeID("DATA"), 3, "abc"), kIFFOkay);
    ASSERT_EQ(ioFile.EndWGroup(), kIFFOkay);
    // CIFF_File keeps track of the current group, so EndWGroup takes no argument and the order of
    // the calls decides what is closed: this one ends the LIST, the next the outer FORM, and
    // CloseWGroup the document itself.
    ASSERT_EQ(ioFile.EndWGroup(), kIFFOkay);
    ASSERT_EQ(ioFile.EndWGroup(), kIFFOkay);
    ASSERT_EQ(ioFile.CloseWGroup(), kIFFOkay);
    EXPECT_FALSE(ioFile.IsOpen());
}

// The same document through the memory file.
Bytes WriteSampleInMemory()
{
    // The memory file writes into this handle. Its contents are copied out after FClose and before
    // effhandle, so the order of the last lines matters.
    char** handle = nouvhandle(0);
    IOFile* mem = MemoryOpen(handle, 0);
    _GroupContext whole, form, list, prop, inner;
    // IFFWriteBytes takes raw memory, so the values go out in the machine's order; this must give
    // the same bytes as IFFWriteWord and IFFWriteLong in WriteSample.
    int16_t w = 0x0102;
    int32_t l = 0x01020304;
    uint8_t b = 9;
    // EXPECT is used here because an ASSERT can return only from a function without a result.
    // Unlike CIFF_File, these calls are given the context of the group they work on.
    EXPECT_EQ(OpenWIFF(mem, &whole, kIFFSizeUnknown), kIFFOkay);
    EXPECT_EQ(StartWGroup(&whole, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    EXPECT_EQ(PutCkHdr(&form, IFF_MakeID("ABCD"), kIFFSizeUnknown), kIFFOkay);
    EXPECT_EQ(IFFWriteBytes(&form, &w, 2), kIFFOkay);
    EXPECT_EQ(IFFWriteBytes(&form, &l, 4), kIFFOkay);
    EXPECT_EQ(IFFWriteBytes(&form, &b, 1), kIFFOkay);
    EXPECT_EQ(PutCkEnd(&form), kIFFOkay);
    EXPECT_EQ(PutCk(&form, IFF_MakeID("EFGH"), 2, "xy"), kIFFOkay);
    EXPECT_EQ(StartWGroup(&form, kIFF_LIST, kIFFSizeUnknown, IFF_MakeID("KIND"), &list), kIFFOkay);
    EXPECT_EQ(StartWGroup(&list, kIFF_PROP, kIFFSizeUnknown, IFF_MakeID("KIND"), &prop), kIFFOkay);
    EXPECT_EQ(PutCk(&prop, IFF_MakeID("PRP1"), 1, "p"), kIFFOkay);
    EXPECT_EQ(EndWGroup(&prop), kIFFOkay);
    EXPECT_EQ(StartWGroup(&list, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("KIND"), &inner), kIFFOkay);
    EXPECT_EQ(PutCk(&inner, IFF_MakeID("DATA"), 3, "abc"), kIFFOkay);
    EXPECT_EQ(EndWGroup(&inner), kIFFOkay);
    EXPECT_EQ(EndWGroup(&list), kIFFOkay);
    EXPECT_EQ(EndWGroup(&form), kIFFOkay);
    FClose(mem);
    Bytes bytes(*handle, *handle + GetHandleSize(handle));
    effhandle(handle);
    return bytes;
}

// The sample in big-endian order, as the other kind of machine writes it.
Bytes BigEndianSample()
{
    BigEndian d;
    // The sizes are spelled out by part: 4 for the subtype, 16 for "ABCD" (8 of header, 7 of data,
    // 1 of pad), 10 for "EFGH" (8 + 2), then 8 + 50 for the LIST, together 88. With its own header
    // of 8 the document has 96 bytes.
    d.Id("FORM").L(4 + 16 + 10 + 8 + 50).Id("TEST");
    d.Id("ABCD").L(7).W(0x0102).L(0x01020304).B(9).B(0);
    d.Id("EFGH").L(2).B('x').B('y');
    // The PROP takes 8 + 14 = 22 bytes and the FORM 8 + 16 = 24, which with the subtype makes 50.
    // The pads after the odd chunks inside them count in the groups' sizes, though not in the
    // sizes of the chunks.
    d.Id("LIST").L(4 + 22 + 24).Id("KIND");
    d.Id("PROP").L(4 + 10).Id("KIND").Id("PRP1").L(1).B('p').B(0);
    d.Id("FORM").L(4 + 12).Id("KIND").Id("DATA").L(3).B('a').B('b').B('c').B(0);
    return d.b;
}

// Puts the number together from single bytes, lowest first, so the result does not depend on the
// machine: 58 00 00 00 in hex gives 88. Each byte is widened before its shift to keep the top one
// out of a sign bit. The caller must make sure that four bytes exist at inAt.
uint32_t LittleLong(const Bytes& inBytes, size_t inAt)
{
    return uint32_t(inBytes[inAt]) | uint32_t(inBytes[inAt + 1]) << 8 | uint32_t(inBytes[inAt + 2]) << 16 |
           uint32_t(inBytes[inAt + 3]) << 24;
}

TEST(ChunkStream, BothLayersWriteOneDocumentThatBothReadersRead)
{
    Bytes written = WriteStream(WriteSample);
    ASSERT_EQ(written, WriteSampleInMemory());
    // The two samples differ in byte order, so their lengths are compared here; their contents are
    // compared further down through the dumps.
    ASSERT_EQ(written.size(), BigEndianSample().size());
    // The machine's order: reversed letters, little-endian sizes patched in.
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "MROF");
    // The top size leaves out its own header: 96 - 8 = 88.
    EXPECT_EQ(LittleLong(written, 4), written.size() - 8);
    EXPECT_EQ(std::string(written.begin() + 8, written.begin() + 12), "TSET");
    // The odd chunk keeps its odd size; a zero pad, not counted, follows it
    // and the next chunk starts at an even position.
    EXPECT_EQ(LittleLong(written, 16), 7u);
    // The data of "ABCD" starts at 20, after two headers and the subtype (8 + 4 + 8). Its 7 bytes
    // end at 26, so the pad is at 27 and the next header at 28.
    EXPECT_EQ(written[27], 0);
    EXPECT_EQ(std::string(written.begin() + 28, written.begin() + 32), "HGFE");

    // The dump shows raw data, so the word 0x0102 appears as 0201 and the long 0x01020304 as
    // 04030201, followed by the byte 09. IDs and sizes are already in the machine's order.
    const std::string expectedLittle = "little\n"
                                       "FORM 88 TEST\n"
                                       "  ABCD 7 020104030201"
                                       "09\n"
                                       "  EFGH 2 7879\n"
                                       "  LIST 50 KIND\n"
                                       "    PROP 14 KIND\n"
                                       "      PRP1 1 70\n"
                                       "    FORM 16 KIND\n"
                                       "      DATA 3 616263\n";
    std::string expectedBig = expectedLittle;
    expectedBig.replace(0, 6, "big");
    // The 12 digits are the word and the long, the part of the data that depends on the byte
    // order. The byte 09 and the texts stay as they are.
    expectedBig.replace(expectedBig.find("020104030201"), 12, "010201020304");
    const struct {
        const char* what;
        Bytes doc;
        std::string expected;
    } cases[] = {{"written here", written, expectedLittle}, {"big-endian fixture", BigEndianSample(), expectedBig}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CppDump(c.doc), c.expected);
        // Starts at a value that is not the expected one, so a status that was not set cannot pass
        // for success.
        int status = -1;
        EXPECT_EQ(PythonDump(c.doc, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
}

TEST(ChunkStream, ValuesReadTheSameInEitherOrder)
{
    for (const Bytes& doc : {WriteStream(WriteSample), BigEndianSample()}) {
        ovak::VConstPtrStream stream(doc.data(), doc.size());
        ASSERT_EQ(stream.OpenReading(), ovak::VE_OK);
        CIFF_File file(&stream);
        _GroupContext whole, form;
        ASSERT_EQ(file.OpenRIFF(&whole), kIFFOkay);
        ASSERT_EQ(file.GetChunkHdr(), kIFF_FORM);
        // Reading the header of a group also reads its subtype, into the context of the parent.
        EXPECT_EQ(whole.subtype, IFF_MakeID("TEST"));
        ASSERT_EQ(file.OpenRGroup(&form), kIFFOkay);
        ASSERT_EQ(file.GetChunkHdr(), IFF_MakeID("ABCD"));
        int16_t word = 0;
        int32_t longValue = 0;
        uint8_t byte = 0;
        // The counts are in bytes, not in values. These two calls turn the values into the
        // machine's order, where IFFReadBytes leaves the data as stored.
        ASSERT_EQ(file.IFFReadWords(&word, 2), kIFFOkay);
        ASSERT_EQ(file.IFFReadLongs(&longValue, 4), kIFFOkay);
        ASSERT_EQ(file.IFFReadBytes(&byte, 1), kIFFOkay);
        EXPECT_EQ(word, 0x0102);
        EXPECT_EQ(longValue, 0x01020304);
        EXPECT_EQ(byte, 9);
        // Ten more bytes than the chunk holds: refused, nothing read.
        char buffer[16];
        EXPECT_EQ(file.IFFReadBytes(buffer, 10), kIFFShortChunk);
        // The count stays at 2 + 4 + 1 = 7: a request that does not fit is refused whole, not cut
        // down to what is left.
        EXPECT_EQ(form.bytesDone, 7);
        // From position 7 the reader steps over the pad. The 2 bytes of "EFGH" and the whole LIST
        // are then left unread, so the headers that follow show that GetChunkHdr skips the rest of
        // a chunk by itself.
        ASSERT_EQ(file.GetChunkHdr(), IFF_MakeID("EFGH"));
        ASSERT_EQ(file.GetChunkHdr(), kIFF_LIST);
        // The end of a group: -1, with a size of 0.
        EXPECT_EQ(file.GetChunkHdr(), kIFFEndMark);
        EXPECT_EQ(form.chunkSize, 0);
        file.CloseRGroup();
        EXPECT_EQ(file.GetChunkHdr(), kIFFEndMark);
        file.CloseRGroup();
        EXPECT_FALSE(file.IsOpen());
    }
}

// Counts the groups the virtual handlers see; a FORM of the subtype "STOP"
// ends the reading with kIFFDone.
class CountingReader : public CIFF_File {
public:
    using CIFF_File::CIFF_File;
    // The handler does not open the group, so the groups inside it are not counted; returning
    // kIFFOkay lets the reading go on past it.
    int32_t GetForm(_GroupContext* ioContext) override
    {
        ++forms;
        return ioContext->subtype == IFF_MakeID("STOP") ? int32_t(kIFFDone) : int32_t(kIFFOkay);
    }
    int32_t GetList(_GroupContext* ioContext) override
    {
        ++lists;
        return CIFF_File::GetList(ioContext);
    }
    int forms = 0;
    int lists = 0;
};

TEST(ChunkStream, ReadIFFCallsTheHandlerOfTheTopGroup)
{
    BigEndian stop;
    // The smallest group there is: a size of 4 that covers nothing but the subtype.
    stop.Id("FORM").L(4).Id("STOP");
    BigEndian list;
    list.Id("LIST").L(4).Id("KIND");
    // The sample has a LIST and a second FORM inside its top FORM, yet counts of 1 and 0 are
    // expected, because ReadIFF calls the handler for the top group and this handler does not go
    // down.
    const struct {
        const char* what;
        Bytes doc;
        int32_t result;
        int forms, lists;
    } cases[] = {
        {"a FORM the base skips", BigEndianSample(), kIFFOkay, 1, 0},
        {"a handler that has what it wants", stop.b, kIFFDone, 1, 0},
        {"a LIST", list.b, kIFFOkay, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ovak::VConstPtrStream stream(c.doc.data(), c.doc.size());
        ASSERT_EQ(stream.OpenReading(), ovak::VE_OK);
        CountingReader reader(&stream);
        EXPECT_EQ(reader.ReadIFF(), c.result);
        EXPECT_EQ(reader.forms, c.forms);
        EXPECT_EQ(reader.lists, c.lists);
        // The file must be closed whichever way the reading ended, also when a handler stopped it
        // with kIFFDone.
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.GetCurrent(), nullptr);
    }
}

TEST(ChunkStream, DamagedStreamsGiveTheirCodes)
{
    // The declared size is given apart from the real data, so that the two can disagree. A true
    // size is 4 for the subtype plus the length of the inner bytes.
    auto form = [](const BigEndian& inInner, uint32_t inSize) {
        BigEndian d;
        d.Id("FORM").L(inSize).Id("TEST");
        d.b.insert(d.b.end(), inInner.b.begin(), inInner.b.end());
        return d.b;
    };
    // With an inner header alone the true size is 4 + 8 = 12, so an inner size of 40 passes the
    // group; 0xFFFFFFF0 is -16 as a signed number. A size of 14 leaves the inner group 2 bytes,
    // too few for its subtype. A size of 18 holds a group of 5 bytes and its pad: the subtype and
    // one byte, which ends at an odd position.
    const struct {
        const char* what;
        Bytes doc;
        int32_t expected;
    } cases[] = {
        {"empty stream", Bytes{}, kIFFIOError},
        {"seven bytes", Bytes(7, 'F'), kIFFNotIFF},
        {"first chunk not a group", BigEndian{}.Id("ABCD").L(0).b, kIFFNotIFF},
        {"top size past the data", form(BigEndian{}, 100), kIFFBadIFF},
        {"inner size past the group", form(BigEndian{}.Id("ABCD").L(40), 12), kIFFBadIFF},
        {"negative inner size", form(BigEndian{}.Id("ABCD").L(0xFFFFFFF0u), 12), kIFFBadIFF},
        {"the unknown-size marker", form(BigEndian{}.Id("ABCD").L(0x80000001u), 12), kIFFBadIFF},
        {"inner ID of zero", form(BigEndian{}.L(0).L(0), 12), kIFFBadIFF},
        {"inner header cut short", form(BigEndian{}.Id("ABCD"), 8), kIFFBadIFF},
        {"group without its subtype", form(BigEndian{}.Id("FORM").L(2).W(0), 14), kIFFShortChunk},
        {"group ending at an odd position", form(BigEndian{}.Id("FORM").L(5).Id("SUBT").B(1).B(0), 18), kIFFBadIFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CppDump(c.doc), "error " + std::to_string(c.expected));
        int status = -1;
        // The text printed is not compared here, as the two readers have to agree on refusing the
        // document and not on its code.
        PythonDump(c.doc, &status);
        EXPECT_EQ(status, 1);
    }
}

TEST(ChunkStream, StringsOfUTF16Units)
{
    const std::string longText(300, 'z');
    Bytes doc = WriteStream([&](CIFF_File& ioFile) {
        _GroupContext whole, form;
        ASSERT_EQ(ioFile.OpenWIFF(&whole, kIFFSizeUnknown), kIFFOkay);
        ASSERT_EQ(ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
        ASSERT_EQ(ioFile.PutCkHdr(IFF_MakeID("STRS"), kIFFSizeUnknown), kIFFOkay);
        ASSERT_EQ(ioFile.IFFWriteString(VString()), kIFFOkay);
        // The accented letter is two bytes in UTF-8 but one unit in UTF-16, so this text is stored
        // as four units.
        ASSERT_EQ(ioFile.IFFWriteString(VString("caf\xC3\xA9")), kIFFOkay);
        ASSERT_EQ(ioFile.IFFWriteString(VString(longText)), kIFFOkay);
        ASSERT_EQ(ioFile.PutCkEnd(), kIFFOkay);
        ASSERT_EQ(ioFile.EndWGroup(), kIFFOkay);
        ASSERT_EQ(ioFile.CloseWGroup(), kIFFOkay);
    });
    // The empty text is its count 0 and its character size 2.
    EXPECT_EQ(LittleLong(doc, 20), 0u);
    EXPECT_EQ(LittleLong(doc, 24), 2u);

    // The same strings in big-endian order, then the damaged forms.
    BigEndian big;
    // The count is in bytes: four units of size 2 make 8.
    big.L(8).L(2).W('c').W('a').W('f').W(0xE9);
    BigEndian wide;
    // One character of size 4. The reading is expected to succeed with an empty text, not to fail
    // or to convert it.
    wide.L(4).L(4).L(0x41);
    BigEndian tooLong;
    tooLong.L(0x7FFFFFF0u).L(2).W('x');
    auto chunkWith = [](const BigEndian& inData) {
        BigEndian d;
        // The FORM holds its subtype, the chunk's header and the data. The data of the three
        // fixtures has an even length, so no pad is added.
        d.Id("FORM").L(4 + 8 + uint32_t(inData.b.size())).Id("TEST").Id("STRS").L(uint32_t(inData.b.size()));
        d.b.insert(d.b.end(), inData.b.begin(), inData.b.end());
        return d.b;
    };
    const struct {
        const char* what;
        Bytes doc;
        std::vector<std::string> texts;
        int32_t last;
    } cases[] = {
        {"written here", doc, {"", "caf\xC3\xA9", longText}, kIFFShortChunk},
        {"big-endian", chunkWith(big), {"caf\xC3\xA9"}, kIFFShortChunk},
        {"another character size", chunkWith(wide), {""}, kIFFShortChunk},
        {"count past the chunk", chunkWith(tooLong), {}, kIFFShortChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ovak::VConstPtrStream stream(c.doc.data(), c.doc.size());
        ASSERT_EQ(stream.OpenReading(), ovak::VE_OK);
        CIFF_File file(&stream);
        _GroupContext whole, form;
        ASSERT_EQ(file.OpenRIFF(&whole), kIFFOkay);
        ASSERT_EQ(file.GetChunkHdr(), kIFF_FORM);
        ASSERT_EQ(file.OpenRGroup(&form), kIFFOkay);
        ASSERT_EQ(file.GetChunkHdr(), IFF_MakeID("STRS"));
        VString text;
        for (const std::string& expected : c.texts) {
            ASSERT_EQ(file.IFFReadString(text), kIFFOkay);
            EXPECT_EQ(text.ToStdString(), expected);
        }
        // What is left is too short for another string; a refused count
        // reads nothing of the units.
        int32_t before = form.bytesDone;
        EXPECT_EQ(file.IFFReadString(text), c.last);
        EXPECT_TRUE(text.IsEmpty());
        // The limit of 8 is the count and the character size, 4 bytes each, the most that a
        // refused string may take from the chunk.
        EXPECT_LE(form.bytesDone - before, 8);
    }
}

TEST(ChunkStream, StartingOffsetAndEndOfDocument)
{
    // A document after a prefix of other data is read from its offset.
    ovak::VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), ovak::VE_OK);
    ASSERT_EQ(stream.PutData("prefix", 6), ovak::VE_OK);
    {
        CIFF_File file(&stream);
        // The position is 6, just after the prefix. It has to be set before the document is
        // opened, since the document's own positions are counted from it.
        file.SetStartingOffset(uint32_t(stream.GetPos()));
        WriteSample(file);
    }
    ASSERT_EQ(stream.CloseWriting(), ovak::VE_OK);
    auto* data = static_cast<const uint8_t*>(stream.GetDataPtr());
    Bytes all(data, data + stream.GetDataSize());
    EXPECT_EQ(Bytes(all.begin() + 6, all.end()), WriteStream(WriteSample));

    ASSERT_EQ(stream.OpenReading(), ovak::VE_OK);
    CIFF_File reader(&stream);
    reader.SetStartingOffset(6);
    _GroupContext whole;
    ASSERT_EQ(reader.OpenRIFF(&whole), kIFFOkay);
    // The bound is the length of the document, not of the stream: 102 - 6 = 96.
    EXPECT_EQ(whole.bound, int32_t(all.size() - 6));
    EXPECT_EQ(reader.GetChunkHdr(), kIFF_FORM);
    reader.CloseRGroup();
    ASSERT_EQ(stream.CloseReading(), ovak::VE_OK);

    // A shorter document over an older, longer one cannot leave the older
    // bytes behind it as if they belonged to it.
    ASSERT_EQ(stream.OpenWriting(), ovak::VE_OK);
    // No starting offset is set this time, so the document begins at 0, over the 102 bytes that
    // the stream already holds.
    CIFF_File shorter(&stream);
    _GroupContext top, form;
    ASSERT_EQ(shorter.OpenWIFF(&top, kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(shorter.StartWGroup(kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    ASSERT_EQ(shorter.EndWGroup(), kIFFOkay);
    // This document needs 12 bytes, a header and a subtype, and older bytes remain behind it.
    // Closing reports that with an error, but still ends the document, so there is no current
    // group afterwards.
    EXPECT_EQ(shorter.CloseWGroup(), kIFFIOError);
    EXPECT_EQ(shorter.GetCurrent(), nullptr);
    (void)stream.CloseWriting();
}

TEST(ChunkStream, WritingRulesWithoutAnOpenDocument)
{
    ovak::VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), ovak::VE_OK);
    CIFF_File file(&stream);
    _GroupContext context;
    // With no document open, each of these calls must answer with the client error code.
    EXPECT_EQ(file.PutCkHdr(kIFF_FORM, 0), kIFFClientError);
    EXPECT_EQ(file.IFFWriteLong(int32_t(1)), kIFFClientError);
    EXPECT_EQ(file.OpenWGroup(&context), kIFFClientError);
    EXPECT_EQ(file.CloseWGroup(), kIFFClientError);
    EXPECT_EQ(file.GetChunkHdr(), kIFFClientError);
    EXPECT_EQ(file.OpenWIFF(&context, 7), kIFFClientError);   // an odd limit
    EXPECT_FALSE(file.IsOpen());
    // The same context can be used again because the refused call left the file closed. Of the 20
    // bytes allowed, a chunk of 16 would need 8 + 16 = 24 and is refused, while one of 4 needs 12
    // and fits.
    ASSERT_EQ(file.OpenWIFF(&context, 20), kIFFOkay);
    // A chunk that would pass the limit, and one past its declared size.
    EXPECT_EQ(file.PutCkHdr(kIFF_FORM, 16), kIFFClientError);
    ASSERT_EQ(file.PutCkHdr(kIFF_FORM, 4), kIFFOkay);
    // These four bytes fill the chunk to its declared size, so the single byte after them has no
    // room.
    EXPECT_EQ(file.IFFWriteLong(int32_t(1)), kIFFOkay);
    EXPECT_EQ(file.IFFWriteByte(1), kIFFClientError);
    (void)stream.CloseWriting();
}

}   // namespace
