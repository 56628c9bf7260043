package com.moorfield.tamarack;

import java.util.Map;
import java.util.TreeMap;

/** The little JSON the desktop stand-ins read and write: flat objects of string members. */
final class JsonText {
    private JsonText() {}

    /** A compact object of the given key and value pairs, members in ascending key order. */
    static String object(String... keysAndValues) {
        Map<String, String> members = new TreeMap<>();
        for (int i = 0; i + 1 < keysAndValues.length; i += 2) members.put(keysAndValues[i], keysAndValues[i + 1]);
        StringBuilder out = new StringBuilder("{");
        for (Map.Entry<String, String> member : members.entrySet()) {
            if (out.length() > 1) out.append(',');
            quote(out, member.getKey());
            out.append(':');
            quote(out, member.getValue() == null ? "" : member.getValue());
        }
        return out.append('}').toString();
    }

    /**
     * The string member `key` of a flat JSON object, unescaped; null when the text has no such
     * string member.
     */
    static String stringMember(String json, String key) {
        if (json == null) return null;
        String opening = "\"" + key + "\"";
        int at = 0;
        while ((at = json.indexOf(opening, at)) >= 0) {
            int i = skipSpaces(json, at + opening.length());
            if (i < json.length() && json.charAt(i) == ':') {
                i = skipSpaces(json, i + 1);
                if (i < json.length() && json.charAt(i) == '"') return readString(json, i + 1);
            }
            at += opening.length();
        }
        return null;
    }

    private static int skipSpaces(String text, int i) {
        while (i < text.length() && Character.isWhitespace(text.charAt(i))) i++;
        return i;
    }

    private static String readString(String json, int i) {
        StringBuilder value = new StringBuilder();
        while (i < json.length()) {
            char c = json.charAt(i++);
            if (c == '"') return value.toString();
            if (c != '\\') {
                value.append(c);
                continue;
            }
            if (i >= json.length()) return null;
            char escaped = json.charAt(i++);
            switch (escaped) {
                case 'n': value.append('\n'); break;
                case 't': value.append('\t'); break;
                case 'r': value.append('\r'); break;
                case 'b': value.append('\b'); break;
                case 'f': value.append('\f'); break;
                case 'u':
                    if (i + 4 > json.length()) return null;
                    try {
                        value.append((char) Integer.parseInt(json.substring(i, i + 4), 16));
                    } catch (NumberFormatException e) {
                        return null;
                    }
                    i += 4;
                    break;
                default: value.append(escaped); break;
            }
        }
        return null;
    }

    private static void quote(StringBuilder out, String text) {
        out.append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (c < 0x20) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        out.append('"');
    }
}
