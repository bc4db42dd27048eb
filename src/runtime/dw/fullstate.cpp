// The full state of a DataStore as one blob, and copying rows between stores.
#include "runtime/dw/datastore.h"

#include "runtime/dw/syntax.h"

#include <QBitArray>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

constexpr quint32 Magic = 0x51445753;   // "QDWS"
constexpr quint16 Version = 1;
// Orders of real rows stay far inside this; a blob beyond it would make the arithmetic of the
// next insert overflow.
constexpr qint64 MaxOrder = qint64(1) << 62;
// Drop-down children nest as deep as their definitions do; a blob nested deeper is refused
// rather than read into ever deeper recursion.
constexpr int MaxNesting = 16;

bool orderInRange(qint64 order) { return order >= -MaxOrder && order <= MaxOrder; }

void writeRow(QDataStream &out, const Row &r)
{
    const QBitArray modified = r.modifiedColumns();
    // A copied row without a value holds no change, as if none had been made for it.
    const bool changes = r.changes && (!r.changes->modifiedWhereValued || modified.count(true) > 0);
    out << r.values() << qint32(r.status) << r.order << r.selected << changes;
    if (changes)
        out << r.changes->original << modified;
}

// The big-endian integer that comes next, without reading it: the type of a value, the size
// of a bit array.
template<class T>
bool peek(QDataStream &in, T *value)
{
    char bytes[sizeof(T)];
    if (in.device()->peek(bytes, sizeof(T)) != qint64(sizeof(T)))
        return false;
    *value = qFromBigEndian<T>(bytes);
    return true;
}

// A row's values as QDataStream writes a QList<QVariant>: the count, then each value. The count
// must be the definition's and every value NULL or of its column's type; both are checked
// before anything is built from them, so that a corrupt blob cannot ask for a huge list or a
// value of some other kind.
bool readValues(QDataStream &in, const QList<ColumnDef> &columns, QList<QVariant> *values)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count != quint32(columns.size()))
        return false;
    values->reserve(columns.size());
    for (const ColumnDef &c : columns) {
        quint32 type = 0;
        if (!peek(in, &type))
            return false;
        if (type != QMetaType::UnknownType && int(type) != metaTypeOf(c.type))
            return false;
        QVariant v;
        in >> v;
        if (in.status() != QDataStream::Ok)
            return false;
        values->append(std::move(v));
    }
    return true;
}

bool readRow(QDataStream &in, Row *r, const QList<ColumnDef> &columns, const std::vector<CellKind> &kinds,
             RowHolds &holds)
{
    qint32 status = 0;
    bool hasChanges = false;
    QList<QVariant> values;
    if (!readValues(in, columns, &values))
        return false;
    *r = Row::fromValues(kinds, values, holds);
    in >> status >> r->order >> r->selected >> hasChanges;
    if (in.status() != QDataStream::Ok || status < 0 || status > 3 || !orderInRange(r->order))
        return false;
    r->status = ItemStatus(status);
    if (hasChanges) {
        RowChanges &changes = r->ownChanges(holds);
        if (!readValues(in, columns, &changes.original))
            return false;
        // Qt reads a bit array's length (a qint64) without checking it against the data; it
        // must be the column count anyway.
        qint64 bits = 0;
        if (!peek(in, &bits) || bits != columns.size())
            return false;
        in >> changes.modified;
    }
    return in.status() == QDataStream::Ok;
}

// What a state blob holds, read and checked; children only as their blobs.
struct State
{
    QString syntax;
    QString dataObject;
    qint32 current = 0;
    qint64 lastOrder = 0;
    Rows buffers[3];
    RowHolds holds;             // what the buffers' rows point at
    QList<QPair<QString, QByteArray>> children;
};

// Reads a whole blob, the children's blobs included, so that nothing is changed by a blob
// that turns out corrupt further on.
bool readState(const QByteArray &blob, State *s, int nesting)
{
    if (nesting > MaxNesting)
        return false;
    QDataStream in(blob);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic || version != Version)
        return false;
    in >> s->syntax >> s->dataObject >> s->current >> s->lastOrder;
    Definition def;
    if (in.status() != QDataStream::Ok || !orderInRange(s->lastOrder)
        || !fromSyntax(s->syntax, &def, nullptr))
        return false;
    const std::vector<CellKind> kinds = cellKindsOf(def.table.columns);
    for (Rows &rs : s->buffers) {
        quint32 n = 0;
        in >> n;
        if (in.status() != QDataStream::Ok)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            Row r;
            if (!readRow(in, &r, def.table.columns, kinds, s->holds))
                return false;
            rs.push_back(std::move(r));
        }
    }
    quint32 children = 0;
    in >> children;
    for (quint32 i = 0; i < children && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QByteArray child;
        in >> name >> child;
        State inner;
        if (in.status() != QDataStream::Ok || !readState(child, &inner, nesting + 1))
            return false;
        s->children.append({name, child});
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

QByteArray DataStore::getFullState() const
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << toSyntax(m_def) << m_dataObject << qint32(m_current) << m_lastOrder;
    for (const Rows *rs : {&m_primary, &m_filter, &m_delete}) {
        out << quint32(rs->size());
        for (const Row &r : *rs)
            writeRow(out, r);
    }
    out << quint32(m_children.size());
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        out << it.key() << it.value()->getFullState();
    return blob;
}

int DataStore::setFullState(const QByteArray &state)
{
    State s;
    if (!readState(state, &s, 0))
        return -1;

    Transaction *trans = m_trans;
    if (create(s.syntax) < 0)
        return -1;
    m_dataObject = s.dataObject;
    m_holds = std::move(s.holds);
    m_primary = std::move(s.buffers[0]);
    m_filter = std::move(s.buffers[1]);
    m_delete = std::move(s.buffers[2]);
    m_lastOrder = s.lastOrder;
    m_current = 0;
    setCurrent(std::clamp(int(s.current), 0, rowCount()));
    setTransObject(trans);
    for (const auto &[name, blob] : std::as_const(s.children)) {
        if (DataStore *child = m_children.value(name))
            child->setFullState(blob);
    }
    emit rowsChanged();
    return 1;
}

int DataStore::copyFrom(const DataStore &source)
{
    if (&source == this)
        return 1;
    Transaction *trans = m_trans;
    clearRows();
    m_def = source.m_def;
    m_expressions.clear();
    m_groupStarts.clear();
    setTransObject(nullptr);
    buildChildren();
    emit definitionChanged();
    m_dataObject = source.m_dataObject;
    // The tables of rows are shared until either store changes one; the rows' blocks and
    // changes, held here too, become read-only for both stores.
    m_holds.share(source.m_holds);
    for (Buffer b : {Buffer::Primary, Buffer::Filter, Buffer::Delete})
        rowsRef(b) = source.rows(b);
    m_lastOrder = source.m_lastOrder;
    m_current = 0;
    setCurrent(std::clamp(source.m_current, 0, rowCount()));
    setTransObject(trans);
    for (auto it = source.m_children.cbegin(); it != source.m_children.cend(); ++it) {
        if (DataStore *child = m_children.value(it.key()))
            child->copyFrom(*it.value());
    }
    emit rowsChanged();
    return 1;
}

int DataStore::shareRows(const DataStore &source)
{
    if (&source == this || source.columnCount() != columnCount())
        return -1;
    for (int c = 0; c < columnCount(); ++c) {
        if (source.m_def.table.columns[c].type != m_def.table.columns[c].type)
            return -1;
    }
    clearRows();
    m_holds.share(source.m_holds);
    m_primary = source.m_primary;
    m_lastOrder = source.m_lastOrder;
    setCurrent(rowCount() > 0 ? 1 : 0);
    emit rowsChanged();
    return 1;
}

int DataStore::rowsCopy(int start, int end, Buffer source, DataStore *target, int before, Buffer destination)
{
    const Rows &from = rows(source);
    if (!target || start < 1 || end < start || start > int(from.size()))
        return -1;
    if (target->columnCount() != columnCount())
        return -1;
    end = std::min(end, int(from.size()));
    const Rows &to = target->rows(destination);
    if (before < 1 || before > int(to.size()))
        before = int(to.size()) + 1;
    // The copies share their values with the source, and their changes (originals all NULL,
    // every column that holds a value changed) with each other, until they are changed: a copy
    // of many rows costs little more than its headers. Values hold the types of their columns,
    // so only a target whose column types differ needs to convert them.
    bool sameTypes = true;
    for (int c = 0; c < columnCount(); ++c)
        sameTypes = sameTypes && target->m_def.table.columns[c].type == m_def.table.columns[c].type;
    auto *valued = new RowChanges;
    valued->original = QList<QVariant>(columnCount());
    valued->modifiedWhereValued = true;
    target->m_holds.hold(valued);
    if (sameTypes)
        target->m_holds.share(m_holds);
    const std::vector<CellKind> kinds = sameTypes ? std::vector<CellKind>() : cellKindsOf(target->m_def.table.columns);
    const auto copyOf = [&](const Row &src) {
        Row r;
        if (sameTypes) {
            r.block = src.block;
            r.index = src.index;
        } else {
            QList<QVariant> values = src.values();
            for (int c = 0; c < columnCount(); ++c) {
                const ColumnType type = target->m_def.table.columns[c].type;
                QVariant v;
                if (!values.at(c).isValid() || values.at(c).typeId() == metaTypeOf(type))
                    continue;
                values[c] = coerceValue(values.at(c), type, &v) ? v : QVariant();
            }
            r = Row::fromValues(kinds, values, target->m_holds);
        }
        // A copy is a new row of the target, changed in every column that holds a value.
        r.status = ItemStatus::NewModified;
        r.changes = valued;
        return r;
    };
    Rows &into = target->rowsRef(destination);
    int at = before - 1;
    if (&into != &from && at == int(into.size())) {
        // Appended: each copy follows the target's last row.
        const std::size_t count = std::size_t(end - start + 1);
        into.reserve(into.size() + count);
        const Row *src = from.data() + (start - 1);
        qint64 order = target->m_lastOrder;
        for (std::size_t k = 0; k < count; ++k) {
            into.push_back(copyOf(src[k]));
            into.back().order = (order += OrderGap);
        }
        target->m_lastOrder = order;
    } else {
        // Put between rows: the copies are taken before any is placed, as the places move when
        // the rows are copied within their own buffer.
        Rows copies;
        copies.reserve(std::size_t(end - start + 1));
        for (int i = start; i <= end; ++i)
            copies.push_back(copyOf(from[std::size_t(i - 1)]));
        into.reserve(into.size() + copies.size());
        for (Row &r : copies)
            target->placeRow(destination, at++, std::move(r));
    }
    if (destination == Buffer::Primary && target->m_current == 0 && target->rowCount() > 0)
        target->setCurrent(1);
    emit target->rowsChanged();
    return 1;
}

} // namespace dw
