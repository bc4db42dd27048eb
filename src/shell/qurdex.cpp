/*
 * Runs the program's life cycle: create() prepares the shared objects, open() shows the splash,
 * connects and opens the login window, and close() disconnects and ends the event loop. create()
 * has to come before open(), which plays a sound through the object made there. After a successful
 * connect, close() is driven by the window manager's lastWindowClosed signal.
 */
#include "shell/qurdex.h"

#include "common/globals.h"
#include "runtime/io/settings_file.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/message.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/sound.h"
#include "runtime/ui/window.h"
#include "shell/n_connectservice.h"
#include "shell/w_flash.h"
#include "shell/w_user_login.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include <memory>

using namespace Qt::StringLiterals;

qurdex::qurdex(QObject *parent)
    : QObject(parent)
{
    s_current = this;
}

qurdex::~qurdex()
{
    // Clears the pointer only while it still refers to this object, so destroying an older
    // instance would not hide a newer one.
    if (s_current == this)
        s_current = nullptr;
}

qurdex *qurdex::current()
{
    return s_current;
}

void qurdex::create()
{
    QCoreApplication::setApplicationName(u"qurdex"_s);
    // The application's icon, which every window shows (and the desktop entry names).
    QGuiApplication::setWindowIcon(QIcon(u":/shell/qurdex.png"_s));
    QGuiApplication::setDesktopFileName(u"qurdex"_s);
    fonts::installForApplication();
    message.clear();
    // Parented to this object, which deletes it; m_sound is null until this line has run.
    m_sound = new Sound(this);
    gc_username = SettingsFile(n_connectservice::settingsFilePath()).value(u"company"_s, u"UserName"_s);
}

bool qurdex::open()
{
    toolbarframetitle = u"MDI Application Toolbar"_s;
    toolbarsheettitle = u"MDI Application Toolbar"_s;

    WindowManager &windows = WindowManager::instance();
    windows.open<w_flash>();
    m_sound->play(u"start.wav"_s);

    // The start script could not make the embedded database and had no terminal to say why on
    // (a start from the desktop menu): the reason is shown, and nothing is connected.
    const QString setupError = qEnvironmentVariable("QURDEX_SETUP_ERROR");
    // An unset variable and an empty one both give an empty string, and both mean a normal start.
    if (!setupError.isEmpty()) {
        message_box::show(u"警告"_s,
                          u"数据库尚未建立，系统无法运行! 解决方案:\r在终端中运行 qurdex，按提示输入用户 kwartz 和 "
                          "principalrole 的口令，以建立数据库。\r\r"_s
                              + setupError,
                          MessageIcon::Exclamation);
        if (Window *splash = windows.find<w_flash>())
            splash->close();
        return false;
    }

    auto lnv_connectserv = std::make_unique<n_connectservice>();
    if (lnv_connectserv->of_connectdb() == 0) {
        // Connected only once the database is open, so closing the splash on the failure paths
        // does not lead to close() and a disconnect. UniqueConnection keeps a repeated open() from
        // connecting the signal twice.
        connect(&windows, &WindowManager::lastWindowClosed, this, &qurdex::close,
                Qt::UniqueConnection);
        windows.open<w_user_login>();
        lnv_connectserv.reset();
        return true;
    }

    message_box::show(u"警告"_s,
                      u"\t\t数据库加载失败，系统无法运行! 解决方案:\r检查网络连通或将安装程序所在目录下的backup子目录中文件拷贝到上级目录"_s,
                      MessageIcon::Exclamation);
    lnv_connectserv.reset();
    // The connection never opened: ending here runs no disconnect.
    if (Window *splash = windows.find<w_flash>())
        splash->close();
    return false;
}

void qurdex::close()
{
    if (m_closed)
        return;
    // Set before the disconnect, which may show a warning: a further call arriving while that box
    // is up returns at once.
    m_closed = true;
    // A new instance loads the settings into sqlca again, then ends the connection that open()
    // made through another instance.
    auto lnv_connectserv = std::make_unique<n_connectservice>();
    lnv_connectserv->of_disconnectdb();
    lnv_connectserv.reset();
    QCoreApplication::quit();
}

void qurdex::destroy()
{
    message.clear();
}
