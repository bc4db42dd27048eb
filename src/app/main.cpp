#include "shell/qurdex.h"

#include <QApplication>

#include <cstring>
#include <iostream>

namespace {

const char *const Help = "用法: qurdex [--help] [--version]\n"
                         "Orlenqa 售后服务: 返修单、发货单、客户与供应商。\n"
                         "程序在当前目录中工作: 设置文件 qurdex.ini, ODBC 数据源 qurdex, "
                         "上次登录名 qurdex.dat。\n"
                         "  -h, --help     显示本帮助\n"
                         "  -v, --version  显示版本\n";

// The platform Qt will take: -platform NAME, QT_QPA_PLATFORM, or (empty) its default.
QByteArray platformName(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return QByteArray(argv[i + 1]);
    }
    return qgetenv("QT_QPA_PLATFORM");
}

// Without a display Qt's window system plugin ends the process with a message about
// reinstalling; this says what is missing instead.
bool displayAvailable(const QByteArray &platform)
{
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty())
        return x11 || wayland;
    if (platform.startsWith("xcb"))
        return x11;
    if (platform.startsWith("wayland"))
        return wayland;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::cout << "qurdex " QURDEX_VERSION << std::endl;
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << Help << std::flush;
            return 0;
        }
    }
    if (!displayAvailable(platformName(argc, argv))) {
        std::cerr << "qurdex: 需要图形显示才能运行: 没有可用的显示 (DISPLAY 未设置)。"
                     "请在图形桌面中启动，或设置 DISPLAY。"
                  << std::endl;
        return 1;
    }

    QApplication app(argc, argv);
    // The application object decides when the process ends: after its shut-down has run.
    app.setQuitOnLastWindowClosed(false);

    qurdex application;
    application.create();
    if (!application.open()) {
        application.destroy();
        return 1;
    }
    const int code = app.exec();
    application.destroy();
    return code;
}
