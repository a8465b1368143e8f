// Preloaded into the game (LD_PRELOAD) by the window benchmark: stamps every
// frame's phases on the monotonic clock from the SDL calls the frame loop
// makes, and writes them, with the peak resident memory, when the game exits.
// The game itself is not changed or rebuilt for it.
//
// A frame, as the loop calls SDL: SDL_PollEvent until it returns 0 (events),
// the world steps, SDL_GL_GetDrawableSize (drawing begins), the renderer
// submits, SDL_GL_SwapWindow presents, then the frame pacer may sleep until
// the next SDL_PollEvent. With a software rasteriser the wait for its threads
// lands in drawing or in the swap, wherever the driver first needs the pixels.
// Start-up is marked by the first SDL_InitSubSystem (the window opens) and
// the GL context made.
//
// Environment: LR_FRAMECLOCK_OUT (file to write; nothing is recorded without
// it) and LR_FRAMECLOCK_STOP (a file whose appearance ends the game at the
// next frame, through an SDL_QUIT event).
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Frame {
    double pollStart = 0, pollEnd = 0, drawStart = 0, swapStart = 0, swapEnd = 0;
};

enum class Phase { BetweenFrames, Polling, Stepping, Drawing };

struct Clock {
    bool on = false;
    double loadedAt = 0;
    std::string outFile, stopFile;
    std::vector<Frame> frames;
    Frame current;
    Phase phase = Phase::BetweenFrames;
    bool quitSent = false;
    std::string renderer;

    int (*realPollEvent)(SDL_Event*) = nullptr;
    void (*realDrawableSize)(SDL_Window*, int*, int*) = nullptr;
    void (*realSwap)(SDL_Window*) = nullptr;
    void* (*realProcAddress)(const char*) = nullptr;
    int (*realSetSwapInterval)(int) = nullptr;
    int (*realInitSubSystem)(Uint32) = nullptr;
    SDL_GLContext (*realCreateContext)(SDL_Window*) = nullptr;
    double windowOpening = 0, contextMade = 0;
    // The last swap interval the game asked for and SDL's answer (0: taken).
    int swapIntervalAsked = -100, swapIntervalAnswer = -100;
};

Clock& frameClock() {
    static Clock c;
    return c;
}

template <typename F>
void resolve(F*& fn, const char* name) {
    if (!fn) fn = reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
    if (!fn) {
        std::fprintf(stderr, "frameclock: cannot find %s\n", name);
        std::abort();
    }
}

long peakResidentKb() {
    // VmHWM is the resident high-water mark of this process alone.
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
        if (kb >= 0) return kb;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void readRendererName(Clock& c) {
    resolve(c.realProcAddress, "SDL_GL_GetProcAddress");
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    if (auto get = reinterpret_cast<GetString>(c.realProcAddress("glGetString")))
        if (const unsigned char* s = get(kGlRenderer))
            c.renderer = reinterpret_cast<const char*>(s);
}

__attribute__((constructor)) void start() {
    Clock& c = frameClock();
    c.loadedAt = now();
    const char* out = std::getenv("LR_FRAMECLOCK_OUT");
    if (!out || !*out) return;
    c.on = true;
    c.outFile = out;
    if (const char* stop = std::getenv("LR_FRAMECLOCK_STOP")) c.stopFile = stop;
    c.frames.reserve(1 << 16);
}

__attribute__((destructor)) void finish() {
    Clock& c = frameClock();
    if (!c.on) return;
    FILE* f = std::fopen(c.outFile.c_str(), "w");
    if (!f) return;
    std::fprintf(f,
                 "frameclock 1\nloaded %.9f\nwindow %.9f %.9f\npeak_rss_kb %ld\nswap_interval %d "
                 "%d\nrenderer %s\nframes %zu\n",
                 c.loadedAt, c.windowOpening, c.contextMade, peakResidentKb(), c.swapIntervalAsked,
                 c.swapIntervalAnswer, c.renderer.c_str(), c.frames.size());
    for (const Frame& fr : c.frames)
        std::fprintf(f, "%.9f %.9f %.9f %.9f %.9f\n", fr.pollStart, fr.pollEnd, fr.drawStart,
                     fr.swapStart, fr.swapEnd);
    std::fclose(f);
}

}  // namespace

extern "C" {

int SDL_PollEvent(SDL_Event* event) {
    Clock& c = frameClock();
    resolve(c.realPollEvent, "SDL_PollEvent");
    if (!c.on) return c.realPollEvent(event);
    if (c.phase == Phase::BetweenFrames) {
        c.current = Frame{};
        c.current.pollStart = now();
        c.phase = Phase::Polling;
        if (!c.quitSent && !c.stopFile.empty() && access(c.stopFile.c_str(), F_OK) == 0) {
            c.quitSent = true;
            if (event) {
                std::memset(event, 0, sizeof *event);
                event->type = SDL_QUIT;
                return 1;
            }
        }
    }
    const int got = c.realPollEvent(event);
    if (!got && c.phase == Phase::Polling) {
        c.current.pollEnd = now();
        c.phase = Phase::Stepping;
    }
    return got;
}

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    Clock& c = frameClock();
    resolve(c.realDrawableSize, "SDL_GL_GetDrawableSize");
    if (c.on && c.phase == Phase::Stepping) {
        c.current.drawStart = now();
        c.phase = Phase::Drawing;
    }
    c.realDrawableSize(window, w, h);
}

int SDL_InitSubSystem(Uint32 flags) {
    Clock& c = frameClock();
    resolve(c.realInitSubSystem, "SDL_InitSubSystem");
    if (c.windowOpening == 0) c.windowOpening = now();
    return c.realInitSubSystem(flags);
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    Clock& c = frameClock();
    resolve(c.realCreateContext, "SDL_GL_CreateContext");
    SDL_GLContext context = c.realCreateContext(window);
    if (c.contextMade == 0) c.contextMade = now();
    return context;
}

int SDL_GL_SetSwapInterval(int interval) {
    Clock& c = frameClock();
    resolve(c.realSetSwapInterval, "SDL_GL_SetSwapInterval");
    const int answer = c.realSetSwapInterval(interval);
    c.swapIntervalAsked = interval;
    c.swapIntervalAnswer = answer;
    return answer;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    Clock& c = frameClock();
    resolve(c.realSwap, "SDL_GL_SwapWindow");
    if (!c.on) {
        c.realSwap(window);
        return;
    }
    if (c.frames.empty() && c.renderer.empty()) readRendererName(c);
    const double swapStart = now();
    c.realSwap(window);
    Frame& f = c.current;
    f.swapStart = swapStart;
    f.swapEnd = now();
    // A loop that skipped a phase: the missing stamps take the next one's.
    if (f.pollStart == 0) f.pollStart = swapStart;
    if (f.pollEnd == 0) f.pollEnd = f.pollStart;
    if (f.drawStart == 0) f.drawStart = f.pollEnd;
    c.frames.push_back(f);
    c.phase = Phase::BetweenFrames;
}

}  // extern "C"
