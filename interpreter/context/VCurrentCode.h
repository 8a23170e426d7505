// The code a language process runs now, as a code descriptor: the one its
// innermost running frame carries, or else the project method of the
// frame's name.
// Thread rule: called by the process that owns the context.
#pragma once

class VDBLanguageContext_interpreted;

namespace ovak {

class V8ZDatabase;
class VCodeDescriptor;

// A retained descriptor (the caller releases it), or null when no code
// runs. A frame without a descriptor gives a project method descriptor of
// inDatabase with the frame's name and no identifier.
VCodeDescriptor* RetainCurrentCodeDescriptor(VDBLanguageContext_interpreted* inContext, V8ZDatabase* inDatabase);

}   // namespace ovak
