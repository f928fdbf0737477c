// showsplicer's rules for show documents: what a loaded source or target must hold, how names,
// IDs and cues are shown, and how ticked cues and new metadata go into the target.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/json.h"
#include "showdoc/value.h"

namespace showsplicer {

// The texts that stand for missing values and label the pieces of a cue line, in the window's
// language (see show_texts in lang.h).
struct ShowTexts {
    std::string no_show_name;    // "<ohne Namen>"
    std::string no_show_id;      // "<ohne ID>"
    std::string no_cue_name;     // "<ohne Name>"
    std::string no_cue_uuid;     // "<ohne UUID>"
    std::string uuid_label;      // "UUID:"
    std::string duration_label;  // "Dauer:"
};

// The structure of a source show: true when the document is an object whose "show" is an
// object. Then makes sure that the show's "patternCue" is an array, putting an empty one there
// when the member is missing or holds something else (the source file is never written). A
// document that isn't a show is left as it was.
bool prepare_show(showdoc::Value& document);

// The structure of a target show, which is written back: as prepare_show, except that a
// "patternCue" that is present, not null and not an array makes the document no show, since
// replacing it with an empty array would lose its content on the next save. A missing or null
// "patternCue" becomes an empty array. A document that isn't a show is left as it was.
bool prepare_target_show(showdoc::Value& document);

// The "show" object and its cue array of a document prepared by prepare_show.
showdoc::Object& show_of(showdoc::Value& document);
const showdoc::Object& show_of(const showdoc::Value& document);
showdoc::Array& cues_of(showdoc::Value& document);
const showdoc::Array& cues_of(const showdoc::Value& document);

// A value as one line of text (strings unchanged, everything else as one line of JSON).
using showdoc::display_text;

// The source show's name: its "name" member shown as text, or texts.no_show_name when missing.
std::string source_show_name(const showdoc::Object& show, const ShowTexts& texts);

// The source show's ID: the first of "ID" and "id" that is present and not empty in the broad
// sense, shown as text, else texts.no_show_id.
std::string source_show_id(const showdoc::Object& show, const ShowTexts& texts);

// The texts for the three target entries; each comes only from a string member (ID: the first of
// "ID" and "id" that is not empty in the broad sense).
struct TargetEntries {
    std::string name;
    std::string id;
    std::string description;
};
TargetEntries target_entries(const showdoc::Object& show);

// "[i] name | UUID: uuid", with " | Dauer: d" when the cue has a duration other than the empty
// string ("UUID:" and "Dauer:" are the labels of texts, a missing name or uuid its no_cue_name
// and no_cue_uuid). A cue that isn't an object is listed like an object without members.
std::string cue_line(std::size_t index, const showdoc::Value& cue, const ShowTexts& texts);

// The indices of the states that are on, ascending.
std::vector<std::size_t> ticked_indices(const std::vector<bool>& states);

// The ticks a save takes: ascending, each index once, since a cue is ticked or not (an index
// given twice, as a command line may, is one tick). Indices outside the source stay; the copy
// skips them.
std::vector<std::size_t> ticked_once(std::vector<std::size_t> ticked);

// What a transfer changed, for the log.
struct TransferResult {
    std::optional<std::string> name;  // the name set, nothing when unchanged
    std::optional<std::string> id;    // the ID set, nothing when unchanged
    std::string id_key;               // the member the ID went to ("ID" or "id")
    bool description_set = false;
    std::size_t copied = 0;  // number of cues appended
    // The "uuid" values (as display_text shows them) of appended cues that already occurred in
    // the target when they were appended, each named once, in the order of the copies. Null
    // "uuid" values are no identifiers and are left out.
    std::vector<std::string> repeated_uuids;
};

// The name, ID and description a save is to apply. An entry that is not given leaves its member
// byte for byte as it is.
struct EntryEdits {
    std::optional<std::string> name;
    std::optional<std::string> id;
    std::optional<std::string> description;
};

// Sets the target show's name, ID and description from the given entries, trimmed, that aren't
// empty then (ID into "ID", else into "id" where only that exists, else a new last member "ID");
// an entry not given, or empty once trimmed, leaves its member as it is. Then appends deep copies
// of the source cues at the ticked indices (ticked_once: ascending order, each cue once; indices
// outside the source are skipped) to the target's cue array, noting the copies whose "uuid" the
// target already holds; they are appended all the same. The target must be prepared by prepare_show
// or prepare_target_show.
TransferResult apply_transfer(showdoc::Value& target_document, const showdoc::Array& source_cues,
                              std::vector<std::size_t> ticked, const EntryEdits& edits);

}  // namespace showsplicer
