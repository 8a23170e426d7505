// The record, field and selection services of the callback entries
// (plugins/callbacks/V8ZPluginDataCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them, and the per-process keeper of
// the handles a short-form field read hands over.
// Thread rule: each service works in the calling process, on the block it
// is given and on that process's database context.
#pragma once

#include <cstdint>

struct parm;
struct parmex;

namespace ovak::plugins_detail {

// On the short block (the query and sort blocks continue past it with
// lineCount and lines).
void data_ServeRecordCommand(int inSelector, parm& ioBlock);
void data_ServeCanAccessTable(int inSelector, parm& ioBlock);
void data_ServeQuery(int inSelector, parm& ioBlock);
void data_ServePackRecord(int inSelector, parm& ioBlock);
void data_ServeSubselectionToArray(int inSelector, parm& ioBlock);
void data_ServeWatch(int inSelector, parm& ioBlock);
void data_ServeNotifierById(int inSelector, parm& ioBlock);

// On the extended block.
void data_ServeFieldValue(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeFieldAttributes(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeRelations(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeTableName(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeCountSelected(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeFieldValueOfRecord(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeSets(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeNamedSelections(int inSelector, parmex& ioBlock, bool inExtended);
void data_ServeSelectionToArray(int inSelector, parmex& ioBlock, bool inExtended);

// Whether the service running on this thread was reached through the
// extended entry (the query lines then hold UTF-16 strings). Set by the
// extended dispatcher around the short services it runs in place.
bool data_IsExtendedCall();
void data_SetExtendedCall(bool inExtended);

// The handle a short-form field read hands over stays the application's:
// one per process, disposed at the next field read of that process or when
// the process ends. Keep takes inHandle (null: none) and disposes the one it
// replaces.
void data_KeepBlobForProcess(int32_t inProcess, char** inHandle);
char** data_KeptBlobOfProcess(int32_t inProcess);
void data_ForgetProcessBlob(int32_t inProcess);

}   // namespace ovak::plugins_detail
