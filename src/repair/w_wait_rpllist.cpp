#include "repair/w_wait_rpllist.h"

using namespace Qt::StringLiterals;

w_wait_rpllist::w_wait_rpllist()
    : Window(Kind::Response)
{
    setObjectName(u"w_wait_rpllist"_s);
}
