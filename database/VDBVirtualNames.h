// Names and visibility through the host database's virtual structures: the
// titles of tables and fields, their decorated forms, and the visibility
// that dialogs, lists and menus use. The boolean chooses the structure (false:
// the one shown to users); without a structure the structure's own names,
// order and visibility answer.
// Thread rule: read-only over shared structures; any process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

class VVirtualStructure;

namespace ovak {
class VDB8ZTableProxy;
}

// The host database's virtual structure, null when it keeps none.
const VVirtualStructure* db_GetHostVirtualStructure(bool inSecond);

void GetVirtualTableName(ovak::VDB8ZTableProxy* inTable, ovak::VString& outName, bool inSecond);
void GetVirtualFieldName(ovak::VDB8ZTableProxy* inTable, short inField, ovak::VString& outName, bool inSecond);
void GetVirtualDecoratedTableName(ovak::VDB8ZTableProxy* inTable, ovak::VString& outName, bool inSecond);
void GetVirtualDecoratedFieldName(ovak::VDB8ZTableProxy* inTable, short inField, ovak::VString& outName,
                                  bool inSecond);
// Through the structure for false.
bool IsVirtualTableVisible(ovak::VDB8ZTableProxy* inTable, bool inRequireVisibleField);
bool IsVirtualFieldValid(ovak::VDB8ZTableProxy* inTable, short inField);

// The fields of a table offered to the user, in the order of the titles
// (useTitles) or of the structure: every field in the design process, else
// the visible ones. The list is emptied first.
void GetVisibleFields(ovak::VDB8ZTableProxy* inTable, std::vector<short>& outFields, bool inUseTitles);

// Whether the running process is the design process. The application
// installs the question (the number of its design process, -1 when none);
// without it no process is.
using DesignProcessNumberProc = int32_t (*)();
void db_SetDesignProcessNumberProc(DesignProcessNumberProc inProc);
bool db_IsRunningInDesignProcess();
// Whether the design process exists at all (in any process).
bool db_IsDesignProcessRunning();
// The number of the design process, -1 when there is none.
int32_t db_GetDesignProcessNumber();
