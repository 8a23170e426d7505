// A query criterion on an attribute path of an object field ("address.city"
// of an object stored in a field): the engine cannot look inside objects,
// so it asks this criterion record by record. The value found at the path
// is compared with the criterion's value: numbers as numbers, texts without
// regard to case with the wildcard '@', booleans as booleans; a missing
// path or a JSON null equals a null value only.
// Thread rule: runs in the task that runs the query.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8ZLanguageExpression.h"

// The attribute names of a path text ("a.b", "list[].name"): "[]" stands
// as a name of its own.
std::vector<ovak::VString> SplitAttributePath(const ovak::VString& inPath);

class VDBAttributePathCriterion : public ovak::VObject, public ovak::DB8ZLanguageExpression {
public:
    // inComparison is one of the query line's comparison bytes
    // (kQueryLine_Equal ... kQueryLine_NotContains); inValue may be null
    // (a null value). The value is copied.
    VDBAttributePathCriterion(int16_t inField, std::vector<ovak::VString> inPath, uint8_t inComparison,
                              const ovak::VValueSingle* inValue);
    ~VDBAttributePathCriterion() override = default;

    // Whether a record's object field matches.
    bool Matches(ovak::CDB8ZRecord* inRecord) const;

    // DB8ZLanguageExpression
    ovak::VValueSingle* Execute(ovak::CDB8ZBaseContext* inContext, void* ioContext, ovak::CDB8ZRecord* inRecord,
                                ovak::VError& outError,
                                const std::vector<ovak::CachedRelatedRecord>* inCached) override;
    bool ExecuteForQuery(ovak::CDB8ZBaseContext* inContext, void* ioContext, ovak::CDB8ZRecord* inRecord,
                         ovak::VError& outError) override;
    ovak::VError GetDescription(ovak::VString& outText) override;
    // A criterion of the process cannot travel: refused.
    ovak::VError PutInto(ovak::VStream* ioStream) override;
    void ResetSelectionsAndRecords(ovak::CDB8ZBaseContext*, void*, int16_t, ovak::VError& outError,
                                   const std::vector<ovak::CachedRelatedRecord>*) override
    {
        outError = ovak::VE_OK;
    }

private:
    int16_t fField;
    std::vector<ovak::VString> fPath;
    uint8_t fComparison;
    std::unique_ptr<ovak::VValueSingle> fValue;   // null: a null value
};

// The value at an attribute path of a record's object field, as an order
// criterion: a number, a text or a Boolean; null where the path leads to
// nothing, to null, or to an object or a collection (they sort first).
class VDBAttributePathValue : public ovak::VObject, public ovak::DB8ZLanguageExpression {
public:
    VDBAttributePathValue(int16_t inField, std::vector<ovak::VString> inPath)
        : fField(inField), fPath(std::move(inPath))
    {
    }

    ovak::VValueSingle* Execute(ovak::CDB8ZBaseContext* inContext, void* ioContext, ovak::CDB8ZRecord* inRecord,
                                ovak::VError& outError,
                                const std::vector<ovak::CachedRelatedRecord>* inCached) override;
    bool ExecuteForQuery(ovak::CDB8ZBaseContext*, void*, ovak::CDB8ZRecord*, ovak::VError& outError) override
    {
        outError = ovak::VE_OK;
        return false;
    }
    ovak::VError GetDescription(ovak::VString& outText) override;
    ovak::VError PutInto(ovak::VStream* ioStream) override;
    void ResetSelectionsAndRecords(ovak::CDB8ZBaseContext*, void*, int16_t, ovak::VError& outError,
                                   const std::vector<ovak::CachedRelatedRecord>*) override
    {
        outError = ovak::VE_OK;
    }

private:
    int16_t fField;
    std::vector<ovak::VString> fPath;
};
