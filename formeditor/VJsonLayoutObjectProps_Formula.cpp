// Tokenizing the editor's formula property and finding the field it names;
// its stored and shown texts; a list box column's formula or levels.
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"

namespace ovak {

namespace {

// The text of tokens in a language (null: English US, the stored form).
VString RenderFormula(calcrec** inTokens, VLegacyLanguage* inLanguage)
{
    // Null tokens give an empty text, and a null language falls back to the shared VLegacyLanguage
    // instance, so _TokenizeString passes null to get the stored form.
    VString text;
    if (inTokens == nullptr)
        return text;
    CTokens2Text renderer(inTokens, nullptr, false, false, false,
                          inLanguage != nullptr ? inLanguage : &VLegacyLanguage::sInstance);
    renderer.GetText(text);
    return text;
}

// The kind of a text (1 when it does not tokenize, 2 empty or a variable,
// 4 a field, 8 any other expression), parsed in English (US); its tokens
// go to *outTokens when asked (the caller disposes of them).
int ParseFormulaKind(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inText, calcrec*** outTokens)
{
    // The out pointer is cleared first, so an empty or unparsable text leaves the caller with null
    // and nothing to dispose of.
    if (outTokens != nullptr)
        *outTokens = nullptr;
    VString text = inText;
    // Trimming is done on a copy; a text of spaces alone thus counts as empty and gives 2.
    text.TrimeSpaces();
    if (text.IsEmpty())
        return 2;
    CParser parser(true, inDatabase, false, &VLegacyLanguage::sInstance, CParser::kObjectSyntaxFromDatabase);
    const int32_t result = parser.Parse(inTable, text, false, nullptr);
    calcrec** tokens = parser.CreateFormula();
    // The parser can report an error and still hand out tokens, so both are tested, and the tokens
    // are disposed of here because the caller gets none.
    if (tokens == nullptr || result != CParser::kParseOK) {
        DisposeFormula(tokens);
        return 1;
    }
    champoper first{}, next{};
    short position = 0;
    // Each getchamp call reads at position and moves it on, so the two calls give the first and
    // second token. A field followed by the end (plusrien) is single and gives 4; the same field
    // followed by an operator gives 8.
    getchamp(tokens, &first, &position);
    getchamp(tokens, &next, &position);
    const bool single = first.kind != plusrien && next.kind == plusrien;
    int kind = 8;
    if (single &&
        (first.kind == variab || first.kind == localvar || first.kind == globglobvar || first.kind == tokenVariable))
        kind = 2;
    else if (single && first.kind == xcritere)
        kind = 4;
    if (outTokens != nullptr)
        *outTokens = tokens;
    else
        DisposeFormula(tokens);
    return kind;
}

}   // namespace

using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;

template <>
bool GetFieldFromCy<champoper>(VDB8ZTableProxy* inContext, const champoper* inToken, VDB8ZTableProxy** outTable,
                               short* outField)
{
    // A token of another kind than xcritere names no field, so null or such a token is refused
    // before the structure is asked.
    if (inToken == nullptr || inToken->kind != xcritere)
        return false;
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (!GetCritHandle(*inToken, inContext, &table, &field) || table == nullptr || field <= 0)
        return false;
    // The outputs are written only after the lookup gave a table and a positive field number; on
    // false the caller's variables keep their values. Either pointer may be null.
    if (outTable != nullptr)
        *outTable = table;
    if (outField != nullptr)
        *outField = field;
    return true;
}

// The tokens are left out on purpose: fTokens stays null in the copy, since the destructor
// disposes of them and two slots must not own the same handle.
Formula::_VJsonLayoutObjectProps_Formula(const _VJsonLayoutObjectProps_Formula& inOther)
    : VJSONLayoutProp_VString(inOther), fDatabase(inOther.fDatabase), fTable(inOther.fTable)
{}

Formula::~_VJsonLayoutObjectProps_Formula() { DisposeFormula(fTokens); }

void Formula::SetFormulaContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    fDatabase = inDatabase;
    fTable = inTable;
    // Analyse compares only the text, so a new database or table has to drop the analysis here:
    // the same text can name a field in one table and not in another. Parsing waits for the next
    // question about the formula.
    fAnalysed = false;
}

int Formula::GetFormulaKind() const
{
    Analyse();
    return fKind;
}

// The tokens stay owned by the slot and are disposed of by the next analysis, so a caller must not
// keep the pointer across a change of the text or context.
calcrec** Formula::GetFormula() const
{
    Analyse();
    return fTokens;
}

// Runs on demand from the const readers, which is why its results are mutable. It parses fValue at
// most once for each text and context and leaves the answer in fKind and fTokens.
void Formula::Analyse() const
{
    // Comparing the analysed text with fValue catches a value changed through the base class,
    // whose setters do not touch fAnalysed.
    if (fAnalysed && fAnalysedText.EqualToStringRaw(fValue))
        return;
    // Marked as done before parsing, so a text that fails to tokenize is not parsed again at each
    // question.
    fAnalysed = true;
    fAnalysedText = fValue;
    DisposeFormula(fTokens);
    VString text = fValue;
    text.TrimeSpaces();
    // An empty formula counts as a variable, so a slot limited to variables still accepts being
    // emptied.
    if (text.IsEmpty()) {
        fKind = kFormula_Variable;
        return;
    }
    CParser parser(true, fDatabase, false, &VLegacyLanguage::sInstance, CParser::kObjectSyntaxFromDatabase);
    const int32_t result = parser.Parse(fTable, text, false, nullptr);
    fTokens = parser.CreateFormula();
    // The kind starts as not tokenized, and each early return below relies on it.
    fKind = kFormula_NotTokenized;
    if (fTokens == nullptr || result != CParser::kParseOK)
        return;
    champoper first{}, next{};
    short position = 0;
    getchamp(fTokens, &first, &position);
    getchamp(fTokens, &next, &position);
    // The scan uses its own position to start again at the first token. An error token anywhere
    // leaves the kind as not tokenized while fTokens keeps the tokens, so readers have to test the
    // kind and not just the pointer.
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
    // The outputs get their "no field" values first, so that each return of false below leaves
    // them that way.
    outName.Clear();
    outTable = nullptr;
    outField = -1;
    // GetFormulaKind has to come before fTokens is read, because it brings the analysis up to
    // date.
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

int Formula::_TokenizeString(const VString& inText, VString& outStored) const
{
    // The typed text is the answer unless the rendered one proves equal, so an empty or unparsable
    // text comes back as it was typed.
    outStored = inText;
    calcrec** tokens = nullptr;
    const int kind = ParseFormulaKind(fDatabase, fTable, inText, &tokens);
    if (tokens == nullptr)
        return kind;
    // The English (US) text is kept only when it reads back as the same
    // formula: a table the renderer cannot reach would lose a field.
    const VString rendered = RenderFormula(tokens, nullptr);
    DisposeFormula(tokens);
    // The rendered text is parsed once more and must give the same kind. If a field (4) reads back
    // as a variable (2), the typed text is stored instead.
    if (!rendered.IsEmpty() && ParseFormulaKind(fDatabase, fTable, rendered, nullptr) == kind)
        outStored = rendered;
    return kind;
}

bool Formula::SetFormulaText(const VString& inText, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    VString stored;
    const int kind = _TokenizeString(inText, stored);
    // The kind is a single bit and must be in the mask of allowed kinds. With 2 and 4 allowed the
    // mask is 6: kind 4 passes, while kind 8 gives 8 & 6 = 0 and is refused.
    if ((uint32_t(kind) & fAllowedKinds) == uint32_t(kind)) {
        Set(stored, ioAccessor, ioCommand);
        return true;
    }
    // On refusal the slot keeps its value, and the command gets the current text back so the row
    // does not go on showing the refused one.
    if (ioCommand != nullptr)
        ioCommand->SetString(GetForDisplay(), true);
    return false;
}

VString Formula::GetForDisplay() const
{
    // A variable is shown as stored, while a field or an expression is rendered from its tokens in
    // the current language, as the stored text is in English (US). A text that does not tokenize
    // is shown empty.
    switch (GetFormulaKind()) {
        case kFormula_Variable:
            return fValue;
        case kFormula_Field:
        case kFormula_Expression:
            return RenderFormula(fTokens, VLegacyLanguage::GetCurrent());
        default:
            return VString();
    }
}

void Formula::UpdateCommand(VJSONLayoutCommand& ioCommand) const
{
    ioCommand.SetString(GetForDisplay(), true);
    const uint32_t kind = uint32_t(GetFormulaKind());
    // The kind is tested here as well as in SetFormulaText, since a value loaded from the form has
    // not passed through that check.
    if (GetError() != 0 || (kind & fAllowedKinds) != kind)
        ioCommand.SetError(1);
    ioCommand.SetDefault(IsDefault());
}

unsigned char Formula::GetType() const
{
    constexpr unsigned char kNoField = 5;
    if (GetFormulaKind() != kFormula_Field || fTokens == nullptr)
        return kNoField;
    champoper token{};
    short position = 0;
    getchamp(fTokens, &token, &position);
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (token.kind != xcritere || !GetFieldFromCy(fTable, &token, &table, &field))
        return kNoField;
    // Some field kinds share an answer: 0 and 2 both give 33, 8 and 25 both give 9. A kind without
    // a case goes out unchanged, and 5 stands for anything that is not a single field.
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(table, field, nullptr, false);
    switch (kind) {
        case 0:
        case 2:
            return 33;
        case 3:
            return 10;
        case 8:
        case 25:
            return 9;
        case 35:
            return 1;
        default:
            return kind;
    }
}

void Formula::_FilterVariableOnly(const VString& inText, VString& outText) const
{
    // A hyphen would be read as a minus sign and turn a name into an expression, so "my-var"
    // becomes "my_var" wherever variables are among the allowed kinds.
    outText = inText;
    if ((fAllowedKinds & kFormula_Variable) != 0)
        outText.ExchangeAll(VString("-"), VString("_"));
}

void Formula::_SetTextForAnalysis(const VString& inText)
{
    // Writes the value directly, not through Set, so no accessor is involved: the grid column uses
    // its inner formula only to analyse a text it stores itself.
    fValue = inText;
    fAnalysed = false;
}

VJSONLayoutProp* Formula::Clone() const
{
    auto* clone = new Formula(*this);
    // The clone takes the present value as its initial one, whatever the initial value of the
    // source was.
    clone->fInitValue = fValue;
    return clone;
}

// ---- A list box column's formula or levels

VJsonGridColumn_Formula::VJsonGridColumn_Formula(const VJsonGridColumn_Formula& inOther)
    : VJSONLayoutProp_VJSONValue(inOther), fFormula(inOther.fFormula)
{
    // Carries over whether the column is limited to variables, a state that LoadColumn and
    // SetHierarchical decide.
    fFormula.SetAllowedKinds(inOther.fFormula.GetAllowedKinds());
}

VJsonGridColumn_Formula::~VJsonGridColumn_Formula() = default;

void VJsonGridColumn_Formula::SetFormulaContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    fFormula.SetFormulaContext(inDatabase, inTable);
    _Analyse();
}

// Hands the column's text to the inner formula; levels have no string, so it then gets an empty
// text. It has to follow each change of fValue, or fFormula would answer for the former text.
void VJsonGridColumn_Formula::_Analyse()
{
    const VString* text = fValue.GetStringPtr();
    fFormula._SetTextForAnalysis(text != nullptr ? *text : VString());
}

void VJsonGridColumn_Formula::LoadColumn(VJSONFormPropsAccessor& ioAccessor)
{
    Reload(ioAccessor);
    // The limit is lifted before the value is looked at, because an earlier load may have left the
    // column at variables only.
    fFormula.SetAllowedKinds(Formula::kAllKinds);
    if (const VJSONArray* levels = fValue.GetArray()) {
        // An empty array becomes an empty text, so IsArray is false afterwards although the limit
        // to variables still applies. The levels pointer must not be used after Set, which
        // replaces the array.
        if (levels->GetCount() == 0)
            Set(VJSONValue(VString()), ioAccessor, nullptr);
        // Until the next load, only variables: the column held levels.
        fFormula.SetAllowedKinds(Formula::kVariablesOnly);
    }
    _Analyse();
}

int VJsonGridColumn_Formula::GetFormulaKind() const
{
    return fValue.IsArray() ? Formula::kFormula_Variable : fFormula.GetFormulaKind();
}

bool VJsonGridColumn_Formula::SetFormulaText(const VString& inText, VJSONFormPropsAccessor& ioAccessor,
                                             VJSONLayoutCommand* ioCommand)
{
    // A column with levels is edited one level at a time through Set with an index; here it is
    // refused and the command is left alone.
    if (fValue.IsArray())
        return false;
    VString stored;
    const int kind = fFormula._TokenizeString(inText, stored);
    if ((uint32_t(kind) & fFormula.GetAllowedKinds()) != uint32_t(kind)) {
        if (ioCommand != nullptr)
            ioCommand->SetString(fFormula.GetForDisplay(), true);
        return false;
    }
    Set(VJSONValue(stored), ioAccessor, ioCommand);
    _Analyse();
    return true;
}

VString VJsonGridColumn_Formula::Get() const
{
    const VString* text = fValue.GetStringPtr();
    return text != nullptr ? *text : VString();
}

VString VJsonGridColumn_Formula::GetForDisplay() const
{
    return fValue.IsArray() ? VString() : fFormula.GetForDisplay();
}

std::vector<VString> VJsonGridColumn_Formula::Levels() const
{
    std::vector<VString> levels;
    if (const VJSONArray* array = fValue.GetArray())
        for (size_t i = 0; i < array->GetCount(); ++i) {
            const VJSONValue level = array->GetAt(i);
            // A level that is not a string becomes an empty text and is not skipped, so positions
            // in the list match those in the array.
            levels.push_back(level.IsString() ? *level.GetStringPtr() : VString());
        }
    return levels;
}

int32_t VJsonGridColumn_Formula::GetCount() const
{
    const VJSONArray* array = fValue.GetArray();
    return array != nullptr ? int32_t(array->GetCount()) : 0;
}

VString VJsonGridColumn_Formula::Get(int32_t inLevel) const
{
    const VJSONArray* array = fValue.GetArray();
    if (array == nullptr || inLevel < 0 || size_t(inLevel) >= array->GetCount())
        return VString();
    const VJSONValue level = array->GetAt(size_t(inLevel));
    return level.IsString() ? *level.GetStringPtr() : VString();
}

void VJsonGridColumn_Formula::WriteLevels(const std::vector<VString>& inLevels, VJSONFormPropsAccessor& ioAccessor)
{
    // A new array is built for each change, and the one in place is not modified.
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    for (const VString& level : inLevels)
        (void)array->Push(VJSONValue(level));   // a push to a new array does not fail
    Set(VJSONValue(array.Get()), ioAccessor, nullptr);
    _Analyse();
}

bool VJsonGridColumn_Formula::Set(int32_t inLevel, const VString& inText, VJSONFormPropsAccessor& ioAccessor)
{
    if (!fValue.IsArray())
        return false;
    std::vector<VString> levels = Levels();
    // An index equal to the number of levels is accepted and means append. With two levels, 0 and
    // 1 replace, 2 adds and 3 is refused.
    if (inLevel < 0 || size_t(inLevel) > levels.size())
        return false;
    VString filtered, stored;
    fFormula._FilterVariableOnly(inText, filtered);
    const int kind = fFormula._TokenizeString(filtered, stored);
    if ((uint32_t(kind) & fFormula.GetAllowedKinds()) != uint32_t(kind))
        return false;
    VString trimmed = filtered;
    trimmed.TrimeSpaces();
    // A blank text past the end adds nothing and still succeeds; within the list it removes the
    // level, and later ones move up. Removing the last one writes an empty array, so the column
    // keeps its levels mode.
    if (size_t(inLevel) == levels.size()) {
        if (trimmed.IsEmpty())
            return true;
        levels.push_back(stored);
    } else if (trimmed.IsEmpty()) {
        levels.erase(levels.begin() + inLevel);
    } else {
        levels[size_t(inLevel)] = stored;
    }
    WriteLevels(levels, ioAccessor);
    return true;
}

bool VJsonGridColumn_Formula::AppendHierarchicalVar(const VString& inText, VJSONFormPropsAccessor& ioAccessor)
{
    if (!fValue.IsArray() || inText.IsEmpty())
        return false;
    VString stored;
    (void)fFormula._TokenizeString(inText, stored);   // any kind: appended unchecked
    std::vector<VString> levels = Levels();
    levels.push_back(stored);
    WriteLevels(levels, ioAccessor);
    return true;
}

void VJsonGridColumn_Formula::SetHierarchical(bool inOn, VJSONFormPropsAccessor& ioAccessor)
{
    if (inOn && !fValue.IsArray()) {
        // The single text becomes the first level as it is, even if it is empty or an expression;
        // the limit to variables applies to later edits.
        WriteLevels({Get()}, ioAccessor);
        fFormula.SetAllowedKinds(Formula::kVariablesOnly);
    } else if (!inOn && fValue.IsArray()) {
        // The levels are copied before Set replaces the array. Only the first one survives as the
        // column's text, and the others are dropped.
        const std::vector<VString> levels = Levels();
        Set(VJSONValue(levels.empty() ? VString() : levels.front()), ioAccessor, nullptr);
        fFormula.SetAllowedKinds(Formula::kAllKinds);
    }
    _Analyse();
}

void VJsonGridColumn_Formula::UpdateCommand(int32_t inLevel, VJSONLayoutCommand& ioCommand) const
{
    if (!fValue.IsArray())
        return;
    // A level is shown as stored, while the single text of the other UpdateCommand is rendered in
    // the current language. Each of the two does nothing in the other's mode.
    ioCommand.SetString(Get(inLevel), true);
    const uint32_t kind = uint32_t(GetFormulaKind());
    if ((kind & fFormula.GetAllowedKinds()) != kind)
        ioCommand.SetError(1);
    ioCommand.SetDefault(IsDefault());
}

void VJsonGridColumn_Formula::UpdateCommand(VJSONLayoutCommand& ioCommand) const
{
    if (fValue.IsArray())
        return;
    ioCommand.SetString(fFormula.GetForDisplay(), true);
    const uint32_t kind = uint32_t(fFormula.GetFormulaKind());
    if (GetError() != 0 || (kind & fFormula.GetAllowedKinds()) != kind)
        ioCommand.SetError(1);
    ioCommand.SetDefault(IsDefault());
}

VJSONLayoutProp* VJsonGridColumn_Formula::Clone() const
{
    auto* clone = new VJsonGridColumn_Formula(*this);
    clone->fInitValue = fValue;
    return clone;
}

}   // namespace ovak
