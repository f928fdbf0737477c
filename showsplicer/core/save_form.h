// What a save takes from the window's controls, and what stands in its way: the ticked rows of
// the cue list, the texts of the entries, the target path as typed and the backup box.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "showsplicer/core/session.h"
#include "showsplicer/core/show.h"

namespace showsplicer {

struct SaveForm {
    std::vector<int> ticked_rows;  // the cue list's ticked rows (cue indices)
    TargetEntries entries;         // the name, ID and description entries' texts
    std::string output;            // the target path entry's text, as typed
    bool make_backup = true;
};

// The first thing that stands in the way of a save: no valid source or target, no ticked cue.
enum class SaveMissing { None, Shows, TickedCues };
SaveMissing save_missing(const TransferSession& session, const SaveForm& form);

// The target path entry's text as a save takes it: without surrounding whitespace.
std::string output_text(const SaveForm& form);

// The save the form asks for: the ticked cues in ascending order, only the entries the user
// edited since they were filled in (TransferSession::edited_entries), the output path
// (output_text), the backup box.
SaveRequest save_request(const TransferSession& session, const SaveForm& form);

// Whether closing with the form as it stands would lose work no save has written
// (TransferSession::unsaved_work of its ticked rows and entries).
bool closing_loses_work(const TransferSession& session, const SaveForm& form);

}  // namespace showsplicer
