// The sliding-dictionary Huffman codec ("LZSS" in the BLOB container): LZSS
// with an 8 KiB window whose matches are found through a Patricia tree,
// then static Huffman coding of literals, lengths and positions in blocks.
// Each call allocates its own state record; nothing is global. The expander
// checks every table it reads and stops, short of the asked length, on one
// that cannot be a sound code.
#include "values/VCompression.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kDicBit = 13;
constexpr int kDicSiz = 1 << kDicBit;           // 8192
constexpr int kMaxMatch = 256;
constexpr int kThreshold = 3;
constexpr int kUCharMax = 255;
// Symbols 0 to 255 are literals and 256 to 509 are match lengths 3 to 256, so a length is coded as
// length + 253: length 3 becomes 256 and length 256 becomes 509, the last of the 510.
constexpr int kNC = kUCharMax + kMaxMatch + 2 - kThreshold;   // 510
constexpr int kCBit = 9;
constexpr int kCodeBit = 16;
// A distance value is classed by its count of significant bits, 0 to 13 for values 0 to 8191,
// which makes 14 classes.
constexpr int kNP = kDicBit + 1;                // 14
// Three symbols for runs of zero lengths, then code lengths 1 to 16 held as length + 2, so 18 is
// the highest symbol.
constexpr int kNT = kCodeBit + 3;               // 19
constexpr int kPBit = 4;
constexpr int kTBit = 5;
constexpr int kNPT = kNT;
constexpr int kNil = 0;
// Window positions stay below 16384, so bit 15 of an fPosition entry is free to carry this mark.
constexpr int kPercFlag = 0x8000;
// The largest value lzss_Hash can return: node 8447 with byte 255 gives 8447 + 4080 + 16384 =
// 28911. fNext is sized from it, so the two must change together.
constexpr int kMaxHashVal = 3 * kDicSiz + (kDicSiz / 512 + 1) * kUCharMax;
constexpr uint32_t kSymbolBufferSize = 16 * 1024;
constexpr uint32_t kSmallestSymbolBuffer = 1024;

// Results start at 16384, just past the last node number, so fNext can hold both node links and
// bucket heads, and a head can stand as the predecessor of the first node in its chain. Different
// pairs may share a bucket; child() tells them apart by parent.
inline int lzss_Hash(int p, int c) { return p + (c << (kDicBit - 9)) + kDicSiz * 2; }

// ---------------------------------------------------------------- encoder

struct LZSSEncoder {
    // input and output areas
    const uint8_t* fIn = nullptr;
    int32_t fInLength = 0;
    int32_t fInPos = 0;
    uint8_t* fOut = nullptr;
    int32_t fOutRoom = 0;
    int32_t fOutPos = 0;
    bool fOutFull = false;

    // bit writer
    uint32_t fBitBuf = 0;
    int fBitCount = 0;

    // sliding window and Patricia tree
    uint8_t fText[kDicSiz * 2 + kMaxMatch] = {};
    // Node 0 is nil, 1 to 8191 are inner nodes and 8192 to 8447 are the roots, one for each first
    // byte. Leaves are numbered 8192 to 16383 by window position. Roots and leaves may share
    // numbers because roots use only fLevel, fPosition and fChildCount, while leaves use only the
    // link arrays.
    uint8_t fLevel[kDicSiz + kUCharMax + 1] = {};
    uint8_t fChildCount[kDicSiz + kUCharMax + 1] = {};
    int32_t fPosition[kDicSiz + kUCharMax + 1] = {};
    int32_t fParent[kDicSiz * 2] = {};
    int32_t fPrev[kDicSiz * 2] = {};
    int32_t fNext[kMaxHashVal + 1] = {};
    int32_t fPos = 0, fMatchPos = 0, fAvail = 0;
    // fRemainder counts the loaded input bytes from fPos onward. fMatchLen is also an input to the
    // next insert_node call, which starts from the match just found.
    int32_t fRemainder = 0, fMatchLen = 0;

    // symbol buffer of the current block
    std::unique_ptr<uint8_t[]> fBuf;
    uint32_t fBufSize = 0;
    uint32_t fOutputPos = 0, fOutputMask = 0, fCPos = 0;

    // Huffman tables
    uint16_t fLeft[2 * kNC - 1] = {}, fRight[2 * kNC - 1] = {};
    // fPtLen and fPtCode serve two codes in turn within a block: first the one that packs the
    // fCLen values, then the one for position classes.
    uint8_t fCLen[kNC] = {}, fPtLen[kNPT] = {};
    uint16_t fCFreq[2 * kNC - 1] = {}, fCCode[kNC] = {};
    uint16_t fPFreq[2 * kNP - 1] = {}, fPtCode[kNPT] = {};
    uint16_t fTFreq[2 * kNT - 1] = {};

    // tree builder
    int fTreeN = 0, fHeapSize = 0;
    int16_t fHeap[kNC + 1] = {};
    uint16_t* fFreq = nullptr;
    uint16_t* fSortPtr = nullptr;
    uint16_t fLenCnt[17] = {};
    uint8_t* fLen = nullptr;
    int fDepth = 0;

    int32_t ReadInput(uint8_t* outBytes, int32_t inCount)
    {
        int32_t n = std::min(inCount, fInLength - fInPos);
        if (n <= 0)
            return 0;
        std::memcpy(outBytes, fIn + fInPos, size_t(n));
        fInPos += n;
        return n;
    }

    void PutByte(uint8_t inByte)
    {
        // Once the room is used up, bytes are dropped and the flag stays set; the encoding loops
        // test it to stop early.
        if (fOutPos >= fOutRoom) {
            fOutFull = true;
            return;
        }
        fOut[fOutPos++] = inByte;
    }

    // Writes the low n bits of x (n <= 16), most significant first.
    void putbits(int n, uint32_t x)
    {
        if (n <= 0)
            return;
        // At most 7 bits are left over from earlier calls, so 16 more make 23 and fit the 32-bit
        // buffer.
        fBitBuf = (fBitBuf << n) | (x & ((1u << n) - 1));
        fBitCount += n;
        while (fBitCount >= 8) {
            fBitCount -= 8;
            PutByte(uint8_t(fBitBuf >> fBitCount));
        }
        fBitBuf &= (1u << fBitCount) - 1;
    }

    void FlushBits()
    {
        if (fBitCount > 0)
            putbits(8 - fBitCount, 0);
    }

    // ---- match finder
    void init_slide()
    {
        // Level 1 says that a root has matched one byte. It also ends the upward walk in
        // insert_node, which only looks for lengths of 3 or more.
        for (int i = kDicSiz; i <= kDicSiz + kUCharMax; i++) {
            fLevel[i] = 1;
            fPosition[i] = kNil;
        }
        for (int i = kDicSiz; i < kDicSiz * 2; i++)
            fParent[i] = kNil;
        // Free inner nodes form a list through fNext, headed by fAvail and ended by nil.
        fAvail = 1;
        for (int i = 1; i < kDicSiz - 1; i++)
            fNext[i] = i + 1;
        fNext[kDicSiz - 1] = kNil;
        for (int i = kDicSiz * 2; i <= kMaxHashVal; i++)
            fNext[i] = kNil;
    }

    // Finds the child of q that begins with byte c, or nil. Planting q as the parent of nil makes
    // the search stop at the chain's end without a separate test.
    int32_t child(int32_t q, int c)
    {
        int32_t r = fNext[lzss_Hash(q, c)];
        fParent[kNil] = q;   // sentinel
        while (fParent[r] != q)
            r = fNext[r];
        return r;
    }

    // Puts r at the head of its bucket chain. fPrev[r] holds the bucket index itself, so a node
    // can later be unlinked without working out its hash again.
    void makechild(int32_t q, int c, int32_t r)
    {
        int32_t h = lzss_Hash(q, c);
        int32_t t = fNext[h];
        fNext[h] = r;
        fNext[r] = t;
        fPrev[t] = r;
        fPrev[r] = h;
        fParent[r] = q;
        fChildCount[q]++;
    }

    // Breaks the edge to old at the current match length. The new inner node takes over old's
    // place in its chain and under its parent, and then old and the leaf at fPos become its two
    // children, told apart by the first byte that differs.
    void split(int32_t old)
    {
        int32_t nw = fAvail;
        fAvail = fNext[nw];
        fChildCount[nw] = 0;
        int32_t t = fPrev[old];
        fPrev[nw] = t;
        fNext[t] = nw;
        t = fNext[old];
        fNext[nw] = t;
        fPrev[t] = nw;
        fParent[nw] = fParent[old];
        fLevel[nw] = uint8_t(fMatchLen);
        fPosition[nw] = fPos;
        makechild(nw, fText[fMatchPos + fMatchLen], old);
        makechild(nw, fText[fPos + fMatchLen], fPos);
    }

    // Adds the string at fPos to the tree and leaves the longest match in fMatchLen and fMatchPos.
    // The leaf that had this number must be gone already, which is why get_next_match calls
    // delete_node first.
    void insert_node()
    {
        int32_t q, r, j, t;
        // If the previous string matched 10 bytes at some position, this one matches at least 9 at
        // the position after it. The descent can start there instead of at the root.
        if (fMatchLen >= 4) {
            fMatchLen--;
            r = (fMatchPos + 1) | kDicSiz;
            // A leaf that was replaced has a nil parent and an fNext link to its successor, so
            // this follows the links to a leaf still in the tree.
            while ((q = fParent[r]) == kNil)
                r = fNext[r];
            // Climbs until r is the node whose incoming edge covers fMatchLen, the point from
            // which comparing goes on.
            while (fLevel[q] >= fMatchLen) {
                r = q;
                q = fParent[q];
            }
            t = q;
            // Passes the newer position up the tree. A marked node is updated, loses its mark and
            // hands the update to its parent; the first unmarked inner node is updated and marked,
            // and the walk ends. Ancestors thus stay fairly recent without a climb to the root at
            // each insertion. Roots hold position 0, which stops the loop.
            while (fPosition[t] & kPercFlag) {
                fPosition[t] = fPos;
                t = fParent[t];
            }
            if (t < kDicSiz)
                fPosition[t] = fPos | kPercFlag;
        } else {
            q = fText[fPos] + kDicSiz;
            int c = fText[fPos + 1];
            if ((r = child(q, c)) == kNil) {
                makechild(q, c, fPos);
                fMatchLen = 1;
                return;
            }
            fMatchLen = 2;
        }
        for (;;) {
            // For a leaf the edge runs to the full 256 bytes; for an inner node it ends at that
            // node's level.
            if (r >= kDicSiz) {
                j = kMaxMatch;
                fMatchPos = r;
            } else {
                j = fLevel[r];
                fMatchPos = fPosition[r] & ~kPercFlag;
            }
            // A number at or above fPos belongs to the previous lap of the window, whose text lies
            // kDicSiz lower. With fPos at 8200, leaf 16000 is text at 7808, a distance of 392.
            if (fMatchPos >= fPos)
                fMatchPos -= kDicSiz;
            const uint8_t* t1 = &fText[fPos + fMatchLen];
            const uint8_t* t2 = &fText[fMatchPos + fMatchLen];
            while (fMatchLen < j) {
                if (*t1 != *t2) {
                    split(r);
                    return;
                }
                fMatchLen++;
                t1++;
                t2++;
            }
            if (fMatchLen >= kMaxMatch)
                break;
            fPosition[r] = fPos;
            q = r;
            if ((r = child(q, *t1)) == kNil) {
                makechild(q, *t1, fPos);
                return;
            }
            fMatchLen++;
        }
        // All 256 bytes agree, so the new leaf takes the old one's place in the chain; the nearer
        // position is kept and no node has to be split.
        t = fPrev[r];
        fPrev[fPos] = t;
        fNext[t] = fPos;
        t = fNext[r];
        fNext[fPos] = t;
        fPrev[t] = fPos;
        fParent[fPos] = q;
        fParent[r] = kNil;
        fNext[r] = fPos;   // the old leaf now points to its replacement
    }

    // Removes the leaf numbered fPos, which is about to be reused for text 8192 bytes further on.
    // An inner node left with a single child is dissolved, since each inner node must be a real
    // branch.
    void delete_node()
    {
        // The leaf was never inserted, or a newer equal string has replaced it.
        if (fParent[fPos] == kNil)
            return;
        int32_t r = fPrev[fPos];
        int32_t s = fNext[fPos];
        fNext[r] = s;
        fPrev[s] = r;
        r = fParent[fPos];
        fParent[fPos] = kNil;
        if (r >= kDicSiz || --fChildCount[r] > 1)
            return;
        int32_t t = fPosition[r] & ~kPercFlag;
        if (t >= fPos)
            t -= kDicSiz;
        s = t;
        int32_t q = fParent[r];
        int32_t u;
        // Before r goes, its position is handed to marked ancestors, each keeping the most recent
        // of the two. Positions are first brought below fPos so that they compare by age; or-ing
        // in kDicSiz turns them back into leaf numbers.
        while ((u = fPosition[q]) & kPercFlag) {
            u &= ~kPercFlag;
            if (u >= fPos)
                u -= kDicSiz;
            if (u > s)
                s = u;
            fPosition[q] = (s | kDicSiz);
            q = fParent[q];
        }
        if (q < kDicSiz) {
            if (u >= fPos)
                u -= kDicSiz;
            if (u > s)
                s = u;
            fPosition[q] = s | kDicSiz | kPercFlag;
        }
        // The one remaining child is found by its first byte past r's level, taken out of its own
        // chain and linked in r's place. r then returns to the free list.
        s = child(r, fText[t + fLevel[r]]);
        t = fPrev[s];
        u = fNext[s];
        fNext[t] = u;
        fPrev[u] = t;
        t = fPrev[r];
        fNext[t] = s;
        fPrev[s] = t;
        t = fNext[r];
        fPrev[t] = s;
        fNext[s] = t;
        fParent[s] = fParent[r];
        fParent[r] = kNil;
        fNext[r] = fAvail;
        fAvail = r;
    }

    // Moves on by one byte. At the window's end the upper half and the lookahead slide down by
    // 8192 and new input fills the gap. Tree links need no change, because leaf numbers are reused
    // from 8192 and older ones are read as the previous lap.
    void get_next_match()
    {
        fRemainder--;
        if (++fPos == kDicSiz * 2) {
            std::memmove(&fText[0], &fText[kDicSiz], kDicSiz + kMaxMatch);
            int32_t n = ReadInput(&fText[kDicSiz + kMaxMatch], kDicSiz);
            fRemainder += n;
            fPos = kDicSiz;
        }
        delete_node();
        insert_node();
    }

    // ---- Huffman tree construction
    void count_len(int i)
    {
        // Numbers below fTreeN are symbols, so this is a leaf; its depth is its code length, with
        // anything deeper than 16 counted as 16.
        if (i < fTreeN) {
            fLenCnt[(fDepth < 16) ? fDepth : 16]++;
            return;
        }
        fDepth++;
        count_len(fLeft[i]);
        count_len(fRight[i]);
        fDepth--;
    }

    void make_len(int root)
    {
        for (int i = 0; i <= 16; i++)
            fLenCnt[i] = 0;
        fDepth = 0;
        count_len(root);
        uint32_t cum = 0;
        for (int i = 16; i > 0; i--)
            cum += uint32_t(fLenCnt[i]) << (16 - i);
        // Lengths past 16 were counted as 16: rebalance until the code fills
        // the code space exactly.
        while (cum != (1u << 16)) {
            // Each pass lowers cum by exactly one. Dropping a 16-bit code frees one unit, and
            // turning a code of length i into two of length i + 1 costs nothing. The number of
            // codes stays the same: two taken away, two added.
            fLenCnt[16]--;
            for (int i = 15; i > 0; i--) {
                if (fLenCnt[i] != 0) {
                    fLenCnt[i]--;
                    fLenCnt[i + 1] += 2;
                    break;
                }
            }
            cum--;
        }
        // fSortPtr runs over the symbols from least to most frequent, so the longest lengths go to
        // the rarest.
        for (int i = 16; i > 0; i--) {
            int k = fLenCnt[i];
            while (--k >= 0)
                fLen[*fSortPtr++] = uint8_t(i);
        }
    }

    void downheap(int i)
    {
        int k = fHeap[i];
        int j;
        while ((j = 2 * i) <= fHeapSize) {
            if (j < fHeapSize && fFreq[fHeap[j]] > fFreq[fHeap[j + 1]])
                j++;
            if (fFreq[k] <= fFreq[fHeap[j]])
                break;
            fHeap[i] = fHeap[j];
            i = j;
        }
        fHeap[i] = int16_t(k);
    }

    // Numbers the codes of each length in symbol order, using the fLenCnt that make_len left. One
    // code of length 1 and two of length 2 give start values 0 and 2, hence 0, 10 and 11. The
    // decoder can rebuild them from the lengths alone.
    void make_code(int n, const uint8_t* len, uint16_t* code)
    {
        uint16_t start[18] = {};
        start[1] = 0;
        for (int i = 1; i <= 16; i++)
            start[i + 1] = uint16_t((start[i] + fLenCnt[i]) << 1);
        for (int i = 0; i < n; i++)
            code[i] = start[len[i]]++;
    }

    // Returns the root, which is below nparm when fewer than two symbols occur. All lengths are
    // then zero and the symbol costs no bits. freqparm needs room for 2 * nparm - 1 entries, as
    // the sums of the merged nodes are stored after the symbols.
    int make_tree(int nparm, uint16_t* freqparm, uint8_t* lenparm, uint16_t* codeparm)
    {
        fTreeN = nparm;
        fFreq = freqparm;
        fLen = lenparm;
        int avail = fTreeN;
        fHeapSize = 0;
        fHeap[1] = 0;
        for (int i = 0; i < fTreeN; i++) {
            fLen[i] = 0;
            if (fFreq[i])
                fHeap[++fHeapSize] = int16_t(i);
        }
        if (fHeapSize < 2) {
            codeparm[fHeap[1]] = 0;
            return fHeap[1];
        }
        for (int i = fHeapSize / 2; i >= 1; i--)
            downheap(i);
        // The code array doubles as scratch space: it collects symbols as they leave the heap,
        // rarest first, make_len reads them back, and make_code then overwrites them.
        fSortPtr = codeparm;
        int k;
        do {
            int i = fHeap[1];
            if (i < fTreeN)
                *fSortPtr++ = uint16_t(i);
            fHeap[1] = fHeap[fHeapSize--];
            downheap(1);
            int j = fHeap[1];
            if (j < fTreeN)
                *fSortPtr++ = uint16_t(j);
            k = avail++;
            fFreq[k] = uint16_t(fFreq[i] + fFreq[j]);
            fHeap[1] = int16_t(k);
            downheap(1);
            fLeft[k] = uint16_t(i);
            fRight[k] = uint16_t(j);
        } while (fHeapSize > 1);
        fSortPtr = codeparm;
        make_len(k);
        make_code(nparm, lenparm, codeparm);
        return k;
    }

    // ---- block writer
    void count_t_freq()
    {
        for (int i = 0; i < kNT; i++)
            fTFreq[i] = 0;
        int n = kNC;
        while (n > 0 && fCLen[n - 1] == 0)
            n--;
        int i = 0;
        while (i < n) {
            int k = fCLen[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && fCLen[i] == 0) {
                    i++;
                    count++;
                }
                // These cases must match write_c_len exactly, or a symbol could be sent that has
                // no code. A run of 19 is one zero plus a run of 18, as symbol 1 covers 3 to 18
                // and symbol 2 starts at 20.
                if (count <= 2)
                    fTFreq[0] = uint16_t(fTFreq[0] + count);
                else if (count <= 18)
                    fTFreq[1]++;
                else if (count == 19) {
                    fTFreq[0]++;
                    fTFreq[1]++;
                } else
                    fTFreq[2]++;
            } else
                fTFreq[k + 2]++;
        }
    }

    // Lengths up to 6 take three bits. Longer ones are k - 4 ones and a zero: 7 is 1110 and 8 is
    // 11110. Trailing zero lengths are left out and only the count n is sent.
    void write_pt_len(int n, int nbit, int i_special)
    {
        while (n > 0 && fPtLen[n - 1] == 0)
            n--;
        putbits(nbit, uint32_t(n));
        int i = 0;
        while (i < n) {
            int k = fPtLen[i++];
            if (k <= 6)
                putbits(3, uint32_t(k));
            else
                putbits(k - 3, (1u << (k - 3)) - 2);
            if (i == i_special) {
                // After the third entry, two bits tell how many of the next three lengths are
                // zero. In the code for lengths those entries stand for code lengths 1 to 3. An
                // i_special of -1 never matches and turns this off.
                while (i < 6 && fPtLen[i] == 0)
                    i++;
                putbits(2, uint32_t(i - 3) & 3);
            }
        }
    }

    void write_c_len()
    {
        int n = kNC;
        while (n > 0 && fCLen[n - 1] == 0)
            n--;
        putbits(kCBit, uint32_t(n));
        int i = 0;
        while (i < n) {
            int k = fCLen[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && fCLen[i] == 0) {
                    i++;
                    count++;
                }
                if (count <= 2) {
                    for (k = 0; k < count; k++)
                        putbits(fPtLen[0], fPtCode[0]);
                } else if (count <= 18) {
                    putbits(fPtLen[1], fPtCode[1]);
                    putbits(4, uint32_t(count - 3));
                } else if (count == 19) {
                    putbits(fPtLen[0], fPtCode[0]);
                    putbits(fPtLen[1], fPtCode[1]);
                    putbits(4, 15);
                } else {
                    putbits(fPtLen[2], fPtCode[2]);
                    putbits(kCBit, uint32_t(count - 20));
                }
            } else
                putbits(fPtLen[k + 2], fPtCode[k + 2]);
        }
    }

    void encode_c(int c) { putbits(fCLen[c], fCCode[c]); }

    // Sends the bit count of p as a symbol, then the bits below the leading one. For p = 9, binary
    // 1001, the class is 4 and the extra bits are 001.
    void encode_p(uint32_t p)
    {
        int c = 0;
        uint32_t q = p;
        while (q) {
            q >>= 1;
            c++;
        }
        putbits(fPtLen[c], fPtCode[c]);
        if (c > 1)
            putbits(c - 1, p & (0xFFFFu >> (17 - c)));
    }

    // Writes the symbol count, the three sets of code lengths and then the buffered symbols. The
    // fCLen values must be written before the position tree is built, because that tree overwrites
    // fPtLen and fPtCode.
    void send_block()
    {
        int root = make_tree(kNC, fCFreq, fCLen, fCCode);
        // The root's frequency is the sum of all symbols. Each takes at least one byte of a 16 KiB
        // buffer, so it fits in 16 bits.
        uint32_t size = fCFreq[root];
        putbits(16, size);
        if (root >= kNC) {
            count_t_freq();
            root = make_tree(kNT, fTFreq, fPtLen, fPtCode);
            if (root >= kNT)
                write_pt_len(kNT, kTBit, 3);
            else {
                putbits(kTBit, 0);
                putbits(kTBit, uint32_t(root));
            }
            write_c_len();
        } else {
            // With a single symbol in use, a count of zero followed by the symbol itself replaces
            // each table.
            putbits(kTBit, 0);
            putbits(kTBit, 0);
            putbits(kCBit, 0);
            putbits(kCBit, uint32_t(root));
        }
        root = make_tree(kNP, fPFreq, fPtLen, fPtCode);
        if (root >= kNP)
            write_pt_len(kNP, kPBit, -1);
        else {
            putbits(kPBit, 0);
            putbits(kPBit, uint32_t(root));
        }
        uint32_t pos = 0;
        uint32_t flags = 0;
        for (uint32_t i = 0; i < size && !fOutFull; i++) {
            if (i % 8 == 0)
                flags = fBuf[pos++];
            else
                flags <<= 1;
            if (flags & 0x80) {
                encode_c(fBuf[pos++] + 256);
                uint32_t k = uint32_t(fBuf[pos++]) << 8;
                k += fBuf[pos++];
                encode_p(k);
            } else
                encode_c(fBuf[pos++]);
        }
        for (int i = 0; i < kNC; i++)
            fCFreq[i] = 0;
        for (int i = 0; i < kNP; i++)
            fPFreq[i] = 0;
    }

    // Buffers one symbol and counts it. Each group of eight follows a flag byte whose bits, from
    // the top, mark the matches. A literal takes one byte; a match takes its symbol less 256 and
    // two bytes of position.
    void output(uint32_t c, uint32_t p)
    {
        if ((fOutputMask >>= 1) == 0) {
            fOutputMask = 0x80;
            // A group needs at most 1 + 8 * 3 = 25 bytes, so room is checked only as a group
            // starts. A block is sent only when another symbol is waiting, which keeps the last
            // block non-empty for any non-empty input.
            if (fOutputPos >= fBufSize - 3 * 8) {
                send_block();
                fOutputPos = 0;
            }
            fCPos = fOutputPos++;
            fBuf[fCPos] = 0;
        }
        fBuf[fOutputPos++] = uint8_t(c);
        fCFreq[c]++;
        if (c >= 256) {
            fBuf[fCPos] |= uint8_t(fOutputMask);
            fBuf[fOutputPos++] = uint8_t(p >> 8);
            fBuf[fOutputPos++] = uint8_t(p);
            c = 0;
            while (p) {
                p >>= 1;
                c++;
            }
            fPFreq[c]++;
        }
    }

    [[nodiscard]] bool huf_encode_start()
    {
        // If memory is short, retries with nine tenths of the size until it would fall below
        // kSmallestSymbolBuffer. A smaller buffer only means shorter blocks.
        fBufSize = kSymbolBufferSize;
        for (;;) {
            fBuf.reset(new (std::nothrow) uint8_t[fBufSize]);
            if (fBuf)
                break;
            fBufSize = (fBufSize / 10u) * 9u;
            if (fBufSize < kSmallestSymbolBuffer)
                return false;
        }
        fBuf[0] = 0;
        for (int i = 0; i < kNC; i++)
            fCFreq[i] = 0;
        for (int i = 0; i < kNP; i++)
            fPFreq[i] = 0;
        fOutputPos = fOutputMask = 0;
        fBitBuf = 0;
        fBitCount = 0;
        return true;
    }

    // Empty input still yields one block header: 16 + 5 + 5 + 9 + 9 + 4 + 4 = 52 bits, padded to 7
    // bytes.
    void huf_encode_end()
    {
        send_block();
        FlushBits();
    }

    void encode()
    {
        init_slide();
        fRemainder = ReadInput(&fText[kDicSiz], kDicSiz + kMaxMatch);
        fMatchLen = 0;
        fPos = kDicSiz;
        insert_node();
        // The matcher may run on into bytes past the end of the input, so the length is cut to
        // what really remains.
        if (fMatchLen > fRemainder)
            fMatchLen = fRemainder;
        while (fRemainder > 0 && !fOutFull) {
            int32_t lastmatchlen = fMatchLen;
            int32_t lastmatchpos = fMatchPos;
            get_next_match();
            if (fMatchLen > fRemainder)
                fMatchLen = fRemainder;
            // Lazy matching: the match found at the previous byte is held back until the next one
            // is known. If the next is longer, or the held one is under three bytes, the previous
            // byte goes out as a literal.
            if (fMatchLen > lastmatchlen || lastmatchlen < kThreshold)
                output(fText[fPos - 1], 0);
            else {
                // fPos is already one past the match's start, so this sends the distance less one.
                // The mask repairs a slide in between: fPos 8192 and match position 16000 give
                // -7810, which becomes 382, the same as 16384 - 16000 - 2.
                output(uint32_t(lastmatchlen + (kUCharMax + 1 - kThreshold)),
                       uint32_t(fPos - lastmatchpos - 2) & (kDicSiz - 1));
                // One byte of the match was passed by the call above; the rest must still enter
                // the tree so that later strings can match them.
                while (--lastmatchlen > 0)
                    get_next_match();
                if (fMatchLen > fRemainder)
                    fMatchLen = fRemainder;
            }
        }
        huf_encode_end();
    }
};

// ---------------------------------------------------------------- decoder

struct LZSSDecoder {
    const uint8_t* fIn = nullptr;
    int32_t fInLength = 0;
    int32_t fInPos = 0;
    uint64_t fBitBuf = 0;   // the next fBitCount bits of the stream, aligned low
    int fBitCount = 0;

    uint16_t fLeft[2 * kNC - 1] = {}, fRight[2 * kNC - 1] = {};
    uint8_t fCLen[kNC] = {}, fPtLen[kNPT] = {};
    uint16_t fCTable[4096] = {}, fPtTable[256] = {};
    uint32_t fBlockSize = 0;

    void Refill()
    {
        while (fBitCount <= 56) {
            uint8_t b = fInPos < fInLength ? fIn[fInPos] : 0;   // past the end: zero bits
            if (fInPos < fInLength)
                fInPos++;
            fBitBuf = (fBitBuf << 8) | b;
            fBitCount += 8;
        }
    }

    // The next n bits (n <= 16) without consuming them.
    uint32_t Peek(int n)
    {
        if (fBitCount < n)
            Refill();
        return uint32_t(fBitBuf >> (fBitCount - n)) & ((1u << n) - 1);
    }

    void fillbuf(int n)
    {
        if (fBitCount < n)
            Refill();
        fBitCount -= n;
        // A full buffer (64 bits, after a refill and a code of no bits, as a
        // one-symbol table gives) keeps every bit: 1 << 64 is not defined.
        if (fBitCount < 64)
            fBitBuf &= (uint64_t(1) << fBitCount) - 1;
    }

    uint32_t getbits(int n)
    {
        // Besides saving work, this keeps Peek from shifting a full 64-bit buffer by 64. decode_p
        // asks for no bits when the class is 1.
        if (n == 0)
            return 0;
        uint32_t x = Peek(n);
        fillbuf(n);
        return x;
    }

    // Builds a lookup table on tablebits bits plus the tree for longer codes;
    // false when the lengths do not fill the code space exactly.
    [[nodiscard]] bool make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table)
    {
        uint32_t count[17] = {}, weight[17] = {}, start[18] = {};
        for (int i = 0; i < nchar; i++) {
            if (bitlen[i] > 16)
                return false;
            count[bitlen[i]]++;
        }
        start[1] = 0;
        for (int i = 1; i <= 16; i++)
            start[i + 1] = start[i] + (count[i] << (16 - i));
        // Each code of length n takes 2^(16-n) of 65536 units; any other total is rejected.
        if (start[17] != (1u << 16))
            return false;
        int jutbits = 16 - tablebits;
        int i = 1;
        for (; i <= tablebits; i++) {
            // Short codes are turned into table indexes, each filling every slot that begins with
            // it: with an 8-bit table, a 3-bit code fills 32 entries.
            start[i] >>= jutbits;
            weight[i] = 1u << (tablebits - i);
        }
        for (; i <= 16; i++)
            weight[i] = 1u << (16 - i);
        uint32_t k = start[tablebits + 1] >> jutbits;
        uint32_t tableSize = 1u << tablebits;
        while (k < tableSize)
            table[k++] = 0;
        // Tree nodes are numbered after the symbols, so a value below nchar is always a symbol.
        // The C tree starts at 510, above what the two small codes can reach, so all can share
        // fLeft and fRight.
        uint32_t avail = uint32_t(nchar);
        uint32_t mask = 1u << (15 - tablebits);
        for (int ch = 0; ch < nchar; ch++) {
            int len = bitlen[ch];
            if (len == 0)
                continue;
            uint32_t nextcode = start[len] + weight[len];
            if (len <= tablebits) {
                if (nextcode > tableSize)
                    return false;
                for (uint32_t j = start[len]; j < nextcode; j++)
                    table[j] = uint16_t(ch);
            } else {
                uint32_t code = start[len];
                if ((code >> jutbits) >= tableSize)
                    return false;
                uint16_t* p = &table[code >> jutbits];
                // One step for each bit beyond the table, creating nodes where a slot still holds
                // 0. The code is shifted instead of the mask.
                for (int steps = len - tablebits; steps != 0; steps--) {
                    if (*p == 0) {
                        if (avail >= uint32_t(2 * kNC - 1))
                            return false;
                        fRight[avail] = fLeft[avail] = 0;
                        *p = uint16_t(avail++);
                    }
                    if (*p >= 2 * kNC - 1)
                        return false;
                    p = (code & mask) ? &fRight[*p] : &fLeft[*p];
                    code <<= 1;
                }
                *p = uint16_t(ch);
            }
            start[len] = nextcode;
        }
        return true;
    }

    // Walks the tree below a table entry for codes longer than tablebits.
    uint32_t WalkTree(uint32_t inNode, int inNChar, int inTableBits)
    {
        uint32_t bits = Peek(16);
        uint32_t mask = 1u << (15 - inTableBits);
        uint32_t node = inNode;
        while (node >= uint32_t(inNChar) && mask != 0) {
            node = (bits & mask) ? fRight[node] : fLeft[node];
            mask >>= 1;
        }
        // May still be a node number when the 16 bits run out, so callers compare the result with
        // their alphabet size.
        return node;
    }

    [[nodiscard]] bool read_pt_len(int nn, int nbit, int i_special)
    {
        int n = int(getbits(nbit));
        if (n == 0) {
            // A one-symbol code: every lookup gives c, and its zero length means that no bits are
            // consumed.
            uint32_t c = getbits(nbit);
            if (c >= uint32_t(nn))
                return false;
            for (int i = 0; i < nn; i++)
                fPtLen[i] = 0;
            for (int i = 0; i < 256; i++)
                fPtTable[i] = uint16_t(c);
            return true;
        }
        if (n > nn)
            return false;
        int i = 0;
        while (i < n) {
            uint32_t bits = Peek(16);
            int c = int(bits >> 13);
            // Three ones mean 7 or more, and each further one adds 1. The code takes c - 3 bits in
            // all, including the closing zero.
            if (c == 7) {
                uint32_t mask = 1u << 12;
                while ((mask & bits) && c <= 16) {
                    mask >>= 1;
                    c++;
                }
                if (c > 16)
                    return false;
            }
            fillbuf((c < 7) ? 3 : c - 3);
            fPtLen[i++] = uint8_t(c);
            if (i == i_special) {
                int z = int(getbits(2));
                while (--z >= 0 && i < nn)
                    fPtLen[i++] = 0;
            }
        }
        while (i < nn)
            fPtLen[i++] = 0;
        return make_table(nn, fPtLen, 8, fPtTable);
    }

    [[nodiscard]] bool read_c_len()
    {
        int n = int(getbits(kCBit));
        if (n == 0) {
            uint32_t c = getbits(kCBit);
            if (c >= uint32_t(kNC))
                return false;
            for (int i = 0; i < kNC; i++)
                fCLen[i] = 0;
            for (int i = 0; i < 4096; i++)
                fCTable[i] = uint16_t(c);
            return true;
        }
        if (n > kNC)
            return false;
        int i = 0;
        while (i < n) {
            uint32_t c = fPtTable[Peek(8)];
            if (c >= uint32_t(kNT))
                c = WalkTree(c, kNT, 8);
            if (c >= uint32_t(kNT))
                return false;
            fillbuf(fPtLen[c]);
            if (c <= 2) {
                int run;
                if (c == 0)
                    run = 1;
                else if (c == 1)
                    run = int(getbits(4)) + 3;
                else
                    run = int(getbits(kCBit)) + 20;
                // A run may not pass the end of fCLen; this is checked before anything is written.
                if (i + run > kNC)
                    return false;
                while (--run >= 0)
                    fCLen[i++] = 0;
            } else
                fCLen[i++] = uint8_t(c - 2);
        }
        while (i < kNC)
            fCLen[i++] = 0;
        return make_table(kNC, fCLen, 12, fCTable);
    }

    // The next symbol; -1 when a block's tables are not sound.
    int decode_c()
    {
        if (fBlockSize == 0) {
            fBlockSize = getbits(16);
            if (fBlockSize == 0)
                fBlockSize = 1u << 16;   // a 16-bit count that wrapped
            // The order matches send_block. The second read_pt_len replaces the table that
            // read_c_len has just used.
            if (!read_pt_len(kNT, kTBit, 3) || !read_c_len() || !read_pt_len(kNP, kPBit, -1))
                return -1;
        }
        fBlockSize--;
        uint32_t j = fCTable[Peek(12)];
        if (j >= uint32_t(kNC))
            j = WalkTree(j, kNC, 12);
        if (j >= uint32_t(kNC))
            return -1;
        fillbuf(fCLen[j]);
        return int(j);
    }

    int32_t decode_p()
    {
        uint32_t j = fPtTable[Peek(8)];
        if (j >= uint32_t(kNP))
            j = WalkTree(j, kNP, 8);
        if (j >= uint32_t(kNP))
            return -1;
        fillbuf(fPtLen[j]);
        // Puts back the leading one that encode_p left out: class 4 with extra bits 001 gives 8 +
        // 1 = 9.
        if (j != 0)
            j = (1u << (j - 1)) + getbits(int(j) - 1);
        return int32_t(j);
    }

    int32_t decode(uint8_t* outBytes, int32_t inCount)
    {
        int32_t r = 0;
        while (r < inCount) {
            int c = decode_c();
            if (c < 0)
                return r;
            if (c <= kUCharMax) {
                outBytes[r++] = uint8_t(c);
                continue;
            }
            // Symbol 258 stands for 5 bytes, and a position value of 9 starts the copy 10 bytes
            // back.
            int32_t len = c - (kUCharMax + 1 - kThreshold);
            int32_t dist = decode_p();
            if (dist < 0)
                return r;
            // Bytes before the start of the output are those of a window
            // that starts cleared.
            int32_t from = r - dist - 1;
            // Copies byte by byte because source and target may overlap: a value of 0 repeats the
            // last byte len times. A match that would pass inCount is cut off there.
            while (len-- > 0 && r < inCount) {
                outBytes[r] = from >= 0 ? outBytes[from] : 0;
                r++;
                from++;
            }
        }
        return r;
    }
};

}   // namespace

// Returns the number of bytes written, kCodecOutputFull when the room runs out, or -108 when
// memory cannot be had. The room is taken from ARCompacteRoom, so ioDestination must be at least
// that large for inLength.
int32_t ARCOMPACTE(const char* inSource, char* ioDestination, int32_t inLength, int32_t)
{
    // The record holds about 300 KB of tables, so it lives on the heap instead of the stack.
    std::unique_ptr<LZSSEncoder> enc(new (std::nothrow) LZSSEncoder);
    if (!enc)
        return -108;
    enc->fIn = reinterpret_cast<const uint8_t*>(inSource);
    enc->fInLength = std::max<int32_t>(inLength, 0);
    enc->fOut = reinterpret_cast<uint8_t*>(ioDestination);
    enc->fOutRoom = ARCompacteRoom(enc->fInLength);
    if (!enc->huf_encode_start())
        return -108;
    enc->encode();
    if (enc->fOutFull)
        return kCodecOutputFull;
    return enc->fOutPos;
}

// Returns the number of bytes produced, which is less than asked when a block's tables are
// rejected. Input that runs out reads as zero bits, not as an error: an empty stream decodes to
// zero bytes for the whole length.
int32_t ARDECOMPACTE(const char* inSource, char* ioDestination, int32_t inUncompressedLength,
                     int32_t inCompressedLength)
{
    if (inUncompressedLength <= 0)
        return 0;
    std::unique_ptr<LZSSDecoder> dec(new (std::nothrow) LZSSDecoder);
    if (!dec)
        return -108;
    dec->fIn = reinterpret_cast<const uint8_t*>(inSource);
    dec->fInLength = inSource != nullptr ? std::max<int32_t>(inCompressedLength, 0) : 0;
    return dec->decode(reinterpret_cast<uint8_t*>(ioDestination), inUncompressedLength);
}
