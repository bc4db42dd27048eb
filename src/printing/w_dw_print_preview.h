#pragma once

#include "printing/preview_window_base.h"

// The modal print preview of gf_dw_printpreview: a sorted and regrouped copy of the caller's
// DataWindow at a page zoom of 75% with rulers. Its print button prints and closes it; its
// close tells gf_dw_printpreview through message.print_done whether it printed.
class w_dw_print_preview : public PreviewWindowBase
{
    Q_OBJECT
public:
    explicit w_dw_print_preview(const PreviewSource &source);

    bool ib_printed = false;

    void onOpen() override;
    void onClose() override;
    void em_1_modified() override;
    void cb_print_clicked() override;
};
