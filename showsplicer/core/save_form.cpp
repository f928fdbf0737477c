/*
 * Turns the raw state of the window's controls into what TransferSession works with. Both the
 * closing check and the save request take their cues from ticked_cues, so they judge the same
 * selection.
 */
#include "showsplicer/core/save_form.h"

#include <algorithm>

#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showsplicer {

SaveMissing save_missing(const TransferSession& session, const SaveForm& form) {
    if (!session.source_valid() || !session.target_valid())
        return SaveMissing::Shows;
    if (form.ticked_rows.empty())
        return SaveMissing::TickedCues;
    return SaveMissing::None;
}

std::string output_text(const SaveForm& form) {
    return std::string(showdoc::trim(form.output));
}

namespace {

// The ticked rows as cue indices, ascending.
std::vector<std::size_t> ticked_cues(const SaveForm& form) {
    std::vector<std::size_t> ticked;
    for (const int row : form.ticked_rows) {
        // A negative row must go before the cast: -1 would become the largest std::size_t, an
        // index far past any cue.
        if (row >= 0)
            ticked.push_back(static_cast<std::size_t>(row));
    }
    std::sort(ticked.begin(), ticked.end());
    return ticked;
}

}  // namespace

bool closing_loses_work(const TransferSession& session, const SaveForm& form) {
    return session.unsaved_work(ticked_cues(form), form.entries);
}

// The request's expected state is not set here; plan_save adds it once the questions are worked
// out.
SaveRequest save_request(const TransferSession& session, const SaveForm& form) {
    SaveRequest request;
    request.ticked = ticked_cues(form);
    request.entries = session.edited_entries(form.entries);
    request.output = showdoc::path_from_utf8(output_text(form));
    request.make_backup = form.make_backup;
    return request;
}

}  // namespace showsplicer
