// A styled text laid out for drawing: the layout takes the text as shown
// and one style run per run of the styled text (its font and size, face
// and colour where the run or the root span gives them).
// Thread rule: as the layout and the text.
#pragma once

namespace ovak {

class VFont;
class VStyledText;
class VTextLayout;

// Sets the layout's text and style runs; inBase is the font a run without
// a font name or size keeps (the layout's font).
void ApplyStyledTextToLayout(VTextLayout& ioLayout, const VStyledText& inText, const VFont* inBase);

}   // namespace ovak
