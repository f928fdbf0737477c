// Streaming form of the safe file replacement, for writers that produce their text in chunks.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace showdoc {

// Receives the next chunk of a file's contents; returns false once writing has failed.
using ChunkSink = std::function<bool(std::string_view)>;

// Like replace_file_safely, with the contents produced by produce, which passes them to the sink
// in chunks and returns an empty string, or a description of its own failure (which then leaves
// the target as it was).
std::string replace_file_streaming(const std::filesystem::path& path,
                                   const std::function<std::string(const ChunkSink&)>& produce);

// A whole file's bytes in one buffer that was never filled with zeros first.
struct FileBuffer {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// Reads a whole file. On failure returns false and sets error to a description that names the
// path and the system's reason.
bool read_file_buffer(const std::filesystem::path& path, FileBuffer& buffer, std::string& error);

}  // namespace showdoc
