"""The table of faults: each one hurts the session, waits its time and lifts what it did.

An inject function takes the run and a random source and returns the clients it hurt (None for
all); the run then waits for those clients to hear from the table again. Durations are drawn
from the mix: "mild" keeps every outage to a few seconds, "full" draws them up to a minute.
"""

import urllib.parse
import urllib.request

OUTAGE_S = {"mild": (1.0, 3.0), "full": (1.0, 60.0)}
LONG_S = {"mild": (2.0, 5.0), "full": (2.0, 30.0)}


def control(run, path, fields=None):
    """A POST to the servers' loopback control channel; False when the servers do not answer."""
    url = run.servers.web_service_url + path
    data = urllib.parse.urlencode(fields or {}).encode()
    try:
        with urllib.request.urlopen(urllib.request.Request(url, data=data, method="POST"), timeout=3) as answer:
            return answer.status == 200
    except OSError:
        return False


def outage(run, rng):
    return rng.uniform(*OUTAGE_S[run.mix])


def long_spell(run, rng):
    return rng.uniform(*LONG_S[run.mix])


def with_switch(run, rng, on, off, spell):
    if not control(run, "/control/faults", on):
        return None, "the control channel did not answer"
    run.sleep(spell(run, rng))
    control(run, "/control/faults", off)
    return None, ""


def proxy_drop(run, rng):
    run.proxy.drop_all()
    return None, ""


def cut_to_client(run, rng):
    run.proxy.cut_mid_frame(1)
    run.sleep(2.0)
    return None, ""


def cut_to_server(run, rng):
    # The cut waits for the clients' next bytes: a ping or an action.
    run.proxy.cut_mid_frame(0)
    run.sleep(6.0)
    return None, ""


def stall(run, rng):
    seconds = outage(run, rng)
    run.proxy.stall(seconds)
    run.sleep(seconds)
    return None, "%.1f s" % seconds


def slow_writes(run, rng):
    seconds = long_spell(run, rng)
    run.proxy.slow_writes(seconds)
    run.sleep(seconds)
    return None, "%.1f s" % seconds


def delay(run, rng):
    milliseconds = rng.randint(100, 400 if run.mix == "mild" else 1500)
    seconds = long_spell(run, rng)
    run.proxy.set_delay(milliseconds / 1000.0)
    run.sleep(seconds)
    run.proxy.set_delay(0.0)
    return None, "%d ms for %.1f s" % (milliseconds, seconds)


def server_stop(run, rng):
    seconds = outage(run, rng)
    run.server_down_begins()
    run.servers.pause()
    run.sleep(seconds)
    run.servers.resume()
    run.server_down_ends()
    return None, "%.1f s" % seconds


def server_restart(run, rng):
    seconds = outage(run, rng)
    run.server_down_begins(kill=True)
    run.servers.kill()
    run.sleep(seconds)
    run.start_servers()
    run.server_down_ends()
    return None, "down %.1f s" % seconds


def drop_pongs(run, rng):
    return with_switch(run, rng, {"drop_pongs": "1"}, {"drop_pongs": "0"}, long_spell)


def pong_delay(run, rng):
    milliseconds = rng.randint(200, 1000 if run.mix == "mild" else 5000)
    return with_switch(run, rng, {"pong_delay_ms": str(milliseconds)}, {"pong_delay_ms": "0"}, long_spell)


def reject_actions(run, rng):
    count = rng.randint(1, 2)
    return with_switch(run, rng, {"reject_actions": str(count)}, {"reject_actions": "0"}, long_spell)


def withhold_responses(run, rng):
    count = rng.randint(1, 2)
    return with_switch(run, rng, {"withhold_responses": str(count)}, {"withhold_responses": "0"}, long_spell)


def split_frames(run, rng):
    return with_switch(run, rng, {"split_frames": "1"}, {"split_frames": "0"}, long_spell)


def envelope_alternate(run, rng):
    return with_switch(run, rng, {"envelope": "alternate"}, {"envelope": "bare"}, long_spell)


def foreign_table_frames(run, rng):
    return with_switch(run, rng, {"foreign_table_frames": "1"}, {"foreign_table_frames": "0"}, long_spell)


def seat_unavailable(run, rng):
    # Seat requests fail while the game connections are closed, so a client that asks for its
    # seat again meets the failure first.
    if not control(run, "/control/faults", {"seat_status": "503"}):
        return None, "the control channel did not answer"
    control(run, "/control/close")
    run.sleep(long_spell(run, rng))
    control(run, "/control/faults", {"seat_status": "200"})
    return None, ""


def close_connections(run, rng):
    return None, "" if control(run, "/control/close") else "the control channel did not answer"


def host_pause(run, rng):
    client = rng.choice(run.live_clients())
    by_signal = rng.random() < 0.5
    seconds = outage(run, rng)
    run.client_pause_begins(client)
    client.pause(by_signal)
    run.sleep(seconds)
    client.resume(by_signal)
    run.client_pause_ends(client)
    return [client.index], "client %d, %s, %.1f s" % (client.index, "signal" if by_signal else "stdin", seconds)


# kind -> (inject, weight in the mild mix, weight in the full mix)
FAULTS = {
    "proxy_drop": (proxy_drop, 3, 3),
    "cut_to_client": (cut_to_client, 2, 2),
    "cut_to_server": (cut_to_server, 2, 2),
    "stall": (stall, 2, 2),
    "slow_writes": (slow_writes, 1, 2),
    "delay": (delay, 2, 2),
    "server_stop": (server_stop, 1, 2),
    "server_restart": (server_restart, 1, 2),
    "drop_pongs": (drop_pongs, 1, 2),
    "pong_delay": (pong_delay, 1, 1),
    "reject_actions": (reject_actions, 1, 2),
    "withhold_responses": (withhold_responses, 1, 2),
    "split_frames": (split_frames, 1, 1),
    "envelope_alternate": (envelope_alternate, 1, 1),
    "foreign_table_frames": (foreign_table_frames, 1, 1),
    "close_connections": (close_connections, 2, 2),
    "seat_unavailable": (seat_unavailable, 0, 1),
    "host_pause": (host_pause, 2, 2),
}


def choose_fault(rng, mix):
    kinds = [kind for kind, (_, mild, full) in FAULTS.items() if (mild if mix == "mild" else full) > 0]
    weights = [FAULTS[kind][1 if mix == "mild" else 2] for kind in kinds]
    return rng.choices(kinds, weights)[0]
