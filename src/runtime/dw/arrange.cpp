// Find, filter, sort and group breaks of a DataStore.
#include "runtime/dw/datastore.h"

#include "runtime/dw/expression.h"
#include "runtime/dw/row_scope.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <utility>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

struct SortKey
{
    int column = 0;            // 0-based
    bool descending = false;
};

bool parseSort(const QString &criteria, const Definition &def, QList<SortKey> *keys)
{
    keys->clear();
    for (const QString &part : criteria.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.size() > 2)
            return false;
        SortKey key;
        const QString &name = words[0];
        if (name.startsWith(u'#')) {
            bool ok = false;
            key.column = name.mid(1).toInt(&ok) - 1;
            if (!ok || key.column < 0 || key.column >= def.table.columns.size())
                return false;
        } else {
            key.column = def.columnIndex(name);
            if (key.column < 0)
                return false;
        }
        if (words.size() == 2) {
            const QString dir = words[1].toUpper();
            if (dir != u"A" && dir != u"D")
                return false;
            key.descending = dir == u"D";
        }
        keys->append(key);
    }
    return true;
}

// NULL first, then by value; values of one column share their type.
int compareValues(const QVariant &a, const QVariant &b, ColumnType type)
{
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case ColumnType::Char:
        return QString::compare(*static_cast<const QString *>(a.constData()),
                                *static_cast<const QString *>(b.constData()));
    case ColumnType::Long: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnType::Number: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnType::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

const QCollator &textCollator()
{
    // Chinese text in the order of its own locale (by reading) rather than by code point.
    static thread_local const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

// A column's values share its type, so they are read in place rather than converted.
template<class T>
const T *as(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<T>() ? static_cast<const T *>(v.constData()) : nullptr;
}

// The sort key of a non-NULL value: numbers as doubles, whole numbers, dates (Julian days) and
// times (milliseconds) as integers, texts as the collator's sort keys.
double numberKey(const QVariant &v)
{
    const double *d = as<double>(v);
    return d ? *d : v.toDouble();
}

qint64 integerKey(const QVariant &v, ColumnType type)
{
    switch (type) {
    case ColumnType::Date: {
        const QDate *d = as<QDate>(v);
        return d ? d->toJulianDay() : v.toDate().toJulianDay();
    }
    case ColumnType::DateTime:
        return v.toDateTime().toMSecsSinceEpoch();
    default: {
        const qlonglong *n = as<qlonglong>(v);
        return n ? *n : v.toLongLong();
    }
    }
}

QCollatorSortKey textKey(const QVariant &v)
{
    return textCollator().sortKey(v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData())
                                                                   : QString());
}

// Unsigned images of the keys that order as the keys do, so that one radix sort serves whole
// numbers, dates, times and numbers alike.
quint64 unsignedKey(qint64 x)
{
    return quint64(x) ^ (quint64(1) << 63);
}

quint64 unsignedKey(double x)
{
    if (x == 0)
        x = 0; // -0 and 0 are equal
    const quint64 bits = std::bit_cast<quint64>(x);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

quint64 unsignedKey(const QVariant &v, ColumnType type)
{
    return type == ColumnType::Number ? unsignedKey(numberKey(v)) : unsignedKey(integerKey(v, type));
}

using KeyedRow = std::pair<quint64, int>;
using KeyedRows = std::vector<KeyedRow, HugePageAllocator<KeyedRow>>;

// Sorts (key, row) pairs by key, rows of equal keys staying in their order: a radix sort from
// the lowest byte of the key up, each pass stable, over the bytes in which the keys differ
// (not the high bytes of dates nor the low ones of most amounts). It is linear in the rows,
// where a merge sort of the same pairs took five times as long.
void radixSort(KeyedRows &keyed)
{
    quint64 all = ~quint64(0), any = 0;
    for (const KeyedRow &e : keyed) {
        all &= e.first;
        any |= e.first;
    }
    const quint64 differing = all ^ any;
    KeyedRows buffer;
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xff) == 0)
            continue;
        std::array<std::size_t, 256> next{};
        for (const KeyedRow &e : keyed)
            ++next[(e.first >> shift) & 0xff];
        std::size_t start = 0;
        for (std::size_t &c : next)
            start += std::exchange(c, start);
        buffer.resize(keyed.size());
        for (const KeyedRow &e : keyed)
            buffer[next[(e.first >> shift) & 0xff]++] = e;
        keyed.swap(buffer);
    }
}

// How many rows ahead a value is asked for: about a memory read's time of work on the rows.
constexpr std::size_t Ahead = 16;

// Asks the memory for an object ahead of its use: both ends, since it may straddle two cache
// lines (a value of 32 bytes, a row of 48).
template<class T>
void prefetch(const T &object)
{
    const char *p = reinterpret_cast<const char *>(&object);
    __builtin_prefetch(p);
    __builtin_prefetch(p + sizeof(T) - 1);
}

// Asks ahead for the values of a later row that an expression reads.
void prefetch(const Row &row, const std::vector<int> &columns)
{
    for (int c : columns) {
        if (c < row.columnCount())
            row.prefetch(c);
    }
}

// Calls add(row, value) for every non-NULL value of a column, in the rows' order, and returns
// the rows holding NULL.
template<class Add>
std::vector<int> forEachValue(const Rows &rows, int column, Add add)
{
    std::vector<int> nulls;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows once sorted read their blocks out of order: asking for a later row's value ahead
        // lets the memory work while this one is read.
        if (i + Ahead < rows.size() && !rows[i + Ahead].follows(rows[i], Ahead))
            rows[i + Ahead].prefetch(column);
        const QVariant v = rows[i].view(column);
        if (v.isValid())
            add(int(i), v);
        else
            nulls.push_back(int(i));
    }
    return nulls;
}

// The rows' places in the sorted order from the sorted non-NULL rows: NULLs first when
// ascending and last when descending.
std::vector<int> withNulls(std::size_t count, const std::vector<int> &nulls, bool descending, auto sortedRow)
{
    std::vector<int> index;
    index.reserve(count);
    if (!descending)
        index = nulls;
    for (std::size_t i = 0; i < count - nulls.size(); ++i)
        index.push_back(sortedRow(i));
    if (descending)
        index.insert(index.end(), nulls.begin(), nulls.end());
    return index;
}

// The order of the rows by one key, rows of equal keys in their order. Texts: the collator's
// keys stay in the rows' order and their positions are sorted, so that the keys are freed in
// the order they were made (freeing them shuffled took a third of the sort's time). Numbers,
// dates and times: (key, row) pairs and a radix sort.
std::vector<int> orderByKey(const Rows &rows, const SortKey &k, ColumnType type)
{
    if (type == ColumnType::Char) {
        std::vector<QCollatorSortKey> keys;
        std::vector<int> valued;
        keys.reserve(rows.size());
        valued.reserve(rows.size());
        const std::vector<int> nulls = forEachValue(rows, k.column, [&](int row, const QVariant &v) {
            keys.push_back(textKey(v));
            valued.push_back(row);
        });
        std::vector<int> places(keys.size());
        std::iota(places.begin(), places.end(), 0);
        const int sign = k.descending ? -1 : 1;
        std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
            return sign * keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
        });
        return withNulls(rows.size(), nulls, k.descending,
                         [&](std::size_t i) { return valued[std::size_t(places[i])]; });
    }
    // Descending: the complement of each key orders the other way, and the sort stays stable.
    const quint64 flip = k.descending ? ~quint64(0) : 0;
    KeyedRows keyed;
    keyed.reserve(rows.size());
    const std::vector<int> nulls = forEachValue(rows, k.column, [&](int row, const QVariant &v) {
        keyed.emplace_back(unsignedKey(v, type) ^ flip, row);
    });
    radixSort(keyed);
    return withNulls(rows.size(), nulls, k.descending, [&](std::size_t i) { return keyed[i].second; });
}

// The order of the rows by several keys: each key's values gathered once per column, one
// entry per row.
std::vector<int> orderByKeys(const Rows &rows, const QList<SortKey> &keys, const Definition &def)
{
    struct Column
    {
        bool descending;
        bool text;
        std::vector<quint8> nulls;
        std::vector<QCollatorSortKey> texts; // a text column's (a NULL's entry is never read)
        std::vector<quint64> others;         // any other column's, as unsignedKey gives them
    };
    const std::size_t n = rows.size();
    std::vector<Column> columns;
    for (const SortKey &k : keys) {
        const ColumnType type = def.table.columns[k.column].type;
        Column c{k.descending, type == ColumnType::Char, std::vector<quint8>(n), {}, {}};
        if (c.text)
            c.texts.assign(n, textKey(QVariant()));
        else
            c.others.resize(n);
        const std::vector<int> nulls = forEachValue(rows, k.column, [&](int row, const QVariant &v) {
            if (c.text)
                c.texts[std::size_t(row)] = textKey(v);
            else
                c.others[std::size_t(row)] = unsignedKey(v, type);
        });
        for (int row : nulls)
            c.nulls[std::size_t(row)] = 1;
        columns.push_back(std::move(c));
    }
    std::vector<int> index(rows.size());
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        const auto x = std::size_t(a), y = std::size_t(b);
        for (const Column &c : columns) {
            int order;
            if (c.nulls[x] || c.nulls[y])
                order = c.nulls[x] == c.nulls[y] ? 0 : (c.nulls[x] ? -1 : 1);
            else if (c.text)
                order = c.texts[x].compare(c.texts[y]);
            else
                order = c.others[x] < c.others[y] ? -1 : (c.others[x] > c.others[y] ? 1 : 0);
            if (order != 0)
                return c.descending ? order > 0 : order < 0;
        }
        return false;
    });
    return index;
}

} // namespace

int DataStore::find(const QString &expression, int start, int end) const
{
    const auto e = parsed(expression);
    if (!e)
        return -1;
    const int n = rowCount();
    if (n == 0)
        return 0;
    start = std::clamp(start, 1, n);
    end = std::clamp(end, 1, n);
    const int step = start <= end ? 1 : -1;
    // The rows' values are not asked for ahead, even once the rows are sorted: a search reads
    // little of each row, and asking for every column it names costs more than it saves.
    RowScope scope(*this, nullptr, 0);
    const Row *rows = m_primary.data();
    for (int r = start;; r += step) {
        scope.moveTo(&rows[r - 1], r);
        if (e->isTrue(scope))
            return r;
        if (r == end)
            break;
    }
    return 0;
}

int DataStore::setFilter(const QString &expression)
{
    if (!expression.trimmed().isEmpty() && !parsed(expression))
        return -1;
    m_def.table.filter = expression;
    return 1;
}

bool DataStore::applyFilter(Rows &all)
{
    m_primary.clear();
    m_filter.clear();
    const QString &text = m_def.table.filter;
    const auto e = text.trimmed().isEmpty() ? nullptr : parsed(text);
    if (!e) {
        m_primary = std::move(all);
        return true;
    }
    // The rows shown stay in the table they came in, each moved up over the rows held back
    // before it. The table is only read while the rows shown are its first ones: where the rows
    // held back all follow them (a print copy of a list, without the list's blank rows), the
    // rows shown are the first rows of the table the store came in with, shared still.
    const Row *rows = std::as_const(all).data();
    const std::size_t n = all.size();
    std::size_t shown = 0;
    const auto split = [&](auto shows) {
        std::size_t i = 0;
        for (; i < n; ++i) {
            if (!shows(i, shown))
                m_filter.push_back(rows[i]);
            else if (shown == i)
                ++shown;
            else
                break;
        }
        if (i == n)
            return;
        Row *own = all.data();
        rows = own;
        own[shown++] = own[i];
        for (++i; i < n; ++i) {
            if (!shows(i, shown))
                m_filter.push_back(own[i]);
            else
                own[shown++] = own[i];
        }
    };
    bool whenNull = false;
    const int nullColumn = e->nullTest(&whenNull);
    if (nullColumn >= 0 && nullColumn < columnCount()) {
        // Whether a column is NULL (the print copies' filter over every row) is read from the
        // rows' NULL marks, without an evaluation per row.
        split([&](std::size_t i, std::size_t) { return rows[i].isNull(nullColumn) == whenNull; });
    } else {
        RowScope scope(*this, nullptr, 0);
        split([&](std::size_t i, std::size_t shownSoFar) {
            if (i + Ahead < n && !rows[i + Ahead].follows(rows[i], Ahead))
                prefetch(rows[i + Ahead], e->names());
            scope.moveTo(&rows[i], int(shownSoFar + 1));
            return e->isTrue(scope);
        });
    }
    all.resize(shown);
    m_primary = std::move(all);
    all = Rows();
    return true;
}

int DataStore::filter()
{
    const QString &text = m_def.table.filter;
    if (!text.trimmed().isEmpty() && !parsed(text))
        return -1;
    // Every row back in its place among all rows, then split by the criteria.
    Rows all;
    if (m_filter.empty()) {
        all = std::move(m_primary);
        m_primary = Rows();
    } else {
        all.reserve(m_primary.size() + m_filter.size());
        std::merge(std::make_move_iterator(m_primary.begin()), std::make_move_iterator(m_primary.end()),
               std::make_move_iterator(m_filter.begin()), std::make_move_iterator(m_filter.end()),
                   std::back_inserter(all), [](const Row &a, const Row &b) { return a.order < b.order; });
    }
    applyFilter(all);
    setCurrent(m_primary.empty() ? 0 : std::clamp(m_current, 1, rowCount()));
    emit rowsChanged();
    return 1;
}

int DataStore::setSort(const QString &criteria)
{
    QList<SortKey> keys;
    if (!parseSort(criteria, m_def, &keys))
        return -1;
    m_def.table.sort = criteria;
    return 1;
}

bool DataStore::applySort()
{
    QList<SortKey> keys;
    if (!parseSort(m_def.table.sort, m_def, &keys))
        return false;
    if (keys.isEmpty() || m_primary.size() < 2)
        return true;
    // Every sort value is turned once into a key that compares without conversion: texts into
    // the collator's sort keys, numbers, dates and times into plain numbers.
    const std::vector<int> index = keys.size() == 1
        ? orderByKey(m_primary, keys.first(), m_def.table.columns[keys.first().column].type)
        : orderByKeys(m_primary, keys, m_def);
    // Rows in order already (a print copy sorted as its list is) keep their table, which may
    // be another store's too; the held-back rows follow them.
    const Row *rows = std::as_const(m_primary).data();
    bool inOrder = true;
    for (std::size_t i = 0; i < index.size() && inOrder; ++i)
        inOrder = index[i] == int(i) && (i == 0 || rows[i - 1].order < rows[i].order);
    if (inOrder) {
        qint64 o = std::max(m_lastOrder, std::as_const(m_primary).back().order);
        for (Row &r : m_filter)
            r.order = (o += OrderGap);
        m_lastOrder = o;
        return true;
    }
    // The sorted order becomes the order of all rows (held-back rows follow the shown ones),
    // numbered as each row is moved to its place.
    qint64 o = 0;
    Rows sorted;
    sorted.reserve(index.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
        // The rows are taken in the sorted order, from anywhere in the old one: each is asked
        // for ahead, as the keys were.
        if (i + Ahead < index.size())
            prefetch(rows[index[i + Ahead]]);
        sorted.push_back(rows[index[i]]);
        sorted.back().order = (o += OrderGap);
    }
    m_primary = std::move(sorted);
    for (Row &r : m_filter)
        r.order = (o += OrderGap);
    m_lastOrder = o;
    return true;
}

int DataStore::sort()
{
    if (!applySort())
        return -1;
    setCurrent(m_primary.empty() ? 0 : std::clamp(m_current, 1, rowCount()));
    emit rowsChanged();
    return 1;
}

int DataStore::groupCalc()
{
    m_groupStarts.clear();
    // Read only: the rows may be shared with another store.
    const Rows &rows = std::as_const(m_primary);
    QList<int> columns;
    for (const GroupDef &g : std::as_const(m_def.groups)) {
        for (const QString &by : g.by)
            columns.append(m_def.columnIndex(by));
        QList<int> starts;
        for (int r = 0; r < rowCount(); ++r) {
            bool starts_here = r == 0;
            for (int c : std::as_const(columns)) {
                if (starts_here || c < 0)
                    break;
                const QVariant a = rows[std::size_t(r)].view(c);
                const QVariant b = rows[std::size_t(r - 1)].view(c);
                starts_here = compareValues(a, b, m_def.table.columns[c].type) != 0;
            }
            if (starts_here)
                starts.append(r + 1);
        }
        m_groupStarts.append(starts);
    }
    return 1;
}

QList<int> DataStore::groupStarts(int level) const
{
    if (level < 1 || level > m_groupStarts.size())
        return {};
    return m_groupStarts[level - 1];
}

} // namespace dw
