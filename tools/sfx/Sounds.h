#pragma once
// The game's sounds as recipes for the synthesis engine: the runner's seven
// short effects and its music, the arena shooter's seven effects and its music.
// sfxgen writes each to NAME.wav; the game's clips are named after the files
// ("GetCoin", "PlayerGunShot" ...), letter for letter.
#include <string>
#include <vector>

#include "tools/sfx/Synth.h"

namespace sfx {

// Levels every effect is mixed to, in dBFS: the loudest 50 ms of an effect at
// kEffectLoudnessDb (the UI click softer), no sample above the ceiling. The
// music sits lower (by its RMS) so effects stay on top of it.
inline constexpr double kEffectLoudnessDb = -14;
inline constexpr double kClickLoudnessDb = -20;
inline constexpr double kEffectCeilingDb = -1;
inline constexpr double kMusicRmsDb = -20;
inline constexpr double kMusicCeilingDb = -3;

struct Sound {
    std::string name;
    std::string what;  // one line for listings
    Buffer (*render)();
    Song (*score)() = nullptr;  // a music's score, for its report by section
};

// Every sound the tool makes, effects first, then the two musics ("Music",
// "ShooterMusic").
const std::vector<Sound>& sounds();
// The sound of that name, or null.
const Sound* findSound(const std::string& name);

// Brings an effect to `loudnessDb` under the effects' ceiling and trims its
// silent end.
Buffer finishEffect(Buffer b, double loudnessDb);

// The arena shooter's effects, "PlayerGunShot" to "CrawlerDeath".
std::vector<Sound> shooterEffects();

// The background music as a score: bass, chords, lead, arpeggio and drums in
// five eight-bar sections that loop.
Song musicScore();
// The arena shooter's music: a tense loop in D minor, four eight-bar sections.
Song shooterMusicScore();

}  // namespace sfx
