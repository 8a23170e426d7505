// Renumbering the names of the form editor's objects.
#include "formeditor/shared/detail/VLayoutNames.h"

#include <string>

namespace ovak {

// Trailing digits give way to the number: "Field12" with 7 becomes "Field7". When the result would
// pass 255 characters the stem is cut, so the number stays whole.
void MakeNewName(VString& ioName, int inNumber)
{
    VIndex length = ioName.GetLength();
    while (length > 0 && ioName[length - 1] >= '0' && ioName[length - 1] <= '9')
        --length;
    const VString number(std::to_string(inNumber).c_str());
    constexpr VIndex kMaxNameLength = 255;
    if (length + number.GetLength() > kMaxNameLength)
        length = kMaxNameLength - number.GetLength();
    ioName.Truncate(length);
    ioName.AppendString(number);
}

}   // namespace ovak
