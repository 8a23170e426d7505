// VI_Manager: the appearance manager of the control drawing. It holds the
// screen handler and the printing handler, calls Init on both when it is
// built and Deinit when it goes, and answers the look code of a handler.
// The concrete handlers are given to it by the code that builds them.
// Thread rule: built and destroyed on the main thread; the handlers it
// holds are shared by every form and keep no mutable state.
#pragma once

class GCVI_Handler;

class VI_Manager {
public:
    // The handler value that stands for "the form editor's marker" (look 6).
    static GCVI_Handler* const kMarkerHandler;

    // Installs itself as sManager (the previous one stays alive, unused).
    VI_Manager(GCVI_Handler* inScreenHandler, GCVI_Handler* inPrintHandler);
    ~VI_Manager();
    VI_Manager(const VI_Manager&) = delete;
    VI_Manager& operator=(const VI_Manager&) = delete;

    // Builds the manager when there is none yet; returns it.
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
    GCVI_Handler* fScreenHandler;
    GCVI_Handler* fPrintHandler;
};
