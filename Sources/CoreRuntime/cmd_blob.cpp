// The BLOB commands: size, the exchange with documents, integers, reals
// and texts packed at an offset in a byte order, copying, inserting and
// deleting bytes, and compression (the "DiZe" container or GZIP through the
// ZIP component). Every reader checks offsets and lengths against the
// BLOB's size before it touches a byte.
#include <algorithm>
#include <cstring>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsOK.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/X80Real.h"
#include "platform/zip/VZipComponent.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/VBlobContainer.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VHandedParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int16_t blob_kMsgBlob = 105;
constexpr int16_t blob_kMsgRead = 75;
constexpr int16_t blob_kMsgWrite = 76;
constexpr int16_t blob_kMsgExpand = 116;
constexpr int32_t blob_kErrRange = 53;
constexpr int32_t blob_kErrExpand = -10600;

bool blob_Report(runtime8zLink* inLink, EDataSourceError inErr)
{
    return inErr == kDS_OK || ReportDataSourceError(inLink->fBlock, inErr, CV_Blob, false, blob_kMsgBlob);
}

void blob_Range(runtime8zLink* inLink)
{
    zsyntax(blob_kErrRange, inLink);
    valuecmds::SetOK(inLink, false);
}

// A write at the offset of parameter 4, which then moves past the bytes
// (inWrite writes at the offset it is given). A negative offset raises 53
// and writes nothing (writing at 0 instead would overwrite data); an
// offset that cannot be read as a number has raised its error and writes
// nothing either.
template <class Write>
bool blob_WriteAtOffset(runtime8zLink* inLink, int32_t inLength, Write&& inWrite)
{
    // The offset variable is read and moved in one place.
    VParamLongVariable offsetVariable(inLink, 4);
    const int32_t offset = offsetVariable.Get();
    if (offsetVariable.Failed())
        return false;
    if (offset < 0) {
        zsyntax(blob_kErrRange, inLink);
        return false;
    }
    EDataSourceError err = kDS_NoMemory;
    if (int64_t(offset) + inLength <= INT32_MAX) {
        offsetVariable.Set(offset + inLength);
        err = inWrite(offset);
    }
    return blob_Report(inLink, err);
}

// The write at an offset into a BLOB variable whose entry the call handed
// and which holds a BLOB: its own cell changes in place, and no source is
// built for it. False, with nothing done, for any other BLOB parameter
// (the general path then runs).
bool blob_WriteAtOffsetInPlace(runtime8zLink* inLink, const void* inBytes, int32_t inLength, bool& outWritten)
{
    VVariableEntry* blob = GetHandedEntry(inLink, 2);
    if (blob == nullptr || blob->fValue.fKind != CV_Blob)
        return false;
    outWritten = blob_WriteAtOffset(inLink, inLength, [&](int32_t inOffset) {
        // Found again: the offset's write back may have gone through the
        // variable tables.
        VVariableEntry* entry = GetHandedEntry(inLink, 2);
        if (entry == nullptr)
            return EDataSourceError(kDS_WrongKind);
        bool changed = false;
        const EDataSourceError err =
            ds_detail::WriteNumberImageInBlobCell(entry->fValue, inOffset, inBytes, inLength, changed);
        if (changed)
            entry->MarkChanged();
        return err;
    });
    return true;
}

// GenericObjectToBlob past its commonest call.
[[gnu::noinline]] bool blob_WriteImage(runtime8zLink* inLink, const void* inBytes, int32_t inLength)
{
    const int count = inLink->fParameterCount;
    const bool star = (count >= 3 && IsStarParamInline(inLink, 3)) || (count >= 4 && IsStarParamInline(inLink, 4));
    bool written = false;
    if (count >= 4 && !star && blob_WriteAtOffsetInPlace(inLink, inBytes, inLength, written))
        return written;
    VDataSource_blob_link blob(inLink, 2, false);
    if (!blob.IsValidAndReport(true))
        return false;
    if (count >= 4 && !star)
        return blob_WriteAtOffset(inLink, inLength,
                                  [&](int32_t inOffset) { return blob.SetBytes(inOffset, inBytes, inLength); });
    EDataSourceError err = kDS_OK;
    if (star) {
        err = blob.AppendBytes(inBytes, inLength);
    } else {
        err = blob.SetSize(0, false, 0);
        if (err == kDS_OK)
            err = blob.SetBytes(0, inBytes, inLength);
    }
    return blob_Report(inLink, err);
}

// Writes a byte image into the BLOB of parameter 2: appended with a star in
// position 3 or 4, at the offset of parameter 4 (moved past the bytes), or
// in place of the whole BLOB without an offset. inThirdGiven: the caller
// found parameter 3 given and not the star (it read it as a number).
[[gnu::always_inline]] inline bool GenericObjectToBlob(runtime8zLink* inLink, const void* inBytes, int32_t inLength,
                                                       bool inThirdGiven)
{
    // Inline, the commonest call: a handed BLOB variable holding a BLOB,
    // written at the offset of a handed variable holding a number in range
    // (a handed parameter is a variable, never the star), where the write
    // takes no memory (over the BLOB's bytes, or at its end within the room
    // of its handle). The bytes are written in the BLOB's own cell, then the
    // offset moves: the general path moves it first, which ends the same,
    // as the two are different variables (their kinds differ) and neither
    // step can fail here. Any other call takes the general path, with
    // nothing done yet, which reads, checks and raises in its own order.
    if (inLink->fParameterCount >= 4 && inThirdGiven) {
        VVariableEntry* blob = GetHandedEntry(inLink, 2);
        VHandedLong offset;
        // One unsigned compare: an offset from 0 to the last that leaves
        // room for the bytes.
        if (blob != nullptr && offset.Read(GetHandedEntry(inLink, 4)) &&
            uint32_t(offset.Get()) <= uint32_t(INT32_MAX - inLength) &&
            ds_detail::WriteNumberImageInRoom(blob->fValue, offset.Get(), inBytes, inLength)) {
            offset.Store(offset.Get() + inLength);
            blob->MarkChanged();
            return true;
        }
    }
    return blob_WriteImage(inLink, inBytes, inLength);
}

// BlobToGenericObject past its commonest call.
[[gnu::noinline]] bool blob_ReadImage(runtime8zLink* inLink, void* outBytes, int32_t inLength)
{
    VDataSource_blob_link blob(inLink, 1, true);
    if (!blob.IsValidAndReport(false)) {
        valuecmds::SetOK(inLink, false);
        return false;
    }
    const bool hasOffset = inLink->fParameterCount >= 3;
    // The offset variable is read and moved in one place.
    VParamLongVariable offsetVariable(inLink, 3);
    const int32_t offset = hasOffset ? offsetVariable.Get() : 0;
    if (offsetVariable.Failed()) {
        valuecmds::SetOK(inLink, false);
        return false;
    }
    const int32_t size = blob.GetSize();
    if (offset < 0 || int64_t(offset) + inLength > size) {
        blob_Range(inLink);
        return false;
    }
    if (!blob_Report(inLink, blob.GetBytes(offset, outBytes, inLength))) {
        valuecmds::SetOK(inLink, false);
        return false;
    }
    if (hasOffset)
        offsetVariable.Set(offset + inLength);
    valuecmds::SetOK(inLink, true);
    return true;
}

// Reads inLength bytes of the BLOB of parameter 1 at the offset of
// parameter 3 (default 0), which then moves past them; 53 and OK false when
// the range leaves the BLOB.
[[gnu::always_inline]] inline bool BlobToGenericObject(runtime8zLink* inLink, void* outBytes, int32_t inLength)
{
    // Inline, the commonest call: a handed BLOB variable holding bytes, read
    // at the offset of a handed variable holding a number in range, the
    // bytes within the BLOB. They are copied from its own cell, then the
    // offset moves, as the general path does. Any other call takes the
    // general path, which reads, checks and raises in its own order.
    if (inLink->fParameterCount >= 3) {
        const VVariableEntry* blob = GetHandedEntry(inLink, 1);
        VHandedLong offset;
        if (blob != nullptr && blob->fValue.fKind == CV_Blob && offset.Read(GetHandedEntry(inLink, 3)) &&
            offset.Get() >= 0) {
            char** h = cv_Get<char**>(blob->fValue, kCVOffBlobHandle);
            if (h != nullptr && offset.Get() <= GetHandleSize(h) - inLength) {
                std::memcpy(outBytes, *h + offset.Get(), size_t(inLength));
                offset.Store(offset.Get() + inLength);
                valuecmds::SetOKInline(inLink, true);
                return true;
            }
        }
    }
    return blob_ReadImage(inLink, outBytes, inLength);
}

// A number parameter of the packers and readers (a byte order, a format):
// fGiven when the parameter is there and is not the star, with its value
// as GetLongParam reads it; {0, false} otherwise.
struct blob_Option {
    int32_t fValue;
    bool fGiven;
};

[[gnu::always_inline]] inline blob_Option blob_ReadOption(runtime8zLink* inLink, int inNumber)
{
    if (inLink->fParameterCount < inNumber)
        return {0, false};
    // A number passed as a value is never the star (which arrives as its
    // token or as an undefined value slot).
    const champvar_template<256>* cell = inLink->fParameters[inNumber - 1];
    int32_t v = 0;
    if (cell != nullptr && cell->fSpare != kParamMode_Reference && ReadLongInCellInline(*cell, v))
        return {v, true};
    if (IsStarParamInline(inLink, inNumber))
        return {0, false};
    return {GetLongParam(inLink, inNumber), true};
}

bool blob_BigEndian(runtime8zLink* inLink, int inNumber) { return blob_ReadOption(inLink, inNumber).fValue == 1; }

void blob_Reverse(uint8_t* ioBytes, size_t inCount) { std::reverse(ioBytes, ioBytes + inCount); }

void do_blobsize(runtime8zLink* inLink)
{
    VDataSource_blob_link blob(inLink, 1, true);
    returnLong(inLink, blob.IsValidAndReport(false) ? blob.GetSize() : 0);
}

void do_setblobsize(runtime8zLink* inLink)
{
    VDataSource_blob_link blob(inLink, 1, false);
    if (!blob.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const int32_t size = GetLongParam(inLink, 2);
    const uint8_t filler = inLink->fParameterCount >= 3 ? uint8_t(GetLongParam(inLink, 3)) : 0;
    const EDataSourceError err = size < 0 ? kDS_NoMemory : blob.SetSize(size, true, filler);
    valuecmds::SetOK(inLink, blob_Report(inLink, err));
}

void do_IntToBlob(runtime8zLink* inLink)
{
    int16_t value = int16_t(GetLongParamInline(inLink, 1));
    uint8_t bytes[2];
    std::memcpy(bytes, &value, 2);
    const blob_Option order = blob_ReadOption(inLink, 3);
    if (order.fValue == 1)
        blob_Reverse(bytes, 2);
    valuecmds::SetOKInline(inLink, GenericObjectToBlob(inLink, bytes, 2, order.fGiven));
}

void do_BlobToInt(runtime8zLink* inLink)
{
    uint8_t bytes[2] = {0, 0};
    int16_t value = 0;
    if (BlobToGenericObject(inLink, bytes, 2)) {
        if (blob_BigEndian(inLink, 2))
            blob_Reverse(bytes, 2);
        std::memcpy(&value, bytes, 2);
    }
    returnLong(inLink, value);
}

void do_LongToBlob(runtime8zLink* inLink)
{
    int32_t value = GetLongParamInline(inLink, 1);
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    const blob_Option order = blob_ReadOption(inLink, 3);
    if (order.fValue == 1)
        blob_Reverse(bytes, 4);
    valuecmds::SetOKInline(inLink, GenericObjectToBlob(inLink, bytes, 4, order.fGiven));
}

void do_BlobToLong(runtime8zLink* inLink)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    int32_t value = 0;
    if (BlobToGenericObject(inLink, bytes, 4)) {
        if (blob_BigEndian(inLink, 2))
            blob_Reverse(bytes, 4);
        std::memcpy(&value, bytes, 4);
    }
    returnLong(inLink, value);
}

// The real format of parameter n: 1 (80 bits) or 2 (the other byte order)
// as given, 0 for anything else; fGiven as blob_ReadOption says it.
blob_Option blob_RealFormat(runtime8zLink* inLink, int inNumber)
{
    const blob_Option format = blob_ReadOption(inLink, inNumber);
    return {format.fValue == 1 || format.fValue == 2 ? format.fValue : 0, format.fGiven};
}

void do_RealToBlob(runtime8zLink* inLink)
{
    const double value = GetRealParam(inLink, 1);
    const blob_Option format = blob_RealFormat(inLink, 3);
    if (format.fValue == 1) {
        extended80 x{};
        dtox80(&value, &x);
        valuecmds::SetOK(inLink, GenericObjectToBlob(inLink, x.fBytes, 10, format.fGiven));
        return;
    }
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    if (format.fValue == 2)
        blob_Reverse(bytes, 8);
    valuecmds::SetOKInline(inLink, GenericObjectToBlob(inLink, bytes, 8, format.fGiven));
}

void do_BlobToReal(runtime8zLink* inLink)
{
    const int32_t format = blob_RealFormat(inLink, 2).fValue;
    double value = 0;
    if (format == 1) {
        extended80 x{};
        if (BlobToGenericObject(inLink, x.fBytes, 10))
            value = x80tod(&x);
    } else {
        uint8_t bytes[8] = {};
        if (BlobToGenericObject(inLink, bytes, 8)) {
            if (format == 2)
                blob_Reverse(bytes, 8);
            std::memcpy(&value, bytes, 8);
        }
    }
    returnReal(inLink, value);
}

int32_t blob_TextFormat(runtime8zLink* inLink, int inNumber)
{
    if (inLink->fParameterCount < inNumber || IsStarParamInline(inLink, inNumber))
        return 0;
    return GetLongParam(inLink, inNumber);
}

void blob_PutBE(std::string& ioBytes, uint32_t inValue, int inCount)
{
    for (int i = inCount - 1; i >= 0; --i)
        ioBytes.push_back(char((inValue >> (8 * i)) & 0xFF));
}

void do_TextToBlob(runtime8zLink* inLink)
{
    const int32_t format = blob_TextFormat(inLink, 3);
    if (format < 0 || format > 6)
        return;   // no bytes, no result, OK as it was
    std::string image;
    if (format <= 3) {
        char** legacy = GetTextParam(inLink, 1);
        std::string text;
        if (legacy != nullptr) {
            text.assign(*legacy, size_t(GetHandleSize(legacy)));
            effhandle(legacy);
        }
        if (format == 1) {
            if (text.size() > 255)
                text.resize(255);
            image.push_back(char(text.size()));
            image += text;
        } else if (format == 2) {
            if (text.size() > 32000)
                text.resize(32000);
            blob_PutBE(image, uint32_t(text.size()), 2);
            image += text;
        } else {
            image = text;
            if (format == 0)
                image.push_back('\0');
        }
    } else {
        VString text;
        if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
            return;
        const std::string utf8 = text.ToStdString();
        if (format == 5)
            blob_PutBE(image, uint32_t(utf8.size()), 4);
        image += utf8;
        if (format == 4)
            image.push_back('\0');
    }
    if (image.size() > size_t(INT32_MAX)) {
        blob_Report(inLink, kDS_NoMemory);
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, GenericObjectToBlob(inLink, image.data(), int32_t(image.size()),
                                                 inLink->fParameterCount >= 3 && !IsStarParamInline(inLink, 3)));
}

void do_BlobToText(runtime8zLink* inLink)
{
    const int32_t format = blob_TextFormat(inLink, 2);
    if (format < 0 || format > 6)
        return;
    const int count = inLink->fParameterCount;
    VDataSource_blob_link blob(inLink, 1, true);
    if (!blob.IsValidAndReport(false)) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    char** handle = blob.GetBlobAndReport();
    const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
    const uint8_t* bytes = handle != nullptr ? reinterpret_cast<const uint8_t*>(*handle) : nullptr;
    const bool hasOffset = count >= 3;
    int32_t offset = hasOffset ? GetLongParam(inLink, 3) : 0;
    if (offset < 0 || offset > size) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    const int64_t remaining = size - offset;
    int64_t length = 0;
    bool skipZero = false;
    switch (format) {
    case 0:
    case 4: {
        const void* zero = remaining > 0 ? std::memchr(bytes + offset, 0, size_t(remaining)) : nullptr;
        length = zero != nullptr ? static_cast<const uint8_t*>(zero) - (bytes + offset) : remaining;
        skipZero = true;
        break;
    }
    case 1:
        if (remaining >= 1) {
            length = bytes[offset];
            ++offset;
        }
        break;
    case 2:
        if (remaining >= 2) {
            length = int16_t(uint16_t((bytes[offset] << 8) | bytes[offset + 1]));
            offset += 2;
        }
        break;
    case 5:
        if (remaining < 4) {
            returnString(inLink, VString());
            valuecmds::SetOK(inLink, false);
            return;
        }
        length = int32_t((uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
                         (uint32_t(bytes[offset + 2]) << 8) | uint32_t(bytes[offset + 3]));
        if (length < 0) {
            returnString(inLink, VString());
            valuecmds::SetOK(inLink, false);
            return;
        }
        offset += 4;
        break;
    case 3:
    case 6: {
        const int32_t given = count >= 4 ? GetLongParam(inLink, 4) : -1;
        if (count < 4 || (format == 6 && given == 0))
            length = remaining;
        else
            length = given;
        break;
    }
    default:
        break;
    }
    // Never past the end, never negative.
    length = std::clamp<int64_t>(length, 0, size - offset);
    VString text;
    bool ok = true;
    if (length > 0) {
        if (format <= 3)
            ok = MacStringToVString(bytes + offset, int(length), text);
        else
            ok = text.FromBlock(bytes + offset, VSize(length), VTC_UTF_8);
    }
    int32_t after = offset + int32_t(length);
    if (skipZero && after < size)
        ++after;
    if (hasOffset)
        SetLongParam(inLink, 3, after);
    returnString(inLink, ok ? text : VString());
    valuecmds::SetOK(inLink, ok);
}

void do_CopyBlob(runtime8zLink* inLink)
{
    const int32_t from = GetLongParam(inLink, 3);
    const int32_t to = GetLongParam(inLink, 4);
    const int32_t length = GetLongParam(inLink, 5);
    VDataSource_blob_link source(inLink, 1, true);
    if (!source.IsValidAndReport(false)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (from < 0 || to < 0 || length < 0 || int64_t(from) + length > source.GetSize()) {
        blob_Range(inLink);
        return;
    }
    if (length == 0) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    std::string bytes;
    try {
        bytes.resize(size_t(length));
    } catch (...) {
        blob_Report(inLink, kDS_NoMemory);
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (!blob_Report(inLink, source.GetBytes(from, bytes.data(), length))) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDataSource_blob_link target(inLink, 2, false);
    if (!target.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const EDataSourceError err = int64_t(to) + length > INT32_MAX ? kDS_NoMemory : target.SetBytes(to, bytes.data(), length);
    valuecmds::SetOK(inLink, blob_Report(inLink, err));
}

void do_InsertInBlob(runtime8zLink* inLink)
{
    const int32_t offset = GetLongParam(inLink, 2);
    const int32_t length = GetLongParam(inLink, 3);
    const uint8_t filler = inLink->fParameterCount >= 4 ? uint8_t(GetLongParam(inLink, 4)) : 0;
    if (offset < 0 || length < 0) {
        blob_Range(inLink);
        return;
    }
    VDataSource_blob_link blob(inLink, 1, false);
    if (!blob.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    EDataSourceError err = blob.InsertSpaces(offset, length);
    if (err == kDS_OK && length > 0)
        err = blob.FillBytes(offset, filler, length);
    valuecmds::SetOK(inLink, blob_Report(inLink, err));
}

void do_DeleteInBlob(runtime8zLink* inLink)
{
    const int32_t offset = GetLongParam(inLink, 2);
    const int32_t length = GetLongParam(inLink, 3);
    VDataSource_blob_link blob(inLink, 1, false);
    if (!blob.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (offset < 0 || length < 0 || offset > blob.GetSize()) {
        blob_Range(inLink);
        return;
    }
    valuecmds::SetOK(inLink, blob_Report(inLink, blob.RemoveBytes(offset, length)));
}

void do_FileToBlob(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    const bool found = RetainVFileParam(inLink, 1, true, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    if (!found || !file) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const VString path = file->GetPath().GetPath();
    VMemoryBuffer<> content;
    VError err = VE_OK;
    // Linux documents have no resource fork: with the star the BLOB is empty.
    if (!(inLink->fParameterCount >= 3 && IsStarParamInline(inLink, 3))) {
        VFileDesc* rawDesc = nullptr;
        err = VFileDesc::Open(*file, FA_READ, FO_OpenExisting, &rawDesc);
        std::unique_ptr<VFileDesc> desc(rawDesc);
        int64_t size = 0;
        if (err == VE_OK)
            err = desc->GetSize(size);
        if (err == VE_OK && size >= INT32_MAX)
            err = vThrowError(VE_MEMORY_FULL);
        if (err == VE_OK && !content.SetSize(VSize(size)))
            err = vThrowError(VE_MEMORY_FULL);
        VSize read = 0;
        if (err == VE_OK && size > 0)
            err = desc->GetData(content.GetDataPtr(), VSize(size), read);
        if (err == VE_OK)
            (void)content.SetSize(read);   // a document that shrank meanwhile
    }
    if (err != VE_OK) {
        if (ThrowFileError8ZIfNecessary(inLink->fBlock, blob_kMsgRead, err, path) == 0)
            procerr5(inLink->fBlock, blob_kMsgRead, -36, path);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDataSource_blob_link blob(inLink, 2, false);
    if (!blob.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    EDataSourceError dsErr = blob.SetSize(0, false, 0);
    if (dsErr == kDS_OK)
        dsErr = blob.SetBytes(0, content.GetDataPtr(), int32_t(content.GetDataSize()));
    valuecmds::SetOK(inLink, blob_Report(inLink, dsErr));
}

void do_BlobToFile(runtime8zLink* inLink)
{
    VFile* raw = nullptr;
    (void)RetainVFileParam(inLink, 1, false, raw);
    VRefPtr<VFile> file = AdoptRef(raw);
    if (!file) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDataSource_blob_link blob(inLink, 2, true);
    if (!blob.IsValidAndReport(false)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    // Linux documents have no resource fork: with the star nothing is written.
    if (inLink->fParameterCount >= 3 && IsStarParamInline(inLink, 3)) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    char** handle = blob.GetBlobAndReport();
    const VSize size = handle != nullptr ? VSize(GetHandleSize(handle)) : 0;
    // The whole content is replaced at once: readers never see half of it.
    const VError err = file->SetContent(handle != nullptr ? *handle : "", size, true);
    if (err != VE_OK) {
        const VString path = file->GetPath().GetPath();
        if (ThrowFileError8ZIfNecessary(inLink->fBlock, blob_kMsgWrite, err, path) == 0)
            procerr5(inLink->fBlock, blob_kMsgWrite, -36, path);
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

bool IsGZIPHeader(const uint8_t* inBytes, int32_t inSize)
{
    return inSize > 2 && inBytes[0] == 0x1F && inBytes[1] == 0x8B && inBytes[2] == 0x08;
}

bool isBlobCompressed(char** inHandle)
{
    if (inHandle == nullptr)
        return false;
    if (IsGZIPHeader(reinterpret_cast<const uint8_t*>(*inHandle), GetHandleSize(inHandle)))
        return true;
    int method = 0, compressed = 0, uncompressed = 0;
    (void)GetVarudeInfo(inHandle, &method, &compressed, &uncompressed);
    return method != kBlobMethodNone;
}

// Replaces the BLOB by new bytes.
bool blob_Replace(runtime8zLink* inLink, VDataSource_blob_link& ioBlob, const VMemoryBuffer<>& inBytes)
{
    if (inBytes.GetDataSize() > VSize(INT32_MAX))
        return blob_Report(inLink, kDS_NoMemory);
    char** h = nouvhandle(int32_t(inBytes.GetDataSize()));
    if (h == nullptr)
        return blob_Report(inLink, kDS_NoMemory);
    if (inBytes.GetDataSize() > 0)
        std::memcpy(*h, inBytes.GetDataPtr(), inBytes.GetDataSize());
    return ioBlob.SetBlobAndReport(h, true);
}

void do_CompressBlob(runtime8zLink* inLink)
{
    VDataSource_blob_link blob(inLink, 1, false);
    if (!blob.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    char** handle = blob.GetBlobAndReport();
    if (handle == nullptr) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    if (isBlobCompressed(handle)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    int32_t method = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 1;
    VZipComponent* zip = VZipComponent::Get();
    if (method < 0 && zip == nullptr)
        method = 1;
    if (method < 0) {
        int32_t compression = 0;
        if (method == -1)
            compression = VZipComponent::kGzipBest;
        else if (method == -2)
            compression = VZipComponent::kGzipFastest;
        VMemoryBuffer<> stream;
        const VError err = compression == 0 ? vThrowError(VE_ZIP_BAD_METHOD)
                                            : zip->CompressGzip(*handle, VSize(GetHandleSize(handle)), compression, stream);
        // A failed compression leaves the BLOB as it was and says so.
        valuecmds::SetOK(inLink, err == VE_OK && blob_Replace(inLink, blob, stream));
        return;
    }
    if (method != kBlobMethodLZSS && method != kBlobMethodLZ3A)
        method = kBlobMethodLZSS;
    if (CompacteHandle(short(method), handle) > 0)
        (void)blob.SetBlobAndReport(handle, false);
    valuecmds::SetOK(inLink, true);
}

void do_ExpandBlob(runtime8zLink* inLink)
{
    VDataSource_blob_link blob(inLink, 1, false);
    if (!blob.IsValidAndReport(true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    char** own = blob.GetBlobAndReport();
    if (own == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The container is expanded in a copy: a damaged one leaves the BLOB whole.
    const int32_t size = GetHandleSize(own);
    char** copy = nouvhandle(size);
    if (copy == nullptr) {
        valuecmds::SetOK(inLink, blob_Report(inLink, kDS_NoMemory) && false);
        return;
    }
    std::memcpy(*copy, *own, size_t(size));
    const int32_t result = DeCompacteHandle(copy);
    if (result > 0) {
        valuecmds::SetOK(inLink, blob.SetBlobAndReport(copy, true));
        return;
    }
    effhandle(copy);
    if (result == kBlobUnknownMethod || result == kBlobDamagedBlock || result == kBlobBadExpansion) {
        procerr(inLink->fBlock, blob_kMsgExpand, blob_kErrExpand);
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (result != kBlobNotAContainer) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VZipComponent* zip = VZipComponent::Get();
    if (zip == nullptr || !IsGZIPHeader(reinterpret_cast<const uint8_t*>(*own), size)) {
        procerr(inLink->fBlock, blob_kMsgExpand, blob_kErrExpand);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VMemoryBuffer<> bytes;
    StErrorMark errorMark;
    const VError err = zip->ExpandGzip(*own, VSize(size), bytes, VSize(INT32_MAX - 1));
    errorMark.Drop();   // a stream the component refuses is OK false, not an error
    valuecmds::SetOK(inLink, err == VE_OK && blob_Replace(inLink, blob, bytes));
}

void do_GetBlobInfo(runtime8zLink* inLink)
{
    VDataSource_blob_link blob(inLink, 1, true);
    if (!blob.IsValidAndReport(false))
        return;
    char** handle = blob.GetBlobAndReport();
    int method = 0, expanded = 0, current = 0;
    if (handle != nullptr) {
        const int32_t size = GetHandleSize(handle);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*handle);
        if (IsGZIPHeader(bytes, size)) {
            const uint8_t xfl = size > 8 ? bytes[8] : 0;
            method = xfl == 2 ? -1 : xfl == 4 ? -2 : 0;
            expanded = size >= 4 ? int32_t(uint32_t(bytes[size - 4]) | (uint32_t(bytes[size - 3]) << 8) |
                                           (uint32_t(bytes[size - 2]) << 16) | (uint32_t(bytes[size - 1]) << 24))
                                 : 0;
            current = size;
        } else {
            int compressed = 0, uncompressed = 0;
            expanded = GetVarudeInfo(handle, &method, &compressed, &uncompressed);
            if (method == kBlobMethodNone) {
                expanded = size;
                current = size;
            } else {
                current = size;
            }
        }
    }
    SetLongParam(inLink, 2, method);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, expanded);
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, current);
}

}  // namespace

void InstallCommands_blob()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_BlobLength, &do_blobsize},       {kCmd_SetBlobLength, &do_setblobsize},
        {kCmd_FileToBlob, &do_FileToBlob},     {kCmd_BlobToFile, &do_BlobToFile},
        {kCmd_IntToBlob, &do_IntToBlob},       {kCmd_BlobToInt, &do_BlobToInt},
        {kCmd_LongToBlob, &do_LongToBlob},     {kCmd_BlobToLong, &do_BlobToLong},
        {kCmd_RealToBlob, &do_RealToBlob},     {kCmd_BlobToReal, &do_BlobToReal},
        {kCmd_TextToBlob, &do_TextToBlob},     {kCmd_BlobToText, &do_BlobToText},
        {kCmd_CopyBlob, &do_CopyBlob},         {kCmd_InsertInBlob, &do_InsertInBlob},
        {kCmd_DeleteInBlob, &do_DeleteInBlob}, {kCmd_CompressBlob, &do_CompressBlob},
        {kCmd_ExpandBlob, &do_ExpandBlob},     {kCmd_GetBlobInfo, &do_GetBlobInfo},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
