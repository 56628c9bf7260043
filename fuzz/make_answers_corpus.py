#!/usr/bin/env python3
"""Writes the seed corpus of the web-service answers fuzz target from real answers of a running
local web service (tamarack-local-servers): sign-in, seat and event-log answers and its error
answers, each behind the target's 4-byte header (request, transport error, HTTP status).

Usage: fuzz/make_answers_corpus.py http://127.0.0.1:PORT [output directory]"""
import json
import os
import struct
import sys
import urllib.error
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.abspath(__file__))

# The target's request numbers.
GUEST, PERSIST, GOOGLE, PLAY_NOW, SEAT, AUTO_SEAT, SIT_AND_GO, WEB, RAW, EVENT = range(10)


def post(base, path, fields):
    data = urllib.parse.urlencode(fields).encode()
    try:
        with urllib.request.urlopen(urllib.request.Request(base + path, data=data), timeout=10) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


def seed(directory, name, request, status, body, transport_error=0):
    with open(os.path.join(directory, name), "wb") as out:
        out.write(struct.pack(">BBH", request, transport_error, status) + body)


def main():
    base = sys.argv[1].rstrip("/")
    directory = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "corpus", "PokerServicesAnswersFuzz")
    os.makedirs(directory, exist_ok=True)

    status, guest = post(base, "/api/guest_session/", {"guid": "fuzz-seed-device", "os": "android"})
    seed(directory, "guest_session", GUEST, status, guest)
    profile = json.loads(guest)["profile"]
    player = {"uid": str(profile["uid"]), "token": profile["auth_token"], "client_app_id": "2"}

    status, body = post(base, "/api/play_now/", player)
    seed(directory, "play_now", PLAY_NOW, status, body)
    status, body = post(base, "/api/request_seat/", dict(player, table=str(json.loads(body)["table_id"])))
    seed(directory, "request_seat", SEAT, status, body)
    status, body = post(base, "/api/auto_seat/", dict(player, game_key="k", chips="100", currency="chips"))
    seed(directory, "auto_seat", AUTO_SEAT, status, body)
    status, body = post(base, "/api/sit_n_go_config_register/", dict(player, sng_config="1"))
    seed(directory, "sit_n_go", SIT_AND_GO, status, body)
    # Signed in again while seated: the profile names the unfinished game.
    status, body = post(base, "/api/check_mobile_session/", {"token": profile["auth_token"]})
    seed(directory, "persist_session_with_game", PERSIST, status, body)

    status, body = post(base, "/api/check_mobile_session/", {"token": "unknown"})
    seed(directory, "invalid_session", PERSIST, status, body)
    status, body = post(base, "/api/play_now/", dict(player, token="wrong"))
    seed(directory, "seat_wrong_token", PLAY_NOW, status, body)
    status, body = post(base, "/api/google_session/", {"gplus_id": "x"})
    seed(directory, "unsupported_network", GOOGLE, status, body)
    status, body = post(base, "/api/no_such_path/", {})
    seed(directory, "not_found", WEB, status, body)
    status, body = post(base, "/clog/", {"log": "fuzz", "uid": player["uid"]})
    seed(directory, "event_record", EVENT, status, body)
    seed(directory, "raw_answer", RAW, 200, b"plain text")
    seed(directory, "transport_failure", GUEST, 0, b"", transport_error=3)


if __name__ == "__main__":
    main()
