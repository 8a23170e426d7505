// The named constants of the language. Constants come in groups (themes);
// the application's built-in dialogs base, every open database and every
// plug-in contribute a list of them, and each database's constants manager
// chains the lists its code may use. The manager answers the tokenizer
// (name to token), the renderer (token to name), the evaluator (token to
// value), completion tips and the explorer.
// A group numbered 15000 or more is named: its constants are stored in
// tokens by name. A group below 15000 is numbered: its constants are stored
// by group and index (a byte 5, a byte 2, the 16-bit group, the 16-bit
// index, in native order).
// Thread rule: lists and managers are filled when a database opens, then
// only read, by any process of the database.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

class CPseudoResContainer;
class V8ZLocalizationManager;
class VValueBag;
class VValueSingle;

constexpr int16_t kFirstNamedConstantGroup = 15000;

class V8ZConstant : public VObject {
public:
    V8ZConstant(const VString& inName, uint32_t inID, int16_t inGroup, int16_t inIndex, VValueSingle* inAdoptedValue);
    ~V8ZConstant() override;
    V8ZConstant(const V8ZConstant&) = delete;
    V8ZConstant& operator=(const V8ZConstant&) = delete;

    const VString& GetName() const { return fName; }
    uint32_t GetID() const { return fID; }
    int16_t GetGroup() const { return fGroup; }
    int16_t GetIndex() const { return fIndex; }
    const VValueSingle* GetValue() const { return fValue.get(); }
    bool IsNamed() const { return fGroup >= kFirstNamedConstantGroup || fGroup < 0; }

    // An `xconstant` token: by group and index for a numbered group, else by
    // name (the name cut to the 255 bytes a token string holds).
    void BuildToken(champoper& outToken) const;

private:
    VString fName;
    uint32_t fID;
    int16_t fGroup;
    int16_t fIndex;
    std::unique_ptr<VValueSingle> fValue;
};

using V8ZConstantGroup = std::vector<V8ZConstant*>;

// Name order of the constants: case and accents do not count.
struct V8ZConstantNameLess {
    bool operator()(const VString& a, const VString& b) const;
};

class V8ZConstantList : public VObject, public IRefCountable {
public:
    V8ZConstantList() = default;
    ~V8ZConstantList() override;
    V8ZConstantList(const V8ZConstantList&) = delete;
    V8ZConstantList& operator=(const V8ZConstantList&) = delete;

    // A list loaded from the "x-8ZK#" groups of the XLIFF files (the groups
    // from inGroupsLocalization when given, else from inLocalization; keys
    // localized by inLocalization), then from the "8ZK#" resources of the
    // chain (skipped without one). Null when no group at all was loaded;
    // otherwise retained for the caller. Defined with the localization
    // manager, which reads the XLIFF files.
    static V8ZConstantList* Create(const V8ZLocalizationManager* inLocalization,
                                   const V8ZLocalizationManager* inGroupsLocalization,
                                   CPseudoResContainer* inResourceChain);

    // Localizes the keys that a group names (a group name, a value name).
    using KeyLocalizer = bool (*)(const void* inUserData, const VString& inKey, VString& outText);
    // One XLIFF group of resource type "x-8ZK#": attributes "z8:groupName",
    // "z8:groupID" and elements "trans-unit" (attributes "target",
    // "z8:value", "z8:valueName").
    void _LoadFromBag(KeyLocalizer inLocalizer, const void* inUserData, const VValueBag& inBag);
    // One legacy "8ZK#" resource already split into its strings (each
    // "name:value", in legacy 8-bit text converted already).
    void _LoadFromResourceStrings(int16_t inGroup, const VString& inGroupName, const std::vector<VString>& inStrings);
    // Parses the value text and adds one constant to the group vector;
    // false when the value is refused (no constant).
    bool _AddOneConstant(V8ZConstantGroup& ioGroup, int16_t inGroup, int16_t inIndex, const VString& inName,
                         const VString& inValueText, bool inFromResource);
    // Keeps a group's vector (owned from now on), by number and by name.
    void _AddGroup(V8ZConstantGroup* inAdoptedGroup, const VString& inName, int16_t inGroup);

    bool HasGroups() const { return !fGroupsByNumber.empty(); }

    const V8ZConstant* _GetFromToken(const champoper& inToken) const;
    const V8ZConstant* GetByName(const VString& inName) const;
    bool GetNameFromValue(int16_t inGroup, int32_t inValue, VString& outName) const;
    bool BuildTokenFromName(const VString& inName, champoper& outToken) const;
    void FindBeginsWith(const VString& inPrefix, std::vector<VString>& ioNames) const;
    void GetGroupNames(std::vector<VString>& ioNames) const;
    const V8ZConstantGroup* GetGroupContents(const VString& inGroupName) const;
    const V8ZConstantGroup* GetFirstGroupContentsByResourceID(int16_t inGroup) const;
    template <class F>
    bool ForEach(F&& inFunction) const
    {
        for (const auto& c : fByID)
            if (!inFunction(*c.second))
                return false;
        return true;
    }

private:
    std::unordered_map<uint32_t, V8ZConstant*> fByID;   // owns the constants
    std::map<VString, V8ZConstant*, V8ZConstantNameLess> fByName;
    uint16_t fCounter = 0;
    std::map<VString, V8ZConstantGroup*, V8ZConstantNameLess> fGroupsByName;
    std::multimap<int16_t, V8ZConstantGroup*> fGroupsByNumber;   // owns the vectors
};

class V8ZConstantsManager : public VObject {
public:
    V8ZConstantsManager() = default;
    ~V8ZConstantsManager() override = default;
    V8ZConstantsManager(const V8ZConstantsManager&) = delete;
    V8ZConstantsManager& operator=(const V8ZConstantsManager&) = delete;

    // Appends a list (retained) unless it is registered already; null is
    // ignored.
    void Register(V8ZConstantList* inList);
    void RegisterAll(const V8ZConstantsManager& inOther);
    size_t GetListCount() const { return fLists.size(); }

    const VValueSingle* GetValue(const VString& inName) const;
    const VValueSingle* GetValue(const champoper& inToken) const;
    // The value of an `xconstant` token as a language value (a cell that
    // owns nothing on entry); false, the cell undefined, for an unknown one.
    bool GetValue(const champoper& inToken, champvar_template<256>& outValue) const;
    // The name of an `xconstant` token. Unknown: false, and the name is
    // U+2018 "k" group ";" index U+2018 for a numbered token, the token's
    // own text for a named one.
    bool GetName(const champoper& inToken, VString& outName) const;
    bool GetName(int16_t inGroup, int16_t inIndex, VString& outName) const;
    bool GetNameFromValue(int16_t inGroup, int32_t inValue, VString& outName) const;
    // Fills the token of a named constant (the first list that knows the
    // name); false, the token untouched, when no list knows it.
    bool BuildTokenFromName(const VString& inName, champoper* outToken) const;
    // Every constant of every list; stops, false, when the callback does.
    bool Enumerate(bool (*inCallback)(void* inUserData, const V8ZConstant& inConstant), void* inUserData) const;
    // Appends the names beginning with inText, list by list in order; unless
    // inAll is set it stops after a list once more than 2 names are found.
    void FindBeginsWith(const VString& inText, std::vector<VString>& ioNames, bool inAll) const;
    void GetGroupNames(std::vector<VString>& ioNames) const;
    const V8ZConstantGroup* GetGroupContents(const VString& inGroupName) const;
    const V8ZConstantGroup* GetFirstGroupContentsByResourceID(int16_t inGroup) const;

private:
    std::vector<VRefPtr<V8ZConstantList>> fLists;
};

}  // namespace ovak
