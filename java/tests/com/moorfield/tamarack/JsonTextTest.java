package com.moorfield.tamarack;

public final class JsonTextTest {
    private JsonTextTest() {}

    public static void testObjectsAreCompactSortedAndEscaped() {
        Check.equal("{}", JsonText.object(), "empty");
        Check.equal("{\"a\":\"1\",\"b\":\"\"}", JsonText.object("b", null, "a", "1"), "sorted, null as empty");
        Check.equal("{\"e\":\"say \\\"hi\\\" \\\\ \\u000a\"}", JsonText.object("e", "say \"hi\" \\ \n"), "escapes");
    }

    public static void testStringMembersAreReadBackAndOthersAreNot() {
        String text = "{\"result\" : \"success\",\"n\":5,\"name\":\"P\\u00e9t \\\"x\\\"\",\"t\":\"a\\\\b\"}";
        Check.equal("success", JsonText.stringMember(text, "result"), "spaces around the colon");
        Check.equal("P\u00e9t \"x\"", JsonText.stringMember(text, "name"), "escapes undone");
        Check.equal("a\\b", JsonText.stringMember(text, "t"), "backslash");
        Check.equal(null, JsonText.stringMember(text, "n"), "a number is not a string member");
        Check.equal(null, JsonText.stringMember(text, "missing"), "missing");
        Check.equal(null, JsonText.stringMember("{\"cut\":\"abc", "cut"), "unterminated");
        Check.equal(null, JsonText.stringMember(null, "x"), "no text");
        String round = JsonText.object("token", "fb.\"odd\"\\", "user_id", "1");
        Check.equal("fb.\"odd\"\\", JsonText.stringMember(round, "token"), "round trip");
    }
}
