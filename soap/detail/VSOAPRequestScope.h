// The SOAP call that each language process is serving: the SOAP server
// opens a scope around the run of a published method, and the language's
// SOAP request commands (whether this is a SOAP request, what it called, the
// fault to answer with) read it through the process's language context.
// Thread rule: the table is shared under a lock; a context's entry is only
// used by the process that runs the context.
#pragma once

class VDBLanguageContext;

namespace ovak {

class VSOAPContext;

// The SOAP call the context serves (not retained: valid while the scope
// lives), or null.
VSOAPContext* GetSOAPContext(const VDBLanguageContext* inContext);

class StSOAPRequest {
public:
    StSOAPRequest(const VDBLanguageContext* inContext, VSOAPContext* inSOAPContext);
    ~StSOAPRequest();
    StSOAPRequest(const StSOAPRequest&) = delete;
    StSOAPRequest& operator=(const StSOAPRequest&) = delete;

private:
    const VDBLanguageContext* fContext;
    VSOAPContext* fPrevious;
};

}   // namespace ovak
