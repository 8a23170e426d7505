// The Execute Method dialog of the Application mode ("ExecProc"): the
// project methods the user may run, sorted, where to run the chosen one
// (here; on a remote client also the server or another client) and whether
// in a new process; and ExecOneProc, which runs one method so.
// The dialog's variables: "listeProc" (the chosen method's line in
// "listeProcItems", one method name a line; 0 for none), "doisexe" (1 after
// a double click on the list), "cbnewprocess", "vClientsLists" (the chosen
// place's line in "vClientsListsItems").
// Thread rule: the process of the Application mode (process 1).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class IProcessServerRequests;
class V8ZDatabase_application;

enum EExecCodeType : int32_t {
    kExecCode_ProjectMethod = 1,
    kExecCode_DatabaseMethod = 5,
};

// The project methods of the database that the user may run, sorted.
std::vector<VString> GetExecutableMethodNames(V8ZDatabase_application* inDatabase);

// Runs a project method of the database (kExecCode_ProjectMethod, by name)
// or a database method of the host (kExecCode_DatabaseMethod, by number):
// in a new process named "P_" and the next number, or here in the calling
// process; on a remote client also on the server (a new process there
// named after the method) or on another client by its name (inClientIndex
// above 0): true when the request was sent; refused (false) on a local
// application. False, with an alert, for an unknown method or one the user
// may not run.
bool ExecOneProc(V8ZDatabase_application* inDatabase, int32_t inCodeType, const VString& inMethodName, int32_t inNumber,
                 bool inDebug, bool inNewProcess, int32_t inClientIndex, bool inOnServer, const VString& inClientName);

// Shows the dialog and runs the choice.
void execproc();

// Appends the clients registered on the server, each after the "On
// client" text, to the places of the dialog.
void buildclientslist(IProcessServerRequests& ioServer, std::vector<VString>& ioPlaces);

// The number the last new process got ("P_<n>"), for the tests.
int32_t GetLastExecProcessNumber();

}   // namespace ovak
