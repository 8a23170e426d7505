// The quick report controllers of a process, kept by its top-level language
// context: one retained object per owner context (the report library's
// factory, quickreport/detail/VQRController.h), released when that context goes.
// A small header of its own, so that the language context's widely included
// header does not change for it.
// Thread rule: a context's slot is used by its process; the table of slots
// is locked.
#pragma once

class VDBLanguageContext;

namespace ovak {
class IRefCountable;
}

// The factory of the context's owner, or null (not retained for the caller).
ovak::IRefCountable* lc_GetQRControllerFactory(const VDBLanguageContext* inContext);
// Retains the new factory and releases the previous one (null: none).
void lc_SetQRControllerFactory(VDBLanguageContext* inContext, ovak::IRefCountable* inFactory);
