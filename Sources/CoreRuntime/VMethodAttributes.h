// The attributes object of a project method as the method commands give it
// for a method of any kind of catalogue: its stored attributes, or for a
// binary database's method those of its legacy record (visibility,
// publications, sharing, execution on the server, thread safety, REST).
// Thread rule: reads the catalogue; any language process.
#pragma once

namespace ovak {

class V8ZDatabase;
class VJSONObject;
class VMethodInfo;

namespace coreruntime {

// Fills ioAttributes; with inWithAccess the access and owner groups too.
// False when the method is null or a value cannot be set.
bool GetMethodAttributes(VMethodInfo* inInfo, V8ZDatabase* inDatabase, VJSONObject& ioAttributes, bool inWithAccess);

}   // namespace coreruntime

}   // namespace ovak
