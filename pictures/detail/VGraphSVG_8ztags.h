// Business charts drawn as SVG pictures. The chart is laid out by a
// template, not by code: the common part "Graph_0_Template.svg" and the
// part of the chart's kind "Graph_<n>_Template.svg" (kinds 1 to 8) of the
// "GraphTemplates" folder (the host database's Resources first, else the
// application's) are joined and run through the tags processor with the
// chart data as $1 and the settings as $2; the result is tidied as XML and
// read as an SVG picture.
//
// Data: "xAxisLabels", a pointer to the labels array, and "yValues", one
// pointer per series (the arrays are read when the template runs).
// Settings: "graphType" (1 to 8), "xMin"/"xMax", "yMin"/"yMax", "xProp",
// "xGrid", "yGrid", "legendLabels", and any key of a settings object the
// method gives, which reaches the templates unchanged.
// Thread rule: one generator per top-level language context, used by its
// process only.
#pragma once

#include <cstdint>

#include <xercesc/util/XercesDefs.hpp>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class VDBLanguageContext;
struct runtime8zLink;

namespace ovak {

class VGraphSVG_8ztags : public VObject, public IRefCountable {
public:
    VGraphSVG_8ztags() = default;
    ~VGraphSVG_8ztags() override = default;

    // Parameters of the chart command: picture, kind or settings object,
    // labels, then series. True when settings and data are both there.
    bool InitSettings(runtime8zLink* inLink);
    // Parameters of the options command: picture, horizontal bounds,
    // vertical bounds, proportional axis, grids, legend labels. False (and
    // nothing changed) before any chart.
    bool UpdateSettings(runtime8zLink* inLink);
    // Raises -10528 with the text of "graphError<n>" when the settings or
    // data do not fit; true when they do.
    bool CheckSettings(runtime8zLink* inLink);
    // 0, or the first fault found (1 to 14).
    int32_t _CheckSettings(VDBLanguageContext* inContext);
    // Draws into parameter 1; true when a picture that reads came out.
    bool CreateGraph(runtime8zLink* inLink, bool inUpdate);

    // White space at both ends of the text nodes under the node goes, and
    // text nodes left empty go with it.
    static void _TrimNodeWhiteSpaces(XERCES_CPP_NAMESPACE::DOMNode* inNode);

    VJSONObject* GetSettings() const { return fSettings.Get(); }
    VJSONObject* GetData() const { return fData.Get(); }

private:
    VRefPtr<VJSONObject> fSettings;
    VRefPtr<VJSONObject> fData;
};

// The generator of the context (its parent's when it has one), made on
// first use and kept for the life of the context; not retained.
VGraphSVG_8ztags* GetGraphSettings(VDBLanguageContext* inContext);

// Adds the chart commands to the command table.
void InstallGraphCommands();

}   // namespace ovak
