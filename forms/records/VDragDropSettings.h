// VDragDropSettings: how a form object takes part in drag and drop: whether
// it can be dragged and dropped on, whether the drag or the drop is
// automatic, the data types it offers when dragged and accepts when
// dropped on, the mask of content kinds it accepts, and the drag action a
// plug-in area keeps for itself.
// Thread rule: owned by one form object, used by the task of its form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VDragDropSettings : public VObject {
public:
    VDragDropSettings() = default;
    VDragDropSettings(const VDragDropSettings&) = default;
    VDragDropSettings& operator=(const VDragDropSettings&) = default;
    ~VDragDropSettings() override = default;

    uint8_t fDraggable = 0;
    uint8_t fDroppable = 0;
    uint8_t fAutomaticDrag = 0;
    uint8_t fAutomaticDrop = 0;
    uint32_t fAcceptedContent = 0;
    int32_t fDragAction = 0;

    // An empty signature is ignored; one already listed is added again.
    void AddDragSignature(const VString& inSignature);
    void AddDropSignature(const VString& inSignature);
    void GetDragSignatures(std::vector<VString>& outSignatures) const { outSignatures = fDragSignatures; }
    void GetDropSignatures(std::vector<VString>& outSignatures) const { outSignatures = fDropSignatures; }
    void ClearDragSignatures() { fDragSignatures.clear(); }
    void ClearDropSignatures() { fDropSignatures.clear(); }
    // True when the signature equals one of the drop signatures (without
    // regard to diacritics).
    bool CanAcceptDragSignature(const VString& inSignature) const;
    bool CanAcceptDragContent(uint32_t inMask) const { return (inMask & fAcceptedContent) != 0; }

private:
    std::vector<VString> fDragSignatures;
    std::vector<VString> fDropSignatures;
};

}   // namespace ovak
