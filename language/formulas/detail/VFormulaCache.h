// The formula cache of a language context: formula texts run at run time
// (formula commands, tags of processed pages) are tokenized once and kept by
// their text, the most recently used first, so that a formula run again is
// not tokenized again. textToTabcalchandle is the other road from text to
// tokens: a whole method text cut into tokenized code lines.
// Thread rule: a cache belongs to the language context that owns it and is
// used by the task running in that context; it takes no lock.
#pragma once

#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/BGString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;
}   // namespace ovak
class CParser;

class V8ZFormulaCache : public ovak::VObject {
public:
    V8ZFormulaCache(ovak::V8ZDatabase* inDatabase, unsigned long inCapacity, bool inVirtualStructure);
    ~V8ZFormulaCache() override;
    V8ZFormulaCache(const V8ZFormulaCache&) = delete;
    V8ZFormulaCache& operator=(const V8ZFormulaCache&) = delete;

    // The tokenized formula of a text, or null (capacity 0, or the text
    // gives no formula). The cache keeps the handle: the caller runs it and
    // neither frees nor changes it.
    calcrec** GetFormula(ovak::VDB8ZTableProxy* inTable, const ovak::VString& inText, bool inActionMethodsOnly);
    // A new capacity empties the cache; the same capacity keeps it.
    void Resize(unsigned long inCapacity);

    unsigned long GetCapacity() const { return fCapacity; }
    size_t GetCount() const { return fEntries.size(); }

    // The key of a formula: its text, then CR and the table's name when a
    // table is given, then CR and "*" for the action-methods-only option.
    static ovak::VString MakeKey(ovak::VDB8ZTableProxy* inTable, const ovak::VString& inText, bool inActionMethodsOnly);

private:
    using Recency = std::list<ovak::VString>;
    void _Retire(calcrec** inFormula);

    ovak::V8ZDatabase* fDatabase;   // not owned
    unsigned long fCapacity;
    bool fVirtualStructure;
    Recency fRecency;   // most recently used first
    std::unordered_map<ovak::VString, std::pair<calcrec**, Recency::iterator>, ovak::hash_VString,
                       ovak::hash_VString::equal_to>
        fEntries{10};
    // Formulas dropped by eviction or a new capacity: a caller may still be
    // running one (a formula that runs another formula), so they are freed
    // only with the cache, which lives as long as its language context.
    std::vector<calcrec**> fRetired;
};

// Method text to tokenized code lines: lines end at CR, a line ending with
// a backslash goes on on the next one, Begin SQL ... End SQL lines go
// through the SQL tokenizer. A handle of count line handles owned by the
// caller (effcalc frees it), or null when memory runs out. At most 32000
// code lines are made.
calcrec**** textToTabcalchandle(ovak::V8ZDatabase* inDatabase, ovak::VLegacyLanguage* inLanguage,
                                bool inActionMethodsOnly, ovak::VDB8ZTableProxy* inTable, const ovak::VString& inText,
                                int& outCount);

// Marks where SQL statements start, for a code line just made from lineText.
void HandleSQLPartialLines(CParser* inTokenizer, calcrec** ioLine, const BGString& inLineText,
                           ovak::VString& ioStatement, bool& ioStartsStatement);

// The most code lines a method text gives.
constexpr int kTextToFormulaMaxLines = 32000;
