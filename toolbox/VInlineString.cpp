// The operations of VInlineString over the shared string buffer
// (VStringBuffer in VString.h): sharing, releasing, private copies before
// export, and the process-wide tag counter.
#include "toolbox/VInlineString.h"

#include <atomic>
#include <cstring>

#include "platform/core/VError.h"

namespace ovak {

uint32_t __VInlineString_tag = 0;

uint32_t VInlineString::NextTag()
{
    // No lock, as the tags are hints; the relaxed access keeps concurrent
    // draws free of undefined behaviour (they may still draw the same tag).
    std::atomic_ref<uint32_t> counter(__VInlineString_tag);
    uint32_t tag = counter.load(std::memory_order_relaxed) + 1;
    counter.store(tag, std::memory_order_relaxed);
    return tag;
}

void VInlineString::_NewTag()
{
    fTag = NextTag();
}

bool VInlineString::InitWithUniChars(const UniChar* inUnits, VIndex inCount)
{
    _NewTag();
    fLength = 0;
    fString = nullptr;
    fMaxLength = 0;
    if (inCount < 1)
        return true;
    UniChar* buffer = VStringBuffer::Allocate(inCount);
    if (buffer == nullptr) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    if (inUnits != nullptr)
        std::memcpy(buffer, inUnits, size_t(inCount) * sizeof(UniChar));
    else
        std::memset(buffer, 0, size_t(inCount) * sizeof(UniChar));
    buffer[inCount] = 0;
    fString = buffer;
    fLength = inCount;
    fMaxLength = inCount;
    return true;
}

void VInlineString::InitWithString(const VInlineString& inOther)
{
    UniChar* buffer = inOther.fString;
    VIndex capacity = inOther.fMaxLength;
    VStringBuffer::Retain(buffer, capacity);
    fString = buffer;
    fLength = inOther.fLength;
    fMaxLength = capacity;
    _NewTag();
}

void VInlineString::FromString(const VInlineString& inOther)
{
    UniChar* buffer = inOther.fString;
    if (buffer == fString)
        return;
    VIndex capacity = inOther.fMaxLength;
    VIndex length = inOther.fLength;
    // Take the new share before dropping ours: the other may live in a
    // record that only our buffer keeps alive.
    VStringBuffer::Retain(buffer, capacity);
    ReleaseBuffer();
    fString = buffer;
    fMaxLength = capacity;
    fLength = length;
}

void VInlineString::FromString(const VString& inString)
{
    if (fString != nullptr && inString.GetCPointer() == fString)
        return;
    VIndex length = 0;
    VIndex capacity = 0;
    UniChar* buffer = inString.RetainBuffer(length, capacity);
    if (buffer == nullptr && !inString.IsEmpty()) {
        // No memory for a share: keep the old text rather than a wrong one.
        return;
    }
    ReleaseBuffer();
    fString = buffer;
    fLength = length;
    fMaxLength = capacity;
}

bool VInlineString::AssignUnitsInPlace(const UniChar* inUnits, VIndex inCount)
{
    UniChar* buffer = fString;
    if (buffer == nullptr || inUnits == nullptr || inCount < 1 || inCount > fMaxLength ||
        VStringBuffer::GetCount(buffer, fMaxLength) != 1)
        return false;
    // The units may lie in this very buffer.
    std::memmove(buffer, inUnits, size_t(inCount) * sizeof(UniChar));
    buffer[inCount] = 0;
    fLength = inCount;
    _NewTag();
    return true;
}

void VInlineString::FromUniChar(UniChar inChar)
{
    ReleaseBuffer();
    fString = nullptr;
    fLength = 0;
    fMaxLength = 0;
    UniChar* buffer = VStringBuffer::Allocate(1);
    if (buffer == nullptr) {
        vThrowError(VE_MEMORY_FULL);
        return;
    }
    buffer[0] = inChar;
    buffer[1] = 0;
    fString = buffer;
    fLength = 1;
    fMaxLength = 1;
}

void VInlineString::RetainInPlace()
{
    UniChar* buffer = fString;
    if (buffer == nullptr)
        return;
    VStringBuffer::Retain(buffer, fMaxLength);
    _NewTag();
}

void VInlineString::ReleaseBuffer()
{
    UniChar* buffer = fString;
    if (buffer != nullptr)
        VStringBuffer::Release(buffer, fMaxLength);
}

bool VInlineString::PrepareForExport()
{
    UniChar* buffer = fString;
    if (buffer != nullptr && (VStringBuffer::GetCount(buffer, fMaxLength) > 1 || fMaxLength != fLength))
        return _Copy();
    return true;
}

bool VInlineString::_Copy()
{
    UniChar* old = fString;
    VIndex length = fLength;
    UniChar* buffer = VStringBuffer::Allocate(length);
    if (buffer == nullptr) {
        ReleaseBuffer();
        fString = nullptr;
        fLength = 0;
        fMaxLength = 0;
        _NewTag();
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    if (old != nullptr && length > 0)
        std::memcpy(buffer, old, size_t(length) * sizeof(UniChar));
    buffer[length] = 0;
    ReleaseBuffer();
    fString = buffer;
    fMaxLength = length;
    _NewTag();
    return true;
}

}  // namespace ovak
