#pragma once
// Routines: C++20 coroutines owned by a component. A routine started with
// Component::startRoutine runs at once up to its first wait, then resumes in
// the routine step of a later frame:
//   co_await nextFrame();   // the next frame, after all updates and delayed calls
//   co_await seconds(t);    // the first frame at which t seconds of game time have passed
// Coroutine frames come from a recycling pool, so a routine started every few
// frames costs no heap allocation once the pool has warmed up.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

struct RoutineSlot;

class Routine {
public:
    struct promise_type {
        RoutineSlot* slot = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();  // never started
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() {
    return {};
}
inline SecondsAwaiter seconds(double s) {
    return {s};
}

}  // namespace engine
