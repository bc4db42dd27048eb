// The print preview windows as a user drives them: the copy (sorted, filtered, with the
// caller's changed texts, the caller left as it was), the page counter and page buttons, the
// preview zoom and content scale, the print options answers, the printer dialog, printing to
// PDF and the result of gf_dw_printpreview; the modeless preview's layout and printing.
#include "print_fixture.h"
#include "printing/gf_dw_printpreview.h"
#include "printing/print_options.h"
#include "printing/w_dw_print_preview.h"
#include "printing/w_dw_print_preview_popup.h"
#include "printing/w_print_setup.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/datawindow/print_renderer.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"
#include "ui_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

template<class T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// The caller's list: 100 rows, rows 3 and 60 held back by its filter, sort criteria set to
// descending ids without sorting, and a title changed with modify.
void makeCaller(DataWindowControl &caller)
{
    dw::DataStore *s = caller.data();
    QCOMPARE(s->create(printfixture::listSyntax()), 1);
    printfixture::fillRows(*s, 100);
    s->setFilter(u"item_id <> 3 and item_id <> 60"_s);
    s->filter();
    s->setSort(u"item_id D"_s);
    QCOMPARE(s->modify(u"t_title.text='改过的标题'"_s), QString());
    s->scrollToRow(7);
}

QString copyAttr(PreviewWindowBase *w, const QString &path)
{
    return w->dw_print->data()->describe(path);
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensPrivateCopy();
    void emptyCopy();
    void pageButtonsAndCounter();
    void printClosesAndReturnsTrue();
    void failedPrintIsNotPrinted();
    void printOptions_data();
    void printOptions();
    void optionsThroughTheDialog();
    void allPagesClearsCurrentPageRange();
    void staleAnswerIgnored();
    void previewZoom_data();
    void previewZoom();
    void contentScale();
    void zoomAndScaleKeepTheCountedPage();
    void rulersAndPrinterButton();
    void popupOpensAndStaysOpen();
    void popupLayout();

private:
    void useScriptedDialog();
    // Opens the modal preview on the caller, runs `drive` in it and closes it with the exit
    // button if `drive` left it open; the result of gf_dw_printpreview.
    bool preview(DataWindowControl &caller, const std::function<void(QPointer<w_dw_print_preview>)> &drive);
    QTemporaryDir m_dir;
    QStringList m_answers;   // what the stand-in print options dialog answers, in turn
};

void TestPrintPreview::initTestCase()
{
    fonts::installForApplication();
    QVERIFY(m_dir.isValid());
    useScriptedDialog();
}

void TestPrintPreview::useScriptedDialog()
{
    // The options dialog answers through `message` as the real one does: a text answer, "-1"
    // for a cancel, "" for a close through the close box (no answer at all).
    setPrintSetupRunner([this] {
        const QString a = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        if (a == u"-1"_s)
            message.number_arg = -1;
        else if (!a.isEmpty())
            message.text_arg = a;
    });
}

void TestPrintPreview::init()
{
    Ui::scriptMessages();
    m_answers.clear();
    dwui::printerHooks() = {};
    dwui::printerHooks().printerInstalled = [] { return false; };
    dwui::printerHooks().fallbackFolder = m_dir.path();
    dwui::printerHooks().choosePrinter = [](QPrinter *, QWidget *) { return false; };
}

void TestPrintPreview::cleanup()
{
    Ui::closeAllWindows();
}

bool TestPrintPreview::preview(DataWindowControl &caller, const std::function<void(QPointer<w_dw_print_preview>)> &drive)
{
    bool ran = false;
    WindowManager::instance().driveNextResponse([&](Window *w) {
        QPointer<w_dw_print_preview> p = qobject_cast<w_dw_print_preview *>(w);
        ran = p != nullptr;
        if (p) {
            Ui::settle();
            drive(p);
            // A window that closed is gone once the events have run.
            if (p && !p->isClosing())
                Ui::click(p->cb_exit);
        }
    });
    const bool result = gf_dw_printpreview(&caller);
    if (!ran)
        qWarning("the preview did not open");
    return result;
}

void TestPrintPreview::opensPrivateCopy()
{
    DataWindowControl caller;
    makeCaller(caller);
    const QString syntaxBefore = caller.data()->describe(u"datawindow.syntax"_s);
    const QByteArray stateBefore = caller.data()->getFullState();
    const bool printed = preview(caller, [](w_dw_print_preview *w) {
        QCOMPARE(w->windowTitle(), u"测试清单  预览"_s);
        QVERIFY(w->isModal());
        dw::DataStore *copy = w->dw_print->data();
        // Sorted by the carried criteria, filter kept, changed text carried.
        QCOMPARE(copy->rowCount(), 98);
        QCOMPARE(copy->getItemNumber(1, u"item_id"_s), 100.0);
        QCOMPARE(copy->getItemNumber(98, u"item_id"_s), 1.0);
        QCOMPARE(copy->filteredCount(), 2);
        QCOMPARE(copy->describe(u"t_title.text"_s), u"改过的标题"_s);
        QCOMPARE(copyAttr(w, u"datawindow.print.preview"_s), u"yes"_s);
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.rulers"_s), u"yes"_s);
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.zoom"_s), u"75"_s);
        QCOMPARE(w->ddlb_pre->currentText(), u"75%"_s);
        QCOMPARE(w->em_1->text(), u"100"_s);
        QVERIFY(w->cbx_rule->isChecked());
        QCOMPARE(w->ii_pagecount, qint16(3));
        QCOMPARE(w->ii_print_mode, qint16(1));
        QCOMPARE(w->is_print_range, u"0"_s);
        QCOMPARE(w->ii_print_copies, qint16(1));
        // The copy's current row (the caller's row 7, id 7 before sorting) is on page 1 of 3.
        QCOMPARE(w->em_page->text(), QString::number(w->dw_print->document().pageOfRow(copy->getRow())) + u"/3"_s);
        for (QPushButton *b : { w->cb_printer, w->cb_print, w->cb_first, w->cb_last, w->cb_prior, w->cb_next })
            QVERIFY(b->isEnabled());
        Ui::grab(w, u"print_preview"_s);
    });
    QVERIFY(!printed);
    QCOMPARE(message.print_done, qint16(0));
    // The caller is as it was: definition (texts, sort criteria), rows, order, filter, row.
    QCOMPARE(caller.data()->describe(u"datawindow.syntax"_s), syntaxBefore);
    QCOMPARE(caller.data()->getFullState(), stateBefore);
    QCOMPARE(caller.data()->getItemNumber(1, u"item_id"_s), 1.0);
    QCOMPARE(caller.data()->getRow(), 7);
}

void TestPrintPreview::emptyCopy()
{
    DataWindowControl caller;
    QCOMPARE(caller.data()->create(printfixture::listSyntax(u"[]"_s, QString())), 1);
    const bool printed = preview(caller, [](w_dw_print_preview *w) {
        QCOMPARE(w->windowTitle(), u"  预览"_s);
        for (QPushButton *b : { w->cb_printer, w->cb_print, w->cb_first, w->cb_last, w->cb_prior, w->cb_next })
            QVERIFY(!b->isEnabled());
        const QList<QWidget *> usable { w->cb_option, w->cb_exit, w->cbx_rule, w->ddlb_pre, w->em_1, w->cb_1, w->cb_2 };
        for (QWidget *c : usable)
            QVERIFY(c->isEnabled());
        QCOMPARE(w->em_page->text(), u"1/1"_s);
    });
    QVERIFY(!printed);
}

void TestPrintPreview::pageButtonsAndCounter()
{
    DataWindowControl caller;
    makeCaller(caller);
    preview(caller, [](w_dw_print_preview *w) {
        dw::DataStore *copy = w->dw_print->data();
        Ui::click(w->cb_first);
        QCOMPARE(copy->getRow(), 1);
        QCOMPARE(w->em_page->text(), u"1/3"_s);
        Ui::click(w->cb_next);
        QCOMPARE(copy->getRow(), 50);
        QCOMPARE(w->dw_print->shownPage(), 2);
        QCOMPARE(w->em_page->text(), u"2/3"_s);
        Ui::click(w->cb_prior);
        QCOMPARE(w->em_page->text(), u"1/3"_s);
        // The last page holds only the summary: it is shown, the last row stays current.
        Ui::click(w->cb_last);
        QCOMPARE(copy->getRow(), 98);
        QCOMPARE(w->dw_print->shownPage(), 3);
        QCOMPARE(w->em_page->text(), u"2/3"_s);
        Ui::click(w->cb_first);
        QCOMPARE(w->dw_print->shownPage(), 1);
        QCOMPARE(w->em_page->text(), u"1/3"_s);
        // Scrolling the view by hand makes the page at the top current.
        w->dw_print->verticalScrollBar()->setValue(w->dw_print->verticalScrollBar()->maximum() / 2 + 5);
        Ui::settle();
        QCOMPARE(w->em_page->text(), u"2/3"_s);
    });
}

void TestPrintPreview::printClosesAndReturnsTrue()
{
    DataWindowControl caller;
    makeCaller(caller);
    m_answers = { u"2&2&2"_s };
    QString file;
    const bool printed = preview(caller, [&](w_dw_print_preview *w) {
        Ui::click(w->cb_option);
        QPointer<w_dw_print_preview> window = w;
        Ui::click(w->cb_print);
        QVERIFY(!window);
    });
    QVERIFY(printed);
    QCOMPARE(message.print_done, qint16(1));
    // The message names the file the printout went to.
    QCOMPARE(Ui::boxes().size(), 1);
    file = Ui::lastBoxText().section(u'\n', 1);
    QVERIFY(file.startsWith(QDir::toNativeSeparators(m_dir.path())));
    QVERIFY(QFileInfo::exists(file));
}

void TestPrintPreview::failedPrintIsNotPrinted()
{
    DataWindowControl caller;
    makeCaller(caller);
    m_answers = { u"2&7-9&1"_s };
    const bool printed = preview(caller, [&](w_dw_print_preview *w) {
        Ui::click(w->cb_option);
        Ui::click(w->cb_print);
        QVERIFY(w);
        QVERIFY(!w->ib_printed);
        QVERIFY(Ui::lastBoxText().startsWith(u"打印失败"_s));
    });
    QVERIFY(!printed);
    QCOMPARE(message.print_done, qint16(0));
}

void TestPrintPreview::printOptions_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("copiesOnCopy");
    QTest::addColumn<QString>("rangeOnCopy");
    // The copy's current row is on page 1 after opening.
    QTest::newRow("all pages, 2 copies") << u"1&0&2"_s << 1 << u"0"_s << 2 << u"2"_s << u""_s;
    QTest::newRow("typed range: copies now, range at print") << u"2&5-12&3"_s << 2 << u"5-12"_s << 3 << u"3"_s << u""_s;
    QTest::newRow("current page") << u"3&&1"_s << 3 << u""_s << 1 << u"1"_s << u"1"_s;
    QTest::newRow("cancel changes nothing") << u"-1"_s << 1 << u"0"_s << 1 << u"1"_s << u""_s;
    QTest::newRow("close box changes nothing") << u""_s << 1 << u"0"_s << 1 << u"1"_s << u""_s;
    QTest::newRow("zero copies count as one") << u"1&0&0"_s << 1 << u"0"_s << 1 << u"1"_s << u""_s;
    QTest::newRow("unreadable answer ignored") << u"garbage"_s << 1 << u"0"_s << 1 << u"1"_s << u""_s;
    QTest::newRow("unknown mode ignored") << u"7&1&2"_s << 1 << u"0"_s << 1 << u"1"_s << u""_s;
}

void TestPrintPreview::printOptions()
{
    QFETCH(QString, answer);
    QFETCH(int, mode);
    QFETCH(QString, range);
    QFETCH(int, copies);
    QFETCH(QString, copiesOnCopy);
    QFETCH(QString, rangeOnCopy);
    DataWindowControl caller;
    makeCaller(caller);
    m_answers = { answer };
    preview(caller, [&](w_dw_print_preview *w) {
        Ui::click(w->cb_option);
        QCOMPARE(w->ii_print_mode, qint16(mode));
        QCOMPARE(w->is_print_range, range);
        QCOMPARE(w->ii_print_copies, qint16(copies));
        QCOMPARE(copyAttr(w, u"datawindow.print.copies"_s), copiesOnCopy);
        QCOMPARE(copyAttr(w, u"datawindow.print.page.range"_s), rangeOnCopy);
    });
}

void TestPrintPreview::optionsThroughTheDialog()
{
    // The options button opens the real print options dialog over the preview.
    setPrintSetupRunner({});
    DataWindowControl caller;
    makeCaller(caller);
    preview(caller, [&](w_dw_print_preview *w) {
        bool dialogShown = false;
        WindowManager::instance().driveNextResponse([&](Window *d) {
            auto *setup = qobject_cast<w_print_setup *>(d);
            dialogShown = setup != nullptr;
            if (!setup)
                return;
            Ui::click(setup->rb_range);
            Ui::type(setup->sle_page_range, u"2-3"_s);
            Ui::type(setup->em_copy, u"2"_s);
            Ui::click(setup->cb_1);
        });
        Ui::click(w->cb_option);
        QVERIFY(dialogShown);
        QCOMPARE(w->ii_print_mode, qint16(2));
        QCOMPARE(w->is_print_range, u"2-3"_s);
        QCOMPARE(w->ii_print_copies, qint16(2));
        QCOMPARE(copyAttr(w, u"datawindow.print.copies"_s), u"2"_s);
    });
    useScriptedDialog();
}

void TestPrintPreview::allPagesClearsCurrentPageRange()
{
    DataWindowControl caller;
    makeCaller(caller);
    m_answers = { u"3&&1"_s, u"1&0&1"_s };
    QString file;
    preview(caller, [&](w_dw_print_preview *w) {
        Ui::click(w->cb_next);
        Ui::click(w->cb_option);
        QCOMPARE(copyAttr(w, u"datawindow.print.page.range"_s), u"2"_s);
        // Moving on after the choice does not change the chosen page.
        Ui::click(w->cb_first);
        QCOMPARE(copyAttr(w, u"datawindow.print.page.range"_s), u"2"_s);
        Ui::click(w->cb_option);
        QCOMPARE(copyAttr(w, u"datawindow.print.page.range"_s), u""_s);
        Ui::click(w->cb_print);
    });
    file = Ui::lastBoxText().section(u'\n', 1);
    // All three pages were printed.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QCOMPARE(printfixture::pdfPages(file).size(), 3);
}

void TestPrintPreview::staleAnswerIgnored()
{
    DataWindowControl caller;
    makeCaller(caller);
    preview(caller, [&](w_dw_print_preview *w) {
        // An answer left in `message` by an earlier dialog, and a dialog closed by its close box.
        message.text_arg = u"3&&5"_s;
        message.number_arg = 0;
        m_answers = { QString() };
        Ui::click(w->cb_option);
        QCOMPARE(w->ii_print_mode, qint16(1));
        QCOMPARE(w->ii_print_copies, qint16(1));
        // A cancel earlier in the run does not turn the next OK into a cancel.
        m_answers = { u"-1"_s, u"1&0&4"_s };
        Ui::click(w->cb_option);
        Ui::click(w->cb_option);
        QCOMPARE(w->ii_print_copies, qint16(4));
    });
}

void TestPrintPreview::previewZoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("zoom");
    QTest::newRow("500%") << u"500%"_s << u"500"_s;
    QTest::newRow("10%") << u"10%"_s << u"10"_s;
    QTest::newRow("typed 80%") << u"80%"_s << u"80"_s;
    QTest::newRow("text after the %") << u"80%abc"_s << u"80"_s;
    QTest::newRow("no %") << u"60"_s << u"60"_s;
    QTest::newRow("zero ignored") << u"0%"_s << u"75"_s;
    QTest::newRow("negative ignored") << u"-20%"_s << u"75"_s;
    QTest::newRow("no number ignored") << u"abc%"_s << u"75"_s;
    QTest::newRow("empty ignored") << u""_s << u"75"_s;
    QTest::newRow("huge kept at 500") << u"99999999999999%"_s << u"500"_s;
    QTest::newRow("tiny kept at 10") << u"2%"_s << u"10"_s;
}

void TestPrintPreview::previewZoom()
{
    QFETCH(QString, text);
    QFETCH(QString, zoom);
    DataWindowControl caller;
    makeCaller(caller);
    preview(caller, [&](w_dw_print_preview *w) {
        w->ddlb_pre->lineEdit()->setFocus();
        w->ddlb_pre->lineEdit()->selectAll();
        QTest::keyClick(w->ddlb_pre->lineEdit(), Qt::Key_Backspace);
        Ui::typeKeys(w->ddlb_pre->lineEdit(), text);
        QTest::keyClick(w->ddlb_pre->lineEdit(), Qt::Key_Return);
        Ui::settle();
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.zoom"_s), zoom);
        // Picking an item applies it at once.
        w->ddlb_pre->setCurrentIndex(1);
        emit w->ddlb_pre->textActivated(w->ddlb_pre->currentText());
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.zoom"_s), u"200"_s);
    });
}

void TestPrintPreview::contentScale()
{
    DataWindowControl caller;
    makeCaller(caller);
    preview(caller, [&](w_dw_print_preview *w) {
        for (int i = 0; i < 11; ++i)
            Ui::click(w->cb_1);
        QCOMPARE(w->em_1->text(), u"50"_s);
        QCOMPARE(copyAttr(w, u"datawindow.zoom"_s), u"50"_s);
        QCOMPARE(w->dw_print->pageCount(), 1);   // 98 rows on one page at half the size
        Ui::settle();
        QCOMPARE(w->em_page->text(), u"1/1"_s);
        Ui::click(w->cb_2);
        QCOMPARE(w->em_1->text(), u"55"_s);
        QCOMPARE(copyAttr(w, u"datawindow.zoom"_s), u"55"_s);
        Ui::type(w->em_1, u"30"_s);
        QTest::keyClick(w->em_1, Qt::Key_Return);
        QCOMPARE(w->em_1->text(), u"50"_s);
        QCOMPARE(copyAttr(w, u"datawindow.zoom"_s), u"50"_s);
        Ui::type(w->em_1, QString());
        QTest::keyClick(w->em_1, Qt::Key_Return);
        QCOMPARE(w->em_1->text(), QString());
        QCOMPARE(copyAttr(w, u"datawindow.zoom"_s), u"100"_s);
        Ui::click(w->cb_2);
        QCOMPARE(w->em_1->text(), u"105"_s);
        // The mask holds three digits: the steps stop at 999.
        Ui::type(w->em_1, u"998"_s);
        Ui::click(w->cb_2);
        QCOMPARE(w->em_1->text(), u"999"_s);
        Ui::type(w->em_1, u"1234"_s);
        QCOMPARE(w->em_1->text(), u"123"_s);
    });
}

void TestPrintPreview::zoomAndScaleKeepTheCountedPage()
{
    DataWindowControl caller;
    QCOMPARE(caller.data()->create(printfixture::listSyntax()), 1);
    printfixture::fillRows(*caller.data(), 200);
    preview(caller, [&](w_dw_print_preview *w) {
        dw::DataStore *copy = w->dw_print->data();
        const auto zoomTo = [w](const QString &text) {
            w->ddlb_pre->lineEdit()->setFocus();
            w->ddlb_pre->lineEdit()->selectAll();
            QTest::keyClick(w->ddlb_pre->lineEdit(), Qt::Key_Backspace);
            Ui::typeKeys(w->ddlb_pre->lineEdit(), text);
            QTest::keyClick(w->ddlb_pre->lineEdit(), Qt::Key_Return);
            Ui::settle();
        };
        Ui::click(w->cb_next);
        Ui::click(w->cb_next);
        Ui::settle();
        const QString counter = u"3/%1"_s.arg(w->dw_print->pageCount());
        QCOMPARE(w->em_page->text(), counter);
        const int row = copy->getRow();
        for (const QString &zoom : { u"200%"_s, u"10%"_s, u"75%"_s, u"500%"_s }) {
            zoomTo(zoom);
            QCOMPARE(copyAttr(w, u"datawindow.print.preview.zoom"_s), zoom.chopped(1));
            QCOMPARE(w->dw_print->shownPage(), 3);
            QCOMPARE(w->em_page->text(), counter);
            QCOMPARE(copy->getRow(), row);
        }
        // A content scale moves the page breaks, not the current row: the view shows the page
        // that holds it, which is what the counter says.
        zoomTo(u"75%"_s);
        for (int i = 0; i < 3; ++i) {
            Ui::click(w->cb_1);
            Ui::settle();
            QCOMPARE(copy->getRow(), row);
            const int page = w->dw_print->document().pageOfRow(row);
            QCOMPARE(w->dw_print->shownPage(), page);
            QCOMPARE(w->em_page->text(), u"%1/%2"_s.arg(page).arg(w->dw_print->pageCount()));
        }
    });
}

void TestPrintPreview::rulersAndPrinterButton()
{
    DataWindowControl caller;
    makeCaller(caller);
    int dialogs = 0;
    dwui::printerHooks().choosePrinter = [&](QPrinter *, QWidget *) {
        ++dialogs;
        return false;
    };
    preview(caller, [&](w_dw_print_preview *w) {
        Ui::click(w->cbx_rule);
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.rulers"_s), u"no"_s);
        Ui::click(w->cbx_rule);
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.rulers"_s), u"yes"_s);
        // The printer button, even when its dialog is cancelled, writes the zoom of the list again.
        w->dw_print->data()->setAttribute(u"datawindow.print.preview.zoom"_s, u"33"_s);
        Ui::click(w->cb_printer);
        QCOMPARE(dialogs, 1);
        QCOMPARE(copyAttr(w, u"datawindow.print.preview.zoom"_s), u"75"_s);
    });
}

void TestPrintPreview::popupOpensAndStaysOpen()
{
    DataWindowControl caller;
    makeCaller(caller);
    message.print_done = 7;
    gf_dw_printpreview_popup(&caller);
    auto *w = WindowManager::instance().find<w_dw_print_preview_popup>();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), u"测试清单  预览"_s);
    QCOMPARE(w->ddlb_pre->currentText(), u"100%"_s);
    QCOMPARE(w->em_font->text(), u"100"_s);
    QCOMPARE(w->em_font->objectName(), u"em_font"_s);
    // Not sorted again: the copy keeps the caller's order.
    QCOMPARE(w->dw_print->data()->getItemNumber(1, u"item_id"_s), 1.0);
    // The content scale is written as a property.
    Ui::click(w->cb_font_1);
    QCOMPARE(copyAttr(w, u"datawindow.zoom"_s), u"95"_s);
    Ui::type(w->em_font, u"100"_s);
    QTest::keyClick(w->em_font, Qt::Key_Return);
    // A typed range applies here as in the modal preview; printing twice prints twice.
    m_answers = { u"2&2&1"_s };
    Ui::click(w->cb_option);
    Ui::click(w->cb_print);
    const QString first = w->dw_print->lastOutputFile();
    Ui::click(w->cb_print);
    const QString second = w->dw_print->lastOutputFile();
    QVERIFY(w->isVisible());
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(second));
    QVERIFY(first != second);
    QCOMPARE(Ui::boxes().size(), 2);
    Ui::grab(w, u"print_preview_popup"_s);
    Ui::click(w->cb_exit);
    QCOMPARE(message.print_done, qint16(7));
    message.print_done = 0;
}

void TestPrintPreview::popupLayout()
{
    DataWindowControl caller;
    makeCaller(caller);
    gf_dw_printpreview_popup(&caller);
    auto *w = WindowManager::instance().find<w_dw_print_preview_popup>();
    QVERIFY(w);
    for (const int W : { 3000, 3100, 4000 }) {
        const int H = 1700;
        w->layoutFor(W, H);
        QCOMPARE(w->unitsOf(w->dw_print), QRect(14, 12, W - 388, H - 24));
        const QList<QWidget *> column { w->cb_first, w->cb_prior, w->cb_next, w->cb_last, w->st_1, w->cbx_rule,
                                        w->st_font, w->em_font, w->st_scale, w->ddlb_pre, w->cb_print,
                                        w->cb_printer, w->cb_option, w->cb_exit };
        for (QWidget *c : column)
            QCOMPARE(w->unitsOf(c).x(), W - 352);
        QCOMPARE(w->unitsOf(w->em_page).x(), W - 225);
        QCOMPARE(w->unitsOf(w->cb_font_1).x(), W - 343);
        QCOMPARE(w->unitsOf(w->cb_font_2).x(), W - 114);
        QCOMPARE(w->unitsOf(w->cb_last).y(), 392);
    }
    // Smaller than the column: no negative sizes.
    w->layoutFor(200, 10);
    QCOMPARE(w->unitsOf(w->dw_print).size(), QSize(0, 0));
    // A real resize runs the same layout.
    w->resize(units::toPixelsX(3600), units::toPixelsY(1800));
    Ui::settle();
    QVERIFY(qAbs(w->unitsOf(w->cb_first).x() - (units::fromPixelsX(w->width()) - 352)) <= 1);
}

QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
