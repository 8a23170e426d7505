// The binary form of JSON values: VJSONBinaryWriter encodes a value,
// VJSONBinaryImporter decodes it. Unlike the text form it keeps dates,
// undefined values, every double (NaN and infinities included) and strings
// exactly as their UTF-16 units.
//
// Layout (all integers little-endian): the magic "JSNB", a version byte (1),
// then one value. A value is a tag byte, the JSON type number, followed by:
//   0 null, 1 false, 2 true, 7 undefined: nothing;
//   3 string: u32 count of UTF-16 units, then the units (u16 each);
//   4 number: the IEEE 754 double (8 bytes); 8 date: the i64 time stamp
//     (VTime: milliseconds since 0001-01-01T00:00:00Z);
//   5 object: u32 count, then per property its name (as a string without
//     tag) and its value; 6 array: u32 count, then the values;
//   9 object with a binary form of its own (an implementation answering
//     IJSONBinaryObject): u32 class signature, then what the implementation
//     wrote: a 64-bit byte count in native order and that many bytes. It is
//     read back by the factory registered for the signature.
#pragma once

#include <cstdint>

#include <map>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"

namespace ovak {

constexpr uint8_t kJSONBinaryVersion = 1;
constexpr uint8_t kJSONBinaryTag_ImplObject = 9;

// What an implementation (IJSONObject) adds to be carried in the binary form
// as itself rather than as its own properties. The writer finds it on an
// object's implementation by a cast.
class IJSONBinaryObject {
public:
    virtual ~IJSONBinaryObject() = default;
    virtual uint32_t IJSON_GetBinarySignature() const = 0;
    // True with outValue set to write that value in the object's place
    // instead of the object's own form.
    virtual bool IJSON_GetValueToWriteToBuffer(VJSONValue& outValue) const { return false; }
    // Appends a 64-bit byte count (native order) followed by that many
    // bytes; kJSONImpl_Handled, or kJSONImpl_Error with outError set.
    virtual int IJSON_WriteToBuffer(std::string& ioBuffer, VError& outError) const = 0;
};

// Rebuilds an object from the bytes its implementation wrote (after the
// count): a new object (one count for the caller), or null with outError
// set (null without an error: the JSON null in the object's place).
using VJSONBinaryObjectFactory = VJSONObject* (*)(uint32_t inSignature, const void* inData, VSize inSize,
                                                  VError& outError);

// The factories by class signature, registered by the code that defines the
// classes (the platform depends on none of them). Registering again replaces
// the factory; null removes it. Thread rule: any task (a mutex guards them).
void RegisterJSONBinaryObjectFactory(uint32_t inSignature, VJSONBinaryObjectFactory inFactory);
VJSONBinaryObjectFactory GetJSONBinaryObjectFactory(uint32_t inSignature);

// Objects and arrays met more than once are encoded once and their bytes
// reused; a structure that contains itself, or nests deeper than the
// reader accepts, is refused (VE_INVALID_PARAMETER). Objects built on an
// implementation are written with their own properties.
// Thread rule: one writer per task; shared sources are read under their
// storage lockers.
class VJSONBinaryWriter : public VObject {
public:
    explicit VJSONBinaryWriter(uint32_t inOptions = 0);
    ~VJSONBinaryWriter() override;

    // Replaces outBytes with the encoded value (header included).
    [[nodiscard]] VError StreamValue(const VJSONValue& inValue, std::string& outBytes);

private:
    [[nodiscard]] VError _Write(const VJSONValue& inValue, std::string& ioOut, int inDepth);
    [[nodiscard]] VError _WriteContainer(const VObject* inNode, const VJSONValue& inValue, std::string& ioOut,
                                         int inDepth);

    uint32_t fOptions;
    std::map<const VObject*, std::string> fEncoded;   // bytes of containers already written
    std::vector<const VObject*> fOpen;                // containers being written
};

// Every length is checked against the bytes that remain before anything is
// allocated, nesting is capped at 512, and an unknown tag, a bad header,
// truncated data or bytes after the value are refused with
// VE_STREAM_BAD_DATA, the value staying undefined. An object of a signature
// that no factory knows is refused the same way; a factory's own error is
// raised as it stands.
// Thread rule: one importer per task.
class VJSONBinaryImporter : public VObject {
public:
    // The bytes are not copied: they must outlive the importer.
    VJSONBinaryImporter(const void* inBytes, VSize inLength, uint32_t inOptions = 0);
    ~VJSONBinaryImporter() override;

    [[nodiscard]] VError GetValue(VJSONValue& outValue);

private:
    const uint8_t* fBytes;
    VSize fLength;
    uint32_t fOptions;
};

}  // namespace ovak
