// The commands that store a variable in a BLOB and take it back: the value
// in the variable stream form behind its four-byte marker, at an optional
// offset, so that several values can follow one another in one BLOB. The
// writer's stream errors become data-source codes (memory -3, a kind
// without a stored form -5, anything else -4) reported as language errors.
#include <cstring>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VRefPtr.h"
#include "values/ValueStream.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

// The message of the errors of these commands in the action list.
constexpr int16_t blobvar_kMsgVariable = 105;

void blobvar_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// The data-source code of the writer's error.
EDataSourceError blobvar_StreamCode(VError inError)
{
    if (inError == VE_OK)
        return kDS_OK;
    if (inError == VE_MEMORY_FULL)
        return kDS_NoMemory;
    if (inError == VE_UNIMPLEMENTED)
        return kDS_NotAllowed;
    return kDS_NoValue;
}

void do_VarToBlob(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    const bool star = count >= 3 && valuecmds::IsStarParam(inLink, 3);
    VRefPtr<VDataSource> source;
    source.Adopt(CreateDataSource(inLink, 1, true));
    VMemoryBuffer<> bytes;
    if (!source || !GetBlobParam(inLink, 2, bytes)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    EDataSourceError err = kDS_OK;
    int64_t target = 0;
    if (star)
        target = int64_t(bytes.GetDataSize());
    else if (count >= 3)
        target = GetLongParam(inLink, 3);
    if (err == kDS_OK && target < 0) {
        zsyntax(53, inLink);
        valuecmds::SetOK(inLink, false);
        return;
    }
    Cell value;
    blobvar_Undefined(value);
    if (err == kDS_OK)
        err = source->GetValue(value);   // shallow: the variable keeps what it holds
    VPtrStream image;
    if (err == kDS_OK) {
        VError written = image.OpenWriting();
        if (written == VE_OK)
            written = WriteMarkedChampVarToStream(&image, value, runtime8zLink::LanguageContextOf(inLink));
        const VError closed = image.CloseWriting();
        if (written == VE_OK)
            written = closed;
        err = blobvar_StreamCode(written);
    }
    if (err == kDS_OK) {
        const int64_t length = int64_t(image.GetDataSize());
        if (count < 3)
            (void)bytes.SetSize(0);   // without an offset the image replaces the BLOB; shrinking cannot fail
        if (!bytes.PutDataAt(VSize(target), image.GetDataPtr(), VSize(length)))
            err = kDS_NoMemory;
        else if (!SetBlobParam(inLink, 2, bytes.GetDataPtr(), int64_t(bytes.GetDataSize())))
            err = kDS_NoTarget;
    }
    const bool ok = ReportDataSourceError(inLink->fBlock, err, CV_Blob, false, blobvar_kMsgVariable);
    if (ok && count >= 3 && !star)
        SetLongParam(inLink, 3, int32_t(target + int64_t(image.GetDataSize())));
    valuecmds::SetOK(inLink, ok);
}

void do_BlobToVar(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    VMemoryBuffer<> bytes;
    if (!GetBlobParam(inLink, 1, bytes)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const int64_t offset = count >= 3 ? GetLongParam(inLink, 3) : 0;
    if (offset < 0 || offset >= int64_t(bytes.GetDataSize())) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    Cell value;
    blobvar_Undefined(value);
    int64_t consumed = 0;
    VError read = VE_OK;
    {
        // A damaged image only makes the command fail: the stream errors it
        // leaves are dropped.
        StErrorDrop dropped;
        VConstPtrStream stream(static_cast<const char*>(bytes.GetDataPtr()) + offset,
                               VSize(int64_t(bytes.GetDataSize()) - offset));
        read = stream.OpenReading();
        if (read == VE_OK)
            read = ReadMarkedChampVarFromStream(&stream, &value, runtime8zLink::LanguageContextOf(inLink));
        consumed = stream.GetPos();
        (void)stream.CloseReading();   // reading memory cannot fail to close
    }
    if (read != VE_OK) {
        DisposeCV(&value);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VRefPtr<VDataSource> target;
    target.Adopt(CreateDataSource(inLink, 2, false));
    if (!target) {
        DisposeCV(&value);
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The value is handed over to the variable.
    const EDataSourceError err = target->SetValue(value, kDSOpt_HandOver | kDSOpt_Convert);
    const bool ok = ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, blobvar_kMsgVariable);
    if (ok && count >= 3)
        SetLongParam(inLink, 3, int32_t(offset + consumed));
    valuecmds::SetOK(inLink, ok);
}

}  // namespace

void InstallCommands_blobvars()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_VariableToBlob, &do_VarToBlob},
        {kCmd_BlobToVariable, &do_BlobToVar},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
