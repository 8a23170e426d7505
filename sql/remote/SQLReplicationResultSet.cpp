// A replication stream read as a result set.
#include "sql/remote/detail/SQLReplicationResultSet.h"

#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

using namespace ovak;

namespace {
// A stream header claims at most this many key positions.
constexpr int32_t kMaxKeyPositions = 4096;
}   // namespace

SQLReplicationResultSet::SQLReplicationResultSet(VStream* inStream, const VString& inColumns, CDB8ZTable* inTable,
                                                 CDB8ZBaseContext* inContext)
    : fStream(inStream), fColumnCount(inColumns.GetLength()), fTable(inTable), fContext(inContext),
      fSpecification(inColumns)
{
    int32_t keys = 0;
    // The stream begins with the key count, the key positions and the row count, in that order,
    // and records follow. The limit keeps a damaged count from driving a very long loop.
    if (fStream != nullptr && fStream->Get(&keys) == VE_OK && keys >= 0 && keys <= kMaxKeyPositions) {
        for (int32_t i = 0; i < keys; ++i) {
            int32_t position = 0;
            if (fStream->Get(&position) != VE_OK)
                break;
            fKeyPositions.push_back(position);
        }
    }
    int32_t data = 0;
    for (VIndex i = 0; i < fSpecification.GetLength(); ++i) {
        const UniChar c = fSpecification[i];
        // Data columns get running indexes from 0, other letters their negated character code. The
        // specification "cic" gives 0, -105, 1, so the sign alone tells the two kinds apart.
        fColumnMap.push_back(c == 'c' ? data++ : -int32_t(c));
    }
    // Records are read in the context; the table is only known for field
    // targets (array targets name none).
    if (!fContext)
        fError = MakeError(FourCC("ovak"), 1);
    if (fStream == nullptr) {
        if (fError == VE_OK)
            fError = MakeError(FourCC("ovak"), 1);
        return;
    }
    int32_t rows = 0;
    // The row count is kept only after a valid key count, since otherwise it was read from the
    // wrong place in the stream.
    if (fStream->Get(&rows) == VE_OK && keys >= 0 && keys <= kMaxKeyPositions)
        fRowCount = rows;
    // The first error wins: a missing context or a stream error is not replaced by the more
    // general VE_STREAM_BAD_DATA.
    if (fStream->GetLastError() != VE_OK && fError == VE_OK)
        fError = fStream->GetLastError();
    else if ((keys < 0 || keys > kMaxKeyPositions) && fError == VE_OK)
        fError = VE_STREAM_BAD_DATA;
}

SQLReplicationResultSet::~SQLReplicationResultSet() = default;

// Every column gets the same word, appended to what ioAlias already holds.
void SQLReplicationResultSet::GetColumnAlias(int32_t, VString& ioAlias) const { ioAlias += VString("column"); }

VError SQLReplicationResultSet::Next()
{
    // An error from the constructor or an earlier read is final. This check also guards the
    // dereference of fStream below, as a null stream always left an error.
    if (fError != VE_OK)
        return fError;
    // The old row is cleared before the read, so a failure can't leave its values behind.
    fValues.clear();
    fAction = 255;
    fStamp = 0;
    fThird = -1;
    int64_t time = 0;
    std::vector<std::unique_ptr<VValueSingle>> keys;
    uint8_t action = 0;
    VError err = CDB8ZTable::ReadReplicationRecord(*fStream, fContext.Get(), action, fStamp, time, keys, fValues);
    if (err != VE_OK)
        return fError = err;
    fAction = action;
    // Action 0 marks the end of the records. It is returned but not stored in fError, unlike a
    // read failure.
    if (fAction == 0)
        return sqlremote::MakeSQCOError(sqlremote::SQCO_ERR_NO_MORE_ROWS);
    if (fAction == 2) {
        // A deletion: only its key values, each at the entry of its column.
        fValues.clear();
        // The new entries are null, so a column without a key value yields nullptr from GetValue.
        fValues.resize(fKeyPositions.size());
        for (size_t i = 0; i < fKeyPositions.size(); ++i) {
            const int32_t p = fKeyPositions[i];
            if (p < 0 || size_t(p) >= keys.size() || i >= fColumnMap.size())
                continue;
            const int32_t entry = fColumnMap[i];
            if (entry < 0 || size_t(entry) >= fValues.size())
                continue;
            fValues[size_t(entry)] = std::move(keys[size_t(p)]);
        }
    }
    return VE_OK;
}

// The returned pointer stays owned by this object and must not be used after the next call to
// Next. A null pointer with VE_OK means the row has no value for that column.
const VValueSingle* SQLReplicationResultSet::GetValue(int32_t inColumn, VError& outError)
{
    if (fError != VE_OK) {
        outError = fError;
        return nullptr;
    }
    if (inColumn < 0 || inColumn >= fColumnCount) {
        outError = sqlremote::MakeSQCOError(sqlremote::SQCO_ERR_NO_COLUMN);
        return nullptr;
    }
    outError = VE_OK;
    const int32_t entry = fColumnMap[size_t(inColumn)];
    if (entry >= 0)
        return size_t(entry) < fValues.size() ? fValues[size_t(entry)].get() : nullptr;
    // Negating gives the letter back: an entry of -115 is 's'. These columns share fSynthetic, so
    // asking for another of them overwrites the value returned before.
    switch (-entry) {
        case 'i':
            fSynthetic.FromLong(fThird);
            break;
        case 'a':
            fSynthetic.FromLong(fAction);
            break;
        case 's':
            fSynthetic.FromLong(int32_t(fStamp));
            break;
        default:
            fSynthetic.FromLong(-1);
            break;
    }
    return &fSynthetic;
}
