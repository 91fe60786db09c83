// Memory budgets and the checked allocations that charge them. Each block, each
// definitions part and the XML reader of each part may hold a bounded number of
// bytes; an allocation beyond its budget, or one the system refuses, returns
// null and asks the part being read to stop, which the part streaming then
// turns into a malformed part. Budgets belong to a pass: the pass launcher sets
// the thread's allocation scope, so services on other threads never share one.
#ifndef ZD_WORD2_MEMORY_BUDGET_H
#define ZD_WORD2_MEMORY_BUDGET_H

#include <cstddef>
#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

constexpr size_t BlockBudgetBytes = ZD_WORD2_BLOCK_BUDGET;
constexpr size_t DefinitionsBudgetBytes = ZD_WORD2_DEFINITIONS_BUDGET;
constexpr size_t ReaderBudgetBytes = ZD_WORD2_XML_READER_BUDGET;

struct MemoryBudget {
    size_t limit;
    size_t used;
};

// What an allocation of `size` bytes is charged: its size and the allocator's
// own bookkeeping, so that millions of small records count as what they hold.
constexpr size_t AllocationOverhead = 16;
inline size_t ChargeFor(size_t size) {
    return size > SIZE_MAX - AllocationOverhead ? SIZE_MAX : size + AllocationOverhead;
}

// Adds bytes to the budget; false (and nothing added) beyond its limit. A null
// budget takes everything.
bool Charge(MemoryBudget *budget, size_t bytes);
void Refund(MemoryBudget *budget, size_t bytes);

// While a part is read: the budget its records go to, the XML reader's, and
// the flag a refused allocation sets. Scopes nest; the innermost one counts.
// Outside every scope allocations are checked but charged to no budget.
class AllocationScope {
public:
    AllocationScope(MemoryBudget *records, MemoryBudget *reader, bool *stopRequested);
    ~AllocationScope();
    AllocationScope(const AllocationScope &) = delete;
    AllocationScope &operator=(const AllocationScope &) = delete;

    MemoryBudget *records;
    MemoryBudget *reader;
    bool *stopRequested;

private:
    AllocationScope *previous_;
};

// Asks the part being read to stop (when a part is read at all).
void RequestStop();

// Record memory, charged to the scope's record budget and released with free:
// null, with the stop requested, when the budget or the system refuses it.
void *AllocateRecordBytes(size_t size, bool zeroed);
// Grows a record allocation (null block: a new one) of oldSize bytes to
// newSize; on refusal null, and the old block is left as it was.
void *GrowRecordBytes(void *block, size_t oldSize, size_t newSize);
// Charges the record budget for memory made later (an index over the records).
bool ReserveRecordBytes(size_t bytes);

// The XML reader's memory and the element frames, charged to the scope's
// reader budget and given back when released.
void *ReaderMalloc(size_t size);
void *ReaderRealloc(void *block, size_t size);
void ReaderFree(void *block);
void *AllocateFrameBytes(size_t size);
void FreeFrameBytes(void *block, size_t size);

// What this thread's allocations have been charged so far, for tests and
// measurements: record bytes in total, the reader's highest use, and the
// allocations refused by a budget and by the system.
struct AllocationTotals {
    uint64_t recordBytes;
    size_t readerPeak;
    uint64_t budgetRefusals;
    uint64_t systemRefusals;
};
AllocationTotals &ThreadAllocationTotals();

}  // namespace word2

#endif
