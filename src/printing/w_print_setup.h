#pragma once

#include "runtime/ui/window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The print options dialog: which pages of a preview to print, and how many copies. It answers
// through `message`: OK puts "mode&range&copies" in text_arg (mode 1 all pages with range "0",
// 2 the typed range, 3 the current page with an empty range) and 0 in number_arg; cancel and
// the close box put -1 in number_arg.
class w_print_setup : public Window
{
    Q_OBJECT
public:
    w_print_setup();

    void onOpen() override;
    void onClose() override;

    QGroupBox *gb_2;
    QGroupBox *gb_1;
    QRadioButton *rb_all;
    QRadioButton *rb_range;
    QLineEdit *sle_page_range;
    QLabel *st_1;
    QLabel *st_2;
    QLabel *st_3;
    QLineEdit *em_copy;
    QRadioButton *rb_curr;
    QPushButton *cb_1;
    QPushButton *cb_2;

    void rb_all_clicked();
    void rb_curr_clicked();
    void rb_range_clicked();
    // The range character check; false when it reported a refused character.
    bool sle_page_range_modified();
    // The copies check; false when it reported a count below 1.
    bool em_copy_losefocus();
    void cb_1_clicked();
    void cb_2_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void stepCopies(int delta);

    qint16 ii_print_mode = 1;
    QString is_print_range;
    qint16 ii_print_copies = 1;
    bool m_rangeModified = false;
    bool m_answered = false;
    bool m_checking = false;
    QToolButton *m_copyUp;
    QToolButton *m_copyDown;
};
