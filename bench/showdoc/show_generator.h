// Generates the text of a realistic show file of about a given size, for benchmarks and process
// comparisons: a "show" object with name, ID and description and a cue list "patternCue" whose
// cues each hold four group blocks of nested settings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "showdoc/json.h"
#include "showdoc/value.h"

namespace showdoc::bench {

// A small deterministic generator, so that every run benchmarks the same file.
class Lcg {
  public:
    explicit Lcg(std::uint64_t seed)
        : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int between(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    double unit() { return next() / 2147483648.0; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[next() % N];
    }

  private:
    std::uint64_t state_;
};

inline Value make_group_block(Lcg& rng, int group) {
    static const char* const kModes[] = {"chase", "static", "fade", "strobe", "rainbow", "wave"};
    static const char* const kLabels[] = {
        "Bühne links",        "Bühne rechts", "Façade",  "Décor arrière",
        "Escenario – centro", "Rampe Süd",    "Truss 1", "Saal"};
    static const char* const kCurves[] = {"linear", "ease-in", "ease-out", "s-curve"};
    static const char* const kEffects[] = {"Welle – vorwärts", "Pulsation", "Étincelle",
                                           "Arcoíris",         "Lauflicht", "Blitz ⚡"};
    Object block;
    block.set("enabled", rng.between(0, 3) != 0);
    block.set("mode", rng.pick(kModes));
    block.set("label", std::string(rng.pick(kLabels)) + " " + std::to_string(group));
    block.set("speed", rng.between(0, 1000) / 8.0);
    block.set("intensity", rng.between(0, 255));
    Object color;
    color.set("r", rng.between(0, 255));
    color.set("g", rng.between(0, 255));
    color.set("b", rng.between(0, 255));
    color.set("w", rng.between(0, 255));
    color.set("hue", rng.unit() * 360.0);
    block.set("color", std::move(color));
    Array fixtures;
    for (int i = 0, n = rng.between(2, 8); i < n; ++i)
        fixtures.push_back(rng.between(1, 512));
    block.set("fixtures", std::move(fixtures));
    Object fade;
    fade.set("in", rng.between(0, 40) * 0.25);
    fade.set("out", rng.between(0, 40) * 0.25);
    fade.set("curve", rng.pick(kCurves));
    fade.set("delay", nullptr);
    block.set("fade", std::move(fade));
    Object effect;
    effect.set("name", rng.pick(kEffects));
    effect.set("size", rng.between(1, 32));
    effect.set("phase", rng.between(0, 359) * 1.0);
    effect.set("rate", rng.unit() * 10.0);
    Array offsets;
    for (int i = 0; i < 4; ++i)
        offsets.push_back(rng.between(0, 100) / 100.0);
    effect.set("offsets", std::move(offsets));
    effect.set("target", nullptr);
    effect.set("reverse", rng.between(0, 1) == 1);
    block.set("effect", std::move(effect));
    if (rng.between(0, 9) == 0) {
        // A device serial: a whole number that doesn't fit 64 bits.
        block.set("serial", Integer{"1" + std::to_string(1000000000000000000ULL + rng.next())});
    }
    Array tags;
    for (int i = 0, n = rng.between(0, 3); i < n; ++i)
        tags.push_back(rng.pick(kLabels));
    block.set("tags", std::move(tags));
    block.set("note", rng.between(0, 4) == 0 ? Value("Prüfen vor der Première") : Value(nullptr));
    return Value(std::move(block));
}

inline Value make_cue(Lcg& rng, int number) {
    static const char* const kGroupKeys[] = {"params", "secondaryParams", "tertiaryParams",
                                             "quaternaryParams"};
    static const char* const kNames[] = {"Intro", "Öffnung", "Finale",       "Entracte",
                                         "Scène", "Ballade", "Überraschung", "Tanz"};
    Object cue;
    cue.set("name", "Cue " + std::to_string(number) + " – " + rng.pick(kNames));
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "%08x-%04x-4%03x-a%03x-%08x%04x", rng.next(),
                  rng.next() & 0xFFFF, rng.next() & 0xFFF, rng.next() & 0xFFF, rng.next(),
                  rng.next() & 0xFFFF);
    cue.set("uuid", std::string(uuid));
    cue.set("duration", rng.between(1, 600) / 4.0);
    cue.set("number", number);
    for (int g = 0; g < 4; ++g)
        cue.set(kGroupKeys[g], make_group_block(rng, g + 1));
    return Value(std::move(cue));
}

// A show document whose written text (with line feeds) is about approx_bytes long.
inline Value make_show(std::size_t approx_bytes, std::uint64_t seed = 1) {
    Lcg rng(seed);
    Object show;
    show.set("name", "Sommernachtsgala – Théâtre du Lac");
    show.set("ID", 4711);
    show.set("description", "Generated show for benchmarks: cues with four group blocks each.");
    Array cues;
    // Measure one cue's text to estimate how many make up the requested size.
    // In the file each of its lines is indented by three more levels, and a comma ends it.
    const std::string sample = pretty_json(make_cue(rng, 0));
    const std::size_t lines =
        static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n')) + 1;
    const std::size_t per_cue = sample.size() + lines * 6 + 2;
    const std::size_t count = approx_bytes / per_cue + 1;
    cues.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        cues.push_back(make_cue(rng, static_cast<int>(i + 1)));
    show.set("patternCue", std::move(cues));
    Object doc;
    doc.set("show", std::move(show));
    return Value(std::move(doc));
}

// The text of make_show in the writer's layout with line feeds and a final line feed.
inline std::string make_show_text(std::size_t approx_bytes, std::uint64_t seed = 1) {
    return pretty_json(make_show(approx_bytes, seed)) + "\n";
}

}  // namespace showdoc::bench
