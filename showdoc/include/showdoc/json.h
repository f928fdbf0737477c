// Reading and writing show documents in the one layout both programs write.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "showdoc/files.h"
#include "showdoc/result.h"
#include "showdoc/value.h"

namespace showdoc {

// Deepest nesting of arrays and objects the reader accepts; deeper input is a read failure.
inline constexpr std::size_t kMaxDepth = 1000;

// Parses a whole document from text (UTF-8, strict); the document copies what it keeps of the
// text. A failure's description says where and what, e.g. "line 12, column 5: expected ',' or
// '}' after an object member", and carries the line and column (counted in characters).
Result<Document> parse_json(std::string_view text);

// Reads and parses a whole file. The document keeps the file's bytes (source_text()) and its
// strings point into them, so nothing is copied after the read. A failure names the file and the
// system's reason, or is the reader's as with parse_json.
Result<Document> read_json(const std::filesystem::path& path);

// Parses the bytes a file read for a replace holds (open_for_replace); the document takes them
// over (file.bytes() is empty afterwards), so nothing is copied. A failure is the reader's.
Result<Document> read_json(ShowFile& file);

// The writer's layout with the given line end between lines, without a final line end.
std::string to_json_text(const Value& value, std::string_view line_end);

// The writer's layout with line feeds, without a final line end (used for previews).
std::string pretty_json(const Value& value);

// A value as one line of text for labels and list lines: a string unchanged; numbers as the
// writer writes them; true, false and null as in JSON; arrays and objects as JSON on one line
// ("[1, 2]", "{"a": "b"}"), with the strings inside them quoted and escaped.
std::string display_text(const Value& value);

// The platform's text line end: "\r\n" on Windows, "\n" elsewhere.
std::string_view platform_line_end();

enum class FinalLineEnd { Yes, No };

// Writes the document in the writer's layout with the platform's line ends, followed by one line
// end (or none with FinalLineEnd::No). The file is replaced safely: the text goes to a temporary
// file in the same folder, which is then renamed over the target; a failure leaves the target
// as it was (replace_file_safely in files.h tells the details, expected and old_contents
// included).
Status write_json(const std::filesystem::path& path, const Value& value,
                  FinalLineEnd final_line_end = FinalLineEnd::Yes,
                  const FileVersion* expected = nullptr,
                  std::filesystem::path* old_contents = nullptr);

}  // namespace showdoc
