#pragma once

#include <QtGlobal>

// Colours as the definitions give them: red + 256 * green + 65536 * blue for a colour of its
// own, or one of the system colour codes below, which the screen maps to the application
// palette (dwui::toQColor).
namespace dw::Colour {

inline constexpr qint64 WindowText = 33554432;
inline constexpr qint64 ButtonFace = 67108864;
inline constexpr qint64 ApplicationButtonFace = 79741120;
inline constexpr qint64 AppWorkspace = 268435456;
inline constexpr qint64 Transparent = 536870912;
inline constexpr qint64 WindowBackground = 1073741824;

inline constexpr qint64 rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
// Whether the number names a system colour (or transparent) rather than an RGB value.
inline constexpr bool isSystem(qint64 c) { return c >= 0x1000000; }

} // namespace dw::Colour
