// A huge settings file costs a start no more than a small one: the language setting is read from
// the file's first few KiB alone. The heap is counted by the replaced operator new of
// testsupport/heap_watch.h; the file is made big without writing its bytes (sparse where the file
// system allows).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "file_test_support.h"
#include "showdoc/language.h"
#include "showdoc/settings.h"
#include "testsupport/file_bytes.h"
#include "testsupport/heap_watch.h"

namespace showdoc {
namespace {

namespace fs = std::filesystem;

// Far below the file's size, far above the few KiB the setting needs.
constexpr std::size_t kMostHeap = std::size_t{256} << 10;

struct HugeCase {
    const char* name;
    const char* start;                   // the file's first bytes; the rest are zero bytes
    std::uintmax_t size;                 // the file's size
    std::optional<std::string> lenient;  // blockcaster's rules
    std::optional<std::string> strict;   // showsplicer's rules
};

void PrintTo(const HugeCase& c, std::ostream* os) {
    *os << c.name;
}

class HugeSettingsFile : public testing::TempFolder,
                         public ::testing::WithParamInterface<HugeCase> {};

TEST_P(HugeSettingsFile, IsReadOnlyAsFarAsTheSettingNeeds) {
    const HugeCase& c = GetParam();
    const SettingsPlaces places{dir_.path(), {}};
    const fs::path file = settings_path(places.program_dir);
    orvtest::write_bytes(file, c.start);
    fs::resize_file(file, c.size);

    std::optional<std::string> lenient;
    std::optional<std::string> strict;
    std::size_t peak = 0;
    {
        const orvtest::HeapPeak heap;
        lenient = read_language_setting(places, {Utf8Errors::Drop, true, true});
        strict = read_language_setting(places, {Utf8Errors::Refuse, false, false});
        peak = heap.bytes();
    }
    EXPECT_EQ(lenient, c.lenient);
    EXPECT_EQ(strict, c.strict);
    EXPECT_LE(peak, kMostHeap);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HugeSettingsFile,
    ::testing::Values(
        HugeCase{"setting_then_zero_bytes", "language=fr\n", std::uintmax_t{256} << 20, "fr", "fr"},
        // The line the limit cuts is no line of the file, its start a setting or not.
        HugeCase{"setting_without_a_line_end", "language=es", std::uintmax_t{64} << 20,
                 std::nullopt, std::nullopt},
        HugeCase{"zero_bytes_alone", "", std::uintmax_t{64} << 20, std::nullopt, std::nullopt}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace showdoc
