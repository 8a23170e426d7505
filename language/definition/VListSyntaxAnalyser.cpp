// The prototype compilers: the shared recursive step that turns parameter
// descriptors into linked entries, and the SYNT and GRAM writers with their
// descriptor tables and the more-required flags of GRAM.
#include "language/definition/detail/VListSyntaxAnalyser.h"

#include <cstring>
#include <string>

#include "language/definition/VSyntTable.h"
#include "platform/core/VStream.h"

namespace {

// Zero counts as blank too, so a scan that must stop at a zero byte has to test for it separately,
// as _SkipBlanks does.
bool lsa_IsBlank(unsigned char c) { return c <= 0x20; }

// Positions in a length-prefixed line are 1-based; 0 beyond it.
unsigned char lsa_At(const unsigned char* inLine, int inPos)
{
    // The first byte holds the length, so a lookahead may ask for one position past the end and
    // gets 0, which matches no descriptor.
    if (inPos < 1 || inPos > inLine[0])
        return 0;
    return inLine[inPos];
}

// SYNT kind and GRAM type of the one-byte descriptors.
struct DescriptorRow {
    unsigned char fChar;
    uint8_t fSynt;
    uint8_t fGram;
};
// The search takes the first row whose character matches, so a character must stay unique here.
// Two-character descriptors such as ">=" are recognised by the callers before they look here.
constexpr DescriptorRow kDescriptors[] = {
    {'X', 0, 34},  {'L', 1, 6},   {'l', 1, 4},   {'R', 2, 3},   {'a', 3, 14},  {'A', 4, 11},  {'D', 5, 15},
    {'S', 5, 14},  {'u', 5, 33},  {'B', 6, 10},  {'T', 7, 8},   {'o', 8, 56},  {'U', 9, 17},  {'e', 10, 36},
    {'E', 11, 36}, {'j', 12, 57}, {'p', 13, 16}, {'b', 14, 53}, {'V', 15, 37}, {'C', 16, 21}, {'Y', 17, 38},
    {'F', 18, 23}, {'f', 19, 23}, {'$', 20, 37}, {'W', 21, 32}, {'y', 22, 38}, {'v', 23, 37}, {'*', 24, 39},
    {'>', 25, 40}, {'<', 26, 41}, {'#', 29, 44}, {'&', 30, 45}, {'!', 31, 46}, {'=', 32, 47}, {'+', 33, 0},
    {'Z', 35, 50}, {'%', 36, 54},
};

const DescriptorRow* lsa_FindDescriptor(unsigned char c)
{
    for (const DescriptorRow& row : kDescriptors) {
        if (row.fChar == c)
            return &row;
    }
    return nullptr;
}

// Copies the bytes in the machine's own order, and memcpy keeps it valid at odd addresses.
void lsa_Put16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

namespace ovak {

VListSyntaxAnalyser::VListSyntaxAnalyser(ovak::VStream* inStream) : fStream(inStream)
{
    if (fStream != nullptr)
        (void)fStream->SetPos(0);
}

VListSyntaxAnalyser::~VListSyntaxAnalyser() = default;

void VListSyntaxAnalyser::ConvertLine(const ovak::VString& inPrototype, unsigned char outLine[256])
{
    std::string utf8 = inPrototype.ToStdString();
    // The length has to fit in the single byte at outLine[0], so anything past 255 bytes is
    // dropped. No terminating zero is written.
    size_t length = utf8.size() > 255 ? 255 : utf8.size();
    outLine[0] = static_cast<unsigned char>(length);
    std::memcpy(outLine + 1, utf8.data(), length);
}

// Finds the name as a 1-based start and a length inside the line, without copying. In
// "L<==Foo:5:X" the colon at 8 cuts the length to 7, the arrow moves the start to 5, and the
// result is start 5, length 3. False is returned just for an empty line; a line without a name
// gives true with length 0.
bool VListSyntaxAnalyser::ExtractCommandName(const unsigned char* inLine, int* outStart, int* outLength)
{
    *outStart = 1;
    *outLength = 0;
    int length = inLine[0];
    if (length == 0)
        return false;
    // Cut at the first "//", then before the first ':'.
    for (int i = 1; i < length; ++i) {
        if (inLine[i] == '/' && inLine[i + 1] == '/') {
            length = i - 1;
            break;
        }
    }
    for (int i = 1; i <= length; ++i) {
        if (inLine[i] == ':') {
            length = i - 1;
            break;
        }
    }
    while (length > 0 && lsa_IsBlank(inLine[length]))
        --length;
    int start = 1;
    for (int i = 1; i <= length; ++i) {
        if (inLine[i] != '<')
            continue;
        // A result arrow is '<' followed by two '=' signs, with blanks allowed between them.
        // Anything else after '<' leaves the start at 1.
        int j = i + 1;
        while (j <= length && lsa_IsBlank(inLine[j]))
            ++j;
        if (j <= length && inLine[j] == '=') {
            ++j;
            while (j <= length && lsa_IsBlank(inLine[j]))
                ++j;
            if (j <= length && inLine[j] == '=')
                start = j + 1;
        }
        break;   // only the first '<' can start a result
    }
    while (start <= length && lsa_IsBlank(inLine[start]))
        ++start;
    *outStart = start;
    *outLength = length >= start ? length - start + 1 : 0;
    return true;
}

bool VListSyntaxAnalyser::ExtractCommandName(const unsigned char* inLine, ovak::VString& outName)
{
    int start = 0;
    int length = 0;
    // Cleared first, so a line with no name leaves an empty string rather than the caller's
    // earlier value.
    outName.Clear();
    if (!ExtractCommandName(inLine, &start, &length))
        return false;
    if (length > 0)
        outName.FromUTF8(reinterpret_cast<const char*>(inLine + start), ovak::VSize(length));
    return true;
}

// Reads a decimal number at fPos and leaves fPos on the first character that is neither digit nor
// blank. Blanks between digits are skipped, so "1 2:" gives 12 and stops at the colon. Without a
// leading digit outValue is untouched, though fPos may have moved over blanks.
bool VListSyntaxAnalyser::readint(unsigned long* outValue)
{
    _SkipBlanks();
    unsigned char c = _Byte(fPos);
    if (c < '0' || c > '9')
        return false;
    unsigned long value = 0;
    while (!_AtEnd()) {
        c = _Byte(fPos);
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            ++fPos;
        } else if (lsa_IsBlank(c) && c != 0) {
            ++fPos;
        } else {
            break;
        }
    }
    *outValue = value;
    return true;
}

// Resets the entries and the slots of depth 0, which stands for text outside any bracket. It must
// run before each parse, but it leaves fPos alone, so the caller positions that itself. In the
// link slots -1 means that nothing follows or no alternative exists.
void VListSyntaxAnalyser::_StartTable()
{
    fEntries.clear();
    fDepth = 0;
    fStopped = false;
    fFirstOfGroup[0] = true;
    fSavedFirst[0] = true;
    fPendingAlternative[0] = -1;
    fRepetitionStart[0] = 0;
    fGroupContinuation[0] = -1;
}

// A zero byte ends the text just as the length does.
bool VListSyntaxAnalyser::_AtEnd() const { return fPos > fLine[0] || fLine[fPos] == 0; }

unsigned char VListSyntaxAnalyser::_Byte(int inPos) const { return lsa_At(fLine, inPos); }

void VListSyntaxAnalyser::_SkipBlanks()
{
    while (fPos <= fLine[0] && fLine[fPos] != 0 && lsa_IsBlank(fLine[fPos]))
        ++fPos;
}

void VListSyntaxAnalyser::_CutAt(int inPos)
{
    // Shortening means lowering the length byte; the bytes behind it stay but are no longer
    // reached.
    if (inPos >= 1 && inPos <= fLine[0])
        fLine[0] = static_cast<unsigned char>(inPos - 1);
}

void VListSyntaxAnalyser::_CutAtComment()
{
    for (int i = 1; i < fLine[0]; ++i) {
        if (fLine[i] == '/' && fLine[i + 1] == '/') {
            _CutAt(i);
            return;
        }
    }
}

// Returns 0 for not found, which is unambiguous because positions start at 1. A start below 1 is
// raised to 1 so the length byte is not taken for text.
int VListSyntaxAnalyser::_Find(unsigned char inChar, int inFrom) const
{
    for (int i = inFrom < 1 ? 1 : inFrom; i <= fLine[0]; ++i) {
        if (fLine[i] == inChar)
            return i;
    }
    return 0;
}

int VListSyntaxAnalyser::_FindLast(unsigned char inChar) const
{
    for (int i = fLine[0]; i >= 1; --i) {
        if (fLine[i] == inChar)
            return i;
    }
    return 0;
}

// Parses one item and, by recursion, the rest of the list. The return value is the 1-based entry
// that follows the item, or -1 for none, and links are filled in as the calls unwind. In "X|L;A"
// entry 2 (L) returns 3, so entry 1 (X) gets next 3 and alternative 2 and thereby skips the other
// choice. inFirst says that the item opens its group; inInRepetition says that it directly follows
// a '{'.
int VListSyntaxAnalyser::nexttoken(bool inFirst, bool inInRepetition)
{
    _SkipBlanks();
    if (fStopped || _AtEnd())
        return -1;
    unsigned char c = _Byte(fPos++);

    if (c == '(' || c == '{') {
        if (fDepth >= kMaxDepth) {   // deeper than any line can be: stop here
            fStopped = true;
            return -1;
        }
        // Kept at the outer level so that a choice after the closing bracket is parsed with the
        // position the whole group had.
        fSavedFirst[fDepth] = inFirst;
        ++fDepth;
        fFirstOfGroup[fDepth] = true;
        fPendingAlternative[fDepth] = -1;
        fGroupContinuation[fDepth] = -1;
        // The next entry to be appended will be the first of the repetition, hence size plus one.
        if (c == '{')
            fRepetitionStart[fDepth] = int(fEntries.size()) + 1;
        (void)nexttoken(true, c == '{');
        // The closing bracket stored this during the recursion; it is what follows the whole
        // group, not what follows its first entry.
        int result = fGroupContinuation[fDepth];
        --fDepth;
        return result;
    }

    if (c == ')' || c == '}') {
        int m = int(fEntries.size());
        if (m == 0 || fDepth == 0) {   // a closing bracket with nothing to close
            fStopped = true;
            return -1;
        }
        Entry& last = fEntries[m - 1];
        // The last entry of a repetition points back to its first, which is how the loop is
        // expressed.
        if (c == '}')
            last.fRepetitionLink = int16_t(fRepetitionStart[fDepth]);
        _SkipBlanks();
        int result = -1;
        if (_AtEnd()) {
            fPendingAlternative[fDepth] = -1;
        } else {
            unsigned char x = _Byte(fPos);
            if (x == ';') {
                ++fPos;
                // Text after the bracket belongs to the outer level, so the depth is lowered for
                // the recursion and raised again afterwards. The group's own entries are still
                // unwinding and read their slots at the inner depth.
                --fDepth;
                (void)nexttoken(false, false);
                ++fDepth;
                result = m + 1;
                fPendingAlternative[fDepth] = -1;
            } else if (x == '|') {
                ++fPos;
                --fDepth;
                result = nexttoken(fSavedFirst[fDepth], false);
                ++fDepth;
                // The alternative of the whole group is the entry after its last one. The group's
                // first entry picks it up while unwinding: in "(X;L)|A" m is 2, so X gets
                // alternative 3 and next 2. It is set after the recursion because a following
                // group at the same depth writes the same slot.
                fPendingAlternative[fDepth] = m + 1;
            } else if (x == ')' || x == '}') {
                // With brackets closing in a row, the outer one is handled first and its
                // alternative is handed down. In "((X))|L" the slot of depth 1 becomes 2, is
                // copied to depth 2, and X receives it.
                --fDepth;
                result = nexttoken(inFirst, false);
                int above = fPendingAlternative[fDepth];
                ++fDepth;
                fPendingAlternative[fDepth] = above;
            } else {
                fStopped = true;
            }
        }
        fGroupContinuation[fDepth] = result;
        // Looked up again because the recursion may have appended entries and moved the vector's
        // storage, which would leave the earlier reference dangling.
        Entry& closing = fEntries[m - 1];
        closing.fNext = int16_t(result);
        if (c == '}') {
            // Role 1 marks the first entry of a repetition, 2 the last, and 3 an entry that is
            // both. "{L}" gives one entry with role 3 that links to itself. "{L;A}" gives roles 1
            // and 2, where A links back to 1 and L links to whatever follows the group, here -1.
            if (closing.fRole == 1) {
                closing.fRole = 3;
            } else {
                closing.fRole = 2;
                int first = fRepetitionStart[fDepth];
                if (first >= 1 && first <= int(fEntries.size()))
                    fEntries[first - 1].fRepetitionLink = int16_t(result);
            }
        }
        return result;
    }

    // A descriptor: entry k.
    if (int(fEntries.size()) >= kMaxEntries) {
        fStopped = true;
        return -1;
    }
    Entry entry;
    // May consume a second character, so the marks after the descriptor are looked for only once
    // it has returned.
    entry.fKind = _DescriptorKind(c);
    _SkipBlanks();
    // The marks are accepted in one order, the apostrophe first and then the double quote. After a
    // double quote an apostrophe is an unexpected character and ends the list.
    if (!_AtEnd() && _Byte(fPos) == '\'') {
        ++fPos;
        entry.fOptional = 1;
        _SkipBlanks();
    }
    if (!_AtEnd() && _Byte(fPos) == '"') {
        ++fPos;
        entry.fSeparator = 0;
    }
    entry.fRole = inInRepetition ? 1 : 0;
    fEntries.push_back(entry);
    // The 1-based number of this entry. Entries are reached through it after each recursion, since
    // a reference would not survive a growing vector.
    int k = int(fEntries.size());
    _SkipBlanks();
    if (_AtEnd()) {
        fEntries[k - 1].fNext = -1;
        fEntries[k - 1].fAlternative = -1;
        return -1;
    }
    unsigned char x = _Byte(fPos);
    int pending = -1;
    if (x == ';') {
        ++fPos;
        (void)nexttoken(false, false);
        // Read after the recursion, because the closing bracket further along the line is what
        // fills the slot. Only the first entry of a group carries the group's alternative.
        if (inFirst && fDepth > 0)
            pending = fPendingAlternative[fDepth];
        // The number is given even if nothing was appended after the semicolon. "L;" yields next 2
        // with one entry, and _Walk takes a number past the count as the end.
        fEntries[k - 1].fNext = int16_t(k + 1);
        fEntries[k - 1].fAlternative = int16_t(pending);
        return k + 1;
    }
    if (x == '|') {
        ++fPos;
        int result = nexttoken(inFirst, false);
        Entry& self = fEntries[k - 1];
        self.fNext = int16_t(result);
        self.fAlternative = int16_t(k + 1);
        if (k + 1 <= int(fEntries.size())) {
            const Entry& following = fEntries[k];
            int link = following.fRepetitionLink;
            // When the choice to the right closes a repetition, this one must close it as well. In
            // "{L;A|X}" entry 3 (X) has link 1 and role 2, and entry 2 (A) copies both, so either
            // choice can loop back to L. A link to k or k + 1 is left alone.
            if (link > 0 && link != k && link != k + 1) {
                self.fRepetitionLink = following.fRepetitionLink;
                self.fRole = following.fRole;
            }
        }
        return result;
    }
    if (x == ')' || x == '}') {
        int result = nexttoken(inFirst, false);
        if (inFirst && fDepth > 0)
            pending = fPendingAlternative[fDepth];
        fEntries[k - 1].fNext = int16_t(result);
        fEntries[k - 1].fAlternative = int16_t(pending);
        return result;
    }
    // An unexpected character ends the list; the rest is ignored.
    fEntries[k - 1].fNext = -1;
    fEntries[k - 1].fAlternative = -1;
    fStopped = true;
    return -1;
}

// ---------------------------------------------------------------------------

uint16_t VMakeSYNT::_DescriptorKind(unsigned char c)
{
    switch (c) {
        case 0xA4:
            return kSynt_Modulo;
        case 0xB1:
            return kSynt_PlusMinus;
        case 0xB2:
            return kSynt_LessOrEqual;
        case 0xB3:
            return kSynt_GreaterOrEqual;
        case 0xC7:
            return kSynt_SortOrder;
        default: break;
    }
    // Blanks may separate the two characters of a pair, so "> =" equals ">=". If no pair is found
    // the position goes back to just after the first character.
    int save = fPos;
    _SkipBlanks();
    unsigned char second = _AtEnd() ? 0 : _Byte(fPos);
    if (c == '>' && second == '=') {
        ++fPos;
        return kSynt_GreaterOrEqual;
    }
    if (c == '>' && second == '<') {
        ++fPos;
        return kSynt_SortOrder;
    }
    if (c == '<' && second == '=') {
        ++fPos;
        return kSynt_LessOrEqual;
    }
    if (c == '+' && second == '-') {
        ++fPos;
        return kSynt_PlusMinus;
    }
    fPos = save;
    const DescriptorRow* row = lsa_FindDescriptor(c);
    // A character without a row becomes a date here, whereas donnetype answers 0 for it.
    return row != nullptr ? row->fSynt : uint16_t(kSynt_Date);
}

void VMakeSYNT::CompilePrototype(const ovak::VString& inPrototype, ovak::VMemoryBuffer<>& outSynt,
                                 ovak::VString& outName, unsigned long* outTheme)
{
    ConvertLine(inPrototype, fLine);
    fEmptyLine = fLine[0] == 0;
    fPos = 1;
    (void)ExtractCommandName(fLine, outName);
    // A name that begins with '@' is reported as empty; the parameters are still compiled.
    if (!outName.IsEmpty() && outName[0] == u'@')
        outName.Clear();
    _CutAtComment();
    int colon = _Find(':', 1);
    // Without a colon the position lands past the end, so the table comes out with no entries.
    fPos = colon != 0 ? colon + 1 : fLine[0] + 1;
    unsigned long theme = 0;
    // The number between the colons is optional. "Foo:5:L;A" gives theme 5 and a list starting at
    // position 7, while "Foo:L;A" gives theme 0 and a list starting right after the first colon.
    if (readint(&theme)) {
        int next = _Find(':', fPos);
        fPos = next != 0 ? next + 1 : fLine[0] + 1;
    }
    int further = _Find(':', fPos);
    // The list ends at the next colon, and what follows it is not parsed.
    if (further != 0)
        _CutAt(further);
    _StartTable();
    (void)nexttoken(true, false);

    std::vector<uint8_t> bytes(VSyntTable::SizeFor(fEntries.size()), 0);
    VSyntTable::PutCount(bytes.data(), int16_t(fEntries.size()));
    for (size_t i = 0; i < fEntries.size(); ++i) {
        const Entry& e = fEntries[i];
        VSyntEntry entry;
        entry.fKind = uint8_t(e.fKind);
        entry.fAlternative = e.fAlternative;
        entry.fOptional = e.fOptional;
        entry.fRole = e.fRole;
        entry.fSeparator = e.fSeparator;
        entry.fNext = e.fNext;
        entry.fRepetitionLink = e.fRepetitionLink;
        VSyntTable::PutEntry(bytes.data(), int(i) + 1, entry);
    }
    outSynt.Clear();
    // If the bytes cannot be added, the caller gets an empty buffer rather than a partial table.
    if (!outSynt.AddData(bytes.data(), bytes.size()))
        outSynt.Clear();
    if (outTheme != nullptr)
        *outTheme = theme;
}

// ---------------------------------------------------------------------------

uint16_t VMakeGRAM::donnetype(unsigned char c)
{
    int save = fPos;
    _SkipBlanks();
    unsigned char second = _AtEnd() ? 0 : _Byte(fPos);
    if (c == '>' && second == '=') {
        ++fPos;
        return 42;
    }
    if (c == '>' && second == '<') {
        ++fPos;
        return 49;
    }
    if (c == '<' && second == '=') {
        ++fPos;
        return 43;
    }
    if (c == '+' && second == '-') {
        ++fPos;
        return 48;
    }
    fPos = save;
    const DescriptorRow* row = lsa_FindDescriptor(c);
    return row != nullptr ? row->fGram : 0;
}

// Tells whether the line may end at entry x without a further mandatory parameter. It passes over
// an entry that is optional, tries its alternative, and steps past a repetition. Running out of
// budget counts as no.
bool VMakeGRAM::_Walk(int x, int inBudget) const
{
    // The budget bounds the walk on links that a malformed line made circular.
    if (inBudget <= 0)
        return false;
    int count = int(fEntries.size());
    // Both forms of the end: no link, and a link past the last entry, as a trailing semicolon
    // produces.
    if (x == -1 || x > count)
        return true;
    if (x < 1)
        return false;
    const Entry& e = fEntries[x - 1];
    // 34 is the GRAM type the descriptor table gives to 'X'; reaching such an entry counts as an
    // end.
    if (e.fKind == 34)
        return true;
    if (e.fOptional && _Walk(e.fNext, inBudget - 1))
        return true;
    if (e.fAlternative != -1 && _Walk(e.fAlternative, inBudget - 1))
        return true;
    // A one-entry repetition links to itself, so its way past is fNext. For a longer one the first
    // entry's repetition link already holds what follows the group.
    if (e.fRole == 3)
        return _Walk(e.fNext, inBudget - 1);
    if (e.fRole == 1)
        return _Walk(e.fRepetitionLink, inBudget - 1);
    return false;
}

// Asks whether entry k can be the last one supplied. In "L;A'" entry 2 is optional and leads to
// -1, so the answer for 1 is true; in "L;A" it is false.
bool VMakeGRAM::HasAWayOut(int k) const
{
    constexpr int kBudget = 64;
    if (k < 1 || k > int(fEntries.size()))
        return true;
    int j = fEntries[k - 1].fNext;
    if (_Walk(j, kBudget))
        return true;
    if (j >= 1 && j <= int(fEntries.size())) {
        const Entry& n = fEntries[j - 1];
        if (n.fAlternative != -1 && _Walk(n.fAlternative, kBudget))
            return true;
        if ((n.fRole == 1 || n.fRole == 3) && _Walk(n.fRepetitionLink, kBudget))
            return true;
    }
    return false;
}

void VMakeGRAM::SetUpCanBeLast()
{
    fMoreRequired.assign(fEntries.size(), 0);
    // The last entry is left out of the loop and keeps 0, since no entry comes after it in the
    // table.
    for (int k = 1; k < int(fEntries.size()); ++k)
        fMoreRequired[k - 1] = HasAWayOut(k) ? 0 : 1;
}

void VMakeGRAM::CompilePrototype(const ovak::VString& inPrototype, ovak::VMemoryBuffer<>& outGram)
{
    ConvertLine(inPrototype, fLine);
    fEmptyLine = fLine[0] == 0;
    _CutAtComment();
    // Type 2 with length 0 stays in place when the line does not start with a recognised result.
    int16_t resultType = 2;
    int16_t resultLength = 0;

    fPos = 1;
    _SkipBlanks();
    if (!_AtEnd()) {
        unsigned char letter = _Byte(fPos++);
        _SkipBlanks();
        unsigned char next = _AtEnd() ? 0 : _Byte(fPos);
        if (next == '<') {
            const DescriptorRow* row = lsa_FindDescriptor(letter);
            // As a result, 'L' is written as type 4 instead of the 6 it has as a parameter. A
            // letter without a row gives 0.
            resultType = letter == 'L' ? 4 : (row != nullptr ? row->fGram : 0);
        } else if (letter == 'a' && next >= '0' && next <= '9') {
            int length = 0;
            int digits = 0;
            // At most two digits are taken. "a80<" gives type 13 and length 80; with a third digit
            // the '<' test below fails and the defaults stay.
            while (digits < 2 && !_AtEnd()) {
                unsigned char d = _Byte(fPos);
                if (d >= '0' && d <= '9') {
                    length = length * 10 + (d - '0');
                    ++digits;
                    ++fPos;
                } else if (lsa_IsBlank(d)) {
                    ++fPos;
                } else {
                    break;
                }
            }
            _SkipBlanks();
            if (!_AtEnd() && _Byte(fPos) == '<') {
                resultType = 13;
                resultLength = int16_t(length);
            }
        }
    }

    // Starts from the last colon, where the SYNT writer counts from the first. For "Foo:5:L;A"
    // both arrive at "L;A".
    int lastColon = _FindLast(':');
    fPos = lastColon != 0 ? lastColon + 1 : fLine[0] + 1;
    _StartTable();
    unsigned long theme = 0;
    int save = fPos;
    // A number after the last colon is a theme and not a parameter list, so "Foo:5" compiles to a
    // table with no entries.
    if (!readint(&theme)) {
        fPos = save;
        (void)nexttoken(true, false);
    }
    // Needs the finished links, so it runs after the parse and before the flags are written.
    SetUpCanBeLast();

    std::vector<uint8_t> bytes(langdef_detail::kGramHeaderSize + langdef_detail::kGramEntrySize * fEntries.size(), 0);
    lsa_Put16(bytes.data(), int16_t(fEntries.size()));
    lsa_Put16(bytes.data() + 2, resultType);
    lsa_Put16(bytes.data() + 4, resultLength);
    for (size_t i = 0; i < fEntries.size(); ++i) {
        const Entry& e = fEntries[i];
        uint8_t* p = bytes.data() + langdef_detail::kGramHeaderSize + langdef_detail::kGramEntrySize * i;
        lsa_Put16(p, int16_t(e.fKind));
        // The alternative and next links take one signed byte each, so -1 is stored as 0xFF and
        // the largest index that fits is 127.
        p[2] = uint8_t(int8_t(e.fAlternative));
        p[3] = uint8_t(int8_t(e.fNext));
        lsa_Put16(p + 4, e.fRepetitionLink);
        // The role fills the two low bits and the other flags sit above it. The first entry of
        // "{L;A}" has role 1, starts a repetition and needs more, so these three parts give 0x01 +
        // 0x10 + 0x20 = 0x31.
        uint8_t flags = e.fRole & 0x03;
        if (e.fRole == 1 || e.fRole == 3)
            flags |= 0x10;
        if (fMoreRequired[i])
            flags |= 0x20;
        if (e.fSeparator)
            flags |= 0x40;
        if (e.fOptional)
            flags |= 0x80;
        p[6] = flags;
    }
    outGram.Clear();
    if (!outGram.AddData(bytes.data(), bytes.size()))
        outGram.Clear();
}

}  // namespace ovak
