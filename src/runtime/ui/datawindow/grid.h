#pragma once

#include "runtime/ui/datawindow/layout.h"

#include <QList>

class QPainter;
class QPointF;

// The columns of a grid DataWindow: each column or compute object of the detail band, from left
// to right, with the header text that stands over it and the boundary line to its right. The
// screen control draws the grid lines and lets the user widen a column at the boundary; the
// print renderer can draw the same lines.
namespace dwui {

struct GridColumn
{
    int detail = -1;     // index into definition().objects of the detail object
    int header = -1;     // index of the header text over it, -1 when there is none
    double left = 0;     // pixels from the band's left edge
    double right = 0;
    double boundary = 0; // x of the line between this column and the next
};

QList<GridColumn> gridColumns(const Layout &layout);

// Draws the grid lines of one band: a line at each column boundary and one along the band's
// bottom edge, from `origin` (the band's top-left corner) across the columns.
void paintGridLines(QPainter &painter, const Layout &layout, const QList<GridColumn> &columns,
                    BandRef band, QPointF origin);

} // namespace dwui
