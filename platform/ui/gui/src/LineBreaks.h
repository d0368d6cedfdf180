// Where a box breaks its text into lines: pure, so the rules are tested without a display.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui::gui {

// The width a line takes on screen, in pixels.
using MeasureLine = std::function<int(const std::wstring&)>;

// `text` as the lines a box shows, none wider than `width` where it can be helped: each of the
// text's own lines is broken at a space, or between two characters where one is a wide
// (Japanese) one, never before a closing mark or after an opening one; a run with no such place
// (a long name without spaces) is broken where the width ends. No character is lost but the
// spaces at a break.
std::vector<std::wstring> BreakLines(const std::wstring& text, int width,
                                     const MeasureLine& measure);

}  // namespace ui::gui
