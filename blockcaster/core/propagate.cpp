/*
 * Lists the show files of a folder and puts a copy of one block into the cues of a single file.
 * list_target_files gives the paths and now_ts a timestamp for backup names; propagate_file takes
 * one of each and reads, changes, backs up and writes in that order. No state is kept between
 * calls. propagate_file reports failures in its FileOutcome, list_target_files as an empty list.
 */
#include "blockcaster/core/propagate.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "blockcaster/core/cuelist.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"

namespace blockcaster {

namespace {

namespace fs = std::filesystem;

bool has_json_extension(const fs::path& name) {
    const std::string text = showdoc::path_to_utf8(name);
    constexpr std::string_view kExtension = ".json";
    // Without this check the unsigned subtraction below would wrap for short names: "a.js" has 4
    // characters, the extension 5. A file named just ".json" passes.
    if (text.size() < kExtension.size())
        return false;
    const std::string_view tail = std::string_view(text).substr(text.size() - kExtension.size());
#ifdef _WIN32
    return showdoc::ascii_lower(tail) == kExtension;
#else
    return tail == kExtension;
#endif
}

#ifdef _WIN32
std::wstring folded(const fs::path& path) {
    std::wstring text = path.native();
    // The call works on a counted buffer and changes this copy in place; the path itself keeps its
    // case.
    if (!text.empty())
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}
#endif

bool path_before(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    const std::wstring fa = folded(a);
    const std::wstring fb = folded(b);
    // Paths that differ only in case fall through to the exact comparison. They get a fixed order
    // that way, which std::sort, not being stable, wouldn't give to elements that compare equal.
    if (fa != fb)
        return fa < fb;
#endif
    return a < b;
}

// A failure's description, never empty.
std::string described(std::string description, std::string_view otherwise) {
    if (description.empty())
        return std::string(otherwise);
    return description;
}

}  // namespace

std::vector<std::filesystem::path> list_target_files(const std::filesystem::path& folder) {
    std::vector<fs::path> files;
    try {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec)
            return {};
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                return {};
            std::error_code type_ec;
            // The entry has its own error code, so one whose type can't be read is skipped without
            // ending the listing. Links are followed: a link to a regular file counts.
            if (!it->is_regular_file(type_ec) || type_ec)
                continue;
            if (has_json_extension(it->path().filename()))
                files.push_back(it->path());
        }
        // A failed increment turns the iterator into the end iterator and so leaves the loop. The
        // check here makes a folder read only in part an empty list instead of a short one.
        if (ec)
            return {};
    } catch (const std::exception&) {
        return {};
    }
    std::sort(files.begin(), files.end(), path_before);
    return files;
}

std::string now_ts() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &now) != 0)
        return "00000000-000000";
#else
    if (localtime_r(&now, &local) == nullptr)
        return "00000000-000000";
#endif
    char text[32];
    // The text is 15 characters long, as is the all-zero one returned when the local time can't be
    // had.
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, n);
}

std::filesystem::path backup_path(const std::filesystem::path& file, std::string_view timestamp) {
    return showdoc::backup_path(file, timestamp);
}

FileOutcome propagate_file(const std::filesystem::path& file, const showdoc::Value& block,
                           std::string_view target_key, bool make_backup,
                           std::string_view timestamp) {
    // The status starts as Failed, so the early returns for a failed read or write only need to
    // set the error.
    FileOutcome outcome;
    try {
        // The file is read once: the backup holds exactly the bytes that were parsed.
        showdoc::Result<showdoc::Document> read = showdoc::read_json(file);
        if (!read) {
            outcome.error = described(read.error(), "could not read the file");
            return outcome;
        }
        showdoc::Document& document = *read;
        const std::optional<CueListLocation> location = find_cue_list(document.root());
        if (!location) {
            outcome.status = FileOutcome::Status::NoCueList;
            return outcome;
        }
        std::size_t changed = 0;
        for (showdoc::Value& cue : *location->cues) {
            // Entries that aren't objects are left as they are and not counted: 10 entries with 2
            // of them numbers give cues = 8. With no object at all the file is still written, with
            // cues = 0.
            if (!cue.is_object())
                continue;
            cue.as_object().set_copy(target_key, block);
            ++changed;
        }
        // This has to come before write_json, which replaces the file. The backup is made from the
        // text that was read, so the copies set above aren't in it.
        if (make_backup) {
            const showdoc::Result<fs::path> backup =
                showdoc::write_backup(file, document.source_text(), timestamp);
            if (!backup)
                outcome.backup_error = described(backup.error(), "could not write the backup");
        }
        const showdoc::Status written = showdoc::write_json(file, document.root());
        if (!written) {
            outcome.error = described(written.error(), "could not write the file");
            return outcome;
        }
        outcome.status = FileOutcome::Status::Written;
        outcome.cues = changed;
        outcome.cuepath = location->path;
    } catch (const std::exception& e) {
        outcome.status = FileOutcome::Status::Failed;
        outcome.error = e.what();
    } catch (...) {
        outcome.status = FileOutcome::Status::Failed;
        outcome.error = "unexpected failure";
    }
    return outcome;
}

}  // namespace blockcaster
