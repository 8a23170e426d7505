// The variable message reader (see VVariableMessage.h).
#include "Sources/CoreRuntime/detail/VVariableMessage.h"

#include <algorithm>
#include <cstring>

#include "Sources/CoreRuntime/detail/VProcessChannel.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONBinary.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/X80Real.h"

namespace ovak {

namespace {

// Big-endian: the bytes 01 2C give 300. The casts to uint8_t keep bytes from 80 up from being
// sign-extended. A position past the end gives 0, so callers check the size where a missing value
// matters.
uint32_t vm_Get16(const std::string& inBytes, size_t inAt)
{
    return inAt + 2 <= inBytes.size() ? (uint32_t(uint8_t(inBytes[inAt])) << 8) | uint8_t(inBytes[inAt + 1]) : 0;
}

// A length field: its bytes, transcoded on a serial line.
bool vm_GetField(IVariableMessageSource& ioSource, uint8_t* outBytes, int32_t inCount)
{
    if (!ioSource.IsSerial())
        return ioSource.Get(outBytes, inCount);
    // Room for the longest field, 4 bytes sent as 8. A length of 300, the bytes 01 2C, arrives as
    // 40 41 42 4C.
    uint8_t wire[8];
    if (!ioSource.Get(wire, inCount * 2))
        return false;
    const std::string plain = xdetranstab(wire, size_t(inCount) * 2);
    std::memcpy(outBytes, plain.data(), size_t(inCount));
    return true;
}

// A failed conversion gives an empty text rather than an error, and the message still counts as
// read.
VString vm_MacText(const char* inBytes, size_t inCount)
{
    VString text;
    if (inCount > 0 && !MacStringToVString(reinterpret_cast<const unsigned char*>(inBytes), int(inCount), text))
        text.Clear();
    return text;
}

}   // namespace

// Reads tag, length and payload strictly in this order, because the source cannot go back. After
// kSkipped only the tag byte has been taken; after kFailed the position can be anywhere in the
// message. The fields of outMessage are meant for use after kOK alone, since some are set before a
// later check fails.
EVariableMessageRead ReadVariableMessage(IVariableMessageSource& ioSource, VVariableMessage& outMessage)
{
    outMessage = VVariableMessage();
    // The tag is one raw byte even on a serial line, unlike the length and the payload.
    uint8_t tag = 0;
    if (!ioSource.Get(&tag, 1))
        return EVariableMessageRead::kFailed;
    outMessage.fTag = tag;
    const bool known = (tag >= kTagReal && tag <= kTagFixedString) || (tag >= kTagBlob && tag <= kTagCollection);
    if (!known)
        return EVariableMessageRead::kSkipped;
    int32_t length = 0;
    uint8_t field[4];
    if (VariableMessageHasLongLength(tag)) {
        if (!vm_GetField(ioSource, field, 4))
            return EVariableMessageRead::kFailed;
        // The casts to uint32_t keep a first byte of 80 or more from overflowing a signed shift.
        // Such a length turns out negative and is refused below.
        length =
            int32_t((uint32_t(field[0]) << 24) | (uint32_t(field[1]) << 16) | (uint32_t(field[2]) << 8) | field[3]);
    } else {
        if (!vm_GetField(ioSource, field, 2))
            return EVariableMessageRead::kFailed;
        // The short field is signed too: 8000 and above become negative, so these messages carry
        // at most 32767 bytes.
        length = int16_t(uint16_t((field[0] << 8) | field[1]));
    }
    // A claimed length is never allocated beyond what can come.
    if (length < 0 || length > ioSource.GetLimit())
        return EVariableMessageRead::kFailed;
    // On a serial line the length counts the bytes as sent: a Longint claims 8, and 4 remain after
    // decoding. The size checks below therefore apply to the decoded bytes.
    std::string bytes(size_t(length), '\0');
    if (length > 0 && !ioSource.Get(bytes.data(), length))
        return EVariableMessageRead::kFailed;
    if (ioSource.IsSerial())
        bytes = xdetranstab(bytes.data(), bytes.size());
    VVariableMessage& m = outMessage;
    switch (tag) {
        case kTagReal: {
            // The fixed-size kinds need at least their size; surplus bytes are ignored.
            if (bytes.size() < 10)
                return EVariableMessageRead::kFailed;
            extended80 x{};
            std::memcpy(x.fBytes, bytes.data(), 10);
            m.fReal = x80tod(&x);
            m.fKind = CV_Real;
            break;
        }
        case kTagDate:
            if (bytes.size() < 6)
                return EVariableMessageRead::kFailed;
            m.fDate = datum{int16_t(vm_Get16(bytes, 0)), int16_t(vm_Get16(bytes, 2)), int16_t(vm_Get16(bytes, 4))};
            m.fKind = CV_Date;
            break;
        case kTagLegacyText:
            m.fText = vm_MacText(bytes.data(), bytes.size());
            m.fKind = CV_Text;
            break;
        case kTagBool:
            if (bytes.empty())
                return EVariableMessageRead::kFailed;
            m.fBool = bytes[0] != 0;
            m.fKind = CV_Bool;
            break;
        case kTagPicture:
            m.fBytes = std::move(bytes);
            m.fKind = CV_Picture;
            break;
        case kTagLong:
        case kTagTime:
            if (bytes.size() < 4)
                return EVariableMessageRead::kFailed;
            // Joins two 16-bit halves: 00 01 86 A0 gives 65536 + 34464 = 100000.
            m.fLong = int32_t((vm_Get16(bytes, 0) << 16) | vm_Get16(bytes, 2));
            m.fKind = tag == kTagLong ? CV_Long : CV_Time;
            break;
        case kTagFixedString: {
            // The declared size, then a length byte cut to what came.
            const size_t count = bytes.size() > 2 ? std::min<size_t>(uint8_t(bytes[2]), bytes.size() - 3) : 0;
            // The text starts behind the two size bytes, which are not used, and the length byte.
            // In a payload of 8 bytes with a length byte of 20, only 5 characters are taken. With
            // fewer than 3 bytes the text is empty.
            m.fText = vm_MacText(bytes.data() + std::min<size_t>(3, bytes.size()), count);
            m.fKind = CV_StrVar;
            break;
        }
        case kTagBlob:
            m.fBytes = std::move(bytes);
            m.fKind = CV_Blob;
            break;
        case kTagText:
            m.fText = VString(bytes.data(), VSize(bytes.size()), VTC_UTF_8);
            m.fKind = CV_StrUnicode;
            break;
        default: {   // objects and collections
            m.fKind = tag == kTagObject ? CV_Object : CV_Collection;
            // An empty payload is a valid message for a null object or collection: it returns kOK
            // with this value.
            m.fJSON = VJSONValue(JSON_null);
            if (bytes.empty())
                break;
            StErrorDrop drop;
            VJSONBinaryImporter importer(bytes.data(), bytes.size());
            VJSONValue read;
            // The decoded value has to match the tag: an array under the object tag fails, as does
            // an object under the collection tag.
            const bool fits =
                importer.GetValue(read) == VE_OK && (tag == kTagObject ? read.IsObject() : read.IsArray());
            drop.Drop();
            if (!fits)
                return EVariableMessageRead::kFailed;
            m.fJSON = read;
            break;
        }
    }
    return EVariableMessageRead::kOK;
}

}   // namespace ovak
