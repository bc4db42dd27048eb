#include "printing/gf_dw_printpreview.h"

#include "printing/w_dw_print_preview.h"
#include "printing/w_dw_print_preview_popup.h"
#include "runtime/ui/datawindow/datawindow_control.h"

namespace {

bool printPreview(QObject *data)
{
    message.print_done = 0;
    WindowManager::instance().openWithObject<w_dw_print_preview>(data);
    return quint16(message.print_done) == 1;
}

void printPreviewPopup(QObject *data)
{
    WindowManager::instance().openWithObject<w_dw_print_preview_popup>(data);
}

} // namespace

bool gf_dw_printpreview(DataWindowControl *adw_data)
{
    return printPreview(adw_data);
}

bool gf_dw_printpreview(dw::DataStore *adw_data)
{
    return printPreview(adw_data);
}

void gf_dw_printpreview_popup(DataWindowControl *adw_data)
{
    printPreviewPopup(adw_data);
}

void gf_dw_printpreview_popup(dw::DataStore *adw_data)
{
    printPreviewPopup(adw_data);
}
