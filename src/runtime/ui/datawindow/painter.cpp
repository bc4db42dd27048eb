/*
 * Paints the objects of one band and works out the text they show. paintBand goes through the
 * band's objects in order, leaves out those invisible on the row and draws the rest by kind. The
 * text of columns and computed objects comes from displayText, which resolves code tables and
 * drop-down children and hands dates and numbers to formatValue. Colours of text and background,
 * and visibility, are fixed values or, where an expression is set, come from the store for that
 * row.
 */
#include "runtime/ui/datawindow/painter.h"

#include "runtime/dw/datastore.h"
#include "runtime/ui/colour.h"
#include "runtime/ui/fonts.h"

#include <QApplication>
#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <qdrawutil.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dwui {

namespace {

// The narrowest a one-line text is drawn to fit its box, in percent of its width.
constexpr int MinStretch = 75;

// The fixed value also serves an object without a name, because the store is asked for an
// attribute by the object's name.
qint64 colourOn(const dw::DataStore &store, const dw::ObjectDef &object, const dw::ExprAttr &attr,
                const QString &name, int row)
{
    if (attr.expression.isEmpty() || object.name.isEmpty())
        return attr.value.toLongLong();
    return store.attributeValue(object.name, name, row).toLongLong();
}

// Visible unless the value reads "0" or "false" in upper or lower case, so an empty result counts
// as visible.
bool visibleOn(const dw::DataStore &store, const dw::ObjectDef &object, int row)
{
    if (object.visible.expression.isEmpty() || object.name.isEmpty())
        return object.visible.value != u"0"_s && object.visible.value.toLower() != u"false"_s;
    const QVariant v = store.attributeValue(object.name, u"visible"_s, row);
    return v.toString() != u"0"_s && v.toString().toLower() != u"false"_s;
}

// The size set at the end replaces the one passed to fonts::font: a 10 point font at zoom 150 is
// drawn at 15 points.
QFont fontOf(const dw::Font &font, const Layout &layout)
{
    QFont f = fonts::font(font.face, font.size, font.weight >= 600, font.italic);
    f.setUnderline(font.underline);
    // Point sizes follow the content scale; the device's resolution does the rest.
    f.setPointSizeF(font.size * (layout.zoom() / 100.0));
    return f;
}

// Justified text is drawn left-aligned. The vertical centring matters to drawText, which widens a
// low box evenly above and below.
Qt::Alignment alignmentOf(dw::Alignment a)
{
    switch (a) {
    case dw::Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case dw::Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case dw::Alignment::Justify:
    case dw::Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::PenStyle penStyleOf(dw::PenStyle s)
{
    switch (s) {
    case dw::PenStyle::Dash: return Qt::DashLine;
    case dw::PenStyle::Dot: return Qt::DotLine;
    case dw::PenStyle::DashDot: return Qt::DashDotLine;
    case dw::PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case dw::PenStyle::Null: return Qt::NoPen;
    case dw::PenStyle::Solid: break;
    }
    return Qt::SolidLine;
}

void drawBorder(QPainter &p, const QRectF &r, dw::Border border)
{
    const QPalette pal = QApplication::palette();
    // qDrawShadePanel takes whole pixels; this is the smallest integer rectangle that contains r.
    const QRect ri = r.toAlignedRect();
    switch (border) {
    case dw::Border::None:
        return;
    case dw::Border::Box:
    case dw::Border::Resize:
        p.save();
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        // drawRect puts the right and bottom edges one pixel beyond the rectangle's size, so it is
        // made one smaller to stay in the box.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.restore();
        return;
    case dw::Border::Underline:
        p.save();
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.restore();
        return;
    case dw::Border::Shadow:
        p.save();
        p.setPen(QPen(Qt::black, 0));
        // The frame stops 3 pixels short on the right and below. Two black bars of 2 pixels fill
        // that strip, starting 3 pixels in so that they look like a shadow.
        p.drawRect(r.adjusted(0, 0, -3, -3));
        p.fillRect(QRectF(r.left() + 3, r.bottom() - 2, r.width() - 3, 2), Qt::black);
        p.fillRect(QRectF(r.right() - 2, r.top() + 3, 2, r.height() - 3), Qt::black);
        p.restore();
        return;
    case dw::Border::Lowered:
        qDrawShadePanel(&p, ri, pal, true, 2);
        return;
    case dw::Border::Raised:
        qDrawShadePanel(&p, ri, pal, false, 2);
        return;
    }
}

// The cache also keeps the null pixmap of a file that could not be read, so a failed read is not
// repeated. The reference points into the hash and may become invalid with the next insert: use it
// before asking for another picture.
const QPixmap &picture(const QString &fileName)
{
    // Pictures are named relative to the current directory; each is read once.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(fileName);
    if (it == cache.end()) {
        QString path = fileName;
        path.replace(u'\\', u'/');
        if (path.startsWith(u"./"_s))
            path = path.mid(2);
        it = cache.insert(fileName, QPixmap(path));
    }
    return it.value();
}

void drawText(QPainter &p, const QRectF &r, const QString &text, const dw::ObjectDef &o,
              const Layout &layout, QColor colour)
{
    p.setFont(fontOf(o.font, layout));
    p.setPen(colour);
    // Measured for the painter's own device, as the same point size has other pixel widths on a
    // printer than on the screen.
    const QFontMetricsF metrics(p.font(), p.device());
    // A text object whose box holds more than one line wraps its text within the box; a
    // one-line box and every column keep to one line.
    const bool wraps = o.kind == dw::ObjectKind::Text && r.height() >= 2 * metrics.height();
    QRectF inner = r;
    if (wraps) {
        inner.adjust(2, 0, -2, 0);
    } else {
        // A little air at both ends where the text leaves room for it. A text a little wider
        // than its box (a date in a date column: the substitute faces and the printer's exact
        // font size draw it wider than the screen the boxes were made on) is narrowed to the
        // box, so that it keeps clear of the next column by the gap the layout gives; a text
        // far too long for its box is narrowed no more than to three quarters and runs on.
        // The substitute CJK faces have a taller line than the boxes were made for: the line
        // may stand out of the box above and below rather than lose its descenders.
        double advance = metrics.horizontalAdvance(text);
        if (advance > r.width()) {
            QFont narrow = p.font();
            // The ratio of box to text is the first guess: a box of 90 and a text of 100 start at
            // 90 percent. Glyph widths need not shrink exactly with the stretch, so the text is
            // measured again after each step of one percent.
            for (int stretch = int(100 * r.width() / advance); stretch >= MinStretch && advance > r.width(); --stretch) {
                narrow.setStretch(stretch);
                advance = QFontMetricsF(narrow, p.device()).horizontalAdvance(text);
            }
            p.setFont(narrow);
        }
        // Half of the free width, at most 2 pixels: a text of 97 in a box of 100 gets 1.5 at
        // either end. For a text that is still too wide the lower limit of 0 applies.
        const double pad = std::clamp((r.width() - advance) / 2, 0.0, 2.0);
        inner.adjust(pad, 0, -pad, 0);
        const double extra = metrics.height() - inner.height();
        if (extra > 0)
            inner.adjust(0, -extra / 2, 0, extra / 2);
    }
    p.drawText(inner, int(alignmentOf(o.alignment) | (wraps ? Qt::TextWordWrap : Qt::TextSingleLine)), text);
}

} // namespace

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Lower case makes "YYYY-MM-DD" and "yyyy-mm-dd" the same format. For a date, "yy-mm-dd"
    // becomes "yy-MM-dd" and shows 5 March 2024 as 24-03-05.
    const QString f = format.toLower();
    const bool general = f.isEmpty() || f == u"[general]"_s;
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // The definitions write months as "mm"; Qt reads that as minutes.
        const bool date = value.typeId() == QMetaType::QDate;
        const QString qt = general ? (date ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd hh:mm:ss"_s)
                                   : QString(f).replace(u"mm"_s, u"MM"_s);
        return date ? value.toDate().toString(qt) : value.toDateTime().toString(qt);
    }
    case QMetaType::Double:
        // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 shows as 0.3.
        // From 1e15 upwards the text turns to exponent notation. The format has no effect on
        // numbers.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString displayText(const dw::DataStore &store, int row, const dw::ObjectDef &object)
{
    if (object.kind == dw::ObjectKind::Compute)
        return formatValue(store.computeValue(row, object.name), {});
    // Valid numbers are 1-based, hence the step back by one in the list below; 0 or less gives an
    // empty text.
    const int column = store.columnNumber(object.column);
    if (column <= 0)
        return {};
    const dw::ColumnDef &def = store.definition().table.columns.at(column - 1);
    const QVariant value = store.item(row, column);
    switch (def.edit.kind) {
    case dw::EditKind::DropDownList: {
        const QString data = value.toString();
        // Codes are compared as text and the first match wins. A value the table does not hold is
        // shown as it is.
        for (const dw::CodeEntry &e : def.edit.codeTable) {
            if (e.data == data)
                return e.display;
        }
        return data;
    }
    case dw::EditKind::DropDownDataWindow: {
        // The child's rows are searched from the top on each call, so the cost of painting grows
        // with the size of the child. Without a child or a match the value itself is shown.
        auto *child = const_cast<dw::DataStore &>(store).getChild(def.name);
        if (child && !value.isNull()) {
            const int n = child->rowCount();
            const QString data = value.toString();
            for (int r = 1; r <= n; ++r) {
                if (child->getItemString(r, def.edit.dddwData) == data)
                    return child->getItemString(r, def.edit.dddwDisplay);
            }
        }
        return value.toString();
    }
    case dw::EditKind::CheckBox:
        // This is just the label; paintBand draws the box and its tick from the value.
        return def.edit.checkText;
    case dw::EditKind::Edit:
        break;
    }
    // Only columns of the plain edit style get this far, as the other styles have returned above.
    if (def.edit.password)
        return QString(value.toString().size(), u'*');
    return formatValue(value, def.edit.format);
}

void paintBand(QPainter &painter, const dw::DataStore &store, const Layout &layout, BandRef band,
               int row, QPointF origin, const PaintOptions &options)
{
    // The layout's indexes are used on the store's definition, so the layout must have been made
    // from that same definition. Objects come in the order of the definition, and later ones cover
    // earlier ones.
    const dw::Definition &def = store.definition();
    const QList<int> &objects = layout.objectsIn(band);
    for (int index : objects) {
        if (index == options.skipObject)
            continue;
        const dw::ObjectDef &o = def.objects.at(index);
        if (!visibleOn(store, o, row))
            continue;
        const QRectF r = layout.objectRect(o).translated(origin);
        // Pen, brush and font changes last until the restore after the switch, so a case has to
        // leave with break and not with return.
        painter.save();
        switch (o.kind) {
        case dw::ObjectKind::Text:
        case dw::ObjectKind::Column:
        case dw::ObjectKind::Compute: {
            const qint64 bg = colourOn(store, o, o.background, u"background.color"_s, row);
            if (bg != dw::Colour::Transparent)
                painter.fillRect(r, dwui::toQColor(bg));
            QColor fg = dwui::toQColor(colourOn(store, o, o.color, u"color"_s, row));
            // The highlight covers the object's own background and replaces its text colour, so
            // colours set by an expression do not show on a selected row. Pictures, lines and
            // rectangles ignore the option.
            if (options.selected && band.band == Band::Detail) {
                painter.fillRect(r, QApplication::palette().color(QPalette::Highlight));
                fg = QApplication::palette().color(QPalette::HighlightedText);
            }
            QString text = o.text;
            // In a band that shows no row, static text is still drawn while columns and computed
            // objects stay blank.
            if (o.kind != dw::ObjectKind::Text)
                text = row > 0 ? displayText(store, row, o) : QString();
            const dw::ColumnDef *col = o.kind == dw::ObjectKind::Column ? def.column(o.column) : nullptr;
            if (col && col->edit.kind == dw::EditKind::CheckBox && row > 0) {
                const bool on = store.getItemString(row, o.column) == col->edit.onValue;
                // 52 units down are 13 pixels in Layout units at 96 dots per inch and zoom 100. A
                // low row limits the box to its height less 2 pixels.
                const double box = qMin(r.height() - 2, layout.y(52));
                const QRectF boxRect(r.left() + 2, r.center().y() - box / 2, box, box);
                painter.setPen(QPen(fg, 0));
                painter.setBrush(Qt::white);
                painter.drawRect(boxRect);
                if (on) {
                    // The tick is two strokes: from the left at half height down to a point 40
                    // percent across, then up to the top right corner. The ends keep 2 pixels away
                    // from the frame.
                    painter.drawLine(boxRect.topLeft() + QPointF(2, box / 2),
                                     QPointF(boxRect.left() + box / 2.5, boxRect.bottom() - 2));
                    painter.drawLine(QPointF(boxRect.left() + box / 2.5, boxRect.bottom() - 2),
                                     boxRect.topRight() + QPointF(-2, 2));
                }
                // The box starts 2 pixels in, so the label begins 2 pixels after it.
                drawText(painter, r.adjusted(box + 4, 0, 0, 0), text, o, layout, fg);
            } else {
                drawText(painter, r, text, o, layout, fg);
            }
            drawBorder(painter, r, o.border);
            break;
        }
        case dw::ObjectKind::Picture: {
            const QPixmap &pix = picture(o.fileName);
            // A picture that could not be read leaves just its border. Others are stretched to the
            // rectangle, whatever their proportions.
            if (!pix.isNull())
                painter.drawPixmap(r, pix, QRectF(pix.rect()));
            drawBorder(painter, r, o.border);
            break;
        }
        case dw::ObjectKind::Line: {
            // The pen width follows the vertical scale but stays at 1 pixel or more, so that a
            // thin line does not fade at a small zoom.
            QPen pen(dwui::toQColor(o.penColor), qMax(1.0, layout.y(o.penWidth)), penStyleOf(o.penStyle));
            painter.setPen(pen);
            // The end points come from the object because r is normalised and has lost the
            // direction: a line from (0, 10) to (10, 0) would turn into one from (0, 0) to (10,
            // 10).
            painter.drawLine(QPointF(layout.x(o.x), layout.y(o.y)) + origin,
                             QPointF(layout.x(o.x2), layout.y(o.y2)) + origin);
            break;
        }
        case dw::ObjectKind::Rectangle: {
            QPen pen(dwui::toQColor(o.penColor), qMax(1.0, layout.y(o.penWidth)), penStyleOf(o.penStyle));
            painter.setPen(pen);
            painter.setBrush(o.brushColor == dw::Colour::Transparent ? QBrush(Qt::NoBrush)
                                                                  : QBrush(dwui::toQColor(o.brushColor)));
            painter.drawRect(r);
            break;
        }
        }
        painter.restore();
    }
}

// The font drawText starts from, before it narrows a text to its box.
QFont objectFont(const dw::Font &font, const Layout &layout)
{
    return fontOf(font, layout);
}

} // namespace dwui
