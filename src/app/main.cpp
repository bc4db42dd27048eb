#include "shell/qurdex.h"

#include <QApplication>

int main(int argc, char **argv)
{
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
