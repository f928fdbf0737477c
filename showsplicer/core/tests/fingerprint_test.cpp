#include "showsplicer/core/fingerprint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "showdoc/files.h"
#include "temp_dir.h"

namespace showsplicer {
namespace {

// Texts of 0 to 40 zero bytes and each of them with one bit set: all hashes differ, so the bytes
// of the last, incomplete word and the length count as well as whole words.
TEST(SplicerContentHash, TellsSmallChangesApart) {
    std::set<std::uint64_t> seen;
    std::size_t texts = 0;
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string base(length, '\0');
        seen.insert(content_hash(base));
        ++texts;
        for (std::size_t at = 0; at < length; ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string changed = base;
                changed[at] = static_cast<char>(1 << bit);
                seen.insert(content_hash(changed));
                ++texts;
            }
        }
    }
    EXPECT_EQ(seen.size(), texts);
}

TEST(SplicerContentHash, SameBytesSameFingerprint) {
    const std::string text = "{\"show\": {\"patternCue\": []}}";
    EXPECT_EQ(fingerprint_of(text), fingerprint_of(std::string(text)));
    EXPECT_EQ(fingerprint_of(text).size, text.size());
    EXPECT_NE(fingerprint_of(text), fingerprint_of(text + " "));
    // Moving a byte across a word boundary changes the hash.
    EXPECT_NE(content_hash("abcdefgh"
                           "ijklmnop"),
              content_hash("abcdefgi"
                           "hjklmnop"));
}

// The same bytes give the same hash however they are handed over, and a file's fingerprint is its
// bytes' fingerprint.
TEST(SplicerContentHash, PiecesAndFilesHashLikeTheWhole) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>(i * 7 + 3);
    }
    const std::uint64_t whole = content_hash(text);
    for (const std::size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 299u}) {
        ContentHasher hasher;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            hasher.add(std::string_view(text).substr(at, piece));
        }
        EXPECT_EQ(hasher.finish(), whole) << piece;
    }
    ContentHasher with_empty_pieces;
    with_empty_pieces.add("");
    with_empty_pieces.add(text);
    with_empty_pieces.add("");
    EXPECT_EQ(with_empty_pieces.finish(), whole);

    test_support::TempDir dir;
    const auto file = dir.write("show.json", text);
    const auto read = fingerprint_file(file);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, fingerprint_of(text));
    EXPECT_TRUE(file_matches(file, fingerprint_of(text)));
    EXPECT_FALSE(file_matches(file, fingerprint_of(text + "x")));
    const auto missing = fingerprint_file(dir.path() / "missing.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), showdoc::read_file_bytes(dir.path() / "missing.json").error());
    EXPECT_FALSE(file_matches(dir.path() / "missing.json", fingerprint_of("")));
    EXPECT_FALSE(file_matches(dir.path(), fingerprint_of("")));
}

}  // namespace
}  // namespace showsplicer
