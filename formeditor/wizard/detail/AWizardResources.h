// The generator's resources: the built-in samples ("FGps" 864, "FGls"
// 862, "FGpp" 866, "FGlp" 863) and the style sets "StyS" 1 (screen) and 2
// (print) that the application carries, and the pseudo-resources of a
// database that hold user samples, their style sets and the sample list.
// Built-in blocks are made from the tables of this file in native order;
// a database's blocks come through its store, which converts those stored
// big-endian by the byte-order rules of their type.
// Thread rule: the built-in table is constant once made; database access
// goes through the store, which locks itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

namespace wizard {

// The built-in samples and style sets.
constexpr int16_t kSamplePageScreen = 864;
constexpr int16_t kSampleListScreen = 862;
constexpr int16_t kSamplePagePrint = 866;
constexpr int16_t kSampleListPrint = 863;
constexpr int16_t kStyleSetScreen = 1;
constexpr int16_t kStyleSetPrint = 2;

// A built-in resource's bytes (native order) and name; false when absent.
[[nodiscard]] bool GetBuiltInResource(uint32_t inType, int16_t inID, std::vector<uint8_t>& outBlock, VString* outName);
int16_t CountBuiltInResources(uint32_t inType);
// The inIndex-th (from 1) built-in resource of the type.
[[nodiscard]] bool GetIndBuiltInResource(uint32_t inType, int16_t inIndex, int16_t& outID, VString& outName);

// A database resource's bytes in native order; false when absent.
[[nodiscard]] bool GetDatabaseResource(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID,
                                       std::vector<uint8_t>& outBlock);
// Writes (adds or replaces) a database resource; false when the store
// refuses it.
[[nodiscard]] bool PutDatabaseResource(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID,
                                       const std::vector<uint8_t>& inBlock);
bool RemoveDatabaseResource(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID);
// A number no resource of the type has in the database, 0 on failure. The
// store's own search reads every resource of the type, so it is asked
// once per database and type; later numbers count on from there, each
// checked against the store.
int32_t NewDatabaseResourceID(V8ZDatabase* inDatabase, uint32_t inType);

}   // namespace wizard
}   // namespace ovak
