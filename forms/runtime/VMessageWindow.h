// The message window of a process: a data entry of the process's current
// window into which methods write text. The text position, the message
// font and its measures live with the data entry; what is written is kept
// as a short list of drawing operations (fills, text runs, the framed box)
// replayed over the form whenever the window draws, so that scrolling a
// line up and overwriting a place behave as on a terminal.
// Thread rule: the process that owns the window, on the main task.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

class saisierec_runtime;
class VCurrentForm;

namespace ovak {

class VFilePath;
class VGraphicContext;
struct runtime8zLink;

class VMessageDialogInfo : public VObject, public IRefCountable {
public:
    // The message font with its measures: the width of "m", the normalised
    // line height and the ascent.
    VMessageDialogInfo();

    VPoint fPosition;   // the text position, in form coordinates
    VRefPtr<VFont> fFont;
    double fCharWidth = 0;
    double fLineHeight = 0;
    double fAscent = 0;

    double TextWidth(const VString& inText) const;

    // Fills the rectangle; what lay wholly inside it is forgotten.
    void Fill(const VRect& inRect, const VColor& inColor);
    // A run of text whose top left corner is at inTopLeft.
    void Text(const VString& inText, const VPoint& inTopLeft, double inWidth);
    // The framed box of a message written alone in its window.
    void Box(const VRect& inBox, const VColor& inBackground, const VString& inText);
    // A picture of a record's form over the rectangle.
    void Snapshot(VGraphicContext* inImage, const VRect& inRect);
    // The content of the bounds moves inBy up; the band at the bottom is
    // filled white.
    void ScrollUp(const VRect& inBounds, double inBy);
    // Draws the operations, clipped to the bounds.
    void Replay(VGraphicContext& ioContext, const VRect& inBounds) const;
    size_t CountOperations() const { return fOperations.size(); }

private:
    struct Operation {
        enum Kind { kFill, kText, kFrame, kTextBox, kSnapshot } fKind = kFill;
        VRect fRect;
        VColor fColor;
        VString fText;
        VRefPtr<VGraphicContext> fImage;
    };
    std::vector<Operation> fOperations;
};

// The message window of the calling process (made in its current window
// when none shows there), or null when the process has no window.
saisierec_runtime* FetchDialogForMessage(runtime8zLink* inLink);
// The message information of a data entry, made on first use.
VMessageDialogInfo* FetchMessageDialogInfo(saisierec_runtime* inEntry);
// Closes a message window made for the purpose and forgets it.
void CloseMessageWindow(saisierec_runtime* inEntry);

// The message window, record display, progress message and user form
// commands.
void InstallMessageWindowCommands();

// The editor of user forms that Edit form opens: it edits the user form of
// the designated form in a modal window, with the object library of the
// path when one opens there (an empty path: none), and answers 0 or an
// error code, with whether the user saved the form. The form editor
// installs it; without one, Edit form raises the no-binary-layout error.
using UserFormEditor = int32_t (*)(const VCurrentForm& inForm, const VFilePath& inLibraryPath, bool& outModified);
void SetUserFormEditor(UserFormEditor inEditor);

}   // namespace ovak
