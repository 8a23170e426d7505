// The database parameters that the language reads and sets by selector
// number: where a request is answered (GetSetDBParam) and the table of
// selectors answered on this machine (GetSetDBParam_local). Selectors whose
// service is not part of this application (web server, PHP, SSL, the SQL
// server component, logs) answer their fallback and change nothing.
// Thread rule: runs in the calling process; settings writes hold the
// database settings lock.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {

class V8ZDatabase;

struct VDBParamRequest {
    int16_t fTable = 1;
    int32_t fSelector = 0;
    bool fSet = false;
    int32_t fValue = 0;
    VString* fText = nullptr;   // the text of the text selectors (may be null)
    V8ZDatabase* fDatabase = nullptr;
    VDBLanguageContext* fContext = nullptr;
};

// The answer of a request; outUnknown is cleared first and set for unknown
// selectors and refused values. 0 without host application database.
int32_t GetSetDBParam(const VDBParamRequest& inRequest, bool* outUnknown);
int32_t GetSetDBParam_local(const VDBParamRequest& inRequest, bool* outUnknown);

// The PHP settings (selectors 55 to 60) belong to the web server's PHP
// handler, which installs their answer (null: none; they then answer 0 and
// change nothing).
using DBParamPHPHandler = int32_t (*)(const VDBParamRequest& inRequest, bool& outUnknown);
void SetDBParamPHPHandler(DBParamPHPHandler inHandler);

// Selector 54 set below 0 gives the process's SQL end point its idle
// time-out; the SQL layer installs the setter (null: nothing is set).
using DBParamSQLIdleHandler = void (*)(VDBLanguageContext* inContext, uint32_t inMilliseconds);
void SetDBParamSQLIdleHandler(DBParamSQLIdleHandler inHandler);

// Selector 90 set from 0 on gives the host database's web server the
// number of its log files to keep; the web layer installs the setter
// (null: none).
using DBParamWebLogsKeptHandler = void (*)(int32_t inCount);
void SetDBParamWebLogsKeptHandler(DBParamWebLogsKeptHandler inHandler);

// Selector 9's answer for an engine cache of inBytes: the bytes, or minus
// the MiB when the bytes do not fit in 31 bits.
int32_t dbparam_CacheSizeAnswer(uint64_t inBytes);

// Whether a set of the selector answers the value as it stood before.
bool dbparam_SetAnswersPrevious(int32_t inSelector);

}  // namespace ovak
