// The tables the user chose last in a database, most recent first (at most
// 15), kept per user in the project's "recentTables.json" (one JSON array
// of table numbers), and the tables the list has already seen, so that a
// table added to the structure comes to the front once.
// Thread rule: the process that runs the application mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace ovak {

class V8ZDatabase;

class V8ZRecentTables {
public:
    static constexpr size_t kMaxTables = 15;

    V8ZRecentTables();
    virtual ~V8ZRecentTables();
    V8ZRecentTables(const V8ZRecentTables&) = delete;
    V8ZRecentTables& operator=(const V8ZRecentTables&) = delete;

    // The list of the project's file (an empty list when the file is
    // missing, does not read or holds no array; unusable tables dropped).
    void Load(const V8ZDatabase* inDatabase);
    // Writes the list to the project's file; false when it cannot.
    bool Save(const V8ZDatabase* inDatabase) const;
    // The table comes to the front (0 or below changes nothing).
    void SetCurrentTable(int16_t inTable);
    // When the structure stamp moved: drops the tables that went, puts the
    // new visible ones in front; then makes the current table current.
    // Whether the list changed.
    bool Synchronize(const V8ZDatabase* inDatabase, int32_t inStructureStamp, int16_t inCurrentTable);

    const std::vector<int16_t>& GetTables() const { return fTables; }
    int32_t GetChangeCount() const { return fChanges; }

    // A table that exists and is not in the trash.
    static bool IsUsable(const V8ZDatabase* inDatabase, int16_t inTable);

    static V8ZRecentTables* sInstance;

private:
    void _PutFirst(int16_t inTable);

    std::vector<int16_t> fTables;
    std::set<int16_t> fKnown;
    int32_t fChanges = 0;
    int32_t fStructureStamp = 0;
};

}   // namespace ovak
