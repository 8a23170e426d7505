/*
 * Reads the table definitions of an old structure file from its resource container and rebuilds
 * them as a catalog tree of table, field, index and relation elements. Load comes first: it reads
 * the parameters, names and table records, gives each subtable a table number after the main ones,
 * and resolves the trash list. LoadDefinitionForUUIDs can then take UUIDs from an existing XML
 * definition, and it has to run before CreateBag for them to be used. CreateBag walks the loaded
 * records and asks for UUIDs through one shared map, so an element and the references to it carry
 * the same value. Record pointers serve as map keys throughout, so the records must outlive those
 * maps.
 */
#include "conversion/legacy/detail/VDatabaseConverter2004.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "opening/chain/V8ZOpeningHost.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "methods/VCommentManager.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VColor.h"
#include "platform/mac/MacRoman.h"
#include "platform/core/VTypes.h"
#include "resources/CPseudoResContainer.h"
#include "values/LegacyColors8Z.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// A record is a 30-byte header followed by 66-byte fields, so field 1 starts at byte 30, field 2
// at byte 96, and a record with 3 fields needs at least 228 bytes.
constexpr size_t kHeaderSize = 30;
constexpr size_t kFieldSize = 66;
// Table numbers start at 1 and multiply the entry size directly, so the first entry in use begins
// at 64 + 14 = 78, not at 64.
constexpr size_t kParamEntriesAt = 64;
constexpr size_t kParamEntrySize = 14;
constexpr size_t kNameSize = 32;
// This name is written both on the key field and in the references to it, so the two must stay
// identical.
constexpr const char* kSubtableKeyName = "id_added_by_converter";

// A resource's bytes in the machine's order; false when it is missing.
bool dbc_Read(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (inContainer == nullptr)
        return false;
    VBlobWithPtr blob;
    bool swap = false;
    // The size limit is there because the length is passed on as an int32_t for the byte swap
    // below.
    if (inContainer->GetResBlob(inType, inID, false, blob, &swap) != 0 || blob.GetSize() > VSize(0x7FFFFFFF))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
    outBytes.assign(bytes, bytes + blob.GetSize());
    if (swap && !outBytes.empty())
        inContainer->SwapToMachineOrder(inType, outBytes.data(), int32_t(outBytes.size()));
    return true;
}

int16_t dbc_Word(const uint8_t* inBytes)
{
    // Copied byte by byte because the words sit at arbitrary offsets, where a direct int16_t read
    // could be misaligned. The caller guarantees two readable bytes.
    int16_t v;
    std::memcpy(&v, inBytes, 2);
    return v;
}

int16_t dbc_WordAt(const std::vector<uint8_t>& inBytes, size_t inAt)
{
    // A word that would run past the end reads as 0, so callers need no length check of their own.
    return inAt + 2 <= inBytes.size() ? dbc_Word(inBytes.data() + inAt) : 0;
}

// A 32-byte Pascal string of the legacy Mac character set.
VString dbc_Name(const uint8_t* inBytes)
{
    // The length byte is capped at 31 to stay inside the 32-byte slot: a length byte of 200 still
    // yields 31 characters.
    const size_t length = std::min<size_t>(inBytes[0], kNameSize - 1);
    return VString(reinterpret_cast<const char*>(inBytes + 1), VSize(length), VTC_MacOSAnsi);
}

int32_t dbc_Dialect(uint16_t inSortOrder)
{
    // Several codes may share a result, as the first two do. A code that is not listed gives 0.
    switch (inSortOrder) {
        case 0x4747:
        case 0x3447:
            return 1031;
        case 0x4132:
            return 1025;
        case 0x446B:
            return 1030;
        case 0x4649:
            return 1035;
        case 0x4752:
            return 1032;
        case 0x4953:
            return 1039;
        case 0x4E77:
            return 1044;
        case 0x5350:
            return 3082;
        case 0x5377:
            return 1053;
        case 0x546B:
            return 1055;
        default:
            return 0;
    }
}

bool dbc_SameNoCase(const VString& inA, const VString& inB)
{
    // Compares byte by byte, so characters that take several bytes match only when their bytes do,
    // apart from what tolower folds. The casts matter because tolower is undefined for negative
    // char values.
    std::string a = inA.ToStdString(), b = inB.ToStdString();
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A copy of inRecord's bytes when they hold the header and every field it
// counts; null otherwise.
std::unique_ptr<VLegacyTableRecord> dbc_TableRecord(std::vector<uint8_t>&& inBytes, int16_t inID)
{
    if (inBytes.size() < kHeaderSize)
        return nullptr;
    // The count is checked for a negative value before it is widened to size_t, where -1 would
    // turn into a huge number. Records that pass can have any header byte read without further
    // checks.
    const int16_t count = dbc_Word(inBytes.data());
    if (count < 0 || kHeaderSize + size_t(count) * kFieldSize > inBytes.size())
        return nullptr;
    auto record = std::make_unique<VLegacyTableRecord>();
    // The bytes are taken over only after both checks pass; a rejected record leaves the caller's
    // vector untouched.
    record->fBytes = std::move(inBytes);
    record->fResourceID = inID;
    return record;
}

}   // namespace

int16_t VLegacyTableRecord::FieldCount() const { return fBytes.size() >= 2 ? dbc_Word(fBytes.data()) : 0; }

const uint8_t* VLegacyTableRecord::Field(int32_t inField) const
{
    // Fields count from 1. Field 2 occupies bytes 96 to 161, so the record must hold at least 162
    // bytes; anything out of range gives null.
    if (inField < 1 || inField > FieldCount() || kHeaderSize + size_t(inField) * kFieldSize > fBytes.size())
        return nullptr;
    return fBytes.data() + kHeaderSize + size_t(inField - 1) * kFieldSize;
}

VDatabaseConverter2004::VDatabaseConverter2004() = default;

VDatabaseConverter2004::~VDatabaseConverter2004() { Unload(); }

void VDatabaseConverter2004::Unload()
{
    fContainer = nullptr;
    fParameters.clear();
}

// Fails only when the parameters are missing or too short to hold the table count. The other
// resources are optional, and a missing one leaves its part empty or at its earlier value.
bool VDatabaseConverter2004::Load(CPseudoResContainer* inContainer)
{
    Unload();
    fContainer = inContainer;
    if (!dbc_Read(inContainer, FourCC("PR8Z"), 0, fParameters) || fParameters.size() < 2)
        return false;
    std::vector<uint8_t> bytes;
    // The size must match exactly; otherwise the dialect keeps the value it had.
    if (dbc_Read(inContainer, FourCC("TRI2"), -3, bytes) && bytes.size() == 2)
        fDialect = dbc_Dialect(uint16_t(dbc_Word(bytes.data())));
    if (dbc_Read(inContainer, FourCC("cmps"), -1, bytes) && bytes.size() == 4) {
        int32_t option = 0;
        std::memcpy(&option, bytes.data(), 4);
        fComparison = option != 0;
    }
    // Names are stored back to back in table order, which is why GetTableName can index them by
    // number. A partial slot at the end is ignored: 100 bytes give 3 names.
    if (dbc_Read(inContainer, FourCC("WN8Z"), 0, bytes))
        for (size_t at = 0; at + kNameSize <= bytes.size(); at += kNameSize)
            fNames.push_back(dbc_Name(bytes.data() + at));

    // The main tables, as many as the parameters hold entries for.
    const int16_t claimed = dbc_Word(fParameters.data());
    // Entry t takes bytes 64 + 14 t to 64 + 14 t + 13.
    const size_t fit = fParameters.size() >= kParamEntriesAt + 2 * kParamEntrySize
                           ? (fParameters.size() - kParamEntriesAt - kParamEntrySize) / kParamEntrySize
                           : 0;
    // The claimed count is cut down to the entries that fit. With 120 bytes, (120 - 64 - 14) / 14
    // gives 3, so a claim of 5 becomes 3, and table 3 ends at byte 119. A negative claim becomes
    // 0.
    fTableCount = int16_t(std::clamp<int64_t>(claimed, 0, int64_t(fit)));
    for (int16_t t = 1; t <= fTableCount; ++t) {
        // The entry starts with the resource number of the table's record, which is independent of
        // the table number t.
        const int16_t id = dbc_WordAt(fParameters, kParamEntriesAt + kParamEntrySize * size_t(t));
        std::unique_ptr<VLegacyTableRecord> record;
        if (dbc_Read(inContainer, FourCC("FI8Z"), id, bytes))
            record = dbc_TableRecord(std::move(bytes), id);
        if (record)
            record->fHeaderNumber = t;
        // A table whose record could not be read is stored as null rather than skipped, so that
        // table t stays at index t - 1.
        fTables.push_back(std::move(record));
    }
    // Their subtable fields, in field order; subtables of subtables are
    // not loaded.
    int32_t sequence = 0;
    // Only the main tables are walked. The subtables found go into a separate list, so their own
    // fields are not searched here.
    for (const auto& table : fTables) {
        if (!table)
            continue;
        for (int32_t k = 1; k <= table->FieldCount(); ++k) {
            const uint8_t* field = table->Field(k);
            // Byte 32 of a field holds its type.
            if (field == nullptr || field[32] != kLegacySubtableType)
                continue;
            // For a subtable field the word at 48 is the resource number of the subtable's record.
            // Other field types keep their flags in the same word, see dbc_Flags.
            const int16_t id = dbc_Word(field + 48);
            if (!dbc_Read(inContainer, FourCC("FI8Z"), id, bytes))
                continue;
            std::unique_ptr<VLegacyTableRecord> sub = dbc_TableRecord(std::move(bytes), id);
            if (!sub)
                continue;
            sub->fHeaderNumber = 0;
            // The sequence advances only for a subtable that was really loaded, so the numbers run
            // from 1 without gaps. The raw pointer stays valid as a key because moving the
            // unique_ptr into the list does not move the record itself.
            fSubtables[sub.get()] = SubFieldSpec{table.get(), k, ++sequence};
            fSubtableOfField[{table.get(), k}] = sub.get();
            fSubtableRecords.push_back(std::move(sub));
        }
    }
    // Maps a resource number to the table number in the new catalog, for the trash list. When two
    // records share a resource number, the later assignment wins.
    for (int16_t t = 1; t <= fTableCount; ++t)
        if (const VLegacyTableRecord* record = fTables[size_t(t) - 1].get())
            fDestinations[record->fResourceID] = t;
    // Subtables follow the main tables: with 5 main tables, the second subtable becomes table 7.
    for (const auto& sub : fSubtableRecords)
        fDestinations[sub->fResourceID] = int16_t(fTableCount + fSubtables[sub.get()].fSequence);
    // Must come last, because it translates resource numbers through fDestinations.
    _LoadTrash();
    return true;
}

void VDatabaseConverter2004::_LoadTrash()
{
    std::vector<uint8_t> list;
    // The list is a run of 16-bit words. An odd size is rejected, so the smallest accepted list
    // has 4 bytes: the format word and one more.
    if (!dbc_Read(fContainer, FourCC("#GRP"), 0, list) || list.size() < 3 || list.size() % 2 != 0)
        return;
    const size_t count = list.size() / 2;
    const auto value = [&](size_t inIndex) { return dbc_Word(list.data() + 2 * inIndex); };
    const int16_t format = value(0);
    if (format < 252 || format > 254)
        return;
    size_t i = 1;
    // Each entry is a kind word followed by a payload whose length depends on the kind. The words
    // 253, 1, 12, 24, x, y, -1 look up resource 12, step over the two words of kind 24 and stop at
    // -1.
    while (i < count) {
        const int16_t kind = value(i++);
        if (kind == -1)
            break;
        // One payload word is assumed unless the kind is listed below. A wrong length here would
        // make the loop read payload words as kinds from then on.
        size_t payload = 1;
        switch (kind) {
            case 24:
            case 26:
            case 30:
                payload = 2;
                break;
            case 25:
            case 27:
                payload = 3;
                break;
            default:
                break;
        }
        // Only kind 1 names a table, by its resource number. The bound check covers a list that
        // ends right after the kind word, and a number that was not loaded is passed over.
        if (kind == 1 && i < count) {
            auto it = fDestinations.find(value(i));
            if (it != fDestinations.end() && it->second != 0)
                fTrashed.push_back(it->second);
        }
        // This may step beyond the end when the last entry is cut short; the loop condition then
        // ends the walk.
        i += payload;
    }
}

namespace {

bool dbc_UUIDOf(const VValueBag* inBag, VUUID& outUUID)
{
    VString text;
    // Succeeds only for a value that is present, parses and is not the null UUID, so the caller
    // should use outUUID only when this returns true. A null bag is accepted.
    return inBag != nullptr && inBag->GetString(StPackedDictionaryKey("uuid"), text) && outUUID.FromHexString(text) &&
           !outUUID.IsNullUUID();
}

std::string dbc_Key(const VUUID& inUUID)
{
    // The key is built from the parsed UUID and not from the text in the file, so two spellings of
    // the same value meet in the maps.
    VString text;
    inUUID.GetString(text);
    return text.ToStdString();
}

int32_t dbc_LongOr(const VValueBag* inBag, const char* inKey, int32_t inDefault)
{
    // The default is set beforehand and the result of GetLong is ignored, which relies on GetLong
    // leaving the value alone when the attribute is absent. Unlike dbc_UUIDOf, this needs a bag
    // that is not null.
    int32_t value = inDefault;
    (void)inBag->GetLong(StPackedDictionaryKey(inKey), value);
    return value;
}

// The single "field_ref" child of an element, or null.
const VValueBag* dbc_FieldRef(const VValueBag* inElement)
{
    const VBagArray* refs = inElement != nullptr ? inElement->GetElements(StPackedDictionaryKey("field_ref")) : nullptr;
    // An element with two or more references gives null, so an index over several fields is not
    // matched later.
    return refs != nullptr && refs->GetCount() == 1 ? refs->GetNth(1) : nullptr;
}

}   // namespace

void VDatabaseConverter2004::LoadXMLDefinitionFileForUUIDs(VFile* inFile)
{
    if (inFile == nullptr)
        return;
    // The reader hands over a reference, which AdoptRef takes without adding another. If no
    // definition comes back, the UUIDs already held stay as they are.
    VRefPtr<VValueBag> definition = AdoptRef(CreateBagFromFromXMLDefinitionFile(inFile));
    if (definition)
        LoadDefinitionForUUIDs(*definition);
}

int32_t VDatabaseConverter2004::GetKeyFieldPosition(const VUUID& inTable) const
{
    auto it = fKeyFieldPositions.find(dbc_Key(inTable));
    // The position counts from 1. The value 0 means the table is unknown, and CreateBag_one_table
    // then puts the key field last.
    return it != fKeyFieldPositions.end() ? it->second : 0;
}

void VDatabaseConverter2004::LoadDefinitionForUUIDs(const VValueBag& inDefinition)
{
    // Starts from a null UUID so that a definition without one makes CreateBag generate a new base
    // UUID.
    fBaseUUID = VUUID();
    (void)dbc_UUIDOf(&inDefinition, fBaseUUID);
    // The destination field of each relation, by its source field.
    std::map<std::string, std::string> destinationOf;
    // Relations are read before the tables because a subtable finds its parent through the
    // relation that starts at its key field.
    if (const VBagArray* relations = inDefinition.GetElements(StPackedDictionaryKey("relation"))) {
        for (VIndex r = 1; r <= relations->GetCount(); ++r) {
            const VBagArray* ends = relations->GetNth(r)->GetElements(StPackedDictionaryKey("related_field"));
            VUUID source, destination;
            for (VIndex e = 1; ends != nullptr && e <= ends->GetCount(); ++e) {
                const VValueBag* end = ends->GetNth(e);
                VString kind;
                (void)end->GetString(StPackedDictionaryKey("kind"), kind);
                VUUID uuid;
                if (!dbc_UUIDOf(dbc_FieldRef(end), uuid))
                    continue;
                // An end of any other kind, or of none, counts as the destination.
                if (dbc_SameNoCase(kind, VString("source")))
                    source = uuid;
                else
                    destination = uuid;
            }
            if (!source.IsNullUUID() && !destination.IsNullUUID())
                destinationOf[dbc_Key(source)] = dbc_Key(destination);
        }
    }
    // The field keys by the field's UUID.
    std::map<std::string, std::tuple<uint16_t, int16_t, int16_t, int16_t>> fieldKeys;
    // Tables are handled in file order, and a subtable's parent is searched among the fields
    // stored so far. The parent table therefore has to come before the subtable, which is the
    // order CreateBag writes.
    const VBagArray* tables = inDefinition.GetElements(StPackedDictionaryKey("table"));
    for (VIndex t = 1; tables != nullptr && t <= tables->GetCount(); ++t) {
        const VValueBag* table = tables->GetNth(t);
        // Without an id, the position in the file serves as the table number.
        const int16_t number = int16_t(dbc_LongOr(table, "id", int32_t(t)));
        int16_t sourceTable = number, subtableField = 0;
        const VBagArray* fields = table->GetElements(StPackedDictionaryKey("field"));
        int32_t keyPosition = 0;
        for (VIndex i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
            const VValueBag* field = fields->GetNth(i);
            // Type 16 marks the key field that CreateBag adds to each subtable, so its presence
            // tells a former subtable from a main table. Only the first such field counts.
            if (dbc_LongOr(field, "type", 0) != 16)
                continue;
            keyPosition = int32_t(i);
            // A former subtable is filed under its parent, not under its own number. The 0 stays
            // if the parent cannot be found.
            sourceTable = 0;
            VUUID uuid;
            auto destination = dbc_UUIDOf(field, uuid) ? destinationOf.find(dbc_Key(uuid)) : destinationOf.end();
            if (destination != destinationOf.end()) {
                auto parent = fieldKeys.find(destination->second);
                if (parent != fieldKeys.end()) {
                    // Takes the table and element numbers of the parent field. For a subtable held
                    // in field 4 of table 2, the parent key is (field, 2, 0, 4), which gives
                    // source table 2 and subtable field 4, the same pair _GetSourceTableNo returns
                    // for it.
                    sourceTable = std::get<1>(parent->second);
                    subtableField = std::get<3>(parent->second);
                }
            }
            break;
        }
        VUUID tableUUID;
        if (dbc_UUIDOf(table, tableUUID)) {
            fUUIDs[std::make_tuple(uint16_t(kUUID_Table), sourceTable, subtableField, int16_t(0))] = tableUUID;
            // Remembered by UUID so that the key field can return to the same place among the
            // fields when the catalog is built.
            if (keyPosition != 0)
                fKeyFieldPositions[dbc_Key(tableUUID)] = keyPosition;
        }
        for (VIndex i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
            const VValueBag* field = fields->GetNth(i);
            int16_t element = int16_t(dbc_LongOr(field, "id", int32_t(i)));
            uint16_t kind = kUUID_Field;
            // The key field has no counterpart in the old record, so it is filed as its own kind
            // with element 0.
            if (int32_t(i) == keyPosition) {
                kind = kUUID_SubtableKey;
                element = 0;
            } else if (keyPosition != 0 && int32_t(i) > keyPosition) {
                // Fields after the key move down by one to regain their number in the old record:
                // with the key at position 1, the field with id 2 becomes element 1.
                --element;
            }
            const auto key = std::make_tuple(kind, sourceTable, subtableField, element);
            VUUID uuid;
            if (!dbc_UUIDOf(field, uuid))
                continue;
            // Kept by UUID as well, for the parent lookup of later tables and for the indexes
            // below.
            fieldKeys[dbc_Key(uuid)] = key;
            fUUIDs[key] = uuid;
        }
    }
    // Indexes come after the tables because each one takes the table, subtable field and element
    // numbers of the field it covers.
    if (const VBagArray* indexes = inDefinition.GetElements(StPackedDictionaryKey("index"))) {
        for (VIndex x = 1; x <= indexes->GetCount(); ++x) {
            const VValueBag* index = indexes->GetNth(x);
            VUUID field, uuid;
            if (!dbc_UUIDOf(dbc_FieldRef(index), field) || !dbc_UUIDOf(index, uuid))
                continue;
            auto key = fieldKeys.find(dbc_Key(field));
            if (key == fieldKeys.end())
                continue;
            fUUIDs[std::make_tuple(uint16_t(kUUID_Index), std::get<1>(key->second), std::get<2>(key->second),
                                   std::get<3>(key->second))] = uuid;
        }
    }
}

const VLegacyTableRecord* VDatabaseConverter2004::GetTableRecord(int32_t inTable) const
{
    // Null covers both a number out of range and a table whose record could not be loaded, so
    // callers have to check.
    return inTable >= 1 && inTable <= int32_t(fTables.size()) ? fTables[size_t(inTable) - 1].get() : nullptr;
}

const VLegacyTableRecord* VDatabaseConverter2004::GetSubtableRecord(const VLegacyTableRecord* inParent,
                                                                    int32_t inField) const
{
    auto it = fSubtableOfField.find({inParent, inField});
    return it != fSubtableOfField.end() ? it->second : nullptr;
}

const VDatabaseConverter2004::SubFieldSpec* VDatabaseConverter2004::_Sub(const VLegacyTableRecord* inRecord) const
{
    // A null result is how the rest of the class recognizes a record that is not a subtable.
    auto it = fSubtables.find(inRecord);
    return it != fSubtables.end() ? &it->second : nullptr;
}

int16_t VDatabaseConverter2004::_GetDestinationTableNo(const VLegacyTableRecord* inRecord) const
{
    if (inRecord == nullptr)
        return 0;
    // The pointer comparison makes sure that the record is the one stored under that number, not
    // merely one that carries it.
    if (inRecord->fHeaderNumber > 0 && GetTableRecord(inRecord->fHeaderNumber) == inRecord)
        return inRecord->fHeaderNumber;
    const SubFieldSpec* sub = _Sub(inRecord);
    // The sum has to match the numbers Load put into fDestinations, or the trash list would point
    // at other tables.
    return sub != nullptr ? int16_t(fTableCount + sub->fSequence) : 0;
}

void VDatabaseConverter2004::_GetSourceTableNo(const VLegacyTableRecord* inRecord, int16_t* outTable,
                                               int16_t* outSubtableField) const
{
    // A main table gives its own number and field 0, a subtable its parent's number and the field
    // that holds it. These pairs identify a table in the UUID map without depending on how
    // subtables are numbered. Either output pointer may be null.
    int16_t table = 0, field = 0;
    if (const SubFieldSpec* sub = _Sub(inRecord)) {
        table = sub->fParent->fHeaderNumber;
        field = int16_t(sub->fField);
    } else if (inRecord != nullptr) {
        table = inRecord->fHeaderNumber;
    }
    if (outTable != nullptr)
        *outTable = table;
    if (outSubtableField != nullptr)
        *outSubtableField = field;
}

bool VDatabaseConverter2004::GetSubTableList(int32_t inTable, std::vector<int32_t>& outTables) const
{
    // The list is appended to, not replaced, so success is judged by growth and not by the final
    // size.
    const size_t before = outTables.size();
    for (const auto& sub : fSubtableRecords) {
        const SubFieldSpec* spec = _Sub(sub.get());
        if (spec != nullptr && spec->fParent->fHeaderNumber == inTable)
            outTables.push_back(fTableCount + spec->fSequence);
    }
    return outTables.size() > before;
}

void VDatabaseConverter2004::_GetUUID(uint16_t inKind, int16_t inTable, int16_t inSubtableField, int16_t inElement,
                                      VUUID& outUUID)
{
    const auto key = std::make_tuple(inKind, inTable, inSubtableField, inElement);
    auto it = fUUIDs.find(key);
    // A UUID is generated on the first request and stored, so later requests with the same key
    // return it again. This lets a reference be written before or after the element it points to.
    if (it == fUUIDs.end())
        it = fUUIDs.emplace(key, VUUID(true)).first;
    outUUID = it->second;
}

void VDatabaseConverter2004::CreateTableUUID(const VLegacyTableRecord* inRecord, VUUID& outUUID)
{
    int16_t table = 0, field = 0;
    _GetSourceTableNo(inRecord, &table, &field);
    // Element 0 stands for the table itself; its fields use their numbers from 1 up under another
    // kind.
    _GetUUID(kUUID_Table, table, field, 0, outUUID);
}

void VDatabaseConverter2004::CreateFieldUUID(const VLegacyTableRecord* inRecord, int32_t inField, VUUID& outUUID)
{
    int16_t table = 0, field = 0;
    _GetSourceTableNo(inRecord, &table, &field);
    _GetUUID(kUUID_Field, table, field, int16_t(inField), outUUID);
}

void VDatabaseConverter2004::CreateRelationUUID(const VLegacyTableRecord* inRecord, int32_t inField, VUUID& outUUID)
{
    int16_t table = 0, field = 0;
    _GetSourceTableNo(inRecord, &table, &field);
    _GetUUID(kUUID_Relation, table, field, int16_t(inField), outUUID);
}

void VDatabaseConverter2004::CreateSubtableKeyUUID(const VLegacyTableRecord* inRecord, VUUID& outUUID)
{
    int16_t table = 0, field = 0;
    _GetSourceTableNo(inRecord, &table, &field);
    // Element 0 is enough because a subtable has a single key field, and the kind keeps it apart
    // from the table's own UUID.
    _GetUUID(kUUID_SubtableKey, table, field, 0, outUUID);
}

void VDatabaseConverter2004::CreateSubtableRelationUUID(const VLegacyTableRecord* inRecord, int32_t inParentField,
                                                        VUUID& outUUID)
{
    int16_t table = 0, field = 0;
    _GetSourceTableNo(inRecord, &table, &field);
    _GetUUID(kUUID_SubtableRelation, table, field, int16_t(inParentField), outUUID);
}

void VDatabaseConverter2004::CreateIndexUUID(const VLegacyTableRecord* inRecord, int32_t inField, VUUID& outUUID)
{
    int16_t table = 0, field = 0;
    _GetSourceTableNo(inRecord, &table, &field);
    _GetUUID(kUUID_Index, table, field, int16_t(inField), outUUID);
}

bool VDatabaseConverter2004::GetTableName(const VLegacyTableRecord* inRecord, VString& outName) const
{
    // A subtable has no stored name, so it is made from the parent's table name and the field
    // name. Parent "Orders" with field "Line-items" gives "Orders_Line_items"; at most 99 hyphens
    // are replaced, in either part.
    if (const SubFieldSpec* sub = _Sub(inRecord)) {
        VString parent, field;
        (void)GetTableName(sub->fParent, parent);
        (void)GetFieldName(sub->fParent, sub->fField, field);
        std::string name = parent.ToStdString() + "_" + field.ToStdString();
        int replaced = 0;
        for (char& c : name)
            if (c == '-' && replaced < 99) {
                c = '_';
                ++replaced;
            }
        outName = VString(name.c_str());
        return true;
    }
    // The name list may be shorter than the table count. Table 7 without a name gives
    // "bad_table_no_7" and false, so the output is filled even on failure.
    const int16_t number = inRecord != nullptr ? inRecord->fHeaderNumber : 0;
    if (inRecord != nullptr && number >= 1 && size_t(number) <= fNames.size()) {
        outName = fNames[size_t(number) - 1];
        return true;
    }
    outName = VString(("bad_table_no_" + std::to_string(number)).c_str());
    return false;
}

bool VDatabaseConverter2004::GetFieldName(const VLegacyTableRecord* inRecord, int32_t inField, VString& outName) const
{
    const uint8_t* field = inRecord != nullptr ? inRecord->Field(inField) : nullptr;
    // A missing field still gets a placeholder name, made from the table number and the field
    // number, and the result is false.
    if (field == nullptr) {
        const int number = inRecord != nullptr ? inRecord->fHeaderNumber : 0;
        outName = VString(("bad_inFieldNo_name_" + std::to_string(number) + "_" + std::to_string(inField)).c_str());
        return false;
    }
    outName = dbc_Name(field);
    return true;
}

bool VDatabaseConverter2004::GetSubtableKeyName(const VLegacyTableRecord* inRecord, VString& outName) const
{
    // Load leaves header number 0 for subtables only, so main tables are refused here and outName
    // is left alone.
    if (inRecord == nullptr || inRecord->fHeaderNumber != 0)
        return false;
    outName = VString(kSubtableKeyName);
    return true;
}

bool VDatabaseConverter2004::GetRelationName(const VLegacyTableRecord* inRecord, int32_t inField,
                                             const VLegacyTableRecord* inRelated, int32_t inRelatedField,
                                             int32_t inNumber, VString& outName) const
{
    VString name, related;
    const bool knownField = GetFieldName(inRecord, inField, name);
    // This call stands before knownField so that it runs in every case; in the other order an
    // unknown first field would leave the second name empty.
    const bool known = GetFieldName(inRelated, inRelatedField, related) && knownField;
    std::string text = name.ToStdString() + "_" + std::to_string(inNumber) + "_";
    // The second name is left out when it equals the first apart from case. With number 3, fields
    // "CustID" and "ID" give "CustID_3_ID", while "ID" and "ID" give "ID_3_".
    if (!dbc_SameNoCase(name, related))
        text += related.ToStdString();
    outName = VString(text.c_str());
    return known;
}

bool VDatabaseConverter2004::GetSubtableRelationName(const VLegacyTableRecord* inParent, int32_t inParentField,
                                                     const VLegacyTableRecord*, int32_t inNumber, bool inReversed,
                                                     VString& outName) const
{
    VString field;
    const bool known = GetFieldName(inParent, inParentField, field);
    const VString key(kSubtableKeyName);
    // Both directions share one number and differ in the order of the names: field "Lines" with
    // number 2 gives "Lines_subtable_2_id_added_by_converter", and reversed
    // "id_added_by_converter_subtable_2_Lines".
    const VString& first = inReversed ? key : field;
    const VString& second = inReversed ? field : key;
    std::string text = first.ToStdString() + "_subtable_" + std::to_string(inNumber) + "_";
    if (!dbc_SameNoCase(first, second))
        text += second.ToStdString();
    outName = VString(text.c_str());
    return known;
}

bool VDatabaseConverter2004::IsVisible(const VLegacyTableRecord* inRecord) const
{
    if (const SubFieldSpec* sub = _Sub(inRecord)) {
        // A subtable has no entry in the parameters, so its visibility comes from byte 50 of the
        // field that holds it, where 0 means visible.
        const uint8_t* field = sub->fParent->Field(sub->fField);
        return field != nullptr && field[50] == 0;
    }
    if (inRecord == nullptr || inRecord->fHeaderNumber < 1 || inRecord->fHeaderNumber > fTableCount)
        return false;
    // The flag is byte 12 of the table's entry, which is byte 90 for table 1. An offset past the
    // end counts as not visible.
    const size_t at = kParamEntriesAt + kParamEntrySize * size_t(inRecord->fHeaderNumber) + 12;
    return at < fParameters.size() && fParameters[at] == 0;
}

bool VDatabaseConverter2004::AdjustParam(std::vector<uint8_t>& ioParameters) const
{
    // These parameters have a layout of their own, with 24-byte entries from byte 94, unlike the
    // 14-byte entries that Load reads. The word at byte 2 must equal the number of main tables, or
    // nothing is changed.
    constexpr size_t kEntriesAt = 94, kEntrySize = 24;
    if (ioParameters.size() < 4 || dbc_WordAt(ioParameters, 2) != int16_t(fTables.size()))
        return false;
    const auto put = [&](size_t inEntry, const VLegacyTableRecord* inRecord) {
        // Entries count from 1 here, without an empty slot in front: entry 2 starts at byte 118
        // and takes its two values at bytes 134 and 138.
        const size_t at = kEntriesAt + kEntrySize * (inEntry - 1);
        // A missing table or an entry beyond the end is skipped, which leaves the bytes there as
        // they were.
        if (inRecord == nullptr || at + kEntrySize > ioParameters.size())
            return;
        // The two header words are widened to 32 bits because the target slots take 4 bytes each.
        const int32_t first = dbc_WordAt(inRecord->fBytes, 2), second = dbc_WordAt(inRecord->fBytes, 4);
        std::memcpy(ioParameters.data() + at + 16, &first, 4);
        std::memcpy(ioParameters.data() + at + 20, &second, 4);
    };
    for (size_t t = 1; t <= fTables.size(); ++t)
        put(t, fTables[t - 1].get());
    if (fSubtableRecords.empty())
        return true;
    const size_t total = fTables.size() + fSubtableRecords.size();
    // The count is stored in 16 bits, so a larger total cannot be written. The main tables are
    // already updated by then and the subtables are left out.
    if (total > 0x7FFF)
        return true;
    // The block grows with zero bytes and does not shrink: 5 main tables and 2 subtables need 94 +
    // 24 * 7 = 262 bytes. It must be resized before the subtable entries are put, or put would
    // skip them.
    ioParameters.resize(std::max(ioParameters.size(), kEntriesAt + kEntrySize * total), 0);
    for (const auto& sub : fSubtableRecords)
        put(fTables.size() + size_t(fSubtables.at(sub.get()).fSequence), sub.get());
    // The count now includes the subtables, so a second call on the same block fails the check at
    // the top.
    const int16_t count = int16_t(total);
    std::memcpy(ioParameters.data() + 2, &count, 2);
    return true;
}

}   // namespace ovak

// ---------------------------------------------------------------------------
// The catalog

namespace ovak {

namespace {

using dbc_Key_t = StPackedDictionaryKey;

// AdoptRef takes over the reference that new creates, so the bag needs no explicit release.
VRefPtr<VValueBag> dbc_NewBag() { return AdoptRef(new VValueBag); }

void dbc_SetUUID(VValueBag& ioBag, const VUUID& inUUID)
{
    VString text;
    inUUID.GetString(text);
    (void)ioBag.SetString(dbc_Key_t("uuid"), text);
}

void dbc_Add(VValueBag& ioBag, const char* inName, VValueBag* inElement)
{
    // Null is accepted so that the result of a builder can be passed on directly; a table that was
    // not loaded simply adds no element.
    if (inElement != nullptr)
        (void)ioBag.AddElement(dbc_Key_t(inName), inElement);
}

// Meaningful only for fields that are not subtables, since those keep a resource number in this
// word.
uint16_t dbc_Flags(const uint8_t* inField) { return uint16_t(dbc_Word(inField + 48)); }

}   // namespace

int32_t VDatabaseConverter2004::LegacyType_DB8Z_TypeLookup(int16_t inLegacyType)
{
    // Types without a case of their own fall back to 4, the value that a nested subtable field
    // also receives.
    switch (inLegacyType) {
        case 0:
        case 2:
            return 10;
        case 1:
            return 6;
        case 3:
            return 12;
        case 4:
            return 8;
        case 6:
            return 1;
        case 7:
            return 15;
        case 8:
            return 3;
        case 11:
            return 9;
        case 25:
            return 5;
        case 30:
            return 18;
        case 33:
            return 14;
        case 35:
            return 7;
        case 38:
            return 21;
        default:
            return 4;
    }
}

namespace {

// A "comment" child of ioBag with the RTF of a legacy comment resource.
void dbc_PutComment(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, VValueBag& ioBag)
{
    VString rtf;
    // Without a comment resource that converts, no empty child element is left behind.
    if (!VComment::ConvertToRTF(inContainer, inType, inID, rtf))
        return;
    VRefPtr<VValueBag> comment = dbc_NewBag();
    (void)comment->SetString(VValueBag::CDataAttributeName, rtf);
    (void)comment->SetString(dbc_Key_t("format"), VString("rtf"));
    dbc_Add(ioBag, "comment", comment.Get());
}

}   // namespace

void VDatabaseConverter2004::FixColorIfNeeded(uint16_t ioColor[3], const uint16_t inReference[3])
{
    // All three channels are tested before any is changed, so the colour is darkened as a whole or
    // not at all. A zero channel ends the test, which also avoids dividing by zero.
    for (int i = 0; i < 3; ++i) {
        if (ioColor[i] == 0)
            return;
        // The distance is relative to the colour itself: 50000 against 45000 gives 0.1 and passes,
        // and if the other channels pass too, 50000 becomes 35000.
        const double ratio = std::abs(double(ioColor[i]) - double(inReference[i])) / double(ioColor[i]);
        if (!(ratio < 0.2))
            return;
    }
    for (int i = 0; i < 3; ++i)
        ioColor[i] = uint16_t(double(ioColor[i]) * 0.7);
}

void VDatabaseConverter2004::PutColorInBag(int16_t inColor, VValueBag& ioBag, int16_t inDefaultColor)
{
    // A high byte of 1 marks a palette index in the low byte, so 0x0105 means entry 5. With any
    // other high byte no colour is written.
    if ((uint16_t(inColor) >> 8) != 1)
        return;
    const LegacyColorTable& palette = GetGlobalPalette();
    const LegacyRGBColor& entry = palette.entries[uint8_t(inColor)];
    uint16_t color[3] = {entry.red, entry.green, entry.blue};
    // The contrast fix runs only when the default is a palette colour too. Passing 0 as the
    // default therefore turns it off, as tables and relations do.
    if ((uint16_t(inDefaultColor) >> 8) == 1) {
        const LegacyRGBColor& other = palette.entries[uint8_t(inDefaultColor)];
        const uint16_t reference[3] = {other.red, other.green, other.blue};
        FixColorIfNeeded(color, reference);
    }
    VRefPtr<VValueBag> bag = dbc_NewBag();
    VString kind;
    // The palette channels have 16 bits and VColor takes 8, so the high byte of each is kept.
    if (VColor(uint8_t(color[0] >> 8), uint8_t(color[1] >> 8), uint8_t(color[2] >> 8), 255).SaveToBag(*bag, kind) ==
        VE_OK)
        dbc_Add(ioBag, "color", bag.Get());
}

std::vector<const VLegacyTableRecord*> VDatabaseConverter2004::_SubtablesInOrder() const
{
    // Slot sequence - 1 holds each subtable, so walking the result follows the order of their
    // table numbers. Callers check for null slots.
    std::vector<const VLegacyTableRecord*> subtables(fSubtableRecords.size(), nullptr);
    for (const auto& sub : fSubtableRecords) {
        const size_t at = size_t(fSubtables.at(sub.get()).fSequence) - 1;
        if (at < subtables.size())
            subtables[at] = sub.get();
    }
    return subtables;
}

void VDatabaseConverter2004::AddBag_tableref(const VLegacyTableRecord* inRecord, VValueBag& ioBag)
{
    VRefPtr<VValueBag> ref = dbc_NewBag();
    VUUID uuid;
    // Asking for the UUID creates it if this reference is written before the table's own element.
    CreateTableUUID(inRecord, uuid);
    dbc_SetUUID(*ref, uuid);
    VString name;
    (void)GetTableName(inRecord, name);
    (void)ref->SetString(dbc_Key_t("name"), name);
    dbc_Add(ioBag, "table_ref", ref.Get());
}

void VDatabaseConverter2004::AddBag_fieldref(const VLegacyTableRecord* inRecord, int32_t inField, VValueBag& ioBag)
{
    VRefPtr<VValueBag> ref = dbc_NewBag();
    VUUID uuid;
    CreateFieldUUID(inRecord, inField, uuid);
    dbc_SetUUID(*ref, uuid);
    VString name;
    (void)GetFieldName(inRecord, inField, name);
    (void)ref->SetString(dbc_Key_t("name"), name);
    // The table reference goes inside the field reference, so a reader can find the field's table
    // without searching for it.
    AddBag_tableref(inRecord, *ref);
    dbc_Add(ioBag, "field_ref", ref.Get());
}

void VDatabaseConverter2004::AddBag_SubtableKeyRef(const VLegacyTableRecord* inSubtable, VValueBag& ioBag)
{
    VRefPtr<VValueBag> ref = dbc_NewBag();
    VUUID uuid;
    // The key field does not exist in the old record, so its UUID kind and its fixed name replace
    // the usual field lookups.
    CreateSubtableKeyUUID(inSubtable, uuid);
    dbc_SetUUID(*ref, uuid);
    (void)ref->SetString(dbc_Key_t("name"), VString(kSubtableKeyName));
    AddBag_tableref(inSubtable, *ref);
    dbc_Add(ioBag, "field_ref", ref.Get());
}

VValueBag* VDatabaseConverter2004::CreateBag_one_field(const VLegacyTableRecord* inRecord, int32_t inField,
                                                       int32_t inID)
{
    // inField is the number in the old record and inID the number in the new table; they differ
    // for fields that follow an inserted key field. The returned bag belongs to the caller, and a
    // field that does not exist gives null.
    const uint8_t* field = inRecord != nullptr ? inRecord->Field(inField) : nullptr;
    if (field == nullptr)
        return nullptr;
    VValueBag* bag = new VValueBag;
    VString name;
    (void)GetFieldName(inRecord, inField, name);
    (void)bag->SetString(dbc_Key_t("name"), name);
    (void)bag->SetLong(dbc_Key_t("id"), inID);
    VUUID uuid;
    CreateFieldUUID(inRecord, inField, uuid);
    dbc_SetUUID(*bag, uuid);
    const uint8_t type = field[32];
    // A subtable inside a subtable is not kept.
    const int32_t engineType =
        type == kLegacySubtableType && _Sub(inRecord) != nullptr ? 4 : LegacyType_DB8Z_TypeLookup(type);
    (void)bag->SetLong(dbc_Key_t("type"), engineType);
    // The word at 34 is written as a length limit for type 0 only.
    if (type == 0)
        (void)bag->SetLong(dbc_Key_t("limiting_length"), dbc_Word(field + 34));
    (void)bag->SetBool(dbc_Key_t("never_null"), true);
    const uint16_t flags = dbc_Flags(field);
    VRefPtr<VValueBag> extra = dbc_NewBag();
    // A subtable field has no flag word, so byte 50 decides, the same byte IsVisible reads for the
    // subtable itself.
    if (type == kLegacySubtableType ? field[50] != 0 : (flags & 0x0100) != 0)
        (void)extra->SetBool(dbc_Key_t("visible"), false);
    const bool standard =
        type == 0 || type == 1 || type == 2 || type == 4 || type == 6 || type == 8 || type == 9 || type == 11;
    // Attributes are written only where they depart from the default. Flags 0x0C00 add nothing
    // here, while 0x2400 gives modifiable false and mandatory true.
    if (standard || type == 3) {
        if ((flags & 0x0400) == 0)
            (void)extra->SetBool(dbc_Key_t("enterable"), false);
        if ((flags & 0x0800) == 0)
            (void)extra->SetBool(dbc_Key_t("modifiable"), false);
        if ((flags & 0x2000) != 0)
            (void)extra->SetBool(dbc_Key_t("mandatory"), true);
    }
    if (standard) {
        // The list is used only when its flag is set and the number is not -1.
        const int16_t list = dbc_Word(field + 46);
        if ((flags & 0x1000) != 0 && list != -1)
            (void)extra->SetLong(dbc_Key_t("enumeration_id"), list);
        // Both bits are required: 0x8000 alone makes an indexed field, and 0x4000 without it does
        // not make the field unique.
        if ((flags & 0xC000) == 0xC000)
            (void)bag->SetBool(dbc_Key_t("unique"), true);
    } else if (type == 3 && dbc_Word(field + 52) < 0) {
        (void)extra->SetBool(dbc_Key_t("compressed"), true);
    }
    // The tip: the whole of resource "Fi" + the record's ID, number k.
    std::vector<uint8_t> tip;
    // The resource type is two letters followed by the record's 16-bit number, so number 5 gives
    // 0x46690005. The cast to uint16_t keeps a negative number from overwriting the letters
    // through sign extension.
    const uint32_t tipType = (uint32_t('F') << 24) | (uint32_t('i') << 16) | uint16_t(inRecord->fResourceID);
    if (dbc_Read(fContainer, tipType, inField, tip) && !tip.empty()) {
        VString text;
        (void)MacStringToVString(tip.data(), int(std::min<size_t>(tip.size(), 0x7FFFFFFF)), text);
        VRefPtr<VValueBag> element = dbc_NewBag();
        (void)element->SetString(VValueBag::CDataAttributeName, text);
        dbc_Add(*extra, "tip", element.Get());
    }
    // The comment: resource "HE" + the record's ID, number k.
    dbc_PutComment(fContainer, (uint32_t('H') << 24) | (uint32_t('E') << 16) | uint16_t(inRecord->fResourceID), inField,
                   *extra);
    VRefPtr<VValueBag> info = dbc_NewBag();
    // The table's own colour, word 28 of the record, serves as the default, so a field colour
    // close to it is darkened.
    PutColorInBag(dbc_Word(field + 38), *info, dbc_WordAt(inRecord->fBytes, 28));
    if (!info->IsEmpty())
        dbc_Add(*extra, "editor_field_info", info.Get());
    if (!extra->IsEmpty())
        dbc_Add(*bag, "field_extra", extra.Get());
    return bag;
}

VValueBag* VDatabaseConverter2004::CreateBag_one_table(const VLegacyTableRecord* inRecord, bool inTrashed,
                                                       VValueBag* inExtraField, int32_t inPosition)
{
    // inTrashed matters for subtables only, because main tables are looked up in fTrashed by
    // number. The caller owns the result and keeps its own reference to inExtraField.
    if (inRecord == nullptr)
        return nullptr;
    VValueBag* bag = new VValueBag;
    VString name;
    (void)GetTableName(inRecord, name);
    (void)bag->SetString(dbc_Key_t("name"), name);
    (void)bag->SetLong(dbc_Key_t("id"), _GetDestinationTableNo(inRecord));
    VUUID uuid;
    CreateTableUUID(inRecord, uuid);
    dbc_SetUUID(*bag, uuid);
    const int16_t number = inRecord->fHeaderNumber;
    const size_t entry = kParamEntriesAt + kParamEntrySize * size_t(number);
    // Subtables have number 0 and no entry of their own, so they are excluded before the
    // parameters are read. The flag is the last byte of the 14-byte entry.
    if (number > 0 && entry + 13 < fParameters.size() && fParameters[entry + 13] != 0)
        (void)bag->SetBool(dbc_Key_t("leave_tag_on_delete"), true);
    const int32_t count = inRecord->FieldCount();
    int32_t id = 1;
    for (int32_t k = 1; k <= count; ++k) {
        // The key field takes its place and uses up one id. At position 2 among three old fields,
        // these get the ids 1, 3 and 4.
        if (inExtraField != nullptr && inPosition == k) {
            dbc_Add(*bag, "field", inExtraField);
            ++id;
        }
        VRefPtr<VValueBag> field = AdoptRef(CreateBag_one_field(inRecord, k, id++));
        dbc_Add(*bag, "field", field.Get());
    }
    // Position 0 means no earlier place is known, so the key goes after the last field, as it does
    // for the position just past the end.
    if (inExtraField != nullptr && (inPosition == 0 || inPosition == count + 1))
        dbc_Add(*bag, "field", inExtraField);
    VRefPtr<VValueBag> extra = dbc_NewBag();
    if (!IsVisible(inRecord))
        (void)extra->SetBool(dbc_Key_t("visible"), false);
    const bool trashed = number > 0 ? std::find(fTrashed.begin(), fTrashed.end(), number) != fTrashed.end() : inTrashed;
    if (trashed)
        (void)extra->SetBool(dbc_Key_t("trashed"), true);
    const char* triggers[] = {"trigger_insert", "trigger_update", "trigger_delete", "trigger_load"};
    // The flags are header bytes 24 to 27, in the order of the names above. They can be read
    // directly because a loaded record has at least 30 bytes.
    for (size_t i = 0; i < 4; ++i)
        if (inRecord->fBytes[24 + i] != 0)
            (void)extra->SetBool(dbc_Key_t(triggers[i]), true);
    dbc_PutComment(fContainer, FourCC("FIHE"), inRecord->fResourceID, *extra);
    // Its place in the structure editor and its colour.
    VRefPtr<VValueBag> info = dbc_NewBag(), coordinates = dbc_NewBag();
    // The rectangle is stored as top, left, bottom, right and written as origin and size: 20, 10,
    // 120, 210 becomes left 10, top 20, width 200 and height 100.
    const int16_t top = dbc_WordAt(inRecord->fBytes, 14), left = dbc_WordAt(inRecord->fBytes, 16);
    const int16_t bottom = dbc_WordAt(inRecord->fBytes, 18), right = dbc_WordAt(inRecord->fBytes, 20);
    (void)coordinates->SetLong(dbc_Key_t("left"), left);
    (void)coordinates->SetLong(dbc_Key_t("top"), top);
    (void)coordinates->SetLong(dbc_Key_t("width"), int32_t(right) - left);
    (void)coordinates->SetLong(dbc_Key_t("height"), int32_t(bottom) - top);
    dbc_Add(*info, "coordinates", coordinates.Get());
    PutColorInBag(dbc_WordAt(inRecord->fBytes, 28), *info, 0);
    dbc_Add(*extra, "editor_table_info", info.Get());
    if (!extra->IsEmpty())
        dbc_Add(*bag, "table_extra", extra.Get());
    return bag;
}

void VDatabaseConverter2004::CreateBag_indexes_one_table(VValueBag& ioCatalog, const VLegacyTableRecord* inRecord)
{
    if (inRecord == nullptr)
        return;
    for (int32_t k = 1; k <= inRecord->FieldCount(); ++k) {
        const uint8_t* field = inRecord->Field(k);
        // The subtable type is ruled out before the flags are read, since its word at 48 is a
        // resource number. Only fields with bit 0x8000 set get an index.
        if (field == nullptr || field[32] == 2 || field[32] == 3 || field[32] == kLegacySubtableType ||
            (dbc_Flags(field) & 0x8000) == 0)
            continue;
        VRefPtr<VValueBag> index = dbc_NewBag();
        VUUID uuid;
        CreateIndexUUID(inRecord, k, uuid);
        dbc_SetUUID(*index, uuid);
        (void)index->SetString(dbc_Key_t("kind"), VString("regular"));
        (void)index->SetLong(dbc_Key_t("type"), 7);
        // The same pair of bits sets the unique attribute in CreateBag_one_field, so the two
        // conditions should be changed together.
        if ((dbc_Flags(field) & 0x4000) != 0)
            (void)index->SetBool(dbc_Key_t("unique_keys"), true);
        AddBag_fieldref(inRecord, k, *index);
        dbc_Add(ioCatalog, "index", index.Get());
    }
}

void VDatabaseConverter2004::CreateBag_relations_one_table(VValueBag& ioCatalog, const VLegacyTableRecord* inRecord,
                                                           int32_t& ioCounter)
{
    if (inRecord == nullptr)
        return;
    for (int32_t k = 1; k <= inRecord->FieldCount(); ++k) {
        const uint8_t* field = inRecord->Field(k);
        if (field == nullptr || field[32] == 2 || field[32] == 3)
            continue;
        // The fields of a subtable are handled at the place of the field that holds it, which
        // affects the numbering of the relations. The check on inRecord limits this to one level.
        // The link between subtable and parent is written separately in CreateBag.
        if (field[32] == kLegacySubtableType) {
            if (_Sub(inRecord) == nullptr)
                CreateBag_relations_one_table(ioCatalog, GetSubtableRecord(inRecord, k), ioCounter);
            continue;
        }
        // The words at 40 and 42 name the related table and field. A table number of 0 or less, a
        // number beyond the loaded tables or a nonzero word at 50 means that no relation is
        // written.
        const int16_t table = dbc_Word(field + 40), relatedField = dbc_Word(field + 42);
        if (table <= 0 || dbc_Word(field + 50) != 0 || table > int16_t(fTables.size()))
            continue;
        const VLegacyTableRecord* related = GetTableRecord(table);
        const uint8_t* other = related != nullptr ? related->Field(relatedField) : nullptr;
        // The target may be a table that was not loaded or a field it does not have. A field
        // related to itself is skipped too, while a relation to another field of the same table is
        // kept.
        if (other == nullptr || (related == inRecord && relatedField == k))
            continue;
        // Fields of different types cannot be related, so the user is told which two are involved
        // and the relation is left out.
        if (other[32] != field[32]) {
            VString text;
            Localize8ZString(VString("zdasdasd"), text);
            // A text that starts with ":xliff:" is not shown to the user; the English text takes
            // its place, with the same numbered keys filled in below.
            if (text.ToStdString().rfind(":xliff:", 0) == 0)
                text = VString("Data type of the field [{key1}]{key2} does not match the data type of related field "
                               "[{key3}]{key4}. Relation will not be created.");
            VRefPtr<VValueBag> names = dbc_NewBag();
            VString part;
            (void)GetTableName(inRecord, part);
            (void)names->SetString(dbc_Key_t("key1"), part);
            (void)GetFieldName(inRecord, k, part);
            (void)names->SetString(dbc_Key_t("key2"), part);
            (void)GetTableName(related, part);
            (void)names->SetString(dbc_Key_t("key3"), part);
            (void)GetFieldName(related, relatedField, part);
            (void)names->SetString(dbc_Key_t("key4"), part);
            text.Format(names.Get(), false);
            opening_Alert(text);
            continue;
        }
        // Counted only after all checks, so skipped relations leave no gap. The counter runs
        // across all tables, which keeps names distinct when field names repeat.
        ++ioCounter;
        VRefPtr<VValueBag> relation = dbc_NewBag();
        VString name;
        (void)GetRelationName(inRecord, k, related, relatedField, ioCounter, name);
        (void)relation->SetString(dbc_Key_t("name_Nto1"), name);
        (void)GetRelationName(related, relatedField, inRecord, k, ioCounter, name);
        (void)relation->SetString(dbc_Key_t("name_1toN"), name);
        VUUID uuid;
        CreateRelationUUID(inRecord, k, uuid);
        dbc_SetUUID(*relation, uuid);
        const uint16_t flags = dbc_Flags(field);
        (void)relation->SetBool(dbc_Key_t("auto_load_Nto1"), (flags & 0x0040) != 0);
        (void)relation->SetLong(dbc_Key_t("state"), 1);
        (void)relation->SetBool(dbc_Key_t("auto_load_1toN"), (flags & 0x0020) != 0);
        // Bit 0x0004 switches the integrity rule on and 0x0002 chooses its kind: 0x0006 gives
        // "reject", 0x0004 gives "delete", and 0x0002 alone writes nothing.
        if ((flags & 0x0004) != 0)
            (void)relation->SetString(dbc_Key_t("integrity"), VString((flags & 0x0002) != 0 ? "reject" : "delete"));
        VRefPtr<VValueBag> source = dbc_NewBag(), destination = dbc_NewBag();
        (void)source->SetString(dbc_Key_t("kind"), VString("source"));
        AddBag_fieldref(inRecord, k, *source);
        (void)destination->SetString(dbc_Key_t("kind"), VString("destination"));
        AddBag_fieldref(related, relatedField, *destination);
        dbc_Add(*relation, "related_field", source.Get());
        dbc_Add(*relation, "related_field", destination.Get());
        VRefPtr<VValueBag> extra = dbc_NewBag();
        const int16_t options = dbc_Word(field + 60);
        // A negative value means that the top bit of the word is set; it is used for type 0 fields
        // only.
        if (field[32] == 0 && options < 0)
            (void)extra->SetBool(dbc_Key_t("entry_wildchar"), true);
        if ((options & 0x4000) != 0)
            (void)extra->SetBool(dbc_Key_t("entry_create"), true);
        if (const int16_t choice = dbc_Word(field + 62); choice != 0)
            (void)extra->SetLong(dbc_Key_t("choice_field"), choice);
        if ((flags & 0x0001) != 0)
            (void)extra->SetBool(dbc_Key_t("entry_autofill"), true);
        VRefPtr<VValueBag> info = dbc_NewBag();
        PutColorInBag(dbc_Word(field + 64), *info, 0);
        if (!info->IsEmpty())
            dbc_Add(*extra, "editor_relation_info", info.Get());
        if (!extra->IsEmpty())
            dbc_Add(*relation, "relation_extra", extra.Get());
        dbc_Add(ioCatalog, "relation", relation.Get());
    }
}

VValueBag* VDatabaseConverter2004::CreateBag()
{
    VValueBag* catalog = new VValueBag;
    // Generated once and kept, so building the catalog again gives it the same UUID.
    if (fBaseUUID.IsNullUUID())
        fBaseUUID = VUUID(true);
    dbc_SetUUID(*catalog, fBaseUUID);
    for (const auto& table : fTables) {
        VRefPtr<VValueBag> bag = AdoptRef(CreateBag_one_table(table.get(), false, nullptr, 0));
        dbc_Add(*catalog, "table", bag.Get());
    }
    // Subtables are written after all main tables, in the order of their table numbers, so each
    // follows its parent.
    const std::vector<const VLegacyTableRecord*> subtables = _SubtablesInOrder();
    for (const VLegacyTableRecord* sub : subtables) {
        if (sub == nullptr)
            continue;
        VRefPtr<VValueBag> key = dbc_NewBag();
        (void)key->SetString(dbc_Key_t("name"), VString(kSubtableKeyName));
        (void)key->SetLong(dbc_Key_t("type"), 16);
        VUUID uuid;
        CreateSubtableKeyUUID(sub, uuid);
        dbc_SetUUID(*key, uuid);
        VRefPtr<VValueBag> extra = dbc_NewBag();
        // The key field exists only to link subrecords to their parent, so it is hidden and closed
        // to entry.
        for (const char* attribute : {"visible", "enterable", "modifiable"})
            (void)extra->SetBool(dbc_Key_t(attribute), false);
        dbc_Add(*key, "field_extra", extra.Get());
        VUUID table;
        CreateTableUUID(sub, table);
        const SubFieldSpec* spec = _Sub(sub);
        // A subtable has no trash entry of its own to consult here and shares the state of its
        // parent table.
        const bool trashed =
            std::find(fTrashed.begin(), fTrashed.end(), spec->fParent->fHeaderNumber) != fTrashed.end();
        // The position is looked up by the table's UUID, which is why that is fetched first. A
        // newly generated UUID is not in the map, so the key then goes last.
        VRefPtr<VValueBag> bag = AdoptRef(CreateBag_one_table(sub, trashed, key.Get(), GetKeyFieldPosition(table)));
        dbc_Add(*catalog, "table", bag.Get());
    }
    for (const auto& table : fTables)
        CreateBag_indexes_one_table(*catalog, table.get());
    for (const VLegacyTableRecord* sub : subtables) {
        if (sub == nullptr)
            continue;
        CreateBag_indexes_one_table(*catalog, sub);
        // The field that holds the subtable gets no index of its own: the
        // engine keeps no column for it (the key field's index and the
        // relation link the subrecords).
        VRefPtr<VValueBag> keyIndex = dbc_NewBag();
        VUUID uuid;
        // The number after the last field belongs to no field, so this index cannot share a UUID
        // with the index of a real field.
        CreateIndexUUID(sub, sub->FieldCount() + 1, uuid);
        dbc_SetUUID(*keyIndex, uuid);
        (void)keyIndex->SetString(dbc_Key_t("kind"), VString("regular"));
        (void)keyIndex->SetLong(dbc_Key_t("type"), 3);
        AddBag_SubtableKeyRef(sub, *keyIndex);
        dbc_Add(*catalog, "index", keyIndex.Get());
    }
    int32_t counter = 0;
    for (const auto& table : fTables)
        CreateBag_relations_one_table(*catalog, table.get(), counter);
    // Subtable relations have their own count from 1. Their names contain "_subtable_", which sets
    // them apart from the numbered names of ordinary relations.
    int32_t n = 0;
    for (const VLegacyTableRecord* sub : subtables) {
        if (sub == nullptr)
            continue;
        const SubFieldSpec* spec = _Sub(sub);
        ++n;
        VRefPtr<VValueBag> relation = dbc_NewBag();
        VString name;
        (void)GetSubtableRelationName(spec->fParent, spec->fField, sub, n, false, name);
        (void)relation->SetString(dbc_Key_t("name_Nto1"), name);
        (void)GetSubtableRelationName(spec->fParent, spec->fField, sub, n, true, name);
        (void)relation->SetString(dbc_Key_t("name_1toN"), name);
        VUUID uuid;
        CreateSubtableRelationUUID(sub, spec->fField, uuid);
        dbc_SetUUID(*relation, uuid);
        (void)relation->SetLong(dbc_Key_t("state"), 1);
        (void)relation->SetString(dbc_Key_t("integrity"), VString("delete"));
        VRefPtr<VValueBag> source = dbc_NewBag(), destination = dbc_NewBag();
        (void)source->SetString(dbc_Key_t("kind"), VString("source"));
        // The relation runs from the subtable's key to the parent's field. LoadDefinitionForUUIDs
        // depends on this direction when it follows a key field to its parent.
        AddBag_SubtableKeyRef(sub, *source);
        (void)destination->SetString(dbc_Key_t("kind"), VString("destination"));
        AddBag_fieldref(spec->fParent, spec->fField, *destination);
        dbc_Add(*relation, "related_field", source.Get());
        dbc_Add(*relation, "related_field", destination.Get());
        VRefPtr<VValueBag> extra = dbc_NewBag(), info = dbc_NewBag(), color = dbc_NewBag();
        VString kind;
        // Subtable relations have no stored colour, so a fixed one is used; if it cannot be saved,
        // the relation is still added without the extra element.
        if (VColor(110, 124, 136, 255).SaveToBag(*color, kind) == VE_OK) {
            dbc_Add(*info, "color", color.Get());
            dbc_Add(*extra, "editor_relation_info", info.Get());
            dbc_Add(*relation, "relation_extra", extra.Get());
        }
        dbc_Add(*catalog, "relation", relation.Get());
    }
    return catalog;
}

}   // namespace ovak
