// The constants, their lists and the manager that chains the lists: value
// parsing of the constant files, ids and tokens, and the lookups the
// tokenizer, the renderer and the evaluator make.
#include "language/definition/V8ZConstantsManager.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"

namespace ovak {

namespace {

// Keys that _LoadFromBag reads: the first two on the group's own bag, kTransUnit for its list of
// units, the rest on each unit.
const VValueBag::StKey kGroupName("z8:groupName");
const VValueBag::StKey kGroupID("z8:groupID");
const VValueBag::StKey kTransUnit("trans-unit");
const VValueBag::StKey kTarget("target");
const VValueBag::StKey kValue("z8:value");
const VValueBag::StKey kValueName("z8:valueName");

constexpr UniChar kQuote = 0x2018;

// Recognises the payload BuildToken writes for numbered constants: bytes 5 and 2, then the group
// at offset 2 and the index at offset 4, in native byte order. Callers read any other payload as a
// name.
bool IsNumberedToken(const champoper& inToken, int16_t& outGroup, int16_t& outIndex)
{
    if (inToken.payload[0] != 5 || inToken.payload[1] != 2)
        return false;
    std::memcpy(&outGroup, inToken.payload + 2, 2);
    std::memcpy(&outIndex, inToken.payload + 4, 2);
    return true;
}

uint32_t NumberedID(int16_t inGroup, int16_t inIndex)
{
    // Both halves pass through uint16_t so that a negative index cannot sign-extend over the group
    // bits. Group 2, index 3 gives 0x00020003, or 131075.
    return (uint32_t(uint16_t(inGroup)) << 16) | uint16_t(inIndex);
}

// Negative numbers count as named because a group number above 32767 wraps when narrowed to 16
// bits: 40000 arrives as -25536.
bool IsNamedGroup(int16_t inGroup) { return inGroup >= kFirstNamedConstantGroup || inGroup < 0; }

// The value of a constant file written without a type letter: booleans and
// numbers take their kind, every other text stays a string.
VValueSingle* ParseXMLValue(const VString& inText)
{
    std::string text = inText.ToStdString();
    // Without this test an empty text would pass as the number 0, since strtoll would stop at once
    // on the terminator. The null result makes _AddOneConstant refuse the constant.
    if (text.empty())
        return nullptr;
    if (text == "true" || text == "false")
        return new VBoolean(text == "true");
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so a stale value would
    // reject a good number.
    errno = 0;
    long long whole = std::strtoll(begin, &end, 10);
    // The whole text must be consumed, and a leading blank, which strtoll would skip, keeps the
    // text a string: "12" is a number, " 12" and "12a" are not.
    if (*end == 0 && errno == 0 && !std::isspace(uchar(text[0]))) {
        // 2147483647 still becomes a VLong; 2147483648 becomes a VLong8.
        if (whole >= INT32_MIN && whole <= INT32_MAX)
            return new VLong(int32_t(whole));
        return new VLong8(int64_t(whole));
    }
    // Integers too long for 64 bits also arrive here and become reals, with the precision of a
    // double.
    double real = std::strtod(begin, &end);
    // The character list shuts out forms strtod accepts but a constant file should keep as text,
    // such as "inf", "nan" or hexadecimal. A value that overflows, such as 1e400, is not finite
    // and stays a string too.
    if (*end == 0 && !std::isspace(uchar(text[0])) && std::isfinite(real) &&
        text.find_first_not_of("0123456789+-.eE") == std::string::npos)
        return new VReal(real);
    return new VString(inText);
}

// A constant compares with a longint when it holds an integer of that value.
bool IsIntegerEqual(const VValueSingle* inValue, int32_t inWanted)
{
    if (inValue == nullptr)
        return false;
    // Only integer kinds match, so a real 5.0 does not answer to 5. The comparison is made on 64
    // bits, so a large VLong8 is not truncated into a false match.
    switch (inValue->GetValueKind()) {
        case VK_BYTE: case VK_WORD: case VK_LONG: case VK_LONG8:
            return inValue->GetLong8() == inWanted;
        default:
            return false;
    }
}

void ReplaceMarker(const char* inPattern, const VString& inKey, VString& outText)
{
    outText = VString(inPattern);
    outText.ExchangeAll(VString("%S"), inKey, true);
}

}  // namespace

// ---------------------------------------------------------------------------

V8ZConstant::V8ZConstant(const VString& inName, uint32_t inID, int16_t inGroup, int16_t inIndex,
                         VValueSingle* inAdoptedValue)
    : fName(inName), fID(inID), fGroup(inGroup), fIndex(inIndex), fValue(inAdoptedValue)
{
}

V8ZConstant::~V8ZConstant() = default;

void V8ZConstant::BuildToken(champoper& outToken) const
{
    // Clears the whole token first, so the bytes after the numbers or the name are zero and not
    // leftovers of the caller's memory.
    std::memset(&outToken, 0, sizeof outToken);
    outToken.kind = xconstant;
    if (!IsNamed()) {
        outToken.payload[0] = 5;
        outToken.payload[1] = 2;
        std::memcpy(outToken.payload + 2, &fGroup, 2);
        std::memcpy(outToken.payload + 4, &fIndex, 2);
        return;
    }
    // A name longer than a token string holds is cut; the lookup by token
    // then misses, as it would for any unknown name.
    (void)VStringToTokenString(fName, outToken.payload, 256);
}

bool V8ZConstantNameLess::operator()(const VString& a, const VString& b) const
{
    // A container ordered by this treats two names as the same key when neither compares smaller
    // than the other.
    return a.CompareToString(b, false) == CR_SMALLER;
}

// ---------------------------------------------------------------------------

V8ZConstantList::~V8ZConstantList()
{
    // Each constant is filed under exactly one id, so this map is the one to delete through; the
    // groups and fByName hold the same pointers.
    for (auto& c : fByID)
        delete c.second;
    for (auto& g : fGroupsByNumber)
        delete g.second;
}

// Builds the value, settles the id, then files the constant in its group and both maps. False
// means that no value could be made; a duplicate is dropped but still returns true.
bool V8ZConstantList::_AddOneConstant(V8ZConstantGroup& ioGroup, int16_t inGroup, int16_t inIndex,
                                      const VString& inName, const VString& inValueText, bool inFromResource)
{
    // The value: a type letter after the last colon, else the whole text.
    const VIndex colon = inValueText.FindLast(u':');
    // Holds the value until the constant adopts it, so the early return for a duplicate frees it.
    std::unique_ptr<VValueSingle> value;
    // Positions count from 1, so 0 means there is no colon. Resource text is then read as a
    // longint, file text by its form.
    if (colon == 0) {
        if (inFromResource)
            value.reset(new VLong(inValueText.GetLong()));
        else
            value.reset(ParseXMLValue(inValueText));
    } else if (inFromResource || colon == inValueText.GetLength() - 1) {
        // "12:L" has its colon at 3 and a length of 4, so the number is "12" and the letter L.
        // File text takes this path only when exactly one character follows the last colon.
        VString number;
        inValueText.GetSubString(1, colon - 1, number);
        switch (inValueText.GetUniChar(colon + 1)) {
            case u'L': case u'l': case u'I': case u'i':
                value.reset(new VLong(number.GetLong()));
                break;
            case u'R': case u'r': {
                // Accepts a decimal comma: "3,14:R" is read as 3.14. Only the first comma is
                // replaced.
                VIndex comma = number.FindUniChar(u',');
                if (comma > 0)
                    number.SetUniChar(comma, u'.');
                value.reset(new VReal(number.GetReal()));
                break;
            }
            case u'S': case u's': case u'T': case u't':
                value.reset(new VString(number));
                break;
            // An unknown type letter leaves the value empty, and the constant is refused below.
            default:
                break;
        }
    } else {
        // File text with a colon elsewhere is plain text: "10:30" has its colon at 3 and a length
        // of 5, so it stays whole.
        value.reset(new VString(inValueText));
    }
    if (!value)
        return false;

    // Numbered constants get an id computed from group and index, which a token can rebuild. Named
    // ones get a counter value that depends on load order, so tokens reach them by name.
    const bool named = IsNamedGroup(inGroup);
    auto known = fByName.find(inName);
    uint32_t id;
    if (!named)
        id = NumberedID(inGroup, inIndex);
    else if (known != fByName.end())
        id = known->second->GetID();
    else
        id = ++fCounter;
    // Duplicate names of named groups and duplicate ids keep the first.
    if ((named && known != fByName.end()) || fByID.count(id) != 0)
        return true;
    auto* constant = new V8ZConstant(inName, id, inGroup, inIndex, value.release());
    ioGroup.push_back(constant);
    // emplace keeps an existing entry: when a numbered constant repeats a known name, the name
    // still leads to the first one, and the new one is reached by its id or its group.
    fByName.emplace(inName, constant);
    fByID.emplace(id, constant);
    return true;
}

void V8ZConstantList::_AddGroup(V8ZConstantGroup* inAdoptedGroup, const VString& inName, int16_t inGroup)
{
    fGroupsByNumber.emplace(inGroup, inAdoptedGroup);
    fGroupsByName.emplace(inName, inAdoptedGroup);   // a known name keeps its first group
}

void V8ZConstantList::_LoadFromBag(KeyLocalizer inLocalizer, const void* inUserData, const VValueBag& inBag)
{
    // A bag without units registers no group at all, not an empty one.
    const VBagArray* units = inBag.GetElements(kTransUnit);
    if (units == nullptr || units->IsEmpty())
        return;
    // A missing localizer counts as a failed lookup, so the callers below put their visible marker
    // text in place of the string.
    auto localize = [&](const VString& inKey, VString& outText) {
        return inLocalizer != nullptr && inLocalizer(inUserData, inKey, outText);
    };

    VString groupName;
    VString key;
    const bool hasGroupName = inBag.GetString(kGroupName, key);
    if (hasGroupName && !localize(key, groupName))
        ReplaceMarker("!! resname '%S' not found !!", key, groupName);
    int32_t groupID = kFirstNamedConstantGroup;
    VString idText;
    if (inBag.GetString(kGroupID, idText))
        groupID = idText.GetLong();
    const auto group = int16_t(groupID);

    auto* vector = new V8ZConstantGroup;
    // k becomes the constant's index and so part of a numbered id. Units with an empty target
    // advance it, title units do not: a title, A, an empty unit, then B give A index 1 and B index
    // 3.
    int16_t k = 0;
    for (VIndex i = 1; i <= units->GetCount(); ++i) {
        const VValueBag* unit = units->GetNth(i);
        VString target, value, valueName;
        if (!unit->GetString(kTarget, target) || target.IsEmpty()) {
            ++k;
            continue;
        }
        if (unit->GetString(kValue, value)) {
            ++k;
            (void)_AddOneConstant(*vector, group, k, target, value, false);
        } else if (unit->GetString(kValueName, valueName)) {
            if (!localize(valueName, value))
                ReplaceMarker("!! resname '%S' unfound !!", valueName, value);
            ++k;
            (void)_AddOneConstant(*vector, group, k, target, value, false);
        } else if (!hasGroupName && groupName.IsEmpty()) {
            // Taken only when the bag names no group, and only from the first such unit; later
            // units without a value are passed over and not counted.
            groupName = target;   // a title unit
        }
    }
    if (groupName.IsEmpty())
        groupName = VString("!! undefined group name");
    _AddGroup(vector, groupName, group);
}

// Each string reads as name, colon, value, with an optional type letter after a further colon.
// "Max:12:L" splits at the first colon into "Max" and "12:L", which _AddOneConstant turns into the
// longint 12.
void V8ZConstantList::_LoadFromResourceStrings(int16_t inGroup, const VString& inGroupName,
                                               const std::vector<VString>& inStrings)
{
    auto* vector = new V8ZConstantGroup;
    int16_t j = 0;
    for (const VString& s : inStrings) {
        ++j;
        const VIndex colon = s.FindUniChar(u':');
        // Covers both no colon (0) and a colon in first place (1), which would give an empty name.
        if (colon <= 1)
            continue;   // no name: skipped, its number kept
        VString name, value;
        s.GetSubString(1, colon - 1, name);
        s.GetSubString(colon + 1, s.GetLength() - colon, value);
        (void)_AddOneConstant(*vector, inGroup, j, name, value, true);
    }
    _AddGroup(vector, inGroupName, inGroup);
}

// The payload's form decides the key: numbered tokens are looked up by computed id, others by
// name. Null means this list does not know the constant, and the manager moves on to its next
// list.
const V8ZConstant* V8ZConstantList::_GetFromToken(const champoper& inToken) const
{
    int16_t group = 0, index = 0;
    if (IsNumberedToken(inToken, group, index)) {
        auto it = fByID.find(NumberedID(group, index));
        return it != fByID.end() ? it->second : nullptr;
    }
    VString name;
    TokenStringToVString(inToken.payload, name);
    return GetByName(name);
}

const V8ZConstant* V8ZConstantList::GetByName(const VString& inName) const
{
    auto it = fByName.find(inName);
    return it != fByName.end() ? it->second : nullptr;
}

bool V8ZConstantList::GetNameFromValue(int16_t inGroup, int32_t inValue, VString& outName) const
{
    auto it = fGroupsByNumber.find(inGroup);
    if (it == fGroupsByNumber.end())
        return false;
    // Several constants of a group may share a value; the first in load order gives the name.
    for (const V8ZConstant* c : *it->second) {
        if (IsIntegerEqual(c->GetValue(), inValue)) {
            outName = c->GetName();
            return true;
        }
    }
    return false;
}

bool V8ZConstantList::BuildTokenFromName(const VString& inName, champoper& outToken) const
{
    const V8ZConstant* c = GetByName(inName);
    // On a miss outToken is left untouched, so the manager can offer the same token to the next
    // list.
    if (c == nullptr)
        return false;
    c->BuildToken(outToken);
    return true;
}

void V8ZConstantList::FindBeginsWith(const VString& inPrefix, std::vector<VString>& ioNames) const
{
    // Walks every name and appends without clearing ioNames, which lets the manager collect from
    // several lists into one vector.
    for (const auto& c : fByName)
        if (c.first.BeginsWith(inPrefix))
            ioNames.push_back(c.first);
}

void V8ZConstantList::GetGroupNames(std::vector<VString>& ioNames) const
{
    for (const auto& g : fGroupsByName)
        ioNames.push_back(g.first);
}

const V8ZConstantGroup* V8ZConstantList::GetGroupContents(const VString& inGroupName) const
{
    auto it = fGroupsByName.find(inGroupName);
    return it != fGroupsByName.end() ? it->second : nullptr;
}

const V8ZConstantGroup* V8ZConstantList::GetFirstGroupContentsByResourceID(int16_t inGroup) const
{
    auto it = fGroupsByNumber.find(inGroup);
    return it != fGroupsByNumber.end() ? it->second : nullptr;
}

// ---------------------------------------------------------------------------

void V8ZConstantsManager::Register(V8ZConstantList* inList)
{
    if (inList == nullptr)
        return;
    // Registration order is lookup priority, since searches take the first list that answers.
    // Registering a list again neither moves nor repeats it.
    for (const auto& l : fLists)
        if (l.Get() == inList)
            return;
    fLists.emplace_back(inList);
}

void V8ZConstantsManager::RegisterAll(const V8ZConstantsManager& inOther)
{
    // Passing the manager itself adds nothing: each list is already known, so fLists does not grow
    // while it is being walked.
    for (const auto& l : inOther.fLists)
        Register(l.Get());
}

// The result still belongs to the constant, so callers must not delete it or keep it beyond the
// life of its list.
const VValueSingle* V8ZConstantsManager::GetValue(const VString& inName) const
{
    for (const auto& l : fLists)
        if (const V8ZConstant* c = l->GetByName(inName))
            return c->GetValue();
    return nullptr;
}

const VValueSingle* V8ZConstantsManager::GetValue(const champoper& inToken) const
{
    for (const auto& l : fLists)
        if (const V8ZConstant* c = l->_GetFromToken(inToken))
            return c->GetValue();
    return nullptr;
}

bool V8ZConstantsManager::GetValue(const champoper& inToken, champvar_template<256>& outValue) const
{
    const VValueSingle* value = GetValue(inToken);
    if (value != nullptr && VValueToCV(*value, &outValue) == kCV_OK)
        return true;
    // Reached when the constant is unknown and also when its value cannot be converted, so the
    // caller finds an undefined cell in both cases.
    outValue.fKind = CV_Undefined;
    outValue.fSpare = 0;
    return false;
}

// False means unknown, yet outName is filled all the same so that the caller has something to
// show.
bool V8ZConstantsManager::GetName(const champoper& inToken, VString& outName) const
{
    for (const auto& l : fLists) {
        if (const V8ZConstant* c = l->_GetFromToken(inToken)) {
            outName = c->GetName();
            return true;
        }
    }
    int16_t group = 0, index = 0;
    if (IsNumberedToken(inToken, group, index)) {
        // An unknown numbered token is shown by its numbers: group 12, index 3 gives k12;3 between
        // two kQuote characters.
        outName.Clear();
        outName.AppendUniChar(kQuote).AppendUniChar(u'k').AppendLong(group).AppendUniChar(u';');
        outName.AppendLong(index).AppendUniChar(kQuote);
        return false;
    }
    // An unknown named token still carries its name, which is returned as it stands.
    TokenStringToVString(inToken.payload, outName);
    return false;
}

bool V8ZConstantsManager::GetName(int16_t inGroup, int16_t inIndex, VString& outName) const
{
    // Builds the numbered form that IsNumberedToken expects, so an unknown pair ends in the same
    // placeholder text as an unknown token.
    champoper token;
    std::memset(&token, 0, sizeof token);
    token.kind = xconstant;
    token.payload[0] = 5;
    token.payload[1] = 2;
    std::memcpy(token.payload + 2, &inGroup, 2);
    std::memcpy(token.payload + 4, &inIndex, 2);
    return GetName(token, outName);
}

bool V8ZConstantsManager::GetNameFromValue(int16_t inGroup, int32_t inValue, VString& outName) const
{
    for (const auto& l : fLists)
        if (l->GetNameFromValue(inGroup, inValue, outName))
            return true;
    return false;
}

bool V8ZConstantsManager::BuildTokenFromName(const VString& inName, champoper* outToken) const
{
    if (outToken == nullptr)
        return false;
    for (const auto& l : fLists)
        if (l->BuildTokenFromName(inName, *outToken))
            return true;
    return false;
}

bool V8ZConstantsManager::Enumerate(bool (*inCallback)(void*, const V8ZConstant&), void* inUserData) const
{
    // A false result from one list ends the walk, and the lists after it are not visited.
    for (const auto& l : fLists)
        if (!l->ForEach([&](const V8ZConstant& c) { return inCallback(inUserData, c); }))
            return false;
    return true;
}

void V8ZConstantsManager::FindBeginsWith(const VString& inText, std::vector<VString>& ioNames, bool inAll) const
{
    for (const auto& l : fLists) {
        l->FindBeginsWith(inText, ioNames);
        // Without inAll the search stops after the list that brings the total to three or more.
        // The test comes after a whole list, so more than three names may return, and names
        // already in ioNames count.
        if (!inAll && ioNames.size() > 2)
            return;
    }
}

void V8ZConstantsManager::GetGroupNames(std::vector<VString>& ioNames) const
{
    // Names are not merged: a group name present in two lists appears twice.
    for (const auto& l : fLists)
        l->GetGroupNames(ioNames);
}

const V8ZConstantGroup* V8ZConstantsManager::GetGroupContents(const VString& inGroupName) const
{
    // Only the first list that has the group answers; groups of the same name in later lists are
    // not joined to it.
    for (const auto& l : fLists)
        if (const V8ZConstantGroup* g = l->GetGroupContents(inGroupName))
            return g;
    return nullptr;
}

const V8ZConstantGroup* V8ZConstantsManager::GetFirstGroupContentsByResourceID(int16_t inGroup) const
{
    for (const auto& l : fLists)
        if (const V8ZConstantGroup* g = l->GetFirstGroupContentsByResourceID(inGroup))
            return g;
    return nullptr;
}

}  // namespace ovak
