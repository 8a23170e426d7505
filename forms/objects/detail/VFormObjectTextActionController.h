// The standard actions of a text entry: the edit actions (cut, copy,
// paste, clear, undo, redo, select all), the character styles of a
// multi-style text (bold, italic, underline, strike-through, size, text
// and background colours), and its expressions (compute, freeze, show
// their sources). The controller keeps the states it computed, keyed by
// action, until the next invocation or full status pass, and the style of
// the selection, gathered when first needed: a status pass in deferred
// mode (after an invocation, until the text or the selection changes)
// answers from that cache.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>

#include "forms/actions/V8ZActionManager.h"
#include "forms/actions/detail/StdActionURL.h"
#include "platform/core/VObject.h"
#include "platform/text/VStyledText.h"

class VFormObject_TextEdit;
namespace ovak {
class VColor;
class VStyledTextEditView;
}   // namespace ovak

class VFormObjectTextActionController : public ovak::VObject {
public:
    explicit VFormObjectTextActionController(VFormObject_TextEdit* inObject) : fObject(inObject) {}
    ~VFormObjectTextActionController() override;

    // Performs the action; true when it is one of the controller's (also
    // when it changed nothing).
    virtual bool IAH_InvokeAction(const ovak::VString& inAction);
    // Fills the state, display name and value of every action of the
    // collection that is the controller's.
    virtual void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates);

    // The state of one action; false when it is not the controller's.
    virtual bool _GetActionStatus(const ovak::stCompositeAction& inAction, ovak::V8ZUIState& ioState,
                                  ovak::VStyledTextEditView* inView, int32_t inStart, int32_t inEnd, bool inCanEdit,
                                  bool inIsMultistyle, bool inIsPassword);
    virtual bool _InvokeAction(const ovak::stCompositeAction& inAction);
    // The cached state (with its display name and value for update); false
    // when it is not cached, or when not forced outside deferred mode.
    virtual bool _GetDeferredActionStatus(const ovak::VString& inAction, ovak::V8ZUIState& outState, bool inForce,
                                          ovak::VString* outDisplayName = nullptr,
                                          ovak::VString* outValueForUpdate = nullptr);
    // The style of the selection and the states of the four style actions.
    virtual bool _UpdateFontStyles(ovak::VStyledTextEditView* inView);
    virtual void _SetActionsStatusDirty();

    // A CSS colour ("#RRGGBB", "rgb(…)", a name; "transparent" for a
    // background); false when it does not parse.
    static bool _ParseFontColorFromCSS(const ovak::VString& inValue, uint32_t& outARGB, bool inBackground);
    static void _SerializeFontColorToCSS(uint32_t inARGB, ovak::VString& outValue, bool inBackground);
    // A font size as a CSS length in points ("12pt", "10.5 PT"); false for
    // another unit, a size not above 0 or a text that is no number.
    static bool _ParseFontSizeFromCSS(const ovak::VString& inValue, double& outPoints);

    const ovak::V8ZActionUIStateCollection& GetStatusCache() const { return fCache; }
    bool AreFontStylesValid() const { return fFontStylesValid; }
    // How many times the selection's style was gathered (for tests of the
    // cache).
    int32_t GetFontStyleUpdateCount() const { return fFontStyleUpdates; }

private:
    void Cache(const ovak::VString& inAction, const ovak::V8ZUIState& inState, const ovak::VString& inValue);
    void ComputeInto(ovak::V8ZActionUIState& ioEntry, ovak::VStyledTextEditView* inView, int32_t inStart, int32_t inEnd,
                     bool inCanEdit, bool inIsMultistyle, bool inIsPassword);

    VFormObject_TextEdit* fObject;
    ovak::V8ZActionUIStateCollection fCache;
    bool fFontStylesValid = false;
    ovak::VTextStyle fTextStyle;
    uint32_t fMixed = 0;
    int32_t fFontStyleUpdates = 0;
};
