#pragma once

#include <QFont>
#include <QString>

namespace fonts {

// Maps the faces the program's windows ask for ("宋体", "SimSun") to the CJK faces Linux has,
// and loads Qt's own Chinese translation for its standard dialogs and buttons. Runs once; later
// calls do nothing.
void installForApplication();

QFont font(const QString &face, int pointSize, bool bold = false, bool italic = false);
// "宋体" in the given size: the face of every window's texts.
QFont songti(int pointSize, bool bold = false);

} // namespace fonts
