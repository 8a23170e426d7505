// The structure export document and the index references of its fields.
#include "database/VDBStructureExport.h"

#include <map>
#include <set>
#include <vector>

#include "database/DB8ZBagKeys.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VXMLEscape.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

// Composes the XML text of a base's structure from the definition bag the engine hands out.
// db_ComposeStructureExport drives the work: the two bag functions edit that bag in place, then it
// is sorted and dumped behind the XML header lines. Both bag functions can also be called alone
// and do nothing on a null bag. Fields are matched to indexes by UUID text, trashed tables to
// their indexes by name.
const char* const kDBStructureDTDIdentifier = "http://dtd.ovak-dev.net/dtd/2007/base.dtd";

namespace {

// The text form lets UUIDs serve as ordered map keys and be compared as plain strings.
std::string dbexp_Key(const VUUID& inUUID)
{
    VString text;
    inUUID.GetString(text);
    return text.ToStdString();
}

// A text inside a double-quoted attribute or literal: the characters that
// would end it or start markup are written as references.
std::string dbexp_Quoted(const VString& inText)
{
    std::string out;
    AppendXMLEscaped(inText.ToStdString(), out, EXMLEscaping::kDoubleQuoted);
    return out;
}

}  // namespace

// Maps the bag's field elements first, then walks the base's indexes once, so no index needs its
// own search through the tables.
void AddIndexesReferencesToFieldsInBag(CDB8ZBase* inBase, VValueBag* ioDefinition)
{
    if (inBase == nullptr || ioDefinition == nullptr)
        return;
    // Field elements by UUID; several elements may share one (the null UUID).
    std::map<std::string, std::vector<VValueBag*>> fields;
    const VBagArray* tables = ioDefinition->GetElements(DB8ZBagKeys::table);
    for (VIndex t = 1; tables != nullptr && t <= tables->GetCount(); ++t) {
        const VBagArray* tableFields = tables->GetNth(t)->GetElements(DB8ZBagKeys::field);
        for (VIndex f = 1; tableFields != nullptr && f <= tableFields->GetCount(); ++f) {
            VValueBag* field = tableFields->GetNth(f);
            fields[dbexp_Key(DB8ZBagKeys::uuid.Get(field))].push_back(field);
        }
    }
    // Fields without a UUID all fall under this one key; matching on it would give an index's
    // reference to unrelated fields.
    const std::string nullKey = dbexp_Key(VUUID());
    for (int32_t i = 1; i <= inBase->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> index(inBase->RetainNthIndex(i), false);
        if (!index)
            continue;
        // An index over two fields leaves its reference in both field elements.
        for (int32_t n = 1; n <= index->CountFields(); ++n) {
            CDB8ZField* field = index->GetField(n);
            if (field == nullptr)
                continue;
            std::string key = dbexp_Key(field->GetUUID());
            auto it = key != nullKey ? fields.find(key) : fields.end();
            if (it == fields.end())
                continue;
            for (VValueBag* element : it->second) {
                // Each element gets a bag of its own, so no child is shared between fields.
                VRefPtr<VValueBag> ref(new VValueBag, false);
                DB8ZBagKeys::uuid.Set(ref.Get(), index->GetUUID());
                (void)element->AddElement(DB8ZBagKeys::index_ref, ref.Get());
            }
        }
    }
}

// Works in two passes: the first deletes tables and collects their names, the second uses those
// names to find the indexes.
void RemoveTrashedTablesFromBag(VValueBag* ioDefinition)
{
    if (ioDefinition == nullptr)
        return;
    std::set<std::string> removed;
    if (VBagArray* tables = ioDefinition->GetElements(DB8ZBagKeys::table)) {
        // Runs backwards because a deletion shifts the later elements: removing 3 of 5 moves 4 and
        // 5 down, and both were already visited.
        for (VIndex i = tables->GetCount(); i >= 1; --i) {
            VString name;
            VValueBag* table = tables->GetNth(i);
            if (table == nullptr || !table->GetString(DB8ZBagKeys::name, name))
                continue;
            const std::string text = name.ToStdString();
            // The size test comes first because front() and back() are undefined on an empty
            // string. "(Old)" and "()" match, "(Old) 2" does not.
            if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
                removed.insert(text);
                tables->DeleteNth(i);
            }
        }
    }
    if (removed.empty())
        return;
    if (VBagArray* indexes = ioDefinition->GetElements(DB8ZBagKeys::index)) {
        for (VIndex i = indexes->GetCount(); i >= 1; --i) {
            const VValueBag* index = indexes->GetNth(i);
            const VBagArray* fields = index != nullptr ? index->GetElements(DB8ZBagKeys::field_ref) : nullptr;
            // Only the first field decides: an index that starts in a kept table stays even if a
            // later field is in a removed one.
            const VValueBag* field = fields != nullptr ? fields->GetNth(1) : nullptr;
            if (field == nullptr)
                continue;
            // The field's table: a "table_ref" child, or the engine's own
            // "table_name" attribute.
            const VBagArray* tables = field->GetElements(DB8ZBagKeys::table_ref);
            const VValueBag* table = tables != nullptr ? tables->GetNth(1) : nullptr;
            VString name;
            // The attribute is read only when there is no child; a child without a name leaves the
            // index in place.
            const bool named = table != nullptr ? table->GetString(DB8ZBagKeys::name, name)
                                                : field->GetString(DB8ZBagKeys::table_name, name);
            if (named && removed.count(name.ToStdString()) != 0)
                indexes->DeleteNth(i);
        }
    }
}

bool db_ComposeStructureExport(CDB8ZBase* inBase, const VString& inDTDIdentifier, const VString& inStyleSheetName,
                               std::string& outUTF8, bool inWithoutTrashedTables)
{
    // Cleared before the checks, so a false return leaves an empty text.
    outUTF8.clear();
    if (inBase == nullptr)
        return false;
    VRefPtr<VValueBag> definition(inBase->RetainStructureDefinition(), false);
    if (!definition)
        return false;
    AddIndexesReferencesToFieldsInBag(inBase, definition.Get());
    if (inWithoutTrashedTables)
        RemoveTrashedTablesFromBag(definition.Get());
    // Must come after the edits and before the dump, so that the written order covers the final
    // elements.
    definition->SortElements(DB8ZBagKeys::base, DB8ZBagKeys::ordering);

    // XML allows nothing before the declaration, and the document type line must precede the root
    // element.
    outUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (inDTDIdentifier.GetLength() > 0)
        outUTF8 += "<!DOCTYPE base SYSTEM \"" + dbexp_Quoted(inDTDIdentifier) + "\" >\n";
    if (inStyleSheetName.GetLength() > 0)
        outUTF8 += "<?xml-stylesheet type=\"text/xsl\" href=\"" + dbexp_Quoted(inStyleSheetName) + "\"?>\n";
    std::string body;
    // The root name has to equal the one in the DOCTYPE line for the document to be valid.
    definition->DumpXML(body, VString("base"), false);
    outUTF8 += body;
    return true;
}
