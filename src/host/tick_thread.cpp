#include "host/tick_thread.h"

#include <errno.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "host/clock.h"
#include "host/host.h"

// The tick of millisecond m is due at the start of m on the monotonic clock (whose millisecond
// count is the firmware's clock). Most ticks have nothing to do: the tick thread sleeps until the
// next one that has work (CLOCK_NextWork) and leaves out the ticks before it.
//
// While the main thread is parked in the toolkit, a tick without protocol work changes nothing
// anyone can see before the firmware runs again (unless a mixer pass can beep, CLOCK_MayPutOffTicks):
// the thread then sleeps until the protocol's next call, and the ticks put off meanwhile run just
// before anything could look at them, each as it would have run at its time (CLOCK_RunLateTicks):
// before that protocol call, when the main thread leaves the toolkit (TICK_Unpark), or before an
// input event reaches the controls (TICK_CatchUp). At most CLOCK_PUT_OFF_MS are put off.
//
// Whoever runs ticks holds the tick role: the tick thread (main thread parked, state TICKING), the
// main thread itself as it leaves the toolkit or takes an input event (also TICKING), or the main
// thread in the tick signal's handler (RUNNING: the tick interrupts it as a timer interrupt would).
// A thread held up past its tick runs the ticks it missed the same way, each as it would have run.
//
// A thread that sleeps for milliseconds wakes up tens of microseconds after its time (more than
// one that wakes every millisecond, as the processor sleeps deeper). The thread therefore sleeps
// until a little before the tick and spins for the rest; the lead adapts so that about one wake in
// ten comes early enough to spin, which keeps both the lateness and the spinning small.
namespace {
enum MainState : int {
    RUNNING,  // the main thread may be running firmware code: ticks interrupt it by signal
    PARKED,   // the main thread is inside the toolkit or the audio library
    TICKING,  // a thread runs ticks while the main thread runs no firmware code
};

constexpr int64_t NS_PER_MS = 1000000;
constexpr uint32_t FIRST_TICK_MS = 100;
constexpr int64_t MAX_LEAD_NS = 200000;
constexpr int64_t LEAD_STEP_NS = 1000;  // up by one step for a late wake, down by nine for an early one
constexpr int EARLY_STEPS = 9;

pthread_t main_thread;
pthread_t tick_thread;
std::atomic<int> main_state{RUNNING};
std::atomic<bool> may_put_off{false};  // set by the main thread as it parks
std::atomic<bool> stopping{false};
sem_t tick_done;
int tick_signal;
std::atomic<TickProbe> probe{nullptr};
// When the tick thread looks next (a futex word it sleeps on), and the tick it last went to sleep
// for (a main thread that leaves the toolkit wakes it when that is too late).
std::atomic<uint32_t> due_ms;
std::atomic<uint32_t> sleeping_until;
static_assert(sizeof(due_ms) == sizeof(uint32_t), "a futex word is 32 bits");
// The last millisecond whose tick ran, was left out or is due no more; written by the holder of
// the tick role.
std::atomic<uint32_t> last_ms;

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

void wake_tick_thread() { syscall(SYS_futex, futex_word(), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0); }

// ---- Running ticks (by the holder of the tick role) ----

// What the probe is told of the ticks of one run: those before on_time_from were put off.
uint32_t on_time_from;
uint32_t next_unreported;

void report_up_to(TickProbe p, uint32_t ms) {
    for (; before(next_unreported, ms); next_unreported++) p(next_unreported, TICK_LEFT_OUT);
}

void tick_ran(uint32_t ms) {
    TickProbe p = probe.load(std::memory_order_relaxed);
    if (!p) return;
    report_up_to(p, ms);
    p(ms, before(ms, on_time_from) ? TICK_PUT_OFF : mono_ns() - start_of(ms, mono_ns()));
    next_unreported = ms + 1;
}

// Runs every tick owed up to millisecond up_to, each as it would have run, and says when the
// tick thread looks next.
void run_owed(uint32_t up_to, uint32_t on_time) {
    const uint32_t last = last_ms.load(std::memory_order_relaxed);
    if (!before(last, up_to)) return;
    on_time_from = on_time;
    next_unreported = last + 1;
    CLOCK_RunLateTicks(last + 1, up_to, tick_ran);
    if (TickProbe p = probe.load(std::memory_order_relaxed)) report_up_to(p, up_to + 1);
    last_ms.store(up_to, std::memory_order_release);
    due_ms.store(CLOCK_NextWork(up_to + 1), std::memory_order_release);
}

void on_tick_signal(int) {
    const int saved = errno;
    const uint32_t now = TICK_NowMs();
    run_owed(now, last_ms.load(std::memory_order_relaxed) + 1);
    sem_post(&tick_done);
    errno = saved;
}

// The tick thread holds the role, the main thread parked.
void tick_while_parked() {
    const uint32_t last = last_ms.load(std::memory_order_relaxed);
    const uint32_t now = TICK_NowMs();
    if (!before(last, now)) return;  // the main thread ran them meanwhile
    if (may_put_off.load(std::memory_order_acquire)) {
        const uint32_t call = CLOCK_NextProtocolCall(last + 1);
        const uint32_t limit = last + CLOCK_PUT_OFF_MS;
        if (before(now, call) && before(now, limit)) {
            due_ms.store(before(call, limit) ? call : limit, std::memory_order_release);
            return;
        }
        run_owed(now, before(call, limit) ? call : limit);
        return;
    }
    run_owed(now, last + 1);
}

// Takes the tick role from a parked main thread: false when the main thread runs firmware code.
bool take_role_from_parked() {
    int expected = PARKED;
    while (!main_state.compare_exchange_weak(expected, TICKING, std::memory_order_acquire)) {
        if (expected == RUNNING) return false;
        expected = PARKED;  // the other thread runs ticks: it is done within microseconds
        sched_yield();
    }
    return true;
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
    bool slept = false;  // the thread woke from a sleep until the lead
    for (;;) {
        const uint32_t seen = due_ms.load(std::memory_order_acquire);
        const uint32_t last = last_ms.load(std::memory_order_acquire);
        const uint32_t due = before(last, seen) ? seen : last + 1;
        int64_t now = mono_ns();
        const int64_t at = start_of(due, now);
        if (now < at - lead_ns) {
            sleeping_until.store(due, std::memory_order_release);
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
        if (take_role_from_parked()) {
            tick_while_parked();
            main_state.store(PARKED, std::memory_order_release);
        } else {
            pthread_kill(main_thread, tick_signal);
            while (sem_wait(&tick_done) != 0 && errno == EINTR) {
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
    const uint32_t first = TICK_NowMs() + FIRST_TICK_MS;
    last_ms.store(first - 1);
    due_ms.store(first);
    sleeping_until.store(first);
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
    if (before(due, old)) wake_tick_thread();
}

void TICK_Park(void) {
    may_put_off.store(CLOCK_MayPutOffTicks() != 0, std::memory_order_relaxed);
    main_state.store(PARKED, std::memory_order_release);
}

void TICK_Unpark(void) {
    int expected = PARKED;
    while (!main_state.compare_exchange_weak(expected, TICKING, std::memory_order_acquire)) {
        expected = PARKED;  // a tick is running on the tick thread: it ends within microseconds
        sched_yield();
    }
    const uint32_t now = TICK_NowMs();
    run_owed(now, now + 1);
    main_state.store(RUNNING, std::memory_order_release);
    // The tick thread may sleep past the next tick, which must now interrupt the firmware on time.
    if (before(due_ms.load(std::memory_order_acquire), sleeping_until.load(std::memory_order_acquire))) wake_tick_thread();
}

void TICK_CatchUp(void) {
    int expected = PARKED;
    if (!main_state.compare_exchange_strong(expected, TICKING, std::memory_order_acquire)) {
        if (expected == RUNNING) return;
        while (!main_state.compare_exchange_weak(expected, TICKING, std::memory_order_acquire)) {
            expected = PARKED;
            sched_yield();
        }
    }
    const uint32_t now = TICK_NowMs();
    run_owed(now, now + 1);
    main_state.store(PARKED, std::memory_order_release);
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
