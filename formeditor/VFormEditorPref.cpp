// The form editor preferences read from the preferences' form editor keys.
#include "formeditor/detail/VFormEditorPref.h"

#include <atomic>

#include "prefs/V8ZPrefsKeys.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

// Copies the form editor settings from the preferences store into members, and stamps each load
// with a number from one process-wide counter, so holders of an earlier number can tell that the
// values were read again.
uint64_t VFormEditorPref::NextVersion()
{
    // Atomic, so two threads loading at once still get different numbers; the first one handed out
    // is 1.
    static std::atomic<uint64_t> sVersions{0};
    return ++sVersions;
}

void VFormEditorPref::Load(const VPreferences* inPreferences)
{
    // Without preferences all members, the version included, keep what they had.
    if (inPreferences == nullptr)
        return;
    fVersion = NextVersion();
    fKeyboardStep = int16_t(inPreferences->GetValue(PrefsFormEditor::step_using_keyboard));
    fAutoScroll = inPreferences->GetValue(PrefsFormEditor::auto_scroll) == 1;
    fMagneticGrid = inPreferences->GetValue(PrefsFormEditor::auto_alignment);
    fLimits = inPreferences->GetValue(PrefsFormEditor::limits);
    fRulers = inPreferences->GetValue(PrefsFormEditor::rulers);
    fPaper = inPreferences->GetValue(PrefsFormEditor::paper);
    fInheritedForm = inPreferences->GetValue(PrefsFormEditor::inherited_form);
    fPage0 = inPreferences->GetValue(PrefsFormEditor::page_0);
    fMarkers = inPreferences->GetValue(PrefsFormEditor::markers);
    fMarkerLabels = inPreferences->GetValue(PrefsFormEditor::marker_labels);
    fMarkerColor = VColor(uint8_t(inPreferences->GetValue(PrefsFormEditor::MarkerColor::red)),
                          uint8_t(inPreferences->GetValue(PrefsFormEditor::MarkerColor::green)),
                          uint8_t(inPreferences->GetValue(PrefsFormEditor::MarkerColor::blue)), 255);
    const uint32_t shown = uint32_t(inPreferences->GetValue(PrefsFormEditor::default_shield));
    // Values from 1024 up become 1, while 1023 stays; a stored -1 turns into a huge unsigned
    // number and so also ends as 1.
    fDefaultExtraDescription = shown >= 1024 ? 1 : shown;
}

}   // namespace ovak
