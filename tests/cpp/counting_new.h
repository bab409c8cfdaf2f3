#pragma once

// Replaces the global operator new and delete of the executable so that
// every allocation of the process through operator new is counted, and
// those on threads other than a chosen one apart. It defines the
// replacements: include it in one source file of a test executable only.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>

// With the replacements in sight, the compiler takes every new and delete of
// the file that includes this for a mismatched pair; they are not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
// Allocations on threads other than this one, when it is set.
std::thread::id g_allocatingThread;
std::atomic<long> g_otherThreadAllocations{0};

void countAllocation()
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_allocatingThread != std::thread::id() && std::this_thread::get_id() != g_allocatingThread) {
        g_otherThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

// The plain forms and the aligned ones, which the domain's buffers take.
void* operator new(std::size_t size)
{
    countAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align)
{
    countAllocation();
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a + (size ? 0 : a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
