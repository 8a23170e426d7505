// Watch rows of the form the watched frame's process shows: the category
// of its current form objects, the rows of its subforms and list boxes
// and the value rows of its objects (and of a list box's columns, headers
// and footers); the form's drawing profile with the paint time of each
// object. Rows keep no form object between refreshes: a form
// context identifier, names and the path of subform object names from the
// form of the window, so that a row saved with the expression list finds
// its object again when the form shows.
// Thread rule: as AWatch.h (the process that shows the form).
#pragma once

#include <cstdint>

#include "design/debugger/watch/detail/AWatchCategories.h"
#include "design/debugger/watch/detail/AWatchValues.h"
#include "forms/objects/VFormDurations.h"
#include "platform/core/VRefPtr.h"

class VFormContext;

// The form the shown frame runs in (the form whose event its process
// runs, or the form the process loaded); null without a frame.
VFormContext* AWatch_GetCurrentForm(AWatchContext& ioContext);
// The form of the window that shows the current form (the current form
// itself when it is not a subform); null without a current form.
VFormContext* AWatch_GetDataEntryForm(AWatchContext& ioContext);
// The path of subform object names that leads from the data entry's form
// to the form context of that identifier: a quotation mark before each
// name, outermost first; empty for the form itself or an unknown context.
ovak::VString AWatch_CollectParentObjectNames(AWatchContext& ioContext, uint32_t inContextID);
// The form context that a path leads to from the data entry's form, or
// null when a name is missing or is not a subform that shows a form.
VFormContext* AWatch_FindContextFromParentObjectNames(AWatchContext& ioContext, const ovak::VString& inPath);

// The current form objects (category 32).
class AWatchCurrentFormObjectSources : public AWatchCategory {
public:
    AWatchCurrentFormObjectSources() : AWatchCategory(eWatchCategory_CurrentFormObjects) {}
    AWatch* Clone() const override { return new AWatchCurrentFormObjectSources(*this); }
    int16_t GetIconID() const override { return 601; }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;

private:
    uint32_t fLoadedID = 0;   // the form context listed last
};

// A subform of the current form (type 63).
class AWatchFormObjectSources : public AWatch {
public:
    AWatchFormObjectSources() : AWatch(eWatchType_SubformSources) {}
    AWatchFormObjectSources(uint32_t inContextID, const ovak::VString& inObjectName, const ovak::VString& inFormName)
        : AWatch(eWatchType_SubformSources), fContextID(inContextID), fObjectName(inObjectName), fFormName(inFormName)
    {}
    AWatch* Clone() const override { return new AWatchFormObjectSources(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext&, uint32_t) const override { ioText = fObjectName; }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 601; }
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override { Reload(ioContext, inRow); }
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;

    // Adds, as first children of inRow, a row for each object of a form
    // context: children end in ascending name order, and one name's rows
    // come as value row, list box row, subform row.
    static void LoadWithFormObjectSources(AWatchContext& ioContext, VFormContext* inForm, int32_t inRow);

    const ovak::VString& GetPath() const { return fPath; }

private:
    uint32_t fContextID = 0;   // 0: not known (a row read from a file)
    ovak::VString fObjectName;
    ovak::VString fFormName;
    ovak::VString fPath;
};

// A list box of a form (type 65): its columns, headers and footers.
class AWatchSubFormObjectSources : public AWatch {
public:
    AWatchSubFormObjectSources() : AWatch(eWatchType_ListBoxSources) {}
    AWatchSubFormObjectSources(uint32_t inContextID, const ovak::VString& inObjectName)
        : AWatch(eWatchType_ListBoxSources), fContextID(inContextID), fObjectName(inObjectName)
    {}
    AWatch* Clone() const override { return new AWatchSubFormObjectSources(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext&, uint32_t) const override { ioText = fObjectName; }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 601; }
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override { Reload(ioContext, inRow); }
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;

private:
    uint32_t fContextID = 0;
    ovak::VString fObjectName;
    ovak::VString fPath;
};

// The value of a form object, or of a list box's sub-object (type 64).
class AWatchFormObjectSource : public AWatchIndexable {
public:
    AWatchFormObjectSource() : AWatchIndexable(eWatchType_FormObjectSource) {}
    AWatchFormObjectSource(uint32_t inContextID, const ovak::VString& inObjectName, const ovak::VString& inSubObject,
                           VDataSource* inSource);
    AWatch* Clone() const override { return new AWatchFormObjectSource(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    bool IsOKToEditLabel() override { return false; }
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    bool SetValueString(const ovak::VString& inText, AWatchContext& ioContext) override;
    int16_t GetIconID() const override { return 869; }
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    VDataSource* RetainDataSourceForReload(AWatchContext& ioContext) const override;
    void _aGetCV(champvar_template<256>* outValue, AWatchContext& ioContext) const override;

    const ovak::VString& GetPath() const { return fPath; }

private:
    // Finds the object's data source again from the path and the names.
    void CollectDataSource(AWatchContext& ioContext);

    uint32_t fContextID = 0;
    ovak::VString fObjectName;
    ovak::VString fSubObjectName;
    ovak::VString fPath;
    ovak::VRefPtr<VDataSource> fSource;
};

// The form drawing profile (category 31): the objects of the form of the
// window by the time they took to paint in the recent drawings.
class AWatchFormObjectsPaintDurations : public AWatchCategory {
public:
    AWatchFormObjectsPaintDurations() : AWatchCategory(eWatchCategory_PaintDurations) {}
    AWatch* Clone() const override { return new AWatchFormObjectsPaintDurations(*this); }
    int16_t GetIconID() const override { return 877; }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;

    // Adds under inRow a row for each object of the form context with a
    // paint time, the slowest first (of objects with the same time only
    // the first), each subform's objects under its row.
    static void ReloadFormContext(AWatchContext& ioContext, int32_t inRow, int32_t inCycle, VFormContext* inForm);

private:
    int32_t fCycle = -1;   // the drawing cycle at the last load
};

// The paint time of one object (type 60).
class AWatchFormObjectPaintDuration : public AWatch {
public:
    AWatchFormObjectPaintDuration() : AWatch(eWatchType_PaintDuration) {}
    AWatchFormObjectPaintDuration(const ovak::VString& inName, uint8_t inType, uint8_t inControlKind,
                                  VFormDurations* inDurations);
    AWatch* Clone() const override { return new AWatchFormObjectPaintDuration(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 877; }
    bool UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) override { return false; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;

    // The name of an object type (9: by its control kind), empty when the
    // type has none.
    static const char* TypeName(uint8_t inType, uint8_t inControlKind);

private:
    ovak::VString fName;
    uint8_t fObjectType = 0;
    uint8_t fControlKind = 0;
    ovak::VRefPtr<VFormDurations> fDurations;   // none for a row read from a file
};
