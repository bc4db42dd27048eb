#pragma once

#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"

namespace dw {

// What an expression sees of one row of a DataStore: its columns (indexes 0..n-1), the
// store's compute objects (n and up), its status, the current row and the page functions.
class RowScope final : public RowContext
{
public:
    RowScope(const DataStore &store, const Row *row, int rowNumber)
        : m_store(store), m_row(row), m_rowNumber(rowNumber),
          m_columns(int(store.m_def.table.columns.size()))
    {
    }

    QVariant column(int index) const override
    {
        if (!m_row)
            return {};
        if (index < m_columns)
            return m_row->values.at(index);
        return compute(index - m_columns);
    }
    int row() const override { return m_rowNumber; }
    bool isRowNew() const override { return m_row && m_row->isNew(); }
    int currentRow() const override { return m_store.m_current; }
    int page() const override
    {
        return m_store.m_pages.page ? m_store.m_pages.page(m_rowNumber) : 1;
    }
    int pageCount() const override
    {
        return m_store.m_pages.pageCount ? m_store.m_pages.pageCount() : 1;
    }

private:
    QVariant compute(int k) const
    {
        const QList<int> computes = m_store.m_def.computeObjects();
        if (k < 0 || k >= computes.size() || m_depth > 16)
            return {};
        const auto e = m_store.parsed(m_store.m_def.objects[computes[k]].expression);
        if (!e)
            return {};
        ++m_depth;
        const QVariant v = e->evaluate(*this);
        --m_depth;
        return v;
    }

    const DataStore &m_store;
    const Row *m_row;
    int m_rowNumber;
    int m_columns;
    mutable int m_depth = 0;
};

} // namespace dw
