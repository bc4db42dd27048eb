#include "shell/w_flash.h"

#include "common/globals.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"

using namespace Qt::StringLiterals;

w_flash::w_flash()
    : Window(Kind::Popup)
{
    setObjectName(u"w_flash"_s);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Colors::fromNumber(Colors::rgb(0, 128, 128)));
    setPalette(pal);
    Units::resize(this, 1573, 900);
}

void w_flash::onOpen()
{
    Units::centerOnScreen(this);
}
