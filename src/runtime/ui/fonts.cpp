#include "runtime/ui/fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace fonts {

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

} // namespace fonts
