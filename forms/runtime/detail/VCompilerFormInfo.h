// The forms' side of the compiler: declares a database's forms and the
// objects of its project forms to a compiler.
// Thread rule: installed once at start-up.
#pragma once

namespace ovak {

// Installs the form services of the compiler.
void forms_InstallCompilerServices();

}   // namespace ovak
