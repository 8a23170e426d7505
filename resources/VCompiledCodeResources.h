// The resources that hold the compiled code of a binary database: the
// compile-time record and the blocks of every kind of compiled code the
// product ever wrote. Removing them leaves the database interpreted.
// Thread rule: the design process's, like every structure change.
#pragma once

namespace ovak {

class CPseudoResContainer;

// Removes "8Z8Z" 3, then every resource of the compiled-code kinds.
void RemoveCompilerResources(CPseudoResContainer* inContainer);

}   // namespace ovak
