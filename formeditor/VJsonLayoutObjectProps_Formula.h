// The editor's formula property of an object ("dataSource" of inputs and
// columns): a string slot that also keeps its text tokenized for the
// form's database and table, the kind of formula the text is, and the
// field it names when it is a single field.
// Thread rule: as the slots, the task of the form editor.
#pragma once

#include <cstdint>

#include "formeditor/VJSONLayoutProp.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;

// The field of a field token: its table (the token's, or inContext for a
// field of the default table) and field number; false when the token names
// no field of the structure.
template <class Token>
bool GetFieldFromCy(VDB8ZTableProxy* inContext, const Token* inToken, VDB8ZTableProxy** outTable, short* outField);
template <>
bool GetFieldFromCy<champoper>(VDB8ZTableProxy* inContext, const champoper* inToken, VDB8ZTableProxy** outTable,
                               short* outField);

template <class Base, class T>
class _VJsonLayoutObjectProps_Formula;

template <>
class _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> : public VJSONLayoutProp_VString {
public:
    // Formula kinds.
    enum : int { kFormula_NotTokenized = 1, kFormula_Variable = 2, kFormula_Field = 4, kFormula_Expression = 8 };

    _VJsonLayoutObjectProps_Formula() = default;
    // A copy tokenizes its text again when asked.
    _VJsonLayoutObjectProps_Formula(const _VJsonLayoutObjectProps_Formula& inOther);
    _VJsonLayoutObjectProps_Formula& operator=(const _VJsonLayoutObjectProps_Formula&) = delete;
    ~_VJsonLayoutObjectProps_Formula() override;

    // The database and table whose names the formula uses.
    void SetFormulaContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
    // 1 when the text does not tokenize, 2 an empty text or one variable,
    // 4 one field, 8 any other expression.
    int GetFormulaKind() const;
    // The tokenized text (owned by the slot), null when it does not tokenize.
    calcrec** GetFormula() const;
    // For a single field: its name (decorated with its table when asked),
    // table and number; otherwise false with an empty name, no table and
    // field -1.
    bool GetFieldInfo(VString& outName, VDB8ZTableProxy*& outTable, short& outField, bool inDecorated) const;

    VJSONLayoutProp* Clone() const override;

private:
    void Analyse() const;

    V8ZDatabase* fDatabase = nullptr;
    VDB8ZTableProxy* fTable = nullptr;
    // The analysis of fAnalysedText, redone when the value changes.
    mutable bool fAnalysed = false;
    mutable VString fAnalysedText;
    mutable int fKind = kFormula_NotTokenized;
    mutable calcrec** fTokens = nullptr;
};

}   // namespace ovak
