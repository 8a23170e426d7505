// The comments of design objects and their records.
#include "methods/VCommentManager.h"

#include <algorithm>
#include <cstring>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "platform/core/VBlob.h"
#include "platform/engine/DB8Z.h"
#include "platform/text/VStyledText.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

constexpr uint32_t kCommentMarker = 0x4845434F;
constexpr uint32_t kCommentVersion = 128;
constexpr size_t kHeaderSize = 12;
constexpr size_t kReservedSize = 16;

bool HasCommentHalf(uint32_t inWord) { return (inWord >> 16) == 0x4845 || (inWord & 0xFFFF) == 0x4845; }

uint32_t ReadWord(const uint8_t* inBytes, bool inSwap)
{
    uint32_t word = 0;
    std::memcpy(&word, inBytes, sizeof word);
    return inSwap ? __builtin_bswap32(word) : word;
}

bool IsRTF(const VString& inText) { return VStyledText::IsRTF(inText); }

// The styled text of a stored text, span or RTF; false when it does not parse.
bool ParseStored(const VString& inText, VStyledText& outText)
{
    return IsRTF(inText) ? VStyledText::ParseRTF(inText, outText) : VStyledText::ParseSpan(inText, outText);
}

// The design lock of an object's comment, by its resource type.
const char* LockKindOf(uint32_t inType)
{
    switch (inType) {
        case VCommentManager::kMethodComment:
            return V8ZUserLock::kMethodComment;
        case VCommentManager::kFormComment:
            return V8ZUserLock::kFormComment;
        case VCommentManager::kGroupComment:
            return V8ZUserLock::kGroupComment;
        default:
            return nullptr;
    }
}

V8ZUserLock* AcquireCommentLock(V8ZDatabase* inDatabase, const char* inKind, int32_t inID, const char* inMessage,
                                uint32_t inOptions)
{
    V8ZUserLockManager* locks = inDatabase != nullptr ? inDatabase->GetUserLockManager() : nullptr;
    if (locks == nullptr || inKind == nullptr)
        return nullptr;
    return locks->AcquireWithOptions(inMessage, "LOCKED_CS_ExplainCantEdit", nullptr, inOptions, {{inKind, inID}});
}

}   // namespace

// ---- VComment

VComment::~VComment()
{
    if (fLock != nullptr)
        fLock->Release();
    if (fTableContext != nullptr) {
        if (fTableLock != nullptr)
            fTableContext->UnlockTableDefinition(fTableLock);
        fTableContext->Release();
    }
}

void VComment::Export(VString& outText, int32_t inFormat) const
{
    // A stored text that does not parse is given as it stands.
    VStyledText styled;
    switch (inFormat) {
        case kFormat_Plain:
            outText = IsRTF(fText) ? (ParseStored(fText, styled) ? styled.GetPlainText() : fText)
                                   : VCommentManager::PlainOfSpan(fText);
            break;
        case kFormat_RTF:
            outText = !IsRTF(fText) && ParseStored(fText, styled) ? styled.ToRTF() : fText;
            break;
        case kFormat_Span:
            outText = IsRTF(fText) && ParseStored(fText, styled) ? styled.ToSpan() : fText;
            break;
        default:
            break;
    }
}

void VComment::Import(const VString& inText, int32_t inFormat)
{
    if (inFormat != kFormat_RTF && inFormat != kFormat_Span)
        return;
    if (fText.EqualToStringRaw(inText))
        return;
    fText = inText;
    fModified = true;
}

bool VComment::Save()
{
    if (!IsWritable() || !fModified)
        return false;
    if (fTable != nullptr) {
        VString text = fText;
        VString plain;
        Export(plain, kFormat_Plain);
        if (fField != 0)
            SetFieldComment(fTable, fField, text, plain, nullptr);
        else
            SetTableComment(fTable, text, plain, fTableContext);
        fModified = false;
        return true;
    }
    if (fContainer == nullptr)
        return false;
    const std::vector<uint8_t> record = VCommentManager::MakeCommentRecord(fText);
    const int16_t err =
        fContainer->AddResData(record.data(), int32_t(record.size()), fType, fID, nullptr, nullptr, true);
    if (err != 0)
        return false;
    fModified = false;
    return true;
}

void VComment::GetInfo(CPseudoResContainer** outContainer, uint32_t* outType, int32_t* outID) const
{
    if (outContainer != nullptr)
        *outContainer = fContainer;
    if (outType != nullptr)
        *outType = fType;
    if (outID != nullptr)
        *outID = fID;
}

void VComment::GetInfo(VDB8ZTableProxy** outTable, int16_t* outField) const
{
    if (outTable != nullptr)
        *outTable = fTable;
    if (outField != nullptr)
        *outField = fField;
}

// ---- VCommentManager

VComment* VCommentManager::LoadObjectComment(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID, bool inReadOnly,
                                             uint32_t inLockOptions)
{
    CPseudoResContainer* container = inDatabase != nullptr ? inDatabase->GetFirstResourceContainer() : nullptr;
    if (container == nullptr)
        return nullptr;
    auto* comment = new VComment;
    comment->fContainer = container;
    comment->fType = inType;
    comment->fID = inID;
    if (!inReadOnly) {
        const char* message = inType == kFormComment ? "LOCKED_CS_FormComment" : "LOCKED_CS_MethodComment";
        comment->fLock = AcquireCommentLock(inDatabase, LockKindOf(inType), inID, message, inLockOptions);
    }
    VBlobWithPtr data;
    bool swap = false;
    if (container->GetResBlob(inType, inID, false, data, &swap) == 0 && data.GetSize() > 0)
        (void)GetRtfFromData(data.GetDataPtr(), data.GetSize(), inType, comment->fText, swap);
    return comment;
}

VComment* VCommentManager::LoadTableComment(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, bool inReadOnly,
                                            uint32_t inLockOptions)
{
    if (inTable == nullptr)
        return nullptr;
    auto* comment = new VComment;
    comment->fTable = inTable;
    CDB8ZBase* base = inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr;
    if (!inReadOnly && base != nullptr) {
        comment->fTableContext = base->NewContext();
        VRefPtr<CDB8ZTable> table(inTable->RetainDB8ZTable(), false);
        VValueBag holder;
        if (comment->fTableContext != nullptr && table)
            comment->fTableLock = comment->fTableContext->LockTableDefinition(
                table.Get(), 0, (inLockOptions & V8ZUserLockManager::kLockOption_Retry) != 0 ? -1 : 0, &holder);
    }
    (void)GetTableComment(inTable, comment->fText);
    return comment;
}

VComment* VCommentManager::LoadFieldComment(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int16_t inField,
                                            bool inReadOnly, uint32_t inLockOptions)
{
    if (inTable == nullptr || inField < 1)
        return nullptr;
    auto* comment = new VComment;
    comment->fTable = inTable;
    comment->fField = inField;
    // One lock per field of each table.
    if (!inReadOnly)
        comment->fLock =
            AcquireCommentLock(inDatabase, V8ZUserLock::kFieldComment, int32_t(inTable->GetTableNo()) * 65536 + inField,
                               "LOCKED_CS_FieldComment", inLockOptions);
    (void)GetFieldComment(inTable, inField, comment->fText);
    return comment;
}

bool VCommentManager::GetRtfFromData(const void* inData, size_t inLength, uint32_t inType, VString& outText,
                                     bool inSwap)
{
    outText.Clear();
    if (!HasCommentHalf(inType) || inData == nullptr || inLength < kHeaderSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    if (!HasCommentHalf(ReadWord(bytes, inSwap)) || ReadWord(bytes + 4, inSwap) != kCommentVersion)
        return false;
    const uint32_t length = ReadWord(bytes + 8, inSwap);
    if (length > inLength - kHeaderSize)
        return false;
    std::vector<UniChar> units(length / 2);
    std::memcpy(units.data(), bytes + kHeaderSize, units.size() * sizeof(UniChar));
    if (inSwap)
        for (UniChar& unit : units)
            unit = UniChar(__builtin_bswap16(unit));
    outText = VString(units.data(), VIndex(units.size()));
    return true;
}

std::vector<uint8_t> VCommentManager::MakeCommentRecord(const VString& inText)
{
    const uint32_t length = uint32_t(inText.GetLength()) * sizeof(UniChar);
    std::vector<uint8_t> record(kHeaderSize + length + kReservedSize, 0);
    const uint32_t header[3] = {kCommentMarker, kCommentVersion, length};
    std::memcpy(record.data(), header, sizeof header);
    if (length > 0)
        std::memcpy(record.data() + kHeaderSize, inText.GetCPointer(), length);
    return record;
}

VString VCommentManager::PlainOfSpan(const VString& inSpan)
{
    VStyledText styled;
    return VStyledText::ParseSpan(inSpan, styled) ? styled.GetPlainText() : inSpan;
}

}   // namespace ovak
