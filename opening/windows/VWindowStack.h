// The window stack of a language process: the windows it opened with the
// language and its base window, bottom first. The top window is where the
// next form of the process is shown; a window without a form is a free
// window, which the process may close; worker messages for a process
// whose top window has no form yet wait in that window's entry.
// Thread rule: used by its process's code on the main task only.
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

class saisierec;

namespace ovak {

class V8ZWorkerMessage;

struct St8ZWindowInfo {
    St8ZWindowInfo(const VWindow& inWindow, const VString& inCloseMethod, bool inRememberGeometry,
                   IRefCountable* inGeometry);
    // A copy keeps the window, the close method, both flags and the
    // geometry, and starts with no pending message.
    St8ZWindowInfo(const St8ZWindowInfo& inOther);
    St8ZWindowInfo& operator=(const St8ZWindowInfo& inOther);
    St8ZWindowInfo(St8ZWindowInfo&&) noexcept = default;
    St8ZWindowInfo& operator=(St8ZWindowInfo&&) noexcept = default;
    ~St8ZWindowInfo();

    VWindow fWindow;
    VString fCloseMethod;
    std::vector<V8ZWorkerMessage*> fPendingMessages;   // retained
    VRefPtr<IRefCountable> fGeometry;                  // the remembered form geometry, or none
    bool fSavedFocusable = true;
    bool fRememberGeometry = false;
};

class VWindowStack : public VObject, public IRefCountable {
public:
    VWindowStack() = default;
    ~VWindowStack() override = default;

    void PushWindow(const VWindow& inWindow, const VString& inCloseMethod, bool inRememberGeometry,
                    IRefCountable* inGeometry);
    void SetBaseWindow(const VWindow& inWindow, const VString& inCloseMethod, bool inRememberGeometry,
                       IRefCountable* inGeometry);
    void SaveTopWindowFocusableState();
    // The popped window (still open), or the null window.
    VWindow PopTopFreeWindow();
    void DisposeFreeWindows(int32_t inDepth, bool inCloseMessageDialog);
    void DisposeWindows();
    void DisposeMessageDialog();
    saisierec* GetTopZ() const;
    bool FindWindow(const VWindow& inWindow) const;
    bool IsDisordered() const;
    void PostTopWindowWorkerMessage(const VWindow& inWindow, V8ZWorkerMessage* inMessage);
    void SwapTopWindowWorkerMessages(std::vector<V8ZWorkerMessage*>& ioMessages);
    VString GetTopWindowCloseMethod() const;

    VWindow GetTopWindow() const { return fEntries.empty() ? VWindow() : fEntries.back().fWindow; }
    const std::vector<St8ZWindowInfo>& GetEntries() const { return fEntries; }
    bool HasNoBaseWindow() const { return fNoBaseWindow; }

private:
    std::vector<St8ZWindowInfo> fEntries;   // bottom first
    bool fNoBaseWindow = true;
};

}  // namespace ovak
