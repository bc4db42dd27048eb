#pragma once

#include "printing/preview_window_base.h"

// The modeless, resizable print preview of gf_dw_printpreview_popup: a copy of the caller's
// DataWindow as it stands (not sorted again); printing leaves it open; it hands nothing back.
class w_dw_print_preview_popup : public PreviewWindowBase
{
    Q_OBJECT
public:
    explicit w_dw_print_preview_popup(const PreviewSource &source);

    // The content-scale controls under this window's own names.
    QPushButton *const cb_font_1 = cb_1;
    QLineEdit *const em_font = em_1;
    QPushButton *const cb_font_2 = cb_2;

    void onOpen() override;
    void em_1_modified() override;
    void cb_print_clicked() override;

    // The resize layout for a client area of width × height layout units.
    void layoutFor(int width, int height);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
