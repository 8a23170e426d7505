// The data a drag carries: items, each a kind (a text such as
// "public.utf8-plain-text") and its bytes, in the order they were added.
// A stand-in for the scrap of the pasteboard layer with only what drag and
// drop needs; drags move to the scrap when it is there.
// Thread rule: a plain value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VDragItems {
public:
    bool IsEmpty() const { return fItems.empty(); }
    // A kind given twice keeps its first place and takes the new bytes.
    void SetData(const VString& inKind, const std::vector<uint8_t>& inData);
    bool HasKind(const VString& inKind) const;
    [[nodiscard]] bool GetData(const VString& inKind, std::vector<uint8_t>& outData) const;
    std::vector<VString> GetKinds() const;
    void Clear() { fItems.clear(); }

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> fItems;
};

}  // namespace ovak
