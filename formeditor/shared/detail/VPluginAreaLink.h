// The form editors' side of a plug-in area: the link record that makes the
// area live, the 80-byte initialisation record handed to its plug-in, and
// the editor events (introduction 605, release 606, drawing 607 or 26 into
// an offscreen bitmap, the extended properties' question 608 or 603, their
// edit 609 or 600 and its end 610 or 601). The plug-in area widget of
// project forms and the variable objects of binary forms (subtype 11) both
// speak to their plug-ins through it; each tells it what its object is at
// each call (VPluginAreaFacts).
// Thread rule: the task of the form editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

struct lienobj;

namespace ovak {

class VGraphicContext;

// What the object of an area is at the time of a call.
struct VPluginAreaFacts {
    VString areaKind;     // the name of the plug-in area command
    VString variable;     // the variable (data source) of the area
    VString objectName;   // the object's name
    Rect bounds{};        // in the form's coordinates
    bool interprocess = false;
    int16_t page = 0;    // the document's current page
    int16_t table = 0;   // the form's table number
    // The look handed to a plug-in that draws with it (0 where the host
    // gives none): legacy font number, justification, size and face; line
    // and fill colours in the language's long colour form; the drawing
    // handler; drag and drop; the object's look.
    int16_t fontNumber = 0, justification = 0;
    uint8_t fontSize = 0, fontFace = 0;
    int32_t lineColor = 0, fillColor = 0;
    const void* drawingHandler = nullptr;
    bool draggable = false, droppable = false;
    int16_t look = 0;
    // The custom properties the object holds (null and 0 for none).
    const uint8_t* customData = nullptr;
    int32_t customSize = 0;
    // The host's own fields of the link record (events, frame, fonts...).
    std::function<void(lienobj&)> fillLink;
};

class VPluginAreaLink {
public:
    // How the area is introduced: again at each call (the project widget,
    // whose plug-in hears 605 before every drawing, question and edit), or
    // once until the link is taken down (binary forms).
    enum class Introduction { kEachCall, kOnceLive };
    // The record handed to the plug-in, and the most bytes of custom
    // properties taken from a plug-in's answer.
    static constexpr size_t kInitRecordSize = 80;
    static constexpr int16_t kInitRecordVersion = 1632;
    static constexpr int32_t kMaxCustomBytes = 16 * 1024 * 1024;
    static constexpr const char* kPlaceholderPicture = "Images/zone-plugin.png";

    explicit VPluginAreaLink(Introduction inIntroduction);
    // A copy of an object never copies its link: the copy starts cleared.
    VPluginAreaLink(const VPluginAreaLink& inOther);
    VPluginAreaLink& operator=(const VPluginAreaLink&) { return *this; }
    // Takes a live link down.
    ~VPluginAreaLink();

    // Makes the area live: fills the link and, when the area kind names a
    // command of a plug-in that takes editor events, introduces the area
    // (605). Once live, nothing more unless introduced at each call.
    void Make(const VPluginAreaFacts& inFacts);
    // Takes a live link down: release (606) when the plug-in keeps area
    // data; the link record is cleared in every case.
    void Kill();
    bool IsLive() const;
    // Whether the plug-in set its area data while being introduced (it
    // then speaks the extended protocol).
    bool HasAreaData() const { return fAreaData != 0; }

    // Whether the area's plug-in offers extended properties (608 or 603).
    bool CanExtendedProp(const VPluginAreaFacts& inFacts);
    // Lets the plug-in edit the custom properties (609 or 600): true when
    // it accepted, outBytes then holding the new properties (empty: none);
    // the end of the edit (610 or 601) is sent in every case the plug-in
    // answered, so that it may release what it handed over. An answer with
    // a length beyond kMaxCustomBytes, or a length without data, is refused.
    bool EditProps(const VPluginAreaFacts& inFacts, std::vector<uint8_t>& outBytes);
    // Draws the area at inRect (the editor's coordinates): an extended
    // plug-in draws into an offscreen bitmap copied into the context when
    // it answers that it drew (102); otherwise the placeholder picture with
    // the variable, or the quoted object name, as its caption. True when
    // the plug-in drew.
    bool Draw(VGraphicContext& ioContext, const Rect& inRect, const VPluginAreaFacts& inFacts);

    // The initialisation record for the facts (inNative at offset 54).
    static void FillInitRecord(unsigned char* outRecord, const VPluginAreaFacts& inFacts, void* inNative);

private:
    // The link from the facts, the earlier copies it held cleared first.
    void FillLien(const VPluginAreaFacts& inFacts);
    // The area's plug-in when it takes editor events (and, with
    // inExtended, declares extended properties).
    static bool PluginTakesEditorEvents(const VString& inKind, bool inExtended);
    bool Send(void* ioEvent, const VString& inObjectName);

    Introduction fIntroduction;
    std::unique_ptr<lienobj> fLink;
    int64_t fAreaData = 0;
};

}   // namespace ovak
