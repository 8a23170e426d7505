// Selections (ordered record lists) and sets (bit sets) of the engine, with
// their stamps and stream forms, and the work done over a selection:
// sorting by fields or expressions, distinct values and statistics.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/VError.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VStream.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {
std::atomic<int32_t> sStampCounter{1};
int32_t NextStamp() { return sStampCounter.fetch_add(1) + 1; }
constexpr int32_t kMaxRecordID = INT32_MAX;

// Bits on in a word. The library's generic popcount is a call per word when
// the target has no popcount instruction; this inline form lets the compiler
// unroll and vectorize the loops over a set's words.
inline int64_t CountBits(uint64_t w)
{
    w = w - ((w >> 1) & 0x5555555555555555ULL);
    w = (w & 0x3333333333333333ULL) + ((w >> 2) & 0x3333333333333333ULL);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int64_t((w * 0x0101010101010101ULL) >> 56);
}
}  // namespace

// ---------------------------------------------------------------------------
// Selections

CDB8ZSelection::CDB8ZSelection(int16_t inTable, int16_t inKind) : fTable(inTable), fKind(inKind) { _Touch(); }

void CDB8ZSelection::_Touch() { fStamp = NextStamp(); }

int32_t CDB8ZSelection::GetRecordID(int32_t inPos) const
{
    return inPos < 1 || size_t(inPos) > fIDs.size() ? -1 : fIDs[size_t(inPos) - 1];
}

int32_t CDB8ZSelection::FindRecordPos(int32_t inRecordID) const
{
    auto it = std::find(fIDs.begin(), fIDs.end(), inRecordID);
    return it == fIDs.end() ? -1 : int32_t(it - fIDs.begin()) + 1;
}

bool CDB8ZSelection::AddRecordID(int32_t inRecordID)
{
    if (inRecordID < 0)
        return false;
    fIDs.push_back(inRecordID);
    _Touch();
    return true;
}

bool CDB8ZSelection::RemoveRecordAt(int32_t inPos)
{
    if (inPos < 1 || size_t(inPos) > fIDs.size())
        return false;
    fIDs.erase(fIDs.begin() + (inPos - 1));
    _Touch();
    return true;
}

void CDB8ZSelection::Clear()
{
    fIDs.clear();
    _Touch();
}

void CDB8ZSelection::SetIDs(std::vector<int32_t> inIDs)
{
    fIDs = std::move(inIDs);
    _Touch();
}

CDB8ZSelection* CDB8ZSelection::NewRange(int32_t inFrom, int32_t inTo) const
{
    auto* sel = new CDB8ZSelection(fTable, fKind);
    int32_t from = std::max(inFrom, 1);
    int32_t to = std::min(inTo, CountRecords());
    if (from <= to)
        sel->fIDs.assign(fIDs.begin() + (from - 1), fIDs.begin() + to);
    return sel;
}

CDB8ZSelection* CDB8ZSelection::Clone() const
{
    auto* sel = new CDB8ZSelection(fTable, fKind);
    sel->fIDs = fIDs;
    return sel;
}

CDB8ZSet* CDB8ZSelection::NewSet() const
{
    auto* set = new CDB8ZSet(fTable);
    set->_SetIDs(fIDs);
    return set;
}

bool CDB8ZSelection::FromSet(const CDB8ZSet& inSet)
{
    std::vector<int32_t> ids;
    ids.reserve(size_t(inSet.CountRecords()));
    for (int32_t id = inSet.FindNext(0); id >= 0; id = inSet.FindNext(id + 1))
        ids.push_back(id);
    SetIDs(std::move(ids));
    return true;
}

VError CDB8ZSelection::WriteToStream(VStream* ioStream) const
{
    VError err = ioStream->PutLong(int32_t(fIDs.size()));
    for (size_t i = 0; i < fIDs.size() && err == VE_OK; ++i)
        err = ioStream->PutLong(fIDs[i]);
    return err;
}

VError CDB8ZSelection::ReadFromStream(VStream* ioStream)
{
    int32_t count = 0;
    VError err = ioStream->Get(&count);
    if (err != VE_OK)
        return err;
    // The count comes from outside: never allocate more than the stream holds.
    int64_t remaining = ioStream->GetSize() - ioStream->GetPos();
    if (count < 0 || int64_t(count) * 4 > remaining)
        return VE_STREAM_BAD_DATA;
    std::vector<int32_t> ids(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && err == VE_OK; ++i) {
        err = ioStream->Get(&ids[size_t(i)]);
        if (err == VE_OK && ids[size_t(i)] < 0)
            err = VE_STREAM_BAD_DATA;
    }
    if (err != VE_OK)
        return err;
    SetIDs(std::move(ids));
    return VE_OK;
}

// ---------------------------------------------------------------------------
// Sets

bool CDB8ZSet::IsOn(int32_t inRecordID) const
{
    if (inRecordID < 0)
        return false;
    size_t w = size_t(inRecordID) >> 6;
    return w < fBits.size() && (fBits[w] >> (inRecordID & 63)) & 1;
}

bool CDB8ZSet::Set(int32_t inRecordID, bool inOn)
{
    if (inRecordID < 0 || inRecordID > kMaxRecordID)
        return false;
    size_t w = size_t(inRecordID) >> 6;
    if (w >= fBits.size()) {
        if (!inOn)
            return true;
        fBits.resize(w + 1, 0);
    }
    uint64_t mask = uint64_t(1) << (inRecordID & 63);
    bool was = (fBits[w] & mask) != 0;
    if (was != inOn) {
        fBits[w] ^= mask;
        fCount += inOn ? 1 : -1;
        fStamp = NextStamp();
    }
    return true;
}

void CDB8ZSet::_SetIDs(const std::vector<int32_t>& inRecordIDs)
{
    int32_t highest = -1;
    for (int32_t id : inRecordIDs)
        if (id >= 0 && id <= kMaxRecordID && id > highest)
            highest = id;
    if (highest < 0)
        return;
    size_t words = (size_t(highest) >> 6) + 1;
    if (words > fBits.size())
        fBits.resize(words, 0);
    // Counted while setting: a query's result set is small beside the
    // table, so recounting every word would cost more than the query.
    int64_t added = 0;
    for (int32_t id : inRecordIDs) {
        if (id < 0 || id > kMaxRecordID)
            continue;
        uint64_t& word = fBits[size_t(id) >> 6];
        uint64_t mask = uint64_t(1) << (id & 63);
        added += (word & mask) == 0 ? 1 : 0;
        word |= mask;
    }
    fCount += int32_t(added);
    fStamp = NextStamp();
}

void CDB8ZSet::ClearAll()
{
    fBits.clear();
    fCount = 0;
    fStamp = NextStamp();
}

void CDB8ZSet::_Recount()
{
    int64_t n = 0;
    for (uint64_t w : fBits)
        n += CountBits(w);
    fCount = int32_t(n);
    fStamp = NextStamp();
}

bool CDB8ZSet::And(const CDB8ZSet& inOther)
{
    if (inOther.fTable != fTable)
        return false;
    for (size_t i = 0; i < fBits.size(); ++i)
        fBits[i] &= i < inOther.fBits.size() ? inOther.fBits[i] : 0;
    _Recount();
    return true;
}

bool CDB8ZSet::Or(const CDB8ZSet& inOther)
{
    if (inOther.fTable != fTable)
        return false;
    if (fBits.size() < inOther.fBits.size())
        fBits.resize(inOther.fBits.size(), 0);
    for (size_t i = 0; i < inOther.fBits.size(); ++i)
        fBits[i] |= inOther.fBits[i];
    _Recount();
    return true;
}

bool CDB8ZSet::Minus(const CDB8ZSet& inOther)
{
    if (inOther.fTable != fTable)
        return false;
    for (size_t i = 0; i < fBits.size() && i < inOther.fBits.size(); ++i)
        fBits[i] &= ~inOther.fBits[i];
    _Recount();
    return true;
}

bool CDB8ZSet::Xor(const CDB8ZSet& inOther)
{
    if (inOther.fTable != fTable)
        return false;
    if (fBits.size() < inOther.fBits.size())
        fBits.resize(inOther.fBits.size(), 0);
    for (size_t i = 0; i < inOther.fBits.size(); ++i)
        fBits[i] ^= inOther.fBits[i];
    _Recount();
    return true;
}

CDB8ZSet* CDB8ZSet::Clone() const
{
    auto* s = new CDB8ZSet(fTable);
    s->fBits = fBits;
    s->fCount = fCount;
    return s;
}

CDB8ZSelection* CDB8ZSet::NewSelection(int16_t inKind) const
{
    auto* sel = new CDB8ZSelection(fTable, inKind);
    (void)sel->FromSet(*this);
    return sel;
}

int32_t CDB8ZSet::FindNext(int32_t inStart) const
{
    if (inStart < 0)
        inStart = 0;
    size_t w = size_t(inStart) >> 6;
    if (w >= fBits.size())
        return -1;
    uint64_t cur = fBits[w] & (~uint64_t(0) << (inStart & 63));
    while (true) {
        if (cur != 0)
            return int32_t(w * 64 + size_t(__builtin_ctzll(cur)));
        if (++w >= fBits.size())
            return -1;
        cur = fBits[w];
    }
}

VError CDB8ZSet::WriteToStream(VStream* ioStream) const
{
    VError err = ioStream->PutLong(int32_t(fBits.size() * 64));
    for (size_t i = 0; i < fBits.size() && err == VE_OK; ++i)
        err = ioStream->PutLong8(int64_t(fBits[i]));
    if (err == VE_OK)
        err = ioStream->PutWord(fTable);
    return err;
}

VError CDB8ZSet::ReadFromStream(VStream* ioStream)
{
    int32_t bits = 0;
    VError err = ioStream->Get(&bits);
    if (err != VE_OK)
        return err;
    int64_t remaining = ioStream->GetSize() - ioStream->GetPos();
    if (bits < 0 || bits % 64 != 0 || int64_t(bits / 64) * 8 > remaining)
        return VE_STREAM_BAD_DATA;
    std::vector<uint64_t> words(static_cast<size_t>(bits / 64));
    for (size_t i = 0; i < words.size() && err == VE_OK; ++i) {
        int64_t w = 0;
        err = ioStream->Get(&w);
        words[i] = uint64_t(w);
    }
    if (err != VE_OK)
        return err;
    // The table the set was written from; a form without it (older
    // writers) ends after the words.
    if (ioStream->GetSize() - ioStream->GetPos() > 0) {
        int16_t table = 0;
        err = ioStream->Get(&table);
        if (err != VE_OK)
            return err;
        if (table != fTable)
            return VE_STREAM_BAD_DATA;
    }
    fBits = std::move(words);
    _Recount();
    return VE_OK;
}

// ---------------------------------------------------------------------------
// Keys of sorts and distinct values

namespace db8z {


void TextKey(const UniChar* inText, VIndex inLength, SortKey& outKey)
{
    outKey.fKind = SortKey::kText;
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    if (intl != nullptr) {
        intl->GetSortKey(inText, inLength, false, outKey.fText);
        return;
    }
    // Without ICU: code units, most significant byte first.
    outKey.fText.resize(size_t(inLength) * 2);
    for (VIndex i = 0; i < inLength; ++i) {
        outKey.fText[size_t(i) * 2] = char(inText[i] >> 8);
        outKey.fText[size_t(i) * 2 + 1] = char(inText[i] & 0xFF);
    }
}

int CompareKeys(const SortKey& a, const SortKey& b)
{
    if (a.fKind == SortKey::kNull || b.fKind == SortKey::kNull)
        return a.fKind == b.fKind ? 0 : (a.fKind == SortKey::kNull ? -1 : 1);
    if (a.fKind == SortKey::kText && b.fKind == SortKey::kText) {
        int c = a.fText.compare(b.fText);
        return c < 0 ? -1 : (c == 0 ? 0 : 1);
    }
    if (a.fKind == SortKey::kInt && b.fKind == SortKey::kInt)
        return a.fInt < b.fInt ? -1 : (a.fInt == b.fInt ? 0 : 1);
    if (a.fKind == SortKey::kText || b.fKind == SortKey::kText)
        return a.fKind == SortKey::kText ? 1 : -1;   // numbers before texts
    double x = a.fKind == SortKey::kInt ? double(a.fInt) : a.fReal;
    double y = b.fKind == SortKey::kInt ? double(b.fInt) : b.fReal;
    return x < y ? -1 : (x == y ? 0 : 1);
}

SortKey KeyFromValue(const VValueSingle* inValue)
{
    SortKey k;
    if (inValue == nullptr || inValue->IsNull())
        return k;
    switch (inValue->GetValueKind()) {
        case VK_STRING: {
            VString s;
            inValue->GetString(s);
            TextKey(s.GetCPointer(), s.GetLength(), k);
            break;
        }
        case VK_REAL: case VK_FLOAT:
            k.fKind = SortKey::kReal;
            k.fReal = inValue->GetReal();
            break;
        case VK_TIME: {
            VTime t;
            inValue->GetTime(t);
            k.fKind = SortKey::kInt;
            k.fInt = t.GetStamp();
            break;
        }
        case VK_BLOB: case VK_IMAGE: case VK_OBJECT: case VK_UUID:
            break;   // no order: all equal
        default:
            k.fKind = SortKey::kInt;
            k.fInt = inValue->GetLong8();
            break;
    }
    return k;
}

// The key of a field straight from a result column, in the form each field
// type is stored in (the same keys KeyFromValue gives for the values).
void KeyFromColumn(sqlite3_stmt* inStmt, int inColumn, int16_t inType, SortKey& outKey)
{
    outKey = SortKey();
    if (sqlite3_column_type(inStmt, inColumn) == SQLITE_NULL)
        return;
    switch (inType) {
        case DB8Z_String: case DB8Z_Text: {
            auto p = static_cast<const UniChar*>(sqlite3_column_text16(inStmt, inColumn));
            int bytes = sqlite3_column_bytes16(inStmt, inColumn);
            TextKey(p, VIndex(bytes / 2), outKey);
            return;
        }
        case DB8Z_Real: case DB8Z_Float:
            outKey.fKind = SortKey::kReal;
            outKey.fReal = sqlite3_column_double(inStmt, inColumn);
            return;
        case DB8Z_Image: case DB8Z_Blob: case DB8Z_Object:
            return;
        default:
            outKey.fKind = SortKey::kInt;
            outKey.fInt = sqlite3_column_int64(inStmt, inColumn);
            return;
    }
}

// Reads the keys of several fields for every record of a list in one
// statement: a scan of the table when the list covers a good part of it,
// else one point query per record (not per field). Records deleted since the
// list was made keep null keys.
VError ReadSortKeys(CDB8ZBaseContext* inContext, CDB8ZTable* inTable, const std::vector<CDB8ZField*>& inFields,
                    const std::vector<int32_t>& inIDs, std::vector<std::vector<SortKey>>& outKeys)
{
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    size_t n = inIDs.size();
    outKeys.assign(inFields.size(), std::vector<SortKey>(n));
    if (n == 0)
        return VE_OK;
    std::string cols;
    for (size_t l = 0; l < inFields.size(); ++l)
        cols += (l > 0 ? ", " : "") + inFields[l]->_GetColumn();
    VError err;
    int32_t maxID = *std::max_element(inIDs.begin(), inIDs.end());
    sqlite3_stmt* st = c->Prepare("SELECT max(rowid) FROM " + inTable->_GetSQLName(), err);
    if (st == nullptr)
        return err;
    int rc = sqlite3_step(st);
    int64_t tableMax = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW)
        return c->ThrowLast(rc);
    int64_t span = std::min<int64_t>(tableMax, maxID);
    bool scan = int64_t(n) * 8 >= span;
    if (scan) {
        // Positions of each record number (a record may appear twice).
        std::vector<int32_t> head(size_t(std::max<int64_t>(span, 0)) + 1, -1), next(n, -1);
        for (size_t i = n; i-- > 0;) {
            int32_t id = inIDs[i];
            if (id < 0 || id > span)
                continue;
            next[i] = head[size_t(id)];
            head[size_t(id)] = int32_t(i);
        }
        st = c->Prepare("SELECT rowid, " + cols + " FROM " + inTable->_GetSQLName() + " WHERE rowid<=?", err);
        if (st == nullptr)
            return err;
        sqlite3_bind_int64(st, 1, span);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            int64_t id = sqlite3_column_int64(st, 0);
            if (id < 0 || id > span || head[size_t(id)] < 0)
                continue;
            int32_t first = head[size_t(id)];
            for (size_t l = 0; l < inFields.size(); ++l)
                KeyFromColumn(st, int(l) + 1, inFields[l]->GetTyp(), outKeys[l][size_t(first)]);
            for (int32_t p = next[size_t(first)]; p >= 0; p = next[size_t(p)]) {
                for (size_t l = 0; l < inFields.size(); ++l)
                    outKeys[l][size_t(p)] = outKeys[l][size_t(first)];
            }
        }
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? VE_OK : c->ThrowLast(rc);
    }
    st = c->Prepare("SELECT " + cols + " FROM " + inTable->_GetSQLName() + " WHERE rowid=?", err);
    if (st == nullptr)
        return err;
    for (size_t i = 0; i < n; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, inIDs[i]);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            for (size_t l = 0; l < inFields.size(); ++l)
                KeyFromColumn(st, int(l), inFields[l]->GetTyp(), outKeys[l][i]);
        } else if (rc != SQLITE_DONE) {
            err = c->ThrowLast(rc);
            sqlite3_reset(st);
            return err;
        }
    }
    sqlite3_reset(st);
    return VE_OK;
}

// Reads one field of many records with a prepared point query.
VError ReadFieldValues(CDB8ZBaseContext* inContext, CDB8ZField* inField, const std::vector<int32_t>& inIDs,
                       std::vector<std::unique_ptr<VValueSingle>>& outValues)
{
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    CDB8ZTable* t = inField->GetOwner();
    VError err;
    sqlite3_stmt* st = c->Prepare("SELECT " + inField->_GetColumn() + " FROM " + t->_GetSQLName() +
                                      " WHERE rowid=?",
                                  err);
    if (st == nullptr)
        return err;
    outValues.clear();
    outValues.reserve(inIDs.size());
    for (int32_t id : inIDs) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, id);
        std::unique_ptr<VValueSingle> v(NewValueForType(inField->GetTyp()));
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            err = ReadValue(st, 0, inField->GetTyp(), *v);
        } else if (rc == SQLITE_DONE) {
            v->SetNull(true);   // deleted since the selection was made
        } else {
            err = c->ThrowLast(rc);
        }
        if (err != VE_OK) {
            sqlite3_reset(st);
            return err;
        }
        outValues.push_back(std::move(v));
    }
    sqlite3_reset(st);
    return VE_OK;
}

// One value into the count, sum, sum of squares, minimum and maximum.
void AddToStatistics(DB8ZStatistics& ioStats, double inValue)
{
    if (ioStats.fCount == 0 || inValue < ioStats.fMin)
        ioStats.fMin = inValue;
    if (ioStats.fCount == 0 || inValue > ioStats.fMax)
        ioStats.fMax = inValue;
    ++ioStats.fCount;
    ioStats.fSum += inValue;
    ioStats.fSumSquares += inValue * inValue;
}

// Statistics of a number field over a selection that covers much of its
// table: one scan of the column, each record counted as often as the
// selection holds it, no value object made. False (nothing computed) when
// the selection is too sparse for a scan to pay; errors in outError.
bool ScanNumberStatistics(CDB8ZBaseContext* inContext, CDB8ZField* inField, const std::vector<int32_t>& inIDs,
                          DB8ZStatistics& outStats, VError& outError)
{
    outError = VE_OK;
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr || inIDs.empty())
        return false;
    CDB8ZTable* t = inField->GetOwner();
    sqlite3_stmt* st = c->Prepare("SELECT max(rowid) FROM " + t->_GetSQLName(), outError);
    if (st == nullptr)
        return false;
    int rc = sqlite3_step(st);
    const int64_t tableMax = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) {
        outError = c->ThrowLast(rc);
        return false;
    }
    const int32_t maxID = *std::max_element(inIDs.begin(), inIDs.end());
    const int64_t span = std::min<int64_t>(tableMax, maxID);
    if (span < 0 || int64_t(inIDs.size()) * 8 < span)
        return false;
    std::vector<uint32_t> times(size_t(span) + 1, 0);
    for (int32_t id : inIDs)
        if (id >= 0 && id <= span)
            ++times[size_t(id)];
    st = c->Prepare("SELECT rowid, " + inField->_GetColumn() + " FROM " + t->_GetSQLName() + " WHERE rowid<=?",
                    outError);
    if (st == nullptr)
        return false;
    sqlite3_bind_int64(st, 1, span);
    // Running mean and squared deviations (Welford), so the variance keeps
    // its precision in one pass.
    double mean = 0, squares = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(st, 0);
        if (id < 0 || id > span || times[size_t(id)] == 0 || sqlite3_column_type(st, 1) == SQLITE_NULL)
            continue;
        const double x = sqlite3_column_double(st, 1);
        for (uint32_t k = 0; k < times[size_t(id)]; ++k) {
            AddToStatistics(outStats, x);
            const double delta = x - mean;
            mean += delta / double(outStats.fCount);
            squares += delta * (x - mean);
        }
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        outError = c->ThrowLast(rc);
        return false;
    }
    if (outStats.fCount > 0)
        outStats.fAverage = outStats.fSum / double(outStats.fCount);
    if (outStats.fCount > 1) {
        outStats.fVariance = squares / double(outStats.fCount - 1);
        outStats.fStdDeviation = std::sqrt(outStats.fVariance);
    }
    return true;
}

}  // namespace db8z

bool CDB8ZSelection::SortSelection(const CDB8ZSortingCriteria* inCriteria, CDB8ZBaseContext* inContext,
                                   VError& outError)
{
    outError = VE_OK;
    if (inCriteria == nullptr || inCriteria->_GetLevels().empty())
        return true;
    VRefPtr<CDB8ZTable> table(inContext != nullptr ? inContext->GetBase()->RetainTable(fTable) : nullptr, false);
    if (!table) {
        outError = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
        return false;
    }
    // A remote base's server sorts by fields; expressions run here.
    if (table->GetOwner()->IsRemote()) {
        bool answered = false;
        std::vector<int32_t> ids = fIDs;
        outError = inContext->_RemoteSort(fTable, *inCriteria, ids, answered);
        if (outError != VE_OK)
            return false;
        if (answered) {
            SetIDs(std::move(ids));
            return true;
        }
    }
    const auto& levels = inCriteria->_GetLevels();
    size_t n = fIDs.size();
    // Field levels are read together, in one pass; expression levels run
    // record by record.
    std::vector<CDB8ZField*> fields;
    std::vector<size_t> fieldLevels;
    for (size_t l = 0; l < levels.size(); ++l) {
        if (!levels[l].fField)
            continue;
        if (levels[l].fField->GetOwner() != table.Get()) {
            outError = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
            return false;
        }
        fields.push_back(levels[l].fField.Get());
        fieldLevels.push_back(l);
    }
    std::vector<std::vector<db8z::SortKey>> keys(levels.size());
    if (!fields.empty()) {
        std::vector<std::vector<db8z::SortKey>> read;
        outError = db8z::ReadSortKeys(inContext, table.Get(), fields, fIDs, read);
        if (outError != VE_OK)
            return false;
        for (size_t k = 0; k < fieldLevels.size(); ++k)
            keys[fieldLevels[k]] = std::move(read[k]);
    }
    for (size_t l = 0; l < levels.size(); ++l) {
        if (levels[l].fField)
            continue;
        keys[l].resize(n);
        for (size_t i = 0; i < n; ++i) {
            VRefPtr<CDB8ZRecord> rec(table->LoadRecord(fIDs[i], DB8Z_ReadOnly, inContext, outError), false);
            if (!rec)
                return false;
            VError err = VE_OK;
            std::unique_ptr<VValueSingle> v(
                levels[l].fExpression->Execute(inContext, nullptr, rec.Get(), err, nullptr));
            if (err != VE_OK) {
                outError = err;
                return false;
            }
            keys[l][i] = db8z::KeyFromValue(v.get());
        }
    }
    // The first level's key is also kept as one ordered 64-bit word next to
    // the record's position, so that most comparisons settle without
    // reaching the keys themselves.
    struct Entry {
        uint64_t fWord;
        uint32_t fPos;
        uint8_t fKind;   // the first level's key kind
        bool fWhole;     // the word holds the whole key
    };
    std::vector<Entry> entries(n);
    for (size_t i = 0; i < n; ++i) {
        const db8z::SortKey& k = keys[0][i];
        Entry& e = entries[i];
        e.fPos = uint32_t(i);
        e.fKind = k.fKind;
        e.fWord = 0;
        e.fWhole = k.fKind == db8z::SortKey::kInt;
        if (k.fKind == db8z::SortKey::kInt) {
            e.fWord = uint64_t(k.fInt) ^ (uint64_t(1) << 63);
        } else if (k.fKind == db8z::SortKey::kText) {
            for (size_t b = 0; b < 8 && b < k.fText.size(); ++b)
                e.fWord |= uint64_t(uint8_t(k.fText[b])) << (56 - 8 * b);
            e.fWhole = k.fText.size() <= 8;   // keys hold no zero byte but their last
        }
    }
    bool firstAscending = levels[0].fAscending;
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        size_t from = 0;
        if (a.fKind == b.fKind && (a.fKind == db8z::SortKey::kInt || a.fKind == db8z::SortKey::kText)) {
            if (a.fWord != b.fWord)
                return firstAscending ? a.fWord < b.fWord : a.fWord > b.fWord;
            if (a.fWhole && b.fWhole)
                from = 1;
        }
        for (size_t l = from; l < levels.size(); ++l) {
            int c = db8z::CompareKeys(keys[l][a.fPos], keys[l][b.fPos]);
            if (c != 0)
                return levels[l].fAscending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<int32_t> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = fIDs[entries[i].fPos];
    SetIDs(std::move(sorted));
    return true;
}

VError CDB8ZSelection::GetDistinctValues(CDB8ZField* inField, CDB8ZBaseContext* inContext,
                                         std::vector<std::unique_ptr<VValueSingle>>& outValues) const
{
    outValues.clear();
    if (inField == nullptr || inField->GetOwner()->GetNum() != fTable)
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    if (!inField->IsIndexable())
        return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
    std::vector<std::unique_ptr<VValueSingle>> values;
    VError err = db8z::ReadFieldValues(inContext, inField, fIDs, values);
    if (err != VE_OK)
        return err;
    std::vector<std::pair<db8z::SortKey, size_t>> keyed;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]->IsNull())
            keyed.emplace_back(db8z::KeyFromValue(values[i].get()), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return db8z::CompareKeys(a.first, b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && db8z::CompareKeys(keyed[i - 1].first, keyed[i].first) == 0)
            continue;
        outValues.push_back(std::move(values[keyed[i].second]));
    }
    return VE_OK;
}

VError CDB8ZSelection::ComputeStatistics(CDB8ZField* inField, CDB8ZBaseContext* inContext,
                                         DB8ZStatistics& outStats) const
{
    outStats = DB8ZStatistics();
    if (inField == nullptr || inField->GetOwner()->GetNum() != fTable)
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    switch (inField->GetTyp()) {
        case DB8Z_String: case DB8Z_Text: case DB8Z_Image: case DB8Z_Blob: case DB8Z_Object: case DB8Z_SubTable:
            return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
        default: break;
    }
    switch (inField->GetTyp()) {
        case DB8Z_Word:
        case DB8Z_Long:
        case DB8Z_Long8:
        case DB8Z_Real: {
            VError err = VE_OK;
            if (db8z::ScanNumberStatistics(inContext, inField, fIDs, outStats, err))
                return VE_OK;
            if (err != VE_OK)
                return err;
            outStats = DB8ZStatistics();
            break;
        }
        default:
            break;
    }
    std::vector<std::unique_ptr<VValueSingle>> values;
    VError err = db8z::ReadFieldValues(inContext, inField, fIDs, values);
    if (err != VE_OK)
        return err;
    for (auto& v : values) {
        if (v->IsNull())
            continue;
        double x = v->GetValueKind() == VK_TIME ? double(static_cast<VTime&>(*v).GetStamp()) : v->GetReal();
        db8z::AddToStatistics(outStats, x);
    }
    if (outStats.fCount > 0)
        outStats.fAverage = outStats.fSum / double(outStats.fCount);
    if (outStats.fCount > 1) {
        // Sample variance (n - 1), from the mean to keep precision.
        double acc = 0;
        for (auto& v : values) {
            if (v->IsNull())
                continue;
            double x = v->GetValueKind() == VK_TIME ? double(static_cast<VTime&>(*v).GetStamp()) : v->GetReal();
            acc += (x - outStats.fAverage) * (x - outStats.fAverage);
        }
        outStats.fVariance = acc / double(outStats.fCount - 1);
        outStats.fStdDeviation = std::sqrt(outStats.fVariance);
    }
    return VE_OK;
}

}  // namespace ovak
