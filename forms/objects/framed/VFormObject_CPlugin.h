// The plug-in area object: a form object whose content a viewer of a kind
// named by the record shows ("!webv" for the web viewer of this platform).
// This is the least base that the web area needs: it loads the viewer of
// the record's kind, owns it, and serves the editing actions as the
// viewer leaves them to the area (none of them here).
// Thread rule: used on the process that runs its form.
#pragma once

#include <memory>
#include <string>

#include "forms/objects/VFormObject_runtime.h"

class VFormObject_CPlugin : public VFormObject_runtime {
public:
    using VFormObject_runtime::VFormObject_runtime;
    ~VFormObject_CPlugin() override = default;

    // The record's area kind ("!webv"), empty for another record.
    ovak::VString GetAreaKind() const;
    void SetAreaKind(const ovak::VString& inKind);
    CWebViewerBase* GetViewer() const { return fViewer.get(); }

    // The editing actions served by the area itself: none without a viewer
    // of its own that offers them.
    virtual bool DoUndo() { return false; }
    virtual bool DoRedo() { return false; }
    virtual bool DoCut() { return false; }
    virtual bool DoCopy() { return false; }
    virtual bool DoPaste() { return false; }
    virtual bool DoClear() { return false; }
    virtual bool DoSelectAll() { return false; }

protected:
    // Makes the viewer of the record's kind (the name after "!"); false
    // when no viewer of that kind is present.
    bool LoadArea();
    void ReleaseViewer() { fViewer.reset(); }

private:
    std::unique_ptr<CWebViewerBase> fViewer;
};
