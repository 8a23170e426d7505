// The check of a binary database's design objects kept as resources, run by
// the verify tool (report only) and the compact tool (mend what it can):
// the names of tables and fields, the database, trigger and project methods
// and the code resources they use, the project and table form lists and the
// form resources they name with the objects of the forms, users and
// groups, the tips, the Explorer folders, the choice lists, and the method
// and form resources nothing names. Everything goes into the running tool's log.
// Thread rule: built on the tool's task for one run, on a database opened
// for the tool; it takes no lock of its own.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class V8ZTokens;

namespace ovak {

class CPseudoResContainer;
class GenericDataTools;
struct VBinaryFormObject;
class V8ZDatabase_application;
class V8ZRepository_resource;
class VDB8ZTableProxy;
class VFormList_resource;
class VStyleSheetManager;
class VEnumManager;
class VValueBag;

class VPseudoResourceVerifyAndFixManager : public VObject {
public:
    VPseudoResourceVerifyAndFixManager(V8ZDatabase_application* inDatabase, GenericDataTools* inTools);
    ~VPseudoResourceVerifyAndFixManager() override;

    // The method checks run only on a file with the structure-file extension.
    void SetCheckStructure(bool inCheck) { fCheckStructure = inCheck; }
    void SetReportLineCounts(bool inReport) { fReportLineCounts = inReport; }

    void Verify();
    void Repair();

    // Texts of the repaired methods and of the names given to orphans.
    static constexpr const char* kRepairedComment = "automatically repaired method";
    static constexpr const char* kRepairedMissingComment = "automatically repaired method (CC8Z was missing)";

private:
    using Registry = std::map<int32_t, VString>;

    void _Run();
    void _BeginProgression(int32_t inList, int32_t inIndex);
    void _EndProgression();
    VString _Text(int32_t inList, int32_t inIndex) const;
    // Errors with the dot syntax, warnings without.
    void _ReportDotted(int32_t inList, int32_t inIndex, const VString& inName, const VString& inName2 = VString());
    // Registers inID under inName; outShared tells whether another owner
    // had it (reported in verify mode as inSharedItem of list 8011).
    void _Register(Registry& ioRegistry, int32_t inID, const VString& inName, int32_t inSharedItem, bool& outShared);

    bool _CheckOneMethod(const VString& inName, int32_t inMethodID, VDB8ZTableProxy* inTable, bool& outShared,
                         int16_t& ioError, bool inCheckName);
    // A copy of a shared code resource under a new ID (0 when it failed).
    int32_t _CopyCC8Z(int32_t inID);
    bool _NewMissingCC8Z(int32_t inID);
    // A copy of a shared form resource under a new ID (0 when it failed).
    int32_t _DuplicateForm(int32_t inID);

    void _CheckNames();
    void _CheckDatabaseMethods();
    void _CheckTriggerMethods();
    void _CheckProjectMethods();
    void _CheckProjectForms();
    void _CheckTableForms();
    int32_t _CheckFormList(VFormList_resource* inList, VDB8ZTableProxy* inTable, int32_t& outDamaged);
    bool _CheckOneForm(VDB8ZTableProxy* inTable, const VString& inName, int32_t inID, bool& outShared,
                       bool& outMissing);
    // The objects of a form that reads: names, methods, fields. False when
    // one of them is not sound (or the form does not read).
    bool _CheckFormObjects(CPseudoResContainer* inStore, VDB8ZTableProxy* inTable, const VString& inFormName,
                           int32_t inID);
    // ioForm: the stored form, whose method numbers a repair mends in
    // place (ioChanged then true).
    bool _CheckOneObject(const VString& inFormPath, VDB8ZTableProxy* inTable, const VBinaryFormObject& inObject,
                         std::vector<uint8_t>& ioForm, bool& ioChanged);
    bool _CheckObjectMethod(const VString& inPath, VDB8ZTableProxy* inTable, const VBinaryFormObject& inObject,
                            int32_t inMethodID, std::vector<uint8_t>& ioForm, bool& ioChanged);
    void _CheckObjectPictures(const VString& inPath, const VBinaryFormObject& inObject);
    bool _StyleSheetExists(int32_t inID);
    bool _ChoiceListExists(int32_t inID);
    void _CheckTips();
    void _CheckMenuBars();
    // The items of a menu's value bag, and of its submenus; true when the
    // repair changed one.
    bool _CheckMenuItems(const VString& inMenuName, VValueBag& ioMenu, int inDepth);
    bool _MenuBarExists(int32_t inNumber);
    void _CheckEnums();
    void _CheckPictureLib();
    // Whether the library picture of that number is kept only in an older
    // format (then true, with its single flag).
    bool _IsPictureLibPictureDeprecated(int32_t inNumber, bool* outSingle = nullptr) const;
    // A "pictlib:" (or "?") reference to such a picture.
    bool _IsDeprecatedLibraryURL(const VString& inURL, bool* outSingle = nullptr) const;
    void _ReportDeprecatedObjectPicture(const VString& inPath, int32_t inNumber);
    void _CheckOrphansFO8Z();
    void _CheckUsersAndGroups();
    void _CheckExplorerFolders();
    void _CheckOrphansCC8Z();

    Registry fMethodResources;     // "CC8Z" ID -> first method using it
    Registry fFormResources;       // "FO8Z" ID -> first form
    Registry fFormListResources;   // "TF8Z" ID -> first owner
    V8ZDatabase_application* fDatabase;
    GenericDataTools* fTools;
    V8ZRepository_resource* fRepository = nullptr;
    VRefPtr<VStyleSheetManager> fStyleSheets;   // read when an object first names a style sheet
    std::vector<int32_t> fMenuBars;             // the numbers of the stored menu bars
    // Library pictures kept only in an older format: number -> single
    // representation (every picture value here holds one).
    std::map<int32_t, bool> fDeprecatedPictures;
    std::map<int32_t, VString> fDeprecatedPictureNames;
    VRefPtr<VEnumManager> fChoiceLists;   // read when an object first names a list
    bool fChoiceListsRead = false;
    bool fMenuBarsRead = false;
    bool fReportLineCounts = true;
    bool fCheckStructure = true;
    bool fRepair = false;
    // Form resources whose objects were not all read: their object methods
    // are unknown, so no code resource can be called an orphan.
    bool fFormObjectsUnknown = false;
};

// Runs the check for the tool's structure when it is a binary database:
// the open host database in current-database mode, else the structure
// opened apart for the tool. Verify unless inRepair.
void maint_CheckStructureResources(GenericDataTools& ioTools, bool inRepair);

}   // namespace ovak
