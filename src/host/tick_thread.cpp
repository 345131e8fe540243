#include "host/tick_thread.h"

#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>

#include <atomic>

#include "host/host.h"

namespace {
enum MainState : int {
    RUNNING,  // the main thread may be running firmware code: ticks interrupt it by signal
    PARKED,   // the main thread is inside the toolkit or the audio library
    TICKING,  // the tick thread runs a tick while the main thread is parked
};

constexpr int64_t NS_PER_MS = 1000000;
constexpr int64_t FIRST_TICK_NS = 100 * NS_PER_MS;
constexpr int64_t RESYNC_NS = 100 * NS_PER_MS;  // after a longer stall, do not replay every tick

pthread_t main_thread;
pthread_t tick_thread;
std::atomic<int> main_state{RUNNING};
std::atomic<bool> stopping{false};
sem_t tick_done;
int tick_signal;
std::atomic<void (*)(int64_t)> probe{nullptr};
int64_t current_deadline_ns;  // written by the tick thread before each tick

int64_t mono_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void run_tick() {
    if (void (*p)(int64_t) = probe.load(std::memory_order_relaxed)) p(mono_ns() - current_deadline_ns);
    ALARMhandler();
}

void on_tick_signal(int) {
    const int saved = errno;
    run_tick();
    sem_post(&tick_done);
    errno = saved;
}

void *tick_main(void *) {
    prctl(PR_SET_TIMERSLACK, 1UL);
    int64_t next = mono_ns() + FIRST_TICK_NS;
    for (;;) {
        const timespec t{static_cast<time_t>(next / 1000000000), static_cast<long>(next % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
        if (stopping.load()) return nullptr;
        current_deadline_ns = next;
        int expected = PARKED;
        if (main_state.compare_exchange_strong(expected, TICKING, std::memory_order_acquire)) {
            run_tick();
            main_state.store(PARKED, std::memory_order_release);
        } else {
            pthread_kill(main_thread, tick_signal);
            while (sem_wait(&tick_done) != 0 && errno == EINTR) {
            }
        }
        next += NS_PER_MS;
        const int64_t now = mono_ns();
        if (now - next > RESYNC_NS) next = now;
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

uint32_t TICK_NowMs(void) { return static_cast<uint32_t>(mono_ns() / NS_PER_MS); }

void TICK_SetProbe(void (*p)(int64_t)) { probe.store(p); }
