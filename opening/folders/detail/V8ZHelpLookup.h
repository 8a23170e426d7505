// Help lookup: the help of the open database (an HTML file named after the
// structure file, beside it or in the Resources folder beside it, opened at
// an anchor for the topic) and the page of one language command in the
// command documentation, local or on the documentation web site as the
// application preferences say. A headless application only logs what it
// would open (the shell services do).
// Thread rule: any task; the documentation host is set at start-up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZLocalizationManager;
class VPreferences;
struct St8ZFolderDatabase;

enum EHelpKind : int32_t {
    eHelpKind_File = 1,
    eHelpKind_Command = 2,
};

enum EHelpFileType : int32_t {
    eHelpFile_Document = 1,
    eHelpFile_HTML = 2,
    eHelpFile_Other = 4,
};

class VHelpItem {
public:
    virtual ~VHelpItem() = default;
    int32_t fKind = eHelpKind_File;
    uint32_t fCommand = 0;
    int32_t fFileType = eHelpFile_Other;
    VString fTopic;
    VFilePath fFile;
    int16_t fReserved = 0;
    bool fReservedFlag = true;
};

// The file at inPath with its extension replaced, when inPath names a file
// and that file exists; null otherwise.
VFile* RetainFileWithExtension(const VFilePath& inPath, const VString& inExtension);
// Looks for the help file of a path (extension "html", then "htm") and
// appends an item of kind 1; false when there is none.
bool DatabaseFolderHlpLookup(const VFilePath& inPath, int32_t inKind, const VString& inTopic,
                             std::vector<VHelpItem>& ioItems);
// Opens the database's help at the topic; true when the database has a
// help source, whether or not it could be opened.
bool TryToGetHelp(const St8ZFolderDatabase* inDatabase, int32_t inTopicNumber);

// The page "page<n>.html" of a command, from the local documentation or
// the web site ("general/documentation" preferences of the application).
void OpenCommandDocumentationURL(int32_t inCommandNumber, const VPreferences* inApplicationPreferences,
                                 const V8ZLocalizationManager* inLocalization);
void OpenCommandDocumentation_Web(const VString& inPage, const VPreferences* inApplicationPreferences,
                                  const V8ZLocalizationManager* inLocalization);

// The documentation host of the built-in base URL (a setting; its default
// names no real host).
void SetDocumentationHost(const VString& inHost);
VString GetDocumentationHost();

}   // namespace ovak
