// The comments of design objects and their records.
#include "methods/VCommentManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VBlob.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "toolbox/VBagKey.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/text/VStyledText.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

// Loads, edits and stores styled comments that belong either to a resource record or to a table or
// field. The loaders build a VComment that remembers where its text came from and, unless
// read-only, asks for a lock that its destructor gives back. Import, Append and ReplaceTags change
// the text and mark it modified, and Save writes it to its origin. The automatic comment chains
// these steps: load the template, replace its tags, append it, save. The last functions turn an
// older layout, with separate style runs, into the record that the loaders read.
constexpr uint32_t kCommentMarker = 0x4845434F;
constexpr uint32_t kCommentVersion = 128;
constexpr size_t kHeaderSize = 12;
constexpr size_t kReservedSize = 16;

// Accepts the value in either half of the word: 0x4845434F passes by its upper half, 0x434F4845 by
// its lower. Used for resource types as well as for the first word of a record.
bool HasCommentHalf(uint32_t inWord) { return (inWord >> 16) == 0x4845 || (inWord & 0xFFFF) == 0x4845; }

uint32_t ReadWord(const uint8_t* inBytes, bool inSwap)
{
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for a
    // 32-bit word.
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
            // A type without a lock kind gives null, which AcquireCommentLock answers with no lock
            // at all.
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
    // The table definition lock was obtained through the context, so it is given back before the
    // context is released.
    if (fLock != nullptr)
        fLock->Release();
    if (fTableContext != nullptr) {
        if (fTableLock != nullptr)
            fTableContext->UnlockTableDefinition(fTableLock);
        fTableContext->Release();
    }
}

// Converts only when the stored form differs from the wanted one; RTF asked of an RTF text is
// handed over untouched. An unknown format leaves outText as the caller passed it.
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

// Takes RTF and span texts only; a plain format is ignored without notice. An identical text does
// not set the modified flag, so a later Save has nothing to write.
void VComment::Import(const VString& inText, int32_t inFormat)
{
    if (inFormat != kFormat_RTF && inFormat != kFormat_Span)
        return;
    if (fText.EqualToStringRaw(inText))
        return;
    fText = inText;
    fModified = true;
}

// The comment has no container or table, so Save returns false for it. It serves as a text to work
// on, such as the automatic comment's template.
VComment* VComment::CreateDetached(const VString& inText)
{
    auto* comment = new VComment;
    comment->fText = inText;
    comment->fModified = true;
    return comment;
}

void VComment::Append(const VComment& inOther)
{
    VStyledText mine, theirs;
    // A stored text that does not parse is taken as plain text.
    if (!ParseStored(fText, mine))
        mine = VStyledText(fText);
    if (!ParseStored(inOther.fText, theirs))
        theirs = VStyledText(inOther.fText);
    // An empty range at the end makes the replacement an insertion. No separator is added, so a
    // line break between the two has to be in one of the texts. The result is stored as RTF even
    // if both were spans.
    const int32_t end = mine.GetLength();
    mine.Replace(end, end, theirs);
    fText = mine.ToRTF();
    fModified = true;
}

void VComment::ReplaceTags(const VString& inUser, const VString& inDate, const VString& inTime)
{
    VStyledText text;
    if (!ParseStored(fText, text))
        text = VStyledText(fText);
    // Tags are searched in this copy, not in the text being changed, so a user name that itself
    // contains "#D" is not replaced again.
    const VString shown = text.GetText();
    const UniChar* plain = shown.GetCPointer();
    const size_t length = size_t(shown.GetLength());
    // From the last tag to the first, so that the offsets before stay true.
    for (size_t at = length >= 2 ? length - 2 : SIZE_MAX; at != SIZE_MAX; at = at == 0 ? SIZE_MAX : at - 1) {
        if (plain[at] != '#')
            continue;
        const VString* replacement = plain[at + 1] == 'N'   ? &inUser
                                     : plain[at + 1] == 'D' ? &inDate
                                     : plain[at + 1] == 'H' ? &inTime
                                                            : nullptr;
        if (replacement == nullptr)
            continue;
        // The replacement takes the style of the '#' character, so it looks like the tag it stands
        // in for.
        const VStyledText tag = text.Slice(int32_t(at), int32_t(at) + 1);
        const VTextStyle style = tag.GetRuns().empty() ? VTextStyle{} : tag.GetRuns().front().fStyle;
        text.Replace(int32_t(at), int32_t(at) + 2, VStyledText(*replacement, style));
    }
    fText = text.ToRTF();
    fModified = true;
}

// False also means that there was nothing to write, not only that writing failed. When the
// resource cannot be written the modified flag stays set, so the call can be repeated.
bool VComment::Save()
{
    if (!IsWritable() || !fModified)
        return false;
    if (fTable != nullptr) {
        VString text = fText;
        VString plain;
        Export(plain, kFormat_Plain);
        // Field 0 stands for the table itself; LoadFieldComment refuses numbers below 1, so the
        // two cases cannot mix. The plain form is passed along with the stored text.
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
        // The retry option becomes a timeout argument of -1, otherwise 0 is passed. Without a
        // context or a table no lock is requested, and the comment is still returned.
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

// Both the resource type and the record's first word must pass the marker test, and the version
// must match. outText is cleared first, so it is empty after a refusal.
bool VCommentManager::GetRtfFromData(const void* inData, size_t inLength, uint32_t inType, VString& outText,
                                     bool inSwap)
{
    outText.Clear();
    if (!HasCommentHalf(inType) || inData == nullptr || inLength < kHeaderSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    if (!HasCommentHalf(ReadWord(bytes, inSwap)) || ReadWord(bytes + 4, inSwap) != kCommentVersion)
        return false;
    // The length counts bytes, not characters. It is compared with what follows the header, which
    // cannot wrap below zero because shorter data was refused above. The reserved bytes at the end
    // are not required.
    const uint32_t length = ReadWord(bytes + 8, inSwap);
    if (length > inLength - kHeaderSize)
        return false;
    // An odd last byte is dropped: a length of 7 gives 3 units.
    std::vector<UniChar> units(length / 2);
    if (!units.empty())   // an empty vector's data may be null, which memcpy never takes
        std::memcpy(units.data(), bytes + kHeaderSize, units.size() * sizeof(UniChar));
    if (inSwap)
        for (UniChar& unit : units)
            unit = UniChar(__builtin_bswap16(unit));
    outText = VString(units.data(), VIndex(units.size()));
    return true;
}

// Lays out marker, version, byte length, UTF-16 text and reserved bytes in the machine's order.
// "AB" has a length of 4 and makes a record of 12 + 4 + 16 = 32 bytes. The vector starts zeroed,
// which fills the reserved part.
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

namespace {

const StBagKeyWithDefault<bool, VBoolean> kAutoCommentActivated("kestrune/general/auto_comment", "activated", false);
const StBagKeyWithDefault<VString, VString> kAutoCommentTemplate("kestrune/general/auto_comment", "use_template",
                                                                 VString());

}   // namespace

// The setting holds base64 of UTF-8 text. An absent, empty or undecodable setting gives null,
// which the caller takes as no automatic comment to add.
VComment* VCommentManager::LoadAutoCommentTemplate(V8ZDatabase* inDatabase)
{
    const VPreferences* settings = inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr;
    VString encoded;
    if (settings == nullptr || !settings->GetValue(kAutoCommentTemplate, encoded) || encoded.IsEmpty())
        return nullptr;
    std::string bytes;
    if (!vBase64Decode(encoded.ToStdString(), bytes, EBase64Reading::kLenient) || bytes.empty())
        return nullptr;
    VString text;
    text.FromUTF8(bytes.data(), VIndex(bytes.size()));
    return text.IsEmpty() ? nullptr : VComment::CreateDetached(text);
}

bool VCommentManager::UpdateCommentWithAutoCommentIfNecessary(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID,
                                                              const VTime& inNow)
{
    const VPreferences* settings = inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr;
    if (settings == nullptr || !settings->GetValue(kAutoCommentActivated))
        return false;
    VRefPtr<VComment> stamp = AdoptRef(LoadAutoCommentTemplate(inDatabase));
    // Loaded only once a template exists, so that no lock is requested for nothing. The reference
    // pointers release both comments on each way out, and with the object's comment goes its lock.
    VRefPtr<VComment> comment = AdoptRef(stamp ? LoadObjectComment(inDatabase, inType, inID, false, 1) : nullptr);
    if (!stamp || !comment)
        return false;
    VString user, date, time;
    V8ZUserLockManager::GetCurrentUserName(user);
    // Without an international manager date and time stay empty, and their tags are replaced with
    // nothing.
    if (const VIntlMgr* intl = VIntlMgr::GetDefaultMgr()) {
        intl->FormatDate(inNow, 2, false, date);
        intl->FormatTime(inNow, 0, time);
    }
    stamp->ReplaceTags(user, date, time);
    comment->Append(*stamp);
    return comment->Save();
}

namespace {

// A reader of native words over bytes that refuses to go past their end.
class CommentCursor {
public:
    CommentCursor(const uint8_t* inBytes, size_t inSize) : fAt(inBytes), fEnd(inBytes + inSize) {}
    template <typename T>
    bool Read(T& outValue)
    {
        // Compares the bytes left instead of advancing first, so the position never passes the
        // end. A failed read leaves both the position and outValue unchanged.
        if (size_t(fEnd - fAt) < sizeof(T))
            return false;
        std::memcpy(&outValue, fAt, sizeof(T));
        fAt += sizeof(T);
        return true;
    }
    // inCount bytes from here; null when fewer remain.
    const uint8_t* Take(size_t inCount)
    {
        // A count of 0 succeeds even at the very end, which lets ConvertComment accept an empty
        // run block or an empty text.
        if (size_t(fEnd - fAt) < inCount)
            return nullptr;
        const uint8_t* block = fAt;
        fAt += inCount;
        return block;
    }

private:
    const uint8_t* fAt;
    const uint8_t* fEnd;
};

// The stored size of one run, the sum of the fields read in ReadLegacyRuns: 4 + 2 + 2 + 2 + 1 + 1
// + 2 + 3 * 2 = 20. It is not the size of LegacyRun, which leaves out some fields and may be
// padded.
constexpr size_t kLegacyRunSize = 20;

struct LegacyRun {
    int32_t fStart = 0;
    int16_t fFont = 0;
    uint8_t fFace = 0;
    int16_t fSize = 0;
    uint16_t fRed = 0, fGreen = 0, fBlue = 0;
};

// An empty block is valid and means no styles. Otherwise a 16-bit count comes first, then the
// runs: two runs need 2 + 2 * 20 = 42 bytes.
bool ReadLegacyRuns(const uint8_t* inBlock, size_t inLength, std::vector<LegacyRun>& outRuns)
{
    CommentCursor runs(inBlock, inLength);
    int16_t count = 0;
    if (inLength == 0)
        return true;
    // The count is read first because its success proves at least 2 bytes, without which inLength
    // - 2 would wrap to a huge value.
    if (!runs.Read(count) || count < 0 || size_t(count) * kLegacyRunSize > inLength - 2)
        return false;
    for (int16_t i = 0; i < count; ++i) {
        LegacyRun run;
        int16_t lineHeight = 0, ascent = 0;
        uint8_t filler = 0;
        // The order of these reads is the stored layout. Line height and ascent are read only to
        // step over them.
        if (!runs.Read(run.fStart) || !runs.Read(lineHeight) || !runs.Read(ascent) || !runs.Read(run.fFont) ||
            !runs.Read(run.fFace) || !runs.Read(filler) || !runs.Read(run.fSize) || !runs.Read(run.fRed) ||
            !runs.Read(run.fGreen) || !runs.Read(run.fBlue))
            return false;
        // Older records kept the face in the filler byte.
        if (filler != 0)
            run.fFace = filler;
        outRuns.push_back(run);
    }
    return true;
}

}   // namespace

bool VComment::ConvertToRTF(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, VString& outText)
{
    outText.Clear();
    if (inContainer == nullptr)
        return false;
    VBlobWithPtr blob;
    bool swap = false;
    // Handle sizes are signed 32-bit numbers, so a larger blob is refused before the cast below.
    if (inContainer->GetResBlob(inType, inID, false, blob, &swap) != 0 || blob.GetSize() == 0 ||
        blob.GetSize() > VSize(0x7FFFFFFF))
        return false;
    char** handle = nouvhandle(int32_t(blob.GetSize()));
    if (handle == nullptr)
        return false;
    std::memcpy(*handle, blob.GetDataPtr(), blob.GetSize());
    // Puts the copy into machine order, which is why GetRtfFromData is later told not to swap.
    if (swap)
        inContainer->SwapToMachineOrder(inType, *handle, GetHandleSize(handle));
    bool changed = false;
    (void)VCommentManager::ConvertComment(nullptr, handle, changed);
    const bool read = VCommentManager::GetRtfFromData(*handle, size_t(GetHandleSize(handle)), inType, outText, false) &&
                      !outText.IsEmpty();
    effhandle(handle);
    if (!read)
        outText.Clear();
    return read;
}

bool VCommentManager::ConvertComment(void* /*inIgnored*/, char** ioHandle, bool& outChanged)
{
    outChanged = true;
    if (ioHandle == nullptr || *ioHandle == nullptr)
        return true;
    const int32_t size = GetHandleSize(ioHandle);
    uint32_t first = 0;
    if (size < 4)
        return false;
    std::memcpy(&first, *ioHandle, 4);
    // Refuses a small first word that HasCommentHalf alone would accept, such as 0x00014845.
    if (first < 0x20000)
        return false;
    CommentCursor cursor(reinterpret_cast<const uint8_t*>(*ioHandle), size_t(size));
    uint32_t marker = 0, version = 0, runLength = 0, textLength = 0;
    if (!cursor.Read(marker) || !HasCommentHalf(marker) || !cursor.Read(version) || version != kCommentVersion ||
        !cursor.Read(runLength))
        return false;
    // The older layout is marker, version, run block, text block and four trailing words, each
    // block preceded by its byte length. A record from MakeCommentRecord fails this reading: its
    // text is taken as the run block, the first reserved word as a text length of 0, and the 12
    // bytes left cannot fill four words.
    const uint8_t* runBlock = cursor.Take(runLength);
    if (runBlock == nullptr || !cursor.Read(textLength))
        return false;
    const uint8_t* textBlock = cursor.Take(textLength);
    uint32_t trailer[4] = {0, 0, 0, 0};
    if (textBlock == nullptr || !cursor.Read(trailer[0]) || !cursor.Read(trailer[1]) || !cursor.Read(trailer[2]) ||
        !cursor.Read(trailer[3]))
        return false;
    std::vector<LegacyRun> runs;
    if (!ReadLegacyRuns(runBlock, runLength, runs))
        return false;
    VString text;
    if (textLength > 0 && !MacStringToVString(textBlock, int(textLength), text))
        return false;
    VStyledText styled(text);
    const int32_t length = styled.GetLength();
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t start = std::clamp(runs[i].fStart, 0, length);
        // A run reaches to the start of the next one, the last to the end of the text. With 10
        // characters, starts 0 and 4 give 0 to 4 and 4 to 10. The lower bound is the run's own
        // start, so a next start that lies before it gives an empty range, which is skipped.
        const int32_t end = i + 1 < runs.size() ? std::clamp(runs[i + 1].fStart, start, length) : length;
        if (start >= end)
            continue;
        VTextStyle style;
        VOldFontUtils::GetQuickDrawFontName(runs[i].fFont, runs[i].fSize, runs[i].fFace, style.fFont);
        style.fSize = runs[i].fSize;
        style.fBold = (runs[i].fFace & 0x1) != 0;
        style.fItalic = (runs[i].fFace & 0x2) != 0;
        style.fUnderline = (runs[i].fFace & 0x4) != 0;
        // Dividing by 257 maps 16-bit colour parts onto 8 bits exactly at both ends: 65535 gives
        // 255 and 0 gives 0. The top byte makes the colour opaque.
        style.fColor = 0xFF000000u | uint32_t(runs[i].fRed / 257) << 16 | uint32_t(runs[i].fGreen / 257) << 8 |
                       uint32_t(runs[i].fBlue / 257);
        // The font counts as set only when a name was found, so an unknown font number does not
        // apply an empty name.
        style.fSet = VTextStyle::kSize | VTextStyle::kBold | VTextStyle::kItalic | VTextStyle::kUnderline |
                     VTextStyle::kColor | (style.fFont.IsEmpty() ? 0u : uint32_t(VTextStyle::kFont));
        styled.ApplyStyle(start, end, style);
    }
    const std::vector<uint8_t> record = MakeCommentRecord(styled.ToRTF());
    // Resizing can move the block, so the handle is dereferenced again for the copy, and nothing
    // is copied if resizing fails.
    if (sethsize(ioHandle, int32_t(record.size())) != 0)
        return false;
    std::memcpy(*ioHandle, record.data(), record.size());
    return true;
}

}   // namespace ovak
