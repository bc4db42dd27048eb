#include "runtime/ui/stock_pictures.h"

#include <QApplication>
#include <QHash>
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
    return QApplication::style()->standardIcon(it.value());
}

} // namespace stock_pictures
