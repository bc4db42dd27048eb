#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace dw {

// An allocator for the large arrays of a store (its rows, a sort's keys): a block of 16 MB or
// more is aligned to and asks the kernel for huge pages, smaller ones come from the usual
// heap. A store of a million rows holds a row table of about 50 MB that a sort reads in a
// random order and writes anew; in 4 KB pages each of those reads misses the address cache
// and each new page faults on its first write, which cost as much as the sort itself.
// The blocks come from malloc (aligned_alloc), so that the heap's figures still count them.
template<class T>
class HugePageAllocator
{
public:
    using value_type = T;

    HugePageAllocator() = default;
    template<class U>
    HugePageAllocator(const HugePageAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < Threshold)
            return std::allocator<T>().allocate(n);
        const std::size_t rounded = (bytes + PageSize - 1) / PageSize * PageSize;
        void *p = std::aligned_alloc(PageSize, rounded);
        if (!p)
            throw std::bad_alloc();
        // Advice only: where the kernel has no huge pages to give, the block works as it is.
        madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<T *>(p);
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < Threshold)
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }

    template<class U>
    bool operator==(const HugePageAllocator<U> &) const noexcept
    {
        return true;
    }

private:
    static constexpr std::size_t PageSize = std::size_t(2) << 20;
    static constexpr std::size_t Threshold = std::size_t(16) << 20;
};

} // namespace dw
