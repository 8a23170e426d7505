// Security items and their indexes: the password digest against an MD5
// computed here (OpenSSL's own MD5 and Base64 over the UTF-16 big-endian
// bytes) and against digests computed with Python's hashlib, the legacy
// hexadecimal form, clear passwords of older data, group members, schema
// rights, and the IDs and names of the item indexes.
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <gtest/gtest.h>

#include "security/detail/VItemsIndex.h"
#include "security/VSecurityItem.h"
#include "security/VSecurityManager.h"

using namespace ovak;

namespace {

// Returns the manager's digest of a clear password as a std::string, so that a failed comparison
// prints readable text.
std::string Digest(const char16_t* inText)
{
    VString digest;
    VSecurityManager::GetPasswordDigest(VString(inText), digest);
    return digest.ToStdString();
}

// The same digest computed independently: big-endian units, two zero
// bytes, MD5, Base64.
std::string IndependentDigest(const std::u16string& inText)
{
    std::vector<unsigned char> bytes;
    // The loop takes UTF-16 units, not characters, high byte first whatever the byte order of the
    // machine: U+20AC gives 20 AC, and U+00E9 gives 00 E9.
    for (char16_t c : inText) {
        bytes.push_back(static_cast<unsigned char>(c >> 8));
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    }
    // The terminating zero unit is part of the digested data. "abc" is therefore hashed as eight
    // bytes: 00 61 00 62 00 63 00 00.
    bytes.push_back(0);
    bytes.push_back(0);
    unsigned char md5[16];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), md5, &length, EVP_md5(), nullptr);
    unsigned char text[32] = {};
    // Sixteen bytes make five full groups of three and one byte over, so the Base64 text has 6 * 4
    // = 24 characters ending in "==". EVP_EncodeBlock also writes a terminating zero, so the
    // buffer must hold at least 25 bytes; the returned length leaves that zero out.
    const int n = EVP_EncodeBlock(text, md5, 16);
    return std::string(reinterpret_cast<char*>(text), size_t(n));
}

TEST(PasswordDigest, MatchesAnIndependentMD5OfTheBigEndianUnits)
{
    // Digests computed with Python: base64(md5(text.encode("utf-16-be") + b"\0\0")).
    struct Case {
        const char16_t* text;
        const char* python;
    } cases[] = {
        {u"abc", "GGmJUJObhvzr8bxNRqu4Cg=="},
        {u"secret", "IZ0uS2Y7UIc8GnA1WNimAB=="},
        {u"K\u00e9y\u20ac", "OUmvsH4VVlOqQGPQteAjCQ=="},
        {u"pa\rss", "dQpi6by33L4+ktG8daUaVg=="},   // carriage returns are digested as held
    };
    for (const Case& c : cases) {
        // Two references are used because they fail differently: the fixed strings catch an error
        // made both in the manager and in the helper above, while the helper shows that the fixed
        // strings were computed from the same bytes.
        EXPECT_EQ(Digest(c.text), c.python);
        EXPECT_EQ(Digest(c.text), IndependentDigest(c.text));
        EXPECT_EQ(Digest(c.text).size(), 24u);
    }
    // The empty text is a case of its own and is not compared with IndependentDigest, which would
    // hash the two closing zero bytes and return 24 characters.
    EXPECT_EQ(Digest(u""), "") << "an empty password has an empty digest";
}

TEST(PasswordDigest, ComparisonRulesAndTheLegacyHexadecimalForm)
{
    const VString stored("GGmJUJObhvzr8bxNRqu4Cg==");   // "abc"
    struct Case {
        const char* given;
        const char* stored;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"", "GGmJUJObhvzr8bxNRqu4Cg==", false},
        {"GGmJUJObhvzr8bxNRqu4Cg==", "", false},
        {"GGmJUJObhvzr8bxNRqu4Cg==", "GGmJUJObhvzr8bxNRqu4Cg==", true},
        {"ggmjujobhvzr8bxnrqu4cg==", "GGmJUJObhvzr8bxNRqu4Cg==", false},   // case counts
        {"flex(&h18698950939b86fcebf1bc4d46abb80a)", "GGmJUJObhvzr8bxNRqu4Cg==", true},
        {"flex(&h18698950939B86FCEBF1BC4D46ABB80A)", "GGmJUJObhvzr8bxNRqu4Cg==", false},   // upper-case digits
        {"FLEX(&h18698950939b86fcebf1bc4d46abb80a)", "GGmJUJObhvzr8bxNRqu4Cg==", false},
        {"flex(&h18698950939b86fcebf1bc4d46abb80a]", "GGmJUJObhvzr8bxNRqu4Cg==", false},
        {"flex(&h18698950939b86fcebf1bc4d46abb80)", "GGmJUJObhvzr8bxNRqu4Cg==", false},   // 39 characters
        {"flex(&h18698950939b86fcebf1bc4d46abb80g)", "GGmJUJObhvzr8bxNRqu4Cg==", false},
    };
    // Each row is given as (offered, stored), and the order matters. The legacy form must fit
    // exactly: a lower-case prefix, 32 lower-case hexadecimal digits and a closing parenthesis, 40
    // characters in all. The refused rows each break one of these points.
    for (const Case& c : cases)
        EXPECT_EQ(VSecurityManager::IsEqualPasswordDigests(VString(c.given), VString(c.stored)), c.equal)
            << c.given << " / " << c.stored;
    // The legacy form is recognised only in the digest offered for checking.
    EXPECT_FALSE(VSecurityManager::IsEqualPasswordDigests(stored, VString("flex(&h18698950939b86fcebf1bc4d46abb80a)")));
}

TEST(SecurityItems, UserPasswordsAndLegacyClearPasswords)
{
    VRefPtr<VUser> user = AdoptRef(new VUser(5, VString("Anna")));
    EXPECT_FALSE(user->HasPassword());
    // Without a password, a null pointer and an empty string are both accepted, but a non-empty
    // password is refused rather than ignored.
    EXPECT_TRUE(user->IsGoodPassword(nullptr));
    const VString empty, abc("abc"), wrong("abd");
    EXPECT_TRUE(user->IsGoodPassword(&empty));
    EXPECT_FALSE(user->IsGoodPassword(&abc));

    // The second argument tells what the first one is: false for clear text, which the item
    // digests itself, true for a digest to be stored as given.
    user->SetPassword(abc, false);
    VString digest;
    EXPECT_TRUE(user->GetCypheredPassword(digest));
    EXPECT_EQ(digest.ToStdString(), "GGmJUJObhvzr8bxNRqu4Cg==");
    EXPECT_TRUE(user->IsGoodPassword(&abc));
    EXPECT_FALSE(user->IsGoodPassword(&wrong));
    // Once a password is set, a null pointer no longer passes; it counts as a wrong password.
    EXPECT_FALSE(user->IsGoodPassword(nullptr));
    user->SetPassword(VString(), true);
    EXPECT_FALSE(user->HasPassword()) << "an empty digest removes the password";

    // Older data: a clear password and no digest behaves as its digest, and
    // any change of password drops the clear text.
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    ASSERT_TRUE(bag->SetLong(PA8ZSecurityItem::id, 7));
    ASSERT_TRUE(bag->SetString(PA8ZSecurityItem::name, VString("Old")));
    ASSERT_TRUE(bag->SetString(PA8ZSecurityItem::clear_password, abc));
    // The user is built on the caller's bag and goes on using it, which lets the test look into
    // the bag later to see what SetPassword did.
    VRefPtr<VUser> old = AdoptRef(new VUser(bag.Get()));
    EXPECT_EQ(old->GetID(), 7);
    // The bag holds only clear text, so the digest returned here has to be derived from it. It
    // equals the one SetPassword stored for the same word above.
    EXPECT_TRUE(old->GetCypheredPassword(digest));
    EXPECT_EQ(digest.ToStdString(), "GGmJUJObhvzr8bxNRqu4Cg==");
    EXPECT_TRUE(old->IsGoodPassword(&abc));
    old->SetPassword(VString("new"), false);
    EXPECT_FALSE(bag->AttributeExists(PA8ZSecurityItem::clear_password)) << "the item changes its bag in place";
    EXPECT_TRUE(bag->AttributeExists(PA8ZSecurityItem::password));

    // A copy has a bag of its own.
    VRefPtr<VUser> copy = AdoptRef(new VUser(*old));
    // Renaming the copy must leave the original alone; with a shared bag, the name read from the
    // old user would change too.
    copy->SetName(VString("Copy"));
    EXPECT_EQ(old->GetName().ToStdString(), "Old");

    int32_t d = 0, m = 0, y = 0;
    old->SetLastUseTime(3, 4, 2025);
    old->GetLastUseTime(d, m, y);
    // Day, month and year are checked in one number: 3 * 10000 + 4 * 100 + 25 = 30425. Exchanging
    // two of them would give another value.
    EXPECT_EQ(d * 10000 + m * 100 + (y - 2000), 30425);
}

TEST(SecurityItems, GroupMembersAndSchemaRights)
{
    VRefPtr<VGroup> group = AdoptRef(new VGroup(15001, VString("Sales")));
    // AddMember answers whether the set changed: 0 is refused as an ID, and a member already
    // present is not added twice.
    EXPECT_FALSE(group->AddMember(0));
    EXPECT_TRUE(group->AddMember(5));
    EXPECT_FALSE(group->AddMember(5));
    EXPECT_TRUE(group->AddMember(15002));
    std::vector<int32_t> subgroups;
    // A negative answer covers direct members only. The subgroups found on the way are handed
    // back, here 15002 but not user 5, so that a caller can go on searching in them.
    EXPECT_FALSE(group->HasMember(6, subgroups));
    EXPECT_EQ(subgroups, std::vector<int32_t>{15002});
    EXPECT_TRUE(group->RemoveMember(5));
    EXPECT_FALSE(group->RemoveMember(5));
    std::set<int32_t> members;
    // Only subgroup 15002 is left, since user 5 was removed above.
    EXPECT_EQ(group->GetMembers(members), 1);

    VRefPtr<VSchemaGranter> schema = AdoptRef(new VSchemaGranter(1, VString("DEFAULT_SCHEMA")));
    // The answer 0 opens a right to everybody and 1 gives it to nobody. Rights 1 and 2 (reading
    // and writing) start open, right 3 (all) starts closed, and an unknown right such as 9 is
    // answered as closed.
    EXPECT_EQ(schema->GetSchemaGroup(1), 0);
    EXPECT_EQ(schema->GetSchemaGroup(2), 0);
    EXPECT_EQ(schema->GetSchemaGroup(3), 1) << "nobody has all rights on a new schema";
    EXPECT_EQ(schema->GetSchemaGroup(9), 1);
    schema->SetSchemaGroup(9, 15001);   // ignored
    schema->SetSchemaGroup(3, 15001);
    EXPECT_EQ(schema->GetSchemaGroup(3), 15001);
}

TEST(ItemsIndex, NewIDsReuseFreedOnesNearestTheBaseFirst)
{
    // The first argument is the base from which IDs are given: three creations in an empty index
    // take 1, 2 and 3.
    VItemsIndex<VUser> design(1, false);
    for (const char* name : {"a", "b", "c"})
        ASSERT_NE(design.Create(VString(name)), nullptr);
    EXPECT_TRUE(design.Exists(1) && design.Exists(2) && design.Exists(3));
    design.RemoveAndRelease(2);
    EXPECT_EQ(design.NewID(), 2);

    // A negative base counts downwards, so the three users get -11, -12 and -13, and "nearest the
    // base" means the greatest free ID.
    VItemsIndex<VUser> admin(-11, false);
    for (const char* name : {"a", "b", "c"})
        ASSERT_NE(admin.Create(VString(name)), nullptr);
    admin.RemoveAndRelease(-12);
    EXPECT_EQ(admin.NewID(), -12);
    std::vector<VSecurityID> list;
    admin.GetItemsList(list);
    ASSERT_EQ(list.size(), 2u);
    // The list runs away from the base, so with a negative base the IDs come in descending order.
    EXPECT_EQ(list[0].fID, -11);
    EXPECT_EQ(list[1].fID, -13);

    VItemsIndex<VGroup> groups(15001, false);
    // An empty index gives the base itself as its first ID.
    EXPECT_EQ(groups.NewID(), 15001);

    // Wrong-signed IDs are refused; a name differing only in case replaces
    // the user who had it.
    VRefPtr<VUser> negative = AdoptRef(new VUser(-5, VString("neg")));
    EXPECT_FALSE(design._InsertAndRetainWithoutBag(negative.Get()));
    VRefPtr<VUser> positive = AdoptRef(new VUser(5, VString("pos")));
    EXPECT_FALSE(admin._InsertAndRetainWithoutBag(positive.Get()));
    VRefPtr<VUser> upper = AdoptRef(new VUser(9, VString("A")));
    // User 9 is named "A" and user 1 held "a". Names are compared without case, so inserting 9
    // removes 1, and a search for "a" then finds 9.
    EXPECT_TRUE(design.InsertAndRetain(upper.Get()));
    EXPECT_FALSE(design.Exists(1));
    EXPECT_EQ(design.FindByName(VString("a")), 9);
}

TEST(ItemsIndex, FreeIDsKeywordsAndRenames)
{
    VItemsIndex<VUser> users(1, true);
    for (int32_t id : {1, 2, 5}) {
        VRefPtr<VUser> user = AdoptRef(new VUser(id, VString(id == 1 ? "Boss" : id == 2 ? "Helper" : "designer")));
        ASSERT_TRUE(users.InsertAndRetain(user.Get()));
    }
    // UpdateIndex works out the free IDs from the items inserted with IDs of their own. With 1, 2
    // and 5 taken, the gaps 3 and 4 come first, then 6.
    users.UpdateIndex();
    EXPECT_EQ(users.NewID(), 3);
    // NewID uses up the ID it returns, even though no item is inserted for it here; otherwise this
    // call would give 3 again.
    EXPECT_EQ(users.NewID(), 4);
    EXPECT_EQ(users.NewID(), 6);
    // FindByName maps the keywords even when another user bears the name;
    // RetainByName prefers a user really named so.
    EXPECT_EQ(users.FindByName(VString("Designer")), 1);
    EXPECT_EQ(users.FindByName(VString("ADMINISTRATOR")), 2);
    // RetainByName returns a reference that the caller owns, hence AdoptRef. User 5 bears the name
    // and wins over user 1, whom the keyword means.
    VRefPtr<VUser> named = AdoptRef(users.RetainByName(VString("designer")));
    EXPECT_EQ(named->GetID(), 5);

    VItemsIndex<VUser> admin(-11, false);
    for (int32_t id : {-11, -14}) {
        VString name("u");
        name.AppendLong(-id);
        VRefPtr<VUser> user = AdoptRef(new VUser(id, name));
        ASSERT_TRUE(admin.InsertAndRetain(user.Get()));
    }
    // The same gap filling on the negative side: between -11 and -14 the free IDs are -12 and -13,
    // taken in that order.
    admin.UpdateIndex();
    EXPECT_EQ(admin.NewID(), -12);
    EXPECT_EQ(admin.NewID(), -13);

    VItemsIndex<VSchemaGranter> schemas(1, false);
    ASSERT_NE(schemas.Create(VString("one")), nullptr);
    ASSERT_NE(schemas.Create(VString("two")), nullptr);
    // Three refusals: "ONE" collides with "one" when case is ignored, an empty name is not
    // allowed, and there is no item 7.
    EXPECT_FALSE(schemas.Rename(2, VString("ONE")));
    EXPECT_FALSE(schemas.Rename(2, VString("")));
    EXPECT_FALSE(schemas.Rename(7, VString("seven")));
    EXPECT_TRUE(schemas.Rename(2, VString("deux")));
    VString name;
    EXPECT_TRUE(schemas.GetName(2, name));
    EXPECT_EQ(name.ToStdString(), "deux");

    // A far ID stored in a file does not make the free set huge.
    VItemsIndex<VSecurityGranter> granters(3000, false);
    VRefPtr<VSecurityGranter> far = AdoptRef(new VSecurityGranter(2000000000, VString("far")));
    ASSERT_TRUE(granters.InsertAndRetain(far.Get()));
    // Listing each ID between 3000 and 2000000000 would take about two billion entries. The next
    // ID must still be the base, as nothing occupies it.
    granters.UpdateIndex();
    EXPECT_EQ(granters.NewID(), 3000);
}

}   // namespace
