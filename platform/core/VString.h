// The toolbox string: UTF-16 code units, with room for short texts inside
// the object and a reference-counted heap buffer shared between copies
// (copy on write). Also a value class (kind 10). Positions given to and
// returned by VString members count from 1; 0 means "not found".
//
// Shared heap buffer layout (also used by VInlineString): the code units, a
// terminating 0 unit, then at code-unit index ((capacity + 2) & ~1) a 32-bit
// reference count changed with interlocked operations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/VValue.h"

namespace ovak {

class VIntlMgr;
class VValueBag;

// The numbers are stored in settings and passed by the language, so they
// never change: 0 unknown, the Unicode sets from 1 with UTF-8 at 7, then the
// 8-bit and multi-byte sets. -2 is the default for reading text documents.
enum CharSet : int32_t {
    VTC_DefaultTextFile = -2,   // UTF-8 unless a byte-order mark says otherwise
    VTC_UNKNOWN = 0,
    VTC_UTF_16 = 1,             // native order
    VTC_UTF_16_BigEndian = 2,
    VTC_UTF_16_SmallEndian = 3,
    VTC_UTF_32 = 4,             // native order
    VTC_UTF_32_BigEndian = 5,
    VTC_UTF_32_SmallEndian = 6,
    VTC_UTF_8 = 7,
    VTC_US_ASCII = 8,
    VTC_ISO_8859_1 = 9,
    VTC_MacOSAnsi = 10,         // the legacy 8-bit character set (Mac Roman)
    VTC_Win32Ansi = 11,         // Windows-1252
    VTC_ShiftJIS = 12,
    VTC_GB2312 = 13,
    VTC_Big5 = 14,
    VTC_EUC_KR = 15,
    VTC_KOI8R = 16,
    VTC_ISO_8859_2 = 17,
};

// Line-end handling when converting text: 0 the machine's (LF here),
// 1 leave as they are, then a fixed line end.
enum ECarriageReturnMode : int32_t {
    eCRM_NATIVE = 0,
    eCRM_NONE = 1,
    eCRM_CR = 2,
    eCRM_LF = 3,
    eCRM_CRLF = 4,
};

// Raw operations on the shared heap buffer (see layout above).
namespace VStringBuffer {
    // A new buffer of that capacity with a count of 1, or null.
    UniChar* Allocate(VIndex inCapacity);
    int32_t* CountOf(UniChar* inBuffer, VIndex inCapacity);
    void Retain(UniChar* inBuffer, VIndex inCapacity);
    // Frees the buffer when the count reaches 0; true when it was freed.
    bool Release(UniChar* inBuffer, VIndex inCapacity);
    int32_t GetCount(UniChar* inBuffer, VIndex inCapacity);
}  // namespace VStringBuffer

class VString : public VValueSingle {
public:
    static constexpr VIndex kInlineCapacity = 11;   // units inside the object (plus terminator)
    static constexpr uint32_t kFlagBorrowedBuffer = 0x40;   // buffer belongs to somebody else

    VString();
    VString(const char* inUTF8);
    VString(const char* inBytes, VSize inLength, CharSet inSet = VTC_UTF_8);
    VString(std::string_view inUTF8);
    VString(const UniChar* inUniCString);
    VString(const UniChar* inUnits, VIndex inCount);
    VString(const char16_t* inUniCString);
    explicit VString(UniChar inChar);
    VString(const VString& inOther);
    VString(VString&& inOther) noexcept;
    ~VString() override;

    VString& operator=(const VString& inOther);
    VString& operator=(VString&& inOther) noexcept;
    VString& operator=(const char* inUTF8);

    // VValueSingle
    const VValueInfo* GetValueInfo() const override;
    void Clear() override;
    bool GetBoolean() const override;
    int32_t GetLong() const override;
    int64_t GetLong8() const override;
    double GetReal() const override;
    void GetString(VString& outString) const override;
    void GetTime(VTime& outTime) const override;
    void GetDuration(VDuration& outDuration) const override;
    void GetUUID(VUUID& outUUID) const override;
    void FromBoolean(bool inValue) override;
    void FromLong(int32_t inValue) override;
    void FromLong8(int64_t inValue) override;
    void FromReal(double inValue) override;
    void FromString(const VString& inString) override;
    void FromTime(const VTime& inTime) override;
    void FromDuration(const VDuration& inDuration) override;
    void FromUUID(const VUUID& inUUID) override;
    void FromValue(const VValueSingle& inValue) override;
    void FromValueSameKind(const VValueSingle& inValue) override;
    VValueSingle* Clone() const override;
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const override;
    uint32_t GetHashValue() const override;   // exact: over the code units
    VSize GetSpace(VSize inMax = 0) const override;
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;
    [[nodiscard]] VError WriteToStream(VStream* ioStream, uint32_t inParam = 0) const override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, uint32_t inParam = 0) override;

    // Access
    VIndex GetLength() const { return fLength; }
    bool IsEmpty() const { return fLength == 0; }
    const UniChar* GetCPointer() const { return fString; }
    UniChar operator[](VIndex inIndex0) const { return fString[inIndex0]; }    // 0-based
    UniChar GetUniChar(VIndex inPos) const;                                  // 1-based; 0 outside
    void SetUniChar(VIndex inPos, UniChar inChar);                           // 1-based
    // A writable pointer to exactly inLength units (made private first).
    UniChar* GetCPointerForWrite(VIndex inLength);
    bool Validate(VIndex inNewLength);   // sets the length after GetCPointerForWrite
    VIndex GetCapacity() const { return fMaxLength; }
    VIndex GetInlineCapacity() const { return fInlineCapacity; }
    uint32_t GetFlags() const { return fFlags; }
    bool UsesInlineBuffer() const { return fString == InlineBuffer(); }

    // Filling
    void FromCString(const char* inUTF8);
    void FromUniCString(const UniChar* inUniCString);
    void FromUniString(const UniChar* inUnits, VIndex inCount) { FromBlock(inUnits, VSize(inCount) * 2, VTC_UTF_16); }
    void FromUniChar(UniChar inChar);
    void FromUTF8(const char* inBytes, VSize inLength) { FromBlock(inBytes, inLength, VTC_UTF_8); }
    void FromStdString(std::string_view inUTF8) { FromBlock(inUTF8.data(), inUTF8.size(), VTC_UTF_8); }
    // Decodes bytes of a character set; false (string emptied) when the set is unknown.
    bool FromBlock(const void* inBytes, VSize inLength, CharSet inSet);

    // Reading out
    std::string ToStdString() const;   // UTF-8
    std::u16string ToU16String() const;
    // Encodes into a character set; false when the set is unknown.
    bool ToBlock(std::string& outBytes, CharSet inSet, bool inWithTerminator = false) const;
    void GetSubString(VIndex inPos, VIndex inCount, VString& outString) const;
    void GetSubStrings(UniChar inSeparator, std::vector<VString>& outParts, bool inKeepEmpty = true) const;
    // The pieces between the occurrences of a divider of any length. Empty
    // pieces stay only with inKeepEmpty; inTrimSpaces removes the white space
    // at both ends of each piece; inDiacritical true matches the divider
    // unit by unit, false ignoring case and accents. False when the text is
    // empty or the divider is.
    bool GetSubStrings(const VString& inDivider, std::vector<VString>& outParts, bool inKeepEmpty, bool inTrimSpaces,
                       bool inDiacritical = true) const;

    // Editing
    VString& AppendString(const VString& inString);
    VString& AppendCString(const char* inUTF8);
    VString& AppendUniChar(UniChar inChar);
    VString& AppendUniChars(const UniChar* inUnits, VIndex inCount);
    VString& AppendChar(char inChar) { return AppendUniChar(UniChar(uint8_t(inChar))); }
    VString& AppendLong(int32_t inValue);
    VString& AppendLong8(int64_t inValue);
    VString& AppendReal(double inValue);
    VString& operator+=(const VString& inString) { return AppendString(inString); }
    VString& operator+=(const char* inUTF8) { return AppendCString(inUTF8); }
    VString& operator+=(UniChar inChar) { return AppendUniChar(inChar); }
    void Insert(const VString& inString, VIndex inPos);   // 1-based, clamped
    void Insert(UniChar inChar, VIndex inPos);
    void Remove(VIndex inPos, VIndex inCount);            // 1-based; clamped to the text
    void Truncate(VIndex inLength);
    void Replace(const VString& inNew, VIndex inPos, VIndex inCount);
    void ExchangeAll(const VString& inFrom, const VString& inTo, bool inDiacritical = true);
    void ExchangeAll(UniChar inFrom, UniChar inTo);
    // Replaces at most inMaxCount occurrences of inFind by inInsert, the
    // first found from position inPos on; the collator null: the current one.
    void Exchange(const VString& inFind, const VString& inInsert, VIndex inPos = 1, VIndex inMaxCount = 0x3FFFFFF0,
                  bool inDiacritical = false, const VIntlMgr* inCollator = nullptr);
    // Fills the placeholders "{name}" (a name of letters, digits and '_')
    // with the bag's attribute of that name, read as text; a name the bag
    // lacks leaves the placeholder with inRemoveUnknown false and removes it
    // with true. "{{name}}" is kept as it is; inserted values are not
    // scanned again.
    void Format(const VValueBag* inBag, bool inRemoveUnknown);
    // Removes white space (spaces, tabs, line ends and the other Unicode
    // spaces; with inSpacesOnly the space character alone) from the chosen
    // ends and gives how many units went at each end (either count may be
    // null). The collator is not used yet: white space does not depend on it.
    void RemoveWhiteSpaces(bool inLeading = true, bool inTrailing = true, VIndex* outLeadingRemoved = nullptr,
                           VIndex* outTrailingRemoved = nullptr, const VIntlMgr* inCollator = nullptr,
                           bool inSpacesOnly = false);
    void ToLowerCase();
    void ToUpperCase();
    void TrimeSpaces();
    void ConvertCarriageReturns(ECarriageReturnMode inMode);

    // Searching and comparing. inDiacritical false: case and accents do not
    // count (through the current intl manager); true: exact code units.
    // The footnote marker U+0602 at either end of a text is no part of it
    // for equality and order, in both modes; at either end of a searched
    // text (prefix, suffix, Find) it is skipped when case does not count.
    VIndex Find(const VString& inPattern, VIndex inStart = 1, bool inDiacritical = false) const;
    VIndex FindUniChar(UniChar inChar, VIndex inStart = 1) const;
    VIndex FindLast(UniChar inChar) const;
    bool BeginsWith(const VString& inPrefix, bool inDiacritical = false) const;
    bool EndsWith(const VString& inSuffix, bool inDiacritical = false) const;
    bool EqualToString(const VString& inOther, bool inDiacritical = false) const;
    bool EqualToStringRaw(const VString& inOther) const;   // same length and units
    CompareResult CompareToString(const VString& inOther, bool inDiacritical = false) const;
    // Exact comparison with a US-ASCII text (a byte over 127 never matches).
    bool EqualToUSASCIICString(const char* inASCII) const;
    // The "@" wildcard match of the whole text against a pattern (the one
    // matcher of VWildcard.h).
    bool EqualToString_Like(const VString& inPattern, bool inDiacritical = false) const;
    // CR_EQUAL when the pattern matches; otherwise the order of the text
    // against the pattern's units before its first "@" (a whole pattern
    // without one compares as CompareToString), and CR_SMALLER when those
    // are equal but the rest does not match.
    CompareResult CompareToString_Like(const VString& inPattern, bool inDiacritical = false) const;
    bool operator==(const VString& inOther) const { return EqualToString(inOther, false); }
    bool operator!=(const VString& inOther) const { return !EqualToString(inOther, false); }
    bool operator==(const UniChar* inUniCString) const;
    bool operator==(const char* inUTF8) const { return EqualToString(VString(inUTF8), false); }

    // Buffer sharing with VInlineString: gives a retained share of a heap
    // buffer holding the text (moving an inline text to the heap first), or
    // null for the empty string.
    UniChar* RetainBuffer(VIndex& outLength, VIndex& outCapacity) const;
    // Takes over one share of a heap buffer in the shared layout.
    void AdoptSharedBuffer(UniChar* inBuffer, VIndex inLength, VIndex inCapacity);
    // Uses a buffer that belongs to the caller (flag kFlagBorrowedBuffer):
    // writes that fit its capacity go into it, it is never freed, and a
    // copy of the string gets a buffer of its own. inCapacity units plus a
    // terminator must be writable; the caller keeps the buffer alive.
    void SetBorrowedBuffer(UniChar* inBuffer, VIndex inLength, VIndex inCapacity);

    // Copy on write before a write that keeps the text.
    bool _PrepareWriteKeepContent(VIndex inNewLength);
    bool _ReallocBuffer(VIndex inNewCapacity, bool inKeepContent);

    // Byte offset where the inline room ends inside the object (VStr<N>
    // checks that nothing lies between it and the room it adds).
    static constexpr size_t _InlineRoomEnd();

protected:
    // For VStr<N>: grows the inline room by inExtra units that the derived
    // object places right after this one.
    void _AddInlineRoom(VIndex inExtra);
    UniChar* InlineBuffer() const { return const_cast<UniChar*>(fBuffer); }

private:
    void _ReleaseHeap();
    void _ResetToInline();
    void _CopyFrom(const VString& inOther);
    // Copies the text of a string that holds it inside itself, when this
    // string holds its text inside itself too and the text fits in the
    // room every string has; false (nothing done) otherwise.
    bool _TakeInlineUnits(const VString& inOther);
    bool _AssignUnits(const UniChar* inUnits, VIndex inCount);
    bool _ReplaceUnits(VIndex inPos0, VIndex inRemove, const UniChar* inUnits, VIndex inCount);
    bool _GrowKeepContent(VIndex inNewLength);
    bool _UsesSharedHeap() const { return fString != InlineBuffer() && (fFlags & kFlagBorrowedBuffer) == 0; }

    UniChar* fString;
    VIndex fLength;
    VIndex fMaxLength;         // current capacity
    VIndex fInlineCapacity;    // room inside the object
    uint32_t fFlags;
    UniChar fBuffer[kInlineCapacity + 1];
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t VString::_InlineRoomEnd()
{
    return offsetof(VString, fBuffer) + sizeof(fBuffer);
}
#pragma GCC diagnostic pop

// The value information of the string class (kind 10): the registry of
// VValueInfo::Get hands this out for VK_STRING.
const VValueInfo* VString_GetInfo();

struct hash_VString {
    size_t operator()(const VString& inString) const { return inString.GetHashValue(); }
    struct equal_to {
        bool operator()(const VString& a, const VString& b) const { return a.EqualToStringRaw(b); }
    };
};

// Writes a string in a test failure message or a log.
inline std::string ToUTF8(const VString& inString) { return inString.ToStdString(); }

}  // namespace ovak
