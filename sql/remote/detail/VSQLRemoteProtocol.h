// The protocol of the SQL service, spoken by the service and by the
// connector: frames of a 4-byte little-endian payload length, a type byte
// and the payload, refused beyond a cap before anything is allocated;
// payloads are built and read with a writer and a reader that check every
// length against what remains. Values travel tagged by kind; an array
// parameter travels as one toolbox array (its element kind and count, then
// the elements), and only the kinds that have a toolbox array may be sent
// that way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"

namespace ovak {
class VTCPEndPoint;
}

namespace sqlremote {

// Frame types.
enum class EFrame : uint8_t {
    kLogin = 'L',          // version, user, password, local flag, server user UUID (hex text)
    kAccepted = 'A',       // empty
    kError = 'E',          // 64-bit code, text
    kExecute = 'X',        // statement text, parameter count, parameters (values or toolbox arrays)
    kResultHeader = 'H',   // affected rows, column count, per column its name and kind
    kRows = 'W',           // row count, then per row one value per column
    kResultEnd = 'Z',      // the result is complete; an optional byte 1: a raw stream follows
    kStreamData = 'B',     // bytes of a result's raw stream, either way
    kStreamEnd = 'Y',      // empty: the sender writes no more on the raw stream
    kStartServer = 'S',    // empty; answered by kDone
    kStopServer = 'T',     // empty; answered by kDone
    kDone = 'D',           // 64-bit code
    kQuit = 'Q',           // empty: the client leaves
};

constexpr uint8_t kProtocolVersion = 1;
// The largest payload either end accepts (a frame that claims more is
// refused unread).
constexpr uint32_t kDefaultFrameCap = 16u * 1024 * 1024;
// Rows of a result go in frames of about this many bytes.
constexpr size_t kRowsFrameTarget = 256 * 1024;
// How long both ends watch their socket for the peer's next frame before
// they sleep: a statement's answer, or a client's next statement, comes
// within it on a near network, without the cost of waking a thread.
constexpr int32_t kReadSpinMicroseconds = 100;

// Connector errors ("SQCO").
constexpr ovak::OsType kSQLConnectorSignature = ovak::FourCC("SQCO");
enum : uint32_t {
    SQCO_ERR_CONNECT = 1,           // no connection could be made
    SQCO_ERR_TLS = 2,               // the TLS handshake failed
    SQCO_ERR_LOGIN = 3,             // the service refused the login
    SQCO_ERR_TRANSPORT = 4,         // the connection broke or timed out
    SQCO_ERR_FRAME_TOO_LONG = 5,    // a frame beyond the cap
    SQCO_ERR_MALFORMED = 6,         // a frame that does not read as its type
    SQCO_ERR_NOT_CONNECTED = 7,     // the connection is closed
    SQCO_ERR_NOT_ALLOWED = 8,       // the logged-in user may not ask for this
    SQCO_ERR_NO_MORE_ROWS = 1017,   // a replication result has no further record
    SQCO_ERR_NO_COLUMN = 1018,      // a column outside a result's columns
};
constexpr ovak::VError MakeSQCOError(uint32_t inNumber) { return ovak::MakeError(kSQLConnectorSignature, inNumber); }

// The error of the toolbox array conversion.
constexpr uint32_t kNoToolboxArray = 1111;

// Builds a payload.
class Writer {
public:
    Writer() = default;
    // Builds in the room of a kept buffer (see KeepRoom), emptied first.
    explicit Writer(std::string&& ioRoom) : fBytes(std::move(ioRoom)) { fBytes.clear(); }
    void U8(uint8_t inValue) { fBytes.push_back(char(inValue)); }
    void U32(uint32_t inValue);
    void U64(uint64_t inValue);
    void Bytes(const void* inBytes, size_t inCount);
    void Text(const ovak::VString& inText);
    void Text(const std::string& inUTF8);
    // UTF-16 units as the same bytes as a text of them.
    void Text(const ovak::UniChar* inUnits, ovak::VIndex inCount);
    // A value with its kind; null (or a null value) as kind 0.
    void Value(const ovak::VValueSingle* inValue);
    // The same bytes as Value for a value of these kinds: an integer of
    // kind VK_BYTE, VK_WORD, VK_LONG or VK_LONG8, a real, a text.
    void Integer(uint8_t inKind, int64_t inValue);
    void Real(double inValue);
    void String(const ovak::VString& inText);
    void String(const ovak::UniChar* inUnits, ovak::VIndex inCount);
    const std::string& Data() const { return fBytes; }
    std::string& Data() { return fBytes; }
    // A frame written in place, after what the writer holds: BeginFrame
    // leaves room for its header and gives where it starts, the payload
    // follows, EndFrame writes the header once the payload's length is known.
    size_t BeginFrame();
    void EndFrame(size_t inAt, EFrame inType);
    // The payload's length of the frame begun at inAt.
    size_t FrameLength(size_t inAt) const { return fBytes.size() - inAt - kFrameHeaderSize; }
    static constexpr size_t kFrameHeaderSize = 5;

private:
    std::string fBytes;
};

// A connection builds and reads its frames in buffers it keeps from one
// request to the next, so that a usual request and answer need no new
// memory; a buffer grown past this (a large result's frames) is let go
// once used, so that an idle connection holds no large one.
constexpr size_t kKeptRoom = 64 * 1024;
// Empties a used buffer for the next frames, freeing it when it grew past
// kKeptRoom.
void KeepRoom(std::string& ioRoom);

// Reads a payload; every read fails once the payload is exhausted or a
// length is larger than what remains, and the reader stays failed.
class Reader {
public:
    Reader(const void* inBytes, size_t inCount) : fBytes(static_cast<const uint8_t*>(inBytes)), fCount(inCount) {}
    explicit Reader(const std::string& inBytes) : Reader(inBytes.data(), inBytes.size()) {}
    bool U8(uint8_t& outValue);
    bool U32(uint32_t& outValue);
    bool U64(uint64_t& outValue);
    bool Text(ovak::VString& outText);
    bool Text(std::string& outUTF8);
    // A text's bytes where they lie in the payload (valid while it lives).
    bool TextView(std::string_view& outUTF8);
    // A new value (null for SQL NULL); false when the bytes are not a value.
    bool Value(std::unique_ptr<ovak::VValueSingle>& outValue);
    bool AtEnd() const { return fPos == fCount; }
    bool Failed() const { return fFailed; }

private:
    bool Take(size_t inCount, const uint8_t*& outBytes);
    const uint8_t* fBytes;
    size_t fCount;
    size_t fPos = 0;
    bool fFailed = false;
};

// One parameter of an execution: a single value, or a toolbox array of
// values of one kind (elements from 1, as the language numbers them).
struct Parameter {
    std::unique_ptr<ovak::VValueSingle> fValue;
    bool fIsArray = false;
    uint8_t fElementKind = 0;
    std::vector<std::unique_ptr<ovak::VValueSingle>> fElements;
};

// Whether values of a kind have a toolbox array.
bool HasToolboxArray(uint8_t inKind);
// Makes the toolbox array for inCount values of a kind: SQLS 1111 when the
// kind has none.
[[nodiscard]] ovak::VError CreateVArray(uint8_t inKind, int32_t inCount, Parameter& outArray);
void WriteParameter(Writer& ioWriter, const Parameter& inParameter);
bool ReadParameter(Reader& ioReader, Parameter& outParameter);

// Frame I/O over an end point. Write sends the header and payload;
// Read gives the type and payload, or the reason: SQCO 5 for a claimed
// length beyond the cap (nothing is read past the header), SQCO 4 for a
// broken or silent connection.
[[nodiscard]] ovak::VError WriteFrame(ovak::VTCPEndPoint& ioEndPoint, EFrame inType, const std::string& inPayload,
                                      int32_t inTimeoutMs);
[[nodiscard]] ovak::VError ReadFrame(ovak::VTCPEndPoint& ioEndPoint, EFrame& outType, std::string& outPayload,
                                     uint32_t inCap, int32_t inTimeoutMs);
// The header alone (for a reader that has the first bytes already).
void EncodeHeader(uint32_t inLength, EFrame inType, char outHeader[5]);
// Frames already encoded (Writer::BeginFrame and EndFrame), in one write.
[[nodiscard]] ovak::VError WriteFrames(ovak::VTCPEndPoint& ioEndPoint, const std::string& inFrames,
                                       int32_t inTimeoutMs);

// Whether a name-and-password login needs TLS (the default): a client
// sends no password over a plain connection and the service takes none, as
// client/server logins do. Only tests of plain connections turn it off.
// Thread rule: any task.
void SetRequireTLSForLogin(bool inRequire);
bool GetRequireTLSForLogin();

}   // namespace sqlremote
