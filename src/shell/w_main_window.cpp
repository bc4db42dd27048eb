#include "shell/w_main_window.h"

#include "common/globals.h"
#include "runtime/io/line_file.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"
#include "shell/w_user_login.h"

#include <QDir>

using namespace Qt::StringLiterals;

w_main_window::w_main_window()
    : Window(Kind::Main)
{
    setObjectName(u"w_main_window"_s);
    setWindowTitle(u"Orlenqa"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(Fonts::songti(10));
    Units::resize(this, 1705, 512);
}

void w_main_window::onOpen()
{
    if (Window *login = WindowManager::instance().find<w_user_login>())
        login->close();
    setWindowTitle(gc_appname + u"--当前登录用户:"_s + gc_current_user);
}

void w_main_window::onClose()
{
    // A failed write is not reported: the next start then offers an empty name field.
    LineFile::writeReplacing(QDir::current().filePath(gc_exename + u".dat"_s), gc_current_user);
}
