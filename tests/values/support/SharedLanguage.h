// Test support: the shared English language definition (the one formula
// tokenizing reads) and the application's English string lists, set up once
// per test executable.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "language/definition/VLegacyLanguage.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VFilePath.h"

namespace values_test {

// Loads the English strings and the language definition on the first InitSharedLanguage call;
// later calls only check the stored result again. The pointer held here is filled by that call and
// read back by the host callback, so both use one manager.
inline ovak::VXliffLocalizationManager*& SharedLocalization()
{
    static ovak::VXliffLocalizationManager* sManager = nullptr;
    return sManager;
}

inline bool SharedResources(ovak::VFilePath& outPath)
{
    outPath = ovak::VFilePath(ovak::VString(OVAK_SOURCE_DIR "/app_resources/"));
    return true;
}

inline void InitSharedLanguage()
{
    // The static's initializer runs once, so a failed load is remembered, not retried, and every
    // later caller fails too.
    static bool sDone = [] {
        auto*& manager = SharedLocalization();
        manager = ovak::VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
        if (manager == nullptr)
            return false;
        ovak::SetApplicationLocalizationManager(manager);
        ovak::VLanguageHost host = ovak::VLanguage_GetHost();
        host.fGetResourcesFolder = &SharedResources;
        host.fGetApplicationLocalizationManager = [] {
            return static_cast<ovak::ILanguageLocalization*>(SharedLocalization());
        };
        ovak::VLanguage_SetHost(host);
        return ovak::VLegacyLanguage::sInstance.Init(manager, true);
    }();
    // A fatal assertion returns from this function only; a caller must check for the failure
    // itself to stop.
    ASSERT_TRUE(sDone) << "the shared language definition did not load";
}

}  // namespace values_test
