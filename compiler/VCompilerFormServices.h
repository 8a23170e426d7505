// How the compiler reaches the forms of a database: the form layer, which
// stands above the compiler, declares the forms and their objects to a
// compiler through these services (installed with the form layer's
// compiler services at start-up).
// Thread rule: installed once at start-up, before any compile.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class ACompiler;
class ACompilerError;
class ACompilerErrorList;
class V8ZDialog;

namespace ovak {

struct VCompilerFormServices {
    // Declares the visible project forms, then each table's forms; the
    // compiler asks for a form's objects while it is declared. False when a
    // declaration stopped the enumeration.
    bool (*fDeclareForms)(ACompiler& ioCompiler) = nullptr;
    // Declares the objects of a form: a project form's of the running
    // enumeration, a binary form's from its form document; false for a
    // form that is not there (or cannot be read) or a declaration that
    // stopped.
    bool (*fDeclareFormObjects)(ACompiler& ioCompiler, void* inContext, int32_t inFormID, int16_t inTable) = nullptr;
    // The error of the first item selected in the hierarchical list of a
    // dialog's variable that shows the error list, or null.
    ACompilerError* (*fSelectedError)(V8ZDialog* inDialog, const VString& inListVariable,
                                      ACompilerErrorList& inErrors) = nullptr;
};

void compiler_SetFormServices(const VCompilerFormServices& inServices);
const VCompilerFormServices& compiler_GetFormServices();

}   // namespace ovak
