// VFormEditorPref: the form editor preferences that every project form
// editor reads: the keyboard step, magnetic alignment, auto-scroll, what the
// editor shows (limits, rulers, paper, inherited form, page 0, markers and
// their labels), the marker colour and the badges shown by default. One
// object, held by the editor manager and shared by its editors; each editor
// may override the magnetic alignment for itself.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPreferences;

class VFormEditorPref : public VObject, public IRefCountable {
public:
    VFormEditorPref() = default;

    // Reads the form editor keys of the preferences; nothing for null.
    void Load(const VPreferences* inPreferences);

    int16_t fKeyboardStep = 20;
    bool fMagneticGrid = true;
    // Off until loaded, as the stored preference is by default: a move
    // leaving the editing area goes on as a drag out of the window.
    bool fAutoScroll = false;
    bool fLimits = false;
    bool fRulers = false;
    bool fPaper = false;
    bool fInheritedForm = false;
    bool fPage0 = false;
    bool fMarkers = false;
    bool fMarkerLabels = false;
    VColor fMarkerColor{0, 0, 0, 255};
    uint32_t fDefaultExtraDescription = 1;
    // Changes with every load, and differs between two preference objects:
    // whoever caches these values knows when to read them again.
    uint64_t fVersion = NextVersion();

private:
    static uint64_t NextVersion();
};

}   // namespace ovak
