// The LDAP component ("LDAP") over libldap: clients made from an options
// object ("url"; "digest" true for SASL DIGEST-MD5 through libsasl2, else a
// simple bind), a login, searches with a root, filter, scope and attribute
// names, and the entries found with their attributes in the server's order.
// A simple bind sends the password as it is: on an "ldap://" URL it is
// made only after StartTLS succeeded, unless plain binds were allowed.
// The application retains the component at start-up; Get() is null before.
// Thread rule: a client belongs to the process that made it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VJSONObject;

constexpr OsType kCOMPONENT_LDAP = FourCC("LD8Z");
// A failure of the directory (its text as message): binding or searching.
constexpr VError VE_LDAP_SERVER_ERROR = MakeError(kCOMPONENT_LDAP, 1007);
// A simple bind over an unencrypted connection was refused.
constexpr VError VE_LDAP_PLAIN_BIND_REFUSED = MakeError(kCOMPONENT_LDAP, 1008);
// A simple bind with a name and an empty password was refused: directories
// that take it log the client in unauthenticated, as if anonymous.
constexpr VError VE_LDAP_EMPTY_PASSWORD_REFUSED = MakeError(kCOMPONENT_LDAP, 1009);

class ILDAPEntry : public VObject, public IRefCountable {
public:
    virtual const std::string& GetDN() const = 0;
    virtual int32_t CountAttributes() const = 0;
    virtual const std::string& GetAttributeName(int32_t inIndex0) const = 0;
    virtual int32_t CountValues(int32_t inAttribute0) const = 0;
    virtual const std::string& GetValue(int32_t inAttribute0, int32_t inIndex0) const = 0;
};

class ILDAPClient : public VObject, public IRefCountable {
public:
    enum LdapScopeSearch : int32_t { kScopeBase = 0, kScopeOne = 1, kScopeSub = 2 };

    // Allows a simple bind without TLS (the application setting).
    virtual void SetAllowPlainBind(bool inAllow) = 0;
    // 0 on success; the directory's error stays on the error stack.
    [[nodiscard]] virtual int32_t Login(const std::string& inDN, const std::string& inPassword) = 0;
    // 0 on success with the entries in the server's order.
    [[nodiscard]] virtual int32_t Search(const std::string& inRoot, const std::string& inFilter, int32_t inScope,
                                         const std::vector<std::string>& inAttributes,
                                         std::vector<VRefPtr<ILDAPEntry>>& outEntries) = 0;
};

class VLDAPComponent {
public:
    static VLDAPComponent* Get();
    static void Retain();
    static void Release();
    // A client for the options (retained for the caller), or null.
    ILDAPClient* CreateClient(const VJSONObject& inOptions) const;
};

}   // namespace ovak
