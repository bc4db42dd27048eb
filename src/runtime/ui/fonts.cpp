#include "runtime/ui/fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace Fonts {

namespace {
void installSubstitutions()
{
    static const bool done = [] {
        const QStringList cjk { u"Noto Serif CJK SC"_s, u"WenQuanYi Zen Hei"_s, u"Noto Sans CJK SC"_s };
        QFont::insertSubstitutions(u"宋体"_s, cjk);
        QFont::insertSubstitutions(u"SimSun"_s, cjk);
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

void installForApplication()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    installSubstitutions();

    auto *translator = new QTranslator(qApp);
    if (translator->load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QApplication::setFont(songti(10));
}

QFont font(const QString &face, int pointSize, bool bold, bool italic)
{
    installSubstitutions();
    QFont f(face);
    f.setPointSize(pointSize > 0 ? pointSize : 10);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QFont songti(int pointSize, bool bold)
{
    return font(u"宋体"_s, pointSize, bold);
}

} // namespace Fonts

namespace Colors {

QColor fromNumber(qint64 value)
{
    const QPalette palette = QApplication::palette();
    switch (value) {
    case ButtonFace:
    case ButtonFaceAlt:
        return palette.color(QPalette::Button);
    case WindowText:
        return palette.color(QPalette::WindowText);
    case Transparent:
        return Qt::transparent;
    case WindowBackground:
        return palette.color(QPalette::Base);
    case AppWorkspace:
        return palette.color(QPalette::Dark);
    default:
        break;
    }
    if (value < 0 || value > 0xFFFFFF)
        return palette.color(QPalette::Window);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace Colors
