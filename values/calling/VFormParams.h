// Form parameters of commands: a form designated by an optional table and
// a name (or by a form definition object), with an optional user form name,
// read into a form designation; and the language context a designated form
// runs in.
// Thread rule: runs in the language process that called the command.
#pragma once

#include "values/calling/Runtime8zLink.h"

class VCurrentForm;
class VDBLanguageContext;

namespace ovak {

// Reads the designation that starts at parameter n into ioForm and returns
// the number of the next parameter. A table is taken first (required or
// optional); then a form definition object, or the form's name (required
// or optional), looked up among the table's forms, or, when only the name
// was given with the default table, among the project forms; then, when
// accepted, a user form name. A name that designates no form raises 81
// when the name is required.
int ParseFormParam(runtime8zLink* inLink, int inNumber, bool inTableRequired, bool inAcceptUserForm,
                   VCurrentForm& ioForm, bool inNameRequired);
int ParseFirstFormParam(runtime8zLink* inLink, bool inTableRequired, bool inAcceptUserForm, VCurrentForm& ioForm,
                        bool inNameRequired);

// The block's language context when the form belongs to the block's
// database; otherwise the calling process's context of the form's database
// (null while databases other than the block's give none).
VDBLanguageContext* GetLanguageContextForFormContext(runtime8zLink* inLink, const VCurrentForm& inForm);

}  // namespace ovak
