// The shipped language files: every key in all four, the named values each text may use, and no
// line feed at the end of texts the window follows with its own line feeds.
#include <gtest/gtest.h>

#include <set>

#include "showsplicer/core/lang.h"

namespace showsplicer {
namespace {

const std::map<std::string, std::vector<std::string>> kKeys = {
    {"msg_error_source_load", {"error"}},
    {"msg_error_target_load", {"error"}},
    {"log_loading_source", {"path"}},
    {"log_loading_target", {"path"}},
    {"log_source_loaded", {"name", "id", "count"}},
    {"log_target_valid", {"name", "id"}},
    {"log_selected_cues", {"indices"}},
    {"log_target_name_set", {"name"}},
    {"log_target_id_set", {"id", "key"}},
    {"log_finished", {"count"}},
    {"msg_info_success", {"count"}},
    {"msg_ask_overwrite", {"path"}},
    {"msg_ask_target_changed", {"path"}},
    {"msg_error_backup", {"error"}},
    {"msg_error_out_of_memory", {}},
    {"log_repeated_uuids", {"uuids"}},
    {"log_backup_written", {"path"}},
    {"log_backup_failed", {"error"}},
    {"log_save_failed", {"error"}},
    {"footer_credit", {"version"}},
    {"app_title", {}},
    {"label_source_show_json", {}},
    {"label_target_show_json", {}},
    {"hint_under_paths", {}},
    {"frame_cues_title", {}},
    {"frame_target_meta_title", {}},
    {"frame_log_title", {}},
    {"source_show_name_not_loaded", {}},
    {"source_show_name_label", {}},
    {"source_show_id_not_loaded", {}},
    {"source_show_id_label", {}},
    {"target_show_name_label", {}},
    {"target_show_id_label", {}},
    {"target_show_desc_label", {}},
    {"button_save", {}},
    {"button_quit", {}},
    {"button_tick_all", {}},
    {"button_untick_all", {}},
    {"help_link_label", {}},
    {"help_link_url", {}},
    {"help_no_browser", {"path"}},
    {"help_not_found", {"path"}},
    {"msg_error_source_load_title", {}},
    {"msg_error_source_structure", {}},
    {"msg_error_target_structure", {}},
    {"source_show_name_error", {}},
    {"source_show_id_error", {}},
    {"source_show_name_invalid", {}},
    {"source_show_id_invalid", {}},
    {"no_cues_in_source", {}},
    {"msg_error_no_source_target", {}},
    {"msg_warn_no_cues_selected_title", {}},
    {"msg_warn_no_cues_selected", {}},
    {"msg_info_success_title", {}},
    {"log_target_name_not_changed", {}},
    {"log_target_id_not_changed", {}},
    {"log_target_desc_set", {}},
    {"log_target_desc_not_changed", {}},
    {"make_backup", {}},
    {"msg_ask_overwrite_title", {}},
    {"msg_ask_target_changed_title", {}},
    {"label_language", {}},
    {"filter_json_files", {}},
    {"filter_all_files", {}},
    {"dialog_open_source_title", {}},
    {"dialog_open_target_title", {}},
    {"source_show_name_missing", {}},
    {"source_show_id_missing", {}},
    {"cue_name_missing", {}},
    {"cue_uuid_missing", {}},
    {"cue_uuid_label", {}},
    {"cue_duration_label", {}},
    {"log_value_empty", {}},
    // the command line
    {"cli_usage", {}},
    {"cli_options_placeholder", {}},
    {"cli_arguments_title", {}},
    {"cli_options_title", {}},
    {"cli_source", {}},
    {"cli_source_help", {}},
    {"cli_lang_placeholder", {}},
    {"cli_lang_help", {"codes"}},
    {"cli_help_help", {}},
    {"cli_version_help", {}},
    {"cli_unknown_option", {"option"}},
    {"cli_missing_value", {"option"}},
    {"cli_unknown_language", {"code", "codes"}},
    {"cli_too_many_paths", {"path", "count"}},
    {"cli_see_help", {"program"}},
    {"cli_description", {}},
    {"cli_target", {}},
    {"cli_target_help", {}},
    // undoing the last save
    {"undo_save_button", {}},
    {"undo_save_title", {}},
    {"undo_save_question", {"file"}},
    {"undo_save_changed_question", {"file"}},
    {"log_save_undone", {"file", "backup"}},
    {"log_undo_save_failed", {"file", "error"}},
    {"undo_backup_gone", {"backup"}},
    {"msg_info_undo_title", {}},
    {"msg_info_undo", {"file"}},
    {"msg_error_undo", {"error"}},
};

TEST(SplicerLanguageFiles, EveryKeyInEveryLanguageWithItsValues) {
    const auto languages = load_languages(lang_files(SHOWSPLICER_LANG_SOURCE_DIR));
    ASSERT_EQ(languages.size(), 4u);
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        std::set<std::string> keys;
        for (const auto& [key, text] : language.table) {
            keys.insert(key);
            const auto known = kKeys.find(key);
            ASSERT_NE(known, kKeys.end()) << "unknown key " << key;
            EXPECT_FALSE(text.empty()) << key;
            if (known->second.empty()) {
                // Shown without values: no replacement fields, so no braces at all.
                EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << key;
                continue;
            }
            // Formats with exactly its values, and uses each of them.
            showdoc::Args values;
            for (const auto& name : known->second) {
                values.emplace_back(name, "<" + name + ">");
            }
            const std::string formatted = t(language.table, key, values);
            EXPECT_EQ(formatted.find_first_of("{}"), std::string::npos) << key << ": " << text;
            for (const auto& name : known->second) {
                EXPECT_NE(formatted.find("<" + name + ">"), std::string::npos)
                    << key << " lacks " << name;
            }
        }
        EXPECT_EQ(keys.size(), kKeys.size());
        // The help link opens the guide installed beside the program, in the same language.
        EXPECT_EQ(t(language.table, "help_link_url"), "guide/" + language.code + ".html");
        for (const auto& [key, text] : language.table) {
            if (key.rfind("log_", 0) == 0) {
                EXPECT_EQ(t(language.table, key).find('\n'), std::string::npos) << key;
            }
        }
    }
}

// A language file without one of the later keys shows the German text that de.cfg ships.
TEST(SplicerLanguageFiles, FallbacksAreTheShippedGermanTexts) {
    const Table german =
        load_language_file(std::filesystem::path(SHOWSPLICER_LANG_SOURCE_DIR) / "de.cfg");
    for (const showdoc::FallbackText& fallback : kGermanFallbacks) {
        SCOPED_TRACE(fallback.key);
        EXPECT_TRUE(kKeys.contains(std::string(fallback.key)));
        const auto shipped = german.find(fallback.key);
        ASSERT_NE(shipped, german.end());
        EXPECT_EQ(shipped->second, fallback.text);
    }
}

}  // namespace
}  // namespace showsplicer
