/*
 * Drives the send-order window's print button against a test database and checks which previews it
 * opens and what they show. Each test stores repairs and an order, opens w_send_edit and calls
 * printOrder, which queues handlers for the coming windows, clicks, and returns one Shown per
 * preview, the label first and the list, if any, second. The tests then compare rows, filled texts
 * and, in printedPdfs, the text of the PDFs. The session and printer hooks are set up again before
 * each test, so tests may reuse the same ids.
 */
#include "common/globals.h"
#include "print_fixture.h"
#include "printing/w_dw_print_preview.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/datawindow/print_renderer.h"
#include "shipping/w_send_edit.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What one preview was given: its copy's rows (sdd_order and rpl_id of each), the filled
// texts, and the PDF it printed to.
struct Shown
{
    // Filled for the list only; a label leaves it empty.
    QStringList orders;
    // For a label this holds the order's sd_id, not repair ids: order 00007 gives { "00007" }.
    QStringList rplIds;
    QMap<QString, QString> texts;
    // The label's sd_rmk; stays empty for a list.
    QString rmk;
    // Set only when the preview was told to print.
    QString pdf;
};

// Names of text objects on the label; printOrder reads each one as name + ".text" and stores it in
// Shown::texts under the bare name.
const QStringList LabelTexts { u"t_sname"_s, u"t_saddr"_s, u"t_stele"_s, u"t_rplid"_s,
                               u"t_rplname"_s, u"t_rplspecs"_s, u"t_rpldescrip"_s };
const QStringList ListTexts { u"t_bname"_s, u"t_btele"_s, u"t_blman"_s, u"t_aname"_s,
                              u"t_atele"_s, u"t_alman"_s, u"t_date"_s, u"t_sdid"_s };

// Uses up a test driver that no preview met.
class Sentinel : public Window
{
    Q_OBJECT
public:
    Sentinel()
        : Window(Kind::Response)
    {
    }
};

// The pages of a printed PDF, with the radicals that pdftotext reads back for some glyphs of
// the CJK font (人, 日, 示) put back.
QStringList printedPages(const QString &file)
{
    QStringList pages = printfixture::pdfPages(file);
    // QString::contains compares code points, so a radical such as U+2F08 would not match the 人 of
    // "经办人:王五" even though both look alike.
    for (QString &page : pages) {
        page.replace(QChar(0x2F08), QChar(0x4EBA));
        page.replace(QChar(0x2F47), QChar(0x65E5));
        page.replace(QChar(0x2F70), QChar(0x793A));
    }
    return pages;
}

} // namespace

class TstSendPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void byLineCount_data();
    void byLineCount();
    void unsavedHeaderAndMissingSettings();
    void printedPdfs();

private:
    void addRepair(const QString &rplId, const QString &name);
    void storeOrder(const QString &sdId, const QStringList &rplIds);
    // Clicks 打印标签 and lets each preview that opens print (or just close) and records it.
    // Clicks 打印标签, expecting that many previews; each is recorded and printed (or closed).
    // Empty when another number of previews opened.
    QList<Shown> printOrder(w_send_edit *w, int expected, bool print);
    w_send_edit *openOrder(const QString &sdId);
    // Counts that printing must leave as they were.
    QStringList storedState();

    std::unique_ptr<TestSession> m_session;
    // One folder for the whole test object, so PDFs printed in a test are still there when their
    // pages are read.
    QTemporaryDir m_dir;
};

void TstSendPrint::init()
{
    Ui::scriptMessages();
    MessageService::instance().clearShown();
    // Hooks are global, so they are reset first and then replaced: no printer is reported, the
    // printer choice is answered with false without a dialog, and the fallback folder is the
    // temporary one.
    dwui::printerHooks() = {};
    dwui::printerHooks().printerInstalled = [] { return false; };
    dwui::printerHooks().fallbackFolder = m_dir.path();
    dwui::printerHooks().choosePrinter = [](QPrinter *, QWidget *) { return false; };
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    // Reaches the previews as the sender, "发货单位:欧伦卡售后" on label and list.
    gc_username = u"欧伦卡售后"_s;
    // Sender address and phone for the previews. The checks on t_saddr, t_stele and t_btele depend
    // on these two values.
    QVERIFY(m_session->db().exec(
        u"UPDATE system_status SET label_addr = '北京路1号', label_tele = '12345678' WHERE id = 1"_s));
}

void TstSendPrint::cleanup()
{
    // Windows are closed while the session still exists; the reset then ends it.
    Ui::closeAllWindows();
    m_session.reset();
}

// Derives the other columns from its arguments: R0000002 named 打印机 gets the specs 打印机-型号 and the
// product id SNR0000002, which printedPdfs looks for. A failing QVERIFY leaves only this helper;
// the calling test is marked failed but runs on.
void TstSendPrint::addRepair(const QString &rplId, const QString &name)
{
    QVERIFY(m_session->db().exec(
        u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_specs, rpl_prdid, rpl_descrip, rpl_status) "
        "VALUES (?, ?, ?, ?, ?, '等待处理')"_s,
        { rplId, name, name + u"-型号"_s, u"SN"_s + rplId, u"坏了"_s }));
}

void TstSendPrint::storeOrder(const QString &sdId, const QStringList &rplIds)
{
    TestDatabase &db = m_session->db();
    // sd_rmk is left out and so starts as NULL, which storedState counts. The date 2004-03-04 is
    // expected on the list as 04-03-04.
    QVERIFY(db.exec(u"INSERT INTO sendw (sd_id, sd_name, sd_addr, sd_tele, sd_lman, sd_date, sd_hand, sd_carry, "
                    "sd_pmark, sd_status) VALUES (?, '甲供货商', '甲地址', '111', '张三', ?, '王五', '快运', '否', "
                    "'等待处理')"_s,
                    { sdId, QDate(2004, 3, 4) }));
    // Lines are numbered from 1, and the remark carries the same number: the second id gets
    // sdd_order 2 and 备注2. An id without a rplreg row is stored all the same.
    for (int i = 0; i < rplIds.size(); ++i)
        QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, sdd_rmk, rpl_id) VALUES (?, ?, ?, ?)"_s,
                        { sdId, i + 1, u"备注%1"_s.arg(i + 1), rplIds.at(i) }));
}

// Handlers are queued before the click because the windows open during it. They are expected to be
// taken in the order queued, one per window, and they write to the local list by reference, so
// they have to run before this function returns.
QList<Shown> TstSendPrint::printOrder(w_send_edit *w, int expected, bool print)
{
    QList<Shown> shown;
    for (int i = 0; i < expected; ++i) {
        WindowManager::instance().driveNextResponse([&shown, print](Window *win) {
            // A QPointer turns null if the window is destroyed, so the test before cb_exit holds
            // even when printing has closed the preview. It is also null when the window is no
            // print preview, such as a Sentinel, which is then just closed.
            QPointer<w_dw_print_preview> p = qobject_cast<w_dw_print_preview *>(win);
            if (!p) {
                win->close();
                return;
            }
            Ui::settle();
            const dw::DataStore *copy = p->dw_print->data();
            Shown s;
            // Only the list's data has a column sdd_order, so a column number above 0 tells the
            // list from the label.
            const bool isList = copy->columnNumber(u"sdd_order"_s) > 0;
            for (int r = 1; r <= copy->rowCount(); ++r) {
                if (isList) {
                    s.orders << copy->getItemString(r, u"sdd_order"_s);
                    s.rplIds << copy->getItemString(r, u"rpl_id"_s);
                } else {
                    s.rplIds << copy->getItemString(r, u"sd_id"_s);
                    s.rmk = copy->getItemString(r, u"sd_rmk"_s);
                }
            }
            for (const QString &t : (isList ? ListTexts : LabelTexts))
                s.texts.insert(t, copy->describe(t + u".text"_s));
            if (print) {
                Ui::click(p->cb_print);
                // Drops the first line of the last message box and keeps the rest as the path:
                // "a\nb" gives "b".
                s.pdf = Ui::lastBoxText().section(u'\n', 1);
            }
            if (p && !p->isClosing())
                Ui::click(p->cb_exit);
            shown.append(s);
        });
    }
    // A further preview would meet this driver; it is used up afterwards when none came.
    auto extra = std::make_shared<int>(0);
    WindowManager::instance().driveNextResponse([extra](Window *win) {
        ++*extra;
        win->close();
    });
    Ui::click(w->cb_6);
    Ui::settle();
    // When fewer previews opened than expected, this window meets a left-over recording handler
    // instead of the last one; *extra then stays 0 and the result is empty.
    WindowManager::instance().open<Sentinel>();
    if (*extra != 1)
        qWarning("more previews than expected");
    if (*extra != 1 || shown.size() != expected)
        return {};
    return shown;
}

w_send_edit *TstSendPrint::openOrder(const QString &sdId)
{
    w_send_edit *w = WindowManager::instance().open<w_send_edit>(sdId);
    Ui::settle();
    return w;
}

// A line added or removed would show in the first count, a remark written to the order in the
// second, a changed repair status in the third.
QStringList TstSendPrint::storedState()
{
    TestDatabase &db = m_session->db();
    QStringList state;
    state << db.value(u"SELECT COUNT(*) FROM sendw_detail"_s).toString()
          << db.value(u"SELECT COUNT(*) FROM sendw WHERE sd_rmk IS NULL"_s).toString()
          << db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_status = '等待处理'"_s).toString();
    return state;
}

// Exactly one line with a repair order gives the label alone, so "listed" is empty there. No line
// at all still gives two previews.
void TstSendPrint::byLineCount_data()
{
    QTest::addColumn<QStringList>("stored");   // rpl_id of each stored line; "X…" has no repair order
    QTest::addColumn<int>("previews");
    QTest::addColumn<QStringList>("listed");   // rpl_id of the list's rows that carry one

    QTest::newRow("one line: label only") << QStringList{ u"R0000001"_s } << 1 << QStringList{};
    QTest::newRow("two lines: label and list")
        << QStringList{ u"R0000001"_s, u"R0000002"_s } << 2 << QStringList{ u"R0000001"_s, u"R0000002"_s };
    QStringList twenty;
    // Pads to seven digits: 3 becomes R0000003.
    for (int i = 1; i <= 20; ++i)
        twenty << u"R%1"_s.arg(i, 7, 10, QLatin1Char('0'));
    QTest::newRow("twenty lines: no blank row") << twenty << 2 << twenty;
    QTest::newRow("no lines: label and an empty list") << QStringList{} << 2 << QStringList{};
    QTest::newRow("orphaned line drops out: one line")
        << QStringList{ u"X0000009"_s, u"R0000002"_s } << 1 << QStringList{};
}

void TstSendPrint::byLineCount()
{
    QFETCH(QStringList, stored);
    QFETCH(int, previews);
    QFETCH(QStringList, listed);
    // Ids starting with X get no repair, which makes their stored lines orphans.
    for (const QString &id : stored) {
        if (!id.startsWith(u'X'))
            addRepair(id, u"品"_s + id.right(2));
    }
    storeOrder(u"00007"_s, stored);
    const QStringList before = storedState();
    w_send_edit *w = openOrder(u"00007"_s);
    QVERIFY(w);

    const QList<Shown> shown = printOrder(w, previews, false);
    // Has to pass before shown.at(0), which asserts on an empty list.
    QCOMPARE(shown.size(), previews);
    const Shown &label = shown.at(0);
    QCOMPARE(label.rplIds, QStringList{ u"00007"_s });
    QCOMPARE(label.texts.value(u"t_sname"_s), u"发货单位:欧伦卡售后"_s);
    QCOMPARE(label.texts.value(u"t_saddr"_s), u"发货地址:北京路1号"_s);
    QCOMPARE(label.texts.value(u"t_stele"_s), u"联系电话:12345678"_s);
    if (previews == 1) {
        // The one line that has a repair order.
        const QString id = stored.last();
        // The remark number comes from the stored position, orphans included: for { X0000009,
        // R0000002 } n is 2 and the label must show 备注2.
        const int n = stored.indexOf(id) + 1;
        QCOMPARE(label.texts.value(u"t_rplid"_s), u"返修编号:"_s + id);
        QCOMPARE(label.texts.value(u"t_rplname"_s), u"产品名称:品"_s + id.right(2));
        QCOMPARE(label.texts.value(u"t_rplspecs"_s), u"规格型号:品"_s + id.right(2) + u"-型号"_s);
        QCOMPARE(label.texts.value(u"t_rpldescrip"_s), u"返修原因:坏了"_s);
        QCOMPARE(label.rmk, u"备注%1"_s.arg(n));
    } else {
        for (const QString &t : { u"t_rplid"_s, u"t_rplname"_s, u"t_rplspecs"_s, u"t_rpldescrip"_s })
            QCOMPARE(label.texts.value(t), QString());
        QCOMPARE(label.rmk, QString());
        const Shown &list = shown.at(1);
        QCOMPARE(list.rplIds.size(), 20);
        QStringList withLine = list.rplIds.mid(0, listed.size());
        // Sorted because the order of the filled rows is not part of the check; "listed" is
        // ascending already.
        std::sort(withLine.begin(), withLine.end());
        QCOMPARE(withLine, listed);
        // The list is filled up to 20 rows, and blank ones are numbered on: with two lines,
        // indexes 2 to 19 carry 3 to 20.
        for (int i = listed.size(); i < 20; ++i) {
            QCOMPARE(list.rplIds.at(i), QString());
            QCOMPARE(list.orders.at(i), QString::number(i + 1));
        }
        QCOMPARE(list.texts.value(u"t_bname"_s), u"发货单位:欧伦卡售后"_s);
        QCOMPARE(list.texts.value(u"t_btele"_s), u"联系电话:12345678"_s);
        QCOMPARE(list.texts.value(u"t_blman"_s), u"经办人:王五"_s);
        QCOMPARE(list.texts.value(u"t_aname"_s), u"收货单位:甲供货商"_s);
        QCOMPARE(list.texts.value(u"t_atele"_s), u"联系电话:111"_s);
        QCOMPARE(list.texts.value(u"t_alman"_s), u"收货人:张三"_s);
        QCOMPARE(list.texts.value(u"t_date"_s), u"发货日期:04-03-04"_s);
        QCOMPARE(list.texts.value(u"t_sdid"_s), u"发货单号:00007"_s);
    }
    // Printing changed nothing, and a second click prints the same again.
    QCOMPARE(storedState(), before);
    // The handlers of the first round are used up, so this call queues new ones.
    const QList<Shown> again = printOrder(w, previews, false);
    QCOMPARE(again.size(), previews);
    QCOMPARE(again.last().rplIds, shown.last().rplIds);
}

void TstSendPrint::unsavedHeaderAndMissingSettings()
{
    // Without the settings row the address and phone captions must appear with nothing after the
    // colon.
    QVERIFY(m_session->db().exec(u"DELETE FROM system_status"_s));
    // A new order never saved: an empty label, and a list of 20 blank rows with the screen's header.
    w_send_edit *w = WindowManager::instance().open<w_send_edit>(u"new"_s);
    Ui::settle();
    QVERIFY(w);
    // Set on the screen's data only and never saved; finding 999 in t_atele shows that the list
    // takes its header from the window, not from the database.
    w->dw_1->data()->setItem(1, u"sd_tele"_s, u"999"_s);
    const QList<Shown> shown = printOrder(w, 2, false);
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).rplIds.isEmpty());
    QCOMPARE(shown.at(0).texts.value(u"t_saddr"_s), u"发货地址:"_s);
    QCOMPARE(shown.at(0).texts.value(u"t_stele"_s), u"联系电话:"_s);
    const Shown &list = shown.at(1);
    QCOMPARE(list.orders.size(), 20);
    QCOMPARE(list.orders.first(), u"1"_s);
    QCOMPARE(list.orders.last(), u"20"_s);
    QCOMPARE(list.texts.value(u"t_sdid"_s), u"发货单号:00001"_s);
    QCOMPARE(list.texts.value(u"t_date"_s), u"发货日期:"_s + QDate::currentDate().toString(u"yy-MM-dd"_s));
    QCOMPARE(list.texts.value(u"t_aname"_s), u"收货单位:"_s);
    QCOMPARE(list.texts.value(u"t_atele"_s), u"联系电话:999"_s);
    QCOMPARE(list.texts.value(u"t_btele"_s), u"联系电话:"_s);
    // Printing must not have saved the new order.
    QCOMPARE(m_session->db().value(u"SELECT COUNT(*) FROM sendw"_s).toInt(), 0);
}

void TstSendPrint::printedPdfs()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    addRepair(u"R0000001"_s, u"显示器"_s);
    addRepair(u"R0000002"_s, u"打印机"_s);
    storeOrder(u"00003"_s, { u"R0000001"_s, u"R0000002"_s });
    w_send_edit *w = openOrder(u"00003"_s);
    QVERIFY(w);
    const QList<Shown> shown = printOrder(w, 2, true);
    QCOMPARE(shown.size(), 2);
    const QStringList label = printedPages(shown.at(0).pdf);
    QCOMPARE(label.size(), 1);
    for (const QString &text : { u"发货单位:欧伦卡售后"_s, u"发货地址:北京路1号"_s, u"联系电话:12345678"_s,
                                 u"甲供货商"_s, u"00003"_s })
        QVERIFY2(label.first().contains(text), qPrintable(text + u"\n"_s + label.first()));
    const QStringList list = printedPages(shown.at(1).pdf);
    // All 20 rows have to fit on a single page.
    QCOMPARE(list.size(), 1);
    for (const QString &text : { u"返修品发货明细表"_s, u"打印机-型号"_s, u"坏了"_s, u"备注1"_s,
                                 u"备注2"_s, u"收货单位:甲供货商"_s, u"发货单位:欧伦卡售后"_s, u"联系电话:12345678"_s, u"经办人:王五"_s,
                                 u"发货单号:00003"_s, u"20"_s, u"R0000001"_s, u"SNR0000002"_s })
        QVERIFY2(list.first().contains(text), qPrintable(text + u"\n"_s + list.first()));
    // A one-line order's label names its repair order.
    w->close();
    Ui::settle();
    addRepair(u"R0000003"_s, u"扫描仪"_s);
    storeOrder(u"00004"_s, { u"R0000003"_s });
    w = openOrder(u"00004"_s);
    QVERIFY(w);
    const QList<Shown> single = printOrder(w, 1, true);
    QCOMPARE(single.size(), 1);
    const QStringList oneLine = printedPages(single.at(0).pdf);
    QCOMPARE(oneLine.size(), 1);
    for (const QString &text : { u"返修编号:R0000003"_s, u"规格型号:扫描仪-型号"_s, u"00004"_s })
        QVERIFY2(oneLine.first().contains(text), qPrintable(text + u"\n"_s + oneLine.first()));
    // Names an existing folder that receives the PDFs of the two-line order. QFile::copy does not
    // overwrite, so files already there under these names stay as they are.
    const QString keep = qEnvironmentVariable("SEND_PRINT_KEEP");
    if (!keep.isEmpty()) {
        QFile::copy(shown.at(0).pdf, keep + u"/label.pdf"_s);
        QFile::copy(shown.at(1).pdf, keep + u"/list.pdf"_s);
    }
}

QTEST_MAIN(TstSendPrint)
#include "tst_send_print.moc"
