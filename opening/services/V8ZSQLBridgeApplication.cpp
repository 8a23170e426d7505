// The SQL bridge's calls that reach the application itself rather than the
// open database: the application's localization manager, and the test call
// of the project method "Method81". They live with the application's
// services because the localization manager is the opening's.
#include "database/services/VComponentBridgeSQL.h"

#include <memory>
#include <vector>

#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VValue.h"

namespace ovak {

V8ZLocalizationManager* VComponentBridgeSQL::RetainLocalizationManager() const
{
    V8ZLocalizationManager* manager = GetApplicationLocalizationManager();
    if (manager != nullptr)
        manager->Retain();
    return manager;
}

void VComponentBridgeSQL::Test()
{
    std::unique_ptr<VB8ZMethodRunner> runner(NewB8ZMethodRunner());
    if (!runner || !runner->SetMethodName(VString("Method81")))
        return;
    VValueSingle* result = nullptr;
    (void)runner->ExecuteMethod(std::vector<VValueSingle*>(), GetTypeKind(0), result);
    delete result;
}

}  // namespace ovak
