// Entities, entity collections and their language forms (see the header).
#include "platform/engine/DB8ZEntity.h"

#include <deque>
#include <unordered_map>

#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8ZRangedSelection.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Field values and JSON

VJSONValue DB8ZFieldValueToJSON(const VValueSingle* inValue, bool inDurationsInMilliseconds)
{
    // The null pointer is tested before IsNull, so a record that gives no value object and one
    // that holds a null value both come out as JSON null.
    if (inValue == nullptr || inValue->IsNull())
        return VJSONValue(JSON_null);
    switch (inValue->GetValueKind()) {
        case VK_BOOLEAN:
            return VJSONValue::Bool(inValue->GetBoolean());
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
        case VK_REAL:
        case VK_FLOAT:
            return VJSONValue(inValue->GetReal());
        // The casts here and in the duration and object cases rely on GetValueKind naming the
        // value's real class, as static_cast checks nothing at run time.
        case VK_TIME:
            return VJSONValue(*static_cast<const VTime*>(inValue));
        case VK_DURATION: {
            // Seconds unless the database writes times in milliseconds: the
            // reading side multiplies by 1000 in the same case.
            const double ms = double(static_cast<const VDuration*>(inValue)->ConvertToMilliseconds());
            // A duration of 1500 ms gives 1.5 by default and 1500 when milliseconds are asked for.
            // Dividing by 1000.0 rather than 1000 makes the fraction's survival plain.
            return VJSONValue(inDurationsInMilliseconds ? ms : ms / 1000.0);
        }
        case VK_OBJECT:
            return VJSONValue(static_cast<const VJSONObjectValue*>(inValue)->GetObject());
        case VK_STRING: {
            VString text;
            inValue->GetString(text);
            return VJSONValue(text);
        }
        default:
            return VJSONValue(JSON_null);
    }
}

VError DB8ZWriteFieldFromJSON(CDB8ZRecord* ioRecord, CDB8ZField* inField, const VJSONValue& inValue,
                              bool inDurationsInMilliseconds)
{
    const int16_t number = inField->GetPosInRec();
    // Null is dealt with before the type switch, so it empties a field of any type, even one the
    // switch has no case for.
    if (inValue.IsNull())
        return ioRecord->SetFieldToNull(number);
    switch (inField->GetTyp()) {
        case DB8Z_Bool:
            return inValue.IsBool() ? ioRecord->SetFieldValue(number, VBoolean(inValue.GetBool())) : VE_OK;
        case DB8Z_Byte:
        case DB8Z_Word:
        case DB8Z_Long:
        case DB8Z_Long8:
        case DB8Z_Real:
        case DB8Z_Float:
            // One VReal serves the integer and the real fields alike; no range check or rounding
            // is done at this point.
            return inValue.IsNumber() ? ioRecord->SetFieldValue(number, VReal(inValue.GetNumber())) : VE_OK;
        case DB8Z_Time: {
            const VString* text = inValue.GetStringPtr();
            VTime time;
            // Text that does not parse as a time is treated like a value of the wrong kind: the
            // field keeps what it had and no error comes back.
            if (text == nullptr || !time.FromJSONString(*text))
                return VE_OK;
            return ioRecord->SetFieldValue(number, time);
        }
        case DB8Z_Duration: {
            if (!inValue.IsNumber())
                return VE_OK;
            const double n = inValue.GetNumber();
            // The cast to int64_t cuts toward zero after scaling, so 2.0007 seconds is stored as
            // 2000 ms. The flag must match the one used when the value was read, or durations
            // shift by a factor of 1000.
            return ioRecord->SetFieldValue(number, VDuration(int64_t(inDurationsInMilliseconds ? n : n * 1000.0)));
        }
        case DB8Z_String:
        case DB8Z_Text: {
            const VString* text = inValue.GetStringPtr();
            return text != nullptr ? ioRecord->SetFieldValue(number, *text) : VE_OK;
        }
        case DB8Z_Object: {
            // The field's object value takes an object; other values are not written.
            if (!inValue.IsObject())
                return VE_OK;
            // Holds a reference to the object while the temporary field value is built from it and
            // written.
            VRefPtr<VJSONObject> object(inValue.GetObject());
            return ioRecord->SetFieldValue(number, VJSONObjectValue(object.Get()));
        }
        default:
            return VE_OK;
    }
}

// ---------------------------------------------------------------------------
// Entities

CDB8ZEntity* CDB8ZEntity::Load(CDB8ZTable* inTable, int32_t inRecordID, CDB8ZBaseContext* inContext, VError& outError)
{
    outError = VE_OK;
    // These two cases return null with outError still VE_OK, so a caller has to test the pointer
    // and not only the error.
    if (inTable == nullptr || inRecordID < 0)
        return nullptr;
    // The false argument makes the pointer take over the reference LoadRecord returned instead of
    // adding one. The entity's own member then holds the record after this local goes away.
    VRefPtr<CDB8ZRecord> record(inTable->LoadRecord(inRecordID, DB8Z_ReadOnly, inContext, outError), false);
    if (!record)
        return nullptr;
    return new CDB8ZEntity(record.Get());
}

bool CDB8ZEntity::GetAttribute(const VString& inName, VJSONValue& outValue) const
{
    VRefPtr<CDB8ZField> field(GetTable()->RetainFieldByName(inName), false);
    if (!field)
        return false;
    // Durations are given in seconds, the same choice SetAttribute makes, so a value read and set
    // back is unchanged: 1500 ms reads as 1.5 and 1.5 is written as 1500 ms.
    outValue = DB8ZFieldValueToJSON(fRecord->GetFieldValue(field->GetPosInRec()), false);
    return true;
}

bool CDB8ZEntity::SetAttribute(const VString& inName, const VJSONValue& inValue)
{
    VRefPtr<CDB8ZField> field(GetTable()->RetainFieldByName(inName), false);
    if (!field)
        return false;
    // A failed write leaves fTouches alone, and with it the stamp GetStamp computes as the
    // record's stamp plus fTouches.
    if (DB8ZWriteFieldFromJSON(fRecord.Get(), field.Get(), inValue, false) == VE_OK)
        ++fTouches;
    // True answers that the name is a field, whatever became of the write. EntityImpl turns false
    // into "not handled".
    return true;
}

void CDB8ZEntity::GetAttributeNames(std::vector<VString>& outNames) const
{
    outNames.clear();
    const CDB8ZTable* table = GetTable();
    // Field numbers start at 1 and run up to the count included. A number for which GetField gives
    // null is passed over, so the names can be fewer than CountFields.
    for (int16_t f = 1; f <= table->CountFields(); ++f)
        if (const CDB8ZField* field = table->GetField(f))
            outNames.push_back(field->GetName());
}

// ---------------------------------------------------------------------------
// Entity collections

CDB8ZEntityCollection::CDB8ZEntityCollection(CDB8ZTable* inTable, const CDB8ZSelection* inSelection)
    : fTable(inTable), fSelection(AdoptRef(new CDB8ZSelection(inTable->GetNum(), 3)))
{
    // Without a selection the new one stays empty, which is what the one-argument constructor
    // relies on when it passes null.
    if (inSelection != nullptr)
        fSelection->SetIDs(inSelection->GetIDs());
}

CDB8ZEntityCollection::CDB8ZEntityCollection(CDB8ZTable* inTable) : CDB8ZEntityCollection(inTable, nullptr) {}

int32_t CDB8ZEntityCollection::CountEntities(CDB8ZBaseContext*) const { return fSelection->CountRecords(); }

CDB8ZEntity* CDB8ZEntityCollection::RetainNthEntity(int32_t inPosition, CDB8ZBaseContext* inContext,
                                                    VError& outError) const
{
    outError = VE_OK;
    const int32_t id = GetRecordID(inPosition);
    // A negative ID means the position is outside the list: null comes back with VE_OK. A load
    // that fails sets outError, so the two cases can be told apart.
    return id >= 0 ? CDB8ZEntity::Load(fTable.Get(), id, inContext, outError) : nullptr;
}

bool CDB8ZEntityCollection::AddEntity(const CDB8ZEntity* inEntity)
{
    // Record IDs have meaning only within their table, so an entity of another table must be
    // refused: its ID would silently name a different record here. Tables are compared by pointer.
    if (inEntity == nullptr || inEntity->GetTable() != fTable.Get() || inEntity->GetRecordID() < 0)
        return false;
    if (!fSelection->AddRecordID(inEntity->GetRecordID()))
        return false;
    // Removing also counts up, so one addition followed by one removal gives 2, not 0.
    ++fModifications;
    return true;
}

bool CDB8ZEntityCollection::RemoveEntityAt(int32_t inPosition)
{
    // Positions are 0-based here and 1-based in the selection: position 0 removes record 1.
    // GetRecordID makes the same shift.
    if (!fSelection->RemoveRecordAt(inPosition + 1))
        return false;
    ++fModifications;
    return true;
}

VError CDB8ZEntityCollection::Update(CDB8ZBaseContext* inContext)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all(fTable->AllRecords(inContext, err), false);
    // When the table's records cannot be had, the list is left as it was and the engine's error is
    // returned.
    if (!all)
        return err;
    // The set answers "is this ID still in the table" by ID, so one pass over the list is enough.
    // The pass keeps the order, and a record held twice is kept or dropped in both places.
    VRefPtr<CDB8ZSet> present(all->NewSet(), false);
    std::vector<int32_t> kept;
    kept.reserve(fSelection->GetIDs().size());
    for (int32_t id : fSelection->GetIDs())
        if (present->IsOn(id))
            kept.push_back(id);
    // The kept IDs are a filtered copy in the same order, so equal sizes mean nothing was dropped.
    // The list is then not rewritten.
    if (kept.size() != fSelection->GetIDs().size())
        fSelection->SetIDs(std::move(kept));
    return VE_OK;
}

CDB8ZEntityCollection* CDB8ZEntityCollection::OrderBy(const VString& inOrderBy, CDB8ZBaseContext* inContext,
                                                      const CDB8ZRangedSelection* inKeep,
                                                      VRefPtr<CDB8ZRangedSelection>* outKept, VError& outError,
                                                      VProgressIndicator* inProgress) const
{
    outError = VE_OK;
    VRefPtr<CDB8ZSortingCriteria> criteria(fTable->NewSortingCriteria(), false);
    // Keys: "path", "path ", "path ASC", "path DESC" (spaces around are
    // not part of the path).
    std::vector<VString> keys;
    inOrderBy.GetSubStrings(UniChar(','), keys, false);
    for (const VString& key : keys) {
        std::vector<VString> words;
        key.GetSubStrings(UniChar(' '), words, false);
        bool ascending = true;
        if (words.size() == 2 && words[1].EqualToString(VString("DESC"), false))
            ascending = false;
        else if (words.size() == 2 && !words[1].EqualToString(VString("ASC"), false))
            words.clear();
        VRefPtr<CDB8ZField> field(words.empty() || words.size() > 2 ? nullptr : fTable->RetainFieldByName(words[0]),
                                  false);
        if (!field || !criteria->AddCriterion(field.Get(), ascending)) {
            outError = db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
            return nullptr;
        }
    }
    // With no keys the loop above never ran and raised nothing, so the empty text has to be
    // refused here, before a sort with no criteria.
    if (keys.empty()) {
        outError = db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
        return nullptr;
    }
    // The session covers the keys' reading and the sort, then the entities
    // are placed; a stop asked before the placing abandons the order.
    const int64_t count = int64_t(fSelection->GetIDs().size());
    // Ending the session in the destructor closes it on each way out below, the early returns
    // included. Both ends do nothing when no progress was given.
    struct Session {
        VProgressIndicator* fProgress;
        Session(VProgressIndicator* inProgress, int64_t inMax) : fProgress(inProgress)
        {
            if (fProgress != nullptr)
                fProgress->BeginSession(inMax, VString());
        }
        ~Session()
        {
            if (fProgress != nullptr)
                fProgress->EndSession();
        }
        bool Stopped() const { return fProgress != nullptr && fProgress->IsInterruptionRequested(); }
    } session(inProgress, count);
    // The sort works on a copy of the list, so this collection keeps its order whether the sort
    // succeeds, fails or is stopped.
    VRefPtr<CDB8ZEntityCollection> sorted = AdoptRef(new CDB8ZEntityCollection(fTable.Get(), fSelection.Get()));
    // The tests run left to right: a stop already asked skips the sort, and progress is reported
    // only once the sort has succeeded. A false from Progress also abandons the order.
    if (session.Stopped() || !sorted->fSelection->SortSelection(criteria.Get(), inContext, outError) ||
        (inProgress != nullptr && !inProgress->Progress(count))) {
        // An error set by the sort is kept; otherwise the refusal is reported as an interruption.
        if (outError == VE_OK)
            outError = db8z_ThrowError(DB8Z_ERR_INTERRUPTED);
        return nullptr;
    }
    // Example: IDs 7, 9, 7 sort to 7, 7, 9. The old places are 0 and 2 for 7, and 1 for 9, so
    // moved becomes 0, 2, 1. A kept position 1 follows record 9 to position 2.
    if (inKeep != nullptr && outKept != nullptr) {
        // The sort is stable, so the copies of one record keep their order:
        // the k-th copy before is the k-th copy after.
        std::unordered_map<int32_t, std::deque<int64_t>> before;
        const std::vector<int32_t>& ids = fSelection->GetIDs();
        for (size_t p = 0; p < ids.size(); ++p)
            before[ids[p]].push_back(int64_t(p));
        std::vector<int64_t> moved(ids.size(), 0);
        const std::vector<int32_t>& now = sorted->fSelection->GetIDs();
        for (size_t p = 0; p < now.size(); ++p) {
            std::deque<int64_t>& places = before[now[p]];
            // Taking the front needs a place left for each sorted ID. This holds because the sort
            // only reorders the copied IDs, so each ID occurs as often after as before.
            moved[size_t(places.front())] = int64_t(p);
            places.pop_front();
        }
        *outKept = AdoptRef(new CDB8ZRangedSelection());
        // Positions beyond the list are dropped. A negative one turns into a huge size_t and fails
        // the same test.
        for (int64_t p : inKeep->GetPositions())
            if (size_t(p) < moved.size())
                (*outKept)->Add(moved[size_t(p)]);
    }
    // Gives the caller the reference, which would otherwise be released on return.
    return sorted.Forget();
}

CDB8ZEntityCollection* CDB8ZEntityCollection::NewFromPositions(const CDB8ZRangedSelection& inPositions) const
{
    std::vector<int32_t> ids;
    const std::vector<int32_t>& all = fSelection->GetIDs();
    // Example: from IDs 5, 8, 2 the positions 0 and 2 give 5, 2. Positions outside the list are
    // skipped, so the new collection can be shorter than the positions held.
    for (int64_t p : inPositions.GetPositions())
        if (size_t(p) < all.size())
            ids.push_back(all[size_t(p)]);
    auto* made = new CDB8ZEntityCollection(fTable.Get());
    made->fSelection->SetIDs(std::move(ids));
    return made;
}

CDB8ZSelection* CDB8ZEntityCollection::NewSelection() const { return fSelection->Clone(); }

// ---------------------------------------------------------------------------
// The language forms

namespace {

// The implementation of an entity collection's object: "length" is its
// count; everything else is a plain object's.
class EntityCollectionImpl : public IJSONObject {
public:
    explicit EntityCollectionImpl(CDB8ZEntityCollection* inCollection) : fCollection(inCollection) {}
    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        if (!inName.EqualToStringRaw(VString("length")))
            return kJSONImpl_NotHandled;
        // CountEntities does not use its context, so null can be passed. The count is read at each
        // access and follows later additions and removals.
        outValue = VJSONValue(double(fCollection->CountEntities(nullptr)));
        return kJSONImpl_Handled;
    }
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        outNames.assign(1, VString("length"));
        return true;
    }
    // One selection per object: a copy of the object is the same object.
    bool IJSON_IsSharable() const override { return false; }
    // Shared with the code that made the object, not copied, and kept alive as long as this
    // implementation lives.
    VRefPtr<CDB8ZEntityCollection> fCollection;
};

// The implementation of an entity's object: the fields by name.
class EntityImpl : public IJSONObject {
public:
    explicit EntityImpl(CDB8ZEntity* inEntity) : fEntity(inEntity) {}
    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        // Only the field names of the table are answered here; for other names the entity returns
        // false and leaves outValue unset.
        return fEntity->GetAttribute(inName, outValue) ? kJSONImpl_Handled : kJSONImpl_NotHandled;
    }
    int IJSON_SetProperty(VJSONObject*, const VString& inName, const VJSONValue& inValue) override
    {
        return fEntity->SetAttribute(inName, inValue) ? kJSONImpl_Handled : kJSONImpl_NotHandled;
    }
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        fEntity->GetAttributeNames(outNames);
        return true;
    }
    bool IJSON_IsSharable() const override { return false; }
    VRefPtr<CDB8ZEntity> fEntity;
};

}   // namespace

VJSONObject* CDB8ZManager::NewEntityCollectionObject(CDB8ZEntityCollection* inCollection) const
{
    if (inCollection == nullptr)
        return nullptr;
    // The implementation is held only until return; the JSON object must keep its own reference,
    // and through it the collection.
    VRefPtr<EntityCollectionImpl> impl = AdoptRef(new EntityCollectionImpl(inCollection));
    return new VJSONObject(impl.Get());
}

VJSONObject* CDB8ZManager::NewEntityObject(CDB8ZEntity* inEntity) const
{
    if (inEntity == nullptr)
        return nullptr;
    VRefPtr<EntityImpl> impl = AdoptRef(new EntityImpl(inEntity));
    return new VJSONObject(impl.Get());
}

CDB8ZEntityCollection* CDB8ZManager::RetainEntityCollection(const VJSONValue& inValue) const
{
    const VJSONObject* object = inValue.IsObject() ? inValue.GetObject() : nullptr;
    // The cast on the implementation's class is what recognizes a collection: a plain object, an
    // entity's object or a value that is no object gives null.
    const auto* impl = object != nullptr ? dynamic_cast<const EntityCollectionImpl*>(object->GetImpl()) : nullptr;
    return impl != nullptr ? RetainRefCountable(impl->fCollection.Get()) : nullptr;
}

CDB8ZEntity* CDB8ZManager::RetainEntity(const VJSONValue& inValue) const
{
    const VJSONObject* object = inValue.IsObject() ? inValue.GetObject() : nullptr;
    const auto* impl = object != nullptr ? dynamic_cast<const EntityImpl*>(object->GetImpl()) : nullptr;
    // The entity returned is the one the object holds, with an added reference that the caller
    // must release. Changes made to it show through the object.
    return impl != nullptr ? RetainRefCountable(impl->fEntity.Get()) : nullptr;
}

}   // namespace ovak
