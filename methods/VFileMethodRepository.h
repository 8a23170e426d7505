// The registry of the method files ("8zm") of one open project: a numeric
// identifier per method file that holds while the database is open, the
// tokenized code of each file once read, and the reading and writing of
// method files with the attributes line at their top ("//%attributes = {}").
// The project repository creates it and routes most calls to it.
// Thread rule: any task; every operation except the statics takes the
// repository's critical section, file reading and writing included.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VRefPtr.h"

class V8ZTokens;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;

// Codes of the method operations.
enum : int16_t {
    kMethodRepo_OK = 0,
    kMethodRepo_Unreadable = -2,
    kMethodRepo_UnknownID = -5,
    kMethodRepo_FileMissing = -6,
};

// The toolbox file error for a move whose source is not a plain file.
constexpr VError VE_METHOD_FILE_NOT_PLAIN = MakeError(kCOMPONENT_TOOLBOX, 606);

class VFileMethodRepository : public VObject, public IRefCountable {
public:
    struct Entry {
        int32_t fID = 0;   // 0: forgotten (its file was deleted)
        VRefPtr<VFile> fFile;
        // Modification time when last tokenized; a new entry holds a time
        // that is not null, so tokens saved before any read are kept.
        VTime fStamp{1};
        V8ZTokens* fTokens = nullptr;
    };

    // inProjectFolder is the folder the identifier map's paths are relative to.
    VFileMethodRepository(V8ZDatabase* inDatabase, const VFilePath& inProjectFolder);
    ~VFileMethodRepository() override;

    // The identifier of a method file; with inCreate an existing file that
    // is not registered yet gets a new one. 0 for a null or unknown file.
    int32_t GetMethodID(const VFile* inFile, bool inCreate);
    // The tokenized method (retained for the caller) or null; *outError
    // gets 0, -5, -6 or -2. Cached tokens are returned without looking at
    // the disk.
    V8ZTokens* RetainTokens(int32_t inID, int16_t* outError);
    [[nodiscard]] int16_t GetLastModifiedDate(int32_t inID, VTime& outTime);
    bool Exists(int32_t inID);
    VFile* RetainMethodFile(int32_t inID);

    // Caches the tokens of a registered identifier and writes its method
    // file, with the attributes line when inAttributes is given (project
    // methods) and without one otherwise.
    [[nodiscard]] VError SaveMethod(int32_t inID, V8ZTokens* inTokens, const VJSONObject* inAttributes,
                                    const VDB8ZTableProxy* inTable);
    // Rewrites only the attributes line of the method file; the code part
    // stays as it is on disk (line ends become LF). Unknown id: VE_OK.
    [[nodiscard]] VError SaveMethodAttributes(int32_t inID, const VJSONObject* inAttributes);
    [[nodiscard]] VError Delete(int32_t inID);
    [[nodiscard]] VError Move(int32_t inID, const VFile* inDestination);

    // The identifier/file association as a JSON array of {"id", "path"},
    // paths relative to the project folder; SetMap adds such entries.
    void GetMap(VJSONValue& outValue);
    void SetMap(const VJSONValue& inValue);

    int32_t RetainTemporaryID();
    void ReleaseTemporaryID(int32_t inID);

    // The language method files are tokenized with (English-US); null
    // restores the shared definition.
    static void SetTokenizeLanguage(VLegacyLanguage* inLanguage);

    static V8ZTokens* CreateTokensFromFile(V8ZDatabase* inDatabase, const VFile* inFile);
    // Method text (lines separated by CR) tokenized with that language.
    static V8ZTokens* TokenizeText(V8ZDatabase* inDatabase, const VString& inText);
    // The attributes object of a method text (lines separated by CR), or
    // null when it has no well-formed attributes line.
    static VJSONObject* CreateAttributesFromMethodCode(const VString& inText);
    // The length of the attributes line including its CR, 0 when none.
    static VIndex _FindAttributesLineLength(const VString& inText);
    static void _BuildAttributesLine(const VJSONObject* inAttributes, VString& outLine);
    // The method text of the tokens (CR between lines), as written in files;
    // with tokens, each command name followed by ":C" and its number and
    // tables and fields by theirs.
    static void RenderMethodText(V8ZTokens* inTokens, const VDB8ZTableProxy* inTable, VString& outText,
                                 bool inWithTokens = false);
    [[nodiscard]] static VError SaveMethodFile(VFile* inFile, V8ZTokens* inTokens, const VJSONObject* inAttributes,
                                               const VDB8ZTableProxy* inTable);

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    const VFilePath& GetProjectFolder() const { return fProjectFolder; }

private:
    Entry* _Find(int32_t inID);
    int32_t _NextID();

    VCriticalSection fLock;
    V8ZDatabase* fDatabase;
    VFilePath fProjectFolder;
    std::unordered_map<int32_t, size_t> fByID;
    std::map<VString, size_t, bool (*)(const VString&, const VString&)> fByPath;
    std::vector<Entry> fEntries;
    int32_t fNextID = 0x7FFFFFFF;
    std::vector<int32_t> fReleasedTemporaryIDs;
};

}  // namespace ovak
