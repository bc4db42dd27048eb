#pragma once

#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"

#include <QVarLengthArray>

#include <memory>
#include <utility>
#include <vector>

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

    // Moves the scope to another row, so that a loop over many rows makes one scope.
    void moveTo(const Row *row, int rowNumber)
    {
        m_row = row;
        m_rowNumber = rowNumber;
        m_computed.clear();
        // Clearing an empty QVarLengthArray still goes through its reallocation; a filter or
        // find over many rows moves the scope once per row.
        if (!m_read.isEmpty())
            m_read.clear();
    }

    const QVariant &column(int index) const override
    {
        static const QVariant null;
        if (!m_row)
            return null;
        if (index < m_columns) {
            // A column is read out of the row's block once per row, as a view, and kept here
            // while the scope stays on the row, so that the reference stays valid. The few
            // columns an expression reads fit without a heap block: a scope is made for every
            // evaluation the control and the print path ask for.
            for (const auto &[read, value] : m_read) {
                if (read == index)
                    return value;
            }
            if (m_read.size() < m_read.capacity()) {
                m_read.append({index, m_row->view(index)});
                return m_read.back().second;
            }
            m_computed.push_back(std::make_unique<QVariant>(m_row->view(index)));
            return *m_computed.back();
        }
        // A computed value lives as long as this scope, so that references to it stay valid
        // while the expression that asked for it runs.
        m_computed.push_back(std::make_unique<QVariant>(compute(index - m_columns)));
        return *m_computed.back();
    }
    const Row *storedRow() const override { return m_row; }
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
    // Allocated only when a computed value is asked for: a scope is made for every row.
    mutable std::vector<std::unique_ptr<QVariant>> m_computed;
    // The columns read of the row so far. Never grown past its own room, so that the
    // references handed out stay valid; more columns than that go to m_computed.
    mutable QVarLengthArray<std::pair<int, QVariant>, 16> m_read;
};

} // namespace dw
