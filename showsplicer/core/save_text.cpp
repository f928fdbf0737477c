#include "showsplicer/core/save_text.h"

#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showsplicer {

std::vector<std::string> save_log_lines(const Table& tr, const std::vector<std::size_t>& ticked,
                                        const SaveOutcome& outcome) {
    using showdoc::escape_controls;
    std::vector<std::string> lines;
    lines.push_back(t(tr, "log_selected_cues", {{"indices", indices_text(ticked_once(ticked))}}));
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
            uuids += (uuids.empty() ? "" : ", ") + uuid;
        }
        lines.push_back(t(tr, "log_repeated_uuids", {{"uuids", escape_controls(uuids)}}));
    }
    if (outcome.backup) {
        lines.push_back(t(tr, "log_backup_written",
                          {{"path", escape_controls(showdoc::path_to_utf8(*outcome.backup))}}));
    }
    if (outcome.result == SaveResult::BackupFailed) {
        lines.push_back(
            t(tr, "log_backup_failed", {{"error", escape_controls(outcome.failure.description)}}));
    } else if (!outcome.saved()) {
        lines.push_back(
            t(tr, "log_save_failed", {{"error", escape_controls(outcome.failure.description)}}));
    } else {
        lines.push_back(t(tr, "log_finished", {{"count", result.copied}}));
    }
    return lines;
}

}  // namespace showsplicer
