// The code runner of the database object's execution entry points over the
// interpreted language contexts: project methods and database methods run
// as methods of the context's language root.
#pragma once

namespace ovak {

// Installs the interpreted runner unless another runner is installed.
void InstallInterpretedDatabaseRunner();

}  // namespace ovak
