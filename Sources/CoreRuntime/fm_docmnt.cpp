// Documents and folders named by a path: variables documents (variables
// stored one after the other, each as a two-byte header, its value kind then
// 0, and the kind's data, big-endian throughout, closed by an end entry of
// kind 5; reading checks every length against what the document still
// holds before it allocates), and the commands that list, test, create,
// copy, move and delete documents and folders, their attributes, aliases
// (symbolic links), path conversions and whole documents as text.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <vector>
#include <cstring>
#include <memory>
#include <string>

#include "Sources/CoreRuntime/detail/VJSONFileObject.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/VariablesDocument.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFileKindManager.h"
#include "platform/core/VFolder.h"
#include "platform/core/VURL.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/ShellServices.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/X80Real.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

const char* const vardoc_kFileKind = "com.8z.8z.variableFile";
constexpr int16_t vardoc_kMsgSave = 29;
constexpr int16_t vardoc_kMsgLoad = 30;
// The reader tests this kind before its switch, so it closes the document whatever the type kinds
// are.
constexpr uint8_t vardoc_kEnd = 5;
constexpr int16_t vardoc_kMsgVariable = 105;

// Writes the high byte first by shifting, so the result does not depend on the machine's byte
// order: 0x1234 becomes 12 34. Bits above the low 16 are dropped.
void vardoc_Put16(std::string& ioOut, uint32_t inValue)
{
    ioOut.push_back(char((inValue >> 8) & 0xFF));
    ioOut.push_back(char(inValue & 0xFF));
}

void vardoc_Put32(std::string& ioOut, uint32_t inValue)
{
    vardoc_Put16(ioOut, inValue >> 16);
    vardoc_Put16(ioOut, inValue & 0xFFFF);
}

// The entry of one variable (header and data); false when its value cannot
// be read (reported).
bool vardoc_Entry(runtime8zLink* inLink, VDataSource& inSource, std::string& outEntry)
{
    // Filled by GetValueKind along with the kind; only the fixed-size string case below uses it,
    // as the declared length.
    int16_t declared = 0;
    const uint8_t kind = inSource.GetValueKind(declared);
    outEntry.clear();
    outEntry.push_back(char(kind));
    outEntry.push_back('\0');
    EDataSourceError err = kDS_OK;
    switch (kind) {
    case CV_Real: {
        double value = 0;
        err = inSource.GetReal(value);
        extended80 x{};
        dtox80(&value, &x);
        outEntry.append(reinterpret_cast<const char*>(x.fBytes), 10);
        break;
    }
    case CV_Text:
    case CV_StrVar: {
        VString text;
        err = inSource.GetString(text);
        char** legacy = nullptr;
        // The text is converted to the legacy encoding only after a good read. If either step
        // fails with no handle made, bytes stays empty and err stops the entry at the end.
        if (err == kDS_OK && VStringTo8ZTextHandle(text, &legacy) != 0)
            err = kDS_NoMemory;
        std::string bytes;
        if (legacy != nullptr) {
            // The bytes are copied out before the handle is released; this function owns the
            // handle once the conversion has made it.
            bytes.assign(*legacy, size_t(GetHandleSize(legacy)));
            effhandle(legacy);
        }
        if (kind == CV_Text) {
            // Longer texts are cut at 32767 bytes, which keeps the top bit of the 16-bit length
            // clear. The reader takes a length with that bit set as a text without bytes.
            if (bytes.size() > 32767)
                bytes.resize(32767);
            vardoc_Put16(outEntry, uint32_t(bytes.size()));
            outEntry += bytes;
        } else {
            // The stored size is the declared one and not the length of the text, so each variable
            // of a given declaration takes the same room. Clamping to 255 lets the real length fit
            // in the single byte written below.
            const int32_t size = std::clamp<int32_t>(declared, 0, 255);
            if (bytes.size() > size_t(size))
                bytes.resize(size_t(size));
            vardoc_Put16(outEntry, uint32_t(size));
            // The real length must be written before the padding changes bytes.size(). For a
            // declared size of 10 and the text "abc" the data is 00 0A, 03, the three letters and
            // seven zero bytes.
            outEntry.push_back(char(bytes.size()));
            bytes.resize(size_t(size), '\0');
            outEntry += bytes;
        }
        break;
    }
    case CV_Date: {
        datum date{0, 0, 0};
        err = inSource.GetDate(date);
        // Day, month, year, in this order; the reader takes them back in the same order and casts
        // each to a signed 16-bit value.
        vardoc_Put16(outEntry, uint16_t(date.day));
        vardoc_Put16(outEntry, uint16_t(date.month));
        vardoc_Put16(outEntry, uint16_t(date.year));
        break;
    }
    case CV_Bool: {
        bool value = false;
        err = inSource.GetBool(value);
        // A Boolean takes two bytes: the value, then a zero that the reader consumes without
        // looking at it.
        outEntry.push_back(value ? 1 : 0);
        outEntry.push_back('\0');
        break;
    }
    case CV_Long: {
        int32_t value = 0;
        err = inSource.GetLong(value);
        vardoc_Put32(outEntry, uint32_t(value));
        break;
    }
    case CV_Time: {
        int32_t value = 0;
        err = inSource.GetTime(value);
        vardoc_Put32(outEntry, uint32_t(value));
        break;
    }
    case CV_Picture: {
        // The picture's encoded bytes; length 0 for no picture or one too big
        // for the 31-bit length.
        std::string bytes;
        err = valuecmds::ReadPictureBytes(inSource, bytes);
        vardoc_Put32(outEntry, uint32_t(bytes.size()));
        outEntry += bytes;
        break;
    }
    case CV_Blob: {
        VMemoryBuffer<> bytes;
        err = inSource.GetBlob(bytes);
        vardoc_Put32(outEntry, uint32_t(bytes.GetDataSize()));
        outEntry.append(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
        break;
    }
    case CV_StrUnicode: {
        VString text;
        err = inSource.GetString(text);
        const VIndex count = text.GetLength();
        // The count is in 16-bit units and not in bytes: "ab" is stored as 00000002 0061 0062.
        // GetUniChar counts from 1, hence i + 1.
        vardoc_Put32(outEntry, uint32_t(count));
        for (VIndex i = 0; i < count; ++i)
            vardoc_Put16(outEntry, text.GetUniChar(i + 1));
        break;
    }
    case CV_Object:
    case CV_Collection: {
        VJSONValue value;
        err = inSource.GetJSONValue(value);
        std::string bytes;
        if (err == kDS_OK && (value.IsObject() || value.IsArray())) {
            VJSONBinaryWriter writer;
            // A value that cannot be streamed is stored with length 0 and does not fail the
            // command. When read back it becomes null.
            if (writer.StreamValue(value, bytes) != VE_OK)
                bytes.clear();
        }
        // A null value, or one without a binary form, keeps a zero length.
        vardoc_Put32(outEntry, uint32_t(bytes.size()));
        outEntry += bytes;
        break;
    }
    default:
        break;   // arrays, pointers and the rest: the header alone
    }
    // Checked once for all kinds. The entry may be half built at this point, so callers must not
    // write it after a false answer.
    if (err != kDS_OK) {
        (void)ReportDataSourceError(inLink->fBlock, err, kind, false, vardoc_kMsgVariable);
        return false;
    }
    return true;
}

// Parameter 1 names the document and parameters 2 onwards are the variables. Each is turned into a
// complete entry in memory and then written in one call, so a variable that cannot be read leaves
// no partial entry in the document.
void do_ecrblock(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam_WithPutDialog(inLink, 1, VString(vardoc_kFileKind), false, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    if (!found || !file) {
        valuecmds::SetOK(inLink, found);
        return;
    }
    const VString path = file->GetPath().GetPath();
    VFileDesc* rawDesc = nullptr;
    VError err = VFileDesc::Open(*file, FA_READ_WRITE, FO_CreateIfNotFound | FO_Overwrite, &rawDesc);
    std::unique_ptr<VFileDesc> desc(rawDesc);
    if (err != VE_OK) {
        // When the first call answers 0, error -36 is raised through procerr5 in its place. The
        // same pattern follows the writes below.
        if (ThrowFileError8ZIfNecessary(inLink->fBlock, vardoc_kMsgSave, err, path) == 0)
            procerr5(inLink->fBlock, vardoc_kMsgSave, -36, path);
        valuecmds::SetOK(inLink, false);
        return;
    }
    bool ok = true;
    std::string entry;
    for (int i = 2; i <= inLink->fParameterCount && err == VE_OK; ++i) {
        VRefPtr<VDataSource> source;
        source.Adopt(CreateDataSource(inLink, i, true));
        if (!source)
            continue;   // a parameter that cannot be bound is skipped
        if (!vardoc_Entry(inLink, *source, entry)) {
            // err stays VE_OK here, so the loop ends but the end entry is still written: the
            // document remains readable up to the variable that failed, while OK is set to false.
            ok = false;
            break;
        }
        err = desc->PutData(entry.data(), entry.size());
    }
    if (err == VE_OK) {
        const char end[2] = {char(vardoc_kEnd), 0};
        err = desc->PutData(end, 2);
    }
    if (err != VE_OK) {
        if (ThrowFileError8ZIfNecessary(inLink->fBlock, vardoc_kMsgSave, err, path) == 0)
            procerr5(inLink->fBlock, vardoc_kMsgSave, -36, path);
        ok = false;
    }
    valuecmds::SetOK(inLink, ok);
}

// Reads exactly inCount bytes; false at the end of the document.
bool vardoc_Read(VFileDesc& inDesc, void* outBytes, VSize inCount)
{
    VSize read = 0;
    // A short read counts as a failure, so callers never see a buffer that is only partly filled
    // reported as good.
    return inDesc.GetData(outBytes, inCount, read) == VE_OK && read == inCount;
}

bool vardoc_Read16(VFileDesc& inDesc, uint16_t& outValue)
{
    uint8_t b[2];
    if (!vardoc_Read(inDesc, b, 2))
        return false;
    // The bytes are unsigned, so no sign spreads into the result: FF 01 gives 0xFF01.
    outValue = uint16_t((b[0] << 8) | b[1]);
    return true;
}

bool vardoc_Read32(VFileDesc& inDesc, uint32_t& outValue)
{
    uint8_t b[4];
    if (!vardoc_Read(inDesc, b, 4))
        return false;
    outValue = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

// Bytes whose count the document claims: never more than it still holds.
bool vardoc_ReadBytes(VFileDesc& inDesc, uint32_t inCount, std::string& outBytes)
{
    // Compared in 64 bits, so a claimed count of 2^31 or more stays positive. With 20 bytes left,
    // a claim of 1000 is refused before the resize below allocates anything.
    const int64_t remaining = inDesc.GetSize() - inDesc.GetPos();
    if (int64_t(inCount) > remaining)
        return false;
    outBytes.resize(inCount);
    // A count of zero succeeds without touching the descriptor, so an empty value at the very end
    // of the data is accepted.
    return inCount == 0 || vardoc_Read(inDesc, outBytes.data(), inCount);
}

}   // namespace

// The bytes of a value are consumed whether or not there is a target, because the next call starts
// at the descriptor's position. After kBadBytes that position may be in the middle of a value, so
// reading must not go on; after kAssignFailed it is just past the value.
EVariablesDocumentStep ReadVariablesDocumentValue(VFileDesc& inDesc, VDataSource* inTarget, uint8_t& outKind,
                                                  EDataSourceError& outError)
{
    using LoadStep = EVariablesDocumentStep;
    outKind = 0;
    outError = kDS_OK;
    uint8_t header[2];
    if (!vardoc_Read(inDesc, header, 2))
        return LoadStep::kBadBytes;
    // The second header byte is read but not examined.
    const uint8_t kind = header[0];
    outKind = kind;
    if (kind == vardoc_kEnd)
        return LoadStep::kEnd;
    EDataSourceError err = kDS_OK;
    // Stays false without a target; the test after the switch then ignores err.
    bool assign = inTarget != nullptr;
    switch (kind) {
    case CV_Real: {
        extended80 x{};
        if (!vardoc_Read(inDesc, x.fBytes, 10))
            return LoadStep::kBadBytes;
        if (assign)
            err = inTarget->SetReal(x80tod(&x));
        break;
    }
    case CV_Text: {
        uint16_t length = 0;
        if (!vardoc_Read16(inDesc, length))
            return LoadStep::kBadBytes;
        std::string bytes;
        // With the top bit set no bytes are read and the text is empty. Otherwise the length is
        // checked against the rest of the document.
        if ((length & 0x8000) == 0 && !vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        VString text;
        // A text that cannot be converted is replaced by the empty text and still assigned; the
        // load goes on.
        if (!bytes.empty() &&
            !MacStringToVString(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), text))
            text.Clear();
        if (assign)
            err = inTarget->SetString(text);
        break;
    }
    case CV_StrVar: {
        uint16_t size = 0;
        if (!vardoc_Read16(inDesc, size))
            return LoadStep::kBadBytes;
        std::string bytes;
        // One more than the declared size, for the length byte in front: size 10 reads 11 bytes.
        // The sum is made in 32 bits so that 65535 does not wrap to 0, and bytes[0] exists even
        // for size 0.
        if (!vardoc_ReadBytes(inDesc, uint32_t(size) + 1, bytes))
            return LoadStep::kBadBytes;
        // The length byte never reaches past the buffer read.
        const size_t length = std::min<size_t>(uint8_t(bytes[0]), bytes.size() - 1);
        VString text;
        if (length > 0 && !MacStringToVString(reinterpret_cast<const unsigned char*>(bytes.data() + 1), int(length), text))
            text.Clear();
        if (assign)
            err = inTarget->SetString(text);
        break;
    }
    case CV_Date: {
        uint16_t d = 0, m = 0, y = 0;
        if (!vardoc_Read16(inDesc, d) || !vardoc_Read16(inDesc, m) || !vardoc_Read16(inDesc, y))
            return LoadStep::kBadBytes;
        // The casts to int16_t undo the writer's casts to uint16_t, so negative parts survive the
        // round trip.
        if (assign)
            err = inTarget->SetDate(datum{int16_t(d), int16_t(m), int16_t(y)});
        break;
    }
    case CV_Bool: {
        uint8_t b[2];
        if (!vardoc_Read(inDesc, b, 2))
            return LoadStep::kBadBytes;
        if (assign)
            err = inTarget->SetBool(b[0] != 0);
        break;
    }
    case CV_Long:
    case CV_Time: {
        uint32_t v = 0;
        if (!vardoc_Read32(inDesc, v))
            return LoadStep::kBadBytes;
        // Long and time share the same four bytes; the kind decides which setter receives them.
        if (assign)
            err = kind == CV_Long ? inTarget->SetLong(int32_t(v)) : inTarget->SetTime(int32_t(v));
        break;
    }
    case CV_Picture: {
        uint32_t length = 0;
        std::string bytes;
        if (!vardoc_Read32(inDesc, length))
            return LoadStep::kBadBytes;
        // A length with the top bit set has no bytes behind it, so nothing more is consumed.
        if ((length & 0x80000000u) == 0 && !vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        if (assign) {
            // Length 0 (or the top bit set) is no picture: the empty one.
            auto picture = std::make_unique<ovak::VPicture>();
            // Bytes that cannot be decoded end the load as bad. Without a target they are skipped
            // undecoded, so the same document can then pass.
            if (!bytes.empty() && picture->FromPtr(bytes.data(), ovak::VSize(bytes.size()), ovak::VString()) != ovak::VE_OK)
                return LoadStep::kBadBytes;
            // release() gives up the picture, and kDSOpt_HandOver passes its ownership to the data
            // source.
            err = inTarget->SetVValue(picture.release(), kDSOpt_HandOver);
        }
        break;
    }
    case CV_Blob: {
        uint32_t length = 0;
        std::string bytes;
        if (!vardoc_Read32(inDesc, length))
            return LoadStep::kBadBytes;
        // The same rule as for pictures: a length with the top bit set means an empty BLOB with no
        // bytes behind it.
        if ((length & 0x80000000u) == 0 && !vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        if (assign)
            err = inTarget->SetBlobData(bytes.data(), int64_t(bytes.size()));
        break;
    }
    case CV_StrUnicode: {
        uint32_t count = 0;
        // Limits the count to 0x3FFFFFFF, so that count * 2 below is at most 0x7FFFFFFE and cannot
        // overflow 32 bits.
        if (!vardoc_Read32(inDesc, count) || count > 0x7FFFFFFFu / 2)
            return LoadStep::kBadBytes;
        std::string bytes;
        if (!vardoc_ReadBytes(inDesc, count * 2, bytes))
            return LoadStep::kBadBytes;
        std::u16string units(count, u'\0');
        // Joins each pair of bytes, high byte first: 00 41 becomes U+0041. The casts to uint8_t
        // matter because char may be signed, and a byte such as E9 would otherwise spread its sign
        // over the high byte.
        for (uint32_t i = 0; i < count; ++i)
            units[i] = char16_t((uint8_t(bytes[2 * i]) << 8) | uint8_t(bytes[2 * i + 1]));
        VString text;
        text.FromUniString(reinterpret_cast<const UniChar*>(units.data()), VIndex(count));
        if (assign)
            err = inTarget->SetString(text);
        break;
    }
    case CV_Object:
    case CV_Collection: {
        uint32_t length = 0;
        if (!vardoc_Read32(inDesc, length))
            return LoadStep::kBadBytes;
        std::string bytes;
        // Lengths of this kind get no special treatment of the top bit: the claim must fit in what
        // the document still holds.
        if (!vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        VJSONValue value(JSON_null);
        if (!bytes.empty()) {
            // Errors raised while the binary form is decoded are dropped. The value then stays
            // null and the load goes on, since all its bytes have already been consumed.
            StErrorDrop dropped;
            VJSONBinaryImporter importer(bytes.data(), bytes.size());
            VJSONValue read;
            if (importer.GetValue(read) == VE_OK &&
                (kind == CV_Object ? read.IsObject() : read.IsArray()))
                value = read;
        }
        if (assign)
            err = inTarget->SetJSONValue(value, kind);
        break;
    }
    default:
        assign = false;   // no data is known for the kind: the variable keeps its value
        break;
    }
    if (assign && err != kDS_OK) {
        outError = err;
        return LoadStep::kAssignFailed;
    }
    return LoadStep::kAssigned;
}

namespace {

// Reads one stored value for each parameter from 2 on, in the order they were written. The values
// are matched by position alone, as the document holds no variable names.
void do_lisblock(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam_WithGetDialog(inLink, 1, VString(vardoc_kFileKind), false, raw, false, false);
    VRefPtr<VFile> file = AdoptRef(raw);
    // A cancelled dialog or a document that does not exist only sets OK to false; this function
    // raises no error of its own for them.
    if (!found || !file || !file->Exists()) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const VString path = file->GetPath().GetPath();
    VFileDesc* rawDesc = nullptr;
    const VError err = VFileDesc::Open(*file, FA_READ, FO_OpenExisting, &rawDesc);
    std::unique_ptr<VFileDesc> desc(rawDesc);
    if (err != VE_OK) {
        procerr5(inLink->fBlock, vardoc_kMsgLoad, -1, path);
        valuecmds::SetOK(inLink, false);
        return;
    }
    for (int i = 2; i <= inLink->fParameterCount; ++i) {
        VRefPtr<VDataSource> target;
        // When no data source can be made the target is null. The value is then read and dropped,
        // which keeps the following variables in step with theirs.
        target.Adopt(CreateDataSource(inLink, i, false));
        uint8_t kind = 0;
        EDataSourceError assignError = kDS_OK;
        const EVariablesDocumentStep step = ReadVariablesDocumentValue(*desc, target.Get(), kind, assignError);
        // A document with fewer values than parameters is no failure: the remaining variables keep
        // their values and OK becomes true.
        if (step == EVariablesDocumentStep::kEnd)
            break;
        // Variables assigned before the failure keep their new values; nothing is rolled back. The
        // same holds for bad bytes below.
        if (step == EVariablesDocumentStep::kAssignFailed) {
            (void)ReportDataSourceError(inLink->fBlock, assignError, kind, false, vardoc_kMsgVariable);
            valuecmds::SetOK(inLink, false);
            return;
        }
        if (step == EVariablesDocumentStep::kBadBytes) {
            procerr5(inLink->fBlock, vardoc_kMsgLoad, -1, path);
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    valuecmds::SetOK(inLink, true);
}

// ---------------------------------------------------------------- documents and folders by path

constexpr int16_t doc_kMsgAttributes = 75;
constexpr int16_t doc_kMsgCreateFolder = 103;
constexpr int16_t doc_kMsgPath = 104;
constexpr int16_t doc_kMsgMove = 109;
constexpr int16_t doc_kMsgCopyDelete = 110;

VString doc_PathText(const VFilePath& inPath) { return inPath.GetPath(); }

// The text of parameter n resolved as a language path (a final ':' or '/'
// names a folder); invalid when it resolves to nothing. False when the text
// could not be read (the read raised its error).
bool doc_PathParam(runtime8zLink* inLink, int inNumber, VString& outText, VFilePath& outPath)
{
    outText.Clear();
    outPath = VFilePath();
    if (!GetStringParam(inLink, inNumber, outText))
        return false;
    const std::string text = outText.ToStdString();
    // An empty text is tested first, since back() may not be called on an empty string.
    const bool folder = !text.empty() && (text.back() == ':' || text.back() == '/');
    GetVFilePathFromLanguagePath(nullptr, outText, outPath, folder);
    return true;
}

// Every failure to delete is reported as -47, whatever the cause was.
void do_delfile(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam(inLink, 1, true, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    if (!found || file == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    bool failed = false;
    {
        // The block ends before procerr5 is called, so only the error raised by Delete is dropped
        // and not the one meant for the caller.
        StErrorDrop drop;
        failed = file->Delete() != VE_OK;
    }
    if (failed)
        (void)procerr5(inLink->fBlock, doc_kMsgCopyDelete, -47, doc_PathText(file->GetPath()));
    valuecmds::SetOK(inLink, !failed);
}

// Volumes are the names of the ':' syntax: bound names and mounted file
// systems by the last name of their mount point, the root as "/".
void do_VolumeList(runtime8zLink* inLink)
{
    VDataSource_array_link array(inLink, 1, false);
    // The array is emptied before it is filled, so names from an earlier call do not remain.
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    // A failed add stops the loop, and what was added until then is still flushed to the language
    // array.
    for (const auto& volume : VFilePath::GetVolumes())
        if (array.AddString(volume.first) != 0)
            break;
    (void)array.Flush();
}

void do_VolumeAttributes(runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    double size = 0, used = 0, free = 0;
    bool found = false;
    for (const auto& volume : VFilePath::GetVolumes()) {
        // The raw comparison makes the volume name exact: case and accents must agree.
        if (!volume.first.EqualToStringRaw(name))
            continue;
        struct statvfs st {};
        if (::statvfs(volume.second.GetPath().ToStdString().c_str(), &st) == 0) {
            // The factors are converted to double before they are multiplied, so large volumes do
            // not overflow an integer.
            size = double(st.f_blocks) * double(st.f_frsize);
            // Free space counts the blocks open to ordinary users (f_bavail), while used space is
            // taken from all free blocks (f_bfree), so the two need not add up to the size. For
            // 100 blocks of 4096 bytes with 20 free and 15 available: size 409600, free 61440,
            // used 327680.
            free = double(st.f_bavail) * double(st.f_frsize);
            used = size - double(st.f_bfree) * double(st.f_frsize);
            found = true;
        }
        break;
    }
    if (!found)
        (void)procerr5(inLink->fBlock, doc_kMsgPath, -35, name);   // no such volume
    SetRealParam(inLink, 2, size);
    SetRealParam(inLink, 3, found ? used : 0);
    SetRealParam(inLink, 4, free);
    valuecmds::SetOK(inLink, found);
}

void do_DirectoryList(runtime8zLink* inLink)
{
    VFolder* raw = nullptr;
    const bool found = RetainVFolderParam(inLink, 1, true, true, raw);
    VRefPtr<VFolder> folder = AdoptRef(raw);
    VDataSource_array_link array(inLink, 2, false);
    // Done before the folder is tested, so an unknown folder leaves an empty array and not the old
    // names.
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    // GetContents fills both lists, but only the names of the folders go into the array.
    if (found && folder != nullptr && folder->GetContents(files, folders, false) == VE_OK) {
        for (const VRefPtr<VFolder>& sub : folders) {
            VString subName;
            sub->GetName(subName);
            if (array.AddString(subName) != 0)
                break;
        }
    }
    (void)array.Flush();
    valuecmds::SetOK(inLink, found);
}

// Options of the document list (bits).
enum : int32_t { doclist_kRecursive = 1, doclist_kAbsolute = 2, doclist_kPosix = 4, doclist_kNoInvisible = 8 };

namespace {

// Lists the files of inFolder (and, recursively, of its folders) into
// ioArray. inRelative is the folder's path from the listed root, "" for the
// root itself, each part followed by "/". The texts are built from the names
// directly: a tree of many files costs a string per file, not an object.
bool doc_ListFolder(const VFolder& inFolder, const std::string& inRelative, int32_t inOptions,
                    VDataSource_array_link& ioArray)
{
    std::vector<VFolder::Entry> entries;
    // Without invisible entries, hidden folders are missing from the list too, so a recursive run
    // does not enter them.
    if (inFolder.GetEntries(entries, (inOptions & doclist_kNoInvisible) != 0) != VE_OK)
        return false;
    const bool absolute = (inOptions & doclist_kAbsolute) != 0;
    const bool posix = (inOptions & doclist_kPosix) != 0;
    // The name is appended directly to this text, so it relies on a folder's path ending with a
    // separator.
    const std::string folderText = absolute ? inFolder.GetPath().GetPath().ToStdString() : std::string();
    std::string text;
    for (const VFolder::Entry& e : entries) {
        if (e.fIsFolder)
            continue;
        if (absolute) {
            text = folderText + e.fName;
        } else if (inRelative.empty()) {
            // A document directly in the listed folder is given by its bare name in both relative
            // forms, with no leading ':'.
            text = e.fName;
        } else if (posix) {
            text = inRelative + e.fName;
        } else {
            // For c.txt in a/b below the root this gives ":a:b:c.txt", where the POSIX form gives
            // "a/b/c.txt". The relative path is kept with '/' during the walk and changed only
            // here.
            text = ":" + inRelative + e.fName;
            for (char& c : text)
                if (c == '/')
                    c = ':';
        }
        // A refused text ends the whole walk: false passes up through each level of the recursion.
        if (ioArray.AddString(VString(std::string_view(text))) != 0)
            return false;
    }
    // The documents of a folder are all listed before its subfolders are entered, hence the second
    // pass over the same entries.
    if ((inOptions & doclist_kRecursive) == 0)
        return true;
    for (const VFolder::Entry& e : entries) {
        if (!e.fIsFolder || e.fIsLink)
            continue;   // a link to a folder is never entered (no loops)
        const VFolder sub(inFolder, VString(std::string_view(e.fName)));
        // The trailing "/" is what lets the next level simply append a name to the relative path.
        // A subfolder that cannot be read also stops the listing of its siblings.
        if (!doc_ListFolder(sub, inRelative + e.fName + "/", inOptions, ioArray))
            return false;
        // Gives other tasks a turn after each subfolder, as a large tree can take long.
        VTaskMgr::Yield();
    }
    return true;
}

}   // namespace

// The option bits add up: 5 is recursive (1) with POSIX paths (4). Without a third parameter they
// are 0, which lists the documents of the folder itself by name.
void do_DocumentList(runtime8zLink* inLink)
{
    VFolder* raw = nullptr;
    const bool found = RetainVFolderParam(inLink, 1, true, true, raw);
    VRefPtr<VFolder> folder = AdoptRef(raw);
    int32_t options = 0;
    (void)GetLongOptParam(inLink, 3, options);
    VDataSource_array_link array(inLink, 2, false);
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    bool listed = false;
    if (found && folder != nullptr) {
        // Errors met during the walk are silenced and show only in OK. The names collected before
        // a failure are still flushed.
        StErrorSilence silence;
        listed = doc_ListFolder(*folder, std::string(), options, array);
    }
    (void)array.Flush();
    valuecmds::SetOK(inLink, found && listed);
}

void do_CreateDirectory(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    const bool hierarchy = inLink->fParameterCount >= 2 && valuecmds::IsStarParam(inLink, 2);
    std::string raw = text.ToStdString();
    // Without "*" the last name is meant as a folder even when no separator ends it: "/a/b"
    // becomes "/a/b/" and "Disk:a" becomes "Disk:a:". The separator follows the first character.
    // With "*" the text is left alone, because a missing separator then means a document.
    if (!hierarchy && !raw.empty() && raw.back() != ':' && raw.back() != '/')
        raw.push_back(raw[0] == '/' ? '/' : ':');
    const bool asFolder = !raw.empty() && (raw.back() == ':' || raw.back() == '/');
    VFilePath path;
    GetVFilePathFromLanguagePath(nullptr, VString(raw), path, asFolder);
    if (!path.IsValid()) {
        (void)procerr5(inLink->fBlock, doc_kMsgCreateFolder, -37, text);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VFilePath folderPath(path);
    // With "*", "/a/b/c.txt" creates "/a/b" and its missing parents, not the document.
    if (folderPath.IsFile())
        (void)folderPath.ToParent();   // the folders that hold the document
    VFolder folder(folderPath);
    VError err = VE_OK;
    if (hierarchy) {
        // With "*" no test for an existing folder is made here; that case is left to
        // CreateRecursive.
        err = folder.CreateRecursive();
    } else if (folder.Exists()) {
        (void)procerr5(inLink->fBlock, doc_kMsgCreateFolder, -48, doc_PathText(folderPath));
        valuecmds::SetOK(inLink, false);
        return;
    } else {
        err = folder.Create();
    }
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgCreateFolder, err, doc_PathText(folderPath));
    valuecmds::SetOK(inLink, err == VE_OK);
}

// Answers 0 for a folder, 1 for a document and -43 when the text is empty or resolves to nothing.
void do_TestDocument(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    if (text.IsEmpty()) {
        returnLong(inLink, -43);
        return;
    }
    VFile* file = nullptr;
    VFolder* folder = nullptr;
    (void)RetainVFileOrVFolderFrom8ZLanguagePath(nullptr, text, file, folder);
    // Both pointers are adopted before the result is chosen, so whatever was retained is released
    // on return.
    VRefPtr<VFile> heldFile = AdoptRef(file);
    VRefPtr<VFolder> heldFolder = AdoptRef(folder);
    returnLong(inLink, heldFolder != nullptr ? 0 : heldFile != nullptr ? 1 : -43);
}

// Local date and time of day of a time in seconds since 1970.
void doc_SetDateTimeParams(runtime8zLink* inLink, int inDate, int inTime, int64_t inSeconds, bool inKnown)
{
    // When the time is not known, the zero date and time 0 are stored, so the variables do not
    // keep old values.
    datum date{0, 0, 0};
    int32_t seconds = 0;
    if (inKnown) {
        const time_t t = time_t(inSeconds);
        struct tm local {};
        localtime_r(&t, &local);
        // struct tm counts months from 0 and years from 1900: March 2024 arrives as 2 and 124 and
        // is stored as 3 and 2024.
        date = datum{int16_t(local.tm_mday), int16_t(local.tm_mon + 1), int16_t(local.tm_year + 1900)};
        // Seconds since midnight: 14:30:05 gives 50400 + 1800 + 5 = 52205.
        seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }
    SetDateParam(inLink, inDate, date);
    SetTimeParam(inLink, inTime, seconds);
}

// Linux keeps no lock and no invisible flag: a document is locked when no
// one may write it, and invisible when its name starts with '.'.
void do_GetDocumentAttributes(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam(inLink, 1, true, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    struct stat st {};
    // The tests run left to right, so the path is asked for only when there is a file. st must not
    // be relied on unless known is true, which is why each result below is tied to it.
    const bool known = found && file != nullptr && ::stat(file->GetPath().GetPath().ToStdString().c_str(), &st) == 0;
    VString name;
    if (file != nullptr)
        file->GetName(name);
    // Mode 0444 counts as locked and 0644 does not: a single write bit is enough to be unlocked.
    // The command parameters are set even on failure, then to false and zero dates.
    SetBoolParam(inLink, 2, known && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
    SetBoolParam(inLink, 3, known && name.ToStdString().rfind('.', 0) == 0);
    // Parameters 4 and 5 come from st_ctim, the time of the last change to the inode; 6 and 7 come
    // from st_mtim, the last change of the content.
    doc_SetDateTimeParams(inLink, 4, 5, int64_t(st.st_ctim.tv_sec), known);
    doc_SetDateTimeParams(inLink, 6, 7, int64_t(st.st_mtim.tv_sec), known);
    valuecmds::SetOK(inLink, known);
}

// Sets or clears the write bits (the owner's back under the umask's rule).
VError doc_SetLocked(const VFilePath& inPath, bool inLocked)
{
    const std::string path = inPath.GetPath().ToStdString();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return vThrowFileError(inPath, VE_FILE_NOT_FOUND, errno);
    // Keeps the permission bits and the set-id and sticky bits, and drops the file type bits,
    // which chmod does not take.
    mode_t mode = st.st_mode & 07777;
    if (inLocked) {
        // Removes write access for owner, group and others together: 0644 becomes 0444.
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    } else if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // The system gives the umask only as the answer to setting it, so it is set to 0 and put
        // back at once.
        const mode_t mask = ::umask(0);
        (void)::umask(mask);
        // With a umask of 022, mode 0444 becomes 0644: the group's write bit is masked out and the
        // owner's returns. A document that still has some write bit does not come here and keeps
        // its mode.
        mode |= (S_IWUSR | S_IWGRP) & ~mask;
    }
    if (::chmod(path.c_str(), mode) != 0)
        return vThrowFileError(inPath, VE_STREAM_CANNOT_WRITE, errno);
    return VE_OK;
}

// Uses parameter 2 (locked) and parameters 6 and 7 (modification date and time); the others are
// not read.
void do_SetDocumentAttributes(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam(inLink, 1, true, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    if (!found || file == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const bool locked = GetBoolParam(inLink, 2);
    datum modDate{0, 0, 0};
    GetDateParam(inLink, 6, modDate);
    const int32_t modTime = GetTimeParam(inLink, 7);
    struct tm local {};
    local.tm_mday = modDate.day;
    // The inverse of the conversion used for reading: March 2024 is stored as month 2 and year
    // 124.
    local.tm_mon = modDate.month - 1;
    local.tm_year = modDate.year - 1900;
    local.tm_hour = modTime / 3600;
    local.tm_min = (modTime % 3600) / 60;
    local.tm_sec = modTime % 60;
    // -1 leaves it to mktime to find out whether summer time applied on that date.
    local.tm_isdst = -1;
    // A date without a year gives -1, which setTimes takes as "leave the date alone". So the lock
    // can be changed without touching the modification time.
    const time_t when = modDate.year > 0 ? mktime(&local) : time_t(-1);
    // The creation time cannot be set on Linux; the modification time can.
    auto setTimes = [&]() -> VError {
        if (when == time_t(-1))
            return VE_OK;
        struct timespec times[2];
        times[0].tv_sec = 0;
        // The access time keeps its value; with UTIME_OMIT the seconds field is ignored.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = when;
        times[1].tv_nsec = 0;
        if (::utimensat(AT_FDCWD, file->GetPath().GetPath().ToStdString().c_str(), times, 0) != 0)
            return vThrowFileError(file->GetPath(), VE_STREAM_CANNOT_WRITE, errno);
        return VE_OK;
    };
    // Unlocking comes first and locking last, so that a locked document's
    // dates still change.
    VError err = VE_OK;
    // In both orders the second step is skipped when the first fails, so err holds the first
    // error.
    if (!locked) {
        err = doc_SetLocked(file->GetPath(), false);
        if (err == VE_OK)
            err = setTimes();
    } else {
        err = setTimes();
        if (err == VE_OK)
            err = doc_SetLocked(file->GetPath(), true);
    }
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgAttributes, err, doc_PathText(file->GetPath()));
    valuecmds::SetOK(inLink, err == VE_OK);
}

// Linux stores no type and no creator: the type is the one of the
// extension's kind, the creator is empty, and setting either changes nothing.
void do_GetFileType(runtime8zLink* inLink)
{
    VString text;
    VFilePath path;
    if (!doc_PathParam(inLink, 1, text, path))
        return;
    VString extension;
    VString type;
    // A folder, or a document without an extension, gives an empty type; OK is true all the same.
    if (path.IsFile() && path.GetExtension(extension)) {
        const OsType kind = VFileKindManager::GetOsKindOfExtension(extension);
        if (kind != 0) {
            // Takes the four-character code apart from its highest byte: 0x54455854 becomes the
            // text "TEXT".
            const char bytes[4] = {char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind)};
            type = VString(bytes, 4, VTC_UTF_8);
        }
    }
    returnString(inLink, type);
    valuecmds::SetOK(inLink, true);
}

void do_GetFileCreator(runtime8zLink* inLink)
{
    returnString(inLink, VString());
    valuecmds::SetOK(inLink, true);
}

void do_SetFileTypeOrCreator(runtime8zLink* inLink) { valuecmds::SetOK(inLink, true); }

void do_MoveFile(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam(inLink, 1, true, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    VString text;
    VFilePath destination;
    // The destination is read before the source is judged. When its text cannot be read, the
    // command returns without touching OK.
    if (!doc_PathParam(inLink, 2, text, destination))
        return;
    if (!found || file == nullptr || !destination.IsFile()) {
        // An error is raised here for a bad destination only if the source was found; without a
        // source, OK alone is set.
        if (found && !destination.IsFile())
            (void)procerr5(inLink->fBlock, doc_kMsgPath, -43, text);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const VError err = file->Move(destination, nullptr, false);
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgMove, err, doc_PathText(file->GetPath()));
    valuecmds::SetOK(inLink, err == VE_OK);
}

void do_CopyFile(runtime8zLink* inLink)
{
    VString sourceText, destinationText, name;
    VFilePath source;
    if (!doc_PathParam(inLink, 1, sourceText, source))
        return;
    VFilePath destination;
    if (!doc_PathParam(inLink, 2, destinationText, destination))
        return;
    // The index of the last parameter that is not the operator. With (source, destination, "*") it
    // stays 2 and "*" is looked for at 3; with (source, destination, name, "*") it becomes 3 and
    // "*" is looked for at 4.
    int last = 2;
    if (inLink->fParameterCount >= 3 && !valuecmds::IsStarParam(inLink, 3)) {
        if (!GetStringParam(inLink, 3, name))
            return;
        last = 3;
    }
    const bool overwrite = inLink->fParameterCount > last && valuecmds::IsStarParam(inLink, last + 1);
    VError err = VE_OK;
    if (source.IsFile()) {
        VFile file(source);
        if (!file.Exists()) {
            (void)procerr5(inLink->fBlock, doc_kMsgPath, -43, sourceText);
            valuecmds::SetOK(inLink, false);
            return;
        }
        VFilePath target(destination);
        // With the new name n.txt, a copy to "/d/" goes to "/d/n.txt", and a copy to "/d/x.txt"
        // also goes to "/d/n.txt", since the name replaces x.txt. Without a name, "/d/" receives
        // the document's own name and "/d/x.txt" is used as it is.
        if (target.IsFolder()) {
            VString own;
            file.GetName(own);
            target.ToSubFile(name.IsEmpty() ? own : name);
        } else if (target.IsFile() && !name.IsEmpty()) {
            target.SetFileName(name);
        }
        // Catches a destination that did not resolve, and one that the steps above could not turn
        // into a document path.
        if (!target.IsFile()) {
            (void)procerr5(inLink->fBlock, doc_kMsgPath, -43, destinationText);
            valuecmds::SetOK(inLink, false);
            return;
        }
        err = file.CopyTo(target, nullptr, overwrite);
        if (err != VE_OK)
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgCopyDelete, err, doc_PathText(source));
        valuecmds::SetOK(inLink, err == VE_OK);
        return;
    }
    if (source.IsFolder()) {
        VFolder folder(source);
        if (!folder.Exists()) {
            (void)procerr5(inLink->fBlock, doc_kMsgPath, -43, sourceText);
            valuecmds::SetOK(inLink, false);
            return;
        }
        // A folder can only be copied into a folder, so a destination without its final separator
        // is refused with -37.
        if (!destination.IsFolder()) {
            (void)procerr5(inLink->fBlock, doc_kMsgPath, -37, destinationText);
            valuecmds::SetOK(inLink, false);
            return;
        }
        VString own;
        folder.GetName(own);
        VFilePath target(destination);
        // The copy becomes a subfolder of the destination: "/s/a/" copied to "/d/" gives "/d/a/",
        // or "/d/n/" with the name n. The content is not merged directly into "/d/".
        target.ToSubFolder(name.IsEmpty() ? own : name);
        err = fileobject::CopyFolderTree(folder, target, overwrite);
        if (err != VE_OK)
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgCopyDelete, err, doc_PathText(destination));
        valuecmds::SetOK(inLink, err == VE_OK);
        return;
    }
    // Reached when the source path resolved to neither a document nor a folder; no error is raised
    // at this point.
    valuecmds::SetOK(inLink, false);
}

// Mode 1 deletes the folder with its content; links inside are removed,
// never followed.
void do_deletefolder(runtime8zLink* inLink)
{
    // Stays 0 without the second parameter, which asks for the deletion of an empty folder only.
    int16_t mode = 0;
    if (GetShortOptParam(inLink, 2, mode).Failed())
        return;
    VFolder* raw = nullptr;
    const bool found = RetainVFolderParam(inLink, 1, false, mode != 1, raw);
    VRefPtr<VFolder> folder = AdoptRef(raw);
    // Mode 1 goes on with a folder that was not found, as long as there is an object for its path;
    // the existence test below then decides.
    if (folder == nullptr || (!found && mode != 1)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (mode != 0 && mode != 1) {
        (void)ThrowError8Z(inLink->fBlock, -9852);
        valuecmds::SetOK(inLink, true);
        return;
    }
    if (!folder->Exists()) {
        // The folder is missing, but a document may bear the same name. That is reported as an
        // error; if there is nothing at all at the path, the command succeeds, as there is nothing
        // left to delete.
        VFilePath asFile(folder->GetPath());
        asFile.ToFile();
        if (VFile(asFile).Exists()) {
            (void)procerr5(inLink->fBlock, doc_kMsgPath, -120, doc_PathText(asFile));
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgCopyDelete,
                                              vThrowFileError(asFile, VE_FILE_NOT_FOUND), doc_PathText(asFile));
            valuecmds::SetOK(inLink, false);
            return;
        }
        valuecmds::SetOK(inLink, true);
        return;
    }
    {
        // A folder that holds only the desktop's view settings counts as empty.
        VFile settings(*folder, VString(".DS_Store"));
        // Errors about the settings document are silenced; the deletion of the folder below then
        // gives the real result.
        StErrorSilence silence;
        if (settings.Exists())
            (void)settings.Delete();
    }
    // The argument is true only for mode 1. In mode 0, Delete is not asked to remove the content.
    const VError err = folder->Delete(mode == 1);
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgCopyDelete, err, doc_PathText(folder->GetPath()));
    valuecmds::SetOK(inLink, err == VE_OK);
}

// Aliases are symbolic links.
void do_createalias(runtime8zLink* inLink)
{
    VString targetText, aliasText;
    VFilePath target;
    if (!doc_PathParam(inLink, 1, targetText, target))
        return;
    VFilePath alias;
    if (!doc_PathParam(inLink, 2, aliasText, alias))
        return;
    VFile* file = nullptr;
    VFolder* folder = nullptr;
    (void)RetainVFileOrVFolderFrom8ZLanguagePath(nullptr, targetText, file, folder);
    VRefPtr<VFile> heldFile = AdoptRef(file);
    VRefPtr<VFolder> heldFolder = AdoptRef(folder);
    bool made = false;
    if (alias.IsFile() && (heldFile != nullptr || heldFolder != nullptr)) {
        // Replaces the path parsed from the text with that of the item found. Without a found item
        // no link is made, so the command does not create links to missing targets.
        target = heldFile != nullptr ? heldFile->GetPath() : heldFolder->GetPath();
        // A folder target is turned into its document form before it is passed to CreateAlias. The
        // root is left as it is.
        if (target.IsFolder() && !target.IsRoot())
            target.ToFile();
        StErrorSilence silence;
        // The errors are silenced, so OK is the only sign of a failure.
        made = VFile(alias).CreateAlias(target) == VE_OK;
    }
    valuecmds::SetOK(inLink, made);
}

void do_resolvealias(runtime8zLink* inLink)
{
    VString text;
    VFilePath path;
    if (!doc_PathParam(inLink, 1, text, path))
        return;
    // The text is handed back first. A path that is no alias, or one whose target cannot be
    // resolved, thus gives the original path with OK false.
    SetStringParam(inLink, 2, text);
    bool resolved = false;
    if (path.IsFile()) {
        VFile file(path);
        VFilePath target;
        StErrorSilence silence;
        // The order matters: the target is looked at only after the document proved to be an alias
        // and was resolved.
        if (file.IsAliasFile() && file.ResolveAlias(target) == VE_OK && target.IsValid()) {
            SetStringParam(inLink, 2, target.GetPath());
            resolved = true;
        }
    }
    valuecmds::SetOK(inLink, resolved);
}

// The icon of a document or folder (Linux: the bundled drawings of
// fileobject::DrawItemIcon at the size asked). An empty path asks for a
// document with the open-file dialog and sets the Document variable.
void do_getfileicon(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    int32_t size = 0;
    // Without the third parameter the size stays 0, and DrawItemIcon receives that 0.
    if (inLink->fParameterCount >= 3)
        size = GetLongParam(inLink, 3);
    VRefPtr<VFile> heldFile;
    VRefPtr<VFolder> heldFolder;
    if (text.IsEmpty()) {
        VFile* chosen = nullptr;
        (void)RetainVFileParam_WithGetDialog(inLink, VString(), VString(), true, chosen, false);
        heldFile = AdoptRef(chosen);
        // No document was chosen: the command ends with OK false and raises no error here.
        if (heldFile == nullptr) {
            valuecmds::SetOK(inLink, false);
            return;
        }
    } else {
        VFile* file = nullptr;
        VFolder* folder = nullptr;
        (void)RetainVFileOrVFolderFrom8ZLanguagePath(nullptr, text, file, folder);
        heldFile = AdoptRef(file);
        heldFolder = AdoptRef(folder);
    }
    // Having an object does not prove that the item is on disk, so both kinds are tested with
    // Exists. An existing folder takes precedence.
    const bool folder = heldFolder != nullptr && heldFolder->Exists();
    if (!folder && (heldFile == nullptr || !heldFile->Exists())) {
        (void)procerr5(inLink->fBlock, doc_kMsgPath, -43, text);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VPicture icon;
    const VError err =
        fileobject::DrawItemIcon(folder ? heldFolder->GetPath() : heldFile->GetPath(), folder, size, icon);
    if (err != VE_OK) {
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgPath, err, text);
        valuecmds::SetOK(inLink, false);
        return;
    }
    (void)SetVPictureParam(inLink, 2, icon);
    valuecmds::SetOK(inLink, true);
}

// The folder is opened in the desktop's file manager through the shell
// services (an argument vector, never a command line; only logged headless).
void do_RevealInFinder(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    VFile* file = nullptr;
    VFolder* folder = nullptr;
    (void)RetainVFileOrVFolderFrom8ZLanguagePath(nullptr, text, file, folder);
    VRefPtr<VFile> heldFile = AdoptRef(file);
    VRefPtr<VFolder> heldFolder = AdoptRef(folder);
    // For a document the folder that holds it is shown; for a folder, the folder itself. When
    // neither exists the path stays invalid, nothing is opened and OK is false.
    VFilePath shown;
    if (heldFile != nullptr && heldFile->Exists())
        (void)heldFile->GetPath().GetParent(shown);
    else if (heldFolder != nullptr && heldFolder->Exists())
        shown = heldFolder->GetPath();
    bool revealed = false;
    if (shown.IsValid())
        revealed = VShellServices::Get()->OpenFileInBrowser(shown) == kShellOK;
    valuecmds::SetOK(inLink, revealed);
}

void do_ConvertToPosixPath(runtime8zLink* inLink)
{
    VString text;
    VFilePath path;
    if (!doc_PathParam(inLink, 1, text, path))
        return;
    VString system;
    path.GetPath(system, FPS_LEGACY);
    VString posix = VURL::Convert(system, FPS_LEGACY, FPS_POSIX);
    // Encoding comes last, on the finished POSIX path. The opposite command decodes first and
    // converts afterwards, so the two with "*" mirror each other.
    if (inLink->fParameterCount >= 2 && valuecmds::IsStarParam(inLink, 2))
        posix = VURL::Encode(posix);
    returnString(inLink, posix);
}

void do_ConvertFromPosixPath(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    // Decoded before the conversion, so that the conversion works on the real characters and not
    // on their escapes.
    if (inLink->fParameterCount >= 2 && valuecmds::IsStarParam(inLink, 2))
        text = VURL::Decode(text);
    returnString(inLink, VURL::Convert(text, FPS_POSIX, FPS_LEGACY));
}

void do_DocumentToText(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam(inLink, 1, true, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    CharSet set = VTC_UNKNOWN;
    ECarriageReturnMode mode = eCRM_LF;
    VString text;
    // The character set and line ending parameters start at 2. If they are refused, or there is no
    // document, the function returns an empty text.
    if (found && file != nullptr && fileobject::GetTextParameters(inLink, 2, VTC_UNKNOWN, set, mode)) {
        const VError err = file->GetContentAsString(text, set, mode);
        if (err != VE_OK) {
            // Drops whatever was read before the error, so the caller gets the whole content or an
            // empty text.
            text.Clear();
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, doc_kMsgPath, err, doc_PathText(file->GetPath()));
        }
    }
    returnString(inLink, text);
}

void do_TextToDocument(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    (void)RetainVFileParam(inLink, 1, false, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    VString text;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, text))
        return;
    CharSet set = VTC_UTF_8;
    ECarriageReturnMode mode = eCRM_LF;
    // The settings start at parameter 3 here, after the text. With no file, or with refused
    // settings, nothing is written.
    if (file == nullptr || !fileobject::GetTextParameters(inLink, 3, VTC_UTF_8, set, mode))
        return;
    const VError err = file->SetContentAsString(text, set, mode, true);
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, vardoc_kMsgSave, err, doc_PathText(file->GetPath()));
}

// The path object: parent folder, name, extension and whether it is a folder.
void do_PathToObject(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    int32_t type = 0;
    (void)GetLongOptParam(inLink, 2, type);
    // Only the chosen separator splits the path: with type 0, "/a/b" contains no ':' and is taken
    // as one name.
    const char separator = type == 0 ? ':' : '/';
    std::string path = text.ToStdString();
    std::string parent, name, extension;
    bool isFolder = false;
    if (!path.empty()) {
        isFolder = path.back() == separator;
        // The final separator must go before the search, or rfind would find it and the last name
        // would be empty. "/a/b/" gives the parent "/a/", the name "b" and isFolder true.
        if (isFolder)
            path.pop_back();
        const size_t sep = path.rfind(separator);
        const std::string last = sep == std::string::npos ? path : path.substr(sep + 1);
        // The parent keeps its final separator. With '/' as separator, "/a/b.tar.gz" gives the
        // parent "/a/", the name "b.tar" and the extension ".gz": only the last dot splits, and
        // the dot stays with the extension.
        parent = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
        const size_t dot = last.rfind('.');
        name = dot == std::string::npos ? last : last.substr(0, dot);
        extension = dot == std::string::npos ? std::string() : last.substr(dot);
        if (name.empty()) {
            // A hidden name such as .profile keeps its whole text as name.
            name = extension;
            extension.clear();
        } else if (name == "." && extension == ".") {
            // The last name ".." is cut at its second dot into "." and "."; this puts it together
            // again. A single "." has an empty name part and is handled by the branch above.
            name = "..";
            extension.clear();
        }
    }
    VRefPtr<VJSONObject> object = AdoptRef(new (std::nothrow) VJSONObject);
    // The tests stop at the first failure. A missing object or a refused property is reported as
    // full memory, and no object is returned.
    if (object == nullptr || !object->SetPropertyAsString(VString("parentFolder"), VString(parent)) ||
        !object->SetPropertyAsString(VString("name"), VString(name)) ||
        !object->SetPropertyAsString(VString("extension"), VString(extension)) ||
        !object->SetPropertyAsBool(VString("isFolder"), isFolder)) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    returnJSONObject(inLink, object.Get());
}

// Puts together what do_PathToObject took apart. Properties that are missing keep their empty
// defaults, and without an object the result is an empty text.
void do_ObjectToPath(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> object = AdoptRef(RetainJSONObjectParam(inLink, 1, false));
    VString parentText, nameText, extensionText;
    bool isFolder = false;
    if (object != nullptr) {
        (void)object->GetPropertyAsString(VString("parentFolder"), parentText);
        (void)object->GetPropertyAsString(VString("name"), nameText);
        (void)object->GetPropertyAsString(VString("extension"), extensionText);
        (void)object->GetPropertyAsBool(VString("isFolder"), isFolder);
    }
    std::string parent = parentText.ToStdString();
    const std::string extension = extensionText.ToStdString();
    // Chosen before the parent is completed: '/' only when the parent already ends with it, ':'
    // otherwise. It is the separator that closes a folder's path below.
    const char separator = !parent.empty() && parent.back() == '/' ? '/' : ':';
    // A parent "Disk" becomes "Disk:", so the name does not run into it. An empty parent stays
    // empty and leaves a bare name.
    if (!parent.empty() && parent.back() != '/' && parent.back() != ':')
        parent.push_back(':');
    std::string path = parent + nameText.ToStdString();
    // The dot is added only where the extension lacks it: "/a/", "b" and either "txt" or ".txt"
    // give "/a/b.txt".
    if (!extension.empty())
        path += (extension[0] == '.' ? "" : ".") + extension;
    if (isFolder)
        path.push_back(separator);
    returnString(inLink, VString(path));
}

}   // namespace

// Ties each command number to its handler. The commands that set the type and the creator share
// one handler, as neither changes anything.
void InstallCommands_vardocs()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ReceiveVariablesFromDocument, &do_lisblock},
        {kCmd_SendVariablesToDocument, &do_ecrblock},
        {kCmd_DeleteDocument, &do_delfile},
        {kCmd_VolumeList, &do_VolumeList},
        {kCmd_VolumeAttributes, &do_VolumeAttributes},
        {kCmd_DirectoryList, &do_DirectoryList},
        {kCmd_DocumentList, &do_DocumentList},
        {kCmd_CreateDirectory, &do_CreateDirectory},
        {kCmd_TestDocument, &do_TestDocument},
        {kCmd_GetDocumentAttributes, &do_GetDocumentAttributes},
        {kCmd_SetDocumentAttributes, &do_SetDocumentAttributes},
        {kCmd_GetFileType, &do_GetFileType},
        {kCmd_GetFileCreator, &do_GetFileCreator},
        {kCmd_SetFileType, &do_SetFileTypeOrCreator},
        {kCmd_SetFileCreator, &do_SetFileTypeOrCreator},
        {kCmd_MoveFile, &do_MoveFile},
        {kCmd_CopyFile, &do_CopyFile},
        {kCmd_DeleteFolder, &do_deletefolder},
        {kCmd_CreateShortcut, &do_createalias},
        {kCmd_ResolveShortcut, &do_resolvealias},
        {kCmd_GetDocumentIcon, &do_getfileicon},
        {kCmd_RevealInFinder, &do_RevealInFinder},
        {kCmd_ConvertToPosixPath, &do_ConvertToPosixPath},
        {kCmd_ConvertFromPosixPath, &do_ConvertFromPosixPath},
        {kCmd_DocumentToText, &do_DocumentToText},
        {kCmd_TextToDocument, &do_TextToDocument},
        {kCmd_PathToObject, &do_PathToObject},
        {kCmd_ObjectToPath, &do_ObjectToPath},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
