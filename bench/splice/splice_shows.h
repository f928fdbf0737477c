// Generated show files for the transfer benchmarks: a show of a given number of cues, each a
// little under 1 KB in the writer's layout (a name, an identifier, a duration, a number and one
// group block of settings), so that 20,000 cues make a file of about 20 MB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "show_generator.h"
#include "showdoc/json.h"
#include "showdoc/value.h"

namespace splice_bench {

inline void make_small_cue(showdoc::Value& cue_value, showdoc::bench::Lcg& rng, int number) {
    static const char* const kModes[] = {"chase", "static", "fade", "strobe", "rainbow", "wave"};
    static const char* const kCurves[] = {"linear", "ease-in", "ease-out", "s-curve"};
    showdoc::Object& cue = showdoc::bench::make_cue_head(cue_value, rng, number);
    showdoc::Object& block = cue.set("params").set_object();
    block.set("enabled").set_bool(rng.between(0, 3) != 0);
    block.set("mode").set_string(rng.pick(kModes));
    block.set("speed").set_double(rng.between(0, 1000) / 8.0);
    block.set("intensity").set_integer(rng.between(0, 255));
    showdoc::Object& color = block.set("color").set_object();
    for (const char* channel : {"r", "g", "b", "w"}) {
        color.set(channel).set_integer(rng.between(0, 255));
    }
    showdoc::Array& fixtures = block.set("fixtures").set_array();
    for (int i = 0; i < 6; ++i) {
        fixtures.push_back().set_integer(rng.between(1, 512));
    }
    showdoc::Object& fade = block.set("fade").set_object();
    fade.set("in").set_double(rng.between(0, 40) * 0.25);
    fade.set("out").set_double(rng.between(0, 40) * 0.25);
    fade.set("curve").set_string(rng.pick(kCurves));
    showdoc::Object& effect = block.set("effect").set_object();
    effect.set("name").set_string(rng.pick(showdoc::bench::kCueNames));
    effect.set("size").set_integer(rng.between(1, 32));
    effect.set("rate").set_double(rng.between(0, 80) * 0.125);
    effect.set("reverse").set_bool(rng.between(0, 1) == 1);
    showdoc::Array& tags = block.set("tags").set_array();
    tags.push_back().set_string("Bühne links");
    tags.push_back().set_string("Truss " + std::to_string(rng.between(1, 4)));
    block.set("note").set_string("Vor der Première prüfen – Bühne links, Nebelmaschine vorher an");
}

// A show of `cues` cues; different seeds give different cues (names, identifiers, settings).
inline showdoc::Document make_show(int cues, std::uint64_t seed) {
    showdoc::bench::Lcg rng(seed);
    showdoc::Document doc;
    showdoc::Object& show = doc.root().set_object().set("show").set_object();
    show.set("name").set_string("Sommernachtsgala " + std::to_string(seed));
    show.set("ID").set_string("SG-" + std::to_string(seed));
    show.set("description").set_string("Generated show for the transfer benchmarks.");
    showdoc::Array& list = show.set("patternCue").set_array();
    list.reserve(static_cast<std::size_t>(cues));
    for (int i = 0; i < cues; ++i) {
        make_small_cue(list.push_back(), rng, i + 1);
    }
    return doc;
}

// make_show in the writer's layout with the platform's line ends, as the programs write it.
inline std::string make_show_text(int cues, std::uint64_t seed) {
    return showdoc::to_json_text(make_show(cues, seed).root(), showdoc::platform_line_end());
}

}  // namespace splice_bench
