// The language context of a process, as far as the value library needs it
// so far: the owner context, the collator of the database for Unicode text
// comparisons, the dates-in-objects setting and the database's setting for
// times in milliseconds. The interpreter fills in the rest of this class.
// Thread rule: a context belongs to its process's task.
#pragma once

#include <cstdint>

#include "platform/core/VIntlMgr.h"

class VDBLanguageContext {
public:
    VDBLanguageContext() = default;
    explicit VDBLanguageContext(VDBLanguageContext* inOwner) : fOwner(inOwner) {}
    VDBLanguageContext(const VDBLanguageContext&) = delete;
    VDBLanguageContext& operator=(const VDBLanguageContext&) = delete;

    // The context that owns this one (itself when none).
    VDBLanguageContext* GetParentOwner() { return fOwner != nullptr ? fOwner : this; }
    const VDBLanguageContext* GetParentOwner() const { return fOwner != nullptr ? fOwner : this; }

    // The database's collator (null: the process's current one).
    const ovak::VIntlMgr* GetCollator() const { return GetParentOwner()->fCollator; }
    void SetCollator(const ovak::VIntlMgr* inCollator) { fCollator = inCollator; }

    // Dates in objects: 0 as strings in UTC, 1 as strings in local time,
    // 2 as date values. A context without its own setting takes its owner's.
    int32_t GetDatesInObjects() const
    {
        return fDatesInObjects >= 0 || fOwner == nullptr ? fDatesInObjects : fOwner->GetDatesInObjects();
    }
    void SetDatesInObjects(int32_t inSetting) { fDatesInObjects = inSetting; }

    // The database setting: times written to JSON in milliseconds.
    bool GetTimesInMilliseconds() const { return GetParentOwner()->fTimesInMilliseconds; }
    void SetTimesInMilliseconds(bool inOn) { fTimesInMilliseconds = inOn; }

private:
    VDBLanguageContext* fOwner = nullptr;
    const ovak::VIntlMgr* fCollator = nullptr;
    int32_t fDatesInObjects = -1;
    bool fTimesInMilliseconds = false;
};
