// The value coder shared by the variable buffer and the variable stream:
// both carry a value as a kind byte and the kind's data, laid out alike, and
// differ only in where the bytes go, a few reading rules and how failures
// are reported. The coder works on a byte sink and a byte source with a swap
// flag and reports an internal status that each front end maps to its codes.
// Internal to values/.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/detail/CCRecord.h"
#include "values/ChampVar.h"

namespace ovak {
class VJSONValue;
class VPicture;
struct VInlineString;
}  // namespace ovak
class V8ZPointer;
class VDBLanguageContext;

namespace vfmt {

using Cell = champvar_template<256>;

enum class St {
    OK,
    Unsupported,   // a kind or pointer without stored form
    Unresolved,    // a pointer that is neither a variable nor a field
    NoMemory,
    Truncated,     // fewer bytes remain than the data needs
    BadData,       // bytes that do not fit together
    NameTooLong,   // a flattened variable name of 512 bytes or more
    IO,            // the sink or source failed for a reason of its own
};

// Where written bytes go. PutBytes returns false when they could not be
// stored; multi-byte numbers are swapped when fSwap is set.
class Sink {
public:
    explicit Sink(bool inSwap) : fSwap(inSwap) {}
    virtual ~Sink() = default;
    virtual bool PutBytes(const void* inBytes, size_t inLength) = 0;
    // A hint before a large write; false when the room cannot be made.
    virtual bool Reserve(int64_t /*inBytes*/) { return true; }

    bool PutU8(uint8_t inValue) { return PutBytes(&inValue, 1); }
    bool PutI16(int16_t inValue);
    bool PutI32(int32_t inValue);
    bool PutI64(int64_t inValue);
    bool Swaps() const { return fSwap; }

protected:
    bool fSwap;
};

// Where read bytes come from. GetBytes returns false (and reads nothing that
// counts) when fewer than inLength bytes remain.
class Source {
public:
    explicit Source(bool inSwap) : fSwap(inSwap) {}
    virtual ~Source() = default;
    virtual bool GetBytes(void* outBytes, size_t inLength) = 0;
    virtual int64_t Remaining() const = 0;
    // Direct access to the next inLength bytes without copying, or null.
    virtual const uint8_t* Peek(size_t /*inLength*/) { return nullptr; }

    bool GetU8(uint8_t& outValue) { return GetBytes(&outValue, 1); }
    bool GetI16(int16_t& outValue);
    bool GetI32(int32_t& outValue);
    bool GetI64(int64_t& outValue);
    bool Swaps() const { return fSwap; }
    void SetSwap(bool inSwap) { fSwap = inSwap; }

protected:
    bool fSwap;
};

// What differs between the buffer and the stream.
struct Rules {
    VDBLanguageContext* context = nullptr;
    // Buffer rules: legacy pictures in arrays swap one word only when the
    // data is swapped, variable pointers read without context use the base
    // flattened form, an undefined JSON value is written in binary form,
    // and variable pointers that cannot be written count as unsupported.
    bool buffer = false;
};

// One value: kind byte and data.
St WriteValue(Sink& ioSink, const Cell& inCell, const Rules& inRules);
// Fills a cell that owns nothing. On any failure the cell owns nothing and
// is undefined. An unknown kind byte gives an undefined cell and OK.
St ReadValue(Source& ioSource, Cell& outCell, const Rules& inRules);

// The parts, shared with the companions of both front ends.
St WriteText(Sink& ioSink, const ccrecord& inText);
St ReadText(Source& ioSource, ccrecord& outText);
St WritePicture(Sink& ioSink, const ovak::VPicture* inPicture);
// A new picture (null for size 0) that the caller owns.
St ReadPicture(Source& ioSource, ovak::VPicture** outPicture, bool inArrayElement, const Rules& inRules);
St WriteJSON(Sink& ioSink, const ovak::VJSONValue& inValue, bool inUndefinedAsBinary);
St ReadJSON(Source& ioSource, ovak::VJSONValue& outValue);
St WritePointer(Sink& ioSink, V8ZPointer* inPointer, const Rules& inRules);
// A new pointer (one reference for the caller) or null.
St ReadPointer(Source& ioSource, V8ZPointer** outPointer, const Rules& inRules);
St WriteLegacyPointer(Sink& ioSink, char** inRecord);
St ReadLegacyPointer(Source& ioSource, char*** outRecord);
St WriteUnicode(Sink& ioSink, const uint16_t* inUnits, int32_t inCount);
// Into an empty inline string.
St ReadUnicode(Source& ioSource, ovak::VInlineString& outString, bool inValidate);

// The picture container form written by WritePicture.
bool IsPictureContainer(const uint8_t* inBytes, int64_t inLength);

}  // namespace vfmt
