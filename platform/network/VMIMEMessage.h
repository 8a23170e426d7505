// Mail messages: the JMAP Email form of a mail as a JSON object (RFC 8621:
// addresses as {name, email}, textBody/htmlBody parts with their bodyValues,
// attachments), MIME text written from it (RFC 5322, 2045-2049: encoded
// words, quoted-printable and base64, multipart/alternative, related and
// mixed), and MIME text parsed back into it. Parsing never reads past the
// bytes given: broken headers, unterminated multiparts and bad encodings are
// read as far as they go.
// Attachments are parts (VMIMEMessagePart) that the JSON form carries as
// attachment objects; the language adds their member functions through a
// holder installed once at start-up.
// Thread rule: a message belongs to its task; a part is immutable once built
// and may be shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

constexpr OsType kCOMPONENT_MIME = FourCC("MIME");
// No mail object was given.
constexpr VError VE_MIME_NO_MESSAGE = MakeError(kCOMPONENT_MIME, 10);
// The bytes hold no message (no header could be read).
constexpr VError VE_MIME_NOT_A_MESSAGE = MakeError(kCOMPONENT_MIME, 11);

class VMIMEMessagePart : public VObject, public IRefCountable {
public:
    std::string fName;       // file name of the part
    std::string fFileName;   // second name: the name when no cid is given
    std::string fCID;        // content identifier, without angle brackets
    std::string fType;       // media type
    std::string fCharset;
    std::string fDisposition;   // "inline", "attachment" or empty
    std::string fLanguage;
    std::string fPath;   // the document it was read from, if any
    std::string fData;   // the decoded content
};

// The attachment object: a JSON object over a part, with the properties
// "name", "path", "cid", "type", "disposition", "language", "charset" (each
// when not empty), "size", and the member functions of the installed holder.
class VJSONMailAttachmentObject : public IJSONObject {
public:
    explicit VJSONMailAttachmentObject(VMIMEMessagePart* inPart) : fPart(inPart) {}
    // A new attachment object over the part (null value when out of memory).
    static VJSONValue BuildJSONValue(VMIMEMessagePart* inPart);
    // The part behind an attachment object, or null.
    static VMIMEMessagePart* GetPart(const VJSONObject* inObject);
    // The member functions every attachment object has (not owned; set once
    // at start-up, before any task reads it).
    static void SetMemberFunctions(const VJSONObject* inHolder);

    VMIMEMessagePart* GetPart() const { return fPart.Get(); }
    int IJSON_GetProperty(const VJSONObject* inObject, const VString& inName, VJSONValue& outValue) const override;
    int IJSON_SetProperty(VJSONObject* inObject, const VString& inName, const VJSONValue& inValue) override;
    int IJSON_Stringify(const VJSONObject* inObject, VJSONWriter& inWriter, VString& outText,
                        VError& outError) const override;
    bool IJSON_GetClassName(VString& outName) const override;
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override;

private:
    VRefPtr<VMIMEMessagePart> fPart;
};

// How texts of a message are encoded: a character set and a transfer
// form. A setting reads "<charset>" or "<charset>;<form>" with the form
// "quoted-printable" (the default), "base64" or "8bit" (bytes in the set as
// they are); an empty setting is UTF-8 in quoted-printable.
struct VMIMECharsetMode {
    enum EForm { kQuotedPrintable = 0, kEightBit = 1, kBase64 = 2 };
    std::string fCharset = "utf-8";
    EForm fForm = kQuotedPrintable;
    static bool Parse(const std::string& inSetting, VMIMECharsetMode& outMode);
};

struct VMIMEAddress {
    std::string fName;
    std::string fEmail;
};

class VMIMEMessage {
public:
    // Stream modes of ToStream: the defaults (UTF-8, quoted-printable), or
    // the body and header settings of the message.
    static constexpr int kStreamDefault = 4;
    static constexpr int kStreamMessageCharsets = -1;

    VMIMEMessage() = default;

    void SetBodyCharset(const std::string& inSetting) { fBodyCharset = inSetting; }
    void SetHeaderCharset(const std::string& inSetting) { fHeaderCharset = inSetting; }
    // The character set written bytes are in when a setting leaves them in
    // the 8-bit form (empty when both are encoded: the text is ASCII).
    std::string GetEightBitCharset(int inStreamMode) const;

    [[nodiscard]] VError LoadFromJMAPDefinition(const VJSONObject& inMail);
    [[nodiscard]] VError SaveToJMAPDefinition(VJSONObject& outMail) const;
    [[nodiscard]] VError ToStream(std::string& outBytes, int inStreamMode) const;
    [[nodiscard]] VError FromStream(const void* inBytes, size_t inCount);

    const std::string& GetMessageID() const { return fMessageID; }
    void SetMessageID(const std::string& inID) { fMessageID = inID; }
    // The envelope: the first sender address and every to, cc and bcc address.
    std::string GetEnvelopeFrom() const;
    std::vector<std::string> GetEnvelopeRecipients() const;

    // Parsing limits: nesting of multiparts and parts in all.
    static constexpr int kMaxDepth = 32;
    static constexpr size_t kMaxParts = 10000;

private:
    struct Header {
        std::string fName;
        std::string fValue;   // raw, unfolded
    };

    std::string fBodyCharset, fHeaderCharset;
    std::vector<VMIMEAddress> fFrom, fSender, fTo, fCC, fBCC, fReplyTo;
    std::string fSubject;
    std::string fSentAt;   // RFC 3339
    std::string fMessageID;
    std::vector<std::string> fInReplyTo, fReferences;
    std::vector<Header> fHeaders;         // every header of a parsed message; extra headers to write
    std::vector<std::string> fTextBody;   // UTF-8
    std::vector<std::string> fHTMLBody;
    std::vector<std::string> fTextCharsets, fHTMLCharsets;
    std::vector<bool> fTextProblems, fHTMLProblems;
    std::vector<VRefPtr<VMIMEMessagePart>> fAttachments;

    friend struct VMIMEParser;
};

}   // namespace ovak
