#pragma once

#include "runtime/ui/window.h"

// The picker of waiting repair orders: answers the chosen repair number in message.text_arg.
class w_wait_rpllist : public Window
{
    Q_OBJECT
public:
    w_wait_rpllist();
};
