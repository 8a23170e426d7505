// Sorting and searching the language's arrays. Sorting is a stable merge
// sort over a permutation of element numbers, applied afterwards to every
// array of a group (parallel arrays); element 0 never moves. Finding
// converts the searched value to the array's element kind and compares by
// the language's rules: the collation and the at-sign wildcard for texts, a
// tolerance of 0.000001 for reals, halving when the array is said sorted.
// Thread rule: runs in the calling process, which owns the arrays; a long
// sort yields to the cooperative scheduler between merges.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VIntlMgr.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

// One sort key: the position (0-based) of an array of the group and its
// direction.
struct sortarraysKey {
    int32_t fArray;
    bool fAscending;
};

constexpr int kSortArraysMaxKeys = 64;

// The description of one sort, filled by the caller.
struct sortarraysLink {
    const ovak::VIntlMgr* fCollator = nullptr;   // for Unicode texts (null: the current one)
    int32_t fNbArrays = 0;
    // fNbArrays compact array cells of 16 bytes (kind, spare, count, storage
    // handle, current index): shallow copies of the arrays to reorder.
    char** fArrays = nullptr;
    int32_t fNbElements = 0;       // filled by the sort
    char** fPermutation = nullptr; // filled by the sort: int32 element numbers 0 to count
    int32_t fNbKeys = 0;
    sortarraysKey fKeys[kSortArraysMaxKeys] = {};
};

// The sorting object over one link.
class QSortMultiArray {
public:
    explicit QSortMultiArray(sortarraysLink& ioLink);
    virtual ~QSortMultiArray();
    QSortMultiArray(const QSortMultiArray&) = delete;
    QSortMultiArray& operator=(const QSortMultiArray&) = delete;

    // Allocates and fills the permutation; the memory error (0 on success).
    [[nodiscard]] int Init();
    // Sorts the permutation entries at positions first to last (0-based
    // positions of the entries for elements 1 to count).
    void MergeSortIter(int32_t inFirst, int32_t inLast);
    void MergeArrays(int32_t inFirst, int32_t inMiddle, int32_t inLast);
    // Above 0 when element i comes after element j under the keys, 0 when the
    // keys do not tell them apart, below 0 when i comes before j.
    int CompareElements(int32_t inI, int32_t inJ) const;
    // Applies the permutation to the arrays; the memory error (0 on success).
    [[nodiscard]] int Reorder();

private:
    int CompareOnKey(int inKey, int32_t inI, int32_t inJ) const;
    int32_t* Entries() const;
    // Reads the key arrays' cells and their last readable elements from the
    // link (at the start and again after each yield, when another process
    // may have changed them), so that comparing reads no header.
    void LoadKeys();

    struct Key {
        champvar_template<256> fCell;
        int32_t fLast = -1;
        bool fValid = false;
    };
    sortarraysLink& fLink;
    int32_t* fScratch = nullptr;
    std::vector<Key> fKeyCells;
};

// Sorts the group of the link; the memory error (0 on success), cleared first.
[[nodiscard]] int QuickSortArrayCV(sortarraysLink* ioLink);
// Sorts inCount one-dimensional arrays together by the link's keys: their
// headers laid in a block for QuickSortArrayCV with the collator, the arrays
// reordered in place. The sort's error (-108 when memory runs out).
[[nodiscard]] int SortArrayCells(sortarraysLink& ioLink, const champvar_template<256>* inCells, int32_t inCount,
                                 const ovak::VIntlMgr* inCollator);
// One array on itself (a non-array is left alone).
[[nodiscard]] int SortOneArrayCV(champvar_template<256>& ioArray, bool inAscending,
                                 const ovak::VIntlMgr* inCollator);
// Two parallel arrays by the first (nothing unless both are arrays).
[[nodiscard]] int SortTwoArrayCV(champvar_template<256>& ioKeyArray, champvar_template<256>& ioOtherArray,
                                 bool inAscending, const ovak::VIntlMgr* inCollator);

// Finds a value in an array from element inStart. Gives 0 once the search
// ran (-7 for a negative start, -2 for an array kind that cannot be searched
// or a value that does not convert). outIndex gets the element found, or -1;
// with outCount the matches are counted; with outFound a sorted search keeps
// the insertion position in outIndex and tells in outFound whether it matched.
[[nodiscard]] int FindCVInArray(const champvar_template<256>& inArray, const champvar_template<256>& inValue,
                                int32_t inStart, int32_t* outIndex, int32_t* outCount,
                                VDBLanguageContext* inContext, bool inSorted, bool inAscending, bool* outFound);

// The first element equal to a number (compared exactly) from inStart, or -1.
int32_t FindLongInArray(const champvar_template<256>& inArray, int32_t inValue, int32_t inStart);
int32_t FindRealInArray(const champvar_template<256>& inArray, double inValue, int32_t inStart);
int32_t FindShortInArray(const champvar_template<256>& inArray, int16_t inValue, int32_t inStart);
// The first element matching a text (at-sign wildcard) from inStart, or -1.
int32_t FindStringInArray(const champvar_template<256>& inArray, const ovak::VString& inString, int32_t inStart,
                          VDBLanguageContext* inContext);
int32_t FindStringInArray(const champvar_template<256>& inArray, const unsigned char* inPascalString,
                          int32_t inStart, VDBLanguageContext* inContext);
