#pragma once

#include "runtime/ui/window.h"

#include <Qt>

class DataWindowControl;
struct DwObject;

// A response window that picks one row of a list: the list `dw_1` fills the window and is read,
// blank rows behind, when it opens; a double-click on a column of a row with a key closes the
// window with that key in message.text_arg. Closed otherwise, it answers with no value. A Form
// says which list and how the window is framed.
class Picker : public Window
{
    Q_OBJECT
public:
    struct Form
    {
        QString dataObject;
        QString keyColumn;
        int blankRows = 0;
        int width = 0;  // layout units, as height
        int height = 0;
        Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff;
    };

    void onOpen() override;

    DataWindowControl *dw_1;

    void dw_1_doubleclicked(int row, const DwObject &object);

protected:
    explicit Picker(Form form);

private:
    const Form m_form;
};
