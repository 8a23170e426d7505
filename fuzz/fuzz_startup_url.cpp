// fuzz-libs: app
// Hands hostile text to the application as a start-up address ("file://"
// paths and "8z://" server addresses, percent-encoded). An address that
// names a server gives a host with nothing of the login, path or query in
// it, and a decoded login with no NUL from "%00"; every failure leaves the
// parameters naming nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup/detail/V8ZStartupPaths.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    VString url;
    url.FromUTF8(reinterpret_cast<const char*>(data), VSize(size));
    VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
    const bool ok = GetStartupParametersForURL(url, params.Get());
    if (params->IsRemote()) {
        if (!ok)
            std::abort();
        VString server, user, password, digest;
        params->GetServerName(server);
        params->GetLoginUser(user, password, digest);
        const std::string host = server.ToStdString();
        if (host.empty() || host.find_first_of("@/?#") != std::string::npos)
            std::abort();
        const bool rawNUL = std::memchr(data, 0, size) != nullptr;
        for (const VString* text : {&user, &password})
            for (VIndex i = 1; !rawNUL && i <= text->GetLength(); ++i)
                if (text->GetUniChar(i) == 0)
                    std::abort();
    } else if (!ok && params->GetStructureFile() != nullptr) {
        std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
