#pragma once

#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"

#include <algorithm>
#include <memory>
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
        // The views of the row before are stale from now on.
        if (++m_generation == 0) {
            std::fill(m_readIn.begin(), m_readIn.end(), 0);
            m_generation = 1;
        }
    }

    const QVariant &column(int index) const override
    {
        static const QVariant null;
        if (!m_row)
            return null;
        if (index < m_columns) {
            // A row's values are read out of its block as views once per row and column, and
            // kept here while the scope stays on the row, so that the reference stays valid.
            if (m_values.empty()) {
                m_values.resize(std::size_t(m_columns));
                m_readIn.assign(std::size_t(m_columns), 0);
            }
            const auto c = std::size_t(index);
            if (m_readIn[c] != m_generation) {
                m_values[c] = m_row->view(index);
                m_readIn[c] = m_generation;
            }
            return m_values[c];
        }
        // A computed value lives as long as this scope, so that references to it stay valid
        // while the expression that asked for it runs.
        m_computed.push_back(std::make_unique<QVariant>(compute(index - m_columns)));
        return *m_computed.back();
    }
    bool columnText(int index, QStringView *text, bool *isNull) const override
    {
        return m_row && index < m_columns && m_row->text(index, text, isNull);
    }
    bool columnIsNull(int index, bool *isNull) const override
    {
        if (!m_row || index >= m_columns)
            return false;
        *isNull = m_row->isNull(index);
        return true;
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
    // Allocated only when a computed value is asked for: a scope is made for every row.
    mutable std::vector<std::unique_ptr<QVariant>> m_computed;
    // The values read of the row so far, each valid where m_readIn holds m_generation.
    mutable std::vector<QVariant> m_values;
    mutable std::vector<quint32> m_readIn;
    quint32 m_generation = 1;
};

} // namespace dw
