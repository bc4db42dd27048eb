// The full-state blob without a database: what setFullState refuses, and that a refused blob
// changes nothing.
#include "runtime/dw/datastore.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace dw;

namespace {

// An order form with a drop-down column whose child has its own definition.
const QString orderSyntax = uR"json({
  "table": {
    "columns": [
      { "name": "sd_id", "type": "char(5)", "key": true, "update": true },
      { "name": "sd_count", "type": "long", "update": true },
      { "name": "sd_date", "type": "date", "update": true },
      { "name": "sd_name", "type": "char(20)", "update": true,
        "edit": { "style": "dddw", "dddw": "test_names", "display": "cust_name", "data": "cust_name" } }
    ],
    "update": "sendw"
  }
})json"_s;

const QString namesSyntax =
    uR"json({ "table": { "columns": [ { "name": "cust_name", "type": "char(20)" } ] } })json"_s;

constexpr quint32 Magic = 0x51445753;

// A blob in the store's format, written field by field: the header, then the primary rows as
// `rows` writes them (`count` of them claimed), empty filter and delete buffers, and children.
QByteArray blob(const QString &syntax, quint32 count, const std::function<void(QDataStream &)> &rows,
                const QList<QPair<QString, QByteArray>> &children = {})
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned, so that the layout of strings, variants and bit arrays does not follow the Qt the
    // test is built with. The casts on the fields below matter as well: they fix how many bytes
    // each one takes.
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << quint16(1) << syntax << QString() << qint32(1) << qint64(1 << 16);
    out << count;
    rows(out);
    out << quint32(0) << quint32(0) << quint32(children.size());
    for (const auto &[name, child] : children)
        out << name << child;
    return bytes;
}

// One row of the order form: the values, status 1 (modified), an order, and the changes that
// `changes` writes after the flag (nothing: no changes).
std::function<void(QDataStream &)> row(const QVariantList &values,
                                       const std::function<void(QDataStream &)> &changes = {})
{
    // Captures by copy, since the returned function runs after the arguments of row() are gone. An
    // empty `changes` converts to false, so the flag agrees with whether changes follow.
    return [values, changes](QDataStream &out) {
        out << values << qint32(1) << qint64(1 << 16) << false << bool(changes);
        if (changes)
            changes(out);
    };
}

const QVariantList goodValues { u"00001"_s, qlonglong(3), QDate(2026, 5, 1), QVariant() };

QBitArray bits(int n)
{
    QBitArray b(n);
    b.setBit(1);
    return b;
}

// A blob that nests a child state in a child state `levels` times. Each level is its header
// followed by the next one's length and bytes, so the whole is built front to back.
QByteArray nested(int levels)
{
    const QByteArray innermost = blob(u"{}"_s, 0, [](QDataStream &) {});
    QByteArray head;
    {
        QDataStream out(&head, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << Magic << quint16(1) << u"{}"_s << QString() << qint32(0) << qint64(0);
        // No rows in the three buffers and one child named c. The stream stops before that child's
        // length, which differs from level to level and is added below.
        out << quint32(0) << quint32(0) << quint32(0) << quint32(1) << u"c"_s;
    }
    // lengths[i] is the size of the state that has i more states inside it. With 52 bytes of head,
    // 4 of length and 46 of innermost, nested(3) gets 46, 102 and 158, and writes them from the
    // largest down.
    QList<quint32> lengths { quint32(innermost.size()) };
    for (int i = 1; i < levels; ++i)
        lengths.append(quint32(head.size() + 4) + lengths.last());
    QByteArray bytes;
    bytes.reserve(lengths.last() + head.size() + 4);
    for (int i = levels - 1; i >= 0; --i) {
        bytes += head;
        // Appended past the stream, so the length is turned into the big-endian order that
        // QDataStream uses by default.
        const quint32 length = qToBigEndian(lengths.at(i));
        bytes.append(reinterpret_cast<const char *>(&length), 4);
    }
    return bytes + innermost;
}

} // namespace

// Lets a test data column hold the function that makes a blob instead of its bytes, so the blob of
// 100000 levels is built just when its row runs. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::function<QByteArray()>)

class TestFullState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls it before each test function and again before each data row, so a blob that
    // was taken does not reach the next row.
    void init();
    void corruptBlobsAreRefused_data();
    void corruptBlobsAreRefused();
    void everyTruncationIsRefused();

private:
    DataStore m_store;
};

void TestFullState::initTestCase()
{
    DataStore::setDefinitionLoader([](const QString &name, QString *error) -> QString {
        if (name == u"test_names"_s)
            return namesSyntax;
        *error = u"no such definition"_s;
        return {};
    });
}

// Two rows, one of them changed, one deleted: a state with every part filled in.
void TestFullState::init()
{
    QCOMPARE(m_store.create(orderSyntax), 1);
    for (const QString &id : { u"00001"_s, u"00002"_s, u"00003"_s })
        QCOMPARE(m_store.setItem(m_store.insertRow(0), u"sd_id"_s, id), 1);
    // Comes before the edits: it clears the marks of the inserts, so that row 1 then counts as
    // modified rather than new, which corruptBlobsAreRefused() checks.
    QCOMPARE(m_store.resetUpdate(), 1);
    QCOMPARE(m_store.setItem(1, u"sd_count"_s, 7), 1);
    QCOMPARE(m_store.deleteRow(3), 1);
    QVERIFY(m_store.getChild(u"sd_name"_s));
}

void TestFullState::corruptBlobsAreRefused_data()
{
    using Blob = std::function<QByteArray()>;
    QTest::addColumn<Blob>("make");
    QTest::addColumn<int>("result");

    // A changed row carries its original values first and then a bit array; `changes` keeps the
    // former right and leaves the latter to the test.
    const auto original = [](QDataStream &out) { out << goodValues; };
    const auto changes = [original](const std::function<void(QDataStream &)> &modified) {
        return [original, modified](QDataStream &out) {
            original(out);
            modified(out);
        };
    };
    // The writer above speaks the format: its well-formed blob is taken.
    QTest::newRow("well formed") << Blob([=] {
        return blob(orderSyntax, 1, row(goodValues, changes([](QDataStream &out) { out << bits(4); })));
    }) << 1;
    // With this stream version a bit array starts with a 64-bit length, so the qint64 stands
    // exactly where that is read.
    QTest::newRow("bit array of negative length") << Blob([=] {
        return blob(orderSyntax, 1, row(goodValues, changes([](QDataStream &out) { out << qint64(-1); })));
    }) << -1;
    QTest::newRow("bit array longer than the columns") << Blob([=] {
        return blob(orderSyntax, 1, row(goodValues, changes([](QDataStream &out) { out << bits(4000); })));
    }) << -1;
    // Just the three counts of blob() follow, 12 bytes, so room must not be set aside by this
    // count before the data bears it out.
    QTest::newRow("value count near 2^32") << Blob([] {
        return blob(orderSyntax, 1, [](QDataStream &out) { out << quint32(0xfffffff0); });
    }) << -1;
    QTest::newRow("fewer values than columns") << Blob([] {
        return blob(orderSyntax, 1, row(goodValues.mid(0, 3)));
    }) << -1;
    QTest::newRow("text in a long column") << Blob([] {
        QVariantList v = goodValues;
        v[1] = u"3"_s;
        return blob(orderSyntax, 1, row(v));
    }) << -1;
    QTest::newRow("a value that is a list of 2^32 values") << Blob([] {
        return blob(orderSyntax, 1, [](QDataStream &out) {
            out << quint32(4) << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0xfffffff0);
        });
    }) << -1;
    QTest::newRow("a value of an unknown type") << Blob([] {
        return blob(orderSyntax, 1, [](QDataStream &out) {
            out << quint32(4) << quint32(0x7fff0000) << qint8(0);
        });
    }) << -1;
    QTest::newRow("status 7") << Blob([] {
        return blob(orderSyntax, 1, [](QDataStream &out) {
            out << goodValues << qint32(7) << qint64(1) << false << false;
        });
    }) << -1;
    // The lowest qint64 has no positive counterpart: negating it or taking one from it overflows.
    QTest::newRow("order at the end of its range") << Blob([] {
        return blob(orderSyntax, 1, [](QDataStream &out) {
            out << goodValues << qint32(0) << std::numeric_limits<qint64>::min() << false << false;
        });
    }) << -1;
    QTest::newRow("more rows than the data") << Blob([] {
        return blob(orderSyntax, 0xffffffff, row(goodValues));
    }) << -1;
    QTest::newRow("syntax that does not parse") << Blob([] {
        return blob(u"{ \"style\": "_s, 0, [](QDataStream &) {});
    }) << -1;
    // The form and its row are good here, so this shows that the parent does not change before its
    // children have been read.
    QTest::newRow("a corrupt child") << Blob([] {
        return blob(orderSyntax, 1, row(goodValues), { { u"sd_name"_s, QByteArray("garbage") } });
    }) << -1;
    // Three levels are taken, so nesting as such is allowed and the next row is refused for its
    // depth.
    QTest::newRow("children nested 3 deep") << Blob([] { return nested(3); }) << 1;
    QTest::newRow("children nested 100000 deep") << Blob([] { return nested(100000); }) << -1;
}

void TestFullState::corruptBlobsAreRefused()
{
    QFETCH(std::function<QByteArray()>, make);
    QFETCH(int, result);
    const QByteArray before = m_store.getFullState();
    QCOMPARE(m_store.setFullState(make()), result);
    if (result < 0) {
        QCOMPARE(m_store.getFullState(), before);
        QCOMPARE(m_store.rowCount(), 2);
        QCOMPARE(m_store.getItemStatus(1, 0), ItemStatus::DataModified);
    }
}

void TestFullState::everyTruncationIsRefused()
{
    const QByteArray state = m_store.getFullState();
    DataStore copy;
    QCOMPARE(copy.setFullState(state), 1);
    QCOMPARE(copy.getFullState(), state);
    // Gives the copy a state unlike the blob, so that anything a cut blob left behind would show.
    QCOMPARE(copy.create(u"{}"_s), 1);
    const QByteArray empty = copy.getFullState();
    // Runs from the empty blob to the one lacking its last byte, so the cut falls before each byte
    // of the format in turn.
    for (qsizetype n = 0; n < state.size(); ++n) {
        QCOMPARE(copy.setFullState(state.left(n)), -1);
        QCOMPARE(copy.getFullState(), empty);
    }
}

QTEST_GUILESS_MAIN(TestFullState)
#include "tst_fullstate.moc"
