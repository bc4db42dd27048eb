#include "shipping/w_send_edit.h"

using namespace Qt::StringLiterals;

w_send_edit::w_send_edit()
    : Window(Kind::Popup)
{
    setObjectName(u"w_send_edit"_s);
}

void w_send_edit::onOpen()
{
}
