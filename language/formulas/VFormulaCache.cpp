// The formula cache (see VFormulaCache.h): a hash map from key to formula
// and the key's place in a recency list, most recently used first; a miss
// tokenizes the text with wTokenize and, at the capacity, drops the least
// recently used entry.
#include "language/formulas/detail/VFormulaCache.h"

#include "language/definition/VLanguageNames.h"
#include "language/formulas/FormulaTokenize.h"

using namespace ovak;

V8ZFormulaCache::V8ZFormulaCache(V8ZDatabase* inDatabase, unsigned long inCapacity, bool inVirtualStructure)
    : fDatabase(inDatabase), fCapacity(inCapacity), fVirtualStructure(inVirtualStructure)
{
}

V8ZFormulaCache::~V8ZFormulaCache()
{
    for (auto& [key, entry] : fEntries)
        DisposeFormula(entry.first);
    for (calcrec** formula : fRetired)
        DisposeFormula(formula);
}

VString V8ZFormulaCache::MakeKey(VDB8ZTableProxy* inTable, const VString& inText, bool inActionMethodsOnly)
{
    VString key = inText;
    if (inTable != nullptr) {
        VString name;
        GetLanguageNames().GetTableName(inTable, name);
        key.AppendUniChar(13);
        key.AppendString(name);
    }
    if (inActionMethodsOnly) {
        key.AppendUniChar(13);
        key.AppendUniChar(u'*');
    }
    return key;
}

void V8ZFormulaCache::_Retire(calcrec** inFormula)
{
    if (inFormula == nullptr)
        return;
    try {
        fRetired.push_back(inFormula);
    } catch (const std::bad_alloc&) {
        // No room to keep it for later: keeping it alive matters more than its memory.
    }
}

calcrec** V8ZFormulaCache::GetFormula(VDB8ZTableProxy* inTable, const VString& inText, bool inActionMethodsOnly)
{
    if (fCapacity == 0)
        return nullptr;
    try {
        VString key = MakeKey(inTable, inText, inActionMethodsOnly);
        auto found = fEntries.find(key);
        if (found != fEntries.end()) {
            fRecency.splice(fRecency.begin(), fRecency, found->second.second);
            return found->second.first;
        }
        calcrec** formula = wTokenize(inTable, inText, fDatabase, inActionMethodsOnly, fVirtualStructure);
        if (formula == nullptr)
            return nullptr;
        if (fEntries.size() >= fCapacity && !fRecency.empty()) {
            auto oldest = fEntries.find(fRecency.back());
            if (oldest != fEntries.end()) {
                _Retire(oldest->second.first);
                fEntries.erase(oldest);
            }
            fRecency.pop_back();
        }
        fRecency.push_front(key);
        try {
            fEntries.emplace(key, std::make_pair(formula, fRecency.begin()));
        } catch (const std::bad_alloc&) {
            fRecency.pop_front();
            _Retire(formula);   // the caller runs it once; the cache frees it later
        }
        return formula;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void V8ZFormulaCache::Resize(unsigned long inCapacity)
{
    if (inCapacity == fCapacity)
        return;
    for (auto& [key, entry] : fEntries)
        _Retire(entry.first);
    fEntries.clear();
    fRecency.clear();
    fCapacity = inCapacity;
}
