// The editor's formula property of an object ("dataSource" of inputs and
// columns): a string slot that also keeps its text tokenized for the
// form's database and table, the kind of formula the text is, and the
// field it names when it is a single field. The JSON holds a formula in the
// English (US) form of the language; the property list shows it in the
// user's language. A slot may take only some kinds (only variables for the
// widgets whose data source must be a variable name).
// VJsonGridColumn_Formula: a list box column's "dataSource", one formula or
// an array of variables, one per level of a hierarchical list box.
// Thread rule: as the slots, the task of the form editor.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/detail/VJSONLayoutProp.h"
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

    // Every kind, and only variables (or an empty text).
    static constexpr uint32_t kAllKinds = 0xFFFFFFFFu, kVariablesOnly = kFormula_Variable;

    // The database and table whose names the formula uses.
    void SetFormulaContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
    // The kinds the slot takes (all at first).
    void SetAllowedKinds(uint32_t inMask) { fAllowedKinds = inMask; }
    uint32_t GetAllowedKinds() const { return fAllowedKinds; }
    // The kind of a text and, when it tokenizes, its English (US) form in
    // outStored (the text itself otherwise).
    int _TokenizeString(const VString& inText, VString& outStored) const;
    // Sets a text the user typed: stored in its English (US) form when its
    // kind is allowed (true); otherwise nothing changes and the command is
    // given the current display text back (false).
    bool SetFormulaText(const VString& inText, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    // The text in the user's language: a variable as stored, a field or an
    // expression from its tokens; empty for a text that does not tokenize.
    VString GetForDisplay() const;
    // The display text, marked invalid for a slot in error or of a kind it
    // does not take, with the slot's default state.
    void UpdateCommand(VJSONLayoutCommand& ioCommand) const;
    // The value kind of the field a field formula names (its text kinds
    // 33, pictures 10, integers 9, reals 1); 5 for anything else.
    unsigned char GetType() const;
    // With only variables allowed, every "-" becomes "_" (a variable name
    // cannot hold one).
    void _FilterVariableOnly(const VString& inText, VString& outText) const;
    // The text analysed as if it were the slot's value, without writing it
    // (the analysis a column's one formula gets).
    void _SetTextForAnalysis(const VString& inText);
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
    uint32_t fAllowedKinds = kAllKinds;
    // The analysis of fAnalysedText, redone when the value changes.
    mutable bool fAnalysed = false;
    mutable VString fAnalysedText;
    mutable int fKind = kFormula_NotTokenized;
    mutable calcrec** fTokens = nullptr;
};

class VJsonGridColumn_Formula : public VJSONLayoutProp_VJSONValue {
public:
    using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;

    using VJSONLayoutProp_VJSONValue::Get;
    using VJSONLayoutProp_VJSONValue::Set;

    VJsonGridColumn_Formula() = default;
    VJsonGridColumn_Formula(const VJsonGridColumn_Formula& inOther);
    ~VJsonGridColumn_Formula() override;

    void SetFormulaContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
    // Loads the value: an empty array is written back as "" and the slot
    // then takes only variables until the next load.
    void LoadColumn(VJSONFormPropsAccessor& ioAccessor);
    bool IsHierarchical() const { return fJSONValue.IsArray() || fValue.IsArray(); }
    uint32_t GetAllowedKinds() const { return fFormula.GetAllowedKinds(); }
    // The kind: 2 while the value holds levels.
    int GetFormulaKind() const;
    // One formula: refused (false) while the value holds levels.
    bool SetFormulaText(const VString& inText, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    // The formula as stored and as shown (empty while the value holds levels).
    VString Get() const;
    VString GetForDisplay() const;
    // The levels: their count (0 for one formula) and each level's stored
    // variable (empty out of range).
    int32_t GetCount() const;
    VString Get(int32_t inLevel) const;
    VString GetForDisplay(int32_t inLevel) const { return Get(inLevel); }
    // Sets a level's variable ("-" made "_"): at the count, a new last
    // level; an empty text removes the level. False for one formula, a
    // level out of range or a text that is no variable.
    bool Set(int32_t inLevel, const VString& inText, VJSONFormPropsAccessor& ioAccessor);
    // A variable appended as a new last level (levels only; no check).
    bool AppendHierarchicalVar(const VString& inText, VJSONFormPropsAccessor& ioAccessor);
    // On: the formula becomes level 1; off: level 1 becomes the formula.
    void SetHierarchical(bool inOn, VJSONFormPropsAccessor& ioAccessor);
    void UpdateCommand(int32_t inLevel, VJSONLayoutCommand& ioCommand) const;
    void UpdateCommand(VJSONLayoutCommand& ioCommand) const;

    VJSONLayoutProp* Clone() const override;

private:
    // The formula's analysis follows the value (levels: kind 2).
    void _Analyse();
    void WriteLevels(const std::vector<VString>& inLevels, VJSONFormPropsAccessor& ioAccessor);
    std::vector<VString> Levels() const;

    Formula fFormula;   // analyses the one formula; its key is never written
};

}   // namespace ovak
