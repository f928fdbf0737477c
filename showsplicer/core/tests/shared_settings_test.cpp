// blockcaster and showsplicer installed in one folder share config.cfg: each reads what the
// other wrote.
#include <gtest/gtest.h>

#include "blockcaster/core/lang.h"
#include "showsplicer/core/lang.h"
#include "temp_dir.h"

namespace showsplicer {
namespace {

using test_support::TempDir;

// A new folder for each code means that the value read back can only come from the write just
// before it.
TEST(SplicerSharedSettings, ShowsplicerReadsWhatBlockcasterWrote) {
    for (const auto code : kLanguageCodes) {
        TempDir dir;
        blockcaster::write_config_lang({dir.path(), {}}, code);
        const auto saved = load_last_language({dir.path(), {}});
        EXPECT_EQ(saved, std::string(code));
        // The saved code must also pass start_language unchanged, since that function picks the
        // language a window opens in.
        EXPECT_EQ(start_language(saved), code);
    }
}

TEST(SplicerSharedSettings, BlockcasterReadsWhatShowsplicerWrote) {
    for (const auto code : kLanguageCodes) {
        TempDir dir;
        save_last_language({dir.path(), {}}, code);
        EXPECT_EQ(blockcaster::read_config_lang({dir.path(), {}}), code);
    }
}

// One folder serves all the writes, so a writer that left the older entry readable would show up
// here: fr gives way to es, then es to en.
TEST(SplicerSharedSettings, EachOverwritesTheOther) {
    TempDir dir;
    save_last_language({dir.path(), {}}, "fr");
    blockcaster::write_config_lang({dir.path(), {}}, "es");
    EXPECT_EQ(load_last_language({dir.path(), {}}), "es");
    save_last_language({dir.path(), {}}, "en");
    EXPECT_EQ(blockcaster::read_config_lang({dir.path(), {}}), "en");
}

}  // namespace
}  // namespace showsplicer
