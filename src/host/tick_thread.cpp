#include "host/tick_thread.h"

#include <errno.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "host/clock.h"
#include "host/host.h"

// The tick of millisecond m runs at the start of m on the monotonic clock (whose millisecond count
// is the firmware's clock). Most ticks have nothing to do: the thread sleeps until the next tick
// that has work (CLOCK_NextWork, published after every tick and by TICK_Reschedule when the main
// context arms a deadline) and leaves the ticks before it out. They would only have read the clock.
// A thread held up past its tick runs the ticks it missed back to back, each reading the clock
// afresh, as a timer that fires every millisecond would after a stall (and leaves out those that
// find nothing due).
//
// A thread that sleeps for milliseconds wakes up tens of microseconds after its time (more than
// one that wakes every millisecond, as the processor sleeps deeper). The thread therefore sleeps
// until a little before the tick and spins for the rest; the lead adapts so that about one wake in
// ten comes early enough to spin, which keeps both the lateness and the spinning small.
namespace {
enum MainState : int {
    RUNNING,  // the main thread may be running firmware code: ticks interrupt it by signal
    PARKED,   // the main thread is inside the toolkit or the audio library
    TICKING,  // the tick thread runs a tick while the main thread is parked
};

constexpr int64_t NS_PER_MS = 1000000;
constexpr uint32_t FIRST_TICK_MS = 100;
constexpr int32_t RESYNC_MS = 100;  // after a longer stall, do not replay every tick
constexpr int64_t MAX_LEAD_NS = 200000;
constexpr int64_t LEAD_STEP_NS = 1000;  // up by one step for a late wake, down by nine for an early one
constexpr int EARLY_STEPS = 9;

pthread_t main_thread;
pthread_t tick_thread;
std::atomic<int> main_state{RUNNING};
std::atomic<bool> stopping{false};
sem_t tick_done;
int tick_signal;
std::atomic<TickProbe> probe{nullptr};
uint32_t current_ms;          // written by the tick thread before each tick
int64_t current_deadline_ns;
// The millisecond of the next tick with work; the tick thread sleeps on it (a futex word).
std::atomic<uint32_t> due_ms;
static_assert(sizeof(due_ms) == sizeof(uint32_t), "a futex word is 32 bits");

int64_t mono_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

uint32_t ms_of(int64_t ns) { return static_cast<uint32_t>(ns / NS_PER_MS); }

// The monotonic time at which millisecond count ms begins (ms lies within 2^31 ms of now).
int64_t start_of(uint32_t ms, int64_t now_ns) {
    return (now_ns / NS_PER_MS + static_cast<int32_t>(ms - ms_of(now_ns))) * NS_PER_MS;
}

bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

uint32_t *futex_word() { return reinterpret_cast<uint32_t *>(&due_ms); }

// Sleeps until until_ns, or until due_ms no longer holds seen.
void sleep_on_due(uint32_t seen, int64_t until_ns) {
    const timespec t{static_cast<time_t>(until_ns / 1000000000), static_cast<long>(until_ns % 1000000000)};
    syscall(SYS_futex, futex_word(), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, seen, &t, nullptr, FUTEX_BITSET_MATCH_ANY);
}

// Tick context: after each tick.
void publish_next_work() { due_ms.store(CLOCK_NextWork(TICK_NowMs()), std::memory_order_release); }

void run_tick() {
    if (TickProbe p = probe.load(std::memory_order_relaxed)) p(current_ms, mono_ns() - current_deadline_ns);
    ALARMhandler();
    publish_next_work();
}

void on_tick_signal(int) {
    const int saved = errno;
    run_tick();
    sem_post(&tick_done);
    errno = saved;
}

void tick(uint32_t ms, int64_t now_ns) {
    current_ms = ms;
    current_deadline_ns = start_of(ms, now_ns);
    int expected = PARKED;
    if (main_state.compare_exchange_strong(expected, TICKING, std::memory_order_acquire)) {
        run_tick();
        main_state.store(PARKED, std::memory_order_release);
    } else {
        pthread_kill(main_thread, tick_signal);
        while (sem_wait(&tick_done) != 0 && errno == EINTR) {
        }
    }
}

// Ticks first .. first + count - 1 had nothing to do.
void report_left_out(uint32_t first, uint32_t count) {
    TickProbe p = probe.load(std::memory_order_relaxed);
    if (!p) return;
    for (uint32_t i = 0; i < count; i++) p(first + i, TICK_LEFT_OUT);
}

// How far before a tick the thread wakes; adapted after every timed sleep.
int64_t lead_ns = 30000;

void adapt_lead(bool woke_early) {
    lead_ns += woke_early ? -EARLY_STEPS * LEAD_STEP_NS : LEAD_STEP_NS;
    if (lead_ns < 0) lead_ns = 0;
    if (lead_ns > MAX_LEAD_NS) lead_ns = MAX_LEAD_NS;
}

void *tick_main(void *) {
    prctl(PR_SET_TIMERSLACK, 1UL);
    uint32_t last = due_ms.load() - 1;  // the last tick run or left out
    bool slept = false;                 // the thread woke from a sleep until the lead
    for (;;) {
        const uint32_t seen = due_ms.load(std::memory_order_acquire);
        const uint32_t due = before(last, seen) ? seen : last + 1;
        int64_t now = mono_ns();
        const int64_t at = start_of(due, now);
        if (now < at - lead_ns) {
            sleep_on_due(seen, at - lead_ns);  // on a new due_ms, look again
            if (stopping.load()) return nullptr;
            slept = true;
            continue;
        }
        if (slept) adapt_lead(now < at);
        slept = false;
        while (now < at) {
            __builtin_ia32_pause();
            now = mono_ns();
        }
        if (stopping.load()) return nullptr;
        report_left_out(last + 1, due - last - 1);
        // This tick, then the ticks missed while it ran late: each reads the clock as it is now, so
        // once nothing is due now the rest would do nothing and are left out.
        uint32_t ms = due;
        for (;;) {
            tick(ms, now);
            last = ms;
            now = mono_ns();
            const uint32_t now_ms = ms_of(now);
            if (!before(last, now_ms)) break;  // caught up
            if (static_cast<int32_t>(now_ms - last) > RESYNC_MS) {
                ms = now_ms;
            } else if (before(now_ms, due_ms.load(std::memory_order_acquire))) {
                report_left_out(last + 1, now_ms - last);
                last = now_ms;
                break;
            } else {
                ms = last + 1;
            }
        }
    }
}
}  // namespace

int TICK_Start(void) {
    main_thread = pthread_self();
    tick_signal = SIGRTMIN + 2;
    if (sem_init(&tick_done, 0, 0) != 0) return 0;
    struct sigaction sa {};
    sa.sa_handler = on_tick_signal;
    sa.sa_flags = SA_RESTART;
    sigfillset(&sa.sa_mask);
    if (sigaction(tick_signal, &sa, nullptr) != 0) return 0;
    due_ms.store(TICK_NowMs() + FIRST_TICK_MS);
    // The tick thread must never take its own signal.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, tick_signal);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    const int rc = pthread_create(&tick_thread, nullptr, tick_main, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (rc != 0) return 0;
    pthread_detach(tick_thread);
    return 1;
}

void TICK_Reschedule(void) {
    const uint32_t due = CLOCK_NextWork(TICK_NowMs());
    const uint32_t old = due_ms.exchange(due, std::memory_order_release);
    if (before(due, old)) syscall(SYS_futex, futex_word(), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

void TICK_Park(void) { main_state.store(PARKED, std::memory_order_release); }

void TICK_Unpark(void) {
    int expected = PARKED;
    while (!main_state.compare_exchange_weak(expected, RUNNING, std::memory_order_acquire)) {
        expected = PARKED;  // a tick is running on the tick thread: it ends within microseconds
    }
}

void TICK_Stop(void) {
    stopping.store(true);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, tick_signal);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
}

uint32_t TICK_NowMs(void) { return ms_of(mono_ns()); }

void TICK_SetProbe(TickProbe p) { probe.store(p); }
