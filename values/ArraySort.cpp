// Sorting a group of parallel arrays through a permutation (stable merge
// sort, element 0 fixed) and finding values in arrays: the legacy text
// arrays are scanned here, every other searchable kind goes through one
// search routine over an element accessor (element-by-element, or halving
// when the array is said sorted). All reads stay inside the element handle.
#include "values/ArraySort.h"

#include <cmath>
#include <new>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacRoman.h"
#include "values/Conversions.h"
#include "values/TextCollation.h"
#include "values/detail/ArrayReading.h"

using cvarray::Cell;
using cvarray::DateNumber;
using cvdetail::LoadAt;

namespace {

// Used by the searches in real arrays through NumberAccessor; sorting and the typed finds compare
// reals exactly.
constexpr double kRealTolerance = 0.000001;
constexpr int32_t kYieldSpan = 1000;

// Compares instead of subtracting, so that values far apart cannot overflow. The 64-bit parameters
// take every integer kind used below.
int Sign(int64_t inA, int64_t inB) { return inA < inB ? -1 : (inA > inB ? 1 : 0); }

// The compact cell of array k of the link, or false when the link's handle
// does not hold it.
bool LinkArray(const sortarraysLink& inLink, int32_t inK, Cell& outCell)
{
    // The output is reset first, so a failed lookup leaves an undefined cell and not the contents
    // of an earlier call.
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
    // The size is computed in 64 bits and compared with the real handle size, so a count in the
    // link larger than its storage is refused before a row is read.
    if (inLink.fArrays == nullptr || inK < 0 || inK >= inLink.fNbArrays ||
        int64_t(GetHandleSize(inLink.fArrays)) < (int64_t(inK) + 1) * kCVRowSize)
        return false;
    cvdetail::RowToCell(reinterpret_cast<const uint8_t*>(*inLink.fArrays) + size_t(inK) * kCVRowSize, outCell);
    return IsArrayKind(outCell.fKind);
}

}  // namespace

// ---------------------------------------------------------------- sorting

QSortMultiArray::QSortMultiArray(sortarraysLink& ioLink) : fLink(ioLink) {}

// The permutation hangs on the caller's link but belongs to the sorter: it is gone once the sorter
// goes out of scope, so Reorder must run before that.
QSortMultiArray::~QSortMultiArray()
{
    effhandle(&fLink.fPermutation);
    delete[] fScratch;
}

// Skips the entry of element 0, so index 0 here is the entry of element 1. That keeps element 0
// out of the sort. The pointer is taken from the handle anew at each call.
int32_t* QSortMultiArray::Entries() const { return reinterpret_cast<int32_t*>(*fLink.fPermutation) + 1; }

// Prepares the identity permutation, the merge buffer and the key cells; it must succeed before
// MergeSortIter. The first key's array sets the number of elements. Without a key, or with a first
// key that is no array, it returns 0 and leaves the count at 0, so nothing is sorted.
int QSortMultiArray::Init()
{
    effhandle(&fLink.fPermutation);
    delete[] fScratch;
    fScratch = nullptr;
    fLink.fNbElements = 0;
    Cell first;
    if (fLink.fNbKeys < 1 || !LinkArray(fLink, fLink.fKeys[0].fArray, first))
        return 0;
    int32_t count = cv_ArrayCount(first);
    int32_t readable = cvarray::LastReadable(first);
    // The count stored in the cell may exceed what its handle holds; only the readable elements
    // are sorted.
    if (readable < count)
        count = readable < 0 ? 0 : readable;
    // One entry for each element plus element 0: three elements take 16 bytes, holding 0, 1, 2, 3.
    char** h = nouvhandle(int32_t((int64_t(count) + 1) * 4));
    if (h == nullptr)
        return erreure;
    fScratch = new (std::nothrow) int32_t[size_t(count) + 1];
    if (fScratch == nullptr) {
        // The handle is not yet in the link, so the destructor would not free it.
        effhandle(h);
        erreure = kMacMemFullErr;
        return erreure;
    }
    int32_t* p = reinterpret_cast<int32_t*>(*h);
    for (int32_t i = 0; i <= count; ++i)
        p[i] = i;
    fLink.fPermutation = h;
    fLink.fNbElements = count;
    LoadKeys();
    return 0;
}

// Keeps the key cells and their last readable index at hand, so that comparisons need not rebuild
// them from the link's rows. A key whose array is missing is marked invalid and later compares as
// equal, leaving the decision to the other keys.
void QSortMultiArray::LoadKeys()
{
    const int keys = fLink.fNbKeys < kSortArraysMaxKeys ? fLink.fNbKeys : kSortArraysMaxKeys;
    fKeyCells.resize(size_t(keys > 0 ? keys : 0));
    for (int k = 0; k < keys; ++k) {
        Key& key = fKeyCells[size_t(k)];
        key.fValid = LinkArray(fLink, fLink.fKeys[k].fArray, key.fCell);
        key.fLast = key.fValid ? cvarray::LastReadable(key.fCell) : -1;
    }
}

// Sorts the entries from inFirst to inLast, both included and counted from 0. Five entries, 0 to
// 4, split at 2 into 0 to 2 and 3 to 4; the halves are sorted first and then merged.
void QSortMultiArray::MergeSortIter(int32_t inFirst, int32_t inLast)
{
    if (inLast - inFirst < 1)
        return;
    int32_t middle = inFirst + (inLast - inFirst) / 2;
    MergeSortIter(inFirst, middle);
    MergeSortIter(middle + 1, inLast);
    MergeArrays(inFirst, middle, inLast);
    // Only merges spanning more than 1000 positions give other tasks a turn, so short ones don't
    // pay for it. The cached key cells date from before the yield and are rebuilt before the next
    // comparison.
    if (inLast - inFirst > kYieldSpan) {
        ovak::VTaskMgr::Yield();
        LoadKeys();
    }
}

// Merges two sorted neighbours into the scratch buffer, filled from its start, then copies the
// result back at inFirst. The entries are element indexes; the arrays themselves are not touched
// until Reorder.
void QSortMultiArray::MergeArrays(int32_t inFirst, int32_t inMiddle, int32_t inLast)
{
    int32_t* e = Entries();
    int32_t left = inFirst, right = inMiddle + 1, out = 0;
    // Only a left element strictly after the right one lets the right go
    // first: equal elements keep their order.
    while (left <= inMiddle && right <= inLast) {
        if (CompareElements(e[left], e[right]) > 0)
            fScratch[out++] = e[right++];
        else
            fScratch[out++] = e[left++];
    }
    // At most one of these two loops has work: the rest of the side that was not used up is
    // already in order.
    while (left <= inMiddle)
        fScratch[out++] = e[left++];
    while (right <= inLast)
        fScratch[out++] = e[right++];
    std::memcpy(e + inFirst, fScratch, size_t(out) * sizeof(int32_t));
}

// Gives a negative, zero or positive result for elements inI and inJ on one key, already turned
// round for a descending key. Zero also stands for "cannot tell": an invalid key, an unreadable
// element or a kind without an order.
int QSortMultiArray::CompareOnKey(int inKey, int32_t inI, int32_t inJ) const
{
    if (inKey < 0 || size_t(inKey) >= fKeyCells.size() || !fKeyCells[size_t(inKey)].fValid)
        return 0;
    const Cell& a = fKeyCells[size_t(inKey)].fCell;
    const int32_t last = fKeyCells[size_t(inKey)].fLast;
    // Elements beyond the key's readable part are not read, since the keys may have been reloaded
    // since the count was taken.
    if (inI > last || inJ > last)
        return 0;
    int r = 0;
    switch (a.fKind) {
        case CV_RealArray: {
            double x = LoadAt<double>(cvarray::Slot(a, inI)), y = LoadAt<double>(cvarray::Slot(a, inJ));
            r = x < y ? -1 : (x > y ? 1 : 0);
            break;
        }
        case CV_ShortArray:
            r = Sign(LoadAt<int16_t>(cvarray::Slot(a, inI)), LoadAt<int16_t>(cvarray::Slot(a, inJ)));
            break;
        case CV_LongArray:
        case CV_TimeArray:
            r = Sign(LoadAt<int32_t>(cvarray::Slot(a, inI)), LoadAt<int32_t>(cvarray::Slot(a, inJ)));
            break;
        case CV_Long8Array:
            r = Sign(LoadAt<int64_t>(cvarray::Slot(a, inI)), LoadAt<int64_t>(cvarray::Slot(a, inJ)));
            break;
        case CV_DateArray:
            // Dates are compared through a number computed from the record, because the order of
            // the fields in memory is not relied on.
            r = Sign(DateNumber(LoadAt<datum>(cvarray::Slot(a, inI))), DateNumber(LoadAt<datum>(cvarray::Slot(a, inJ))));
            break;
        case CV_StrArray:
        case CV_StrFixArray: {
            const unsigned char *x, *y;
            int lx, ly;
            cvarray::TextOf(a, inI, x, lx);
            cvarray::TextOf(a, inJ, y, ly);
            // In a fixed string array an empty string counts as no text; in a text array an empty
            // text that has bytes to point at goes on to the comparison. In ascending order a
            // missing text comes before a present one, and two missing ones are equal.
            bool hasX = x != nullptr && (a.fKind == CV_StrArray || lx > 0);
            bool hasY = y != nullptr && (a.fKind == CV_StrArray || ly > 0);
            if (!hasX || !hasY) {
                r = hasX == hasY ? 0 : (hasX ? 1 : -1);
                break;
            }
            int c = CompareString8Z(x, y, lx, ly, false);
            // A result of 1 means that x comes after y; every other nonzero result is taken as
            // before.
            r = c == 0 ? 0 : (c == 1 ? 1 : -1);
            break;
        }
        case CV_BoolArray:
            r = Sign(cvarray::GetBit(a, inI), cvarray::GetBit(a, inJ));
            break;
        case CV_StrUnicodeArray: {
            const ovak::VInlineString* x = cvdetail::InlineAt(cvarray::Slot(a, inI));
            const ovak::VInlineString* y = cvdetail::InlineAt(cvarray::Slot(a, inJ));
            // The link's collator wins over the default one. With neither, the strings compare as
            // equal and keep their present order.
            const ovak::VIntlMgr* mgr = fLink.fCollator != nullptr ? fLink.fCollator : ovak::VIntlMgr::GetDefaultMgr();
            if (mgr == nullptr)
                break;
            ovak::CompareResult c =
                mgr->CompareString(x->fString, x->fString != nullptr ? x->fLength : 0, y->fString,
                                   y->fString != nullptr ? y->fLength : 0, true);
            r = c == ovak::CR_SMALLER ? -1 : (c == ovak::CR_BIGGER ? 1 : 0);
            break;
        }
        default:
            break;   // two-dimensional, pictures, pointers, BLOBs, objects: no order
    }
    // Negating here lets each case above state the ascending order only.
    return fLink.fKeys[inKey].fAscending ? r : -r;
}

// The first key that tells the two elements apart decides; later keys only break ties. A final 0
// makes MergeArrays take the left element, which keeps the sort stable.
int QSortMultiArray::CompareElements(int32_t inI, int32_t inJ) const
{
    int keys = fLink.fNbKeys < kSortArraysMaxKeys ? fLink.fNbKeys : kSortArraysMaxKeys;
    for (int k = 0; k < keys; ++k) {
        int r = CompareOnKey(k, inI, inJ);
        if (r != 0)
            return r;
    }
    return 0;
}

// Applies the permutation to every array of the link, not just to the keys. Entry i names the old
// element that moves to place i: with entries 3, 1, 2 the elements A, B, C become C, A, B.
int QSortMultiArray::Reorder()
{
    const int32_t count = fLink.fNbElements;
    if (fLink.fPermutation == nullptr || count < 1)
        return 0;
    const int32_t* perm = reinterpret_cast<const int32_t*>(*fLink.fPermutation);
    for (int32_t k = 0; k < fLink.fNbArrays; ++k) {
        Cell a;
        // An array shorter than the sorted count is left as it is, since the permutation would
        // name elements it does not have.
        if (!LinkArray(fLink, k, a) || cv_ArrayCount(a) < count || cvarray::LastReadable(a) < count)
            continue;
        // The elements are read from a copy, because writing in place would overwrite some that
        // are still to be moved.
        char** copy = nullptr;
        if (handletohandle(cv_ArrayHandle(a), &copy) != 0 || copy == nullptr)
            return erreure != 0 ? erreure : kMacMemFullErr;
        if (a.fKind == CV_BoolArray) {
            // A second cell with the same kind and count but the copy's handle, so that GetBit
            // reads the old bits while SetBit writes the new ones.
            Cell from = a;
            cv_SetArrayHandle(from, copy);
            uint8_t* bits = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(a));
            for (int32_t i = 1; i <= count; ++i)
                cvarray::SetBit(bits, i, cvarray::GetBit(from, perm[i]));
        } else {
            const size_t e = size_t(cv_ElementSize(a));
            // The copy includes the array's header, which has to be skipped before indexing by
            // element.
            const uint8_t* src = reinterpret_cast<const uint8_t*>(*copy) + cv_HeaderSize(a.fKind);
            // Records move whole: what a slot owns goes with it.
            for (int32_t i = 1; i <= count; ++i)
                std::memcpy(cvarray::Slot(a, i), src + size_t(perm[i]) * e, e);
        }
        // Frees the copied bytes only. What the records refer to now belongs to the array's slots
        // and must not be disposed of here.
        effhandle(copy);
    }
    return 0;
}

// Runs the whole sequence: Init, the merge sort over the permutation, then Reorder. The error
// variable is cleared first because Init and Reorder report failures through it and an old value
// would pass for a new one. A null link counts as nothing to sort.
int QuickSortArrayCV(sortarraysLink* ioLink)
{
    erreure = 0;
    if (ioLink == nullptr)
        return 0;
    QSortMultiArray sorter(*ioLink);
    int err = sorter.Init();
    if (err != 0)
        return err;
    // The bounds count from 0 in Entries, so they cover elements 1 to the count.
    if (ioLink->fNbElements > 1)
        sorter.MergeSortIter(0, ioLink->fNbElements - 1);
    return sorter.Reorder();
}

// The caller fills in the keys of the link; this function supplies the arrays, the count and the
// collator. The cells go into a temporary handle of rows, and the sort reaches the elements
// through the array handles those rows carry.
int SortArrayCells(sortarraysLink& ioLink, const Cell* inCells, int32_t inCount, const ovak::VIntlMgr* inCollator)
{
    char** rows = nouvhandle(inCount * kCVRowSize, 0);
    if (rows == nullptr)
        return -108;
    for (int32_t k = 0; k < inCount; ++k)
        cvdetail::CellToRow(inCells[k], reinterpret_cast<uint8_t*>(*rows) + size_t(k) * kCVRowSize);
    ioLink.fCollator = inCollator;
    ioLink.fNbArrays = inCount;
    ioLink.fArrays = rows;
    const int err = QuickSortArrayCV(&ioLink);
    effhandle(rows);
    // The rows have just been freed, so the link must not keep their handle.
    ioLink.fArrays = nullptr;
    return err;
}

namespace {

// Takes one or two arrays, as the local cells hold no more. Key 0 refers to the first one, so it
// sets the order and the other follows.
int SortGroup(Cell* const* inArrays, int inCount, bool inAscending, const ovak::VIntlMgr* inCollator)
{
    Cell cells[2];
    for (int k = 0; k < inCount && k < 2; ++k)
        cells[k] = *inArrays[k];
    sortarraysLink link;
    link.fNbKeys = 1;
    link.fKeys[0] = {0, inAscending};
    return SortArrayCells(link, cells, inCount, inCollator);
}

}  // namespace

int SortOneArrayCV(Cell& ioArray, bool inAscending, const ovak::VIntlMgr* inCollator)
{
    if (!IsArrayKind(ioArray.fKind))
        return 0;
    Cell* group[1] = {&ioArray};
    return SortGroup(group, 1, inAscending, inCollator);
}

// Nothing is sorted unless both cells are arrays. The second array is permuted along with the
// first, except when it has fewer elements than the sort covers: Reorder then leaves it alone.
int SortTwoArrayCV(Cell& ioKeyArray, Cell& ioOtherArray, bool inAscending, const ovak::VIntlMgr* inCollator)
{
    if (!IsArrayKind(ioKeyArray.fKind) || !IsArrayKind(ioOtherArray.fKind))
        return 0;
    Cell* group[2] = {&ioKeyArray, &ioOtherArray};
    return SortGroup(group, 2, inAscending, inCollator);
}

// ---------------------------------------------------------------- finding

namespace {

struct SearchResult {
    // After a halving search this is the place where the key is or would be inserted, so it is set
    // even when nothing was found. After an element-by-element search -1 means no match.
    int32_t fPosition = -1;
    // Complete only when counting was asked for; otherwise a scan stops at its first match, and
    // halving leaves it at 0.
    int32_t fCount = 0;
    bool fFound = false;
};

// The search of an array handler over an accessor with
//   Equal(i):      element i matches the key;
//   Before(i):     element i comes before the key in the stated order;
//   After(i):      element i comes after the key in the stated order;
//   Ordered():     whether halving may be used.
template <class Accessor>
SearchResult SearchElements(const Accessor& inAcc, int32_t inStart, int32_t inLast, bool inSorted, bool inCount)
{
    SearchResult r;
    // A start beyond the end becomes inLast + 1, which makes the range empty: with a last index of
    // 3, a start of 9 becomes 4.
    int32_t start = inStart > inLast + 1 ? inLast + 1 : inStart;
    if (inSorted && inAcc.Ordered()) {
        // Finds the first element that is not before the key, with hi excluded. For 10, 20, 20, 30
        // at 1 to 4 and the key 20, the middles 3, 2 and 1 are tried and lo ends at 2. The key 25
        // ends at 4, its insertion place.
        int32_t lo = start, hi = inLast + 1;
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            if (inAcc.Before(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        r.fPosition = lo;
        if (!inCount) {
            // The element at lo is not before the key; if it is not after it either, it matches.
            r.fFound = lo <= inLast && !inAcc.After(lo);
            return r;
        }
        // A second halving finds the first element after the key, and the distance between the two
        // bounds is the count. In the example above end stops at 4, giving 4 - 2 = 2 matches.
        int32_t end = lo;
        hi = inLast + 1;
        while (end < hi) {
            int32_t mid = end + (hi - end) / 2;
            if (!inAcc.After(mid))
                end = mid + 1;
            else
                hi = mid;
        }
        r.fCount = end - lo;
        r.fFound = r.fCount > 0;
        return r;
    }
    for (int32_t i = start; i <= inLast; ++i) {
        if (!inAcc.Equal(i))
            continue;
        if (r.fPosition < 0)
            r.fPosition = i;
        ++r.fCount;
        if (!inCount)
            break;
    }
    r.fFound = r.fPosition >= 0;
    return r;
}

// Numbers of the real, integer, longint and time arrays.
struct NumberAccessor {
    const Cell& fArray;
    double fKey;
    bool fAscending;
    // Chooses the tolerance for comparisons; without it they are exact.
    bool fReal;

    // Reads any of the number kinds as a double, which holds every 16-bit and 32-bit integer
    // exactly.
    double At(int32_t i) const
    {
        const uint8_t* s = cvarray::Slot(fArray, i);
        switch (fArray.fKind) {
            case CV_RealArray: return LoadAt<double>(s);
            case CV_ShortArray: return LoadAt<int16_t>(s);
            default: return LoadAt<int32_t>(s);
        }
    }
    bool Ordered() const { return true; }
    // With the tolerance, 1.0000005 matches 1 but 1.00001 does not.
    bool Equal(int32_t i) const { return fReal ? std::fabs(At(i) - fKey) <= kRealTolerance : At(i) == fKey; }
    // x before y in the stated order.
    bool Precedes(double x, double y) const
    {
        // The gap must exceed the same tolerance that Equal uses, so an element that Equal accepts
        // is neither before nor after the key. Halving and scanning then agree on what matches.
        if (fReal)
            return fAscending ? y - x > kRealTolerance : x - y > kRealTolerance;
        return fAscending ? x < y : x > y;
    }
    bool Before(int32_t i) const { return Precedes(At(i), fKey); }
    bool After(int32_t i) const { return Precedes(fKey, At(i)); }
};

struct DateAccessor {
    const Cell& fArray;
    datum fKey;
    bool fAscending;

    datum At(int32_t i) const { return LoadAt<datum>(cvarray::Slot(fArray, i)); }
    bool Ordered() const { return true; }
    // Equality compares the three fields directly, while the order goes through DateNumber.
    bool Equal(int32_t i) const
    {
        datum d = At(i);
        return d.day == fKey.day && d.month == fKey.month && d.year == fKey.year;
    }
    bool Precedes(int32_t x, int32_t y) const { return fAscending ? x < y : x > y; }
    bool Before(int32_t i) const { return Precedes(DateNumber(At(i)), DateNumber(fKey)); }
    bool After(int32_t i) const { return Precedes(DateNumber(fKey), DateNumber(At(i))); }
};

struct UnicodeAccessor {
    const Cell& fArray;
    const ovak::VInlineString* fKey;
    const ovak::VIntlMgr* fCollator;
    bool fAscending;
    bool fWildcard;

    const ovak::VInlineString* At(int32_t i) const { return cvdetail::InlineAt(cvarray::Slot(fArray, i)); }
    static ovak::VIndex Len(const ovak::VInlineString* s) { return s->fString != nullptr ? s->fLength : 0; }
    // The matches of a key with a wildcard need not lie together in a sorted array, so such a key
    // is searched element by element.
    bool Ordered() const { return !fWildcard; }
    bool Equal(int32_t i) const
    {
        const ovak::VInlineString* e = At(i);
        return cvtext_EqualLike(fCollator, e->fString, Len(e), fKey->fString, Len(fKey));
    }
    // The comparison always takes the key first.
    ovak::CompareResult KeyVersus(int32_t i) const
    {
        const ovak::VInlineString* e = At(i);
        return cvtext_CompareLike(fCollator, fKey->fString, Len(fKey), e->fString, Len(e));
    }
    // The key is the first operand, so the results read in reverse: in ascending order a key that
    // is bigger means that the element comes before it.
    bool Before(int32_t i) const { return KeyVersus(i) == (fAscending ? ovak::CR_BIGGER : ovak::CR_SMALLER); }
    bool After(int32_t i) const { return KeyVersus(i) == (fAscending ? ovak::CR_SMALLER : ovak::CR_BIGGER); }
};

struct BoolAccessor {
    const Cell& fArray;
    bool fKey;
    // Forces the scan, so Before and After are there only to satisfy the search template.
    bool Ordered() const { return false; }
    bool Equal(int32_t i) const { return cvarray::GetBit(fArray, i) == fKey; }
    bool Before(int32_t) const { return false; }
    bool After(int32_t) const { return false; }
};

// Pointer arrays, legacy records (20) or pointer objects (41).
struct PointerAccessor {
    const Cell& fArray;
    const V8ZPointer* fKey;
    VDBLanguageContext* fContext;

    bool Ordered() const { return false; }
    bool Equal(int32_t i) const
    {
        const uint8_t* s = cvarray::Slot(fArray, i);
        if (fArray.fKind == CV_PointerArray)
            return V8ZPointer::Equal(fContext, LoadAt<V8ZPointer*>(s), fKey);
        // The record is copied out of the array, then turned into a temporary pointer object so
        // that both array kinds use the same equality test.
        pointeurrec record;
        std::memcpy(&record, s, sizeof record);
        ovak::VRefPtr<V8ZPointer> p(V8ZPointer::CreateFromLegacy(record), false);
        return V8ZPointer::Equal(fContext, p.Get(), fKey);
    }
    bool Before(int32_t) const { return false; }
    bool After(int32_t) const { return false; }
};

// The element kind a searched value is converted to, or 5 when the array
// kind cannot be searched.
unsigned char SearchKind(unsigned char inArrayKind)
{
    switch (inArrayKind) {
        case CV_RealArray: return CV_Real;
        // Integer arrays are searched with a longint key, which SearchKey narrows later.
        case CV_ShortArray:
        case CV_LongArray: return CV_Long;
        case CV_DateArray: return CV_Date;
        case CV_StrArray: return CV_Text;
        case CV_LegacyPtrArray: return CV_LegacyPtr;
        case CV_StrFixArray: return CV_StrVar;
        case CV_BoolArray: return CV_Bool;
        case CV_TimeArray: return CV_Time;
        case CV_StrUnicodeArray: return CV_StrUnicode;
        case CV_PointerArray: return CV_Pointer;
        // These kinds make FindCVInArray answer kCV_BadKind. 64-bit integer arrays are among them,
        // although they can be sorted.
        default: return CV_Undefined;
    }
}

// The legacy text arrays, scanned here with the wildcard comparison.
SearchResult SearchLegacyTexts(const Cell& inArray, const unsigned char* inKey, int inKeyLength, int32_t inStart,
                               bool inCount)
{
    SearchResult r;
    int32_t last = cvarray::LastReadable(inArray);
    for (int32_t i = inStart; i <= last; ++i) {
        const unsigned char* bytes;
        int length;
        cvarray::TextOf(inArray, i, bytes, length);
        // An empty element matches only an empty key, and is decided here without calling the
        // comparison on bytes that may be null.
        bool match = bytes == nullptr || length == 0 ? inKeyLength == 0
                                                     : CompareString8Z(bytes, inKey, length, inKeyLength, true) == 0;
        if (!match)
            continue;
        r.fPosition = i;
        ++r.fCount;
        if (!inCount)
            break;
    }
    r.fFound = r.fPosition >= 0;
    return r;
}

const ovak::VIntlMgr* ContextCollator(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->GetCollator() : nullptr;
}

// Picks the accessor for the array kind and reads the key from the cell in the matching form. The
// key must already have the kind that SearchKind names, because its payload is read without a
// further check.
SearchResult SearchKey(const Cell& inArray, const Cell& inKey, int32_t inStart, VDBLanguageContext* inContext,
                       bool inSorted, bool inAscending, bool inCount)
{
    const int32_t last = cvarray::LastReadable(inArray);
    switch (inArray.fKind) {
        case CV_StrArray: {
            const ccrecord* t = cvdetail::CellText(inKey);
            int length = t->handle != nullptr ? ccrecord_GetLength(*t) : 0;
            // The length recorded in the text is cut to the handle's size, so that the comparison
            // stays inside the key's storage.
            if (t->handle != nullptr && length > GetHandleSize(t->handle))
                length = GetHandleSize(t->handle);
            const unsigned char* bytes =
                t->handle != nullptr ? reinterpret_cast<const unsigned char*>(*t->handle) : nullptr;
            return SearchLegacyTexts(inArray, bytes, length, inStart, inCount);
        }
        case CV_StrFixArray: {
            const uint8_t* p = cv_Bytes(inKey) + kCVOffStrVarString;
            return SearchLegacyTexts(inArray, p + 1, p[0], inStart, inCount);
        }
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_TimeArray: {
            double key;
            if (inArray.fKind == CV_RealArray)
                key = cv_Get<double>(inKey, kCVOffPayload);
            else if (inArray.fKind == CV_ShortArray)
                key = int16_t(cv_Get<int32_t>(inKey, kCVOffPayload));   // the key's low 16 bits
            else
                key = cv_Get<int32_t>(inKey, kCVOffPayload);
            NumberAccessor acc{inArray, key, inAscending, inArray.fKind == CV_RealArray};
            return SearchElements(acc, inStart, last, inSorted, inCount);
        }
        case CV_DateArray: {
            DateAccessor acc{inArray, cv_Get<datum>(inKey, kCVOffPayload), inAscending};
            return SearchElements(acc, inStart, last, inSorted, inCount);
        }
        case CV_StrUnicodeArray: {
            const ovak::VInlineString* key = cvdetail::CellInline(inKey);
            bool wildcard = false;
            // One wildcard anywhere in the key is enough to rule out halving.
            for (ovak::VIndex i = 0; key->fString != nullptr && i < key->fLength; ++i)
                wildcard = wildcard || key->fString[i] == kCVWildcard;
            UnicodeAccessor acc{inArray, key, ContextCollator(inContext), inAscending, wildcard};
            return SearchElements(acc, inStart, last, inSorted, inCount);
        }
        case CV_BoolArray: {
            BoolAccessor acc{inArray, inKey.fPayload[0] != 0};
            if (inStart > cv_ArrayCount(inArray))
                return SearchResult{};
            return SearchElements(acc, inStart, last, false, inCount);
        }
        case CV_LegacyPtrArray: {
            char** h = cvdetail::CellPtr<char*>(inKey);
            pointeurrec record;
            // Starts as a null pointer and stays one when the key has no handle or one that is too
            // short; the search then looks for null pointers.
            GetNullPointer(&record);
            if (h != nullptr && GetHandleSize(h) >= int32_t(sizeof record))
                std::memcpy(&record, *h, sizeof record);
            ovak::VRefPtr<V8ZPointer> key(V8ZPointer::CreateFromLegacy(record), false);
            PointerAccessor acc{inArray, key.Get(), inContext};
            return SearchElements(acc, inStart, last, false, inCount);
        }
        case CV_PointerArray: {
            PointerAccessor acc{inArray, cvdetail::CellPtr<V8ZPointer>(inKey), inContext};
            return SearchElements(acc, inStart, last, false, inCount);
        }
        default:
            return SearchResult{};
    }
}

}  // namespace

// Converts the value to the array's element kind, searches, and fills in whichever outputs the
// caller asked for. A search without a match still returns kCV_OK; errors are kept for a negative
// start, an array kind that cannot be searched and a value that does not convert. A start of 0 is
// accepted and includes element 0.
int FindCVInArray(const Cell& inArray, const Cell& inValue, int32_t inStart, int32_t* outIndex, int32_t* outCount,
                  VDBLanguageContext* inContext, bool inSorted, bool inAscending, bool* outFound)
{
    // The outputs are set before any check, so each error return leaves -1, 0 and false.
    if (outIndex != nullptr)
        *outIndex = -1;
    if (outCount != nullptr)
        *outCount = 0;
    if (outFound != nullptr)
        *outFound = false;
    if (inStart < 0)
        return kCV_OutOfRange;
    const unsigned char kind = SearchKind(inArray.fKind);
    if (kind == CV_Undefined)
        return kCV_BadKind;
    Cell key;
    std::memset(&key, 0, sizeof key);
    // The search works on its own converted copy, so the caller's value is left alone. The kind is
    // checked as well as the result, since SearchKey depends on it.
    if (!copycv_adjustetype_uninitialized(&inValue, &key, kind, kind == CV_StrVar ? 255 : 0, 0) || key.fKind != kind) {
        if (key.fKind == kind)
            effcv(&key);
        return kCV_BadKind;
    }
    // Asking for the count makes the search go on past the first match.
    SearchResult r = SearchKey(inArray, key, inStart, inContext, inSorted, inAscending, outCount != nullptr);
    // The result holds only numbers, so the key can go before they are handed out.
    effcv(&key);
    if (outCount != nullptr)
        *outCount = r.fFound ? r.fCount : 0;
    if (outFound != nullptr)
        *outFound = r.fFound;
    if (outIndex != nullptr)
        *outIndex = outFound != nullptr || r.fFound ? r.fPosition : -1;
    return kCV_OK;
}

// ---------------------------------------------------------------- typed finds

namespace {

// Exact comparison of numbers from a start index (below 1: 1).
int32_t FindNumber(const Cell& inArray, double inValue, int32_t inStart)
{
    // Other kinds, time arrays included, answer -1 as if nothing matched.
    if (inArray.fKind != CV_RealArray && inArray.fKind != CV_ShortArray && inArray.fKind != CV_LongArray)
        return -1;
    // Element 0 is never searched by the typed finds, unlike in FindCVInArray.
    int32_t start = inStart < 1 ? 1 : inStart;
    int32_t last = cvarray::LastReadable(inArray);
    if (start > cv_ArrayCount(inArray))
        return -1;
    // Used only to read elements as doubles; the comparison below is exact.
    NumberAccessor acc{inArray, inValue, true, false};
    for (int32_t i = start; i <= last; ++i)
        if (acc.At(i) == inValue)
            return i;
    return -1;
}

}  // namespace

int32_t FindRealInArray(const Cell& inArray, double inValue, int32_t inStart)
{
    if (inArray.fKind == CV_RealArray)
        return FindNumber(inArray, inValue, inStart);
    // An integer or longint array: the real truncated toward zero; one that
    // no 32-bit integer holds matches nothing.
    double t = std::trunc(inValue);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused
    // before the cast. 3.7 searches for 3, -3.7 for -3, and 3000000000 finds nothing.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        return -1;
    return FindLongInArray(inArray, int32_t(t), inStart);
}

// The value is compared at full width: 70000 finds nothing in an integer array, whereas
// FindCVInArray would cut it to 16 bits.
int32_t FindLongInArray(const Cell& inArray, int32_t inValue, int32_t inStart)
{
    return FindNumber(inArray, double(inValue), inStart);
}

int32_t FindShortInArray(const Cell& inArray, int16_t inValue, int32_t inStart)
{
    return FindNumber(inArray, double(inValue), inStart);
}

// The two overloads hand over to each other by array kind: this one converts to a Pascal string
// for the legacy arrays, the other to a Unicode string for Unicode arrays. Each array kind is
// searched by just one of them, so the calls cannot go round in circles.
int32_t FindStringInArray(const Cell& inArray, const ovak::VString& inString, int32_t inStart,
                          VDBLanguageContext* inContext)
{
    if (inArray.fKind == CV_StrArray || inArray.fKind == CV_StrFixArray) {
        unsigned char p[256];
        // Makes the buffer a valid empty string in case the conversion, whose result is ignored,
        // writes nothing.
        p[0] = 0;
        (void)VStringToMacPString(inString, p, sizeof p);
        return FindStringInArray(inArray, p, inStart, inContext);
    }
    if (inArray.fKind != CV_StrUnicodeArray)
        return -1;
    Cell value;
    std::memset(&value, 0, sizeof value);
    (void)VStringToCV(inString, &value);
    int32_t index = -1;
    // Passed as unsorted, since nothing is known about the array's order, and without outFound, so
    // that a miss gives -1.
    int err = FindCVInArray(inArray, value, inStart < 1 ? 1 : inStart, &index, nullptr, inContext, false, true,
                            nullptr);
    // FindCVInArray searches with a key of its own, so this cell is still ours to dispose of.
    effcv(&value);
    return err == kCV_OK ? index : -1;
}

int32_t FindStringInArray(const Cell& inArray, const unsigned char* inPascalString, int32_t inStart,
                          VDBLanguageContext* inContext)
{
    if (inPascalString == nullptr)
        return -1;
    if (inArray.fKind == CV_StrArray || inArray.fKind == CV_StrFixArray)
        return SearchLegacyTexts(inArray, inPascalString + 1, inPascalString[0], inStart < 1 ? 1 : inStart, false)
            .fPosition;
    if (inArray.fKind != CV_StrUnicodeArray)
        return -1;
    ovak::VString s;
    // An empty Pascal string skips the conversion and searches for empty elements; a failed
    // conversion counts as not found.
    if (inPascalString[0] > 0 && !MacStringToVString(inPascalString + 1, inPascalString[0], s))
        return -1;
    return FindStringInArray(inArray, s, inStart, inContext);
}
