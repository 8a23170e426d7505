// Identifier resolution: a name read by the line tokenizer becomes the
// token of the first meaning that applies, tried in a fixed order (subfield
// path, table reference, field of the current table, SQL block keyword,
// numbered form, command, project method, plug-in command, control keyword,
// named constant, number, process variable). Also the table and field
// reference syntax and the test of whether a text is one valid name.
#include <cstring>

#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/V8ZPluginList.h"
#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/V8ZPluginList.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/detail/TokenizerLiterals.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/VWildcard.h"

using namespace ovak;

namespace {

constexpr unsigned short kInterprocessChar = 0x25CA;
// Counts characters after the $ or interprocess prefix. Longer local and interprocess names are
// cut to this length by StoreIdentifier, while GuessIdentifier refuses a longer process variable
// or method name.
constexpr int kVariableNameMax = 31;
constexpr UniChar kCommandWildcard = kWildcardChar;

bool tokz_IsDigit(UniChar c) { return c >= u'0' && c <= u'9'; }

// Digits only from inFrom (0-based) to inTo; the value read with the
// 65536 ceiling of the reference syntax. False when empty or not digits.
bool tokz_Digits(const VString& inText, VIndex inFrom, VIndex inTo, int32_t* outValue)
{
    // The range is half open, so inTo is the index after the last digit. An empty range is refused
    // here, otherwise a text ending in a colon would read as number 0.
    if (inFrom >= inTo)
        return false;
    int32_t value = 0;
    for (VIndex i = inFrom; i < inTo; ++i) {
        if (!tokz_IsDigit(inText[i]))
            return false;
        // The ceiling is tested after each digit, so value never exceeds 655369 before the loop
        // leaves and a long run of digits cannot overflow. 65536 itself passes, so callers that
        // narrow to short must refuse a result of 0 or check a smaller range.
        value = value * 10 + (inText[i] - u'0');
        if (value > 65536)
            return false;
    }
    *outValue = value;
    return true;
}

VString tokz_Sub(const VString& inText, VIndex inFrom, VIndex inTo)
{
    // Reversed bounds give an empty string instead of a negative length, which lets callers pass
    // computed bounds without testing them.
    if (inTo < inFrom)
        inTo = inFrom;
    return VString(inText.GetCPointer() + inFrom, inTo - inFrom);
}

// Searches the half-open range backwards and returns a 0-based index, or -1 when absent.
// FindUniChar, used beside it, is 1-based with 0 for absent, so the two results must not be mixed.
VIndex tokz_FindLast(const VString& inText, UniChar inChar, VIndex inFrom, VIndex inTo)
{
    for (VIndex i = inTo - 1; i >= inFrom; --i) {
        if (inText[i] == inChar)
            return i;
    }
    return -1;
}

void tokz_SetString(champoper* outToken, uint8_t inKind, const VString& inText, int inOffset)
{
    // The whole token is cleared first, so no bytes of an earlier attempt remain around the text.
    // inOffset counts from the start of the token, not from its payload: names go at 2 and the
    // text of an errchar at 4.
    std::memset(outToken, 0, sizeof(champoper));
    outToken->kind = inKind;
    (void)VStringToTokenString(inText, reinterpret_cast<uchar*>(outToken) + inOffset, 256);
}

void tokz_SetError(champoper* outToken, const VString& inText, int inMaxBytes)
{
    // The text is cut by bytes before it is stored, so a long refused name still fits its token.
    tokz_SetString(outToken, errchar, tokz_detail::CutToBytes(inText, inMaxBytes), 4);
}

void tokz_SetField(champoper* outToken, short inTable, short inField)
{
    std::memset(outToken, 0, sizeof(champoper));
    outToken->kind = xcritere;
    // The field comes before the table, the reverse of the parameter order: table 3, field 7 is
    // stored as 7 then 3. A field of 0 is a bare table reference and a table of 0 means the
    // current table. A subtable path adds its count at payload offset 4 and its field numbers from
    // offset 6.
    std::memcpy(outToken->payload, &inField, 2);
    std::memcpy(outToken->payload + 2, &inTable, 2);
}

}  // namespace

bool CParser::_IsNumericStart(unsigned short inChar) const
{
    return tokz_IsDigit(inChar) || inChar == tokz_detail::DialectDecimalSeparator(*fLanguage) ||
           inChar == tokz_detail::IntlDecimalSeparator();
}

// Collects characters after inFirst, which the caller has already read, until a separator or an
// object notation mark, then stores one token. Names with a $ or interprocess prefix are settled
// here; the rest go to GuessIdentifier. A character that ends the name is only looked at, so it
// stays for the next read.
void CParser::StoreIdentifier(unsigned short inFirst)
{
    const bool objects = fLex->WithObjectSyntax();
    const UniChar dialectSeparator = tokz_detail::DialectDecimalSeparator(*fLanguage);
    const UniChar intlSeparator = tokz_detail::IntlDecimalSeparator();
    bool local = false, interprocess = false, numeric = false, tableStart = false, tableClosed = false;
    bool exponentSignAllowed = false, exponentSeen = false;
    int dots = 0;
    VString name;
    if (inFirst == u'$') {
        local = true;
    } else if (inFirst == kInterprocessChar) {
        interprocess = true;
    } else {
        numeric = _IsNumericStart(inFirst);
        // The decimal separator of the system is rewritten as that of the dialect, so that later
        // steps have a single separator to recognise. The same is done below for each following
        // character of a number.
        if (inFirst == intlSeparator && inFirst != dialectSeparator && !tokz_IsDigit(inFirst))
            inFirst = dialectSeparator;
        if (inFirst == dialectSeparator && numeric)
            dots = 1;
        tableStart = inFirst == u'[';
        // With object notation a "[" may open a subscript instead of a table name. The answer 2
        // means subscript: its operator is stored at once and no name is collected.
        if (objects && tableStart && fLex->AcceptTableOrSbscript() == 2) {
            StoreSingleOper(tokenLeftSubscript);
            return;
        }
        name.AppendUniChar(inFirst);
    }

    unsigned short c = 0;
    int length;
    while ((length = fLex->GetChar(&c, 0)) != 0) {
        // A sign belongs to the number only directly after its first "e": in 1e+5 the "+" is kept,
        // while in 1+5 it goes through the separator test like any other character. The permission
        // is cleared at every character and renewed only by that "e".
        const bool sign = numeric && exponentSignAllowed && (c == u'+' || c == u'-');
        exponentSignAllowed = false;
        if (!sign) {
            if (fLex->IsIdentifierSeparator(c, 0))
                break;
            if (objects) {
                // A dot ends a name, so a.b yields a first, but it stays inside a number such as
                // 1.5.
                if (c == u'.' && !numeric)
                    break;
                if (c == u'[')
                    break;
                if (c == u']') {
                    // A "]" that does not close a table name opened by this same identifier
                    // belongs to an enclosing subscript, so it is left unread.
                    if (!tableStart || tableClosed)
                        break;
                    tableClosed = true;
                    if (fLex->AcceptTableOrSbscript() == 1) {
                        // Drops the leading "[" to get the bare table name. FindUniChar being
                        // 1-based, colon is also the 0-based index of the character after it: in
                        // T:12 colon is 2 and the digits start at index 2.
                        VString tableName = tokz_Sub(name, 1, name.GetLength());
                        VIndex colon = tableName.FindUniChar(u':');
                        bool known;
                        if (colon > 0) {
                            int32_t number = 0;
                            // A numbered table is checked here for its range only; whether the
                            // database has it is settled later by GetFieldReference. A colon not
                            // followed by a valid number makes the table unknown, without a search
                            // by name.
                            known = tokz_Digits(tableName, colon, tableName.GetLength(), &number) && number >= 1 &&
                                    number <= 32767;
                        } else {
                            known = FindName(tokz_detail::TrimWhiteSpace(tableName)) != 0;
                        }
                        // The "]" is consumed before the outcome is tested, so the error token
                        // holds the whole bracketed text and reading resumes after it.
                        fLex->SetPosition(fLex->GetPosition() + length);
                        name.AppendUniChar(c);
                        if (!known) {
                            _StoreError(name, 255);
                            return;
                        }
                        // The bracket is already consumed and appended, so the common advance
                        // below must be skipped. The loop goes on to add the field name, which
                        // makes one identifier of [Table]Field.
                        continue;
                    }
                }
            }
        }
        fLex->SetPosition(fLex->GetPosition() + length);
        if (numeric && c == intlSeparator && !tokz_IsDigit(c))
            c = dialectSeparator;
        if (numeric && c == dialectSeparator)
            ++dots;
        if (numeric && !exponentSeen && (c == u'e' || c == u'E')) {
            exponentSeen = true;
            exponentSignAllowed = true;
        }
        name.AppendUniChar(c);
    }

    // With object notation, a number holding two decimal separators, such as 1.2.3, becomes one
    // error token instead of going to GuessIdentifier.
    if (numeric && dots > 1 && objects) {
        _StoreError(name, 255);
        return;
    }
    // Peeks at the character that stopped the name, 0 at the end of the line. It tells "${" from a
    // lone "$" and finds a closing subscript bracket.
    const unsigned short ending = fLex->GetChar(&c, 0) != 0 ? c : 0;
    name = tokz_detail::TrimWhiteSpace(name);

    champoper token;
    std::memset(&token, 0, sizeof(token));
    if (local) {
        int32_t number = 0;
        bool digits = !name.IsEmpty();
        for (VIndex i = 0; i < name.GetLength() && digits; ++i)
            digits = tokz_IsDigit(name[i]);
        // A lone "$" is a parameter token with value 0; followed by "{" it gets -1, which marks
        // the indirect form.
        if (name.IsEmpty()) {
            token.kind = parametre;
            short value = ending == u'{' ? -1 : 0;
            std::memcpy(token.payload, &value, 2);
        } else if (digits) {
            // The loop stops as soon as the value passes 32767, so it cannot overflow: 40000 is
            // caught after its fifth digit, and a longer run of digits is not read further.
            for (VIndex i = 0; i < name.GetLength() && number <= 32767; ++i)
                number = number * 10 + (name[i] - u'0');
            if (number > 32767) {
                // A parameter number a token cannot hold is refused, not wrapped.
                VString text("$");
                text.AppendString(name);
                tokz_SetError(&token, text, 255);
                fResult = kParseNameRefused;
            } else {
                token.kind = parametre;
                short value = short(number);
                std::memcpy(token.payload, &value, 2);
            }
        } else {
            name.Truncate(name.GetLength() > kVariableNameMax ? kVariableNameMax : name.GetLength());
            tokz_SetString(&token, localvar, name, 2);
        }
    } else if (interprocess) {
        name.Truncate(name.GetLength() > kVariableNameMax ? kVariableNameMax : name.GetLength());
        tokz_SetString(&token, globglobvar, name, 2);
    } else {
        // Nothing is left after trimming, so no token is stored.
        if (name.IsEmpty())
            return;
        GuessIdentifier(name, &token);
    }
    StoreChampOper(&token);
    // A name that ends on the "]" of an open subscript also stores the closing operator. This
    // happens after the name's own token, which keeps the tokens in reading order.
    if (objects && fLex->TopContext() == CLex::kContextSubscript && ending == u']') {
        fLex->Forward(1);
        StoreSingleOper(tokenRightSubscript);
    }
}

// Fills outToken with the first meaning that applies, so the order of the steps is part of the
// language: moving one changes what an ambiguous name means in lines tokenized afterwards. A step
// either returns with a token, possibly an errchar, or leaves the name to the next one. Only a
// name that no step claims becomes a process variable.
void CParser::GuessIdentifier(const VString& inName, champoper* outToken)
{
    std::memset(outToken, 0, sizeof(champoper));
    const VIndex quote = inName.FindUniChar(u'\'');

    const VLanguageNames& names = GetLanguageNames();

    // 1. A path into legacy subtables.
    if (quote > 0) {
        short table = 0, field = 0;
        // quote is 1-based, so quote - 1 is the index of the apostrophe and the text before it is
        // the subtable field, with or without its table.
        bool ok = GetFieldReference(tokz_Sub(inName, 0, quote - 1), &table, &field);
        const VDB8ZTableProxy* base = nullptr;
        if (ok) {
            // Table 0 stands for the current table. The field must itself be a subtable, otherwise
            // the path has nothing to enter.
            base = table != 0 ? (fDatabase != nullptr ? names.GetTable(*fDatabase, table) : nullptr) : fTable;
            ok = base != nullptr && field != 0 && names.IsFieldSubTable(base, field);
        }
        short path[5] = {0};
        short count = 0;
        bool complete = false;
        if (ok) {
            const VDB8ZTableProxy* sub = names.GetSubTable(*base, field);
            std::vector<VString> parts;
            tokz_Sub(inName, quote, inName.GetLength()).GetSubStrings(u'\'', parts, true);
            for (const VString& part : parts) {
                // Once a field that is not a subtable has been reached, the path is complete and
                // any further part makes it invalid.
                if (complete || sub == nullptr) {
                    ok = false;
                    break;
                }
                short found = part.IsEmpty() ? 0 : names.FindFieldNo(*sub, part, false);
                if (found == 0)
                    continue;   // an empty or unknown part is passed over
                // The token has room for five steps; a sixth is refused before it could be written
                // past the end of path.
                if (count == 5) {
                    ok = false;
                    break;
                }
                path[count++] = found;
                if (names.IsFieldSubTable(sub, found))
                    sub = names.GetSubTable(*sub, found);
                else
                    complete = true;
            }
        }
        // A path that stops on a subtable is refused as well, since it names no final field. For a
        // subtable field 4 of the current table whose field 2 is a plain one, the token gets field
        // 4, table 0, count 1 and path 2.
        if (!ok || !complete) {
            tokz_SetError(outToken, inName, 255);
            return;
        }
        tokz_SetField(outToken, table, field);
        std::memcpy(outToken->payload + 4, &count, 2);
        std::memcpy(outToken->payload + 6, path, size_t(count) * 2);
        return;
    }

    // 2. A table reference.
    if (inName.FindUniChar(u'[') > 0) {
        // A name with a bracket is decided here: it becomes a reference or an error token and
        // never falls through to commands, methods or variables.
        short table = 0, field = 0;
        if (GetFieldReference(inName, &table, &field))
            tokz_SetField(outToken, table, field);
        else
            tokz_SetError(outToken, inName, 255);
        return;
    }

    // 3. A field of the current table.
    {
        short table = 0, field = 0;
        // Fields are tried before commands and methods, so a field of the current table hides a
        // command of the same name.
        if (GetCurrentTableFieldReference(inName, &table, &field)) {
            tokz_SetField(outToken, table, field);
            return;
        }
    }

    // 4. The keywords of SQL blocks.
    unsigned char sqlKind = 0;
    if (IsSQLIdentifier(inName, sqlKind, nullptr)) {
        outToken->kind = sqlKind;
        return;
    }

    // 5. The numbered forms.
    if (ParseTokenInIdentifier(inName, outToken))
        return;

    // 6. Longer than a token can hold.
    if (inName.GetLength() > 255) {
        // The steps from here on look up plain names. The text is cut to 255 bytes for the error
        // token and fResult tells the caller that a name was refused.
        tokz_SetError(outToken, inName, 255);
        fResult = kParseNameRefused;
        return;
    }

    // 7. A command. A name holding the wildcard is never taken for the first
    // command its pattern matches: it is what was typed, not a pattern.
    if (inName.FindUniChar(kCommandWildcard) <= 0) {
        int command = fLanguage->FindCommandByName(inName);
        if (command != 0) {
            // A command the filter refuses stops the search here; it does not go on to become a
            // method or a variable of the same name.
            if (fFilter != nullptr && !fFilter->IsCmdEnabled(command)) {
                tokz_SetError(outToken, inName, 80);
                return;
            }
            outToken->kind = fonction;
            short value = short(command);
            std::memcpy(outToken->payload, &value, 2);
            return;
        }
    }

    // 8. A project method.
    if (fDatabase != nullptr) {
        VLanguageMethod method;
        if (names.FindRunnableMethod(*fDatabase, inName, &method)) {
            // An invisible method, unless the parser is told to show them, is passed over, and the
            // name may still become a plug-in command, a constant or a variable.
            bool taken = fShowInvisibleMethods || method.fVisible;
            if (taken) {
                // The test for methods allowed in actions comes first and leaves fResult alone,
                // while a name that is too long or refused by the filter also sets
                // kParseNameRefused.
                if (fActionMethodsOnly && !method.fActionAllowed) {
                    tokz_SetError(outToken, inName, 80);
                } else if (inName.GetLength() > kVariableNameMax ||
                           (fFilter != nullptr && !fFilter->IsMethodEnabled(inName))) {
                    fResult = kParseNameRefused;
                    tokz_SetError(outToken, inName, 255);
                } else {
                    // Stores the name as the database has it, not as it was typed.
                    tokz_SetString(outToken, xproc, method.fName, 2);
                }
            }
            if (taken)
                return;
        }
    }

    // 9. A plug-in command.
    const V8ZPluginList* plugins = fDatabase != nullptr ? names.GetPluginList(*fDatabase) : nullptr;
    if (plugins != nullptr) {
        int command = plugins->FindPluginCommandByName(inName);
        if (command != 0) {
            // With any filter in place, a plug-in command found by name is refused without being
            // looked up in the filter.
            if (fFilter != nullptr) {
                tokz_SetError(outToken, inName, 80);
                return;
            }
            outToken->kind = extern8z;
            calcexterntoken(outToken->payload, short(command));
            return;
        }
    }

    // 10. A control keyword.
    unsigned char keyword = 0;
    if (fLanguage->FindKeyword(inName, &keyword)) {
        outToken->kind = keyword;
        return;
    }

    // 11. A named constant.
    const V8ZConstantsManager* constants = fDatabase != nullptr ? names.GetConstantsManager(*fDatabase) : nullptr;
    if (constants != nullptr && constants->BuildTokenFromName(inName, outToken))
        return;
    // Clears the token again, since the constants manager was given it and may have written to it
    // before failing.
    std::memset(outToken, 0, sizeof(champoper));

    // 12. A number. Every decimal literal is a real.
    const UniChar separator = tokz_detail::DialectDecimalSeparator(*fLanguage);
    if ((tokz_IsDigit(inName[0]) || inName[0] == separator) && ValidStringNumber(inName, true)) {
        outToken->kind = constante;
        // Hexadecimal text becomes a long, four bits per digit: 0x1F gives 1, then 1 * 16 + 15 =
        // 31. The bits are stored as a signed value, so 0xFFFFFFFF is kept as -1.
        if (inName.GetLength() >= 2 && inName[0] == u'0' && (inName[1] == u'x' || inName[1] == u'X')) {
            uint32_t value = 0;
            for (VIndex i = 2; i < inName.GetLength(); ++i) {
                UniChar h = inName[i];
                // The text was checked as a number: every digit is hexadecimal.
                value = (value << 4) | uint32_t(vHexDigitValue(uint32_t(h)));
            }
            outToken->payload[0] = kConstLong;
            outToken->payload[1] = 1;
            int32_t signedValue = int32_t(value);
            std::memcpy(outToken->payload + 2, &signedValue, 4);
        } else {
            // Whole numbers take this path too, so 12 is stored as the real 12.0 in eight bytes.
            double value = tokz_detail::ReadReal(inName, separator);
            outToken->payload[0] = kConstReal;
            std::memcpy(outToken->payload + 2, &value, 8);
        }
        return;
    }

    // 13. A process variable.
    if (inName.GetLength() > kVariableNameMax) {
        // A process variable that is too long is refused, not cut, so two long names with the same
        // beginning cannot turn into one variable.
        fResult = kParseNameRefused;
        tokz_SetError(outToken, inName, 80);
        return;
    }
    tokz_SetString(outToken, variab, inName, 2);
}

// Reads Field, [Table] or [Table]Field, where each part may end in a colon and its number. In
// [Invoices:12]Total:5 the "]" is at index 12, the digits between the colon and it give table 12,
// and the rest gives field 5. A valid number wins over the name before it, so a renamed table or
// field is still found. On failure outTable may already be filled, so callers must go by the
// result.
bool CParser::GetFieldReference(const VString& inName, short* outTable, short* outField)
{
    *outTable = *outField = 0;
    // Without a bracket the text is a field of the current table, and outTable stays 0 to say so.
    if (inName.FindUniChar(u'[') <= 0) {
        *outField = FindCrit(inName, 0);
        return *outField != 0;
    }
    const VIndex close = inName.FindUniChar(u']');   // 1-based
    if (inName[0] != u'[' || close <= 0) {
        fResult = kParseBadTableReference;
        return false;
    }
    const VIndex tableEnd = close - 1;   // 0-based index of "]"
    const VIndex colon = tokz_FindLast(inName, u':', 1, tableEnd);
    short table = 0;
    int32_t number = 0;
    const VLanguageNames& names = GetLanguageNames();
    const short lastTable = fDatabase != nullptr ? names.GetLastTableNo(*fDatabase) : 0;
    // A number outside the tables of the database is not an error yet: the whole text between the
    // brackets, colon included, is then tried as a name. Without a database lastTable is 0, so no
    // number is accepted.
    if (colon >= 0 && tokz_Digits(inName, colon + 1, tableEnd, &number) && number >= 1 && number <= lastTable)
        table = short(number);
    if (table == 0) {
        table = FindName(tokz_Sub(inName, 1, tableEnd));
        if (table == 0)
            return false;
    }
    *outTable = table;
    VString fieldText = tokz_Sub(inName, tableEnd + 1, inName.GetLength());
    // Nothing after the "]" means a reference to the table itself: success with field 0.
    if (fieldText.IsEmpty())
        return true;
    const VDB8ZTableProxy* proxy = fDatabase != nullptr ? names.GetTable(*fDatabase, table) : nullptr;
    const VIndex fieldColon = tokz_FindLast(fieldText, u':', 0, fieldText.GetLength());
    if (proxy != nullptr && fieldColon >= 0 && tokz_Digits(fieldText, fieldColon + 1, fieldText.GetLength(), &number) &&
        number >= 1 && number <= names.GetFieldCount(*proxy)) {
        *outField = short(number);
        return true;
    }
    *outField = FindCrit(fieldText, table);
    return *outField != 0;
}

// Like GetFieldReference for a name without brackets, but it also accepts a trailing number:
// Amount:3 is field 3 when the current table has at least three fields. Otherwise the full text is
// searched as a field name.
bool CParser::GetCurrentTableFieldReference(const VString& inName, short* outTable, short* outField)
{
    *outTable = *outField = 0;
    if (fTable == nullptr)
        return false;
    const VLanguageNames& names = GetLanguageNames();
    const VIndex colon = tokz_FindLast(inName, u':', 0, inName.GetLength());
    int32_t number = 0;
    if (colon >= 0 && tokz_Digits(inName, colon + 1, inName.GetLength(), &number) && number >= 1 &&
        number <= names.GetFieldCount(*fTable))
        *outField = short(number);
    else
        *outField = FindCrit(inName, 0);
    // The table number is written only when full qualification is forced; otherwise it stays 0 and
    // the token follows the current table.
    if (*outField != 0 && fForceFullyQualified)
        *outTable = names.GetTableNo(*fTable);
    return *outField != 0;
}

// Returns the field number, or 0 when the name is empty, the table is missing or nothing matches.
// inTable 0 searches the current table, which needs no database; any other number does.
short CParser::FindCrit(const VString& inName, short inTable) const
{
    if (inName.IsEmpty())
        return 0;
    const VLanguageNames& names = GetLanguageNames();
    const VDB8ZTableProxy* table = inTable != 0 ? (fDatabase != nullptr ? names.GetTable(*fDatabase, inTable) : nullptr) : fTable;
    if (table == nullptr)
        return 0;
    return names.FindFieldNo(*table, inName, fVirtualStructure);
}

// Returns the table number, or 0 for an empty name, no database or no match.
short CParser::FindName(const VString& inName) const
{
    if (inName.IsEmpty() || fDatabase == nullptr)
        return 0;
    return GetLanguageNames().FindTableNo(*fDatabase, inName, fVirtualStructure);
}

bool CParser::IsSQLIdentifier(const VString& inName, unsigned char& outKind, short* outLength) const
{
    const VString& opening = fLanguage->GetSQLBlockOpeningName();
    const VString& closing = fLanguage->GetSQLBlockClosingName();
    // An empty keyword is skipped, otherwise it would match an empty name. outKind is written only
    // on a match, and outLength may be null.
    if (!opening.IsEmpty() && inName.EqualToString(opening, false))
        outKind = beginSQL;
    else if (!closing.IsEmpty() && inName.EqualToString(closing, false))
        outKind = endSQL;
    else
        return false;
    if (outLength != nullptr)
        *outLength = short(inName.GetLength());
    return true;
}

// Recognises names that end in :Cn, :Pid:index or :Kid:index. The text before the mark is not
// compared with anything, so a token is found again by number even if its name has changed. False
// means the name has no such form and the next steps may try it.
bool CParser::ParseTokenInIdentifier(const VString& inName, champoper* outToken)
{
    const VIndex colon = tokz_FindLast(inName, u':', 0, inName.GetLength());
    if (colon < 0 || colon + 1 >= inName.GetLength())
        return false;
    int32_t value = 0;
    if (inName[colon + 1] == u'C') {
        // The command number must exist in the language and fit the signed 16 bits of the token.
        if (!tokz_Digits(inName, colon + 2, inName.GetLength(), &value) || value < 1 || value > 32767 ||
            value > fLanguage->GetCommandCount())
            return false;
        // Returns true although the command is refused: the error token is the answer, and false
        // would let the name be tried as something else.
        if (fFilter != nullptr && !fFilter->IsCmdEnabled(value)) {
            tokz_SetError(outToken, inName, 80);
            return true;
        }
        std::memset(outToken, 0, sizeof(champoper));
        outToken->kind = fonction;
        short number = short(value);
        std::memcpy(outToken->payload, &number, 2);
        return true;
    }
    // The last colon introduces the index. Values that become 0 as a short, namely 0 and 65536,
    // are refused, while those from 32768 to 65535 turn negative, 65535 giving -1.
    if (!tokz_Digits(inName, colon + 1, inName.GetLength(), &value) || short(value) == 0)
        return false;
    const short index = short(value);
    // Looks for the colon before the last one. In x:K2:7 the colons are at 1 and 4, so the letter
    // is at 2, the id is 2 and the index is 7.
    const VIndex before = tokz_FindLast(inName, u':', 0, colon);
    if (before < 0 || before + 1 >= colon)
        return false;
    const UniChar letter = inName[before + 1];
    if ((letter != u'P' && letter != u'K') || !tokz_Digits(inName, before + 2, colon, &value) || short(value) == 0)
        return false;
    std::memset(outToken, 0, sizeof(champoper));
    outToken->kind = letter == u'P' ? extern8z : xconstant;
    tokz_detail::MakeBinaryReference(outToken->payload, short(value), index);
    return true;
}

bool ValidStringNumber(const VString& inText, bool inAllowHex)
{
    const VIndex n = inText.GetLength();
    // At least one digit must follow the prefix. A bare 0x goes on to the decimal rules and fails
    // there, because the reading stops at the "x".
    if (inAllowHex && n >= 3 && inText[0] == u'0' && (inText[1] == u'x' || inText[1] == u'X')) {
        for (VIndex i = 2; i < n; ++i) {
            UniChar c = inText[i];
            // Setting bit 0x20 folds A to F onto a to f, so one range test covers both cases.
            if (!tokz_IsDigit(c) && !((c | 0x20) >= u'a' && (c | 0x20) <= u'f'))
                return false;
        }
        return true;
    }
    const UniChar separator = VLegacyLanguage::sInstance.IsEnglishUS() ? UniChar(u'.') : tokz_detail::IntlDecimalSeparator();
    VIndex i = 0;
    if (i < n && (inText[i] == u'+' || inText[i] == u'-'))
        ++i;
    VIndex digitsBefore = 0;
    while (i < n && tokz_IsDigit(inText[i])) {
        ++i;
        ++digitsBefore;
    }
    if (i < n && inText[i] == separator) {
        ++i;
        while (i < n && tokz_IsDigit(inText[i]))
            ++i;
    }
    // An exponent needs digits before the separator and after the "e": 12.5e-3 passes and 1e
    // fails. In .5e3 the "e" is not consumed, so the final comparison fails.
    if (i < n && (inText[i] == u'e' || inText[i] == u'E') && digitsBefore > 0) {
        ++i;
        if (i < n && (inText[i] == u'+' || inText[i] == u'-'))
            ++i;
        VIndex exponentDigits = 0;
        while (i < n && tokz_IsDigit(inText[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    // Any character left over makes the text something other than a number.
    return i == n;
}

bool CParser::ValidIdentifier(const BGString& inText)
{
    CLex reader(inText, fDatabase, _WithObjectSyntax());
    CLex* saved = fLex;
    // GetOperFromString reads through fLex, so the local reader takes its place during the test.
    // Every way out is a break to the line that restores it; a plain return would leave fLex
    // pointing to a destroyed object.
    fLex = &reader;
    unsigned short c = 0;
    bool result = false;
    do {
        if (!reader.NextTokenChar(&c))
            break;
        // An operator of two characters moves the reader on, so a changed position reveals it.
        // Operators are refused as the start of a name.
        const int before = reader.GetPosition();
        const int oper = GetOperFromString(c);
        const bool twoChars = reader.GetPosition() != before;
        if (twoChars || (oper >= 0 && oper <= 24) || oper >= 100)
            break;
        static const char16_t kRefused[] = u" !\"#%&'()*+-/:;<=>?[]^`{|}~\u00A0\u00A7\u00B1\u00BB\u2018\u2020\u2264\u2265";
        bool refused = (c >= 5 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 17);
        for (const char16_t* p = kRefused; *p != 0 && !refused; ++p)
            refused = c == *p;
        if (refused)
            break;
        result = true;
        unsigned short next;
        // The first character has been accepted, so a text of one character is already valid. A
        // separator anywhere in the rest shows that the text is more than one name.
        while (reader.GetChar(&next, 0) != 0) {
            if (reader.IsIdentifierSeparator(next, 0)) {
                result = false;
                break;
            }
            reader.Forward(1);
        }
    } while (false);
    fLex = saved;
    return result;
}

bool ValidIdentifier(const VString& inText)
{
    CParser parser(true, VTokenizer_GetApplicationDatabase(), false, nullptr, CParser::kObjectSyntaxFromDatabase);
    // Only the text before the first zero character is tested.
    VIndex length = 0;
    while (length < inText.GetLength() && inText[length] != 0)
        ++length;
    BGString text;
    text.AssignCopy(int(length), reinterpret_cast<const unsigned short*>(inText.GetCPointer()));
    return parser.ValidIdentifier(text);
}
