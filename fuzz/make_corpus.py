#!/usr/bin/env python3
"""Writes the seed corpus of the session-framing fuzz target: real frames of the game protocol.

Bodies are encoded by protoc from the schemas in src/protobuf, so the seeds follow the schemas
exactly. Run from anywhere: fuzz/make_corpus.py [output directory]."""
import os
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROTO_DIR = os.path.join(ROOT, "src", "protobuf")
SCHEMA_OF = {"base": "base.proto", "lobby": "lobby.proto", "poker": "poker.proto"}

TABLE_STATE = """
table_id: 4242 hand_id: 77 round_id: 3 state_id: 19 state: FLOP has_dealt: true
min_raise: 40 max_raise: 1000 high_bet: 80 bet_step: 10 button: 0 small: 1 big: 2 speaking: 4
players { id: 1001 name: "Ana" seat: 4 stack: 960 bet: 40 state: SPOKE allowed_actions: 30 avatar: "a12" has_cards: true }
players { id: 2002 name: "B\\303\\251a" seat: 1 stack: 500 bet: 80 blind: 10 state: NOT_SPOKE }
players { id: 3003 name: "Cy" seat: 2 stack: 700 blind: 20 state: FOLDED sn_type: FACEBOOK sn_id: "fb1" }
pots { total: 300 contributions { id: 1001 amount: 100 seat: 4 } uncalled_bet_seats: 1 }
board { cards { rank: 12 suit: 0 } cards { rank: 3 suit: 2 } cards { rank: 7 suit: 3 } }
winners { winners { seat: 4 amount: 300 winning_hand_type: "pair" winning_cards { rank: 12 suit: 0 } } }
deal_to_players: 1001 deal_to_players: 2002
"""

MESSAGES = {
    "table_state": ("poker", "pb_table_state", TABLE_STATE),
    "action": ("poker", "pb_hp_cm_server",
               "to_table_id: 4242 from_player_id: 1001 message_id: 5 "
               "action { round_id: 3 action: RAISE amount: 520 message_id: 5 hand_id: 77 }"),
    "connect": ("poker", "pb_cs_connect",
                'player_id: 1001 user_name: "" table_id: 4242 version: 31 message_id: 1 auth_token: "t0k3n"'),
    "ping": ("poker", "pb_cs_ping", "id: 9"),
    "pong": ("poker", "pb_sc_pong", "id: 9 utc_epoch_millis: 1766470000000 millis_diff: -35"),
    "response": ("poker", "pb_sc_response", 'message_id: 5 response_code: E_INVALID response_msg: "bad"'),
    "show_hand": ("poker", "pb_cs_show_hand", ""),
    "desc": ("poker", "pb_table_desc", 'table_id: 4242 name: "Oak" small: 5 big: 10'),
    "lobby": ("lobby", "pb_sc_lobby_update",
              'request { limit: 2 filter_list { filter: "x" filter_type: SORT_NAME } } offset: 0 '
              'rows { name: "Oak" players: 1001 max_players: 9 row_type: RING prizes { rank: 1 amount: 10 currency: 0 } }'),
    "message": ("base", "pb_session_sc_message", 'origin: SYSTEM message: "hi" notification_type: IN_APP_NOTIFICATION'),
}


def encode(schema, type_name, text):
    return subprocess.run(["protoc", "-I", PROTO_DIR, "--encode=" + type_name, SCHEMA_OF[schema]],
                          input=text.encode(), stdout=subprocess.PIPE, check=True, cwd=PROTO_DIR).stdout


def frame(type_name, body):
    name = type_name.encode()
    return struct.pack(">I", len(name)) + name + struct.pack(">I", len(body)) + body


def envelope(key, value):
    # bytes fields in text format take C escapes; build the envelope body by hand instead.
    key = key.encode()
    body = b"\x08\xe9\x07" + b"\x12" + bytes([len(key)]) + key
    body += b"\x1a" + encode_varint(len(value)) + value + b"\x20\x92\x21"
    return frame("pb_sr_envelope", body)


def encode_varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "fuzz", "corpus", "SessionMessageFuzz")
    os.makedirs(out_dir, exist_ok=True)
    frames = {name: frame(type_name, encode(schema, type_name, text))
              for name, (schema, type_name, text) in MESSAGES.items()}
    state_body = encode("poker", "pb_table_state", TABLE_STATE)
    seeds = dict(frames)
    seeds["envelope_table_state"] = envelope("pb_table_state", state_body)
    seeds["envelope_unknown_key"] = envelope("pb_no_such_type", b"\x08\x01")
    seeds["three_frames"] = frames["table_state"] + frames["pong"] + frames["action"]
    seeds["frame_and_a_half"] = frames["response"] + frames["table_state"][:40]
    seeds["http_get"] = b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"
    seeds["tls_hello"] = bytes.fromhex("160301003d0100003903031234")
    for name, data in seeds.items():
        with open(os.path.join(out_dir, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
