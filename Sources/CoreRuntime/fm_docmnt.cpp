// Variables documents: variables stored one after the other in a document,
// each as a two-byte header (its value kind, then 0) and the kind's data,
// big-endian throughout, closed by an end entry (kind 5). Reading checks
// every length against what the document still holds before it allocates.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/X80Real.h"
#include "toolbox/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

const char* const vardoc_kFileKind = "com.8z.8z.variableFile";
constexpr int16_t vardoc_kMsgSave = 29;
constexpr int16_t vardoc_kMsgLoad = 30;
constexpr uint8_t vardoc_kEnd = 5;
constexpr int16_t vardoc_kMsgVariable = 105;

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
        if (err == kDS_OK && VStringTo8ZTextHandle(text, &legacy) != 0)
            err = kDS_NoMemory;
        std::string bytes;
        if (legacy != nullptr) {
            bytes.assign(*legacy, size_t(GetHandleSize(legacy)));
            effhandle(legacy);
        }
        if (kind == CV_Text) {
            if (bytes.size() > 32767)
                bytes.resize(32767);
            vardoc_Put16(outEntry, uint32_t(bytes.size()));
            outEntry += bytes;
        } else {
            const int32_t size = std::clamp<int32_t>(declared, 0, 255);
            if (bytes.size() > size_t(size))
                bytes.resize(size_t(size));
            vardoc_Put16(outEntry, uint32_t(size));
            outEntry.push_back(char(bytes.size()));
            bytes.resize(size_t(size), '\0');
            outEntry += bytes;
        }
        break;
    }
    case CV_Date: {
        datum date{0, 0, 0};
        err = inSource.GetDate(date);
        vardoc_Put16(outEntry, uint16_t(date.day));
        vardoc_Put16(outEntry, uint16_t(date.month));
        vardoc_Put16(outEntry, uint16_t(date.year));
        break;
    }
    case CV_Bool: {
        bool value = false;
        err = inSource.GetBool(value);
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
        ovak::VValueSingle* value = nullptr;
        err = inSource.GetVValue(value);
        std::unique_ptr<ovak::VValueSingle> owned(value);
        const auto* picture = dynamic_cast<const ovak::VPicture*>(value);
        if (err == kDS_NoValue)
            err = kDS_OK;
        const ovak::VSize size = picture != nullptr ? picture->GetDataSize() : 0;
        if (size == 0 || size > 0x7FFFFFFF) {
            vardoc_Put32(outEntry, 0);
            break;
        }
        vardoc_Put32(outEntry, uint32_t(size));
        outEntry.append(reinterpret_cast<const char*>(picture->GetDataPtr()), size);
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
    if (err != kDS_OK) {
        (void)ReportDataSourceError(inLink->fBlock, err, kind, false, vardoc_kMsgVariable);
        return false;
    }
    return true;
}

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
    return inDesc.GetData(outBytes, inCount, read) == VE_OK && read == inCount;
}

bool vardoc_Read16(VFileDesc& inDesc, uint16_t& outValue)
{
    uint8_t b[2];
    if (!vardoc_Read(inDesc, b, 2))
        return false;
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
    const int64_t remaining = inDesc.GetSize() - inDesc.GetPos();
    if (int64_t(inCount) > remaining)
        return false;
    outBytes.resize(inCount);
    return inCount == 0 || vardoc_Read(inDesc, outBytes.data(), inCount);
}

enum class LoadStep { kAssigned, kEnd, kBadBytes, kAssignFailed };

LoadStep vardoc_LoadOne(runtime8zLink* inLink, VFileDesc& inDesc, VDataSource* inTarget)
{
    uint8_t header[2];
    if (!vardoc_Read(inDesc, header, 2))
        return LoadStep::kBadBytes;
    const uint8_t kind = header[0];
    if (kind == vardoc_kEnd)
        return LoadStep::kEnd;
    EDataSourceError err = kDS_OK;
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
        if ((length & 0x8000) == 0 && !vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        VString text;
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
        if (assign)
            err = kind == CV_Long ? inTarget->SetLong(int32_t(v)) : inTarget->SetTime(int32_t(v));
        break;
    }
    case CV_Picture: {
        uint32_t length = 0;
        std::string bytes;
        if (!vardoc_Read32(inDesc, length))
            return LoadStep::kBadBytes;
        if ((length & 0x80000000u) == 0 && !vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        if (assign) {
            // Length 0 (or the top bit set) is no picture: the empty one.
            auto picture = std::make_unique<ovak::VPicture>();
            if (!bytes.empty() && picture->FromPtr(bytes.data(), ovak::VSize(bytes.size()), ovak::VString()) != ovak::VE_OK)
                return LoadStep::kBadBytes;
            err = inTarget->SetVValue(picture.release(), kDSOpt_HandOver);
        }
        break;
    }
    case CV_Blob: {
        uint32_t length = 0;
        std::string bytes;
        if (!vardoc_Read32(inDesc, length))
            return LoadStep::kBadBytes;
        if ((length & 0x80000000u) == 0 && !vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        if (assign)
            err = inTarget->SetBlobData(bytes.data(), int64_t(bytes.size()));
        break;
    }
    case CV_StrUnicode: {
        uint32_t count = 0;
        if (!vardoc_Read32(inDesc, count) || count > 0x7FFFFFFFu / 2)
            return LoadStep::kBadBytes;
        std::string bytes;
        if (!vardoc_ReadBytes(inDesc, count * 2, bytes))
            return LoadStep::kBadBytes;
        std::u16string units(count, u'\0');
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
        if (!vardoc_ReadBytes(inDesc, length, bytes))
            return LoadStep::kBadBytes;
        VJSONValue value(JSON_null);
        if (!bytes.empty()) {
            VErrorContext& errors = VErrorContext::Current();
            const size_t depth = errors.GetDepth();
            VJSONBinaryImporter importer(bytes.data(), bytes.size());
            VJSONValue read;
            if (importer.GetValue(read) == VE_OK &&
                (kind == CV_Object ? read.IsObject() : read.IsArray()))
                value = read;
            errors.TruncateTo(depth);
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
        (void)ReportDataSourceError(inLink->fBlock, err, kind, false, vardoc_kMsgVariable);
        return LoadStep::kAssignFailed;
    }
    return LoadStep::kAssigned;
}

void do_lisblock(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam_WithGetDialog(inLink, 1, VString(vardoc_kFileKind), false, raw, false, false);
    VRefPtr<VFile> file = AdoptRef(raw);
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
        target.Adopt(CreateDataSource(inLink, i, false));
        const LoadStep step = vardoc_LoadOne(inLink, *desc, target.Get());
        if (step == LoadStep::kEnd)
            break;
        if (step == LoadStep::kAssignFailed) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        if (step == LoadStep::kBadBytes) {
            procerr5(inLink->fBlock, vardoc_kMsgLoad, -1, path);
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    valuecmds::SetOK(inLink, true);
}

}  // namespace

void InstallCommands_vardocs()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {74, &do_lisblock},
        {75, &do_ecrblock},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
