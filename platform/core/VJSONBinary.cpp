// The binary JSON writer and reader (layout in VJSONBinary.h). The reader
// treats its input as hostile: bounded reads only, counts checked against
// what remains, depth capped.
#include "platform/core/VJSONBinary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/detail/VJSONDetail.h"

namespace ovak {

namespace {

constexpr char kMagic[4] = {'J', 'S', 'N', 'B'};
constexpr VSize kHeaderSize = 5;

void PutU32(std::string& ioOut, uint32_t inValue)
{
    for (int i = 0; i < 4; ++i)
        ioOut.push_back(char(uint8_t(inValue >> (8 * i))));
}

void PutU64(std::string& ioOut, uint64_t inValue)
{
    for (int i = 0; i < 8; ++i)
        ioOut.push_back(char(uint8_t(inValue >> (8 * i))));
}

VError TooLarge()
{
    return vThrowError(VE_INVALID_PARAMETER, VString("JSON value too large for the binary form"));
}

VError PutString(std::string& ioOut, const VString& inText)
{
    VIndex n = inText.GetLength();
    if (n < 0)
        return TooLarge();
    PutU32(ioOut, uint32_t(n));
    const UniChar* p = inText.GetCPointer();
    for (VIndex i = 0; i < n; ++i) {
        ioOut.push_back(char(uint8_t(p[i])));
        ioOut.push_back(char(uint8_t(p[i] >> 8)));
    }
    return VE_OK;
}

struct ImplFactories {
    std::mutex fMutex;
    std::map<uint32_t, VJSONBinaryObjectFactory> fBySignature;
};

// Built on first use, so that classes may register from static initialisers.
ImplFactories& Factories()
{
    static ImplFactories sFactories;
    return sFactories;
}

// The binary form of an object whose implementation has one, or false
// (nothing written) for any other object.
bool WriteImplObject(const VJSONObject& inObject, std::string& ioOut, VError& outError)
{
    const auto* binary = dynamic_cast<const IJSONBinaryObject*>(inObject.GetImpl());
    if (binary == nullptr)
        return false;
    std::string data;
    outError = VE_OK;
    if (binary->IJSON_WriteToBuffer(data, outError) != kJSONImpl_Handled) {
        if (outError == VE_OK)
            outError = VE_STREAM_BAD_DATA;
        outError = vThrowError(outError, VString("object cannot be written in binary form"));
        return true;
    }
    // What the implementation wrote must be its count and that many bytes.
    uint64_t count = 0;
    if (data.size() >= sizeof count)
        std::memcpy(&count, data.data(), sizeof count);
    if (data.size() < sizeof count || count != uint64_t(data.size() - sizeof count)) {
        outError = vThrowError(VE_STREAM_BAD_DATA, VString("object wrote a damaged binary form"));
        return true;
    }
    ioOut.push_back(char(kJSONBinaryTag_ImplObject));
    PutU32(ioOut, binary->IJSON_GetBinarySignature());
    ioOut.append(data);
    return true;
}

}  // namespace

void RegisterJSONBinaryObjectFactory(uint32_t inSignature, VJSONBinaryObjectFactory inFactory)
{
    ImplFactories& factories = Factories();
    std::lock_guard<std::mutex> lock(factories.fMutex);
    if (inFactory == nullptr)
        factories.fBySignature.erase(inSignature);
    else
        factories.fBySignature[inSignature] = inFactory;
}

VJSONBinaryObjectFactory GetJSONBinaryObjectFactory(uint32_t inSignature)
{
    ImplFactories& factories = Factories();
    std::lock_guard<std::mutex> lock(factories.fMutex);
    auto it = factories.fBySignature.find(inSignature);
    return it != factories.fBySignature.end() ? it->second : nullptr;
}

// ---------------------------------------------------------------------------
// VJSONBinaryWriter

VJSONBinaryWriter::VJSONBinaryWriter(uint32_t inOptions) : fOptions(inOptions) {}

VJSONBinaryWriter::~VJSONBinaryWriter() = default;

VError VJSONBinaryWriter::_WriteContainer(const VObject* inNode, const VJSONValue& inValue, std::string& ioOut,
                                          int inDepth)
{
    if (auto it = fEncoded.find(inNode); it != fEncoded.end()) {
        ioOut.append(it->second);
        return VE_OK;
    }
    if (std::find(fOpen.begin(), fOpen.end(), inNode) != fOpen.end())
        return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure contains itself"));
    if (inDepth >= detail::kJSONMaxDepth)
        return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure nested too deeply"));
    fOpen.push_back(inNode);
    std::string bytes;
    VError err = VE_OK;
    if (const VJSONObject* object = inValue.GetObject()) {
        StStorageLockerUse use(object->GetStorage());
        bytes.push_back(char(JSON_object));
        PutU32(bytes, uint32_t(object->GetCount()));
        for (VIndex i = 0; i < object->GetCount() && err == VE_OK; ++i) {
            err = PutString(bytes, *object->GetNthName(i));
            if (err == VE_OK)
                err = _Write(*object->GetNthValue(i), bytes, inDepth + 1);
        }
    } else if (const VJSONArray* array = inValue.GetArray()) {
        StStorageLockerUse use(array->GetStorage());
        if (array->GetCount() > 0xFFFFFFFFu) {
            err = TooLarge();
        } else {
            bytes.push_back(char(JSON_array));
            PutU32(bytes, uint32_t(array->GetCount()));
            for (size_t i = 0; i < array->GetCount() && err == VE_OK; ++i)
                err = _Write(*array->GetAtPtr(i), bytes, inDepth + 1);
        }
    }
    fOpen.pop_back();
    if (err != VE_OK)
        return err;
    ioOut.append(bytes);
    fEncoded.emplace(inNode, std::move(bytes));
    return VE_OK;
}

VError VJSONBinaryWriter::_Write(const VJSONValue& inValue, std::string& ioOut, int inDepth)
{
    switch (inValue.GetType()) {
        case JSON_null:
        case JSON_false:
        case JSON_true:
        case JSON_undefined:
            ioOut.push_back(char(inValue.GetType()));
            return VE_OK;
        case JSON_string:
            ioOut.push_back(char(JSON_string));
            return PutString(ioOut, *inValue.GetStringPtr());
        case JSON_number: {
            double d = inValue.GetNumber();
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            ioOut.push_back(char(JSON_number));
            PutU64(ioOut, bits);
            return VE_OK;
        }
        case JSON_date: {
            VTime time;
            inValue.GetTime(time);
            ioOut.push_back(char(JSON_date));
            PutU64(ioOut, uint64_t(time.GetStamp()));
            return VE_OK;
        }
        case JSON_object: {
            VError err = VE_OK;
            const VJSONObject* object = inValue.GetObject();
            const auto* binary = object != nullptr ? dynamic_cast<const IJSONBinaryObject*>(object->GetImpl()) : nullptr;
            VJSONValue replacement;
            if (binary != nullptr && binary->IJSON_GetValueToWriteToBuffer(replacement)) {
                if (inDepth >= detail::kJSONMaxDepth)
                    return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure nested too deeply"));
                return _Write(replacement, ioOut, inDepth + 1);
            }
            if (object != nullptr && WriteImplObject(*object, ioOut, err))
                return err;
            return _WriteContainer(inValue.GetObject(), inValue, ioOut, inDepth);
        }
        case JSON_array:
            return _WriteContainer(inValue.GetArray(), inValue, ioOut, inDepth);
    }
    return vThrowError(VE_STREAM_BAD_DATA);
}

VError VJSONBinaryWriter::StreamValue(const VJSONValue& inValue, std::string& outBytes)
{
    fEncoded.clear();
    fOpen.clear();
    std::string bytes;
    VError err;
    try {
        bytes.append(kMagic, sizeof kMagic);
        bytes.push_back(char(kJSONBinaryVersion));
        err = _Write(inValue, bytes, 0);
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    } catch (const std::length_error&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    fEncoded.clear();
    fOpen.clear();
    if (err == VE_OK)
        outBytes.swap(bytes);
    return err;
}

// ---------------------------------------------------------------------------
// VJSONBinaryImporter

namespace {

class BinaryReader {
public:
    BinaryReader(const uint8_t* inBytes, VSize inLength) : fPos(inBytes), fEnd(inBytes + inLength) {}

    VSize Remaining() const { return VSize(fEnd - fPos); }
    // The error a factory gave for an object it could not rebuild.
    VError GetFactoryError() const { return fFactoryError; }

    bool GetU8(uint8_t& outValue)
    {
        if (Remaining() < 1)
            return false;
        outValue = *fPos++;
        return true;
    }
    bool GetU32(uint32_t& outValue)
    {
        if (Remaining() < 4)
            return false;
        outValue = 0;
        for (int i = 0; i < 4; ++i)
            outValue |= uint32_t(fPos[i]) << (8 * i);
        fPos += 4;
        return true;
    }
    bool GetU64(uint64_t& outValue)
    {
        if (Remaining() < 8)
            return false;
        outValue = 0;
        for (int i = 0; i < 8; ++i)
            outValue |= uint64_t(fPos[i]) << (8 * i);
        fPos += 8;
        return true;
    }
    bool GetString(VString& outText)
    {
        uint32_t n;
        if (!GetU32(n))
            return false;
        // Counted in units of two bytes: checked before anything is made.
        if (VSize(n) > Remaining() / 2 || n > uint32_t(std::numeric_limits<VIndex>::max() / 2))
            return false;
        fUnits.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            fUnits[i] = UniChar(fPos[2 * i] | (fPos[2 * i + 1] << 8));
        fPos += VSize(n) * 2;
        outText = VString(fUnits.data(), VIndex(n));
        return true;
    }

    // False for bytes that do not hold a value.
    bool GetValue(VJSONValue& outValue, int inDepth)
    {
        uint8_t tag;
        if (!GetU8(tag))
            return false;
        switch (tag) {
            case JSON_null:
                outValue.SetNull();
                return true;
            case JSON_false:
            case JSON_true:
                outValue.SetBool(tag == JSON_true);
                return true;
            case JSON_undefined:
                outValue.SetUndefined();
                return true;
            case JSON_string: {
                VString text;
                if (!GetString(text))
                    return false;
                outValue.SetString(text);
                return outValue.IsString();
            }
            case JSON_number: {
                uint64_t bits;
                if (!GetU64(bits))
                    return false;
                double d;
                std::memcpy(&d, &bits, sizeof d);
                outValue.SetNumber(d);
                return true;
            }
            case JSON_date: {
                uint64_t stamp;
                if (!GetU64(stamp))
                    return false;
                outValue.SetTime(VTime(int64_t(stamp)));
                return true;
            }
            case JSON_object: {
                if (inDepth >= detail::kJSONMaxDepth)
                    return false;
                uint32_t count;
                // A property takes at least a name length and a tag.
                if (!GetU32(count) || VSize(count) > Remaining() / 5)
                    return false;
                VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
                for (uint32_t i = 0; i < count; ++i) {
                    VString name;
                    VJSONValue value;
                    if (!GetString(name) || !GetValue(value, inDepth + 1))
                        return false;
                    if (!object->SetProperty(name, value))
                        return false;
                }
                outValue.SetObject(object.Get());
                return true;
            }
            case JSON_array: {
                if (inDepth >= detail::kJSONMaxDepth)
                    return false;
                uint32_t count;
                if (!GetU32(count) || VSize(count) > Remaining())
                    return false;
                // No room is reserved from the count: the array grows with
                // what is actually read.
                VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray());
                for (uint32_t i = 0; i < count; ++i) {
                    VJSONValue value;
                    if (!GetValue(value, inDepth + 1) || !array->Push(value))
                        return false;
                }
                outValue.SetArray(array.Get());
                return true;
            }
            case kJSONBinaryTag_ImplObject: {
                uint32_t signature;
                uint64_t count;
                if (!GetU32(signature) || Remaining() < sizeof count)
                    return false;
                std::memcpy(&count, fPos, sizeof count);   // native order, as the object wrote it
                fPos += sizeof count;
                if (count > uint64_t(Remaining()))
                    return false;
                VJSONBinaryObjectFactory factory = GetJSONBinaryObjectFactory(signature);
                if (factory == nullptr)
                    return false;
                VError err = VE_OK;
                VJSONObject* object = factory(signature, fPos, VSize(count), err);
                if (object == nullptr && err != VE_OK) {
                    fFactoryError = err;
                    return false;
                }
                fPos += VSize(count);
                if (object == nullptr) {
                    outValue.SetNull();
                    return true;
                }
                outValue.SetObject(object);
                object->Release();
                return true;
            }
            default:
                return false;
        }
    }

private:
    VError fFactoryError = VE_OK;
    const uint8_t* fPos;
    const uint8_t* fEnd;
    std::vector<UniChar> fUnits;
};

}  // namespace

VJSONBinaryImporter::VJSONBinaryImporter(const void* inBytes, VSize inLength, uint32_t inOptions)
    : fBytes(static_cast<const uint8_t*>(inBytes)), fLength(inBytes != nullptr ? inLength : 0), fOptions(inOptions)
{
}

VJSONBinaryImporter::~VJSONBinaryImporter() = default;

VError VJSONBinaryImporter::GetValue(VJSONValue& outValue)
{
    outValue.SetUndefined();
    if (fLength < kHeaderSize || std::memcmp(fBytes, kMagic, sizeof kMagic) != 0)
        return vThrowError(VE_STREAM_BAD_DATA, VString("not binary JSON data"));
    if (fBytes[4] != kJSONBinaryVersion)
        return vThrowError(VE_STREAM_BAD_DATA, VString("unknown binary JSON version"));
    BinaryReader reader(fBytes + kHeaderSize, fLength - kHeaderSize);
    VJSONValue value;
    bool ok;
    try {
        ok = reader.GetValue(value, 0) && reader.Remaining() == 0;
    } catch (const std::bad_alloc&) {
        return vThrowError(VE_MEMORY_FULL);
    }
    if (!ok && reader.GetFactoryError() != VE_OK)
        return vThrowError(reader.GetFactoryError(), VString("object of the binary JSON data cannot be rebuilt"));
    if (!ok)
        return vThrowError(VE_STREAM_BAD_DATA, VString("damaged binary JSON data"));
    outValue = std::move(value);
    return VE_OK;
}

}  // namespace ovak
