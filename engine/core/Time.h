#pragma once
// Frame timing as game code sees it. Written by the world at the start of
// every frame; read anywhere.
#include <cstdint>

namespace engine {

struct Time {
    // Game-time duration of the last frame in seconds: real duration, capped
    // at maxDeltaTime, times timeScale.
    float deltaTime = 0;
    // deltaTime smoothed over recent frames.
    float smoothDeltaTime = 0;
    // Game time since the world started, in seconds (follows timeScale).
    double time = 0;
    // Real time since the world started, in seconds.
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    // 0 freezes game time; routines and delayed calls wait with it.
    float timeScale = 1;
    // Frames begun so far; the first frame is number 1.
    int64_t frameCount = 0;
    // Frames per second the window backend aims for: 0 (the default) paces
    // frames to the display (vsync, or its refresh rate where vsync does not
    // hold them; unpaced on a display that gives none); above 0, at most that
    // many, and no more than vsync lets through; below 0, unpaced.
    int targetFrameRate = 0;

    static constexpr float maxDeltaTime = 1.0f / 3.0f;
};

}  // namespace engine
