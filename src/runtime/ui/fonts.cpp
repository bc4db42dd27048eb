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
    // The CJK faces put other glyphs in place of the Latin digits through their default
    // typographic features. A PDF maps the glyphs it draws back to text through the face's
    // character map, which does not know those glyphs, so the digits would be drawn but
    // missing from the PDF's text. Han and Latin script need no shaping: the glyphs of the
    // character map are drawn.
    f.setStyleStrategy(QFont::PreferNoShaping);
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
