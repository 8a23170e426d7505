// Command sites: what a command call of a line keeps of its binding (its
// prototype, each argument's kind and where it is read), and the calls
// that bind from it without walking the prototype again: plain sites bound
// from their images and the variables kept per process, sites of computed
// values, the decoded line's calls through them, and the call of a command
// from the evaluator.
#include "interpreter/run/VExpressionEvaluator.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/detail/VCommandBinding.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/V8ZConstantsManager.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "language/tokens/TokenCopy.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/VSyntTable.h"
#include "language/tokenizer/VTokensToText.h"
#include "interpreter/run/detail/VInterpreterLink.h"
#include "interpreter/run/detail/VLineCode.h"
#include "values/context/VLanguageErrors.h"
#include "values/VLocalizedStrings.h"
#include "interpreter/run/VOperators.h"
#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"

namespace {

using namespace interp_cells;
using namespace interp_eval;
using namespace ovak;

// The assertion command, skipped while assertions are off.
constexpr int16_t ev_kAssertCommand = kAssertCommandNumber;
}   // namespace

void DeleteCommandSites(VCommandSite* inFirst)
{
    while (inFirst != nullptr) {
        VCommandSite* next = inFirst->fNext;
        delete inFirst;
        inFirst = next;
    }
}

const VCommandSite* FindValueSite(const std::atomic<VCommandSite*>* inSites, short inAt)
{
    for (const VCommandSite* site = inSites->load(std::memory_order_acquire); site != nullptr; site = site->fNext) {
        if (site->fAt == inAt)
            return site->fValueArguments ? site : nullptr;
    }
    return nullptr;
}

const VPluginCallSite* calculLink::FindPluginCallSite(short inAt, const void* inList, uint64_t inGeneration) const
{
    if (fSites == nullptr)
        return nullptr;
    for (const VCommandSite* site = fSites->load(std::memory_order_acquire); site != nullptr; site = site->fNext) {
        if (site->fAt == inAt && site->fPlugin != nullptr && PluginCallSiteFits(*site->fPlugin, inList, inGeneration))
            return site->fPlugin;
    }
    return nullptr;
}

void calculLink::KeepPluginCallSite(short inAt, VPluginCallSite* inSite)
{
    std::unique_ptr<VCommandSite> site(fSites != nullptr ? new (std::nothrow) VCommandSite : nullptr);
    if (site == nullptr) {
        DeletePluginCallSite(inSite);
        return;
    }
    site->fAt = inAt;
    site->fGeneral = true;
    site->fPlugin = inSite;
    VCommandSite* head = fSites->load(std::memory_order_acquire);
    do {
        site->fNext = head;
    } while (!fSites->compare_exchange_weak(head, site.get(), std::memory_order_acq_rel, std::memory_order_acquire));
    (void)site.release();
}

namespace {

// The prototype bytes a site is kept with.
size_t ev_PrototypeSize(const VSyntTable& inProto)
{
    const int count = inProto.GetCount();
    return count == 0 ? 0 : VSyntTable::kHeaderSize + VSyntTable::kEntrySize * size_t(count);
}

bool ev_SamePrototype(const VCommandSite& inSite, const VSyntTable& inProto)
{
    const size_t size = ev_PrototypeSize(inProto);
    return size == inSite.fPrototype.size() &&
           (size == 0 || std::memcmp(inSite.fPrototype.data(), inProto.GetBytes(), size) == 0);
}

}   // namespace

namespace {

// A value read from a text variable that its entry takes as it is: bound
// on a plain site by a copy of the variable's text (a share of its buffer).
bool ev_CopiesText(const VSiteArgument& inArgument)
{
    return inArgument.fAction == VSiteArgument::kValue && inArgument.fRead == VSiteArgument::kVariable &&
           inArgument.fValueKind == CV_StrUnicode && inArgument.fFitsAsIs;
}

// Disposes of the texts copied into the slots of the bits of inCopied (a
// binding given up).
void ev_DisposeCopies(Cell* const* inSlots, uint32_t inCopied)
{
    for (int n = 0; inCopied != 0; ++n, inCopied >>= 1) {
        if ((inCopied & 1u) != 0)
            DisposeCV(inSlots[n]);
    }
}

// Fills the slot image of a plain site's argument that its site fixes (all
// but the values read from variables); false when its constant does not fit
// its entry (every call then walks the prototype from it).
bool ev_MakeSlotImage(VSiteArgument& ioArgument)
{
    Cell slot;
    std::memset(&slot, 0, sizeof slot);
    switch (ioArgument.fAction) {
        case VSiteArgument::kReference:
            slot.fKind = ioArgument.fTokenKind;
            slot.fSpare = ovak::kParamMode_Reference;
            if (ioArgument.fNameInBlock)
                std::memcpy(slot.fPayload, ioArgument.fName, VSiteArgument::kNameBlock);
            break;
        case VSiteArgument::kOperator:
            slot.fKind = operation;
            slot.fSpare = ovak::kParamMode_Reference;
            slot.fPayload[0] = ioArgument.fOperator;
            break;
        case VSiteArgument::kUndefined:
            cell_Undefined(&slot);
            break;
        case VSiteArgument::kValue:
            if (ioArgument.fRead != VSiteArgument::kConstant)
                break;
            Cell value;
            std::memcpy(&value, ioArgument.fConstant, sizeof ioArgument.fConstant);
            if (ioArgument.fFitsAsIs) {
                std::memcpy(&slot, &value, sizeof ioArgument.fConstant);
            } else {
                cell_Undefined(&slot);
                switch (ev_FitValue(ioArgument.fEntryKind, value, ioArgument.fHasAlternative, &slot)) {
                    case ev_Fit::kNo:
                        return false;
                    case ev_Fit::kAsIs:
                        std::memcpy(&slot, &value, sizeof ioArgument.fConstant);
                        break;
                    case ev_Fit::kConverted:
                        break;   // a scalar: nothing to dispose of
                }
            }
            slot.fSpare = 0;
            break;
    }
    std::memcpy(ioArgument.fImage, &slot, VSiteArgument::kImageSize);
    return true;
}

}   // namespace

void calculLink::KeepCommandSite(short inAt, const VSyntTable& inProto, SiteRecorder& ioRecorder)
{
    std::unique_ptr<VCommandSite> site(new (std::nothrow) VCommandSite);
    if (site == nullptr)
        return;
    site->fAt = inAt;
    site->fGeneral = ioRecorder.fGeneral;
    site->fEnd = fPosition;
    site->fStop = OffsetOf(fToken);
    if (site->fStop < 0 && fToken != &sNullToken)
        site->fGeneral = true;
    try {
        const size_t size = ev_PrototypeSize(inProto);
        const uint8_t* bytes = static_cast<const uint8_t*>(inProto.GetBytes());
        site->fPrototype.assign(bytes, bytes + size);
        if (!site->fGeneral)
            site->fArguments = std::move(ioRecorder.fArguments);
        site->fPlain = !site->fGeneral && site->fArguments.size() <= size_t(CommandSlots::kInline);
        // A site of values computed: every argument plain or such a value,
        // no variable read after the first of them (the expressions may
        // change what a later read would find).
        bool computed = site->fPlain;
        bool computing = false;
        for (VSiteArgument& a : site->fArguments) {
            const bool value = a.fAction == VSiteArgument::kValue || a.fAction == VSiteArgument::kUndefined;
            site->fHasValues = site->fHasValues || value;
            bool plain = true;
            if (value && !((a.fRead == VSiteArgument::kVariable && interp_cells::cell_TakenAsItIs(a.fValueKind)) ||
                           ev_CopiesText(a) || a.fRead == VSiteArgument::kConstant))
                plain = false;
            if (plain && (site->fPlain || computed) && !ev_MakeSlotImage(a))
                plain = false;
            if (!plain)
                site->fPlain = false;
            if (plain) {
                if (a.fRead == VSiteArgument::kVariable && computing)
                    computed = false;
            } else if (a.fAction == VSiteArgument::kValue &&
                       (a.fRead == VSiteArgument::kExpression || a.fRead == VSiteArgument::kText)) {
                computing = true;
                site->fExpressionMask |= uint8_t(1u << (&a - site->fArguments.data()));
            } else {
                computed = false;
            }
            if (value && site->fArguments.size() <= size_t(CommandSlots::kOwnedBits))
                site->fOwned |= uint64_t(1) << (&a - site->fArguments.data());
            if (value && a.fRead == VSiteArgument::kVariable && a.fScope >= 2)
                site->fKeepsEntries = false;
            if ((a.fRead == VSiteArgument::kVariable || a.fAction == VSiteArgument::kReference) && a.fScope == 0)
                site->fNamesLocals = true;
        }
        site->fValueArguments = computed && computing && !site->fPlain && site->fKeepsEntries;
        if (site->fValueArguments) {
            site->fBindsFixed = true;
            site->fCount = uint8_t(site->fArguments.size());
            for (const VSiteArgument& a : site->fArguments) {
                const bool fixed =
                    (site->fExpressionMask & (1u << (&a - site->fArguments.data()))) != 0
                        ? a.fRead == VSiteArgument::kExpression && a.fFitsAsIs
                        : (a.fRead != VSiteArgument::kVariable || a.fAction == VSiteArgument::kReference) &&
                              (a.fAction != VSiteArgument::kReference || a.fNameInBlock);
                site->fBindsFixed = site->fBindsFixed && fixed;
            }
        }
        if (site->fPlain) {
            static_assert(CommandSlots::kInline <= 8);
            site->fBindsByMasks = true;
            site->fCount = uint8_t(site->fArguments.size());
            for (const VSiteArgument& a : site->fArguments) {
                const uint8_t bit = uint8_t(1u << (&a - site->fArguments.data()));
                if (a.fRead == VSiteArgument::kVariable) {
                    site->fReadMask |= bit;
                    if (ev_CopiesText(a))
                        site->fCopyMask |= bit;
                    if (a.fAction != VSiteArgument::kValue || !a.fFitsAsIs)
                        site->fBindsByMasks = false;
                } else {
                    if (a.fAction == VSiteArgument::kReference && !a.fNameInBlock)
                        site->fBindsByMasks = false;
                    if (a.fAction == VSiteArgument::kReference && a.fHandsEntry)
                        site->fHandMask |= bit;
                }
            }
        }
    } catch (...) {
        return;
    }
    static std::atomic<uint64_t> sSerials{0};
    site->fSerial = sSerials.fetch_add(1, std::memory_order_relaxed) + 1;
    VCommandSite* head = fSites->load(std::memory_order_acquire);
    do {
        site->fNext = head;
    } while (!fSites->compare_exchange_weak(head, site.get(), std::memory_order_acq_rel, std::memory_order_acquire));
    (void)site.release();
}

bool calculLink::FindSiteEntries(VDBLanguageContext_interpreted* inContext, calcrec** inFormula,
                                 const VCommandSite& inSite, SiteEntries& outFound)
{
    const uint8_t* tokens = reinterpret_cast<const uint8_t*>(*inFormula) + kCalcHeaderSize;
    bool all = true;
    int n = 0;
    for (const VSiteArgument& a : inSite.fArguments) {
        V8ZVariables::Entry* entry = nullptr;
        if ((a.fAction == VSiteArgument::kReference && a.fHandsEntry) || a.fRead == VSiteArgument::kVariable) {
            const champoper* t = reinterpret_cast<const champoper*>(tokens + a.fToken);
            entry = inContext->FindVariableByID(a.fScope, a.fNameID, t->payload, false);
            all = all && entry != nullptr;
        }
        outFound.fEntries[n++] = entry;
    }
    return all;
}

[[gnu::always_inline]] inline bool calculLink::BindPlain(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                         calcrec** inFormula, const VCommandSite& inSite,
                                                         InlineSlots& ioSlots, bool inStackChecked,
                                                         SiteEntries* ioRecord)
{
    static_assert(SiteEntries::kArguments == InlineSlots::kInline);
    if (inSite.fHasValues && !inStackChecked && !inContext->CheckFreeStack())
        return false;   // BindFromSite raises it
    const uint32_t* removals = inContext->VariableRemovalCount();
    // The variables as this process found them at the site's last call,
    // found again when one may have gone (a removal), when another frame
    // runs or when the record served another site since. A record where a
    // variable was missing is not kept: the call may make it.
    SiteEntries ownFound;
    SiteEntries* found = &ownFound;
    if (ioRecord != nullptr) {
        found = ioRecord;   // found to hold by the caller
    } else if (inSite.fKeepsEntries) [[likely]] {
        found = &inContext->SiteEntriesOf(inSite.fSerial);
        const uint32_t frame = inSite.fNamesLocals ? inContext->GetCurrentFrameID() : 0;
        if (found->fSerial != inSite.fSerial || found->fRemovals != *removals || found->fFrameID != frame)
            [[unlikely]] {
            if (found->fSerial != inSite.fSerial)
                found->fGeneration = 0;   // the command is found again too
            found->fSerial = 0;
            if (FindSiteEntries(inContext, inFormula, inSite, *found)) {
                found->fSerial = inSite.fSerial;
                found->fRemovals = *removals;
                found->fFrameID = frame;
            }
        }
    } else {
        (void)FindSiteEntries(inContext, inFormula, inSite, ownFound);
    }
    const bool handEntries = inBlock != nullptr && inBlock->GetLanguageContext() == inContext;
    int n = 0;
    uint32_t copied = 0;
    for (const VSiteArgument& a : inSite.fArguments) {
        Cell* slot = &ioSlots.fInline[n];
        ioSlots.fInlinePointers[n] = slot;
        V8ZVariables::Entry* entry = found->fEntries[n];
        if (a.fRead != VSiteArgument::kVariable) {
            // Fixed by the site (a reference, an operator, a constant).
            a.CopyImage(slot);
            if (a.fAction == VSiteArgument::kReference) {
                if (!a.fNameInBlock) [[unlikely]] {
                    const champoper* t = reinterpret_cast<const champoper*>(
                        reinterpret_cast<const uint8_t*>(*inFormula) + kCalcHeaderSize + a.fToken);
                    std::memcpy(slot->fPayload, t->payload, size_t(t->payload[0]) + 1);
                }
                if (handEntries && entry != nullptr) {
                    ioSlots.fBound[n] = VBoundVariable{entry, removals, *removals};
                    ioSlots.fBoundMask |= 1u << n;
                }
            }
        } else {
            // Another kind than the site was made with (or no variable):
            // nothing is bound, BindFromSite takes it.
            if (entry == nullptr || entry->fValue.fKind != a.fValueKind) {
                ev_DisposeCopies(ioSlots.fInlinePointers, copied);
                ioSlots.Unbind();
                return false;
            }
            if (a.fAction == VSiteArgument::kUndefined) {
                cell_Undefined(slot);
            } else if ((inSite.fCopyMask & (1u << n)) != 0) {
                cell_Undefined(slot);
                if (!cell_CopyIntoUndefined(&entry->fValue, slot)) {
                    cell_Undefined(slot);
                    ev_DisposeCopies(ioSlots.fInlinePointers, copied);
                    ioSlots.Unbind();
                    return false;
                }
                slot->fSpare = 0;
                copied |= 1u << n;
            } else if (a.fFitsAsIs) {
                std::memcpy(slot, &entry->fValue, 16);
                slot->fSpare = 0;
            } else {
                Cell cell;
                std::memcpy(&cell, &entry->fValue, 16);
                cell_Undefined(slot);
                switch (ev_FitValue(a.fEntryKind, cell, a.fHasAlternative, slot)) {
                    case ev_Fit::kNo:
                        ev_DisposeCopies(ioSlots.fInlinePointers, copied);
                        ioSlots.Unbind();
                        return false;
                    case ev_Fit::kAsIs:
                        std::memcpy(slot, &cell, 16);
                        break;
                    case ev_Fit::kConverted:
                        break;   // a scalar: nothing to dispose of
                }
                slot->fSpare = 0;
            }
        }
        ++n;
    }
    ioSlots.fOwnedFirst = inSite.fOwned;
    ioSlots.fCount = n;
    return true;
}

bool calculLink::BindPlainSite(const VCommandSite& inSite, CommandSlots& ioSlots)
{
    if (!BindPlain(fContext, fBlock, fFormula, inSite, ioSlots, false))
        return false;
    fPosition = inSite.fEnd;
    fToken = TokenAt(inSite.fStop);
    return true;
}

[[gnu::always_inline]] inline bool calculLink::CallHeld(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                        const VCommandSite& inSite, const SiteEntries& inRecord,
                                                        Cell* outResult, bool inStackChecked)
{
    if (inSite.fHasValues && !inStackChecked && !inContext->CheckFreeStack())
        return false;   // BindFromSite raises it
    const uint32_t* removals = inContext->VariableRemovalCount();
    const uint32_t seen = *removals;
    const bool handEntries = inBlock != nullptr && inBlock->GetLanguageContext() == inContext;
    const VSiteArgument* arguments = inSite.fArguments.data();
    const uint32_t reads = inSite.fReadMask;
    const uint32_t copies = inSite.fCopyMask;
    uint32_t copied = 0;
    V8ZVariables::Entry* const* entries = inRecord.fEntries;
    // What follows the entry in each VBoundVariable, the same for every
    // argument: written in one move after the entry (its padding too).
    struct BoundTail {
        const uint32_t* fRemovals;
        uint32_t fSeen;
        uint32_t fPadding;
    };
    static_assert(sizeof(VBoundVariable) == 8 + sizeof(BoundTail) && offsetof(VBoundVariable, fRemovals) == 8 &&
                  offsetof(VBoundVariable, fSeen) == 16 && std::is_trivially_copyable_v<VBoundVariable>);
    const BoundTail tail{removals, seen, 0};
    constexpr int kSlots = InlineSlots::kInline;
    static_assert(kSlots == 6 && SiteEntries::kArguments == kSlots);
    Cell cells[kSlots];
    Cell* pointers[kSlots];
    VBoundVariable bound[kSlots];
    // Each slot is its variable's value (of the kind the site was made with,
    // else nothing is bound) or its image, each with the entry of its
    // argument (handed for the references' bits alone), one argument after
    // another at fixed places (the last first). Each step is inlined (the
    // attribute in its GNU spelling: a standard one in this place would
    // belong to the lambda's type, and the call would be left to the
    // inliner's budget).
    auto bind = [&]<int n>(std::integral_constant<int, n>) __attribute__((always_inline))
    {
        V8ZVariables::Entry* entry = entries[n];
        pointers[n] = &cells[n];
        if ((reads & (1u << n)) == 0) {
            arguments[n].CopyImage(&cells[n]);
        } else {
            if (entry->fValue.fKind != arguments[n].fValueKind)
                return false;
            if ((copies & (1u << n)) != 0) [[unlikely]] {
                cell_Undefined(&cells[n]);
                if (!cell_CopyIntoUndefined(&entry->fValue, &cells[n]))
                    return false;
                copied |= 1u << n;
            } else {
                std::memcpy(&cells[n], &entry->fValue, 16);
            }
            cells[n].fSpare = 0;
        }
        uint8_t* boundBytes = reinterpret_cast<uint8_t*>(&bound[n]);
        std::memcpy(boundBytes, &entry, sizeof entry);
        std::memcpy(boundBytes + 8, &tail, sizeof tail);
        return true;
    };
    const int count = inSite.fCount;
    bool allBound = true;
    switch (count) {
        case 6:
            if (!(allBound = bind(std::integral_constant<int, 5>{})))
                break;
            [[fallthrough]];
        case 5:
            if (!(allBound = bind(std::integral_constant<int, 4>{})))
                break;
            [[fallthrough]];
        case 4:
            if (!(allBound = bind(std::integral_constant<int, 3>{})))
                break;
            [[fallthrough]];
        case 3:
            if (!(allBound = bind(std::integral_constant<int, 2>{})))
                break;
            [[fallthrough]];
        case 2:
            if (!(allBound = bind(std::integral_constant<int, 1>{})))
                break;
            [[fallthrough]];
        case 1:
            allBound = bind(std::integral_constant<int, 0>{});
            break;
        default:
            break;
    }
    if (!allBound) [[unlikely]] {
        // The texts copied before the argument that did not bind go.
        ev_DisposeCopies(pointers, copied);
        return false;
    }
    const uint64_t owned = inSite.fOwned;
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = inBlock;
    link.fParameters = count == 0 ? nullptr : pointers;
    link.fParameterCount = count;
    link.fCommandNumber = inRecord.fNumber;
    // (The entries are read by their bits alone.)
    link.fBound = bound;
    link.fBoundMask = handEntries ? inSite.fHandMask : 0;
    const ovak::V8ZCommandHandler handler = inRecord.fHandler;
    cell_Undefined(outResult);
    if (inContext->HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(handler, link);
    else
        handler(&link);
    // The values the command was given, scalars unless it changed them, by
    // their bits (each slot where it was bound: no command moves them).
    auto dispose = [&]<int n>(std::integral_constant<int, n>) __attribute__((always_inline))
    {
        if ((owned & (uint64_t(1) << n)) != 0 && !cell_IsScalar(cells[n].fKind))
            DisposeCV(&cells[n]);
    };
    dispose(std::integral_constant<int, 0>{});
    dispose(std::integral_constant<int, 1>{});
    dispose(std::integral_constant<int, 2>{});
    dispose(std::integral_constant<int, 3>{});
    dispose(std::integral_constant<int, 4>{});
    dispose(std::integral_constant<int, 5>{});
    return true;
}

[[gnu::always_inline]] inline const VCommandSite*
calculLink::CallFromPlainSite(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula,
                              std::atomic<VCommandSite*>* inSites, const champoper* inToken, int32_t inTokenOffset,
                              short inAt, Cell* outResult, bool inStatement, std::atomic<const VCommandSite*>* ioFound)
{
    VDBLanguageRoot* root = inContext->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language == nullptr)
        return nullptr;
    // The plain site found for the call last time (sites go only with the
    // form that holds them and the caller's code), else found and kept.
    const VCommandSite* site = ioFound != nullptr ? ioFound->load(std::memory_order_acquire) : nullptr;
    if (site == nullptr) [[unlikely]] {
        if (inSites == nullptr)
            return nullptr;
        site = inSites->load(std::memory_order_acquire);
        while (site != nullptr && site->fAt != inAt)
            site = site->fNext;
        if (site == nullptr || !site->fPlain)
            return nullptr;
        if (ioFound != nullptr)
            ioFound->store(site, std::memory_order_release);
    }
    // The command as this process found it at the site's last call, while
    // the language keeps its generation (a record takes a site's serial
    // only when the site keeps its entries), and its variables as found
    // then, while they hold (the same removal count, the same frame for a
    // site naming locals): bound from it without checking again.
    const uint64_t generation = language->GetGeneration();
    SiteEntries& record = inContext->SiteEntriesOf(site->fSerial);
    if (record.fSerial == site->fSerial && record.fGeneration == generation && site->fBindsByMasks &&
        record.fRemovals == *inContext->VariableRemovalCount() &&
        record.fFrameID == (site->fNamesLocals ? inContext->GetCurrentFrameID() : 0)) [[likely]] {
        if (!CallHeld(inContext, inBlock, *site, record, outResult, inStatement))
            return nullptr;
        if (!inStatement)
            (void)inContext->CheckErrorStack();
        return site;
    }
    if (inToken == nullptr)
        inToken = reinterpret_cast<const champoper*>(reinterpret_cast<const uint8_t*>(*inFormula) + kCalcHeaderSize +
                                                     inTokenOffset);
    return CallFromSiteInFull(inContext, inBlock, inFormula, *site, record, language, generation, inToken, outResult,
                              inStatement);
}

const VCommandSite* calculLink::CallFromSiteInFull(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                   calcrec** inFormula, const VCommandSite& inSite,
                                                   SiteEntries& ioRecord, VLegacyLanguage* inLanguage,
                                                   uint64_t inGeneration, const champoper* inToken, Cell* outResult,
                                                   bool inStatement)
{
    // Else the command found again: a plain site whose prototype was found
    // to be the language's, for a command with a handler (ExecuteCommand
    // raises the error of one without).
    const VCommandSite* site = &inSite;
    SiteEntries& record = ioRecord;
    const bool known = site->fKeepsEntries && record.fSerial == site->fSerial && record.fGeneration == inGeneration;
    int16_t number;
    ovak::V8ZCommandHandler handler;
    if (known) {
        number = record.fNumber;
        handler = record.fHandler;
    } else {
        std::memcpy(&number, inToken->payload, 2);
        if (number == ev_kAssertCommand || site->fCheckedGeneration.load(std::memory_order_relaxed) != inGeneration)
            return nullptr;
        handler = inLanguage->GetCooperativeHandler(number);
        if (handler == nullptr)
            return nullptr;
    }
    SiteEntries* holding = nullptr;
    if (known && record.fRemovals == *inContext->VariableRemovalCount() &&
        record.fFrameID == (site->fNamesLocals ? inContext->GetCurrentFrameID() : 0))
        holding = &record;
    InlineSlots slots;
    if (!BindPlain(inContext, inBlock, inFormula, *site, slots, inStatement, holding))
        return nullptr;
    if (!known && site->fKeepsEntries && record.fSerial == site->fSerial) {
        record.fGeneration = inGeneration;
        record.fHandler = handler;
        record.fNumber = number;
    }
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = inBlock;
    link.fParameters = slots.fCount == 0 ? nullptr : slots.fInlinePointers;
    link.fParameterCount = int32_t(slots.fCount);
    link.fCommandNumber = number;
    if (slots.fBoundMask != 0) {
        link.fBound = slots.fBound;
        link.fBoundMask = slots.fBoundMask;
    }
    cell_Undefined(outResult);
    if (inContext->HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(handler, link);
    else
        handler(&link);
    if (!inStatement)
        (void)inContext->CheckErrorStack();
    // The values the command was given, scalars unless it changed them: the
    // slots the site owns, by their bits alone (a plain site has at most
    // kInline arguments, each bit one of them).
    for (uint64_t m = slots.fOwnedFirst; m != 0; m &= m - 1)
        cell_Dispose(slots.fInlinePointers[std::countr_zero(m)]);   // &fInline[n], as bound (no command moves them)
    slots.fOwnedFirst = 0;
    return site;
}

[[gnu::always_inline]] inline bool calculLink::CallLineFromPlainSite(cctLink& ioLink,
                                                                     std::atomic<VCommandSite*>* inSites,
                                                                     int32_t inToken, short inAt,
                                                                     std::atomic<const VCommandSite*>* ioFound)
{
    // Called for its effect: its result is dropped (written only by a call).
    Cell result;
    if (CallFromPlainSite(ioLink.fContext, ioLink.fBlock, ioLink.fLine, inSites, nullptr, inToken, inAt, &result, true,
                          ioFound) == nullptr)
        return false;   // nothing written
    cell_Dispose(&result);
    return true;
}

// A member of VLineCode defined here, where the call from a plain site is
// inline in it (the general path stays in VLineCode.cpp).
void VLineCode::RunCommandLine(cctLink& ioLink) const
{
    // Called for its effect: its result is dropped. The line loop checks
    // the error stack after it.
    if (!ioLink.fContext->CheckFreeStack())
        return;
    if (const VCommandSite* site = fValueSite.load(std::memory_order_acquire); site != nullptr) [[unlikely]] {
        // From its site of values computed, else by the general path.
        if ((site->fBindsFixed && CallFromFixedValueSite(ioLink, *site)) || CallCommandFromValueSite(ioLink, *site))
            return;
        RunCommandLineInFull(ioLink, fSteps[fCommandStep], false);
        return;
    }
    if (calculLink::CallLineFromPlainSite(ioLink, fSites, fCommandToken, fCommandAt, &fPlainSite))
        return;
    RunCommandLineInFull(ioLink, fSteps[fCommandStep]);
}

bool VLineCode::CallFromOwnSite(cctLink& ioLink, const Step& inStep, Cell* outResult) const
{
    return calculLink::CallFromPlainSite(ioLink.fContext, ioLink.fBlock, ioLink.fLine, fSites, nullptr, inStep.fToken,
                                         inStep.fAt, outResult, false, &fPlainSite) != nullptr;
}

bool VLineCode::CallCommandFromValueSite(cctLink& ioLink, const VCommandSite& inSite) const
{
    const Step& step = fSteps[fCommandStep];
    const VDecodedArguments arguments{
        &VLineCode::EvaluateArgument,    this,       &ioLink, fArgumentStarts.data() + step.fIndex,
        fArguments.data() + step.fIndex, step.fCount};
    calculLink eval(ioLink.fContext, ioLink.fBlock, ioLink.fLine, fLineLimit);
    eval.UseCommandSites(fSites);
    const champoper* token = reinterpret_cast<const champoper*>(reinterpret_cast<const uint8_t*>(*ioLink.fLine) +
                                                                kCalcHeaderSize + fCommandToken);
    Cell result;
    cell_Undefined(&result);
    const bool called = eval.CallFromValueSite(inSite, token, arguments, &result);
    cell_Dispose(&result);
    return called;
}

bool calculLink::BindFromSite(const VCommandSite& inSite, int16_t inNumber, ovak::VLegacyLanguage* inLanguage,
                              CommandSlots& ioSlots, const VDecodedArguments* inDecoded)
{
    ArgumentCache cache;
    // A local or process variable passed by reference goes with its entry,
    // found by its number: the command's accessors then need no look-up by
    // name. Interprocess variables are shared with other processes and keep
    // the look-up, and so does a call whose block belongs to another context.
    const bool handEntries = fBlock != nullptr && fBlock->GetLanguageContext() == fContext;
    const uint32_t* removals = fContext->VariableRemovalCount();
    // The stack is checked once before the first value read here: every
    // read happens at this same depth.
    bool stackChecked = false;
    // The decoded arguments in the order of the call: the one that starts
    // where a site's argument starts is its expression.
    uint32_t decoded = 0;
    for (const VSiteArgument& a : inSite.fArguments) {
        Cell* slot = ioSlots.Next();
        if (slot == nullptr) {
            syntax(-108);
            return false;
        }
        if (a.fAction == VSiteArgument::kReference) {
            const champoper* t = TokenAt(a.fToken);
            slot->fKind = t->kind;
            slot->fSpare = ovak::kParamMode_Reference;
            std::memcpy(slot->fPayload, t->payload, size_t(t->payload[0]) + 1);
            if (handEntries && a.fNameID != 0 && a.fScope < 2) {
                if (V8ZVariables::Entry* entry = fContext->FindVariableByID(a.fScope, a.fNameID, t->payload, false))
                    ioSlots.BindEntry(VBoundVariable{entry, removals, *removals});
            }
            ioSlots.Keep(false);
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
            continue;
        }
        if (a.fAction == VSiteArgument::kOperator) {
            slot->fKind = operation;
            slot->fSpare = ovak::kParamMode_Reference;
            slot->fPayload[0] = a.fOperator;
            ioSlots.Keep(false);
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
            continue;
        }
        // A value: evaluated as the walk would evaluate it. The reads of a
        // variable, a number constant or a text alone end where the site
        // says; an expression ends where its evaluation stops.
        fPosition = a.fStart;
        bool ended = true;
        auto stackFails = [&] {
            if (stackChecked)
                return false;
            if (!fContext->CheckFreeStack()) {
                fToken = &sNullToken;
                return true;
            }
            stackChecked = true;
            return false;
        };
        switch (a.fRead) {
            case VSiteArgument::kVariable: {
                if (stackFails())
                    return false;
                const champoper* t = TokenAt(a.fToken);
                V8ZVariables::Entry* entry = fContext->FindVariableByID(a.fScope, a.fNameID, t->payload, false);
                Cell* cell = entry != nullptr ? &entry->fValue : nullptr;
                if (cell != nullptr && interp_cells::cell_TakenAsItIs(cell->fKind)) {
                    std::memcpy(&cache.fValue, cell, 16);
                } else {
                    Cell undefinedCell;
                    cell_Undefined(&undefinedCell);
                    Cell start;
                    cell_Undefined(&start);
                    const int err = do_oper(&start, cell != nullptr ? cell : &undefinedCell, stmultiplie, &cache.fValue,
                                            0, fContext);
                    if (err != 0) {
                        DisposeCV(&cache.fValue);
                        cell_Undefined(&cache.fValue);
                        syntax(err);
                        return false;
                    }
                }
                break;
            }
            case VSiteArgument::kConstant:
                if (stackFails())
                    return false;
                std::memcpy(&cache.fValue, a.fConstant, sizeof a.fConstant);
                break;
            case VSiteArgument::kText:
            case VSiteArgument::kExpression:
                while (inDecoded != nullptr && decoded < inDecoded->fCount && inDecoded->fStarts[decoded] < a.fStart)
                    ++decoded;
                if (inDecoded != nullptr && decoded < inDecoded->fCount && inDecoded->fStarts[decoded] == a.fStart) {
                    // Computed by the decoded line, as calcul_subexpress
                    // would compute it from its first token to a.fEnd.
                    inDecoded->fEvaluate(inDecoded->fCode, *inDecoded->fLink, inDecoded->fExpressions[decoded],
                                         &cache.fValue);
                    if (Failed())
                        return false;
                    break;
                }
                if (a.fRead == VSiteArgument::kText) {
                    // Alone, the text is its constant's value, as the walk
                    // reads it (no character reference follows it).
                    if (stackFails())
                        return false;
                    ReadConstant(TokenAt(a.fToken), &cache.fValue);
                    break;
                }
                calcul_subexpress(&cache.fValue);
                if (Failed())
                    return false;
                ended = false;
                break;
        }
        if (ended) {
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
        }
        if (cache.fValue.fKind != a.fValueKind || (!ended && fPosition != a.fEnd)) {
            // Another kind than the site was made with: the walk goes on
            // from this argument, with the value it would have evaluated.
            return ResumeWalk(a, inNumber, inLanguage, cache, ioSlots);
        }
        if (a.fAction == VSiteArgument::kValue) {
            if (a.fFitsAsIs) {
                cell_MoveHead(slot, &cache.fValue);
                cell_Undefined(&cache.fValue);
            } else {
                cell_Undefined(slot);
                switch (ev_FitValue(a.fEntryKind, cache.fValue, a.fHasAlternative, slot)) {
                    case ev_Fit::kNo:
                        // Not met: the kind is the one the site took.
                        return ResumeWalk(a, inNumber, inLanguage, cache, ioSlots);
                    case ev_Fit::kAsIs:
                        cell_MoveHead(slot, &cache.fValue);
                        cell_Undefined(&cache.fValue);
                        break;
                    case ev_Fit::kConverted:
                        DisposeCV(&cache.fValue);
                        cell_Undefined(&cache.fValue);
                        break;
                }
            }
            slot->fSpare = 0;
        } else {
            cell_Undefined(slot);
        }
        ioSlots.Keep(true);
    }
    fPosition = inSite.fEnd;
    fToken = TokenAt(inSite.fStop);
    return true;
}

bool calculLink::ResumeWalk(const VSiteArgument& inArgument, int16_t inNumber, ovak::VLegacyLanguage* inLanguage,
                            ArgumentCache& ioCache, CommandSlots& ioSlots)
{
    ioCache.fStart = inArgument.fStart;
    ioCache.fEnd = fPosition;
    ioCache.fStop = fToken;
    fPosition = inArgument.fStart;
    const VSyntTable proto(inLanguage != nullptr ? inLanguage->GetCommandPrototype(inNumber) : nullptr);
    return BindArgumentList(inNumber, proto, inArgument.fResume, false, ioCache, ioSlots, nullptr);
}

namespace {

// A command's handler called with its slots and the variables it was
// handed, its result first made undefined, the debug log told when it is
// on. Every path that calls a handler of a kept site calls it so, through
// ev_RunHandler, which checks the error stack after, or straight from a
// statement's line, whose loop checks the stack after the line.
[[gnu::always_inline]] inline void ev_CallHandler(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                  ovak::V8ZCommandHandler inHandler, int16_t inNumber,
                                                  Cell** inParameters, int inCount, VBoundVariable* inBound,
                                                  uint32_t inBoundMask, Cell* outResult)
{
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = inBlock;
    link.fParameters = inParameters;
    link.fParameterCount = int32_t(inCount);
    link.fCommandNumber = inNumber;
    if (inBoundMask != 0) {
        link.fBound = inBound;
        link.fBoundMask = inBoundMask;
    }
    cell_Undefined(outResult);
    if (inContext->HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(inHandler, link);
    else
        inHandler(&link);
}

[[gnu::always_inline]] inline void ev_RunHandler(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                 ovak::V8ZCommandHandler inHandler, int16_t inNumber,
                                                 Cell** inParameters, int inCount, VBoundVariable* inBound,
                                                 uint32_t inBoundMask, Cell* outResult)
{
    ev_CallHandler(inContext, inBlock, inHandler, inNumber, inParameters, inCount, inBound, inBoundMask, outResult);
    (void)inContext->CheckErrorStack();
}

}   // namespace

[[gnu::always_inline]] inline void calculLink::RunCommandHandler(ovak::V8ZCommandHandler inHandler, int16_t inNumber,
                                                                 Cell** inParameters, int inCount,
                                                                 VBoundVariable* inBound, uint32_t inBoundMask,
                                                                 Cell* outResult)
{
    ev_RunHandler(fContext, fBlock, inHandler, inNumber, inParameters, inCount, inBound, inBoundMask, outResult);
}

bool calculLink::CallFromValueSite(const VCommandSite& inSite, const champoper* inToken,
                                   const VDecodedArguments& inArguments, Cell* outResult)
{
    VDBLanguageRoot* root = fContext->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language == nullptr || !inSite.fValueArguments)
        return false;
    const uint64_t generation = language->GetGeneration();
    if (inSite.fCheckedGeneration.load(std::memory_order_relaxed) != generation)
        return false;   // the full path compares the prototype first
    // The command and the variables as this process found them at the
    // site's last call, found again when they may not hold, as a plain
    // site's call finds them.
    SiteEntries& record = fContext->SiteEntriesOf(inSite.fSerial);
    const uint32_t* removals = fContext->VariableRemovalCount();
    const uint32_t frame = inSite.fNamesLocals ? fContext->GetCurrentFrameID() : 0;
    if (record.fSerial != inSite.fSerial || record.fRemovals != *removals || record.fFrameID != frame) [[unlikely]] {
        if (record.fSerial != inSite.fSerial)
            record.fGeneration = 0;
        record.fSerial = 0;
        if (!FindSiteEntries(fContext, fFormula, inSite, record))
            return false;   // a variable is missing: the call may make it
        record.fSerial = inSite.fSerial;
        record.fRemovals = *removals;
        record.fFrameID = frame;
    }
    if (record.fGeneration != generation) [[unlikely]] {
        int16_t number;
        std::memcpy(&number, inToken->payload, 2);
        if (number == ev_kAssertCommand)
            return false;
        const ovak::V8ZCommandHandler handler = language->GetCooperativeHandler(number);
        if (handler == nullptr)
            return false;
        record.fGeneration = generation;
        record.fHandler = handler;
        record.fNumber = number;
    }
    // Taken out of the record before anything is evaluated: an argument
    // may reach this site again (in another frame) and rewrite it.
    constexpr int kSlots = InlineSlots::kInline;
    static_assert(SiteEntries::kArguments == kSlots);
    const int16_t number = record.fNumber;
    const ovak::V8ZCommandHandler handler = record.fHandler;
    const uint32_t seen = *removals;
    const int count = int(inSite.fArguments.size());
    V8ZVariables::Entry* entries[kSlots];
    std::memcpy(entries, record.fEntries, sizeof entries);
    // Every computed value is one of the decoded line's expressions (or a
    // text alone), found before anything is evaluated.
    uint32_t expressions[kSlots];
    uint32_t decoded = 0;
    for (uint32_t m = inSite.fExpressionMask; m != 0; m &= m - 1) {
        const int n = std::countr_zero(m);
        const short start = inSite.fArguments[size_t(n)].fStart;
        while (decoded < inArguments.fCount && inArguments.fStarts[decoded] < start)
            ++decoded;
        if (decoded < inArguments.fCount && inArguments.fStarts[decoded] == start)
            expressions[n] = decoded;
        else if (inSite.fArguments[size_t(n)].fRead == VSiteArgument::kText)
            expressions[n] = UINT32_MAX;   // its constant
        else
            return false;
    }
    const bool handEntries = fBlock != nullptr && fBlock->GetLanguageContext() == fContext;
    Cell cells[kSlots];
    Cell* pointers[kSlots];
    VBoundVariable bound[InlineSlots::kBound];
    uint32_t boundMask = 0;
    // The slots bound so far that own their cell.
    uint32_t owned = 0;
    auto disposeOwned = [&] {
        for (uint32_t m = owned; m != 0; m &= m - 1)
            cell_Dispose(&cells[std::countr_zero(m)]);
    };
    for (int n = 0; n < count; ++n) {
        const VSiteArgument& a = inSite.fArguments[size_t(n)];
        Cell* slot = &cells[n];
        pointers[n] = slot;
        const uint32_t bit = 1u << n;
        if ((inSite.fExpressionMask & bit) != 0) {
            // Computed straight into its slot, in the call's order, as the
            // full path computes it.
            fPosition = a.fStart;
            cell_Undefined(slot);
            if (expressions[n] == UINT32_MAX) {
                ReadConstant(TokenAt(a.fToken), slot);
            } else {
                inArguments.fEvaluate(inArguments.fCode, *inArguments.fLink, inArguments.fExpressions[expressions[n]],
                                      slot);
                if (Failed()) {
                    cell_Dispose(slot);
                    disposeOwned();
                    return true;   // raised: the call is skipped
                }
            }
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
            bool fits = slot->fKind == a.fValueKind;
            if (fits && !a.fFitsAsIs) {
                Cell fitted;
                cell_Undefined(&fitted);
                switch (ev_FitValue(a.fEntryKind, *slot, a.fHasAlternative, &fitted)) {
                    case ev_Fit::kNo:
                        fits = false;
                        break;
                    case ev_Fit::kAsIs:
                        break;
                    case ev_Fit::kConverted:
                        DisposeCV(slot);
                        cell_Move(slot, &fitted);
                        break;
                }
            }
            if (!fits) [[unlikely]] {
                // Another kind than the site was made with: the walk goes on
                // from this argument with its value, as the full path does.
                ResumeFromValueSite(a, n, cells, bound, boundMask, owned, number, language, handler, outResult);
                return true;
            }
            slot->fSpare = 0;
            owned |= bit;
            continue;
        }
        V8ZVariables::Entry* entry = entries[n];
        if (a.fRead != VSiteArgument::kVariable || a.fAction == VSiteArgument::kReference) {
            // Fixed by the site (a reference, an operator, a constant).
            a.CopyImage(slot);
            if (a.fAction == VSiteArgument::kReference) {
                if (!a.fNameInBlock) {
                    const champoper* t = TokenAt(a.fToken);
                    std::memcpy(slot->fPayload, t->payload, size_t(t->payload[0]) + 1);
                }
                // Handed with the removal count seen before the values were
                // computed: a variable they remove sends the command to its
                // name.
                if (handEntries && entry != nullptr) {
                    bound[n] = VBoundVariable{entry, removals, seen};
                    boundMask |= bit;
                }
            }
            if ((inSite.fOwned & (uint64_t(1) << n)) != 0)
                owned |= bit;
            continue;
        }
        // A variable read: every one comes before the first computed value,
        // so that giving up here leaves nothing evaluated.
        if (entry->fValue.fKind != a.fValueKind) {
            disposeOwned();
            return false;
        }
        if (a.fAction == VSiteArgument::kUndefined) {
            cell_Undefined(slot);
        } else if (ev_CopiesText(a)) {
            cell_Undefined(slot);
            if (!cell_CopyIntoUndefined(&entry->fValue, slot)) {
                disposeOwned();
                return false;
            }
        } else if (a.fFitsAsIs) {
            std::memcpy(slot, &entry->fValue, 16);
        } else {
            Cell value;
            std::memcpy(&value, &entry->fValue, 16);
            cell_Undefined(slot);
            switch (ev_FitValue(a.fEntryKind, value, a.fHasAlternative, slot)) {
                case ev_Fit::kNo:
                    disposeOwned();
                    return false;
                case ev_Fit::kAsIs:
                    std::memcpy(slot, &value, 16);
                    break;
                case ev_Fit::kConverted:
                    break;   // a scalar
            }
        }
        slot->fSpare = 0;
        owned |= bit;
    }
    fPosition = inSite.fEnd;
    fToken = TokenAt(inSite.fStop);
    RunCommandHandler(handler, number, count == 0 ? nullptr : pointers, count, bound, boundMask, outResult);
    // The values the command was given, where they were bound (no command
    // moves them).
    disposeOwned();
    return true;
}

void calculLink::ResumeFromValueSite(const VSiteArgument& inArgument, int inIndex, Cell* ioCells,
                                     const VBoundVariable* inBound, uint32_t inBoundMask, uint32_t inOwned,
                                     int16_t inNumber, VLegacyLanguage* inLanguage, ovak::V8ZCommandHandler inHandler,
                                     Cell* outResult)
{
    // The slots bound before the argument, then the walk from it with its
    // value (in ioCells[inIndex]); every cell moves out of ioCells.
    CommandSlots slots;
    for (int k = 0; k < inIndex; ++k) {
        cell_Move(slots.Next(), &ioCells[k]);
        if ((inBoundMask & (1u << k)) != 0)
            slots.BindEntry(inBound[k]);
        slots.Keep((inOwned & (1u << k)) != 0);
    }
    ArgumentCache cache;
    cell_Move(&cache.fValue, &ioCells[inIndex]);
    if (!ResumeWalk(inArgument, inNumber, inLanguage, cache, slots))
        return;
    Cell** resumed = slots.GetCount() == 0 ? nullptr : slots.Pointers();
    if (slots.GetCount() != 0 && resumed == nullptr) {
        syntax(-108);
        return;
    }
    RunCommandHandler(inHandler, inNumber, resumed, slots.GetCount(), slots.fBound, slots.fBoundMask, outResult);
}

bool VLineCode::FindFixedExpressions(const VCommandSite& inSite) const
{
    const Step& step = fSteps[fCommandStep];
    const short* starts = fArgumentStarts.data() + step.fIndex;
    const uint32_t* decoded = fArguments.data() + step.fIndex;
    uint32_t k = 0;
    for (uint32_t m = inSite.fExpressionMask; m != 0; m &= m - 1) {
        const int n = std::countr_zero(m);
        const short start = inSite.fArguments[size_t(n)].fStart;
        while (k < step.fCount && starts[k] < start)
            ++k;
        if (k == step.fCount || starts[k] != start)
            return false;
        inSite.fFixedExpressions[n].store(decoded[k], std::memory_order_relaxed);
    }
    inSite.fFixedFound.store(true, std::memory_order_release);
    return true;
}

bool VLineCode::CallFromFixedValueSite(cctLink& ioLink, const VCommandSite& inSite) const
{
    // The command and the variables as this process found them at the
    // site's last call, while they hold (else the general call finds them
    // again): the same checks as CallFromValueSite's, with nothing found
    // here.
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    VDBLanguageRoot* root = ctx->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language == nullptr)
        return false;
    const uint64_t generation = language->GetGeneration();
    const VDBLanguageContext_interpreted::SiteEntries& record = ctx->SiteEntriesOf(inSite.fSerial);
    const uint32_t* removals = ctx->VariableRemovalCount();
    if (inSite.fCheckedGeneration.load(std::memory_order_relaxed) != generation || record.fSerial != inSite.fSerial ||
        record.fGeneration != generation || record.fRemovals != *removals ||
        record.fFrameID != (inSite.fNamesLocals ? ctx->GetCurrentFrameID() : 0)) [[unlikely]]
        return false;
    constexpr int kSlots = VDBLanguageContext_interpreted::SiteEntries::kArguments;
    static_assert(std::extent_v<decltype(VCommandSite::fFixedExpressions)> == kSlots);
    const int count = inSite.fCount;
    // Each computed value is the decoded call's argument that starts where
    // the site's does, found once before anything is evaluated.
    if (!inSite.fFixedFound.load(std::memory_order_acquire) && !FindFixedExpressions(inSite)) [[unlikely]]
        return false;
    // Taken out of the record before anything is evaluated: an argument
    // may reach this site again (in another frame) and rewrite it.
    const int16_t number = record.fNumber;
    const ovak::V8ZCommandHandler handler = record.fHandler;
    const uint32_t seen = *removals;
    V8ZVariables::Entry* entries[kSlots];
    std::memcpy(entries, record.fEntries, sizeof entries);
    const bool handEntries = ioLink.fBlock != nullptr && ioLink.fBlock->GetLanguageContext() == ctx;
    Cell cells[kSlots];
    Cell* pointers[kSlots];
    VBoundVariable bound[kSlots];
    uint32_t boundMask = 0;
    uint32_t owned = 0;
    Cell result;
    const uint32_t computed = inSite.fExpressionMask;
    const uint64_t siteOwned = inSite.fOwned;
    const VSiteArgument* arguments = inSite.fArguments.data();
    // Argument n into its slot, at fixed places, in the call's order: false
    // when the call ended there.
    auto bind = [&]<int n>(std::integral_constant<int, n>) __attribute__((always_inline))
    {
        const VSiteArgument& a = arguments[n];
        Cell* slot = &cells[n];
        pointers[n] = slot;
        constexpr uint32_t bit = 1u << n;
        if ((computed & bit) != 0) {
            // Computed straight into its slot.
            EvaluateInLeaf(ioLink, inSite.fFixedExpressions[n].load(std::memory_order_relaxed), slot);
            if (ctx->GetError() != 0) [[unlikely]] {
                // Raised: the call is skipped, as the full path skips it.
                cell_Dispose(slot);
                for (uint32_t o = owned; o != 0; o &= o - 1)
                    cell_Dispose(&cells[std::countr_zero(o)]);
                return false;
            }
            if (slot->fKind != a.fValueKind) [[unlikely]] {
                // Another kind than the site was made with: the walk goes on
                // from this argument with its value, as the full path does.
                calculLink eval(ctx, ioLink.fBlock, ioLink.fLine, fLineLimit);
                eval.UseCommandSites(fSites);
                cell_Undefined(&result);
                eval.ResumeLineCall(a, n, cells, bound, boundMask, owned, number, language, handler, &result);
                cell_Dispose(&result);
                return false;
            }
            slot->fSpare = 0;
            owned |= bit;
            return true;
        }
        // Fixed by the site (a reference, an operator, a constant).
        a.CopyImage(slot);
        // A reference is handed with the removal count seen before the
        // values were computed: a variable they remove sends the command to
        // its name.
        if (a.fAction == VSiteArgument::kReference && handEntries && entries[n] != nullptr) {
            bound[n] = VBoundVariable{entries[n], removals, seen};
            boundMask |= bit;
        }
        if ((siteOwned & (uint64_t(1) << n)) != 0)
            owned |= bit;
        return true;
    };
    static_assert(kSlots == 6);
    if ((count > 0 && !bind(std::integral_constant<int, 0>{})) ||
        (count > 1 && !bind(std::integral_constant<int, 1>{})) ||
        (count > 2 && !bind(std::integral_constant<int, 2>{})) ||
        (count > 3 && !bind(std::integral_constant<int, 3>{})) ||
        (count > 4 && !bind(std::integral_constant<int, 4>{})) ||
        (count > 5 && !bind(std::integral_constant<int, 5>{})))
        return true;
    // (A statement: the line loop checks the error stack after it.)
    ev_CallHandler(ctx, ioLink.fBlock, handler, number, count == 0 ? nullptr : pointers, count, bound, boundMask,
                   &result);
    // The values the command was given, where they were bound (no command
    // moves them), and its result, dropped.
    for (uint32_t o = owned; o != 0; o &= o - 1)
        cell_Dispose(&cells[std::countr_zero(o)]);
    cell_Dispose(&result);
    return true;
}

void calculLink::ResumeLineCall(const VSiteArgument& inArgument, int inIndex, Cell* ioCells,
                                const VBoundVariable* inBound, uint32_t inBoundMask, uint32_t inOwned, int16_t inNumber,
                                VLegacyLanguage* inLanguage, ovak::V8ZCommandHandler inHandler, Cell* outResult)
{
    fPosition = inArgument.fEnd;
    fToken = TokenAt(inArgument.fStop);
    ResumeFromValueSite(inArgument, inIndex, ioCells, inBound, inBoundMask, inOwned, inNumber, inLanguage, inHandler,
                        outResult);
}

void calculLink::CallCommand(const champoper* t, Cell* outResult, const VDecodedArguments* inDecoded)
{
    int16_t number;
    std::memcpy(&number, t->payload, 2);
    if (number == ev_kAssertCommand && !fContext->AreAssertionsEnabled()) {
        // Skipped entirely: its arguments are not evaluated.
        cell_Undefined(outResult);
        while (fToken->kind != plusrien)
            Next();
        return;
    }
    if (fSites != nullptr) {
        if (const VCommandSite* site =
                CallFromPlainSite(fContext, fBlock, fFormula, fSites, t, -1, fPosition, outResult, false)) {
            fPosition = site->fEnd;
            fToken = TokenAt(site->fStop);
            return;
        }
    }
    VDBLanguageRoot* root = fContext->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    CommandSlots slots;
    bool bound = false;
    const short at = fPosition;
    const VCommandSite* site = nullptr;
    if (fSites != nullptr) {
        site = fSites->load(std::memory_order_acquire);
        while (site != nullptr && site->fAt != at)
            site = site->fNext;
    }
    bool pointed = false;
    if (site != nullptr && !site->fGeneral && language != nullptr &&
        site->fCheckedGeneration.load(std::memory_order_relaxed) == language->GetGeneration()) {
        // The language's prototype was found to be the site's before.
        pointed = bound = site->fPlain && BindPlainSite(*site, slots);
        if (!bound)
            bound = BindFromSite(*site, number, language, slots, inDecoded);
    } else {
        const VSyntTable proto(language != nullptr ? language->GetCommandPrototype(number) : nullptr);
        if (fSites == nullptr) {
            bound = BindCommandArguments(number, proto, slots, nullptr);
        } else if (site == nullptr) {
            SiteRecorder recorder;
            bound = BindCommandArguments(number, proto, slots, &recorder);
            if (bound)
                KeepCommandSite(at, proto, recorder);
        } else if (!site->fGeneral && ev_SamePrototype(*site, proto)) {
            if (language != nullptr)
                site->fCheckedGeneration.store(language->GetGeneration(), std::memory_order_relaxed);
            bound = BindFromSite(*site, number, language, slots, inDecoded);
        } else {
            bound = BindCommandArguments(number, proto, slots, nullptr);
        }
    }
    if (!bound)
        return;   // the bound slots are freed with them
    Cell** pointers = slots.GetCount() == 0 ? nullptr : pointed ? slots.fInlinePointers : slots.Pointers();
    if (slots.GetCount() != 0 && pointers == nullptr) {
        syntax(-108);
        return;
    }
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = fBlock;
    link.fParameters = pointers;
    link.fParameterCount = int32_t(slots.GetCount());
    link.fCommandNumber = number;
    if (slots.fBoundMask != 0) {
        link.fBound = slots.fBound;
        link.fBoundMask = slots.fBoundMask;
    }
    cell_Undefined(outResult);
    // The handler called here as ExecuteCommand calls it (which raises
    // the error of a command without one).
    if (const ovak::V8ZCommandHandler handler = language != nullptr ? language->GetCooperativeHandler(number) : nullptr;
        handler != nullptr && fContext->GetRoot()->GetLanguage() == language) {
        if (fContext->HasActiveDebugLogger()) [[unlikely]]
            VDebugLogger::RunLoggedCommand(handler, link);
        else
            handler(&link);
        (void)fContext->CheckErrorStack();
        return;
    }
    (void)fContext->ExecuteCommand(link);
}
