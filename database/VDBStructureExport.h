// Structure export: the engine's structure definition as an XML document
// with, in each field, references to the indexes it belongs to, its
// elements in the catalog's order, and an optional style sheet instruction
// for the HTML form. The dialogs and files around the export build on it.
// Thread rule: any task, on a base it may read.
#pragma once

#include <string>

#include "platform/core/VString.h"

namespace ovak {
class CDB8ZBase;
class VValueBag;
}  // namespace ovak

// The system identifier of the structure DTD written in the document type line.
extern const char* const kDBStructureDTDIdentifier;

// Adds to each "field" element of each "table" element one "index_ref"
// child (attribute "uuid") per index of the base that includes the field,
// in the order of the base's indexes.
void AddIndexesReferencesToFieldsInBag(ovak::CDB8ZBase* inBase, ovak::VValueBag* ioDefinition);

// Takes out of a definition the tables in the trash (a name in
// parentheses) and the indexes whose first field belongs to one of them.
void RemoveTrashedTablesFromBag(ovak::VValueBag* ioDefinition);

// The whole exported document in UTF-8: declaration, document type line
// (left out for an empty identifier), the style sheet instruction when a
// style sheet name is given, then the definition with root "base", without
// the tables in the trash when asked. False when the base gives no
// definition.
[[nodiscard]] bool db_ComposeStructureExport(ovak::CDB8ZBase* inBase, const ovak::VString& inDTDIdentifier,
                                             const ovak::VString& inStyleSheetName, std::string& outUTF8,
                                             bool inWithoutTrashedTables = false);
