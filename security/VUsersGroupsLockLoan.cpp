// The users-and-groups locks lent to language contexts, by owner context.
#include "security/VUsersGroupsLockLoan.h"

#include <map>
#include <mutex>

#include "database/V8ZUserLockManager.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak {

namespace {

// The keys are bare addresses, neither retained nor dereferenced here; each value holds one
// reference to its lock.
struct LoanRegistry {
    std::mutex fMutex;
    std::map<const VDBLanguageContext*, VRefPtr<V8ZUserLock>> fLoans;
};

LoanRegistry& Loans()
{
    static LoanRegistry sLoans;
    return sLoans;
}

}   // namespace

void sec_LendUsersGroupsLock(VDBLanguageContext* inContext, V8ZUserLock* inLock)
{
    if (inContext == nullptr)
        return;
    // Locals are destroyed in reverse order, so declaring this ahead of the guard makes the old
    // lock's release run after the mutex is free.
    VRefPtr<V8ZUserLock> previous;   // released outside the mutex
    LoanRegistry& loans = Loans();
    std::lock_guard<std::mutex> guard(loans.fMutex);
    const VDBLanguageContext* owner = inContext->GetParentOwner();
    auto found = loans.fLoans.find(owner);
    if (found != loans.fLoans.end()) {
        previous = found->second;
        loans.fLoans.erase(found);
    }
    if (inLock != nullptr)
        loans.fLoans[owner] = VRefPtr<V8ZUserLock>(inLock);
}

V8ZUserLock* sec_RetainLentUsersGroupsLock(VDBLanguageContext* inContext)
{
    if (inContext == nullptr)
        return nullptr;
    LoanRegistry& loans = Loans();
    std::lock_guard<std::mutex> guard(loans.fMutex);
    auto found = loans.fLoans.find(inContext->GetParentOwner());
    // The reference is taken while the mutex is held; otherwise a loan ended by another task could
    // drop the last one between the look-up and the retain.
    return found == loans.fLoans.end() ? nullptr : RetainRefCountable(found->second.Get());
}

}   // namespace ovak
