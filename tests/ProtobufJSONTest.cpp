/*
 * Compares two routes from a protobuf message to JSON text: one through
 * ProtobufJSON::protobufToJSON, the other through ProtobufJSON::appendCompactJSON. Hand-filled
 * messages, a schema assembled at run time and randomly filled generated messages go down both
 * routes, and the results must match byte for byte apart from a final newline that protobufToJSON
 * adds. Literal expected strings pin the format itself, since agreement alone would let both
 * routes be wrong together. String quoting and the append behaviour are also tested on their own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <json/writer.h>

#include "ProtobufJSON.h"
#include "base.pb.h"
#include "lobby.pb.h"
#include "poker.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// The status is checked with EXPECT because the ASSERT macros return void and cannot be used in a
// function that returns a string. On failure the caller still gets whatever text was written.
std::string viaJsonValue(const Message& message) {
    std::string text;
    EXPECT_EQ(ProtobufJSON::protobufToJSON(message, text), 0);
    return text;
}

std::string direct(const Message& message) {
    std::string text;
    EXPECT_EQ(ProtobufJSON::appendCompactJSON(message, text), 0);
    return text;
}

// Both conversions, checked against each other, as the scripts would receive them.
std::string converted(const Message& message) {
    const std::string text = direct(message);
    // The newline is added to the direct text rather than cut from the other, so a missing or
    // doubled newline also fails. The returned text has none, which is why the literals in the
    // tests end at the closing brace.
    EXPECT_EQ(text + "\n", viaJsonValue(message));
    return text;
}

TEST(ProtobufJSONTest, ConversionRulesOnSchemaMessages) {
    pb_sc_ping ping;
    // The largest 64-bit value shows that unsigned ids are not passed through a signed type or a
    // double.
    ping.set_id(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(converted(ping), "{\"id\":18446744073709551615}");

    pb_player player;
    player.set_id(5);
    player.set_name("Ann");
    EXPECT_EQ(converted(player), "{\"id\":5,\"name\":\"Ann\"}");  // no "seat" despite its default of -1

    pb_table_state state;
    state.set_table_id(7);
    // This is 2^53 + 1, the first whole number a double cannot hold: through a double it would
    // come out as 9007199254740992.
    state.set_hand_id(9007199254740993ULL);
    state.set_round_id(1);
    state.set_state_id(2);
    // value(1) is the second enum value in declaration order, not the one numbered 1, so the
    // number is read from the descriptor here and again in the expectation.
    state.set_state(static_cast<table_state>(table_state_descriptor()->value(1)->number()));
    // Set explicitly to false: a field that has been set must be written even when its value is
    // false.
    state.set_has_dealt(false);
    const std::string text = converted(state);
    // The two lists were never touched yet must appear as [], while the equally untouched "board"
    // must leave no key at all.
    EXPECT_NE(text.find("\"players\":[]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"deal_to_players\":[]"), std::string::npos) << text;
    // The enum is written as its number, not its name. The trailing comma in the searched text
    // stops a number from matching as the start of a longer one, such as 1 in 12.
    EXPECT_NE(text.find("\"state\":" + std::to_string(table_state_descriptor()->value(1)->number()) + ","),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"hand_id\":9007199254740993"), std::string::npos);
    EXPECT_NE(text.find("\"has_dealt\":false"), std::string::npos);
    EXPECT_EQ(text.find("\"board\""), std::string::npos);

    pb_sc_dealer_chat dealer;
    dealer.set_table_id(1);
    // Covers a newline, quotes, a tab, a backslash, a control byte, a two-byte character and one
    // beyond U+FFFF. The last, U+1F0A1, must become a surrogate pair: less 0x10000 it is 0xF0A1,
    // whose upper bits give d83c and lower ten bits dca1.
    dealer.set_text("line one\nline \"two\"\t\\ \x01 caf\xc3\xa9 \xf0\x9f\x82\xa1");
    EXPECT_EQ(converted(dealer),
              "{\"table_id\":1,\"text\":\"line one\\nline \\\"two\\\"\\t\\\\ \\u0001 caf\\u00e9 \\ud83c\\udca1\"}");

    pb_sc_chat chat;
    chat.set_table_id(7);
    chat.set_seat(3);
    chat.set_text("hi");
    // Keys come out sorted by name, not in the order they were set: table_id was set first but
    // follows seat.
    EXPECT_EQ(converted(chat), "{\"seat\":3,\"table_id\":7,\"text\":\"hi\"}");
}

// A schema with the field kinds the game's schemas do not use, built at run time.
class ScalarKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        google::protobuf::FileDescriptorProto file;
        file.set_name("kinds_test.proto");
        auto* type = file.add_message_type();
        type->set_name("kinds");
        const std::pair<const char*, FieldDescriptor::Type> fields[] = {
            {"f", FieldDescriptor::TYPE_FLOAT},      {"d", FieldDescriptor::TYPE_DOUBLE},
            {"s64", FieldDescriptor::TYPE_SINT64},   {"sf32", FieldDescriptor::TYPE_SFIXED32},
            {"fx64", FieldDescriptor::TYPE_FIXED64}, {"raw", FieldDescriptor::TYPE_BYTES},
        };
        int number = 1;
        for (const auto& [name, kind] : fields) {
            auto* field = type->add_field();
            field->set_name(name);
            field->set_number(number++);
            // The descriptor and its proto form declare separate enums for the field type with the
            // same numbers, so a cast converts one to the other.
            field->set_type(static_cast<google::protobuf::FieldDescriptorProto::Type>(kind));
            field->set_label(google::protobuf::FieldDescriptorProto::LABEL_OPTIONAL);
        }
        auto* list = type->add_field();
        list->set_name("fl");
        // The loop has used 1 to 6 and left number at 7, so the repeated field gets a number of
        // its own.
        list->set_number(number);
        list->set_type(google::protobuf::FieldDescriptorProto::TYPE_FLOAT);
        list->set_label(google::protobuf::FieldDescriptorProto::LABEL_REPEATED);
        // BuildFile returns null for an invalid schema. A fatal failure in SetUp makes gtest skip
        // the test body, so message_ is not used while empty.
        ASSERT_NE(pool_.BuildFile(file), nullptr);
        descriptor_ = pool_.FindMessageTypeByName("kinds");
        // The prototype belongs to the factory; New() makes a separate message that the fixture
        // owns.
        message_.reset(factory_.GetPrototype(descriptor_)->New());
    }

    // Looks the field up by name and hands it to the callback with the reflection, so that each
    // caller can pick the setter that fits the field's type. A name outside the schema would give
    // a null field.
    template <typename Setter>
    void set(const char* name, Setter setter) {
        setter(message_->GetReflection(), descriptor_->FindFieldByName(name));
    }

    // The order of these members matters: they are destroyed in reverse, so the message goes
    // before the factory that made its type, and the factory before the pool that owns the
    // descriptors.
    google::protobuf::DescriptorPool pool_;
    google::protobuf::DynamicMessageFactory factory_;
    const Descriptor* descriptor_ = nullptr;
    std::unique_ptr<Message> message_;
};

TEST_F(ScalarKindsTest, FloatsWidenAndIntegersKeepAllDigits) {
    auto* m = message_.get();
    set("f", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) { r->SetFloat(m, f, 0.1f); });
    set("d", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) { r->SetDouble(m, f, 2.0); });
    set("s64", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) {
        r->SetInt64(m, f, std::numeric_limits<std::int64_t>::min());
    });
    set("sf32", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) { r->SetInt32(m, f, -7); });
    set("fx64", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) {
        r->SetUInt64(m, f, 18446744073709551615ULL);
    });
    set("raw", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) {
        // The length is given because a string built from the bare literal would end at the zero
        // byte and hold just "a".
        r->SetString(m, f, std::string("a\0b", 3));
    });
    set("fl", [m](const google::protobuf::Reflection* r, const FieldDescriptor* f) { r->AddFloat(m, f, 1.5f); });
    EXPECT_EQ(converted(*m),
              "{\"d\":2.0,\"f\":0.10000000149011612,\"fl\":[1.5],\"fx64\":18446744073709551615,"
              "\"raw\":\"a\\u0000b\",\"s64\":-9223372036854775808,\"sf32\":-7}");
}

// Random contents for every field of a message, nested messages a few levels deep.
class RandomFiller {
public:
    // The same seed gives the same draws, so a failing message can be built again.
    explicit RandomFiller(unsigned seed) : random_(seed) {}

    void fill(Message& message, int depth) {
        const Descriptor* descriptor = message.GetDescriptor();
        for (int i = 0; i < descriptor->field_count(); ++i) {
            const FieldDescriptor* field = descriptor->field(i);
            // Skips a field about one time in three, so unset fields and empty lists are compared
            // as well.
            if (chance(3)) continue;  // leave some fields unset or empty
            if (field->is_repeated()) {
                // Zero to three elements.
                const int count = static_cast<int>(random_() % 4);
                for (int n = 0; n < count; ++n) addOne(message, field, depth);
            } else {
                setOne(message, field, depth);
            }
        }
    }

private:
    bool chance(unsigned oneIn) { return random_() % oneIn == 0; }
    // The generator yields 32 bits per draw, so two draws are joined to reach the whole 64-bit
    // range.
    std::uint64_t wide() { return (std::uint64_t(random_()) << 32) ^ random_(); }
    std::string text() {
        // Mixes plain characters, ones that need escaping, valid sequences of two to four bytes,
        // and malformed UTF-8: a stray 0xff, an overlong zero, an encoded surrogate and a lone
        // continuation byte. Both routes must treat the malformed ones alike.
        static const std::string pieces[] = {"a",
                                             "Z",
                                             "\"",
                                             "\\",
                                             "\n",
                                             "\t",
                                             "\x7f",
                                             "/",
                                             "\xc3\xa9",
                                             "\xe2\x82\xac",
                                             "\xf0\x9f\x82\xa1",
                                             "\x01",
                                             "\xff",
                                             "\xc0\x80",
                                             "\xed\xa0\x80",
                                             "\x80",
                                             " "};
        std::string out;
        const int length = static_cast<int>(random_() % 12);
        for (int i = 0; i < length; ++i) out += pieces[random_() % std::size(pieces)];
        return out;
    }

    void setOne(Message& message, const FieldDescriptor* field, int depth) {
        const auto* r = message.GetReflection();
        // cpp_type() folds the wire types together, for example int32, sint32 and sfixed32, or
        // string and bytes, so one setter serves each group. A reflection setter that does not
        // match the field's type is a fatal error in protobuf.
        switch (field->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
                r->SetInt32(&message, field, static_cast<std::int32_t>(random_()));
                break;
            case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(&message, field, static_cast<std::int64_t>(wide())); break;
            case FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(&message, field, random_()); break;
            case FieldDescriptor::CPPTYPE_UINT64: r->SetUInt64(&message, field, wide()); break;
            // Dividing by 7 gives long fractions, which would show a difference in how many digits
            // are printed.
            case FieldDescriptor::CPPTYPE_DOUBLE: r->SetDouble(&message, field, double(random_()) / 7.0); break;
            case FieldDescriptor::CPPTYPE_FLOAT: r->SetFloat(&message, field, float(random_()) / 3.0f); break;
            case FieldDescriptor::CPPTYPE_BOOL: r->SetBool(&message, field, chance(2)); break;
            case FieldDescriptor::CPPTYPE_ENUM: {
                const auto* type = field->enum_type();
                // Picked by position in the enum, since its numbers may have gaps.
                r->SetEnum(&message, field, type->value(static_cast<int>(random_() % unsigned(type->value_count()))));
                break;
            }
            case FieldDescriptor::CPPTYPE_STRING: r->SetString(&message, field, text()); break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                // The top message has depth 0, so nesting ends at depth 3; without a limit a
                // message type that contains itself could recurse without bound. MutableMessage
                // marks the field as set even if fill() then skips everything inside, so empty
                // objects occur too.
                if (depth < 3) fill(*r->MutableMessage(&message, field), depth + 1);
                break;
        }
    }

    // The counterpart of setOne for repeated fields: the Set calls are only for singular fields,
    // and each call here appends one element.
    void addOne(Message& message, const FieldDescriptor* field, int depth) {
        const auto* r = message.GetReflection();
        switch (field->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
                r->AddInt32(&message, field, static_cast<std::int32_t>(random_()));
                break;
            case FieldDescriptor::CPPTYPE_INT64: r->AddInt64(&message, field, static_cast<std::int64_t>(wide())); break;
            case FieldDescriptor::CPPTYPE_UINT32: r->AddUInt32(&message, field, random_()); break;
            case FieldDescriptor::CPPTYPE_UINT64: r->AddUInt64(&message, field, wide()); break;
            case FieldDescriptor::CPPTYPE_DOUBLE: r->AddDouble(&message, field, double(random_()) / 7.0); break;
            case FieldDescriptor::CPPTYPE_FLOAT: r->AddFloat(&message, field, float(random_()) / 3.0f); break;
            case FieldDescriptor::CPPTYPE_BOOL: r->AddBool(&message, field, chance(2)); break;
            case FieldDescriptor::CPPTYPE_ENUM: {
                const auto* type = field->enum_type();
                r->AddEnum(&message, field, type->value(static_cast<int>(random_() % unsigned(type->value_count()))));
                break;
            }
            case FieldDescriptor::CPPTYPE_STRING: r->AddString(&message, field, text()); break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                if (depth < 3) fill(*r->AddMessage(&message, field), depth + 1);
                break;
        }
    }

    std::mt19937 random_;
};

TEST(ProtobufJSONTest, DirectWriterAgreesWithTheCompactWriterOnEveryMessageType) {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    google::protobuf::MessageFactory* factory = google::protobuf::MessageFactory::generated_factory();
    // Touch one type per schema so each generated file is registered.
    const Descriptor* anchors[] = {pb_player::descriptor(), pb_table_state::descriptor(), pb_lobby_row::descriptor()};
    int types = 0;
    for (const Descriptor* anchor : anchors) {
        const google::protobuf::FileDescriptor* file = anchor->file();
        for (int t = 0; t < file->message_type_count(); ++t) {
            const Descriptor* type = file->message_type(t);
            // The generated factory makes only types from the generated pool, so the descriptor
            // must be the pool's own.
            ASSERT_EQ(pool->FindMessageTypeByName(type->full_name()), type);
            ++types;
            for (unsigned seed = 0; seed < 20; ++seed) {
                std::unique_ptr<Message> message(factory->GetPrototype(type)->New());
                // Seeds differ between types as well as rounds: round 2 of type 5 uses 2 * 131 + 5
                // = 267. The failure text names the type and round, from which the seed can be
                // worked out.
                RandomFiller(seed * 131 + unsigned(t)).fill(*message, 0);
                std::string text;
                ASSERT_EQ(ProtobufJSON::appendCompactJSON(*message, text), 0);
                ASSERT_EQ(text + "\n", viaJsonValue(*message)) << type->full_name() << " seed " << seed;
            }
        }
    }
    // 49 top-level messages across the three schemas. Adding or removing one means changing this
    // sum; nested types are not counted.
    EXPECT_EQ(types, 4 + 8 + 37);
}

TEST(ProtobufJSONTest, QuotingMatchesTheCompactWriterForEveryByte) {
    std::mt19937 random(7);
    Json::FastWriter writer;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Rounds 0 to 255 each test one byte value alone; later rounds use random strings of 0 to
        // 9 bytes, the empty one included.
        const int length = round < 256 ? 1 : static_cast<int>(random() % 10);
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(round < 256 ? round : int(random() % 256)));
        std::string quoted;
        ProtobufJSON::appendQuotedString(text, quoted);
        std::string expected = writer.write(Json::Value(text));
        // FastWriter ends its output with a newline, which the quoting function does not write.
        expected.pop_back();
        ASSERT_EQ(quoted, expected) << "round " << round;
    }
}

TEST(ProtobufJSONTest, AppendingKeepsWhatIsAlreadyThere) {
    pb_sc_chat chat;
    // Seat and text stay unset, so one key follows the prefix.
    chat.set_table_id(1);
    std::string out = "prefix:";
    ASSERT_EQ(ProtobufJSON::appendCompactJSON(chat, out), 0);
    EXPECT_EQ(out, "prefix:{\"table_id\":1}");
}

}  // namespace
