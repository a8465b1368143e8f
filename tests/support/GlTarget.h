/*
 * Sets up a GL context for a test in one call and takes it down with the object that call returns.
 * `open` makes the window, the context, two renderbuffers and the framebuffer in that order, and
 * stops at the first step that fails with null and a reason in `why`. On success the context is
 * current and the framebuffer bound, so GL calls that follow draw into it. The destructor also
 * copes with a target that was only partly built.
 */
#pragma once
// An offscreen GL target for the drawing tests: a hidden window's context
// (desktop 3.3 core or OpenGL ES 3.0), current, drawing into a colour and
// depth framebuffer of our own at the size asked.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace testing_support {

enum class Profile { Core33, Es30 };
inline const char* profileName(Profile p) {
    return p == Profile::Core33 ? "core33" : "es30";
}

class GlTarget {
public:
    // `why` must not be null: it is written unchecked on failure, and left alone on success.
    static std::unique_ptr<GlTarget> open(Profile profile, int width, int height,
                                          std::string* why) {
        // Mesa's EGL leaks a little each time SDL unloads it: hold SDL's video
        // and GL library for the whole process, so the leak checker sees only our own code.
        static const bool held =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        // `held` is worked out once per process, so a failure the first time also holds for later
        // calls.
        if (!held) {
            *why = std::string("no SDL video: ") + SDL_GetError();
            return nullptr;
        }
        // Owned from the start, so an early return below frees what has been made so far.
        std::unique_ptr<GlTarget> t(new GlTarget());
        t->width_ = width;
        t->height_ = height;
        // SDL keeps these attributes between calls: clear an earlier target's first, and set the
        // new ones before the window is created, since the window depends on them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile == Profile::Es30
                                                             ? SDL_GL_CONTEXT_PROFILE_ES
                                                             : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile == Profile::Es30 ? 0 : 3);
        // The window's 64 x 64 has no bearing on the picture, whose size comes from the
        // renderbuffers.
        t->window_ =
            SDL_CreateWindow("drawing test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!t->window_) {
            *why = std::string("no window: ") + SDL_GetError();
            return nullptr;
        }
        t->context_ = SDL_GL_CreateContext(t->window_);
        if (!t->context_) {
            *why = std::string("no ") + profileName(profile) + " context: " + SDL_GetError();
            return nullptr;
        }
        SDL_GL_MakeCurrent(t->window_, t->context_);
        glGenRenderbuffers(2, t->renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, t->renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, t->renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &t->fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  t->renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t->renderbuffers_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            *why = "the test framebuffer is incomplete";
            return nullptr;
        }
        return t;
    }
    // Backwards from the making: GL objects before their context, the context before its window.
    ~GlTarget() {
        if (context_) {
            if (fbo_) glDeleteFramebuffers(1, &fbo_);
            if (renderbuffers_[0]) glDeleteRenderbuffers(2, renderbuffers_);
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
    }
    GLuint fbo() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GlTarget() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0;
    // Zero means not made yet, which the destructor relies on.
    GLuint renderbuffers_[2] = {0, 0};
    int width_ = 0, height_ = 0;
};

}  // namespace testing_support
