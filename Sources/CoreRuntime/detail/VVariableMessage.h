// The variable messages of the communication channel, read from outside
// bytes: a tag byte, a length field (16-bit or 32-bit, big-endian; 4 or 8
// transcoded bytes on a serial line) and the payload, decoded by tag into a
// value. Every length is checked against what the source can still give
// before anything is allocated; an unknown tag is reported as such, so that
// the caller skips it.
// Thread rule: stateless; any task.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

namespace ovak {

// Tags of the messages.
enum : uint8_t {
    kTagReal = 2,
    kTagDate = 3,
    kTagLegacyText = 4,
    kTagBool = 5,
    kTagPicture = 6,
    kTagLong = 7,
    kTagTime = 8,
    kTagFixedString = 9,
    kTagBlob = 16,
    kTagText = 17,
    kTagObject = 18,
    kTagCollection = 19,
};

// Pictures, BLOBs, texts, objects and collections have a 32-bit length.
inline bool VariableMessageHasLongLength(uint8_t inTag) { return inTag == kTagPicture || inTag >= kTagBlob; }

// Where a message's bytes come from.
class IVariableMessageSource {
public:
    virtual ~IVariableMessageSource() = default;
    // Exactly inCount bytes, or false.
    [[nodiscard]] virtual bool Get(void* outBytes, int32_t inCount) = 0;
    // The most bytes a length may claim (what a document still holds, or the serial maximum).
    virtual int64_t GetLimit() const = 0;
    virtual bool IsSerial() const = 0;
};

// One decoded message: its value kind (CV_Real, CV_Date, CV_Text, CV_Bool,
// CV_Picture, CV_Long, CV_Time, CV_StrVar, CV_Blob, CV_StrUnicode, CV_Object,
// CV_Collection) and the member that holds it.
struct VVariableMessage {
    uint8_t fTag = 0;
    uint8_t fKind = CV_Undefined;
    double fReal = 0;
    datum fDate{0, 0, 0};
    bool fBool = false;
    int32_t fLong = 0;    // Longint and time
    VString fText;        // the text kinds
    std::string fBytes;   // BLOB and picture data
    VJSONValue fJSON;     // object or collection (null for none)
};

enum class EVariableMessageRead { kOK, kFailed, kSkipped };

// Reads and decodes one message.
EVariableMessageRead ReadVariableMessage(IVariableMessageSource& ioSource, VVariableMessage& outMessage);

}   // namespace ovak
