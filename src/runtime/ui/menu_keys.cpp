#include "runtime/ui/menu_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace menu_keys {

namespace {

// The application's style, with the menu bar's keyboard navigation switched on (not every
// style has it).
class KeyboardMenuStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void enable(QMenuBar *bar)
{
    auto *style = new KeyboardMenuStyle;
    style->setParent(bar);
    bar->setStyle(style);

    // F10 does what a lone Alt does: the bar watches its window for the Alt key going down
    // (the shortcut override that a key press sent by the program brings) and coming up again
    // with nothing pressed between.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        QWidget *window = bar->window();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(window, &up);
    });
}

} // namespace menu_keys
