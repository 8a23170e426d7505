// The consistency check of the users and groups sets and the renaming of
// names that have a meaning of their own.
#include <set>
#include <vector>

#include "opening/chain/V8ZMaintenanceServices.h"
#include "security/VSecurityManager.h"

namespace ovak {

namespace {

// Checks the design and administration sets of users and groups for contradictions and, on
// request, repairs them: users 1 and 2 missing, IDs outside their range, names used in both sets,
// group members that do not exist. The steps run in that order because a repair changes what the
// later steps find. IDs already seen to exist are gathered on the way, so that the member check
// can skip their lookup. A separate pass renames groups and users whose names are read as keywords
// elsewhere. The check itself takes no lock; SanityCheck and RenameBadStuff hold fLock around
// their work.
constexpr int32_t kCheckList = 8020;
// Bounds the user IDs on both sides: design users run from 1 to 15000, administration users from
// -15000 to -11.
constexpr int32_t kUserIDMax = 15000;
constexpr int32_t kAdminUserIDMax = -11;

VString sec_Decimal(int32_t inValue)
{
    VString text;
    text.AppendLong(inValue);
    return text;
}

// One problem: an error when only checking, a warning once repaired.
void sec_Report(GenericDataTools* inTools, bool inRepair, int32_t inError, int32_t inWarning, const VString& inName,
                const VString& inName2)
{
    // Without tools the problem goes unreported, but the caller still counts it and still repairs
    // it.
    if (inTools == nullptr)
        return;
    inTools->ReportProblem(inRepair ? GenericDataTools::kProblem_Warning : GenericDataTools::kProblem_Error, kCheckList,
                           inRepair ? inWarning : inError, {inName, inName2});
}

template <class T>
std::vector<T*> sec_Items(VItemsIndex<T>* inIndex)
{
    // The items are copied out first because the callers remove items from the index while they
    // walk this list. The pointers are not retained, so an item must not be used after its
    // removal.
    std::vector<T*> items;
    if (inIndex != nullptr)
        inIndex->ForEach([&](T* inItem) { items.push_back(inItem); });
    return items;
}

// Removes the items whose IDs are out of their range (reported with the
// bound they cross).
template <class T, class Range>
bool sec_CheckRange(VItemsIndex<T>* ioIndex, bool inRepair, GenericDataTools* inTools, int32_t inMessage,
                    Range inOutside)
{
    bool found = false;
    for (T* item : sec_Items(ioIndex)) {
        // The callback answers null for an ID within its range, otherwise the text of the bound
        // that was crossed.
        const char* bound = inOutside(item->GetID());
        if (bound == nullptr)
            continue;
        found = true;
        // User 15001 named Bob in the design set is reported as "15001" and "Bob>15000".
        VString name2 = item->GetName();
        name2.AppendString(VString(bound));
        sec_Report(inTools, inRepair, inMessage, inMessage, sec_Decimal(item->GetID()), name2);
        if (inRepair)
            ioIndex->RemoveAndRelease(item->GetID());
    }
    return found;
}

// Names used in both sets: the administration set's item goes.
template <class T>
bool sec_CheckNames(VItemsIndex<T>* ioDesign, VItemsIndex<T>* ioAdmin, bool inRepair, GenericDataTools* inTools,
                    int32_t inError, int32_t inWarning, std::set<int32_t>& ioGood)
{
    bool found = false;
    // Walking the smaller set keeps the number of name lookups low. The roles may therefore be
    // swapped, and adminID and designID below sort them out again.
    const bool adminSmaller = ioAdmin->GetCount() <= ioDesign->GetCount();
    VItemsIndex<T>* walked = adminSmaller ? ioAdmin : ioDesign;
    VItemsIndex<T>* other = adminSmaller ? ioDesign : ioAdmin;
    for (T* item : sec_Items(walked)) {
        const int32_t id = item->GetID();
        const int32_t twin = other->FindByName(item->GetName());
        // An ID of 0 means that the other set has no such name. IDs that clash are not put into
        // ioGood, so the member check looks them up again after a possible removal.
        if (twin == 0 || twin == id) {
            ioGood.insert(id);
            continue;
        }
        found = true;
        const int32_t adminID = adminSmaller ? id : twin;
        const int32_t designID = adminSmaller ? twin : id;
        sec_Report(inTools, inRepair, inError, inWarning, sec_Decimal(adminID), sec_Decimal(designID));
        if (inRepair)
            ioAdmin->RemoveAndRelease(adminID);
    }
    return found;
}

}   // namespace

int32_t VSecurityManager::ConsistencyCheck(VSecurityProvider* ioDesign, VSecurityProvider* ioAdmin, bool inRepair,
                                           GenericDataTools* inTools)
{
    // Without a design set there is nothing to check or repair: this is reported as an error even
    // when repairing, and -1 sets it apart from 0 (no problem) and 1 (problems found).
    if (ioDesign == nullptr || ioDesign->GetKind() != eSMR_Design) {
        sec_Report(inTools, false, 1, 1, GetDefaultUserName(1), VString());
        return -1;
    }
    // A set of the wrong kind counts as absent, which makes negative member IDs dangling further
    // down.
    if (ioAdmin != nullptr && ioAdmin->GetKind() != eSMR_Admin)
        ioAdmin = nullptr;
    bool found = false;
    std::set<int32_t> good;
    VItemsIndex<VUser>* users = ioDesign->GetUsers();
    for (int32_t id : {1, 2}) {
        if (users->Exists(id)) {
            good.insert(id);
            continue;
        }
        found = true;
        if (inRepair) {
            // The local reference keeps the new user alive until the index has retained it.
            VRefPtr<VUser> user = AdoptRef(new VUser(id, GetDefaultUserName(id)));
            if (users->InsertAndRetain(user.Get()))
                good.insert(id);
            ioDesign->SetDirty();
        }
        sec_Report(inTools, inRepair, 2, 7, GetDefaultUserName(id), VString());
    }
    if (ioAdmin != nullptr)
        found |= sec_CheckRange(ioAdmin->GetUsers(), inRepair, inTools, 11, [](int32_t inID) -> const char* {
            return inID < -kUserIDMax ? "<-15000" : inID > kAdminUserIDMax ? ">-11" : nullptr;
        });
    found |= sec_CheckRange(users, inRepair, inTools, 13, [](int32_t inID) -> const char* {
        return inID < 1 ? "<1" : inID > kUserIDMax ? ">15000" : nullptr;
    });
    if (ioAdmin != nullptr)
        found |= sec_CheckRange(ioAdmin->GetGroups(), inRepair, inTools, 12, [](int32_t inID) -> const char* {
            return inID >= -kSecurityGroupIDBase ? ">=-15000" : nullptr;
        });
    found |= sec_CheckRange(ioDesign->GetGroups(), inRepair, inTools, 14, [](int32_t inID) -> const char* {
        return inID <= kSecurityGroupIDBase ? "<=15000" : nullptr;
    });
    if (ioAdmin != nullptr) {
        found |= sec_CheckNames(users, ioAdmin->GetUsers(), inRepair, inTools, 4, 8, good);
        found |= sec_CheckNames(ioDesign->GetGroups(), ioAdmin->GetGroups(), inRepair, inTools, 5, 9, good);
    }
    // Runs after the range and name checks, so a repair also drops the memberships of users and
    // groups those checks have just removed.
    for (VSecurityProvider* set : {ioDesign, ioAdmin}) {
        if (set == nullptr)
            continue;
        for (VGroup* group : sec_Items(set->GetGroups())) {
            const int32_t gid = group->GetID();
            good.insert(gid);
            std::set<int32_t> members;
            (void)group->GetMembers(members);
            for (int32_t m : members) {
                // The group's own ID is in the good set by now, so a group that contains itself
                // has to be tested for separately. With no administration set, group 15001 with
                // members -20, 3 and 15001 loses -20 and 15001 and keeps 3 if that user exists.
                if (m != gid && good.count(m) != 0)
                    continue;
                // The sign of an ID tells its set: positive IDs belong to the design set, the
                // others to the administration set.
                VSecurityProvider* owner = m > 0 ? ioDesign : ioAdmin;
                const bool exists = m != gid && owner != nullptr &&
                                    (sec_IsGroupID(m) ? owner->GetGroups()->Exists(m) : owner->GetUsers()->Exists(m));
                if (exists) {
                    good.insert(m);
                    continue;
                }
                found = true;
                if (inRepair) {
                    (void)group->RemoveMember(m);
                    set->SetDirty();
                }
                sec_Report(inTools, inRepair, 6, 10, sec_Decimal(m), sec_Decimal(gid));
            }
        }
    }
    return found ? 1 : 0;
}

int32_t VSecurityManager::SanityCheck(bool inRepair, GenericDataTools* inTools)
{
    std::lock_guard lock(fLock);
    return ConsistencyCheck(fDesign.Get(), fAdmin.Get(), inRepair, inTools);
}

bool VSecurityManager::RenameBadStuff()
{
    // UpdateVersion and ConvertAdminToDesign call this while they hold fLock, so the lock has to
    // be recursive.
    std::lock_guard lock(fLock);
    if (!fDesign)
        return false;
    bool renamed = false;
    // Counts up from 1 until no item has the name: with "star_1" taken, the answer is "star_2".
    const auto freeName = [&](const VString& inPrefix, bool inGroups) {
        for (int32_t n = 1;; ++n) {
            VString name = inPrefix;
            name.AppendLong(n);
            const int32_t taken = inGroups ? FindGroupByName(name) : FindUserByName(name);
            if (taken == 0)
                return name;
        }
    };
    const auto setOf = [&](int32_t inID) { return (inID > 0 || fIsProject || !fAdmin) ? fDesign.Get() : fAdmin.Get(); };
    // As group names, the empty text and "*" stand for nobody and everybody in the project
    // document and its settings, so a group bearing one of them could not be told apart.
    for (const char* bad : {"", "*"}) {
        const VString name(bad);
        int32_t id = fDesign->GetGroups()->FindByName(name);
        if (id == 0 && fAdmin)
            id = fAdmin->GetGroups()->FindByName(name);
        if (id == 0)
            continue;
        VSecurityProvider* set = setOf(id);
        if (set->GetGroups()->Rename(id, freeName(VString(*bad == 0 ? "empty_" : "star_"), true))) {
            set->SetDirty();
            _UpdateGroup(id);
            renamed = true;
        }
    }
    // User 1 may be called "designer" and user 2 "administrator"; an empty name is kept for no
    // user.
    const struct {
        const char* fName;
        int32_t fKeptFor;
    } users[] = {{"designer", 1}, {"administrator", 2}, {"", 0}};
    for (const auto& u : users) {
        const VString name(u.fName);
        // By name only: the keywords would answer users 1 and 2 themselves.
        int32_t id = 0;
        for (VSecurityProvider* set : {fDesign.Get(), fAdmin.Get()})
            if (set != nullptr && id == 0)
                set->GetUsers()->ForEach([&](VUser* inUser) {
                    if (id == 0 && inUser->GetName().EqualToString(name, false))
                        id = inUser->GetID();
                });
        if (id == 0 || id == u.fKeptFor)
            continue;
        // User 5 named "designer" becomes "designer_1", and a user without a name becomes "_1".
        VString prefix = name;
        prefix.AppendString(VString("_"));
        VSecurityProvider* set = setOf(id);
        if (set->GetUsers()->Rename(id, freeName(prefix, false))) {
            set->SetDirty();
            _UpdateUser(id);
            renamed = true;
        }
    }
    return renamed;
}

}   // namespace ovak
