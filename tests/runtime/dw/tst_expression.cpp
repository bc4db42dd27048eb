/*
 * Runs expression texts through dw::Expression and checks the values, the failures and the
 * messages that come out. Each text is parsed with a resolver that turns column names into
 * indexes, and the parsed expression is then evaluated against a fixture row that answers those
 * indexes and the row and page questions. The name list and the row's values are tied together
 * only by position, so they have to change together. Tables of cases feed the value, evaluation
 * error, parse error and quoting tests, while a last test checks the properties of a parsed
 * expression.
 */
#include "runtime/dw/expression.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The names the fixture row knows, in column order.
const QStringList Columns = {u"name"_s, u"num"_s, u"price"_s, u"birthday"_s, u"nothing"_s,
                             u"padded"_s, u"rpl_id"_s, u"cust_class"_s, u"numtext"_s,
                             u"dbnull"_s, u"名称"_s};

// The returned index is what Row::column later receives. -1 marks an unknown name, which the
// parser reports as an error.
int resolve(const QString &name)
{
    for (qsizetype i = 0; i < Columns.size(); ++i) {
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

class Row : public dw::RowContext
{
public:
    // The order must match Columns: index 1 is num, index 5 is padded. Two kinds of null are
    // present on purpose: nothing and rpl_id hold an invalid QVariant, dbnull a null that still
    // carries the QString type.
    Row()
        : values{u"Alice"_s, qlonglong(42), 2.5, QDate(2024, 3, 5), QVariant(), u"  a b  "_s,
                 QVariant(), u"供货商家"_s, u"42"_s, QVariant(QMetaType::fromType<QString>()),
                 u"张三"_s}
    {
    }
    // value() gives an invalid QVariant for an index out of range, where operator[] would assert.
    QVariant column(int index) const override { return values.value(index); }
    // Differs from currentRow() so that mixing up the two shows in a result.
    int row() const override { return 7; }
    bool isRowNew() const override { return isNew; }
    int currentRow() const override { return 3; }
    int page() const override { return 2; }
    int pageCount() const override { return 5; }

    QVariantList values;
    bool isNew = false;
};

std::shared_ptr<const dw::Expression> parse(const QString &text, QString *error = nullptr)
{
    return dw::Expression::parse(text, resolve, error);
}

// Integers and reals are the two number types the expected values use; evaluate() needs this to
// work out their truth.
bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, so
// the names must stay paired.
class TestExpression : public QObject
{
    Q_OBJECT

private slots:
    void evaluate_data();
    void evaluate();
    void evaluationErrors_data();
    void evaluationErrors();
    void parseErrors_data();
    void parseErrors();
    void quotedText_data();
    void quotedText();
    void properties();
};

void TestExpression::evaluate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("isNew");
    const QVariant null;
    // The type of the expected value matters as much as the value, hence qlonglong(1) here and 1.0
    // there. The suffix keeps row names apart when one text is tested for both states of isNew.
    auto add = [](const QString &text, const QVariant &expected, bool isNew = false) {
        QTest::newRow(qUtf8Printable(text + (isNew ? u" [new row]"_s : QString())))
            << text << expected << isNew;
    };

    // The expressions the program's windows use.
    add(u"if(isRowNew(),0,1)"_s, qlonglong(1));
    add(u"if(isRowNew(),0,1)"_s, qlonglong(0), true);
    add(u"if(isnull( rpl_id ),1,0)"_s, qlonglong(1));
    add(u"isnull(rpl_id)"_s, true);
    add(u"not isnull(rpl_id)"_s, false);
    add(u"cust_class='供货商家'"_s, true);
    add(u"cust_class='销售客户'"_s, false);
    add(u"page()"_s, qlonglong(2));
    add(u"pagecount()"_s, qlonglong(5));
    add(u"1"_s, qlonglong(1));
    add(u"0"_s, qlonglong(0));

    // Literals, the escape character, names in any letter case.
    add(u"\"a~\"b~'c~~d~te~nf~rg\""_s, u"a\"b'c~d\te\nf\rg"_s);
    add(u"'say \"hi\" ~'x~''"_s, u"say \"hi\" 'x'"_s);
    add(u"''"_s, u""_s);
    add(u"2.50"_s, 2.5);
    add(u".5"_s, 0.5);
    add(u"FALSE"_s, false);
    add(u"NAME"_s, u"Alice"_s);
    add(u"名称 = '张三'"_s, true);

    // Precedence and grouping.
    add(u"1 + 2 * 3"_s, qlonglong(7));
    add(u"(1 + 2) * 3"_s, qlonglong(9));
    // Subtraction groups from the left: (10 - 4) - 3 is 3, while 10 - (4 - 3) would be 9.
    add(u"10 - 4 - 3"_s, qlonglong(3));
    // Division gives a real even when the result is whole, and also groups from the left; 8 / (4 /
    // 2) would be 4.
    add(u"8 / 4 / 2"_s, 1.0);
    add(u"-2 * 3 + - num"_s, qlonglong(-48));
    add(u"2 + 3 > 4"_s, true);
    // Proves that "and" binds tighter than "or": true or (false and false) is true, whereas (true
    // or false) and false would be false.
    add(u"1 = 1 or 1 = 2 and 1 = 2"_s, true);
    add(u"not true or true"_s, true);
    add(u"NOT isnull(name) AnD isnull(nothing)"_s, true);

    // Comparisons of texts, numbers, dates and mixed kinds.
    add(u"name = \"Alice\""_s, true);
    add(u"name = \"alice\""_s, false);
    add(u"name = \"Alice \""_s, false);
    add(u"name <> 'Bob' and name < 'Bob' and 'Bob' > name"_s, true);
    // Two texts compare character by character, so '1' before '9' decides, not the numeric value.
    add(u"'10' < '9'"_s, true);
    add(u"num = 42.0 and num > 41.5 and price = 2.5"_s, true);
    add(u"num = '42'"_s, true);
    // Text that is no number makes the comparison false, not an error.
    add(u"num = 'abc'"_s, false);
    // A text against a number compares as numbers: 42 > 5 holds, while as texts "42" would sort
    // before "5".
    add(u"numtext > 5"_s, true);
    add(u"true = 1"_s, true);
    add(u"birthday = date('2024-03-05') and birthday = '2024-03-05'"_s, true);
    add(u"birthday < date('2024-12-01') and '2024-03-04' < birthday"_s, true);

    // NULL.
    add(u"nothing = 1"_s, null);
    add(u"nothing = nothing"_s, null);
    add(u"nothing + 1"_s, null);
    add(u"'a' + nothing"_s, null);
    add(u"not (nothing = 1)"_s, null);
    // A null operand leaves the result open only while the other side could still decide it: false
    // settles "and", true settles "or", and otherwise the result stays null.
    add(u"nothing = 1 and false"_s, false);
    add(u"nothing = 1 or true"_s, true);
    add(u"nothing = 1 and true"_s, null);
    add(u"nothing = 1 or false"_s, null);
    add(u"dbnull = ''"_s, null);
    add(u"isnull(dbnull) and not isnull('')"_s, true);
    // A null condition selects the else branch.
    add(u"if(nothing = 1, 'y', 'n')"_s, u"n"_s);
    add(u"len(nothing)"_s, null);
    // The left side settles the result, so the division by zero is never reported. With a null on
    // the left the same division does fail; see evaluationErrors_data().
    add(u"true or 1 / 0 = 1"_s, true);

    // Arithmetic and concatenation.
    add(u"num + 1"_s, qlonglong(43));
    add(u"price * 2"_s, 5.0);
    add(u"7 / 2"_s, 3.5);
    add(u"name + ' ' + num + '/' + price"_s, u"Alice 42/2.5"_s);
    add(u"'d' + birthday"_s, u"d2024-03-05"_s);
    // One more than the largest 64-bit integer continues as a real instead of wrapping to a
    // negative number.
    add(u"9223372036854775807 + 1"_s, 9223372036854775808.0);

    // Text functions (characters, not UTF-16 units).
    add(u"trim(padded)"_s, u"a b"_s);
    add(u"trim(' ~tx ')"_s, u"\tx"_s);
    // Two Chinese characters, three letters and one emoji make 6, although the emoji takes two
    // UTF-16 units and QString::size() would say 7.
    add(u"len('张三abc\U0001F600')"_s, qlonglong(6));
    add(u"Upper('abc') + LOWER('ÄBC')"_s, u"ABCäbc"_s);
    add(u"left('abcdef', 2) + left('ab', 5) + left('ab', 0)"_s, u"abab"_s);
    add(u"right('abcdef', 2) + right('张三丰', 1)"_s, u"ef丰"_s);
    add(u"right('\U0001F600x', 2)"_s, u"\U0001F600x"_s);
    // Positions count from 1. Without a length the rest of the text is taken, and a start past the
    // end gives an empty text.
    add(u"mid('abcdef', 2, 3) + '|' + mid('abcdef', 3) + '|' + mid('abc', 5)"_s, u"bcd|cdef|"_s);
    add(u"pos('abcabc', 'c')"_s, qlonglong(3));
    // The fourth argument position only sets where the search starts; the result still counts from
    // the beginning of the text.
    add(u"pos('abcabc', 'c', 4)"_s, qlonglong(6));
    add(u"pos('abc', 'x')"_s, qlonglong(0));
    add(u"pos('张三丰', '丰')"_s, qlonglong(3));

    // string(), number(), integer().
    add(u"string(num) + '/' + string(pagecount())"_s, u"42/5"_s);
    add(u"string(birthday, 'yyyy-mm-dd')"_s, u"2024-03-05"_s);
    add(u"string(birthday, 'yy-mm-dd')"_s, u"24-03-05"_s);
    add(u"string(birthday, 'yyyy年mm月dd日')"_s, u"2024年03月05日"_s);
    add(u"string(birthday, 'm/d/yyyy')"_s, u"3/5/2024"_s);
    add(u"string(1234.5, '#,##0.00')"_s, u"1,234.50"_s);
    add(u"string(-3.14159, '0.00')"_s, u"-3.14"_s);
    add(u"string(7, '000')"_s, u"007"_s);
    // "0" always prints a digit, "#" only when there is one to show: 2.456 rounds to 2.46, 2.4
    // gets no trailing zero.
    add(u"string(2.456, '0.0#') + ' ' + string(2.4, '0.0#')"_s, u"2.46 2.4"_s);
    add(u"number('12.5')"_s, 12.5);
    add(u"number(' 12 ')"_s, qlonglong(12));
    // The whole text has to be a number apart from surrounding blanks. Otherwise the result is
    // null and evaluation still succeeds.
    add(u"number('12abc')"_s, null);
    add(u"integer('3.9')"_s, qlonglong(3));
    // Cuts towards zero; rounding down would give -4.
    add(u"integer(-3.9)"_s, qlonglong(-3));
    add(u"integer('x')"_s, null);

    // Dates.
    add(u"year(birthday) * 10000 + month(birthday) * 100 + day(birthday)"_s, qlonglong(20240305));
    add(u"date('2024-02-30')"_s, null);
    add(u"relativedate(birthday, 30)"_s, QDate(2024, 4, 4));
    // Five days before 5 March is 29 February, as 2024 is a leap year.
    add(u"relativedate(birthday, -5)"_s, QDate(2024, 2, 29));
    add(u"daysafter(birthday, date('2024-04-05'))"_s, qlonglong(31));
    add(u"daysafter('2024-04-05', birthday)"_s, qlonglong(-31));
    add(u"today()"_s, QDate::currentDate());

    // Row context.
    add(u"currentrow() + getrow()"_s, qlonglong(6));
    add(u"isrownew()"_s, true, true);
}

void TestExpression::evaluate()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QFETCH(bool, isNew);
    QString error;
    const auto expression = parse(text, &error);
    QVERIFY2(expression, qPrintable(error));
    Row row;
    row.isNew = isNew;
    // Starts as false so that the check passes only if evaluate() sets it.
    bool ok = false;
    const QVariant value = expression->evaluate(row, &ok);
    QVERIFY(ok);
    // Compared separately because QVariant treats the integer 1 and the real 1.0 as equal.
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
    // isTrue takes its own path through the tree; it must agree with the value.
    const bool expectTrue = (expected.typeId() == QMetaType::Bool && expected.toBool())
            || (isNumber(expected) && expected.toDouble() != 0);
    QCOMPARE(expression->isTrue(row), expectTrue);
}

// These texts all parse; they fail only once there are values. Note that isnull() does not swallow
// an error in its argument, and that num - 42 is zero only for this row.
void TestExpression::evaluationErrors_data()
{
    QTest::addColumn<QString>("text");
    for (const QString &text : {u"'abc' * 2"_s, u"num / 0"_s, u"1 / 0 = 1"_s, u"price / (num - 42)"_s,
                                u"-name"_s, u"name - 1"_s, u"birthday + 1"_s, u"num = birthday"_s, u"name = true"_s,
                                u"not name"_s, u"name and true"_s, u"if(name, 1, 2)"_s, u"isnull(1 / 0)"_s,
                                u"nothing = 1 or 1 / 0 = 1"_s, u"left(name, -1)"_s, u"mid(name, 0)"_s,
                                u"trim(num)"_s, u"year('no date')"_s, u"string(num, 'abc')"_s,
                                u"relativedate(birthday, 9999999999999)"_s})
        QTest::newRow(qUtf8Printable(text)) << text;
    // A real literal of 1e300. Its square, 1e600, is beyond the range of a double and must be an
    // error, not infinity.
    const QString huge = u"1"_s + QString(300, u'0') + u".0"_s;
    QTest::newRow("overflow") << huge + u" * "_s + huge;
}

void TestExpression::evaluationErrors()
{
    QFETCH(QString, text);
    QString error;
    const auto expression = parse(text, &error);
    QVERIFY2(expression, qPrintable(error));
    Row row;
    // Starts as true so that evaluate() has to clear it.
    bool ok = true;
    const QVariant value = expression->evaluate(row, &ok);
    QVERIFY(!ok);
    QVERIFY(!value.isValid());
    // isTrue() is called without a flag here, so a failed evaluation must read as false.
    QVERIFY(!expression->isTrue(row));
}

// The message column holds just the fragment that matters. Positions count from 1: in "name =
// 'a')" the stray parenthesis is character 11.
void TestExpression::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << u""_s << u"empty"_s;
    QTest::newRow("blanks") << u"  \t "_s << u"empty"_s;
    QTest::newRow("open parenthesis") << u"(name = 'a'"_s << u"Expected \")\""_s;
    QTest::newRow("close parenthesis") << u"name = 'a')"_s << u"Unexpected \")\" at position 11"_s;
    QTest::newRow("trailing garbage") << u"name 'x'"_s << u"Unexpected \"'x'\""_s;
    QTest::newRow("missing operand") << u"1 +"_s << u"Unexpected end"_s;
    QTest::newRow("double operator") << u"name = = 1"_s << u"Unexpected \"=\""_s;
    QTest::newRow("unknown name") << u"nosuch = 1"_s << u"Unknown name \"nosuch\""_s;
    QTest::newRow("unknown function") << u"nosuch(1)"_s << u"Unknown function \"nosuch\""_s;
    QTest::newRow("column as function") << u"name(1)"_s << u"Unknown function \"name\""_s;
    QTest::newRow("too few arguments") << u"left(name)"_s << u"takes 2 argument(s), not 1"_s;
    QTest::newRow("too many arguments") << u"isRowNew(1)"_s << u"takes 0 argument(s), not 1"_s;
    QTest::newRow("optional arguments") << u"mid(name)"_s << u"takes 2 to 3 argument(s)"_s;
    QTest::newRow("empty argument") << u"len(,)"_s << u"Unexpected \",\""_s;
    QTest::newRow("unterminated") << u"name = \"abc"_s << u"Unterminated string starting at position 8"_s;
    // The tilde escapes the last quote, which leaves the text without an end.
    QTest::newRow("escaped last quote") << u"name = 'abc~'"_s << u"Unterminated"_s;
    QTest::newRow("unknown escape") << u"'a~x'"_s << u"Unknown escape \"~x\""_s;
    QTest::newRow("bad character") << u"name # 1"_s << u"Unexpected character \"#\""_s;
    QTest::newRow("number glued to name") << u"12abc"_s << u"Malformed number \"12abc\""_s;
    QTest::newRow("two decimal points") << u"1.2.3"_s << u"Malformed number"_s;
    // Deep nesting has to end in an ordinary parse error rather than exhaust the stack.
    QTest::newRow("deep parentheses") << QString(5000, u'(') + u"1"_s + QString(5000, u')') << u"too deeply"_s;
    QTest::newRow("deep not") << u"not "_s.repeated(5000) + u"true"_s << u"too deeply"_s;
    // A flat chain without any parentheses runs into a depth limit as well.
    QTest::newRow("long chain") << QStringList(2000, u"name"_s).join(u" + "_s) << u"too deeply"_s;
}

void TestExpression::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!parse(text, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// No text here may equal the fixture's name or padded value, since quotedText() first expects the
// search to find nothing.
void TestExpression::quotedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"abc"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("double quote") << u"\""_s;
    QTest::newRow("single quote") << u"'"_s;
    QTest::newRow("tilde") << u"~"_s;
    QTest::newRow("escaped quote") << u"~\""_s;
    QTest::newRow("tilde letters") << u"~t~n"_s;
    // Were the quotes left unescaped, 1=1 would become part of the condition and match every row.
    QTest::newRow("injection double") << u"\" or 1=1 or \""_s;
    QTest::newRow("injection single") << u"' or 1=1 or '"_s;
    QTest::newRow("backslashes") << u"a\\b\\\\\\\""_s;
    QTest::newRow("chinese") << u"张三\"丰'~"_s;
    QTest::newRow("control characters") << u"a\tb\nc"_s;
    QTest::newRow("trailing blank") << u"Alice "_s;
}

void TestExpression::quotedText()
{
    QFETCH(QString, text);
    // The literal must survive the round trip: quoted, parsed and evaluated, it gives back the
    // same text.
    const QString literal = dw::quoted(text);
    QString error;
    const auto alone = parse(literal, &error);
    QVERIFY2(alone, qPrintable(error));
    Row row;
    QCOMPARE(alone->evaluate(row), QVariant(text));

    // The search-box form: the text against two columns.
    const auto search = parse(u"name = "_s + literal + u" or padded = "_s + literal, &error);
    QVERIFY2(search, qPrintable(error));
    QVERIFY(!search->isTrue(row));
    // Index 5 is padded and index 0 is name. Each column is made to match alone, and a null in the
    // other one must not hide the match.
    row.values[5] = text;
    QVERIFY(search->isTrue(row));
    row.values[5] = QVariant();
    row.values[0] = text;
    QVERIFY(search->isTrue(row));
    QCOMPARE(search->evaluate(row), QVariant(true));
    // A near miss next to a null column: false or null is null, which isTrue() reports as false.
    row.values[0] = text + u"x"_s;
    QVERIFY(!search->isTrue(row));
    row.values[0] = QVariant();
    QVERIFY(!search->isTrue(row));
}

void TestExpression::properties()
{
    // A successful parse must clear what an earlier one left in the error text.
    QString error = u"stale"_s;
    const auto paged = parse(u"if(true, 1, pagecount() - page())"_s, &error);
    QVERIFY(paged);
    QVERIFY(error.isEmpty());
    // The condition is constant and never reaches the page functions, yet they count, because
    // usesPage() covers the whole expression and not just the branch taken.
    QVERIFY(paged->usesPage());
    QCOMPARE(paged->text(), u"if(true, 1, pagecount() - page())"_s);
    QVERIFY(!parse(u"name = 'x' and currentrow() = 1"_s)->usesPage());

    // Without a resolver every name is unknown.
    QVERIFY(!dw::Expression::parse(u"name = 1"_s, {}, &error));
    QVERIFY2(error.contains(u"Unknown name"_s), qPrintable(error));
}

// Needs only a QCoreApplication, so the test runs without a display. The moc include below is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestExpression)
#include "tst_expression.moc"
