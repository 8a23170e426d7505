// Input methods. ITextInputClient is what an input method talks to while
// it composes text: the marked text (composed, not yet typed) with its
// selection, the ranges, the text around the caret, the caret's rectangle
// on the screen and the character under a point. VIMEManager is the client
// of one window's content view: it composes over the text of the focused
// text element, its delegate (IIMEManagerDelegate), which shows the marked
// text in place of its selection; the element's own text is left alone
// until text is inserted, which ends the composition and types the text as
// text-input key events of the delegate's window, so that it goes the road
// of any typed text (entry filters, keystroke events). The display's input
// method, or a script headless, reaches a window's client through
// VWindowServer (PostMarkedText, PostCommittedText).
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class IIMEManagerDelegate;

// A range of characters: a location of kNotFound is no range.
struct VTextRange {
    static constexpr int32_t kNotFound = -1;
    int32_t fLocation = kNotFound;
    int32_t fLength = 0;
    bool IsNotFound() const { return fLocation < 0; }
    bool operator==(const VTextRange&) const = default;
};

class ITextInputClient {
public:
    virtual ~ITextInputClient() = default;
    virtual bool hasMarkedText() const = 0;
    // Positions of the text as it shows (the marked text in it).
    virtual VTextRange markedRange() const = 0;
    virtual VTextRange selectedRange() const = 0;
    // Marks inText (selecting inSelected within it) in place of the marked
    // text, else of inReplacement when given, else of the selection; an
    // empty text ends the composition without typing anything.
    virtual void setMarkedText(const VString& inText, VTextRange inSelected, VTextRange inReplacement) = 0;
    // The marked text is typed as it stands.
    virtual void unmarkText() = 0;
    virtual std::vector<VString> validAttributesForMarkedText() const = 0;
    // The text of a range, clipped to the text (outActual: what was taken).
    virtual VString attributedSubstringForProposedRange(VTextRange inRange, VTextRange* outActual) const = 0;
    // Ends the composition and types inText in place of inReplacement when
    // given (an empty text deletes it), else of the selection.
    virtual void insertText(const VString& inText, VTextRange inReplacement) = 0;
    // The character under a global point, kNotFound for none.
    virtual int32_t characterIndexForPoint(const VPoint& inGlobal) const = 0;
    // The global rectangle of the first line of a range (the caret for an
    // empty one); the zero rectangle without text.
    virtual VRect firstRectForCharacterRange(VTextRange inRange, VTextRange* outActual) const = 0;
    // An editing command of the input method ("insertNewline", "insertTab",
    // "deleteBackward", "deleteForward", "moveLeft", "moveRight", "moveUp",
    // "moveDown", "cancelOperation"): typed as its key; false when unknown.
    virtual bool doCommandBySelector(const VString& inCommand) = 0;
};

class VIMEManager : public ITextInputClient {
public:
    VIMEManager() = default;
    VIMEManager(const VIMEManager&) = delete;
    VIMEManager& operator=(const VIMEManager&) = delete;

    // The focused text element (not owned; null for none; it leaves before
    // it goes away). A change ends any composition without typing it.
    void SetDelegate(IIMEManagerDelegate* inDelegate);
    IIMEManagerDelegate* GetDelegate() const { return fDelegate; }
    // Raised at each change of delegate (the display's input method is
    // reset when it moves).
    uint32_t GetDelegateStamp() const { return fDelegateStamp; }
    // Elements that take no text (buttons, check boxes) switch the input
    // method off: keys then go straight to the window.
    void EnableIME() { fEnabled = true; }
    void DisableIME();
    bool IsIMEEnabled() const { return fEnabled; }

    // The marked text and its selection (within it).
    const VString& GetMarkedText() const { return fMarked; }
    VTextRange GetMarkedSelection() const { return fMarkedSelection; }
    // The delegate's text as it shows: the marked text in place of the
    // selection; outMarkedStart is where it starts (the selection start
    // without marked text). False without a delegate that has text.
    bool GetComposedText(VString& outText, int32_t& outMarkedStart) const;

    // ITextInputClient.
    bool hasMarkedText() const override { return !fMarked.IsEmpty(); }
    VTextRange markedRange() const override;
    VTextRange selectedRange() const override;
    void setMarkedText(const VString& inText, VTextRange inSelected, VTextRange inReplacement) override;
    void unmarkText() override;
    std::vector<VString> validAttributesForMarkedText() const override;
    VString attributedSubstringForProposedRange(VTextRange inRange, VTextRange* outActual) const override;
    void insertText(const VString& inText, VTextRange inReplacement) override;
    int32_t characterIndexForPoint(const VPoint& inGlobal) const override;
    VRect firstRectForCharacterRange(VTextRange inRange, VTextRange* outActual) const override;
    bool doCommandBySelector(const VString& inCommand) override;

private:
    void _ClearMarked();

    IIMEManagerDelegate* fDelegate = nullptr;
    uint32_t fDelegateStamp = 0;
    bool fEnabled = true;
    VString fMarked;
    VTextRange fMarkedSelection{0, 0};
};

}   // namespace ovak
