#pragma once

#include "runtime/dw/definition.h"

#include <QList>
#include <QRectF>
#include <QString>

// Where the bands and objects of a DataWindow lie, in device pixels, for one device (the screen
// or a page) and one content scale. The screen control and the print renderer both place
// everything through it, so that a page shows what the screen shows.
namespace dwui {

enum class Band { Header, Detail, Summary, Footer, GroupHeader, GroupTrailer };

struct BandRef
{
    Band band = Band::Detail;
    int group = 0; // 1-based group level for group headers and trailers
    bool operator==(const BandRef &) const = default;
};

// Which band an object's "band" text names ("header", "detail", "summary", "footer",
// "header.N", "trailer.N"); the detail band for anything else.
BandRef bandOf(const QString &text);

class Layout
{
public:
    // dpiX/dpiY: the device's resolution; zoom: the content scale in percent.
    Layout(const dw::Definition &definition, double dpiX, double dpiY, int zoom);
    // The screen at its logical resolution and the definition's own zoom.
    static Layout forScreen(const dw::Definition &definition);

    double x(int units) const;
    double y(int units) const;

    double bandHeight(BandRef band) const;
    double headerHeight() const { return bandHeight({ Band::Header }); }
    double detailHeight() const { return bandHeight({ Band::Detail }); }
    double summaryHeight() const { return bandHeight({ Band::Summary }); }
    double footerHeight() const { return bandHeight({ Band::Footer }); }

    // Indexes into definition().objects of the objects in a band, in drawing order.
    const QList<int> &objectsIn(BandRef band) const;
    // An object's rectangle relative to the top-left corner of its band.
    QRectF objectRect(const dw::ObjectDef &object) const;
    // The widest extent of the objects, for horizontal scrolling.
    double contentWidth() const;

    const dw::Definition &definition() const { return m_def; }
    int zoom() const { return m_zoom; }

private:
    const dw::Definition &m_def;
    double m_unitX;
    double m_unitY;
    int m_zoom;
    QList<int> m_header, m_detail, m_summary, m_footer;
    QList<QList<int>> m_groupHeaders, m_groupTrailers;
};

} // namespace dwui
