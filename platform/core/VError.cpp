// Error objects and the per-task error stack (thread-local: a task is a thread).
#include "platform/core/VError.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace ovak {

VErrorBase::VErrorBase(VError inCode, VError inNativeCode) : fCode(inCode), fNativeCode(inNativeCode) {}

VErrorBase::~VErrorBase()
{
    if (fBag != nullptr)
        fBag->Release();
}

void VErrorBase::GetErrorDescription(VString& outText) const
{
    OsType comp = GetComponent();
    char sig[5] = {char(comp >> 24), char(comp >> 16), char(comp >> 8), char(comp), 0};
    for (char& c : sig)
        if (c != 0 && (c < 32 || c > 126))
            c = '?';
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%s %d]", sig, int(int32_t(GetNumber())));
    outText.FromCString(buf);
    VString words = fMessage;
    if (words.IsEmpty()) {
        if (const ErrorLocalizer localizer = GetErrorLocalizer(comp);
            localizer != nullptr && !localizer(GetNumber(), words))
            words.Clear();
    }
    if (!words.IsEmpty()) {
        outText.AppendUniChar(' ');
        outText.AppendString(words);
    }
}

namespace {

// The registered localizers: a few components, set at start-up.
struct ErrorLocalizers {
    std::mutex fMutex;
    std::vector<std::pair<OsType, ErrorLocalizer>> fEntries;
};

ErrorLocalizers& Localizers()
{
    static ErrorLocalizers sLocalizers;
    return sLocalizers;
}

}   // namespace

void SetErrorLocalizer(OsType inComponent, ErrorLocalizer inLocalizer)
{
    ErrorLocalizers& all = Localizers();
    std::lock_guard<std::mutex> lock(all.fMutex);
    auto& entries = all.fEntries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == inComponent; }),
                  entries.end());
    if (inLocalizer != nullptr)
        entries.emplace_back(inComponent, inLocalizer);
}

ErrorLocalizer GetErrorLocalizer(OsType inComponent)
{
    ErrorLocalizers& all = Localizers();
    std::lock_guard<std::mutex> lock(all.fMutex);
    for (const auto& e : all.fEntries)
        if (e.first == inComponent)
            return e.second;
    return nullptr;
}

VErrorContext& VErrorContext::CurrentFirst()
{
    thread_local VErrorContext sContext;
    tCurrent = &sContext;
    return sContext;
}

VErrorContext::~VErrorContext()
{
    // The thread's own stack, destroyed as its thread ends: later asks
    // take the first path again, as they did before.
    if (tCurrent == this)
        tCurrent = nullptr;
}

void VErrorContext::Push(VErrorBase* inRetainedError)
{
    if (inRetainedError == nullptr)
        return;
    VRefPtr<VErrorBase> held(inRetainedError, false);
    if (IsSilent())
        return;
    if (fErrors.size() >= kMaxKept) {
        // The oldest of the recent errors goes; the first ones stay.
        fErrors.erase(fErrors.begin() + kKeptFirst);
        ++fDropped;
    }
    fErrors.push_back(std::move(held));
}

void VErrorContext::TruncateTo(size_t inDepth)
{
    if (inDepth >= GetDepth())
        return;
    // Kept error p stands at depth p below kKeptFirst, at p + fDropped above.
    size_t kept = inDepth;
    if (inDepth > kKeptFirst)
        kept = inDepth > kKeptFirst + fDropped ? inDepth - fDropped : kKeptFirst;
    kept = std::min(kept, fErrors.size());
    fErrors.resize(kept);
    fDropped = inDepth - kept;
}

bool VErrorContext::Contains(VError inCode) const
{
    for (const auto& e : fErrors)
        if (e->GetError() == inCode)
            return true;
    return false;
}

void _PushRetainedError(VErrorBase* inRetainedError, uint64_t) noexcept
{
    try {
        VErrorContext::Current().Push(inRetainedError);
    } catch (...) {
        // Out of memory while recording an error: the error is dropped.
    }
}

VError vThrowError(VError inCode)
{
    _PushRetainedError(new VErrorBase(inCode));
    return inCode;
}

VError vThrowError(VError inCode, const VString& inMessage)
{
    auto* err = new VErrorBase(inCode);
    err->SetMessage(inMessage);
    _PushRetainedError(err);
    return inCode;
}

VError vGetLastError()
{
    return VErrorContext::Current().GetLastErrorCode();
}

}  // namespace ovak
