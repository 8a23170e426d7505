// The application's English strings (app_resources/en.lproj), installed as
// the application's localization manager while an instance lives, as
// start-up installs them; the previous manager comes back after. Needs
// OVAK_SOURCE_DIR, as the test programs define it.
#pragma once

#include "opening/VXliffLocalizationManager.h"

class ApplicationStrings {
public:
    ApplicationStrings()
        : fStrings(ovak::AdoptRef(ovak::VXliffLocalizationManager::Create(OVAK_SOURCE_DIR "/app_resources/en.lproj")))
    {
        fPrevious = ovak::GetApplicationLocalizationManager();
        if (fPrevious != nullptr)
            fPrevious->Retain();
        ovak::SetApplicationLocalizationManager(fStrings.Get());
    }
    ~ApplicationStrings()
    {
        ovak::SetApplicationLocalizationManager(fPrevious);
        if (fPrevious != nullptr)
            fPrevious->Release();
    }
    ApplicationStrings(const ApplicationStrings&) = delete;
    ApplicationStrings& operator=(const ApplicationStrings&) = delete;
    ovak::V8ZLocalizationManager* Get() const { return fStrings.Get(); }

private:
    ovak::VRefPtr<ovak::VXliffLocalizationManager> fStrings;
    ovak::V8ZLocalizationManager* fPrevious = nullptr;
};
