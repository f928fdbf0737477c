#include "blockcaster/core/cuelist.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "showdoc/json.h"

namespace blockcaster {

namespace {

// The search visits at most this many containers and looks at no more than the first
// kMaxScannedElements elements of any array.
constexpr std::size_t kMaxVisits = 20000;
constexpr std::size_t kMaxScannedElements = 200;

// The order is the priority: a qualifying "cues" at the root wins over "patternCue" there.
constexpr std::string_view kTopLevelKeys[] = {"cues", "cue", "patternCue"};

bool is_container(const showdoc::Value& value) {
    return value.is_object() || value.is_array();
}

// Null stands both for a missing key and for a value that doesn't qualify, so callers simply go on
// to the next path.
showdoc::Array* qualifying_member(showdoc::Object& object, std::string_view key) {
    showdoc::Value* member = object.find(key);
    if (member != nullptr && is_qualifying_list(*member))
        return &member->as_array();
    return nullptr;
}

std::optional<CueListLocation> find_at_fixed_paths(showdoc::Value& doc) {
    if (!doc.is_object())
        return std::nullopt;
    showdoc::Object& root = doc.as_object();
    if (showdoc::Value* show = root.find("show"); show != nullptr && show->is_object()) {
        if (showdoc::Array* cues = qualifying_member(show->as_object(), "patternCue"))
            return CueListLocation{cues, "show.patternCue"};
    }
    for (const std::string_view key : kTopLevelKeys) {
        if (showdoc::Array* cues = qualifying_member(root, key))
            return CueListLocation{cues, std::string(key)};
    }
    return std::nullopt;
}

// A container the scan has found, told by its parent's place among the found ones and its own
// place (member or element) in the parent, so that a path text is built only for the list
// reported. The document itself is found first, its own parent.
struct Found {
    std::size_t parent;
    std::size_t slot;
};

showdoc::Value& child(showdoc::Value& parent, std::size_t slot) {
    return parent.is_object() ? parent.as_object().at(slot).value : parent.as_array()[slot];
}

// The path text of the found container at: "root", "root.data", "root.data[0]".
std::string path_text(showdoc::Value& doc, const std::vector<Found>& found, std::size_t at) {
    std::vector<std::size_t> chain;
    for (; at != 0; at = found[at].parent)
        chain.push_back(at);
    std::string path = "root";
    showdoc::Value* value = &doc;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::size_t slot = found[*it].slot;
        if (value->is_object()) {
            path += '.';
            path += value->as_object().at(slot).key();
        } else {
            path += '[';
            path += std::to_string(slot);
            path += ']';
        }
        value = &child(*value, slot);
    }
    return path;
}

// Depth first, a container's later members and elements entered first. Besides the document it
// keeps four words per container found, however deep they lie.
std::optional<CueListLocation> scan(showdoc::Value& doc) {
    std::vector<Found> found{{0, 0}};
    // The containers waiting to be entered, the next last, each with its place in found.
    std::vector<std::pair<showdoc::Value*, std::size_t>> pending{{&doc, 0}};
    std::size_t visits = 0;
    while (!pending.empty() && visits < kMaxVisits) {
        ++visits;
        const auto [value, at] = pending.back();
        pending.pop_back();
        if (value->is_object()) {
            showdoc::Object& object = value->as_object();
            for (std::size_t i = 0; i < object.size(); ++i) {
                showdoc::Member& member = object.at(i);
                if (is_qualifying_list(member.value))
                    return CueListLocation{
                        &member.value.as_array(),
                        path_text(doc, found, at) + "." + std::string(member.key())};
                if (is_container(member.value)) {
                    pending.emplace_back(&member.value, found.size());
                    found.push_back({at, i});
                }
            }
        } else if (value->is_array()) {
            showdoc::Array& elements = value->as_array();
            const std::size_t n = std::min(elements.size(), kMaxScannedElements);
            for (std::size_t i = 0; i < n; ++i) {
                if (is_container(elements[i])) {
                    pending.emplace_back(&elements[i], found.size());
                    found.push_back({at, i});
                }
            }
        }
    }
    return std::nullopt;
}

// The first of the keys whose value is present and not empty in the broad sense, as label text.
std::string first_truthy(const showdoc::Value& cue, std::initializer_list<std::string_view> keys) {
    if (!cue.is_object())
        return {};
    for (const std::string_view key : keys) {
        const showdoc::Value* value = cue.as_object().find(key);
        // An empty name doesn't end the search; the next key, such as "title", gets its turn.
        if (value != nullptr && showdoc::is_truthy(*value)) {
            return showdoc::display_text(*value);
        }
    }
    return {};
}

}  // namespace

std::string_view group_key(int g) {
    // Checked while still signed: 0 would otherwise wrap to a huge index. 4 gives index 3.
    if (g < 1 || g > static_cast<int>(GROUP_KEY_BY_NUM.size()))
        return {};
    return GROUP_KEY_BY_NUM[static_cast<std::size_t>(g - 1)];
}

bool is_cue_like(const showdoc::Value& value) {
    if (!value.is_object())
        return false;
    for (const std::string_view key : GROUP_KEY_BY_NUM) {
        if (value.as_object().contains(key))
            return true;
    }
    return false;
}

bool is_qualifying_list(const showdoc::Value& value) {
    if (!value.is_array() || value.as_array().empty())
        return false;
    bool any_cue = false;
    for (const showdoc::Value& element : value.as_array()) {
        if (!element.is_object())
            return false;
        // One cue-like element is enough, but the loop runs on, since a later non-object still
        // rejects the list.
        any_cue = any_cue || is_cue_like(element);
    }
    return any_cue;
}

std::optional<CueListLocation> find_cue_list(showdoc::Value& doc) {
    if (auto found = find_at_fixed_paths(doc))
        return found;
    return scan(doc);
}

std::string get_cue_label(const showdoc::Value& cue, std::size_t index) {
    std::string label = std::to_string(index + 1);
    // Index 0 gives "001" and 999 gives "1000"; the check also keeps the unsigned subtraction from
    // wrapping.
    if (label.size() < 3)
        label.insert(0, 3 - label.size(), '0');
    const std::string name = first_truthy(cue, {"name", "title", "label"});
    const std::string id = first_truthy(cue, {"uuid", "id", "cueId"});
    if (!name.empty() && !id.empty())
        return label + "  " + name + "   (" + id + ")";
    if (!name.empty())
        return label + "  " + name;
    if (!id.empty())
        return label + "  (" + id + ")";
    return label + "  <cue>";
}

}  // namespace blockcaster
