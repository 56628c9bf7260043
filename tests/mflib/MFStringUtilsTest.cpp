/*
 * Pins down the exact results of the string helpers, mostly as tables of input and expected
 * output, with the edge cases in the same tables as the ordinary ones. Encoders and decoders are
 * also run back to back, since each must undo the other. The remaining tests cover in-place edits,
 * lists that are appended to, a clock reading held between two others, and string objects owned by
 * the autorelease pool.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "mflib/MFString.h"
#include "mflib/MFStringUtils.h"

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(MFStringUtilsTest, UrlEncode) {
    // Escapes use lower-case hex, and a space becomes %20, never a plus. The zero byte case needs
    // the explicit length 3, because a std::string built from the bare literal would stop after
    // "a".
    const TextCase cases[] = {
        {"a b+c~d", "a%20b+c%7ed"},
        {"A-Z_0.9!$'()*", "A-Z_0.9!$'()*"},
        {"\xC3\xA9", "%c3%a9"},
        {",/:;=&?@%", "%2c%2f%3a%3b%3d%26%3f%40%25"},
        {"", ""},
        {std::string("a\0b", 3), "a%00b"},
        {"\xFF", "%ff"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(urlEncode(c.input), c.expected) << c.input;
}

TEST(MFStringUtilsTest, UrlDecode) {
    // Hex digits are accepted in both cases and a plus is left alone. A percent sign with nothing
    // after it stays as it is, whereas one with a single digit is decoded from that digit: "%4"
    // becomes the byte 0x04.
    const TextCase cases[] = {
        {"%41%2f%2F", "A//"},   {"abc%", "abc%"}, {"x%41y%", "xAy%"}, {"a+b", "a+b"},
        {"%c3%A9", "\xC3\xA9"}, {"%4", "\x04"},   {"plain", "plain"}, {"%20%", " %"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(urlDecode(c.input), c.expected) << c.input;
    // All 256 byte values, zero included, so the round trip depends on no particular text
    // encoding.
    const std::string everyByte = [] {
        std::string all;
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        return all;
    }();
    EXPECT_EQ(urlDecode(urlEncode(everyByte)), everyByte);
}

TEST(MFStringUtilsTest, XmlEscapes) {
    EXPECT_EQ(xmlEncode("<a & b>"), "&lt;a &amp; b&gt;");
    EXPECT_EQ(xmlEncode("\"'"), "\"'");
    // Decoding makes one pass: the "&lt;" that appears once "&amp;" is replaced must not be
    // decoded again to "<".
    EXPECT_EQ(xmlDecode("&amp;lt;"), "&lt;");
    // Quotes are not part of the escape set in either direction, so "&quot;" passes through.
    EXPECT_EQ(xmlDecode("&lt;b&gt; &amp; &quot;"), "<b> & &quot;");
    EXPECT_EQ(xmlDecode(xmlEncode("x<y&z>")), "x<y&z>");
}

// Output follows the map's byte order, not the order of insertion: 'B' (0x42) comes before 'a'
// (0x61), and both before 0xC3. The raw form escapes nothing, so a key "a&b" gives text that
// cannot be parsed back into the same pair.
TEST(MFStringUtilsTest, ToQueryString) {
    const struct {
        MFParameterMap params;
        std::string encoded;
        std::string raw;
    } cases[] = {
        {{{"b", "2"}, {"a", "x y"}}, "a=x%20y&b=2", "a=x y&b=2"},
        {{}, "", ""},
        {{{"k", ""}}, "k=", "k="},
        {{{"a&b", "c=d"}}, "a%26b=c%3dd", "a&b=c=d"},
        {{{"B", "1"}, {"a", "2"}, {"\xC3\xA9", "3"}}, "B=1&a=2&%c3%a9=3", "B=1&a=2&\xC3\xA9=3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toQueryString(c.params), c.encoded);
        EXPECT_EQ(toNonEncodedQueryString(c.params), c.raw);
    }
}

// The first value of a repeated key wins, and only the first '=' of a pair divides it, so "a=b=c"
// gives "b=c". An empty piece is an error in the middle ("a=1&&b=2") but is tolerated after a
// final '&'. As in urlDecode, a plus stays a plus.
TEST(MFStringUtilsTest, FromQueryString) {
    const MFParameterMap before{{"old", "kept"}};
    const struct {
        std::string text;
        bool ok;
        MFParameterMap expected;  // when ok; otherwise `before` must be untouched
    } cases[] = {
        {"b=2&a=1&b=3", true, {{"a", "1"}, {"b", "2"}}},
        {"a=1&junk", false, {}},
        {"=1", false, {}},
        {"a=", true, {{"a", ""}}},
        {"a=b=c", true, {{"a", "b=c"}}},
        {"", true, {}},
        {"a=1&", true, {{"a", "1"}}},
        {"a=1&&b=2", false, {}},
        {"x%20y=%41+", true, {{"x y", "A+"}}},
    };
    for (const auto& c : cases) {
        // Starting from a filled map shows both outcomes: success replaces the old contents, so
        // "old" disappears even for empty text, and failure leaves them as they were.
        MFParameterMap params = before;
        EXPECT_EQ(fromQueryString(params, c.text), c.ok) << c.text;
        EXPECT_EQ(params, c.ok ? c.expected : before) << c.text;
    }
}

TEST(MFStringUtilsTest, CaseAndTrim) {
    // Only ASCII letters change case, so the two UTF-8 bytes of an accented letter pass through
    // whole. Trimming removes space, tab, CR, LF, vertical tab and form feed, but not 0xA0, which
    // some locales treat as a space.
    const struct {
        std::string input;
        std::string upper, lower, left, right, both;
    } cases[] = {
        {" aB\xC3\xA9z\t", " AB\xC3\xA9Z\t", " ab\xC3\xA9z\t", "aB\xC3\xA9z\t", " aB\xC3\xA9z", "aB\xC3\xA9z"},
        {"\t\r\n ", "\t\r\n ", "\t\r\n ", "", "", ""},
        {"\v\fx y\v\f", "\v\fX Y\v\f", "\v\fx y\v\f", "x y\v\f", "\v\fx y", "x y"},
        {"", "", "", "", "", ""},
        {"\xA0x\xA0", "\xA0X\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& c : cases) {
        // Every call gets a fresh copy of the input, because an edit made in place would otherwise
        // feed the next one.
        std::string text = c.input;
        EXPECT_EQ(uppercase(text), c.upper);
        text = c.input;
        EXPECT_EQ(lowercase(text), c.lower);
        text = c.input;
        EXPECT_EQ(ltrim(text), c.left);
        text = c.input;
        EXPECT_EQ(rtrim(text), c.right);
        text = c.input;
        EXPECT_EQ(&trim(text), &text) << "changed in place";
        EXPECT_EQ(text, c.both);
    }
}

TEST(MFStringUtilsTest, PrefixSuffixAndReplace) {
    // A prefix or suffix longer than the text must give false without reading out of range, and an
    // empty one always matches.
    EXPECT_FALSE(stringEndsWithString("ab", "abc"));
    EXPECT_TRUE(stringEndsWithString("abc", "bc"));
    EXPECT_TRUE(stringEndsWithString("abc", ""));
    EXPECT_TRUE(stringStartsWith("abc", ""));
    EXPECT_TRUE(stringStartsWith("abc", "ab"));
    EXPECT_FALSE(stringStartsWith("ab", "abc"));
    EXPECT_FALSE(stringStartsWith("abc", "b"));

    // The search resumes after the inserted text: "aaa" with "a" to "aa" gives six letters instead
    // of growing without end. Matches do not overlap, so "aaaa" holds "aa" twice. An empty search
    // string changes nothing.
    const struct {
        std::string text, from, to, expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"aaaa", "aa", "b", "bb"}, {"x\\ny\\n", "\\n", "\n", "x\ny\n"},
        {"abc", "", "z", "abc"},      {"abc", "d", "z", "abc"},  {"abab", "ab", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

TEST(MFStringUtilsTest, Split) {
    // Empty pieces are kept except after the last delimiter: "a,b," gives two pieces and "," gives
    // one empty piece, while empty text gives none. Trimming follows the split, so a piece of
    // blanks becomes "" and still counts.
    const struct {
        std::string text;
        MFStringList pieces;
        MFStringList trimmed;
    } cases[] = {
        {"a,b", {"a", "b"}, {"a", "b"}},
        {"a,,b", {"a", "", "b"}, {"a", "", "b"}},
        {",a", {"", "a"}, {"", "a"}},
        {"a,", {"a"}, {"a"}},
        {"a,b,", {"a", "b"}, {"a", "b"}},
        {"", {}, {}},
        {",", {""}, {""}},
        {" a , b ", {" a ", " b "}, {"a", "b"}},
        {"a, ,b", {"a", " ", "b"}, {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
        EXPECT_EQ(splitAndTrim(c.text, ','), c.trimmed) << c.text;
    }
    // The three-argument forms add to the caller's list without clearing it.
    MFStringList appended{"kept"};
    split("x,y", ',', appended);
    splitAndTrim(" z ", ',', appended);
    EXPECT_EQ(appended, (MFStringList{"kept", "x", "y", "z"}));
}

TEST(MFStringUtilsTest, NumbersAndClock) {
    EXPECT_EQ(fromInt(0), "0");
    EXPECT_EQ(fromInt(42), "42");
    EXPECT_EQ(fromInt(18446744073709551615ull), "18446744073709551615");

    // The value must fall between two readings of the same clock. Both bounds drop the part below
    // a millisecond, as in 1999 microseconds giving 1, so a reading within the same millisecond
    // still passes.
    timeval before{};
    gettimeofday(&before, nullptr);
    const std::int64_t now = getUTCMSSinceEpoch();
    timeval after{};
    gettimeofday(&after, nullptr);
    EXPECT_GE(now, static_cast<std::int64_t>(before.tv_sec) * 1000 + before.tv_usec / 1000);
    EXPECT_LE(now, static_cast<std::int64_t>(after.tv_sec) * 1000 + after.tv_usec / 1000);
}

TEST(MFStringUtilsTest, EngineStringFactories) {
    EXPECT_EQ(MFString::stringWithSInt32(-5)->str(), "-5");
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // written as one negated int literal.
    EXPECT_EQ(MFString::stringWithSInt32(-2147483647 - 1)->str(), "-2147483648");
    EXPECT_EQ(MFString::stringWithUInt32(4294967295u)->str(), "4294967295");
    EXPECT_EQ(MFString::stringWithCString("text")->str(), "text");
    engine::String* empty = MFString::string();
    EXPECT_EQ(empty->str(), "");
    EXPECT_EQ(empty->getReferenceCount(), 1u) << "owned by the pool only";
    // Releases the strings made above, so none of their pointers may be used after this.
    engine::AutoreleasePool::shared().drain();
}

}  // namespace
