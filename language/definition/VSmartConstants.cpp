// Reading "smart constants.xml" into rules keyed by command, position and
// previous constant, and answering a rule as a sorted list of names each
// followed by a vertical bar.
#include "language/definition/VSmartConstants.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/VFile.h"
#include "platform/xml/VXMLReader.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

namespace {

// One host shared by the whole program, created at first use. Its callbacks are tested for null
// before each call, so rules can be loaded and queried before a host is set.
VSmartConstantsHost& sc_Host()
{
    static VSmartConstantsHost sHost;
    return sHost;
}

// Leaves outValue untouched when the attribute is absent, so the callers set their default
// beforehand and may ignore the result.
bool sc_Attribute(const VXMLEventHandler::Attributes& inAttributes, const char* inName, int32_t& outValue)
{
    for (const auto& [name, value] : inAttributes) {
        if (name == VString(inName)) {
            outValue = value.GetLong();
            return true;
        }
    }
    return false;
}

bool sc_AttributeText(const VXMLEventHandler::Attributes& inAttributes, const char* inName, VString& outValue)
{
    for (const auto& [name, value] : inAttributes) {
        if (name == VString(inName)) {
            outValue = value;
            return true;
        }
    }
    return false;
}

}  // namespace

void VSmartConstants_SetHost(const VSmartConstantsHost& inHost) { sc_Host() = inHost; }

// Walks the elements: a command element sets the command of what it holds,
// a param element opens a rule that its item elements fill, and the rule is
// stored when the param element closes (the first rule of a key wins).
class VSmartConstantsParser : public VXMLEventHandler {
public:
    explicit VSmartConstantsParser(VSmartConstants& inTarget) : fTarget(inTarget) {}

    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        Frame frame;
        // Each element starts from its parent's command and rule, so an item finds its rule even
        // when other elements lie between them. fOpensRule is not inherited, otherwise every
        // nested element would store the rule again.
        frame.fCommand = fStack.empty() ? 0 : fStack.back().fCommand;
        frame.fRule = fStack.empty() ? -1 : fStack.back().fRule;
        if (inName == VString("command") && !inAttributes.empty()) {
            int32_t topic = 0;
            (void)sc_Attribute(inAttributes, "topic", topic);
            frame.fCommand = topic;
        } else if (inName == VString("param") && !inAttributes.empty()) {
            Pending rule;
            (void)sc_Attribute(inAttributes, "position", rule.fPosition);
            int32_t theme = 0, constant = 0;
            // The previous theme and constant count only as a pair. If either is missing both stay
            // 0, which is the key GetConstants falls back to.
            if (sc_Attribute(inAttributes, "previoustheme", theme) &&
                sc_Attribute(inAttributes, "previousconstant", constant)) {
                rule.fPreviousTheme = theme;
                rule.fPreviousConstant = constant;
            }
            VString type;
            if (sc_AttributeText(inAttributes, "type", type) && type == VString("table")) {
                rule.fContent.fTables = true;
            } else {
                int32_t group = 0;
                (void)sc_Attribute(inAttributes, "theme", group);
                rule.fContent.fConstantGroup = group;
            }
            // Frames keep an index and not a pointer, because a nested param can grow the vector
            // and move the rules.
            fPending.push_back(std::move(rule));
            frame.fRule = int(fPending.size()) - 1;
            frame.fOpensRule = true;
        } else if (inName == VString("item") && !inAttributes.empty() && frame.fRule >= 0) {
            int32_t group = 0, constant = 0;
            (void)sc_Attribute(inAttributes, "theme", group);
            (void)sc_Attribute(inAttributes, "constant", constant);
            fPending[size_t(frame.fRule)].fContent.AddEntry(group, constant);
        }
        // Pushed for unknown elements as well, so that each closing tag pops the frame of its own
        // element.
        fStack.push_back(frame);
    }

    void EndElement(const VString&) override
    {
        if (fStack.empty())
            return;
        Frame frame = fStack.back();
        fStack.pop_back();
        if (!frame.fOpensRule)
            return;
        const Pending& rule = fPending[size_t(frame.fRule)];
        // A param outside any command, or in one without a topic, has command 0 and its rule is
        // dropped.
        if (frame.fCommand != 0) {
            int64_t key =
                VSmartConstants::MakeKey(frame.fCommand, rule.fPosition, rule.fPreviousTheme, rule.fPreviousConstant);
            fTarget.fRules.emplace(key, rule.fContent);   // keeps an existing key
        }
    }

private:
    // A rule still being filled, together with the parts of its key. The command comes from the
    // frame when the rule is stored.
    struct Pending {
        int32_t fPosition = 0;
        int32_t fPreviousTheme = 0;
        int32_t fPreviousConstant = 0;
        VMapConstantContent fContent;
    };
    // What is known at one nesting level. A rule index of -1 means that no param is open, and
    // items are then ignored.
    struct Frame {
        int32_t fCommand = 0;
        int fRule = -1;
        bool fOpensRule = false;
    };
    VSmartConstants& fTarget;
    std::vector<Frame> fStack;
    std::vector<Pending> fPending;
};

VMapConstantContent::VMapConstantContent(const VMapConstantContent& inOther)
    : VObject(), fTables(inOther.fTables), fConstantGroup(inOther.fConstantGroup), fEntries(inOther.fEntries)
{
}

VMapConstantContent::~VMapConstantContent() = default;

// Builds the list from the table names, from the items listed in the rule, or from a whole
// constant group when no items are listed. Two names Beta and Alpha come out as "Alpha|Beta|",
// with a bar after the last one too; no names give an empty string.
void VMapConstantContent::GetConstants(V8ZDatabase_application* inDatabase, VString& outNames)
{
    std::vector<VString> names;
    if (fTables) {
        if (sc_Host().fGetTableNames != nullptr)
            sc_Host().fGetTableNames(inDatabase, names);
    } else {
        // The fetched group is kept in fEntries, so later calls skip the fetch unless it came back
        // empty. Items given in the file take precedence over the group.
        if (fEntries.empty() && fConstantGroup != 0 && sc_Host().fGetGroupConstants != nullptr)
            (void)sc_Host().fGetGroupConstants(inDatabase, fConstantGroup, fEntries);
        for (const auto& [group, constant] : fEntries) {
            VString name;
            // A constant whose name the host cannot supply is left out of the list.
            if (sc_Host().fGetConstantName != nullptr && sc_Host().fGetConstantName(inDatabase, group, constant, name))
                names.push_back(name);
        }
    }
    // The stable sort keeps names that compare equal in the order they were collected.
    std::stable_sort(names.begin(), names.end(),
                     [](const VString& a, const VString& b) { return a.CompareToString(b, false) == CR_SMALLER; });
    outNames.Clear();
    for (const VString& name : names) {
        outNames.AppendString(name);
        outNames.AppendUniChar(u'|');
    }
}

VSmartConstants::VSmartConstants() = default;
VSmartConstants::~VSmartConstants() = default;

int64_t VSmartConstants::MakeKey(int inCommand, int inPosition, int inPreviousTheme, int inPreviousConstant)
{
    // Packs four 16-bit fields, with the command on top. Command 1, position 2, previous 3 and 4
    // give 0x0001000200030004. The cast to uint16_t keeps a negative value from spreading into the
    // other fields; it also means that values differing by 65536 share a key.
    uint64_t key = (uint64_t(uint16_t(inCommand)) << 48) | (uint64_t(uint16_t(inPosition)) << 32) |
                   (uint64_t(uint16_t(inPreviousTheme)) << 16) | uint64_t(uint16_t(inPreviousConstant));
    return int64_t(key);
}

// Returns a new object that the caller must delete, or null when the file is missing, unreadable
// or does not parse.
VSmartConstants* VSmartConstants::CreateFromFile(VFile* inFile)
{
    auto* constants = new VSmartConstants();
    if (!constants->_Load(inFile)) {
        delete constants;
        return nullptr;
    }
    return constants;
}

bool VSmartConstants::_Load(VFile* inFile)
{
    if (inFile == nullptr || !inFile->Exists())
        return false;
    VMemoryBuffer<> content;
    if (inFile->GetContent(content) != VE_OK)
        return false;
    return _LoadFromBytes(content.GetDataPtr(), content.GetDataSize());
}

bool VSmartConstants::_LoadFromBytes(const void* inBytes, size_t inLength)
{
    // The parser stores rules in this object as it goes, so a parse that fails midway can leave
    // some behind. CreateFromFile therefore deletes the object on failure.
    VSmartConstantsParser parser(*this);
    return VXMLReader::Parse(inBytes, inLength, parser, "smart constants.xml") == VE_OK;
}

bool VSmartConstants::HasRule(int inCommand, int inPosition, int inPreviousTheme, int inPreviousConstant) const
{
    // Looks for the exact key and does not use the fallback of GetConstants, so it can answer
    // false where that call still finds names.
    return fRules.count(MakeKey(inCommand, inPosition, inPreviousTheme, inPreviousConstant)) != 0;
}

void VSmartConstants::GetConstants(V8ZDatabase_application* inDatabase, int inCommand, int inPosition,
                                   int inPreviousTheme, int inPreviousConstant, VString& ioNames)
{
    auto it = fRules.find(MakeKey(inCommand, inPosition, inPreviousTheme, inPreviousConstant));
    // Without a rule for this previous constant, the general one for the same command and position
    // is used, stored with 0 for both previous parts.
    if (it == fRules.end())
        it = fRules.find(MakeKey(inCommand, inPosition, 0, 0));
    // No rule at all leaves ioNames as the caller passed it; a rule that yields no names clears
    // it.
    if (it == fRules.end())
        return;
    it->second.GetConstants(inDatabase, ioNames);
}

}  // namespace ovak
