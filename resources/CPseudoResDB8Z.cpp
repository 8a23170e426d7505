// The engine table store: opening and closing, the database stamp, the
// deletions log and the markers, record look-up through queries, the
// memory map of handles, and the container operations over the
// "Resources" table. The engine keeps records only in a data file, so the
// store's table lives in an engine base of its own: the store's file for
// the alternate file and client caches, "<structure>-resources" beside a
// caller's structure base (so the user's structure never shows the table).
#include "resources/CPseudoResDB8Z.h"

#include <algorithm>
#include <cstring>

#include "database/DB8ZBagKeys.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResManager.h"

namespace ovak {

namespace {

// Keeps resources as records of one engine table and hands their data out as memory handles, held
// in fMap by type and ID. GetRes tries fMap first, then loads the record, brings its bytes to
// native order and keeps the handle. Adding, rewriting, renaming and removing take the next value
// of fStamp, while the cached variants store a stamp given by the caller. Init or Create has to
// succeed before the table can be used. Methods that hold the store lock call helpers that take it
// again, so the lock must allow nested entry by the same task.
struct StStoreLock {
    explicit StStoreLock(VCriticalSection& inLock) : fLock(inLock) { fLock.Lock(); }
    ~StStoreLock() { fLock.Unlock(); }
    VCriticalSection& fLock;
};

const VString kResourcesTableName("Resources");

// The order matters, because the rest of the store reaches fields by their kResField_ number and
// _FindTable compares the field count with kResField_ModificationTime. A new field belongs at the
// end.
std::vector<DB8ZFieldDef> ResourcesFields()
{
    auto def = [](const char* inName, int16_t inType) {
        DB8ZFieldDef d;
        d.fName = VString(inName);
        d.fType = inType;
        return d;
    };
    return {def("type", DB8Z_Long),       def("id", DB8Z_Long),          def("data", DB8Z_Blob),
            def("little_endian", DB8Z_Bool), def("stamp", DB8Z_Long),   def("options", DB8Z_Long),
            def("name", DB8Z_Text),       def("attributes", DB8Z_Text),  def("modification_time", DB8Z_Time)};
}

// A missing value, a null value and a stored zero all read as 0, so the caller cannot tell them
// apart.
int32_t FieldLong(CDB8ZRecord* inRecord, int16_t inField)
{
    const VValueSingle* v = inRecord->GetFieldValue(inField);
    return v != nullptr && !v->IsNull() ? v->GetLong() : 0;
}

// Null reads as false. For the little_endian field this means that a record without the flag is
// treated as big-endian.
bool FieldBool(CDB8ZRecord* inRecord, int16_t inField)
{
    const VValueSingle* v = inRecord->GetFieldValue(inField);
    return v != nullptr && !v->IsNull() && v->GetBoolean();
}

// The BLOB of a field, null when the field is null or not a BLOB.
const VBlob* FieldBlob(CDB8ZRecord* inRecord, int16_t inField)
{
    if (inRecord->IsFieldNull(inField))
        return nullptr;
    return dynamic_cast<const VBlob*>(inRecord->GetFieldValue(inField));
}

// An empty blob succeeds without a call to GetData, since data() of an empty vector may be null.
bool ReadBlobBytes(const VBlob* inBlob, std::vector<uint8_t>& outBytes)
{
    outBytes.assign(inBlob->GetSize(), 0);
    if (outBytes.empty())
        return true;
    return inBlob->GetData(outBytes.data(), outBytes.size()) == VE_OK;
}

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t Swap64(uint64_t v) { return __builtin_bswap64(v); }

}  // namespace

VString CPseudoResDB8Z::ResourceBasePathOf(const VString& inStructurePath)
{
    VString path(inStructurePath);
    path.AppendString(VString("-resources"));
    return path;
}

VString CPseudoResDB8Z::DataPathOf(const VString& inResourceBasePath)
{
    VString path(inResourceBasePath);
    path.AppendString(VString("-data"));
    return path;
}

CPseudoResDB8Z::CPseudoResDB8Z(VFile* inFile, bool inReadOnly, CPseudoResManager* inManager,
                               CDB8ZBase* inStructureBase, bool inCache)
    : CPseudoResContainer(inFile, inReadOnly, inManager), fStructureBase(inStructureBase), fCache(inCache)
{
    // The structure base takes precedence over the file. With neither, fResPath stays empty and
    // _OpenOwnBase refuses both to open and to create.
    if (inStructureBase != nullptr)
        fResPath = ResourceBasePathOf(inStructureBase->GetStructurePath());
    else if (inFile != nullptr)
        fResPath = inFile->GetPath().GetPath();
}

// Frees the handles still in the map, so a handle got from this store ends here unless ActionRes
// took it out before. Index, table and context are let go before the base they belong to is
// closed.
CPseudoResDB8Z::~CPseudoResDB8Z()
{
    fReserved.clear();
    for (auto& [key, entry] : fMap)
        effhandle(entry.fData);
    fMap.clear();
    fKeyIndex = nullptr;
    fTable = nullptr;
    fContext = nullptr;
    fStructureBase = nullptr;
    fTypeCache.reset();
    fIDCache.reset();
    if (fBase) {
        fBase->Close();
        fBase = nullptr;
    }
}

// ---- opening, creating, closing

bool CPseudoResDB8Z::_OpenOwnBase(bool inCreate)
{
    // fBase is set on the success paths alone. A base that was opened but could not be completed
    // is closed again, so Init can follow a failed opening with a second call that creates.
    if (fResPath.IsEmpty())
        return false;
    StErrorDrop quiet;
    VError err = VE_OK;
    if (inCreate) {
        VRefPtr<CDB8ZBase> base = AdoptRef(CDB8ZManager::Get()->CreateBase(fResPath, nullptr, err));
        if (!base)
            return false;
        VRefPtr<CDB8ZTable> table = AdoptRef(base->CreateTable(kResourcesTableName, ResourcesFields(), err));
        if (!table || base->CreateDataFile(DataPathOf(fResPath)) != VE_OK) {
            base->Close();
            return false;
        }
        fBase = base;
        return true;
    }
    VFile resFile{VFilePath(fResPath)};
    if (!resFile.Exists())
        return false;
    VRefPtr<CDB8ZBase> base = AdoptRef(CDB8ZManager::Get()->OpenBase(fResPath, 0, !fReadOnly, err));
    if (!base)
        return false;
    VString dataPath = DataPathOf(fResPath);
    VFile dataFile{VFilePath(dataPath)};
    // A base whose data file is missing gets a new, empty one when writing is allowed. In a
    // read-only store the same case is an error, since nothing may be created.
    if (dataFile.Exists())
        err = base->OpenDataFile(dataPath, !fReadOnly);
    else
        err = fReadOnly ? VE_UNKNOWN_ERROR : base->CreateDataFile(dataPath);
    if (err != VE_OK) {
        base->Close();
        return false;
    }
    fBase = base;
    return true;
}

bool CPseudoResDB8Z::_FindTable()
{
    if (!fBase)
        return false;
    // The engine call passes a reference on to the caller, and AdoptRef takes it over without
    // adding another. The same pattern is used throughout for engine objects that are created or
    // retained.
    fTable = AdoptRef(fBase->RetainTableByName(kResourcesTableName));
    if (!fTable && !fReadOnly) {
        // A base made by another program part than this store: the table
        // is added once, with the fields every store expects.
        StErrorDrop quiet;
        VError err = VE_OK;
        fTable = AdoptRef(fBase->CreateTable(kResourcesTableName, ResourcesFields(), err));
    }
    // A table with too few fields is refused here, so later access by field number finds the
    // fields it expects.
    return fTable && fTable->CountFields() >= kResField_ModificationTime;
}

// Opens the base, finds the table, restores the stamp, then reads the log and the markers. The
// order counts: log and markers are found through queries that need fTable and fContext, and
// reading the log sets fHorizon from fStamp.
int16_t CPseudoResDB8Z::Init(bool inAddToChain, bool inCreateIndexes, bool inOption)
{
    (void)inOption;
    StStoreLock lock(fLock);
    // A base that is already open is kept, so Init after Create goes on with the base that Create
    // made.
    if (!fBase) {
        bool opened = _OpenOwnBase(false);
        // Beside a caller's structure, the resources base is made with it.
        if (!opened && fStructureBase && !fReadOnly)
            opened = _OpenOwnBase(true);
        if (!opened)
            return kPseudoRes_Failed;
    }
    if (!_FindTable())
        return kPseudoRes_Failed;
    // Look-ups do not depend on the indexes, as _Select builds its queries from fields and names
    // no index.
    if (inCreateIndexes)
        (void)_CreateIndexes();
    fContext = AdoptRef(fBase->NewContext());
    if (!fContext)
        return kPseudoRes_Failed;

    // The database stamp: kept in the base's properties while closed.
    VRefPtr<VValueBag> bag = AdoptRef(fBase->RetainExtraProperties());
    int32_t stored = 0;
    bool found = bag && bag->GetLong(DB8ZBagKeys::resman_stamp, stored);
    // While the store is open for writing the property is absent, and Close puts it back. If the
    // store ends without that, the next Init finds no stamp and works it out from the records. A
    // cache or a read-only store leaves the property in place.
    if (found && !fReadOnly && !fCache) {
        bag->RemoveAttribute(DB8ZBagKeys::resman_stamp);
        StErrorDrop quiet;
        (void)fBase->SetExtraProperties(bag.Get());
    }
    fStampRecomputed = !found;
    // Stamps are unsigned but stored as signed longs; the cast brings them back: 3,000,000,000 is
    // kept as -1,294,967,296 and read as 3,000,000,000 again.
    fStamp = found ? uint32_t(stored) : _GetMaxResourceStamp();

    // A cache has neither log nor markers. A read-only store takes the markers as they are,
    // because it can neither remove the log record nor add a marker of its own.
    if (!fCache) {
        if (fReadOnly) {
            _ReadMarkersResource();
        } else {
            _ReadAndRemoveDeletionsResource(fStampRecomputed);
            _ReadAndUpdateMarkersResource();
        }
    }
    // Comes last, when stamp, log and markers are in place and the store can answer.
    if (inAddToChain && fManager != nullptr)
        fManager->AddResFile(this);
    return 0;
}

// Makes a new base and table with the stamp at 0, after letting go of what was open. Table, index
// and context are released before their base is closed. Markers and log are not touched here; Init
// reads them.
bool CPseudoResDB8Z::Create(uint32_t inType, uint32_t inCreator, bool inCreateIndexes, bool inOption)
{
    (void)inType;
    (void)inCreator;
    (void)inOption;
    StStoreLock lock(fLock);
    fTable = nullptr;
    fKeyIndex = nullptr;
    fContext = nullptr;
    if (fBase) {
        fBase->Close();
        fBase = nullptr;
    }
    fStamp = 0;
    if (fReadOnly || !_OpenOwnBase(true))
        return false;
    if (!_FindTable())
        return false;
    if (inCreateIndexes)
        (void)_CreateIndexes();
    fContext = AdoptRef(fBase->NewContext());
    return fTable && fContext;
}

// Without inWriteBack neither stamp nor log is saved. The next Init of a writable store that is
// not a cache then recomputes the stamp and discards a log it finds.
void CPseudoResDB8Z::Close(bool inWriteBack)
{
    {
        // The lock has a block of its own because CPseudoResContainer::Close deletes this object.
        // The guard must unlock fLock while it still exists.
        StStoreLock lock(fLock);
        if (inWriteBack && !fReadOnly && fBase) {
            _WriteDatabaseStamp();
            if (!fCache)
                _WriteDeletionsResource();
        }
    }
    CPseudoResContainer::Close(inWriteBack);
}

// Finds or makes three indexes by name and keeps the unique one in fKeyIndex. It can run again, as
// CheckDuplicateResources does, because an index that exists is reused. A failed creation does not
// change the answer, which is true on each path.
bool CPseudoResDB8Z::_CreateIndexes()
{
    if (!fTable || !fBase)
        return true;
    CDB8ZField* type = fTable->GetField(kResField_Type);
    CDB8ZField* id = fTable->GetField(kResField_ID);
    CDB8ZField* stamp = fTable->GetField(kResField_Stamp);
    if (type == nullptr || id == nullptr || stamp == nullptr)
        return true;
    struct Wanted {
        const char* fName;
        std::vector<CDB8ZField*> fFields;
        bool fUnique;
    };
    const Wanted wanted[] = {
        {"TYPE only", {type}, false}, {"stamp", {stamp}, false}, {"TYPE and ID", {type, id}, true}};
    StErrorDrop quiet;
    for (const Wanted& w : wanted) {
        VRefPtr<CDB8ZIndex> index;
        for (int32_t i = 1; i <= fBase->CountIndexes() && !index; ++i) {
            VRefPtr<CDB8ZIndex> candidate = AdoptRef(fBase->RetainNthIndex(i));
            // The table is compared as well as the name, since an index of the same name could
            // belong to another table of the base.
            if (candidate && candidate->GetTable() == fTable.Get() && candidate->GetName().EqualToStringRaw(VString(w.fName)))
                index = candidate;
        }
        // A read-only store uses an index it finds but adds none, so fKeyIndex may stay null
        // there.
        if (!index && !fReadOnly) {
            VError err = VE_OK;
            index = AdoptRef(fBase->CreateIndex(w.fFields, w.fUnique, VString(w.fName), err));
        }
        // An unusable key index (duplicates in the table) leaves look-ups
        // to plain queries.
        if (w.fUnique)
            fKeyIndex = index;
    }
    return true;
}

// ---- stamps, log and markers

uint32_t CPseudoResDB8Z::GetDatabaseStamp()
{
    StStoreLock lock(fLock);
    return fStamp;
}

// Sets the counter outright, where ordinary changes step it by one. The cached operations leave
// fStamp alone, so whoever fills the cache brings it up to date here.
void CPseudoResDB8Z::UpdateCacheStamp(uint32_t inStamp)
{
    StStoreLock lock(fLock);
    fStamp = inStamp;
}

// Takes the highest stamp found in the records, or 0 for an empty table. A removal uses up a stamp
// without leaving it in a resource record, so the result can be lower than the last stamp given
// out.
uint32_t CPseudoResDB8Z::_GetMaxResourceStamp()
{
    if (!fTable || !fContext)
        return 0;
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all = AdoptRef(fTable->AllRecords(fContext.Get(), err));
    if (!all || all->IsEmpty())
        return 0;
    DB8ZStatistics stats;
    if (all->ComputeStatistics(fTable->GetField(kResField_Stamp), fContext.Get(), stats) != VE_OK || stats.fCount == 0)
        return 0;
    return uint32_t(int32_t(stats.fMax));
}

void CPseudoResDB8Z::_WriteDatabaseStamp()
{
    if (!fBase)
        return;
    StStoreLock lock(fLock);
    StErrorDrop quiet;
    // The bag is read, extended and written back whole, so the other properties of the base, such
    // as the cache file marker, are kept.
    VRefPtr<VValueBag> bag = AdoptRef(fBase->RetainExtraProperties());
    if (!bag)
        bag = AdoptRef(new VValueBag);
    (void)bag->SetLong(DB8ZBagKeys::resman_stamp, int32_t(fStamp));
    (void)fBase->SetExtraProperties(bag.Get());
}

// The answer 0 covers a closed base and a missing property as well as a stored 0.
uint64_t CPseudoResDB8Z::ReadCacheFileMarker()
{
    StStoreLock lock(fLock);
    if (!fBase)
        return 0;
    VRefPtr<VValueBag> bag = AdoptRef(fBase->RetainExtraProperties());
    int64_t marker = 0;
    if (!bag || !bag->GetLong8(DB8ZBagKeys::resman_marker, marker))
        return 0;
    return uint64_t(marker);
}

void CPseudoResDB8Z::WriteCacheFileMarker(uint64_t inMarker)
{
    StStoreLock lock(fLock);
    if (!fBase)
        return;
    StErrorDrop quiet;
    // Starts from the stored bag for the same reason as _WriteDatabaseStamp: a new bag would lose
    // the other properties.
    VRefPtr<VValueBag> bag = AdoptRef(fBase->RetainExtraProperties());
    if (!bag)
        bag = AdoptRef(new VValueBag);
    (void)bag->SetLong8(DB8ZBagKeys::resman_marker, int64_t(inMarker));
    (void)fBase->SetExtraProperties(bag.Get());
}

void CPseudoResDB8Z::_ReadAndRemoveDeletionsResource(bool inRecomputed)
{
    // fHorizon is the stamp after which fDeletions is complete; the log cannot answer for anything
    // older. Until a usable log has been read it is the current stamp, so the past counts as
    // unknown.
    fHorizon = fStamp;
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(0, 0, true));
    if (!record)
        return;
    // A recomputed stamp means that the last session did not write its bookkeeping. The log found
    // may then be out of date, so its entries are not used.
    if (!inRecomputed) {
        const VBlob* blob = FieldBlob(record.Get(), kResField_Data);
        std::vector<uint8_t> bytes;
        // An entry takes 12 bytes: type, ID and stamp, 4 bytes each. 36 bytes give three entries;
        // 30 bytes are not a whole number of entries, so the log is ignored and the horizon stays
        // at the current stamp.
        if (blob != nullptr && ReadBlobBytes(blob, bytes) && bytes.size() % 12 == 0) {
            bool swap = !FieldBool(record.Get(), kResField_LittleEndian);
            for (size_t pos = 0; pos < bytes.size(); pos += 12) {
                uint32_t words[3];
                std::memcpy(words, bytes.data() + pos, 12);
                if (swap) {
                    for (uint32_t& w : words)
                        w = Swap32(w);
                }
                fDeletions.push_back({words[0], int32_t(words[1]), words[2]});
            }
            fHorizon = uint32_t(FieldLong(record.Get(), kResField_Stamp));
        }
    }
    // The record goes whether or not its entries were used, because from now on the log lives in
    // memory until Close writes it. The number is copied first, as the record object is released
    // before the deletion.
    int32_t recordID = record->GetID();
    record = nullptr;
    StErrorDrop quiet;
    (void)fTable->DeleteRecord(recordID, fContext.Get());
}

void CPseudoResDB8Z::_RegisterDeletion(const DeleteResourceSpec& inSpec)
{
    if (fCache)
        return;
    // A full log loses its oldest entry, and the stamp of that entry becomes the horizon. In a log
    // limited to three with stamps 5, 6 and 7, adding 8 leaves 6, 7 and 8 with fHorizon 5:
    // complete for what came after 5.
    if (fDeletions.size() >= kResMaxDeletions) {
        fHorizon = fDeletions.front().fStamp;
        fDeletions.pop_front();
    }
    fDeletions.push_back(inSpec);
}

// Saves the log as the record of type 0 and ID 0. _AddResource refuses type 0, so no added
// resource can take its place. An existing record is reused, and an empty log is stored as null
// data.
void CPseudoResDB8Z::_WriteDeletionsResource()
{
    if (!fTable || !fContext)
        return;
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(0, 0, false));
    bool existed = (bool)record;
    if (!record) {
        record = AdoptRef(fTable->NewRecord(fContext.Get(), err));
        if (!record)
            return;
        (void)record->SetFieldValue(kResField_Type, VLong(0));
        (void)record->SetFieldValue(kResField_ID, VLong(0));
    }
    if (fDeletions.empty()) {
        (void)record->SetFieldToNull(kResField_Data);
    } else {
        std::vector<uint8_t> bytes(fDeletions.size() * 12);
        size_t pos = 0;
        for (const DeleteResourceSpec& d : fDeletions) {
            // The words are copied in the machine's own order and the record is flagged
            // little-endian below, so the format counts on a little-endian machine. The reader
            // swaps records without the flag.
            uint32_t words[3] = {d.fType, uint32_t(d.fID), d.fStamp};
            std::memcpy(bytes.data() + pos, words, 12);
            pos += 12;
        }
        (void)record->SetFieldValue(kResField_Data, VBlobWithPtr(bytes.data(), bytes.size()));
    }
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(fHorizon)));
    (void)record->SetFieldValue(kResField_LittleEndian, VBoolean(true));
    // When an older log record cannot be overwritten it is deleted. Left in place, it would give
    // the next Init entries and a horizon that do not match the saved stamp.
    if (!_SaveRecord(record.Get()) && existed) {
        int32_t recordID = record->GetID();
        record = nullptr;
        (void)fTable->DeleteRecord(recordID, fContext.Get());
    }
}

void CPseudoResDB8Z::_ReadMarkersResource()
{
    // The markers sit in the record of type 1 and ID 1, 8 bytes each, so 24 bytes give three. A
    // missing record, null data or a size that is not a multiple of 8 leaves the list empty.
    fMarkers.clear();
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(1, 1, true));
    if (!record)
        return;
    const VBlob* blob = FieldBlob(record.Get(), kResField_Data);
    std::vector<uint8_t> bytes;
    if (blob == nullptr || !ReadBlobBytes(blob, bytes) || bytes.size() % 8 != 0)
        return;
    bool swap = !FieldBool(record.Get(), kResField_LittleEndian);
    for (size_t pos = 0; pos < bytes.size(); pos += 8) {
        uint64_t v;
        std::memcpy(&v, bytes.data() + pos, 8);
        fMarkers.push_back(swap ? Swap64(v) : v);
    }
}

// Adds the current time as the newest marker. Init calls this for a writable store that is not a
// cache, so such an opening leaves a trace of its own.
void CPseudoResDB8Z::_ReadAndUpdateMarkersResource()
{
    StStoreLock lock(fLock);
    StErrorDrop quiet;
    VError err = VE_OK;
    // Loaded for changing, since it is saved at the end; _ReadMarkersResource loads the record
    // once more for reading.
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(1, 1, false));
    if (record) {
        _ReadMarkersResource();
    } else {
        fMarkers.clear();
        record = AdoptRef(fTable->NewRecord(fContext.Get(), err));
        if (!record)
            return;
        (void)record->SetFieldValue(kResField_Type, VLong(1));
        (void)record->SetFieldValue(kResField_ID, VLong(1));
    }
    // Makes room before the new marker is added, dropping the oldest ones, so that the list ends
    // with at most kResMaxMarkers entries.
    while (fMarkers.size() >= kResMaxMarkers)
        fMarkers.erase(fMarkers.begin());
    fMarkers.push_back(uint64_t(VTime::Now().GetStamp()));
    (void)record->SetFieldValue(kResField_Data, VBlobWithPtr(fMarkers.data(), fMarkers.size() * 8));
    (void)record->SetFieldValue(kResField_LittleEndian, VBoolean(true));
    (void)_SaveRecord(record.Get());
}

// ---- look-up and saving

CDB8ZSelection* CPseudoResDB8Z::_Select(std::initializer_list<SelectionCriterion> inCriteria, int16_t inConjunction)
{
    // The answer is a selection that the caller has to adopt. Null means that there is no table or
    // that the query failed, which is not the same as an empty selection: GetResIDList answers an
    // error for the first and an empty list for the second.
    if (!fTable || !fContext)
        return nullptr;
    StErrorDrop quiet;
    VRefPtr<CDB8ZQuery> q = AdoptRef(fTable->NewQuery());
    bool first = true;
    for (const SelectionCriterion& c : inCriteria) {
        // The operator stands between criteria and so is left out before the first: two criteria A
        // and B are added as A, operator, B.
        if (!first && !q->AddLogicalOperator(inConjunction))
            return nullptr;
        if (!q->AddCriterion(fTable->GetField(c.fField), c.fComparison, c.fValue))
            return nullptr;
        first = false;
    }
    VError err = VE_OK;
    VRefPtr<CDB8ZQueryResult> result = AdoptRef(fTable->ExecuteQuery(q.Get(), fContext.Get(), DB8ZQueryOptions(), err));
    if (!result || !result->GetSelection())
        return nullptr;
    // The result object is released when this method returns. The extra reference keeps the
    // selection alive for the caller.
    result->GetSelection()->Retain();
    return result->GetSelection();
}

CDB8ZSelection* CPseudoResDB8Z::_BuildSelection(uint32_t inType)
{
    // Types are cast to signed for queries just as they are when stored, so that equal bits
    // compare equal. The value is passed by address and has to live until _Select has run the
    // query.
    VLong type{int32_t(inType)};
    return _Select({{kResField_Type, DB8Z_EqualStrict, &type}}, DB8Z_And);
}

CDB8ZSelection* CPseudoResDB8Z::_BuildSelection(uint32_t inType, const VString& inName)
{
    VLong type{int32_t(inType)};
    return _Select({{kResField_Type, DB8Z_EqualStrict, &type}, {kResField_Name, DB8Z_EqualStrict, &inName}}, DB8Z_And);
}

CDB8ZSelection* CPseudoResDB8Z::_BuildSelection(uint32_t inType, int32_t inID)
{
    VLong type{int32_t(inType)};
    VLong id(inID);
    return _Select({{kResField_Type, DB8Z_EqualStrict, &type}, {kResField_ID, DB8Z_EqualStrict, &id}}, DB8Z_And);
}

// Finds the resources of either type in one selection, so that UniqueID32_TwoTypes can look for an
// ID that is free in both.
CDB8ZSelection* CPseudoResDB8Z::_BuildSelectionTwoTypes(uint32_t inTypeA, uint32_t inTypeB)
{
    VLong a{int32_t(inTypeA)};
    VLong b{int32_t(inTypeB)};
    return _Select({{kResField_Type, DB8Z_EqualStrict, &a}, {kResField_Type, DB8Z_EqualStrict, &b}}, DB8Z_Or);
}

// Every resource but the markers record (type 1), of one type or of all,
// and changed after the stamp when one is given.
CDB8ZSelection* CPseudoResDB8Z::_BuildSelectionGreaterStamp(const uint32_t* inStamp, const uint32_t* inType)
{
    VLong type(inType != nullptr ? int32_t(*inType) : 0);
    VLong one(1);
    VLong stamp(inStamp != nullptr ? int32_t(*inStamp) : 0);
    // Without a type this criterion becomes "type not equal to 0", which keeps out the deletions
    // log just as the next one keeps out the markers.
    const SelectionCriterion byType{kResField_Type, int16_t(inType != nullptr ? DB8Z_EqualStrict : DB8Z_NotEqualStrict),
                                    &type};
    const SelectionCriterion notMarkers{kResField_Type, DB8Z_NotEqualStrict, &one};
    if (inStamp == nullptr)
        return _Select({byType, notMarkers}, DB8Z_And);
    return _Select({byType, notMarkers, {kResField_Stamp, DB8Z_Greater, &stamp}}, DB8Z_And);
}

// Sorts in place and gives the same pointer back, so ownership does not change. If the sort fails,
// the selection comes back all the same, without a promise about its order.
CDB8ZSelection* CPseudoResDB8Z::_SortByID(CDB8ZSelection* inSelection)
{
    if (inSelection == nullptr)
        return nullptr;
    StErrorDrop quiet;
    VRefPtr<CDB8ZSortingCriteria> criteria = AdoptRef(fTable->NewSortingCriteria());
    VError err = VE_OK;
    if (!criteria->AddCriterion(fTable->GetField(kResField_ID), true) ||
        !inSelection->SortSelection(criteria.Get(), fContext.Get(), err))
        return inSelection;
    return inSelection;
}

// The answer -1 covers a missing resource and a failed query alike. Positions in a selection start
// at 1, so 1 is its first record.
int32_t CPseudoResDB8Z::_GetRecordID(uint32_t inType, int32_t inID)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType, inID));
    if (!sel || sel->IsEmpty())
        return -1;
    return sel->GetRecordID(1);
}

// Finds the record number with a query, then loads by that number. inReadOnly is for looking; a
// record that will be changed and saved is loaded with DB8Z_Lock. Null covers both a missing
// record and one that could not be loaded, and the caller adopts the result.
CDB8ZRecord* CPseudoResDB8Z::_LoadRecord(uint32_t inType, int32_t inID, bool inReadOnly)
{
    StStoreLock lock(fLock);
    int32_t recordID = _GetRecordID(inType, inID);
    if (recordID < 0)
        return nullptr;
    StErrorDrop quiet;
    VError err = VE_OK;
    return fTable->LoadRecord(recordID, inReadOnly ? DB8Z_ReadOnly : DB8Z_Lock, fContext.Get(), err);
}

bool CPseudoResDB8Z::_SaveRecord(CDB8ZRecord* inRecord)
{
    if (inRecord == nullptr)
        return false;
    StErrorDrop quiet;
    return inRecord->Save() == VE_OK;
}

// ---- memory map

CResEntry* CPseudoResDB8Z::_FindEntry(char** inHandle)
{
    // The map is ordered by type and ID, so a search by handle has to walk through it. The pointer
    // returned is good until the entry is erased, which is why callers hold the lock for as long
    // as they use it.
    if (inHandle == nullptr)
        return nullptr;
    for (auto& [key, entry] : fMap) {
        if (entry.fData == inHandle)
            return &entry;
    }
    return nullptr;
}

// On success the map owns inHandle, or has copied its bytes and freed it. On failure it still
// belongs to the caller, and _LoadResInMap frees it then.
int16_t CPseudoResDB8Z::_CreateEntry(uint32_t inType, int32_t inID, char** inHandle)
{
    auto it = fMap.find({inType, inID});
    if (it == fMap.end()) {
        CResEntry entry;
        entry.fType = inType;
        entry.fID = inID;
        entry.fData = inHandle;
        entry.fLoaded = true;
        fMap.emplace(CMapKeyRes{inType, inID}, entry);
        return 0;
    }
    // Handles already handed out stay valid: the new bytes go into them.
    CResEntry& entry = it->second;
    if (entry.fData == inHandle) {
        entry.fLoaded = true;
        return 0;
    }
    int16_t err = entry.SetData(inHandle != nullptr ? *inHandle : nullptr, GetHandleSize(inHandle));
    if (err != 0)
        return kPseudoRes_MemFull;
    entry.fLoaded = true;
    effhandle(inHandle);
    return 0;
}

// The map owns inHandle afterwards. Unlike _CreateEntry, this replaces the handle that was there
// and frees it, so a caller still holding the old one must let it go. The comparison keeps a
// handle that is already stored from being freed.
void CPseudoResDB8Z::_SetHandleInMap(char** inHandle, uint32_t inType, int32_t inID)
{
    auto it = fMap.find({inType, inID});
    if (it == fMap.end()) {
        CResEntry entry;
        entry.fType = inType;
        entry.fID = inID;
        entry.fData = inHandle;
        entry.fLoaded = true;
        fMap.emplace(CMapKeyRes{inType, inID}, entry);
        return;
    }
    if (it->second.fData != inHandle)
        effhandle(it->second.fData);
    it->second.fData = inHandle;
    it->second.fLoaded = true;
}

void CPseudoResDB8Z::_SetDataInMap(const void* inData, int32_t inSize, uint32_t inType, int32_t inID)
{
    auto it = fMap.find({inType, inID});
    // Data that is not in memory needs no update, because the next GetRes reads the saved record.
    if (it == fMap.end())
        return;
    // Purgeable data is dropped, not refreshed, and the handle ends with it. Other entries keep
    // their handle and receive the new bytes. If that fails they are marked as not loaded, which
    // sends the next GetRes to the record.
    if (it->second.fPurgeable) {
        effhandle(it->second.fData);
        fMap.erase(it);
        return;
    }
    if (it->second.SetData(inData, inSize) == 0)
        it->second.fLoaded = true;
    else
        it->second.fLoaded = false;
}

// Entry and handle stay, so a handle held by a caller remains valid. With the flag cleared
// _GetResFromMap answers null, and the next load puts the record's bytes into the same handle
// through _CreateEntry.
void CPseudoResDB8Z::_InvalidateDataInMap(uint32_t inType, int32_t inID)
{
    auto it = fMap.find({inType, inID});
    if (it != fMap.end())
        it->second.fLoaded = false;
}

void CPseudoResDB8Z::_InvalidateDataInMap(uint32_t inType)
{
    for (auto& [key, entry] : fMap) {
        if (key.fType == inType)
            entry.fLoaded = false;
    }
}

// Frees the handle at once, which ends it for callers who still hold it. _InvalidateDataInMap is
// the choice when they may go on using it.
void CPseudoResDB8Z::_DisposeDataInMap(uint32_t inType, int32_t inID)
{
    auto it = fMap.find({inType, inID});
    if (it == fMap.end())
        return;
    effhandle(it->second.fData);
    fMap.erase(it);
}

void CPseudoResDB8Z::_DisposeDataInMap(uint32_t inType)
{
    for (auto it = fMap.begin(); it != fMap.end();) {
        if (it->first.fType == inType) {
            effhandle(it->second.fData);
            // The loop goes on from the iterator that erase returns, since the erased one can no
            // longer be stepped.
            it = fMap.erase(it);
        } else {
            ++it;
        }
    }
}

char** CPseudoResDB8Z::_GetResFromMap(uint32_t inType, int32_t inID)
{
    StStoreLock lock(fLock);
    auto it = fMap.find({inType, inID});
    // An entry marked as not loaded counts as absent here, although GetResConnect still gives its
    // handle.
    if (it == fMap.end() || !it->second.fLoaded)
        return nullptr;
    return it->second.fData;
}

// Copies the data field into ioHandle. A null handle is allocated; a given one is resized, so it
// stays the same char** for those who hold it. The bytes are left in stored order, and
// _LoadResInMap does the conversion.
int16_t CPseudoResDB8Z::UpdateHandleFromBlobField(CDB8ZRecord* inRecord, char**& ioHandle)
{
    bool allocated = false;
    auto fail = [&](int16_t inError) {
        if (allocated)
            effhandle(&ioHandle);
        return inError;
    };
    const VValueSingle* value = inRecord->GetFieldValue(kResField_Data);
    const VBlob* blob = dynamic_cast<const VBlob*>(value);
    if (blob == nullptr)
        return kPseudoRes_Failed;
    if (inRecord->IsFieldNull(kResField_Data))
        return kPseudoRes_NoData;
    VSize size = blob->GetSize();
    // Handle sizes are signed 32-bit values, so a larger blob is refused before the casts below
    // could cut its size short.
    if (size > VSize(INT32_MAX))
        return kPseudoRes_MemFull;
    if (ioHandle == nullptr) {
        ioHandle = nouvhandle(int32_t(size));
        if (ioHandle == nullptr)
            return kPseudoRes_MemFull;
        allocated = true;
    } else if (sethsize(ioHandle, int32_t(size)) != 0) {
        return kPseudoRes_MemFull;
    }
    if (size > 0 && blob->GetData(*ioHandle, size) != VE_OK)
        return fail(kPseudoRes_Failed);
    return 0;
}

int16_t CPseudoResDB8Z::_LoadResInMap(CDB8ZRecord* inRecord)
{
    if (inRecord == nullptr)
        return kPseudoRes_NotFound;
    char** handle = nullptr;
    int16_t err = UpdateHandleFromBlobField(inRecord, handle);
    if (err != 0)
        return err;
    uint32_t type = uint32_t(FieldLong(inRecord, kResField_Type));
    int32_t id = FieldLong(inRecord, kResField_ID);
    // The conversion comes before the handle enters the map. GetResBlob counts on this when it
    // reports that data taken from memory needs no swap.
    if (!FieldBool(inRecord, kResField_LittleEndian))
        (void)_SwapResource(true, type, GetHandleSize(handle), *handle);
    err = _CreateEntry(type, id, handle);
    if (err != 0)
        effhandle(handle);
    return err;
}

// Drops the lists from which GetIndResID and GetIndTyp answer by position. inDropTypes is set for
// removals, which may take away the last resource of a type; AddResDataNoNotify checks for itself
// whether its type is new.
void CPseudoResDB8Z::_ModifForKind(uint32_t inType, bool inDropTypes)
{
    if (fIDCache && fIDCacheType == inType)
        fIDCache.reset();
    if (inDropTypes)
        fTypeCache.reset();
}

// ---- adding, rewriting, renaming, removing

int16_t CPseudoResDB8Z::_AddResource(uint32_t inType, int32_t inID, int inMode, const void* inData, int32_t inSize,
                                     const VResourceInfo* inInfo, uint32_t inStamp)
{
    // Type 0 is kept for the deletions log record. Otherwise this writes the record of a type and
    // ID, and leaves fStamp, the map and the type list to its callers.
    if (inType == 0)
        return kPseudoRes_Failed;
    StStoreLock lock(fLock);
    if (!fTable || !fContext)
        return kPseudoRes_Failed;
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, false));
    // An existing record is rewritten, so adding the same type and ID twice leaves one record, as
    // the unique index on the two fields requires.
    if (!record) {
        record = AdoptRef(fTable->NewRecord(fContext.Get(), err));
        if (!record)
            return kPseudoRes_Failed;
        (void)record->SetFieldValue(kResField_Type, VLong(int32_t(inType)));
        (void)record->SetFieldValue(kResField_ID, VLong(inID));
    }
    // kAdd_NoData leaves a record with name, stamp and time but null data. With kAdd_WriteData a
    // size of zero or less stores an empty blob, which is not the same as null.
    if (inMode == kAdd_WriteData)
        err = record->SetFieldValue(kResField_Data, VBlobWithPtr(inData, inSize > 0 ? VSize(inSize) : 0));
    else if (inMode == kAdd_NoData)
        err = record->SetFieldToNull(kResField_Data);
    if (err != VE_OK)
        return kPseudoRes_Failed;
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(inStamp)));
    (void)record->SetFieldValue(kResField_LittleEndian, VBoolean(true));
    VResourceInfo now(true);
    // Without an info the resource gets the current time and loses its name, even when the record
    // had one.
    const VResourceInfo& info = inInfo != nullptr ? *inInfo : now;
    if (info.fName.IsNull())
        (void)record->SetFieldToNull(kResField_Name);
    else
        (void)record->SetFieldValue(kResField_Name, info.fName);
    (void)record->SetFieldValue(kResField_ModificationTime, info.fModificationTime);
    return _SaveRecord(record.Get()) ? 0 : kPseudoRes_Failed;
}

int16_t CPseudoResDB8Z::AddResDataNoNotify(V8ZServerUser*, const void* inData, int32_t inSize, char** inHandle,
                                           uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                           uint32_t* outStamp, bool)
{
    if (outStamp != nullptr)
        *outStamp = 0;
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    StStoreLock lock(fLock);
    // Drops the ID list of this type alone. The list of types is looked at after the write and
    // kept when it already holds the type.
    _ModifForKind(inType, false);
    // The stamp is taken before the write, so a failed write uses one up as well, and outStamp
    // reports it. Stamps therefore rise but may have gaps.
    uint32_t stamp = ++fStamp;
    int16_t err = _AddResource(inType, inID, kAdd_WriteData, inData, inSize, inInfo, stamp);
    if (err == 0) {
        // The map is changed once the record is saved, so a failed write leaves the data in memory
        // as it was. A handle given by the caller becomes the stored one; plain bytes are copied
        // into an entry that exists.
        if (inHandle != nullptr)
            _SetHandleInMap(inHandle, inType, inID);
        else
            _SetDataInMap(inData, inSize, inType, inID);
        // A new type: the type list cache no longer holds every type.
        if (fTypeCache && std::find(fTypeCache->begin(), fTypeCache->end(), inType) == fTypeCache->end())
            fTypeCache.reset();
    }
    if (outStamp != nullptr)
        *outStamp = stamp;
    return err;
}

// The NoNotify variant does the work under the lock and gives it up on return, so this method does
// not hold the lock during NotifyResChanged. The other pairs of this kind follow the same pattern.
int16_t CPseudoResDB8Z::AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                   const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged)
{
    int16_t err = AddResDataNoNotify(nullptr, inData, inSize, nullptr, inType, inID, inInfo, outStamp, inChanged);
    if (err == 0)
        NotifyResChanged(inType, inID, kResChange_Added);
    return err;
}

// On success the store owns inHandle and frees it in its own time, so the caller must not. On
// failure the handle has not been stored and stays with the caller.
int16_t CPseudoResDB8Z::AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                     bool inChanged)
{
    if (inHandle == nullptr)
        return kPseudoRes_Failed;
    int16_t err = AddResDataNoNotify(nullptr, *inHandle, GetHandleSize(inHandle), inHandle, inType, inID, inInfo,
                                     nullptr, inChanged);
    if (err == 0)
        NotifyResChanged(inType, inID, kResChange_Added);
    return err;
}

// A rename takes a new stamp but leaves data and modification time alone. outStamp stays 0 when
// the store is read-only or the resource does not exist.
int16_t CPseudoResDB8Z::SetResNameAndGetStampNoNotify(V8ZServerUser*, uint32_t inType, int32_t inID,
                                                      const VString& inName, uint32_t* outStamp)
{
    if (outStamp != nullptr)
        *outStamp = 0;
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, false));
    if (!record)
        return kPseudoRes_NotFound;
    (void)record->SetFieldValue(kResField_Name, inName);
    uint32_t stamp = ++fStamp;
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(stamp)));
    if (outStamp != nullptr)
        *outStamp = stamp;
    return _SaveRecord(record.Get()) ? 0 : kPseudoRes_Failed;
}

int16_t CPseudoResDB8Z::SetResNameAndGetStamp(uint32_t inType, int32_t inID, const VString& inName,
                                              uint32_t* outStamp)
{
    int16_t err = SetResNameAndGetStampNoNotify(nullptr, inType, inID, inName, outStamp);
    if (err == 0)
        NotifyResChanged(inType, inID, kResChange_Renamed);
    return err;
}

int16_t CPseudoResDB8Z::SetResName(uint32_t inType, int32_t inID, const VString& inName)
{
    return SetResNameAndGetStamp(inType, inID, inName, nullptr);
}

// Rewrites the data of a resource that exists and answers kPseudoRes_NotFound otherwise, where
// AddResData would create it. The name is kept and reported through outName, as a null string when
// there is none.
int16_t CPseudoResDB8Z::WriteResourceDataAndGetInfoNoNotify(V8ZServerUser*, uint32_t inType, int32_t inID,
                                                            const void* inData, uint64_t inSize,
                                                            uint32_t* outOldStamp, uint32_t* outNewStamp,
                                                            VTime* outTime, VString* outName)
{
    if (outNewStamp != nullptr)
        *outNewStamp = 0;
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    // The size is cast to int32_t for _SetDataInMap below, so 2,147,483,647 is the largest that
    // passes.
    if (inSize > uint64_t(INT32_MAX))
        return kPseudoRes_Failed;
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, false));
    if (!record)
        return kPseudoRes_NotFound;
    // Read here because the new stamp overwrites the field a few lines below.
    if (outOldStamp != nullptr)
        *outOldStamp = uint32_t(FieldLong(record.Get(), kResField_Stamp));
    if (record->SetFieldValue(kResField_Data, VBlobWithPtr(inData, VSize(inSize))) != VE_OK)
        return kPseudoRes_Failed;
    (void)record->SetFieldValue(kResField_LittleEndian, VBoolean(true));
    VTime now = VTime::Now();
    (void)record->SetFieldValue(kResField_ModificationTime, now);
    uint32_t stamp = ++fStamp;
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(stamp)));
    if (outNewStamp != nullptr)
        *outNewStamp = stamp;
    if (outTime != nullptr)
        *outTime = now;
    if (outName != nullptr) {
        if (record->IsFieldNull(kResField_Name))
            outName->SetNull(true);
        else
            record->GetFieldValue(kResField_Name)->GetString(*outName);
    }
    if (!_SaveRecord(record.Get()))
        return kPseudoRes_Failed;
    // Follows the save, so a failed save leaves the handle in memory with its former bytes.
    _SetDataInMap(inData, int32_t(inSize), inType, inID);
    return 0;
}

int16_t CPseudoResDB8Z::WriteResourceDataAndGetInfo(uint32_t inType, int32_t inID, const void* inData,
                                                    uint64_t inSize, uint32_t* outOldStamp, uint32_t* outNewStamp,
                                                    VResourceInfo* ioInfo)
{
    VTime time;
    VString name;
    int16_t err = WriteResourceDataAndGetInfoNoNotify(nullptr, inType, inID, inData, inSize, outOldStamp, outNewStamp,
                                                      &time, &name);
    // A caller without interest in name and time passes null, as WriteResourceData does.
    if (ioInfo != nullptr) {
        ioInfo->fName = name;
        ioInfo->fModificationTime = time;
    }
    if (err == 0)
        NotifyResChanged(inType, inID, kResChange_Data);
    return err;
}

int16_t CPseudoResDB8Z::WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                                          uint32_t* outStamp)
{
    return WriteResourceDataAndGetInfo(inType, inID, inData, inSize, nullptr, outStamp, nullptr);
}

// Saves what a caller has changed in a handle obtained from this store. The map leads from the
// handle to type and ID, and the handle's present bytes become the data field. A handle that is
// not in the map is refused.
int16_t CPseudoResDB8Z::WriteResource(char** inHandle)
{
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    uint32_t type = 0;
    int32_t id = 0;
    {
        // The block ends the lock before NotifyResChanged is called. Type and ID are copied out of
        // the entry for that reason, as the entry may be gone once the lock is free.
        StStoreLock lock(fLock);
        CResEntry* entry = _FindEntry(inHandle);
        if (entry == nullptr)
            return kPseudoRes_NotFound;
        type = entry->fType;
        id = entry->fID;
        VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(type, id, false));
        if (!record)
            return kPseudoRes_Failed;
        if (record->SetFieldValue(kResField_Data, VBlobWithPtr(*inHandle, VSize(GetHandleSize(inHandle)))) != VE_OK)
            return kPseudoRes_Failed;
        (void)record->SetFieldValue(kResField_LittleEndian, VBoolean(true));
        uint32_t stamp = ++fStamp;
        (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(stamp)));
        (void)record->SetFieldValue(kResField_ModificationTime, VTime::Now());
        if (!_SaveRecord(record.Get()))
            return kPseudoRes_Failed;
        // Handle and record hold the same bytes now, even when the entry had been marked as not
        // loaded before.
        entry->fLoaded = true;
    }
    NotifyResChanged(type, id, kResChange_Data);
    return 0;
}

// Deletes the record, logs the removal and frees the data in memory. The answer is
// kPseudoRes_NotFound when there is no such record, and then no stamp is used and nothing is
// logged.
int16_t CPseudoResDB8Z::RemoveResourceAndGetStampNoNotify(V8ZServerUser*, uint32_t inType, int32_t inID,
                                                          uint32_t* outStamp)
{
    if (outStamp != nullptr)
        *outStamp = 0;
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    StStoreLock lock(fLock);
    _ModifForKind(inType, true);
    int16_t result = 0;
    int32_t recordID = _GetRecordID(inType, inID);
    if (recordID < 0) {
        result = kPseudoRes_NotFound;
    } else {
        StErrorDrop quiet;
        if (fTable->DeleteRecord(recordID, fContext.Get()) != VE_OK) {
            result = kPseudoRes_Failed;
        } else {
            // The removal has a stamp of its own, which the log entry carries because no record is
            // left to hold it.
            uint32_t stamp = ++fStamp;
            _RegisterDeletion({inType, inID, stamp});
            if (outStamp != nullptr)
                *outStamp = stamp;
        }
    }
    // Runs whatever the result, a missing record included, so a handle of this resource cannot be
    // used after the call.
    _DisposeDataInMap(inType, inID);
    return result;
}

int16_t CPseudoResDB8Z::RemoveResource(uint32_t inType, int32_t inID)
{
    int16_t err = RemoveResourceAndGetStampNoNotify(nullptr, inType, inID, nullptr);
    if (err == 0)
        NotifyResChanged(inType, inID, kResChange_Removed);
    return err;
}

int16_t CPseudoResDB8Z::RemoveResourcesAndGetStampNoNotify(V8ZServerUser*, uint32_t inType, uint32_t* outStamp)
{
    if (outStamp != nullptr)
        *outStamp = 0;
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    StStoreLock lock(fLock);
    _ModifForKind(inType, true);
    int16_t result = 0;
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    if (!sel) {
        result = kPseudoRes_NotFound;
    } else {
        StErrorDrop quiet;
        if (fTable->DeleteRecords(sel.Get(), fContext.Get(), nullptr) != VE_OK) {
            result = kPseudoRes_Failed;
        } else {
            uint32_t stamp = ++fStamp;
            // One entry stands for the whole type: 0 in the type place and the type itself in the
            // ID place. Removing type 500 logs {0, 500, stamp}. Since _AddResource refuses type 0,
            // the form is told apart from a single removal by its first value.
            _RegisterDeletion({0, int32_t(inType), stamp});
            if (outStamp != nullptr)
                *outStamp = stamp;
        }
    }
    _DisposeDataInMap(inType);
    return result;
}

int16_t CPseudoResDB8Z::RemoveResources(uint32_t inType)
{
    int16_t err = RemoveResourcesAndGetStampNoNotify(nullptr, inType, nullptr);
    if (err == 0)
        NotifyResChanged(inType, 0, kResChange_TypeRemoved);
    return err;
}

bool CPseudoResDB8Z::RemoveAll()
{
    if (fReadOnly)
        return false;
    StStoreLock lock(fLock);
    if (!fTable || !fContext)
        return false;
    StErrorDrop quiet;
    return fTable->Truncate(fContext.Get()) == VE_OK;
}

// ---- reading

char** CPseudoResDB8Z::GetRes(uint32_t inType, int32_t inID, int16_t* outError)
{
    int16_t dummy = 0;
    // Gives the code below one place for the error, whether or not the caller asked for it.
    int16_t& err = outError != nullptr ? *outError : dummy;
    StStoreLock lock(fLock);
    // The handle stays with the store and must not be freed by the caller. It ends when the
    // resource is removed, when a new handle is added in its place, or when it is purgeable and
    // LibereRes needs its memory.
    char** handle = _GetResFromMap(inType, inID);
    if (handle != nullptr) {
        err = 0;
        return handle;
    }
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, true));
    if (!record) {
        err = kPseudoRes_NotFound;
        return nullptr;
    }
    // When an entry exists but is marked as not loaded, its old handle is filled again, so the
    // caller gets the same char** as before.
    err = _LoadResInMap(record.Get());
    if (err != 0)
        return nullptr;
    handle = _GetResFromMap(inType, inID);
    if (handle == nullptr)
        err = kPseudoRes_NotFound;
    return handle;
}

// Copies the data into ioBlob and adds nothing to the map when the resource is not in memory. This
// suits a caller that wants the bytes once and no handle to look after.
int16_t CPseudoResDB8Z::GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outNeedsByteSwap)
{
    if (outNeedsByteSwap != nullptr)
        *outNeedsByteSwap = false;
    StStoreLock lock(fLock);
    char** handle = _GetResFromMap(inType, inID);
    VError err = VE_OK;
    if (handle != nullptr) {
        err = ioBlob.SetSize(0);
        if (err == VE_OK && GetHandleSize(handle) > 0)
            err = ioBlob.PutData(*handle, VSize(GetHandleSize(handle)));
    } else {
        VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, true));
        if (!record)
            return kPseudoRes_NotFound;
        // Bytes from a record come out as stored, unlike those from the map, and the flag tells
        // the caller whether a conversion with SwapToMachineOrder is still due.
        if (outNeedsByteSwap != nullptr)
            *outNeedsByteSwap = !FieldBool(record.Get(), kResField_LittleEndian);
        const VBlob* blob = FieldBlob(record.Get(), kResField_Data);
        // A null field means a resource known without its data, as AddCachedResourceNoData leaves
        // it, and answers kPseudoRes_NoData. A field that holds something other than a blob is a
        // failure.
        if (blob == nullptr) {
            (void)ioBlob.SetSize(0);
            return record->IsFieldNull(kResField_Data) ? kPseudoRes_NoData : kPseudoRes_Failed;
        }
        std::vector<uint8_t> bytes;
        if (!ReadBlobBytes(blob, bytes))
            return kPseudoRes_Failed;
        err = ioBlob.SetSize(0);
        if (err == VE_OK && !bytes.empty())
            err = ioBlob.PutData(bytes.data(), bytes.size());
    }
    if (err == VE_OK)
        return 0;
    return err == VE_MEMORY_FULL ? kPseudoRes_MemFull : kPseudoRes_Failed;
}

int16_t CPseudoResDB8Z::ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor)
{
    if (fReadOnly)
        return kPseudoRes_ReadOnly;
    StStoreLock lock(fLock);
    char** handle = _GetResFromMap(inType, inID);
    if (handle == nullptr) {
        VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, true));
        if (!record)
            return kPseudoRes_NotFound;
        // Little-endian data goes to the functor straight from the record, without a handle in the
        // map. Other data is loaded through the map, where it is converted first.
        if (FieldBool(record.Get(), kResField_LittleEndian)) {
            if (record->IsFieldNull(kResField_Data))
                return kPseudoRes_NoData;
            const VBlob* blob = FieldBlob(record.Get(), kResField_Data);
            if (blob == nullptr)
                return kPseudoRes_NotFound;
            inFunctor.Do(this, inType, inID, *blob);
            return 0;
        }
        int16_t err = _LoadResInMap(record.Get());
        if (err != 0)
            return err;
        handle = _GetResFromMap(inType, inID);
        if (handle == nullptr)
            return kPseudoRes_NotFound;
    }
    // A local blob over the handle's bytes. The functor is called under the store lock and must
    // not keep a reference to the blob after it returns.
    VBlobWithPtr view(*handle, VSize(GetHandleSize(handle)));
    inFunctor.Do(this, inType, inID, view);
    return 0;
}

// A name leads to an ID when exactly one resource of the type has it. The answer 0 covers no
// match, several matches and a failed look-up.
int32_t CPseudoResDB8Z::GetResID(uint32_t inType, const VString& inName)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType, inName));
    if (!sel || sel->CountRecords() != 1)
        return 0;
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> record = AdoptRef(fTable->LoadRecord(sel->GetRecordID(1), DB8Z_ReadOnly, fContext.Get(), err));
    return record ? FieldLong(record.Get(), kResField_ID) : 0;
}

// A resource without a name gives a null string and 0; a missing one gives a cleared string and
// kPseudoRes_NotFound.
int16_t CPseudoResDB8Z::GetResName(uint32_t inType, int32_t inID, VString& outName)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, true));
    if (!record) {
        outName.Clear();
        return kPseudoRes_NotFound;
    }
    if (record->IsFieldNull(kResField_Name))
        outName.SetNull(true);
    else
        record->GetFieldValue(kResField_Name)->GetString(outName);
    return 0;
}

char** CPseudoResDB8Z::GetResNameList(uint32_t inType)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    if (!sel)
        return nullptr;
    // Only the records with a name.
    std::vector<VString> names;
    StErrorDrop quiet;
    for (int32_t pos = 1; pos <= sel->CountRecords(); ++pos) {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> record = AdoptRef(fTable->LoadRecord(sel->GetRecordID(pos), DB8Z_ReadOnly, fContext.Get(), err));
        // One record that cannot be loaded makes the whole list fail, whereas GetResIDList skips
        // such a record.
        if (!record)
            return nullptr;
        if (record->IsFieldNull(kResField_Name))
            continue;
        VString name;
        record->GetFieldValue(kResField_Name)->GetString(name);
        if (!name.IsEmpty())
            names.push_back(name);
    }
    // A name takes 32 bytes, a length byte and up to 31 characters. Three names need 96 bytes, and
    // the third begins at offset 64. The handle belongs to the caller.
    char** handle = nouvhandle(int32_t(names.size() * 32), 0);
    if (handle == nullptr)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i)
        (void)VStringToMacPString(names[i], reinterpret_cast<unsigned char*>(*handle + i * 32), 32);
    return handle;
}

// The list belongs to the caller, who deletes it; GetIndResID keeps it in fIDCache. Null means
// that the query failed, while a type without resources gives an empty list.
std::vector<int32_t>* CPseudoResDB8Z::GetResIDList(uint32_t inType)
{
    auto* list = new std::vector<int32_t>;
    if (GetResIDList(inType, *list) != 0) {
        delete list;
        return nullptr;
    }
    return list;
}

// Adds to ioIDs without clearing it, in the order of the selection, which is not sorted here.
// Records that cannot be loaded are left out, so the list may be shorter than CountRes.
int16_t CPseudoResDB8Z::GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    if (!sel)
        return kPseudoRes_Failed;
    StErrorDrop quiet;
    for (int32_t pos = 1; pos <= sel->CountRecords(); ++pos) {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> record = AdoptRef(fTable->LoadRecord(sel->GetRecordID(pos), DB8Z_ReadOnly, fContext.Get(), err));
        if (record)
            ioIDs.push_back(FieldLong(record.Get(), kResField_ID));
    }
    return 0;
}

int16_t CPseudoResDB8Z::GetResIDListGreaterStamp(uint32_t inType, uint32_t inStamp, std::vector<int32_t>& ioIDs)
{
    // Stamp 0 asks for everything. Otherwise the comparison is strict: of resources with stamps 4,
    // 5 and 6, inStamp 5 lists the one with 6.
    if (inStamp == 0)
        return GetResIDList(inType, ioIDs);
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelectionGreaterStamp(&inStamp, &inType));
    if (!sel)
        return 0;
    StErrorDrop quiet;
    for (int32_t pos = 1; pos <= sel->CountRecords(); ++pos) {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> record = AdoptRef(fTable->LoadRecord(sel->GetRecordID(pos), DB8Z_ReadOnly, fContext.Get(), err));
        if (record)
            ioIDs.push_back(FieldLong(record.Get(), kResField_ID));
    }
    return 0;
}

// Null means failure, an empty list an empty table. The caller owns the list.
std::vector<uint32_t>* CPseudoResDB8Z::GetTypeList()
{
    StStoreLock lock(fLock);
    if (!fTable || !fContext)
        return nullptr;
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all = AdoptRef(fTable->AllRecords(fContext.Get(), err));
    if (!all)
        return nullptr;
    auto* list = new std::vector<uint32_t>;
    if (all->IsEmpty())
        return list;
    std::vector<std::unique_ptr<VValueSingle>> values;
    if (all->GetDistinctValues(fTable->GetField(kResField_Type), fContext.Get(), values) != VE_OK) {
        delete list;
        return nullptr;
    }
    for (const auto& v : values)
        list->push_back(uint32_t(v->GetLong()));
    return list;
}

// Asks the engine afresh and does not use fTypeCache. A list that cannot be read counts as 0
// types.
int16_t CPseudoResDB8Z::CompteTypes()
{
    std::unique_ptr<std::vector<uint32_t>> list(GetTypeList());
    return list ? int16_t(list->size()) : 0;
}

uint32_t CPseudoResDB8Z::GetIndTyp(int16_t inIndex)
{
    // The list is kept between calls, so positions hold still while a caller walks through them,
    // until a removal or a new type drops it. Positions run from 1: with three types, 0 and 4 give
    // kResType_Unknown.
    if (!fTypeCache)
        fTypeCache.reset(GetTypeList());
    if (!fTypeCache || inIndex < 1 || size_t(inIndex) > fTypeCache->size())
        return kResType_Unknown;
    return (*fTypeCache)[size_t(inIndex) - 1];
}

int16_t CPseudoResDB8Z::GetIndResID(uint32_t inType, int32_t inIndex, int32_t& outID)
{
    // The cache covers one type at a time. A walk through the positions of one type queries once;
    // changing the type between calls queries each time.
    if (!fIDCache || fIDCacheType != inType) {
        fIDCache.reset(GetResIDList(inType));
        fIDCacheType = inType;
    }
    if (!fIDCache || inIndex < 1 || size_t(inIndex) > fIDCache->size()) {
        outID = 0;
        return kPseudoRes_NotFound;
    }
    outID = (*fIDCache)[size_t(inIndex) - 1];
    return 0;
}

char** CPseudoResDB8Z::GetIndRes(uint32_t inType, int32_t inIndex)
{
    int32_t id = 0;
    if (GetIndResID(inType, inIndex, id) != 0)
        return nullptr;
    return GetRes(inType, id, nullptr);
}

// Measures by loading the resource into memory, where it stays afterwards. The answer 0 covers
// both an empty resource and one that could not be loaded.
int32_t CPseudoResDB8Z::GetResSize(uint32_t inType, int32_t inID)
{
    int16_t err = 0;
    char** handle = GetRes(inType, inID, &err);
    return handle != nullptr ? GetHandleSize(handle) : 0;
}

bool CPseudoResDB8Z::WasPurgeable(char** inHandle)
{
    StStoreLock lock(fLock);
    CResEntry* entry = _FindEntry(inHandle);
    return entry != nullptr && entry->fWasPurgeable;
}

// Gives the handle held in memory, loaded or not, and does not read the record. The bytes behind
// an entry marked as not loaded may be older than those of the record.
char** CPseudoResDB8Z::GetResConnect(uint32_t inType, int32_t inID)
{
    StStoreLock lock(fLock);
    auto it = fMap.find({inType, inID});
    return it != fMap.end() ? it->second.fData : nullptr;
}

// Knows the handles in the map alone, so a handle freed or taken out answers false. Clone uses it
// to check that a handle belongs to the type it asked for.
bool CPseudoResDB8Z::GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType)
{
    StStoreLock lock(fLock);
    CResEntry* entry = _FindEntry(inHandle);
    if (entry == nullptr)
        return false;
    if (outID != nullptr)
        *outID = entry->fID;
    if (outType != nullptr)
        *outType = entry->fType;
    return true;
}

// Brings the saved bytes back into the handle that the caller holds, which undoes changes not yet
// written. The record is read in full before the handle is resized, so a failed read leaves the
// old content in place.
bool CPseudoResDB8Z::ReloadRes(char** inHandle)
{
    StStoreLock lock(fLock);
    CResEntry* entry = _FindEntry(inHandle);
    if (entry == nullptr)
        return false;
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(entry->fType, entry->fID, true));
    if (!record)
        return false;
    const VBlob* blob = FieldBlob(record.Get(), kResField_Data);
    std::vector<uint8_t> bytes;
    if (blob == nullptr || !ReadBlobBytes(blob, bytes) || bytes.size() > size_t(INT32_MAX))
        return false;
    if (sethsize(inHandle, int32_t(bytes.size())) != 0)
        return false;
    if (!bytes.empty())
        std::memcpy(*inHandle, bytes.data(), bytes.size());
    entry->fLoaded = true;
    return true;
}

char** CPseudoResDB8Z::GetResList()
{
    StStoreLock lock(fLock);
    int32_t count = CountRes();
    // An entry takes 20 bytes, with the type at offset 0 and the ID at offset 4, so the third one
    // starts at offset 40. The handle belongs to the caller.
    char** handle = nouvhandle(count * 20, 0);
    if (handle == nullptr)
        return nullptr;
    int32_t written = 0;
    int16_t types = CompteTypes();
    // Makes GetIndTyp read a new list, so that its positions match the count just taken from the
    // table.
    fTypeCache.reset();
    for (int16_t i = 1; i <= types; ++i) {
        uint32_t type = GetIndTyp(i);
        std::unique_ptr<std::vector<int32_t>> ids(GetResIDList(type));
        if (!ids)
            continue;
        for (int32_t id : *ids) {
            // The handle was sized from CountRes. This stops the copy at that size should the ID
            // lists hold more.
            if (written >= count)
                break;
            std::memcpy(*handle + written * 20, &type, 4);
            std::memcpy(*handle + written * 20 + 4, &id, 4);
            ++written;
        }
    }
    return handle;
}

bool CPseudoResDB8Z::FindID(uint32_t inType, int32_t inID) { return _GetRecordID(inType, inID) != -1; }

// Frees purgeable handles in the order of type and ID until at least inWanted bytes have gone.
// With handles of 100, 300 and 50 bytes and 350 wanted, the first two go and the answer is 400.
// The total can stay below inWanted when too little is purgeable.
int32_t CPseudoResDB8Z::LibereRes(int32_t inWanted, int32_t)
{
    StStoreLock lock(fLock);
    int32_t total = 0;
    for (auto it = fMap.begin(); it != fMap.end() && total < inWanted;) {
        if (it->second.fPurgeable && it->second.fData != nullptr) {
            // The size has to be read while the handle still exists.
            total += GetHandleSize(it->second.fData);
            effhandle(it->second.fData);
            it = fMap.erase(it);
        } else {
            ++it;
        }
    }
    return total;
}

bool CPseudoResDB8Z::FindRes(char** inHandle)
{
    StStoreLock lock(fLock);
    return _FindEntry(inHandle) != nullptr;
}

bool CPseudoResDB8Z::GetNewResAttrs(char** inHandle, int32_t& outAttributes)
{
    // The attributes are 0 both for an unknown handle and for one without marks; the answer tells
    // the two apart.
    StStoreLock lock(fLock);
    CResEntry* entry = _FindEntry(inHandle);
    outAttributes = entry != nullptr ? entry->GetNewResAttrs() : 0;
    return entry != nullptr;
}

bool CPseudoResDB8Z::IsCrypted(char** inHandle)
{
    int32_t attributes = 0;
    return GetNewResAttrs(inHandle, attributes) && (attributes & kResAttr_Crypted) != 0;
}

// The mark belongs to the entry in memory, not to the record. A resource that is not loaded
// answers kPseudoRes_NotFound, and the mark is lost when its entry goes.
int16_t CPseudoResDB8Z::SetPurgeable(uint32_t inType, int32_t inID, bool inPurgeable)
{
    StStoreLock lock(fLock);
    auto it = fMap.find({inType, inID});
    if (it == fMap.end())
        return kPseudoRes_NotFound;
    it->second.fPurgeable = inPurgeable;
    return 0;
}

int16_t CPseudoResDB8Z::GetIndResAttributes(uint32_t, int32_t, int32_t*) { return 0; }

int16_t CPseudoResDB8Z::GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, true));
    if (!record) {
        outStamp = 0;
        return kPseudoRes_NotFound;
    }
    outStamp = uint32_t(FieldLong(record.Get(), kResField_Stamp));
    return 0;
}

// outTime is left alone when the answer is false. Clone counts on this to keep the null time of
// its info.
bool CPseudoResDB8Z::GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, true));
    if (!record)
        return false;
    const VValueSingle* v = record->GetFieldValue(kResField_ModificationTime);
    if (v == nullptr)
        return false;
    v->GetTime(outTime);
    return true;
}

int32_t CPseudoResDB8Z::CountRes(uint32_t inType)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    return sel ? sel->CountRecords() : 0;
}

int32_t CPseudoResDB8Z::CountRes()
{
    StStoreLock lock(fLock);
    if (!fTable || !fContext)
        return 0;
    StErrorDrop quiet;
    VError err = VE_OK;
    int32_t count = fTable->CountRecords(fContext.Get(), err);
    return count > 0 ? count : 0;
}

bool CPseudoResDB8Z::ActionRes(char** inHandle, int16_t inAction)
{
    // Handled before the lock is taken, because WriteResource manages the lock itself and gives it
    // up before it notifies.
    if (inAction == 6)
        return WriteResource(inHandle) == 0;
    StStoreLock lock(fLock);
    CResEntry* entry = _FindEntry(inHandle);
    if (entry == nullptr)
        return false;
    switch (inAction) {
        case 1:
            MacHandle_Lock(inHandle);
            return true;
        case 2:
            MacHandle_Unlock(inHandle);
            return true;
        case 3:
            // Marks the data and frees nothing yet. The memory goes when LibereRes asks for it or
            // when _SetDataInMap meets the entry.
            entry->fPurgeable = true;
            return true;
        case 4:
            entry->fPurgeable = false;
            return true;
        case 5:
            // Takes the entry out of the map without freeing the handle. It belongs to the caller
            // from then on, and the next GetRes makes a new one.
            fMap.erase({entry->fType, entry->fID});
            return true;
        default:
            return false;
    }
}

// Data that is little-endian already is left alone and answers 0; otherwise the answer is that of
// the swap routine.
int16_t CPseudoResDB8Z::SwapToNative(uint32_t inType, void* ioData, int32_t inSize, bool inLittleEndian)
{
    if (inLittleEndian)
        return 0;
    return int16_t(_SwapResource(true, inType, inSize, ioData));
}

// ---- free identifiers

namespace {
// The IDs of a selection sorted by ID (records that cannot be loaded are
// skipped).
std::vector<int32_t> SortedIDs(CDB8ZTable* inTable, CDB8ZBaseContext* inContext, CDB8ZSelection* inSelection)
{
    std::vector<int32_t> ids;
    if (inSelection == nullptr)
        return ids;
    VRefPtr<CDB8ZSortingCriteria> criteria = AdoptRef(inTable->NewSortingCriteria());
    VError err = VE_OK;
    // The searches for a free ID stop at the first gap, so they depend on ascending order.
    if (criteria->AddCriterion(inTable->GetField(kResField_ID), true))
        (void)inSelection->SortSelection(criteria.Get(), inContext, err);
    for (int32_t pos = 1; pos <= inSelection->CountRecords(); ++pos) {
        VRefPtr<CDB8ZRecord> record =
            AdoptRef(inTable->LoadRecord(inSelection->GetRecordID(pos), DB8Z_ReadOnly, inContext, err));
        if (record)
            ids.push_back(FieldLong(record.Get(), kResField_ID));
    }
    return ids;
}
}  // namespace

// Answers a 16-bit ID and reserves nothing, so two calls give the same ID until a resource is
// saved under it.
int16_t CPseudoResDB8Z::UniqueID(uint32_t inType, int16_t* outError)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    int32_t answer = 1;
    if (sel && !sel->IsEmpty()) {
        StErrorDrop quiet;
        int32_t count = sel->CountRecords();
        std::vector<int32_t> ids = SortedIDs(fTable.Get(), fContext.Get(), sel.Get());
        std::vector<int32_t> positive;
        for (int32_t id : ids) {
            // Zero and negative IDs are in use but take no part in the search, which runs upwards
            // from 1.
            if (id > 0)
                positive.push_back(id);
        }
        // Looks for the first place where the sorted IDs leave the run 1, 2, 3. With 1, 2 and 4
        // the value at j = 2 is not 3, so the answer is 3. With 1, 2 and 3 there is no gap, and 3
        // + 1 = 4 stands.
        answer = count + 1;
        for (size_t j = 0; j < positive.size(); ++j) {
            if (positive[j] != int32_t(j + 1)) {
                answer = int32_t(j + 1);
                break;
            }
        }
    }
    int16_t result = int16_t(answer);
    if (outError != nullptr)
        *outError = result == 0 ? kPseudoRes_NoFreeID : 0;
    return result;
}

// Reserves its answer in fReserved, so two calls in a row give different IDs before either
// resource is saved. A reservation ends when a later search meets a record with that ID, or with
// the store object.
int32_t CPseudoResDB8Z::UniqueID32(uint32_t inType, int16_t* outError)
{
    StStoreLock lock(fLock);
    std::unique_ptr<std::set<int32_t>>& slot = fReserved[inType];
    if (!slot)
        slot = std::make_unique<std::set<int32_t>>();
    std::set<int32_t>& reserved = *slot;
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    // 64 bits wide, so a step past 2,147,483,647 gives a value that the tests below can recognise
    // instead of overflowing.
    int64_t candidate = 1;
    {
        StErrorDrop quiet;
        std::vector<int32_t> ids = SortedIDs(fTable.Get(), fContext.Get(), sel.Get());
        // With records 1, 2 and 5 the candidate rises to 3 and the loop stops at 5, so 3 is
        // answered and reserved. If it is still unsaved at the next call, the search goes on after
        // 5 and answers 6.
        for (int32_t d : ids) {
            // The record itself now keeps this ID from being given out, so the reservation is no
            // longer needed.
            reserved.erase(d);
            if (d == candidate) {
                candidate = int64_t(d) + 1;
            } else if (d > candidate) {
                if (reserved.count(int32_t(candidate)) != 0)
                    candidate = int64_t(d) + 1;
                else
                    break;
            }
        }
    }
    // Steps over IDs promised but not yet saved: without records and with 1 and 2 reserved, the
    // answer is 3.
    while (candidate <= INT32_MAX && reserved.count(int32_t(candidate)) != 0)
        ++candidate;
    // 0 tells that no ID is left and comes with kPseudoRes_NoFreeID.
    int32_t answer = candidate > INT32_MAX ? 0 : int32_t(candidate);
    if (answer != 0)
        reserved.insert(answer);
    if (outError != nullptr)
        *outError = answer == 0 ? kPseudoRes_NoFreeID : 0;
    return answer;
}

// Finds the lowest positive ID that neither type uses. Nothing is reserved, and reservations made
// by UniqueID32 are not looked at, so the caller should save before asking again.
int32_t CPseudoResDB8Z::UniqueID32_TwoTypes(uint32_t inTypeA, uint32_t inTypeB, int16_t* outError)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelectionTwoTypes(inTypeA, inTypeB));
    int64_t candidate = 1;
    {
        StErrorDrop quiet;
        std::vector<int32_t> ids = SortedIDs(fTable.Get(), fContext.Get(), sel.Get());
        for (int32_t d : ids) {
            // An ID used by both types turns up twice; the second time it lies below the candidate
            // and is passed over, as negative IDs are. The IDs 1, 1, 2 and 4 take the candidate to
            // 2, then 3, and 4 ends the search.
            if (candidate >= d) {
                if (candidate == d)
                    ++candidate;
            } else {
                break;
            }
        }
    }
    int32_t answer = candidate > INT32_MAX ? 0 : int32_t(candidate);
    if (outError != nullptr)
        *outError = answer == 0 ? kPseudoRes_NoFreeID : 0;
    return answer;
}

// Reports each surplus record by type and ID, and in a writable store also renumbers or deletes
// it. A type and ID with three records is therefore listed twice.
void CPseudoResDB8Z::CheckDuplicateResources(const std::set<uint32_t>& inRenumberTypes,
                                             std::vector<std::pair<uint32_t, int32_t>>& outDuplicates)
{
    outDuplicates.clear();
    if (!fTable || !fContext)
        return;
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all = AdoptRef(fTable->AllRecords(fContext.Get(), err));
    if (!all)
        return;
    VRefPtr<CDB8ZSortingCriteria> criteria = AdoptRef(fTable->NewSortingCriteria());
    // Type and ID bring equal keys together, and the descending stamp puts the highest first. That
    // record is kept, and those after it count as duplicates.
    if (!criteria->AddCriterion(fTable->GetField(kResField_Type), true) ||
        !criteria->AddCriterion(fTable->GetField(kResField_ID), true) ||
        !criteria->AddCriterion(fTable->GetField(kResField_Stamp), false) ||
        !all->SortSelection(criteria.Get(), fContext.Get(), err))
        return;
    // The loop works on a copy of the record numbers, since it changes and deletes records of the
    // selection on its way.
    std::vector<int32_t> recordIDs = all->GetIDs();
    bool havePrevious = false;
    uint32_t previousType = 0;
    int32_t previousID = 0;
    for (int32_t recordID : recordIDs) {
        VRefPtr<CDB8ZRecord> record =
            AdoptRef(fTable->LoadRecord(recordID, fReadOnly ? DB8Z_ReadOnly : DB8Z_Lock, fContext.Get(), err));
        if (!record)
            continue;
        uint32_t type = uint32_t(FieldLong(record.Get(), kResField_Type));
        int32_t id = FieldLong(record.Get(), kResField_ID);
        if (havePrevious && type == previousType && id == previousID) {
            outDuplicates.emplace_back(type, id);
            if (!fReadOnly) {
                // A type in inRenumberTypes keeps the older data under a free ID; for other types
                // it is deleted. Of two records with ID 7 and stamps 9 and 4, the one with 9 stays
                // at 7 and the one with 4 moves or goes.
                if (inRenumberTypes.count(type) != 0) {
                    int16_t uerr = 0;
                    int32_t newID = UniqueID32(type, &uerr);
                    if (uerr == 0) {
                        (void)record->SetFieldValue(kResField_ID, VLong(newID));
                        (void)_SaveRecord(record.Get());
                    }
                } else {
                    // Releases the record, which was loaded with DB8Z_Lock, before it is deleted
                    // by number.
                    record = nullptr;
                    (void)fTable->DeleteRecord(recordID, fContext.Get());
                }
            }
            // The previous key stays as it is, so a third record of the same type and ID is
            // recognised too.
            continue;
        }
        havePrevious = true;
        previousType = type;
        previousID = id;
    }
    // Duplicates may have kept the unique index on type and ID from being made, so it is tried
    // again now that they have been dealt with.
    if (!fReadOnly && !outDuplicates.empty())
        (void)_CreateIndexes();
}

// ---- client cache

int16_t CPseudoResDB8Z::AddCachedResourceHandle(char** inHandle, uint32_t inType, int32_t inID,
                                                const VResourceInfo* inInfo, uint32_t inStamp)
{
    // The cached operations store the stamp they are given. They leave fStamp alone, notify no one
    // and log no removals. Here the store owns inHandle on success, while on failure it stays with
    // the caller.
    if (inHandle == nullptr)
        return kPseudoRes_Failed;
    StStoreLock lock(fLock);
    int16_t err = _AddResource(inType, inID, kAdd_WriteData, *inHandle, GetHandleSize(inHandle), inInfo, inStamp);
    if (err == 0) {
        _SetHandleInMap(inHandle, inType, inID);
        // Dropped without a look at whether the type is new, since the list is simply read again
        // when GetIndTyp needs it.
        fTypeCache.reset();
    }
    return err;
}

int16_t CPseudoResDB8Z::AddCachedResourceData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                              const VResourceInfo* inInfo, uint32_t inStamp)
{
    StStoreLock lock(fLock);
    int16_t err = _AddResource(inType, inID, kAdd_WriteData, inData, inSize, inInfo, inStamp);
    if (err == 0) {
        _SetDataInMap(inData, inSize, inType, inID);
        fTypeCache.reset();
    }
    return err;
}

// Records that a resource exists, with its name, stamp and time but without data. GetResBlob
// answers kPseudoRes_NoData for it, which tells a caller that the data has yet to be fetched.
int16_t CPseudoResDB8Z::AddCachedResourceNoData(uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                                uint32_t inStamp)
{
    StStoreLock lock(fLock);
    int16_t err = _AddResource(inType, inID, kAdd_NoData, nullptr, 0, inInfo, inStamp);
    _InvalidateDataInMap(inType, inID);
    fTypeCache.reset();
    return err;
}

int16_t CPseudoResDB8Z::NullifyCachedResourceData(uint32_t inType, int32_t inID, const VTime& inTime,
                                                  uint32_t inStamp)
{
    StStoreLock lock(fLock);
    // Comes before the look-up, so that memory stops giving out the old bytes even when no record
    // is found.
    _InvalidateDataInMap(inType, inID);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, false));
    if (!record)
        return kPseudoRes_NotFound;
    (void)record->SetFieldToNull(kResField_Data);
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(inStamp)));
    (void)record->SetFieldValue(kResField_ModificationTime, inTime);
    return _SaveRecord(record.Get()) ? 0 : kPseudoRes_Failed;
}

int16_t CPseudoResDB8Z::WriteCachedResource(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                            uint32_t inStamp, const VTime& inTime, const VString& inName)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, false));
    if (!record)
        return kPseudoRes_NotFound;
    if (record->SetFieldValue(kResField_Data, VBlobWithPtr(inData, inSize > 0 ? VSize(inSize) : 0)) != VE_OK)
        return kPseudoRes_Failed;
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(inStamp)));
    (void)record->SetFieldValue(kResField_ModificationTime, inTime);
    // A null name clears the field, while an empty one is stored as a value.
    if (inName.IsNull())
        (void)record->SetFieldToNull(kResField_Name);
    else
        (void)record->SetFieldValue(kResField_Name, inName);
    _SetDataInMap(inData, inSize, inType, inID);
    return _SaveRecord(record.Get()) ? 0 : kPseudoRes_Failed;
}

int16_t CPseudoResDB8Z::RemoveCachedResource(uint32_t inType, int32_t inID, bool inDispose)
{
    StStoreLock lock(fLock);
    _ModifForKind(inType, true);
    // Disposing frees the handle. Without it the handle remains valid for callers who still hold
    // it and is marked as not loaded. Either happens even if no record is found below.
    if (inDispose)
        _DisposeDataInMap(inType, inID);
    else
        _InvalidateDataInMap(inType, inID);
    int32_t recordID = _GetRecordID(inType, inID);
    if (recordID < 0)
        return kPseudoRes_NotFound;
    StErrorDrop quiet;
    return fTable->DeleteRecord(recordID, fContext.Get()) == VE_OK ? 0 : kPseudoRes_Failed;
}

int16_t CPseudoResDB8Z::RemoveCachedResources(uint32_t inType, bool inDispose)
{
    StStoreLock lock(fLock);
    _ModifForKind(inType, true);
    // The same choice as in RemoveCachedResource, here for each entry of the type.
    if (inDispose)
        _DisposeDataInMap(inType);
    else
        _InvalidateDataInMap(inType);
    VRefPtr<CDB8ZSelection> sel = AdoptRef(_BuildSelection(inType));
    if (!sel)
        return 0;
    StErrorDrop quiet;
    return fTable->DeleteRecords(sel.Get(), fContext.Get(), nullptr) == VE_OK ? 0 : kPseudoRes_Failed;
}

// Changes name and stamp alone. The data does not change, so a handle in memory stays loaded and
// the map needs no update.
int16_t CPseudoResDB8Z::SetCachedResourceName(uint32_t inType, int32_t inID, const VString& inName, uint32_t inStamp)
{
    StStoreLock lock(fLock);
    VRefPtr<CDB8ZRecord> record = AdoptRef(_LoadRecord(inType, inID, false));
    if (!record)
        return kPseudoRes_NotFound;
    (void)record->SetFieldValue(kResField_Name, inName);
    (void)record->SetFieldValue(kResField_Stamp, VLong(int32_t(inStamp)));
    return _SaveRecord(record.Get()) ? 0 : kPseudoRes_Failed;
}

}  // namespace ovak
