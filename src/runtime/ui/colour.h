#pragma once

#include "runtime/dw/colour.h"

#include <QColor>

namespace dwui {

// The colour a definition's colour number stands for: an RGB number as it is, a system colour
// from the application palette, anything else the window colour.
QColor toQColor(qint64 number);

} // namespace dwui
