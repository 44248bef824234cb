#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/io/Files.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/AppPaths.h"

using namespace engine;
using platform_test::EnvGuard;
using platform_test::TempFolder;

TEST(UserDirsParsing, ReadsTheDesktopEntryLikeTheXdgTools) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/kid/Desktop"},
        {"# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         "/home/kid/Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"/srv/desk/\"", "/srv/desk"},
        {"  XDG_DESKTOP_DIR = \"$HOME/My \\\"Desk\\\"\"", "/home/kid/My \"Desk\""},
        {"XDG_DESKTOP_DIR=\"$HOME\"", "/home/kid"},
        {"XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"", "/home/kid/B"},
        // Not understood by the tools either: relative paths, other variables, no quotes, comments.
        {"XDG_DESKTOP_DIR=\"Desktop\"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$XDG_DATA_HOME/desk\"", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/Desktop", std::nullopt},
        {"#XDG_DESKTOP_DIR=\"$HOME/Desktop\"", std::nullopt},
        {"XDG_DESKTOP_DIRX=\"$HOME/Desktop\"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/unterminated", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::parseUserDir(c.text, "XDG_DESKTOP_DIR", "/home/kid/"), c.expected) << c.text;
}

TEST(DesktopFolder, FollowsUserDirsThenFallsBackToHomeDesktop) {
    TempFolder home;
    EnvGuard h("HOME", home.path().c_str());
    EnvGuard x("XDG_CONFIG_HOME", nullptr);
    paths::setDesktopFolderOverride("");

    EXPECT_EQ(paths::desktopFolder(), home / "Desktop");

    ASSERT_TRUE(files::writeText(home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"));
    EXPECT_EQ(paths::desktopFolder(), home / "Bureau");

    TempFolder config;
    EnvGuard x2("XDG_CONFIG_HOME", config.path().c_str());
    ASSERT_TRUE(files::writeText(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"/elsewhere/desk\"\n"));
    EXPECT_EQ(paths::desktopFolder(), "/elsewhere/desk");

    paths::setDesktopFolderOverride("/chosen");
    EXPECT_EQ(paths::desktopFolder(), "/chosen");
    paths::setDesktopFolderOverride("");
}

TEST(AssetsFolder, SetterBeatsEnvironmentWhichBeatsTheBuiltInPath) {
    paths::setBuiltinAssetsFolder("");
    paths::setStreamingAssetsFolder("");
    {
        EnvGuard e("LUMORA_ASSETS_DIR", nullptr);
        EXPECT_EQ(paths::builtinAssetsFolder(), std::string(LUMORA_SOURCE_DIR) + "/assets");
        EXPECT_TRUE(files::isFolder(paths::builtinAssetsFolder()));
    }
    EnvGuard e("LUMORA_ASSETS_DIR", "/opt/lumora/assets/");
    EXPECT_EQ(paths::builtinAssetsFolder(), "/opt/lumora/assets");
    EXPECT_EQ(paths::streamingAssetsFolder(), "/opt/lumora/assets/streaming");

    paths::setBuiltinAssetsFolder("/mine");
    EXPECT_EQ(paths::builtinAssetsFolder(), "/mine");
    paths::setStreamingAssetsFolder("/stream");
    EXPECT_EQ(paths::streamingAssetsFolder(), "/stream");
    paths::setBuiltinAssetsFolder("");
    paths::setStreamingAssetsFolder("");
}

TEST(PlatformKind, OverrideAndNamesRoundTrip) {
    EXPECT_EQ(platformKind(), PlatformKind::DesktopLinux);
    EXPECT_FALSE(runningInEditor());
    for (auto k : {PlatformKind::Android, PlatformKind::IOS, PlatformKind::DesktopLinux, PlatformKind::EditorWindows,
                   PlatformKind::EditorMacOS}) {
        setPlatformKindOverride(k);
        EXPECT_EQ(platformKind(), k);
        EXPECT_EQ(parsePlatformKind(platformKindName(k)), k);
    }
    setPlatformKindOverride(PlatformKind::EditorMacOS);
    EXPECT_TRUE(runningInEditor());
    setPlatformKindOverride(std::nullopt);
    EXPECT_EQ(platformKind(), PlatformKind::DesktopLinux);
    EXPECT_EQ(parsePlatformKind("windows"), std::nullopt);
}
