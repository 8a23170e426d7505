// The smart constants of one constants file ("smart constants.xml" of the
// application, or a plug-in's): which constants fit a parameter of a
// command, keyed by command, parameter position and the constant given for
// an earlier parameter, answered as names separated by vertical bars.
// Thread rule: loaded at start-up; questions come from the main task (a rule
// may fill its entries from its constant group on first use).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VFile;
class V8ZDatabase_application;

// What the constants manager and the database answer for the smart
// constants; the interpreter and the database install them. Without them
// constant groups and table names give nothing.
struct VSmartConstantsHost {
    // The constants of a group in the group's order, as (group, constant).
    bool (*fGetGroupConstants)(V8ZDatabase_application*, int32_t, std::vector<std::pair<int32_t, int32_t>>&) = nullptr;
    bool (*fGetConstantName)(V8ZDatabase_application*, int32_t, int32_t, VString&) = nullptr;
    // The decorated names of the tables that exist and are not in the trash,
    // by table number.
    void (*fGetTableNames)(V8ZDatabase_application*, std::vector<VString>&) = nullptr;
};
void VSmartConstants_SetHost(const VSmartConstantsHost& inHost);

class VMapConstantContent : public VObject {
public:
    VMapConstantContent() = default;
    VMapConstantContent(const VMapConstantContent& inOther);
    ~VMapConstantContent() override;

    void AddEntry(int inGroup, int inConstant) { fEntries.emplace_back(inGroup, inConstant); }
    void GetConstants(V8ZDatabase_application* inDatabase, VString& outNames);

    bool fTables = false;
    int32_t fConstantGroup = 0;
    std::vector<std::pair<int32_t, int32_t>> fEntries;
};

class VSmartConstants : public VObject {
public:
    VSmartConstants();
    ~VSmartConstants() override;

    static VSmartConstants* CreateFromFile(VFile* inFile);
    [[nodiscard]] bool _Load(VFile* inFile);
    // The same from the file's bytes.
    [[nodiscard]] bool _LoadFromBytes(const void* inBytes, size_t inLength);

    void GetConstants(V8ZDatabase_application* inDatabase, int inCommand, int inPosition, int inPreviousTheme,
                      int inPreviousConstant, VString& ioNames);
    bool HasRule(int inCommand, int inPosition, int inPreviousTheme, int inPreviousConstant) const;
    size_t GetRuleCount() const { return fRules.size(); }

    static int64_t MakeKey(int inCommand, int inPosition, int inPreviousTheme, int inPreviousConstant);

private:
    friend class VSmartConstantsParser;
    std::map<int64_t, VMapConstantContent> fRules;
};

}  // namespace ovak
