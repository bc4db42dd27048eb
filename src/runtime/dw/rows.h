#pragma once

#include "runtime/dw/huge_page_allocator.h"
#include "runtime/dw/row.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace dw {

// A table of row headers: one buffer of a store, or rows on their way into one. Copies of a
// table share it until one of them changes it, so that a store copied whole (the preview's
// copy of a list) costs nothing until it is sorted, filtered or changed. A table can also hold
// only the first rows of a shared one (a print copy without the list's blank rows at its end).
// Reading through a const table never unshares it; any other access takes the table for its
// own first.
class Rows
{
public:
    using value_type = Row;
    using iterator = Row *;
    using const_iterator = const Row *;

    Rows() = default;
    Rows(const Rows &) = default;
    Rows &operator=(const Rows &) = default;
    Rows(Rows &&other) noexcept
        : m_table(std::move(other.m_table)), m_size(std::exchange(other.m_size, 0))
    {
    }
    Rows &operator=(Rows &&other) noexcept
    {
        m_table = std::move(other.m_table);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const Row &operator[](std::size_t i) const { return (*m_table)[i]; }
    const Row *data() const { return m_table ? m_table->data() : nullptr; }
    const Row *begin() const { return data(); }
    const Row *end() const { return data() + size(); }
    const Row &back() const { return (*m_table)[m_size - 1]; }

    Row &operator[](std::size_t i) { return own()[i]; }
    Row *data() { return own().data(); }
    Row *begin() { return data(); }
    Row *end() { return data() + size(); }
    Row &back() { return own().back(); }

    void push_back(const Row &row)
    {
        own().push_back(row);
        ++m_size;
    }
    void reserve(std::size_t n) { own().reserve(n); }
    // Fewer rows than held are the first rows of the same table, still shared.
    void resize(std::size_t n)
    {
        if (n > m_size || !m_table || m_table.use_count() == 1)
            own().resize(n);
        m_size = n;
    }
    Row *insert(const Row *at, const Row &row)
    {
        const std::ptrdiff_t i = at - std::as_const(*this).data();
        Table &t = own();
        ++m_size;
        return &*t.insert(t.begin() + i, row);
    }
    Row *erase(const Row *at)
    {
        const std::ptrdiff_t i = at - std::as_const(*this).data();
        Table &t = own();
        --m_size;
        return t.data() + (t.erase(t.begin() + i) - t.begin());
    }
    // A table of its own keeps its room for the rows that come next.
    void clear()
    {
        if (m_table && m_table.use_count() == 1)
            m_table->clear();
        else
            m_table.reset();
        m_size = 0;
    }

private:
    using Table = std::vector<Row, HugePageAllocator<Row>>;

    // The table for writing, holding exactly this table's rows.
    Table &own()
    {
        if (!m_table)
            m_table = std::make_shared<Table>();
        else if (m_table.use_count() > 1)
            m_table = std::make_shared<Table>(m_table->begin(), m_table->begin() + std::ptrdiff_t(m_size));
        else if (m_table->size() != m_size)
            m_table->resize(m_size);
        return *m_table;
    }

    std::shared_ptr<Table> m_table;
    std::size_t m_size = 0;  // the rows of m_table this holds: its first ones
};

} // namespace dw
