// The language parameter list: cells in one relocatable handle, conversions
// through value data sources over the cells, and the stream forms built on
// the variable buffer's value coder. Counts and lengths read from a stream
// are checked against the bytes that carry them before anything is made.
#include "values/calling/VLanguageParameterList.h"

#include <cstring>
#include <string>
#include <utility>

#include "values/context/V8ZPointer.h"
#include "platform/core/VError.h"
#include "platform/core/VValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/VariableBuffer.h"
#include "values/detail/CellSlots.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSources.h"

using ovak::VError;

namespace {

using Cell = champvar_template<256>;
constexpr int32_t kCellSize = int32_t(sizeof(Cell));

void pl_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// A handle of n undefined cells, null when memory is short.
char** pl_NewCells(int32_t inCount)
{
    if (inCount <= 0 || inCount > INT32_MAX / kCellSize)
        return nullptr;
    char** h = nouvhandle(inCount * kCellSize);
    if (h == nullptr)
        return nullptr;
    Cell* cells = reinterpret_cast<Cell*>(*h);
    for (int32_t i = 0; i < inCount; ++i)
        pl_Undefined(cells[i]);
    return h;
}

void pl_DisposeCells(char**& ioHandle, int32_t inCount)
{
    if (ioHandle == nullptr)
        return;
    Cell* cells = reinterpret_cast<Cell*>(*ioHandle);
    for (int32_t i = 0; i < inCount; ++i)
        DisposeCV(&cells[i]);
    effhandle(ioHandle);
    ioHandle = nullptr;
}

// The toolbox error of a value the buffer could not take.
VError pl_BufferError(short inCode)
{
    if (inCode == -108)
        return ovak::VE_MEMORY_FULL;
    if (inCode == kBuffCannotWrite)
        return ovak::VE_UNIMPLEMENTED;
    return ovak::VE_UNKNOWN_ERROR;
}

// Raises the error unless the task already has one, and sets it on the
// stream when the stream has none.
VError pl_Fail(ovak::VStream* ioStream, VError inError)
{
    if (ovak::VErrorContext::Current().GetLastErrorCode() == ovak::VE_OK)
        (void)ovak::vThrowError(inError);
    if (ioStream != nullptr && ioStream->GetLastError() == ovak::VE_OK)
        (void)ioStream->SetError(inError);
    return inError;
}

VError pl_WriteBuffer(ovak::VStream* ioStream, buffertemp* inBuffer, const int32_t* inCount)
{
    if (inCount != nullptr)
        (void)ioStream->PutLong(*inCount);
    const int32_t length = GetBuffLen(inBuffer);
    (void)ioStream->PutLong(length);
    if (length > 0)
        (void)ioStream->PutData(GetBuffPtr(inBuffer), ovak::VSize(length));
    return ioStream->GetLastError();
}

// Reads L bytes into a new handle. outHandle stays null when L is 0, when
// memory is short (the caller stops quietly) or on a stream error (returned).
VError pl_ReadBytes(ovak::VStream* ioStream, int32_t inLength, char**& outHandle)
{
    outHandle = nullptr;
    if (inLength <= 0)
        return ovak::VE_OK;
    char** h = nouvhandle(inLength);
    if (h == nullptr)
        return ovak::VE_OK;
    VError err = ioStream->GetData(*h, ovak::VSize(inLength));
    if (err != ovak::VE_OK) {
        effhandle(h);
        return err;
    }
    outHandle = h;
    return ovak::VE_OK;
}

ovak::VRefPtr<VDataSource> pl_Source(Cell* inCell)
{
    return ovak::AdoptRef<VDataSource>(
        new VDataSource_value(inCell, inCell->fKind == CV_Undefined, kDSOpt_Convert));
}

V8ZPointer* pl_Pointer(const Cell& inCell)
{
    return inCell.fKind == CV_Pointer ? cvdetail::CellPtr<V8ZPointer>(inCell) : nullptr;
}

}  // namespace

VLanguageParameterList::VLanguageParameterList(int inCount, unsigned char inResultKind)
{
    fValues = pl_NewCells(inCount);
    if (fValues == nullptr)
        return;
    fCount = inCount;
    GetCells()[0].fKind = inResultKind;
}

VLanguageParameterList::~VLanguageParameterList()
{
    _Dispose();
}

void VLanguageParameterList::_Dispose()
{
    pl_DisposeCells(fValues, fCount);
    fCount = 0;
}

void VLanguageParameterList::swap(VLanguageParameterList& ioOther)
{
    std::swap(fValues, ioOther.fValues);
    std::swap(fCount, ioOther.fCount);
}

champvar_template<256>* VLanguageParameterList::GetCells() const
{
    return fValues != nullptr ? reinterpret_cast<Cell*>(*fValues) : nullptr;
}

champvar_template<256>* VLanguageParameterList::_Cell(int inIndex) const
{
    return inIndex >= 0 && inIndex < fCount ? GetCells() + inIndex : nullptr;
}

void VLanguageParameterList::SetBool(int inIndex, bool inValue)
{
    if (Cell* c = _Cell(inIndex))
        (void)pl_Source(c)->SetBool(inValue);
}

void VLanguageParameterList::SetLong(int inIndex, int inValue)
{
    if (Cell* c = _Cell(inIndex))
        (void)pl_Source(c)->SetLong(inValue);
}

void VLanguageParameterList::SetText(int inIndex, const ovak::VString& inValue)
{
    if (Cell* c = _Cell(inIndex))
        (void)pl_Source(c)->SetString(inValue);
}

VError VLanguageParameterList::SetVValue(int inIndex, const ovak::VValueSingle& inValue)
{
    Cell* c = _Cell(inIndex);
    if (c == nullptr)
        return ovak::VE_UNIMPLEMENTED;
    Cell value;
    pl_Undefined(value);
    if (VValueToCV(inValue, &value) != 0) {
        DisposeCV(&value);
        return ovak::VE_MEMORY_FULL;
    }
    EDataSourceError err = pl_Source(c)->SetValue(value, kDSOpt_Convert);
    DisposeCV(&value);
    return err == kDS_OK ? ovak::VE_OK : ovak::VE_UNIMPLEMENTED;
}

void VLanguageParameterList::SetValue(int inIndex, const champvar_template<256>& inValue)
{
    if (Cell* c = _Cell(inIndex)) {
        DisposeCV(c);
        std::memcpy(c, &inValue, sizeof(Cell));
    }
}

void VLanguageParameterList::SetJSONObject(int inIndex, ovak::VJSONObject* inObject)
{
    if (Cell* c = _Cell(inIndex)) {
        DisposeCV(c);
        pl_Undefined(*c);
        c->fKind = CV_Object;
        (void)pl_Source(c)->SetJSONObject(inObject);
    }
}

void VLanguageParameterList::SetJSONValue(int inIndex, const ovak::VJSONValue& inValue, unsigned int inOptions)
{
    Cell* c = _Cell(inIndex);
    if (c == nullptr)
        return;
    Cell converted;
    std::memcpy(&converted, c, sizeof(Cell));
    bool owns = false;
    if (VJSONValueToCV(inValue, converted, inOptions, &owns) != 0) {
        if (owns)
            DisposeCV(&converted);
        return;
    }
    if (owns) {
        DisposeCV(c);
        std::memcpy(c, &converted, sizeof(Cell));
    } else {
        std::memcpy(c, &converted, sizeof(Cell));
    }
}

bool VLanguageParameterList::GetBool(int inIndex) const
{
    Cell* c = _Cell(inIndex);
    bool value = false;
    if (c == nullptr || pl_Source(c)->GetBool(value) != kDS_OK)
        return false;
    return value;
}

int32_t VLanguageParameterList::GetLong(int inIndex) const
{
    Cell* c = _Cell(inIndex);
    int32_t value = 0;
    if (c == nullptr || pl_Source(c)->GetLong(value) != kDS_OK)
        return 0;
    return value;
}

void VLanguageParameterList::GetJSONValue(int inIndex, ovak::VJSONValue& outValue, unsigned int inOptions) const
{
    outValue = ovak::VJSONValue();
    Cell* c = _Cell(inIndex);
    if (c == nullptr || CVToVJSONValue(*c, outValue, inOptions) != 0)
        outValue = ovak::VJSONValue();
}

VError VLanguageParameterList::WriteToStream(ovak::VStream* ioStream, VDBLanguageContext* inContext) const
{
    if (fCount == 0) {
        (void)ioStream->PutLong(0);
        (void)ioStream->PutLong(0);
        return ioStream->GetLastError();
    }
    CBufferTemp buffer(ioStream->NeedSwap() ? 1 : 0, 1);
    for (int32_t i = 0; i < fCount; ++i) {
        short code = AddChampVarToBuff(buffer.GetBuffer(), GetCells() + i, inContext);
        if (code != 0)
            return pl_Fail(ioStream, pl_BufferError(code));
    }
    return pl_WriteBuffer(ioStream, buffer.GetBuffer(), &fCount);
}

VError VLanguageParameterList::ReadFromStream(ovak::VStream* ioStream)
{
    _Dispose();
    const int32_t count = ioStream->GetLong();
    const int32_t length = ioStream->GetLong();
    if (ioStream->GetLastError() != ovak::VE_OK)
        return ioStream->GetLastError();
    if (count == 0)
        return ovak::VE_OK;
    // Every value takes at least one byte: a larger count is not a list.
    if (count < 0 || length < count)
        return pl_Fail(ioStream, ovak::VE_MEMORY_FULL);
    char** bytes = nullptr;
    VError err = pl_ReadBytes(ioStream, length, bytes);
    if (err != ovak::VE_OK || bytes == nullptr)
        return err;
    VLanguageParameterList read(count, CV_Undefined);
    bool complete = read.GetCount() == count;
    if (complete) {
        buffertemp buffer;
        InitBufTempForRead(&buffer, ioStream->NeedSwap() ? 1 : 0, bytes);
        for (int32_t i = 0; i < count && complete; ++i) {
            Cell value;
            if (GetChampVarFromBuff(&buffer, &value, nullptr) != 0) {
                complete = false;
                break;
            }
            read.SetValue(i, value);
        }
    }
    effhandle(bytes);
    if (!complete)
        return pl_Fail(nullptr, ovak::VE_MEMORY_FULL);
    swap(read);
    return ovak::VE_OK;
}

VError VLanguageParameterList::WriteParamsToStream(ovak::VStream* ioStream, VDBLanguageContext* inContext) const
{
    if (fCount == 0) {
        (void)ioStream->PutLong(0);
        (void)ioStream->PutLong(0);
        return ioStream->GetLastError();
    }
    CBufferTemp buffer(ioStream->NeedSwap() ? 1 : 0, 1);
    // The pointed values travel with placeholders instead of the pointers.
    std::vector<ovak::VRefPtr<V8ZPointer>> pointers;
    for (int32_t i = 1; i < fCount; ++i) {
        const short code = AddChampVarToBuff_WithResolvedPointer(buffer.GetBuffer(), GetCells() + i, inContext, pointers);
        if (code != 0)
            return pl_Fail(ioStream, ovak::VE_MEMORY_FULL);
    }
    return pl_WriteBuffer(ioStream, buffer.GetBuffer(), &fCount);
}

VError VLanguageParameterList::ReadResultFromStream(ovak::VStream* ioStream)
{
    const int32_t length = ioStream->GetLong();
    if (ioStream->GetLastError() != ovak::VE_OK || length <= 0)
        return ioStream->GetLastError();
    char** bytes = nullptr;
    VError err = pl_ReadBytes(ioStream, length, bytes);
    if (err != ovak::VE_OK || bytes == nullptr)
        return err;
    buffertemp buffer;
    InitBufTempForRead(&buffer, ioStream->NeedSwap() ? 1 : 0, bytes);
    Cell value;
    const bool read = GetChampVarFromBuff(&buffer, &value, nullptr) == 0;
    effhandle(bytes);
    if (!read)
        return pl_Fail(nullptr, ovak::VE_MEMORY_FULL);
    Cell* result = _Cell(0);
    if (result == nullptr) {
        DisposeCV(&value);
        return ovak::VE_OK;
    }
    if (result->fKind != CV_Undefined && result->fKind != value.fKind) {
        (void)copycv_adjustetype(&value, result, false, false);
        DisposeCV(&value);
    } else {
        SetValue(0, value);
    }
    return ovak::VE_OK;
}

VError VLanguageParameterList::ReadPointerValuesFromStream(ovak::VStream* ioStream, VDBLanguageContext* inContext)
{
    const int32_t pairs = ioStream->GetLong();
    const int32_t length = ioStream->GetLong();
    if (ioStream->GetLastError() != ovak::VE_OK)
        return ioStream->GetLastError();
    if (pairs < 1)
        return ovak::VE_OK;
    char** bytes = nullptr;
    VError err = pl_ReadBytes(ioStream, length, bytes);
    if (err != ovak::VE_OK || bytes == nullptr)
        return err;
    buffertemp buffer;
    InitBufTempForRead(&buffer, ioStream->NeedSwap() ? 1 : 0, bytes);
    for (int32_t k = 0; k < pairs; ++k) {
        unsigned char number[256] = {0};
        if (GetStrFromBuf(&buffer, number) != 0)
            break;
        Cell value;
        if (GetChampVarFromBuff(&buffer, &value, inContext) != 0)
            break;
        std::string digits(reinterpret_cast<const char*>(number + 1), number[0]);
        int32_t index = 0;
        bool numeric = !digits.empty() && digits.size() <= 9;
        for (char d : digits) {
            if (d < '0' || d > '9') {
                numeric = false;
                break;
            }
            index = index * 10 + (d - '0');
        }
        if (numeric && index > 0 && index < fCount) {
            if (V8ZPointer* pointer = pl_Pointer(GetCells()[index])) {
                ovak::VRefPtr<VDataSource> target =
                    ovak::AdoptRef<VDataSource>(new VDataSource_variable(inContext, pointer, kDSOpt_Convert));
                (void)target->SetValue(value, kDSOpt_Convert);
            }
        }
        DisposeCV(&value);
    }
    effhandle(bytes);
    return ovak::VE_OK;
}
