// The collection members query and indices: the query text with its
// positional placeholder values and an optional settings object (named
// placeholders), run over the elements; a new collection of the matching
// elements or of their 0-based indices. A shared collection is locked for
// the whole call.
#include <new>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/VCollectionQuery.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VError.h"
#include "platform/core/VStorageLocker.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace coreruntime {

namespace {

void cqm_Query(VJSONArray* inArray, runtime8zLink* inLink, bool inIndices)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    int last = inLink->fParameterCount;
    // A last parameter that is an object is the settings, not a value.
    VJSONValue settings;
    if (last >= 2 && GetParamKind(inLink, last) == CV_Object) {
        GetParamJSONValue(inLink, last, settings);
        --last;
    }
    std::vector<VJSONValue> values;
    for (int i = 2; i <= last; ++i) {
        VJSONValue value;
        GetParamJSONValue(inLink, i, value);
        values.push_back(value);
    }
    valuecmds::CompareOptions options;
    options.fCollator = valuecmds::Collator(inLink);
    StStorageLockerUse use(inArray->GetStorage());
    VCollectionQuery query;
    if (!query.Parse(text, values, settings.GetObject(), options))
        return;   // the parser's error is on the stack; no result
    VRefPtr<VJSONArray> result(new (std::nothrow) VJSONArray, false);
    if (result.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    result->SetStorage(inArray->GetStorage());
    for (size_t i = 0; i < inArray->GetCount(); ++i) {
        const VJSONValue& element = *inArray->GetAtPtr(i);
        if (!query.Matches(element))
            continue;
        if (!result->Push(inIndices ? VJSONValue(double(i)) : element))
            return;
    }
    returnJSONArray(inLink, result.Get());
}

void do_queryArray(VJSONArray* inArray, runtime8zLink* inLink) { cqm_Query(inArray, inLink, false); }
void do_IndicesArray(VJSONArray* inArray, runtime8zLink* inLink) { cqm_Query(inArray, inLink, true); }

}  // namespace

void InstallCommands_collectionquery()
{
    static const VMemberFunctionEntry kMembers[] = {
        {"query", &do_queryArray},
        {"indices", &do_IndicesArray},
    };
    AddMemberFunctions(kMembers);
}

}  // namespace coreruntime

}  // namespace ovak
