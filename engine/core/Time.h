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
    // Frame rate the window backend aims for; -1 means as fast as the display allows.
    int targetFrameRate = -1;

    static constexpr float maxDeltaTime = 1.0f / 3.0f;
};

}  // namespace engine
