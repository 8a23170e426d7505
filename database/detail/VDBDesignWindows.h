// The design environment's windows as the application, the compiler and
// the explorer see them: the key texts of the workspace description that
// the application saves and restores (which editors were open, on what).
// Thread rule: constants; any task.
#pragma once

#include "platform/core/VString.h"

namespace VWorkspaceJSONKeys {
extern const ovak::VString editors;
extern const ovak::VString type;
extern const ovak::VString id;
extern const ovak::VString form;
extern const ovak::VString method;
extern const ovak::VString explorer;
extern const ovak::VString structure;
extern const ovak::VString toolbox;
extern const ovak::VString table;
extern const ovak::VString formName;
extern const ovak::VString codeDescriptor;
extern const ovak::VString previousTabType;
extern const ovak::VString previousTabID;
}   // namespace VWorkspaceJSONKeys

// Keeping the design windows needs nothing: they stay as they are.
void keepallwind();
