// Structure change notices: what a remote client tells the server when its
// design changes (an action and four numbers chosen by each sender), their
// bag form and the body of the request that carries them, and the notice of
// a deleted trigger. The design windows' helpers build on these.
// Thread rule: plain values; any task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {
class VStream;
class VValueBag;
}  // namespace ovak

namespace VStructInfoBagKeys {
extern const ovak::StPackedDictionaryKey kind;        // "info_struct"
extern const ovak::StPackedDictionaryKey action;
extern const ovak::StPackedDictionaryKey id;
extern const ovak::StPackedDictionaryKey group_id;
extern const ovak::StPackedDictionaryKey table_id;
extern const ovak::StPackedDictionaryKey parameter;
}  // namespace VStructInfoBagKeys

class VStructInfo : public ovak::VObject {
public:
    // The client request that carries a notice.
    static constexpr int32_t kRequestNumber = 70;
    // The structure of the database changed (category 2, the action's
    // high 16 bits): a client takes up the server's.
    static constexpr int32_t kActionStructureChanged = 0x20000;
    static int32_t CategoryOf(int32_t inAction) { return (inAction >> 16) & 0xFFFF; }
    // A deleted trigger: action, group id and parameter of its notice.
    static constexpr int32_t kActionDeleteTrigger = 0x40000;
    static constexpr int32_t kDeleteTriggerParameter = 3;

    VStructInfo() = default;
    VStructInfo(int32_t inAction, int32_t inID, int32_t inGroupID, int32_t inTableID, int32_t inParameter)
        : fAction(inAction), fID(inID), fGroupID(inGroupID), fTableID(inTableID), fParameter(inParameter)
    {
    }
    ~VStructInfo() override = default;

    // The notice of a deleted trigger of a table.
    static VStructInfo ForDeletedTrigger(int32_t inTriggerMethodID, int32_t inTable)
    {
        return VStructInfo(kActionDeleteTrigger, inTriggerMethodID, 0, inTable, kDeleteTriggerParameter);
    }

    // Sends the notice to the server of the host database (request 70)
    // through the sender the client layer installs; false when none is
    // installed or it failed.
    using Sender = bool (*)(const VStructInfo& inInfo);
    static void SetSender(Sender inSender);
    bool Send() const;

    void ToValueBag(ovak::VValueBag& outBag) const;
    // Every absent value reads as 0.
    void FromValueBag(const ovak::VValueBag& inBag);
    // The request body: the five members as 32-bit integers, in order.
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream& ioStream) const;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream& ioStream);

    int32_t fAction = 0;
    int32_t fID = 0;
    int32_t fGroupID = 0;
    int32_t fTableID = 0;
    int32_t fParameter = 0;
};
