#include "show_generator.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>

#include "showdoc/json.h"

namespace propagate_bench {

namespace {

using showdoc::Array;
using showdoc::Object;
using showdoc::Value;

constexpr std::array<std::string_view, 12> kSceneWords = {
    "Intro", "Strophe", "Refrain", "Bridge",      "Finale",  "Blackout",
    "Bühne", "Chorus",  "Zugabe",  "Überleitung", "Ballade", "Solo"};
constexpr std::array<std::string_view, 6> kEffects = {"sine",  "saw",   "square",
                                                      "chase", "pulse", "random"};
constexpr std::array<std::string_view, 4> kGroupKeys = {"params", "secondaryParams",
                                                        "tertiaryParams", "quaternaryParams"};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // A value with at most two decimals, as show programmers type them.
    double level(double lo, double hi) {
        const int cents = whole(static_cast<int>(lo * 100), static_cast<int>(hi * 100));
        return cents / 100.0;
    }
    std::string_view pick(const auto& words) {
        return words[static_cast<std::size_t>(whole(0, static_cast<int>(words.size()) - 1))];
    }

    std::string uuid() {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string id;
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20)
                id += '-';
            id += kHex[whole(0, 15)];
        }
        return id;
    }

    Value fixture(int id) {
        Object color;
        color.set("r", whole(0, 255));
        color.set("g", whole(0, 255));
        color.set("b", whole(0, 255));
        color.set("w", whole(0, 255));
        Object position;
        position.set("pan", level(-270, 270));
        position.set("tilt", level(-135, 135));
        Array effects;
        for (int i = whole(0, 2); i > 0; --i) {
            Object fx;
            fx.set("type", pick(kEffects));
            fx.set("speed", level(0.1, 8));
            fx.set("phase", whole(0, 359));
            fx.set("size", level(0, 1));
            fx.set("enabled", whole(0, 1) == 1);
            effects.emplace_back(std::move(fx));
        }
        Object f;
        f.set("fixtureId", id);
        f.set("dimmer", level(0, 1));
        f.set("color", Value(std::move(color)));
        f.set("position", Value(std::move(position)));
        f.set("zoom", level(5, 60));
        f.set("gobo", whole(0, 9) == 0 ? Value(nullptr) : Value(whole(1, 12)));
        f.set("effects", Value(std::move(effects)));
        return Value(std::move(f));
    }

    Value group_block(int group) {
        Array fixtures;
        const int count = whole(3, 8);
        for (int i = 0; i < count; ++i)
            fixtures.push_back(fixture(100 * group + i + 1));
        Object block;
        block.set("label", std::string(pick(kSceneWords)) + " " + std::to_string(group));
        block.set("fadeIn", level(0, 10));
        block.set("fadeOut", level(0, 10));
        block.set("fixtures", Value(std::move(fixtures)));
        return Value(std::move(block));
    }

    Value cue(std::size_t index) {
        Object c;
        c.set("name", std::string(pick(kSceneWords)) + " " + std::to_string(index + 1));
        c.set("uuid", uuid());
        c.set("follow", whole(0, 3) == 0);
        c.set("delay", level(0, 5));
        for (int g = 0; g < 4; ++g)
            c.set(kGroupKeys[static_cast<std::size_t>(g)], group_block(g + 1));
        return Value(std::move(c));
    }

  private:
    std::mt19937 rng_;
};

}  // namespace

showdoc::Value make_show(std::size_t approx_bytes, unsigned seed) {
    Generator gen(seed);
    Array cues;
    std::size_t bytes = 200;
    while (bytes < approx_bytes) {
        Value c = gen.cue(cues.size());
        const std::string text = showdoc::pretty_json(c);
        std::size_t lines = 1;
        for (char ch : text)
            lines += ch == '\n' ? 1 : 0;
        bytes += text.size() + 6 * lines + 2;  // the cue sits three levels deep
        cues.push_back(std::move(c));
    }
    Object show;
    show.set("name", "Generated show " + std::to_string(seed));
    show.set("ID", gen.uuid());
    show.set("description", "Tour 2026 – Bühne A");
    show.set("patternCue", Value(std::move(cues)));
    Object doc;
    doc.set("version", 3);
    doc.set("show", Value(std::move(show)));
    return Value(std::move(doc));
}

std::vector<std::filesystem::path> generate_folder(const std::filesystem::path& folder,
                                                   std::size_t count, std::size_t approx_bytes,
                                                   unsigned seed, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "show_%03zu.json", i);
        const std::filesystem::path file = folder / name;
        const showdoc::WriteResult written =
            showdoc::write_json(file, make_show(approx_bytes, seed + static_cast<unsigned>(i)));
        if (!written.ok) {
            error = written.error;
            return {};
        }
        files.push_back(file);
    }
    return files;
}

}  // namespace propagate_bench
