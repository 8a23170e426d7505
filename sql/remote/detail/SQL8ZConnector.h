// The SQL connector: a connection to the SQL service of a server of the
// system (by address and port, TLS when asked), its statements run there
// with their parameters, results read back whole into a result set, and
// the commands that start and stop that server's SQL server.
// Thread rule: a connection is used by one task at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValue.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

namespace ovak {
class VTCPEndPoint;
class VTCPSelectIOPool;
}   // namespace ovak

class CSQL8ZConnection;

// The raw stream of a remote result: the bytes the server writes on it are
// read, the bytes written here go to the server (sent before the next read
// and when the stream ends). Integers in little-endian order. A read past
// what the server sent before its end of stream answers VE_STREAM_EOF; a
// broken connection SQCO 4. Ending it tells the server and skips what it
// still sends until its own end.
class VSQLRawStream : public ovak::VStream {
public:
    // The client's stream over its connection (the connection's open raw
    // stream until it ends), or either end's over an end point.
    explicit VSQLRawStream(CSQL8ZConnection* inConnection);
    VSQLRawStream(ovak::VTCPEndPoint* inEndPoint, int32_t inTimeoutMs, uint32_t inFrameCap);
    ~VSQLRawStream() override;
    ovak::VError PutData(const void* inBuffer, ovak::VSize inLength) override;
    ovak::VError GetData(void* outBuffer, ovak::VSize inLength, ovak::VSize* outCount = nullptr) override;
    [[nodiscard]] ovak::VError Flush();
    void End();
    bool IsEnded() const { return fEndPoint == nullptr; }

protected:
    ovak::VError DoPutData(const void*, ovak::VSize) override { return ovak::VE_OK; }
    ovak::VError DoGetData(void*, ovak::VSize& ioCount) override
    {
        ioCount = 0;
        return ovak::VE_OK;
    }
    int64_t DoGetSize() const override;

private:
    friend class CSQL8ZConnection;
    ovak::VError _Fill();
    ovak::VError _Broken(ovak::VError inCode);
    bool _Connected() const;
    CSQL8ZConnection* fConnection = nullptr;
    ovak::VTCPEndPoint* fEndPoint = nullptr;
    int32_t fTimeoutMs = 0;
    uint32_t fFrameCap = sqlremote::kDefaultFrameCap;
    std::string fIn;
    size_t fInPos = 0;
    std::string fOut;
    bool fPeerEnded = false;
};

// The rows of one remote result, read whole, with a cursor for readers
// that take them one at a time, and the raw stream the server opened after
// them (replications).
class VSQL8ZResultSet {
public:
    ~VSQL8ZResultSet();
    int32_t GetRowCount() const { return int32_t(fRowCount); }
    int32_t GetColumnCount() const { return int32_t(fColumns->fNames.size()); }
    // Rows the statement changed (its count when it returned no rows).
    int32_t GetAffectedRowCount() const { return fAffected; }
    const ovak::VString& GetColumnName(int32_t inColumn) const { return fColumns->fNames[size_t(inColumn)]; }
    uint8_t GetColumnKind(int32_t inColumn) const { return fColumns->fKinds[size_t(inColumn)]; }
    // Null for SQL NULL (row and column from 0).
    const ovak::VValueSingle* GetValue(int32_t inRow, int32_t inColumn) const
    {
        return fValues[size_t(inRow) * fColumns->fNames.size() + size_t(inColumn)].get();
    }
    // The cursor: Next moves to the next row (false past the last); the
    // current row's value of a column (null for SQL NULL or no row).
    bool Next() { return ++fCursor < int64_t(fRowCount); }
    const ovak::VValueSingle* GetCurrentValue(int32_t inColumn) const
    {
        if (fCursor < 0 || fCursor >= int64_t(fRowCount) || inColumn < 0 || inColumn >= GetColumnCount())
            return nullptr;
        return GetValue(int32_t(fCursor), inColumn);
    }
    // The raw stream, null when the server opened none; given back after
    // use. Closing ends it.
    ovak::VStream* GetRawStreamWithUse() { return fRaw.get(); }
    void UnUseRawStream();
    void CloseAndRelease();

private:
    friend class CSQL8ZConnection;
    // The names and kinds of a result's columns, never changed once read:
    // the results of one connection whose headers are the same bytes share
    // them.
    struct Columns {
        std::vector<ovak::VString> fNames;
        std::vector<uint8_t> fKinds;
    };
    static const std::shared_ptr<const Columns>& NoColumns();
    int64_t fCursor = -1;
    std::unique_ptr<VSQLRawStream> fRaw;
    std::shared_ptr<const Columns> fColumns = NoColumns();
    // The rows' values, row after row, each row's in column order.
    std::vector<std::unique_ptr<ovak::VValueSingle>> fValues;
    size_t fRowCount = 0;
    int32_t fAffected = 0;
};

class CSQL8ZConnection : public ovak::VObject, public ovak::IRefCountable {
public:
    ~CSQL8ZConnection() override;

    bool IsConnected() const;
    bool IsLocal() const { return fLocal; }
    bool IsSecure() const;
    // Idle time-out in milliseconds: how long a reply may take.
    void SetIdleTimeOut(uint32_t inMilliseconds) { fIdleTimeOut = inMilliseconds; }
    uint32_t GetIdleTimeOut() const { return fIdleTimeOut; }

    // Runs a text of statements with parameters in the order of their
    // references; the result of the last statement. A failure of the
    // server's engine answers its code and text; a broken connection SQCO 4
    // (the connection is closed).
    [[nodiscard]] ovak::VError Execute(const ovak::VString& inText,
                                       const std::vector<sqlremote::Parameter>& inParameters,
                                       std::unique_ptr<VSQL8ZResultSet>& outResult, ovak::VString& outErrorText);
    // Start and stop the SQL server of the server connected to.
    [[nodiscard]] ovak::VError StartSQLServer();
    [[nodiscard]] ovak::VError StopSQLServer();
    void Close();

private:
    friend class SQL8ZConnector;
    friend class VSQLRawStream;
    CSQL8ZConnection() = default;
    ovak::VError _Request(sqlremote::EFrame inType, const std::string& inPayload, ovak::VError& outCode);
    ovak::VError _Broken(ovak::VError inCode);

    std::unique_ptr<ovak::VTCPEndPoint> fEndPoint;
    bool fLocal = false;
    uint32_t fIdleTimeOut = 0;
    uint32_t fFrameCap = sqlremote::kDefaultFrameCap;
    VSQLRawStream* fOpenRaw = nullptr;   // the raw stream being exchanged
    // The buffers of the last request and its answer's frames, kept for
    // the next ones (sqlremote::KeepRoom).
    std::string fRequestRoom;
    std::string fReplyRoom;
    // The columns of the last result and the bytes of its header that gave
    // them (after the affected count).
    std::shared_ptr<const VSQL8ZResultSet::Columns> fLastColumns;
    std::string fLastColumnBytes;
};

class SQL8ZConnector {
public:
    struct Options {
        ovak::VString fHost;
        int32_t fPort = 19812;
        bool fSSL = false;
        ovak::VString fUser;
        ovak::VString fPassword;
        bool fLocal = false;           // the remote client's road to its own server
        ovak::VUUID fServerUserUUID;   // with fLocal: the client's server user
        uint32_t fTimeOutMs = 15000;
        uint32_t fFrameCap = 0;   // 0: the protocol's default
        ovak::VTCPSelectIOPool* fPool = nullptr;
    };
    // A new connection owned by the caller (released), or null with the
    // code: SQCO 1 nothing answered, 2 TLS failed (the certificate was not
    // trusted) or a password login without TLS (never sent), 3 login
    // refused, 4 transport, 5 frame too long.
    static CSQL8ZConnection* Connect(const Options& inOptions, ovak::VError& outError);
};
