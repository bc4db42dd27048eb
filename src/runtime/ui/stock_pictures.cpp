#include "runtime/ui/stock_pictures.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyleOption>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace stock_pictures {

QIcon icon(const QString &name)
{
    static const QHash<QString, QStyle::StandardPixmap> map {
        { u"custom004!"_s, QStyle::SP_FileDialogDetailedView },
        { u"properties!"_s, QStyle::SP_FileDialogInfoView },
        { u"createtable5!"_s, QStyle::SP_FileDialogNewFolder },
        { u"new!"_s, QStyle::SP_FileIcon },
        { u"exit!"_s, QStyle::SP_DialogCloseButton },
        { u"print!"_s, QStyle::SP_DialogSaveButton },
        { u"help!"_s, QStyle::SP_DialogHelpButton },
    };
    const auto it = map.constFind(name.toLower());
    if (it == map.constEnd())
        return {};
    QStyle *style = QApplication::style();
    const QIcon standard = style->standardIcon(it.value());
    // The style's own disabled form only greys a picture, which leaves a picture that is grey
    // and white already (a sheet of paper) looking as it did: the disabled form is also faded,
    // so that every disabled button shows it cannot be pressed.
    QIcon out;
    QStyleOption option;
    for (const int side : { 16, 20, 24, 32, 48 }) {
        const QPixmap normal = standard.pixmap(QSize(side, side));
        if (normal.isNull())
            continue;
        out.addPixmap(normal, QIcon::Normal);
        QPixmap faded(normal.size());
        faded.setDevicePixelRatio(normal.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, style->generatedIconPixmap(QIcon::Disabled, normal, &option));
        painter.end();
        out.addPixmap(faded, QIcon::Disabled);
    }
    return out;
}

} // namespace stock_pictures
