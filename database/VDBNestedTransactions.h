// Whether the transactions of a database's processes nest: the Boolean
// setting "allow_nested_transactions" of the database's misc settings,
// recorded here by whoever reads the settings of the database (no record
// means false). The transaction commands ask it for the calling database.
// Thread rule: guarded by its own mutex; any task may ask.
#pragma once

namespace ovak {

class V8ZDatabase;

bool AreMultiLevelTransactionsAllowed(const V8ZDatabase* inDatabase);
void SetMultiLevelTransactionsAllowed(const V8ZDatabase* inDatabase, bool inAllowed);

}  // namespace ovak
