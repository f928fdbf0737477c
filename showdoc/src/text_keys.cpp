/*
 * Merges several lists of text keys into one map from key to field names; a key met again adds its
 * names, repeats included, and one without names still gets an entry.
 */
#include "showdoc/text_keys.h"

namespace showdoc {

std::map<std::string, std::vector<std::string>> key_fields(
    std::initializer_list<std::span<const TextKey>> lists) {
    std::map<std::string, std::vector<std::string>> keys;
    for (const std::span<const TextKey> list : lists) {
        for (const TextKey& text : list) {
            std::vector<std::string>& names = keys[std::string(text.key)];
            for (const std::string_view name : text.fields) {
                if (!name.empty())
                    names.emplace_back(name);
            }
        }
    }
    return keys;
}

}  // namespace showdoc
