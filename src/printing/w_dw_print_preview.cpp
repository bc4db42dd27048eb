/*
 * Lays out the modal print preview and prints a copy of the caller's data. onOpen() makes the copy
 * and sets the starting page zoom and content scale, and em_1_modified() applies a new content
 * scale to that copy. A successful print sets ib_printed and closes the window, and onClose()
 * turns the flag into the answer left in message.print_done.
 */
#include "printing/w_dw_print_preview.h"

#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

w_dw_print_preview::w_dw_print_preview(const PreviewSource &source)
    : PreviewWindowBase(Kind::Response, source, 3483, 1744, { .fixedSize = true, .fontSize = 9 })
{
    setObjectName(u"w_dw_print_preview"_s);
    // The text of the rulers box stands left of the box.
    cbx_rule->setLayoutDirection(Qt::RightToLeft);

    place(dw_print, 14, 12, 2990, 1560);
    place(st_scale, 3077, 868, 320, 60);
    place(cbx_rule, 3077, 588, 320, 72);
    place(st_1, 3081, 520, 123, 56);
    place(em_page, 3209, 512, 187, 56);
    place(st_font, 3072, 692, 320, 60);
    place(ddlb_pre, 3081, 928, 320, 84);
    place(cb_1, 3090, 768, 69, 68);
    place(cb_2, 3319, 768, 73, 68);
    // cb_1 and cb_2 lie inside this box: it spans x 3081 to 3401, and they take 3090 to 3159 and
    // 3319 to 3392.
    place(em_1, 3081, 760, 320, 84);
    place(cb_option, 3081, 1336, 325, 108);
    place(cb_printer, 3081, 1196, 325, 108);
    place(cb_print, 3086, 1052, 325, 108);
    place(cb_exit, 3081, 1476, 325, 108);
    place(cb_first, 3086, 20, 325, 108);
    place(cb_prior, 3086, 144, 325, 108);
    place(cb_next, 3086, 268, 325, 108);
    place(cb_last, 3086, 392, 325, 108);
    setTabOrders({ { dw_print, 10 }, { st_scale, 0 }, { cbx_rule, 0 }, { st_1, 0 }, { em_page, 100 },
                   { st_font, 0 }, { ddlb_pre, 40 }, { cb_1, 110 }, { cb_2, 130 }, { em_1, 140 },
                   { cb_option, 120 }, { cb_printer, 20 }, { cb_print, 50 }, { cb_exit, 30 },
                   { cb_first, 60 }, { cb_prior, 70 }, { cb_next, 80 }, { cb_last, 90 } });
}

void w_dw_print_preview::onOpen()
{
    openCopy(true);
    // Page zoom and content scale are separate properties: this 75 enlarges or shrinks the page on
    // screen, while the 100 in em_1 belongs to datawindow.zoom.
    dw_print->data()->setAttribute(u"datawindow.print.preview.zoom"_s, u"75"_s);
    ddlb_pre->setEditText(u"75%"_s);
    em_1->setText(u"100"_s);
    disableWhenEmpty();
    units::centerOnScreen(this);
}

void w_dw_print_preview::onClose()
{
    // Written on either outcome, so a close without a printout answers 0 and replaces an earlier
    // 1.
    message.print_done = ib_printed ? 1 : 0;
}

void w_dw_print_preview::em_1_modified()
{
    const int scale = scaleFromBox();
    dw::DataStore *copy = dw_print->data();
    // A graph keeps its own scale.
    if (copy->describe(u"DataWindow.Processing"_s) == u"3"_s)
        return;
    // A scale of 120 gives the text "DataWindow.Zoom =120".
    copy->modify(u"DataWindow.Zoom ="_s + QString::number(scale));
}

void w_dw_print_preview::cb_print_clicked()
{
    applyPrintChoice();
    // A printout that failed was not made: the window stays open (the print path has said why)
    // and does not count as printed.
    if (dw_print->print() != 1)
        return;
    // Set before close(), because onClose() reads it.
    ib_printed = true;
    close();
}
