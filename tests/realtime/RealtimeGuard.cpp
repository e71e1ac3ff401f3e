/*
 * Replaces the C library's allocation, locking, waiting and sleeping calls with hooks that report
 * to flag and then pass the call on. The real-time mark belongs to one thread, while the count and
 * the first name are shared by all threads. Allocator hooks forward to the __libc_ names, the
 * others to pointers that next looks up and caches.
 */
#include "RealtimeGuard.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <semaphore.h>
#include <time.h>

extern "C"
{
    // The allocator hooks need names they can link to directly: dlsym may itself allocate, which
    // would lead back into malloc.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);
}

namespace rt
{
namespace
{
// A flag, not a depth: scopes must not be nested on one thread, since the end of the inner one
// clears the mark.
thread_local bool realtime = false;
std::atomic<int> count{ 0 };
std::atomic<const char*> first{ nullptr };

// With TARQUELL_RT_BACKTRACE set, the first violation prints where it came from.
void printBacktrace(const char* what)
{
    realtime = false; // the report itself may allocate
    void* frames[64];
    const int depth = backtrace(frames, 64);
    fprintf(stderr, "real-time violation: %s\n", what);
    backtrace_symbols_fd(frames, depth, 2);
    // Only a marked thread gets here through flag, so this restores the mark for the rest of its
    // scope.
    realtime = true;
}

void flag(const char* what)
{
    if (!realtime)
        return;
    // The exchange succeeds only while first is null, so later calls raise the count but keep the
    // name. Allocating, deleting and locking a std::mutex in one scope gives 3 and "malloc".
    const char* none = nullptr;
    if (first.compare_exchange_strong(none, what) && getenv("TARQUELL_RT_BACKTRACE") != nullptr)
        printBacktrace(what);
    count.fetch_add(1);
}

// The C library's own entry point behind one of ours, looked up on first use
// (static initialisers of other files may lock before this file's run).
template <typename Fn>
Fn next(std::atomic<Fn>& cache, const char* name)
{
    auto fn = cache.load(std::memory_order_acquire);
    if (fn == nullptr)
    {
        // RTLD_NEXT searches past this binary; a default lookup would find the hook itself and
        // recurse without end. Threads racing here store the same pointer.
        fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        cache.store(fn, std::memory_order_release);
    }
    return fn;
}

using MutexFn = int (*)(pthread_mutex_t*);
using CondWaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*);
using CondTimedWaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
using SemWaitFn = int (*)(sem_t*);
using SleepFn = int (*)(const timespec*, timespec*);

std::atomic<MutexFn> realMutexLock{ nullptr };
std::atomic<CondWaitFn> realCondWait{ nullptr };
std::atomic<CondTimedWaitFn> realCondTimedWait{ nullptr };
std::atomic<SemWaitFn> realSemWait{ nullptr };
std::atomic<SleepFn> realNanosleep{ nullptr };
} // namespace

ScopedRealtime::ScopedRealtime()
{
    realtime = true;
}

ScopedRealtime::~ScopedRealtime()
{
    realtime = false;
}

namespace
{
bool isFreeRecursiveLock(pthread_mutex_t* m)
{
    if ((m->__data.__kind & 3) != PTHREAD_MUTEX_RECURSIVE_NP)
        return false;
    // Trylock has no hook and never waits, so the probe is not counted. It also succeeds when the
    // calling thread already holds the lock, and the unlock gives back only the probe's own level.
    if (pthread_mutex_trylock(m) != 0)
        return false;
    pthread_mutex_unlock(m);
    return true;
}
} // namespace

Violations violations()
{
    return { count.load(), first.load() };
}

void resetViolations()
{
    // Two separate stores: reset while no marked thread is running.
    count = 0;
    first = nullptr;
}
} // namespace rt

extern "C"
{
    void* malloc(size_t size)
    {
        rt::flag("malloc");
        return __libc_malloc(size);
    }

    void* calloc(size_t n, size_t size)
    {
        rt::flag("calloc");
        return __libc_calloc(n, size);
    }

    void* realloc(void* p, size_t size)
    {
        rt::flag("realloc");
        return __libc_realloc(p, size);
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        rt::flag("aligned_alloc");
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        rt::flag("posix_memalign");
        *out = __libc_memalign(alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }

    void free(void* p)
    {
        // Freeing null releases nothing, so it is not a violation.
        if (p != nullptr)
            rt::flag("free");
        __libc_free(p);
    }

    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        // The mark is tested first, so unmarked threads skip the extra trylock.
        if (rt::realtime && !rt::isFreeRecursiveLock(m))
            rt::flag("pthread_mutex_lock");
        return rt::next(rt::realMutexLock, "pthread_mutex_lock")(m);
    }

    int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
    {
        rt::flag("pthread_cond_wait");
        return rt::next(rt::realCondWait, "pthread_cond_wait")(c, m);
    }

    int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* t)
    {
        rt::flag("pthread_cond_timedwait");
        return rt::next(rt::realCondTimedWait, "pthread_cond_timedwait")(c, m, t);
    }

    int sem_wait(sem_t* s)
    {
        rt::flag("sem_wait");
        return rt::next(rt::realSemWait, "sem_wait")(s);
    }

    int nanosleep(const timespec* t, timespec* remaining)
    {
        rt::flag("nanosleep");
        return rt::next(rt::realNanosleep, "nanosleep")(t, remaining);
    }
}
