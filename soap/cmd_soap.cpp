// The SOAP commands of the language that a published method's code holds:
// the SOAP declaration only describes the method's prototype to the
// published-methods analysis and does nothing when it runs.
#include "language/definition/VCommandRegistration.h"
#include "soap/VSOAPServer.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

namespace {

void do_send_soap_arg(runtime8zLink*) {}

}   // namespace

void soap_InstallCommands()
{
    // Checklist: each number here has its line in "gram.8zsyntax".
    static const VCommandHandlerEntry kHandlers[] = {
        {782, &do_send_soap_arg},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
