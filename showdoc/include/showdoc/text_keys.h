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

// Every key of the lists, with the names of its values in their order.
std::map<std::string, std::vector<std::string>> key_fields(
    std::initializer_list<std::span<const TextKey>> lists);

}  // namespace showdoc
