// Random input, bounded and repeatable (fixed seeds), for everything that reads outside text or
// bytes: the expression parser, the syntax-text reader, setFullState and the page-range parser.
// Nothing may crash or trip a sanitizer, and every refusal is the function's error value.
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/syntax.h"
#include "runtime/ui/page_range.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace dw;

namespace {

// Pieces that random texts are put together from: the parts of each language, numbers at the
// ends of their ranges, and characters it has no use for.
const QStringList ExpressionPieces = {
    u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"nothing"_s, u"1"_s, u"0"_s, u"-1"_s, u"2.5"_s,
    u"9223372036854775807"_s, u"9223372036854775808"_s, u"-9223372036854775808"_s, u"1e308"_s,
    u"1e309"_s, u"99999999999999999999"_s, u"\"x\""_s, u"'y'"_s, u"\"~\""_s, u"~"_s, u"\""_s,
    u"'"_s, u"("_s, u")"_s, u","_s, u"+"_s, u"-"_s, u"*"_s, u"/"_s, u"="_s, u"<>"_s, u"<"_s,
    u">="_s, u" and "_s, u" or "_s, u"not "_s, u"true"_s, u"false"_s, u"if("_s, u"isnull("_s,
    u"left("_s, u"right("_s, u"mid("_s, u"pos("_s, u"len("_s, u"string("_s, u"number("_s,
    u"integer("_s, u"date("_s, u"relativedate("_s, u"daysafter("_s, u"year("_s, u"today()"_s,
    u"page()"_s, u"pagecount()"_s, u"currentrow()"_s, u"isrownew()"_s, u"trim("_s, u"upper("_s,
    u"'yyyy-mm-dd'"_s, u"'#,##0.00'"_s, u" "_s, u"名"_s, u"\t"_s, u"@"_s, u"#"_s, u"."_s};

const QStringList PagePieces = {
    u"1"_s, u"2"_s, u"9"_s, u"0"_s, u"999999"_s, u"1000000"_s, u"2147483648"_s,
    u"99999999999999999999999"_s, u"-"_s, u","_s, u" "_s, u"\t"_s, u"x"_s, u"页"_s, u"+"_s};

// What the values of a JSON text may be changed into: numbers at the ends of their ranges,
// texts that name things in some other way, and anything else.
const QStringList SyntaxNumbers = {
    u"0"_s, u"-1"_s, u"2147483647"_s, u"2147483648"_s, u"-2147483649"_s, u"99999999999"_s,
    u"9007199254740993"_s, u"1e300"_s, u"-1e300"_s, u"1.5"_s};
const QStringList SyntaxTexts = {
    u"\"\""_s, u"\"x\""_s, u"\"dddw\""_s, u"\"header.2\""_s, u"\"trailer.-1\""_s,
    u"\"header.99999999999\""_s, u"\"char(999999999)\""_s, u"\"char(-1)\""_s, u"\"date\""_s,
    u"\"grid\""_s, u"\"label\""_s, u"\"if(\""_s, u"\"~\""_s, u"\"sd_id\""_s};
const QStringList SyntaxOthers = {
    u"null"_s, u"true"_s, u"[]"_s, u"{}"_s, u"["_s, u"{"_s, u"]"_s, u"}"_s, u","_s, u":"_s, u"\""_s};

const QString &pick(QRandomGenerator &random, const QStringList &pieces)
{
    return pieces.at(random.bounded(int(pieces.size())));
}

QString randomText(QRandomGenerator &random, const QStringList &pieces, int maxPieces)
{
    QString text;
    const int n = random.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i)
        text += pick(random, pieces);
    return text;
}

// The values of the names a to d.
class Values : public RowContext
{
public:
    const QVariant &column(int index) const override
    {
        static const QVariant null;
        return index >= 0 && index < values.size() ? values.at(index) : null;
    }
    int row() const override { return 1; }
    bool isRowNew() const override { return false; }

    QVariantList values { u"text"_s, std::numeric_limits<qlonglong>::max(), -1e308, QDate(1, 1, 1) };
};

int resolve(const QString &name)
{
    static const QStringList names { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
    return int(names.indexOf(name.toLower()));
}

// The definition files of the program, the texts the syntax reader is made to read.
QStringList definitionTexts()
{
    QStringList texts;
    const QString top = qEnvironmentVariable("QURDEX_SOURCE_DIR");
    for (const char *file : { "src/shipping/dw_send_edit.json", "src/shipping/dw_prt_senddetail.json",
                              "src/repair/dw_rpl_edit.json", "src/shell/dw_userlist.json" }) {
        QFile f(top + u'/' + QLatin1StringView(file));
        if (f.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(f.readAll()));
    }
    return texts;
}

// Changes a text or blob at a random place: a piece put in or written over what is there, a
// stretch cut out or replaced.
template<class Text, class Piece>
Text mutate(QRandomGenerator &random, Text text, const Piece &piece)
{
    const int at = random.bounded(int(text.size()) + 1);
    const int length = random.bounded(std::min<int>(8, int(text.size()) - at) + 1);
    switch (random.bounded(4)) {
    case 0: text.insert(at, piece); break;
    case 1: text.remove(at, length); break;
    case 2: text.replace(at, std::min<int>(int(piece.size()), int(text.size()) - at), piece); break;
    default: text.replace(at, length, piece); break;
    }
    return text;
}

// Replaces one value of a JSON text that the pattern finds by a piece.
QString replaceValue(QRandomGenerator &random, const QString &text, const QRegularExpression &value,
                     const QString &piece)
{
    QList<QRegularExpressionMatch> matches;
    for (auto it = value.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return text;
    const QRegularExpressionMatch &m = matches.at(random.bounded(int(matches.size())));
    return QString(text).replace(m.capturedStart(), m.capturedLength(), piece);
}

// An expression that mostly parses: literals and names joined by operators and functions.
QString randomExpression(QRandomGenerator &random, int depth)
{
    static const QStringList leaves { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"0"_s, u"-1"_s, u"2.5"_s,
                                      u"9223372036854775807"_s, u"1e308"_s, u"\"x\""_s, u"'2026-01-31'"_s,
                                      u"true"_s, u"today()"_s, u"page()"_s, u"currentrow()"_s };
    static const QStringList operators { u" + "_s, u" - "_s, u" * "_s, u" / "_s, u" = "_s, u" <> "_s,
                                         u" < "_s, u" >= "_s, u" and "_s, u" or "_s };
    static const QStringList functions { u"if"_s, u"isnull"_s, u"left"_s, u"right"_s, u"mid"_s, u"pos"_s,
                                         u"len"_s, u"string"_s, u"number"_s, u"integer"_s, u"date"_s,
                                         u"relativedate"_s, u"daysafter"_s, u"year"_s, u"day"_s,
                                         u"trim"_s, u"upper"_s };
    switch (depth <= 0 ? 0 : random.bounded(5)) {
    case 0: return pick(random, leaves);
    case 1: return u"("_s + randomExpression(random, depth - 1) + u")"_s;
    case 2: {
        const QString left = randomExpression(random, depth - 1);
        const QString op = pick(random, operators);
        return left + op + randomExpression(random, depth - 1);
    }
    case 3: {
        const QString prefix = random.bounded(2) ? u"not "_s : u"-"_s;
        return prefix + randomExpression(random, depth - 1);
    }
    default: {
        const QString function = pick(random, functions);
        QStringList arguments;
        for (int n = random.bounded(1, 4); n > 0; --n)
            arguments.append(randomExpression(random, depth - 1));
        return function + u"("_s + arguments.join(u", "_s) + u")"_s;
    }
    }
}

// Bytes that a blob may be changed into: a random byte, or a count or size at the ends of
// its range in the stream's byte order.
QByteArray randomBytes(QRandomGenerator &random)
{
    static const QList<quint64> edges { 0, 1, 0x7f, 0x80, 0xff, 0x7fffffff, 0x80000000, 0xfffffffe,
                                        0xffffffff, 0x7fffffffffffffff, 0x8000000000000000,
                                        0xffffffffffffffff };
    if (random.bounded(2) == 0)
        return QByteArray(1, char(random.bounded(256)));
    const quint64 value = qToBigEndian(edges.at(random.bounded(int(edges.size()))));
    const QByteArray bytes(reinterpret_cast<const char *>(&value), 8);
    return bytes.right(random.bounded(2) == 0 ? 4 : 8);
}

const QString storeSyntax = uR"json({
  "table": {
    "columns": [
      { "name": "a", "type": "char(10)", "key": true, "update": true },
      { "name": "b", "type": "long", "update": true },
      { "name": "c", "type": "number", "update": true },
      { "name": "d", "type": "date", "update": true },
      { "name": "e", "type": "datetime", "update": true }
    ],
    "update": "t",
    "filter": "b > 1"
  }
})json"_s;

} // namespace

class TestRandomInput : public QObject
{
    Q_OBJECT
private slots:
    void expressions();
    void syntaxTexts();
    void fullStates();
    void pageRanges();
};

void TestRandomInput::expressions()
{
    QRandomGenerator random(11);
    const Values row;
    for (int i = 0; i < 20000; ++i) {
        // Half are well formed, some of them then broken; the rest are any run of pieces.
        QString text = i % 2 ? randomExpression(random, 4) : randomText(random, ExpressionPieces, 12);
        if (i % 4 == 1)
            text = mutate(random, text, pick(random, ExpressionPieces));
        QString error;
        const auto e = Expression::parse(text, resolve, &error);
        if (!e) {
            QVERIFY2(!error.isEmpty(), qPrintable(text));
            continue;
        }
        bool ok = true;
        const QVariant v = e->evaluate(row, &ok);
        QVERIFY2(ok || v.isNull(), qPrintable(text));
        e->isTrue(row);
    }
}

void TestRandomInput::syntaxTexts()
{
    const QStringList texts = definitionTexts();
    QCOMPARE(texts.size(), 4);
    QRandomGenerator random(12);
    for (int i = 0; i < 3000; ++i) {
        QString text = texts.at(i % texts.size());
        for (int n = random.bounded(1, 4); n > 0; --n) {
            static const QRegularExpression number(uR"(-?\d+(\.\d+)?)"_s);
            static const QRegularExpression string(uR"("[^"]*")"_s);
            switch (random.bounded(4)) {
            case 0:
            case 1: text = replaceValue(random, text, number, pick(random, SyntaxNumbers)); break;
            case 2: text = replaceValue(random, text, string, pick(random, SyntaxTexts)); break;
            default: text = mutate(random, text, pick(random, SyntaxOthers + SyntaxNumbers + SyntaxTexts)); break;
            }
        }
        Definition def;
        QString error;
        if (!fromSyntax(text, &def, &error)) {
            QVERIFY2(!error.isEmpty(), qPrintable(text));
            continue;
        }
        // What was read writes back to a text that reads as the same definition.
        Definition again;
        QVERIFY2(fromSyntax(toSyntax(def), &again, &error), qPrintable(error));
        QVERIFY(again == def);
    }
}

void TestRandomInput::fullStates()
{
    DataStore source;
    QCOMPARE(source.create(storeSyntax), 1);
    for (int r = 1; r <= 4; ++r) {
        source.insertRow(0);
        source.setItem(r, u"a"_s, u"行%1"_s.arg(r));
        source.setItem(r, u"b"_s, r);
        source.setItem(r, u"c"_s, r / 3.0);
        source.setItem(r, u"d"_s, QDate(2026, 1, r));
        source.setItem(r, u"e"_s, QDateTime(QDate(2026, 1, r), QTime(8, r)));
    }
    source.resetUpdate();
    source.setItem(2, u"b"_s, 20);
    source.deleteRow(4);
    source.selectRow(1, true);
    QCOMPARE(source.filter(), 1);
    const QByteArray state = source.getFullState();

    QRandomGenerator random(13);
    DataStore store;
    for (int i = 0; i < 4000; ++i) {
        QByteArray bytes = state;
        for (int n = random.bounded(1, 4); n > 0; --n)
            bytes = mutate(random, bytes, randomBytes(random));
        QCOMPARE(store.create(u"{}"_s), 1);
        const QByteArray before = store.getFullState();
        const int result = store.setFullState(bytes);
        QVERIFY(result == 1 || result == -1);
        if (result < 0) {
            QCOMPARE(store.getFullState(), before);
            continue;
        }
        // A blob that was taken gives a store that works and copies again.
        DataStore copy;
        QCOMPARE(copy.setFullState(store.getFullState()), 1);
        store.insertRow(1);
        store.setSort(u"b D"_s);
        store.sort();
        store.filter();
        store.getItemString(1, u"d"_s);
    }
}

void TestRandomInput::pageRanges()
{
    QRandomGenerator random(14);
    for (int i = 0; i < 20000; ++i) {
        const QString text = randomText(random, PagePieces, 10);
        int position = -1;
        const PageRange range = PageRange::parse(text, &position);
        if (!range.isValid()) {
            QVERIFY2(position >= 1 && position <= text.size() + 1, qPrintable(text));
            continue;
        }
        QCOMPARE(position, 0);
        const QList<int> pages = range.pages(40);
        QVERIFY(std::is_sorted(pages.begin(), pages.end()));
        for (int page : pages)
            QVERIFY(page >= 1 && page <= 40 && range.contains(page));
    }
}

QTEST_GUILESS_MAIN(TestRandomInput)
#include "tst_random_input.moc"
