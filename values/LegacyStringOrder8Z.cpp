// Comparing two legacy string values: their bytes are read from the cell or
// from the text handle, never past the cell or the handle's real size.
#include "values/detail/LegacyStringOrder8Z.h"

#include <algorithm>

#include "platform/mac/MacHandles.h"
#include "values/TextCollation.h"

namespace {

using Cell = champvar_template<256>;

struct ls_Bytes {
    const unsigned char* fData = nullptr;
    int fLength = 0;
    bool fNullText = false;
};

bool ls_Read(const Cell& inCell, ls_Bytes& outBytes)
{
    if (inCell.fKind == CV_StrVar) {
        const unsigned char* p = cv_Bytes(inCell) + kCVOffStrVarString;
        const int room = int(sizeof(Cell)) - kCVOffStrVarString - 1;
        outBytes.fData = p + 1;
        outBytes.fLength = std::min<int>(p[0], room);
        return true;
    }
    if (inCell.fKind == CV_Text) {
        char** handle = cv_Get<char**>(inCell, kCVOffTextHandle);
        if (handle == nullptr || *handle == nullptr) {
            outBytes.fNullText = true;
            return true;
        }
        const int size = int(GetHandleSize(handle));
        const int16_t length = cv_Get<int16_t>(inCell, kCVOffTextLength);
        outBytes.fData = reinterpret_cast<const unsigned char*>(*handle);
        outBytes.fLength = length < 0 ? size : std::min<int>(length, size);
        return true;
    }
    return false;
}

// Empty: no bytes, or nothing but at signs.
bool ls_IsEmpty(const ls_Bytes& inBytes)
{
    return std::all_of(inBytes.fData, inBytes.fData + inBytes.fLength, [](unsigned char c) { return c == 0x40; });
}

}  // namespace

int relquelq(const Cell& inA, const Cell& inB)
{
    ls_Bytes a, b;
    if (!ls_Read(inA, a) || !ls_Read(inB, b))
        return 2;
    if (b.fNullText)
        return a.fNullText || ls_IsEmpty(a) ? 0 : 1;
    if (a.fNullText)
        return ls_IsEmpty(b) ? 0 : 2;
    return CompareString8Z(a.fData, b.fData, a.fLength, b.fLength, true);
}
