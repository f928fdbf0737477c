/*
 * Turns the state of a session and the table of a language into the strings the window shows,
 * without touching a widget or the session. Fixed texts are looked up by key with t, and what
 * comes from the show goes through the helpers for names, IDs and cue rows. The results are built
 * anew on each call, so the caller has to ask again after a load, a save or a change of language.
 */
#include "showsplicer/core/window_text.h"

#include "orv_version.h"

namespace showsplicer {

namespace {

struct SourceLines {
    std::string name;
    std::string id;
};

SourceLines source_lines(const Table& tr, const TransferSession& session) {
    // Asked before the problem, so a show that is held wins and the failure texts are for a
    // session without one.
    if (session.source_valid()) {
        const ShowTexts texts = show_texts(tr);
        return {
            t(tr, "source_show_name_label") + ' ' + source_show_name(session.source_show(), texts),
            t(tr, "source_show_id_label") + ' ' + source_show_id(session.source_show(), texts)};
    }
    switch (session.source_problem()) {
        case LoadProblem::Unreadable:
            return {t(tr, "source_show_name_error"), t(tr, "source_show_id_error")};
        case LoadProblem::NotAShow:
            return {t(tr, "source_show_name_invalid"), t(tr, "source_show_id_invalid")};
        // Nothing to blame: a session before its first load and one that forgot its failure both
        // go on to the not-loaded texts.
        case LoadProblem::None:
            break;
    }
    return {t(tr, "source_show_name_not_loaded"), t(tr, "source_show_id_not_loaded")};
}

}  // namespace

WindowTexts window_texts(const Language& language, const TransferSession& session) {
    const Table& tr = language.table;
    SourceLines source = source_lines(tr, session);
    // Filled by position, so the order must be that of the members of WindowTexts. Most are
    // strings, and a swapped pair would compile and end up on the wrong controls.
    return {
        t(tr, "app_title"),
        t(tr, "label_source_show_json"),
        t(tr, "label_target_show_json"),
        t(tr, "hint_under_paths"),
        t(tr, "frame_cues_title"),
        t(tr, "frame_target_meta_title"),
        t(tr, "frame_log_title"),
        t(tr, "button_tick_all"),
        t(tr, "button_untick_all"),
        std::move(source.name),
        std::move(source.id),
        t(tr, "target_show_name_label"),
        t(tr, "target_show_id_label"),
        t(tr, "target_show_desc_label"),
        t(tr, "make_backup"),
        t(tr, "button_save"),
        t(tr, "undo_save_button"),
        t(tr, "button_quit"),
        language_label(tr, language.code),
        t(tr, "help_link_label"),
        t(tr, "footer_credit", {{"version", ORV_VERSION}}),
    };
}

CueListTexts cue_list_texts(const Table& tr, const TransferSession& session) {
    CueListTexts list;
    if (!session.source_valid()) {
        return list;
    }
    const showdoc::Array& cues = session.source_cues();
    if (cues.empty()) {
        list.notice = t(tr, "no_cues_in_source");
        return list;
    }
    const ShowTexts texts = show_texts(tr);
    list.rows.reserve(cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        // Row i stands for cue i, counted from 0: the first cue of the list becomes "[0] Intro
        // ...".
        list.rows.push_back(cue_line(i, cues[i], texts));
    }
    return list;
}

ChooserTexts chooser_texts(const Table& tr, Side side) {
    const bool source = side == Side::Source;
    const char* title = source ? "dialog_open_source_title" : "dialog_open_target_title";
    // Asked before the lookup, because t knows nothing of the row's label that has to take the
    // title's place.
    if (!tr.contains(title)) {
        title = source ? "label_source_show_json" : "label_target_show_json";
    }
    return {t(tr, title),
            {{t(tr, "filter_json_files"), "*.json"}, {t(tr, "filter_all_files"), "*.*"}}};
}

}  // namespace showsplicer
