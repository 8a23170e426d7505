// Credentials for outgoing requests (HTTP and SOAP clients, the language
// context): user name, password, realm, domain, the address they belong to
// and the authentication method (1 is Basic). A set counts as present when
// its user name or its password is not empty. The password is a secret: it
// is never part of a description or a log.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VAuthInfos {
public:
    enum : int32_t { AUTH_NONE = 0, AUTH_BASIC = 1 };

    VAuthInfos() = default;

    const VString& GetUserName() const { return fUserName; }
    const VString& GetPassword() const { return fPassword; }
    const VString& GetRealm() const { return fRealm; }
    const VString& GetDomain() const { return fDomain; }
    const VString& GetURL() const { return fURL; }
    int32_t GetAuthenticationMethod() const { return fMethod; }

    void SetUserName(const VString& inText) { fUserName = inText; }
    void SetPassword(const VString& inText) { fPassword = inText; }
    void SetRealm(const VString& inText) { fRealm = inText; }
    void SetDomain(const VString& inText) { fDomain = inText; }
    void SetURL(const VString& inText) { fURL = inText; }
    void SetAuthenticationMethod(int32_t inMethod) { fMethod = inMethod; }

    bool IsPresent() const { return !fUserName.IsEmpty() || !fPassword.IsEmpty(); }
    void Clear()
    {
        fUserName.Clear();
        fPassword.Clear();
        fRealm.Clear();
        fDomain.Clear();
        fURL.Clear();
        fMethod = AUTH_NONE;
    }

private:
    VString fUserName;
    VString fPassword;
    VString fRealm;
    VString fDomain;
    VString fURL;
    int32_t fMethod = AUTH_NONE;
};

}  // namespace ovak
