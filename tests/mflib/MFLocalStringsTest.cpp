/*
 * Checks how strings are looked up after loading an XML strings file. The fixture writes each
 * document into a temporary directory, loads it into the shared manager and hands back what was
 * logged; the tests then ask for keys. A key without a usable entry is answered with the key
 * itself. The manager is shared by the whole process, so what one test loads stays there until the
 * next load.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mflib/MFLocalStrings.h"

namespace {

class MFLocalStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/localstringsXXXXXX";
        // mkdtemp fills in the X's in place and returns a pointer into this local array; the
        // assignment copies the path before the array goes away.
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        // Back to no strings loaded, as a process starts, so no other test sees these documents.
        load("");
        // Must follow the load above, which still writes its file into this directory.
        std::filesystem::remove_all(dir);
    }

    // Loads `xml` as the strings file and returns what was logged while loading.
    std::string load(const std::string& xml) {
        const std::string path = dir + "/localizable_strings.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the manager reads it. Opening truncates, so a second load in one test
        // replaces the first document.
        std::ofstream(path) << xml;
        testing::internal::CaptureStderr();
        strings()->initializeWithFile(path);
        return testing::internal::GetCapturedStderr();
    }

    static MFLocalStrings* strings() { return MFLocalStrings::sharedManager(); }

    std::string dir;
};

TEST_F(MFLocalStringsTest, LooksKeysUpAmongTheRootsChildren) {
    EXPECT_EQ(load("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<resources>\n"
                   "  <string name=\"greeting\">Hello\\nthere</string>\n"
                   "  <string name=\"twice\">first</string>\n"
                   "  <string name=\"twice\">second</string>\n"
                   "  <group><string name=\"nested\">deep</string></group>\n"
                   "  <item name=\"escaped\">a &amp; b &lt;c&gt; &#233;</item>\n"
                   "  <string name=\"mixed\">one <b>two</b> <![CDATA[<three>]]></string>\n"
                   "  <string name=\"\">empty key</string>\n"
                   "  <string name=\"utf8\">\xC3\xA9t\xC3\xA9</string>\n"
                   "</resources>\n"),
              "");
    // A repeated name keeps its first value, an element below a group is not found, and case
    // matters. The element's own tag does not: an item works like a string. &#233; comes back as
    // the two UTF-8 bytes C3 A9, and the backslash and n in the greeting become a real line break.
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"greeting", "Hello\nthere"},      {"twice", "first"},           {"nested", "nested"},
        {"escaped", "a & b <c> \xC3\xA9"}, {"mixed", "one two <three>"}, {"", "empty key"},
        {"utf8", "\xC3\xA9t\xC3\xA9"},     {"missing", "missing"},       {"GREETING", "GREETING"},
    };
    for (const auto& c : cases) {
        // The three ways to ask must agree, on found and missing keys alike.
        EXPECT_EQ(strings()->getStringForKey(std::string(c.key)), c.expected) << c.key;
        EXPECT_STREQ(LB_LOCALSTR(c.key), c.expected) << c.key;
        EXPECT_EQ(_MFLocalizedString(c.key), c.expected) << c.key;
    }
    // Answered again from the cache, with the same storage.
    EXPECT_EQ(LB_LOCALSTR("greeting"), LB_LOCALSTR("greeting"));
}

TEST_F(MFLocalStringsTest, EmptyKeyAnswersItselfWithoutAnEmptyName) {
    load("<r><s name=\"a\">A</s></r>");
    EXPECT_EQ(MFLocalStrings::stringForKey(""), "");
}

TEST_F(MFLocalStringsTest, MissingOrBrokenFileAnswersEveryKeyWithItself) {
    testing::internal::CaptureStderr();
    // load() would create the file, so this call goes to the manager directly with its own
    // capture.
    strings()->initializeWithFile(dir + "/absent.xml");
    const std::string missingLog = testing::internal::GetCapturedStderr();
    EXPECT_NE(missingLog.find("Strings file=" + dir + "/absent.xml was not loaded"), std::string::npos) << missingLog;
    EXPECT_STREQ(LB_LOCALSTR("greeting"), "greeting");

    const std::string brokenLog = load("this is not xml");
    EXPECT_NE(brokenLog.find("Could not parse XML strings file="), std::string::npos) << brokenLog;
    EXPECT_EQ(MFLocalStrings::stringForKey("greeting"), "greeting");
}

TEST_F(MFLocalStringsTest, RecoversWhatItCanFromAnUnfinishedDocument) {
    // The text ends inside the second element. Only the finished entry is checked; what becomes of
    // b is left open.
    load("<r><s name=\"a\">A</s><s name=\"b\">B");
    EXPECT_EQ(MFLocalStrings::stringForKey("a"), "A");
}

TEST_F(MFLocalStringsTest, DoesNotExpandEntitiesOrReadOtherFiles) {
    const std::string secret = dir + "/secret.txt";
    // The file really exists, so an external entity that was read would show up between the
    // brackets.
    std::ofstream(secret) << "SECRET";
    load(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE r [\n"
        "  <!ENTITY file SYSTEM \"file://" +
        secret +
        "\">\n"
        "  <!ENTITY a \"aaaaaaaaaa\">\n"
        "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        "]>\n"
        "<r><s name=\"file\">[&file;]</s><s name=\"bomb\">[&c;]</s></r>");
    // The reference yields nothing while the text around it is kept.
    EXPECT_EQ(MFLocalStrings::stringForKey("file"), "[]");
    // The parser may give up at the nested entities; either way nothing is expanded.
    const std::string bomb = MFLocalStrings::stringForKey("bomb");
    // Fully expanded, c would be 10 x 10 x 10 = 1000 letters. The key has no letter a in it, so
    // the check also holds when the parser gives up and the key answers for itself.
    EXPECT_EQ(bomb.find('a'), std::string::npos) << bomb.size();
}

}  // namespace
