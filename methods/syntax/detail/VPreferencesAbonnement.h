// The subscriber that keeps one code area in step with the method editor
// preferences: made with the area, it applies the syntax service's font,
// colours and display options at once and again each time the service
// says the preferences changed.
// Thread rule: made, told and destroyed on the code area's task; the
// service's signal is delivered to that task.
#pragma once

#include "platform/core/VObject.h"

namespace ovak {

class CCodeEditorDocumentArea;
class VLegacyLanguageSyntax;

class VPreferencesAbonnement : public VObject {
public:
    VPreferencesAbonnement(CCodeEditorDocumentArea* inArea, VLegacyLanguageSyntax* inSyntax);
    ~VPreferencesAbonnement() override;
    VPreferencesAbonnement(const VPreferencesAbonnement&) = delete;
    VPreferencesAbonnement& operator=(const VPreferencesAbonnement&) = delete;

    void PrefsChanged();

private:
    VLegacyLanguageSyntax* fSyntax;   // not owned
    CCodeEditorDocumentArea* fArea;   // not owned
};

}   // namespace ovak
