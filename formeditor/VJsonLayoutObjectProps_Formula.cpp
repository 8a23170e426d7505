// Tokenizing the editor's formula property and finding the field it names.
#include "formeditor/VJsonLayoutObjectProps_Formula.h"

#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"

namespace ovak {

using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;

template <>
bool GetFieldFromCy<champoper>(VDB8ZTableProxy* inContext, const champoper* inToken, VDB8ZTableProxy** outTable,
                               short* outField)
{
    if (inToken == nullptr || inToken->kind != xcritere)
        return false;
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (!GetCritHandle(*inToken, inContext, &table, &field) || table == nullptr || field <= 0)
        return false;
    if (outTable != nullptr)
        *outTable = table;
    if (outField != nullptr)
        *outField = field;
    return true;
}

Formula::_VJsonLayoutObjectProps_Formula(const _VJsonLayoutObjectProps_Formula& inOther)
    : VJSONLayoutProp_VString(inOther), fDatabase(inOther.fDatabase), fTable(inOther.fTable)
{}

Formula::~_VJsonLayoutObjectProps_Formula() { DisposeFormula(fTokens); }

void Formula::SetFormulaContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    fDatabase = inDatabase;
    fTable = inTable;
    fAnalysed = false;
}

int Formula::GetFormulaKind() const
{
    Analyse();
    return fKind;
}

calcrec** Formula::GetFormula() const
{
    Analyse();
    return fTokens;
}

void Formula::Analyse() const
{
    if (fAnalysed && fAnalysedText.EqualToStringRaw(fValue))
        return;
    fAnalysed = true;
    fAnalysedText = fValue;
    DisposeFormula(fTokens);
    VString text = fValue;
    text.TrimeSpaces();
    if (text.IsEmpty()) {
        fKind = kFormula_Variable;
        return;
    }
    CParser parser(true, fDatabase, false, &VLegacyLanguage::sInstance, CParser::kObjectSyntaxFromDatabase);
    const int32_t result = parser.Parse(fTable, text, false, nullptr);
    fTokens = parser.CreateFormula();
    fKind = kFormula_NotTokenized;
    if (fTokens == nullptr || result != CParser::kParseOK)
        return;
    champoper first{}, next{};
    short position = 0;
    getchamp(fTokens, &first, &position);
    getchamp(fTokens, &next, &position);
    for (short p = 0;;) {
        champoper token{};
        getchamp(fTokens, &token, &p);
        if (token.kind == plusrien)
            break;
        if (token.kind == errchar || token.kind == tokenErrorRange)
            return;
    }
    const bool single = first.kind != plusrien && next.kind == plusrien;
    if (single &&
        (first.kind == variab || first.kind == localvar || first.kind == globglobvar || first.kind == tokenVariable))
        fKind = kFormula_Variable;
    else if (single && first.kind == xcritere)
        fKind = kFormula_Field;
    else
        fKind = kFormula_Expression;
}

bool Formula::GetFieldInfo(VString& outName, VDB8ZTableProxy*& outTable, short& outField, bool inDecorated) const
{
    outName.Clear();
    outTable = nullptr;
    outField = -1;
    if (GetFormulaKind() != kFormula_Field || fTokens == nullptr)
        return false;
    champoper token{};
    short position = 0;
    getchamp(fTokens, &token, &position);
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (!GetFieldFromCy(fTable, &token, &table, &field))
        return false;
    if (inDecorated)
        GetDecoratedFieldName(table, field, outName);
    else
        VDB8ZTableProxy::GetFieldName(table, field, outName);
    outTable = table;
    outField = field;
    return true;
}

VJSONLayoutProp* Formula::Clone() const
{
    auto* clone = new Formula(*this);
    clone->fInitValue = fValue;
    return clone;
}

}   // namespace ovak
