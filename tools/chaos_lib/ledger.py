"""What the clients and the server said, and the verdict drawn from it.

Client lines (the core logs every line to standard output) give each client's player, the
actions it sent, the table states it received and the hands it saw; server lines give the
actions the table applied and the requests it refused; status polls give which connection is
whose, each table's hand and its chips.
"""

import re
import statistics
import threading

CLIENT_PLAYER = re.compile(r"session_flow: (?:AUTHENTICATION_COMPLETE result=success player=|stored session for player )(\d+)")
CLIENT_ACTING = re.compile(r"session_flow: acting hand=(\d+) round=(\d+) action=(\d+)")
CLIENT_STATE = re.compile(r"session_flow: POKER_MESSAGE pb_table_state")
CLIENT_HAND = re.compile(r"table: hand (\d+) board")
SERVER_ACTED = re.compile(r"game: player (\d+) acted: action (\d+) amount (\d+)")
SERVER_REFUSED = re.compile(r"game: request (\d+) of connection (\d+) answered (\S+): (.*)$")

MATCH_SLACK_S = 1.0     # lines of two processes reach the runner in slightly different orders
APPLY_WINDOW_S = 120.0  # a resend may be applied this long after the first send
IN_FLIGHT_S = 5.0       # actions sent this close to the end are not judged
KILL_WINDOW_S = 30.0   # an action not applied before the server was killed this soon after is lost with it

# The betting actions (check, bet, call, raise, fold) are what the clients' turns send and what
# can be doubled; sitting in or out, pre-actions and standing up are the table's own requests.
BETTING_ACTIONS = (1, 2, 4, 8, 16)

MOVED_ON_TEXTS = ("another hand", "another betting round", "no hand is being played", "turn")


class ClientRecord:
    def __init__(self, index):
        self.index = index
        self.player = None
        self.sends = []        # (time, hand, round, action)
        self.states = []       # times of table states
        self.last_hand = None
        self.last_new_hand = None
        self.hands_seen = 0
        self.pauses = []       # [start, end or None]
        self.stuck_at = None
        self.crash = None
        self.figures_start = None
        self.figures_end = None


class Ledger:
    def __init__(self, client_count, started_at):
        self.lock = threading.Lock()
        self.started_at = started_at
        self.clients = [ClientRecord(i) for i in range(client_count)]
        self.applies = {}          # player -> [(time, epoch, action)]
        self.refusals = []         # (time, epoch, connection, text)
        self.connection_owner = {}  # (epoch, connection) -> player
        self.player_table = {}     # (epoch, player) -> table
        self.hands = {}            # (epoch, table) -> [(time, hand)]
        self.chips = {}            # (epoch, table) -> {"checks", "mismatches": [(time, have, expected)]}
        self.downtimes = []        # [start, end or None] while the server is stopped or killed
        self.epoch_starts = []     # when each run of the server process began
        self.kills = []            # when the server was killed
        self.server_counters = {}
        self.faults = []           # dicts: kind, start, end, targets, recovered, recover_s, note

    # Lines.

    def client_line(self, index, now, text):
        record = self.clients[index]
        with self.lock:
            if CLIENT_STATE.search(text):
                record.states.append(now)
                return
            match = CLIENT_HAND.search(text)
            if match:
                hand = int(match.group(1))
                if hand != 0 and hand != record.last_hand:
                    record.last_hand = hand
                    record.last_new_hand = now
                    record.hands_seen += 1
                return
            match = CLIENT_ACTING.search(text)
            if match:
                record.sends.append((now, int(match.group(1)), int(match.group(2)), int(match.group(3))))
                return
            match = CLIENT_PLAYER.search(text)
            if match:
                record.player = int(match.group(1))

    def server_line(self, epoch, now, text):
        with self.lock:
            match = SERVER_ACTED.search(text)
            if match:
                if int(match.group(2)) in BETTING_ACTIONS:
                    self.applies.setdefault(int(match.group(1)), []).append((now, epoch, int(match.group(2))))
                return
            match = SERVER_REFUSED.search(text)
            if match:
                self.refusals.append((now, epoch, int(match.group(2)), match.group(4)))

    def status_polled(self, epoch, now, status):
        with self.lock:
            for connection in status.get("connections", []):
                if connection.get("joined"):
                    self.connection_owner[(epoch, connection.get("id"))] = connection.get("player_id")
            for table in status.get("tables", []):
                table_id = table.get("table_id")
                hands = self.hands.setdefault((epoch, table_id), [])
                if not hands or hands[-1][1] != table.get("hand_id"):
                    hands.append((now, table.get("hand_id")))
                stacks = 0
                for player in table.get("players", []):
                    self.player_table[(epoch, player.get("id"))] = table_id
                    stacks += player.get("stack", 0)
                have = stacks + table.get("pots", 0)
                expected = table.get("chips_bought_in", 0) - table.get("chips_cashed_out", 0)
                check = self.chips.setdefault((epoch, table_id), {"checks": 0, "mismatches": []})
                check["checks"] += 1
                if have != expected:
                    check["mismatches"].append((now, have, expected))
            self.server_counters = dict(status.get("counters", {}))

    # Time the server was down or a client paused, which does not count towards being stuck.

    @staticmethod
    def overlap(intervals, start, end):
        total = 0.0
        for begin, finish in intervals:
            finish = end if finish is None else finish
            total += max(0.0, min(finish, end) - max(begin, start))
        return total

    def check_stuck(self, now, stuck_s):
        with self.lock:
            for record in self.clients:
                if record.stuck_at is not None or record.crash is not None:
                    continue
                since = record.last_new_hand if record.last_new_hand is not None else self.started_at
                idle = (now - since) - self.overlap(self.downtimes, since, now) - self.overlap(record.pauses, since, now)
                if idle > stuck_s:
                    record.stuck_at = now

    def states_after(self, index, moment):
        with self.lock:
            return next((t for t in self.clients[index].states if t > moment), None)

    # The verdict on actions.

    def judge_actions(self, ended_at):
        """Matches every applied action to the client action it carried out."""
        sent = acted = in_flight = 0
        lost = []      # (client, send, cause, explained)
        doubled = []   # (client, apply)
        with self.lock:
            used_refusals = set()
            for record in self.clients:
                sends = list(record.sends)
                matched = [False] * len(sends)
                for apply_time, epoch, action in self.applies.get(record.player, []):
                    candidates = [i for i, (t, _, _, a) in enumerate(sends)
                                  if not matched[i] and a == action and apply_time - APPLY_WINDOW_S <= t <= apply_time + MATCH_SLACK_S]
                    if candidates:
                        matched[candidates[-1]] = True
                    else:
                        doubled.append((record.index, (apply_time, epoch, action)))
                for i, send in enumerate(sends):
                    if send[0] > ended_at - IN_FLIGHT_S and not matched[i]:
                        in_flight += 1
                        continue
                    sent += 1
                    if matched[i]:
                        acted += 1
                        continue
                    cause, explained = self._cause_of_loss(record.player, send, used_refusals)
                    lost.append((record.index, send, cause, explained))
        return {"sent": sent, "acted": acted, "in_flight": in_flight, "lost": lost, "doubled": doubled}

    def _epoch_at(self, moment):
        return max(1, sum(1 for start in self.epoch_starts if start <= moment))

    def _cause_of_loss(self, player, send, used_refusals):
        moment, hand, _, _ = send
        for i, (t, epoch, connection, text) in enumerate(self.refusals):
            if i in used_refusals or t < moment - MATCH_SLACK_S or t > moment + APPLY_WINDOW_S:
                continue
            if self.connection_owner.get((epoch, connection)) != player:
                continue
            used_refusals.add(i)
            if "test switch" in text:
                return "refused by the reject_actions switch", True
            if any(part in text for part in MOVED_ON_TEXTS):
                return "the hand had moved on (" + text + ")", True
            return "refused: " + text, False
        epoch = self._epoch_at(moment)
        if any(moment - MATCH_SLACK_S <= kill <= moment + KILL_WINDOW_S for kill in self.kills):
            return "lost with the killed server", True
        table = self.player_table.get((epoch, player))
        for t, table_hand in self.hands.get((epoch, table), []):
            if t > moment and table_hand is not None and table_hand != hand:
                return "never applied; the server acted for the player after the turn's time", True
        return "never applied, and the hand did not move on", False

    # Faults.

    def fault_summary(self):
        with self.lock:
            kinds = {}
            for fault in self.faults:
                entry = kinds.setdefault(fault["kind"], {"count": 0, "recovered": 0, "times": []})
                entry["count"] += 1
                if fault["recovered"]:
                    entry["recovered"] += 1
                    entry["times"].append(fault["recover_s"])
            return kinds


def median_and_worst(times):
    if not times:
        return "-", "-"
    return "%.1f s" % statistics.median(times), "%.1f s" % max(times)
