/*
 * Checks that a JSON document has the structure of a show, turns its members and cues into text,
 * and merges chosen cues and new metadata from one show into another. The functions keep no state
 * of their own: they work on the document or values passed in. One of the two prepare functions
 * has to succeed first, because the accessors used afterwards look members up without testing for
 * them. apply_transfer then changes the target document in place, metadata first and cues second.
 */
#include "showsplicer/core/show.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "showdoc/json.h"
#include "showdoc/text.h"

namespace showsplicer {

namespace {

// The first of "ID" and "id" that is present and not empty in the broad sense.
const showdoc::Value* first_id(const showdoc::Object& show) {
    // The order decides which ID wins. An empty "ID" doesn't hide a filled "id": the loop passes
    // over it and returns the second one.
    for (const auto key : {"ID", "id"}) {
        const showdoc::Value* v = show.find(key);
        if (v != nullptr && showdoc::is_truthy(*v)) {
            return v;
        }
    }
    return nullptr;
}

// A member that is present but null counts as present and is shown as display_text gives it; the
// substitute text is for absent members and for cues that aren't objects.
std::string member_text(const showdoc::Value& cue, std::string_view key, std::string_view missing) {
    const showdoc::Value* v = cue.is_object() ? cue.as_object().find(key) : nullptr;
    return v != nullptr ? showdoc::display_text(*v) : std::string(missing);
}

enum class CueListRule { MakeEmpty, Refuse };

// Each check that can refuse the document comes before the first change, so a false result leaves
// it untouched.
bool prepare(showdoc::Value& document, CueListRule rule) {
    if (!document.is_object()) {
        return false;
    }
    showdoc::Value* show = document.as_object().find("show");
    if (show == nullptr || !show->is_object()) {
        return false;
    }
    const showdoc::Value* present = show->as_object().find("patternCue");
    if (rule == CueListRule::Refuse && present != nullptr && !present->is_null() &&
        !present->is_array()) {
        return false;
    }
    showdoc::Value& cues = show->as_object().set("patternCue");
    if (!cues.is_array()) {
        cues.set_array();
    }
    return true;
}

// What identifies a cue among others: its "uuid" (strings and other values told apart), or
// nothing when it has none or it is null.
std::optional<std::string> uuid_key(const showdoc::Value& cue) {
    const showdoc::Value* uuid = cue.is_object() ? cue.as_object().find("uuid") : nullptr;
    if (uuid == nullptr || uuid->is_null()) {
        return std::nullopt;
    }
    // The prefix keeps a string and another value with the same text apart: the string "5" gives
    // "s5", the number 5 gives "v5", and the two don't count as a repeat.
    return (uuid->is_string() ? "s" : "v") + showdoc::display_text(*uuid);
}

}  // namespace

bool prepare_show(showdoc::Value& document) {
    return prepare(document, CueListRule::MakeEmpty);
}

bool prepare_target_show(showdoc::Value& document) {
    return prepare(document, CueListRule::Refuse);
}

showdoc::Object& show_of(showdoc::Value& document) {
    // The result of find is used without a null test, so an unprepared document must not get here.
    return document.as_object().find("show")->as_object();
}

const showdoc::Object& show_of(const showdoc::Value& document) {
    return document.as_object().find("show")->as_object();
}

showdoc::Array& cues_of(showdoc::Value& document) {
    return show_of(document).find("patternCue")->as_array();
}

const showdoc::Array& cues_of(const showdoc::Value& document) {
    return show_of(document).find("patternCue")->as_array();
}

std::string source_show_name(const showdoc::Object& show, const ShowTexts& texts) {
    const showdoc::Value* name = show.find("name");
    return name != nullptr ? showdoc::display_text(*name) : texts.no_show_name;
}

std::string source_show_id(const showdoc::Object& show, const ShowTexts& texts) {
    const showdoc::Value* id = first_id(show);
    return id != nullptr ? showdoc::display_text(*id) : texts.no_show_id;
}

TargetEntries target_entries(const showdoc::Object& show) {
    // Values of other types give an empty text instead of a converted one. With "ID": 7 and "id":
    // "x" the ID text is empty, since first_id already settled on the number.
    auto string_of = [](const showdoc::Value* v) {
        return v != nullptr && v->is_string() ? std::string(v->as_string()) : std::string();
    };
    return {string_of(show.find("name")), string_of(first_id(show)),
            string_of(show.find("description"))};
}

std::string cue_line(std::size_t index, const showdoc::Value& cue, const ShowTexts& texts) {
    std::string line = "[" + std::to_string(index) + "] ";
    line += member_text(cue, "name", texts.no_cue_name);
    line += " | " + texts.uuid_label + " ";
    line += member_text(cue, "uuid", texts.no_cue_uuid);
    const showdoc::Value* duration = cue.is_object() ? cue.as_object().find("duration") : nullptr;
    // Only an absent duration or an empty string drops this piece; a null or 0 is still shown.
    if (duration != nullptr && !(duration->is_string() && duration->as_string().empty())) {
        line += " | " + texts.duration_label + " ";
        line += showdoc::display_text(*duration);
    }
    return line;
}

std::vector<std::size_t> ticked_indices(const std::vector<bool>& states) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i]) {
            out.push_back(i);
        }
    }
    return out;
}

std::vector<std::size_t> ticked_once(std::vector<std::size_t> ticked) {
    // unique removes only neighbouring duplicates, so the sort has to come first: 3, 1, 3 becomes
    // 1, 3, 3 and then 1, 3.
    std::sort(ticked.begin(), ticked.end());
    ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());
    return ticked;
}

TransferResult apply_transfer(showdoc::Value& target_document, const showdoc::Array& source_cues,
                              std::vector<std::size_t> ticked, const EntryEdits& edits) {
    TransferResult result;
    showdoc::Object& show = show_of(target_document);
    // The text an entry sets: given, and not empty once trimmed.
    const auto to_set = [](const std::optional<std::string>& edit) {
        // An entry not given yields an empty view as well, so the one test for empty at each use
        // covers both cases.
        return edit ? showdoc::trim(*edit) : std::string_view();
    };

    if (const std::string_view name = to_set(edits.name); !name.empty()) {
        show.set("name").set_string(name);
        result.name = std::string(name);
    }

    if (const std::string_view id = to_set(edits.id); !id.empty()) {
        // Presence alone counts here, unlike in first_id. With "ID": "" and "id": "a" the shown
        // text comes from "id", but a new one goes into "ID", where first_id then finds it first.
        result.id_key = show.contains("ID") ? "ID" : show.contains("id") ? "id" : "ID";
        show.set(result.id_key).set_string(id);
        result.id = std::string(id);
    }

    if (const std::string_view description = to_set(edits.description); !description.empty()) {
        show.set("description").set_string(description);
        result.description_set = true;
    }

    // The source cues may be the target's own: only the ticked indices that lie within them
    // before the first copy count, and each copy is complete before the array grows.
    ticked = ticked_once(std::move(ticked));
    const std::size_t source_size = source_cues.size();
    showdoc::Array& cues = cues_of(target_document);
    std::unordered_set<std::string> uuids;  // of the target's cues, copies included
    std::unordered_set<std::string> named;
    for (const showdoc::Value& cue : cues) {
        if (auto key = uuid_key(cue)) {
            uuids.insert(std::move(*key));
        }
    }
    for (const std::size_t index : ticked) {
        if (index >= source_size) {
            continue;
        }
        // The order of the two inserts matters: named is touched only when uuids already held the
        // key. If the target holds "a" and two ticked cues carry "a", the first is reported and
        // the second isn't; of two cues with a new "b", the second is reported.
        if (auto key = uuid_key(source_cues[index]);
            key && !uuids.insert(*key).second && named.insert(*key).second) {
            // A key exists only for an object with a "uuid" member, so neither as_object nor the
            // dereference can miss here.
            result.repeated_uuids.push_back(
                showdoc::display_text(*source_cues[index].as_object().find("uuid")));
        }
        cues.push_back_copy(source_cues[index]);
        ++result.copied;
    }
    return result;
}

}  // namespace showsplicer
