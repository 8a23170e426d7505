// Button families and button actions. A family (852 and 860 text
// buttons, 868 picture buttons, the fallback) says how each wizard action
// is shown; AButtonFamily turns a sample's buttons description into form
// objects laid out in a row or a column. AButtonAction gives each button
// its behaviour from the "actions" entries of the wizard's configuration
// (the application's "FormWizard.json"; never a database's).
// Thread rule: the families are constant data; a family object belongs to
// the sample that loaded it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/wizard/detail/AFormSample.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VRefPtr.h"

class VIFFLayoutContent;
class LayoutObject;
class VarObject;

namespace ovak {

class V8ZDatabase;
class VTree;

struct AButtonFamilyRecord {
    struct Button {
        int16_t action;
        int16_t kind;   // 1 text, 2 and 3 picture under a button, 4 picture button, 5 library picture, 6 3D
        int16_t value;
        const char* caption;
        VString format;
    };
    int16_t gap;
    int16_t number;
    int16_t fontMode;   // -1 the record's font, else the automatic style sheet
    int16_t fontNumber, face, size;
    int16_t justification, look, appearance, foreground, background;
    std::vector<Button> buttons;
};

class AButtonFamily : public VObject {
public:
    enum : unsigned { kOptionPreview = 1, kOptionNoPageButtons = 2, kOptionAlign = 4 };

    // The family of that number, or family 868 when none has it.
    static std::unique_ptr<AButtonFamily> aLoadButtonFamily(int16_t inNumber);
    // The numbers of every family, in the order the wizard lists them.
    static std::vector<int16_t> GetFamilyNumbers();

    const AButtonFamilyRecord& GetRecord() const { return *fRecord; }
    int16_t GetNumber() const { return fRecord->number; }

    // Builds the bar in the area from its top-left corner; its first object
    // (null when none). outMissing: the buttons not placed.
    ::LayoutObject* aBuildObjects(VIFFLayoutContent& ioDocument, const FGButtonsDesc& inDesc, const Rect& inArea,
                                  bool inAnchorH, bool inAnchorV, unsigned inOptions, int16_t& outMissing) const;
    ::LayoutObject* xBuildOneButton(VIFFLayoutContent& ioDocument, int16_t inAction, Point inOrigin,
                                    const VString& inCaption, int16_t inWidth, bool inPreview,
                                    int16_t inPosition) const;
    static void aArrangeButtons(::LayoutObject* ioBar, const Rect& inArea, int16_t inPosition);
    // A picture of the family's button for the action alone (built as in a
    // preview, in a form of its own, on white); empty when nothing is built.
    std::vector<uint8_t> aBuildPreview(V8ZDatabase* inDatabase, int16_t inAction) const;
    ::LayoutObject* aBuildSubformButtons(VIFFLayoutContent& ioDocument, const Rect& inArea, bool inPreview) const;
    // A kept action, else the largest smaller action of the family (0).
    void aValidateActionCode(int16_t& ioAction) const;
    VString aGetButtonLabel(int16_t inAction) const;

    static bool IsRowPosition(int16_t inPosition)
    {
        return (inPosition >= 1 && inPosition <= 3) || (inPosition >= 7 && inPosition <= 9);
    }

private:
    explicit AButtonFamily(const AButtonFamilyRecord* inRecord) : fRecord(inRecord) {}
    const AButtonFamilyRecord::Button* Find(int16_t inAction) const;
    void ApplyFont(::LayoutObject* ioObject) const;

    const AButtonFamilyRecord* fRecord;
};

// Copies a picture of the application's built-in dialogs' Resources folder
// (a path relative to it) into the same place of the database's Resources
// folder, when the database has no file there; never overwrites, and keeps
// errors silent. A path that is absolute or climbs out with ".." copies
// nothing. True when a file was copied.
bool Copy8ZPictureIntoDatabaseResourcesFolder(V8ZDatabase* inDatabase, const VString& inPath);

class AButtonAction : public VObject {
public:
    explicit AButtonAction(int16_t inAction);
    // The configuration's entry for the action (the last of equal ids),
    // retained, or null.
    static VJSONObject* RetainConfig(int16_t inAction);
    static VString aGetActionName(int16_t inAction);
    // Whether an action is offered for the sample kind (and without a table).
    static bool IsApplicable(int16_t inAction, int16_t inSampleKind, bool inNoTable);
    // The actions offered for the sample kind (and without a table), in
    // the configuration's order: items of the action's name whose
    // identifier is the action.
    static void aFillActionTree(VTree* ioTree, int16_t inSampleKind, bool inNoTable);
    // The chosen buttons of a description, in order, as the same items.
    static void aFillSelActionTree(VTree* ioTree, const FGButtonsDesc& inDesc);
    // The description with only the applicable buttons.
    static FGButtonsDesc FilterAvailableActions(const FGButtonsDesc& inDesc, int16_t inSampleKind, bool inNoTable);
    // Gives the object the entry's automatic action, names and variable.
    void aApplySettings(VarObject* ioObject, VIFFLayoutContent* ioDocument, bool inPreview) const;

private:
    int16_t fAction;
    VRefPtr<VJSONObject> fEntry;
};

}   // namespace ovak
