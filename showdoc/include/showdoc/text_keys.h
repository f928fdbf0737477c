// The keys of a program's language files as the code lists them: each with the named values its
// text is given, and for a few the text shown when the table lacks it. Each program lists its own
// (blockcaster/core/text_keys.h, showsplicer/core/text_keys.h); the command line's texts, which
// both programs' files hold for desktop's command line, are listed here once.
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace showdoc {

struct TextKey {
    std::string_view key;
    std::array<std::string_view, 6> fields = {};  // the names of its values; the rest are empty
    std::string_view fallback = {};               // the text without the key; most have none
};

// The texts of --help, --version and a wrong command line, in both programs' language files.
inline constexpr TextKey kCommandLineKeys[] = {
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
};

// The texts of failures (failure_text.h), in both programs' language files: each action's with
// the path and the kind's text (why), and each kind's.
inline constexpr TextKey kFailureKeys[] = {
    {"failure_read", {"path", "why"}},
    {"failure_write", {"path", "why"}},
    {"failure_write_backup", {"path", "why"}},
    {"failure_back_up", {"path", "why"}},
    {"failure_list", {"path", "why"}},
    {"failure_delete", {"path", "why"}},
    {"failure_out_of_memory", {}},
    {"failure_syntax", {"line", "column", "reason"}},
    {"failure_is_folder", {}},
    {"failure_not_regular_file", {}},
    {"failure_symbolic_link", {}},
    {"failure_read_only", {}},
    {"failure_folder_missing", {"folder"}},
    {"failure_changed_meanwhile", {}},
    {"failure_old_contents_unreadable", {"reason"}},
    {"failure_no_copy_kept", {"reason"}},
    {"failure_bad_stamp", {"stamp"}},
    {"failure_names_taken", {"first", "last"}},
    {"failure_no_cue_list", {}},
};

// Every key of the lists, with the names of its values in their order.
std::map<std::string, std::vector<std::string>> key_fields(
    std::initializer_list<std::span<const TextKey>> lists);

}  // namespace showdoc
