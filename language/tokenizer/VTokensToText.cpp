// Tokens back to text (see VTokensToText.h). The texts written here read
// back through the line tokenizer into the same tokens: spaces around the
// word operators, after keywords and method names, and escapes in strings
// only change the blanks of the line as read.
#include "language/tokenizer/VTokensToText.h"

#include <cstring>

#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/detail/TokenizerLiterals.h"
#include "platform/core/VTime.h"
#include "values/DateTime8Z.h"

using namespace ovak;

namespace {

// Gives the written form of an operator code by direct table lookup, with no bounds check. The
// caller must keep the code within 0 to 24, as ChampOperToString does before it calls.
const VString& tokz_OperatorText(uint8_t inCode)
{
    // The position in this table is the operator code stored in payload[0], so the order must
    // follow the codes. A new operator needs an entry at its own index and a higher limit in
    // ChampOperToString.
    static const VString* const kTexts[] = {
        &VLegacyLanguage::stplus, &VLegacyLanguage::stmoins, &VLegacyLanguage::stdivise,
        &VLegacyLanguage::stmultiplie, &VLegacyLanguage::stinf, &VLegacyLanguage::stsup,
        &VLegacyLanguage::stegal, &VLegacyLanguage::stdif, &VLegacyLanguage::stet,
        &VLegacyLanguage::stou, &VLegacyLanguage::stpower, &VLegacyLanguage::stinfegal,
        &VLegacyLanguage::stsupegal, &VLegacyLanguage::stfourche, &VLegacyLanguage::sthomothoriz,
        &VLegacyLanguage::sthomotverti, &VLegacyLanguage::stdivent, &VLegacyLanguage::stmodulo,
        &VLegacyLanguage::stxor, &VLegacyLanguage::stnot, &VLegacyLanguage::stshiftright,
        &VLegacyLanguage::stshiftleft, &VLegacyLanguage::stbitset, &VLegacyLanguage::stbitclear,
        &VLegacyLanguage::stbittest,
    };
    return *kTexts[inCode];
}

// Recognises keywords by two ranges of kind values plus four single kinds. It relies on the kinds
// from tantque to endcase and from pour to jusqua being numbered without strangers in between; a
// kind added inside a range would be written and styled as a keyword.
bool tokz_IsKeyword(uint8_t inKind)
{
    return (inKind >= tantque && inKind <= endcase) || (inKind >= pour && inKind <= jusqua) ||
           inKind == tokenForEach || inKind == tokenEndForEach || inKind == tokenUse || inKind == tokenEndUse;
}

// Reads a 16-bit value at a byte offset of the payload. For a field token, offset 0 holds the
// field, 2 the table, 4 the number of subtable steps, and 6 onward the field chosen at each step.
short tokz_Short(const champoper& inToken, int inOffset)
{
    short value;
    // Copied bytewise because the payload is a byte array, which gives no guarantee that a short
    // at this offset is aligned.
    std::memcpy(&value, inToken.payload + inOffset, 2);
    return value;
}

// Pads to at least two digits and leaves longer numbers whole: 5 gives "05", 12 gives "12", 2024
// gives "2024". A negative value would get its zero before the minus sign, so the time branch
// takes off the sign before calling.
void tokz_AppendTwoDigits(VString& ioOut, int64_t inValue)
{
    if (inValue <= 9)
        ioOut.AppendUniChar(u'0');
    ioOut.AppendLong8(inValue);
}

// Resolves a table number against the open application database. Null means there is no database
// or the number is outside 1 to the last table, so callers must test the result before using it.
const VDB8ZTableProxy* tokz_Table(short inNumber)
{
    V8ZDatabase* database = VTokenizer_GetApplicationDatabase();
    const VLanguageNames& names = GetLanguageNames();
    if (database == nullptr || inNumber < 1 || inNumber > names.GetLastTableNo(*database))
        return nullptr;
    return names.GetTable(*database, inNumber);
}

// A field counts as present when its number lies within the table's field count and FieldExists
// confirms it. A null table is accepted and gives false, which lets callers pass the result of
// tokz_Table unchecked.
bool tokz_TextFieldExists(const VDB8ZTableProxy* inTable, short inField)
{
    const VLanguageNames& names = GetLanguageNames();
    return inTable != nullptr && inField >= 1 && inField <= names.GetFieldCount(*inTable) &&
           names.FieldExists(*inTable, inField);
}

// Puts the table name in square brackets, with "?" for an empty name so that the brackets are not
// left empty.
void tokz_DecoratedTableName(const VDB8ZTableProxy* inTable, VString& outName, bool inVirtual)
{
    VString name;
    // Table titles for code are not kept apart from the names yet.
    GetLanguageNames().GetTableName(inTable, name);
    if (name.IsEmpty())
        name = "?";
    outName = "[";
    outName.AppendString(name);
    outName.AppendUniChar(u']');
}

// Builds a field's name by following the path in its token. Table 0 means the current table. With
// field 3, table 2, one step and then field 4, field 3 of table 2 must be a subtable, and the
// result is that subtable's bracketed name followed by the name of its field 4.
void tokz_FieldNameWithCy(const champoper* inToken, const VDB8ZTableProxy* inTable, VString& outName, bool inVirtual)
{
    // Cleared first so that each early return below leaves an empty name, which is how callers see
    // that the path does not resolve.
    outName.Clear();
    const short tableNumber = tokz_Short(*inToken, 2);
    const VDB8ZTableProxy* table = tableNumber == 0 ? inTable : tokz_Table(tableNumber);
    short field = tokz_Short(*inToken, 0);
    const short count = tokz_Short(*inToken, 4);
    if (table == nullptr || !tokz_TextFieldExists(table, field))
        return;
    const VLanguageNames& names = GetLanguageNames();
    const VDB8ZTableProxy* last = table;
    // Each round goes down one subtable level. The limit of five keeps the reads at payload
    // offsets 6 to 14, whatever count the token holds.
    for (short i = 0; i < count && i < 5; ++i) {
        // The field must be a subtable before GetSubTable is asked for it, and the next field is
        // checked against the new table, so `last` and `field` match again at the end of each
        // round.
        if (!names.IsFieldSubTable(last, field))
            return;
        last = names.GetSubTable(*last, field);
        field = tokz_Short(*inToken, 6 + 2 * i);
        if (!tokz_TextFieldExists(last, field))
            return;
    }
    VString fieldName;
    names.GetFieldName(last, field, fieldName);
    // A field directly in the current table is written without its table. Once the path has gone
    // down into a subtable, or the token names its table, the bracketed name is needed to tell
    // where the field belongs.
    if (tableNumber == 0 && last == inTable) {
        outName = fieldName;
        return;
    }
    tokz_DecoratedTableName(last, outName, inVirtual);
    outName.AppendString(fieldName.IsEmpty() ? VString("?") : fieldName);
}

}  // namespace

// outName comes back empty when the token's table, field or subtable path cannot be found.
void GetFieldNameWithCy(const champoper* inToken, const VDB8ZTableProxy* inTable, VString& outName)
{
    tokz_FieldNameWithCy(inToken, inTable, outName, false);
}

void GetVirtualFieldNameWithCy(const champoper* inToken, const VDB8ZTableProxy* inTable, VString& outName, bool)
{
    tokz_FieldNameWithCy(inToken, inTable, outName, true);
}

// Reads the first token at once, to know the kind the line begins with; the text itself waits for
// the first GetText. The formula must therefore still be valid at that later call. A null language
// falls back to the shared instance.
CTokens2Text::CTokens2Text(calcrec** inFormula, const VDB8ZTableProxy* inTable, bool, bool inWithTokens,
                           bool inWithContinuations, VLegacyLanguage* inLanguage)
    : fFormula(inFormula),
      fTable(inTable),
      fOptions((inWithTokens ? unsigned(kOptionWithTokens) : 0u) | (inWithContinuations ? unsigned(kOptionContinuations) : 0u)),
      fLanguage(inLanguage != nullptr ? inLanguage : &VLegacyLanguage::sInstance)
{
    InitFirstOper();
}

// Uses a position of its own that starts at 0, so reading ahead here does not move the pass that
// Compute makes later.
void CTokens2Text::InitFirstOper()
{
    champoper token;
    short position = 0;
    getchampWithComment(fFormula, &token, &position);
    fFirstKind = token.kind;
}

// Changes the option bit and leaves text already built as it is. Compute returns early once its
// text exists, so call this before the first GetText.
void CTokens2Text::SetVirtualStructMode(bool inOn)
{
    fOptions = inOn ? (fOptions | kOptionVirtualStructure) : (fOptions & ~unsigned(kOptionVirtualStructure));
}

// The prefix is joined here and is not part of fText at the start of the line; ChampOperToString
// adds it again inside fText after each continuation.
void CTokens2Text::GetText(VString& outText)
{
    Compute();
    outText = fPrefix;
    outText.AppendString(fText);
}

// Walks the formula once and keeps the text for later calls. The end token also passes through
// ChampOperToString before the loop stops, which is why the continuation tests there exclude
// plusrien.
void CTokens2Text::Compute()
{
    if (fComputed)
        return;
    // Lets the first comment of this pass write its opening mark, whatever state the options were
    // in.
    fOptions &= ~unsigned(kOptionCommentWritten);
    fText.Clear();
    // A placeholder, so that the first token also has a previous one to be compared with.
    champoper previous = {lastTokenConst, 0, {0}};
    champoper token;
    short position = 0;
    do {
        getchampWithComment(fFormula, &token, &position);
        ChampOperToString(token, previous);
        previous = token;
    } while (token.kind != plusrien);
    fComputed = true;
}

// Adds what the static overload cannot know: the prefix of this line and whether a comment has
// already been written.
void CTokens2Text::ChampOperToString(const champoper& inToken, const champoper& inPrevious)
{
    ChampOperToString(fTable, inToken, fText, fOptions, &inPrevious, fLanguage);
    // The static overload has just ended the physical line, so the next one starts here. It gets
    // the prefix plus the prefix's first character once more: a prefix of two tabs makes the
    // continued line begin with three.
    if (inToken.kind != plusrien && (fOptions & kOptionContinuations) != 0 &&
        (inToken.subKind & kTokenContinuationBit) != 0 && !fPrefix.IsEmpty()) {
        fText.AppendString(fPrefix);
        fText.AppendUniChar(fPrefix[0]);
    }
    // Set after the token is written, because the static overload tests this bit for the current
    // token. A following comment token in the same line then goes on without a second opening
    // mark.
    if (inToken.kind == comment)
        fOptions |= kOptionCommentWritten;
}

void CTokens2Text::InsertString(const unsigned char* inTokenString, VString& ioOut)
{
    VString text;
    TokenStringToVString(inTokenString, text);
    ioOut.AppendString(text);
}

// Appends the text of one token to ioOut and keeps no state, so it can be used without an object;
// what depends on earlier tokens comes in through inOptions and inPrevious. A token that cannot be
// resolved adds little or no text, but leaving the switch with break still reaches the
// continuation step at the end.
void CTokens2Text::ChampOperToString(const VDB8ZTableProxy* inTable, const champoper& inToken, VString& ioOut,
                                     unsigned int inOptions, const champoper* inPrevious, VLegacyLanguage* inLanguage)
{
    VLegacyLanguage& language = inLanguage != nullptr ? *inLanguage : VLegacyLanguage::sInstance;
    const bool withTokens = (inOptions & kOptionWithTokens) != 0;
    const uint8_t kind = inToken.kind;
    switch (kind) {
        case operation: {
            const uint8_t code = inToken.payload[0];
            // Codes above 24 have no entry in the operator table.
            if (code > 24)
                break;
            const bool spaced = code == stet || code == stou || code == stxor || (code >= stshiftright && code <= stbittest);
            if (spaced)
                ioOut.AppendUniChar(u' ');
            ioOut.AppendString(tokz_OperatorText(code));
            if (spaced)
                ioOut.AppendUniChar(u' ');
            break;
        }
        case fonction: {
            const short number = tokz_Short(inToken, 0);
            if (number < 1)
                break;
            VString name;
            language.GetCommandName(number, name);
            ioOut.AppendString(name);
            // The number is also written when the language has no name for the command, so that
            // the token still leaves a trace: command 12 without a name becomes ":C12".
            if (name.IsEmpty() || withTokens) {
                ioOut.AppendCString(":C");
                ioOut.AppendLong(number);
            }
            break;
        }
        case constante: {
            VString text;
            FormatConstantData(inToken, text, &language);
            ioOut.AppendString(text);
            break;
        }
        case xcritere: {
            const short tableNumber = tokz_Short(inToken, 2);
            const short field = tokz_Short(inToken, 0);
            const short count = tokz_Short(inToken, 4);
            const VDB8ZTableProxy* table = inTable;
            // An explicit table that cannot be found writes nothing, while table 0 keeps the table
            // passed in, which may be null.
            if (tableNumber != 0) {
                table = tokz_Table(tableNumber);
                if (table == nullptr)
                    break;
            }
            const bool isVirtual = (inOptions & kOptionVirtualStructure) != 0;
            VString name;
            // With an existing field the full path is named. With field 0 or a missing field the
            // bracketed table name alone is written.
            if (table != nullptr && tokz_TextFieldExists(table, field)) {
                champoper copy = inToken;
                // The copy gets the real number of the current table, so tokz_FieldNameWithCy
                // writes the bracketed table name as well. Without the brackets there would be no
                // place for the table number below.
                if (withTokens && tableNumber == 0) {
                    short current = GetLanguageNames().GetTableNo(*table);
                    std::memcpy(copy.payload + 2, &current, 2);
                }
                tokz_FieldNameWithCy(&copy, inTable, name, isVirtual);
            } else if (table != nullptr) {
                tokz_DecoratedTableName(table, name, isVirtual);
            }
            // Field 5 "Fld" of table 3 "Tab" becomes "[Tab:3]Fld:5". If field 9 no longer exists,
            // "[Tab:3]:9" still keeps its number. Fields reached through subtables get no numbers,
            // since one pair could not describe the path.
            if (withTokens && count == 0 && table != nullptr) {
                VIndex close = name.FindUniChar(u']');
                if (close > 0) {
                    VString number(":");
                    number.AppendLong(GetLanguageNames().GetTableNo(*table));
                    name.Insert(number, close);
                }
                if (field != 0) {
                    name.AppendUniChar(u':');
                    name.AppendLong(field);
                }
            }
            ioOut.AppendString(name);
            break;
        }
        case pareng: ioOut.AppendString(VLegacyLanguage::stleftpar); break;
        case parend: ioOut.AppendString(VLegacyLanguage::strightpar); break;
        case virgule: ioOut.AppendString(VLegacyLanguage::stseparateur); break;
        case assigne: ioOut.AppendString(VLegacyLanguage::stassigne); break;
        case variab: InsertString(inToken.payload, ioOut); break;
        case xproc:
            InsertString(inToken.payload, ioOut);
            ioOut.AppendUniChar(u' ');
            break;
        case spec1: ioOut.AppendString(VLegacyLanguage::starray); break;
        case parametre: {
            ioOut.AppendString(VLegacyLanguage::stlocalvar);
            const short number = tokz_Short(inToken, 0);
            // The number -1 stands for the mark alone, with no digits after it.
            if (number != -1)
                ioOut.AppendLong(number);
            break;
        }
        case extern8z: {
            VString name;
            calcexternname(name, inToken.payload);
            ioOut.AppendString(name);
            short id = 0, index = 0;
            // The numbers are added when the payload holds a binary reference: id 12 and index 3
            // give ":P12:3".
            if (withTokens && tokz_detail::IsBinaryReference(inToken.payload, &id, &index)) {
                ioOut.AppendCString(":P");
                ioOut.AppendLong(id);
                ioOut.AppendUniChar(u':');
                ioOut.AppendLong(index);
            }
            ioOut.AppendUniChar(u' ');
            break;
        }
        case comment: {
            const uint8_t sub = inToken.subKind;
            VString text;
            TokenStringToVString(inToken.payload + 2, text);
            // Text inside a block comment is written as it is; the opening and closing marks come
            // from tokens of their own.
            if (sub == kCommentBlockText || sub == kCommentBlockTextContinued) {
                ioOut.AppendString(text);
                break;
            }
            if (sub == kCommentBlockClose) {
                ioOut.AppendString(VLegacyLanguage::stendcomment);
                break;
            }
            if (sub == kCommentBlockOpen) {
                ioOut.AppendString(VLegacyLanguage::stbegincomment);
                break;
            }
            // The two blanks and the mark are written for the first comment token of the line,
            // unless its subKind is above 251.
            if ((inOptions & kOptionCommentWritten) == 0 && sub <= 251) {
                ioOut.AppendCString("  ");
                ioOut.AppendString(VLegacyLanguage::stcomment);
            }
            if ((inOptions & kOptionContinuations) == 0) {
                if (!text.IsEmpty() && text[0] == u'/')
                    text.Insert(UniChar(u' '), 1);
                // A backslash at the very end would read as a line continuation, so a blank
                // follows it. From 255 bytes on, the blank takes the place of the backslash
                // instead, so that the text does not grow.
                if (!text.IsEmpty() && text[text.GetLength() - 1] == u'\\') {
                    if (text.ToStdString().size() >= 255)
                        text.SetUniChar(text.GetLength(), u' ');
                    else
                        text.AppendUniChar(u' ');
                }
            }
            ioOut.AppendString(text);
            break;
        }
        case leftbracket: ioOut.AppendString(VLegacyLanguage::starrayleft); break;
        case rightbracket: ioOut.AppendString(VLegacyLanguage::starrayright); break;
        case localvar:
            ioOut.AppendString(VLegacyLanguage::stlocalvar);
            InsertString(inToken.payload, ioOut);
            break;
        case errchar: case codeSQL: InsertString(inToken.payload + 2, ioOut); break;
        case pointeur: ioOut.AppendString(VLegacyLanguage::stpointeur); break;
        case leftstring: ioOut.AppendString(VLegacyLanguage::ststringleft); break;
        case rightstring: ioOut.AppendString(VLegacyLanguage::ststringright); break;
        case globglobvar:
            ioOut.AppendString(VLegacyLanguage::stglobglob);
            InsertString(inToken.payload, ioOut);
            break;
        case xconstant: {
            V8ZDatabase* database = VTokenizer_GetApplicationDatabase();
            // Constant names come from the open database. Without one the name stays empty, but
            // with tokens the reference is still written, as ":K5:2" for id 5 and index 2.
            const V8ZConstantsManager* constants =
                database != nullptr ? GetLanguageNames().GetConstantsManager(*database) : nullptr;
            VString name;
            if (constants != nullptr)
                (void)constants->GetName(inToken, name);
            ioOut.AppendString(name);
            short id = 0, index = 0;
            if (withTokens && tokz_detail::IsBinaryReference(inToken.payload, &id, &index)) {
                ioOut.AppendCString(":K");
                ioOut.AppendLong(id);
                ioOut.AppendUniChar(u':');
                ioOut.AppendLong(index);
            }
            break;
        }
        case beginSQL: ioOut.AppendString(language.GetSQLBlockOpeningName()); break;
        case endSQL: ioOut.AppendString(language.GetSQLBlockClosingName()); break;
        case tokenMember:
            // After a pointer mark the member name follows directly; elsewhere, or when the
            // previous token is unknown, a dot introduces it.
            if (inPrevious == nullptr || inPrevious->kind != pointeur)
                ioOut.AppendUniChar(u'.');
            InsertString(inToken.payload, ioOut);
            break;
        case tokenLeftSubscript: ioOut.AppendUniChar(u'['); break;
        case tokenRightSubscript: ioOut.AppendUniChar(u']'); break;
        default:
            if (tokz_IsKeyword(kind)) {
                // These two kinds can follow a closing parenthesis directly, and the blank keeps
                // the word from running into it.
                if ((kind == tantque || kind == jusqua) && inPrevious != nullptr && inPrevious->kind == parend)
                    ioOut.AppendUniChar(u' ');
                ioOut.AppendString(language.GetKeyword(kind));
                ioOut.AppendUniChar(u' ');
            }
            break;
    }
    // Stands after the switch so that a continuation is kept for each kind of token, even one that
    // wrote no text. The caller's overload then adds the prefix for the next physical line.
    if ((inOptions & kOptionContinuations) != 0 && kind != plusrien && (inToken.subKind & kTokenContinuationBit) != 0) {
        ioOut.AppendUniChar(u'\\');
        ioOut.AppendUniChar(u'\r');
    }
}

// Writes a text as a quoted literal with its special characters escaped. outText is replaced, not
// appended to.
void FormatConstantString(const unsigned char* inTokenString, VString& outText)
{
    VString text;
    TokenStringToVString(inTokenString, text);
    outText = "\"";
    static const char kHex[] = "0123456789abcdef";
    for (VIndex i = 0; i < text.GetLength(); ++i) {
        // The limit is tested before each character, so an escape is written whole or not at all.
        // Plain text is cut after 294 characters, and with the longest escape, four characters,
        // the literal reaches at most 299 including both quotes.
        if (outText.GetLength() > 294)
            break;
        UniChar c = text[i];
        switch (c) {
            case u'\t': outText.AppendCString("\\t"); break;
            case u'\n': outText.AppendCString("\\n"); break;
            case u'\r': outText.AppendCString("\\r"); break;
            case u'"': outText.AppendCString("\\\""); break;
            case u'\\': outText.AppendCString("\\\\"); break;
            default:
                // Other control characters become two hex digits, one per half byte: 0x1F is
                // written as \x1f.
                if (c < 0x20) {
                    outText.AppendCString("\\x");
                    outText.AppendUniChar(UniChar(kHex[c >> 4]));
                    outText.AppendUniChar(UniChar(kHex[c & 15]));
                } else {
                    outText.AppendUniChar(c);
                }
                break;
        }
    }
    outText.AppendUniChar(u'"');
}

// payload[0] selects the type of the constant and the value starts at payload + 2. A type not
// listed here leaves outText untouched, so callers should pass an empty string, as
// ChampOperToString does.
void FormatConstantData(const champoper& inToken, VString& outText, VLegacyLanguage* inLanguage)
{
    const VLegacyLanguage& language = inLanguage != nullptr ? *inLanguage : VLegacyLanguage::sInstance;
    const uint8_t* value = inToken.payload + 2;
    switch (inToken.payload[0]) {
        case kConstText:
            FormatConstantString(value, outText);
            break;
        case kConstReal: {
            double real;
            std::memcpy(&real, value, 8);
            tokz_detail::FormatReal(real, language.IsEnglishUS(), outText);
            break;
        }
        case kConstDate: {
            int16_t day, month, year;
            std::memcpy(&day, value, 2);
            std::memcpy(&month, value + 2, 2);
            std::memcpy(&year, value + 4, 2);
            outText = VLegacyLanguage::stdate;
            // US English uses the fixed order year-month-day, so 5 March 2024 gives 2024-03-05
            // between the date marks. Other languages take the form that Format8ZDate produces.
            if (!language.IsEnglishUS()) {
                VString formatted;
                Format8ZDate(datum{day, month, year}, 0, 7, formatted);
                outText.AppendString(formatted);
                outText.AppendString(VLegacyLanguage::stdate);
                break;
            }
            tokz_AppendTwoDigits(outText, year);
            outText.AppendUniChar(u'-');
            tokz_AppendTwoDigits(outText, month);
            outText.AppendUniChar(u'-');
            tokz_AppendTwoDigits(outText, day);
            outText.AppendString(VLegacyLanguage::stdate);
            break;
        }
        case kConstLong: {
            int32_t number;
            std::memcpy(&number, value, 4);
            outText.Clear();
            // payload[1] equal to 1 marks a number to be written in hexadecimal.
            if (inToken.payload[1] == 1) {
                static const char kHex[] = "0123456789ABCDEF";
                outText = "0x";
                uint32_t bits = uint32_t(number);
                // Eight digits come out, highest first, with leading zeros kept: 255 gives
                // 0x000000FF and -1 gives 0xFFFFFFFF.
                for (int shift = 28; shift >= 0; shift -= 4)
                    outText.AppendUniChar(UniChar(kHex[(bits >> shift) & 15]));
            } else {
                outText.AppendLong(number);
            }
            break;
        }
        case kConstTime: {
            int32_t seconds;
            std::memcpy(&seconds, value, 4);
            // Widened to 64 bits because the product with 1000 and the change of sign below could
            // both overflow 32 bits.
            int64_t total = seconds;
            outText = VLegacyLanguage::sttime;
            if (!language.IsEnglishUS()) {
                VString formatted;
                FormatVDuration(VDuration(total * 1000), 1, formatted);
                outText.AppendString(formatted);
                outText.AppendString(VLegacyLanguage::sttime);
                break;
            }
            // The sign is written once in front and the parts are taken from the magnitude;
            // otherwise each division would carry its own minus. -3725 gives -01:02:05. Hours are
            // not wrapped at 24, so 360000 gives 100:00:00.
            if (total < 0) {
                outText.AppendUniChar(u'-');
                total = -total;
            }
            tokz_AppendTwoDigits(outText, total / 3600);
            outText.AppendUniChar(u':');
            tokz_AppendTwoDigits(outText, (total / 60) % 60);
            outText.AppendUniChar(u':');
            tokz_AppendTwoDigits(outText, total % 60);
            outText.AppendString(VLegacyLanguage::sttime);
            break;
        }
        // The text of this type starts two bytes further on than that of kConstText, at payload +
        // 4.
        case 24:
            FormatConstantString(value + 2, outText);
            break;
        case kConstLong8: {
            int64_t number;
            std::memcpy(&number, value, 8);
            outText.Clear();
            outText.AppendLong8(number);
            break;
        }
        default:
            break;
    }
}

// Maps a token to a style number, with 0 for kinds that have no style of their own. The neighbours
// matter for members alone, and either may be null. Tables are looked up in the database passed
// in, not in the open application database.
int CTokens2Text::Oper2Style(V8ZDatabase* inDatabase, const champoper& inToken, const champoper* inNext,
                             const champoper* inPrevious)
{
    const uint8_t kind = inToken.kind;
    switch (kind) {
        case xcritere: {
            const short table = tokz_Short(inToken, 2);
            const short field = tokz_Short(inToken, 0);
            // A reference to the current table is styled as a field without any lookup.
            if (table == 0)
                return 1;
            const VLanguageNames& names = GetLanguageNames();
            const VDB8ZTableProxy* proxy = inDatabase != nullptr && table <= names.GetLastTableNo(*inDatabase)
                                               ? names.GetTable(*inDatabase, table)
                                               : nullptr;
            // Style 1 needs a field that exists. Field 0, a missing field or an unknown table
            // gives 2; the null proxy of an unknown table is handled by tokz_TextFieldExists.
            return field != 0 && tokz_TextFieldExists(proxy, field) ? 1 : 2;
        }
        case variab: return 3;
        case xproc: return 4;
        case fonction: case beginSQL: case endSQL: return 5;
        case extern8z: return 7;
        case errchar: return 8;
        case comment: return 9;
        case localvar: return 10;
        case parametre: return 11;
        case globglobvar: return 12;
        case xconstant: return 13;
        case codeSQL: return 14;
        case tokenMember:
            // An opening parenthesis after the member decides first, so a called member gets 16
            // even where its name is also that of a table.
            if (inNext != nullptr && inNext->kind == pareng)
                return 16;
            // Directly after command 1482, a member whose name is found among the tables of the
            // database gets 2, the style of a table reference. A name that is not found, or a
            // missing database, falls through to the plain member style 15.
            if (inPrevious != nullptr && inPrevious->kind == fonction && tokz_Short(*inPrevious, 0) == 1482 &&
                inDatabase != nullptr) {
                VString name;
                TokenStringToVString(inToken.payload, name);
                if (GetLanguageNames().FindTableNo(*inDatabase, name, false) != 0)
                    return 2;
            }
            return 15;
        default:
            return tokz_IsKeyword(kind) ? 6 : 0;
    }
}
