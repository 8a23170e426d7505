// The users-and-groups lock that a design window lends to the language
// context of the process it runs in: while the toolbox's users or groups
// page holds the lock, the user and group commands that its form's code
// runs in that process use the lent lock instead of asking for it again
// (which the page's own hold would refuse).
// Thread rule: any task; the loans are kept under one mutex.
#pragma once

class VDBLanguageContext;

namespace ovak {

class V8ZUserLock;

// Lends the lock (retained) to the owner of the language context; a null
// lock ends the loan.
void sec_LendUsersGroupsLock(VDBLanguageContext* inContext, V8ZUserLock* inLock);
// The lock lent to the context's owner (retained), or null.
V8ZUserLock* sec_RetainLentUsersGroupsLock(VDBLanguageContext* inContext);

}   // namespace ovak
