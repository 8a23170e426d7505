// The copy-on-write UTF-16 string of the tokenizer: blocks, sharing, edits,
// searches and the legacy byte conversions through the current converter.
// Every index is held to the text before it is used.
#include "values/BGString.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>

#include "platform/core/VIntlMgr.h"
#include "platform/mac/MacScriptConverter.h"

namespace {

// Keeps UTF-16 text in reference-counted blocks, each a Data header followed directly by the units
// and a closing 0. A string holds only the pointer to the units and reaches the header just before
// them. Copies share a block, and an edit first makes it private through CopyBeforeWrite or
// AllocBeforeWrite, or builds a new one. Empty strings normally point at one static block that is
// never counted, written to or freed, which is why writers test for _afxPchNil. Byte text enters
// and leaves through the current script converter, and the tag searches are built on FindNoCase
// and Mid.
struct InitData {
    BGString::Data fHeader;
    unsigned short fNil[2];
};
// The count of -1 marks a block that must not be shared by counting: copying from it takes the
// AssignCopy path, which for length 0 merely leaves the target on this same block.
InitData _afxInitData = {{-1, 0, 0}, {0, 0}};

// Null counts as empty, so callers can pass it on unchecked.
int UniLength(const unsigned short* inText)
{
    int n = 0;
    if (inText != nullptr) {
        while (inText[n] != 0)
            ++n;
    }
    return n;
}

BGString FromMacText(const char* inBytes)
{
    BGString s;
    if (inBytes != nullptr)
        s.FromMacBytes(inBytes, int(std::strlen(inBytes)));
    return s;
}

}  // namespace

unsigned short* const BGString::_afxPchNil = _afxInitData.fNil;

// Returns a block with count 1, its length already set and its terminator written, but the units
// before that uninitialised: the caller must fill all inLength of them.
unsigned short* BGString::AllocBuffer(int inLength)
{
    if (inLength <= 0)
        return _afxPchNil;
    int capacity;
    size_t units;
    if (inLength < 512) {
        // Small texts are rounded up so that repeated appends stay in place: 10 units get a
        // capacity of 64, and exactly 64 get 128.
        capacity = inLength < 64 ? 64 : inLength < 128 ? 128 : inLength < 256 ? 256 : 512;
        units = size_t(capacity) + 1;
    } else {
        // Longer texts get about a fifth more room: 1000 units give a capacity of 1199 in a block
        // of 1201, which leaves space for the terminator.
        capacity = int(int64_t(inLength) * 12 / 10 - 1);
        units = size_t(int64_t(inLength) * 12 / 10 + 1);
    }
    // Allocation failure propagates as std::bad_alloc, as the callers expect.
    void* block = ::operator new(sizeof(Data) + units * sizeof(unsigned short));
    Data* d = static_cast<Data*>(block);
    d->fRefCount = 1;
    d->fLength = inLength;
    d->fCapacity = capacity;
    unsigned short* text = reinterpret_cast<unsigned short*>(d + 1);
    text[inLength] = 0;
    return text;
}

// Steps back to the header, where the allocation began; must never be given _afxPchNil, which is
// static.
void BGString::_Free(unsigned short* inText) { ::operator delete(reinterpret_cast<Data*>(inText) - 1); }

BGString::BGString(const unsigned short* inText) : fText(_afxPchNil) { AssignCopy(UniLength(inText), inText); }

BGString::BGString(const char* inMacBytes) : fText(_afxPchNil)
{
    if (inMacBytes != nullptr)
        FromMacBytes(inMacBytes, int(std::strlen(inMacBytes)));
}

BGString::BGString(const BGString& inOther) : fText(_afxPchNil)
{
    // A negative count means the block cannot be shared, so its text is copied instead of its
    // count raised.
    if (inOther._Data()->fRefCount < 0) {
        AssignCopy(inOther.GetLength(), inOther.fText);
    } else {
        fText = inOther.fText;
        ++_Data()->fRefCount;
    }
}

BGString::~BGString() { Release(); }

// Gives up this string's reference and leaves it empty on the static block, so a second call does
// nothing.
void BGString::Release()
{
    if (fText == _afxPchNil)
        return;
    if (--_Data()->fRefCount <= 0)
        _Free(fText);
    fText = _afxPchNil;
}

void BGString::Empty()
{
    if (GetLength() != 0 || fText != _afxPchNil)
        Release();
}

BGString& BGString::operator=(const BGString& inOther)
{
    // Needed for self-assignment: releasing a block with a single reference would free it before
    // it is taken again.
    if (fText == inOther.fText)
        return *this;
    if (inOther._Data()->fRefCount < 0) {
        AssignCopy(inOther.GetLength(), inOther.fText);
    } else {
        Release();
        fText = inOther.fText;
        ++_Data()->fRefCount;
    }
    return *this;
}

BGString& BGString::operator=(const unsigned short* inText)
{
    AssignCopy(UniLength(inText), inText);
    return *this;
}

BGString& BGString::operator=(unsigned short inChar)
{
    AssignCopy(1, &inChar);
    return *this;
}

// Makes room for overwriting, not for editing: the old text is lost when a new block is taken. A
// reused block keeps its old length, so the caller must set both length and terminator afterwards.
void BGString::AllocBeforeWrite(int inLength)
{
    if (_Data()->fRefCount <= 1 && fText != _afxPchNil && _Data()->fCapacity >= inLength)
        return;
    // Releasing comes before allocating, so if the allocation throws, the string is left empty.
    Release();
    fText = AllocBuffer(inLength);
}

void BGString::AssignCopy(int inCount, const unsigned short* inUnits)
{
    if (inCount <= 0 || inUnits == nullptr) {
        Release();
        return;
    }
    // The source may lie in our own block: copy it out first.
    if (inUnits >= fText && inUnits < fText + GetLength()) {
        BGString copy;
        copy.fText = AllocBuffer(inCount);
        std::memcpy(copy.fText, inUnits, size_t(inCount) * 2);
        *this = copy;
        return;
    }
    AllocBeforeWrite(inCount);
    std::memcpy(fText, inUnits, size_t(inCount) * 2);
    _Data()->fLength = inCount;
    fText[inCount] = 0;
}

// Unshares the block but keeps the text. The static block passes the test too, with its count of
// -1, so a caller that goes on to write must rule it out itself.
void BGString::CopyBeforeWrite()
{
    if (_Data()->fRefCount <= 1)
        return;
    const int length = GetLength();
    // Allocated before the count is lowered, so a throw leaves this string and its sharers
    // untouched. The count was above 1, so the old block still has an owner.
    unsigned short* copy = AllocBuffer(length);
    std::memcpy(copy, fText, size_t(length + 1) * 2);
    --_Data()->fRefCount;
    fText = copy;
}

namespace {

void ConvertBytes(BGString& ioString, const void* inBytes, int inLength, bool inAnsi)
{
    if (inBytes == nullptr || inLength <= 0) {
        ioString.Release();
        return;
    }
    VUniToMacConverter* conv = MacScript_GetCurrentConverter();
    if (conv == nullptr) {
        // With no converter the string ends up empty; the old text is not kept.
        ioString.Release();
        return;
    }
    // Leaves room for bytes that expand: 10 bytes ask for 60 units.
    ioString.AllocBeforeWrite(2 * inLength + 40);
    unsigned short* text = const_cast<unsigned short*>(ioString.GetText());
    const uint8_t* in = static_cast<const uint8_t*>(inBytes);
    ovak::UniChar* out = reinterpret_cast<ovak::UniChar*>(text);
    // One unit is held back from the converter, so the terminator written at text[n] stays within
    // the block.
    const ovak::UniChar* end = out + ioString.GetCapacity() - 1;
    if (inAnsi)
        (void)conv->Ansi2Uni(in, out, end, inLength);
    else
        (void)conv->Mac2Uni(in, out, end, inLength);
    // The length is taken from how far out has advanced. The converter's status is ignored, so
    // whatever was written before a failure is kept.
    int n = int(out - reinterpret_cast<ovak::UniChar*>(text));
    text[n] = 0;
    // The block is private after AllocBeforeWrite: set the length in place.
    reinterpret_cast<BGString::Data*>(text)[-1].fLength = n;
}

}  // namespace

void BGString::FromMacBytes(const void* inBytes, int inLength) { ConvertBytes(*this, inBytes, inLength, false); }

void BGString::FromAnsiBytes(const void* inBytes, int inLength) { ConvertBytes(*this, inBytes, inLength, true); }

// The result gets a block of its own even if one side is empty; AllocBuffer has already set its
// length and terminator.
BGString operator+(const BGString& inLeft, const BGString& inRight)
{
    BGString s;
    const int total = inLeft.GetLength() + inRight.GetLength();
    if (total == 0)
        return s;
    s.fText = BGString::AllocBuffer(total);
    std::memcpy(s.fText, inLeft.fText, size_t(inLeft.GetLength()) * 2);
    std::memcpy(s.fText + inLeft.GetLength(), inRight.fText, size_t(inRight.GetLength()) * 2);
    return s;
}

BGString& BGString::operator+=(const BGString& inOther)
{
    if (inOther.fText == fText) {
        // Appending a string to itself, or to one sharing its block: the copy is detached so that
        // the source does not change while the target grows. "ab" becomes "abab".
        BGString copy(inOther);
        copy.CopyBeforeWrite();
        ConcatInPlace(copy.GetLength(), copy.fText);
    } else {
        ConcatInPlace(inOther.GetLength(), inOther.fText);
    }
    return *this;
}

BGString& BGString::operator+=(unsigned short inChar)
{
    ConcatInPlace(1, &inChar);
    return *this;
}

BGString& BGString::operator+=(const char* inAnsiBytes)
{
    if (inAnsiBytes == nullptr)
        return *this;
    BGString temp;
    temp.FromAnsiBytes(inAnsiBytes, int(std::strlen(inAnsiBytes)));
    return *this += temp;
}

void BGString::ConcatInPlace(int inCount, const unsigned short* inUnits)
{
    if (inCount <= 0 || inUnits == nullptr)
        return;
    const int length = GetLength();
    // In place only if the block is private, not static and large enough: 60 units plus 10 exceed
    // a capacity of 64 and move to a new block.
    if (_Data()->fRefCount <= 1 && fText != _afxPchNil && length + inCount <= _Data()->fCapacity) {
        std::memmove(fText + length, inUnits, size_t(inCount) * 2);
        _Data()->fLength = length + inCount;
        fText[length + inCount] = 0;
        return;
    }
    unsigned short* block = AllocBuffer(length + inCount);
    std::memcpy(block, fText, size_t(length) * 2);
    std::memcpy(block + length, inUnits, size_t(inCount) * 2);
    // The old block is released only after both copies, since inUnits may point into it.
    Release();
    fText = block;
}

// The search ends at an embedded 0 unit even if the length runs further.
int BGString::Find(unsigned short inChar, int inStart) const
{
    if (inStart >= GetLength())
        return -1;
    for (int i = inStart < 0 ? 0 : inStart; i < GetLength() && fText[i] != 0; ++i) {
        if (fText[i] == inChar)
            return i;
    }
    return -1;
}

int BGString::FindNoCase(const BGString& inPattern, int inStart) const
{
    if (inStart > GetLength())
        return -1;
    // An empty pattern gives 0 whatever the start, not inStart.
    if (inPattern.IsEmpty())
        return 0;
    if (inStart < 0)
        inStart = 0;
    // Also catches a start equal to the length, where the terminator stands.
    if (fText[inStart] == 0)
        return -1;
    int end = inStart;
    // The text handed to the search ends at the first 0 unit after the start, so a match beyond it
    // is not seen.
    while (end < GetLength() && fText[end] != 0)
        ++end;
    const ovak::VIntlMgr* intl = ovak::VIntlMgr::GetDefaultMgr();
    if (intl == nullptr)
        return -1;
    // The whole text goes in along with the start, so the result is an index from the beginning
    // and not relative to inStart.
    ovak::VIndex found = intl->FindString(reinterpret_cast<const ovak::UniChar*>(fText), end, inStart,
                                          reinterpret_cast<const ovak::UniChar*>(inPattern.fText),
                                          inPattern.GetLength(), false);
    return found < 0 ? -1 : int(found);
}

// Finds a tag by name, ignoring case, with an optional number after a semicolon. Searching for row
// in "<row;12>" returns its position, length 8 and number 12. The comment style expects
// "<!--row;12-->", and a closing tag has a slash before the name. Both outputs stay 0 when nothing
// is found.
int BGString::FindTag(int inStart, const BGString& inName, int* outLength, bool inClosing, int* outNumber,
                      bool inCommentStyle) const
{
    if (outLength)
        *outLength = 0;
    if (outNumber)
        *outNumber = 0;
    BGString joined(inCommentStyle ? "<!--" : "<");
    if (inClosing)
        joined += u'/';
    joined += inName;
    const int length = GetLength();
    for (int from = inStart; from <= length;) {
        int at = FindNoCase(joined, from);
        if (at < 0)
            return -1;
        int i = at + joined.GetLength();
        int number = 0;
        bool semicolon = false;
        bool rejected = false;
        for (; i < length; ++i) {
            unsigned short c = fText[i];
            if (c == u';') {
                if (semicolon) {
                    rejected = true;
                    break;
                }
                semicolon = true;
            } else if (c >= u'0' && c <= u'9') {
                // Digits count only after the semicolon, so "<b1>" is not taken for the tag b.
                if (!semicolon) {
                    rejected = true;
                    break;
                }
                number = number * 10 + (c - u'0');
            } else {
                // Another character ends the suffix; the check for the closing bracket below then
                // rejects longer names, such as "<body>" when b is sought.
                break;
            }
        }
        if (!rejected && inCommentStyle) {
            if (i + 1 < length && fText[i] == u'-' && fText[i + 1] == u'-')
                i += 2;
            else
                rejected = true;
        }
        if (!rejected && i < length && fText[i] == u'>') {
            if (outLength)
                *outLength = i + 1 - at;
            if (outNumber)
                *outNumber = number;
            return at;
        }
        // A rejected candidate moves the search on by one unit, so a real tag right behind it is
        // still found.
        from = at + 1;
    }
    return -1;
}

// Returns the position just after the closing tag, -1 without an opening tag, -2 without a closing
// one. In "<b;3>hi</b>" the opening tag has length 5 and the closing one starts at 7, so the
// content is Mid(5, 2), "hi", and the result is 11. Tags do not nest: the first closing tag after
// the opening one ends the content.
int BGString::FindTagContent(int inStart, const BGString& inName, int* outNumber, BGString* outContent,
                             bool inCommentStyle) const
{
    if (outContent)
        outContent->Empty();
    int openLength = 0;
    int open = FindTag(inStart, inName, &openLength, false, outNumber, inCommentStyle);
    if (open < 0)
        return -1;
    int closeLength = 0;
    int close = FindTag(open + openLength, inName, &closeLength, true, nullptr, inCommentStyle);
    if (close < 0)
        return -2;
    if (outContent)
        *outContent = Mid(open + openLength, close - (open + openLength));
    return close + closeLength;
}

BGString BGString::Mid(int inStart, int inCount) const
{
    const int length = GetLength();
    if (inStart < 0)
        inStart = 0;
    if (inCount < 0)
        inCount = 0;
    if (inStart > length)
        inCount = 0;
    else if (inCount > length - inStart)
        inCount = length - inStart;
    // The whole text is returned by sharing the block, without copying units.
    if (inStart == 0 && inCount == length)
        return *this;
    BGString s;
    if (inCount > 0)
        s.AssignCopy(inCount, fText + inStart);
    return s;
}

BGString BGString::Left(int inCount) const
{
    if (inCount < 0)
        inCount = 0;
    if (inCount >= GetLength())
        return *this;
    return Mid(0, inCount);
}

BGString BGString::Right(int inCount) const
{
    if (inCount < 0)
        inCount = 0;
    if (inCount >= GetLength())
        return *this;
    return Mid(GetLength() - inCount, inCount);
}

void BGString::Delete(int inIndex, int inCount)
{
    if (inIndex < 0)
        inIndex = 0;
    const int length = GetLength();
    // Leaving before CopyBeforeWrite avoids a needless copy and keeps the static block from being
    // written.
    if (inCount <= 0 || inIndex >= length)
        return;
    CopyBeforeWrite();
    if (inCount > length - inIndex)
        inCount = length - inIndex;
    // The extra unit carries the terminator along. Deleting 2 units at index 1 of "abcdef" moves 4
    // units, "def" and the 0, and leaves "adef".
    std::memmove(fText + inIndex, fText + inIndex + inCount, size_t(length - inIndex - inCount + 1) * 2);
    _Data()->fLength = length - inCount;
}

void BGString::Insert(int inIndex, unsigned short inChar)
{
    CopyBeforeWrite();
    const int length = GetLength();
    if (inIndex < 0)
        inIndex = 0;
    if (inIndex > length)
        inIndex = length;
    // CopyBeforeWrite does not replace the static block, so it is caught here together with a full
    // one.
    if (fText == _afxPchNil || length >= _Data()->fCapacity) {
        unsigned short* block = AllocBuffer(length + 1);
        std::memcpy(block, fText, size_t(length) * 2);
        Release();
        fText = block;
    }
    // Moves the tail without its terminator, which is written anew below. The local length is used
    // because a block allocated above already records length + 1.
    std::memmove(fText + inIndex + 1, fText + inIndex, size_t(length - inIndex) * 2);
    fText[inIndex] = inChar;
    _Data()->fLength = length + 1;
    fText[length + 1] = 0;
}

// Replaces matches from left to right without overlap and returns their number: "aa" occurs once
// in "aaa". Inserted text is not searched again. With no match the string keeps its block, shared
// or not.
int BGString::Replace(const unsigned short* inOld, const unsigned short* inNew)
{
    const int m = UniLength(inOld);
    if (m == 0)
        return 0;
    const int k = UniLength(inNew);
    const int length = GetLength();
    // Counting pass; text after an embedded 0 unit is searched too.
    int count = 0;
    for (int pos = 0; pos < length;) {
        const unsigned short* hit = BGstrstr(fText + pos, inOld);
        if (hit == nullptr) {
            // BGstrstr stops at a 0 unit, so this steps past it to the next stretch.
            pos += UniLength(fText + pos) + 1;
            continue;
        }
        ++count;
        pos = int(hit - fText) + m;
    }
    if (count == 0)
        return 0;
    // Exact only because both passes find the same matches: replacing X by "YZ" in "aXbX" gives 4
    // + 2 * 1 = 6. A change to one loop must be made in the other, or the copies would not fit the
    // block.
    const int newLength = length + count * (k - m);
    // Build the result in a fresh block: simplest and never overlaps.
    unsigned short* block = AllocBuffer(newLength);
    int out = 0;
    int pos = 0;
    while (pos < length) {
        const unsigned short* hit = BGstrstr(fText + pos, inOld);
        int segmentEnd = pos + UniLength(fText + pos);
        if (hit == nullptr) {
            // An embedded 0 unit is copied with its stretch; at the end of the text there is none
            // to copy, only the terminator set below.
            int n = segmentEnd < length ? segmentEnd + 1 - pos : length - pos;
            std::memcpy(block + out, fText + pos, size_t(n) * 2);
            out += n;
            pos += n;
            continue;
        }
        int at = int(hit - fText);
        std::memcpy(block + out, fText + pos, size_t(at - pos) * 2);
        out += at - pos;
        std::memcpy(block + out, inNew, size_t(k) * 2);
        out += k;
        pos = at + m;
    }
    // If everything was deleted, AllocBuffer returned the static block, which must not be written.
    if (block != _afxPchNil)
        block[newLength] = 0;
    Release();
    fText = block;
    return count;
}

// A null or empty inOld replaces nothing, while a null or empty inNew deletes the matches.
int BGString::Replace(const char* inOld, const char* inNew)
{
    BGString oldText = FromMacText(inOld);
    BGString newText = FromMacText(inNew);
    return Replace(oldText.fText, newText.fText);
}

void BGString::TrimLeft()
{
    // Unshares the block even when there turns out to be nothing to trim.
    CopyBeforeWrite();
    int n = 0;
    // What counts as white space follows the current C locale.
    while (n < GetLength() && std::iswspace(wint_t(fText[n])))
        ++n;
    Delete(0, n);
}

// Writes a length byte followed by the text, with no closing 0. inSize covers the length byte, so
// 32 offers the converter 31 bytes. Without a converter the result is an empty string of length 0.
void BGString::ToMacPString(unsigned char* outPString, short inSize) const
{
    if (outPString == nullptr || inSize < 1)
        return;
    VUniToMacConverter* conv = MacScript_GetCurrentConverter();
    const ovak::UniChar* in = reinterpret_cast<const ovak::UniChar*>(fText);
    uint8_t* out = outPString + 1;
    if (conv != nullptr)
        (void)conv->Uni2Mac(in, out, outPString + inSize, GetLength());
    outPString[0] = uint8_t(out - (outPString + 1));
}

// Orders by the numeric value of the units, not by the collation of the language, and a prefix
// comes first. Both texts must be non-null and end in 0.
int BGstrcmp(const unsigned short* inA, const unsigned short* inB)
{
    for (;; ++inA, ++inB) {
        if (*inA != *inB)
            return *inA < *inB ? -1 : 1;
        if (*inB == 0)
            return 0;
    }
}

const unsigned short* BGstrstr(const unsigned short* inText, const unsigned short* inPattern)
{
    // A null or empty pattern matches at the start of the text.
    if (inPattern == nullptr || *inPattern == 0)
        return inText;
    for (; *inText != 0; ++inText) {
        const unsigned short* t = inText;
        const unsigned short* p = inPattern;
        // Testing *p first also stops t at the end of its text, since a 0 there cannot equal a
        // non-zero pattern unit.
        while (*p != 0 && *t == *p) {
            ++t;
            ++p;
        }
        if (*p == 0)
            return inText;
    }
    return nullptr;
}
