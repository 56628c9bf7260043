package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;

/**
 * Scripted input, one event a line: "FRAME touch_began|touch_moved|touch_ended|touch_cancelled
 * ID X Y", "FRAME back", "FRAME pause", "FRAME resume", "FRAME text WORDS" (the rest of the line,
 * typed on the keyboard), "FRAME backspace", "FRAME return" or "FRAME screenshot FILE" (that
 * frame, once drawn, written as PNG to FILE). Blank lines and lines starting with "#" are
 * skipped. Events of one frame keep their order in the file.
 */
final class EventScript {
    enum Kind { TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, TOUCH_CANCELLED, BACK, PAUSE, RESUME, TEXT, BACKSPACE, RETURN, SCREENSHOT }

    static final class Event {
        final long frame;
        final Kind kind;
        final int id;
        final float x;
        final float y;
        final String text;

        Event(long frame, Kind kind, int id, float x, float y) {
            this(frame, kind, id, x, y, "");
        }

        Event(long frame, Kind kind, int id, float x, float y, String text) {
            this.frame = frame;
            this.kind = kind;
            this.id = id;
            this.x = x;
            this.y = y;
            this.text = text;
        }
    }

    private final List<Event> events;
    private int next;

    private EventScript(List<Event> events) {
        this.events = events;
    }

    static EventScript empty() {
        return new EventScript(new ArrayList<>());
    }

    static EventScript load(Path file) throws IOException {
        return parse(new String(Files.readAllBytes(file), StandardCharsets.UTF_8), file.toString());
    }

    static EventScript parse(String text, String source) {
        List<Event> events = new ArrayList<>();
        String[] lines = text.split("\r?\n", -1);
        for (int i = 0; i < lines.length; i++) {
            String line = lines[i].trim();
            if (line.isEmpty() || line.startsWith("#")) continue;
            try {
                events.add(parseLine(line));
            } catch (IllegalArgumentException e) {
                throw new IllegalArgumentException(source + ":" + (i + 1) + ": " + e.getMessage() + ": " + line);
            }
        }
        // A stable sort: events of the same frame stay in file order.
        Collections.sort(events, (a, b) -> Long.compare(a.frame, b.frame));
        return new EventScript(events);
    }

    /** The events stamped with this frame, in order (frames already passed are dropped). */
    List<Event> eventsFor(long frame) {
        List<Event> due = new ArrayList<>();
        while (next < events.size() && events.get(next).frame <= frame) due.add(events.get(next++));
        return due;
    }

    private static Event parseLine(String line) {
        String[] fields = line.split("\\s+");
        if (fields.length < 2) throw new IllegalArgumentException("expected FRAME and an event");
        long frame = parseFrame(fields[0]);
        String name = fields[1].toLowerCase(Locale.ROOT);
        switch (name) {
            case "back": return simple(fields, frame, Kind.BACK);
            case "pause": return simple(fields, frame, Kind.PAUSE);
            case "resume": return simple(fields, frame, Kind.RESUME);
            case "backspace": return simple(fields, frame, Kind.BACKSPACE);
            case "return": return simple(fields, frame, Kind.RETURN);
            case "text": return text(line, frame);
            case "screenshot": return screenshot(fields, frame);
            case "touch_began": return touch(fields, frame, Kind.TOUCH_BEGAN);
            case "touch_moved": return touch(fields, frame, Kind.TOUCH_MOVED);
            case "touch_ended": return touch(fields, frame, Kind.TOUCH_ENDED);
            case "touch_cancelled": return touch(fields, frame, Kind.TOUCH_CANCELLED);
            default: throw new IllegalArgumentException("unknown event " + fields[1]);
        }
    }

    private static long parseFrame(String field) {
        try {
            long frame = Long.parseLong(field);
            if (frame < 0) throw new IllegalArgumentException("negative frame number");
            return frame;
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("frame number expected");
        }
    }

    private static Event simple(String[] fields, long frame, Kind kind) {
        if (fields.length != 2) throw new IllegalArgumentException("no arguments expected");
        return new Event(frame, kind, 0, 0, 0);
    }

    /** The text is the rest of the line after the word "text" and one run of blanks. */
    private static Event text(String line, long frame) {
        String[] parts = line.split("\\s+", 3);
        if (parts.length < 3 || parts[2].isEmpty()) throw new IllegalArgumentException("expected the text to type");
        return new Event(frame, Kind.TEXT, 0, 0, 0, parts[2]);
    }

    private static Event screenshot(String[] fields, long frame) {
        if (fields.length != 3) throw new IllegalArgumentException("expected the file to write");
        return new Event(frame, Kind.SCREENSHOT, 0, 0, 0, fields[2]);
    }

    private static Event touch(String[] fields, long frame, Kind kind) {
        if (fields.length != 5) throw new IllegalArgumentException("expected ID X Y");
        try {
            int id = Integer.parseInt(fields[2]);
            float x = Float.parseFloat(fields[3]);
            float y = Float.parseFloat(fields[4]);
            if (!Float.isFinite(x) || !Float.isFinite(y)) throw new NumberFormatException();
            return new Event(frame, kind, id, x, y);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("ID must be a whole number, X and Y numbers");
        }
    }
}
