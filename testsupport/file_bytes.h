// Byte-exact file contents for the tests of every component: what a test writes is exactly what
// lands on disk, and what it reads is exactly what is there (no line-end or code-page changes).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvtest {

// The file's bytes; "<missing>" when there is no file to read, so that a comparison shows what
// was found.
std::string read_bytes(const std::filesystem::path& file);

// Makes the file hold exactly bytes (created, or emptied first). A failure throws
// std::runtime_error naming the file, which fails the test that called it.
void write_bytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace orvtest
