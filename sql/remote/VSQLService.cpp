// The SQL service: listener, TLS, policy answers, logins and the statement
// loop of one connection.
#include "sql/remote/VSQLService.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "database/V8ZDatabaseAccess.h"
#include "platform/core/VLog.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/ipc/VLoginTempo.h"
#include "platform/network/VPreLoginGate.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "sql/VSQLBlocks.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

using namespace ovak;

namespace sqlremote {

namespace {

// The users who may stop the service under every client: the Designer (1)
// and the Administrator (2), as for a restart of the server.
bool MayStopService(uint32_t inUserID) { return inUserID == 1 || inUserID == 2; }

constexpr int32_t kWriteTimeoutMs = 60000;
constexpr int32_t kTLSTimeoutMs = 15000;
constexpr char kPolicyRequest[] = "<policy-file-request/>";

// Service events go to the application's logger (level 4 event, 6 failure).
void Log(int32_t inLevel, const std::string& inText, const std::string& inPeer)
{
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(inLevel))
        return;
    VLogEntry entry(inLevel, kSQLServerSignature, VString(inText.c_str()));
    if (!inPeer.empty())
        entry.AddValue(ILoggerBagKeys::peer_addr, VString(inPeer.c_str()));
    logger->Log(entry);
}

VError SendError(VTCPEndPoint& ioEndPoint, VError inCode, const VString& inText)
{
    Writer w;
    w.U64(inCode);
    w.Text(inText);
    return WriteFrame(ioEndPoint, EFrame::kError, w.Data(), kWriteTimeoutMs);
}

// The SQL server component's session of one connection, closed with it.
struct SessionGuard {
    CSQLServer* fServer = nullptr;
    int64_t fID = -1;
    ~SessionGuard()
    {
        if (fServer != nullptr && fID >= 0)
            fServer->CloseSession(fID);
    }
};

// Frames gathered for one write, in one buffer: added whole, or written
// in place (Begin leaves room for a frame's header, the payload follows
// through the writer, End writes the header once the payload's length is
// known, Drop takes the frame back).
struct Outgoing {
    VTCPEndPoint& fEndPoint;
    Writer fOut;
    std::string& Bytes() { return fOut.Data(); }
    void Add(EFrame inType, const std::string& inPayload)
    {
        char header[5];
        EncodeHeader(uint32_t(inPayload.size()), inType, header);
        Bytes().append(header, 5);
        Bytes() += inPayload;
    }
    size_t Begin() { return fOut.BeginFrame(); }
    void End(size_t inAt, EFrame inType) { fOut.EndFrame(inAt, inType); }
    void Drop(size_t inAt) { Bytes().resize(inAt); }
    VError Flush()
    {
        if (Bytes().empty())
            return VE_OK;
        const VError err = WriteFrames(fEndPoint, Bytes(), kWriteTimeoutMs);
        Bytes().clear();
        return err;
    }
    // What was gathered, then the error.
    VError Fail(VError inCode, const VString& inText)
    {
        VError err = Flush();
        return err != VE_OK ? err : SendError(fEndPoint, inCode, inText);
    }
};

// The rows of a result written into rows frames as the component hands
// over their cells, row by row: a frame holds its row count (written when
// it ends), then its rows; it ends after the row that takes it to the rows
// frame's size, and goes out with what was gathered before it.
class RowsFrames : public CSQLServer::IColumnSink {
public:
    RowsFrames(Outgoing& ioOut, int32_t inColumns) : fOut(ioOut), fW(ioOut.fOut), fColumns(inColumns) { _Begin(); }
    VError Null(int32_t) override
    {
        fW.Value(nullptr);
        return _Cell();
    }
    VError Value(int32_t, const VValueSingle& inValue) override
    {
        fW.Value(&inValue);
        return _Cell();
    }
    VError Long(int32_t, int32_t inValue) override
    {
        fW.Integer(VK_LONG, inValue);
        return _Cell();
    }
    VError Long8(int32_t, int64_t inValue) override
    {
        fW.Integer(VK_LONG8, inValue);
        return _Cell();
    }
    VError Real(int32_t, double inValue) override
    {
        fW.Real(inValue);
        return _Cell();
    }
    VError Text(int32_t, const UniChar* inUnits, VIndex inCount) override
    {
        fW.String(inUnits, inCount);
        return _Cell();
    }
    // The error came from a write of frames, not from the result.
    bool WriteFailed() const { return fWriteFailed; }
    // Takes back the frame in progress.
    void Drop() { fOut.Drop(fFrameAt); }
    // Ends the frame in progress, or takes it back when it holds no row.
    void End()
    {
        if (fRows > 0)
            _End();
        else
            Drop();
    }

private:
    void _Begin()
    {
        fFrameAt = fOut.Begin();
        fW.U32(0);
        fRows = 0;
    }
    void _End()
    {
        for (size_t i = 0; i < 4; ++i)
            fOut.Bytes()[fFrameAt + Writer::kFrameHeaderSize + i] = char(fRows >> (8 * i));
        fOut.End(fFrameAt, EFrame::kRows);
    }
    VError _Cell()
    {
        if (++fCell < fColumns)
            return VE_OK;
        fCell = 0;
        ++fRows;
        if (fW.FrameLength(fFrameAt) - 4 < kRowsFrameTarget)
            return VE_OK;
        _End();
        if (VError err = fOut.Flush(); err != VE_OK) {
            fWriteFailed = true;
            return err;
        }
        _Begin();
        return VE_OK;
    }

    Outgoing& fOut;
    Writer& fW;
    const int32_t fColumns;
    int32_t fCell = 0;
    uint32_t fRows = 0;
    size_t fFrameAt = 0;
    bool fWriteFailed = false;
};

// Runs one Execute frame: every statement of the text, parameters taken in
// order of their references; arrays run the statement once per element.
// The result of the last statement goes back.
// The names of a statement's text: words and bracketed names (brackets
// taken off), upper-cased words kept as written for names.
std::vector<std::string> Words(const VString& inText)
{
    std::vector<std::string> words;
    const std::string t = inText.ToStdString();
    for (size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '[') {
            const size_t end = t.find(']', i + 1);
            words.push_back(t.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? t.size() : end + 1;
        } else if (std::isalnum(c) || c == '_' || c >= 0x80) {
            size_t end = i;
            while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '_' ||
                                      static_cast<unsigned char>(t[end]) >= 0x80))
                ++end;
            words.push_back(t.substr(i, end - i));
            i = end;
        } else {
            if (c == ':' || c == ',' || c == '(' || c == ')' || c == ';')
                words.push_back(std::string(1, char(c)));
            ++i;
        }
    }
    return words;
}

bool IsWord(const std::string& inWord, const char* inUpper)
{
    if (inWord.size() != std::strlen(inUpper))
        return false;
    for (size_t i = 0; i < inWord.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(inWord[i])) != inUpper[i])
            return false;
    return true;
}

// The field of a reference "[Table]Field" or "[Table].[Field]" of a table.
int16_t FieldOfReference(const VString& inName, CDB8ZTable& inTable)
{
    std::vector<std::string> parts = Words(inName);
    if (parts.size() < 2)
        return -1;
    VRefPtr<CDB8ZField> field(inTable.RetainFieldByName(VString(parts.back().c_str())), false);
    return field ? field->GetPosInRec() : int16_t(-1);
}

// The 64-bit value of the parameter of a stamp reference (0 when none).
int64_t StampParameter(const SQLSDescription& inDescription, const std::vector<Parameter>& inParameters,
                       const VString& inName)
{
    for (size_t i = 0; i < inDescription.fParameterNames.size() && i < inParameters.size(); ++i) {
        if (inDescription.fParameterNames[i] == inName && inParameters[i].fValue && !inParameters[i].fIsArray)
            return inParameters[i].fValue->GetLong8();
    }
    return 0;
}

// A replication statement: records of a table of this base for a remote
// client. The result is one row holding the table's stamp (what the
// client's remote stamp becomes); the raw stream then carries a flag byte,
// the table's stamp and the records changed from the client's remote stamp
// on (the table's change form in a block for field targets, replication
// records for arrays). A synchronisation then waits for the client's
// "Replicate A OK", asks for its changes from its local stamp, integrates
// them and confirms with "Replicate B OK" (else "Replicate B Error" and
// the error's code).
VError RunReplication(VTCPEndPoint& ioEndPoint, CDB8ZBaseContext* inContext, const SQLSDescription& inDescription,
                      const std::vector<Parameter>& inParameters, uint32_t inFrameCap)
{
    const std::vector<std::string> words = Words(inDescription.fText);
    const bool sync = inDescription.fKind == SQLS_Kind_Synchronize;
    CDB8ZBase* base = inContext != nullptr ? inContext->GetBase() : nullptr;
    std::string tableName;
    std::vector<std::string> columns;
    size_t i = 1;
    if (!sync) {
        for (; i < words.size() && !IsWord(words[i], "FROM"); ++i)
            if (words[i] != ",")
                columns.push_back(words[i]);
        ++i;
    }
    if (i < words.size())
        tableName = words[i];
    VRefPtr<CDB8ZTable> table(
        base != nullptr && !tableName.empty() ? base->RetainTableByName(VString(tableName.c_str())) : nullptr, false);
    if (!table)
        return SendError(ioEndPoint, MakeSQLSError(SQLS_ERR_TABLE_NOT_FOUND),
                         VString(("The table " + tableName + " does not exist.").c_str()));
    std::vector<int16_t> fields;
    for (const std::string& c : columns) {
        VRefPtr<CDB8ZField> field(table->RetainFieldByName(VString(c.c_str())), false);
        if (!field)
            return SendError(ioEndPoint, MakeSQLSError(1102), VString(("The field " + c + " does not exist.").c_str()));
        fields.push_back(field->GetPosInRec());
    }
    // A synchronisation's fields are its INTO fields.
    if (sync) {
        for (const VString& name : inDescription.fIntoNames) {
            const int16_t f = FieldOfReference(name, *table);
            if (f < 0)
                return SendError(ioEndPoint, MakeSQLSError(1102),
                                 VString("A field of the INTO clause does not exist."));
            fields.push_back(f);
        }
    }
    if (fields.empty())
        return SendError(ioEndPoint, MakeSQLSError(1414), VString("The replication names no field."));
    if (!table->IsReplicationEnabled())
        return SendError(ioEndPoint, MakeSQLSError(SQLS_ERR_UNSUPPORTED),
                         VString("The table does not keep replication stamps."));
    VError err = VE_OK;
    const int64_t stamp = table->GetReplicationStamp(inContext, err);
    if (err != VE_OK)
        return SendError(ioEndPoint, err, VString("Failed to read the table's stamp."));
    const int64_t from = StampParameter(inDescription, inParameters, inDescription.fRemoteStampName);
    VPtrStream records;
    records.SetLittleEndian();
    if ((err = records.OpenWriting()) == VE_OK) {
        if (inDescription.fIntoTable != -1)
            err = table->WriteChanges(inContext, fields, from, 0, -1, false, records);
        else
            err = table->WriteReplicationRecords(inContext, fields, from, records);
    }
    if (err != VE_OK)
        return SendError(ioEndPoint, err, VString("Failed to read the changes."));

    Outgoing out{ioEndPoint, {}};
    Writer h;
    h.U32(1);
    h.U32(1);
    h.Text(std::string(fields.size(), 'c'));
    h.U8(VK_LONG8);
    out.Add(EFrame::kResultHeader, h.Data());
    Writer row;
    row.U32(1);
    VLong8 stampValue(stamp);
    row.Value(&stampValue);
    out.Add(EFrame::kRows, row.Data());
    Writer end;
    end.U8(1);
    out.Add(EFrame::kResultEnd, end.Data());
    if ((err = out.Flush()) != VE_OK)
        return err;

    VSQLRawStream raw(&ioEndPoint, kWriteTimeoutMs, inFrameCap);
    (void)raw.PutByte(0);
    (void)raw.PutLong8(stamp);
    if (inDescription.fIntoTable != -1)
        (void)raw.PutLong8(int64_t(records.GetDataSize()));
    (void)raw.PutData(records.GetDataPtr(), records.GetDataSize());
    if (sync) {
        VString answer;
        if (raw.GetString(answer) == VE_OK && answer.ToStdString() == "Replicate A OK") {
            (void)raw.PutLong8(StampParameter(inDescription, inParameters, inDescription.fLocalStampName));
            uint8_t zero = 1;
            int64_t echoed = 0, size = -1;
            std::string block;
            VError got = raw.Get(&zero);
            if (got == VE_OK)
                got = raw.GetLong8(echoed);
            if (got == VE_OK)
                got = raw.GetLong8(size);
            if (got == VE_OK && (size < 0 || size > int64_t(inFrameCap) * 64))
                got = VE_STREAM_BAD_DATA;
            // The block is read as it comes, never allocated ahead of its bytes.
            while (got == VE_OK && int64_t(block.size()) < size) {
                const size_t n = size_t(std::min<int64_t>(size - int64_t(block.size()), 1 << 20));
                const size_t at = block.size();
                block.resize(at + n);
                VSize count = 0;
                got = raw.GetData(block.data() + at, VSize(n), &count);
                if (got == VE_OK && count != n)
                    got = VE_STREAM_EOF;
            }
            int64_t after = stamp;
            if (got == VE_OK) {
                VConstPtrStream in(block.data(), VSize(block.size()));
                got = in.OpenReading();
                if (got == VE_OK)
                    got = table->IntegrateRecords(in, fields, after, inContext, false);
            }
            (void)raw.PutLong8(after);
            if (got == VE_OK) {
                (void)raw.PutString(VString("Replicate B OK"));
            } else {
                (void)raw.PutString(VString("Replicate B Error"));
                (void)raw.PutLong8(int64_t(got));
            }
        }
    }
    raw.End();
    return VE_OK;
}

// The statement a connection ran last, still parsed in its session while
// the base's structure stays as it was: a client that sends one statement
// again and again, with new parameters, has it parsed once. Only a single
// statement that reads or changes records is kept.
struct LastStatement {
    bool fKept = false;
    std::string fText;   // as the client sent it (UTF-8)
    int32_t fStructureStamp = 0;
    SQLSDescription fParsed;
    SQLSDescription fDescribed;
    // The result's column names as its first run gave them, each as the
    // answer's header writes it (the same text and structure name the same
    // columns).
    std::vector<std::string> fNames;
    bool fNamesKnown = false;      // a run of the statement gave them
    std::vector<int16_t> fKinds;   // the value kinds of the last answer's columns
};

bool IsKeptKind(int16_t inKind)
{
    return inKind == SQLS_Kind_Select || inKind == SQLS_Kind_Insert || inKind == SQLS_Kind_Update ||
           inKind == SQLS_Kind_Delete;
}

// The answer is built in ioAnswerRoom, the buffer of the connection's last
// answer (KeepRoom).
VError RunExecute(VTCPEndPoint& ioEndPoint, CSQLServer* inServer, int64_t inSession, Reader& ioReader,
                  CDB8ZBaseContext* inContext, uint32_t inFrameCap, LastStatement& ioLast, std::string& ioAnswerRoom)
{
    // The text's bytes stay in the frame's payload: a statement sent again
    // is compared there and copied only when it is new.
    std::string_view textBytes;
    uint32_t count = 0;
    if (!ioReader.TextView(textBytes) || !ioReader.U32(count))
        return MakeSQCOError(SQCO_ERR_MALFORMED);
    std::vector<Parameter> parameters;
    parameters.reserve(std::min<uint32_t>(count, 16));   // a claimed count reserves no more
    for (uint32_t i = 0; i < count; ++i) {
        Parameter p;
        if (!ReadParameter(ioReader, p))
            return MakeSQCOError(SQCO_ERR_MALFORMED);
        parameters.push_back(std::move(p));
    }
    if (!ioReader.AtEnd())
        return MakeSQCOError(SQCO_ERR_MALFORMED);

    CDB8ZBase* base = inContext != nullptr ? inContext->GetBase() : nullptr;
    const int32_t structureStamp = base != nullptr ? base->GetStructureStamp() : 0;
    // The same bytes are the same text: a statement sent again is known
    // before its text is decoded.
    const bool again = ioLast.fKept && ioLast.fStructureStamp == structureStamp && ioLast.fText == textBytes;
    ioLast.fKept = false;   // kept again below once it ran without error
    VError err = VE_OK;
    if (!again) {
        SQLSDescription fresh;
        VString text;
        text.FromUTF8(textBytes.data(), VSize(textBytes.size()));
        err = inServer->ParseStatements(inSession, text, fresh);
        if (err != VE_OK)
            return SendError(ioEndPoint, err, fresh.fErrorText);
        ioLast.fParsed = std::move(fresh);
        ioLast.fNamesKnown = false;
    }
    const bool namesKnown = again && ioLast.fNamesKnown;
    const SQLSDescription& parsed = ioLast.fParsed;
    if (parsed.fCount == 1 && (parsed.fKind == SQLS_Kind_ReplicateSelect || parsed.fKind == SQLS_Kind_Synchronize)) {
        SQLSDescription d;
        if ((err = inServer->DescribeStatement(inSession, 0, d)) != VE_OK)
            return SendError(ioEndPoint, err, d.fErrorText);
        return RunReplication(ioEndPoint, inContext, d, parameters, inFrameCap);
    }
    size_t next = 0;
    SQLSExecution last;
    std::vector<VString> names;
    int32_t lastIndex = -1;
    // The application takes up what the statements changed of the structure,
    // however the text ends.
    struct StructureUpdate {
        bool fChanged = false;
        ~StructureUpdate()
        {
            if (fChanged)
                db_CheckForStructureUpdate();
        }
    } structure;
    // A statement sent again is described as its first run found it.
    std::optional<SQLSDescription> described;
    std::vector<const VValueSingle*> row;   // the values of one run
    for (int32_t i = 0; i < parsed.fCount; ++i) {
        if (!again) {
            described.emplace();
            if ((err = inServer->DescribeStatement(inSession, i, *described)) != VE_OK)
                return SendError(ioEndPoint, err, described->fErrorText);
            if (i == 0)
                ioLast.fDescribed = *described;
        }
        const SQLSDescription& d = again ? ioLast.fDescribed : *described;
        if (d.fKind == SQLS_Kind_StructureChange)
            structure.fChanged = true;
        const size_t n = d.fParameterNames.size();
        if (next + n > parameters.size())
            return SendError(ioEndPoint, MakeSQLSError(SQLS_ERR_PARAMETER_COUNT),
                             VString("Fewer parameters than references."));
        // Arrays: one execution per element, all arrays of one size.
        int32_t runs = 1;
        bool arrays = false;
        for (size_t k = next; k < next + n; ++k) {
            if (!parameters[k].fIsArray)
                continue;
            const int32_t size = int32_t(parameters[k].fElements.size());
            if (arrays && size != runs)
                return SendError(ioEndPoint, MakeSQLSError(1414), VString("Arrays of different sizes."));
            runs = size;
            arrays = true;
        }
        for (int32_t r = 0; r < runs; ++r) {
            row.clear();
            for (size_t k = next; k < next + n; ++k)
                row.push_back(parameters[k].fIsArray ? parameters[k].fElements[size_t(r)].get()
                                                     : parameters[k].fValue.get());
            SQLSExecution x;
            names.clear();
            x.fColumnNames = namesKnown ? nullptr : &names;
            err = inServer->ExecuteStatement(inSession, i, row, VString(), -1, -1, inServer->GetDefaultExecutionFlag(),
                                             false, nullptr, x);
            if (x.fNewBase != nullptr)
                x.fNewBase->Release(nullptr);
            if (x.fNewContext != nullptr)
                x.fNewContext->Release(nullptr);
            if (err != VE_OK)
                return SendError(ioEndPoint, err, x.fErrorText);
            last = std::move(x);
            last.fColumnNames = nullptr;
            lastIndex = i;
        }
        next += n;
    }
    if (!namesKnown && lastIndex >= 0) {
        ioLast.fNames.clear();
        for (const VString& name : names)
            ioLast.fNames.push_back(name.ToStdString());
        ioLast.fNamesKnown = true;
    } else if (!namesKnown) {
        ioLast.fNames.clear();
    }
    // The answer's frames are written in place in the one buffer that
    // goes out, in writes of about the rows frame's size: a one-row answer
    // is one write.
    Outgoing out{ioEndPoint, Writer(std::move(ioAnswerRoom))};
    Writer& w = out.fOut;
    if (out.Bytes().capacity() < 256)
        out.Bytes().reserve(256);   // a few rows' answer grows in place
    const size_t headerAt = out.Begin();
    w.U32(uint32_t(last.fRowCount));
    w.U32(uint32_t(last.fColumnCount));
    std::vector<int16_t>& kinds = ioLast.fKinds;
    kinds.clear();
    if (last.fColumnCount > 0)
        inServer->GetColumnKinds(inSession, lastIndex, kinds);
    for (int32_t c = 0; c < last.fColumnCount; ++c) {
        w.Text(size_t(c) < ioLast.fNames.size() ? ioLast.fNames[size_t(c)] : std::string());
        w.U8(uint8_t(size_t(c) < kinds.size() ? kinds[size_t(c)] : int16_t(VK_EMPTY)));
    }
    out.End(headerAt, EFrame::kResultHeader);
    if (lastIndex >= 0 && last.fColumnCount > 0 && last.fRowCount > 0) {
        // The pass checks the session and the statement before any cell.
        RowsFrames rows(out, last.fColumnCount);
        if ((err = inServer->ReadRows(inSession, lastIndex, rows)) != VE_OK) {
            if (rows.WriteFailed())
                return err;
            rows.Drop();   // the rows of the frame not ended go with it
            return out.Fail(err, VString("Failed to read the result."));
        }
        rows.End();
    }
    out.Add(EFrame::kResultEnd, std::string());
    if (parsed.fCount == 1 && IsKeptKind(ioLast.fDescribed.fKind)) {
        ioLast.fKept = true;
        ioLast.fStructureStamp = structureStamp;
        if (!again)
            ioLast.fText.assign(textBytes);
    }
    err = out.Flush();
    // The rows went out: their result is let go while the client reads
    // them, and the buffer waits for the next answer.
    if (lastIndex >= 0 && last.fColumnCount > 0 && last.fRowCount > 0)
        inServer->CloseResults(inSession, lastIndex);
    ioAnswerRoom = std::move(out.Bytes());
    KeepRoom(ioAnswerRoom);
    return err;
}

}   // namespace

VSQLService::VSQLService() : fGate(std::make_unique<VPreLoginGate>(16, 128, 5000)) {}

VSQLService::~VSQLService()
{
    Stop();
    if (fStopper.joinable())
        fStopper.join();
}

void VSQLService::SetHost(const VSQLServiceHost& inHost)
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    fHost = inHost;
}

VError VSQLService::Start(const VSQLServiceSettings& inSettings)
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    if (fListener && fListener->IsRunning())
        return VE_OK;
    if (sql_GetSQLServer() == nullptr)
        return MakeSQLSError(SQLS_ERR_NOT_AVAILABLE);
    fSettings = inSettings;
    if (fSettings.fFrameCap == 0)
        fSettings.fFrameCap = kDefaultFrameCap;
    fGate->SetLimits(fSettings.fPreLoginPerAddress, fSettings.fPreLoginTotal);
    fGate->SetDeadline(fSettings.fLoginTimeoutMs);
    if (fSettings.fSSL) {
        std::string why;
        fTLSContext = VTCPEndPoint::MakeServerTLSContext(fSettings.fCertificatePath, fSettings.fKeyPath, why);
        if (fTLSContext == nullptr) {
            Log(6, "SQL service: TLS is not available: " + why, std::string());
            return MakeSQCOError(SQCO_ERR_TLS);
        }
    }
    fListener = std::make_unique<VTCPConnectionListener>(
        fSettings.fAddress, fSettings.fPort,
        [this](std::unique_ptr<VTCPEndPoint> inEndPoint) { _Serve(std::move(inEndPoint)); });
    if (fListener->Start() != VE_OK) {
        fListener.reset();
        if (fTLSContext != nullptr) {
            VTCPEndPoint::FreeServerTLSContext(fTLSContext);
            fTLSContext = nullptr;
        }
        return MakeSQCOError(SQCO_ERR_CONNECT);
    }
    fStartStamp.store(VTime::Now().GetStamp());
    fDidStart.Trigger();
    return VE_OK;
}

size_t VSQLService::CountConnectionsWithoutLogin() const { return fGate->CountWaiting(); }

int32_t VSQLService::CountConnections() const
{
    std::lock_guard<std::mutex> g(fEndPointsLock);
    return int32_t(fEndPoints.size());
}

void VSQLService::Stop()
{
    std::unique_ptr<VTCPConnectionListener> listener;
    {
        std::lock_guard<std::recursive_mutex> g(fLock);
        listener = std::move(fListener);
    }
    if (!listener)
        return;
    fStartStamp.store(0);
    {
        // Wake the workers waiting for their client's next frame.
        std::lock_guard<std::mutex> g(fEndPointsLock);
        for (VTCPEndPoint* e : fEndPoints)
            e->Shutdown();
    }
    listener->Stop();
    {
        std::lock_guard<std::recursive_mutex> g(fLock);
        if (fTLSContext != nullptr) {
            VTCPEndPoint::FreeServerTLSContext(fTLSContext);
            fTLSContext = nullptr;
        }
    }
    fDidStop.Trigger();
}

void VSQLService::StopSoon()
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    if (fStopper.joinable())
        fStopper.join();
    fStopper = std::thread([this] { Stop(); });
}

bool VSQLService::IsRunning() const
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    return fListener && fListener->IsRunning();
}

int32_t VSQLService::GetPort() const
{
    std::lock_guard<std::recursive_mutex> g(fLock);
    return fListener ? fListener->GetPort() : 0;
}

void VSQLService::CloseServerUserConnections(const VUUID& inServerUser)
{
    std::lock_guard<std::mutex> g(fEndPointsLock);
    for (const auto& [endPoint, user] : fServerUsers)
        if (user == inServerUser)
            endPoint->Shutdown();
}

bool VSQLService::_Login(VTCPEndPoint& ioEndPoint, const std::string& inPayload, bool inSecure, uint32_t& outUserID,
                         VUUID& outServerUser, const VLoginTempo::GiveUp& inGiveUp)
{
    Reader r(inPayload);
    uint8_t version = 0, local = 0;
    VString user, password, serverUser;
    if (!r.U8(version) || !r.Text(user) || !r.Text(password) || !r.U8(local) || !r.Text(serverUser) || !r.AtEnd() ||
        version != kProtocolVersion)
        return false;
    const std::string peer = ioEndPoint.GetPeerIP();
    VSQLServiceHost host;
    {
        std::lock_guard<std::recursive_mutex> g(fLock);
        host = fHost;
    }
    if (local != 0) {
        // The road of a remote client to its own server's SQL engine: only
        // for a live session of that server user from the same address.
        VUUID uuid;
        VString name;
        if (serverUser.GetLength() == 0 || !uuid.FromHexString(serverUser) || !host.fCheckLiveSession ||
            !host.fCheckLiveSession(uuid, peer, name, outUserID)) {
            Log(4, "SQL service: local login refused", peer);
            return false;
        }
        outServerUser = uuid;
        return true;
    }
    // A database without passwords has no secret to carry: its logins need
    // no TLS, and every name is let in.
    const bool freeAccess = host.fIsFreeAccess && host.fIsFreeAccess();
    if (!freeAccess && !inSecure && GetRequireTLSForLogin()) {
        Log(4, "SQL service: login in the clear refused (the service does not use TLS)", peer);
        return false;
    }
    if (!freeAccess && user == VString("Administrator") && password.GetLength() == 0) {
        Log(4, "SQL service: login without password refused", peer);
        return false;
    }
    // The check takes its turn and a failure waits, as the password
    // commands' do, per user and per address.
    const std::string name = user.ToStdString();
    if (!VLoginTempo::TakeTurn({VLoginTempo::UserKey(name), VLoginTempo::AddressKey(peer)}, inGiveUp)) {
        Log(5, "SQL service: login of user \"" + name + "\" from " + peer + " refused: too many failed logins", peer);
        return false;
    }
    const bool accepted = host.fCheckLogin && host.fCheckLogin(user, password, outUserID);
    if (!accepted)
        Log(5, "SQL service: login refused for user \"" + name + "\" from " + peer, peer);
    (void)VLoginTempo::Checked({VLoginTempo::UserKey(name), VLoginTempo::AddressKey(peer)}, accepted, inGiveUp);
    return accepted;
}

void VSQLService::_Serve(std::unique_ptr<VTCPEndPoint> inEndPoint)
{
    VSQLServiceSettings settings;
    VSQLServiceHost host;
    ::ssl_ctx_st* tls = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(fLock);
        settings = fSettings;
        host = fHost;
        tls = fTLSContext;
    }
    VTCPEndPoint& e = *inEndPoint;
    {
        std::lock_guard<std::mutex> g(fEndPointsLock);
        fEndPoints.push_back(&e);
    }
    // Until its login the connection is a stranger's: the gate closes it at
    // its deadline, or for a newcomer once its address holds its share. It
    // leaves the gate before its end point goes.
    struct GateTicket {
        VPreLoginGate& fGate;
        uint64_t fTicket = 0;
        ~GateTicket() { fGate.Leave(fTicket); }
    } gate{*fGate, fGate->Admit(
                       e.GetPeerIP(), [&e] { e.Shutdown(); }, e.GetArrival())};
    const int32_t loginTimeout = std::max(settings.fLoginTimeoutMs, 1);
    struct Unlist {
        VSQLService* fService;
        VTCPEndPoint* fEndPoint;
        ~Unlist()
        {
            std::lock_guard<std::mutex> g(fService->fEndPointsLock);
            auto& v = fService->fEndPoints;
            v.erase(std::remove(v.begin(), v.end(), fEndPoint), v.end());
            auto& u = fService->fServerUsers;
            u.erase(std::remove_if(u.begin(), u.end(), [this](const auto& p) { return p.first == fEndPoint; }),
                    u.end());
        }
    } unlist{this, &e};

    std::string why;
    if (tls != nullptr && !e.AcceptTLS(tls, std::min(kTLSTimeoutMs, loginTimeout), why))
        return;
    char header[5];
    if (e.ReadExactly(header, 5, loginTimeout) != VTCPEndPoint::EResult::kOK)
        return;
    if (std::memcmp(header, kPolicyRequest, 5) == 0) {
        // A socket policy request: the rest up to its zero, then the policy
        // when allowed; the connection ends either way.
        std::string request(header, 5);
        char c = 1;
        while (request.size() < 64 && e.ReadExactly(&c, 1, loginTimeout) == VTCPEndPoint::EResult::kOK && c != 0)
            request += c;
        if (c == 0 && request == kPolicyRequest && settings.fAllowPolicyRequests && !settings.fPolicyText.empty()) {
            std::string answer = settings.fPolicyText;
            answer.push_back('\0');
            (void)e.Write(answer.data(), answer.size(), kWriteTimeoutMs);
        }
        // The end point closes as it goes, once it is off the service's list:
        // a stop that wakes the listed ones never reaches a closed socket.
        return;
    }
    const uint32_t length = uint32_t(uint8_t(header[0])) | uint32_t(uint8_t(header[1])) << 8 |
                            uint32_t(uint8_t(header[2])) << 16 | uint32_t(uint8_t(header[3])) << 24;
    // A login is small: anything larger is not a client of ours.
    constexpr uint32_t kLoginCap = 64 * 1024;
    if (EFrame(header[4]) != EFrame::kLogin || length > kLoginCap)
        return;
    std::string payload(length, '\0');
    if (length > 0 && e.ReadExactly(payload.data(), length, loginTimeout) != VTCPEndPoint::EResult::kOK)
        return;
    // The login came in time: its check may wait for its turn and a
    // failure's answer may wait, still counted for its address, and ended
    // if the gate closes it meanwhile.
    fGate->Prolong(gate.fTicket,
                   int32_t((VLoginTempo::kMaxTurnTicks + VLoginTempo::kWaitTicks) * 1000 / 60) + loginTimeout);
    uint32_t userID = 0;
    VUUID serverUser;
    const bool accepted = _Login(e, payload, tls != nullptr, userID, serverUser,
                                 [this, &gate] { return !fGate->IsWaiting(gate.fTicket); });
    if (accepted)
        fGate->Leave(gate.fTicket);
    if (accepted && !serverUser.IsNullUUID()) {
        std::lock_guard<std::mutex> g(fEndPointsLock);
        fServerUsers.emplace_back(&e, serverUser);
    }
    // The password's bytes do not outlive the login.
    std::fill(payload.begin(), payload.end(), '\0');
    if (!accepted) {
        (void)SendError(e, MakeSQCOError(SQCO_ERR_LOGIN), VString("Login refused."));
        return;
    }
    CSQLServer* server = sql_GetSQLServer();
    VRefPtr<CDB8ZBase> base(host.fRetainBase ? host.fRetainBase() : nullptr, false);
    SessionGuard session;
    VRefPtr<CDB8ZBaseContext> context(base ? base->NewContext() : nullptr, false);
    if (server == nullptr || !context ||
        server->OpenSession(base.Get(), context.Get(), true, userID, session.fID) != VE_OK) {
        (void)SendError(e, MakeSQLSError(SQLS_ERR_NOT_AVAILABLE), VString("SQL Server is not available."));
        return;
    }
    session.fServer = server;
    if (WriteFrame(e, EFrame::kAccepted, std::string(), kWriteTimeoutMs) != VE_OK)
        return;
    e.SetReadSpin(kReadSpinMicroseconds);
    LastStatement last;
    std::string answerRoom;
    for (;;) {
        EFrame type;
        VError err = ReadFrame(e, type, payload, settings.fFrameCap, settings.fReadTimeoutMs);
        if (err != VE_OK) {
            if (err == MakeSQCOError(SQCO_ERR_FRAME_TOO_LONG))
                (void)SendError(e, err, VString("Frame too long."));
            return;
        }
        Reader r(payload);
        switch (type) {
            case EFrame::kExecute:
                err = RunExecute(e, server, session.fID, r, context.Get(), settings.fFrameCap, last, answerRoom);
                break;
            case EFrame::kStartServer:
            case EFrame::kStopServer: {
                // Both requests are empty: bytes after them are not a
                // request of ours, and a stop made of them stops nothing.
                if (!r.AtEnd()) {
                    Log(5,
                        "SQL service: malformed " + std::string(type == EFrame::kStartServer ? "start" : "stop") +
                            " request refused",
                        e.GetPeerIP());
                    err = MakeSQCOError(SQCO_ERR_MALFORMED);
                    break;
                }
                const auto& act = type == EFrame::kStartServer ? host.fStartServer : host.fStopServer;
                // Stopping ends this connection too, after the answer (the
                // host stops the service from a thread of its own). Only the
                // Designer and the Administrator stop it for every client.
                Writer w;
                if (type == EFrame::kStopServer && !MayStopService(userID))
                    w.U64(MakeSQCOError(SQCO_ERR_NOT_ALLOWED));
                else
                    w.U64(act ? act() : MakeSQLSError(SQLS_ERR_NOT_AVAILABLE));
                err = WriteFrame(e, EFrame::kDone, w.Data(), kWriteTimeoutMs);
                break;
            }
            case EFrame::kQuit:
                return;
            default:
                err = MakeSQCOError(SQCO_ERR_MALFORMED);
                break;
        }
        if (err == MakeSQCOError(SQCO_ERR_MALFORMED)) {
            (void)SendError(e, err, VString("Malformed frame."));
            return;
        }
        if (err != VE_OK)
            return;
    }
}

VSQLService& GetSQLService()
{
    static VSQLService sService;
    return sService;
}

}   // namespace sqlremote
