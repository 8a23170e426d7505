// The check of a project catalog's text before the engine makes a structure
// of it: what it finds wrong comes with the line, the table and the field,
// so that the opening's error says where to look.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VString.h"

namespace ovak {

// One fault of a catalog: the line of the element (1 for the first), the
// table and field it is in (empty when outside one) and what is wrong
// ("unknown field type 99", "unknown tag <foo>", ...).
struct VCatalogProblem {
    int64_t fLine = 0;
    VString fTable, fField;
    std::string fWhat;
};

// Reads the catalog's text (UTF-8 XML whose root is "base") for the faults
// the engine would refuse without saying where: tags the structure's
// vocabulary does not have (among tables, fields, relations and indexes;
// the content of the extra-property elements is free), field types the
// engine does not know, tables and fields without a valid name, two tables
// or two fields of one table of the same name, a relation naming a field
// uuid that no field of the catalog has. False, with the first fault,
// when there is one; true for a sound catalog and for a text that is no XML
// (the reader of the definition reports that).
[[nodiscard]] bool opening_CheckCatalogText(const std::string& inText, VCatalogProblem& outProblem);

}   // namespace ovak
