// Entry filters: the compiled form of a filter string (VEntryFilterMask,
// its runs VEditFilterGroupMask and the iterator over them), the editing
// that applies it to each keystroke, and the delegate through which a
// styled text view consults it (V8ZTextFilterDelegate).
// A filter compiles into one of three kinds of mask: empty (no groups, an
// empty filter), free (one group without positions: every typed character
// is tested) or positional (a fixed-length text in which every position
// belongs to one literal or input run).
// Thread rule: main task (the editing views); masks are shared between
// holders by counting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/ITextFilterDelegate.h"

class VDBLanguageContext;
class VEntryFilterMask;

// One run of a mask: literal characters, or input positions with their
// placeholder, character class and upper-casing.
class VEditFilterGroupMask : public ovak::VObject {
public:
    // The allowed modes.
    enum : int32_t { kAllowNothing = 0, kAllowEverything = -1, kAllowListed = 1 };

    explicit VEditFilterGroupMask(VEntryFilterMask* inOwner) : fOwner(inOwner) {}

    bool IsAllowedChar(ovak::UniChar inChar) const;
    bool IsLiteral() const { return fLiteral != 0; }
    bool IsFree() const { return fStart < 0; }
    int32_t GetLength() const { return fEnd - fStart + 1; }

    VEntryFilterMask* fOwner;   // not owned
    uint8_t fLiteral = 0;
    int32_t fStart = -1, fEnd = -1;   // inclusive positions; -1 for a free group
    ovak::UniChar fPlaceholder = '_';
    uint8_t fUpperCase = 0;
    std::vector<ovak::UniChar> fAllowed;   // sorted, without repeats
    int32_t fAllowedMode = kAllowEverything;
    ovak::VString fLiteralText;
};

class VEntryFilterMask : public ovak::VObject, public ovak::IRefCountable {
public:
    VEntryFilterMask() = default;
    ~VEntryFilterMask() override;
    VEntryFilterMask(const VEntryFilterMask&) = delete;
    VEntryFilterMask& operator=(const VEntryFilterMask&) = delete;

    // A new mask (one count for the caller) compiled from the filter.
    static VEntryFilterMask* Create(const ovak::VString& inFilter, VDBLanguageContext* inContext,
                                    ovak::VString& outPlaceholder, unsigned char inKind);
    // Compiles the filter for a value kind (a named filter is resolved
    // first); outPlaceholder gets the text an empty masked entry shows.
    // Never fails: what it does not understand it skips.
    void SetFilter(const ovak::VString& inFilter, VDBLanguageContext* inContext, ovak::VString& outPlaceholder,
                   unsigned char inKind);
    const ovak::VString& GetFilter() const { return fFilter; }

    bool IsEmpty() const { return fGroups.empty(); }
    bool IsFree() const { return fGroups.size() == 1 && fGroups[0]->IsFree(); }
    const std::vector<std::unique_ptr<VEditFilterGroupMask>>& GetGroups() const { return fGroups; }

    // True for a positional mask (false for none, an empty or a free one).
    static bool IsMaskByCharacter(const VEntryFilterMask* inMask);
    // The number of input positions; -1 for none, an empty or a free mask.
    static int32_t CountExpectedChars(const VEntryFilterMask* inMask);
    // The characters of the input positions of a masked text (the text
    // itself for a free or empty mask, or an empty text); answers the
    // raw length.
    static int32_t AnalyseText(const VEntryFilterMask* inMask, const ovak::VString& inText, ovak::VString& outRaw);

    // Applies typed text (empty: deletion) to the selection [ioStart,
    // ioEnd); inDirection +1 forward, -1 backward, 0 none. Refused
    // characters are dropped; a positional mask never changes the length.
    void InsertText(ovak::VString& ioText, int32_t& ioStart, int32_t& ioEnd, const ovak::VString& inTyped,
                    int32_t inDirection) const;
    // Puts a selection on one input position of a positional mask (others
    // keep it); false only for a positional mask without input runs.
    bool AdjustSelectionRange(int32_t& ioStart, int32_t& ioEnd, int32_t inDirection) const;

private:
    void InsertFree(ovak::VString& ioText, int32_t& ioStart, int32_t& ioEnd, const ovak::VString& inTyped) const;
    void InsertPositional(ovak::VString& ioText, int32_t& ioStart, int32_t& ioEnd, const ovak::VString& inTyped,
                          int32_t inDirection) const;

    std::vector<std::unique_ptr<VEditFilterGroupMask>> fGroups;
    ovak::VString fFilter;
};

// Walks the groups of a mask, which it holds for its lifetime.
class VEditFilterGroupMaskIterator : public ovak::VObject {
public:
    explicit VEditFilterGroupMaskIterator(const VEntryFilterMask* inMask);
    ~VEditFilterGroupMaskIterator() override;
    VEditFilterGroupMaskIterator(const VEditFilterGroupMaskIterator&) = delete;
    VEditFilterGroupMaskIterator& operator=(const VEditFilterGroupMaskIterator&) = delete;

    // The current group, null past the end.
    VEditFilterGroupMask* Current() const;
    VEditFilterGroupMask* Next();
    // The first group holding the position (outOffset: its place in the
    // group), the iterator staying there; null when none does.
    VEditFilterGroupMask* FindByPos(int32_t inPos, int32_t* outOffset);
    // The group before the current one (none before the first, or with
    // fewer than two groups); when skipping literals, steps on over them
    // and answers none when it would stop on one.
    VEditFilterGroupMask* Previous(bool inSkipLiterals);
    // The last group, or the last input group when skipping literals.
    VEditFilterGroupMask* Last(bool inSkipLiterals);

private:
    const VEntryFilterMask* fMask;
    size_t fIndex = 0;
};

// The filter of one edited text, as its view asks for it.
class V8ZTextFilterDelegate : public ovak::VObject, public ovak::ITextFilterDelegate {
public:
    V8ZTextFilterDelegate() = default;
    ~V8ZTextFilterDelegate() override;
    V8ZTextFilterDelegate(const V8ZTextFilterDelegate&) = delete;
    V8ZTextFilterDelegate& operator=(const V8ZTextFilterDelegate&) = delete;

    int32_t Analyse(const ovak::VString& inText, ovak::VString& outRaw) override;
    void Format(ovak::VString& ioText, int32_t& ioStart, int32_t& ioEnd, const ovak::VString& inTyped,
                int32_t inAdjustment) override;
    void AdjustSelection(int32_t& ioStart, int32_t& ioEnd, int32_t inAdjustment) override;
    bool IsFilterEmpty() const override;
    bool IsMaskByCharacter() const override;

    // Compiles a new filter (an empty one leaves no mask); answers the
    // text an empty masked entry shows.
    const ovak::VString& SetEntryFilter(const ovak::VString& inFilter, VDBLanguageContext* inContext,
                                        unsigned char inKind);
    // The mask with one count for the caller, or null.
    VEntryFilterMask* RetainEntryFilterMask() const;
    const ovak::VString& GetPlaceholderText() const { return fPlaceholder; }

private:
    VEntryFilterMask* fMask = nullptr;   // one count
    ovak::VString fPlaceholder;
};
