// The checks of the property-list descriptions, the legacy control records
// they compare the "controls" with, and the private command that returns a
// check's report.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/shared/detail/vlayout_command_ovak.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VBlob.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VStringFormat.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

namespace {

// Both sides of PropList_CompareControlMap go through this one writer setup, so a difference in
// text is a difference in content and not in layout. A failed write gives an empty text rather
// than a partial one.
VString CheckJSONText(VJSONObject* inObject)
{
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
    if (writer.StringifyObject(inObject, text) != VE_OK)
        text.Clear();
    return text;
}

// ---- Legacy records: big-endian fields at fixed offsets. Every offset and
// every count a record gives (its items, a string list's strings, a Pascal
// string's length) is checked against the record's size before it is read:
// a record shorter than its fields is converted and read only as far as it
// goes.

struct LegacyLayout {
    uint32_t fKind;
    // Byte offsets of the 4-byte fields that need conversion. They may be unaligned, as 58 in
    // 'XDRP' is.
    std::vector<size_t> fLongs;
    // Byte offsets of the 2-byte fields. An offset must appear once only, since swapping a field
    // twice puts it back in its first order.
    std::vector<size_t> fWords;
};

// The table is built on the first call and shared afterwards. A kind that is not listed here,
// apart from 'STR#', is left as it is by PropList_SwapRsrcProc.
const std::vector<LegacyLayout>& LegacyLayouts()
{
    static const std::vector<LegacyLayout> sLayouts = {
        {FourCC("XBUT"), {0, 4, 8, 12, 16}, {52, 54}},
        {FourCC("XCHK"), {0, 4, 8, 12, 16}, {52}},
        {FourCC("XDRE"), {0, 4}, {8}},
        {FourCC("XDRP"), {0, 4, 8, 12, 16, 58}, {52, 54, 56, 64}},
        {FourCC("XEBT"), {0, 4}, {}},
        {FourCC("XEDT"), {0, 4, 8, 12, 16}, {52, 54, 56}},
        {FourCC("XEST"), {0, 4}, {}},
    };
    return sLayouts;
}

void SwapBytes(char* ioBytes, size_t inCount) { std::reverse(ioBytes, ioBytes + inCount); }

// Expects a record already in host order. memcpy is used because fields such as the one at 58 are
// not aligned for a direct 32-bit read. A field that does not fit whole reads as 0: in a 60-byte
// record, offset 58 needs 62 bytes.
int32_t ReadLong(const std::vector<char>& inBytes, size_t inOffset)
{
    if (inOffset + 4 > inBytes.size())
        return 0;
    int32_t value = 0;
    std::memcpy(&value, inBytes.data() + inOffset, 4);
    return value;
}

// The result is signed, which the negative codes of 'XEDT' rely on. Callers that read a count cast
// it to uint16_t, so that 0xFFFF means 65535 and not -1.
int16_t ReadWord(const std::vector<char>& inBytes, size_t inOffset)
{
    if (inOffset + 2 > inBytes.size())
        return 0;
    int16_t value = 0;
    std::memcpy(&value, inBytes.data() + inOffset, 2);
    return value;
}

uint8_t ReadByte(const std::vector<char>& inBytes, size_t inOffset)
{
    return inOffset < inBytes.size() ? uint8_t(inBytes[inOffset]) : 0;
}

// A Pascal string (a length byte, then at most inMax characters in the
// legacy character set), cut at the end of the bytes.
VString ReadPascal(const std::vector<char>& inBytes, size_t inOffset, size_t inMax = 255)
{
    VString text;
    if (inOffset >= inBytes.size())
        return text;
    // The cast to uint8_t keeps a length byte above 127 from turning negative and then into a huge
    // size_t.
    size_t length = std::min<size_t>(uint8_t(inBytes[inOffset]), inMax);
    // Cuts the text to what really follows the length byte. With 20 bytes, offset 10 and a length
    // byte of 40, only 20 - 10 - 1 = 9 characters are taken. The test above ensures that the
    // subtraction cannot wrap.
    length = std::min(length, inBytes.size() - inOffset - 1);
    text.FromBlock(inBytes.data() + inOffset + 1, length, VTC_MacOSAnsi);
    return text;
}

// The records of a database's resource chain.
class DatabaseLegacyResources final : public IPropListLegacyResources {
public:
    // Keeps a plain pointer and does not own the database, which must outlive this object. Null is
    // accepted: both lookups then report that nothing was found.
    explicit DatabaseLegacyResources(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    bool GetRecord(uint32_t inKind, int32_t inID, std::vector<char>& outBytes) override
    {
        outBytes.clear();
        if (fDatabase == nullptr)
            return false;
        // The first store that both has the id and can deliver its bytes wins. When the read
        // fails, the search goes on with the next store of the chain.
        for (IDBResourceStore* store = fDatabase->GetFirstResourceStore(); store != nullptr;
             store = store->GetNextStore())
            if (store->FindID(inKind, inID) && _Read(*store, inKind, inID, outBytes))
                return true;
        return false;
    }
    bool GetNamedRecord(uint32_t inKind, const VString& inName, std::vector<char>& outBytes) override
    {
        outBytes.clear();
        if (fDatabase == nullptr || inName.IsEmpty())
            return false;
        // The first store of the chain that has a record of that name.
        for (IDBResourceStore* store = fDatabase->GetFirstResourceStore(); store != nullptr;
             store = store->GetNextStore())
            if (const int32_t id = store->FindNamedID(inKind, inName); id != 0 && _Read(*store, inKind, id, outBytes))
                return true;
        return false;
    }

private:
    // Copies one record out of a store and brings it to host order, so that the Read functions
    // need not know where it came from. Returns false, with outBytes untouched, when the store
    // gives an error.
    static bool _Read(IDBResourceStore& inStore, uint32_t inKind, int32_t inID, std::vector<char>& outBytes)
    {
        VBlobWithPtr blob;
        bool swap = false;
        if (inStore.GetResBlob(inKind, inID, false, blob, &swap) != 0)
            return false;
        const auto* bytes = static_cast<const char*>(blob.GetDataPtr());
        outBytes.assign(bytes, bytes + blob.GetSize());
        // The store tells through swap whether the bytes need conversion. It has to happen here,
        // once, on the private copy; a second pass would undo the first.
        if (swap && !outBytes.empty())
            PropList_SwapRsrcProc(inKind, outBytes.data(), outBytes.size());
        return true;
    }

    V8ZDatabase* fDatabase;
};

// The record of a 'STR#' resource: a 16-bit count, then the strings.
std::vector<VString> ReadStringList(const std::vector<char>& inBytes)
{
    std::vector<VString> strings;
    // The strings start right after the 16-bit count.
    size_t offset = 2;
    const auto count = uint16_t(ReadWord(inBytes, 0));
    for (uint16_t i = 0; i < count && offset < inBytes.size(); ++i) {
        strings.push_back(ReadPascal(inBytes, offset));
        // Steps by the full length byte even if ReadPascal had to cut the text; the offset then
        // passes the end and the loop stops. For a count of 2 followed by a 3-character and a
        // 1-character string, the offsets are 2, 6 and 8.
        offset += 1 + uint8_t(inBytes[offset]);
    }
    return strings;
}

// The two properties are written together. The 'XEDT' and 'XDRP' loaders call this only for a
// subcommand other than 0, while 'KSED' and 'XEST' controls get both properties whatever the
// number.
void SetSubcommand(VJSONObject& ioObject, int32_t inSubcommand)
{
    (void)ioObject.SetPropertyAsBool(VString("alternateButton"), true);
    (void)ioObject.SetPropertyAsNumber(VString("subcommand"), inSubcommand);
}

// The sort is stable, so texts that compare equal keep the order they had in the record.
void SortTexts(std::vector<VString>& ioTexts)
{
    std::stable_sort(ioTexts.begin(), ioTexts.end(),
                     [](const VString& a, const VString& b) { return detail::ArrayValueLess(a, b); });
}

}   // namespace

// Converts a record in place. Call it once per record: it keeps no mark of what was done, and a
// second call would reverse the fields again. A null pointer or an unlisted kind changes nothing.
void PropList_SwapRsrcProc(uint32_t inKind, char* ioBytes, size_t inSize)
{
    if (ioBytes == nullptr)
        return;
    // A string list: its count; the strings are bytes.
    if (inKind == FourCC("STR#")) {
        if (inSize >= 2)
            SwapBytes(ioBytes, 2);
        return;
    }
    for (const LegacyLayout& layout : LegacyLayouts()) {
        if (layout.fKind != inKind)
            continue;
        for (size_t offset : layout.fLongs)
            if (offset + 4 <= inSize)
                SwapBytes(ioBytes + offset, 4);
        for (size_t offset : layout.fWords)
            if (offset + 2 <= inSize)
                SwapBytes(ioBytes + offset, 2);
        // This must come after the loops above, because the item count at 64 is one of the words
        // they have just converted. 66 is the size of the header, where the items begin.
        if (inKind == FourCC("XDRP") && inSize >= 66) {
            // The items' words; the count is in host order now. A count
            // beyond the record's bytes stops at the last whole word.
            int16_t count = 0;
            std::memcpy(&count, ioBytes + 64, 2);
            // Going through uint16_t keeps large counts positive: 40000 is held in count as -25536
            // and becomes 40000 again here.
            for (size_t i = 0; i < size_t(uint16_t(count)); ++i) {
                // Each item takes 66 bytes: a 2-byte word, a length byte and up to 63 characters.
                // Item 0 is at 66, item 1 at 132. Only the word is converted, as the rest is
                // single bytes.
                const size_t offset = 66 + 66 * i;
                if (offset + 2 > inSize)
                    break;
                SwapBytes(ioBytes + offset, 2);
            }
        }
        return;
    }
}

void PropList_SwapRsrcProc(uint32_t inKind, char** ioHandle)
{
    // The handle's own size bounds every field converted.
    if (ioHandle == nullptr || *ioHandle == nullptr)
        return;
    // The size is raised to at least 0 before the cast, since a negative one would become an
    // enormous size_t and defeat the bounds tests.
    PropList_SwapRsrcProc(inKind, *ioHandle, size_t(std::max<int32_t>(GetHandleSize(ioHandle), 0)));
}

// The result refers to the database without owning it, so it must not be used after the database
// is gone. With a null database every lookup fails, which PropList_InitControlsDefinition_oldbox
// uses as its empty source.
std::unique_ptr<IPropListLegacyResources> PropList_DatabaseResources(V8ZDatabase* inDatabase)
{
    return std::make_unique<DatabaseLegacyResources>(inDatabase);
}

namespace {

// An 'XEDT' record into the object.
void _LoadXEDT(const std::vector<char>& inRecord, int32_t inCommand, int32_t inSubcommand, VJSONObject& ioObject)
{
    // A record too short to hold this word gives 0, which ends up as "text" below.
    int16_t code = ReadWord(inRecord, 54);
    // Command 107 is text whatever its record says: code 1 matches none of the numeric cases
    // below.
    if (inCommand == 107)
        code = 1;
    if (inSubcommand != 0)
        SetSubcommand(ioObject, inSubcommand);
    // Codes -5, -2 and -1 give "integer", -4 and -3 give "real", and every other code stays
    // "text".
    const char* type = "text";
    if (code == -5 || code == -2 || code == -1)
        type = "integer";
    else if (code == -4 || code == -3)
        type = "real";
    (void)ioObject.SetPropertyAsString(VString("valueType"), VString(type));
}

// An 'XDRP' record into the object.
void _LoadXDRP(const std::vector<char>& inRecord, int32_t inSubcommand, IPropListLegacyResources& inResources,
               VJSONObject& ioObject)
{
    // Bit 0x10 asks for a sorted list and bit 0x80 chooses "choiceList" over "requiredList". Byte
    // 63 lies between the converted fields (58 to 61 and 64 to 65), so the byte order of the
    // record does not affect it.
    const uint8_t flags = ReadByte(inRecord, 63);
    // Tells where the list comes from, as a four-character code: the items as numbers, a string
    // list, localized keys or the fonts. With any other code the list stays empty and the type
    // "text".
    const auto source = uint32_t(ReadLong(inRecord, 58));
    const auto count = uint16_t(ReadWord(inRecord, 64));
    const bool sorted = (flags & 0x10) != 0;
    std::vector<VString> items;
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = 66 + 66 * i;
        // An item needs its word and its length byte, 3 bytes in all, to be worth reading. A text
        // that runs past the end is cut by ReadPascal, so a last, partial item is still kept.
        if (offset + 3 > inRecord.size())
            break;
        // The limit of 63 keeps a wrong length byte from running into the next item: 2 + 1 + 63 is
        // exactly the 66 bytes of one item.
        items.push_back(ReadPascal(inRecord, offset + 2, 63));
    }
    VRefPtr<VJSONArray> list = AdoptRef(new VJSONArray());
    const char* type = "text";
    if (source == FourCC("LONG")) {
        // The items become numbers before the sort, so the order is numeric: 10, 9, 100 comes out
        // as 9, 10, 100.
        std::vector<int32_t> numbers;
        for (const VString& item : items)
            numbers.push_back(item.GetLong());
        if (sorted)
            std::stable_sort(numbers.begin(), numbers.end());
        for (int32_t number : numbers)
            (void)list->Push(VJSONValue(double(number)));
        type = "integer";
    } else if (source == FourCC("STR#")) {
        // The list's name is the Pascal string at 20, unless the record has items; then the first
        // item replaces it.
        VString name = ReadPascal(inRecord, 20);
        if (!items.empty())
            name = items.front();
        std::vector<char> bytes;
        const int32_t id = name.GetLong();
        // A number names the list by its id, any other text by its name.
        std::vector<VString> strings;
        // When no such list is found, strings stays empty and the control still gets its list
        // property, holding an empty array.
        if (id != 0 ? inResources.GetRecord(FourCC("STR#"), id, bytes)
                    : inResources.GetNamedRecord(FourCC("STR#"), name, bytes))
            strings = ReadStringList(bytes);
        if (sorted)
            SortTexts(strings);
        for (const VString& text : strings)
            (void)list->Push(VJSONValue(text));
    } else if (source == FourCC("TEXT")) {
        std::vector<VString> texts;
        for (const VString& item : items) {
            VString text;
            // A key without a translation is shown as it is. Localizing comes before the sort so
            // that the order follows the final texts and not the keys.
            if (!PropList_LocalizeKey(item, text))
                text = item;
            texts.push_back(text);
        }
        if (sorted)
            SortTexts(texts);
        for (const VString& text : texts)
            (void)list->Push(VJSONValue(text));
    } else if (source == FourCC("FONT")) {
        (void)ioObject.SetPropertyAsBool(VString("fontList"), true);
    }
    (void)ioObject.SetProperty(VString((flags & 0x80) != 0 ? "choiceList" : "requiredList"), VJSONValue(list.Get()));
    (void)ioObject.SetPropertyAsString(VString("saveAs"), VString("value"));
    if (inSubcommand != 0)
        SetSubcommand(ioObject, inSubcommand);
    (void)ioObject.SetPropertyAsString(VString("valueType"), VString(type));
}

// Builds the JSON that a legacy control corresponds to, for comparison with the "controls" of the
// description. The result is never null: an unknown kind gives an empty object, and a missing
// record gives one with fewer properties.
VRefPtr<VJSONObject> LegacyControl(uint32_t inKind, int32_t inID, int32_t inCommand,
                                   IPropListLegacyResources& inResources)
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
    const VString kindText = PropList_FourCharText(inKind);
    static const uint32_t kNamedFirst[] = {FourCC("KSED"), FourCC("XBUT"), FourCC("XCCH"), FourCC("XCHK"),
                                           FourCC("XDSH"), FourCC("XLCH"), FourCC("XEST")};
    // These kinds carry "ResKind" and "ResID" even if their record cannot be found. The 'XDRE',
    // 'XDRP', 'XEBT' and 'XEDT' kinds get them further down, only once the records they depend on
    // were read.
    if (std::find(std::begin(kNamedFirst), std::end(kNamedFirst), inKind) != std::end(kNamedFirst)) {
        (void)object->SetPropertyAsString(VString("ResKind"), kindText);
        (void)object->SetPropertyAsNumber(VString("ResID"), inID);
    }
    std::vector<char> record;
    if (inKind == FourCC("KSED")) {
        SetSubcommand(*object, 254);
        (void)object->SetPropertyAsString(VString("valueType"), VString("text"));
    } else if (inKind == FourCC("XBUT")) {
        // Only the presence of the record matters here; none of its fields is used.
        if (inResources.GetRecord(inKind, inID, record))
            (void)object->SetPropertyAsString(VString("valueType"), VString("event"));
    } else if (inKind == FourCC("XCCH")) {
        (void)object->SetPropertyAsString(VString("valueType"), VString("color"));
    } else if (inKind == FourCC("XCHK")) {
        (void)object->SetPropertyAsString(VString("valueType"), VString("integer"));
        (void)object->SetPropertyAsString(VString("behavior"), VString("threeStates"));
    } else if (inKind == FourCC("XDSH") || inKind == FourCC("XLCH")) {
        (void)object->SetPropertyAsString(VString("valueType"), VString("integer"));
    } else if (inKind == FourCC("XDRE") || inKind == FourCC("XDRP")) {
        int32_t subcommand = 0;
        int32_t listID = inID;
        bool found = true;
        // An 'XDRE' record is a detour: it gives a subcommand at 0 and, as a word at 8, the id of
        // the 'XDRP' record with the real list. An 'XDRP' control uses its own id and has no
        // subcommand.
        if (inKind == FourCC("XDRE")) {
            found = inResources.GetRecord(inKind, inID, record);
            subcommand = ReadLong(record, 0);
            listID = ReadWord(record, 8);
        }
        std::vector<char> list;
        if (found && inResources.GetRecord(FourCC("XDRP"), listID, list)) {
            (void)object->SetPropertyAsString(VString("ResKind"), kindText);
            (void)object->SetPropertyAsNumber(VString("ResID"), inID);
            // The object keeps the kind and id the command asked for, as set just above, even
            // where the content comes from another record.
            _LoadXDRP(list, subcommand, inResources, *object);
        }
    } else if (inKind == FourCC("XEBT") || inKind == FourCC("XEDT")) {
        int32_t subcommand = 0;
        int32_t editID = inID;
        bool found = true;
        // The same detour as for lists: an 'XEBT' record holds a subcommand at 0 and the id of its
        // 'XEDT' record at 4, this time as a 4-byte field.
        if (inKind == FourCC("XEBT")) {
            found = inResources.GetRecord(inKind, inID, record);
            subcommand = ReadLong(record, 0);
            editID = ReadLong(record, 4);
        }
        std::vector<char> edit;
        if (found && inResources.GetRecord(FourCC("XEDT"), editID, edit)) {
            (void)object->SetPropertyAsString(VString("ResKind"), kindText);
            (void)object->SetPropertyAsNumber(VString("ResID"), inID);
            _LoadXEDT(edit, inCommand, subcommand, *object);
        }
    } else if (inKind == FourCC("XEST")) {
        if (inResources.GetRecord(inKind, inID, record)) {
            SetSubcommand(*object, ReadLong(record, 0));
            (void)object->SetPropertyAsString(VString("valueType"), VString("integer"));
            (void)object->SetPropertyAsNumber(VString("unitReference"), 1);
            VRefPtr<VJSONArray> units = AdoptRef(new VJSONArray());
            for (const char* key : {"PL_unitPixels", "PL_unitLines"}) {
                VString text;
                // Without a translation the key itself is the unit's text, so the list has two
                // entries in either case.
                if (!PropList_LocalizeKey(VString(key), text))
                    text = key;
                (void)units->Push(VJSONValue(text));
            }
            (void)object->SetProperty(VString("unitsList"), VJSONValue(units.Get()));
        }
    }
    return object;
}

}   // namespace

// Makes one legacy control for each kind and id that the commands of the description refer to. The
// map returned is never null; it is empty when the description yields no commands.
std::unique_ptr<PropListControlMap> PropList_InitControlsDefinition_oldbox(const VJSONValue* inDescription,
                                                                           IPropListLegacyResources* inResources)
{
    auto map = std::make_unique<PropListControlMap>();
    // A temporary manager, used only to list the controls the commands name. Nothing in the result
    // points back to it.
    VLayoutCommandMgrImpl manager;
    if (!manager.InitFromJSON(inDescription, nullptr, nullptr))
        return map;
    // Declared outside the test because inResources may point to it during the whole loop below.
    std::unique_ptr<IPropListLegacyResources> none;
    if (inResources == nullptr) {
        none = PropList_DatabaseResources(nullptr);
        inResources = none.get();
    }
    for (int32_t i = 0; i < manager.GetCommandCount(); ++i) {
        VLayoutCommand* command = manager.GetNthCommand(i);
        uint32_t kind = 0;
        int32_t id = 0;
        command->GetControlInfo(kind, id);
        PropListControlIdMap& ids = (*map)[kind];
        // Several commands can share a control; the first one decides its content. This matters
        // for 'XEDT' and 'XEBT', where command 107 changes the value type.
        if (ids.find(uint32_t(id)) != ids.end())
            continue;
        ids[uint32_t(id)] = LegacyControl(kind, id, command->GetCommand(), *inResources);
    }
    return map;
}

std::unique_ptr<PropListControlMap> PropList_InitControlsDefinition_oldbox(V8ZDatabase* inDatabase)
{
    std::unique_ptr<IPropListLegacyResources> resources = PropList_DatabaseResources(inDatabase);
    return PropList_InitControlsDefinition_oldbox(&PropList_GetState().fDescription, resources.get());
}

// Logs the differences between the controls of the description and the legacy ones. A null
// inLegacy counts as an empty map. If the two maps differ in their number of kinds, that single
// message is logged and nothing else is compared.
void PropList_CompareControlMap(VLayoutCommandMgrImpl* inManager, PropListControlMap& ioMap,
                                PropListControlMap* inLegacy, V8ZLocalizationManager* inLocalization,
                                VPropListErrorLogger& ioLog)
{
    PropListControlMap emptyMap;
    PropListControlMap& legacy = inLegacy != nullptr ? *inLegacy : emptyMap;
    if (ioMap.size() != legacy.size()) {
        ioLog.LogError("controlMap.size()==controlMap_old->size()");
        return;
    }
    auto usedByCommand = [inManager](uint32_t inKind, uint32_t inID) {
        // Without a manager there is nothing to ask, so each control counts as used and is
        // reported.
        if (inManager == nullptr)
            return true;
        for (int32_t i = 0; i < inManager->GetCommandCount(); ++i) {
            uint32_t kind = 0;
            int32_t id = 0;
            inManager->GetNthCommand(i)->GetControlInfo(kind, id);
            if (kind == inKind && uint32_t(id) == inID)
                return true;
        }
        return false;
    };
    const PropListControlIdMap noIDs;
    for (const auto& [kind, ids] : ioMap) {
        const VString kindText = PropList_FourCharText(kind);
        auto found = legacy.find(kind);
        // A kind the legacy map lacks is treated as one without ids, so its controls are reported
        // one by one in the branch for unequal counts.
        const PropListControlIdMap& oldIDs = found != legacy.end() ? found->second : noIDs;
        const bool isColor = kind == FourCC("XCCH");
        // Contents are compared only if both sides have the same number of ids. Otherwise just the
        // ids missing on either side are listed, and for 'XCCH' not even those.
        if (ids.size() == oldIDs.size()) {
            for (const auto& [id, control] : ids) {
                auto old = oldIDs.find(id);
                if (old == oldIDs.end()) {
                    ioLog.LogError("oldit1!=oldIdMap->end()");
                    continue;
                }
                if (!control)
                    continue;
                // Localizing rewrites the object, so it is done on a clone. The controls in ioMap
                // must keep their keys, as PropList_Check attaches them to the commands
                // afterwards.
                VJSONValue copy;
                VJSONCloner cloner;
                if (cloner.CloneObject(control.Get(), copy) != VE_OK || copy.GetObject() == nullptr)
                    continue;
                PropList_LocalizeJSONObject(*copy.GetObject(), inLocalization, ioLog);
                VString resKind;
                (void)copy.GetObject()->GetPropertyAsString(VString("ResKind"), resKind);
                // Colour controls are left out of the text comparison.
                if (resKind.EqualToStringRaw(VString("XCCH")))
                    continue;
                const VString json = CheckJSONText(copy.GetObject());
                // The legacy side is not localized here: LegacyControl has already put the
                // translated texts into its lists.
                const VString oldJSON = CheckJSONText(old->second.Get());
                if (!json.EqualToStringRaw(oldJSON))
                    ioLog.LogError("**** Objects.json ******\r\n%S\r\n******* OLDBOX ressource ******\r\n%S\r\n", &json,
                                   &oldJSON);
            }
        } else if (!isColor) {
            // A control of the description that no command uses may be absent from the legacy map,
            // which is built from the commands alone; it is therefore not reported.
            for (const auto& [id, control] : ids)
                if (oldIDs.find(id) == oldIDs.end() && usedByCommand(kind, id))
                    ioLog.LogError("controlkind = %S  ID = %i does not existe in oldbox proplist", &kindText, int(id));
            for (const auto& [id, control] : oldIDs)
                if (ids.find(id) == ids.end())
                    ioLog.LogError("controlkind = %S  ID = %i does not existe in json proplist", &kindText, int(id));
        }
    }
}

// ---- The checks

void PropList_CheckObjects(const VJSONValue* inDescription, VLayoutCommandMgr& inManager, VPropListErrorLogger& ioLog)
{
    // Logging is the only effect of this function, so with the logger off the whole walk is
    // skipped.
    if (!ioLog.fEnabled)
        return;
    const VJSONArray* objects = PropList_GetJSONArray(inDescription, VString("formObjects"));
    if (objects == nullptr) {
        ioLog.LogError("property : formObjects not found");
        ioLog.LogError("objects.json : error formObjects is NULL");
        return;
    }
    if (objects->IsEmpty()) {
        ioLog.LogError("objects.json : formObjects list is empty");
        return;
    }
    int32_t highest = 0;
    for (size_t i = 0; i < objects->GetCount(); ++i) {
        const VJSONObject* entry = objects->GetAt(i).GetObject();
        if (entry == nullptr)
            continue;
        ioLog.LogCheckProperty(*entry, VString("ID"));
        ioLog.LogCheckProperty(*entry, VString("resName"));
        VString resName;
        (void)entry->GetPropertyAsString(VString("resName"), resName);
        // A name in parentheses ends the checks for this entry. Its propertyIDs are not looked at
        // either and do not count towards the highest number.
        if (resName.GetLength() > 0 && resName[0] == '(')
            continue;
        if (!resName.IsEmpty()) {
            VString text;
            if (!PropList_LocalizeKey(resName, text))
                ioLog.LogError("objects.json localize string failed : %S ", &resName);
        }
        const VJSONArray* ids = entry->GetProperty(VString("propertyIDs")).GetArray();
        if (ids == nullptr) {
            ioLog.LogError("objects.json : error propertyIDs is NULL");
            continue;
        }
        if (ids->IsEmpty()) {
            ioLog.LogError("objects.json : error propertyIDs list is empty");
            continue;
        }
        // Used only in the message about duplicates; it stays 0 if the entry has no numeric "ID".
        double kind = 0;
        (void)entry->GetPropertyAsNumber(VString("ID"), kind);
        std::vector<int32_t> seen;
        for (size_t j = 0; j < ids->GetCount(); ++j) {
            const VJSONValue id = ids->GetAt(j);
            if (!id.IsNumber())
                continue;
            const int32_t number = detail::JSONTruncToInt32(id.GetNumber());
            highest = std::max(highest, number);
            // Duplicates are looked for within one object only, and each repeat is logged: 5, 7,
            // 5, 5 gives two messages. The same number under two objects is normal.
            if (std::find(seen.begin(), seen.end(), number) != seen.end())
                ioLog.LogError("objects.json command id : %i already defined for object id : %i", int(number),
                               int(detail::JSONTruncToInt32(kind)));
            seen.push_back(number);
            if (inManager.FindCommand(number) == nullptr)
                ioLog.LogError("command id : %i referenced in objects.json not fond in thems.json", int(number));
        }
    }
    // Tested once after the walk, so there is a single message however many numbers are beyond
    // OP_Last.
    if (highest > OP_Last)
        ioLog.LogError("lastProp > OP_Last");
}

namespace {

// The database's own localization manager comes first; the application's serves when there is no
// database or it has none.
V8ZLocalizationManager* CheckLocalization(V8ZDatabase* inDatabase)
{
    V8ZLocalizationManager* manager = inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr;
    return manager != nullptr ? manager : GetApplicationLocalizationManager();
}

}   // namespace

void PropList_Check(V8ZDatabase* inDatabase, const VJSONValue* inDescription, IPropListLegacyResources* inResources,
                    VString& ioReport)
{
    VPropListErrorLogger log;
    log.fEnabled = true;
    auto manager = std::make_unique<VLayoutCommandMgrImpl>();
    manager->SetLogError(true);
    std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(inDescription, inDatabase, log);
    // InitFromJSON hands the themes over to its caller. They are not needed for the check, so they
    // are deleted at once, whether or not the reading succeeded.
    std::vector<VLayoutPropertyTheme*> themes;
    const bool read = manager->InitFromJSON(inDescription, &themes, inDatabase);
    for (VLayoutPropertyTheme* theme : themes)
        delete theme;
    if (map != nullptr) {
        std::unique_ptr<PropListControlMap> legacy = PropList_InitControlsDefinition_oldbox(inDescription, inResources);
        PropList_CompareControlMap(manager.get(), *map, legacy.get(), CheckLocalization(inDatabase), log);
        // Attaching needs the commands, so it is skipped when the "thems" could not be read. The
        // comparison above runs in both cases.
        if (read)
            PropList_AttachControl(*manager, *map, CheckLocalization(inDatabase), log);
    }
    // Two loggers are at work: the manager's own and the local one. The report gets the manager's
    // messages first, whatever the order in which they arose, and is appended to the caller's
    // text.
    ioReport.AppendString(manager->GetLog().fText);
    ioReport.AppendString(log.fText);
}

void PropList_Check(V8ZDatabase* inDatabase, VString& ioReport)
{
    std::unique_ptr<IPropListLegacyResources> resources = PropList_DatabaseResources(inDatabase);
    PropList_Check(inDatabase, &PropList_GetState().fDescription, resources.get(), ioReport);
}

// The same check as PropList_Check without the legacy comparison, so it needs no resources. The
// themes are not asked for, and there are none to delete.
void PropList_Check_JSONForm(V8ZDatabase* inDatabase, const VJSONValue& inDescription, VString& ioReport)
{
    VPropListErrorLogger log;
    log.fEnabled = true;
    auto manager = std::make_unique<VLayoutCommandMgrImpl>();
    manager->SetLogError(true);
    std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(&inDescription, inDatabase, log);
    const bool read = manager->InitFromJSON(&inDescription, nullptr, inDatabase);
    if (map != nullptr && read)
        PropList_AttachControl(*manager, *map, CheckLocalization(inDatabase), log);
    ioReport.AppendString(manager->GetLog().fText);
    ioReport.AppendString(log.fText);
}

void PropList_Check_JSONForm(V8ZDatabase* inDatabase, VString& ioReport)
{
    VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
    // Used when the project editor's manager does not exist. The check then runs on an undefined
    // description instead of being skipped.
    const VJSONValue none;
    PropList_Check_JSONForm(inDatabase, editors != nullptr ? editors->GetPropertyListDescription() : none, ioReport);
}

namespace {

// 1339: the report of a check. 0 the binary editor's description, 1 the
// project editor's, an object a description given (an undefined one: the
// project editor's); any other number checks nothing.
void cmd_checkproplist(runtime8zLink* ioLink)
{
    VString report;
    V8ZDatabase* database = GetApplicationDatabase();
    if (GetParamKind(ioLink, 1) == CV_Object) {
        // AdoptRef takes over the reference retained by the call, so the object is released when
        // this block ends.
        VRefPtr<VJSONObject> object = AdoptRef(RetainJSONObjectParam(ioLink, 1, true));
        (void)VFormEditorMgr_JSON::Init(false);
        if (object)
            PropList_Check_JSONForm(database, VJSONValue(object.Get()), report);
        else
            PropList_Check_JSONForm(database, report);
        // Must follow the check, which may read its description from the manager that Init set up.
        // Each Init in this function is paired with one DeInit.
        VFormEditorMgr_JSON::DeInit();
    } else {
        const int32_t which = GetLongParam(ioLink, 1);
        if (which == 0) {
            // PropList_Check reads the description held in the shared property-list state, so the
            // list is initialized first.
            InitPropertyList();
            PropList_Check(database, report);
        } else if (which == 1) {
            (void)VFormEditorMgr_JSON::Init(false);
            PropList_Check_JSONForm(database, report);
            VFormEditorMgr_JSON::DeInit();
        }
    }
    // Reached in every case, so a number that checks nothing returns an empty text.
    returnString(ioLink, report);
}

}   // namespace

void InstallPropertyListCommands()
{
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_CheckPropertyList, &cmd_checkproplist},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace ovak
