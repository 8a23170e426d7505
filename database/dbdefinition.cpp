// Structure names, field attributes and relations over table proxies: the
// answers come from the engine's names and extra properties bags, read with
// the catalog keys and their defaults.
#include "database/dbdefinition.h"

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

// The field's extra properties; null for no bag or no field.
VRefPtr<VValueBag> db_FieldExtra(VDB8ZTableProxy* inProxy, short inField)
{
    return VDB8ZTableProxy::GetFieldExtraProperties(inProxy, inField);
}

// The text of the child element inName of a bag whose "format" is inFormat
// (any child when inFormat is null); null when none.
VValueBag* db_FindChild(const VValueBag* inBag, const StPackedDictionaryKey& inName, const char* inFormat)
{
    const VBagArray* children = inBag != nullptr ? inBag->GetElements(inName) : nullptr;
    if (children == nullptr)
        return nullptr;
    // Bag arrays count from 1. The child is returned as a plain pointer, so callers keep the bag
    // referenced while they use it.
    for (VIndex i = 1; i <= children->GetCount(); ++i) {
        VValueBag* child = children->GetNth(i);
        if (inFormat == nullptr)
            return child;
        VString format;
        if (child->GetString(DB8ZBagKeys::format, format) && format.EqualToStringRaw(VString(inFormat)))
            return child;
    }
    return nullptr;
}

bool db_GetCommentText(const VValueBag* inBag, VString& outText)
{
    // Only the rtf child is read. A bag whose comment has nothing but a text child counts as
    // having none, and outText is emptied.
    VValueBag* comment = db_FindChild(inBag, DB8ZBagKeys::comment, "rtf");
    if (comment != nullptr && comment->GetString(VValueBag::CDataAttributeName, outText))
        return true;
    outText.Clear();
    return false;
}

// Sets the text of the "comment" child of that format, adding it when
// missing; false when memory runs out.
bool db_SetCommentText(VValueBag* ioBag, const char* inFormat, const VString& inText)
{
    VValueBag* comment = db_FindChild(ioBag, DB8ZBagKeys::comment, inFormat);
    if (comment != nullptr)
        return comment->SetString(VValueBag::CDataAttributeName, inText);
    VRefPtr<VValueBag> added(new VValueBag, false);
    // The child gets its format and text before it joins the bag, so a failure here leaves ioBag
    // as it was.
    if (!added->SetString(DB8ZBagKeys::format, VString(inFormat)) ||
        !added->SetString(VValueBag::CDataAttributeName, inText))
        return false;
    return ioBag->AddElement(DB8ZBagKeys::comment, added.Get());
}

CDB8ZField* db_LiveField(VDB8ZTableProxy* inProxy, short inField)
{
    const VDB8ZTableProxy::critere* rec = inProxy != nullptr ? inProxy->_GetFieldRecord(inField) : nullptr;
    return rec != nullptr ? rec->field : nullptr;
}

VRefPtr<VValueBag> db_RelationExtra(VDB8ZTableProxy* inProxy, short inField)
{
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(inProxy, inField), false);
    if (!relation)
        return nullptr;
    return VRefPtr<VValueBag>(relation->RetainExtraProperties(), false);
}

// The strings of the "FieldType" group by kind (0-based), -1 for none.
int db_FieldKindNameIndex(unsigned char inKind)
{
    // Kinds that share a name share an index: 0 and 24 give 0, 2 and 33 give 1. The results are
    // positions in the ordered FieldType strings that GetFieldKindName reads, so the two must stay
    // in step.
    switch (inKind) {
        case 0: case 24: return 0;
        case 2: case 33: return 1;
        case 1: return 2;
        case 8: return 3;
        case 9: return 4;
        case 4: return 5;
        case 11: return 6;
        case 6: return 7;
        case 3: case 10: return 8;
        case 7: return 9;
        case 30: return 10;
        case 35: return 11;
        case 25: return 12;
        case 38: return 13;
        default: return -1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Names and lookups

void GetCanonicalObjectPath(const VString& inObject, const VString& inForm, VDB8ZTableProxy* inTable,
                            std::vector<VString>& outParts)
{
    outParts.clear();
    // Either name being empty leaves outParts empty. Otherwise the order is object, form, table,
    // for example Name, Input and [People]; without a table there are two parts.
    if (inObject.IsEmpty() || inForm.IsEmpty())
        return;
    outParts.push_back(inObject);
    outParts.push_back(inForm);
    if (inTable != nullptr) {
        VString name;
        GetDecoratedTableName(inTable, name);
        outParts.push_back(name);
    }
}

void GetDecoratedTableName(VDB8ZTableProxy* inProxy, VString& outName)
{
    VString name;
    short masterField = 0;
    VDB8ZTableProxy* master = GetMasterCritHandle(inProxy, &masterField);
    // A table with a master is shown through the master's field: [People]Children, where People is
    // the master table and Children its field masterField. Any other table is just [People].
    if (master != nullptr) {
        VDB8ZTableProxy::GetName(master, name);
        VString fieldName;
        VDB8ZTableProxy::GetFieldName(master, masterField, fieldName);
        outName = VString("[");
        outName += name;
        outName += "]";
        outName += fieldName;
        return;
    }
    VDB8ZTableProxy::GetName(inProxy, name);
    outName = VString("[");
    outName += name;
    outName += "]";
}

void GetDecoratedFieldName(VDB8ZTableProxy* inProxy, short inField, VString& outName)
{
    GetDecoratedTableName(inProxy, outName);
    // Field 0 leaves the table name alone. Otherwise a plain field gives [People]Name, and a field
    // of a subtable gets an apostrophe first, as in [People]Children'Name.
    if (inField == 0)
        return;
    VString fieldName;
    VDB8ZTableProxy::GetFieldName(inProxy, inField, fieldName);
    if (inProxy != nullptr && inProxy->IsSubTableProxy())
        outName += VString("'");
    outName += fieldName;
}

short FindFieldNoByName(VDB8ZTableProxy* inProxy, const VString& inName)
{
    return inProxy != nullptr ? inProxy->FindFieldNoByName(inName) : 0;
}

short GetFirstVisibleFieldNo(VDB8ZTableProxy* inProxy)
{
    if (inProxy == nullptr)
        return 0;
    std::vector<short> fields;
    inProxy->GetValidFields(fields);
    for (short n : fields) {
        if (IsFieldVisible(inProxy, n))
            return n;
    }
    return 0;
}

void GetFieldKindName(unsigned char inKind, VString& ioName)
{
    int index = db_FieldKindNameIndex(inKind);
    V8ZDatabase* database = db_GetHostDatabase();
    // On each failure, here and below, ioName keeps the text it came with, so a caller can put a
    // fallback there first. The size test covers a group with fewer strings than the index needs.
    if (index < 0 || database == nullptr)
        return;
    std::vector<VString> names;
    if (!database->GetOrderedStringsOfGroup(VString("FieldType"), names) || size_t(index) >= names.size())
        return;
    ioName = names[size_t(index)];
}

// ---------------------------------------------------------------------------
// Renaming and checking

VError SetTableName(VDB8ZTableProxy* inProxy, const VString& inName, V8ZDatabase* inDatabase,
                    CDB8ZBaseContext* inContext)
{
    VRefPtr<CDB8ZTable> table(inProxy != nullptr ? inProxy->RetainDB8ZTable() : nullptr, false);
    if (!table)
        return VE_UNKNOWN_ERROR;
    // own is declared outside the block so that a context made here lives through SetName. With
    // neither a context nor a database that has a base, inContext stays null and is passed on as
    // it is.
    VRefPtr<CDB8ZBaseContext> own;
    if (inContext == nullptr && inDatabase != nullptr && inDatabase->GetDB8ZBase() != nullptr) {
        own = VRefPtr<CDB8ZBaseContext>(inDatabase->GetDB8ZBase()->NewContext(), false);
        inContext = own.Get();
    }
    return table->SetName(inName, inContext);
}

bool IsGoodTableName(const VString& inName, bool inAlert, VDB8ZTableProxy* inTable)
{
    V8ZDatabase* database = db_GetHostDatabase();
    CDB8ZBase* base = database != nullptr ? database->GetDB8ZBase() : nullptr;
    VRefPtr<CDB8ZTable> table(inTable != nullptr ? inTable->RetainDB8ZTable() : nullptr, false);
    // A question, not a failure: the engine's refusal is not left on the
    // error stack. The alerts for a refused name belong to the design
    // environment, which a built application does not have.
    StErrorDrop dropped;
    bool good = CDB8ZManager::Get()->IsValidTableNameInBase(inName, base, table.Get()) == VE_OK;
    return good;
}

// A lock returned here must be given back with UnlockTableDefinition on the same context, as
// SetTableDefaultFormNames does. Null means there was no context, no table or no lock from the
// engine. Wait kind 2 passes -1 to the engine, and every other kind passes 0.
CDB8ZTableDefinitionLock* AcquireTable(CDB8ZBaseContext* inContext, VDB8ZTableProxy* inProxy, unsigned char inMode,
                                       unsigned int inWaitKind)
{
    VRefPtr<CDB8ZTable> table(inProxy != nullptr ? inProxy->RetainDB8ZTable() : nullptr, false);
    if (inContext == nullptr || !table)
        return nullptr;
    VValueBag holder;
    return inContext->LockTableDefinition(table.Get(), inMode, inWaitKind == 2 ? -1 : 0, &holder);
}

// ---------------------------------------------------------------------------
// Field attributes

bool IsFieldEnterable(VDB8ZTableProxy* inProxy, short inField)
{
    // The holder returned by db_FieldExtra is a temporary that lives to the end of the full
    // expression, so the plain pointer from Get stays valid while the key is read. Splitting the
    // expression would need a named holder, as GetFieldLegacyAttributes has.
    return DB8ZBagKeys::enterable.Get(db_FieldExtra(inProxy, inField).Get());
}

bool IsFieldModifiable(VDB8ZTableProxy* inProxy, short inField)
{
    return DB8ZBagKeys::modifiable.Get(db_FieldExtra(inProxy, inField).Get());
}

bool IsFieldMandatory(VDB8ZTableProxy* inProxy, short inField)
{
    return DB8ZBagKeys::mandatory.Get(db_FieldExtra(inProxy, inField).Get());
}

bool IsFieldVisible(VDB8ZTableProxy* inProxy, short inField)
{
    return DB8ZBagKeys::visible.Get(db_FieldExtra(inProxy, inField).Get());
}

bool IsFieldEnumerated(VDB8ZTableProxy* inProxy, short inField, int* outListID)
{
    // -1 stands for no list, and outListID receives it too, so the id is meaningful only when the
    // result is true.
    int id = DB8ZBagKeys::enumeration_id.Get(db_FieldExtra(inProxy, inField).Get());
    if (outListID != nullptr)
        *outListID = id;
    return id != -1;
}

bool IsFieldMultiLine(VDB8ZTableProxy* inProxy, short inField)
{
    VString mode = DB8ZBagKeys::multi_line.Get(db_FieldExtra(inProxy, inField).Get());
    // The stored mode is text with three outcomes: "default" follows the field kind and gives true
    // for kind 2 alone, "true" gives true, and any other text gives false.
    if (mode.EqualToStringRaw(VString("default")))
        return VDB8ZTableProxy::GetFieldKind(inProxy, inField, nullptr, false) == 2;
    return mode.EqualToStringRaw(VString("true"));
}

// Packs the attributes into 16 bits; bits 14 and 15 come from the proxy and the others from one
// read of the extra properties. Bit 8 is inverted: it is set when the field is hidden. A visible,
// enterable and modifiable field with no other attribute gives bits 10 and 11, 0x0C00; making it
// mandatory, unique and indexed adds bits 13 to 15, for 0xEC00.
uint16_t GetFieldLegacyAttributes(VDB8ZTableProxy* inProxy, short inField)
{
    VRefPtr<VValueBag> extra = db_FieldExtra(inProxy, inField);
    uint16_t word = 0;
    if (DB8ZBagKeys::entry_autofill.Get(extra.Get()))
        word |= 1u << 0;
    if (!DB8ZBagKeys::visible.Get(extra.Get()))
        word |= 1u << 8;
    if (DB8ZBagKeys::enterable.Get(extra.Get()))
        word |= 1u << 10;
    if (DB8ZBagKeys::modifiable.Get(extra.Get()))
        word |= 1u << 11;
    if (DB8ZBagKeys::enumeration_id.Get(extra.Get()) != -1)
        word |= 1u << 12;
    if (DB8ZBagKeys::mandatory.Get(extra.Get()))
        word |= 1u << 13;
    if (VDB8ZTableProxy::IsFieldUnique(inProxy, inField))
        word |= 1u << 14;
    if (VDB8ZTableProxy::IsFieldIndexedOrPending(inProxy, inField))
        word |= 1u << 15;
    return word;
}

bool GetFieldTipText(VDB8ZTableProxy* inProxy, short inField, VString& outText)
{
    VRefPtr<VValueBag> extra = db_FieldExtra(inProxy, inField);
    // A null format takes the first tip child whatever its format. If that one has no text, later
    // children are not tried.
    VValueBag* tip = db_FindChild(extra.Get(), DB8ZBagKeys::tip, nullptr);
    if (tip != nullptr && tip->GetString(VValueBag::CDataAttributeName, outText))
        return true;
    outText.Clear();
    return false;
}

bool IsFieldStyledText(VDB8ZTableProxy* inProxy, short inField)
{
    CDB8ZField* field = db_LiveField(inProxy, inField);
    return field != nullptr && field->IsStyledText();
}

// ---------------------------------------------------------------------------
// Comments

bool GetTableComment(VDB8ZTableProxy* inProxy, VString& outText)
{
    VRefPtr<CDB8ZTable> table(inProxy != nullptr ? inProxy->RetainDB8ZTable() : nullptr, false);
    VRefPtr<VValueBag> extra(table ? table->RetainExtraProperties() : nullptr, false);
    return db_GetCommentText(extra.Get(), outText);
}

bool GetFieldComment(VDB8ZTableProxy* inProxy, short inField, VString& outText)
{
    return db_GetCommentText(db_FieldExtra(inProxy, inField).Get(), outText);
}

void SetTableComment(VDB8ZTableProxy* inProxy, VString& inRTFText, VString& inPlainText, CDB8ZBaseContext* inContext)
{
    VRefPtr<CDB8ZTable> table(inProxy != nullptr ? inProxy->RetainDB8ZTable() : nullptr, false);
    if (!table)
        return;
    VRefPtr<VValueBag> extra(table->RetainExtraProperties(), false);
    // The edits go to a clone, or to a new bag when the table has none, and are handed to the
    // table through SetExtraProperties. Both texts go into the same copy, so the second call
    // carries the rtf comment as well.
    VRefPtr<VValueBag> copy(extra ? extra->Clone() : new VValueBag, false);
    if (db_SetCommentText(copy.Get(), "rtf", inRTFText))
        (void)table->SetExtraProperties(copy.Get());
    if (db_SetCommentText(copy.Get(), "text", inPlainText))
        (void)table->SetExtraProperties(copy.Get());
}

void SetFieldComment(VDB8ZTableProxy* inProxy, short inField, VString& inRTFText, VString& inPlainText,
                     CDB8ZBaseContext* inContext)
{
    CDB8ZField* field = db_LiveField(inProxy, inField);
    // The order of the two tests matters: db_LiveField returns null without a proxy, so a non-null
    // field means inProxy can be used for the count.
    if (field == nullptr || inProxy->GetFieldCount() < inField)
        return;
    VRefPtr<VValueBag> extra(field->RetainExtraProperties(), false);
    VRefPtr<VValueBag> copy(extra ? extra->Clone() : new VValueBag, false);
    if (db_SetCommentText(copy.Get(), "rtf", inRTFText))
        (void)field->SetExtraProperties(copy.Get());
    if (db_SetCommentText(copy.Get(), "text", inPlainText))
        (void)field->SetExtraProperties(copy.Get());
}

// ---------------------------------------------------------------------------
// Default forms

VString GetTableDefaultFormName(VDB8ZTableProxy* inProxy, bool inInput)
{
    if (inProxy == nullptr)
        return VString();
    V8ZDatabase* database = inProxy->GetDatabase();
    // A project, or a table without a database, has its form names as text in the table's extra
    // properties. Otherwise the form list holds default ids that must be turned into names.
    if (database == nullptr || database->IsProject()) {
        VRefPtr<CDB8ZTable> table(inProxy->RetainDB8ZTable(), false);
        VRefPtr<VValueBag> extra(table ? table->RetainExtraProperties() : nullptr, false);
        return inInput ? DB8ZBagKeys::input_form.Get(extra.Get()) : DB8ZBagKeys::output_form.Get(extra.Get());
    }
    auto* forms = dynamic_cast<VFormList_resource*>(database->GetTableFormList(inProxy));
    VString name;
    if (forms != nullptr) {
        int32_t id = inInput ? forms->GetDefaultInputFormID() : forms->GetDefaultOutputFormID();
        // Id 0 means no default form, and name stays empty, as it does when the list is not a
        // VFormList_resource.
        if (id != 0)
            (void)forms->GetFormNameFromID(id, name);
    }
    return name;
}

bool SetTableDefaultFormNames(VDB8ZTableProxy* inProxy, const VString* inOutputForm, const VString* inInputForm)
{
    if (inProxy == nullptr)
        return false;
    V8ZDatabase* database = inProxy->GetDatabase();
    VRefPtr<CDB8ZTable> table(inProxy->RetainDB8ZTable(), false);
    if (database == nullptr || !table)
        return false;
    if (!database->IsProject()) {
        auto* forms = dynamic_cast<VFormList_resource*>(database->GetTableFormList(inProxy));
        if (forms == nullptr)
            return false;
        int32_t output = inOutputForm != nullptr ? forms->GetFormIDFromName(*inOutputForm) : 0;
        int32_t input = inInputForm != nullptr ? forms->GetFormIDFromName(*inInputForm) : 0;
        // Null pointers are passed for the names the caller left out, so the 0 given to them above
        // is never handed over as a form id.
        return forms->SetDefaultForms(inOutputForm != nullptr ? &output : nullptr,
                                      inInputForm != nullptr ? &input : nullptr);
    }
    CDB8ZBase* base = table->GetOwner();
    // The lock is taken on this context and released through it, so the context has to outlive the
    // lock.
    VRefPtr<CDB8ZBaseContext> context(base != nullptr ? base->NewContext() : nullptr, false);
    if (!context)
        return false;
    CDB8ZTableDefinitionLock* lock = AcquireTable(context.Get(), inProxy, 0, 1);
    if (lock == nullptr)
        return false;
    // The properties are read once the lock is held. Cloning them earlier could write back a bag
    // that misses a change made in between.
    VRefPtr<VValueBag> extra(table->RetainExtraProperties(), false);
    VRefPtr<VValueBag> copy(extra ? extra->Clone() : new VValueBag, false);
    // A null name leaves its key in the copy untouched, so one default form can be changed without
    // the other.
    if (inOutputForm != nullptr)
        DB8ZBagKeys::output_form.Set(copy.Get(), *inOutputForm);
    if (inInputForm != nullptr)
        DB8ZBagKeys::input_form.Set(copy.Get(), *inInputForm);
    VError err = table->SetExtraProperties(copy.Get());
    // The unlock comes before the result is tested, so a refused change also releases the table. A
    // return added between AcquireTable and this line would have to unlock first.
    context->UnlockTableDefinition(lock);
    return err == VE_OK;
}

// ---------------------------------------------------------------------------
// Many-to-one relations

CDB8ZRelation* RetainManyToOneDB8ZRelation(VDB8ZTableProxy* inProxy, short inField)
{
    // The relation comes back with a reference that the caller must release, which the callers
    // here do by giving it to a VRefPtr. The field's own reference ends with this function.
    VRefPtr<CDB8ZField> field(inProxy != nullptr ? inProxy->RetainDB8ZField(inField) : nullptr, false);
    return field ? field->RetainManyToOneRelation() : nullptr;
}

bool GetFieldLinkDestination(VDB8ZTableProxy* inProxy, short inField, VDB8ZTableProxy** outTable, short* outField)
{
    VDB8ZTableProxy* table = nullptr;
    short number = 0;
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(inProxy, inField), false);
    CDB8ZField* dest = relation ? relation->GetDestination() : nullptr;
    // dest is a plain pointer got through relation, which stays referenced until the function
    // ends. The outputs are set only when the destination's table has a proxy and the field exists
    // there, so a table is never returned without its field number.
    if (dest != nullptr && dest->GetOwner() != nullptr) {
        VDB8ZTableProxy* proxy = GetCritHandle(dest->GetOwner()->GetNum());
        short n = dest->GetPosInRec();
        if (proxy != nullptr && n >= 1 && proxy->FieldExists(n)) {
            table = proxy;
            number = n;
        }
    }
    // Both outputs are written on failure as well, as null and 0, and either pointer may be null
    // when the caller does not need that value.
    if (outTable != nullptr)
        *outTable = table;
    if (outField != nullptr)
        *outField = number;
    return table != nullptr;
}

VRefPtr<VValueBag> GetFieldLinkExtraProperties(VDB8ZTableProxy* inProxy, short inField)
{
    return db_RelationExtra(inProxy, inField);
}

bool IsFieldLinkAutoFill(VDB8ZTableProxy* inProxy, short inField)
{
    return DB8ZBagKeys::entry_autofill.Get(db_RelationExtra(inProxy, inField).Get());
}

bool IsFieldLinkAutoWildChar(VDB8ZTableProxy* inProxy, short inField)
{
    return DB8ZBagKeys::entry_wildchar.Get(db_RelationExtra(inProxy, inField).Get());
}

bool IsFieldLinkAutoCreate(VDB8ZTableProxy* inProxy, short inField)
{
    return DB8ZBagKeys::entry_create.Get(db_RelationExtra(inProxy, inField).Get());
}

bool GetFieldLinkChoiceField(CDB8ZRelation* inRelation, VDB8ZTableProxy** outTable, short* outField)
{
    VDB8ZTableProxy* table = nullptr;
    short number = 0;
    if (inRelation != nullptr) {
        VRefPtr<VValueBag> extra(inRelation->RetainExtraProperties(), false);
        int choice = DB8ZBagKeys::choice_field.Get(extra.Get());
        CDB8ZField* dest = inRelation->GetDestination();
        VDB8ZTableProxy* proxy =
            dest != nullptr && dest->GetOwner() != nullptr ? GetCritHandle(dest->GetOwner()->GetNum()) : nullptr;
        // The stored number picks a field of the destination table. Its range is tested before it
        // is narrowed to short: 65537 would otherwise turn into 1 and could name an existing
        // field.
        if (choice >= 1 && choice <= 32767 && proxy != nullptr && proxy->FieldExists(short(choice))) {
            table = proxy;
            number = short(choice);
        }
    }
    if (outTable != nullptr)
        *outTable = table;
    if (outField != nullptr)
        *outField = number;
    return table != nullptr;
}

bool GetFieldLinkChoiceField(VDB8ZTableProxy* inProxy, short inField, VDB8ZTableProxy** outTable, short* outField)
{
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(inProxy, inField), false);
    return GetFieldLinkChoiceField(relation.Get(), outTable, outField);
}

// ---------------------------------------------------------------------------

bool IsTableVisibleToUser(VDB8ZTableProxy* inProxy, bool inRequireVisibleField)
{
    if (inProxy == nullptr || !inProxy->IsVisible() || inProxy->IsTrashed())
        return false;
    // A visible table whose fields are all hidden passes only when inRequireVisibleField is false,
    // since GetFirstVisibleFieldNo returns 0 for it. The fields are not scanned when the caller
    // does not ask for a visible one.
    return !inRequireVisibleField || GetFirstVisibleFieldNo(inProxy) != 0;
}

}  // namespace ovak
