// The localization manager: every user-visible text is looked up through
// one, by XLIFF key, by string list and index, or as a whole group. A
// manager answers from its override store (a dialect chosen later), then
// from its default store (its own dialect, fixed at creation), then, for
// lists only, from the legacy "STR#" resources of its resource chain. It
// also chooses the dialect of an application or database and finds
// localized files in the right language folder.
// A manager made with the default constructor has no store and answers
// "missing" (tests derive fakes from it).
// Thread rule: lookups from any task; SetDialect and UpdateIfNeeded swap
// or reload stores under a short lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "language/definition/ILanguageLocalization.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class CPseudoResContainer;
class VFile;
class VFolder;
class VValueBag;
class VXliffStore;

class V8ZLocalizationManager : public VObject, public ILanguageLocalization {
public:
    V8ZLocalizationManager();
    ~V8ZLocalizationManager() override;

    // A manager whose default store holds the language folders of the
    // folder for the dialect (count 1); null for the dialect -2. The
    // resource chain is not owned: it must outlive the manager.
    static V8ZLocalizationManager* Create(CPseudoResContainer* inResourceChain, uint32_t inDialect,
                                          VFolder* inFolder);

    // The lookups of the language definition (ILanguageLocalization.h).
    uint32_t GetDialect() const override;
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<ovak::VString>& outStrings) const override;
    bool LocalizeStrSharpCode(int inList, int inIndex, ovak::VString& outText) const override;
    bool LocalizeStringWithKey(const ovak::VString& inKey, ovak::VString& outText) const override;
    // The XLIFF groups of a resource type as bags (see VXliffStore), from the
    // override store when it has some, else from the default store.
    virtual bool GetGroupBags(const VString& inResType, std::vector<VRefPtr<VValueBag>>& outBags) const;
    // A retained manager for a dialect; this one, retained, for its own.
    V8ZLocalizationManager* RetainLocalizationManagerForDialect(uint32_t inDialect) override;

    // A text given as ":list,index", ":xliff:key" or, with context strings
    // (at least two, the first two not empty), by its form context key.
    // Not found: the text unchanged and false.
    bool LocalizeString(const VString& inText, const std::vector<VString>* inContextStrings,
                        VDBLanguageContext* inLanguageContext, VString& outText) const;
    // The strings of list N from index 1 up to the first missing one.
    bool GetOrderedStringsOfGroup(int inList, std::vector<VString>& outStrings) const;
    // The strings of a named group, in file order.
    bool GetOrderedStringsOfGroup(const VString& inGroupName, std::vector<VString>& outStrings) const;
    // A number, or an interprocess variable named after U+25CA or "<>" read
    // as a longint (0 without a language context).
    static int32_t AnalyseStringAndReplaceVariables(const VString& inText, VDBLanguageContext* inLanguageContext);

    // Adds one file to the default store; true when it was read.
    [[nodiscard]] bool LoadFile(const VFile& inFile, bool inFlag);
    [[nodiscard]] bool UpdateIfNeeded();
    // Moves to another dialect (an override store), or back to the default.
    [[nodiscard]] bool SetDialect(uint32_t inDialect);
    // The localized file of that name in the folder's language folders, or
    // the file directly in the folder; null when none exists.
    VFile* RetainLocalizationFile(const VString& inFileName) const;
    VFolder* GetFolder() const { return fFolder.Get(); }

    // The dialect of the user's preferred languages (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG); with a folder only one it has a language folder for.
    static bool DetectOSLanguage(uint32_t& outDialect, const VFolder* inFolder);
    // The dialect of the application's own resources folder.
    static bool DetectApplicationLanguage(uint32_t& outDialect);
    static bool DetectDatabaseLanguage(const VFolder* inFolder, uint32_t inRequested, uint32_t& outDialect);
    static bool GetArbitraryLanguage(uint32_t& outDialect, const VFolder* inFolder);

    // The application's resources folder (its "<name>.lproj" folders hold the
    // application's texts) and its default dialect, set at start-up.
    static void SetApplicationResourcesFolder(VFolder* inFolder);
    static VFolder* RetainApplicationResourcesFolder();
    static void SetApplicationDefaultDialect(uint32_t inDialect);
    static uint32_t GetApplicationDefaultDialect();

protected:
    // Adds a document to the default store (made when missing).
    [[nodiscard]] bool AddDocumentToDefaultStore(const void* inBytes, size_t inLength);
    // Adds every ".xlf" file of a folder to the default store.
    [[nodiscard]] bool LoadFolderIntoDefaultStore(const std::string& inPosixFolder);
    void SetDefaultDialect(uint32_t inDialect) { fDialect = inDialect; }

private:
    VRefPtr<VXliffStore> _GetOverride() const;
    bool _LegacyString(int inList, int inIndex, VString& outText, bool& outEmpty) const;
    bool _LegacyList(int inList, std::vector<VString>& outStrings) const;
    bool _LookupKey(const VString& inKey, VString& outText) const;

    CPseudoResContainer* fResourceChain = nullptr;
    uint32_t fDialect = 1033;
    VRefPtr<VFolder> fFolder;
    VRefPtr<VXliffStore> fDefaultStore;
    VRefPtr<VXliffStore> fOverrideStore;
    mutable std::mutex fOverrideLock;
};

}  // namespace ovak

// The separator of the parts of a form context key.
#define kLocalizationContextSeparator "#}[{@"
