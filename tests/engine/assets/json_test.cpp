/*
 * Checks how JSON text becomes a tree and how faults in it are reported. Text goes in through
 * ParseJson, or a path through ReadJsonFile, and failures come out as ContentError. The failure
 * tests therefore make the call in a try block, fail if it returns, and check the position or
 * message in the handler. ReadContext is tested alone, without a database, for the pointer its
 * errors carry.
 */
#include <gtest/gtest.h>

#include "engine/assets/content_error.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"

using namespace engine;

namespace {

TEST(Json, ParsesKindsAndKeepsMemberOrder) {
    const Json j =
        ParseJson(R"({"z": 1, "a": 2.5, "m": [true, null, "s"], "big": 18446744073709551615})", "t.json");
    ASSERT_TRUE(j.IsObject());
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"z", "a", "m", "big"}));
    EXPECT_TRUE(j.Find("z")->IsInteger());
    EXPECT_EQ(j.Find("z")->AsInteger(), 1);
    EXPECT_EQ(j.Find("a")->GetKind(), Json::Kind::Float);
    EXPECT_DOUBLE_EQ(j.Find("a")->AsNumber(), 2.5);
    const Json& m = *j.Find("m");
    ASSERT_EQ(m.Size(), 3u);
    EXPECT_TRUE(m[0].AsBool());
    EXPECT_TRUE(m[1].IsNull());
    EXPECT_EQ(m[2].AsString(), "s");
    // Beyond the signed range a number is kept as a float rather than wrapped.
    EXPECT_EQ(j.Find("big")->GetKind(), Json::Kind::Float);
    EXPECT_EQ(j.Find("missing"), nullptr);
    // Writing the tree out and parsing it again must give an equal tree, the oversized number
    // included.
    EXPECT_EQ(ParseJson(j.Dump(), "t.json"), j);
}

struct SyntaxCase {
    const char* text;
    int line, column;
};

TEST(Json, SyntaxErrorNamesFileLineAndColumn) {
    const SyntaxCase cases[] = {
        // The location is the last character of the token at which the text stops making sense.
        {"{\"a\": 1,\n \"b\": 2\n \"c\": 3}", 3, 4},  // missing comma: the next key is the fault
        {"{\"a\": [1, 2,]}", 1, 13},                  // trailing comma
        {"{\n\n  \"a\": tru\n}", 3, 10},              // bad literal
        {"{\"a\": 1", 1, 7},                          // cut short
    };
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseJson(c.text, "levels/x.json");
            ADD_FAILURE() << "parsed";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "levels/x.json");
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Column(), c.column);
            const std::string prefix = "levels/x.json:" + std::to_string(c.line) + ":" +
                                       std::to_string(c.column) + ": syntax error: ";
            EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
            // The parser library's own message tag must not show through.
            EXPECT_EQ(std::string(e.what()).find("json.exception"), std::string::npos) << e.what();
        }
    }
}

TEST(Json, NestingIsBoundedBeforeAnythingWalksTheTree) {
    const auto nested = [](int depth, const char* open, const char* close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    const std::string inString = "[\"\\\"" + std::string(1000, '[') + "\"]";
    // The string holds the escaped quote and 1000 brackets, hence 1001. A scan that took the
    // escaped quote for the end of the string would count the brackets as nesting.
    EXPECT_EQ(ParseJson(inString, "s.json")[0].AsString().size(), 1001u);
    EXPECT_EQ(ParseJson(nested(kMaxJsonDepth, "[", "]"), "ok.json").Size(), 1u);
    const struct {
        std::string text;
        int line, column;
    } cases[] = {
        {nested(kMaxJsonDepth + 1, "[", "]"), 1, kMaxJsonDepth + 1},
        {nested(100000, "[", "]"), 1, kMaxJsonDepth + 1},
        {"{\"a\":\n" + nested(100000, "{\"b\":", "}") + "}", 2, 5 * (kMaxJsonDepth - 1) + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        try {
            ParseJson(c.text, "deep.json");
            ADD_FAILURE() << "parsed";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Column(), c.column);
            EXPECT_NE(std::string(e.what()).find("nest deeper than 256 levels"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Json, MissingFileIsAContentError) {
    try {
        ReadJsonFile("/nonexistent/dir/file.json");
        ADD_FAILURE() << "read";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/dir/file.json: cannot open the file");
    }
}

TEST(Json, PointerEscapesSlashAndTilde) {
    // A slash separates the parts of a JSON Pointer, so one inside a key is written ~1, and a
    // tilde is written ~0 to keep the two apart.
    ReadContext ctx(nullptr, "f.json", {"children", "2", "a/b", "c~d"});
    EXPECT_EQ(ctx.Pointer(), "/children/2/a~1b/c~0d");
    try {
        ctx.FailExpected("a number", Json("fast"));
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "f.json: /children/2/a~1b/c~0d: expected a number, got a string (\"fast\")");
        EXPECT_EQ(e.Pointer(), "/children/2/a~1b/c~0d");
    }
}

}  // namespace
