/*
 * Words what a load, a save or an undo has to tell the user, as log lines and message boxes in the
 * table's language. Outcomes come in as values and texts go out: nothing here shows a box, writes
 * a log or touches a file. The log and the box for one outcome are built by separate functions,
 * and load_told, save_told and undo_told pair them. Names, paths and reasons have their control
 * characters escaped for the log, while boxes take them as they are. plan_save comes before a save
 * and gathers its refusal, questions and request.
 */
#include "showsplicer/core/save_text.h"

#include <filesystem>
#include <utility>

#include "showdoc/failure_text.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showsplicer {

namespace {

using showdoc::escape_controls;

// One title serves every error box built here, for saves and undos as well, although its key
// speaks of loading a source; a change to that text shows in all of them.
std::string error_title(const Table& tr) {
    return t(tr, "msg_error_source_load_title");
}

// A path as the log names it: its control characters escaped.
std::string logged_path(const std::filesystem::path& path) {
    return escape_controls(showdoc::path_to_utf8(path));
}

// The line for a backup written, by a save or by the undo of one.
std::string backup_written_line(const Table& tr, const std::filesystem::path& backup) {
    return t(tr, "log_backup_written", {{"path", logged_path(backup)}});
}

}  // namespace

// The text is not escaped. Callers that put it into a log line pass it through escape_controls
// themselves; the boxes use it directly.
std::string failure_text(const Table& tr, const showdoc::Failure& failure) {
    return showdoc::failure_text(text_source(tr), failure);
}

std::string loading_line(const Table& tr, Side side, const std::string& path) {
    return t(tr, side == Side::Source ? "log_loading_source" : "log_loading_target",
             {{"path", escape_controls(path)}});
}

std::string load_failure_reason(const Table& tr, Side side, const LoadOutcome& outcome) {
    // The outcome's failure is read only for Unreadable. A file that could be read but isn't a
    // show has no system reason to give, so it gets a fixed text for its side.
    switch (outcome.problem) {
        case LoadProblem::None:
            return {};
        case LoadProblem::Unreadable:
            return failure_text(tr, outcome.failure);
        case LoadProblem::NotAShow:
            return t(tr, side == Side::Source ? "msg_error_source_structure"
                                              : "msg_error_target_structure");
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler can warn
    // when a new LoadProblem isn't handled above.
    return {};
}

// Meant for a load that failed: with LoadProblem::None the box would have an empty text.
Message load_failure_box(const Table& tr, Side side, const LoadOutcome& outcome) {
    Message box{Message::Kind::Error, error_title(tr), load_failure_reason(tr, side, outcome)};
    // An unreadable file's reason is set into a sentence about the side being loaded; the
    // structure text already names the side and stands alone.
    if (outcome.problem == LoadProblem::Unreadable)
        box.text = t(tr, side == Side::Source ? "msg_error_source_load" : "msg_error_target_load",
                     {{"error", failure_text(tr, outcome.failure)}});
    return box;
}

// The name and ID come from the show file, so they are escaped: a line break in a name would
// otherwise split the log entry.
std::string source_loaded_line(const Table& tr, const std::string& name, const std::string& id,
                               std::size_t cues) {
    return t(tr, "log_source_loaded",
             {{"name", escape_controls(name)}, {"id", escape_controls(id)}, {"count", cues}});
}

std::string source_loaded_line(const Table& tr, const showdoc::Object& show, std::size_t cues) {
    // These texts stand in for a name or ID that the show lacks, so the line has something to say
    // for either.
    const ShowTexts texts = show_texts(tr);
    return source_loaded_line(tr, source_show_name(show, texts), source_show_id(show, texts), cues);
}

std::string target_loaded_line(const Table& tr, const TargetEntries& entries) {
    // An empty entry is logged with a text of its own, so that it doesn't look like a gap in the
    // line.
    const auto or_empty = [&tr](const std::string& text) {
        return text.empty() ? t(tr, "log_value_empty") : escape_controls(text);
    };
    return t(tr, "log_target_valid",
             {{"name", or_empty(entries.name)}, {"id", or_empty(entries.id)}});
}

std::vector<std::string> loaded_log_lines(std::string line) {
    // The empty second line sets the entry off from what is logged next; save_log and
    // undo_save_log_lines end a success the same way.
    return {std::move(line), std::string()};
}

// The line for a success is read from the session, not from the outcome, so the session must
// already hold the newly loaded show. A failure gives a box and no log lines, a success log lines
// and no box.
Told load_told(const Table& tr, Side side, const TransferSession& session,
               const LoadOutcome& outcome) {
    if (!outcome.ok())
        return {{}, load_failure_box(tr, side, outcome)};
    if (side == Side::Source)
        return {loaded_log_lines(
                    source_loaded_line(tr, session.source_show(), session.source_cues().size())),
                std::nullopt};
    return {loaded_log_lines(target_loaded_line(tr, session.entry_texts())), std::nullopt};
}

Message out_of_memory_box(const Table& tr) {
    return {Message::Kind::Error, error_title(tr), t(tr, "msg_error_out_of_memory")};
}

Message save_missing_box(const Table& tr, SaveMissing missing) {
    // Unticked cues are a warning with a title of their own; anything else is reported as missing
    // shows, so SaveMissing::None must not be passed in.
    if (missing == SaveMissing::TickedCues)
        return {Message::Kind::Warning, t(tr, "msg_warn_no_cues_selected_title"),
                t(tr, "msg_warn_no_cues_selected")};
    return {Message::Kind::Error, error_title(tr), t(tr, "msg_error_no_source_target")};
}

// The questions don't exclude each other: a save can raise none, one or all three, in this order.
// An empty list means there is nothing to ask. The path is only shown, so it may be the text as
// typed.
std::vector<Message> save_questions_text(const Table& tr, const SaveQuestions& questions,
                                         const std::string& path) {
    std::vector<Message> asked;
    if (questions.copies_again)
        asked.push_back({Message::Kind::Question, t(tr, "msg_ask_copy_again_title"),
                         t(tr, "msg_ask_copy_again")});
    if (questions.replaces_other_file)
        asked.push_back({Message::Kind::Question, t(tr, "msg_ask_overwrite_title"),
                         t(tr, "msg_ask_overwrite", {{"path", path}})});
    if (questions.target_changed_on_disk)
        asked.push_back({Message::Kind::Question, t(tr, "msg_ask_target_changed_title"),
                         t(tr, "msg_ask_target_changed", {{"path", path}})});
    return asked;
}

std::vector<std::string> save_log_lines(const Table& tr, const std::vector<std::size_t>& ticked,
                                        const SaveOutcome& outcome) {
    std::vector<std::string> lines;
    lines.push_back(t(tr, "log_selected_cues", {{"indices", indices_text(ticked_once(ticked))}}));
    // From here to the repeated UUIDs the lines describe the transfer, and they are added whether
    // or not the file was then written.
    const TransferResult& result = outcome.transfer;
    lines.push_back(result.name
                        ? t(tr, "log_target_name_set", {{"name", escape_controls(*result.name)}})
                        : t(tr, "log_target_name_not_changed"));
    lines.push_back(result.id ? t(tr, "log_target_id_set",
                                  {{"id", escape_controls(*result.id)}, {"key", result.id_key}})
                              : t(tr, "log_target_id_not_changed"));
    lines.push_back(result.description_set ? t(tr, "log_target_desc_set")
                                           : t(tr, "log_target_desc_not_changed"));
    if (!result.repeated_uuids.empty()) {
        std::string uuids;
        for (const std::string& uuid : result.repeated_uuids) {
            // Joins with the separator before each UUID but the first: "a" and "b" give "a, b".
            uuids += (uuids.empty() ? "" : ", ") + uuid;
        }
        lines.push_back(t(tr, "log_repeated_uuids", {{"uuids", escape_controls(uuids)}}));
    }
    // Independent of the result below: if a save writes its backup and then fails, the log still
    // says where the backup is.
    if (outcome.backup) {
        lines.push_back(backup_written_line(tr, *outcome.backup));
    }
    // Tested before the general failure, which would otherwise report a failed backup as a failed
    // save.
    if (outcome.result == SaveResult::BackupFailed) {
        lines.push_back(t(tr, "log_backup_failed",
                          {{"error", escape_controls(failure_text(tr, outcome.failure))}}));
    } else if (!outcome.saved()) {
        lines.push_back(t(tr, "log_save_failed",
                          {{"error", escape_controls(failure_text(tr, outcome.failure))}}));
    } else {
        if (outcome.old_contents)
            lines.push_back(
                t(tr, "log_old_contents_kept", {{"path", logged_path(*outcome.old_contents)}}));
        lines.push_back(t(tr, "log_finished", {{"count", result.copied}}));
    }
    return lines;
}

std::vector<std::string> save_log(const Table& tr, const std::vector<std::size_t>& ticked,
                                  const SaveOutcome& outcome) {
    std::vector<std::string> lines = save_log_lines(tr, ticked, outcome);
    // Only a finished save closes its block with an empty line; a failed one ends with its error.
    if (outcome.saved())
        lines.emplace_back();
    return lines;
}

Message save_box(const Table& tr, const SaveOutcome& outcome) {
    if (outcome.saved()) {
        Message box{Message::Kind::Information, t(tr, "msg_info_success_title"),
                    t(tr, "msg_info_success", {{"count", outcome.transfer.copied}})};
        const std::vector<std::string>& repeated = outcome.transfer.repeated_uuids;
        if (!repeated.empty()) {
            // The save itself succeeded, so the success text stays and only the kind changes. With
            // 5 cues copied and 2 UUIDs repeated, one warning box gives the count 5, a blank line,
            // then the count 2.
            box.kind = Message::Kind::Warning;
            box.text += "\n\n";
            box.text += t(tr, "msg_warn_repeated_uuids", {{"count", repeated.size()}});
        }
        return box;
    }
    if (outcome.result == SaveResult::BackupFailed)
        return {Message::Kind::Error, error_title(tr),
                t(tr, "msg_error_backup", {{"error", failure_text(tr, outcome.failure)}})};
    return {Message::Kind::Error, error_title(tr), failure_text(tr, outcome.failure)};
}

Told save_told(const Table& tr, const std::vector<std::size_t>& ticked,
               const SaveOutcome& outcome) {
    return {save_log(tr, ticked, outcome), save_box(tr, outcome)};
}

// Decides everything that must be settled before a save, without saving. Callers look at refused
// first: when it is set, the request and the questions are left at their defaults.
SavePlan plan_save(const Table& tr, const TransferSession& session, const SaveForm& form) {
    SavePlan plan;
    const SaveMissing missing = save_missing(session, form);
    if (missing != SaveMissing::None) {
        plan.refused = save_missing_box(tr, missing);
        return plan;
    }
    plan.request = save_request(session, form);
    // Needs the finished request: the questions are judged on the same output path and ticked cues
    // that the save will use.
    const SaveQuestions questions =
        session.save_questions(plan.request.output, plan.request.ticked);
    plan.questions = save_questions_text(tr, questions, output_text(form));
    // Hands on the state of the output that the questions were judged on, so that the request and
    // the user's answers rest on the same look at the file.
    plan.request.expected = questions.output_state;
    return plan;
}

Message unsaved_work_question(const Table& tr) {
    return {Message::Kind::Question, t(tr, "msg_ask_unsaved_title"), t(tr, "msg_ask_unsaved")};
}

Message undo_save_question(const Table& tr, const std::string& path, bool changed_on_disk) {
    return {Message::Kind::Question, t(tr, "undo_save_title"),
            t(tr, changed_on_disk ? "undo_save_changed_question" : "undo_save_question",
              {{"file", path}})};
}

namespace {

// What kept the undo from putting the file back; empty when it did.
std::string undo_failure(const Table& tr, const showdoc::RestoreFileOutcome& outcome) {
    if (outcome.result == showdoc::RestoreFileResult::Restored)
        return {};
    // Comes before the general case because here the text names the backup instead of giving a
    // failure. It is left unescaped, as the log escapes the whole reason and the box shows it
    // plainly.
    if (outcome.left_alone())
        return t(tr, "undo_backup_gone", {{"backup", showdoc::path_to_utf8(outcome.backup)}});
    return failure_text(tr, outcome.failure);
}

}  // namespace

std::vector<std::string> undo_save_log_lines(const Table& tr,
                                             const showdoc::RestoreFileOutcome& outcome) {
    const std::string file = logged_path(outcome.file);
    std::vector<std::string> lines;
    if (outcome.result != showdoc::RestoreFileResult::Restored) {
        lines.push_back(t(tr, "log_undo_save_failed",
                          {{"file", file}, {"error", escape_controls(undo_failure(tr, outcome))}}));
        // A failed undo ends here with its one line and no empty line after it.
        return lines;
    }
    // An empty path means that the undo kept no backup of its own. Otherwise that backup is logged
    // before the undo, and is a different file from outcome.backup, which the last line names.
    if (!outcome.kept.empty())
        lines.push_back(backup_written_line(tr, outcome.kept));
    lines.push_back(
        t(tr, "log_save_undone", {{"file", file}, {"backup", logged_path(outcome.backup)}}));
    lines.emplace_back();
    return lines;
}

Message undo_save_box(const Table& tr, const showdoc::RestoreFileOutcome& outcome) {
    if (outcome.result == showdoc::RestoreFileResult::Restored)
        return {Message::Kind::Information, t(tr, "msg_info_undo_title"),
                t(tr, "msg_info_undo", {{"file", showdoc::path_to_utf8(outcome.file)}})};
    return {Message::Kind::Error, error_title(tr),
            t(tr, "msg_error_undo", {{"error", undo_failure(tr, outcome)}})};
}

UndoTold undo_told(const Table& tr, const showdoc::RestoreFileOutcome& outcome) {
    // The lines, the flag and the box all test the same result, so they can't disagree about
    // whether the file was restored.
    return {undo_save_log_lines(tr, outcome),
            outcome.result == showdoc::RestoreFileResult::Restored, undo_save_box(tr, outcome)};
}

}  // namespace showsplicer
