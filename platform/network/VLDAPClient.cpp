// The LDAP component over libldap and libsasl2 (see VLDAPClient.h).
#include "platform/network/VLDAPClient.h"

#include <ldap.h>
#include <sasl/sasl.h>

#include <atomic>
#include <cstring>

#include "platform/core/VJSONValue.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

std::atomic<int32_t> sRetainCount{0};
constexpr int kTimeOutSeconds = 30;

VError ldap_Throw(VError inCode, const std::string& inText) { return vThrowError(inCode, VString(inText)); }

class VLDAPEntry : public ILDAPEntry {
public:
    std::string fDN;
    std::vector<std::string> fNames;
    std::vector<std::vector<std::string>> fValues;

    const std::string& GetDN() const override { return fDN; }
    int32_t CountAttributes() const override { return int32_t(fNames.size()); }
    const std::string& GetAttributeName(int32_t inIndex0) const override { return fNames.at(size_t(inIndex0)); }
    int32_t CountValues(int32_t inAttribute0) const override
    {
        return int32_t(fValues.at(size_t(inAttribute0)).size());
    }
    const std::string& GetValue(int32_t inAttribute0, int32_t inIndex0) const override
    {
        return fValues.at(size_t(inAttribute0)).at(size_t(inIndex0));
    }
};

// The DIGEST-MD5 exchange: the login name and the password, no realm of our own.
struct ldap_SASLAnswers {
    const std::string* fUser;
    const std::string* fPassword;
};

int ldap_SASLInteract(LDAP*, unsigned, void* inDefaults, void* inInteract)
{
    auto* answers = static_cast<ldap_SASLAnswers*>(inDefaults);
    for (auto* in = static_cast<sasl_interact_t*>(inInteract); in->id != SASL_CB_LIST_END; ++in) {
        const std::string* value = nullptr;
        if (in->id == SASL_CB_AUTHNAME || in->id == SASL_CB_USER)
            value = in->id == SASL_CB_AUTHNAME ? answers->fUser : nullptr;
        else if (in->id == SASL_CB_PASS)
            value = answers->fPassword;
        if (value != nullptr) {
            in->result = value->c_str();
            in->len = unsigned(value->size());
        } else {
            in->result = in->defresult != nullptr ? in->defresult : "";
            in->len = unsigned(std::strlen(static_cast<const char*>(in->result)));
        }
    }
    return LDAP_SUCCESS;
}

class VLDAPClientImpl : public ILDAPClient {
public:
    VLDAPClientImpl(LDAP* inHandle, std::string inURL, bool inDigest)
        : fHandle(inHandle), fURL(std::move(inURL)), fDigest(inDigest)
    {}
    ~VLDAPClientImpl() override
    {
        if (fHandle != nullptr)
            (void)ldap_unbind_ext_s(fHandle, nullptr, nullptr);
    }

    void SetAllowPlainBind(bool inAllow) override { fAllowPlain = inAllow; }

    int32_t Login(const std::string& inDN, const std::string& inPassword) override
    {
        StReleaseRunToken released;   // the directory may take its time
        int rc = LDAP_SUCCESS;
        if (fDigest) {
            ldap_SASLAnswers answers{&inDN, &inPassword};
            rc = ldap_sasl_interactive_bind_s(fHandle, nullptr, "DIGEST-MD5", nullptr, nullptr, LDAP_SASL_QUIET,
                                              &ldap_SASLInteract, &answers);
        } else {
            if (!inDN.empty() && inPassword.empty()) {
                (void)ldap_Throw(VE_LDAP_EMPTY_PASSWORD_REFUSED,
                                 "A bind with a name and no password is not a login: give the password");
                return LDAP_INAPPROPRIATE_AUTH;
            }
            const bool encrypted = fURL.rfind("ldaps://", 0) == 0 || fURL.rfind("ldapi://", 0) == 0 ||
                                   ldap_start_tls_s(fHandle, nullptr, nullptr) == LDAP_SUCCESS;
            if (!encrypted && !fAllowPlain) {
                (void)ldap_Throw(VE_LDAP_PLAIN_BIND_REFUSED,
                                 "A plain bind would send the password in the clear: use ldaps://, StartTLS or "
                                 "the digest mode");
                return LDAP_CONFIDENTIALITY_REQUIRED;
            }
            berval password{ber_len_t(inPassword.size()), const_cast<char*>(inPassword.data())};
            rc = ldap_sasl_bind_s(fHandle, inDN.c_str(), LDAP_SASL_SIMPLE, &password, nullptr, nullptr, nullptr);
        }
        if (rc != LDAP_SUCCESS)
            (void)ldap_Throw(VE_LDAP_SERVER_ERROR, std::string("LDAP login failed: ") + ldap_err2string(rc));
        return rc;
    }

    int32_t Search(const std::string& inRoot, const std::string& inFilter, int32_t inScope,
                   const std::vector<std::string>& inAttributes, std::vector<VRefPtr<ILDAPEntry>>& outEntries) override
    {
        outEntries.clear();
        std::vector<char*> attributes;
        for (const std::string& a : inAttributes)
            attributes.push_back(const_cast<char*>(a.c_str()));
        attributes.push_back(nullptr);
        const int scope = inScope == kScopeOne   ? LDAP_SCOPE_ONELEVEL
                          : inScope == kScopeSub ? LDAP_SCOPE_SUBTREE
                                                 : LDAP_SCOPE_BASE;
        timeval timeout{kTimeOutSeconds, 0};
        LDAPMessage* result = nullptr;
        int rc = LDAP_SUCCESS;
        {
            StReleaseRunToken released;
            rc = ldap_search_ext_s(
                fHandle, inRoot.c_str(), scope, inFilter.empty() ? "(objectClass=*)" : inFilter.c_str(),
                inAttributes.empty() ? nullptr : attributes.data(), 0, nullptr, nullptr, &timeout, 0, &result);
        }
        if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) {
            if (result != nullptr)
                ldap_msgfree(result);
            (void)ldap_Throw(VE_LDAP_SERVER_ERROR, std::string("LDAP search failed: ") + ldap_err2string(rc));
            return rc;
        }
        for (LDAPMessage* e = ldap_first_entry(fHandle, result); e != nullptr; e = ldap_next_entry(fHandle, e)) {
            VRefPtr<VLDAPEntry> entry = AdoptRef(new VLDAPEntry);
            if (char* dn = ldap_get_dn(fHandle, e)) {
                entry->fDN = dn;
                ldap_memfree(dn);
            }
            BerElement* ber = nullptr;
            for (char* name = ldap_first_attribute(fHandle, e, &ber); name != nullptr;
                 name = ldap_next_attribute(fHandle, e, ber)) {
                entry->fNames.emplace_back(name);
                std::vector<std::string> values;
                if (berval** found = ldap_get_values_len(fHandle, e, name)) {
                    for (berval** v = found; *v != nullptr; ++v)
                        values.emplace_back((*v)->bv_val, (*v)->bv_len);
                    ldap_value_free_len(found);
                }
                entry->fValues.push_back(std::move(values));
                ldap_memfree(name);
            }
            if (ber != nullptr)
                ber_free(ber, 0);
            outEntries.emplace_back(entry.Get());
        }
        ldap_msgfree(result);
        return LDAP_SUCCESS;
    }

private:
    LDAP* fHandle;
    std::string fURL;
    bool fDigest;
    bool fAllowPlain = false;
};

}   // namespace

VLDAPComponent* VLDAPComponent::Get()
{
    static VLDAPComponent sComponent;
    return sRetainCount.load() > 0 ? &sComponent : nullptr;
}

void VLDAPComponent::Retain() { ++sRetainCount; }

void VLDAPComponent::Release()
{
    if (sRetainCount.load() > 0)
        --sRetainCount;
}

ILDAPClient* VLDAPComponent::CreateClient(const VJSONObject& inOptions) const
{
    VString url;
    if (!inOptions.GetPropertyAsString(VString("url"), url) || url.IsEmpty()) {
        (void)ldap_Throw(VE_LDAP_SERVER_ERROR, "No LDAP URL");
        return nullptr;
    }
    bool digest = false;
    (void)inOptions.GetPropertyAsBool(VString("digest"), digest);
    const std::string text = url.ToStdString();
    LDAP* handle = nullptr;
    const int rc = ldap_initialize(&handle, text.c_str());
    if (rc != LDAP_SUCCESS || handle == nullptr) {
        (void)ldap_Throw(VE_LDAP_SERVER_ERROR, std::string("Bad LDAP URL: ") + ldap_err2string(rc));
        return nullptr;
    }
    const int version = LDAP_VERSION3;
    (void)ldap_set_option(handle, LDAP_OPT_PROTOCOL_VERSION, &version);
    timeval timeout{kTimeOutSeconds, 0};
    (void)ldap_set_option(handle, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    (void)ldap_set_option(handle, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);   // no hop to a server the caller did not name
    return new VLDAPClientImpl(handle, text, digest);
}

}   // namespace ovak
