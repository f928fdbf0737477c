// The texts of showsplicer's window in its language, as the transfer stands: every label, frame
// title and button, the source show's two lines, the footer, the cue list's rows and the file
// choosers' titles and filters. The window sets them, and changes nothing of them itself.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "showsplicer/core/lang.h"
#include "showsplicer/core/session.h"

namespace showsplicer {

struct WindowTexts {
    std::string title;  // app_title
    // The path rows' labels and the hint under them.
    std::string source_file;
    std::string target_file;
    std::string hint;
    // Frame titles and the buttons under the cue list.
    std::string cues_frame;
    std::string target_frame;
    std::string log_frame;
    std::string tick_all;
    std::string untick_all;
    // The source show's name and ID lines.
    std::string source_name;
    std::string source_id;
    // The labels of the target's three entries.
    std::string target_name;
    std::string target_id;
    std::string target_description;
    // Beside the log.
    std::string make_backup;
    std::string save;
    std::string undo_save;
    std::string quit;
    std::string language;  // the language menu's label (language_label)
    std::string help_link;
    std::string credit;  // footer_credit with the program's version
};

// The window's texts in language's table. The source lines: while the session holds a source,
// the labels source_show_name_label and source_show_id_label, a space and the show's name and ID
// (source_show_name, source_show_id); else the texts of why its last load failed
// (source_show_*_error for a file that can't be read, source_show_*_invalid for one that holds
// no show), and the not-loaded texts before any load and once the session forgot why
// (TransferSession::forget_source_problem: the window does on a change of language, since the
// failure was told in the language before).
WindowTexts window_texts(const Language& language, const TransferSession& session);

// The cue list as the session stands: one row per source cue (cue_line), or for a source without
// cues the notice no_cues_in_source in their place; neither while no source is loaded.
struct CueListTexts {
    std::vector<std::string> rows;
    std::optional<std::string> notice;
};
CueListTexts cue_list_texts(const Table& tr, const TransferSession& session);

// The file chooser of a side: its title (dialog_open_source_title, dialog_open_target_title; in
// a table made before the choosers had titles of their own, the row's label) and its filters,
// each a name and a pattern: filter_json_files for "*.json", filter_all_files for "*.*".
struct ChooserTexts {
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
};
ChooserTexts chooser_texts(const Table& tr, Side side);

}  // namespace showsplicer
