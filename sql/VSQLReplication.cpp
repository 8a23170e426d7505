// Replications with a remote source over a statement's raw stream.
#include "sql/detail/VSQLReplication.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/detail/VSQLBindings.h"
#include "sql/VSQLBlocks.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/SQLReplicationResultSet.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

using namespace ovak;

namespace {

// The largest block of records either side sends.
constexpr int64_t kMaxBlock = int64_t(1) << 31;
// Step by which ReadBlock grows its buffer, 1,048,576 bytes. Memory thus follows the bytes that
// really arrive and not the length the other side announced.
constexpr size_t kChunk = 1 << 20;

// A block of the table's change form: its 64-bit length, then the bytes,
// read as they come (nothing allocated ahead of them).
VError ReadBlock(VStream& inStream, std::string& outBytes)
{
    outBytes.clear();
    int64_t size = 0;
    if (VError err = inStream.GetLong8(size); err != VE_OK)
        return err;
    // The length comes from the other side: a negative one, or one over kMaxBlock, is refused
    // before any memory is taken. Zero is valid and gives an empty block.
    if (size < 0 || size > kMaxBlock)
        return VE_STREAM_BAD_DATA;
    // A block of 2,500,000 bytes is read as 1,048,576, 1,048,576 and 402,848.
    while (int64_t(outBytes.size()) < size) {
        const size_t n = size_t(std::min<int64_t>(size - int64_t(outBytes.size()), int64_t(kChunk)));
        const size_t at = outBytes.size();
        outBytes.resize(at + n);
        VSize got = 0;
        // A short read counts as the end of the stream even when the stream itself reports no
        // error. The bytes read so far stay in outBytes, so a caller must look at the result
        // first.
        if (VError err = inStream.GetData(outBytes.data() + at, VSize(n), &got); err != VE_OK || got != n)
            return err != VE_OK ? err : VE_STREAM_EOF;
    }
    return VE_OK;
}

// Gives the field numbers in the order in which the statement binds them. Receiving and sending
// both use this list, so that order decides which field a column belongs to.
std::vector<int16_t> FieldsOf(const sqlbind::Binding& inInto)
{
    std::vector<int16_t> fields;
    for (const sqlbind::Bound& b : inInto.fBound)
        fields.push_back(b.fField);
    return fields;
}

// The result is empty when the target names no table (a negative number) or the process has no
// base. Callers test the pointer and turn that into their own error.
VRefPtr<CDB8ZTable> TableOf(const sqlbind::Binding& inInto, CDB8ZBaseContext* inContext)
{
    if (inInto.fTable < 0 || inContext == nullptr || inContext->GetBase() == nullptr)
        return VRefPtr<CDB8ZTable>();
    return VRefPtr<CDB8ZTable>(inContext->GetBase()->RetainTable(inInto.fTable), false);
}

// A stamp into the variable the statement names (none for the marks).
VError WriteStamp(runtime8zLink* inLink, const VString& inName, const char* inNone, int64_t inStamp)
{
    // An absent name or the mark inNone means that no stamp is wanted, which is a success and not
    // an error.
    if (inName.GetLength() == 0 || inName.ToStdString() == inNone)
        return VE_OK;
    // The name goes through the same validation as a statement's other bindings. One that yields
    // no source to write to gives 1404, and a source that refuses the value gives 1413.
    sqlbind::Binding target;
    VString text;
    VError err = sqlbind::Validate(inLink, {inName}, false, target, text);
    if (err != VE_OK)
        return err;
    if (target.fBound.empty() || !target.fBound.front().fSource)
        return MakeSQLSError(1404);
    // The new value is handed over to the source, so it is not deleted here. The convert option
    // lets the variable have another type than a 64-bit integer.
    if (target.fBound.front().fSource->SetVValue(new VLong8(inStamp), kDSOpt_HandOver | kDSOpt_Convert) != kDS_OK)
        return MakeSQLSError(1413);
    return VE_OK;
}

}   // namespace

// Reads one direction of a replication: a flag byte, a 64-bit stamp, then the records, which go
// either into arrays or into a table. Once the raw stream is taken, each way out gives it back
// with UnUseRawStream. outFirstStamp can be set even when the records fail later.
VError SQL_ReplicateFromRemoteSource(runtime8zLink* inLink, const sqlbind::Binding& inInto, VSQL8ZResultSet& ioResult,
                                     int64_t& outFirstStamp, int64_t& outSecondStamp)
{
    VStream* raw = ioResult.GetRawStreamWithUse();
    if (raw == nullptr)
        return sqlremote::MakeSQCOError(sqlremote::SQCO_ERR_MALFORMED);
    // The flag is read to get past it to the stamp; its value decides nothing here.
    uint8_t flag = 0;
    VError err = raw->Get(&flag);
    if (err == VE_OK)
        err = raw->GetLong8(outFirstStamp);
    if (err != VE_OK) {
        ioResult.UnUseRawStream();
        return err;
    }
    CDB8ZBaseContext* context = sqlbind::ProcessBaseContext(inLink);
    VRefPtr<CDB8ZTable> table = TableOf(inInto, context);
    if (inInto.fArrays) {
        const VString columns = ioResult.GetColumnCount() > 0 ? ioResult.GetColumnName(0) : VString();
        SQLReplicationResultSet records(raw, columns, table.Get(), context);
        err = records.GetError();
        // A negative count from the record set is treated as no rows.
        const int32_t rowCount = std::max(records.GetRowCount(), 0);
        const int32_t columnCount = records.GetColumnCount();
        // The loader fills the arrays a column at a time: the records are
        // read first.
        std::vector<std::vector<std::unique_ptr<VValueSingle>>> rows;
        for (int32_t r = 0; r < rowCount && err == VE_OK; ++r) {
            if ((err = records.Next()) != VE_OK)
                break;
            std::vector<std::unique_ptr<VValueSingle>> row;
            row.resize(size_t(columnCount));
            for (int32_t c = 0; c < columnCount && err == VE_OK; ++c) {
                // The value is cloned because it is used long after the record set has moved on to
                // later rows. A null value leaves an empty pointer in the row.
                const VValueSingle* v = records.GetValue(c, err);
                if (v != nullptr && !v->IsNull())
                    row[size_t(c)].reset(v->Clone());
            }
            rows.push_back(std::move(row));
        }
        if (err == VE_OK) {
            // Hands out a fresh copy per cell, so the loader owns what it gets and rows stays
            // intact. An empty pointer is passed on as null.
            sqlbind::ValueAt at = [&rows](int32_t inRow, int32_t inColumn, std::unique_ptr<VValueSingle>& outValue) {
                const auto& v = rows[size_t(inRow)][size_t(inColumn)];
                outValue.reset(v ? v->Clone() : nullptr);
                return VError(VE_OK);
            };
            // With no rows the arrays are emptied, so that they do not keep the values of an
            // earlier run.
            err = rowCount == 0 ? sqlbind::ResizeArrays(inInto, 0)
                                : sqlbind::LoadArrays(at, inInto, rowCount, columnCount);
        }
        // Past the last record the stream says it has no more.
        if (err == VE_OK) {
            // With a row count of 3 this is the fourth call, and the expected answer is the error
            // for no more rows. A success here means more records than announced and is reported
            // as bad data.
            const VError past = records.Next();
            if (past != sqlremote::MakeSQCOError(sqlremote::SQCO_ERR_NO_MORE_ROWS))
                err = past != VE_OK ? past : VE_STREAM_BAD_DATA;
        }
    } else if (table) {
        std::string bytes;
        // The whole block is read before the table is touched, so a stream that breaks off changes
        // no record.
        if ((err = ReadBlock(*raw, bytes)) == VE_OK) {
            VConstPtrStream block(bytes.data(), VSize(bytes.size()));
            if ((err = block.OpenReading()) == VE_OK) {
                // Works on a copy, so the caller's stamp moves only when the integration
                // succeeded.
                int64_t stamp = outSecondStamp;
                err = table->IntegrateRecords(block, FieldsOf(inInto), stamp, context, false);
                if (err == VE_OK)
                    outSecondStamp = stamp;
            }
        }
    } else {
        err = MakeSQLSError(kSQLSSyncNoTable);
    }
    ioResult.UnUseRawStream();
    return err;
}

// Sends the local changes on the stream that the first half has read. The exchange is strictly
// ordered: the outcome of the first half, the starting stamp from the other side, a zero byte and
// that stamp again, the length and bytes of the changes, the new remote stamp, and last the other
// side's verdict. Moving one step breaks the conversation.
VError SQL_ReplicateToRemoteSource(runtime8zLink* inLink, bool inPreviousSucceeded, const sqlbind::Binding& inInto,
                                   VSQL8ZResultSet& ioResult, int64_t& outLocalStamp, int64_t& outRemoteStamp,
                                   int64_t& outFailureValue)
{
    // The row's first column gives a first value for the remote stamp. Without a row, or with a
    // null, the caller's value stays.
    if (ioResult.Next()) {
        const VValueSingle* v = ioResult.GetCurrentValue(0);
        if (v != nullptr && !v->IsNull())
            outRemoteStamp = v->GetLong8();
    }
    VStream* raw = ioResult.GetRawStreamWithUse();
    if (raw == nullptr)
        return sqlremote::MakeSQCOError(sqlremote::SQCO_ERR_MALFORMED);
    VError err = VE_OK;
    if (!inPreviousSucceeded) {
        // The other side is told of the failure too, and no changes are sent.
        err = raw->PutString(VString("Replicate A Error"));
        ioResult.UnUseRawStream();
        return err != VE_OK ? err : raw->GetLastError();
    }
    err = raw->PutString(VString("Replicate A OK"));
    CDB8ZBaseContext* context = sqlbind::ProcessBaseContext(inLink);
    VRefPtr<CDB8ZTable> table = TableOf(inInto, context);
    if (err == VE_OK && !table)
        err = MakeSQLSError(kSQLSSyncNoTable);
    if (err == VE_OK) {
        int64_t from = 0;
        if ((err = raw->GetLong8(from)) == VE_OK && (err = raw->PutByte(0)) == VE_OK)
            err = raw->PutLong8(from);
        // The changes are first written to memory because their length has to go out ahead of
        // them. If writing them fails, neither length nor bytes are sent.
        VPtrStream block;
        if (err == VE_OK && (err = block.OpenWriting()) == VE_OK)
            err = table->WriteChanges(context, FieldsOf(inInto), from, 0, -1, false, block);
        if (err == VE_OK)
            outLocalStamp = table->GetReplicationStamp(context, err);
        if (err == VE_OK && (err = raw->PutLong8(int64_t(block.GetDataSize()))) == VE_OK)
            err = raw->PutData(block.GetDataPtr(), block.GetDataSize());
        // Replaces the stamp taken from the row above with the one that follows the sent changes.
        if (err == VE_OK)
            err = raw->GetLong8(outRemoteStamp);
    }
    if (err == VE_OK) {
        VString answer;
        // An unreadable answer and an unexpected one both count as a refusal. After the latter a
        // number is read into outFailureValue; whether that read works no longer matters, as the
        // call has already failed.
        if (raw->GetString(answer) != VE_OK) {
            err = MakeSQLSError(kSQLSSyncRefused);
        } else if (answer.ToStdString() != "Replicate B OK") {
            err = MakeSQLSError(kSQLSSyncRefused);
            (void)raw->GetLong8(outFailureValue);
        }
    }
    ioResult.UnUseRawStream();
    return err;
}

VError SQL_RunReplication(runtime8zLink* inLink, const SQLSDescription& inDescription, const sqlbind::Binding& inInto,
                          VSQL8ZResultSet& ioResult)
{
    // This kind goes one way, from the remote source to the local target. Other kinds run both
    // halves below.
    if (inDescription.fKind == SQLS_Kind_ReplicateSelect) {
        int64_t first = 0, second = 0;
        VError err = SQL_ReplicateFromRemoteSource(inLink, inInto, ioResult, first, second);
        if (err != VE_OK) {
            (void)WriteStamp(inLink, inDescription.fRemoteStampName, kNoRemoteStamp, second);
        } else if (inDescription.fRemoteStampName.ToStdString() != kNoRemoteStamp) {
            // The remote stamp is the statement's row.
            const VValueSingle* v = ioResult.Next() ? ioResult.GetCurrentValue(0) : nullptr;
            // Without a row, or with a null in it, the variable keeps its value and the
            // replication still succeeds.
            if (v != nullptr && !v->IsNull())
                err = WriteStamp(inLink, inDescription.fRemoteStampName, kNoRemoteStamp, v->GetLong8());
        }
        if (err == VE_OK)
            err = WriteStamp(inLink, inDescription.fLocalStampName, kNoLocalStamp, first);
        ioResult.CloseAndRelease();
        return err;
    }
    CDB8ZBaseContext* context = sqlbind::ProcessBaseContext(inLink);
    CSQLServer* server = sql_GetSQLServer();
    // A transaction is opened here only if the process has none and automatic commit is on. Inside
    // a caller's transaction the outcome is left for the caller to commit or cancel.
    const bool transaction = context != nullptr && server != nullptr && context->CurrentTransactionLevel() == 0 &&
                             server->GetSettings().fAutoCommit;
    VError err = transaction ? context->StartTransaction() : VE_OK;
    if (err != VE_OK)
        return err;
    int64_t a = 0, b = 0, c = 0, d = 0, e = 0;
    const VError from = SQL_ReplicateFromRemoteSource(inLink, inInto, ioResult, a, b);
    // Called even after the first half failed, because it is what sends the failure message to the
    // other side.
    const VError to = SQL_ReplicateToRemoteSource(inLink, from == VE_OK, inInto, ioResult, c, d, e);
    // The first half's error wins over the second's. Which stamps are reported depends on where it
    // failed: c takes the stamp of the integration, or d takes the value sent with the refusal.
    if (from != VE_OK) {
        c = b;
        err = from;
    } else if (to != VE_OK) {
        d = e;
        err = to;
    }
    if (transaction) {
        // A failed commit becomes the result, while a failed rollback does not hide the error that
        // caused it.
        const VError ended = err == VE_OK ? context->CommitTransaction() : context->RollBackTransaction();
        if (err == VE_OK)
            err = ended;
    }
    // Both variables are written after the transaction has ended, on failure as well. Their own
    // errors count only when the replication succeeded, the remote one first.
    const VError remote = WriteStamp(inLink, inDescription.fRemoteStampName, kNoRemoteStamp, d);
    const VError local = WriteStamp(inLink, inDescription.fLocalStampName, kNoLocalStamp, c);
    if (err == VE_OK)
        err = remote != VE_OK ? remote : local;
    return err;
}
