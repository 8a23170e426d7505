// The rule for project method names.
#include "Sources/CoreRuntime/VMethodNames.h"

#include "language/tokenizer/VLineTokenizer.h"

namespace ovak {

bool IsValidMethodName(const VString& inName)
{
    const VIndex length = inName.GetLength();
    if (length < 1 || length > 31 || inName[0] == ' ' || inName[length - 1] == ' ' ||
        (inName[0] >= '0' && inName[0] <= '9'))
        return false;
    for (VIndex i = 0; i < length; ++i) {
        const UniChar c = inName[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != ' ')
            return false;
    }
    return ValidIdentifier(inName);
}

}   // namespace ovak
