// The structural check of a stored method loaded by number: from the
// database's method source when one is registered (a project), else from
// its resource repository; the lines are checked by the language's
// checkmethodlines.
#include "methods/detail/VMethodCheck.h"

#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VDatabaseMethods.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

int16_t checkonemethod(V8ZDatabase* inDatabase, const VDB8ZTableProxy* inTable, int inMethodNumber,
                       int* outFailedLine, VCheckNames* ioNames)
{
    if (outFailedLine != nullptr)
        *outFailedLine = 0;
    if (inDatabase == nullptr)
        return kCheckLineMissing;
    if (IDatabaseMethods* methods = GetDatabaseMethods(inDatabase)) {
        int16_t error = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(methods->RetainTokensByID(inMethodNumber, &error));
        if (!tokens)
            return kCheckLineMissing;
        return checkmethodlines(inDatabase, inTable, tokens.Get(), outFailedLine, ioNames);
    }
    VRefPtr<V8ZRepository_resource> repository = AdoptRef(V8ZRepository_resource::Create(inDatabase, false));
    if (!repository)
        return kCheckLineMissing;
    int16_t error = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(inMethodNumber, &error));
    // Code stored in the other byte order cannot be converted: damaged.
    if (error == kPseudoRes_Failed && !tokens)
        return kCheckLineDamaged;
    if (!tokens || error != 0)
        return kCheckLineMissing;
    return checkmethodlines(inDatabase, inTable, tokens.Get(), outFailedLine, ioNames);
}
