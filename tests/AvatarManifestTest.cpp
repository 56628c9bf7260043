/*
 * Feeds JSON store documents to AvatarManifest::update, then checks what the lookups answer and
 * what went to the log. Without a usable avatars node the environments are not taken either, while
 * avatars are taken even if the environments node is missing. Lookups by avatar id fall back to
 * gender U, theme 1 and the label Casino. Repeated updates merge into what the manifest already
 * holds.
 */
#include "AvatarManifest.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

#include "android_platform/LogCapture.h"

namespace {

struct ManifestTest : ::testing::Test {
    AvatarManifest manifest;
    LogCapture log;
};

// Only the first entry of themes counts: avatar 3 lists 7 and then 2, yet its theme id is 1, not
// 2. The label is looked up with the raw 7, which is why themeIdForAvatar says 1 while
// themeForAvatar says Beach.
TEST_F(ManifestTest, GenderThemeAndLabelFollowTheDocumentWithFallbacks) {
    manifest.update(R"({"avatars":{"3":{"gender":"F","themes":[7,2]},"4":{"themes":[]},"5":{"gender":"M"},
                        "6":{"themes":[8]}," +9x":{"gender":"M","themes":[2]}},
                        "environments":{"7":{"label":"Beach"},"2":{},"8":{"label":"Space"}}})");
    const struct {
        int id;
        const char* gender;
        int themeId;
        const char* theme;
    } cases[] = {
        {3, "F", 1, "Beach"},                           // 7 is not a supported theme id, but its label is known
        {4, "U", 1, "Casino"},                          // an empty theme list gives theme 1, which has no environment
        {5, "M", 1, "Casino"},                          // no themes at all
        {6, "U", 8, "Space"},   {9, "M", 2, "Casino"},  // " +9x" reads as 9; environment 2 has no label of its own
        {1, "U", 1, "Casino"},                          // unknown: not the label of environment 1 either
        {-7, "U", 1, "Casino"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manifest.genderForAvatar(c.id), c.gender) << c.id;
        EXPECT_EQ(manifest.themeIdForAvatar(c.id), c.themeId) << c.id;
        EXPECT_EQ(manifest.themeForAvatar(c.id), c.theme) << c.id;
    }
    // The default label is stored in the map for an environment listed without one, not just
    // supplied during a lookup.
    EXPECT_EQ(manifest.getEnvironments().at(2), "Casino");
}

TEST_F(ManifestTest, SupportedThemeIdsPassThroughAndOthersReadAsOne) {
    std::string avatars;
    // The range runs past both ends of the supported ids, and each theme gets its own avatar at
    // 100 + theme: -1 belongs to avatar 99, 7 to avatar 107.
    for (int theme = -1; theme <= 10; ++theme) {
        avatars += (avatars.empty() ? "" : ",") + std::string("\"") + std::to_string(100 + theme) + "\":{\"themes\":[" +
                   std::to_string(theme) + "]}";
    }
    manifest.update("{\"avatars\":{" + avatars + "},\"environments\":{\"1\":{}}}");
    for (int theme = -1; theme <= 10; ++theme) {
        const bool supported = theme >= 1 && theme <= 8 && theme != 7;
        EXPECT_EQ(manifest.themeIdForAvatar(100 + theme), supported ? theme : 1) << theme;
    }
}

TEST_F(ManifestTest, LaterDocumentsReplaceAvatarsButKeepKnownLabels) {
    manifest.update(R"({"avatars":{"1":{"gender":"F","themes":[2]},"2":{"gender":"M"}},
                        "environments":{"2":{"label":"Casino Royale"}}})");
    // Avatar 1 is overwritten, avatar 2 is left out and avatar 5 is new. Environment 2 arrives
    // with a different label, which must not displace the first one, while environment 3 is added.
    manifest.update(R"({"avatars":{"1":{"gender":"M","themes":[3]},"5":{"gender":"F"}},
                        "environments":{"2":{"label":"Changed"},"3":{"label":"Forest"}}})");
    EXPECT_EQ(manifest.genderForAvatar(1), "M");
    EXPECT_EQ(manifest.themeIdForAvatar(1), 3);
    EXPECT_EQ(manifest.themeForAvatar(1), "Forest");
    EXPECT_EQ(manifest.genderForAvatar(2), "M") << "missing from the second document: kept";
    EXPECT_EQ(manifest.genderForAvatar(5), "F");
    EXPECT_EQ(manifest.getEnvironments().at(2), "Casino Royale");
}

TEST_F(ManifestTest, BrokenOrIncompleteDocumentsAreLoggedAndApplyWhatTheyMay) {
    // An empty avatars object is treated like a missing one, so the environment beside it is not
    // stored. With avatar 1 present and environments missing or an array, the avatar stays: counts
    // 1 and 0.
    const struct {
        const char* document;
        const char* line;
        std::size_t avatars;
        std::size_t environments;
    } cases[] = {
        {"{not json", "failure to parse store json", 0, 0},
        {"", "failure to parse store json", 0, 0},
        {"[1,2]", "no avatar node", 0, 0},
        {R"({"avatars":{},"environments":{"1":{}}})", "no avatar node", 0, 0},
        {R"({"avatars":null,"environments":{"1":{}}})", "no avatar node", 0, 0},
        {R"({"avatars":["1"],"environments":{"1":{}}})", "no avatar node", 0, 0},
        {R"({"avatars":{"1":{}}})", "no environments node", 1, 0},
        {R"({"avatars":{"1":{}},"environments":[{"label":"x"}]})", "no environments node", 1, 0},
    };
    for (const auto& c : cases) {
        // A new manifest per case keeps the counts from adding up. The log is shared by the loop,
        // so it is cleared before update to make the error its first line.
        AvatarManifest fresh;
        log.clear();
        fresh.update(c.document);
        EXPECT_EQ(log.countEndingWith(c.line), 1u) << c.document;
        EXPECT_EQ(log.lines().at(0).priority, ANDROID_LOG_ERROR) << c.document;
        EXPECT_EQ(fresh.getAvatars().size(), c.avatars) << c.document;
        EXPECT_EQ(fresh.getEnvironments().size(), c.environments) << c.document;
    }
}

// Entries that are not objects are skipped, members of the wrong kind take their defaults, ids
// beyond int are refused; each is reported with a warning.
TEST_F(ManifestTest, MembersOfTheWrongKindAreReportedAndDefaultedNeverThrown) {
    // Avatars 1, 2, 4, 5, 7 and 8 are stored, which gives the 6 below. 3.0 passes as the integer
    // 3, while 2.5 and 99999999999 do not. The null gender and empty list of avatar 7 take the
    // defaults without a warning.
    manifest.update(R"({"avatars":{"1":{"gender":7,"themes":"3"},"2":{"gender":["F"],"themes":[["2"]]},
                        "3":"F","4":{"themes":[2.5]},"5":{"themes":[99999999999]},"6":[],
                        "7":{"gender":null,"themes":[]},"8":{"themes":[3.0]},
                        "99999999999":{"gender":"F"},"-99999999999":{"gender":"F"}},
                        "environments":{"1":"label","2":{"label":5},"3":{"label":"Forest"},
                        "88888888888":{"label":"x"}}})");
    for (int id : {1, 2, 4, 5, 7}) {
        EXPECT_EQ(manifest.genderForAvatar(id), "U") << id;
        EXPECT_EQ(manifest.themeIdForAvatar(id), 1) << id;
    }
    EXPECT_EQ(manifest.themeIdForAvatar(8), 3);
    EXPECT_EQ(manifest.getAvatars().size(), 6u);
    EXPECT_EQ(manifest.getAvatars().count(3), 0u);
    EXPECT_EQ(manifest.getAvatars().count(6), 0u);
    EXPECT_EQ(manifest.getEnvironments(), (std::map<int, std::string>{{2, "Casino"}, {3, "Forest"}}));

    const char* warnings[] = {
        "store json: avatar 1 gender is not a string; using U",
        "store json: avatar 1 themes is not an array; using theme 1",
        "store json: avatar 2 gender is not a string; using U",
        "store json: avatar 2 first theme is not an integer; using theme 1",
        "store json: avatar 3 is not an object; skipped",
        "store json: avatar 4 first theme is not an integer; using theme 1",
        "store json: avatar 5 first theme is not an integer; using theme 1",
        "store json: avatar 6 is not an object; skipped",
        "store json: avatar id out of range: 99999999999",
        "store json: avatar id out of range: -99999999999",
        "store json: environment 1 is not an object; skipped",
        "store json: environment 2 label is not a string; using Casino",
        "store json: environment id out of range: 88888888888",
    };
    // The blank before the number is part of the match, so the line for -99999999999 is not
    // counted for 99999999999 as well.
    for (const char* warning : warnings) EXPECT_EQ(log.countEndingWith(warning), 1u) << warning;
    std::size_t warningCount = 0;
    for (const LogCapture::Line& line : log.lines()) warningCount += line.priority == ANDROID_LOG_WARN;
    EXPECT_EQ(warningCount, std::size(warnings)) << "nothing else is reported";
}

TEST_F(ManifestTest, DeeplyNestedDocumentIsRefusedNotThrown) {
    // The brackets balance, so depth is the only reason to refuse the text. Had it been parsed,
    // the log would say "no avatar node", as it does for [1,2].
    manifest.update(std::string(5000, '[') + std::string(5000, ']'));
    EXPECT_EQ(log.countEndingWith("failure to parse store json"), 1u);
}

}  // namespace
