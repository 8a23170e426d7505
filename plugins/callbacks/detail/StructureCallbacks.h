// The short services of the structure, the automatic relations, sorting by
// lines and real sizes (plugins/callbacks/V8ZPluginStructureCallbacks.cpp),
// named as the services tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works in the calling process on the block it
// is given (the sort block continues past it with its lines).
#pragma once

#include <cstdint>

struct parm;
struct parmex;

namespace ovak {
class V8ZDatabase;
class VValueBag;
}   // namespace ovak

namespace ovak::plugins_detail {

// Adds the structure elements a definition describes (root "base") to the
// database, errors collected silently: 55555 (0xD903) for an engine error
// 1095 to 1227, -108 for memory, else the last error's number, else 55556
// (0xD904) for an engine error 1016 to 1058, else 0.
[[nodiscard]] int16_t str_CreateElementsFromXMLDefinition(V8ZDatabase* inDatabase, const VValueBag& inDefinition);

// On the extended block.
void str_ServeAddFile(int inSelector, parmex& ioBlock, bool inExtended);
void str_ServeCreateElementsFromXml(int inSelector, parmex& ioBlock, bool inExtended);

// On the short block.
void str_ServeCreateRelation(int inSelector, parm& ioBlock);
void str_ServeRelateOneSelection(int inSelector, parm& ioBlock);
void str_ServeRelateManySelection(int inSelector, parm& ioBlock);
void str_ServeStatistics(int inSelector, parm& ioBlock);
void str_ServeVirtualNumbers(int inSelector, parm& ioBlock);
void str_ServeTableNumberByName(int inSelector, parm& ioBlock);
void str_ServeFieldNumberByName(int inSelector, parm& ioBlock);
void str_ServeFieldName(int inSelector, parmex& ioBlock, bool inExtended);

void str_ServeCountTables(int inSelector, parm& ioBlock);
void str_ServeCountFields(int inSelector, parm& ioBlock);
void str_ServeIsVirtualStructure(int inSelector, parm& ioBlock);
void str_ServeFieldRelationTarget(int inSelector, parm& ioBlock);
void str_ServeDefaultTable(int inSelector, parm& ioBlock);
void str_ServeAutoRelations(int inSelector, parm& ioBlock);
void str_ServeSort(int inSelector, parm& ioBlock);
void str_ServeRealSize(int inSelector, parm& ioBlock);
// 48, 49: the pop-up menu of one table's fields, or of the tables and their
// fields, at a point of the screen.
void str_ServePopupMenu(int inSelector, parmex& ioBlock, bool inExtended);
void str_ServeArrayReals(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail
