/*
 * Wraps a control or a bare store in a PreviewSource and opens the modal or modeless preview on
 * it; only the modal path reports back, through message.print_done.
 */
#include "printing/gf_dw_printpreview.h"

#include "printing/w_dw_print_preview.h"
#include "printing/w_dw_print_preview_popup.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/datawindow_control.h"

namespace {

// The window gets the caller's DataWindow typed; message.object_arg carries it as well, as
// every open with an object parameter does.
bool printPreview(QObject *object, const PreviewSource &source)
{
    // Cleared first, so that a flag left by an earlier preview is not taken for a print from this
    // one.
    message.print_done = 0;
    WindowManager::instance().openWithObject<w_dw_print_preview>(object, source);
    return quint16(message.print_done) == 1;
}

void printPreviewPopup(QObject *object, const PreviewSource &source)
{
    WindowManager::instance().openWithObject<w_dw_print_preview_popup>(object, source);
}

} // namespace

bool gf_dw_printpreview(DataWindowControl *adw_data)
{
    // The control goes along for the wait cursor during the copy; a bare store has none to give.
    return printPreview(adw_data, { *adw_data->data(), adw_data });
}

bool gf_dw_printpreview(dw::DataStore *adw_data)
{
    return printPreview(adw_data, { *adw_data });
}

void gf_dw_printpreview_popup(DataWindowControl *adw_data)
{
    printPreviewPopup(adw_data, { *adw_data->data(), adw_data });
}

void gf_dw_printpreview_popup(dw::DataStore *adw_data)
{
    printPreviewPopup(adw_data, { *adw_data });
}
