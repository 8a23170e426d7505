// VFormMarkers: the markers of a form printed as a list: the header lines,
// the body line, the break lines and the footer line, over the four marker
// slots of the form-level properties. Headers and breaks are a number (one
// line) or an array of numbers. The markers keep the order headers <= body
// <= breaks <= footer; a change either moves the markers after it along
// (the areas below keep their heights) or stays within the room between
// its neighbours: clamped into it, or refused when strict.
// Thread rule: the task of the form editor.
#pragma once

#include <vector>

namespace ovak {

class VJSONFormPropsAccessor;
class VJSONLayoutProp_VJSONValue;
class VJSONLayoutProp_sLONG;

class VFormMarkers {
public:
    enum MarkerKind { kHeader = 0, kBody = 1, kBreak = 2, kFooter = 3 };
    // At most 11 header lines and 11 break lines.
    static constexpr int kMaxLines = 11;

    VFormMarkers(VJSONLayoutProp_VJSONValue& ioHeader, VJSONLayoutProp_sLONG& ioBody,
                 VJSONLayoutProp_VJSONValue& ioBreak, VJSONLayoutProp_sLONG& ioFooter)
        : fHeader(ioHeader), fBody(ioBody), fBreak(ioBreak), fFooter(ioFooter)
    {}

    // A number gives its number whatever the index; an array its element,
    // 0 outside it.
    int GetHeader(int inIndex) const;
    int GetBreak(int inIndex) const;
    int GetBody() const;
    int GetFooter() const;
    int GetHeaderCount() const;
    int GetBreakCount() const;
    // Headers, body, breaks and footer in one index space.
    int GetCount() const { return GetHeaderCount() + GetBreakCount() + 2; }
    int GetValue(int inIndex, MarkerKind* outKind) const;
    bool GetMarkerKind(int inIndex, MarkerKind& outKind, int& outSub) const;

    // Each is true when it changed something.
    bool SetValue(int inIndex, int inValue, bool inMoveFollowing, bool inStrict, VJSONFormPropsAccessor& ioAccessor);
    bool SetHeader(int inIndex, int inValue, bool inMoveFollowing, bool inStrict, VJSONFormPropsAccessor& ioAccessor);
    bool SetBody(int inValue, bool inMoveFollowing, bool inStrict, VJSONFormPropsAccessor& ioAccessor);
    bool SetBreak(int inIndex, int inValue, bool inMoveFollowing, bool inStrict, VJSONFormPropsAccessor& ioAccessor);
    // Below the last break the footer is raised to it unless inAsGiven.
    bool SetFooter(int inValue, bool inAsGiven, VJSONFormPropsAccessor& ioAccessor);
    // A line after line inAfter; a value outside the room there is refused
    // when strict, else the line inAfter's value is taken.
    bool InsertHeader(int inAfter, int inValue, bool inStrict, VJSONFormPropsAccessor& ioAccessor);
    bool InsertBreak(int inAfter, int inValue, bool inStrict, VJSONFormPropsAccessor& ioAccessor);
    // Lines 1 and beyond of an array; the first line stays.
    bool DeleteHeader(int inIndex, VJSONFormPropsAccessor& ioAccessor);
    bool DeleteBreak(int inIndex, VJSONFormPropsAccessor& ioAccessor);
    // Raises markers below the ones before them; a value the form does not
    // define is corrected without being written into the form.
    void _CheckValues(VJSONFormPropsAccessor& ioAccessor);

private:
    bool _Lines(const VJSONLayoutProp_VJSONValue& inSlot, std::vector<int>& outLines) const;
    static void _SetLines(VJSONLayoutProp_VJSONValue& ioSlot, const std::vector<int>& inLines, bool inArray,
                          VJSONFormPropsAccessor& ioAccessor);
    void _Offset(VJSONLayoutProp_VJSONValue& ioSlot, int inFirst, int inDelta, VJSONFormPropsAccessor& ioAccessor);
    bool _Insert(VJSONLayoutProp_VJSONValue& ioSlot, int inAfter, int inValue, int inNext, bool inStrict,
                 VJSONFormPropsAccessor& ioAccessor);
    bool _Delete(VJSONLayoutProp_VJSONValue& ioSlot, int inIndex, VJSONFormPropsAccessor& ioAccessor);
    // Raises a number slot to inAtLeast; the running value comes back.
    static int _Raise(VJSONLayoutProp_sLONG& ioSlot, int inAtLeast, VJSONFormPropsAccessor& ioAccessor);

    VJSONLayoutProp_VJSONValue& fHeader;
    VJSONLayoutProp_sLONG& fBody;
    VJSONLayoutProp_VJSONValue& fBreak;
    VJSONLayoutProp_sLONG& fFooter;
};

}   // namespace ovak
