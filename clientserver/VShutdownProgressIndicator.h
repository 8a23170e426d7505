// A remote client's countdown of its server's shutdown: a progress window
// titled "Shutting Down Server" whose value is the seconds left and whose
// message is the server's, updated at each notice and ended when the
// shutdown is cancelled or the client goes.
// Thread rule: the task that handles the shutdown notices (the
// controller's process) uses it.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZProgressIndicator;

class VShutdownProgressIndicator : public VObject {
public:
    VShutdownProgressIndicator();
    ~VShutdownProgressIndicator() override;
    VShutdownProgressIndicator(const VShutdownProgressIndicator&) = delete;
    VShutdownProgressIndicator& operator=(const VShutdownProgressIndicator&) = delete;

    // Shows or updates the countdown: the seconds left before the shutdown
    // time (inSeconds without one); true while the window's session runs.
    bool Progress(const VTime& inShutdownTime, int32_t inSeconds, const VString& inMessage);
    void Terminate();

    // The window (null before the first notice or after Terminate).
    V8ZProgressIndicator* GetWindow() const { return fWindow.Get(); }
    const VString& GetMessage() const { return fMessage; }
    bool IsAttentionRequested() const { return fAttentionRequested; }

private:
    VRefPtr<V8ZProgressIndicator> fWindow;
    bool fSession = false;   // handed to the window's session: not interruptible
    bool fAttentionWanted = true;
    bool fAttentionRequested = false;
    VString fMessage;
};

}   // namespace ovak
