#pragma once

#include "common/picker.h"

// Picks one repair order waiting to be handled; closes with its number as the result, or with
// an empty result when closed without a choice.
class w_wait_rpllist : public Picker
{
    Q_OBJECT
public:
    w_wait_rpllist();
};
