#include "repair/w_rpl_edit.h"

using namespace Qt::StringLiterals;

w_rpl_edit::w_rpl_edit()
    : Window(Kind::Popup)
{
    setObjectName(u"w_rpl_edit"_s);
}

void w_rpl_edit::onOpen()
{
    is_parameter = message.text_arg;
}
