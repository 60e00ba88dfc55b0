#include "platform/core/json_parse.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "support/deep_json.h"

namespace vorn {
namespace {

// Every value's kind in document order, so that 1 and 1.0, or -1 and an
// unsigned 1, tell apart even where == and dump() would not.
std::string kindsOf(const Json& value) {
  std::string kinds = value.type_name();
  if (value.is_number_unsigned()) kinds += "(unsigned)";
  if (value.is_number_float()) kinds += "(real)";
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) kinds += " " + key + ":" + kindsOf(member);
  } else if (value.is_array()) {
    for (const Json& element : value) kinds += " " + kindsOf(element);
  }
  return kinds + ";";
}

TEST(JsonParseTest, GivesTheValueOfTheTextWithKindsAndMemberOrder) {
  const char* texts[] = {
      R"({"z":1,"a":1.0,"m":-3,"big":18446744073709551615,"e":1e2,"t":"澜屿","n":null})",
      R"([true,false,[],{},"",0,-0,0.5,[[1,2],{"k":[3]}]])",
      R"({"vod_id":"42","list":[{"b":1,"a":2},{"a":2,"b":1}]})",
      R"("just text")", "12", "-7", "2.50", "null", " \n {\"spaced\" : [ 1 , 2 ] } \t",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Json parsed = parseJson(text);
    const Json expected = Json::parse(text);
    EXPECT_EQ(parsed.dump(), expected.dump());
    EXPECT_EQ(kindsOf(parsed), kindsOf(expected));
    EXPECT_EQ(tryParseJson(text), expected);
  }

  const Json object = parseJson(R"({"z":1,"a":1.0,"m":-3})");
  EXPECT_EQ(object.dump(), R"({"z":1,"a":1.0,"m":-3})");
  EXPECT_TRUE(object["a"].is_number_float());
  EXPECT_TRUE(object["z"].is_number_integer());
  EXPECT_TRUE(object["m"].is_number_integer());

  // A key given twice keeps its first place and its last value.
  EXPECT_EQ(parseJson(R"({"a":1,"b":2,"a":{"c":3}})").dump(), R"({"a":{"c":3},"b":2})");
}

// The reader must take and refuse exactly what nlohmann's parser does, and
// give the same value with the same kinds.
void expectSameAsTheStandardParser(const std::string& text) {
  const Json expected = Json::parse(text, nullptr, false);
  const std::optional<Json> parsed = tryParseJson(text);
  ASSERT_EQ(parsed.has_value(), !expected.is_discarded());
  if (parsed) {
    EXPECT_EQ(parsed->dump(), expected.dump());
    EXPECT_EQ(kindsOf(*parsed), kindsOf(expected));
  }
}

TEST(JsonParseTest, TakesAndRefusesExactlyWhatTheStandardParserDoes) {
  const std::string texts[] = {
      // Numbers at the edges of their kinds.
      "0", "-0", "-0.0", "0.0", "1E+2", "1e-2", "2.5E-3", "1e-400", "-1e-400", "4.9e-324",
      "1e400", "-1e400", "1.7976931348623157e308", "18446744073709551615",
      "18446744073709551616", "9223372036854775807", "9223372036854775808",
      "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890",
      "01", "-", "-a", "1.", ".5", "+1", "0x10", "1e", "1e+", "1.e3", "--1", "1.5.2", "[1,-]",
      // Literals.
      "true", "false", "null", "tru", "nulll", "True", "[true false]",
      // Escapes and surrogates.
      R"("\" \\ \/ \b \f \n \r \t")", R"("\u00e9\u4E2D\u0000")", R"("\ud83d\ude00")",
      R"("\ud83d")", R"("\ude00")", R"("\ud83d\u0041")", R"("\ud83dx")", R"("\u12")",
      R"("\u12G4")", R"("\x41")", R"("\')", "\"tab\there\"", "\"del\x7f\"",
      // UTF-8: valid sequences of every length, overlong forms, surrogates,
      // past U+10FFFF, cut short.
      "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"", "\"\xC0\x80\"", "\"\xC1\xBF\"",
      "\"\xE0\x80\x80\"", "\"\xE0\xA0\x80\"", "\"\xED\xA0\x80\"", "\"\xED\x9F\xBF\"",
      "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"",
      "\"\xF5\x80\x80\x80\"", "\"\xE4\xB8\"", "\"\xE4\"", "\"\x80\"", "\"\xFF\"",
      "\"abcdefgh\xE4\xB8\xADijklmnop\"",
      // Byte order mark, white space, structure.
      "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB{}", "\xEF\xBB\xBF", " \t\r\n[ ] ", "\f[]", "\v1",
      "{\"a\":1,}", "{,}", "{\"a\"}", "{\"a\":}", "{1:2}", "[1 2]", "[", "]", "{}}", "[[]]]",
      std::string("\0", 1), std::string("[1,\0]", 6),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    expectSameAsTheStandardParser(text);
  }
}

TEST(JsonParseTest, DamagedTextsAreReadAsTheStandardParserReadsThem) {
  const std::string seeds[] = {
      R"({"code":0,"msg":"成功","data":{"list":[{"vod_id":1,"vod_name":"澜屿 \"第1集\"",)"
      R"("score":8.5,"tags":["悬疑",null,true],"big":18446744073709551615,"neg":-42}],)"
      R"("page":1,"ratio":1.0,"e":1e-5}})",
      R"([{"a":[1,2,{"b":"\u4e2d\ud83d\ude00\n"}]},-0,0.25,"x\ty",false,{}])",
  };
  const char alphabet[] = "{}[]:,\"\\/ 0123456789-+.eEtrufalsn\x01\x7f\xc3\xa9\xe4\xb8\xad\xf0\x80";
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string text = seeds[round % std::size(seeds)];
    const int changes = 1 + int(random() % 3);
    for (int change = 0; change < changes && !text.empty(); ++change) {
      const std::size_t at = random() % text.size();
      const char byte = alphabet[random() % (sizeof(alphabet) - 1)];
      switch (random() % 3) {
        case 0:
          text[at] = byte;
          break;
        case 1:
          text.insert(text.begin() + std::ptrdiff_t(at), byte);
          break;
        default:
          text.erase(at, 1 + random() % 3);
      }
    }
    SCOPED_TRACE(text);
    expectSameAsTheStandardParser(text);
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

TEST(JsonParseTest, TextThatIsNotJsonFails) {
  const std::string texts[] = {
      "", "   ", "not json", "{\"a\":", "{\"a\" 1}", "[1,]", "{} trailing", "{\"a\":\"\xff\xfe\"}",
      "'single'", "{\"a\":NaN}", std::string("[1]\0", 4),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tryParseJson(text), std::nullopt);
    try {
      parseJson(text);
      ADD_FAILURE() << "parsed";
    } catch (const platform::FormatError& error) {
      EXPECT_NE(std::string(error.what()), "");
    }
  }
}

TEST(JsonParseTest, NestingPastTheLimitFails) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {"objects and lists at the limit", testing::nestedJson(kMaxJsonDepth), true},
      {"lists at the limit", std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'),
       true},
      {"one level past", testing::nestedJson(kMaxJsonDepth + 1), false},
      {"lists one level past",
       std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), false},
      {"far past", testing::nestedJson(testing::kOverflowingDepth), false},
      {"far past and cut short", std::string(testing::kOverflowingDepth, '['), false},
      {"deep inside a wide value",
       R"({"ok":[1,2,3],"deep":)" + testing::nestedJson(testing::kOverflowingDepth) + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.parses) {
      const Json value = parseJson(c.text);
      const Json copy = value;  // copying and writing recurse once per level
      EXPECT_EQ(copy.dump(), c.text);
    } else {
      EXPECT_EQ(tryParseJson(c.text), std::nullopt);
      EXPECT_THROW(parseJson(c.text), platform::FormatError);
    }
  }
  try {
    parseJson(testing::nestedJson(kMaxJsonDepth + 1));
  } catch (const platform::FormatError& error) {
    EXPECT_EQ(std::string(error.what()), "JSON nests deeper than 128 levels");
  }
}

TEST(JsonParseTest, ObjectsKeepMemberOrderThroughChanges) {
  Json object = parseJson(R"({"z":1,"a":2,"m":3})");
  object["b"] = 4;
  object.erase("a");
  object["a"] = 5;
  object["z"] = "changed in place";
  EXPECT_EQ(object.dump(), R"({"z":"changed in place","m":3,"b":4,"a":5})");

  const Json copy = object;
  EXPECT_EQ(copy, object);
  EXPECT_EQ(copy.dump(), object.dump());
  // Objects compare member by member in order, so the same members in
  // another order are another value (as their texts are).
  EXPECT_NE(parseJson(R"({"a":1,"b":2})"), parseJson(R"({"b":2,"a":1})"));

  for (auto member = object.begin(); member != object.end(); ++member) {
    if (member.value().is_number()) member.value() = member.value().get<int>() * 10;
  }
  EXPECT_EQ(object.dump(), R"({"z":"changed in place","m":30,"b":40,"a":50})");
  EXPECT_TRUE(object.contains(std::string_view("m")));
  EXPECT_EQ(object.value("b", 0), 40);
  EXPECT_EQ(object.count("absent"), 0u);
  object.erase(object.find("m"));
  EXPECT_EQ(object.dump(), R"({"z":"changed in place","b":40,"a":50})");
  object.update(parseJson(R"({"a":1,"new":2})"));
  EXPECT_EQ(object.dump(), R"({"z":"changed in place","b":40,"a":1,"new":2})");
}

TEST(JsonParseTest, AnObjectOfManyMembersKeepsThemAllInOrder) {
  constexpr int kMembers = 50'000;
  std::string text = "{";
  for (int i = 0; i < kMembers; ++i) {
    text += (i ? ",\"k" : "\"k") + std::to_string(kMembers - i) + "\":" + std::to_string(i);
  }
  text += "}";
  const Json object = parseJson(text);
  ASSERT_EQ(object.size(), std::size_t(kMembers));
  EXPECT_EQ(object.begin().key(), "k50000");
  EXPECT_EQ(object.at("k1"), kMembers - 1);
  EXPECT_EQ(object.dump(), text);
}

}  // namespace
}  // namespace vorn
