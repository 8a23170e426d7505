// The language context's temporary variables of forms.
#include "values/context/VDBLanguageContext.h"

#include "values/context/VDBLanguageServices.h"

void VDBLanguageContext::RemoveTemporaryVariables(uint32_t inContextID)
{
    VDBLanguageServices* services = GetServices();
    std::erase_if(fTemporaryVariables, [&](const std::pair<uint32_t, std::string>& inVariable) {
        if (inVariable.first != inContextID)
            return false;
        if (services != nullptr)
            (void)services->RemoveVariable(1, reinterpret_cast<const unsigned char*>(inVariable.second.data()));
        return true;
    });
}
