"""The chaos run: servers, proxy and clients started, faults injected, the verdict printed."""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from . import faults
from .ledger import Ledger, median_and_worst
from .processes import HeadlessClient, LocalServers
from .proxy import FaultProxy

POLL_S = 1.0
SEATING_TIMEOUT_S = 120.0
RECOVERY_TIMEOUT_S = 60.0
STOP_GRACE_S = 15.0


def default_clients(cpus):
    # A headless host draws its frames in software and keeps about half a core busy.
    return max(1, min(8, cpus // 2))


def default_fault_gap(cpus):
    # Fewer cores recover more slowly: the pause between faults grows below eight of them.
    return 2.0 * max(1.0, 8.0 / cpus)


def parse_arguments(argv):
    cpus = os.cpu_count() or 1
    parser = argparse.ArgumentParser(prog="tools/chaos", description=(
        "Runs the local servers, headless clients and a fault-injecting proxy for a while and "
        "prints what the faults did. Exit status 1 on a crash, a doubled action, a stuck client, "
        "a chip mismatch or an unexplained lost action."))
    parser.add_argument("--clients", type=int, default=default_clients(cpus),
                        help="headless clients (default: half the cores, 1 to 8; here %(default)s)")
    parser.add_argument("--minutes", type=float, default=5.0, help="minutes of faults (default 5)")
    parser.add_argument("--mix", choices=("mild", "full"), default="full",
                        help="mild: outages of a few seconds; full: up to a minute (default)")
    parser.add_argument("--fault-gap", type=float, default=default_fault_gap(cpus),
                        help="mean seconds between faults (default 2 × max(1, 8 / cores); here %(default).1f)")
    parser.add_argument("--stuck-seconds", type=float, default=60.0,
                        help="a client with no new hand for this long while the server is up is stuck")
    parser.add_argument("--seed", type=int, default=None, help="seed of the fault choices")
    parser.add_argument("--run-dir", default=None, help="where the logs and data directories go (kept)")
    parser.add_argument("--no-build", action="store_true", help="use build/ as it is")
    arguments = parser.parse_args(argv)
    if not 1 <= arguments.clients <= 32:
        parser.error("--clients must be 1 to 32")
    if not 0 < arguments.minutes <= 24 * 60:
        parser.error("--minutes must be above 0 and at most a day")
    if arguments.fault_gap < 0 or arguments.stuck_seconds <= 0:
        parser.error("--fault-gap and --stuck-seconds must not be negative")
    return arguments


class Stop(Exception):
    """SIGTERM or SIGINT reached the runner."""


class ChaosRun:
    def __init__(self, root, arguments):
        self.root = root
        self.arguments = arguments
        self.mix = arguments.mix
        self.seed = arguments.seed if arguments.seed is not None else random.SystemRandom().randrange(1 << 30)
        self.rng = random.Random(self.seed)
        self.keep_dir = arguments.run_dir is not None
        self.run_dir = arguments.run_dir or tempfile.mkdtemp(prefix="tamarack-chaos.")
        os.makedirs(self.run_dir, mode=0o700, exist_ok=True)
        self.java_home = subprocess.run([os.path.join(root, "tools", "java-home")], capture_output=True,
                                        text=True, check=True).stdout.strip()
        self.ledger = None
        self.proxy = None
        self.servers = None
        self.clients = []
        self.stopping = threading.Event()
        self.monitor = None
        self.server_lock = threading.Lock()

    # Start and stop.

    def build(self):
        jobs = str(min(6, os.cpu_count() or 1))
        subprocess.run(["cmake", "-S", self.root, "-B", os.path.join(self.root, "build"),
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(self.root, "build"), "-j", jobs, "--target", "tamarack",
                        "tamarack_java", "table_images", "tamarack-local-servers"],
                       check=True, stdout=subprocess.DEVNULL)

    def start(self):
        self.ledger = Ledger(self.arguments.clients, time.monotonic())
        self.proxy = FaultProxy(0, 0)
        # Two humans a table at most: the clients spread over several tables.
        table_options = ["--bots", "2", "--seats", "4", "--think-ms", "150", "--hand-pause-ms", "600",
                         "--action-timeout-ms", "8000"]
        self.servers = LocalServers(os.path.join(self.root, "build", "servers", "local", "tamarack-local-servers"),
                                    os.path.join(self.run_dir, "local-servers"), os.path.join(self.run_dir, "servers.log"),
                                    self.proxy.port, table_options, self.ledger.server_line)
        self.proxy.target_port = self.servers.ports["game"]
        self.proxy.start()
        self.start_servers()
        truststore = os.path.join(self.run_dir, "local-servers", "local-cert.pem")
        for index in range(self.arguments.clients):
            client = HeadlessClient(index, self.root, self.java_home, self.run_dir, self.servers.web_service_url,
                                    truststore, self.ledger.client_line)
            client.start()
            self.clients.append(client)
        self.monitor = threading.Thread(target=self.watch, name="chaos-monitor", daemon=True)
        self.monitor.start()

    def start_servers(self):
        with self.server_lock:
            self.ledger.epoch_starts.append(time.monotonic())
            self.servers.start()

    def stop_everything(self):
        self.stopping.set()
        if self.monitor:
            self.monitor.join(timeout=5)
        for client in self.clients:
            if self.ledger and client.alive():
                self.ledger.clients[client.index].figures_end = self.ledger.clients[client.index].figures_end or client.figures()
            client.quit(STOP_GRACE_S)
        if self.proxy:
            self.proxy.stop()
        if self.servers:
            self.servers.stop()

    # Watching.

    def watch(self):
        while not self.stopping.wait(POLL_S):
            self.poll_status()
            now = time.monotonic()
            for client in self.clients:
                record = self.ledger.clients[client.index]
                if not client.alive() and not client.quitting and record.crash is None:
                    record.crash = "exited with status %s" % client.exit_status()
            self.ledger.check_stuck(now, self.arguments.stuck_seconds)

    def poll_status(self):
        with self.server_lock:
            if not self.servers.is_up():
                return
            epoch = self.servers.starts
        try:
            url = self.servers.web_service_url + "/control/status"
            with urllib.request.urlopen(url, timeout=2) as answer:
                status = json.load(answer)
        except (OSError, ValueError):
            return
        if isinstance(status, dict):
            self.ledger.status_polled(epoch, time.monotonic(), status)

    # What the faults call back.

    def sleep(self, seconds):
        time.sleep(max(0.0, min(seconds, 120.0)))

    def live_clients(self):
        return [client for client in self.clients if client.alive()] or self.clients

    def server_down_begins(self, kill=False):
        with self.ledger.lock:
            self.ledger.downtimes.append([time.monotonic(), None])
            if kill:
                self.ledger.kills.append(time.monotonic())

    def server_down_ends(self):
        with self.ledger.lock:
            self.ledger.downtimes[-1][1] = time.monotonic()

    def client_pause_begins(self, client):
        with self.ledger.lock:
            self.ledger.clients[client.index].pauses.append([time.monotonic(), None])

    def client_pause_ends(self, client):
        with self.ledger.lock:
            self.ledger.clients[client.index].pauses[-1][1] = time.monotonic()

    # The run.

    def wait_until_seated(self):
        deadline = time.monotonic() + SEATING_TIMEOUT_S
        while time.monotonic() < deadline:
            waiting = [c for c in self.clients if c.alive() and not self.ledger.clients[c.index].states]
            if not waiting:
                break
            time.sleep(0.5)
        for client in self.clients:
            self.ledger.clients[client.index].figures_start = client.figures()

    def inject_faults(self):
        deadline = time.monotonic() + self.arguments.minutes * 60.0
        for _ in range(100000):
            if time.monotonic() >= deadline:
                break
            kind = faults.choose_fault(self.rng, self.mix)
            start = time.monotonic()
            log("fault %s begins" % kind)
            targets, note = faults.FAULTS[kind][0](self, self.rng)
            end = time.monotonic()
            targets = targets if targets is not None else [c.index for c in self.clients if c.alive()]
            recovered, took = self.wait_for_recovery(targets, end)
            fault = {"kind": kind, "start": start, "end": end, "targets": targets, "recovered": recovered,
                     "recover_s": took, "note": note}
            with self.ledger.lock:
                self.ledger.faults.append(fault)
            log("fault %s ended%s: %s" % (kind, " (" + note + ")" if note else "",
                                          "recovered in %.1f s" % took if recovered else "NOT recovered"))
            self.sleep(self.rng.expovariate(1.0 / self.arguments.fault_gap) if self.arguments.fault_gap > 0 else 0)
        return time.monotonic()

    def wait_for_recovery(self, targets, since):
        """Recovered once every hurt client has received a table state after the fault."""
        deadline = since + RECOVERY_TIMEOUT_S
        while True:
            times = [self.ledger.states_after(i, since) for i in targets if self.clients[i].alive()]
            if all(t is not None for t in times):
                return True, (max(times) - since) if times else 0.0
            if time.monotonic() > deadline:
                return False, None
            time.sleep(0.2)

    def settle(self, faults_ended):
        """After the last fault every client should see a new hand before it counts as stuck."""
        deadline = faults_ended + self.arguments.stuck_seconds
        while time.monotonic() < deadline:
            with self.ledger.lock:
                behind = [r for r in self.ledger.clients
                          if r.crash is None and (r.last_new_hand is None or r.last_new_hand < faults_ended)]
            if not behind:
                break
            time.sleep(0.5)
        with self.ledger.lock:
            for record in self.ledger.clients:
                if record.crash is None and record.stuck_at is None and (
                        record.last_new_hand is None or record.last_new_hand < faults_ended):
                    record.stuck_at = time.monotonic()
        time.sleep(2.0)  # the last answers reach the logs
        self.poll_status()
        for client in self.clients:
            self.ledger.clients[client.index].figures_end = client.figures()


def log(text):
    print("chaos: %s %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)


def print_report(run, actions, faults_ended):
    ledger = run.ledger
    lines = []
    add = lines.append
    add("chaos: %d clients, %.1f minutes of %s faults, seed %d, logs in %s" % (
        len(run.clients), run.arguments.minutes, run.mix, run.seed, run.run_dir))
    add("")
    add("%-22s %6s %10s %10s %10s" % ("fault", "count", "recovered", "median", "worst"))
    for kind, entry in sorted(ledger.fault_summary().items()):
        median, worst = median_and_worst(entry["times"])
        add("%-22s %6d %10d %10s %10s" % (kind, entry["count"], entry["recovered"], median, worst))
    add("")
    lost_explained = [l for l in actions["lost"] if l[3]]
    lost_unexplained = [l for l in actions["lost"] if not l[3]]
    add("actions sent %d, acted %d, lost %d (%d unexplained), doubled %d, in flight at the end %d" % (
        actions["sent"], actions["acted"], len(actions["lost"]), len(lost_unexplained), len(actions["doubled"]),
        actions["in_flight"]))
    causes = {}
    for client, send, cause, explained in actions["lost"]:
        key = ("" if explained else "UNEXPLAINED: ") + cause + " (" + fault_near(ledger, send[0]) + ")"
        causes[key] = causes.get(key, 0) + 1
    for cause, count in sorted(causes.items()):
        add("  lost %d: %s" % (count, cause))
    for client, (moment, epoch, action) in actions["doubled"]:
        add("  doubled: client %d, action %d applied at +%.1f s with no client action left to carry out" % (
            client, action, moment - ledger.started_at))
    counters = ledger.server_counters
    add("server: resends recognised %s, actions refused %s, rejected on purpose %s, responses withheld %s" % (
        counters.get("duplicates", 0), counters.get("actions_refused", 0),
        counters.get("actions_rejected_on_purpose", 0), counters.get("responses_withheld", 0)))
    add("")
    mismatched = 0
    add("%-14s %8s %10s" % ("chips (run:table)", "checks", "mismatches"))
    for (epoch, table), check in sorted(ledger.chips.items(), key=lambda item: (item[0][0], item[0][1] or 0)):
        mismatched += len(check["mismatches"])
        detail = ""
        if check["mismatches"]:
            moment, have, expected = check["mismatches"][0]
            detail = "  first: %d on the table, %d expected" % (have, expected)
        add("%-17s %8d %10d%s" % ("%d:%s" % (epoch, table), check["checks"], len(check["mismatches"]), detail))
    add("")
    add("%-7s %8s %6s %6s %-24s %-24s %s" % ("client", "player", "hands", "state", "start rss/fds/threads",
                                             "end rss/fds/threads", "problem"))
    crashes = stuck = 0
    for record in ledger.clients:
        problem = ""
        if record.crash:
            crashes += 1
            problem = "crashed: " + record.crash
        elif record.stuck_at is not None:
            stuck += 1
            problem = "stuck: no new hand since +%.0f s" % ((record.last_new_hand or ledger.started_at) - ledger.started_at)
        add("%-7d %8s %6d %6d %-24s %-24s %s" % (record.index, record.player or "-", record.hands_seen,
                                                 len(record.states), figures_text(record.figures_start),
                                                 figures_text(record.figures_end), problem))
    failures = []
    if crashes:
        failures.append("%d client crashes" % crashes)
    if actions["doubled"]:
        failures.append("%d doubled actions" % len(actions["doubled"]))
    if stuck:
        failures.append("%d clients stuck" % stuck)
    if mismatched:
        failures.append("%d chip mismatches" % mismatched)
    if lost_unexplained:
        failures.append("%d unexplained lost actions" % len(lost_unexplained))
    add("")
    add("chaos: FAILED: " + ", ".join(failures) if failures else
        "chaos: PASSED: %d faults, %d actions, none doubled or lost unexplained, chips conserved, no crash "
        "or stuck client" % (len(ledger.faults), actions["sent"]))
    print("\n".join(lines), flush=True)
    return 1 if failures else 0


def fault_near(ledger, moment):
    """The fault in force when an action was sent, or the one just before it."""
    with ledger.lock:
        before = [f for f in ledger.faults if f["start"] <= moment + 1.0 and moment <= f["end"] + 10.0]
    return ("during or after " + before[-1]["kind"]) if before else "no fault near"


def figures_text(figures):
    if not figures or figures.get("rss_kib") is None:
        return "-"
    return "%d MiB/%d/%d" % (figures["rss_kib"] // 1024, figures["fds"], figures["threads"])


def raise_stop(signum, frame):
    raise Stop()


def main(root, argv):
    arguments = parse_arguments(argv)
    run = ChaosRun(root, arguments)
    previous = {s: signal.signal(s, raise_stop) for s in (signal.SIGTERM, signal.SIGINT)}
    status = 2
    try:
        if not arguments.no_build:
            log("building")
            run.build()
        log("starting the servers, the proxy and %d clients in %s" % (arguments.clients, run.run_dir))
        run.start()
        run.wait_until_seated()
        log("injecting faults for %.1f minutes" % arguments.minutes)
        faults_ended = run.inject_faults()
        log("faults over: waiting for every client's next hand")
        run.settle(faults_ended)
        run.stopping.set()
        actions = run.ledger.judge_actions(time.monotonic())
        run.stop_everything()
        # A client that exits by itself before "q", or not at all on it, is counted as crashed.
        for client in run.clients:
            record = run.ledger.clients[client.index]
            if record.crash is None and client.exit_status() not in (0, None):
                record.crash = "exit status %s on quitting" % client.exit_status()
        status = print_report(run, actions, faults_ended)
    except Stop:
        log("stopped by a signal")
        status = 130
    except (RuntimeError, OSError, subprocess.CalledProcessError) as error:
        log("failed: %s" % error)
        status = 2
    finally:
        for s in (signal.SIGTERM, signal.SIGINT):
            signal.signal(s, signal.SIG_IGN)
        run.stop_everything()
        for s, handler in previous.items():
            signal.signal(s, handler)
        if status == 0 and not run.keep_dir:
            shutil.rmtree(run.run_dir, ignore_errors=True)
    return status
