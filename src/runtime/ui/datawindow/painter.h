#pragma once

#include "runtime/ui/datawindow/layout.h"

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace dw {
class DataStore;
}

// Draws DataWindow objects onto any QPainter: the screen control and the print renderer use
// the same code, so a page shows what the screen shows.
namespace dwui {

// The text a column object shows for a row: the code table's display value, the drop-down
// child's display column, a date in the column's display format, masked for a password.
QString displayText(const dw::DataStore &store, int row, const dw::ObjectDef &object);
// A value in a display format ("yyyy-mm-dd", "yy-mm-dd", "[general]" or none).
QString formatValue(const QVariant &value, const QString &format);

struct PaintOptions
{
    bool selected = false;   // the row is selected: drawn highlighted
    int skipObject = -1;     // an object not to draw (the cell under the in-place editor)
};

// Paints the objects of one band with the band's top-left corner at `origin`, for `row`
// (0 for bands that show no row). Objects whose visible attribute is false on the row are
// left out.
void paintBand(QPainter &painter, const dw::DataStore &store, const Layout &layout, BandRef band,
               int row, QPointF origin, const PaintOptions &options = {});

// The font an object is drawn in at the layout's content scale.
QFont objectFont(const dw::Font &font, const Layout &layout);

} // namespace dwui
