/*
 * Charges an allocation to a budget before asking the system for it, and takes the charge back
 * when the system refuses. The innermost scope on the thread supplies the budgets: record
 * functions use its record budget, while reader and frame functions share its reader budget.
 * Refused record and frame requests also set the scope's stop flag; refused reader requests just
 * return null. Reader blocks keep their size in a header, whereas callers pass the sizes of record
 * and frame blocks.
 */
#include "memory_budget.h"

#include <cstdlib>
#include <cstring>

namespace word2 {

namespace {

thread_local AllocationScope *currentScope = nullptr;
thread_local AllocationTotals totals = {0, 0, 0, 0};

MemoryBudget *RecordBudget() { return currentScope ? currentScope->records : nullptr; }
MemoryBudget *ReaderBudget() { return currentScope ? currentScope->reader : nullptr; }

// A refusal by a budget, or by the system; either stops the part.
void *Refused(bool byBudget) {
    (byBudget ? totals.budgetRefusals : totals.systemRefusals) += 1;
    RequestStop();
    return nullptr;
}

// The reader's blocks carry their size in front, so a release gives back what
// was charged; the header keeps the block aligned for any type.
constexpr size_t ReaderHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

void NoteReaderUse(const MemoryBudget *budget) {
    if (budget && budget->used > totals.readerPeak) totals.readerPeak = budget->used;
}

}  // namespace

bool Charge(MemoryBudget *budget, size_t bytes) {
    if (!budget) return true;
    // Subtracting from the limit avoids a sum that could wrap, and the first test keeps the
    // subtraction itself from wrapping. With a limit of 100 and 90 used, 10 bytes fit and 11 are
    // refused.
    if (bytes > budget->limit || budget->used > budget->limit - bytes) return false;
    budget->used += bytes;
    return true;
}

void Refund(MemoryBudget *budget, size_t bytes) {
    if (budget) budget->used = bytes > budget->used ? 0 : budget->used - bytes;
}

AllocationScope::AllocationScope(MemoryBudget *recordBudget, MemoryBudget *readerBudget, bool *stop)
    : records(recordBudget), reader(readerBudget), stopRequested(stop), previous_(currentScope) {
    // Scopes must end in reverse order of their creation, on the same thread, as the destructor
    // simply puts back the scope saved here.
    currentScope = this;
}

AllocationScope::~AllocationScope() { currentScope = previous_; }

void RequestStop() {
    if (currentScope && currentScope->stopRequested) *currentScope->stopRequested = true;
}

void *AllocateRecordBytes(size_t size, bool zeroed) {
    MemoryBudget *budget = RecordBudget();
    size_t charge = ChargeFor(size);
    if (!Charge(budget, charge)) return Refused(true);
    void *block = zeroed ? std::calloc(1, size) : std::malloc(size);
    if (!block) {
        Refund(budget, charge);
        return Refused(false);
    }
    totals.recordBytes += charge;
    return block;
}

void *GrowRecordBytes(void *block, size_t oldSize, size_t newSize) {
    MemoryBudget *budget = RecordBudget();
    // The overhead cancels out when a block grows: going from 100 to 160 bytes costs 176 - 116 =
    // 60, while a null block costs the full 176.
    size_t charge = ChargeFor(newSize) - (block ? ChargeFor(oldSize) : 0);
    // A smaller size makes the difference above wrap to a huge number, so it is charged nothing;
    // the bytes given up are not refunded.
    if (newSize <= oldSize && block) charge = 0;
    if (!Charge(budget, charge)) return Refused(true);
    void *grown = std::realloc(block, newSize);
    if (!grown) {
        Refund(budget, charge);
        return Refused(false);
    }
    totals.recordBytes += charge;
    return grown;
}

bool ReserveRecordBytes(size_t bytes) {
    if (!Charge(RecordBudget(), bytes)) {
        Refused(true);
        return false;
    }
    totals.recordBytes += bytes;
    return true;
}

void *ReaderMalloc(size_t size) {
    MemoryBudget *budget = ReaderBudget();
    // The reader reports its own refusals, as running out of memory.
    if (size > SIZE_MAX - ReaderHeader || !Charge(budget, size + ReaderHeader)) {
        totals.budgetRefusals += 1;
        return nullptr;
    }
    auto *base = static_cast<unsigned char *>(std::malloc(size + ReaderHeader));
    if (!base) {
        Refund(budget, size + ReaderHeader);
        totals.systemRefusals += 1;
        return nullptr;
    }
    std::memcpy(base, &size, sizeof size);
    NoteReaderUse(budget);
    return base + ReaderHeader;
}

void *ReaderRealloc(void *block, size_t size) {
    if (!block) return ReaderMalloc(size);
    MemoryBudget *budget = ReaderBudget();
    auto *base = static_cast<unsigned char *>(block) - ReaderHeader;
    size_t old;
    std::memcpy(&old, base, sizeof old);
    if (size > SIZE_MAX - ReaderHeader || (size > old && !Charge(budget, size - old))) {
        totals.budgetRefusals += 1;
        return nullptr;
    }
    auto *grown = static_cast<unsigned char *>(std::realloc(base, size + ReaderHeader));
    if (!grown) {
        if (size > old) Refund(budget, size - old);
        totals.systemRefusals += 1;
        return nullptr;
    }
    // A shrink is refunded only once realloc has succeeded; after a failure the old block, its
    // header and its charge all still stand.
    if (size < old) Refund(budget, old - size);
    std::memcpy(grown, &size, sizeof size);
    NoteReaderUse(budget);
    return grown + ReaderHeader;
}

void ReaderFree(void *block) {
    if (!block) return;
    auto *base = static_cast<unsigned char *>(block) - ReaderHeader;
    size_t size;
    std::memcpy(&size, base, sizeof size);
    // The refund goes to the scope current now, so a block must be freed under the reader budget
    // it was charged to.
    Refund(ReaderBudget(), size + ReaderHeader);
    std::free(base);
}

void *AllocateFrameBytes(size_t size) {
    MemoryBudget *budget = ReaderBudget();
    size_t charge = ChargeFor(size);
    if (!Charge(budget, charge)) return Refused(true);
    void *block = std::malloc(size);
    if (!block) {
        Refund(budget, charge);
        return Refused(false);
    }
    NoteReaderUse(budget);
    return block;
}

void FreeFrameBytes(void *block, size_t size) {
    if (!block) return;
    // No header keeps the size, so it must be the one given to AllocateFrameBytes for the refund
    // to match the charge.
    Refund(ReaderBudget(), ChargeFor(size));
    std::free(block);
}

AllocationTotals &ThreadAllocationTotals() { return totals; }

}  // namespace word2
