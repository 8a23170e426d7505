// The interface through which the engine asks the application to evaluate
// a formula for one record: query criteria and sort keys that the engine
// cannot compute itself. The application implements it; the engine only
// calls it, in the task that runs the query or sort.
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"

namespace ovak {

class CDB8ZBaseContext;
class CDB8ZRecord;
class VStream;

// A related record already loaded by the engine for an expression.
struct CachedRelatedRecord {
    int16_t fTableNum = 0;
    CDB8ZRecord* fRecord = nullptr;   // not retained
};

class DB8ZLanguageExpression : public IRefCountable {
public:
    ~DB8ZLanguageExpression() override = default;
    // The value of the expression for a record, a new value for the caller
    // (null on failure, with outError set).
    virtual VValueSingle* Execute(CDB8ZBaseContext* inContext, void* ioContext, CDB8ZRecord* inRecord,
                                  VError& outError, const std::vector<CachedRelatedRecord>* inCached) = 0;
    // The expression as a query condition for a record.
    virtual bool ExecuteForQuery(CDB8ZBaseContext* inContext, void* ioContext, CDB8ZRecord* inRecord,
                                 VError& outError) = 0;
    [[nodiscard]] virtual VError GetDescription(VString& outText) = 0;
    [[nodiscard]] virtual VError PutInto(VStream* ioStream) = 0;
    virtual void ResetSelectionsAndRecords(CDB8ZBaseContext* inContext, void* ioContext, int16_t inTableNum,
                                           VError& outError, const std::vector<CachedRelatedRecord>* inCached) = 0;
};

}  // namespace ovak
