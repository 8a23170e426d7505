// Change notifiers of plug-in areas: a plug-in asks to be told when a
// variable, the selection of a table or a field of its current record
// changes. Each notifier keeps the stamp it last saw; when its area is
// synchronised with its data the list of the area compares every stamp and
// calls the plug-in's notification function once with the ids of all the
// notifiers that changed.
// Thread rule: a list belongs to its area and is used on the process that
// runs the area's form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;
class VDBTableContext;
class VFormContext;
class calcblock;

namespace ovak {

// The notification function of a plug-in: the area's private data, the
// ids that changed and their count.
using V8ZPluginNotifyProc = void (*)(int64_t inAreaData, const int32_t* inIDs, int32_t inCount);

class PlugInNotifier : public VObject {
public:
    PlugInNotifier(int32_t inID, int32_t inProcess) : fID(inID), fProcess(inProcess) {}
    ~PlugInNotifier() override = default;
    // Appends fID to the ids when the watched stamp changed since it was
    // last seen, and takes the new stamp as seen.
    virtual void TestAddNotify(std::vector<int32_t>& ioChangedIDs) = 0;
    // Takes the current stamp as seen, without reporting.
    virtual void Synchronize() = 0;

    int32_t fID;
    int32_t fProcess;
};

// A variable of the language context of a form (1: a process variable, 2:
// an interprocess one); without a form nothing is ever reported.
class PlugInVarChangeNotifier : public PlugInNotifier {
public:
    PlugInVarChangeNotifier(VFormContext* inForm, int32_t inID, int32_t inValue, const VString& inName,
                            bool inInterprocess);
    void TestAddNotify(std::vector<int32_t>& ioChangedIDs) override;
    void Synchronize() override;

private:
    // The variable's stamp; false when it cannot be resolved.
    bool ReadStamp(uint32_t& outStamp) const;

    VFormContext* fFormContext;
    uint32_t fStamp = 0;
    unsigned char fVarName[256] = {};
    bool fInterprocess;
};

// The selection of a table of one process.
class PlugInSelChangeNotifier : public PlugInNotifier {
public:
    PlugInSelChangeNotifier(int32_t inID, int32_t inProcess, VDBTableContext* inTableContext);
    ~PlugInSelChangeNotifier() override;
    void TestAddNotify(std::vector<int32_t>& ioChangedIDs) override;
    void Synchronize() override;

private:
    uint32_t fStamp = 0;
    VDBTableContext* fTableContext;   // retained
};

// A field of the current record of a table of one process.
class PlugInFieldChangeNotifier : public PlugInNotifier {
public:
    PlugInFieldChangeNotifier(int32_t inID, int32_t inProcess, VDBTableContext* inTableContext, int16_t inField);
    ~PlugInFieldChangeNotifier() override;
    void TestAddNotify(std::vector<int32_t>& ioChangedIDs) override;
    void Synchronize() override;

private:
    VDBTableContext* fTableContext;   // retained
    int16_t fField;
    uint32_t fStamp = 0;
};

// The notifiers of one area, in registration order. A copy (a duplicated
// area) keeps the function and the plug-in and starts with no notifier.
class VPlugInNotifierList : public VObject {
public:
    VPlugInNotifierList(V8ZPluginNotifyProc inCallback, int16_t inPluginIndex)
        : fCallback(inCallback), fPluginIndex(inPluginIndex)
    {}
    VPlugInNotifierList(const VPlugInNotifierList& inOther)
        : VObject(), fCallback(inOther.fCallback), fPluginIndex(inOther.fPluginIndex)
    {}
    VPlugInNotifierList& operator=(const VPlugInNotifierList&) = delete;

    // Calls the plug-in once with the ids of the notifiers that changed,
    // inside the plug-in's context, with an execution block of the language
    // context and the form when there is a language context. Nothing when
    // none changed.
    void _Notify(VDBLanguageContext* inLanguageContext, VFormContext* inForm, int64_t inAreaData);
    void RemoveNotifier(int32_t inID);
    void SynchronizeNotifier(int32_t inID);
    void Append(std::unique_ptr<PlugInNotifier> inNotifier) { fNotifiers.push_back(std::move(inNotifier)); }
    bool IsEmpty() const { return fNotifiers.empty(); }

    V8ZPluginNotifyProc fCallback;
    int16_t fPluginIndex;
    std::vector<std::unique_ptr<PlugInNotifier>> fNotifiers;
};

// What the plug-in areas tell the notifier services: the slot of the
// notifier list of the area whose private data is inAreaData (of the form
// of inBlock, else among the areas of the calling task), with that area's
// form and language context; null when there is no such area.
struct VPluginNotifierArea {
    std::unique_ptr<VPlugInNotifierList>* fList = nullptr;
    VFormContext* fForm = nullptr;
};
using VPluginNotifierAreaFinder = VPluginNotifierArea (*)(calcblock* inBlock, int64_t inAreaData);
void plugins_SetNotifierAreaFinder(VPluginNotifierAreaFinder inFinder);
VPluginNotifierArea plugins_FindNotifierArea(calcblock* inBlock, int64_t inAreaData);

// Appends the notifier to the list of the area whose private data is
// inAreaData (a new list on first use; a later call replaces only the
// function). False, the notifier discarded, when there is no such area.
bool ext_AddPlugInNotifier(std::unique_ptr<PlugInNotifier> inNotifier, int64_t inAreaData,
                           V8ZPluginNotifyProc inCallback, int16_t inPluginIndex, calcblock* inBlock);

}   // namespace ovak
