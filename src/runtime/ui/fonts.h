#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace Fonts {

// Maps the faces the program's windows ask for ("宋体", "SimSun") to the CJK faces Linux has,
// and loads Qt's own Chinese translation for its standard dialogs and buttons. Runs once; later
// calls do nothing.
void installForApplication();

QFont font(const QString &face, int pointSize, bool bold = false, bool italic = false);
// "宋体" in the given size: the face of every window's texts.
QFont songti(int pointSize, bool bold = false);

} // namespace Fonts

// Colours as the window definitions give them: a number holding red + 256·green + 65536·blue,
// or one of the system colours, which map to the application palette.
namespace Colors {

constexpr qint64 ButtonFace = 67108864;
constexpr qint64 ButtonFaceAlt = 79741120;
constexpr qint64 WindowText = 33554432;
constexpr qint64 Transparent = 536870912;
constexpr qint64 WindowBackground = 1073741824;
constexpr qint64 AppWorkspace = 268435456;

QColor fromNumber(qint64 value);
inline constexpr qint64 rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

} // namespace Colors
