// The language roots that hold a copy of a database's methods — the host's
// root, made when the database opened, and the roots of its components
// linked under it — learn of every edit of the stored code, so that each
// road that runs a method by name (a web request, another process, a
// trigger, a database method run in a process's context, a component's
// call) runs what was last saved. The repositories and the method lists
// call these after each write, deletion, rename or move to the trash; a
// database no root holds costs a look at the host's root only.
// Thread rule: any process; the roots lock their own registries (a process
// running the old tokens keeps them until its call ends).
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class V8ZTokens;

namespace ovak {

class V8ZDatabase;

// Whether a root holds a copy of the database's methods.
bool methodroots_AreHeld(V8ZDatabase* inDatabase);

// The name under which the roots hold the method stored under inID (a
// project method that is not in the trash, a database method, a trigger);
// false when it has none.
bool methodroots_NameOf(V8ZDatabase* inDatabase, int32_t inID, VString& outName);

// The method of that name gets inTokens in each root of the database (null:
// it is removed).
void methodroots_Replace(V8ZDatabase* inDatabase, const VString& inName, V8ZTokens* inTokens);

// The code stored under inID was written: inTokens are what was saved.
void methodroots_CodeWritten(V8ZDatabase* inDatabase, int32_t inID, V8ZTokens* inTokens);

// The attributes of a project method changed: the roots that hold it mark
// it shared with the components, or not, as its attributes say now.
void methodroots_AttributesChanged(V8ZDatabase* inDatabase, int32_t inID);

// A project method no longer goes by inOldName (renamed, moved to or out
// of the trash, or taken out of the list): the roots drop that name and
// hold its tokens under the name it has now, when it has one that runs.
void methodroots_Renamed(V8ZDatabase* inDatabase, int32_t inID, const VString& inOldName);

}   // namespace ovak
