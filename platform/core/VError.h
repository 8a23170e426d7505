// Toolbox errors: an error object (VErrorBase) carries a 64-bit code (a
// four-character component signature and a number) and a bag of named
// parameters; failures are pushed on the error stack of the current task
// (every task is a thread, so the stack is thread-local). Code returns
// success flags or codes; exceptions never carry these failures.
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VValueBag;

class VErrorBase : public VObject, public IRefCountable {
public:
    explicit VErrorBase(VError inCode, VError inNativeCode = 0);
    ~VErrorBase() override;

    [[nodiscard]] VError GetError() const { return fCode; }
    OsType GetComponent() const { return ErrorComponent(fCode); }
    uint32_t GetNumber() const { return ErrorNumber(fCode); }
    [[nodiscard]] VError GetNativeError() const { return fNativeCode; }

    // The named parameters of the error ("database_name", "path", ...);
    // created on first use. Defined with the value bag.
    VValueBag& GetBag();
    const VValueBag* GetBagIfAny() const;
    // Shortcuts for the most common parameter kinds.
    void SetString(const char* inName, const VString& inValue);
    void SetLong(const char* inName, int32_t inValue);
    bool GetString(const char* inName, VString& outValue) const;

    // A one-line text for logs: "[COMP n] message", the words of the
    // component's localizer standing for a missing message.
    virtual void GetErrorDescription(VString& outText) const;
    void SetMessage(const VString& inText) { fMessage = inText; }
    const VString& GetMessage() const { return fMessage; }

private:
    VError fCode;
    VError fNativeCode;
    VString fMessage;
    // The parameter bag, held through its counting base so that this header
    // needs no bag declaration (the bag members live with the bag code).
    IRefCountable* fBag = nullptr;
};

// The words of an error number of one component, given by the layer that
// knows them (the language registers the localized texts of its numbers):
// false when it has none. An error without a message of its own describes
// itself with them. Registered at start-up, before tasks read them; a
// registration replaces the component's earlier one, null removes it.
using ErrorLocalizer = bool (*)(uint32_t inNumber, VString& outText);
void SetErrorLocalizer(OsType inComponent, ErrorLocalizer inLocalizer);
ErrorLocalizer GetErrorLocalizer(OsType inComponent);

// The error stack of one task. Thread rule: only its own thread uses it.
class VErrorContext {
public:
    // A reader that pushes an error per bad item must not grow the stack
    // without bound: the stack keeps the first kKeptFirst errors (the
    // cause) and the kKeptLast most recent ones; those in between are
    // dropped and counted.
    static constexpr size_t kKeptFirst = 16;
    static constexpr size_t kKeptLast = 240;
    static constexpr size_t kMaxKept = kKeptFirst + kKeptLast;

    ~VErrorContext();

    // The stack of the calling thread's task. Inline, as every command line
    // asks for it: after the thread's first call, one read of the thread's
    // own pointer to it.
    static VErrorContext& Current()
    {
        if (VErrorContext* current = tCurrent) [[likely]]
            return *current;
        return CurrentFirst();
    }

    void Push(VErrorBase* inRetainedError);   // takes over the caller's count
    bool IsEmpty() const { return fErrors.empty(); }
    // The errors kept (at most kMaxKept).
    size_t GetCount() const { return fErrors.size(); }
    // How many errors were dropped from the middle of the stack.
    size_t GetDroppedCount() const { return fDropped; }
    // The last error pushed, or null.
    VErrorBase* GetLast() const { return fErrors.empty() ? nullptr : fErrors.back().Get(); }
    [[nodiscard]] VError GetLastErrorCode() const { return fErrors.empty() ? VE_OK : fErrors.back()->GetError(); }
    // 1-based among the kept errors, oldest first; null outside 1..count.
    VErrorBase* GetNth(size_t inIndex) const
    {
        return (inIndex < 1 || inIndex > fErrors.size()) ? nullptr : fErrors[inIndex - 1].Get();
    }
    bool Contains(VError inCode) const;
    void Clear()
    {
        fErrors.clear();
        fDropped = 0;
    }
    // Depth markers let a callee's errors be dropped or kept as a group. A
    // depth counts every error pushed, dropped ones too, so a marker stays
    // right when the stack is full.
    size_t GetDepth() const { return fErrors.size() + fDropped; }
    void TruncateTo(size_t inDepth);
    // While above zero, pushes are dropped (silent sections).
    void Silence(bool inSilent) { fSilent += inSilent ? 1 : -1; }
    bool IsSilent() const { return fSilent > 0; }

private:
    // Makes the thread's stack at its first use and keeps its address.
    static VErrorContext& CurrentFirst();
    // The thread's stack once made; null before and after its life. The
    // initial-exec model: every library is linked into the executable.
    [[gnu::tls_model("initial-exec")]] static constinit inline thread_local VErrorContext* tCurrent = nullptr;

    std::vector<VRefPtr<VErrorBase>> fErrors;
    size_t fDropped = 0;   // errors dropped after the first kKeptFirst
    int fSilent = 0;
};

// While it lives, errors pushed on the current task's stack are dropped as
// they come (a look-up whose failure is an answer, not a fault).
// Thread rule: made and ended on one task.
class StErrorSilence {
public:
    StErrorSilence() : fStack(VErrorContext::Current()) { fStack.Silence(true); }
    ~StErrorSilence() { fStack.Silence(false); }
    StErrorSilence(const StErrorSilence&) = delete;
    StErrorSilence& operator=(const StErrorSilence&) = delete;

private:
    VErrorContext& fStack;
};

// Marks the depth of the current task's error stack, so that a caller can
// tell whether its callees pushed errors and drop them as a group when it
// chooses to (a mark keeps them otherwise).
// Thread rule: made and ended on one task.
class StErrorMark {
public:
    StErrorMark() : fStack(VErrorContext::Current()), fDepth(fStack.GetDepth()) {}
    StErrorMark(const StErrorMark&) = delete;
    StErrorMark& operator=(const StErrorMark&) = delete;

    // Something was pushed since the mark.
    bool HasErrors() const { return fStack.GetDepth() > fDepth; }
    // How many errors were pushed since the mark (dropped ones too).
    size_t GetPushedCount() const { return fStack.GetDepth() > fDepth ? fStack.GetDepth() - fDepth : 0; }
    size_t GetDepth() const { return fDepth; }
    // The 1-based index of the first error kept among those pushed since
    // the mark, or 0 when none was (a full stack keeps its first errors and
    // drops from the middle).
    size_t GetFirstPushedIndex() const
    {
        if (!HasErrors())
            return 0;
        const size_t dropped = fStack.GetDroppedCount();
        const size_t first = fDepth >= dropped ? fDepth - dropped + 1 : 1;
        return first <= fStack.GetCount() ? first : 0;
    }
    VErrorBase* GetFirstPushed() const { return fStack.GetNth(GetFirstPushedIndex()); }
    // An error of that code is among those kept since the mark.
    bool HasPushed(VError inCode) const
    {
        const size_t first = GetFirstPushedIndex();
        for (size_t i = first; first != 0 && i <= fStack.GetCount(); ++i)
            if (fStack.GetNth(i)->GetError() == inCode)
                return true;
        return false;
    }
    void Drop() { fStack.TruncateTo(fDepth); }

protected:
    VErrorContext& Stack() const { return fStack; }

private:
    VErrorContext& fStack;
    size_t fDepth;
};

// A mark whose errors are dropped when it ends (or at Drop()), so a caller
// that answers with its own code or report leaves nothing of its callees
// behind.
// Thread rule: made and ended on one task.
class StErrorDrop : public StErrorMark {
public:
    StErrorDrop() = default;
    ~StErrorDrop() { Drop(); }
};

// Pushes an error object onto the current task's stack, taking over the
// caller's count. Never throws.
void _PushRetainedError(VErrorBase* inRetainedError, uint64_t inWord = 0) noexcept;

// Builds a VErrorBase for the code, pushes it, and returns the code, so that
// `return vThrowError(VE_...)` reads naturally.
VError vThrowError(VError inCode);
VError vThrowError(VError inCode, const VString& inMessage);
[[nodiscard]] VError vGetLastError();

}  // namespace ovak
