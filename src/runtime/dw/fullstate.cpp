// The full state of a DataStore as one blob, and copying rows between stores.
#include "runtime/dw/datastore.h"

#include "runtime/dw/syntax.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

constexpr quint32 Magic = 0x51445753;   // "QDWS"
constexpr quint16 Version = 1;

void writeRow(QDataStream &out, const Row &r)
{
    out << r.values << qint32(r.status) << r.order << r.selected << bool(r.changes);
    if (r.changes)
        out << r.changes->original << r.changes->modified;
}

bool readRow(QDataStream &in, Row *r, int columns)
{
    qint32 status = 0;
    bool hasChanges = false;
    in >> r->values >> status >> r->order >> r->selected >> hasChanges;
    if (hasChanges) {
        r->changes = std::make_unique<RowChanges>();
        in >> r->changes->original >> r->changes->modified;
        if (r->changes->original.size() != columns || r->changes->modified.size() != columns)
            return false;
    }
    if (status < 0 || status > 3 || r->values.size() != columns)
        return false;
    r->status = ItemStatus(status);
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
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    QString syntax, dataObject;
    qint32 current = 0;
    qint64 lastOrder = 0;
    in >> magic >> version;
    if (magic != Magic || version != Version)
        return -1;
    in >> syntax >> dataObject >> current >> lastOrder;
    Definition def;
    if (in.status() != QDataStream::Ok || !fromSyntax(syntax, &def, nullptr))
        return -1;
    const int columns = int(def.table.columns.size());
    Rows buffers[3];
    for (Rows &rs : buffers) {
        quint32 n = 0;
        in >> n;
        if (in.status() != QDataStream::Ok)
            return -1;
        for (quint32 i = 0; i < n; ++i) {
            Row r;
            if (!readRow(in, &r, columns))
                return -1;
            rs.push_back(std::move(r));
        }
    }
    quint32 children = 0;
    in >> children;
    QList<QPair<QString, QByteArray>> childStates;
    for (quint32 i = 0; i < children && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QByteArray blob;
        in >> name >> blob;
        childStates.append({name, blob});
    }
    if (in.status() != QDataStream::Ok)
        return -1;

    Transaction *trans = m_trans;
    if (create(syntax) < 0)
        return -1;
    m_dataObject = dataObject;
    m_primary = std::move(buffers[0]);
    m_filter = std::move(buffers[1]);
    m_delete = std::move(buffers[2]);
    m_lastOrder = lastOrder;
    m_current = 0;
    setCurrent(std::clamp(int(current), 0, rowCount()));
    setTransObject(trans);
    for (const auto &[name, blob] : std::as_const(childStates)) {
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
    for (Buffer b : {Buffer::Primary, Buffer::Filter, Buffer::Delete}) {
        const Rows &from = source.rows(b);
        Rows &to = rowsRef(b);
        to.reserve(from.size());
        for (const Row &r : from)
            to.push_back(r.clone());
    }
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
    // The copies share their values with the source, and their originals (all NULL) with each
    // other, until they are changed: a copy of many rows costs little more than its headers.
    const QList<QVariant> nulls(columnCount());
    Rows copies;
    copies.reserve(std::size_t(end - start + 1));
    for (int i = start; i <= end; ++i) {
        const Row &src = from[std::size_t(i - 1)];
        Row r;
        r.values = src.values;
        QBitArray modified(columnCount());
        for (int c = 0; c < columnCount(); ++c) {
            const QVariant &value = r.values.at(c);
            if (!value.isValid())
                continue;
            modified.setBit(c);
            const ColumnType type = target->m_def.table.columns[c].type;
            QVariant v;
            if (value.typeId() != columnMetaType(type) && coerceValue(value, type, &v))
                r.values[c] = v;
        }
        // A copy is a new row of the target, changed in every column that holds a value.
        r.status = ItemStatus::NewModified;
        if (modified.count(true) > 0) {
            r.changes = std::make_unique<RowChanges>();
            r.changes->original = nulls;
            r.changes->modified = std::move(modified);
        }
        copies.push_back(std::move(r));
    }
    int at = before - 1;
    for (Row &r : copies)
        target->placeRow(destination, at++, std::move(r));
    if (destination == Buffer::Primary && target->m_current == 0 && target->rowCount() > 0)
        target->setCurrent(1);
    emit target->rowsChanged();
    return 1;
}

} // namespace dw
