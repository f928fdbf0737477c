// Finding the cue list inside a show document, the four group blocks, and cue labels.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "showdoc/value.h"

namespace blockcaster {

// The group key of group number g (1 to 4) is GROUP_KEY_BY_NUM[g - 1].
inline constexpr std::array<std::string_view, 4> GROUP_KEY_BY_NUM = {
    "params", "secondaryParams", "tertiaryParams", "quaternaryParams"};

// The key of group number g (1 to 4); any other number gives an empty key.
std::string_view group_key(int g);

// An object holding at least one of the four group keys, whatever the value.
bool is_cue_like(const showdoc::Value& value);

// A non-empty array whose elements are all objects, at least one of them cue-like.
bool is_qualifying_list(const showdoc::Value& value);

struct CueListLocation {
    showdoc::Array* cues = nullptr;  // the list inside the document; changes go into the document
    std::string path;                // "show.patternCue", "cues", "root.data.cues", ...
};

// The fixed paths first, then the bounded scan (20000 visits, first 200 elements of any array).
// Nothing only when there is no cue list; a failure of the search itself (out of memory) is
// thrown, for the caller to report as a failure.
std::optional<CueListLocation> find_cue_list(showdoc::Value& doc);

// "001  Intro   (a1)", "002  Intro", "003  (a1)" or "004  <cue>".
std::string get_cue_label(const showdoc::Value& cue, std::size_t index);

}  // namespace blockcaster
