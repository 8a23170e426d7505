// What the method access commands ask of the web-service layer once a
// project method's code or attributes were written with "publishedSoap"
// true: that method is analysed again for its SOAP prototype. The layer
// installs its answer at start-up; until then nothing is asked.
// Thread rule: installed with an atomic store, called from any process.
#pragma once

#include <cstdint>

namespace ovak {

class V8ZDatabase;

using VMethodAnalysisHook = void (*)(V8ZDatabase* inHost, int32_t inMethodID);
void SetMethodAnalysisHook(VMethodAnalysisHook inHook);

}   // namespace ovak
