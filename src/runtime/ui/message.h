#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// The shared message object through which windows receive their parameter and response
// windows hand back their result.
class Message
{
public:
    QString text_arg;          // a string parameter or result
    double number_arg = 0;     // a number result; -1 for cancel
    QPointer<QObject> object_arg; // an object parameter
    qint16 print_done = 0;     // set by the print preview

    void clear()
    {
        text_arg.clear();
        number_arg = 0;
        object_arg = nullptr;
        print_done = 0;
    }
};

extern Message message;
