// Pagination of a DataWindow: page counts of a known layout at several content scales, groups
// with and without a new page, page() and pagecount() as the engine's evaluate answers them,
// and page-range texts.
#include "print_fixture.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/print_document.h"
#include "runtime/ui/datawindow/print_renderer.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The expected numbers rest on an A4 page, 29.7 cm high, with 1 cm margins, a 2 cm header, a 1 cm
// footer and 0.5 cm rows. That leaves a body of 29.7 - 1 - 1 - 2 - 1 = 24.7 cm, which holds 49
// rows. Changing the fixture's layout shifts the counts here.
class TestDwPages : public QObject
{
    Q_OBJECT
private slots:
    void pageCounts_data();
    void pageCounts();
    void pageOfRowThroughEvaluate();
    void bandsOfAPage();
    void groups_data();
    void groups();
    void followsChanges();
    void pageRanges_data();
    void pageRanges();
};

void TestDwPages::pageCounts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("pages");
    // 49 rows fit the body; the 0.8 cm summary needs 0.8 cm left below the last row.
    QTest::newRow("no rows: one page") << 0 << 100 << 1;
    // 47 rows take 23.5 cm and the summary 0.8, together 24.3 of the 24.7 cm. With 48 rows it
    // would be 24.8, so the summary moves to a second page.
    QTest::newRow("47 rows and the summary") << 47 << 100 << 1;
    QTest::newRow("48 rows, summary pushed over") << 48 << 100 << 2;
    QTest::newRow("49 rows, page full") << 49 << 100 << 2;
    QTest::newRow("50 rows") << 50 << 100 << 2;
    QTest::newRow("98 rows, summary alone") << 98 << 100 << 3;
    QTest::newRow("100 rows") << 100 << 100 << 3;
    // The scale changes the bands but not the margins. At 50 the 27.7 cm between the margins hold
    // 55.4 cm of layout; less 3 cm for header and footer, 52.4 / 0.5 gives 104 rows.
    QTest::newRow("scale 50: 104 rows a page") << 100 << 50 << 1;
    // At 200 the same space holds 13.85 cm of layout, which leaves 10.85 for the body. 21 rows use
    // 10.5 of it, too much for the summary to follow.
    QTest::newRow("scale 200: 21 rows a page") << 21 << 200 << 2;
    QTest::newRow("scale 200, 100 rows") << 100 << 200 << 5;
    // 2040 full pages hold 99960 rows; the other 40 and the summary share page 2041.
    QTest::newRow("100000 rows") << 100000 << 100 << 2041;
}

void TestDwPages::pageCounts()
{
    QFETCH(int, rows);
    QFETCH(int, zoom);
    QFETCH(int, pages);
    dw::DataStore store;
    QCOMPARE(store.create(printfixture::listSyntax()), 1);
    printfixture::fillRows(store, rows);
    QCOMPARE(store.modify(u"DataWindow.Zoom =%1"_s.arg(zoom)), QString());
    dwui::PrintDocument document(&store);
    // Two routes to the count must agree: the document itself and the pagecount() expression
    // answered by the store.
    QCOMPARE(document.pageCount(), pages);
    QCOMPARE(store.describe(u"evaluate('pagecount()',1)"_s), QString::number(pages));
}

void TestDwPages::pageOfRowThroughEvaluate()
{
    dw::DataStore store;
    store.create(printfixture::listSyntax());
    printfixture::fillRows(store, 100);
    dwui::PrintDocument document(&store);
    // Pages turn after rows 49 and 98. Rows outside the data are clamped: 0 answers the first page
    // and 9999999 the last.
    const QList<QPair<int, int>> cases { { 1, 1 }, { 49, 1 }, { 50, 2 }, { 98, 2 }, { 99, 3 }, { 100, 3 },
                                         { 0, 1 }, { 9999999, 3 } };
    for (const auto &[row, page] : cases)
        QCOMPARE(store.describe(u"evaluate('page()',%1)"_s.arg(row)), QString::number(page));
}

void TestDwPages::bandsOfAPage()
{
    dw::DataStore store;
    store.create(printfixture::listSyntax());
    printfixture::fillRows(store, 100);
    dwui::PrintDocument document(&store);
    const dwui::Pagination &p = document.pagination();
    for (int page = 1; page <= p.pageCount(); ++page) {
        const QList<dwui::PlacedBand> bands = p.bandsOn(page);
        QVERIFY(bands.size() >= 2);
        // Header at the top margin and footer at the bottom margin of every page.
        QCOMPARE(bands.first().band.band, dwui::Band::Header);
        // Positions are in inches from the top edge of the paper, hence the division by 2.54; the
        // tolerance absorbs floating-point rounding.
        QVERIFY(qAbs(bands.first().y - 1.0 / 2.54) < 1e-9);
        QCOMPARE(bands.last().band.band, dwui::Band::Footer);
        QVERIFY(qAbs(bands.last().y - (29.7 - 1 - 1) / 2.54) < 1e-9);
    }
    QCOMPARE(p.firstRowOf(2), 50);
    QCOMPARE(p.lastRowOf(2), 98);
    const QList<dwui::PlacedBand> second = p.bandsOn(2);
    // Header, 49 rows and footer; the summary is absent because this is not the last page.
    QCOMPARE(second.size(), 1 + 49 + 1);
    QCOMPARE(second.at(1).row, 50);
    QVERIFY(qAbs(second.at(1).y - 3.0 / 2.54) < 1e-9);   // margin 1 cm + header 2 cm
    QVERIFY(qAbs(second.at(2).y - 3.5 / 2.54) < 1e-9);
    const QList<dwui::PlacedBand> last = p.bandsOn(3);
    // Page 3 holds rows 99 and 100, then the summary just before the closing footer.
    QCOMPARE(last.at(last.size() - 2).band.band, dwui::Band::Summary);
    // Page numbers start at 1; a number outside the document gives an empty list.
    QVERIFY(p.bandsOn(4).isEmpty());
    QVERIFY(p.bandsOn(0).isEmpty());
}

// Four groups fill 24 of the 24.7 cm, and the 0.7 left cannot take a 0.6 header with a 0.5 row.
// Row 41 opens the fifth group, so it stands on page 2, or on page 5 when each group starts a
// page.
void TestDwPages::groups_data()
{
    QTest::addColumn<bool>("newPage");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("pageOfRow41");
    // A group of ten rows takes 0.6 + 5 + 0.4 = 6 cm: four groups a page.
    QTest::newRow("groups run on") << false << 100 << 3 << 2;
    QTest::newRow("each group on a new page") << true << 100 << 10 << 5;
    QTest::newRow("one short group") << true << 3 << 1 << 1;
}

void TestDwPages::groups()
{
    QFETCH(bool, newPage);
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, pageOfRow41);
    const QString groups = u"[ { \"by\": [\"item_grp\"], \"header\": 600, \"trailer\": 400, \"newpage\": %1 } ]"_s
                               .arg(newPage ? u"true"_s : u"false"_s);
    dw::DataStore store;
    QString error;
    QCOMPARE(store.create(printfixture::listSyntax(groups), &error), 1);
    printfixture::fillRows(store, rows);
    // Groups are calculated once the rows are in, since the breaks depend on their values.
    store.groupCalc();
    dwui::PrintDocument document(&store);
    QCOMPARE(document.pageCount(), pages);
    // With three rows, row 41 lies past the end and must answer page 1, the last page there is.
    QCOMPARE(document.pageOfRow(41), rows >= 41 ? pageOfRow41 : 1);
    // Every group header precedes its first row and every trailer follows its last row.
    int headers = 0, trailers = 0;
    for (int page = 1; page <= pages; ++page) {
        for (const dwui::PlacedBand &b : document.pagination().bandsOn(page)) {
            if (b.band.band == dwui::Band::GroupHeader) {
                // A group header carries the number of its group's first row: 1, 11, 21 and so on.
                // A trailer carries the last one, which for a short group is the final row, such
                // as 3.
                QCOMPARE((b.row - 1) % 10, 0);
                ++headers;
            } else if (b.band.band == dwui::Band::GroupTrailer) {
                QVERIFY(b.row % 10 == 0 || b.row == rows);
                ++trailers;
            }
        }
    }
    // Rounds up so that a short group counts: 3 rows give 12 / 10 = 1, and 100 rows give 109 / 10
    // = 10.
    QCOMPARE(headers, (rows + 9) / 10);
    QCOMPARE(trailers, headers);
}

void TestDwPages::followsChanges()
{
    // The pages follow the rows, the content scale and the margins as they change.
    dw::DataStore store;
    store.create(printfixture::listSyntax());
    printfixture::fillRows(store, 100);
    dwui::PrintDocument document(&store);
    QSignalSpy changed(&document, &dwui::PrintDocument::changed);
    QCOMPARE(document.pageCount(), 3);
    store.modify(u"DataWindow.Zoom =50"_s);
    QCOMPARE(document.pageCount(), 1);
    store.modify(u"DataWindow.Zoom =100"_s);
    store.setFilter(u"item_id > 60"_s);
    store.filter();
    // Rows 61 to 100 remain: 20 cm of rows plus the 0.8 cm summary fit one page.
    QCOMPARE(document.pageCount(), 1);
    store.modify(u"datawindow.print.margin.top=10000"_s);
    QCOMPARE(document.pageCount(), 2);   // 40 rows in a body of 15.7 cm
    // Two zooms, the filter and the margin make four changes, so at least four signals are due;
    // extra ones are allowed.
    QVERIFY(changed.count() >= 4);
}

void TestDwPages::pageRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("empty: all") << u""_s << 3 << true << QList<int> { 1, 2, 3 };
    QTest::newRow("blanks: all") << u"   "_s << 2 << true << QList<int> { 1, 2 };
    QTest::newRow("single") << u"2"_s << 3 << true << QList<int> { 2 };
    QTest::newRow("list and span") << u"1,3,5-12"_s << 20 << true << QList<int> { 1, 3, 5, 6, 7, 8, 9, 10, 11, 12 };
    QTest::newRow("blanks around") << u" 2 - 4 , 1 "_s << 10 << true << QList<int> { 1, 2, 3, 4 };
    QTest::newRow("repeats once, ascending") << u"3,1,3,2-3"_s << 5 << true << QList<int> { 1, 2, 3 };
    QTest::newRow("span past the end") << u"2-99"_s << 3 << true << QList<int> { 2, 3 };
    // Well formed but selecting nothing: the text is valid and the list empty, so a caller has to
    // check the list as well as the result.
    QTest::newRow("only past the end") << u"7"_s << 3 << true << QList<int> {};
    QTest::newRow("page 0") << u"0"_s << 3 << false << QList<int> {};
    // A number too large for an int is an error, not a page past the end.
    QTest::newRow("huge number") << u"99999999999999999999999"_s << 3 << false << QList<int> {};
    QTest::newRow("empty item") << u"1,,2"_s << 3 << false << QList<int> {};
    QTest::newRow("trailing comma") << u"1,2,"_s << 3 << false << QList<int> {};
    QTest::newRow("backwards span") << u"5-3"_s << 9 << false << QList<int> {};
    QTest::newRow("open span") << u"3-"_s << 9 << false << QList<int> {};
    QTest::newRow("bare dash") << u"-"_s << 9 << false << QList<int> {};
    QTest::newRow("two dashes") << u"1-2-3"_s << 9 << false << QList<int> {};
    QTest::newRow("semicolon") << u"1;2"_s << 9 << false << QList<int> {};
    QTest::newRow("letter") << u"a"_s << 9 << false << QList<int> {};
    QTest::newRow("ampersand") << u"1&2"_s << 9 << false << QList<int> {};
    // Only ASCII digits and separators count, although Unicode classes the full-width digit as a
    // digit too.
    QTest::newRow("full-width comma") << u"1，3"_s << 9 << false << QList<int> {};
    QTest::newRow("full-width digits") << u"１"_s << 9 << false << QList<int> {};
    QTest::newRow("inner blank") << u"1 2"_s << 9 << false << QList<int> {};
    QTest::newRow("commas only") << u",,"_s << 9 << false << QList<int> {};
    QTest::newRow("negative") << u"-2"_s << 9 << false << QList<int> {};
}

void TestDwPages::pageRanges()
{
    QFETCH(QString, text);
    QFETCH(int, pageCount);
    QFETCH(bool, valid);
    QFETCH(QList<int>, pages);
    // The preset 42 shows that the parser replaces the list's content, even when it rejects the
    // text.
    QList<int> got { 42 };
    QCOMPARE(dwui::parsePageRange(text, pageCount, &got), valid);
    QCOMPARE(got, pages);
}

// Pagination runs without a GUI: this main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestDwPages)
#include "tst_dw_pages.moc"
