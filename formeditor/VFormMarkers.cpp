// The rules of a list form's markers.
#include "formeditor/detail/VFormMarkers.h"

#include <algorithm>
#include <cmath>

#include "formeditor/detail/VJSONLayoutProp.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// Keeps the marker lines that divide a list form and lets callers read, move, insert and delete
// them. The header and break slots hold either one number or an array; _Lines turns both forms
// into a vector and _SetLines writes a vector back in the form asked for. The setters work on the
// order headers, body, breaks, footer: they hold a moved line between its neighbours or shift the
// lines after it by the same distance. _CheckValues restores that order in one pass.
int MarkersLine(const VJSONValue& inValue)
{
    if (!inValue.IsNumber())
        return 0;
    const double d = std::trunc(inValue.GetNumber());
    return d < -2147483648.0 ? INT32_MIN : d > 2147483647.0 ? INT32_MAX : int(d);
}

}   // namespace

bool VFormMarkers::_Lines(const VJSONLayoutProp_VJSONValue& inSlot, std::vector<int>& outLines) const
{
    // An empty array leaves outLines empty and still returns true; the single-number form gives
    // exactly one line. So callers may use front() after a false result but must check the size
    // after a true one.
    outLines.clear();
    const VJSONValue& value = inSlot.Get();
    if (const VJSONArray* array = value.GetArray()) {
        for (size_t i = 0; i < array->GetCount(); ++i)
            outLines.push_back(MarkersLine(array->GetAt(i)));
        return true;
    }
    outLines.push_back(MarkersLine(value));
    return false;
}

void VFormMarkers::_SetLines(VJSONLayoutProp_VJSONValue& ioSlot, const std::vector<int>& inLines, bool inArray,
                             VJSONFormPropsAccessor& ioAccessor)
{
    if (!inArray) {
        ioSlot.Set(VJSONValue(double(inLines.empty() ? 0 : inLines.front())), ioAccessor, nullptr);
        return;
    }
    // The array is filled before the slot is touched, so a failed Push leaves the slot with its
    // former lines.
    VRefPtr<VJSONArray> array(new VJSONArray(), false);
    for (int line : inLines)
        if (!array->Push(VJSONValue(double(line))))
            return;
    ioSlot.Set(VJSONValue(array.Get()), ioAccessor, nullptr);
}

int VFormMarkers::GetHeader(int inIndex) const
{
    std::vector<int> lines;
    const bool array = _Lines(fHeader, lines);
    // With the single-number form the index plays no part: GetHeader(3) returns the same line as
    // GetHeader(0). In an array an index out of range gives 0, which a caller can't tell from a
    // line at 0.
    if (!array)
        return lines.front();
    return inIndex >= 0 && size_t(inIndex) < lines.size() ? lines[size_t(inIndex)] : 0;
}

int VFormMarkers::GetBreak(int inIndex) const
{
    std::vector<int> lines;
    const bool array = _Lines(fBreak, lines);
    if (!array)
        return lines.front();
    return inIndex >= 0 && size_t(inIndex) < lines.size() ? lines[size_t(inIndex)] : 0;
}

int VFormMarkers::GetBody() const { return fBody.Get(); }

int VFormMarkers::GetFooter() const { return fFooter.Get(); }

int VFormMarkers::GetHeaderCount() const
{
    std::vector<int> lines;
    (void)_Lines(fHeader, lines);
    return int(lines.size());
}

int VFormMarkers::GetBreakCount() const
{
    std::vector<int> lines;
    (void)_Lines(fBreak, lines);
    return int(lines.size());
}

bool VFormMarkers::GetMarkerKind(int inIndex, MarkerKind& outKind, int& outSub) const
{
    const int h = GetHeaderCount();
    const int k = GetBreakCount();
    outSub = 0;
    // Markers share one numbering: headers, body, breaks, footer. With h = 2 and k = 1 there are 2
    // + 1 + 2 = 5 markers: 0 and 1 are headers, 2 is the body, 3 is break 0 (3 - 2 - 1) and 4 is
    // the footer.
    if (inIndex < 0 || inIndex >= h + k + 2)
        return false;
    if (inIndex < h) {
        outKind = kHeader;
        outSub = inIndex;
    } else if (inIndex == h) {
        outKind = kBody;
    } else if (inIndex <= h + k) {
        outKind = kBreak;
        outSub = inIndex - h - 1;
    } else {
        outKind = kFooter;
    }
    return true;
}

int VFormMarkers::GetValue(int inIndex, MarkerKind* outKind) const
{
    MarkerKind kind = kHeader;
    int sub = 0;
    if (!GetMarkerKind(inIndex, kind, sub))
        return 0;
    if (outKind != nullptr)
        *outKind = kind;
    switch (kind) {
        case kHeader:
            return GetHeader(sub);
        case kBody:
            return GetBody();
        case kBreak:
            return GetBreak(sub);
        default:
            return GetFooter();
    }
}

bool VFormMarkers::SetValue(int inIndex, int inValue, bool inMoveFollowing, bool inStrict,
                            VJSONFormPropsAccessor& ioAccessor)
{
    MarkerKind kind = kHeader;
    int sub = 0;
    if (!GetMarkerKind(inIndex, kind, sub))
        return false;
    switch (kind) {
        case kHeader:
            return SetHeader(sub, inValue, inMoveFollowing, inStrict, ioAccessor);
        case kBody:
            return SetBody(inValue, inMoveFollowing, inStrict, ioAccessor);
        case kBreak:
            return SetBreak(sub, inValue, inMoveFollowing, inStrict, ioAccessor);
        default:
            // The footer is the last marker, so nothing after it can move and inMoveFollowing is
            // not passed on.
            return SetFooter(inValue, inStrict, ioAccessor);
    }
}

void VFormMarkers::_Offset(VJSONLayoutProp_VJSONValue& ioSlot, int inFirst, int inDelta,
                           VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> lines;
    const bool array = _Lines(ioSlot, lines);
    // A negative inFirst moves from the start, and one past the end moves nothing.
    for (size_t i = size_t(std::max(inFirst, 0)); i < lines.size(); ++i)
        lines[i] += inDelta;
    _SetLines(ioSlot, lines, array, ioAccessor);
}

bool VFormMarkers::SetHeader(int inIndex, int inValue, bool inMoveFollowing, bool inStrict,
                             VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> lines;
    const bool array = _Lines(fHeader, lines);
    if (inIndex < 0 || size_t(inIndex) >= lines.size())
        return false;
    const int current = lines[size_t(inIndex)];
    const int previous = inIndex == 0 ? 0 : lines[size_t(inIndex) - 1];
    int target = std::max(previous, inValue);
    if (inMoveFollowing) {
        if ((inValue < previous && inStrict) || target == current)
            return false;
        const int delta = target - current;
        _Offset(fHeader, inIndex, delta, ioAccessor);
        fBody.Set(GetBody() + delta, ioAccessor, nullptr);
        _Offset(fBreak, 0, delta, ioAccessor);
        fFooter.Set(GetFooter() + delta, ioAccessor, nullptr);
        return true;
    }
    // When the others stay put, the line is also limited by the next header, or by the body for
    // the last header. With headers 10 and 20 and the body at 50, a request for 60 on header 1
    // becomes 50, or is refused when inStrict is set.
    const int next = size_t(inIndex) + 1 < lines.size() ? lines[size_t(inIndex) + 1] : GetBody();
    if (inValue > next)
        target = next;
    if (target == current || (inStrict && (inValue < previous || inValue > next)))
        return false;
    lines[size_t(inIndex)] = target;
    _SetLines(fHeader, lines, array, ioAccessor);
    return true;
}

bool VFormMarkers::SetBody(int inValue, bool inMoveFollowing, bool inStrict, VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> headers;
    (void)_Lines(fHeader, headers);
    const int largest = std::max(0, *std::max_element(headers.begin(), headers.end()));
    const int current = GetBody();
    if (inMoveFollowing) {
        if (inValue < largest && inStrict)
            return false;
        const int target = std::max(largest, inValue);
        if (target == current)
            return false;
        const int delta = target - current;
        fBody.Set(target, ioAccessor, nullptr);
        _Offset(fBreak, 0, delta, ioAccessor);
        fFooter.Set(GetFooter() + delta, ioAccessor, nullptr);
        return true;
    }
    const int firstBreak = GetBreak(0);
    if (inStrict && (inValue < largest || inValue > firstBreak))
        return false;
    // For a largest header of 20 and a first break of 60, a request of 10 gives 20, 40 stays 40
    // and 80 gives 60. In the strict case 10 and 80 have already been refused above.
    const int target = inValue < largest ? largest : inValue <= firstBreak ? inValue : firstBreak;
    if (target == current)
        return false;
    fBody.Set(target, ioAccessor, nullptr);
    return true;
}

bool VFormMarkers::SetBreak(int inIndex, int inValue, bool inMoveFollowing, bool inStrict,
                            VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> lines;
    const bool array = _Lines(fBreak, lines);
    if (inIndex < 0 || size_t(inIndex) >= lines.size())
        return false;
    const int current = lines[size_t(inIndex)];
    // The first break is limited below by the body, a later one by the break before it. With
    // inMoveFollowing there is no upper limit, since the later breaks and the footer move along.
    const int previous = inIndex == 0 ? GetBody() : lines[size_t(inIndex) - 1];
    int target = std::max(previous, inValue);
    if (inMoveFollowing) {
        if ((inValue < previous && inStrict) || target == current)
            return false;
        const int delta = target - current;
        _Offset(fBreak, inIndex, delta, ioAccessor);
        fFooter.Set(GetFooter() + delta, ioAccessor, nullptr);
        return true;
    }
    const int next = size_t(inIndex) + 1 < lines.size() ? lines[size_t(inIndex) + 1] : GetFooter();
    if (inValue > next)
        target = next;
    if (target == current || (inStrict && (inValue < previous || inValue > next)))
        return false;
    lines[size_t(inIndex)] = target;
    _SetLines(fBreak, lines, array, ioAccessor);
    return true;
}

bool VFormMarkers::SetFooter(int inValue, bool inAsGiven, VJSONFormPropsAccessor& ioAccessor)
{
    const int last = GetBreak(GetBreakCount() - 1);
    // Without inAsGiven the footer is kept at or after the last break: with that break at 60, 50
    // becomes 60. With inAsGiven 50 is stored as it is.
    const int target = inValue >= last || inAsGiven ? inValue : last;
    if (target == GetFooter())
        return false;
    fFooter.Set(target, ioAccessor, nullptr);
    return true;
}

bool VFormMarkers::_Insert(VJSONLayoutProp_VJSONValue& ioSlot, int inAfter, int inValue, int inNext, bool inStrict,
                           VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> lines;
    (void)_Lines(ioSlot, lines);
    // inAfter names an existing line, so nothing can be inserted before the first line or into an
    // empty array. The size is tested before the insertion, which keeps an insert from going past
    // kMaxLines.
    if (inAfter < 0 || size_t(inAfter) >= lines.size() || lines.size() >= size_t(kMaxLines))
        return false;
    const int current = lines[size_t(inAfter)];
    const int next = size_t(inAfter) + 1 < lines.size() ? lines[size_t(inAfter) + 1] : inNext;
    if (inValue < current || inValue > next) {
        if (inStrict)
            return false;
        // A value outside the two neighbours falls back on the line it follows, giving two equal
        // lines: after 10 in 10, 20 the value 25 gives 10, 10, 20.
        inValue = current;
    }
    lines.insert(lines.begin() + inAfter + 1, inValue);
    // The result is stored as an array even if the slot held a single number.
    _SetLines(ioSlot, lines, true, ioAccessor);
    return true;
}

bool VFormMarkers::InsertHeader(int inAfter, int inValue, bool inStrict, VJSONFormPropsAccessor& ioAccessor)
{
    return _Insert(fHeader, inAfter, inValue, GetBody(), inStrict, ioAccessor);
}

bool VFormMarkers::InsertBreak(int inAfter, int inValue, bool inStrict, VJSONFormPropsAccessor& ioAccessor)
{
    return _Insert(fBreak, inAfter, inValue, GetFooter(), inStrict, ioAccessor);
}

bool VFormMarkers::_Delete(VJSONLayoutProp_VJSONValue& ioSlot, int inIndex, VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> lines;
    if (!_Lines(ioSlot, lines) || inIndex < 1 || size_t(inIndex) >= lines.size())
        return false;
    lines.erase(lines.begin() + inIndex);
    _SetLines(ioSlot, lines, true, ioAccessor);
    return true;
}

bool VFormMarkers::DeleteHeader(int inIndex, VJSONFormPropsAccessor& ioAccessor)
{
    return _Delete(fHeader, inIndex, ioAccessor);
}

bool VFormMarkers::DeleteBreak(int inIndex, VJSONFormPropsAccessor& ioAccessor)
{
    return _Delete(fBreak, inIndex, ioAccessor);
}

int VFormMarkers::_Raise(VJSONLayoutProp_sLONG& ioSlot, int inAtLeast, VJSONFormPropsAccessor& ioAccessor)
{
    if (ioSlot.Get() >= inAtLeast)
        return ioSlot.Get();
    // A slot still on its default gets a new initial value, without the accessor being involved; a
    // slot with its own value is set through the accessor.
    if (ioSlot.IsDefault())
        ioSlot.SetInitValue(inAtLeast);
    else
        ioSlot.Set(inAtLeast, ioAccessor, nullptr);
    return inAtLeast;
}

void VFormMarkers::_CheckValues(VJSONFormPropsAccessor& ioAccessor)
{
    std::vector<int> lines;
    // The pass carries the largest line seen so far and raises whatever lies below it; no line is
    // lowered. Headers 10 and 5, body 8, break 30 and footer 20 become 10, 10, 10, 30, 30. Header
    // 0 is the starting point and is kept as it is, which is why the loop begins at 1.
    int running = GetHeader(0);
    if (_Lines(fHeader, lines)) {
        bool changed = false;
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i] < running) {
                lines[i] = running;
                changed = true;
            } else {
                running = lines[i];
            }
        }
        if (changed)
            _SetLines(fHeader, lines, true, ioAccessor);
    }
    running = _Raise(fBody, running, ioAccessor);
    // _Lines fills lines for both forms, so the single-number branches below can use
    // lines.front().
    if (_Lines(fBreak, lines)) {
        bool changed = false;
        for (int& line : lines) {
            if (line < running) {
                line = running;
                changed = true;
            } else {
                running = line;
            }
        }
        if (changed)
            _SetLines(fBreak, lines, true, ioAccessor);
    } else if (lines.front() < running) {
        if (fBreak.IsDefault())
            fBreak.SetInitValue(VJSONValue(double(running)));
        else
            _SetLines(fBreak, {running}, false, ioAccessor);
    } else {
        running = lines.front();
    }
    (void)_Raise(fFooter, running, ioAccessor);
}

}   // namespace ovak
