// VI_Manager: the appearance manager of the control drawing. It holds the
// screen handler and the printing handler, calls Init on both when it is
// built and Deinit when it goes, and answers the look code of a handler.
// Built with no arguments it makes and owns the product's handlers: the
// portable screen handler (look 5) and the printing handler (look 7);
// tests may give it handlers of their own, which stay theirs.
// Thread rule: built and destroyed on the main thread; the handlers it
// holds are shared by every form and keep no mutable state.
#pragma once

#include <memory>

class GCVI_Handler;

class VI_Manager {
public:
    // The handler value that stands for "the form editor's marker" (look 6).
    static GCVI_Handler* const kMarkerHandler;

    // Makes the screen and printing handlers, then Init on both, in that
    // order; installs itself as sManager.
    VI_Manager();
    // Installs itself as sManager. The previous one stays alive, unused, and
    // is the manager again when this one goes.
    VI_Manager(GCVI_Handler* inScreenHandler, GCVI_Handler* inPrintHandler);
    ~VI_Manager();
    VI_Manager(const VI_Manager&) = delete;
    VI_Manager& operator=(const VI_Manager&) = delete;

    // Builds the manager when there is none yet; returns it. Without
    // handlers it makes the product's own.
    static VI_Manager* Init();
    static VI_Manager* Init(GCVI_Handler* inScreenHandler, GCVI_Handler* inPrintHandler);
    void _InitPictures();

    // The handlers of the current manager; null without manager.
    static GCVI_Handler* GetScreenHandler();
    static GCVI_Handler* GetPrintHandler();
    // The printing handler for look 7, the screen handler for any other.
    static GCVI_Handler* GetHandler(short inLook);
    // Null: the screen handler's look (5 without one); the marker: 6.
    static short GetLookFromHandler(const GCVI_Handler* inHandler);

    static VI_Manager* sManager;

private:
    std::unique_ptr<GCVI_Handler> fOwnedScreen;
    std::unique_ptr<GCVI_Handler> fOwnedPrint;
    GCVI_Handler* fScreenHandler;
    GCVI_Handler* fPrintHandler;
    VI_Manager* fPrevious = nullptr;   // the manager installed before this one
};
