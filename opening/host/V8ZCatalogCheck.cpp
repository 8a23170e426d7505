// The check of a project catalog's text: one pass of the XML reader over
// it, following the elements with their lines, and the engine's own rules
// for names and field types, so that a catalog the engine would refuse is
// reported with the line, the table and the field at fault.
#include "opening/host/detail/V8ZCatalogCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZTypes.h"
#include "platform/xml/VXMLReader.h"

namespace ovak {

namespace {

// The children each element of the structure may have; an element not
// listed here (the extra-property elements and what they hold) has free
// content.
const std::map<std::string, std::vector<std::string>> kCatalogChildren = {
    {"base", {"table", "relation", "index", "base_extra", "schema"}},
    {"table", {"field", "primary_key", "table_extra"}},
    {"field", {"field_extra", "index_ref"}},
    {"relation", {"related_field", "relation_extra"}},
    {"related_field", {"field_ref"}},
    {"field_ref", {"table_ref"}},
    {"index", {"field_ref"}},
    {"primary_key", {}},
    {"table_ref", {}},
    {"index_ref", {}},
    {"schema", {}},
};

// Follows one parse with a stack of open elements and stops judging at the first broken rule.
// Table and field rules are checked as elements open, while relation fields are only collected,
// for CheckRelations to run after the parse. One object serves one text, since names and UUIDs
// pile up in it.
class CatalogReader : public VXMLEventHandler {
public:
    explicit CatalogReader(VCatalogProblem& outProblem) : fProblem(outProblem) {}

    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        const std::string name = inName.ToStdString();
        // Freedom is inherited: below an element missing from kCatalogChildren everything is
        // accepted, even a tag called "table", and none of it reaches the branches below.
        const bool free = !fStack.empty() && fStack.back().fFree;
        Element element{name, free || kCatalogChildren.find(name) == kCatalogChildren.end()};
        // The root has no parent whose list could be consulted, so its name is not judged here.
        if (!fStack.empty() && !free) {
            // at() cannot throw: a parent that is not free was found in the map when its own
            // Element was made.
            const auto& allowed = kCatalogChildren.at(fStack.back().fName);
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
                Fail("unknown tag <" + name + ">");
                return;
            }
        }
        // The element being opened is not on the stack yet, so size 1 means a direct child of the
        // root. For base > table > field the sizes seen are 0, 1 and 2; a field_ref of a relation
        // is met at 3, one of an index at 2 and so is not collected.
        const bool top = fStack.size() == 1 && fStack.back().fName == "base";
        if (top && name == "table")
            StartTable(inAttributes);
        else if (fStack.size() == 2 && fInTable && name == "field")
            StartField(inAttributes);
        else if (top && name == "relation")
            StartRelation(inAttributes);
        else if (fStack.size() == 2 && fStack.back().fName == "relation" && name == "related_field")
            (void)Attribute(inAttributes, "kind", fRelatedKind);
        else if (fStack.size() == 3 && fStack.back().fName == "related_field" && name == "field_ref")
            NoteRelatedField(inAttributes);
        // Pushed last, because the tests above need back() to be the parent.
        fStack.push_back(std::move(element));
    }
    // The fields the relations name, checked once every field is known (a
    // relation may come before the tables whose fields it names).
    void CheckRelations()
    {
        if (fFailed)
            return;
        for (const RelatedField& related : fRelatedFields) {
            // A field_ref without a uuid cannot be looked up and is passed over.
            if (related.fUUID.empty() || fFieldUUIDs.count(related.fUUID) != 0)
                continue;
            // With no kind given the text reads, for instance: relation "Customer"/"Invoices": its
            // related field AB12 ("ID") is no field of the catalog.
            std::string what = "relation " + related.fRelation + ": its " +
                               (related.fKind.empty() ? std::string("related") : related.fKind) + " field " +
                               related.fUUID;
            if (!related.fName.IsEmpty())
                what += " (" + Quoted(related.fName) + ")";
            what += " is no field of the catalog";
            // The reader is past the elements by now, so the line saved by NoteRelatedField is
            // handed over.
            Fail(what, related.fLine);
            return;
        }
    }
    void EndElement(const VString&) override
    {
        // After a failure the stack may lack the refused element, so popping would no longer match
        // the tags.
        if (fFailed || fStack.empty())
            return;
        const std::string name = fStack.back().fName;
        fStack.pop_back();
        // Size 2 after the pop means the field's table is still open; clearing the name keeps
        // later problems from being blamed on this field.
        if (fStack.size() == 2 && name == "field")
            fField.Clear();
        if (fStack.size() == 1 && name == "table") {
            fInTable = false;
            fTable.Clear();
            // Field names need to be unique within one table only, whereas fTableNames and
            // fFieldUUIDs last for the whole catalog.
            fFieldNames.clear();
        }
    }
    // Hands the failure to the XML reader as an error of the handler.
    VError GetHandlerError() const override { return fFailed ? VE_STREAM_BAD_DATA : VE_OK; }
    bool Failed() const { return fFailed; }

private:
    struct Element {
        std::string fName;
        bool fFree = false;
    };

    // Leaves outValue untouched when the attribute is absent, so a caller that wants an empty
    // default must pass an empty string.
    static bool Attribute(const Attributes& inAttributes, const char* inName, VString& outValue)
    {
        for (const auto& [name, value] : inAttributes) {
            if (name.EqualToString(VString(inName), true)) {
                outValue = value;
                return true;
            }
        }
        return false;
    }
    static std::string Quoted(const VString& inText) { return "\"" + inText.ToStdString() + "\""; }
    // A name the engine accepts for its tables and fields (its rule, asked
    // without keeping its error).
    static bool IsValidName(const VString& inName, bool inTable)
    {
        StErrorDrop dropped;
        return inTable ? CDB8ZManager::Get()->IsValidTableName(inName) == VE_OK
                       : CDB8ZManager::Get()->IsValidFieldName(inName) == VE_OK;
    }
    static bool Contains(const std::vector<VString>& inNames, const VString& inName)
    {
        for (const VString& n : inNames)
            if (n.EqualToString(inName, false))
                return true;
        return false;
    }

    void StartTable(const Attributes& inAttributes)
    {
        fInTable = true;
        VString name;
        (void)Attribute(inAttributes, "name", name);
        // Set before the checks, so that a refused name still appears in the problem's table
        // entry; StartField does the same with fField.
        fTable = name;
        if (name.IsEmpty())
            return Fail("table without a name");
        if (!IsValidName(name, true))
            return Fail("table name " + Quoted(name) + " is not valid");
        if (Contains(fTableNames, name))
            return Fail("a second table named " + Quoted(name));
        fTableNames.push_back(name);
    }
    void StartField(const Attributes& inAttributes)
    {
        VString name, type;
        (void)Attribute(inAttributes, "name", name);
        fField = name;
        if (name.IsEmpty())
            return Fail("field without a name");
        if (!IsValidName(name, false))
            return Fail("field name " + Quoted(name) + " is not valid");
        if (Contains(fFieldNames, name))
            return Fail("a second field named " + Quoted(name));
        fFieldNames.push_back(name);
        VString uuid;
        if (Attribute(inAttributes, "uuid", uuid))
            fFieldUUIDs.insert(UpperUUID(uuid));
        if (!Attribute(inAttributes, "type", type) || type.IsEmpty())
            return Fail("field without a type");
        const std::string text = type.ToStdString();
        // Five digits at most keep std::stol from overflowing or throwing; a sign, a blank or any
        // other character gives -1 and is refused.
        const bool digits = text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
        const long number = digits ? std::stol(text) : -1;
        // The range test must precede the cast: 70000 would wrap to 4464 as int16_t and be judged
        // as that type.
        if (number < 0 || number > INT16_MAX || !db8z_IsValidFieldType(int16_t(number)))
            return Fail("unknown field type " + text);
    }
    // Folds ASCII letters so that a relation writing "ab12" finds a field declared as "AB12"; both
    // sides of the lookup go through here.
    static std::string UpperUUID(const VString& inUUID)
    {
        std::string text = inUUID.ToStdString();
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return text;
    }
    // A relation by its names ("Customer"/"Invoices", the many-to-one name
    // first), or by its uuid without them.
    void StartRelation(const Attributes& inAttributes)
    {
        VString toOne, toMany, uuid;
        (void)Attribute(inAttributes, "name_Nto1", toOne);
        (void)Attribute(inAttributes, "name_1toN", toMany);
        (void)Attribute(inAttributes, "uuid", uuid);
        // One name is enough to avoid the uuid; the absent one then shows as an empty pair of
        // quotes.
        fRelation = !toOne.IsEmpty() || !toMany.IsEmpty() ? Quoted(toOne) + "/" + Quoted(toMany) : uuid.ToStdString();
        // Attribute would keep the previous relation's kind if the next related_field had none.
        fRelatedKind.Clear();
    }
    void NoteRelatedField(const Attributes& inAttributes)
    {
        RelatedField related;
        VString uuid;
        (void)Attribute(inAttributes, "uuid", uuid);
        (void)Attribute(inAttributes, "name", related.fName);
        related.fUUID = UpperUUID(uuid);
        related.fRelation = fRelation;
        related.fKind = fRelatedKind.ToStdString();
        related.fLine = GetCurrentLine();
        fRelatedFields.push_back(std::move(related));
    }
    // The first problem wins and later calls change nothing. An inLine of 0 means the reader's
    // current line.
    void Fail(const std::string& inWhat, int64_t inLine = 0)
    {
        if (fFailed)
            return;
        fFailed = true;
        fProblem.fLine = inLine > 0 ? inLine : GetCurrentLine();
        fProblem.fTable = fTable;
        fProblem.fField = fField;
        fProblem.fWhat = inWhat;
    }

    // Belongs to the caller, must outlive the reader, and is written only by Fail.
    VCatalogProblem& fProblem;
    std::vector<Element> fStack;
    bool fFailed = false, fInTable = false;
    VString fTable, fField;
    std::vector<VString> fTableNames, fFieldNames;
    struct RelatedField {
        std::string fUUID, fRelation, fKind;
        VString fName;
        int64_t fLine = 0;
    };
    std::set<std::string> fFieldUUIDs;
    std::vector<RelatedField> fRelatedFields;
    std::string fRelation;
    VString fRelatedKind;
};

}   // namespace

bool opening_CheckCatalogText(const std::string& inText, VCatalogProblem& outProblem)
{
    // Clears what an earlier check left, so a true result comes with an empty problem.
    outProblem = VCatalogProblem();
    CatalogReader reader(outProblem);
    StErrorDrop dropped;   // a text that is no XML is reported by the definition's reader
    // Relations are checked only after a complete parse, as a partial one would not know every
    // field.
    if (VXMLReader::Parse(inText.data(), inText.size(), reader) == VE_OK)
        reader.CheckRelations();
    // Text that does not parse also gives true unless a catalog rule was broken before the parse
    // ended.
    return !reader.Failed();
}

}   // namespace ovak
