/*
 * Derives the columns of a grid from the objects of the detail band and draws the lines between
 * them. gridColumns pairs a detail object with its header text, sorts the list by left edge and
 * then sets the boundaries, which need the sorted neighbours. paintGridLines relies on that order
 * too: the last entry gives the length of the bottom line.
 */
#include "runtime/ui/datawindow/grid.h"

#include <QPainter>
#include <QPointF>

#include <algorithm>

namespace dwui {

QList<GridColumn> gridColumns(const Layout &layout)
{
    const dw::Definition &def = layout.definition();
    QList<GridColumn> columns;
    for (int index : layout.objectsIn({ Band::Detail })) {
        const dw::ObjectDef &o = def.objects.at(index);
        if ((o.kind != dw::ObjectKind::Column && o.kind != dw::ObjectKind::Compute) || o.width <= 0)
            continue;
        const QRectF r = layout.objectRect(o);
        GridColumn c;
        c.detail = index;
        c.left = r.left();
        c.right = r.right();
        // The header text over the column: the one that overlaps it the most.
        double best = 0;
        for (int h : layout.objectsIn({ Band::Header })) {
            const dw::ObjectDef &t = def.objects.at(h);
            if (t.kind != dw::ObjectKind::Text)
                continue;
            const QRectF hr = layout.objectRect(t);
            const double overlap = std::min(hr.right(), r.right()) - std::max(hr.left(), r.left());
            // The strict comparison passes over headers that touch or miss the column, whose
            // overlap is zero or negative, and keeps the earlier header on a tie.
            if (overlap > best) {
                best = overlap;
                c.header = h;
            }
        }
        columns.append(c);
    }
    std::sort(columns.begin(), columns.end(),
              [](const GridColumn &a, const GridColumn &b) { return a.left < b.left; });
    for (qsizetype i = 0; i < columns.size(); ++i) {
        GridColumn &c = columns[i];
        // The last column has no neighbour, so one is assumed 2 pixels past its right edge.
        // Columns at 0 to 50 and 60 to 100 get the boundaries 55 and 101.
        const double next = i + 1 < columns.size() ? columns.at(i + 1).left : c.right + 2;
        // Midway in the gap to the next column, or at the edge when the columns touch or overlap.
        c.boundary = next > c.right ? (c.right + next) / 2 : c.right;
    }
    return columns;
}

void paintGridLines(QPainter &painter, const Layout &layout, const QList<GridColumn> &columns,
                    BandRef band, QPointF origin)
{
    const double height = layout.bandHeight(band);
    if (height <= 0 || columns.isEmpty())
        return;
    painter.save();
    // A pen of width 0 is cosmetic: one device pixel wide at whatever scale the painter has.
    painter.setPen(QPen(QColor(160, 160, 160), 0));
    const double top = origin.y();
    const double bottom = origin.y() + height - 0.5;
    for (const GridColumn &c : columns) {
        const double x = origin.x() + c.boundary;
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    painter.drawLine(QPointF(origin.x(), bottom), QPointF(origin.x() + columns.last().boundary, bottom));
    painter.restore();
}

} // namespace dwui
