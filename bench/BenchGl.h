#pragma once
// A hidden window's desktop GL 3.3 context for the drawing benchmarks, on
// SDL's offscreen driver unless the environment names another.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

class GlContext {
public:
    static std::unique_ptr<GlContext> open(int width, int height, std::string* why) {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *why = "no SDL video";
            return nullptr;
        }
        std::unique_ptr<GlContext> c(new GlContext());
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // As the game's window: the Fast tier's flattened shadows need it.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        c->window_ =
            SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        c->context_ = c->window_ ? SDL_GL_CreateContext(c->window_) : nullptr;
        if (!c->context_) {
            *why = "no GL context";
            return nullptr;
        }
        return c;
    }
    ~GlContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

private:
    GlContext() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace bench
