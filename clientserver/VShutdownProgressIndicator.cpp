// The shutdown countdown (see VShutdownProgressIndicator.h).
#include "clientserver/VShutdownProgressIndicator.h"

#include "opening/progress/V8ZProgressIndicator.h"

namespace ovak {

namespace {

// The window's option value: shown at once, placed as the progress windows are.
constexpr uint32_t kCountdownOptions = 4;

}   // namespace

VShutdownProgressIndicator::VShutdownProgressIndicator() = default;
VShutdownProgressIndicator::~VShutdownProgressIndicator() { Terminate(); }

bool VShutdownProgressIndicator::Progress(const VTime& inShutdownTime, int32_t inSeconds, const VString& inMessage)
{
    int64_t remaining = inSeconds;
    if (!inShutdownTime.IsNullDate()) {
        remaining = (inShutdownTime.GetStamp() - VTime::Now().GetStamp()) / 1000;
        if (remaining < 0)
            remaining = 0;
    }
    fMessage = inMessage;
    // The application runs in the foreground (headless, always): the
    // attention counts as asked, so that no later notice asks for it.
    if (fAttentionWanted && !fAttentionRequested)
        fAttentionRequested = true;
    if (!fWindow) {
        fWindow = AdoptRef(new V8ZProgressIndicator(VString(), VString("Shutting Down Server"),
                                                    ProgressIndicatorType(0), fSession ? 0 : kCountdownOptions));
        fWindow->BeginSession(remaining, fMessage, fSession);
    }
    fWindow->SetMessage(fMessage);
    (void)fWindow->Progress(remaining);
    return fWindow->GetLevelCount() > 0;
}

void VShutdownProgressIndicator::Terminate()
{
    if (fWindow && fWindow->GetLevelCount() > 0)
        fWindow->EndSession();
    fAttentionRequested = false;
    fMessage.Clear();
    fWindow = nullptr;
}

}   // namespace ovak
