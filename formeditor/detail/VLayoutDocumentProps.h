// VLayoutDocumentProps: the properties of a JSON form as a whole (window
// title and sizing, form size and margins, form method, inherited form,
// menu bar, destination, form events, page format, markers, geometry
// stamp) as typed slots over the form's root JSON object: values are read
// from it and written straight into it, so that the saved form holds them
// at its top level. The "form" entry of the default form description is
// behind every key.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/detail/VFormMarkers.h"
#include "formeditor/detail/VJSONFormPropsAccessor.h"
#include "formeditor/detail/VJSONLayoutProp.h"

namespace ovak {

class VLayoutDocumentProps {
public:
    enum e_windowsizing : int32_t { e_variable = 0, e_fixed = 1 };
    // The form's destinations, as the "destination" words give them.
    enum : short { kDestinationNone = 0, kDetailScreen = 1, kListScreen = 2, kDetailPrinter = 3, kListPrinter = 4 };

    static const char* Enum2Prop(const e_windowsizing& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_windowsizing& outValue, int& outError);
    // The destination word as a number: empty 0, an unknown word 0 with
    // error 1.
    static bool Prop2Enum(const VString& inWord, short& outValue, int& outError);

    VLayoutDocumentProps();
    VLayoutDocumentProps(const VLayoutDocumentProps&) = delete;
    VLayoutDocumentProps& operator=(const VLayoutDocumentProps&) = delete;
    ~VLayoutDocumentProps();

    // The form's root object becomes the settings the slots read and write.
    void SetLoadedSettings(VJSONObject* inRoot) { fAccessor.SetLoadedSettings(inRoot); }
    // Loads every slot from the root. Nothing is written into it but marker
    // lines the form defines below the ones before them, which are raised.
    void Load();
    VJSONFormPropsAccessor& GetAccessor() { return fAccessor; }
    const std::vector<VJSONLayoutProp*>& GetSlots() const { return fSlots; }
    VJSONLayoutProp* FindSlot(const VString& inKey) const;

    // A deep copy of the slot's value (undefined when it shows its default
    // unless inIncludeDefault); false when no slot has the key.
    bool GetJSONProperty(const VString& inKey, VJSONValue& outValue, bool inIncludeDefault) const;
    // The key leaves the root and its slot shows the default again; false
    // when no slot has it.
    bool ResetProperty(const VString& inKey);
    void ResetAllProps();
    // One more to the stamp, written without an undo step.
    void TouchGeometryStamp();

    // ---- Typed values
    short Get_Destination() const;
    const VString& Get_Method() const { return fMethod; }
    const VString& Get_FormSizeAnchor() const { return fFormSizeAnchor; }
    e_windowsizing Get_WindowSizingX() const { return fWindowSizingX; }
    e_windowsizing Get_WindowSizingY() const { return fWindowSizingY; }
    bool Get_MemorizeGeometry() const { return fMemorizeGeometry; }
    double Get_GeometryStamp() const { return fGeometryStamp.Get(); }

    VJSONLayoutProp_VJSONValue fDestination;
    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_VString fWindowTitle;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VString fInheritedForm;
    VJSONLayoutProp_VJSONValue fInheritedFormTable;
    VJSONLayoutProp_bool fShared;
    VJSONLayoutProp_VString fMenuBar;
    VJSONLayoutProp_bool fMemorizeGeometry;
    VJSONLayoutProp_StringEnum<e_windowsizing, VLayoutDocumentProps> fWindowSizingX;
    VJSONLayoutProp_StringEnum<e_windowsizing, VLayoutDocumentProps> fWindowSizingY;
    VJSONLayoutProp_sLONG fWindowMinWidth, fWindowMinHeight, fWindowMaxWidth, fWindowMaxHeight;
    VJSONLayoutProp_VString fFormSizeAnchor;
    VJSONLayoutProp_sLONG fWidth, fHeight, fRightMargin, fBottomMargin;
    VJSONLayoutProp_Number fGeometryStamp;
    VJSONLayoutProp_sLONG fMarkerBody, fMarkerFooter;
    VJSONLayoutProp_VJSONValue fMarkerBreak, fMarkerHeader;
    // The rules of the four marker slots.
    VFormMarkers fMarkers{fMarkerHeader, fMarkerBody, fMarkerBreak, fMarkerFooter};
    VJSONLayoutProp_VJSONValue fPageFormat;

private:
    template <class Slot, class T>
    void InitProp(Slot& ioSlot, const T& inInitialValue, const VString* inKey, bool inUseInitialValue)
    {
        ioSlot.Init(inInitialValue, inKey, inUseInitialValue);
        fSlots.push_back(&ioSlot);
    }

    VJSONFormPropsAccessor fAccessor;
    std::vector<VJSONLayoutProp*> fSlots;
};

}   // namespace ovak
