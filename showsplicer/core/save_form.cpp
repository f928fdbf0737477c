/*
 * Checks whether the window's form is ready for a save and turns it into a SaveRequest.
 * save_request doesn't repeat the checks of save_missing: without ticked rows it still returns a
 * request, with an empty ticked list, so save_missing has to be asked first.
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

SaveRequest save_request(const TransferSession& session, const SaveForm& form) {
    SaveRequest request;
    for (const int row : form.ticked_rows) {
        // A negative row has to go before the cast, which would turn -1 into the largest
        // std::size_t. Duplicates stay.
        if (row >= 0)
            request.ticked.push_back(static_cast<std::size_t>(row));
    }
    std::sort(request.ticked.begin(), request.ticked.end());
    request.entries = session.edited_entries(form.entries);
    request.output = showdoc::path_from_utf8(output_text(form));
    request.make_backup = form.make_backup;
    return request;
}

}  // namespace showsplicer
