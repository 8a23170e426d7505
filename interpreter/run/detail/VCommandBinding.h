// What the evaluator's binder of command arguments (VCommandArguments.cpp)
// and its kept command sites (VCommandSites.cpp) share: the slots a call's
// arguments are bound into, the values kept while a position's
// alternatives are tried, the records of a site and of its arguments, and
// how a value fits an entry's kind.
// Thread rule: the slots and caches belong to one call; a site is written
// once, before it is published on its line's list, then only read (its
// atomics excepted).
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/detail/VCellMoves.h"
#include "language/definition/VSyntTable.h"
#include "platform/core/VDefended.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"

namespace interp_eval {

using namespace interp_cells;

using Cell = champvar_template<256>;

inline bool ev_IsVariableKind(uint8_t k) { return k == variab || k == localvar || k == globglobvar; }
inline uint8_t ev_Scope(uint8_t k) { return k == localvar ? 0 : k == variab ? 1 : 2; }

// The most argument slots a command call binds.
constexpr int ev_kMaxSlots = 128;

inline bool ev_IsAlpha(uint8_t k) { return k == CV_Text || k == CV_StrVar || k == CV_StrUnicode || k == CV_Alpha; }

// How a value fits a value kind: not at all, as it is (the caller moves
// or copies it), or converted into the slot (a number made a real, or the
// undefined value of a kind that has an alternative).
enum class ev_Fit : uint8_t { kNo, kAsIs, kConverted };

// Tests a value against a value kind, converting numbers where the kind
// asks for a real.
inline ev_Fit ev_FitValue(uint8_t inType, const Cell& inValue, bool inHasAlternative, Cell* outSlot)
{
    using namespace ovak;   // the entry kinds of the prototype view
    const uint8_t k = inValue.fKind;
    if (k == CV_Undefined && inHasAlternative) {
        cell_Undefined(outSlot);
        return ev_Fit::kConverted;
    }
    auto asReal = [&](double d) {
        outSlot->fKind = CV_Real;
        outSlot->fSpare = 0;
        cv_Set(*outSlot, kCVOffPayload, d);
        return ev_Fit::kConverted;
    };
    auto asIs = [](bool inFits) { return inFits ? ev_Fit::kAsIs : ev_Fit::kNo; };
    // The binder sends only value kinds here; each has its case below.
    if (OVAK_NEVER(!ovak::IsSyntValueKind(inType)))
        return ev_Fit::kNo;
    switch (inType) {
        case kSynt_Number:
        case kSynt_Real:
            if (k == CV_Real)
                return ev_Fit::kAsIs;
            if (k == CV_Long)
                return inType == kSynt_Number ? ev_Fit::kAsIs : asReal(double(cv_Get<int32_t>(inValue, kCVOffPayload)));
            if (k == CV_Time)
                return asReal(double(cv_Get<int32_t>(inValue, kCVOffPayload)));
            if (k == CV_Long8)
                return asReal(double(cv_Get<int64_t>(inValue, kCVOffPayload)));
            return ev_Fit::kNo;
        case kSynt_Alpha:
        case kSynt_Text:
            return asIs(ev_IsAlpha(k));
        case kSynt_Date:
            return asIs(k == CV_Date);
        case kSynt_Boolean:
            return asIs(k == CV_Bool);
        case kSynt_Time:
            return asIs(k == CV_Time);
        case kSynt_Object:
            return asIs(k == CV_Object || k == CV_Null);
        case kSynt_Pointer:
            return asIs(k == CV_Pointer || k == CV_LegacyPtr);
        case kSynt_Expression:
            return ev_Fit::kAsIs;
        case kSynt_Defined:
            return asIs(k != CV_Undefined);
        case kSynt_Collection:
            return asIs(k == CV_Collection || k == CV_Null);
        case kSynt_Picture:
            return asIs(k == CV_Picture || k == CV_LegacyPicture);
        case kSynt_Blob:
            return asIs(k == CV_Blob);
        default:
            return ev_Fit::kNo;
    }
}

// The operator codes an operator kind stands for.
}   // namespace interp_eval

// The value of the argument at fStart, kept while the alternatives of one
// position are tried (an expression is evaluated once per position).
struct calculLink::ArgumentCache {
    using Cell = champvar_template<256>;

    Cell fValue;
    short fStart = -1;
    short fEnd = 0;
    const champoper* fStop = nullptr;

    ArgumentCache() { interp_cells::cell_Undefined(&fValue); }
    ~ArgumentCache() { interp_cells::cell_Dispose(&fValue); }
    ArgumentCache(const ArgumentCache&) = delete;
    ArgumentCache& operator=(const ArgumentCache&) = delete;
};

// The pointer of a dereferenced-pointer argument ("$p->") at fStart,
// evaluated once while the alternatives of its position are tried, and
// the last refusal of its kind (kMade: none yet).
struct calculLink::PointedArgument {
    using Cell = champvar_template<256>;

    Cell fPointer;
    short fStart = -1;
    // The position of the argument's final "->", -1 when the argument at
    // fStart is no dereferenced pointer.
    short fArrow = -1;
    ovak::EPointerReference fRefusal = ovak::EPointerReference::kMade;

    PointedArgument() { interp_cells::cell_Undefined(&fPointer); }
    ~PointedArgument() { interp_cells::cell_Dispose(&fPointer); }
    PointedArgument(const PointedArgument&) = delete;
    PointedArgument& operator=(const PointedArgument&) = delete;
};

// The argument slots of one command call: the first ones in the caller's
// frame, left unwritten until an argument is bound into them, more on the
// heap (up to ev_kMaxSlots). Cells are plain bytes, so they move by copy
// while binding; once the command runs they stay where they are. Owned
// cells are disposed on every path.
// The slots of a call from a plain site (BindPlain): in the caller's
// frame alone, their owner disposing the owned cells.
struct calculLink::InlineSlots {
    using Cell = champvar_template<256>;

    static constexpr int kInline = 6;
    Cell fInline[kInline];
    Cell* fInlinePointers[kInline];
    // Whether each slot owns its cell: bit n of fOwnedFirst for the first
    // 64 (CommandSlots::fOwned[n] for the others).
    static constexpr int kOwnedBits = 64;
    uint64_t fOwnedFirst = 0;
    int fCount = 0;
    // The variable entries of the first kBound slots bound from a site's
    // references (bit n set: slot n has one), handed to the command.
    static constexpr int kBound = 8;
    VBoundVariable fBound[kBound];
    uint32_t fBoundMask = 0;

    InlineSlots() {}   // the cells and entries stay unwritten
    InlineSlots(const InlineSlots&) = delete;
    InlineSlots& operator=(const InlineSlots&) = delete;
    // Forgets what a binder that gave up wrote (no slot counted yet).
    void Unbind()
    {
        fBoundMask = 0;
        fOwnedFirst = 0;
    }
};

struct calculLink::CommandSlots : InlineSlots {
    bool fOwned[interp_eval::ev_kMaxSlots];
    std::unique_ptr<Cell[]> fHeap;
    std::unique_ptr<Cell*[]> fHeapPointers;
    Cell* fCells = fInline;
    int fCapacity = kInline;

    CommandSlots() {}   // the cells and entries stay unwritten
    ~CommandSlots()
    {
        for (uint64_t m = fOwnedFirst; m != 0; m &= m - 1)
            interp_cells::cell_Dispose(&fCells[std::countr_zero(m)]);
        for (int i = kOwnedBits; i < fCount; ++i)
            if (fOwned[i])
                interp_cells::cell_Dispose(&fCells[i]);
    }
    CommandSlots(const CommandSlots&) = delete;
    CommandSlots& operator=(const CommandSlots&) = delete;

    int GetCount() const { return fCount; }
    // The cell the next slot is bound into, not yet counted; null when
    // ev_kMaxSlots are bound or no memory is left for more.
    Cell* Next()
    {
        if (fCount == fCapacity && !Grow())
            return nullptr;
        return &fCells[fCount];
    }
    // Counts the cell Next gave as the next slot.
    void Keep(bool inOwned)
    {
        if (fCount < kOwnedBits)
            fOwnedFirst |= uint64_t(inOwned) << fCount;
        else
            fOwned[fCount] = inOwned;
        ++fCount;
    }
    // Gives the slot Next gave (a variable's reference) its entry.
    void BindEntry(const VBoundVariable& inBound)
    {
        if (fCount < kBound) {
            fBound[fCount] = inBound;
            fBoundMask |= 1u << fCount;
        }
    }
    // A new undefined slot (null as Next).
    Cell* Add(bool inOwned)
    {
        Cell* c = Next();
        if (c == nullptr)
            return nullptr;
        interp_cells::cell_Undefined(c);
        Keep(inOwned);
        return c;
    }
    Cell& operator[](int inIndex) { return fCells[inIndex]; }
    // The cells' addresses, as a command's link gives them.
    Cell** Pointers()
    {
        Cell** p = fInlinePointers;
        if (fCount > kInline) {
            fHeapPointers.reset(new (std::nothrow) Cell*[size_t(fCount)]);
            if (fHeapPointers == nullptr)
                return nullptr;
            p = fHeapPointers.get();
        }
        for (int i = 0; i < fCount; ++i)
            p[i] = &fCells[i];
        return p;
    }

private:
    bool Grow()
    {
        if (fCapacity >= interp_eval::ev_kMaxSlots)
            return false;
        Cell* grown = new (std::nothrow) Cell[interp_eval::ev_kMaxSlots];
        if (grown == nullptr)
            return false;
        std::memcpy(static_cast<void*>(grown), fCells, size_t(fCount) * sizeof(Cell));
        fHeap.reset(grown);
        fCells = grown;
        fCapacity = interp_eval::ev_kMaxSlots;
        return true;
    }
};

// One argument of a site, in the order of the call.
struct VSiteArgument {
    enum Action : uint8_t { kValue, kUndefined, kReference, kOperator };
    // How a value argument is read: its expression from its first token,
    // a plain variable alone, a constant that owns nothing alone, or a text
    // constant alone (its token at fToken).
    enum Read : uint8_t { kExpression, kVariable, kConstant, kText };
    Action fAction = kValue;
    Read fRead = kExpression;
    // Values: the kind of the entry that took it, whether that entry has an
    // alternative, and the kind of the value it took.
    uint8_t fEntryKind = 0;
    bool fHasAlternative = false;
    uint8_t fValueKind = CV_Undefined;
    uint8_t fScope = 0;
    uint8_t fOperator = 0;
    // The first entry of the prototype tried at this argument.
    int16_t fResume = 1;
    short fStart = 0;
    // The position after the argument (after its separator for references
    // and operators, after the expression's stop for values) and the token
    // current there.
    short fEnd = 0;
    int32_t fStop = -1;
    // References and variables read: the offset of their token.
    int32_t fToken = -1;
    uint32_t fNameID = 0;
    // Constants: their value cell's first bytes.
    uint8_t fConstant[16] = {};
    // Values: a value of fValueKind fits the entry as it is (the entry's
    // test depends on the kind alone), so it moves into its slot untested.
    bool fFitsAsIs = false;
    // References: a local or process variable, handed to the command with
    // its entry; its name (length byte first) is shorter than kNameBlock
    // bytes and kept in fName (zeros after it), so that it is copied into
    // the slot as one block of that size.
    static constexpr int kNameBlock = 32;
    bool fHandsEntry = false;
    bool fNameInBlock = false;
    uint8_t fName[kNameBlock] = {};
    // Plain sites: the first bytes of the slot as bound, copied into it as
    // one block: for a reference its kind, mode and name (when in the
    // block), for an operator its code, for a constant its value fitted to
    // the entry, for an undefined value an undefined cell.
    static constexpr int kImageSize = 2 + kNameBlock;
    uint8_t fImage[kImageSize] = {};
    // Copies the image into a slot: read whole, then written, in three
    // moves (16, 16 and 2 bytes), never a string move.
    void CopyImage(void* outSlot) const
    {
        static_assert(kImageSize == 34);
        uint8_t head[16], middle[16], tail[2];
        std::memcpy(head, fImage, 16);
        std::memcpy(middle, fImage + 16, 16);
        std::memcpy(tail, fImage + 32, 2);
        uint8_t* out = static_cast<uint8_t*>(outSlot);
        std::memcpy(out, head, 16);
        std::memcpy(out + 16, middle, 16);
        std::memcpy(out + 32, tail, 2);
    }
    // References: the kind of the variable's token.
    uint8_t fTokenKind = 0;
};

struct VCommandSite {
    VCommandSite* fNext = nullptr;
    // The position after the command's token.
    short fAt = 0;
    // The binding is not kept (a field, a parameter or a formula among the
    // arguments): every call walks the prototype.
    bool fGeneral = false;
    std::vector<uint8_t> fPrototype;
    std::vector<VSiteArgument> fArguments;
    short fEnd = 0;
    int32_t fStop = -1;
    // Every argument is a variable or an operator passed by reference, or a
    // value read from a plain variable or a number constant alone, at most
    // as many as the slots kept in the caller's frame: such a call binds
    // without evaluating anything (BindPlainSite).
    bool fPlain = false;
    // Some argument is a value (the stack is checked before values are read).
    bool fHasValues = false;
    // Plain sites: the variables they read or hand are kept per process
    // (VDBLanguageContext_interpreted::SiteEntries), under fSerial, which no
    // other site has; a site reading an interprocess variable finds its
    // variables at every call. fOwned: the slots that own their cell (the
    // values).
    bool fKeepsEntries = true;
    // Some argument names a local variable (the record holds for one frame).
    bool fNamesLocals = false;
    uint64_t fSerial = 0;
    uint64_t fOwned = 0;
    // Plain sites whose every reference keeps its name in its image and
    // every value read from a variable fits its entry as it is (fBindsByMasks):
    // a call whose record holds binds by these bits alone, bit n for argument
    // n: the slots read from a variable (fReadMask; the others are filled
    // from their image: references, operators, constants) and the
    // references that hand their entry (fHandMask).
    bool fBindsByMasks = false;
    uint8_t fCount = 0;
    uint8_t fReadMask = 0;
    uint8_t fHandMask = 0;
    // The values read from a text variable (bits of fReadMask): their slot
    // takes a share of the text (copycv), the command's own copy.
    uint8_t fCopyMask = 0;
    // Sites that are not plain only because some value arguments are
    // expressions (or texts alone), at most kInline arguments, whose every
    // variable read comes before the first expression and whose variables
    // are kept per process: a statement's call binds the others as a plain
    // site does and computes each expression into its slot through the
    // decoded line (calculLink::CallFromValueSite). fExpressionMask: bit n
    // for argument n computed.
    bool fValueArguments = false;
    uint8_t fExpressionMask = 0;
    // Such a site whose every computed value is an expression that fits its
    // entry as it is and whose every other argument is copied from its image
    // (a reference keeping its name there, an operator, a constant): a
    // line's call whose record holds binds it without the evaluator
    // (VLineCode::CallFromFixedValueSite), fCount arguments.
    bool fBindsFixed = false;
    // Such a site's computed values as the line's decoded call computes
    // them: for argument n of fExpressionMask, the decoded expression that
    // starts where it does, found at the first call bound fixed
    // (VLineCode::FindFixedExpressions) and then only read. Every process
    // finds the same ones (the site and the decoded call come from the same
    // tokens of the line), so whichever finds them writes them, before
    // fFixedFound.
    mutable std::atomic<uint32_t> fFixedExpressions[6] = {};
    mutable std::atomic<bool> fFixedFound{false};
    // The generation of the language (VLegacyLanguage::GetGeneration) whose
    // prototype of the command was last found to be fPrototype (0: none
    // yet): while the language keeps it, calls bind without comparing the
    // prototype again. Written by whichever process compared last.
    mutable std::atomic<uint64_t> fCheckedGeneration{0};
    // A plug-in command's call keeps its own record here (owned); the
    // command binder never takes such a site (it is general).
    VPluginCallSite* fPlugin = nullptr;

    VCommandSite() = default;
    VCommandSite(const VCommandSite&) = delete;
    VCommandSite& operator=(const VCommandSite&) = delete;
    ~VCommandSite() { DeletePluginCallSite(fPlugin); }
};

struct calculLink::SiteRecorder {
    std::vector<VSiteArgument> fArguments;
    bool fGeneral = false;
    // The position of the argument being bound and the first entry tried
    // there.
    short fPosition = -1;
    int16_t fResume = 1;
};
