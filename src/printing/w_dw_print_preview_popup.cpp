/*
 * Lays out the modeless print preview and keeps its controls in a column at the right edge while
 * the window is resized. The constructor gives the starting boxes, and each resize event passes
 * the new client size to layoutFor(), which reads the current boxes back and moves them. Printing
 * and scaling act on the copy shown in dw_print, and the window stays open after a print.
 */
#include "printing/w_dw_print_preview_popup.h"

#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

w_dw_print_preview_popup::w_dw_print_preview_popup(const PreviewSource &source)
    : PreviewWindowBase(Kind::Popup, source, 3227, 1744, { .maximizeBox = true, .fontSize = 9 })
{
    setObjectName(u"w_dw_print_preview_popup"_s);
    // cb_font_1, em_font and cb_font_2 point to the base class's own controls, so this renames
    // those controls and creates no second set.
    cb_font_1->setObjectName(u"cb_font_1"_s);
    em_font->setObjectName(u"em_font"_s);
    cb_font_2->setObjectName(u"cb_font_2"_s);

    // Only the x positions and the size of dw_print change later in layoutFor(); the other sizes
    // and the y positions stay as given here.
    place(dw_print, 14, 12, 2757, 1560);
    place(cb_first, 2830, 20, 325, 108);
    place(cb_prior, 2830, 144, 325, 108);
    place(cb_next, 2830, 268, 325, 108);
    place(cb_last, 2830, 392, 325, 108);
    place(st_1, 2825, 520, 123, 56);
    place(em_page, 2953, 512, 187, 56);
    place(cbx_rule, 2825, 588, 320, 72);
    place(st_font, 2825, 692, 320, 60);
    place(em_font, 2825, 760, 320, 84);
    place(cb_font_1, 2834, 768, 69, 68);
    place(cb_font_2, 3063, 768, 73, 68);
    place(st_scale, 2825, 868, 320, 60);
    place(ddlb_pre, 2825, 928, 320, 84);
    place(cb_print, 2830, 1052, 325, 108);
    place(cb_printer, 2825, 1196, 325, 108);
    place(cb_option, 2825, 1336, 325, 108);
    place(cb_exit, 2825, 1476, 325, 108);
    setTabOrders({ { dw_print, 10 }, { cb_first, 20 }, { cb_prior, 30 }, { cb_next, 40 }, { cb_last, 50 },
                   { st_1, 0 }, { em_page, 70 }, { cbx_rule, 0 }, { st_font, 0 }, { em_font, 130 },
                   { cb_font_1, 110 }, { cb_font_2, 120 }, { st_scale, 0 }, { ddlb_pre, 60 },
                   { cb_print, 80 }, { cb_printer, 90 }, { cb_option, 100 }, { cb_exit, 100 } });
    move(units::toPixelsX(320), units::toPixelsY(336));
}

void w_dw_print_preview_popup::onOpen()
{
    openCopy(false);
    // Only the texts of the two boxes are set here; no zoom property is written on opening.
    ddlb_pre->setEditText(u"100%"_s);
    em_font->setText(u"100"_s);
    disableWhenEmpty();
}

void w_dw_print_preview_popup::em_1_modified()
{
    // Written as a property, whatever the kind of DataWindow.
    dw_print->data()->setAttribute(u"datawindow.zoom"_s, QString::number(scaleFromBox()));
}

void w_dw_print_preview_popup::cb_print_clicked()
{
    // The choice of the options dialog applies as in the modal preview, the typed range
    // included; the window stays open and can print again.
    applyPrintChoice();
    dw_print->print();
}

void w_dw_print_preview_popup::resizeEvent(QResizeEvent *event)
{
    Window::resizeEvent(event);
    // The event carries pixels, while layoutFor() calculates in layout units.
    layoutFor(units::fromPixelsX(event->size().width()), units::fromPixelsY(event->size().height()));
}

void w_dw_print_preview_popup::layoutFor(int width, int height)
{
    const int li_sx = 9;
    const int li_sy = 12;
    // The space kept for the column: with cb_first 325 wide, 325 + 6 * 9 = 379.
    const int li_ww = unitsOf(cb_first).width() + 6 * li_sx;
    const QRect dw = unitsOf(dw_print);
    // A window smaller than the column leaves the preview area empty rather than negative.
    place(dw_print, dw.x(), dw.y(), std::max(0, width - li_ww - li_sx), std::max(0, height - dw.y() - li_sy));
    // For a width of 3227 the column starts at 3227 - 379 + 27 = 2875. The preview is then 2839
    // wide and ends at 14 + 2839 = 2853, which leaves a gap of 22.
    const int column = width - li_ww + 3 * li_sx;
    // cb_first moves first, because the controls below take their x from it.
    moveX(cb_first, column);
    for (QWidget *w : std::initializer_list<QWidget *> { cb_prior, cb_last, cb_next, cb_printer, cb_print, cb_exit,
                                                         cb_option, cbx_rule, ddlb_pre, st_1 })
        moveX(w, unitsOf(cb_first).x());
    // Needs st_1 in its new place: 2875 + 123 + 4 puts em_page at 3002.
    moveX(em_page, unitsOf(st_1).x() + unitsOf(st_1).width() + 4);
    for (QWidget *w : std::initializer_list<QWidget *> { st_scale, st_font, em_font })
        moveX(w, unitsOf(cb_first).x());
    // The two buttons stay 9 units inside the ends of em_font, so em_font has to move before them.
    moveX(cb_font_1, unitsOf(em_font).x() + 9);
    moveX(cb_font_2, unitsOf(em_font).x() + unitsOf(em_font).width() - unitsOf(cb_font_2).width() - 9);
}
