/*
 * Turns the definition's coordinates into device pixels and sorts its objects into bands. The
 * constructor fixes two factors, pixels per unit across and down, and files the index of an object
 * under the band its text names; the other methods multiply by those factors or look up those
 * lists. The definition is held by reference and must outlive the layout. Heights and rectangles
 * are read from it afresh, but the factors and lists do not follow later changes of it.
 */
#include "runtime/ui/datawindow/layout.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dwui {

BandRef bandOf(const QString &text)
{
    const QString band = text.toLower();
    if (band == u"header"_s)
        return { Band::Header };
    if (band == u"summary"_s)
        return { Band::Summary };
    if (band == u"footer"_s)
        return { Band::Footer };
    // The number after the dot is the 1-based level, so "header.2" gives group 2. Text that is no
    // number gives 0, which the range checks on levels turn away.
    if (band.startsWith(u"header."_s))
        return { Band::GroupHeader, band.mid(7).toInt() };
    if (band.startsWith(u"trailer."_s))
        return { Band::GroupTrailer, band.mid(8).toInt() };
    return { Band::Detail };
}

namespace {
// Pixels per definition unit at 1 dot per inch, across and down.
void unitSize(dw::Units units, double *across, double *down)
{
    switch (units) {
    case dw::Units::Layout:
        // 32 units across are 7 pixels and 4 units down are 1 pixel at 96 dots per inch.
        *across = 7.0 / 32.0 / 96.0;
        *down = 1.0 / 4.0 / 96.0;
        return;
    case dw::Units::Pixels:
        *across = *down = 1.0 / 96.0;
        return;
    case dw::Units::ThousandthInch:
        *across = *down = 1.0 / 1000.0;
        return;
    case dw::Units::ThousandthCm:
        *across = *down = 1.0 / 2540.0;
        return;
    }
}
} // namespace

Layout::Layout(const dw::Definition &definition, double dpiX, double dpiY, int zoom)
    : m_def(definition)
    , m_zoom(zoom > 0 ? std::min(zoom, dw::MaxZoom) : 100)
{
    double across = 0;
    double down = 0;
    unitSize(definition.units, &across, &down);
    // At 192 dots per inch and zoom 50 the two cancel out, and a unit of Pixels is one pixel. With
    // a resolution of 1.0 the results are inches, which is how the pagination uses this class.
    m_unitX = across * dpiX * m_zoom / 100.0;
    m_unitY = down * dpiY * m_zoom / 100.0;

    const int levels = int(definition.groups.size());
    m_groupHeaders.resize(levels);
    m_groupTrailers.resize(levels);
    for (int i = 0; i < definition.objects.size(); ++i) {
        const BandRef band = bandOf(definition.objects.at(i).band);
        switch (band.band) {
        case Band::Header: m_header.append(i); break;
        case Band::Detail: m_detail.append(i); break;
        case Band::Summary: m_summary.append(i); break;
        case Band::Footer: m_footer.append(i); break;
        case Band::GroupHeader:
            // An object of a group level the definition lacks goes into no list, though
            // contentWidth still counts it.
            if (band.group >= 1 && band.group <= levels)
                m_groupHeaders[band.group - 1].append(i);
            break;
        case Band::GroupTrailer:
            if (band.group >= 1 && band.group <= levels)
                m_groupTrailers[band.group - 1].append(i);
            break;
        }
    }
}

Layout Layout::forScreen(const dw::Definition &definition)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    return Layout(definition, dpiX, dpiY, definition.zoom);
}

double Layout::x(int units) const
{
    return units * m_unitX;
}

double Layout::y(int units) const
{
    return units * m_unitY;
}

double Layout::bandHeight(BandRef band) const
{
    switch (band.band) {
    case Band::Header: return y(m_def.bands.header);
    case Band::Detail: return y(m_def.bands.detail);
    case Band::Summary: return y(m_def.bands.summary);
    case Band::Footer: return y(m_def.bands.footer);
    case Band::GroupHeader:
        return band.group >= 1 && band.group <= m_def.groups.size()
            ? y(m_def.groups.at(band.group - 1).headerHeight) : 0;
    case Band::GroupTrailer:
        return band.group >= 1 && band.group <= m_def.groups.size()
            ? y(m_def.groups.at(band.group - 1).trailerHeight) : 0;
    }
    return 0;
}

const QList<int> &Layout::objectsIn(BandRef band) const
{
    // Static because the method returns a reference: an unknown group level needs an empty list
    // that outlives the call.
    static const QList<int> none;
    switch (band.band) {
    case Band::Header: return m_header;
    case Band::Detail: return m_detail;
    case Band::Summary: return m_summary;
    case Band::Footer: return m_footer;
    case Band::GroupHeader:
        return band.group >= 1 && band.group <= m_groupHeaders.size() ? m_groupHeaders.at(band.group - 1) : none;
    case Band::GroupTrailer:
        return band.group >= 1 && band.group <= m_groupTrailers.size() ? m_groupTrailers.at(band.group - 1) : none;
    }
    return none;
}

QRectF Layout::objectRect(const dw::ObjectDef &object) const
{
    // A line has two end points and may run upwards or to the left; normalized() swaps the edges
    // so that width and height do not come out negative.
    if (object.kind == dw::ObjectKind::Line)
        return QRectF(QPointF(x(object.x), y(object.y)), QPointF(x(object.x2), y(object.y2))).normalized();
    return QRectF(x(object.x), y(object.y), x(object.width), y(object.height));
}

double Layout::contentWidth() const
{
    double right = 0;
    for (const dw::ObjectDef &o : m_def.objects)
        right = qMax(right, objectRect(o).right());
    return right;
}

} // namespace dwui
