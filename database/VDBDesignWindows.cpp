// The workspace description's keys and the design windows' helpers that
// need nothing of the window layer.
#include "database/detail/VDBDesignWindows.h"

namespace VWorkspaceJSONKeys {
const ovak::VString editors("editors");
const ovak::VString type("type");
const ovak::VString id("id");
const ovak::VString form("form");
const ovak::VString method("method");
const ovak::VString explorer("explorer");
const ovak::VString structure("structure");
const ovak::VString toolbox("toolbox");
const ovak::VString table("table");
const ovak::VString formName("formName");
const ovak::VString codeDescriptor("codeDescriptor");
const ovak::VString previousTabType("previousTabType");
const ovak::VString previousTabID("previousTabID");
}  // namespace VWorkspaceJSONKeys

void keepallwind() {}
