// The user's settings folder, where the settings file lies when the programs' own folder can't be
// written (an installation under Program Files or /usr): %LOCALAPPDATA% on Windows, the XDG
// settings folder elsewhere.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>

#include "desktop/app_setup.h"
#include "desktop/window_kit.h"

namespace desktop {
namespace {

TEST(UserConfigDir, IsTheSystemsFolderForTheUsersSettings) {
#ifdef _WIN32
    const QString local_app_data = qEnvironmentVariable("LOCALAPPDATA");
    ASSERT_FALSE(local_app_data.isEmpty());
    const std::filesystem::path expected = path_of(local_app_data);
    EXPECT_TRUE(std::filesystem::equivalent(user_config_dir(), expected))
        << user_config_dir().string() << " vs " << expected.string();
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const std::filesystem::path got = user_config_dir();
    if (had)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(std::filesystem::equivalent(got, path_of(dir.path()))) << got.string();
#endif
}

}  // namespace
}  // namespace desktop
