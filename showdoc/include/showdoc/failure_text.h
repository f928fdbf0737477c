// A failure told in a program's language: its action and kind looked up in the program's table
// (the keys kFailureKeys lists, which both programs' language files hold), with the path, the
// system's reason as the system gives it and the kind's values filled in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "showdoc/result.h"
#include "showdoc/text.h"

namespace showdoc {

// A program's texts: the text under key in its table, with the named values filled.
using TextSource = std::function<std::string(std::string_view key, const Args& values)>;

// The failure in the table's language:
// - the kind's text: failure_out_of_memory, failure_syntax (line, column and the reader's own
//   words), failure_is_folder, failure_not_regular_file, failure_symbolic_link,
//   failure_read_only, failure_folder_missing, failure_changed_meanwhile,
//   failure_old_contents_unreadable and failure_no_copy_kept (with the system's reason),
//   failure_bad_stamp, failure_names_taken, failure_no_cue_list; for
//   System the system's reason itself;
// - put into the action's text with the path: failure_read, failure_write,
//   failure_write_backup, failure_back_up, failure_list, failure_delete; None: the kind's alone.
// Other, System without a reason, and a failure whose texts the table lacks (it gives the key
// itself) are told by the English description.
std::string failure_text(const TextSource& texts, const Failure& failure);

}  // namespace showdoc
