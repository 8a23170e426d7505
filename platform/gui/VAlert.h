// Alerts: a message with buttons, run modally or with a completion, and
// the request for the user's attention. Headless, each alert is a question
// of the scripted answers (its title, message and buttons recorded); the
// answer is a button index. A missing answer, or one that names no button,
// is the alert's cancel: its cancel button, or none (-1). On a display the
// window backend asks the user in a modal dialog of its own instead.
// Thread rule: main task and cooperative processes; the scripted answers lock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"

namespace ovak {

struct VAlertDescription {
    VString fTitle;
    VString fMessage;
    VString fDetail;                 // the informative text under the message
    std::vector<VString> fButtons;   // first is the default; none: one "OK"
    int32_t fCancelButton = -1;      // the button Escape stands for; -1 none
    VWindow fParent;                 // a sheet of that window; null: a window of its own
};

class VAlert {
public:
    // Runs the alert; the index of the chosen button, or fCancelButton
    // (which may be -1) when cancelled.
    [[nodiscard]] static int32_t Run(const VAlertDescription& inAlert);
    // Runs it without waiting; inCompletion receives the chosen button's
    // number from 1, or 0 when cancelled. Headless it completes at once.
    static void AlertAsync(const VAlertDescription& inAlert, std::function<void(int32_t)> inCompletion);

    // A message with one "OK" button.
    static void Alert(const VString& inMessage, const VString& inDetail = VString(), const VWindow& inParent = {});
    static void OkAlert(const VString& inTitle, const VString& inMessage, const VWindow& inParent = {});
    // "Yes" and "No"; true for Yes. Cancelled: No.
    [[nodiscard]] static bool YesNoAlert(const VString& inMessage, const VString& inDetail = VString(),
                                         const VWindow& inParent = {});
    // "Yes", "No" and "Cancel": ioAnswer becomes 1 Yes, 0 No, 2 Cancel.
    static void SaveChangesAlert(const VString& inTitle, const VString& inMessage, int32_t& ioAnswer,
                                 const VWindow& inParent = {});

    // Asks the system to draw the user's attention to the application
    // (urgent: until the user comes). Headless, counted.
    static void RequestUserAttention(bool inUrgent);
    static int32_t GetAttentionRequestCount();
    static void ResetAttentionRequests();
};

}  // namespace ovak
