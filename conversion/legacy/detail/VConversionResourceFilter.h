// The filter that copies the resources of a structure of the older
// resource format into the resource store of a converted database: for
// each resource it decides whether it is written, converts what changed
// format (parameters, the group list, database methods, tokenized methods,
// menus and menu bars, choice and filter lists, style sheets, the web
// character set, comments, users and groups, the picture list,
// hierarchical lists, form and method lists) and drops what the current
// format no longer uses. What can only be done once everything is copied
// (the web virtual hosts, the automatic Edit menu, the list of forms in
// the older form format) is collected on the way.
// Every legacy block is read with its lengths checked against its handle:
// a menu or a list too short is dropped, nothing is read past the end.
// The filter never changes the handle it is given: a converted resource
// gets a handle of its own, which the container's copy frees.
// Thread rule: one filter serves one copy, on the task that converts.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

class VDatabaseConverter2004;
class VProgressIndicator;
class VValueBag;
class VTreeMenuItem;

class VConversionResourceFilter : public VObject, public IResourceFilter {
public:
    // The menu that the bars of older structures got automatically.
    static constexpr int32_t kAutomaticEditMenuID = 33000;

    VConversionResourceFilter(CPseudoResContainer* inSource, uint8_t inVersion, uint8_t inSecondVersion,
                              VDatabaseConverter2004* inConverter, VProgressIndicator* inProgress);
    ~VConversionResourceFilter() override;

    bool Filter(uint32_t inType, int32_t inID, bool inCrypted, char**& ioData, uint32_t* outType,
                bool& ioGoOn) override;

    // After the copy, in this order (the picture library's conversion runs
    // between them): the virtual hosts of the local and remote web servers,
    // and the Edit menu inserted into the bars that had it automatically
    // (with an alert naming them).
    void FixupWeb(CPseudoResContainer* inTarget);
    void FixupMenuEdit(CPseudoResContainer* inTarget);

    // The resource IDs of the forms in the older form format, in the order
    // met.
    const std::vector<int32_t>& GetOldFormatForms() const { return fOldForms; }
    const std::vector<int32_t>& GetBarsNeedingEditMenu() const { return fBarsNeedingEdit; }

    // The conversions of one resource; each leaves ioData as it is or puts
    // a new handle in its place.
    void FixupMenu(char**& ioData, bool& ioGoOn);
    bool ConvertMenuFrom2004To2007(uint32_t inType, int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn);
    // Fills the submenu of inItem from a legacy menu; false when an item
    // could not be made.
    bool ConvertMenuFrom2004To2007_BuildSubMenu(VTreeMenuItem* inItem, const std::vector<uint8_t>& inMenu);
    void FixupParam(int32_t inID, char**& ioData, bool& ioGoOn);
    bool FixupGroup(int32_t inID, char**& ioData, bool& ioGoOn);
    bool FixupDatabaseMethods(int32_t inID, char**& ioData, bool& ioGoOn);
    void FixupMethod(int32_t inID, char**& ioData, bool& ioGoOn);
    void FixupStyleSheets(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn);
    void FixupEnumList(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn);
    void FixupFilterList(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn);
    void FixupWebPrefs(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn);
    void PrepareFixupWeb(uint32_t inType, int32_t inID, char**& ioData, bool& ioGoOn);

    // The toolbox character set number of a legacy web character set index.
    static int32_t WebCharSetFromLegacyIndex(int32_t inIndex);

private:
    // Puts inBytes into a new handle in place of ioData (freeing an earlier
    // replacement); false when the handle cannot be made.
    bool _Replace(char**& ioData, const std::vector<uint8_t>& inBytes);
    // The same with the stream of a bag.
    bool _ReplaceWithBag(char**& ioData, const VValueBag& inBag);
    // A private copy of ioData in its place; false without memory.
    bool _Privatize(char**& ioData);
    void _Enter(char** inData);
    void _BuildMenuOrderFromSource();

    CPseudoResContainer* fSource;   // not owned
    uint8_t fVersion;
    uint8_t fSecondVersion;
    VDatabaseConverter2004* fConverter;   // not owned
    VProgressIndicator* fProgress;        // not owned
    bool fClearModifiers = false;
    bool fClearValidation = false;
    bool fBelow15 = false;
    bool fBelow14 = false;
    std::map<int16_t, int32_t> fMenuOrder;
    bool fMenuOrderBuilt = false;
    std::vector<int32_t> fBarsNeedingEdit;
    std::vector<int32_t> fOldForms;
    std::map<int32_t, VString> fWebFolders;
    std::map<int32_t, VString> fHomePages;
    char** fReceived = nullptr;   // the handle of the resource under way (the source's)
    bool fInFilter = false;
};

}   // namespace ovak
