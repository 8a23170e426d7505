// Cursors of the headless graphical layer: the kinds of cursor, and the
// cursor manager that keeps the current one (set by the view under the
// mouse as it moves) and the list of changes, so that tests can read them.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

namespace ovak {

enum class VCursorKind : int32_t {
    kArrow = 0,
    kIBeam,
    kCrosshair,
    kHand,
    kResizeLeftRight,
    kResizeUpDown,
    kWait,
    kNotAllowed,
};

class VCursorManager {
public:
    static VCursorManager& Get();

    VCursorKind GetCurrent() const { return fCurrent; }
    // Records a change only when the kind differs from the current one.
    void SetCurrent(VCursorKind inKind);
    // The kinds set so far, oldest first.
    const std::vector<VCursorKind>& GetChanges() const { return fChanges; }
    // A cursor asked for by its style number (the language's cursor table;
    // 26 the standard arrow) and the kind that draws it.
    void SetStyle(int32_t inStyle, VCursorKind inKind)
    {
        fStyle = inStyle;
        SetCurrent(inKind);
    }
    int32_t GetStyle() const { return fStyle; }
    // Back to the arrow, no change recorded.
    void Reset();

private:
    VCursorKind fCurrent = VCursorKind::kArrow;
    int32_t fStyle = 26;
    std::vector<VCursorKind> fChanges;
};

}  // namespace ovak
