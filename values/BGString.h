// The tokenizer's small UTF-16 string: one pointer to the text of a counted
// block (count, length, capacity, then the NUL-terminated units). Copies
// share the block until one of them writes (copy on write); every empty
// string points at one static empty text; appending grows in steps of 64,
// 128, 256 and 512 units, then by a fifth.
// Thread rule: counts are plain integers: a string and every string sharing
// its block are used by one thread at a time.
#pragma once

#include <cstdint>

class BGString {
public:
    BGString() : fText(_afxPchNil) {}
    BGString(const unsigned short* inText);
    BGString(const char* inMacBytes);
    BGString(const BGString& inOther);
    ~BGString();

    BGString& operator=(const BGString& inOther);
    BGString& operator=(const unsigned short* inText);
    BGString& operator=(unsigned short inChar);

    void FromUniBlock(const unsigned short* inUnits, int inCount) { AssignCopy(inCount, inUnits); }
    void AssignCopy(int inCount, const unsigned short* inUnits);
    void FromMacBytes(const void* inBytes, int inLength);
    void FromAnsiBytes(const void* inBytes, int inLength);
    void Empty();
    void Release();
    void CopyBeforeWrite();
    void AllocBeforeWrite(int inLength);

    friend BGString operator+(const BGString& inLeft, const BGString& inRight);
    BGString& operator+=(const BGString& inOther);
    BGString& operator+=(unsigned short inChar);
    BGString& operator+=(const char* inAnsiBytes);
    void ConcatInPlace(int inCount, const unsigned short* inUnits);

    int Find(unsigned short inChar) const { return Find(inChar, 0); }
    int Find(unsigned short inChar, int inStart) const;
    int FindNoCase(const BGString& inPattern, int inStart) const;
    int FindTag(int inStart, const BGString& inName, int* outLength, bool inClosing, int* outNumber,
                bool inCommentStyle) const;
    int FindTagContent(int inStart, const BGString& inName, int* outNumber, BGString* outContent,
                       bool inCommentStyle) const;
    BGString Mid(int inStart) const { return Mid(inStart, GetLength() - inStart); }
    BGString Mid(int inStart, int inCount) const;
    BGString Left(int inCount) const;
    BGString Right(int inCount) const;

    void Delete(int inIndex, int inCount);
    void Insert(int inIndex, unsigned short inChar);
    int Replace(const unsigned short* inOld, const unsigned short* inNew);
    int Replace(const char* inOld, const char* inNew);
    void TrimLeft();
    void ToMacPString(unsigned char* outPString, short inSize) const;

    int GetLength() const { return _Data()->fLength; }
    bool IsEmpty() const { return GetLength() == 0; }
    const unsigned short* GetText() const { return fText; }
    operator const unsigned short*() const { return fText; }
    unsigned short operator[](int inIndex) const { return fText[inIndex]; }

    // Block header, in front of the text.
    struct Data {
        int32_t fRefCount;
        int32_t fLength;
        int32_t fCapacity;
    };
    int GetRefCount() const { return _Data()->fRefCount; }
    int GetCapacity() const { return _Data()->fCapacity; }
    // A new block for inLength units (the shared empty text for 0); the
    // caller fills it. Exposed for the size rule's tests.
    static unsigned short* AllocBuffer(int inLength);

    static unsigned short* const _afxPchNil;

private:
    Data* _Data() const { return reinterpret_cast<Data*>(fText) - 1; }
    static void _Free(unsigned short* inText);

    unsigned short* fText;
};

int BGstrcmp(const unsigned short* inA, const unsigned short* inB);
const unsigned short* BGstrstr(const unsigned short* inText, const unsigned short* inPattern);
