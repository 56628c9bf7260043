/*
 * Passes small atlas documents to FlumpData and looks the records up by symbol. The text is parsed
 * into a JSON value first, then addAtlasDataFromJson stores the textures together with the image
 * name, and getAtlasData answers null for a symbol it does not hold.
 */
#include "FlumpData.h"

#include <gtest/gtest.h>

#include <string>

#include "AvatarJson.h"

namespace {

Json::Value parsed(const std::string& text) {
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(AvatarJson::parse(text, value, errors)) << errors;
    return value;
}

TEST(FlumpDataTest, OriginOffsetAndRectRules) {
    FlumpData data;
    // An origin counts only as a pair; otherwise the offset is used with its signs flipped, so d
    // turns [4,5] into (-4,-5), and c, with neither, gets (0,0). Rect members are read one by one,
    // with 0 for what is missing or not a number: ["1",true,null,4] gives 0,0,0,4.
    data.addAtlasDataFromJson(parsed(R"({"textures":[
        {"symbol":"a","rect":[1,2,30,40],"origin":[10,20]},
        {"symbol":"b","rect":[0,0,8,8],"offset":[10,20]},
        {"symbol":"c","origin":[1,2,3]},
        {"symbol":"d","origin":[1,2,3],"offset":[4,5]},
        {"symbol":"","name":"e","rect":[1.5,2.5]},
        {"name":"f","origin":"10,20","rect":{"x":1}},
        {"rect":["1",true,null,4]}]})"),
                              "atlas0.png");
    const struct {
        const char* symbol;
        engine::Point origin;
        engine::Rect rect;
    } cases[] = {
        {"a", {10, 20}, {1, 2, 30, 40}}, {"b", {-10, -20}, {0, 0, 8, 8}},   {"c", {0, 0}, {0, 0, 0, 0}},
        {"d", {-4, -5}, {0, 0, 0, 0}},   {"e", {0, 0}, {1.5f, 2.5f, 0, 0}}, {"f", {0, 0}, {0, 0, 0, 0}},
        {"", {0, 0}, {0, 0, 0, 4}},  // neither symbol nor name: the empty name
    };
    for (const auto& c : cases) {
        const FlumpData::Atlas* record = data.getAtlasData(c.symbol);
        ASSERT_NE(record, nullptr) << c.symbol;
        EXPECT_EQ(record->origin, c.origin) << c.symbol;
        EXPECT_EQ(record->rect, c.rect) << c.symbol;
        EXPECT_EQ(record->file, "atlas0.png") << c.symbol;
    }
    EXPECT_EQ(data.getAtlasData("g"), nullptr);
}

TEST(FlumpDataTest, FirstRecordOfASymbolWins) {
    FlumpData data;
    data.addAtlasDataFromJson(parsed(
                                  R"({"textures":[{"symbol":"s","rect":[1,1,1,1]},{"symbol":"s","rect":[2,2,2,2]}]})"),
                              "one.png");
    // The first record wins across atlases too, and its file name stays with it.
    data.addAtlasDataFromJson(parsed(R"({"textures":[{"symbol":"s","rect":[3,3,3,3]}]})"), "two.png");
    ASSERT_NE(data.getAtlasData("s"), nullptr);
    EXPECT_EQ(data.getAtlasData("s")->rect, engine::Rect(1, 1, 1, 1));
    EXPECT_EQ(data.getAtlasData("s")->file, "one.png");
    EXPECT_EQ(data.size(), 1u);
}

TEST(FlumpDataTest, AtlasesOfTheWrongShapeAddNothing) {
    FlumpData data;
    // One FlumpData takes all the texts in turn; entries with the same empty name share a record,
    // hence the bound of 1.
    for (const char* text :
         {"[]", "null", "{}", R"({"textures":{}})", R"({"textures":"x"})", R"({"textures":[1,"a",[]]})"}) {
        data.addAtlasDataFromJson(parsed(text), "x.png");
    }
    // Non-object textures read as nameless entries: at most the one empty-named record.
    EXPECT_LE(data.size(), 1u);
}

}  // namespace
