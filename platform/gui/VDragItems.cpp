// The items a drag carries, by kind.
#include "platform/gui/VDragItems.h"

#include <algorithm>

namespace ovak {

// Keeps a drag's data as a list of kind and bytes pairs, searched from the front by exact
// comparison of the kind as a std::string, so storing, testing and reading agree on which kinds
// are equal.
void VDragItems::SetData(const VString& inKind, const std::vector<uint8_t>& inData)
{
    std::string kind = inKind.ToStdString();
    for (auto& item : fItems)
        if (item.first == kind) {
            item.second = inData;
            return;
        }
    fItems.emplace_back(kind, inData);
}

bool VDragItems::HasKind(const VString& inKind) const
{
    std::string kind = inKind.ToStdString();
    return std::any_of(fItems.begin(), fItems.end(), [&](const auto& item) { return item.first == kind; });
}

bool VDragItems::GetData(const VString& inKind, std::vector<uint8_t>& outData) const
{
    std::string kind = inKind.ToStdString();
    for (const auto& item : fItems)
        if (item.first == kind) {
            outData = item.second;
            return true;
        }
    // A miss empties the caller's buffer, so bytes left there by an earlier call cannot pass for
    // this kind's data.
    outData.clear();
    return false;
}

std::vector<VString> VDragItems::GetKinds() const
{
    std::vector<VString> kinds;
    for (const auto& item : fItems)
        kinds.emplace_back(item.first.c_str());
    return kinds;
}

}  // namespace ovak
