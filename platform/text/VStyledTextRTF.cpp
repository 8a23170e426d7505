// The RTF form of a styled text: the subset that carries the model's
// attributes (font and colour tables, \b \i \ul \strike \fs \cf \cb,
// paragraphs and their alignment, \uN escapes). A reader drops every other
// control word and destination; it never fails on them.
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/core/VHexDigits.h"
#include "platform/text/VStyledText.h"

namespace ovak {

namespace {

// Windows-1252 for the bytes 0x80-0x9F (0: not assigned); the others are
// Latin-1.
const char16_t kCP1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only bytes 0x80 to 0x9F need the table, since there Windows-1252 differs from Latin-1. Byte 0x80
// reads entry 0 and gives 0x20AC, and 0xE9 goes straight to U+00E9. An unassigned byte such as
// 0x81 becomes '?', so that no NUL gets into the text.
char16_t FromCP1252(unsigned inByte)
{
    if (inByte >= 0x80 && inByte < 0xA0)
        return kCP1252High[inByte - 0x80] != 0 ? kCP1252High[inByte - 0x80] : u'?';
    return char16_t(inByte);
}

// The destinations whose text is not part of the document.
bool IsSkippedDestination(const std::string& inWord)
{
    // Destinations marked "\*" are dropped by Read without this list. It is needed for those
    // written without the mark: a word missing here lets the text of its group into the document.
    // "fldinst" is listed but a field's result is not, so the text a field shows is kept.
    static const char* const kSkipped[] = {"stylesheet",
                                           "info",
                                           "pict",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "footnote",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "fldinst",
                                           "object",
                                           "filetbl",
                                           "revtbl",
                                           "pgdsctbl",
                                           "title",
                                           "author",
                                           "operator",
                                           "keywords",
                                           "comment",
                                           "doccomm",
                                           "bkmkstart",
                                           "bkmkend"};
    return std::any_of(std::begin(kSkipped), std::end(kSkipped), [&](const char* s) { return inWord == s; });
}

// Tells Char where a character goes and Control which words count. It is part of State, so the end
// of a group brings back the destination of the enclosing one.
enum class Dest { kText, kSkip, kFontTable, kColorTable };

// The formatting in force at one point of the text. Read pushes a copy at each "{" and restores it
// at "}", and Char stores a copy with each character kept. In the attributes -1 means not given,
// which differs from 0, an attribute switched off: after "\b0" the bold flag is given and false.
struct State {
    Dest fDest = Dest::kText;
    int32_t fFont = -1;
    int32_t fHalfPoints = -1;
    int8_t fBold = -1, fItalic = -1, fUnderline = -1, fStrike = -1;
    // The underline's style and the vertical position (-1: not given).
    int8_t fUnderlineStyle = -1, fPosition = -1;
    int32_t fColor = -1, fBack = -1;
    int8_t fAlign = -1;
    int32_t fSkipCount = 1;    // \uc
    int32_t fFontEntry = -1;   // in the font table: the \f of the entry
};

// Works in two passes. Read walks the text, sending control words to Control and characters to
// Char, which stores each character with its State. Build then turns the states into styles, when
// both tables are complete. The collected text is not cleared between calls, so one object reads
// one text.
class RTFReader {
public:
    // Both arguments are held by reference and must outlive the reader.
    RTFReader(const VString& inText, VStyledText& outText) : fIn(inText), fOut(outText) {}

    // Returns false when something other than "{" comes first, on a "}" with no open group, or
    // when a group is still open at the end. The output is written by Build alone, so a failed
    // read leaves it as it was.
    bool Read()
    {
        const VIndex length = fIn.GetLength();
        std::vector<State> stack;
        State state;
        bool started = false;
        int32_t pendingSkip = 0;
        VIndex i = 0;
        while (i < length) {
            const UniChar c = fIn[i];
            if (c == '{') {
                stack.push_back(state);
                started = true;
                ++i;
                // "{\*\dest": an optional destination, dropped.
                if (i + 1 < length && fIn[i] == '\\' && fIn[i + 1] == '*')
                    state.fDest = Dest::kSkip;
                continue;
            }
            if (c == '}') {
                if (stack.empty())
                    return false;
                // A last font entry may end with its group instead of a ';'. This must come before
                // the state is restored, because it asks for the destination of the group being
                // closed.
                if (state.fDest == Dest::kFontTable)
                    EndFontEntry();
                state = stack.back();
                stack.pop_back();
                ++i;
                if (stack.empty()) {
                    // The end of the document: what follows is ignored.
                    break;
                }
                continue;
            }
            if (!started)
                return false;
            if (c == '\\') {
                ++i;
                if (i >= length)
                    break;
                const UniChar d = fIn[i];
                // A control symbol is one non-letter after the backslash. It takes no parameter,
                // and a space after it is text. Symbols not handled below, such as "\*" or "\-",
                // leave nothing in the text.
                if (!IsLetter(d)) {
                    ++i;
                    if (d == '\'') {
                        unsigned byte = 0;
                        // Takes at most two hex digits: "\'93" gives 0x93, which FromCP1252 turns
                        // into U+201C.
                        for (int k = 0; k < 2 && i < length && vHexDigitValue(fIn[i]) >= 0; ++k, ++i)
                            byte = byte * 16 + unsigned(vHexDigitValue(fIn[i]));
                        // An escaped byte counts as one fallback character, although it takes four
                        // characters in the file.
                        if (pendingSkip > 0) {
                            --pendingSkip;
                            continue;
                        }
                        Char(state, FromCP1252(byte));
                    } else if (d == '\\' || d == '{' || d == '}') {
                        if (pendingSkip > 0) {
                            --pendingSkip;
                            continue;
                        }
                        Char(state, char16_t(d));
                    } else if (d == '~')
                        Char(state, u'\u00A0');
                    else if (d == '_')
                        Char(state, u'-');
                    else if (d == '\r' || d == '\n')
                        Char(state, u'\r');
                    continue;
                }
                std::string word;
                while (i < length && IsLetter(fIn[i]) && word.size() < 32)
                    word += char(fIn[i++]);
                bool hasParam = false;
                bool negative = false;
                int64_t param = 0;
                if (i < length && fIn[i] == '-') {
                    negative = true;
                    ++i;
                }
                while (i < length && fIn[i] >= '0' && fIn[i] <= '9') {
                    hasParam = true;
                    // Stops the value from growing but goes on consuming digits. The largest
                    // result is 99999999 * 10 + 9 = 999999999, which fits the int32_t passed to
                    // Control, and the surplus digits do not turn into text.
                    if (param < 100000000)
                        param = param * 10 + (fIn[i] - '0');
                    ++i;
                }
                if (negative)
                    param = -param;
                // One space after a control word is its delimiter and belongs to it; a second
                // space is text.
                if (i < length && fIn[i] == ' ')
                    ++i;
                pendingSkip = 0;
                Control(state, word, hasParam, int32_t(param), pendingSkip);
                continue;
            }
            ++i;
            // Raw line breaks only lay out the file; breaks of the text come from "\par" and
            // "\line". Testing this before pendingSkip keeps them from being counted as fallback
            // characters.
            if (c == '\r' || c == '\n')
                continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            Char(state, char16_t(c));
        }
        // Also reached when the text stops right after a backslash, which leaves a group open and
        // so fails.
        if (!started || !stack.empty())
            return false;
        // A paragraph mark that ends the document opens no new line.
        if (!fText.empty() && fText.back() == u'\r' && fLastWasPar) {
            // Text and styles are parallel arrays, so both lose their last element together.
            fText.pop_back();
            fStyles.pop_back();
        }
        Build();
        return true;
    }

private:
    static bool IsLetter(UniChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // Applies one control word to the current state. The order of the tests matters: words that
    // open a destination come first, then each table takes the words it understands and returns.
    // The formatting words further down are thus seen only in document text. An unknown word falls
    // through without effect.
    void Control(State& ioState, const std::string& inWord, bool inHasParam, int32_t inParam, int32_t& outSkip)
    {
        // A toggle without a parameter switches on: "\b" and "\b1" give 1, "\b0" gives 0.
        const int32_t on = inHasParam ? (inParam != 0 ? 1 : 0) : 1;
        if (inWord == "fonttbl") {
            ioState.fDest = Dest::kFontTable;
            return;
        }
        if (inWord == "colortbl") {
            ioState.fDest = Dest::kColorTable;
            fColorRed = fColorGreen = fColorBlue = 0;
            fColorGiven = false;
            return;
        }
        if (IsSkippedDestination(inWord)) {
            ioState.fDest = Dest::kSkip;
            return;
        }
        if (ioState.fDest == Dest::kColorTable) {
            if (inWord == "red")
                fColorRed = inParam;
            else if (inWord == "green")
                fColorGreen = inParam;
            else if (inWord == "blue")
                fColorBlue = inParam;
            // Separates an entry with components from an empty one. "\red0\green0\blue0;" is a
            // real black, while a bare ";" is the automatic colour.
            fColorGiven = true;
            return;
        }
        if (ioState.fDest == Dest::kFontTable) {
            if (inWord == "f") {
                // Closes an entry that had no ';' before the next "\f", so that its name is not
                // joined to the following one.
                EndFontEntry();
                ioState.fFontEntry = inParam;
                fFontEntry = inParam;
            }
            return;
        }
        if (ioState.fDest == Dest::kSkip)
            return;
        // Only document text gets this far. Both words add a '\r'. The flag must be set after the
        // call, because Char clears it for every character it keeps.
        if (inWord == "par" || inWord == "line") {
            Char(ioState, u'\r');
            fLastWasPar = true;
        } else if (inWord == "tab")
            Char(ioState, u'\t');
        else if (inWord == "u") {
            int32_t code = inParam < 0 ? inParam + 65536 : inParam;
            Char(ioState, char16_t(code & 0xFFFF));
            outSkip = ioState.fSkipCount;
        } else if (inWord == "uc")
            ioState.fSkipCount = std::max(0, inParam);
        else if (inWord == "emdash")
            Char(ioState, u'\u2014');
        else if (inWord == "endash")
            Char(ioState, u'\u2013');
        else if (inWord == "bullet")
            Char(ioState, u'\u2022');
        else if (inWord == "lquote")
            Char(ioState, u'\u2018');
        else if (inWord == "rquote")
            Char(ioState, u'\u2019');
        else if (inWord == "ldblquote")
            Char(ioState, u'\u201C');
        else if (inWord == "rdblquote")
            Char(ioState, u'\u201D');
        else if (inWord == "plain") {
            const State keep = ioState;
            ioState = State();
            ioState.fDest = keep.fDest;
            ioState.fSkipCount = keep.fSkipCount;
            ioState.fAlign = keep.fAlign;
        } else if (inWord == "pard")
            ioState.fAlign = -1;
        else if (inWord == "ql")
            ioState.fAlign = VTextStyle::kAlignLeft;
        else if (inWord == "qc")
            ioState.fAlign = VTextStyle::kAlignCenter;
        else if (inWord == "qr")
            ioState.fAlign = VTextStyle::kAlignRight;
        else if (inWord == "qj")
            ioState.fAlign = VTextStyle::kAlignJustify;
        else if (inWord == "b")
            ioState.fBold = int8_t(on);
        else if (inWord == "i")
            ioState.fItalic = int8_t(on);
        else if (inWord == "ul")
            ioState.fUnderline = int8_t(on);
        else if (inWord == "ulnone")
            ioState.fUnderline = 0;
        else if (inWord == "uld" || inWord == "uldash" || inWord == "uldb" || inWord == "ulw") {
            ioState.fUnderline = int8_t(on);
            ioState.fUnderlineStyle = inWord == "uld"      ? int8_t(VTextStyle::kDecorationDotted)
                                      : inWord == "uldash" ? int8_t(VTextStyle::kDecorationDashed)
                                      : inWord == "uldb"   ? int8_t(VTextStyle::kDecorationDouble)
                                                           : int8_t(VTextStyle::kDecorationWord);
        } else if (inWord == "super")
            ioState.fPosition = VTextStyle::kPositionSuperscript;
        else if (inWord == "sub")
            ioState.fPosition = VTextStyle::kPositionSubscript;
        else if (inWord == "nosupersub")
            ioState.fPosition = VTextStyle::kPositionBaseline;
        else if (inWord == "strike")
            ioState.fStrike = int8_t(on);
        else if (inWord == "f")
            ioState.fFont = inParam;
        else if (inWord == "fs")
            ioState.fHalfPoints = inHasParam && inParam > 0 ? inParam : -1;
        else if (inWord == "cf")
            ioState.fColor = inParam;
        else if (inWord == "cb" || inWord == "highlight" || inWord == "chcbpat")
            ioState.fBack = inParam;
    }

    // Stores the name collected for the open font entry and closes it. It can be called again for
    // the same entry, since a ';' and then the closing "}" both lead here; with no entry open it
    // stores nothing.
    void EndFontEntry()
    {
        if (fFontEntry >= 0) {
            std::u16string name = fFontName;
            while (!name.empty() && (name.back() == u' ' || name.back() == u';'))
                name.pop_back();
            while (!name.empty() && name.front() == u' ')
                name.erase(name.begin());
            // The first name given for a font number stays; later ones and empty names are
            // ignored.
            if (!name.empty() && fFonts.find(fFontEntry) == fFonts.end())
                fFonts[fFontEntry] = name;
        }
        fFontEntry = -1;
        fFontName.clear();
    }

    // Every decoded character passes through here and goes where the destination says. Table and
    // skipped characters return before fLastWasPar is touched, so a dropped group after the last
    // "\par" does not hide that mark.
    void Char(const State& inState, char16_t inChar)
    {
        if (inState.fDest == Dest::kSkip)
            return;
        if (inState.fDest == Dest::kFontTable) {
            if (inChar == u';')
                EndFontEntry();
            else if (fFontEntry >= 0)
                fFontName += inChar;
            return;
        }
        if (inState.fDest == Dest::kColorTable) {
            if (inChar == u';') {
                // In "{\colortbl;\red255\green0\blue0;}" the first ';' stores 0 at index 0 and the
                // second 0xFFFF0000 at index 1, which is what "\cf1" refers to. A real colour has
                // alpha 0xFF, so even black differs from the 0 of an empty entry.
                fColors.push_back(fColorGiven ? (0xFF000000u | (uint32_t(fColorRed & 0xFF) << 16) |
                                                 (uint32_t(fColorGreen & 0xFF) << 8) | uint32_t(fColorBlue & 0xFF))
                                              : 0u);
                fColorRed = fColorGreen = fColorBlue = 0;
                fColorGiven = false;
            }
            return;
        }
        fLastWasPar = false;
        fText += inChar;
        fStyles.push_back(inState);
    }

    // Resolves the table numbers of a state and sets an attribute bit only for what was given. A
    // font or colour number that its table does not hold leaves the attribute out.
    VTextStyle StyleOf(const State& inState) const
    {
        VTextStyle style;
        const auto font = fFonts.find(inState.fFont);
        if (font != fFonts.end()) {
            style.fFont.Clear();
            style.fFont.AppendUniChars(reinterpret_cast<const UniChar*>(font->second.data()),
                                       VIndex(font->second.size()));
            style.fSet |= VTextStyle::kFont;
        }
        if (inState.fHalfPoints > 0) {
            // RTF counts sizes in half points: "\fs25" is 12.5 points.
            style.fSize = inState.fHalfPoints / 2.0;
            style.fSet |= VTextStyle::kSize;
        }
        auto flag = [&style](int8_t inValue, bool& outFlag, uint32_t inBit) {
            if (inValue < 0)
                return;
            outFlag = inValue != 0;
            style.fSet |= inBit;
        };
        flag(inState.fBold, style.fBold, VTextStyle::kBold);
        flag(inState.fItalic, style.fItalic, VTextStyle::kItalic);
        flag(inState.fUnderline, style.fUnderline, VTextStyle::kUnderline);
        flag(inState.fStrike, style.fStrike, VTextStyle::kStrike);
        if (inState.fUnderlineStyle >= 0 && inState.fUnderline == 1) {
            style.fUnderlineStyle = inState.fUnderlineStyle;
            style.fSet |= VTextStyle::kUnderlineStyle;
        }
        if (inState.fPosition >= 0) {
            style.fVerticalPosition = inState.fPosition;
            style.fSet |= VTextStyle::kVerticalPosition;
        }
        // Index 0 of the colour table (and an empty entry) is the automatic
        // colour: no colour given.
        if (inState.fColor > 0 && size_t(inState.fColor) < fColors.size() && fColors[size_t(inState.fColor)] != 0) {
            style.fColor = fColors[size_t(inState.fColor)];
            style.fSet |= VTextStyle::kColor;
        }
        if (inState.fBack > 0 && size_t(inState.fBack) < fColors.size() && fColors[size_t(inState.fBack)] != 0) {
            style.fBackColor = fColors[size_t(inState.fBack)];
            style.fSet |= VTextStyle::kBackColor;
        }
        // Left is the default alignment, so "\ql" and no alignment at all give the same style,
        // with the bit unset.
        if (inState.fAlign > VTextStyle::kAlignLeft) {
            style.fAlign = inState.fAlign;
            style.fSet |= VTextStyle::kAlign;
        }
        return style;
    }

    // Groups the characters into runs. It compares the resolved styles and not the states, so
    // states that differ without visible effect, such as "\cf0" and no colour, end up in one run.
    // An empty text gives an empty result.
    void Build()
    {
        VStyledText text;
        for (size_t i = 0; i < fText.size();) {
            const VTextStyle style = StyleOf(fStyles[i]);
            size_t j = i + 1;
            while (j < fText.size() && StyleOf(fStyles[j]) == style)
                ++j;
            VString part;
            part.AppendUniChars(reinterpret_cast<const UniChar*>(fText.data() + i), VIndex(j - i));
            // Replacing the empty range at the end appends the run with its own style.
            text.Replace(text.GetLength(), text.GetLength(), VStyledText(part, style));
            i = j;
        }
        fOut = std::move(text);
    }

    const VString& fIn;
    VStyledText& fOut;
    // Parallel to fStyles: one state for each UTF-16 unit.
    std::u16string fText;
    std::vector<State> fStyles;
    std::map<int32_t, std::u16string> fFonts;
    // The entry being read, -1 between entries. It is kept outside State so that a group nested in
    // an entry does not lose it.
    int32_t fFontEntry = -1;
    std::u16string fFontName;
    std::vector<uint32_t> fColors;   // entry 0: the automatic colour
    int32_t fColorRed = 0, fColorGreen = 0, fColorBlue = 0;
    bool fColorGiven = false;
    bool fLastWasPar = false;
};

void AppendAscii(VString& ioOut, const char* inText) { ioOut += inText; }

void AppendInt(VString& ioOut, int64_t inValue)
{
    // Room for any 64-bit value: at most 20 characters with the sign, and the terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(inValue));
    ioOut += buffer;
}

}   // namespace

bool VStyledText::ParseRTF(const VString& inText, VStyledText& outText)
{
    if (!IsRTF(inText))
        return false;
    // The reader fills a local text, so outText changes only when the whole text was read.
    VStyledText text;
    RTFReader reader(inText, text);
    if (!reader.Read())
        return false;
    outText = std::move(text);
    return true;
}

// Collects the tables in a first pass over the runs, since they stand before the body, and writes
// the runs in a second. Strike-through styles, decoration colours, case transforms and shadows
// have no control word here and are not written.
VString VStyledText::ToRTF() const
{
    // The tables: every font and colour the runs use, in order of use.
    std::vector<VString> fonts;
    std::vector<uint32_t> colors;
    // Returns the index of a font, adding it if new. The body asks again with the same styles,
    // finds them all present and so adds nothing after the table has been written. The same holds
    // for colorIndex.
    auto fontIndex = [&fonts](const VString& inName) {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i].EqualToString(inName, true))
                return int32_t(i);
        fonts.push_back(inName);
        return int32_t(fonts.size() - 1);
    };
    // Indices start at 1 because entry 0 of the table is the automatic colour. Alpha is ignored:
    // 0xFFFF0000 and 0x80FF0000 share one entry.
    auto colorIndex = [&colors](uint32_t inARGB) {
        const uint32_t rgb = inARGB & 0xFFFFFF;
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == rgb)
                return int32_t(i + 1);
        colors.push_back(rgb);
        return int32_t(colors.size());
    };
    // One full style for each run, at the run's index: the base style with the run's own
    // attributes over it. RTF has no root span to inherit from, so the base must be written into
    // each run.
    std::vector<VTextStyle> styles;
    for (const VTextRun& run : fRuns) {
        VTextStyle style = fBase;
        style.Overlay(run.fStyle);
        if (style.Has(VTextStyle::kFont))
            (void)fontIndex(style.fFont);
        if (style.Has(VTextStyle::kColor))
            (void)colorIndex(style.fColor);
        if (style.Has(VTextStyle::kBackColor))
            (void)colorIndex(style.fBackColor);
        styles.push_back(style);
    }
    // The header names font 0 as the default, so the table needs at least one entry. A run without
    // a font still gets no "\f".
    if (fonts.empty())
        fonts.emplace_back("Helvetica");

    VString out("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl");
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f";
        AppendInt(out, int64_t(i));
        out += " ";
        // Braces, backslashes and semicolons would end or break the table entry, so they are left
        // out of the name; non-ASCII characters become '?'.
        for (VIndex k = 0; k < fonts[i].GetLength(); ++k) {
            const UniChar c = fonts[i][k];
            if (c == '{' || c == '}' || c == '\\' || c == ';')
                continue;
            out.AppendUniChar(c < 128 ? c : UniChar('?'));
        }
        out += ";}";
    }
    // The ';' right after the word closes the empty entry 0, so the first colour below gets index
    // 1, as colorIndex counts.
    out += "}\n{\\colortbl;";
    for (uint32_t rgb : colors) {
        out += "\\red";
        AppendInt(out, (rgb >> 16) & 0xFF);
        out += "\\green";
        AppendInt(out, (rgb >> 8) & 0xFF);
        out += "\\blue";
        AppendInt(out, rgb & 0xFF);
        out += ";";
    }
    out += "}\n";

    static const char* const kAligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    // The alignment is written once at the start of a paragraph, from the run that begins it. It
    // stands outside the run's group, as the closing "}" would otherwise undo it before the
    // "\par".
    bool paragraphStart = true;
    for (size_t r = 0; r < fRuns.size(); ++r) {
        const VTextStyle& style = styles[r];
        const std::u16string& text = fRuns[r].fText;
        size_t i = 0;
        while (i < text.size()) {
            if (paragraphStart) {
                out += "\\pard";
                out += kAligns[style.Has(VTextStyle::kAlign) ? std::clamp<int>(style.fAlign, 0, 3) : 0];
                out += " ";
                paragraphStart = false;
            }
            // Finds the end of the piece up to the next '\r'. For "ab\rc" the loop writes a group
            // for "ab", then "\par", then a new paragraph with a group for "c". An empty paragraph
            // gets no group.
            size_t j = i;
            while (j < text.size() && text[j] != u'\r')
                ++j;
            if (j > i) {
                // Each piece has its own group, which ends its formatting at the "}". That is why
                // attributes that are off need no control word: nothing carries over from the run
                // before.
                out += "{";
                const VIndex controlsStart = out.GetLength();
                if (style.Has(VTextStyle::kFont)) {
                    out += "\\f";
                    AppendInt(out, fontIndex(style.fFont));
                }
                if (style.Has(VTextStyle::kSize)) {
                    out += "\\fs";
                    // Rounds to the nearest half point: 10.5 points give 21 and 10.3 points also
                    // 21.
                    AppendInt(out, int64_t(style.fSize * 2 + 0.5));
                }
                if (style.Has(VTextStyle::kBold) && style.fBold)
                    AppendAscii(out, "\\b");
                if (style.Has(VTextStyle::kItalic) && style.fItalic)
                    AppendAscii(out, "\\i");
                if (style.Has(VTextStyle::kUnderline) && style.fUnderline) {
                    // The underline's own style, where RTF has one.
                    const int8_t kind = style.Has(VTextStyle::kUnderlineStyle) ? style.fUnderlineStyle
                                                                               : int8_t(VTextStyle::kDecorationSolid);
                    AppendAscii(out, kind == VTextStyle::kDecorationDotted   ? "\\uld"
                                     : kind == VTextStyle::kDecorationDashed ? "\\uldash"
                                     : kind == VTextStyle::kDecorationDouble ? "\\uldb"
                                     : kind == VTextStyle::kDecorationWord   ? "\\ulw"
                                                                             : "\\ul");
                }
                if (style.Has(VTextStyle::kVerticalPosition) &&
                    style.fVerticalPosition != VTextStyle::kPositionBaseline)
                    AppendAscii(out, style.fVerticalPosition == VTextStyle::kPositionSuperscript ? "\\super" : "\\sub");
                if (style.Has(VTextStyle::kStrike) && style.fStrike)
                    AppendAscii(out, "\\strike");
                if (style.Has(VTextStyle::kColor)) {
                    out += "\\cf";
                    AppendInt(out, colorIndex(style.fColor));
                }
                if (style.Has(VTextStyle::kBackColor)) {
                    out += "\\cb";
                    AppendInt(out, colorIndex(style.fBackColor));
                }
                // The space separates the last control word from the text; without it "\b" and
                // "old" would read as the word "\bold". With no control word a space would be
                // text, so none is written.
                if (out.GetLength() > controlsStart)
                    out += " ";
                for (size_t k = i; k < j; ++k) {
                    const char16_t c = text[k];
                    if (c == u'\\' || c == u'{' || c == u'}') {
                        out.AppendUniChar(UniChar('\\'));
                        out.AppendUniChar(UniChar(c));
                    } else if (c == u'\t')
                        out += "\\tab ";
                    else if (c == u'\n')
                        out += "\\line ";
                    else if (c >= 32 && c < 128)
                        out.AppendUniChar(UniChar(c));
                    else if (c >= 128) {
                        out += "\\u";
                        AppendInt(out, int16_t(c));
                        out += "?";
                    }
                }
                out += "}";
            }
            if (j < text.size()) {
                // The line feed ends the control word and is ignored by a reader, so it adds
                // nothing to the text.
                out += "\\par\n";
                paragraphStart = true;
                ++j;
            }
            i = j;
        }
    }
    out += "}";
    return out;
}

}   // namespace ovak
