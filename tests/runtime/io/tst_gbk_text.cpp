/*
 * Checks the conversion between text and GBK bytes, the removal of blanks, and the reading and
 * writing of one-line files. Each test but the last takes its rows from the _data function of the
 * same name. The expected bytes are literals, so a mistake made alike in both directions of the
 * conversion still shows. The file tests work on real files, each in a temporary directory of its
 * own.
 */
#include "runtime/io/blanks.h"
#include "runtime/io/gbk.h"
#include "runtime/io/line_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstGbkText : public QObject
{
    Q_OBJECT

private slots:
    void encoding_data();
    void encoding();
    void truncate_data();
    void truncate();
    void trim_data();
    void trim();
    void firstLine_data();
    void firstLine();
    void writeReplaces();
};

void TstGbkText::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("status") << u"正在返修"_s << QByteArray::fromHex("d5fdd4dab7b5d0de");
    QTest::newRow("ascii") << u"kwartz"_s << QByteArray("kwartz");
    QTest::newRow("full-width space") << u"\u3000"_s << QByteArray::fromHex("a1a1");
    QTest::newRow("mixed") << u"a甲"_s << QByteArray::fromHex("61bcd7");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TstGbkText::encoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(gbk::encode(text), bytes);
    QCOMPARE(gbk::decode(bytes), text);
    // Counts bytes, not characters: 3 for the two characters of "a甲".
    QCOMPARE(gbk::byteLength(text), bytes.size());
}

void TstGbkText::truncate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("third character refused") << u"返修单"_s << 4 << u"返修"_s;
    // The a takes 1 byte and 返 takes 2; 修 would make 5, so the result has 3 bytes although 4 are
    // allowed.
    QTest::newRow("never half a character") << u"a返修"_s << 4 << u"a返"_s;
    QTest::newRow("fits") << u"ab"_s << 4 << u"ab"_s;
    QTest::newRow("zero") << u"返"_s << 0 << QString();
}

void TstGbkText::truncate()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, expected);
    QCOMPARE(gbk::truncateToBytes(text, bytes), expected);
}

void TstGbkText::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << u"  kwartz  "_s << u"kwartz"_s;
    QTest::newRow("inner blank stays") << u" a b "_s << u"a b"_s;
    // QString::trimmed() would take the tabs here and the full-width space in the next row;
    // blanks::trim() leaves both.
    QTest::newRow("tab stays") << u"\tab\t"_s << u"\tab\t"_s;
    QTest::newRow("full-width space stays") << u"\u3000ab "_s << u"\u3000ab"_s;
    QTest::newRow("only blanks") << u"   "_s << QString();
}

void TstGbkText::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(blanks::trim(text), expected);
}

void TstGbkText::firstLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no line end") << QByteArray("abc") << u"abc"_s;
    QTest::newRow("more lines") << QByteArray("abc\nmore\nlines") << u"abc"_s;
    QTest::newRow("CR LF") << QByteArray("abc\r\nmore") << u"abc"_s;
    QTest::newRow("GBK") << QByteArray::fromHex("d5c5c8fd") << u"张三"_s;
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("empty first line") << QByteArray("\nabc") << QString();
    // Read no further than a login name can take (20 bytes here).
    QTest::newRow("line of the limit") << QByteArray("abcdefghijklmnopqrst\r\nx") << u"abcdefghijklmnopqrst"_s;
    QTest::newRow("longer line cut") << QByteArray(1000, 'y') << QString(20, u'y');
    // 19 letters and a two-byte character make 21 bytes, so the limit of 20 falls after d5; that
    // half is dropped and the 19 letters remain.
    QTest::newRow("character across the limit not split")
        << QByteArray("abcdefghijklmnopqrs") + QByteArray::fromHex("d5c5") << u"abcdefghijklmnopqrs"_s;
}

void TstGbkText::firstLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qurdex.dat"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // Starts as false, so the check at the end shows that readFirstLine() set it. That includes
    // the empty file, which counts as read.
    bool ok = false;
    QCOMPARE(line_file::readFirstLine(path, 20, &ok), expected);
    QVERIFY(ok);
}

void TstGbkText::writeReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qurdex.dat"_s);
    bool ok = true;
    // A missing file gives the same empty text as an empty one; `ok` is what tells them apart.
    QCOMPARE(line_file::readFirstLine(path, 20, &ok), QString());
    QVERIFY(!ok);

    // The longer name goes first: if the second write did not replace the whole file, its tail
    // would remain after the 4 bytes of 张三 and the comparison of the content would fail.
    QVERIFY(line_file::writeReplacing(path, u"a much longer name than the next"_s));
    // The file is made readable by its owner only.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(QFile::permissions(path).testFlag(QFileDevice::ReadOwner));
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(line_file::writeReplacing(path, u"张三"_s));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray::fromHex("d5c5c8fd"));

    // Missing directories are not created; the write reports failure.
    QVERIFY(!line_file::writeReplacing(dir.filePath(u"no/such/dir/qurdex.dat"_s), u"x"_s));
}

QTEST_GUILESS_MAIN(TstGbkText)
#include "tst_gbk_text.moc"
