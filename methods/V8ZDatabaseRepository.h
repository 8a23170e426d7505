// Making the method repository of an open database: the project kind over
// its project, the resource kind for a binary database. The opening calls
// it once the project is known; the database then reaches its methods
// through the repository interface it owns (VDBMethodRepository).
#pragma once

namespace ovak {

class V8ZDatabase;

// Makes and sets the database's repository unless it has one; false when
// no repository could be made.
[[nodiscard]] bool InitDatabaseRepository(V8ZDatabase& ioDatabase, bool inCompiledMode);

}  // namespace ovak
