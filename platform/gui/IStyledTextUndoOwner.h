// What the owner of a styled-text view keeps beside the view's text (the
// document the view shows) and gives the view's undo steps.
// Thread rule: as the view (main task).
#pragma once

#include <memory>

namespace ovak {

// What the owner of a view keeps beside the text (the document the view
// shows): an undo step of the owner's change holds the state the owner gave
// before it, and undoing or redoing that step gives the owner back a state
// it captured.
class IStyledTextUndoOwner {
public:
    virtual ~IStyledTextUndoOwner() = default;
    [[nodiscard]] virtual std::shared_ptr<const void> CaptureUndoState() = 0;
    virtual void RestoreUndoState(const std::shared_ptr<const void>& inState) = 0;
};

}   // namespace ovak
