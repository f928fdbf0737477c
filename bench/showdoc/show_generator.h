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

// Makes block a group block of settings.
inline void make_group_block(Value& block_value, Lcg& rng, int group) {
    static const char* const kModes[] = {"chase", "static", "fade", "strobe", "rainbow", "wave"};
    static const char* const kLabels[] = {
        "Bühne links",        "Bühne rechts", "Façade",  "Décor arrière",
        "Escenario – centro", "Rampe Süd",    "Truss 1", "Saal"};
    static const char* const kCurves[] = {"linear", "ease-in", "ease-out", "s-curve"};
    static const char* const kEffects[] = {"Welle – vorwärts", "Pulsation", "Étincelle",
                                           "Arcoíris",         "Lauflicht", "Blitz ⚡"};
    Object& block = block_value.set_object();
    block.set("enabled").set_bool(rng.between(0, 3) != 0);
    block.set("mode").set_string(rng.pick(kModes));
    block.set("label").set_string(std::string(rng.pick(kLabels)) + " " + std::to_string(group));
    block.set("speed").set_double(rng.between(0, 1000) / 8.0);
    block.set("intensity").set_integer(rng.between(0, 255));
    Object& color = block.set("color").set_object();
    color.set("r").set_integer(rng.between(0, 255));
    color.set("g").set_integer(rng.between(0, 255));
    color.set("b").set_integer(rng.between(0, 255));
    color.set("w").set_integer(rng.between(0, 255));
    color.set("hue").set_double(rng.unit() * 360.0);
    Array& fixtures = block.set("fixtures").set_array();
    for (int i = 0, n = rng.between(2, 8); i < n; ++i)
        fixtures.push_back().set_integer(rng.between(1, 512));
    Object& fade = block.set("fade").set_object();
    fade.set("in").set_double(rng.between(0, 40) * 0.25);
    fade.set("out").set_double(rng.between(0, 40) * 0.25);
    fade.set("curve").set_string(rng.pick(kCurves));
    fade.set("delay").set_null();
    Object& effect = block.set("effect").set_object();
    effect.set("name").set_string(rng.pick(kEffects));
    effect.set("size").set_integer(rng.between(1, 32));
    effect.set("phase").set_double(rng.between(0, 359) * 1.0);
    effect.set("rate").set_double(rng.unit() * 10.0);
    Array& offsets = effect.set("offsets").set_array();
    for (int i = 0; i < 4; ++i)
        offsets.push_back().set_double(rng.between(0, 100) / 100.0);
    effect.set("target").set_null();
    effect.set("reverse").set_bool(rng.between(0, 1) == 1);
    if (rng.between(0, 9) == 0) {
        // A device serial: a whole number that doesn't fit 64 bits.
        block.set("serial").set_integer_digits("1" +
                                               std::to_string(1000000000000000000ULL + rng.next()));
    }
    Array& tags = block.set("tags").set_array();
    for (int i = 0, n = rng.between(0, 3); i < n; ++i)
        tags.push_back().set_string(rng.pick(kLabels));
    Value& note = block.set("note");
    if (rng.between(0, 4) == 0)
        note.set_string("Prüfen vor der Première");
}

// Names of cues and effects.
inline const char* const kCueNames[] = {"Intro", "Öffnung", "Finale",       "Entracte",
                                        "Scène", "Ballade", "Überraschung", "Tanz"};

// Makes cue_value a cue with a name, an identifier, a duration and a number, and returns it.
inline Object& make_cue_head(Value& cue_value, Lcg& rng, int number) {
    Object& cue = cue_value.set_object();
    cue.set("name").set_string("Cue " + std::to_string(number) + " – " + rng.pick(kCueNames));
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "%08x-%04x-4%03x-a%03x-%08x%04x", rng.next(),
                  rng.next() & 0xFFFF, rng.next() & 0xFFF, rng.next() & 0xFFF, rng.next(),
                  rng.next() & 0xFFFF);
    cue.set("uuid").set_string(uuid);
    cue.set("duration").set_double(rng.between(1, 600) / 4.0);
    cue.set("number").set_integer(number);
    return cue;
}

// Makes cue_value a cue with a name, an identifier, a duration, a number and four group blocks.
inline void make_cue(Value& cue_value, Lcg& rng, int number) {
    static const char* const kGroupKeys[] = {"params", "secondaryParams", "tertiaryParams",
                                             "quaternaryParams"};
    Object& cue = make_cue_head(cue_value, rng, number);
    for (int g = 0; g < 4; ++g)
        make_group_block(cue.set(kGroupKeys[g]), rng, g + 1);
}

// A show document whose written text (with line feeds) is about approx_bytes long.
inline Document make_show(std::size_t approx_bytes, std::uint64_t seed = 1) {
    Lcg rng(seed);
    Document doc;
    Object& show = doc.root().set_object().set("show").set_object();
    show.set("name").set_string("Sommernachtsgala – Théâtre du Lac");
    show.set("ID").set_integer(4711);
    show.set("description")
        .set_string("Generated show for benchmarks: cues with four group blocks each.");
    // Measure one cue's text to estimate how many make up the requested size.
    // In the file each of its lines is indented by three more levels, and a comma ends it.
    Document one;
    make_cue(one.root(), rng, 0);
    const std::string sample = pretty_json(one.root());
    const std::size_t lines =
        static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n')) + 1;
    const std::size_t per_cue = sample.size() + lines * 6 + 2;
    const std::size_t count = approx_bytes / per_cue + 1;
    Array& cues = show.set("patternCue").set_array();
    cues.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        make_cue(cues.push_back(), rng, static_cast<int>(i + 1));
    return doc;
}

// The text of make_show in the writer's layout with line feeds and a final line feed.
inline std::string make_show_text(std::size_t approx_bytes, std::uint64_t seed = 1) {
    return pretty_json(make_show(approx_bytes, seed).root()) + "\n";
}

// The text of a show that is mostly one string: a description of about approx_bytes (lines of
// text outside ASCII too, joined by the escape of a line feed) beside three cues, in the writer's
// layout with line feeds and a final line feed. The text is put together as it is written, so
// that making it takes no document of its size.
inline std::string make_one_string_show_text(std::size_t approx_bytes, std::uint64_t seed = 1) {
    Lcg rng(seed);
    Document doc;
    Object& show = doc.root().set_object().set("show").set_object();
    show.set("name").set_string("Sommernachtsgala – Théâtre du Lac");
    show.set("ID").set_integer(4711);
    show.set("description").set_string("@");
    Array& cues = show.set("patternCue").set_array();
    for (int i = 0; i < 3; ++i)
        make_cue(cues.push_back(), rng, i + 1);
    const std::string layout = pretty_json(doc.root()) + "\n";
    const std::size_t at = layout.find("\"@\"");
    static const char* const kLines[] = {
        "Szene 1: Licht langsam auf, Bühne links in Blau, Façade dunkel.",
        "Cue 12 – Übergang zur Ballade; Décor arrière bleibt auf 30 %.",
        "Escenario – centro: Verfolger auf die Sängerin, Truss 1 aus."};
    std::string text;
    text.reserve(layout.size() + approx_bytes + 128);
    text.append(layout, 0, at + 1);
    while (text.size() < at + approx_bytes) {
        text += rng.pick(kLines);
        text += "\\n";
    }
    text.append(layout, at + 2);
    return text;
}

// The text of a show of about approx_bytes nested as deep as the reader takes, with no cue list
// to find: a chain of objects "next" (kMaxDepth - 1 levels), each holding before it as many empty
// objects "sN" as the size asks. A search for the cue list enters the chain first and so has
// every sibling on its way waiting at once. Compact, without line feeds.
inline std::string make_nested_show_text(std::size_t approx_bytes) {
    constexpr std::size_t kLevels = kMaxDepth - 1;
    const std::size_t level_bytes = approx_bytes / kLevels;
    std::string level;
    for (std::size_t i = 0; level.empty() || level.size() + 10 < level_bytes; ++i)
        level += "\"s" + std::to_string(i) + "\":{},";
    std::string text;
    text.reserve(kLevels * (level.size() + 10) + 2);
    for (std::size_t d = 0; d < kLevels; ++d)
        text += "{" + level + "\"next\":";
    text += "{}";
    text.append(kLevels, '}');
    return text;
}

// Documents of other shapes than a show, each about approx_bytes of compact text (no spaces or
// line breaks) with a final line feed, put together as text: the shapes where a reader or writer
// pays per value, per escape or per level of nesting rather than per byte.

// An array of small objects: {"id":1,"name":"item 1","on":true,"v":[1,2,3]}.
inline std::string make_small_objects_text(std::size_t approx_bytes) {
    std::string text = "[";
    text.reserve(approx_bytes + 128);
    for (std::size_t i = 1; text.size() < approx_bytes; ++i) {
        if (i > 1)
            text += ',';
        const std::string n = std::to_string(i);
        text += "{\"id\":" + n + ",\"name\":\"item " + n +
                "\",\"on\":" + (i % 3 == 0 ? "false" : "true") + ",\"v\":[1,2,3]}";
    }
    return text + "]\n";
}

// An array of doubles with all their 17 significant digits.
inline std::string make_doubles_text(std::size_t approx_bytes, std::uint64_t seed = 1) {
    Lcg rng(seed);
    std::string text = "[";
    text.reserve(approx_bytes + 128);
    char number[40];
    while (text.size() < approx_bytes) {
        if (text.size() > 1)
            text += ',';
        const double d = (rng.unit() - 0.5) * 2000.0 + rng.unit() * 1e-9;
        text.append(number,
                    static_cast<std::size_t>(std::snprintf(number, sizeof number, "%.17g", d)));
    }
    return text + "]\n";
}

// An array of zeros: [0,0,0,...].
inline std::string make_zeros_text(std::size_t approx_bytes) {
    const std::size_t count = std::max<std::size_t>(1, approx_bytes / 2);
    std::string text;
    text.reserve(count * 2 + 2);
    text += '[';
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "0" : ",0";
    return text + "]\n";
}

// An array of strings of about a thousand bytes, with escapes (quotes, backslashes, line
// breaks, tabs, \u escapes) and text outside ASCII.
inline std::string make_long_strings_text(std::size_t approx_bytes, std::uint64_t seed = 1) {
    static const char* const kPieces[] = {"Szene 1: Licht langsam auf, B\u00fchne links in Blau. ",
                                          "\\n",
                                          "Sagt \\\"Stopp\\\" und wartet. ",
                                          "C:\\\\Shows\\\\Gala\\\\cue.json ",
                                          "\\t",
                                          "\\u00e9t\\u00e9 \\u2013 ",
                                          "Fa\u00e7ade dunkel, D\u00e9cor arri\u00e8re auf 30 %. "};
    Lcg rng(seed);
    std::string text = "[";
    text.reserve(approx_bytes + 2048);
    while (text.size() < approx_bytes) {
        if (text.size() > 1)
            text += ',';
        text += '"';
        const std::size_t start = text.size();
        while (text.size() - start < 1000)
            text += rng.pick(kPieces);
        text += '"';
    }
    return text + "]\n";
}

// Chains of nested arrays 900 levels deep, each level a short string and the next level:
// [["level 1 of chain 1 ...",["level 2 ...",[...]]],...].
inline std::string make_deep_text(std::size_t approx_bytes) {
    constexpr std::size_t kDepth = 900;
    std::string text = "[";
    text.reserve(approx_bytes + kDepth * 128);
    for (std::size_t chain = 1; text.size() < approx_bytes; ++chain) {
        if (chain > 1)
            text += ',';
        for (std::size_t level = 1; level <= kDepth; ++level) {
            text += "[\"level " + std::to_string(level) + " of chain " + std::to_string(chain) +
                    ": a short text to carry at this depth of the chain, and not more than that\"";
            text += level < kDepth ? "," : "";
        }
        text.append(kDepth, ']');
    }
    return text + "]\n";
}

}  // namespace showdoc::bench
